// Style references resolved against a fixture theme: fill, line and effect references with their
// clamping, table borders, the combination with a shape's own line, the font reference and the fixed
// a:style of every exported shape.
#include <gtest/gtest.h>

#include <filesystem>

#include "drawingml/ShapeOutline.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/tests/Support.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// Fill styles red, green, blue; background fills yellow, cyan; lines of 1, 2 and 3 points in phClr.
constexpr const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "</a:clrScheme><a:fmtScheme name=\"f\"><a:fillStyleLst>"
    "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
    "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>"
    "<a:solidFill><a:srgbClr val=\"00FFFF\"/></a:solidFill></a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

// Each test gets its own Run, a fresh package and a theme already loaded from kTheme, so a test
// only has to build styles and apply them to a new property set.
class StyleTest : public ::testing::Test {
protected:
  dmltest::Run run;
  fs::path dir = vltest::TempDir("dml-style");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "s.pptx", opc::OpenMode::create);
  Theme* theme = nullptr;
  // Owns the parsed elements for the whole test body, so a style object that was loaded from one
  // can still be applied after Style has returned.
  std::vector<std::unique_ptr<sbind::Element>> keep;

  void SetUp() override {
    opc::Part* part = pkg->create_part(u"/ppt/theme/theme1.xml", u"application/xml");
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::string(kTheme), "theme.xml"));
    // The part must hold the fixture XML before Load runs below, because the theme is read from
    // that part.
    opc::ReplaceContent(part, *s);
    theme = run.scope->GetFactory()->CreateThemePart(run.scope.get(), part)->GetTheme();
    theme->Load();
  }
  // Wraps the given children in an a:style element, parses it and loads a new ShapeStyle from it.
  // The element goes into keep only after Load has used it. An empty string gives an a:style
  // without children.
  ShapeStyle* Style(const std::string& children) {
    auto e = dmltest::Parse<a::C_CT_ShapeStyle>(run.io, "<a:style>" + children + "</a:style>");
    ShapeStyle* style = run.scope->GetFactory()->CreateShapeStyle(run.scope.get());
    style->Load(e.get());
    keep.push_back(std::move(e));
    return style;
  }
  // Looks up one property as its raw integer. An empty optional means that the set holds no value
  // for it, which the tests tell apart from a stored 0.
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }
  // Line widths are stored as the bit pattern of a float in the 32-bit value, so they are turned
  // back with BitsFloat before they are compared with points.
  static std::optional<float> F(const AttrSet& s, std::int32_t id) {
    auto v = s.Find(id, false);
    if (!v) return std::nullopt;
    return drawing::prop::BitsFloat(*v);
  }
};

// Expected colours are COLORREF values with red in the low byte, so 0xFF0000 is the theme's blue.
// Fill idx 999 is clamped to the third fill style and gives that blue. From 1000 on the background
// list is used: 1000 and 1001 both give its first entry, yellow, written 0x00FFFF. For lines, idx
// 5 is clamped to the third style of 38100 EMU, which is 3 points at 12700 EMU each.
TEST_F(StyleTest, FillAndLineReferences) {
  struct Case {
    std::string style;
    std::optional<std::int32_t> fill;  // COLORREF
    std::optional<float> width;
  } cases[] = {
      {"<a:fillRef idx=\"0\"/>", std::nullopt, std::nullopt},
      {"<a:fillRef idx=\"2\"/>", 0x00FF00, std::nullopt},
      {"<a:fillRef idx=\"1000\"/>", 0x00FFFF, std::nullopt},
      {"<a:fillRef idx=\"1001\"/>", 0x00FFFF, std::nullopt},
      {"<a:fillRef idx=\"1002\"/>", 0xFFFF00, std::nullopt},
      {"<a:fillRef idx=\"4294967295\"/>", 0xFFFF00, std::nullopt},  // the last background fill style
      {"<a:fillRef idx=\"999\"/>", 0xFF0000, std::nullopt},
      {"<a:lnRef idx=\"5\"/>", std::nullopt, 3.0f},
      {"<a:lnRef idx=\"0\"/>", std::nullopt, std::nullopt},
      {"<a:lnRef idx=\"2\"/>", std::nullopt, 2.0f},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ShapeStyle* style = Style(c.style);
    // A new set for each case keeps a property of one case from showing up in the next, which
    // matters where nothing is expected.
    AttrSet set = run.NewSet();
    style->ApplyTo(theme, set);
    EXPECT_EQ(P(set, pid::kFillColor), c.fill);
    EXPECT_EQ(F(set, pid::kLineWidth), c.width);
  }
  // Without a theme nothing applies.
  AttrSet set = run.NewSet();
  // The run's plain context takes the place of the theme. Both indexes are valid in kTheme, so the
  // empty result comes from the provider and not from the references.
  Style("<a:fillRef idx=\"2\"/><a:lnRef idx=\"1\"/>")->ApplyTo(&run.context, set);
  EXPECT_FALSE(P(set, pid::kFillColor));
  EXPECT_FALSE(P(set, pid::kLineWidth));
}

TEST_F(StyleTest, AShapesOwnLineOverTheReferencedOne) {
  ShapeStyle* style = Style("<a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef>");
  auto ln = dmltest::Parse<a::C_CT_LineProperties>(run.io, "<a:ln w=\"25400\"/>");
  ShapeOutline* own = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
  own->LoadLine(ln.get());
  AttrSet set = run.NewSet();
  style->ApplyTo(theme, set);
  // The order matters: the reference first sets 1 point and the accent2 colour, then the shape's
  // own line lays its 25400 EMU, or 2 points, over the width. It names no fill, so the colour from
  // the reference stays.
  own->ApplyTo(theme, set, {});
  EXPECT_EQ(F(set, pid::kLineWidth), 2.0f);
  EXPECT_EQ(P(set, pid::kLineColor), 0x4D50C0);  // accent2 in place of phClr
}

TEST_F(StyleTest, TableBordersAndTheFontReference) {
  // Unlike the a:lnRef of a shape style, where idx 0 applies nothing, a border's idx 0 gives the 1
  // point line. An explicit a:ln is measured directly: 50800 / 12700 = 4 points. An empty a:lnL
  // leaves the width unset.
  struct Case {
    std::string xml;
    std::optional<float> width;
  } cases[] = {
      {"<a:lnL><a:lnRef idx=\"0\"/></a:lnL>", 1.0f},  // idx 0 is the first line style here
      {"<a:lnL><a:lnRef idx=\"3\"/></a:lnL>", 3.0f},
      {"<a:lnL><a:ln w=\"50800\"/></a:lnL>", 4.0f},
      {"<a:lnL/>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto e = dmltest::Parse<a::C_CT_ThemeableLineStyle>(run.io, c.xml);
    ThemeableOutline* border = run.scope->GetFactory()->CreateThemeableOutline(run.scope.get());
    border->Load(e.get());
    AttrSet set = run.NewSet();
    border->ApplyTo(theme, set, {});
    EXPECT_EQ(F(set, pid::kLineWidth), c.width);
    keep.push_back(std::move(e));
  }

  // One StyleRef serves both calls. The first style has no a:fontRef and must leave it unset; the
  // second then fills it, with minor read as index 2 and the child colour present.
  StyleRef ref;
  Style("<a:fillRef idx=\"1\"/>")->GetFontRef(ref);
  EXPECT_FALSE(ref.IsSet());
  EXPECT_FALSE(ref.color);
  Style("<a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef>")->GetFontRef(ref);
  EXPECT_TRUE(ref.IsSet());
  EXPECT_EQ(ref.idx, 2u);
  EXPECT_TRUE(ref.color);
  // An empty a:style reads without trouble and applies nothing.
  AttrSet set = run.NewSet();
  Style("")->ApplyTo(theme, set);
  EXPECT_FALSE(P(set, pid::kFillColor));
}

// The loaded style uses other indexes and has no colours, so the test would fail if SaveDefault
// wrote back anything it had read.
TEST_F(StyleTest, EveryExportedStyleIsTheFixedOne) {
  ShapeStyle* read = Style("<a:lnRef idx=\"3\"/><a:fillRef idx=\"2\"/><a:effectRef idx=\"0\"/><a:fontRef idx=\"major\"/>");
  const std::string expected =
      "<a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
      "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
      "<a:effectRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
      "<a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/></a:fontRef>";
  // Both a loaded style and one that was never loaded must give the same output.
  for (ShapeStyle* style : {read, run.scope->GetFactory()->CreateShapeStyle(run.scope.get())}) {
    auto out = style->SaveDefault();
    ASSERT_TRUE(out);
    std::string xml = dmltest::Save(run.io, *out);
    // Prefixes are the writer's; compare without them.
    for (const char* p : {"a:", "dml:"})
      for (std::size_t pos; (pos = xml.find(p)) != std::string::npos;) xml.erase(pos, std::string(p).size());
    std::string want = expected;
    for (std::size_t pos; (pos = want.find("a:")) != std::string::npos;) want.erase(pos, 2);
    // A substring search is enough, since the saved text also has the enclosing element around
    // these four references.
    EXPECT_NE(xml.find(want), std::string::npos) << xml;
  }
}

}  // namespace
