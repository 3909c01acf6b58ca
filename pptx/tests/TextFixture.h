#pragma once
// Fixtures of the text item tests: a run with an editor document and a part root, a shape context
// with a colour scheme, a small theme and an export colour translator, DrawingML snippets read by the
// binding, and written elements put into a slide part and checked against the schemas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/CPRefCount.h"
#include "drawingml/Theme.h"
#include "drawingml/colour/Color.h"
#include "drawingml/text/Font.h"
#include "objects/CPTextStyle.h"
#include "platform/opc/Package.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/Stream.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Task.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

namespace texttest {

namespace mdml = msox::ooxml::dml::_2006::main;
namespace pml = msox::ooxml::pml::_2006::main;

inline const char* kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                         " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
                         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

/// Plain RGB colours for the export, as the page's translator gives them for explicit colours.
class RgbTranslator : public dgxio::color::DG_color_translator {
public:
  explicit RgbTranslator(vlo::smart_pointer<dgxio::color::Manager> m) : m_(std::move(m)) {}
  void TranslateColor(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t id) override {
    std::uint32_t c = 0;
    set.Get(id, true, c);
    dgxio::color::RGBA rgb;
    dgxio::color::FromColorRef(rgb, c & 0xFFFFFF);
    m_->NewRGB(out, &rgb);
  }
  void TranslateColorWithOpacity(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t id, std::int32_t) override {
    TranslateColor(out, set, id);
  }
  void GetScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { out.reset(); }

private:
  vlo::smart_pointer<dgxio::color::Manager> m_;
};

/// A page context: no scheme entries of its own, a theme whose minor Latin font is "Calibri" and
/// major Latin font "Cambria", and the RGB translator.
class PageContext : public dgxio::AShapePropsContext {
public:
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  vlo::smart_pointer<dgxio::color::DG_color_translator> translator;
  dgxio::Theme* theme = nullptr;
  void GetColorScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { out = scheme; }
  dgxio::Theme* GetTheme() override { return theme; }
  void GetColorTranslator(vlo::smart_pointer<dgxio::color::DG_color_translator>& out) override { out = translator; }
};

struct TextRun : pptxtest::DocFixture {
  vlo::FINAL_ref_count<msoxie::Task>* task = nullptr;
  msoxie::PartRoot* root = nullptr;
  PageContext context;
  std::vector<std::unique_ptr<sbind::Element>> kept;

  TextRun() {
    auto pkg = opc::zip_package(vltest::TempDir("text-items") / "t.pptx", opc::OpenMode::create);
    task = new vlo::FINAL_ref_count<msoxie::Task>(&site, pkg);
    task->AddRef();
    root = new msoxie::PartRoot(task->GetRootItem(), task, nullptr);
    dgxio::AScope* scope = root->GetScope();
    auto fonts = [&](const char16_t* latin) {
      auto* f = new dgxio::Fonts(scope);
      f->latin = new dgxio::Font(scope);
      f->latin->typeface = latin;
      return f;
    };
    context.theme = new dgxio::Theme(scope);
    context.theme->minorFonts = fonts(u"Calibri");
    context.theme->majorFonts = fonts(u"Cambria");
    vlo::smart_pointer<dgxio::color::Manager> m;
    root->GetColorManager(m);
    context.translator = vlo::smart_pointer<dgxio::color::DG_color_translator>::adopt(
        vlo::FINAL_ref_count<RgbTranslator>::Create(m));
  }
  ~TextRun() {
    kept.clear();
    task->Release();
  }

  sbind::impl::IOSCOPE* Io() const { return root->GetIoScope(); }
  CPFontTable* Fonts() { return doc->FontTable(); }
  int FontIndex(const char16_t* face) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE;
    std::u16string_view f(face);
    std::copy(f.begin(), f.end(), cf.szFaceName);
    return Fonts()->FindOrAddFont(cf);
  }

  /// `<a:x ...>` text (namespaces added) read into a new element of type T, kept for the run.
  template <typename T>
  T* Parse(std::string xml) {
    auto pos = xml.find_first_of(" />", 1);
    xml.insert(pos, kNs);
    auto e = Io()->Create<T>();
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "test.xml"));
    EXPECT_TRUE(sbind::sax::load_element_here(Io(), nullptr, s.get(), e.get())) << xml;
    T* raw = e.get();
    kept.push_back(std::move(e));
    return raw;
  }

  CPRef<CPText> NewText() { return CPRef<CPText>::Adopt(CPText::CreateObject()); }
  CPRef<CPTextStyle> NewStyle(std::int32_t type) {
    return CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(doc.get(), nullptr, type, Fonts()));
  }

  /// A slide whose one shape holds `body` as its p:txBody, written as XML text.
  std::string SlideXml(std::unique_ptr<mdml::C_CT_TextBody> body) {
    auto sld = Io()->Create<pml::C_CT_Slide>();
    sld->SetQName("http://schemas.openxmlformats.org/presentationml/2006/main", "p", "sld");
    auto& tree = sld->ensure_cSld().ensure_spTree();
    tree.ensure_nvGrpSpPr().ensure_cNvPr().set_id(1);
    tree.ensure_nvGrpSpPr().ensure_cNvPr().set_name(u"");
    tree.ensure_nvGrpSpPr().ensure_cNvGrpSpPr();
    tree.ensure_nvGrpSpPr().ensure_nvPr();
    tree.ensure_grpSpPr();
    auto& sp = tree.append_sp();
    sp.ensure_nvSpPr().ensure_cNvPr().set_id(2);
    sp.ensure_nvSpPr().ensure_cNvPr().set_name(u"Text 1");
    sp.ensure_nvSpPr().ensure_cNvSpPr().set_txBox(true);
    sp.ensure_nvSpPr().ensure_nvPr();
    sp.ensure_spPr();
    sp.set_txBody(std::move(body));
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
    EXPECT_TRUE(sbind::sax::save_element(Io(), nullptr, nullptr, sld.get(), s.get()));
    return std::string(vlo::MemoryBytes(s.get()));
  }
};

/// "validates", or xmllint's complaint about a slide part; empty when the check cannot run.
inline std::string ValidateSlide(const std::string& xml, const std::string& name) {
  auto shared = vltest::SharedDir();
  if (!shared || !vltest::HaveProgram("xmllint")) return {};
  const std::filesystem::path xsd = *shared / "schemas" / "ecma376-transitional";
  const std::filesystem::path tmp = vltest::TempDir("text-validate");
  {
    std::ofstream w(tmp / "all.xsd");
    w << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\"" << (xsd / "xml.xsd").string() << "\"/>\n"
      << "<xsd:import namespace=\"http://schemas.openxmlformats.org/presentationml/2006/main\" schemaLocation=\""
      << (xsd / "pml.xsd").string() << "\"/>\n</xsd:schema>\n";
  }
  std::ofstream(tmp / name, std::ios::binary) << xml;
  return vltest::RunCommand("xmllint --noout --schema '" + (tmp / "all.xsd").string() + "' '" + (tmp / name).string() + "' 2>&1");
}

/// The slide part validates against the schemas (checked where the shared folder and xmllint are).
/// One rule is not held to: the schema wants a:buSzPct as "75%", while PowerPoint and every file of
/// the corpus write "75000", which is the form written here.
inline void ExpectValidSlide(const std::string& xml, const std::string& name) {
  const std::string verdict = ValidateSlide(xml, name);
  if (verdict.empty() || verdict.find("validates") != std::string::npos) return;
  std::istringstream lines(verdict);
  int other = 0;
  for (std::string line; std::getline(lines, line);)
    other += line.find("validity error") != std::string::npos && line.find("'{" + std::string("http://schemas.openxmlformats.org/drawingml/2006/main}buSzPct', attribute 'val'")) == std::string::npos;
  EXPECT_EQ(other, 0) << verdict << "\n" << xml;
}

}  // namespace texttest
