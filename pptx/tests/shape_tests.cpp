// The shape items on small packages: shapes by geometry, placeholder frames and attributes, groups,
// pictures and connectors as an open builds them and a save writes them back, and hostile trees.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/PropertyIds.h"
#include "pptx/PackageIO.h"
#include "pptx/Shape.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;

const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// A complete theme whose colours are plain RGB values, so that expected colours can be read off
// directly. The style lists have three entries each, and the line styles state a width but no
// fill. TheColourOfALineThatIsOffSurvivesASave looks for the lnStyleLst text literally in order to
// replace it, so a change to that text has to be made there as well.
std::string Theme() {
  return "<a:theme xmlns:a=\"" + kA + "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">"
         "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
         "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
         "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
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

// Goes into the master alone, which needs it to turn bg1, tx1 and their like into theme colours.
// The accents and links map to themselves.
const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

// Builds a master, layout or slide part around the given shapes. The tree's own group takes id 1,
// so shapes start at 2 or higher. What is passed as after follows p:cSld, the place where the
// schema wants the colour map and the layout list.
std::string Page(const std::string& root, const std::string& shapes, const std::string& after) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
         "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>" + after + "</p:" + root + ">";
}

/// An a:xfrm in points (EMU = points x 12700).
std::string Xfrm(long long x, long long y, long long cx, long long cy, const std::string& extra = "") {
  // Whole points only: 10 becomes 127000. Tests that need a fraction of a point write their EMU
  // out by hand. The extra text lands inside the start tag, so it has to begin with a blank, as in
  // " rot=\"1800000\"".
  auto e = [](long long v) { return std::to_string(v * 12700); };
  return "<a:xfrm" + extra + "><a:off x=\"" + e(x) + "\" y=\"" + e(y) + "\"/><a:ext cx=\"" + e(cx) + "\" cy=\"" + e(cy) +
         "\"/></a:xfrm>";
}

// The pieces are pasted in unescaped. An empty spPr gives a shape with neither frame nor geometry,
// as an inheriting placeholder has. The body goes straight after p:spPr, so a p:style can be
// passed there as well as a p:txBody.
std::string Sp(int id, const std::string& spPr, const std::string& ph = "", const std::string& body = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + ph +
         "</p:nvPr></p:nvSpPr><p:spPr>" + spPr + "</p:spPr>" + body + "</p:sp>";
}

// Without guides the avLst stays empty, which leaves the preset at its default adjustments.
std::string Prst(const std::string& name, const std::string& av = "") {
  return "<a:prstGeom prst=\"" + name + "\"><a:avLst>" + av + "</a:avLst></a:prstGeom>";
}

std::string Solid(const std::string& rgb) { return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>"; }

std::string Body(const std::string& text) {
  return "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r></a:p></p:txBody>";
}

// The ends are the a:stCxn and a:endCxn elements, in that order. They name shapes by the ids in
// this file, not by those a save hands out.
std::string Cxn(int id, const std::string& spPr, const std::string& ends) {
  return "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"c\"/><p:cNvCxnSpPr>" + ends +
         "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr>" + spPr + "</p:spPr></p:cxnSp>";
}

// The children are finished markup, so the result of one call can be passed to another to nest
// groups.
std::string Grp(int id, const std::string& xfrm, const std::string& children) {
  return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/>"
         "</p:nvGrpSpPr><p:grpSpPr>" + xfrm + "</p:grpSpPr>" + children + "</p:grpSp>";
}

// The first four values are the group's frame in its parent, the last four the child space mapped
// onto it. The scale is the ratio of the extents: a frame 400 wide over a child space 200 wide
// doubles the members.
std::string GrpXfrm(long long x, long long y, long long cx, long long cy, long long chx, long long chy, long long chcx,
                    long long chcy) {
  auto e = [](long long v) { return std::to_string(v * 12700); };
  return "<a:xfrm><a:off x=\"" + e(x) + "\" y=\"" + e(y) + "\"/><a:ext cx=\"" + e(cx) + "\" cy=\"" + e(cy) +
         "\"/><a:chOff x=\"" + e(chx) + "\" y=\"" + e(chy) + "\"/><a:chExt cx=\"" + e(chcx) + "\" cy=\"" + e(chcy) +
         "\"/></a:xfrm>";
}

// The bytes contain zeros, so the length has to come from sizeof less the terminator and not from
// strlen. The literal is split after \x9c and \xae because a hex escape takes in all hex digits
// that follow, and the next characters, c and B, are such digits.
const char kPng1x1[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
                       "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae" "B`\x82";

/// One master (title and body placeholders), one layout (title placeholder with its own frame, a
/// body placeholder without one) and one slide holding `slideShapes`.
struct Deck {
  // The frames of master and layout differ on purpose, so a slide placeholder's bounds tell which
  // level they came from: the master's body is 20,100 with 400x300, the layout's title 30,40 with
  // 300x60.
  std::string masterShapes =
      Sp(2, Xfrm(10, 10, 500, 50) + Prst("rect"), "<p:ph type=\"title\"/>") +
      Sp(3, Xfrm(20, 100, 400, 300) + Prst("rect"), "<p:ph type=\"body\" idx=\"1\"/>");
  std::string layoutShapes = Sp(2, Xfrm(30, 40, 300, 60) + Prst("rect") + Solid("112233"), "<p:ph type=\"title\"/>") +
                             Sp(3, "", "<p:ph type=\"body\" idx=\"1\"/>");
  std::string slideShapes;
  std::vector<Rel> slideRels;
  // Adds the PNG as a part only. A slide that is to show it also needs an image relationship in
  // slideRels.
  bool withImage = false;
  std::string theme = Theme();

  // Assembles the package anew from the current fields, so a test changes them first and then
  // calls this, directly or through Open.
  PackageSpec Spec() const {
    PackageSpec s;
    s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                     "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                     "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
    s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}};
    s.parts["ppt/slideMasters/slideMaster1.xml"] = {
        Page("sldMaster", masterShapes, kClrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"),
        {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}};
    s.parts["ppt/theme/theme1.xml"] = {theme, {}};
    s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", layoutShapes, ""),
                                                    {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
    // rId1 of the slide is taken by its layout, so the ids in slideRels have to be others.
    std::vector<Rel> rels = {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
    rels.insert(rels.end(), slideRels.begin(), slideRels.end());
    s.parts["ppt/slides/slide1.xml"] = {Page("sld", slideShapes, ""), rels};
    if (withImage) s.parts["ppt/media/image1.png"] = {std::string(kPng1x1, sizeof kPng1x1 - 1), {}};
    return s;
  }
};

struct Shapes : ::testing::Test, DocFixture {
  // Declared before the two paths below, which are initialized from it in order of declaration.
  fs::path dir = vltest::TempDir("shapes");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;

  // A skip in SetUp keeps the test body from running, so the tests need no check of their own for
  // the two programs.
  void SetUp() override {
    if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  }
  bool Open(const Deck& deck) {
    if (!WritePackage(in, deck.Spec())) return false;
    // Emptied first, so that warnings and errors of an earlier open do not mix with those of this
    // one.
    report = {};
    return msoxie::LoadPresentation(&site, in, &report);
  }
  void Save() {
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  }
  /// The saved slide part, written out for xmllint.
  fs::path SavedSlide() {
    std::string xml = Entry(out, "ppt/slides/slide1.xml");
    fs::path file = dir / "slide.xml";
    // The stream is a temporary: it is flushed and closed at the end of the statement, before
    // xmllint gets the file. A later call overwrites the same file.
    std::ofstream(file, std::ios::binary) << xml;
    return file;
  }
  std::string X(const fs::path& file, const std::string& path) { return XPath(file, path); }

  // Null when the document has no slide. TopLevel takes that null and answers with an empty list,
  // so a test fails on the count and not on a bad pointer.
  CPSlide* Slide() {
    auto slides = Slides();
    return slides.empty() ? nullptr : slides.front();
  }
  // Gives the page's drawings in the iterator's order, in which a group is one entry. Its members
  // are reached through Members.
  static std::vector<CPSlideObject*> TopLevel(CPSlide* page) {
    std::vector<CPSlideObject*> out;
    if (!page) return out;
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) out.push_back(it.GetCurrentObject());
    return out;
  }
  static std::vector<CPSlideObject*> Members(CPSlideObject* group) {
    std::vector<CPSlideObject*> out;
    ComRef<IDrawingGroup> g;
    // Attaching doubles as the test for a group: an object whose drawing does not offer the group
    // interface gives an empty list.
    if (!group || g.Attach(group->ClientDrawing()) != S_OK) return out;
    std::int32_t n = 0;
    g->GetCount(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> d;
      if (g->GetItem(i, d.Receive()) != S_OK) continue;
      CPRef<CPSlideObject> o;
      // The group hands out drawings, so each one is traced back to its slide object through the
      // page. The reference starts out empty; the nesting test therefore checks the pointer before
      // it asks a member whether it is a group.
      group->GetSlide()->FindObjectByDrawing(o, d.get());
      out.push_back(o.get());
    }
    return out;
  }
  // An empty answer means that the object, its set or the property is missing. That differs from a
  // property that is there with the value 0, so EXPECT_FALSE on the result tests for "not stated".
  static std::optional<std::int32_t> Prop(CPSlideObject* o, std::int32_t id) {
    IAttributeSet* set = o ? o->GetProperties() : nullptr;
    if (!set) return std::nullopt;
    dgxio::AttrSet holder(set);
    return holder.Find(id, true);
  }
  // Gives left, top, right and bottom, not width and height: a frame at 10,20 of 100x50 reads
  // "10,20,110,70". Comparing text puts the four numbers into one failure message.
  static std::string Bounds(CPSlideObject* o) {
    if (!o) return "-";
    CPRectF b = o->GetBounds();
    std::ostringstream s;
    s << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    return s.str();
  }
};

TEST_F(Shapes, KindsByGeometryAndTheirWrittenForm) {
  Deck deck;
  deck.slideShapes =
      Sp(10, Xfrm(10, 20, 100, 50) + Prst("ellipse") + Solid("FF0000"), "", Body("one")) +
      Sp(11, Xfrm(200, 20, 100, 50) +
                 "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
                 "<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
                 "<a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"50\" y=\"100\"/></a:lnTo><a:close/>"
                 "</a:path></a:pathLst></a:custGeom>") +
      Sp(12, Xfrm(10, 200, 100, 50) + Prst("noSuchPreset")) + Sp(13, Xfrm(200, 200, 100, 50)) +
      // A preset kept as its own definition, and one the editor has no type for: both drawn from
      // their definition and written back as the preset.
      Sp(14, Xfrm(10, 300, 100, 50) + Prst("hexagon", "<a:gd name=\"adj\" fmla=\"val 30000\"/><a:gd name=\"vf\" fmla=\"val 115470\"/>")) +
      Sp(15, Xfrm(200, 300, 100, 50) + Prst("funnel"));
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  // The slide's shapes in document order.
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(objects[4]->GetClientValue(), 20);
  EXPECT_EQ(objects[5]->GetClientValue(), 20);
  EXPECT_EQ(Bounds(objects[5]), "200,300,300,350");
  EXPECT_EQ(objects[0]->GetClientValue(), 3);   // ellipse
  EXPECT_EQ(objects[1]->GetClientValue(), 20);  // free form
  EXPECT_EQ(objects[2]->GetClientValue(), 1);   // unknown preset: a rectangle
  EXPECT_EQ(objects[3]->GetClientValue(), 1);   // no geometry: a rectangle
  EXPECT_EQ(Bounds(objects[0]), "10,20,110,70");
  EXPECT_EQ(Bounds(objects[1]), "200,20,300,70");
  // Colours are held with red in the low byte, so the file's FF0000 becomes 0x0000FF.
  EXPECT_EQ(Prop(objects[0], dgxio::pid::kFillColor), 0x0000FF);
  // A shape with neither fill nor line of its own, and no style, has neither.
  EXPECT_EQ(Prop(objects[3], dgxio::pid::kFilled), 0);
  EXPECT_EQ(Prop(objects[3], dgxio::pid::kLine), 0);
  auto* text = dynamic_cast<CPText*>(objects[0]->GetText());
  ASSERT_NE(text, nullptr);
  // Compares the first three characters only; whatever the text object may hold after them is not
  // judged here.
  EXPECT_EQ(text->GetText().substr(0, 3), u"one");

  Save();
  const fs::path slide = SavedSlide();
  const std::string sp = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  EXPECT_EQ(X(slide, "count(" + sp + ")"), "6");
  EXPECT_EQ(X(slide, "string(" + sp + "[5]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "hexagon");
  // The guide is picked by its name, not its place, so the order in which a save writes adj and vf
  // does not matter.
  EXPECT_EQ(X(slide, "string(" + sp + "[5]/" + L("spPr") + "/" + L("prstGeom") + "/" + L("avLst") + "/" + L("gd") + "[@name='adj']/@fmla)"),
            "val 30000");
  EXPECT_EQ(X(slide, "string(" + sp + "[6]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "funnel");
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "ellipse");
  EXPECT_EQ(X(slide, "count(" + sp + "[2]/" + L("spPr") + "/" + L("custGeom") + ")"), "1");
  // 10 points from the left are 127000 EMU.
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("spPr") + "/" + L("xfrm") + "/" + L("off") + "/@x)"), "127000");
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("txBody") + ")"), "one");
  // Ids from the page's counter (the tree took 1), empty names, no p:style.
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("nvSpPr") + "/" + L("cNvPr") + "/@id)"), "2");
  // The fourth shape gets 5: the tree has 1 and the three shapes before it 2, 3 and 4. The id 13
  // it was read with is not kept.
  EXPECT_EQ(X(slide, "string(" + sp + "[4]/" + L("nvSpPr") + "/" + L("cNvPr") + "/@id)"), "5");
  EXPECT_EQ(X(slide, "count(//" + L("cNvPr") + "[@name!=''])"), "0");
  EXPECT_EQ(X(slide, "count(//" + L("style") + ")"), "0");
  // The schema check is an extra. Where the shared folder is not found, the test still stands on
  // the checks above.
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

TEST_F(Shapes, ASaveGivesBackWhatWasRead) {
  // One round trip: spPr is what goes into the file, expr builds the XPath question from the path
  // of the saved spPr, and want is the answer in text.
  struct Case {
    std::string spPr;
    std::function<std::string(const std::string& sp)> expr;  // over the saved p:sp's spPr
    std::string want;
  };
  const std::string shadow = "<a:effectLst><a:outerShdw blurRad=\"0\" dist=\"38100\" dir=\"2700000\" rotWithShape=\"0\">"
                             "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst>";
  const std::string triangle =
      "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
      "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo><a:lnTo><a:pt x=\"50\" y=\"0\"/></a:lnTo>"
      "<a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>";
  // Appends one path step per name, so at(p, {"custGeom", "pathLst", "path"}) leads from the shape
  // properties down to the path element.
  auto at = [](const std::string& p, std::initializer_list<const char*> steps) {
    std::string out = p;
    for (const char* s : steps) out += "/" + L(s);
    return out;
  };
  // An attribute that was lost reads as an empty string, so the line of width 0 has to come back
  // with its w written out to give "0". The triangle has to stay the last case, because the corner
  // checks after the loop look for it at cases.size() - 1.
  const std::vector<Case> cases = {
      // Frames in EMU that are no whole points (36.13 pt and the like) come back to the EMU.
      {"<a:xfrm><a:off x=\"458851\" y=\"1130299\"/><a:ext cx=\"10743001\" cy=\"5044347\"/></a:xfrm>" + Prst("rect"),
       [&](const std::string& p) {
         const std::string x = at(p, {"xfrm"});
         // Joins the four numbers with blanks, so that one answer covers the whole frame and a
         // failure shows which number moved.
         return "concat(" + x + "/" + L("off") + "/@x,' '," + x + "/" + L("off") + "/@y,' '," + x + "/" + L("ext") + "/@cx,' '," +
                x + "/" + L("ext") + "/@cy)";
       },
       "458851 1130299 10743001 5044347"},
      {"<a:xfrm rot=\"5400000\"><a:off x=\"1\" y=\"3\"/><a:ext cx=\"7\" cy=\"12699\"/></a:xfrm>" + Prst("rect"),
       [&](const std::string& p) {
         // The sizes here are below one point, where rounding to points would lose them
         // altogether. Angles are in 60000ths of a degree, so 5400000 is a quarter turn.
         const std::string x = at(p, {"xfrm"});
         return "concat(" + x + "/" + L("off") + "/@x,' '," + x + "/" + L("ext") + "/@cy,' '," + x + "/@rot)";
       },
       "1 12699 5400000"},
      // A shadow keeps its distance and direction.
      {Xfrm(10, 10, 100, 50) + Prst("rect") + Solid("FF0000") + shadow,
       [&](const std::string& p) {
         // 38100 EMU is a distance of 3 points and 2700000 an angle of 45 degrees.
         const std::string e = at(p, {"effectLst", "outerShdw"});
         return "concat(" + e + "/@dist,' '," + e + "/@dir)";
       },
       "38100 2700000"},
      // No line, but the line's own width and join.
      {Xfrm(10, 10, 100, 50) + Prst("rect") + "<a:ln w=\"19050\"><a:noFill/><a:miter lim=\"800000\"/></a:ln>",
       [&](const std::string& p) {
         // The noFill has to come back together with the width (19050, or 1.5 points) and the
         // join, so a line that is off is not reduced to the bare fact that it is off.
         const std::string l = at(p, {"ln"});
         return "concat(" + l + "/@w,' ',count(" + l + "/" + L("noFill") + "),' '," + l + "/" + L("miter") + "/@lim)";
       },
       "19050 1 800000"},
      {Xfrm(10, 10, 100, 50) + Prst("rect") + "<a:ln w=\"12700\"><a:noFill/><a:round/></a:ln>",
       [&](const std::string& p) {
         // The file states no dash, so none may appear in the saved line: the last count is 0.
         const std::string l = at(p, {"ln"});
         return "concat(" + l + "/@w,' ',count(" + l + "/" + L("round") + "),' ',count(" + l + "/" + L("prstDash") + "))";
       },
       "12700 1 0"},
      // A line of width 0.
      {Xfrm(10, 10, 100, 50) + Prst("rect") + "<a:ln w=\"0\">" + Solid("00FF00") + "</a:ln>",
       [&](const std::string& p) { return "string(" + at(p, {"ln"}) + "/@w)"; }, "0"},
      // A preset the editor has no type for goes back as the preset, its guides as read.
      {Xfrm(10, 10, 100, 50) + Prst("funnel"), [&](const std::string& p) { return "string(" + at(p, {"prstGeom"}) + "/@prst)"; },
       "funnel"},
      {Xfrm(10, 10, 100, 50) + Prst("pie", "<a:gd name=\"adj1\" fmla=\"val 0\"/><a:gd name=\"adj2\" fmla=\"val 5400000\"/>"),
       [&](const std::string& p) {
         const std::string g = at(p, {"prstGeom"});
         return "concat(" + g + "/@prst,' '," + g + "/" + L("avLst") + "/" + L("gd") + "[@name='adj2']/@fmla)";
       },
       "pie val 5400000"},
      // A custom geometry keeps its figure: three corners, closed.
      {Xfrm(10, 10, 100, 50) + triangle,
       [&](const std::string& p) {
         // Three corners are one moveTo and two lnTo, and the close draws the third side without
         // another point.
         const std::string path = at(p, {"custGeom", "pathLst", "path"});
         return "concat(count(" + path + "/" + L("moveTo") + "),' ',count(" + path + "/" + L("lnTo") + "),' ',count(" + path +
                "/" + L("close") + "))";
       },
       "1 2 1"},
  };
  Deck deck;
  int id = 10;
  // The shapes go in by case order with ids from 10 on, so case i is found again as sp[i + 1] in
  // the saved tree.
  for (const auto& c : cases) deck.slideShapes += Sp(id++, c.spPr);
  ASSERT_TRUE(Open(deck)) << report.error;
  Save();
  const fs::path slide = SavedSlide();
  const std::string sp = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  auto spPr = [&](std::size_t i) { return sp + "[" + std::to_string(i + 1) + "]/" + L("spPr"); };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].spPr);
    EXPECT_EQ(X(slide, cases[i].expr(spPr(i))), cases[i].want);
  }
  // The triangle's corners, in the path's own box when it has one, else in the frame's EMU.
  const std::string path = at(spPr(cases.size() - 1), {"custGeom", "pathLst", "path"});
  // Reads the first point of a command, which is the start corner for moveTo and the second
  // corner, the tip, for lnTo.
  auto point = [&](const std::string& command) {
    const std::string pt = path + "/" + L(command) + "[1]/" + L("pt");
    return X(slide, "concat(" + pt + "/@x,' '," + pt + "/@y)");
  };
  const std::string w = X(slide, "string(" + path + "/@w)"), h = X(slide, "string(" + path + "/@h)");
  // Without a w and h on the path its units are those of the frame: 100x50 points, or 1270000 by
  // 635000 EMU. The start corner was read at the lower left and the tip halfway along the top, so
  // they are expected at "0 635000" and "635000 0" then, or at "0 100" and "50 0" in a box of 100
  // by 100.
  const long long cx = w.empty() ? 1270000 : std::stoll(w), cy = h.empty() ? 635000 : std::stoll(h);
  EXPECT_EQ(point("moveTo"), "0 " + std::to_string(cy));
  EXPECT_EQ(point("lnTo"), std::to_string(cx / 2) + " 0");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

// What a body and a shape state beside their geometry: text insets (a side the file leaves out stays
// out), a connector preset on a p:sp with text (a free form drawn from the preset, with its text,
// written back as that p:sp), and opacities that 16.16 cannot hold exactly.
TEST_F(Shapes, InsetsConnectorShapesWithTextAndOpacitiesSurviveASave) {
  Deck deck;
  deck.slideShapes =
      Sp(10, Xfrm(10, 10, 200, 50) + Prst("rect"), "",
         "<p:txBody><a:bodyPr lIns=\"0\" tIns=\"12700\" rIns=\"0\" wrap=\"none\"/><a:lstStyle/><a:p><a:r><a:t>CANDY</a:t></a:r></a:p></p:txBody>") +
      Sp(11, Xfrm(10, 100, 100, 80) + Prst("bentConnector3", "<a:gd name=\"adj1\" fmla=\"val 30000\"/>"), "", Body("Bent")) +
      Sp(12, Xfrm(10, 200, 100, 80) + Prst("curvedConnector3"), "", "<p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody>") +
      Sp(13, Xfrm(200, 200, 100, 80) + Prst("rect") +
                 "<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"85000\"/></a:srgbClr></a:solidFill>"
                 "<a:effectLst><a:outerShdw dist=\"38100\" dir=\"2700000\"><a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/>"
                 "</a:srgbClr></a:outerShdw></a:effectLst>");
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 4u);
  // Insets are held as the bits of a float in points, so a lIns of 0 is present as 0.0 and not
  // absent.
  EXPECT_EQ(Prop(objects[0], 129), drawing::prop::FloatBits(0.0f));
  // 12700 EMU make 1.0 point.
  EXPECT_EQ(Prop(objects[0], 130), drawing::prop::FloatBits(1.0f));
  // The file has no bIns. The property has to stay unset, or the save would write a default as if
  // it had been stated.
  EXPECT_FALSE(Prop(objects[0], 132));
  EXPECT_EQ(Prop(objects[0], 133), 2);  // no wrapping
  // Text decides between the two forms. bentConnector3 with "Bent" stays a shape, while
  // curvedConnector3, whose body holds nothing but an empty paragraph, becomes a connector, as the
  // next check of this kind shows.
  EXPECT_FALSE(msoxie::IsConnectorObject(objects[1]));
  auto* bent = dynamic_cast<CPText*>(objects[1]->GetText());
  ASSERT_TRUE(bent);
  EXPECT_EQ(bent->GetText(), u"Bent");
  // Without text it is the editor's connector.
  EXPECT_TRUE(msoxie::IsConnectorObject(objects[2]));

  Save();
  const fs::path slide = SavedSlide();
  const std::string sp = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  const std::string bodyPr = sp + "[1]/" + L("txBody") + "/" + L("bodyPr");
  // Values where the attribute is wanted, a count where it is not: the 0 in fourth place says that
  // bIns was not written, which an empty string between two blanks would show less clearly.
  EXPECT_EQ(X(slide, "concat(" + bodyPr + "/@lIns,' '," + bodyPr + "/@tIns,' '," + bodyPr + "/@rIns,' ',count(" + bodyPr +
                         "/@bIns),' '," + bodyPr + "/@wrap)"),
            "0 12700 0 0 none");
  const std::string geom = sp + "[2]/" + L("spPr") + "/" + L("prstGeom");
  EXPECT_EQ(X(slide, "concat(" + geom + "/@prst,' '," + geom + "/" + L("avLst") + "/" + L("gd") + "[@name='adj1']/@fmla)"),
            "bentConnector3 val 30000");
  EXPECT_EQ(X(slide, "string(" + sp + "[2]/" + L("txBody") + ")"), "Bent");
  EXPECT_EQ(X(slide, "count(//" + L("cxnSp") + ")"), "1");
  // The third p:sp is the fourth shape of the file, since the one before it was written as a
  // p:cxnSp. In 16.16 an opacity of 85 % is 0.85 x 65536 = 55705.6, no whole number, yet the file
  // has to say 85000 again.
  EXPECT_EQ(X(slide, "string(" + sp + "[3]/" + L("spPr") + "/" + L("solidFill") + "/*/" + L("alpha") + "/@val)"), "85000");
  EXPECT_EQ(X(slide, "string(" + sp + "[3]/" + L("spPr") + "/" + L("effectLst") + "/" + L("outerShdw") + "/*/" + L("alpha") +
                         "/@val)"),
            "35000");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
  // Opened again, the saved file gives the same objects.
  const std::optional<std::int32_t> fill = Prop(objects[3], 386), shadow = Prop(objects[3], 516);
  // The values to compare were read beforehand, because the object pointers belong to the document
  // that the coming load replaces. The saved file is copied over the input and loaded directly;
  // Open would write the deck's own package there again.
  fs::copy_file(out, in, fs::copy_options::overwrite_existing);
  report = {};
  ASSERT_TRUE(msoxie::LoadPresentation(&site, in, &report)) << report.error;
  const auto again = TopLevel(Slide());
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(Prop(again[0], 129), drawing::prop::FloatBits(0.0f));
  EXPECT_FALSE(Prop(again[0], 132));
  EXPECT_FALSE(msoxie::IsConnectorObject(again[1]));
  EXPECT_TRUE(msoxie::IsConnectorObject(again[2]));
  EXPECT_EQ(Prop(again[3], 386), fill);
  EXPECT_EQ(Prop(again[3], 516), shadow);
}

// A line that is off keeps the colour its shape style gave it (the colour it has when it is switched
// on): the a:ln of a line that is off cannot say it, so a line reference into the written theme does.
// A shape whose line is on, or that has no colour of its own, writes no p:style.
TEST_F(Shapes, TheColourOfALineThatIsOffSurvivesASave) {
  Deck deck;
  // Line styles in the file's theme with modifiers on phClr: the colour they give is not the reference's.
  const std::string plain = "<a:lnStyleLst><a:ln w=\"9525\"/><a:ln w=\"25400\"/><a:ln w=\"38100\"/></a:lnStyleLst>";
  // Guards the replacement below: if Theme() no longer held this very text, the position would be
  // npos.
  ASSERT_NE(deck.theme.find(plain), std::string::npos);
  deck.theme.replace(deck.theme.find(plain), plain.size(),
                     "<a:lnStyleLst><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/>"
                     "</a:schemeClr></a:solidFill></a:ln><a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
                     "</a:solidFill></a:ln><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                     "</a:ln></a:lnStyleLst>");
  // The colour inside a:lnRef is what phClr stands for in the chosen line style. With index 1 the
  // replaced theme shades it by half, with 2 and 3 it passes through unchanged.
  auto style = [](int idx, const std::string& colour) {
    return "<p:style><a:lnRef idx=\"" + std::to_string(idx) + "\">" + colour +
           "</a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
           "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>";
  };
  const std::string off = "<a:ln w=\"12700\" cap=\"flat\" cmpd=\"sng\"><a:noFill/><a:prstDash val=\"solid\"/></a:ln>";
  deck.slideShapes =
      // Off, its colour from a style with a modifier (shade 50 % of accent2), and from a plain one.
      Sp(10, Xfrm(10, 10, 100, 50) + Prst("rect") + off, "", style(1, "<a:schemeClr val=\"accent2\"/>")) +
      Sp(11, Xfrm(10, 100, 100, 50) + Prst("ellipse") + off, "", style(3, "<a:srgbClr val=\"00B050\"/>")) +
      // On: its own a:ln states the colour.
      Sp(12, Xfrm(200, 10, 100, 50) + Prst("rect"), "", style(2, "<a:srgbClr val=\"00B050\"/>")) +
      // Off without a style: no colour to keep.
      Sp(13, Xfrm(200, 100, 100, 50) + Prst("rect") + "<a:ln><a:noFill/></a:ln>");
  ASSERT_TRUE(Open(deck)) << report.error;
  // Puts line state, colour and width into one hexadecimal text, so that the state before and
  // after the save can be compared as a whole. A property that is not set prints as ffffffff, the
  // bits of -1.
  auto facts = [&](CPSlideObject* o) {
    std::ostringstream s;
    s << std::hex << "line=" << Prop(o, dgxio::pid::kLine).value_or(-1) << " colour=" << Prop(o, dgxio::pid::kLineColor).value_or(-1)
      << " width=" << Prop(o, dgxio::pid::kLineWidth).value_or(-1);
    return s.str();
  };
  std::vector<std::string> read;
  for (CPSlideObject* o : TopLevel(Slide())) read.push_back(facts(o));
  ASSERT_EQ(read.size(), 4u);
  // C0504D shaded by half, and 00B050, in COLORREF order; both lines off.
  EXPECT_EQ(read[0].substr(0, 6), "line=0");
  EXPECT_NE(read[0].find("colour="), std::string::npos);
  // The 21 characters take in the blank after the colour, so a longer number would not match.
  // 00B050 reads 50b000 because red is the low byte.
  EXPECT_EQ(read[1].substr(0, 21), "line=0 colour=50b000 ");
  EXPECT_EQ(read[2].substr(0, 21), "line=1 colour=50b000 ");

  Save();
  const fs::path slide = SavedSlide();
  const std::string sp = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  // The index is an XPath position and starts at 1, whereas read starts at 0: count(1, ...) asks
  // about the shape of read[0].
  auto count = [&](int i, const std::string& path) { return X(slide, "count(" + sp + "[" + std::to_string(i) + "]/" + path + ")"); };
  EXPECT_EQ(count(1, L("style") + "/" + L("lnRef")), "1");
  EXPECT_EQ(count(2, L("style") + "/" + L("lnRef")), "1");
  EXPECT_EQ(count(1, L("spPr") + "/" + L("ln") + "/" + L("noFill")), "1");
  EXPECT_EQ(count(3, L("style")), "0");
  EXPECT_EQ(count(4, L("style")), "0");
  // The style sets nothing but the line: no fill or effect reference, no font.
  EXPECT_EQ(X(slide, "concat(" + sp + "[1]/" + L("style") + "/" + L("fillRef") + "/@idx," + sp + "[1]/" + L("style") + "/" +
                         L("effectRef") + "/@idx,' '," + sp + "[1]/" + L("style") + "/" + L("fontRef") + "/@idx)"),
            "00 none");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
  // Opened again: the same lines, off, with the same colours and widths.
  fs::copy_file(out, in, fs::copy_options::overwrite_existing);
  // As Save has put its own outcome into the report, it is emptied before the load.
  report = {};
  ASSERT_TRUE(msoxie::LoadPresentation(&site, in, &report)) << report.error;
  std::vector<std::string> again;
  for (CPSlideObject* o : TopLevel(Slide())) again.push_back(facts(o));
  // This compares the shaded colour of the first shape too, whose value is not spelled out above,
  // along with the unset colour of the fourth.
  EXPECT_EQ(again, read);
}

TEST_F(Shapes, PlaceholdersTakeTheirFrameAndAttributesFromAbove) {
  Deck deck;
  // A title without a frame takes its layout's, with its rotation; a body whose layout placeholder
  // has no frame either takes the master's; a title with its own frame keeps it.
  deck.layoutShapes = Sp(2, Xfrm(30, 40, 300, 60, " rot=\"1800000\"") + Prst("rect") + Solid("112233"), "<p:ph type=\"title\"/>") +
                      Sp(3, "", "<p:ph type=\"body\" idx=\"1\"/>");
  // The second placeholder gives no type, just idx 1, and has to find the body of layout and
  // master by that index.
  deck.slideShapes = Sp(10, "", "<p:ph type=\"title\"/>", Body("T")) + Sp(11, "", "<p:ph idx=\"1\"/>", Body("B"));
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 2u);
  // 1800000 / 60000 is 30 degrees, taken from the layout together with the frame.
  EXPECT_FLOAT_EQ(objects[0]->GetRotation(), 30.0f);
  EXPECT_FLOAT_EQ(objects[1]->GetRotation(), 0.0f);
  EXPECT_EQ(objects[0]->GetPlaceholderType(), 13);
  EXPECT_EQ(objects[1]->GetPlaceholderType(), 14);
  // The layout's 30,40 with 300x60.
  EXPECT_EQ(Bounds(objects[0]), "30,40,330,100");
  // The master's 20,100 with 400x300, as the layout's placeholder passes no frame on.
  EXPECT_EQ(Bounds(objects[1]), "20,100,420,400");
  // The layout's fill 112233, with red in the low byte.
  EXPECT_EQ(Prop(objects[0], dgxio::pid::kFillColor), 0x332211);
  EXPECT_EQ(Prop(objects[0], msoxie::kPropertyPlaceholder), 1);

  Save();
  const fs::path slide = SavedSlide();
  const std::string sp = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  // The inherited frame is written out on the slide: 30 points are 381000 EMU.
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("spPr") + "/" + L("xfrm") + "/" + L("off") + "/@x)"), "381000");
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("spPr") + "/" + L("xfrm") + "/@rot)"), "1800000");
  EXPECT_EQ(X(slide, "string(" + sp + "[2]/" + L("spPr") + "/" + L("xfrm") + "/" + L("ext") + "/@cy)"), "3810000");
  EXPECT_EQ(X(slide, "string(" + sp + "[1]/" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph") + "/@type)"), "title");
  EXPECT_EQ(X(slide, "string(" + sp + "[2]/" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph") + "/@idx)"), "1");
}

TEST_F(Shapes, GroupsNestScaleAndWriteBackInPageCoordinates) {
  Deck deck;
  // The outer group maps its child space (0,0 200x100) onto (100,100 400x200): twice the size.
  deck.slideShapes =
      Grp(20, GrpXfrm(100, 100, 400, 200, 0, 0, 200, 100),
          Sp(21, Xfrm(0, 0, 100, 50) + Prst("rect"), "", Body("inside")) +
              Grp(22, GrpXfrm(100, 50, 100, 50, 0, 0, 100, 50),
                  Sp(23, Xfrm(0, 0, 50, 50) + Prst("rect")) + "<p:contentPart r:id=\"rId9\"/>" +
                      Sp(24, Xfrm(50, 0, 50, 50) + Prst("ellipse")))) +
      // A group holding one vertical line: its child extent is zero wide.
      Grp(30, GrpXfrm(10, 10, 0, 100, 0, 0, 0, 50), Sp(31, Xfrm(0, 0, 0, 50) + Prst("rect"))) +
      // A mirrored group: its members are mirrored in its place.
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"40\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"
      "<a:xfrm flipH=\"1\"><a:off x=\"7620000\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/><a:chOff x=\"0\" y=\"0\"/>"
      "<a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></p:grpSpPr>" + Sp(41, Xfrm(0, 0, 50, 50) + Prst("rect")) +
      "</p:grpSp>";
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 3u);
  ASSERT_TRUE(objects[0]->IsGroup());
  const auto outer = Members(objects[0]);
  ASSERT_EQ(outer.size(), 2u);
  // Each coordinate is doubled and then moved by 100: the member 0,0 with 100x50 covers 100,100 to
  // 300,200.
  EXPECT_EQ(Bounds(outer[0]), "100,100,300,200");
  ASSERT_TRUE(outer[1] && outer[1]->IsGroup());
  // The inner group's frame 100,50 with 100x50 goes through the outer mapping: left is 100 + 2 x
  // 100 = 300, top is 100 + 2 x 50 = 200, and the size doubles to 200x100.
  EXPECT_EQ(Bounds(outer[1]), "300,200,500,300");
  const auto inner = Members(outer[1]);
  // The content part between the two shapes makes no member. The inner group's own scale is 1, so
  // the outer factor of 2 is what its members get.
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(Bounds(inner[0]), "300,200,400,300");
  EXPECT_EQ(inner[1]->GetClientValue(), 3);
    const auto mirrored = Members(objects[2]);
  ASSERT_EQ(mirrored.size(), 1u);
  CPRectF m = mirrored[0]->GetBounds();
  // The group stands at 600 to 700 points. Its member covers 0 to 50 of that, which mirrored is 50
  // to 100, so its left edge lies at 650. The smaller of the two sides is taken because a mirrored
  // object may report them the other way round.
  EXPECT_EQ(std::min(m.left, m.right), 650.0f) << Bounds(mirrored[0]);
  const auto line = Members(objects[1]);
  ASSERT_EQ(line.size(), 1u);
  CPRectF b = line[0]->GetBounds();
  // The child extent is 0 wide, so a plain ratio of frame to child space would be 0 / 0 and put
  // NaN into the bounds.
  EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom));
  // Members are on the page's map but not among its top-level drawings.
  EXPECT_EQ(Slide()->ObjectCount(), 3u + 2u + 2u + 1u + 1u);

  Save();
  const fs::path slide = SavedSlide();
  const std::string g = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("grpSp");
  EXPECT_EQ(X(slide, "count(" + g + ")"), "3");
  // Written unflipped, the member where it is shown.
  EXPECT_EQ(X(slide, "string(" + g + "[3]/" + L("sp") + "/" + L("spPr") + "/" + L("xfrm") + "/" + L("off") + "/@x)"), "8255000");
  EXPECT_EQ(X(slide, "count(" + g + "[1]/*[local-name()='sp' or local-name()='grpSp'])"), "2");
  EXPECT_EQ(X(slide, "local-name(" + g + "[1]/*[4])"), "grpSp");  // nvGrpSpPr, grpSpPr, sp, grpSp
  EXPECT_EQ(X(slide, "count(" + g + "[1]/" + L("grpSp") + "/" + L("sp") + ")"), "2");
  // A member's text stays with it, and the save adds no picture.
  EXPECT_EQ(X(slide, "string(" + g + "[1]/" + L("sp") + "/" + L("txBody") + ")"), "inside");
  EXPECT_EQ(X(slide, "count(//" + L("pic") + ")"), "0");
  const std::string x = g + "[1]/" + L("grpSpPr") + "/" + L("xfrm");
  // A save makes the child space equal to the frame, in offset and in extent, which leaves a scale
  // of 1. The members can then be written at their page positions: 100 points are 1270000 EMU and
  // 400 points 5080000.
  EXPECT_EQ(X(slide, "concat(" + x + "/" + L("off") + "/@x,' '," + x + "/" + L("chOff") + "/@x,' '," + x + "/" +
                         L("ext") + "/@cx,' '," + x + "/" + L("chExt") + "/@cx)"),
            "1270000 1270000 5080000 5080000");
  // The inner group's members in page coordinates.
  EXPECT_EQ(X(slide, "string(" + g + "[1]/" + L("grpSp") + "/" + L("sp") + "[1]/" + L("spPr") + "/" + L("xfrm") + "/" +
                         L("off") + "/@x)"),
            "3810000");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

TEST_F(Shapes, PicturesAreFramesAndKeepTheirImageAndCrop) {
  Deck deck;
  deck.withImage = true;
  // rId5 is the id the first picture embeds. rId77 of the second one stands in no relationship.
  deck.slideRels = {{"rId5", "image", "../media/image1.png"}};
  deck.slideShapes =
      "<p:pic><p:nvPicPr><p:cNvPr id=\"10\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
      "<a:blip r:embed=\"rId5\"/><a:srcRect l=\"10000\" t=\"5000\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
      "<p:spPr>" + Xfrm(10, 10, 100, 100) + Prst("ellipse") + "</p:spPr></p:pic>"
      // An embed that names nothing still makes a picture frame.
      "<p:pic><p:nvPicPr><p:cNvPr id=\"11\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
      "<a:blip r:embed=\"rId77\"/></p:blipFill><p:spPr>" + Xfrm(200, 10, 100, 100) + "</p:spPr></p:pic>";
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->GetClientValue(), 75);
  EXPECT_EQ(objects[1]->GetClientValue(), 75);
  EXPECT_TRUE(Prop(objects[0], dgxio::pid::kPib).has_value());
  // Asked of the first object only: it has an image, while the second is a frame of the same kind
  // with nothing in it.
  EXPECT_TRUE(msoxie::IsPictureObject(objects[0]));

  Save();
  const fs::path slide = SavedSlide();
  const std::string pic = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("pic");
  // The picture was read with an ellipse as its geometry, and a picture frame goes back as a
  // rectangle.
  EXPECT_EQ(X(slide, "string(" + pic + "[1]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "rect");
  // The crop within 1/1000 (it passes through the editor's fixed-point fractions).
  EXPECT_NEAR(std::stod("0" + X(slide, "string(" + pic + "[1]/" + L("blipFill") + "/" + L("srcRect") + "/@l)")), 10000, 100);
  // The zero in front makes a number of an empty answer, so a missing crop fails the comparison
  // and does not throw out of stod. The unit is a thousandth of a percent: 5000 is 5 %, and the
  // tolerance of 100 is a tenth of a percent.
  EXPECT_NEAR(std::stod("0" + X(slide, "string(" + pic + "[1]/" + L("blipFill") + "/" + L("srcRect") + "/@t)")), 5000, 100);
  // The attribute is in the relationships namespace, so it is matched by its local name, which
  // spares the query a prefix.
  const std::string rid = X(slide, "string(" + pic + "[1]/" + L("blipFill") + "/" + L("blip") + "/@*[local-name()='embed'])");
  ASSERT_FALSE(rid.empty());
  const std::string rels = Entry(out, "ppt/slides/_rels/slide1.xml.rels");
  const auto at = rels.find("Id=\"" + rid + "\"");
  ASSERT_NE(at, std::string::npos) << rels;
  // Goes back to the start of the element first, so the target is found whether it stands before
  // or after the id.
  const auto target = rels.find("Target=\"", rels.rfind('<', at));
  // 8 is the length of the text Target=" in front of the value, and the value ends at the next
  // quote.
  const std::string name = rels.substr(target + 8, rels.find('"', target + 8) - target - 8);
  // Targets are relative to ppt/slides, but entries are looked up by their full name. For a target
  // such as "../media/image1.png" the second attempt drops the three characters "../" and looks
  // under ppt/.
  EXPECT_EQ(Entry(out, "ppt/slides/" + name).size() > 0 || Entry(out, "ppt/" + name.substr(3)).size() > 0, true) << name;
}

// Pictures the editor cannot show are kept and written back as pictures: an external image (r:link)
// with its target, an embedded one the picture store refuses (SVG) with its bytes.
TEST_F(Shapes, LinkedAndRefusedPicturesAreWrittenBackAsPictures) {
  Deck deck;
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";
  // The style refers to a fill on purpose: if it were applied to a picture that cannot be shown,
  // it would appear in the picture's place.
  auto pic = [](int id, const std::string& blip, int x) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
           "<p:blipFill>" + blip + "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + Xfrm(x, 10, 100, 100) +
           Prst("rect") + "</p:spPr><p:style><a:lnRef idx=\"0\"><a:schemeClr val=\"lt1\"/></a:lnRef>"
           "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
           "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style></p:pic>";
  };
  deck.slideShapes = pic(10, "<a:blip r:link=\"rId8\"/>", 10) + pic(11, "<a:blip r:embed=\"rId9\"/>", 200);
  PackageSpec spec = deck.Spec();
  // The relationship part is written out by hand below, because the external image needs a
  // TargetMode. The generated list is emptied so that the slide's relationships have a single
  // source.
  spec.parts["ppt/slides/slide1.xml"].rels.clear();
  spec.parts["ppt/slides/_rels/slide1.xml.rels"] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
      "<Relationship Id=\"rId8\" Type=\"" + kRelNs + "/image\" Target=\"file:///C:/pictures/far.png\" TargetMode=\"External\"/>"
      "<Relationship Id=\"rId9\" Type=\"" + kRelNs + "/image\" Target=\"../media/drawing.svg\"/></Relationships>",
      {}};
  spec.parts["ppt/media/drawing.svg"] = {svg, {}};
  ASSERT_TRUE(WritePackage(in, spec));
  // Loads the file directly, since Open would replace this package with one built from the deck
  // alone.
  ASSERT_TRUE(msoxie::LoadPresentation(&site, in, &report)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(msoxie::HasKeptPicture(objects[0]));
  EXPECT_TRUE(msoxie::HasKeptPicture(objects[1]));
  // The picture is the frame's fill: the style's fill does not show in its place.
  EXPECT_EQ(Prop(objects[0], dgxio::pid::kFilled), 0);
  EXPECT_EQ(Prop(objects[1], dgxio::pid::kFilled), 0);

  Save();
  const fs::path slide = SavedSlide();
  const std::string pics = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("pic");
  EXPECT_EQ(X(slide, "count(" + pics + ")"), "2");
  // Neither picture may fall back to an ordinary shape, which would lose the link or the image.
  EXPECT_EQ(X(slide, "count(//" + L("sp") + ")"), "0");
  const std::string rels = Entry(out, "ppt/slides/_rels/slide1.xml.rels");
  // Returns the whole start tag of the relationship, so that Target and TargetMode can both be
  // looked for in it. An empty or unknown id gives "-", in which the searches below find nothing
  // and which shows up in the message.
  auto targetOf = [&](const std::string& rid) {
    const auto at = rels.find("Id=\"" + rid + "\"");
    if (rid.empty() || at == std::string::npos) return std::string("-");
    const auto start = rels.rfind('<', at), end = rels.find('>', at);
    return rels.substr(start, end - start);
  };
  const std::string link = targetOf(X(slide, "string(" + pics + "[1]/" + L("blipFill") + "/" + L("blip") + "/@*[local-name()='link'])"));
  EXPECT_NE(link.find("Target=\"file:///C:/pictures/far.png\""), std::string::npos) << link;
  EXPECT_NE(link.find("TargetMode=\"External\""), std::string::npos) << link;
  const std::string embed = targetOf(X(slide, "string(" + pics + "[2]/" + L("blipFill") + "/" + L("blip") + "/@*[local-name()='embed'])"));
  const auto t = embed.find("Target=\"");
  ASSERT_NE(t, std::string::npos) << embed << "\n" << rels;
  const std::string target = embed.substr(t + 8, embed.find('"', t + 8) - t - 8);
  EXPECT_EQ(target.substr(target.size() - 4), ".svg");
  // Has to hold before the next step, which cuts off these three characters to get from the
  // slide's folder to the entry's full name.
  ASSERT_EQ(target.rfind("../", 0), 0u) << target;
  // The bytes are compared whole: the refused image is passed through, not converted.
  EXPECT_EQ(Entry(out, "ppt/" + target.substr(3)), svg);
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

TEST_F(Shapes, AFrameWithoutPictureIsWrittenAsARectangle) {
  Deck deck;
  ASSERT_TRUE(Open(deck)) << report.error;
  CPSlide* page = Slide();
  ASSERT_NE(page, nullptr);
  CPRef<CPSlideObject> frame;
  const CPRectF r(10, 10, 110, 60);
  // 75 is the kind that PicturesAreFramesAndKeepTheirImageAndCrop finds on opened pictures. Here
  // the frame is made in the editor and never gets an image.
  page->CreateObjectWithBounds(frame, 75, &r, 0);
  ASSERT_TRUE(frame);
  page->AppendObject(frame);
  // The kind alone does not make a picture, and this answer is why the save writes a p:sp.
  ASSERT_FALSE(msoxie::IsPictureObject(frame.get()));
  Save();
  const fs::path slide = SavedSlide();
  const std::string tree = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree");
  EXPECT_EQ(X(slide, "count(" + tree + "/" + L("pic") + ")"), "0");
  EXPECT_EQ(X(slide, "string(" + tree + "/" + L("sp") + "[last()]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "rect");
}

TEST_F(Shapes, ConnectorsStayGluedThroughTheFourSiteTranslation) {
  Deck deck;
  // The first connector runs from x 110 to 300 at y 60, from the middle of the first rectangle's
  // right side to the middle of the second one's left side. That fits the ends it states: site 3
  // of shape 10 and site 1 of shape 11.
  deck.slideShapes = Sp(10, Xfrm(10, 10, 100, 100) + Prst("rect")) + Sp(11, Xfrm(300, 10, 100, 100) + Prst("rect")) +
                     Cxn(12, Xfrm(110, 60, 190, 0) + Prst("line"),
                         "<a:stCxn id=\"10\" idx=\"3\"/><a:endCxn id=\"11\" idx=\"1\"/>") +
                     // A missing target and an end without a site stay unglued.
                     Cxn(13, Xfrm(10, 300, 100, 0), "<a:stCxn id=\"99\" idx=\"0\"/><a:endCxn id=\"11\"/>") +
                     Cxn(14, Xfrm(10, 400, 100, 0) + Prst("bentConnector3"), "");
  ASSERT_TRUE(Open(deck)) << report.error;
  const auto objects = TopLevel(Slide());
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[2]->GetClientValue(), 32);
  // This connector has no geometry at all and still becomes the same kind as the straight line
  // above.
  EXPECT_EQ(objects[3]->GetClientValue(), 32);
  EXPECT_EQ(objects[4]->GetClientValue(), 34);
  ComRef<IConnector> c;
  ASSERT_EQ(c.Attach(objects[2]->ClientDrawing()), S_OK);
  std::int32_t site = -1;
  // End 0 is the start of the connector and end 1 its end. The variable begins at -1, so an end
  // that is not glued cannot pass for site 0.
  c->GetConnectedSite(0, &site);
  EXPECT_EQ(site, 1);  // idx 3 is the editor's site 1
  c->GetConnectedSite(1, &site);
  EXPECT_EQ(site, 0);  // idx 1 is the editor's site 0
  ComRef<IConnector> loose;
  ASSERT_EQ(loose.Attach(objects[3]->ClientDrawing()), S_OK);
  // Begins at -1 so that the 0 below has to come from the call.
  std::int32_t count = -1;
  loose->IsConnected(0, &count);
  EXPECT_EQ(count, 0);
  loose->IsConnected(1, &count);
  EXPECT_EQ(count, 0);

  Save();
  const fs::path slide = SavedSlide();
  const std::string tree = "/" + L("sld") + "/" + L("cSld") + "/" + L("spTree");
  const std::string cx = tree + "/" + L("cxnSp") + "[1]";
  // The preset was read as "line". The editor has one kind for a straight connector, and that is
  // written as straightConnector1.
  EXPECT_EQ(X(slide, "string(" + cx + "/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "straightConnector1");
  EXPECT_EQ(X(slide, "string(" + tree + "/" + L("cxnSp") + "[3]/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"),
            "bentConnector3");
  const std::string st = cx + "/" + L("nvCxnSpPr") + "/" + L("cNvCxnSpPr") + "/" + L("stCxn");
  const std::string en = cx + "/" + L("nvCxnSpPr") + "/" + L("cNvCxnSpPr") + "/" + L("endCxn");
  // The ends name the ids the rectangles received in this save, with the sites as read.
  const std::string firstId = X(slide, "string(" + tree + "/" + L("sp") + "[1]/" + L("nvSpPr") + "/" + L("cNvPr") + "/@id)");
  const std::string secondId = X(slide, "string(" + tree + "/" + L("sp") + "[2]/" + L("nvSpPr") + "/" + L("cNvPr") + "/@id)");
  // The ids in the file change with the save, so the expected ones are read from the saved
  // rectangles. The site has to be translated back as well: the editor's 1 is idx 3 again, and its
  // 0 is idx 1.
  EXPECT_EQ(X(slide, "concat(" + st + "/@id,' '," + st + "/@idx)"), firstId + " 3");
  EXPECT_EQ(X(slide, "concat(" + en + "/@id,' '," + en + "/@idx)"), secondId + " 1");
  // An end that found no target when the file was read leaves no connection behind in the saved
  // one.
  EXPECT_EQ(X(slide, "count(" + tree + "/" + L("cxnSp") + "[2]//" + L("stCxn") + ")"), "0");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

TEST_F(Shapes, HostileTreesOpenAndSave) {
  Deck deck;
  // Groups as deep as the binding reads (each level is four elements of the part).
  std::string nested = Sp(900, Xfrm(1, 1, 10, 10) + Prst("rect"));
  // Wraps from the inside out: the shape sits in group 1000, and group 1059 is the outermost.
  for (int depth = 0; depth < 60; ++depth) nested = Grp(1000 + depth, GrpXfrm(0, 0, 10, 10, 0, 0, 10, 10), nested);
  std::string runs;
  // Two hundred thousand one-letter runs in a single paragraph, to see that open and save get
  // through a very long text.
  for (int i = 0; i < 200000; ++i) runs += "<a:r><a:t>x</a:t></a:r>";
  // The numbers are picked for their limits. 4611686018427387904 is 2 to the 62nd, so offset plus
  // extent is 2 to the 63rd, one more than a signed 64-bit integer holds. The site index
  // 4000000000 is beyond a signed 32-bit integer, and the connector with id 13 names itself as its
  // start.
  deck.slideShapes =
      Sp(10, "<a:xfrm><a:off x=\"4611686018427387904\" y=\"-4611686018427387904\"/><a:ext cx=\"4611686018427387904\" "
             "cy=\"100\"/></a:xfrm>" + Prst("rect")) +
      Sp(11, Xfrm(10, 10, 50, 50) +
                 "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"g\" fmla=\"*/ nonsense ?\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
                 "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path><a:moveTo><a:pt x=\"g\" y=\"0\"/></a:moveTo>"
                 "<a:lnTo><a:pt x=\"w\" y=\"h\"/></a:lnTo></a:path></a:pathLst></a:custGeom>") +
      Sp(12, Xfrm(10, 10, 50, 50), "", "<p:txBody><a:bodyPr/><a:p>" + runs + "</a:p></p:txBody>") + nested +
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"50\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/></p:xfrm><a:graphic>"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"/></a:graphic></p:graphicFrame>" +
      Cxn(13, Xfrm(0, 0, 10, 10), "<a:stCxn id=\"13\" idx=\"0\"/><a:endCxn id=\"10\" idx=\"4000000000\"/>");
  ASSERT_TRUE(Open(deck)) << report.error;
  std::string warnings;
  for (const std::string& w : report.warnings) warnings += w + "\n";
  const auto objects = TopLevel(Slide());
  ASSERT_GE(objects.size(), 4u) << warnings;
  for (CPSlideObject* o : objects) {
    // Whatever the file states, the bounds have to remain finite numbers, as anything that reckons
    // with them later would pass an infinity or NaN on.
    CPRectF b = o->GetBounds();
    EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom))
        << Bounds(o);
  }
  EXPECT_EQ(objects[1]->GetClientValue(), 20);  // the guide that does not read: the frame's rectangle
  // The graphic frame is left out and named in the open's warning.
  EXPECT_NE(warnings.find("graphic frame"), std::string::npos) << warnings;
  Save();
  const fs::path slide = SavedSlide();
  EXPECT_EQ(X(slide, "count(//" + L("graphicFrame") + ")"), "0");
  // The double slash counts at any depth, so the 60 nested groups all have to be in the saved
  // slide.
  EXPECT_EQ(X(slide, "count(//" + L("grpSp") + ")"), "60");
}

TEST_F(Shapes, GroupsNestedBeyondTheBindingsLimitLeaveThePageEmpty) {
  Deck deck;
  std::string nested = Sp(900, Xfrm(1, 1, 10, 10) + Prst("rect"));
  // Five times the depth of the test above, which is more than the binding reads.
  for (int depth = 0; depth < 300; ++depth) nested = Grp(1000 + depth, GrpXfrm(0, 0, 10, 10, 0, 0, 10, 10), nested);
  deck.slideShapes = nested;
  // The open as a whole still succeeds: the page that cannot be read is left empty, and a warning
  // names its part.
  ASSERT_TRUE(Open(deck)) << report.error;
  std::string warnings;
  for (const std::string& w : report.warnings) warnings += w + "\n";
  EXPECT_NE(warnings.find("slide1.xml"), std::string::npos) << warnings;
  EXPECT_EQ(TopLevel(Slide()).size(), 0u);
  // The document with its empty page has to remain one that can be saved.
  Save();
}

}  // namespace
