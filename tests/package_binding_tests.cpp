// The package library and the XML binding together: corpus packages read through both, and a
// package written from scratch that an independent program opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/generated/msox_all.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

namespace {

namespace p = msox::ooxml::pml::_2006::main;
namespace fs = std::filesystem;

// Holds the reference that create_ioscope returns and gives it back in the destructor, so a scope
// is also released when an ASSERT or a `continue` leaves the block early. The conversion operator
// lets it be passed straight to the load and save functions.
struct Scope {
  sbind::impl::IOSCOPE* p = msox::create_ioscope();
  ~Scope() { p->Release(); }
  operator sbind::impl::IOSCOPE*() const { return p; }
  sbind::impl::IOSCOPE* operator->() const { return p; }
};

// Goes by the declared content type, not the extension, and compares case-sensitively. The
// vmlDrawing type does not end in "+xml", so it has to be named here; without it those parts would
// be skipped.
bool IsXmlPart(const opc::Part& part) {
  const auto& type = part.content_type().str();
  return type.ends_with(u"+xml") || type == u"application/xml" || type == u"text/xml" ||
         type == u"application/vnd.openxmlformats-officedocument.vmlDrawing";
}

TEST(PackageBinding, CorpusPackagesGiveTheOutcomeOfTheirClass) {
  VL_REQUIRE_SHARED(shared);
  std::size_t opened = 0, refused = 0, parts = 0, strictParts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(shared / "corpus")) {
    auto ext = base::ToLowerAscii(entry.path().extension().string());
    // rfind(x, 0) tests a prefix. With the dot counted, only five-character extensions pass:
    // ".pptx", ".ppsm" and ".potx" do, while the binary ".ppt" has four and is left out.
    if (ext.size() != 5 || (ext.rfind(".pp", 0) != 0 && ext.rfind(".po", 0) != 0)) continue;
    auto package = opc::zip_package(entry.path());
    if (!package->valid()) {
      // Only what is not a package at all is refused: the encrypted deck says it is encrypted.
      EXPECT_TRUE(package->open_error() == opc::OpenError::encrypted || package->open_error() == opc::OpenError::not_zip)
          << entry.path().filename() << ": " << base::Utf16ToUtf8(package->error_message());
      ++refused;
      continue;
    }
    ++opened;
    EXPECT_TRUE(package->warnings().empty()) << entry.path().filename();
    // One scope serves all parts of a package, so its failure list grows from part to part.
    Scope scope;
    for (opc::Part* part : package->parts()) {
      if (!IsXmlPart(*part)) continue;
      auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
      // The count before loading tells this part's failures from those of earlier parts. Testing
      // for a non-empty list instead would blame every part after the first failing one.
      std::size_t before = scope->failures().size();
      bool vml = part->uri().str().ends_with(u".vml");
      auto root = vml ? sbind::sax::vml_load_node_tree(scope, nullptr, stream.get())
                      : sbind::sax::load_node_tree(scope, nullptr, stream.get());
      if (scope->failures().size() > before) {
        const auto& why = scope->failures().back().message;
        // Strict markup is the one accepted reason for a failure. Such a part is counted apart and
        // its root is not checked.
        bool strict = why.find("unsupported Strict markup") != std::string::npos;
        EXPECT_TRUE(strict) << entry.path().filename() << " " << base::Utf16ToUtf8(part->uri().str()) << ": " << why;
        strictParts += strict;
        continue;
      }
      EXPECT_TRUE(root) << entry.path().filename() << " " << base::Utf16ToUtf8(part->uri().str());
      ++parts;
    }
  }
  // These floors keep the test from passing on an empty or nearly empty corpus, where the loop
  // would have checked next to nothing.
  EXPECT_GT(opened, 100u);
  EXPECT_GE(refused, 1u);
  EXPECT_GT(parts, 1000u);
  EXPECT_GT(strictParts, 0u) << "the Strict decks report their markup as unsupported";
}

// Writes a part through the binding.
void SaveInto(sbind::impl::IOSCOPE* scope, opc::Part* part, const sbind::Element& root) {
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
  // ASSERT returns from this helper only, so after a failed save the calling test carries on with
  // the failure recorded.
  ASSERT_TRUE(sbind::sax::save_element(scope, nullptr, nullptr, &root, stream.get()));
}

TEST(PackageBinding, PackageWrittenFromScratchOpensInAnIndependentReader) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  fs::path dir = vltest::TempDir("from-scratch");
  fs::path file = dir / "hello.pptx";
  {
    // Declared first in the block and so released last, after the package and the elements. The
    // block ends before LibreOffice is given the file.
    Scope scope;
    auto package = opc::zip_package(file, opc::OpenMode::create);
    ASSERT_TRUE(package->valid());
    const opc::URI mainType = u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
    const opc::URI slideType = u"application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
    opc::Part* presPart = package->create_part(u"/ppt/presentation.xml", mainType);
    opc::Part* slidePart = package->create_part(u"/ppt/slides/slide1.xml", slideType);
    ASSERT_TRUE(presPart && slidePart);
    package->relationships().add(
        presPart, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
    // Made before the presentation's XML because the slide list below refers to the slide by this
    // relationship's id.
    auto* slideRel =
        presPart->relationships().add(slidePart, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
    ASSERT_TRUE(slideRel);

    auto pres = scope->Create<p::C_CT_Presentation>();
    pres->ensure_notesSz().set_cx(6858000);
    pres->ensure_notesSz().set_cy(9144000);
    pres->ensure_sldSz().set_cx(9144000);
    pres->ensure_sldSz().set_cy(6858000);
    auto& id = pres->ensure_sldIdLst().append_sldId();
    id.set_rel_id(slideRel->id());
    // 256 is the lowest slide id the format allows.
    id.set_id(256);
    SaveInto(scope, presPart, *pres);

    auto sld = scope->Create<p::C_CT_Slide>();
    auto& tree = sld->ensure_cSld().ensure_spTree();
    auto& sp = tree.append_sp();
    sp.ensure_txBody().append_p().append_r().ensure_t().set_text(u"Hello from VLPresent");
    sp.ensure_txBody().ensure_bodyPr();
    // At 914400 EMU to the inch, the box is about 6.56 x 1.09 in, one inch from the left and top
    // edges. Each repeated ensure_ chain must reach the same element, or cx and cy would end up on
    // different ones.
    sp.ensure_spPr().ensure_xfrm().ensure_ext().set_cx(6000000);
    sp.ensure_spPr().ensure_xfrm().ensure_ext().set_cy(1000000);
    sp.ensure_spPr().ensure_xfrm().ensure_off().set_x(914400);
    sp.ensure_spPr().ensure_xfrm().ensure_off().set_y(914400);
    sp.ensure_nvSpPr().ensure_nvPr();
    sp.ensure_nvSpPr().ensure_cNvSpPr().set_txBox(true);
    sp.ensure_nvSpPr().ensure_cNvPr().set_name(u"Text 1");
    sp.ensure_nvSpPr().ensure_cNvPr().set_id(2);
    tree.ensure_grpSpPr();
    tree.ensure_nvGrpSpPr().ensure_nvPr();
    tree.ensure_nvGrpSpPr().ensure_cNvGrpSpPr();
    tree.ensure_nvGrpSpPr().ensure_cNvPr().set_name(u"");
    // Shape ids are distinct within the slide: 1 for the root group, 2 for the text box.
    tree.ensure_nvGrpSpPr().ensure_cNvPr().set_id(1);
    SaveInto(scope, slidePart, *sld);
    // Comes last, once both parts have been saved into the package.
    ASSERT_TRUE(package->commit()) << package->status();
  }
  const oracles::Conversion c = oracles::Convert({file}, "pdf");
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  std::vector<oracles::PdfPage> pages;
  bool found = false;
  // Boxes come one per word, so a single word of the text is looked for. The same call fills
  // `pages`.
  for (const auto& w : oracles::WordBoxes(c[0].output, &pages)) found |= w.text == "VLPresent";
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_TRUE(found) << "the slide's text is on the page";
}

}  // namespace
