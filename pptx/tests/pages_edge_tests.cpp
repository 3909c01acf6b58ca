// Slide transitions through the real pages, from a package written as XML text to what xmllint reads
// from the saved slide: the edge cases of the transition reader and writer, each slide on a layout
// whose own transition comes first.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <gtest/gtest.h>

#include "platform/com/HResult.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/PageFacts.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pagefacts;

namespace {

// The text begins with a space because it is joined straight onto an element name, as in "<p:sld"
// + kNs.
const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// An empty shape tree, already wrapped in p:cSld and without p:bg. The slides, the layout and the
// master all use it, so the p:transition elements are what sets the slides apart.
const std::string kTree = "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr/></p:spTree></p:cSld>";

// The three lists of fill styles and the one of line styles hold three entries each, the fewest
// the DrawingML schema allows; they can be empty fills and lines because nothing in this deck
// refers to them.
std::string Theme() {
  return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
         "<a:clrScheme name=\"T\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
         "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
         "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
         "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
         "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
         "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"T\"><a:majorFont><a:latin typeface=\"A\"/>"
         "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"A\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"T\"><a:fillStyleLst><a:noFill/><a:noFill/>"
         "<a:noFill/></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
         "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>"
         "</a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst>"
         "</a:fmtScheme></a:themeElements></a:theme>";
}

/// One master, one layout with `layoutTransition` after its p:clrMapOvr, and one slide per entry of
/// `slides` (the text between the slide's p:clrMapOvr and its end, and its `show`).
bool WriteDeck(const fs::path& file, const std::string& layoutTransition,
               const std::vector<std::pair<std::string, std::string>>& slides) {
  using namespace pptxtest;
  PackageSpec spec;
  std::string ids;
  spec.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "theme", "theme/theme1.xml"}};
  for (std::size_t i = 0; i < slides.size(); ++i) {
    // Slide relationships start at rId10, clear of rId1 (master) and rId2 (theme). For i = 0 this
    // gives slide1.xml, rId10 and slide id 256, the lowest id PresentationML allows for a slide.
    const std::string n = std::to_string(i + 1), rid = "rId" + std::to_string(i + 10);
    spec.presentationRels.push_back({rid, "slide", "slides/slide" + n + ".xml"});
    ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + rid + "\"/>";
    // An empty second member leaves the attribute out altogether, so a missing show can be tested
    // beside "0", "1", "true" and "false".
    const std::string show = slides[i].second.empty() ? "" : " show=\"" + slides[i].second + "\"";
    // The transition goes in after p:clrMapOvr because the schema fixes the order of a slide's
    // children. The single relationship ties the slide to the layout from which it takes its first
    // transition.
    spec.parts["ppt/slides/slide" + n + ".xml"] = {
        "<p:sld" + kNs + show + ">" + kTree + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>" + slides[i].first + "</p:sld>",
        {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
  }
  // These are only the children of the presentation element, without a root, while the parts below
  // bring their own root and namespaces. Master and layout ids share one range that begins at
  // 2147483648, so the layout takes the next number.
  spec.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>" + ids +
                      "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  spec.parts["ppt/theme/theme1.xml"] = {Theme(), {}};
  spec.parts["ppt/slideMasters/slideMaster1.xml"] = {
      "<p:sldMaster" + kNs + ">" + kTree +
          "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" "
          "accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
          "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>",
      {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}};
  spec.parts["ppt/slideLayouts/slideLayout1.xml"] = {
      "<p:sldLayout" + kNs + " type=\"blank\">" + kTree + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>" +
          layoutTransition + "</p:sldLayout>",
      {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
  return WritePackage(file, spec);
}

// Flattens a saved transition into one line in a fixed order, whatever order the attributes had in
// the XML. An empty value adds nothing, so an expected text such as "cut advTm=2000" also asserts
// that no spd and no advClick were saved.
std::string Written(const TransitionFacts& t) {
  std::string out = t.child;
  if (!t.dir.empty()) out += " dir=" + t.dir;
  if (!t.orient.empty()) out += " orient=" + t.orient;
  if (!t.spd.empty()) out += " spd=" + t.spd;
  if (!t.advClick.empty()) out += " advClick=" + t.advClick;
  if (!t.advTm.empty()) out += " advTm=" + t.advTm;
  return out;
}

TEST(PagesTransitions, EdgeCasesReadAndWritten) {
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  struct Case {
    const char* name;
    // `slide` is raw XML put into the slide, "" for no transition; `show` is the bare attribute
    // value, "" for no attribute.
    std::string slide, show;
    std::string settings;  // as the editor slide holds them
    std::string written;   // the saved p:transition
    // Compared twice: with the page's settings in the model and with the show attribute of the
    // saved slide.
    bool hidden;
  };
  // The layout's transition comes first on every slide: a wipe from the right, slow, after 3 s.
  const std::string layout = "<p:transition spd=\"slow\" advTm=\"3000\"><p:wipe dir=\"r\"/></p:transition>";
  // Every slide starts from the layout's effect 28, speed 0, click 1, time 3, and its own element
  // replaces part of that. An empty p:transition still resets the speed to 2, as a missing spd
  // means fast, but keeps effect and time. On saving, values equal to the schema's defaults are
  // left out: fast, advance on click, and dir "l" of p:cover. An advTm of 0 is not a missing one:
  // it gives time=0, not the layout's 3. 2500 ms becomes 2 s and is saved as 2000.
  const std::vector<Case> cases = {
      {"no transition of its own, hidden: the layout's", "", "0", "effect=28 speed=0 click=1 time=3",
       "wipe dir=r spd=slow advTm=3000", true},
      {"an empty p:transition: on click, fast, the effect and time kept", "<p:transition/>", "",
       "effect=28 speed=2 click=1 time=3", "wipe dir=r advTm=3000", false},
      {"advTm 2500: whole seconds", "<p:transition advTm=\"2500\"><p:cut/></p:transition>", "1",
       "effect=0 speed=2 click=1 time=2", "cut advTm=2000", false},
      {"p:fade leaves the effect", "<p:transition spd=\"med\"><p:fade/></p:transition>", "true",
       "effect=28 speed=1 click=1 time=3", "wipe dir=r spd=med advTm=3000", false},
      {"a hidden slide with effect 20", "<p:transition advClick=\"0\" advTm=\"5000\" spd=\"med\"><p:split orient=\"vert\" dir=\"in\"/></p:transition>",
       "false", "effect=20 speed=1 click=0 time=5", "split dir=in orient=vert spd=med advClick=0 advTm=5000", true},
      {"effect 6 on click, fast: p:cover without attributes", "<p:transition advTm=\"0\"><p:cover dir=\"l\"/></p:transition>", "",
       "effect=6 speed=2 click=1 time=0", "cover advTm=0", false},
      {"p:cover with a direction of the wrong case", "<p:transition><p:cover dir=\"LU\"/></p:transition>", "",
       "effect=28 speed=2 click=1 time=3", "wipe dir=r advTm=3000", false},
      {"p:checker as p:blinds", "<p:transition><p:checker dir=\"vert\"/></p:transition>", "",
       "effect=2 speed=2 click=1 time=3", "blinds dir=vert advTm=3000", false},
  };
  const fs::path dir = vltest::TempDir("pages-transitions");
  std::vector<std::pair<std::string, std::string>> slides;
  // Slides are written in the order of the cases, because the loop at the end pairs case, page and
  // saved slide by index alone.
  for (const auto& c : cases) slides.push_back({c.slide, c.show});
  const fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  ASSERT_TRUE(WriteDeck(in, layout, slides));

  pptxtest::DocFixture fx;
  msoxie::RunReport report;
  ASSERT_TRUE(msoxie::LoadPresentation(&fx.site, in, &report)) << report.error;
  // The odd inputs have to pass silently: neither p:fade nor the "LU" direction may raise a
  // warning, although both leave the effect as the layout set it.
  EXPECT_TRUE(report.warnings.empty());
  const auto pages = fx.Slides();
  // Fatal on a mismatch, since the loop indexes pages by case number; the check on facts below
  // serves the same end.
  ASSERT_EQ(pages.size(), cases.size());
  com::IoStatus status;
  ASSERT_TRUE(msoxie::SavePresentation(&fx.site, out, &status, &report)) << report.error;
  const Package saved(out, dir / "saved");
  const auto facts = ReadSlides(saved);
  ASSERT_EQ(facts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The settings are read after the save, so these checks cover what loading set and also that
    // saving left it alone.
    CPAnimationSettings& a = pages[i]->GetAnimationSettings();
    Settings s{a.effect, a.speed, a.IsAdvanceOnClick() != 0, a.IsAdvanceOnTime() != 0, a.GetAdvanceTime()};
    EXPECT_EQ(Text(s), cases[i].settings);
    EXPECT_EQ(a.IsHidden() != 0, cases[i].hidden);
    EXPECT_EQ(Written(facts[i].slide.transition), cases[i].written);
    // The raw show value is printed on failure because hidden() alone doesn't tell which spelling
    // was saved.
    EXPECT_EQ(facts[i].slide.hidden(), cases[i].hidden) << "show=" << facts[i].slide.show;
  }
}

}  // namespace
