// The page items on real packages: what an open makes of masters, layouts, slides and notes, what a
// save writes back, and the damaged packages that still open.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "pptx/PackageIO.h"
#include "pptx/Resources.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;

// Bound to the prefix a: by Theme, Page and the hand-written notes master below, so every fragment
// that uses a: has to end up inside one of those roots.
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// Only accent1 varies, as six RRGGBB digits. The second background fill is a fixed cyan while its
// neighbours take the colour of the reference, so a reader that picks the wrong entry for the
// master's bgRef 1001, which names the first one, gets cyan instead of the white of bg1.
std::string Theme(const std::string& accent1) {
  return "<a:theme xmlns:a=\"" + kA + "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">"
         "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
         "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
         "<a:accent1><a:srgbClr val=\"" + accent1 + "\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
         "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
         "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
         "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
         "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"s\"><a:fillStyleLst>"
         "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
         "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"/>"
         "<a:ln w=\"25400\"/><a:ln w=\"38100\"/></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>"
         "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
         "<a:solidFill><a:srgbClr val=\"00FFFF\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// The shape tree must hold its own group properties even when it has no shapes. With it, a page
// built by Page has no placeholders or text, only its background and page-level settings.
const std::string kTree = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr/></p:spTree>";
// Gives a page a background of its own, which stops it from following its master. Pages that
// should inherit pass an empty string instead, so that no p:bg element is written at all. The
// effect list has to come after the fill.
std::string Bg(const std::string& rgb) {
  return "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
}
// Wraps one page part. The root name serves both the opening and the closing tag; attrs is pasted
// straight behind the namespaces and must bring its own leading space, as in " show=\"0\"". The
// background has to precede the shape tree, and whatever belongs behind p:cSld (colour map, layout
// list, transition) goes into after.
std::string Page(const std::string& root, const std::string& attrs, const std::string& bg, const std::string& after) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs + "\"" + attrs +
         "><p:cSld>" + bg + kTree + "</p:cSld>" + after + "</p:" + root + ">";
}
// The identity map: each slot names the theme colour that normally stands there. The colour map
// case at the end finds the first quoted lt1 in this text, so bg1 has to stay the first slot with
// that value.
const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

/// One master (theme with the accent, two layouts: twoObj with a blue background and title), three
/// slides: on twoObj; on title, hidden with a split transition; on twoObj with a green background of
/// its own. Options take pieces away for the damaged packages.
struct Deck {
  // RRGGBB as in the XML. The document holds colours the other way round, so FF0000 here is
  // expected as 0x0000FF in the master's scheme.
  std::string accent1 = "FF0000";
  // Reaches the slide master only; the notes master takes kClrMap directly and stays intact when
  // this one is changed.
  std::string clrMap = kClrMap;
  // When not empty, replaces the whole XML of slide 1, while its relationships stay as Spec built
  // them.
  std::string slide1 = "";
  // advTm counts milliseconds and the document seconds, so 5000 is read as 5. The medium speed is
  // read as 1, and advClick 0 turns off advancing by click.
  std::string slide2Transition = "<p:transition spd=\"med\" advClick=\"0\" advTm=\"5000\"><p:split orient=\"vert\" dir=\"in\"/></p:transition>";
  // Each of the first three switches, and notesMaster, removes a relationship and leaves the
  // target part in the package, so what is tested is a broken link rather than an absent file.
  // notesMaster has an effect only together with notes, which adds the notes parts as a whole.
  bool masterTheme = true, layoutMaster = true, slideLayout = true, notes = false, notesMaster = true;

  // Builds the package from the current field values, so a test changes the fields first and calls
  // this afterwards. The result is a fresh value that a test may edit further, as the notes master
  // test does.
  PackageSpec Spec() const {
    PackageSpec s;
    s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>";
    // The schema fixes the order of the lists: masters, notes masters, slides, then the sizes.
    // That is why the text is appended in steps around this optional piece.
    if (notes) s.presentation += "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId9\"/></p:notesMasterIdLst>";
    // 9144000 x 6858000 EMU is 720 x 540 points at 12700 EMU a point. The order of the slide ids
    // here sets the slide order, not the part names.
    s.presentation += "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
                      "<p:sldId id=\"258\" r:id=\"rId4\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                      "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
    // These ids must match the r:id values in the lists above; rId9 joins them only when there is
    // a notes master.
    s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                          {"rId2", "slide", "slides/slide1.xml"},
                          {"rId3", "slide", "slides/slide2.xml"},
                          {"rId4", "slide", "slides/slide3.xml"}};
    if (notes) s.presentationRels.push_back({"rId9", "notesMaster", "notesMasters/notesMaster1.xml"});
    // The layout list names rId7, for which no relationship exists, so one entry leads nowhere. An
    // undamaged deck is still expected to open without a warning. The bgRef takes the first
    // background fill of the theme and colours it with bg1, which the map resolves to lt1, white.
    PartSpec master{Page("sldMaster", "", "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>",
                         clrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                                  "<p:sldLayoutId id=\"2147483650\" r:id=\"rId2\"/><p:sldLayoutId id=\"2147483651\" r:id=\"rId7\"/>"
                                  "<p:sldLayoutId id=\"2147483652\" r:id=\"rId8\"/>"
                                  "</p:sldLayoutIdLst>"),
                    {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                     {"rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"},
                     {"rId8", "slideLayout", "../slideLayouts/slideLayout3.xml"}}};
    // Without this the theme part is still written below, but the master has no way to reach it.
    if (masterTheme) master.rels.push_back({"rId3", "theme", "../theme/theme1.xml"});
    s.parts["ppt/slideMasters/slideMaster1.xml"] = master;
    s.parts["ppt/theme/theme1.xml"] = {Theme(accent1), {}};
    // One list shared by all three layouts, so clearing layoutMaster cuts every one of them off
    // from the master at once.
    std::vector<Rel> toMaster;
    if (layoutMaster) toMaster = {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}};
    // The only layout with a background. Slide 1 shows it by inheritance, and slide 3 on the same
    // layout overrides it.
    s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", " type=\"twoObj\"", Bg("0000FF"),
                                                         "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"), toMaster};
    s.parts["ppt/slideLayouts/slideLayout2.xml"] = {Page("sldLayout", " type=\"title\"", "", ""), toMaster};
    // No slide refers to this layout, and the save test expects it to be left out of the written
    // package.
    s.parts["ppt/slideLayouts/slideLayout3.xml"] = {Page("sldLayout", " type=\"blank\"", "", ""), toMaster};
    // The layout is linked by relationship alone; nothing in the slide's XML names it. With
    // slideLayout off, all three slides lose their link, not just one.
    auto slide = [&](const std::string& attrs, const std::string& bg, const std::string& after, const std::string& layout) {
      PartSpec p{Page("sld", attrs, bg, after), {}};
      if (slideLayout) p.rels.push_back({"rId1", "slideLayout", "../slideLayouts/" + layout});
      return p;
    };
    s.parts["ppt/slides/slide1.xml"] = slide("", "", "", "slideLayout1.xml");
    // Assigns only the xml member, so the layout relationship made on the line above survives and
    // the slide can still be tied to its layout when its own text does not parse.
    if (!slide1.empty()) s.parts["ppt/slides/slide1.xml"].xml = slide1;
    s.parts["ppt/slides/slide2.xml"] = slide(" show=\"0\"", "", slide2Transition, "slideLayout2.xml");
    s.parts["ppt/slides/slide3.xml"] = slide("", Bg("00FF00"), "", "slideLayout1.xml");
    // Has to run after slide 1 is stored, because the last step appends to that part's
    // relationships; an earlier append would be lost when the part is assigned. Slide and notes
    // slide end up pointing at each other.
    if (notes) {
      s.parts["ppt/notesMasters/notesMaster1.xml"] = {Page("notesMaster", "", "", kClrMap), {{"rId1", "theme", "../theme/theme1.xml"}}};
      std::vector<Rel> rels = {{"rId1", "slide", "../slides/slide1.xml"}};
      if (notesMaster) rels.push_back({"rId2", "notesMaster", "../notesMasters/notesMaster1.xml"});
      s.parts["ppt/notesSlides/notesSlide1.xml"] = {Page("notes", "", "", ""), rels};
      s.parts["ppt/slides/slide1.xml"].rels.push_back({"rId2", "notesSlide", "../notesSlides/notesSlide1.xml"});
    }
    return s;
  }
};

// The tests load into the same site more than once, for example to reopen what they saved, and
// then expect Slides() to give the three slides of the latest package.
struct Pages : ::testing::Test, DocFixture {
  fs::path dir = vltest::TempDir("pages");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;
  // A skip in SetUp also keeps the test body from running. Both tools are needed by the helpers
  // that list and query saved packages.
  void SetUp() override {
    if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  }
  // Writes the deck and loads it in one step. False can mean either that the package was not
  // written or that the load failed. The report is cleared so that warnings of an earlier open do
  // not count for this one.
  bool Open(const Deck& deck, const fs::path& file) {
    if (!WritePackage(file, deck.Spec())) return false;
    report = {};
    return msoxie::LoadPresentation(&site, file, &report);
  }
  bool Open(const fs::path& file) {
    report = {};
    return msoxie::LoadPresentation(&site, file, &report);
  }
  // Returns nothing because ASSERT_TRUE can only be used in a void function. A failure there
  // leaves Save alone; the calling test carries on.
  void Save(const fs::path& file) {
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, file, &status, &report)) << report.error;
  }
  // Evaluates a path on one entry of a package and returns the result as text, so even counts are
  // compared as strings such as "1". Every call overwrites the same part.xml; a file that has to
  // last needs a name of its own.
  std::string X(const fs::path& zip, const std::string& entry, const std::string& path) {
    return XPath(WriteFile(dir / "part.xml", Entry(zip, entry)), path);
  }
  // Reads the background colour as 0x00BBGGRR: blue 0000FF in the XML comes back as 0xFF0000. If
  // the page is null or has no background attributes, the start value -1 is returned as
  // 0xFFFFFFFF, which equals no such colour, so a comparison fails instead of crashing.
  static std::uint32_t FillColor(CPSlide* page) {
    std::int32_t v = -1;
    if (IAttributeSet* set = page ? page->GetBackgroundAttributes() : nullptr) {
      dgxio::AttrSet holder;
      set->AddRef();
      holder = dgxio::AttrSet(set);
      holder.Get(dgxio::pid::kFillColor, false, v);
    }
    return static_cast<std::uint32_t>(v);
  }
};

/// The entries of a ZIP under a folder, in file order.
std::vector<std::string> Entries(const fs::path& zip, const std::string& prefix) {
  std::vector<std::string> out;
  // The -Z1 form prints bare entry names, one a line. Error output is dropped, so an unreadable
  // archive gives an empty list and shows up in the caller's size check.
  std::stringstream ss(RunCommand("unzip -Z1 " + Quote(zip.string()) + " 2>/dev/null"));
  // Keeps a name only if the prefix stands at its very start, and drops the relationship parts,
  // which lie in a _rels folder below the same prefix.
  for (std::string line; std::getline(ss, line);)
    if (line.rfind(prefix, 0) == 0 && line.find("/_rels/") == std::string::npos) out.push_back(line);
  return out;
}

// Joins the warnings for failure messages, one a line.
std::string Warnings(const msoxie::RunReport& r) {
  std::string s;
  for (const auto& w : r.warnings) s += w + "\n";
  return s;
}

TEST_F(Pages, OpenBuildsMastersLayoutsAndSlides) {
  Deck deck;
  ASSERT_TRUE(Open(deck, in)) << report.error;
  // Holds although the master's layout list has an entry without a relationship: such an entry is
  // passed over silently.
  EXPECT_TRUE(report.warnings.empty()) << Warnings(report);
  const auto slides = Slides();
  ASSERT_EQ(slides.size(), 3u);
  // Layout kinds from the layout types (twoObj 9, title 2); the hidden slide from show="0".
  EXPECT_EQ(slides[0]->GetLayoutKind(), 9);
  EXPECT_EQ(slides[1]->GetLayoutKind(), 2);
  EXPECT_FALSE(slides[0]->GetAnimationSettings().IsHidden());
  EXPECT_TRUE(slides[1]->GetAnimationSettings().IsHidden());
  const CPAnimationSettings& t = slides[1]->GetAnimationSettings();
  EXPECT_EQ(t.speed, 1);
  EXPECT_FALSE(t.IsAdvanceOnClick());
  EXPECT_EQ(t.GetAdvanceTime(), 5);
  // Slides stand on their layout pages, which stand on the one master.
  CPSlide* layout1 = slides[0]->GetMaster();
  // Both links are asserted before they are followed, so a broken chain ends the test here rather
  // than in a null access below.
  ASSERT_NE(layout1, nullptr);
  ASSERT_NE(layout1->GetMaster(), nullptr);
  CPSlide* master = layout1->GetMaster();
  // Compares pointers: slides 1 and 3 name the same layout part and must share one page object,
  // not get a copy each.
  EXPECT_EQ(slides[2]->GetMaster(), layout1);
  // The theme's colours reach the master's scheme: accent1 red is entry 4 (0x00BBGGRR).
  EXPECT_EQ(master->GetOwnColorScheme().GetColor(4), 0x0000FFu);
  // Entry 0 is the background colour, which the identity map takes from lt1.
  EXPECT_EQ(master->GetOwnColorScheme().GetColor(0), 0xFFFFFFu);
  // The layout keeps its blue background; the third slide its own green one.
  EXPECT_EQ(FillColor(layout1), 0xFF0000u);
  EXPECT_FALSE(layout1->FollowsMasterBackground());
  EXPECT_EQ(FillColor(slides[2]), 0x00FF00u);
  EXPECT_FALSE(slides[2]->FollowsMasterBackground());
  // Slide 1 has no p:bg, so it follows, even though the page above it, the layout, does not follow
  // the master.
  EXPECT_TRUE(slides[0]->FollowsMasterBackground());
}

TEST_F(Pages, SaveWritesThePagesBack) {
  VL_REQUIRE_SHARED(shared);
  Deck deck;
  ASSERT_TRUE(Open(deck, in)) << report.error;
  Save(out);
  // Two layouts were used (one entry named nothing, one layout no slide uses), each written once.
  EXPECT_EQ(Entries(out, "ppt/slideLayouts/"),
            (std::vector<std::string>{"ppt/slideLayouts/slideLayout1.xml", "ppt/slideLayouts/slideLayout2.xml"}));
  const auto masters = Entries(out, "ppt/slideMasters/");
  // The sizes are asserted, not merely expected, because the first element is taken right
  // afterwards.
  ASSERT_EQ(masters.size(), 1u);
  const std::string masterPart = masters[0];
  const auto themes = Entries(out, "ppt/theme/");
  ASSERT_EQ(themes.size(), 1u);
  // The numbering of the saved layouts is not relied on. Both types are read, either order is
  // accepted, and the result then tells which part must hold the blue background.
  const std::string types = X(out, "ppt/slideLayouts/slideLayout1.xml", "string(/*/@type)") + "," +
                            X(out, "ppt/slideLayouts/slideLayout2.xml", "string(/*/@type)");
  EXPECT_TRUE(types == "twoObj,title" || types == "title,twoObj") << types;
  // The blue layout background and the slide's green one are written; the others follow.
  const std::string blueLayout = types == "twoObj,title" ? "ppt/slideLayouts/slideLayout1.xml" : "ppt/slideLayouts/slideLayout2.xml";
  // Colours are saved as scrgbClr, whose channels run from 0 to 100000, whatever form the source
  // used. Blue 0000FF therefore reads "0,0,100000" and green 00FF00 reads "0,100000,0".
  const std::string rgb = "concat(//" + L("bgPr") + "//" + L("scrgbClr") + "/@r,','," + "//" + L("bgPr") + "//" +
                          L("scrgbClr") + "/@g,','," + "//" + L("bgPr") + "//" + L("scrgbClr") + "/@b)";
  EXPECT_EQ(X(out, blueLayout, rgb), "0,0,100000");
  EXPECT_EQ(X(out, "ppt/slides/slide3.xml", rgb), "0,100000,0");
  // An inherited background must not be copied into the slide, or the slide would stop following
  // its layout.
  EXPECT_EQ(X(out, "ppt/slides/slide1.xml", "count(//" + L("bg") + ")"), "0");
  // The master always writes its background and the identity colour map.
  EXPECT_EQ(X(out, masterPart, "count(//" + L("cSld") + "/" + L("bg") + ")"), "1");
  EXPECT_EQ(X(out, masterPart, "string(//" + L("clrMap") + "/@bg1)"), "lt1");
  // The theme keeps accent1.
  EXPECT_EQ(X(out, themes[0], "concat(//*[local-name()='accent1']/*/@r,',',//*[local-name()='accent1']/*/@g)"), "100000,0");
  // The hidden slide and its transition.
  EXPECT_EQ(X(out, "ppt/slides/slide2.xml", "string(/*/@show)"), "0");
  EXPECT_EQ(X(out, "ppt/slides/slide2.xml", "string(//" + L("split") + "/@orient)"), "vert");
  // The 5 seconds held by the document are turned back into milliseconds.
  EXPECT_EQ(X(out, "ppt/slides/slide2.xml", "string(//" + L("transition") + "/@advTm)"), "5000");
  // The source slide had no transition and no colour map override; the save writes one of each.
  EXPECT_EQ(X(out, "ppt/slides/slide1.xml", "count(//" + L("transition") + ")"), "1");
  EXPECT_EQ(X(out, "ppt/slides/slide1.xml", "count(//" + L("masterClrMapping") + ")"), "1");
  // Master and layout ids are unique.
  const std::string ids = X(out, masterPart,
                            "concat(//" + L("sldLayoutId") + "[1]/@id,',',//" + L("sldLayoutId") + "[2]/@id)");
  // Master and layout ids share one number range, so they are compared together. The set drops
  // duplicates and has three members only if all three ids differ.
  const std::string masterId = X(out, "ppt/presentation.xml", "string(//" + L("sldMasterId") + "/@id)");
  std::set<std::string> all = {masterId, ids.substr(0, ids.find(',')), ids.substr(ids.find(',') + 1)};
  EXPECT_EQ(all.size(), 3u) << masterId << " " << ids;

  // Every page part validates.
  const fs::path pml = shared / "schemas" / "ecma376-transitional" / "pml.xsd";
  std::vector<fs::path> files;
  // Each part is extracted under its running number, 0.xml to 5.xml, because all six must exist
  // side by side when they are validated together.
  for (const std::string& e : std::vector<std::string>{masterPart, "ppt/slideLayouts/slideLayout1.xml",
                              "ppt/slideLayouts/slideLayout2.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml",
                              "ppt/slides/slide3.xml"}) {
    files.push_back(WriteFile(dir / (std::to_string(files.size()) + ".xml"), Entry(out, e)));
  }
  EXPECT_EQ(ValidateAll(pml, files), "");
  // The theme's root belongs to DrawingML, so it is checked against that schema and not the
  // presentation one. An empty result means no errors.
  EXPECT_EQ(Validate(shared / "schemas" / "ecma376-transitional" / "dml-main.xsd",
                     WriteFile(dir / "theme.xml", Entry(out, themes[0]))),
            "");

  // Reopened, the same pages come back.
  ASSERT_TRUE(Open(out)) << report.error;
  const auto slides = Slides();
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0]->GetLayoutKind(), 9);
  EXPECT_EQ(slides[1]->GetLayoutKind(), 2);
  EXPECT_TRUE(slides[1]->GetAnimationSettings().IsHidden());
  // Goes through the layout again: the blue must still sit on the layout page and not have moved
  // onto the slide or the master.
  EXPECT_EQ(FillColor(slides[0]->GetMaster()), 0xFF0000u);
  EXPECT_EQ(FillColor(slides[2]), 0x00FF00u);
  EXPECT_EQ(slides[0]->GetMaster()->GetMaster()->GetOwnColorScheme().GetColor(4), 0x0000FFu);
}

// The notes master is written from the template, its placeholders at the frames of the document's
// notes master: an opened file's keep their own (here a slide image and a body moved and resized, a
// date without its own frame); the template's frames stand where the file had none.
TEST_F(Pages, ANotesMasterIsWrittenFromTheTemplateWithItsOwnFrames) {
  VL_REQUIRE_SHARED(shared);
  Deck deck;
  deck.notes = true;
  ASSERT_TRUE(WritePackage(in, deck.Spec()));
  // A bare placeholder shape. With an empty xfrm the shape properties are written empty, which is
  // how the date below comes to have no frame of its own.
  auto ph = [](int id, const std::string& type, const std::string& xfrm) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"" + type +
           "\"/></p:nvPr></p:nvSpPr><p:spPr>" + xfrm + "</p:spPr></p:sp>";
  };
  // Takes EMU, unlike the bounds read at the end of the test, which are in points.
  auto xfrm = [](long long x, long long y, long long cx, long long cy) {
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) +
           "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
  };
  // The deck's own notes master has no shapes, so only its XML is exchanged here; the relationship
  // to the theme stays in the part.
  PackageSpec spec = deck.Spec();
  spec.parts["ppt/notesMasters/notesMaster1.xml"].xml =
      "<p:notesMaster xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
      "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
      ph(2, "sldImg", xfrm(215900, 812800, 7124700, 4013200)) + ph(3, "body", xfrm(762000, 5080000, 6045200, 4813300)) +
      ph(4, "dt", "") + "</p:spTree></p:cSld>" + kClrMap + "</p:notesMaster>";
  ASSERT_TRUE(WritePackage(in, spec));
  ASSERT_TRUE(Open(in)) << report.error;
  EXPECT_TRUE(report.warnings.empty()) << Warnings(report);
  ASSERT_NE(Slides()[0]->GetNotesSlide(), nullptr);
  // This pointer serves for the checks on the saved copy. After the package is opened again the
  // notes master is looked up anew.
  CPSlide* notesMaster = doc->FindNotesMaster();
  ASSERT_NE(notesMaster, nullptr);
  Save(out);
  const std::string part = "ppt/notesMasters/notesMaster1.xml";
  // Finds the shape by its placeholder type, not by position, and returns its frame as "x y cx cy"
  // in EMU, so one comparison covers all four numbers.
  auto frame = [&](const std::string& type) {
    const std::string x = "//" + L("sp") + "[" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph") + "/@type='" + type + "']/" +
                          L("spPr") + "/" + L("xfrm");
    return X(out, part, "concat(" + x + "/" + L("off") + "/@x,' '," + x + "/" + L("off") + "/@y,' '," + x + "/" + L("ext") +
                            "/@cx,' '," + x + "/" + L("ext") + "/@cy)");
  };
  // Equal to the input to the last EMU, which works because each value is a whole number of
  // points: 215900 / 12700 = 17, 812800 / 12700 = 64.
  EXPECT_EQ(frame("sldImg"), "215900 812800 7124700 4013200");
  EXPECT_EQ(frame("body"), "762000 5080000 6045200 4813300");
  // The date had no frame in the file, so this is the template's.
  EXPECT_EQ(frame("dt"), "3884613 0 2971800 457200");
  // The template's six placeholders, valid.
  EXPECT_EQ(X(out, part, "count(//" + L("ph") + ")"), "6");
  EXPECT_EQ(Validate(shared / "schemas" / "ecma376-transitional" / "pml.xsd", WriteFile(dir / "nm.xml", Entry(out, part))), "");
  // The part name carries the notes master's id with the top bit masked off, so the number in it
  // is never negative.
  const std::string theme = "ppt/theme/notesTheme" + std::to_string(notesMaster->GetId() & 0x7FFFFFFF) + ".xml";
  EXPECT_FALSE(Entry(out, theme).empty()) << theme;
  // Named by the id of the slide that owns the notes, not by an id of the notes page.
  const std::string notes = "ppt/notesSlides/notesSlide" + std::to_string(Slides()[0]->GetId()) + ".xml";
  ASSERT_FALSE(Entry(out, notes).empty()) << notes;
  EXPECT_EQ(Validate(shared / "schemas" / "ecma376-transitional" / "pml.xsd", WriteFile(dir / "n.xml", Entry(out, notes))), "");
  // Opened again, the notes master's slide image and body stand where the file had them.
  ASSERT_TRUE(Open(out)) << report.error;
  // Keyed by placeholder type, so the order of the shapes does not matter; a second shape of the
  // same type would replace the first.
  std::map<std::int32_t, std::string> frames;
  CPDrawingGroupIterator it;
  doc->FindNotesMaster()->GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    const CPRectF b = it.GetCurrentObject()->GetBounds();
    std::ostringstream f;
    // Whole float values print without decimals, which lets the frames be compared as short texts.
    f << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    frames[it.GetCurrentObject()->GetPlaceholderType()] = f.str();
  }
  // Type 5 is the slide image. Its right edge is 17 + 7124700 / 12700 = 17 + 561 = 578 and its
  // bottom 64 + 4013200 / 12700 = 64 + 316 = 380.
  EXPECT_EQ(frames[5], "17,64,578,380");
  // Type 6 is the body: 60 + 476 = 536 and 400 + 379 = 779.
  EXPECT_EQ(frames[6], "60,400,536,779");
}

// Damaged packages: each opens every slide with one warning.
TEST_F(Pages, DamagedPagesOpenTheRestWithAWarning) {
  // The function changes the deck's fields before the package is built from them; the name appears
  // in failure messages.
  struct Case {
    const char* name;
    std::function<void(Deck&)> damage;
  };
  // Most cases clear a switch or swap a text in the deck. Of the two times, one is negative and
  // the other is beyond 32 bits, while the attribute is an unsigned 32-bit number. The colour map
  // case replaces five characters, the three of lt1 with both quotes, at their first occurrence,
  // which is bg1.
  const std::vector<Case> cases = {
      {"a slide part that does not parse", [](Deck& d) { d.slide1 = "<p:sld xmlns:p=\"x\"><unclosed>"; }},
      {"a slide without layout", [](Deck& d) { d.slideLayout = false; }},
      {"a layout without master", [](Deck& d) { d.layoutMaster = false; }},
      {"a master without theme", [](Deck& d) { d.masterTheme = false; }},
      {"a notes slide without its notes master", [](Deck& d) { d.notes = true, d.notesMaster = false; }},
      {"advTm -5", [](Deck& d) { d.slide2Transition = "<p:transition advTm=\"-5\"/>"; }},
      {"advTm 99999999999", [](Deck& d) { d.slide2Transition = "<p:transition advTm=\"99999999999\"/>"; }},
      {"a colour map with an unknown value", [](Deck& d) { d.clrMap = std::string(kClrMap).replace(kClrMap.find("\"lt1\""), 5, "\"xx9\""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new deck for each case, so that one case's damage does not carry over into the next.
    Deck deck;
    c.damage(deck);
    // The cases load one after another into the same site. A load that fails ends the whole test,
    // and the remaining cases do not run.
    ASSERT_TRUE(Open(deck, in)) << report.error;
    EXPECT_FALSE(report.warnings.empty());
    // Counts all three slides even when the XML of one does not parse: that slide keeps its place
    // in the order.
    EXPECT_EQ(Slides().size(), 3u) << Warnings(report);
    // Saving what was recovered has to succeed too; the written package itself is not examined.
    Save(out);
  }
}

}  // namespace
