// The theme: what a theme part gives (colours, style lists, fonts) from fixtures and from every theme
// of the corpus, the clamped style look-ups, and the theme written after ExtractFrom.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/Theme.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/tests/Support.h"
#include "drawingml/text/Font.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// The command's output without its trailing line breaks.
std::string RunCommand(const std::string& cmd) {
  // The command's line break has to go because the tests compare the result with exact strings
  // such as "0" or "Office".
  std::string out = vltest::RunCommand(cmd);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Bytes(opc::Part* part) {
  // The length is passed explicitly, so a zero byte inside the part does not cut the copy short.
  auto data = part->content()->data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Only the opening tag: each fixture adds its content and the closing a:theme. The name "T" lets a
// later test see that a saved theme no longer carries one.
constexpr const char* kThemeOpen =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">";

// Unlike a fixture with one ready theme, this one loads nothing up front. Each test passes its own
// XML to LoadTheme or NewPart, and several themes can share the package.
class ThemeTest : public ::testing::Test {
protected:
  dmltest::Run run;
  fs::path dir = vltest::TempDir("dml-theme");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "t.pptx", opc::OpenMode::create);
  int parts = 0;

  opc::Part* NewPart(const std::string& xml) {
    // The counter is raised before use, so the first part is theme1.xml and no two parts of a test
    // get the same name.
    opc::Part* part = pkg->create_part(u"/ppt/theme/theme" + dmltest::U16(++parts) + u".xml", u"application/xml");
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "theme.xml"));
    opc::ReplaceContent(part, *s);
    return part;
  }
  Theme* LoadTheme(const std::string& xml) {
    ThemePart* tp = run.scope->GetFactory()->CreateThemePart(run.scope.get(), NewPart(xml));
    // Load takes its input from the part filled by NewPart. The bad-input cases also come through
    // here, so an exception from Load would fail them.
    tp->GetTheme()->Load();
    return tp->GetTheme();
  }
  // Asks the scheme for the raw value instead of a colour, because an empty value is what shows
  // that the theme did not define the entry.
  static bool HasEntry(Theme* t, std::int32_t entry) {
    vlo::smart_pointer<color::AScheme> s;
    t->GetColorScheme(s);
    color::Value v;
    s->GetValue(v, entry);
    return bool(v);
  }
};

TEST_F(ThemeTest, DefaultsAndBadInput) {
  // The four inputs fail at different depths: no theme elements, markup that breaks off, no bytes
  // at all, and lists that are present but have no entries. All must end in the same defaults.
  struct Case {
    const char* what;
    std::string xml;
  } cases[] = {
      {"no themeElements", std::string(kThemeOpen) + "</a:theme>"},
      {"not XML", "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"},
      {"empty part", ""},
      {"empty lists", std::string(kThemeOpen) +
                          "<a:themeElements><a:fmtScheme><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/>"
                          "<a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Theme* t = LoadTheme(c.xml);
    // A list that received nothing still holds one entry, so the clamped look-ups below have
    // something to return for any index.
    EXPECT_EQ(t->fillStyles.size(), 1u);
    EXPECT_EQ(t->bgFillStyles.size(), 1u);
    EXPECT_EQ(t->lineStyles.size(), 1u);
    EXPECT_EQ(t->effectStyles.size(), 1u);
    for (std::int32_t e = 0; e <= color::kLt2; ++e) EXPECT_FALSE(HasEntry(t, e)) << e;
    EXPECT_FALSE(t->minorFonts->latin);
    // One holder answers every index.
    for (std::uint32_t idx : {0u, 1u, 2u, 4294967295u}) EXPECT_EQ(t->GetFillStyle(idx), t->fillStyles[0]);
    vlo::smart_pointer<color::DG_color_translator> tr;
    t->GetColorTranslator(tr);
    // Loading a theme sets no translator; one becomes available through ExtractFrom, as a later
    // test shows.
    EXPECT_FALSE(tr);
    // A theme is its own theme provider, which is why tests can pass it where a parent is asked
    // for.
    EXPECT_EQ(t->GetTheme(), t);
  }
}

TEST_F(ThemeTest, ColoursListsAndFontsOfAFixture) {
  Theme* t = LoadTheme(
      std::string(kThemeOpen) +
      "<a:themeElements><a:clrScheme name=\"X\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
      "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
      "<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Major\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
      "<a:minorFont><a:latin typeface=\"Minor\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
      "<a:fmtScheme name=\"S\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:fillStyleLst>"
      "<a:lnStyleLst><a:ln w=\"100\"/><a:ln w=\"200\"/></a:lnStyleLst>"
      "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle/>"
      "<a:effectStyle><a:effectDag/></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw blurRad=\"1\">"
      "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst></a:effectStyle></a:effectStyleLst>"
      "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:noFill/></a:bgFillStyleLst>"
      "</a:fmtScheme></a:themeElements></a:theme>");
  // Of all the entries up to kLt2 only the two in the fixture may be set; the others must not be
  // filled with defaults.
  for (std::int32_t e = 0; e <= color::kLt2; ++e)
    EXPECT_EQ(HasEntry(t, e), e == color::kDk1 || e == color::kAccent1) << e;
  vlo::smart_pointer<color::AScheme> s;
  t->GetColorScheme(s);
  color::RGBA c;
  s->GetColor(c, color::kDk1);  // the system colour windowText
  EXPECT_NEAR(c.r, 0, 1e-3);
  EXPECT_NEAR(c.b, 0, 1e-3);
  s->GetColor(c, color::kAccent1);
  // The middle channel of 4F81BD is 0x81, or 129 / 255, about 0.506.
  EXPECT_NEAR(c.g, 0x81 / 255.0, 1e-3);

  EXPECT_EQ(t->fillStyles.size(), 3u);
  EXPECT_EQ(t->bgFillStyles.size(), 2u);
  EXPECT_EQ(t->lineStyles.size(), 2u);
  EXPECT_EQ(t->effectStyles.size(), 4u);  // the entries without an effect list keep their places
  EXPECT_TRUE(t->effectStyles[1]->effects.empty());
  EXPECT_TRUE(t->effectStyles[2]->effects.empty());
  // The entry with a shadow is still at index 3, so a style reference counts past the two entries
  // without effects correctly.
  EXPECT_EQ(t->effectStyles[3]->effects.size(), 1u);
  // The index counts from 1, with 0 treated as 1: index 2 gives entry 1. Anything past the end
  // gives the last entry, so both 4 and 4294967295 give entry 2 of the three.
  EXPECT_EQ(t->GetFillStyle(0), t->fillStyles[0]);
  EXPECT_EQ(t->GetFillStyle(1), t->fillStyles[0]);
  EXPECT_EQ(t->GetFillStyle(2), t->fillStyles[1]);
  EXPECT_EQ(t->GetFillStyle(4), t->fillStyles[2]);
  EXPECT_EQ(t->GetFillStyle(4294967295u), t->fillStyles[2]);
  EXPECT_EQ(t->GetBgFillStyle(4294967295u), t->bgFillStyles[1]);
  // Stops the test here when a font is absent, since the next lines dereference both.
  ASSERT_TRUE(t->majorFonts->latin && t->minorFonts->latin);
  EXPECT_EQ(t->majorFonts->latin->typeface, u"Major");
  EXPECT_EQ(t->minorFonts->latin->typeface, u"Minor");
}

// A translator over a fixed scheme of eight colours.
class SchemeTranslator : public dmltest::Translator {
public:
  SchemeTranslator(vlo::smart_pointer<color::Manager> m, vlo::smart_pointer<color::AScheme> s)
      : dmltest::Translator(std::move(m)), s_(std::move(s)) {}
  // Hands out the scheme given at construction, so ExtractFrom sees exactly the eight colours set
  // by the test.
  void GetScheme(vlo::smart_pointer<color::AScheme>& out) override { out = s_; }

private:
  vlo::smart_pointer<color::AScheme> s_;
};

TEST_F(ThemeTest, ExtractedThemeIsWrittenWithTheBuiltInSchemes) {
  // Also provides shared, the directory from which the schema path is built further down.
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  vlo::smart_pointer<color::Manager> m;
  run.scope->GetColorManager(m);
  vlo::smart_pointer<color::Scheme> scheme;
  m->NewScheme(scheme);
  const std::pair<std::int32_t, const char*> colours[] = {
      {color::kDk1, "000000"},     {color::kLt1, "FFFFFF"},     {color::kDk2, "1F497D"},
      {color::kLt2, "EEECE1"},     {color::kAccent1, "4F81BD"}, {color::kAccent2, "C0504D"},
      {color::kHlink, "0000FF"},   {color::kFolHlink, "800080"}};
  for (auto [entry, hex] : colours) {
    unsigned v = std::stoul(hex, nullptr, 16);
    // Splits the number into channels from 0 to 1: for 1F497D these are 31, 73 and 125, each
    // divided by 255, with an alpha of 1.
    color::RGBA rgb{((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
    color::Value value;
    m->NewRGB(value, &rgb);
    scheme->SetValue(entry, value);
  }
  auto translator = vlo::smart_pointer<color::DG_color_translator>::adopt(
      vlo::FINAL_ref_count<SchemeTranslator>::Create(m, vlo::smart_pointer<color::AScheme>(scheme)));

  // A theme read with other styles and fonts before.
  ThemePart* tp = run.scope->GetFactory()->CreateThemePart(
      run.scope.get(),
      NewPart(std::string(kThemeOpen) +
              "<a:themeElements><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Other\"/><a:ea typeface=\"\"/>"
              "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Other\"/><a:ea typeface=\"\"/>"
              "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>"));
  Theme* t = tp->GetTheme();
  // Loading first puts the typeface "Other" into the theme. The check for Arial at the end then
  // proves that ExtractFrom replaced the fonts that had been read.
  t->Load();
  // Both sets are empty, so the three entries expected in each list cannot come from properties
  // passed in.
  AttrSet styles = run.NewSet(), background = run.NewSet();
  t->ExtractFrom(translator, styles, background);
  EXPECT_EQ(t->fillStyles.size(), 3u);
  EXPECT_EQ(t->bgFillStyles.size(), 3u);
  EXPECT_EQ(t->lineStyles.size(), 3u);
  EXPECT_EQ(t->effectStyles.size(), 3u);
  vlo::smart_pointer<color::DG_color_translator> got;
  t->GetColorTranslator(got);
  EXPECT_EQ(got.get(), translator.get());
  // Save writes into the theme's part. The bytes are taken from there afterwards, so this call has
  // to come before the file is written.
  t->Save();

  const fs::path file = dir / "written.xml";
  // The stream is a temporary that is closed at the end of the statement, so the file is complete
  // on disk before xmllint opens it.
  std::ofstream(file, std::ios::binary) << Bytes(tp->GetPartScope()->GetPart());
  const fs::path xsd = shared / "schemas" / "ecma376-transitional" / "dml-main.xsd";
  // The redirection is needed because xmllint prints its "validates" message on the error stream,
  // and a failure then shows its reasons in the test output.
  std::string valid = RunCommand("xmllint --noout --schema '" + xsd.string() + "' '" + file.string() + "' 2>&1");
  EXPECT_NE(valid.find("validates"), std::string::npos) << valid;

  // Evaluates one XPath expression on the written file. Error output is dropped, so a query that
  // fails gives an empty string.
  auto x = [&](const std::string& path) {
    return RunCommand("xmllint --xpath \"" + path + "\" '" + file.string() + "' 2>/dev/null");
  };
  // Matches by local name, because the xmllint command line offers no way to bind a prefix for
  // --xpath.
  auto n = [](const std::string& name) { return "*[local-name()='" + name + "']"; };
  const std::string te = "/" + n("theme") + "/" + n("themeElements") + "/";
  const std::string fmt = te + n("fmtScheme") + "/";
  // The source had name="T", but the written root element has no name attribute.
  EXPECT_EQ(x("count(/" + n("theme") + "/@name)"), "0");
  EXPECT_EQ(x("string(" + te + n("clrScheme") + "/@name)"), "Office");
  EXPECT_EQ(x("string(" + te + n("fontScheme") + "/@name)"), "Office");
  EXPECT_EQ(x("string(" + fmt + "@name)"), "Office");
  const std::pair<const char*, const char*> slots[] = {{"dk1", "000000"}, {"lt1", "FFFFFF"}, {"dk2", "1F497D"},
                                                       {"lt2", "EEECE1"}, {"accent1", "4F81BD"}, {"accent2", "C0504D"},
                                                       {"hlink", "0000FF"}, {"folHlink", "800080"}};
  for (auto [slot, hex] : slots) {
    SCOPED_TRACE(slot);
    // The colour writer uses a:scrgbClr: percentages of the three channels.
    std::string base = te + n("clrScheme") + "/" + n(slot) + "/*";
    std::string r = x("string(" + base + "/@r)"), g = x("string(" + base + "/@g)"), b = x("string(" + base + "/@b)");
    std::string srgb = x("string(" + base + "/@val)");
    // A val attribute holds the hex colour and is compared directly; without one the three channel
    // percentages are converted back to bytes.
    if (!srgb.empty()) {
      EXPECT_EQ(srgb, hex);
    } else {
      unsigned v = std::stoul(hex, nullptr, 16);
      // Accepts both spellings of a percentage: "50%" gives 50, and "50000", in thousandths, is
      // divided by 1000 and gives 50 too.
      auto pct = [](const std::string& s) { return std::stod(s.substr(0, s.find('%'))) / (s.find('%') == std::string::npos ? 1000.0 : 1.0); };
      // An empty string would make std::stod throw, so the test stops here with a plain failure
      // instead.
      ASSERT_FALSE(r.empty());
      // a:scrgbClr holds linear channels (gamma 2.2).
      auto byte = [&](const std::string& s) { return std::pow(pct(s) / 100, 1 / 2.2) * 255; };
      EXPECT_NEAR(byte(r), (v >> 16) & 255, 1.0);
      EXPECT_NEAR(byte(g), (v >> 8) & 255, 1.0);
      EXPECT_NEAR(byte(b), v & 255, 1.0);
    }
  }
  for (const char* list : {"fillStyleLst", "lnStyleLst", "effectStyleLst", "bgFillStyleLst"})
    EXPECT_EQ(x("count(" + fmt + n(list) + "/*)"), "3") << list;
  // Takes the second stop of the second fill style as a sample, so the position and both colour
  // transforms of a nested entry are checked and not merely the number of styles.
  const std::string gs2 = fmt + n("fillStyleLst") + "/*[2]/" + n("gsLst") + "/*[2]";
  EXPECT_EQ(x("string(" + gs2 + "/@pos)"), "35000");
  EXPECT_EQ(x("string(" + gs2 + "/*/" + n("tint") + "/@val)"), "37000");
  EXPECT_EQ(x("string(" + gs2 + "/*/" + n("satMod") + "/@val)"), "300000");
  const std::string ln1 = fmt + n("lnStyleLst") + "/*[1]";
  // 9525 EMU is 0.75 points.
  EXPECT_EQ(x("string(" + ln1 + "/@w)"), "9525");
  EXPECT_EQ(x("string(" + ln1 + "//" + n("shade") + "/@val)"), "95000");
  EXPECT_EQ(x("string(" + ln1 + "//" + n("satMod") + "/@val)"), "105000");
  // The bevel sits in the third effect style; its 63500 by 25400 EMU are 5 by 2 points.
  const std::string bevel = fmt + n("effectStyleLst") + "/*[3]/" + n("sp3d") + "/" + n("bevelT");
  EXPECT_EQ(x("string(" + bevel + "/@w)"), "63500");
  EXPECT_EQ(x("string(" + bevel + "/@h)"), "25400");
  for (const char* which : {"majorFont", "minorFont"}) {
    const std::string f = te + n("fontScheme") + "/" + n(which) + "/";
    EXPECT_EQ(x("string(" + f + n("latin") + "/@typeface)"), "Arial");
    EXPECT_EQ(x("count(" + f + n("font") + ")"), "29");
    // XPath positions count from 1, so this is the last of the 29 script fonts, and a list that
    // was cut short or reordered would not end in it.
    EXPECT_EQ(x("string(" + f + n("font") + "[29]/@script)"), "Uigh");
  }
  EXPECT_EQ(x("count(/" + n("theme") + "/" + n("objectDefaults") + "/*)"), "0");
  EXPECT_EQ(x("count(/" + n("theme") + "/" + n("extraClrSchemeLst") + ")"), "1");
}

TEST_F(ThemeTest, ASaveWithoutAPartFails) {
  Theme* t = run.scope->GetFactory()->CreateTheme(run.scope.get());
  // A theme made directly by the factory has no part to write to, so Save has to throw rather than
  // return quietly.
  EXPECT_THROW(t->Save(), sbind::exception);
}

// Every theme of the corpus: its colours, list lengths and Latin typefaces as xmllint reads them.
TEST_F(ThemeTest, CorpusThemesAgreeWithXmllint) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  auto n = [](const std::string& name) { return "*[local-name()='" + name + "']"; };
  const std::string te = "/" + n("theme") + "/" + n("themeElements") + "/";
  const char* slotNames[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                             "accent5", "accent6", "hlink", "folHlink"};
  // Runs parallel to slotNames: position i in both arrays, and field i of the query result, mean
  // the same colour. A change to one order has to be made in the others.
  const std::int32_t slotEntries[] = {color::kDk1, color::kLt1, color::kDk2, color::kLt2,
                                      color::kAccent1, color::kAccent2, color::kAccent3, color::kAccent4,
                                      color::kAccent5, color::kAccent6, color::kHlink, color::kFolHlink};
  // One xmllint call per part: the twelve colours, the four counts and the two typefaces, '|' apart.
  std::string query = "concat(";
  for (const char* slot : slotNames) {
    std::string b = te + n("clrScheme") + "/" + n(slot) + "/";
    // The two attributes are joined without a separator because a slot holds one or the other: the
    // absent one adds an empty string, and the field is the hex value that exists.
    query += b + n("srgbClr") + "/@val," + b + n("sysClr") + "/@lastClr,'|',";
  }
  const std::string fmt = te + n("fmtScheme") + "/";
  // Continues the field order: 12 fill styles, 13 background fills, 14 lines, 15 effect styles, 16
  // major and 17 minor typeface. The checks further down use these numbers.
  query += "count(" + fmt + n("fillStyleLst") + "/*),'|',count(" + fmt + n("bgFillStyleLst") + "/*),'|',count(" +
           fmt + n("lnStyleLst") + "/" + n("ln") + "),'|',count(" + fmt + n("effectStyleLst") + "/" +
           n("effectStyle") + "),'|'," + te + n("fontScheme") + "/" + n("majorFont") + "/" + n("latin") +
           "/@typeface,'|'," + te + n("fontScheme") + "/" + n("minorFont") + "/" + n("latin") + "/@typeface)";

  std::size_t themes = 0, packages = 0;
  for (const auto& d : fs::directory_iterator(shared / "corpus")) {
    if (!d.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(d.path())) {
      std::string name = f.path().filename().string();
      if (name.find("encrypted") != std::string::npos || name.find("strict-") != std::string::npos) continue;
      // A prefix test on the extension, so .pptx, .potx and .ppsx files all take part.
      if (f.path().extension().string().rfind(".p", 0) != 0) continue;
      auto pkg = opc::zip_package(f.path());
      // A file that does not open as a valid package is passed over without failing the test.
      if (!pkg || !pkg->valid()) continue;
      bool any = false;
      for (opc::Part* part : pkg->parts()) {
        std::u16string uri = part->uri().str();
        // The length test has to come before substr, because size() - 4 would wrap around for a
        // shorter name.
        if (uri.find(u"/theme/theme") == std::u16string::npos || uri.size() < 4 || uri.substr(uri.size() - 4) != u".xml")
          continue;
        const std::string where = name + base::Utf16ToUtf8(uri);
        SCOPED_TRACE(where);
        any = true;
        ++themes;
        const fs::path tmp = dir / "corpus-theme.xml";
        std::ofstream(tmp, std::ios::binary) << Bytes(part);
        std::string got = RunCommand("xmllint --xpath \"" + query + "\" '" + tmp.string() + "' 2>/dev/null");
        std::vector<std::string> fields;
        std::stringstream ss(got);
        // std::getline yields no field after a final '|', so an empty last typeface leaves only 17
        // fields. The padding that follows makes indexes up to 17 valid even when xmllint printed
        // nothing.
        for (std::string field; std::getline(ss, field, '|');) fields.push_back(field);
        while (fields.size() < 18) fields.emplace_back();

        ThemePart* tp = run.scope->GetFactory()->CreateThemePart(run.scope.get(), part);
        Theme* t = tp->GetTheme();
        t->Load();
        vlo::smart_pointer<color::AScheme> s;
        t->GetColorScheme(s);
        for (int i = 0; i < 12; ++i) {
          // A slot that uses some other colour element leaves its field empty, and this test has
          // no value to compare it with.
          if (fields[i].size() != 6) continue;  // a colour of another kind
          unsigned v = std::stoul(fields[i], nullptr, 16);
          color::RGBA c;
          s->GetColor(c, slotEntries[i]);
          EXPECT_NEAR(c.r * 255, (v >> 16) & 255, 1.0) << slotNames[i];
          EXPECT_NEAR(c.g * 255, (v >> 8) & 255, 1.0) << slotNames[i];
          EXPECT_NEAR(c.b * 255, v & 255, 1.0) << slotNames[i];
        }
        // The leading "0" lets an empty field be read as 0, and the minimum of 1 matches the
        // single entry a theme keeps for an empty list: "" gives 1, "3" gives 3.
        auto count = [&](int i) { return std::max<std::size_t>(1, std::stoul("0" + fields[i])); };
        EXPECT_EQ(t->fillStyles.size(), count(12));
        EXPECT_EQ(t->bgFillStyles.size(), count(13));
        EXPECT_EQ(t->lineStyles.size(), count(14));
        EXPECT_EQ(t->effectStyles.size(), count(15));
        // A theme without a Latin font is compared as an empty name, the same as what the query
        // gives for an absent typeface.
        EXPECT_EQ(t->majorFonts->latin ? base::Utf16ToUtf8(t->majorFonts->latin->typeface) : "", fields[16]);
        EXPECT_EQ(t->minorFonts->latin ? base::Utf16ToUtf8(t->minorFonts->latin->typeface) : "", fields[17]);
      }
      // Counts a package once, however many theme parts it has.
      if (any) ++packages;
    }
  }
  // Lower limits that keep the test from passing when the corpus is absent or the filters above
  // skip too much, since the loops alone would then check little or nothing.
  EXPECT_GE(themes, 254u);
  EXPECT_GE(packages, 123u);
}

}  // namespace
