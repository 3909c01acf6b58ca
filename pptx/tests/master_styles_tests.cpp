// The masters' text styles through a real open and save: p:titleStyle, p:bodyStyle and p:otherStyle
// merged into the master page's editor text styles (and the document's default style), the centred
// styles cleared, and the styles written back into p:txStyles; over small packages and the corpus.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPTextStyle.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/PageFacts.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;
using namespace textattr;

// The DrawingML main namespace. Page binds it to the a: prefix, and so does the one test that
// writes its own p:presentation root.
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// An empty shape tree, shared by the master, the layout and the slide. Tests that need shapes
// insert them right after p:grpSpPr, so that element has to occur in this exact spelling.
const std::string kTree = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr/></p:spTree>";

// Wraps the shared tree in a page part whose root element is p:`root`. `after` lands behind
// p:cSld, which is where a master's colour map, layout list and text styles belong.
std::string Page(const std::string& root, const std::string& after) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs + "\"><p:cSld>" +
         kTree + "</p:cSld>" + after + "</p:" + root + ">";
}

/// One master with the list styles given (the children of p:txStyles), one layout, one slide.
PackageSpec Deck(const std::string& txStyles) {
  // The relationship ids tie the pieces together: rId1 and rId2 in the presentation markup must
  // match presentationRels, and each part's own rId1 resolves only against the list stored beside
  // that part. An empty `txStyles` leaves p:txStyles out entirely instead of writing an empty
  // element.
  PackageSpec s;
  s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                   "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
                   "<p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  // Targets are relative to the part that owns the relationship, so the presentation names
  // slideMasters/ directly while the parts in subfolders go up with ../ first.
  s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}};
  const std::string clrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                             "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                             "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";
  // Order matters inside p:sldMaster: the schema wants p:clrMap, then p:sldLayoutIdLst, then
  // p:txStyles.
  s.parts["ppt/slideMasters/slideMaster1.xml"] = {
      Page("sldMaster", clrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>" +
                            (txStyles.empty() ? "" : "<p:txStyles>" + txStyles + "</p:txStyles>")),
      {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
  s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", ""), {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
  s.parts["ppt/slides/slide1.xml"] = {Page("sld", ""), {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
  return s;
}

// One open document with its load result. Loading happens in the constructor, so a test checks
// `ok` before it touches any page, and page or style pointers taken from `fx` are used only while
// this object lives.
struct Opened {
  DocFixture fx;
  msoxie::RunReport report;
  bool ok = false;
  explicit Opened(const fs::path& file) { ok = msoxie::LoadPresentation(&fx.site, file, &report); }
  /// The document saved to `saved`; a failure carries the writer's error.
  ::testing::AssertionResult SaveTo(const fs::path& saved) {
    com::IoStatus status;
    // A report of its own, so a save does not overwrite the one kept from loading, which the tests
    // print when an open fails.
    msoxie::RunReport written;
    if (msoxie::SavePresentation(&fx.site, saved, &status, &written)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << written.error;
  }
  /// The top-level master pages, in the document's order.
  std::vector<CPSlide*> Masters() {
    std::vector<CPSlide*> out;
    // Layout pages appear in the same list but stand on a master themselves, so having no master
    // is what marks a top-level one.
    for (CPSlide* m : fx.Masters())
      if (!m->GetMaster()) out.push_back(m);
    return out;
  }
};

// The character and paragraph attributes of one outline level, read together so that a single call
// serves every comparison.
struct Level {
  CPCharAttr c;
  CPParaAttr p;
};
// Reads what the level itself states. Levels count from 0, so a:lvl1pPr is 0 and a:lvl9pPr is 8. A
// null style yields default attributes, so a missing style shows up as a failed comparison and not
// as a crash.
Level LevelOf(CPTextStyle* style, int level) {
  Level l;
  if (style) {
    style->GetLevelCharAttr(level, l.c);
    style->GetLevelParaAttr(level, l.p);
  }
  return l;
}

// The counterpart of LevelOf that asks for the effective attributes. The comparisons across a save
// use it, because there the resolved look has to match, not which values a level states for
// itself.
Level EffectiveOf(CPTextStyle* style, int level) {
  Level l;
  if (style) {
    style->GetEffectiveCharAttr(level, l.c);
    style->GetEffectiveParaAttr(level, l.p);
  }
  return l;
}

/// The values of an XPath expression of a saved part, as a string (xmllint).
std::string Value(const fs::path& file, const std::string& expr) {
  // XPath's string() takes the first matching node and gives an empty string when there is none,
  // so an absent attribute compares unequal to any expected value instead of raising an error.
  return XPaths(file, {"string(" + expr + ")"}).at(0);
}

TEST(MasterStyles, ListStylesReachTheMasterPageAndComeBack) {
  const fs::path dir = vltest::TempDir("master-styles");
  const fs::path file = dir / "styles.pptx";
  // States alignment and bold but no size, which is what makes the 18-point fallback visible on
  // import and as sz 1800 on export.
  const std::string title = "<p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr b=\"1\"/></a:lvl1pPr></p:titleStyle>";
  // Levels 3 to 8 are left out on purpose, so the built-in values can be checked there. Sizes are
  // in hundredths of a point, and 2850 is chosen because it is not a whole number of points.
  // Lengths are in EMU, 1587.5 to a master unit of 1/576 inch.
  const std::string body =
      "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"3200\"/>"
      "</a:lvl1pPr><a:lvl2pPr algn=\"r\"><a:defRPr sz=\"2850\" b=\"0\"/></a:lvl2pPr>"
      "<a:lvl9pPr><a:defRPr sz=\"1000\"/></a:lvl9pPr></p:bodyStyle>";
  const std::string other = "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1400\"/></a:lvl1pPr></p:otherStyle>";
  ASSERT_TRUE(WritePackage(file, Deck(title + body + other)));

  Opened doc(file);
  ASSERT_TRUE(doc.ok) << doc.report.error;
  const auto masters = doc.Masters();
  // This has to stop the test on a mismatch, since the next line indexes the vector.
  ASSERT_EQ(masters.size(), 1u);
  CPSlide* master = masters[0];

  // The built-in levels the editor gives a body style, for the levels the file leaves alone.
  CPRef<CPTextStyle> builtIn = CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(doc.fx.doc.get(), nullptr, 1));
  ASSERT_TRUE(builtIn);
  // The kind given to Create and Init must be the body's, 1, or the untouched levels would be
  // compared with another style's built-in values.
  builtIn->Init(1);

  {
    SCOPED_TRACE("title level 1: no size in the file gives 18 points");
    const Level l = LevelOf(master->GetTextStyle(CPText::kKindTitle), 0);
    EXPECT_EQ(l.c.size, 18);
    EXPECT_TRUE(l.c.effects & kBold);
    // A value counts only when its mask bit is set, so the flag is checked along with the number.
    // Alignment runs 0 left, 1 centred, 2 right.
    EXPECT_TRUE(l.p.Has(kParaAlignment));
    EXPECT_EQ(l.p.alignment, 1);
  }
  CPTextStyle* bodyStyle = master->GetTextStyle(CPText::kKindBody);
  ASSERT_NE(bodyStyle, nullptr);
  {
    SCOPED_TRACE("body level 1");
    const Level l = LevelOf(bodyStyle, 0);
    EXPECT_EQ(l.c.size, 32);
    EXPECT_EQ(l.p.bulletChar, 0x2022);
    EXPECT_TRUE(l.p.bulletFlags & kBulletShown);
    // 342900 / 1587.5 = 216 master units.
    EXPECT_EQ(l.p.leftMargin, 216);
    // The file gives the indent relative to marL, while the editor holds the first line's absolute
    // position: 342900 - 342900 = 0.
    EXPECT_EQ(l.p.indent, 0);
  }
  {
    SCOPED_TRACE("body level 2: sz 2850 reads 28, b 0 is not bold");
    const Level l = LevelOf(bodyStyle, 1);
    // The size is cut to whole points, not rounded: 2850 / 100 gives 28.
    EXPECT_EQ(l.c.size, 28);
    EXPECT_FALSE(l.c.effects & kBold);
    EXPECT_EQ(l.p.alignment, 2);
  }
  EXPECT_EQ(LevelOf(bodyStyle, 8).c.size, 10) << "a:lvl9pPr is level 8";
  for (int level = 2; level < 8; ++level) {
    SCOPED_TRACE("body level " + std::to_string(level + 1) + " keeps the editor's");
    const Level l = LevelOf(bodyStyle, level), e = LevelOf(builtIn.get(), level);
    EXPECT_EQ(l.c.size, e.c.size);
    EXPECT_EQ(l.p.leftMargin, e.p.leftMargin);
    EXPECT_EQ(l.p.bulletChar, e.p.bulletChar);
  }
  // The slide's text finds these styles through its layout page.
  ASSERT_EQ(doc.fx.Slides().size(), 1u);
  // Compares pointers, not values: the slide must reach the very style object of the master and
  // not a copy, or later edits to the master would not show on the slide.
  EXPECT_EQ(doc.fx.Slides()[0]->GetTextStyle(CPText::kKindBody), bodyStyle);
  EXPECT_EQ(LevelOf(master->GetTextStyle(CPText::kKindOther), 0).c.size, 14);
  ASSERT_NE(doc.fx.doc->GetDefaultTextStyle(), nullptr);
  // This package has no p:defaultTextStyle, so p:otherStyle also fills the document's default. The
  // next test covers the case where both are present.
  EXPECT_EQ(LevelOf(doc.fx.doc->GetDefaultTextStyle(), 0).c.size, 14);
  // Both centred styles must leave alignment and a visible bullet unstated at every level,
  // although the title style of this file is centred and the body style has a bullet.
  for (const int type : {CPText::kKindCenterBody, CPText::kKindCenterTitle}) {
    CPTextStyle* centred = master->GetTextStyle(type);
    ASSERT_NE(centred, nullptr) << type;
    for (int level = 0; level < centred->LevelCount(); ++level) {
      const Level l = LevelOf(centred, level);
      EXPECT_FALSE(l.p.Has(kParaAlignment)) << "type " << type << " level " << level;
      // Passes when the bullet flags are not stated as well as when they are stated with the
      // bullet off; only a stated, visible bullet fails.
      EXPECT_FALSE(l.p.Has(kParaBulletFlags) && (l.p.bulletFlags & kBulletShown)) << "type " << type << " level " << level;
    }
  }

  // The master page's own type 4 style makes its p:otherStyle (with several masters the document's
  // default holds only the last one's); the document's default makes p:defaultTextStyle.
  if (CPTextStyle* own = master->GetTextStyle(CPText::kKindOther)) {
    // Raising only the master's own style to 40 points makes it differ from the document default,
    // still 14. The saved sizes then tell which of the two each element was written from. The mask
    // limits the merge to the size.
    CPCharAttr big;
    big.mask = kCharSize;
    big.size = 40;
    own->MergeLevelCharAttr(0, big);
  }
  const fs::path saved = dir / "saved.pptx";
  ASSERT_TRUE(doc.SaveTo(saved));
  const pagefacts::Package pkg(saved, dir / "saved");
  const std::string main = pkg.MainPart();
  std::string masterPart;
  // Keeps the last relationship of this type, which is enough because the package has a single
  // master.
  for (const auto& [type, target] : pkg.RelsOf(main).ordered)
    if (type == "slideMaster") masterPart = target;
  ASSERT_FALSE(masterPart.empty());
  const fs::path m = pkg.File(masterPart);
  const std::string styles = "/" + L("sldMaster") + "/" + L("txStyles") + "/";
  const std::string t1 = styles + L("titleStyle") + "/" + L("lvl1pPr");
  EXPECT_EQ(Value(m, t1 + "/@algn"), "ctr");
  // The 18 points filled in on import are written out explicitly, although the source had no sz.
  EXPECT_EQ(Value(m, t1 + "/" + L("defRPr") + "/@sz"), "1800");
  EXPECT_EQ(Value(m, t1 + "/" + L("defRPr") + "/@b"), "1");
  const std::string b = styles + L("bodyStyle") + "/";
  EXPECT_EQ(Value(m, b + L("lvl1pPr") + "/" + L("defRPr") + "/@sz"), "3200");
  // The way back is exact here: 216 × 1587.5 = 342900.
  EXPECT_EQ(Value(m, b + L("lvl1pPr") + "/@marL"), "342900");
  // The UTF-8 bytes of U+2022, the bullet given as &#8226; in the source.
  EXPECT_EQ(Value(m, b + L("lvl1pPr") + "/" + L("buChar") + "/@char"), "\xE2\x80\xA2");
  // Written from the whole points held in memory, 28 × 100, so the source's 2850 does not come
  // back.
  EXPECT_EQ(Value(m, b + L("lvl2pPr") + "/" + L("defRPr") + "/@sz"), "2800");
  // A stated "not bold" has to be written as 0. Leaving the attribute out would turn it into "not
  // stated".
  EXPECT_EQ(Value(m, b + L("lvl2pPr") + "/" + L("defRPr") + "/@b"), "0");
  EXPECT_EQ(Value(m, b + L("lvl2pPr") + "/@algn"), "r");
  // a:lvl9pPr is missing from the output even though its 10 points were read into level 8 above.
  EXPECT_EQ(Value(m, "count(" + b + L("lvl6pPr") + " | " + b + L("lvl9pPr") + " | " + b + L("defPPr") + ")"), "0")
      << "levels 6 to 9 and a:defPPr are not written";
  EXPECT_EQ(Value(m, styles + L("otherStyle") + "/" + L("lvl1pPr") + "/" + L("defRPr") + "/@sz"), "4000");
  EXPECT_EQ(Value(pkg.File(main), "/" + L("presentation") + "/" + L("defaultTextStyle") + "/" + L("lvl1pPr") + "/" +
                                      L("defRPr") + "/@sz"),
            "1400");

  // Opened again, the styles show what they showed after the first open (levels the file left to
  // the editor included).
  Opened again(saved);
  ASSERT_TRUE(again.ok) << again.report.error;
  ASSERT_EQ(again.Masters().size(), 1u);
  // Stops at five levels because the writer puts out no more, so deeper ones could not carry the
  // file's values through.
  for (const int type : {CPText::kKindTitle, CPText::kKindBody})
    for (int level = 0; level < 5; ++level) {
      SCOPED_TRACE("type " + std::to_string(type) + " level " + std::to_string(level + 1));
      const Level x = EffectiveOf(master->GetTextStyle(type), level),
                  y = EffectiveOf(again.Masters()[0]->GetTextStyle(type), level);
      EXPECT_EQ(y.c.size, x.c.size);
      // Masked to the one bit, so differences in other effects do not count here.
      EXPECT_EQ(y.c.effects & kBold, x.c.effects & kBold);
      EXPECT_EQ(y.p.alignment, x.p.alignment);
      EXPECT_EQ(y.p.bulletChar, x.p.bulletChar);
      EXPECT_EQ(y.p.bulletFlags & kBulletShown, x.p.bulletFlags & kBulletShown);
    }
  EXPECT_EQ(EffectiveOf(again.Masters()[0]->GetTextStyle(CPText::kKindOther), 0).c.size, 40);
}

TEST(MasterStyles, ThePresentationsDefaultTextStyleIsTheDocumentsDefault) {
  // Text outside placeholders follows p:defaultTextStyle; the master's p:otherStyle stays its own.
  const fs::path dir = vltest::TempDir("default-text-style");
  const fs::path file = dir / "default.pptx";
  PackageSpec spec = Deck("<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1400\"/></a:lvl1pPr></p:otherStyle>");
  // Deck gives bare child elements. They are wrapped in a full root here because the a:lvl1pPr
  // added below needs the a: prefix declared. p:defaultTextStyle follows p:notesSz, as the schema
  // orders them.
  spec.presentation = "<p:presentation xmlns:p=\"" + kPmlNs + "\" xmlns:r=\"" + kRelNs + "\" xmlns:a=\"" + kA + "\">" +
                      spec.presentation +
                      "<p:defaultTextStyle><a:lvl1pPr algn=\"r\"><a:defRPr sz=\"2400\" b=\"1\"/></a:lvl1pPr>"
                      "</p:defaultTextStyle></p:presentation>";
  ASSERT_TRUE(WritePackage(file, spec));
  Opened doc(file);
  ASSERT_TRUE(doc.ok) << doc.report.error;
  ASSERT_EQ(doc.Masters().size(), 1u);
  // Three properties are checked, all different from the master's p:otherStyle, so a default
  // filled from the wrong element cannot pass: 24 points against 14, bold, and right-aligned.
  const Level d = LevelOf(doc.fx.doc->GetDefaultTextStyle(), 0);
  EXPECT_EQ(d.c.size, 24);
  EXPECT_TRUE(d.c.effects & kBold);
  EXPECT_EQ(d.p.alignment, 2);
  EXPECT_EQ(LevelOf(doc.Masters()[0]->GetTextStyle(CPText::kKindOther), 0).c.size, 14);

  const fs::path saved = dir / "saved.pptx";
  ASSERT_TRUE(doc.SaveTo(saved));
  const pagefacts::Package pkg(saved, dir / "saved");
  const std::string main = pkg.MainPart();
  EXPECT_EQ(Value(pkg.File(main), "/" + L("presentation") + "/" + L("defaultTextStyle") + "/" + L("lvl1pPr") + "/" +
                                      L("defRPr") + "/@sz"),
            "2400");
  Opened again(saved);
  ASSERT_TRUE(again.ok) << again.report.error;
  EXPECT_EQ(LevelOf(again.fx.doc->GetDefaultTextStyle(), 0).c.size, 24);
  ASSERT_EQ(again.Masters().size(), 1u);
  EXPECT_EQ(EffectiveOf(again.Masters()[0]->GetTextStyle(CPText::kKindOther), 0).c.size, 14);
}

TEST(MasterStyles, WhatNoFileStatesAndOddLengthsSurviveSaves) {
  // A master whose list styles state only some values, with lengths no whole number of master units
  // holds: the built-in values the editor fills in and the lengths come back unchanged from a save,
  // and from a second one.
  const fs::path dir = vltest::TempDir("master-styles-kept");
  const fs::path file = dir / "styles.pptx";
  // In master units: marL 319088 / 1587.5 is just over 201, and the first line (319088 - 143670) /
  // 1587.5 is just under 110.5, held as 110. The tab lengths 1008063 / 1587.5 come to just over
  // 635. The spacing is 0.37 point, and at 8 units to a point that is 2.96, held as 3.
  ASSERT_TRUE(WritePackage(
      file, Deck("<p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr b=\"1\"/></a:lvl1pPr></p:titleStyle>"
                 "<p:bodyStyle><a:lvl1pPr marL=\"319088\" indent=\"-143670\" defTabSz=\"1008063\"><a:spcBef>"
                 "<a:spcPts val=\"37\"/></a:spcBef><a:tabLst><a:tab pos=\"1008063\"/></a:tabLst><a:defRPr sz=\"2000\"/>"
                 "</a:lvl1pPr></p:bodyStyle>"
                 "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1400\"/></a:lvl1pPr></p:otherStyle>")));
  // Every opened document stays alive for the comparison at the end: index 0 is the source, 1 and
  // 2 are the reopened saves. Holding them by pointer keeps each object in place while the vector
  // grows.
  std::vector<std::unique_ptr<Opened>> docs;
  docs.push_back(std::make_unique<Opened>(file));
  ASSERT_TRUE(docs.back()->ok) << docs.back()->report.error;
  for (int save = 1; save <= 2; ++save) {
    const fs::path saved = dir / ("saved" + std::to_string(save) + ".pptx");
    // Always saves the document opened last, so the second save starts from the first one's
    // output. A rounding that drifts by a unit on each pass would show at index 2.
    ASSERT_TRUE(docs.back()->SaveTo(saved));
    docs.push_back(std::make_unique<Opened>(saved));
    ASSERT_TRUE(docs.back()->ok) << docs.back()->report.error;
  }
  for (std::size_t i = 0; i < docs.size(); ++i) {
    SCOPED_TRACE("after " + std::to_string(i) + " saves");
    Opened& d = *docs[i];
    ASSERT_EQ(d.Masters().size(), 1u);
    // Lengths: 201 and 110 master units, a default tab and a stop of 635, 3 units before.
    CPParaAttr body;
    ASSERT_TRUE(d.Masters()[0]->GetTextStyle(CPText::kKindBody)->GetLevelParaAttr(0, body));
    EXPECT_EQ(body.leftMargin, 201);
    // Measured from the text edge, not from the left margin; the file's negative indent has
    // already been added to marL.
    EXPECT_EQ(body.indent, 110);
    EXPECT_EQ(body.defaultTab, 635);
    // Only the low 16 bits carry the stop's position, so the rest of the entry is masked off.
    EXPECT_EQ(body.tabs[0] & 0xFFFF, 635u);
    // The minus sign marks a fixed distance in master units; a positive number would mean a share
    // of the line height.
    EXPECT_EQ(body.spaceBefore, -3);
    // The document's default style: the built-in ANSI font, the scheme's text colour and a bullet
    // colour that follows the text at level 1; level 2 as built in, without characters of its own.
    CPTextStyle* def = d.fx.doc->GetDefaultTextStyle();
    ASSERT_TRUE(def);
    CPCharAttr c0, c1;
    CPParaAttr p0;
    ASSERT_TRUE(def->GetLevelCharAttr(0, c0));
    ASSERT_TRUE(def->GetLevelParaAttr(0, p0));
    EXPECT_EQ(c0.size, 14);
    EXPECT_TRUE(c0.Has(kCharAnsiFont));
    EXPECT_EQ(c0.ansiFont, c0.font);
    EXPECT_EQ(c0.color, 0x01000000u);
    EXPECT_EQ(p0.bulletColor, 0xFF000000u);
    // The result is not checked, unlike at level 0, because the point is that this level states
    // nothing: both masks must still be zero.
    def->GetLevelCharAttr(1, c1);
    EXPECT_EQ(c1.mask, 0u);
    EXPECT_EQ(c1.effectMask, 0u);
  }
}

// The expected values come from a built-in title style made here, not from a literal, so the test
// follows the editor's defaults if they change.
TEST(MasterStyles, AMasterWithoutTextStylesKeepsTheEditorsAt18Points) {
  const fs::path dir = vltest::TempDir("master-styles-none");
  const fs::path file = dir / "none.pptx";
  ASSERT_TRUE(WritePackage(file, Deck("<p:titleStyle/>")));
  Opened doc(file);
  ASSERT_TRUE(doc.ok) << doc.report.error;
  ASSERT_EQ(doc.Masters().size(), 1u);
  CPRef<CPTextStyle> builtIn = CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(doc.fx.doc.get(), nullptr, 0));
  // Kind 0 is the title's, matching the style read from the master below.
  builtIn->Init(0);
  // An empty p:titleStyle merges nothing; an absent p:bodyStyle neither.
  const Level l = LevelOf(doc.Masters()[0]->GetTextStyle(CPText::kKindTitle), 0), e = LevelOf(builtIn.get(), 0);
  EXPECT_EQ(l.c.size, e.c.size);
  EXPECT_EQ(l.p.alignment, e.p.alignment);
}

// ---- the corpus ---------------------------------------------------------------------------------------

std::optional<long> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  try {
    return std::stol(s);
  } catch (...) {
    return std::nullopt;
  }
}

// Maps a:algn values to the editor's numbers. Anything other than l, ctr and r becomes 3, so
// "just" and "dist" count as equal when both sides of a comparison go through here.
int Alignment(const std::string& algn) {
  if (algn == "l") return 0;
  if (algn == "ctr") return 1;
  if (algn == "r") return 2;
  return 3;
}

// The first character of a UTF-8 string as one 16-bit unit. For E2 80 A2: (0x2 << 12) | (0x00 <<
// 6) | 0x22 = 0x2022. A character that needs four bytes does not fit and gives 0xFFFD; an empty
// string gives 0.
std::uint16_t FirstUnit(const std::string& s) {
  if (s.empty()) return 0;
  // The low six bits of a continuation byte, or 0 past the end, so a cut-off sequence never reads
  // outside the string.
  const auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) & 0x3F : 0; };
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return c;
  if (c < 0xE0) return static_cast<std::uint16_t>(((c & 0x1F) << 6) | b(1));
  if (c < 0xF0) return static_cast<std::uint16_t>(((c & 0x0F) << 12) | (b(1) << 6) | b(2));
  return 0xFFFD;
}

/// The facts of levels 1 to 5 of p:titleStyle and p:bodyStyle of every master of a package, in the
/// order of p:sldMasterIdLst (each master part once), as xmllint reads them: per level "count, sz,
/// b, algn, buChar, count of buNone".
std::vector<std::vector<std::vector<std::string>>> StyleFacts(const pagefacts::Package& pkg) {
  std::vector<std::vector<std::vector<std::string>>> out;
  const std::string main = pkg.MainPart();
  if (main.empty()) return out;
  std::vector<std::string> parts;
  for (auto& a : pagefacts::Elements(pkg.File(main), "//" + L("sldMasterIdLst") + "/" + L("sldMasterId") + "/@*", {"id"})) {
    std::string rid;
    // Finds the relationship id under whatever prefix the file uses: the name ends in "id" but is
    // not the plain `id`, which holds the master's own number.
    for (auto& [k, v] : a)
      if (k.size() >= 2 && k.substr(k.size() - 2) == "id" && k != "id") rid = v;
    auto it = pkg.RelsOf(main).byId.find(rid);
    if (it == pkg.RelsOf(main).byId.end()) continue;
    // A linear search instead of a set, because the order of first appearance must be kept: the
    // callers pair these entries with the master pages by index.
    if (std::find(parts.begin(), parts.end(), it->second) == parts.end()) parts.push_back(it->second);
  }
  for (const auto& part : parts) {
    // All expressions of one master are collected first and evaluated in a single call: 2 styles ×
    // 5 levels × 6 facts = 60 values.
    std::vector<std::string> exprs;
    for (const char* kind : {"titleStyle", "bodyStyle"})
      for (int l = 1; l <= 5; ++l) {
        const std::string v = "/" + L("sldMaster") + "/" + L("txStyles") + "/" + L(kind) + "/" + L("lvl" + std::to_string(l) + "pPr");
        for (const std::string& e : {"count(" + v + ")", "string(" + v + "/" + L("defRPr") + "/@sz)",
                                     "string(" + v + "/" + L("defRPr") + "/@b)", "string(" + v + "/@algn)",
                                     "string(" + v + "/" + L("buChar") + "/@char)", "count(" + v + "/" + L("buNone") + ")"})
          exprs.push_back(e);
      }
    const std::vector<std::string> values = XPaths(pkg.File(part), exprs);
    std::vector<std::vector<std::string>> levels;
    // Cuts the flat result back into groups of six. Title levels come first and body levels after
    // them, so body level 2 is entry 6, made from values 36 to 41.
    for (std::size_t i = 0; i + 6 <= values.size(); i += 6) levels.emplace_back(values.begin() + i, values.begin() + i + 6);
    out.push_back(levels);
  }
  return out;
}

// The two true spellings of an XML boolean. An absent attribute would read as false, so callers
// test for an empty string first.
bool Bold(const std::string& b) { return b == "1" || b == "true"; }

TEST(MasterStyles, CorpusMastersAgreeWithTheirListStylesBothWays) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("master-styles-corpus");
  // The first two count the levels really compared on import and export; `number` keeps the unpack
  // folders and saved files of different packages apart.
  std::size_t levels = 0, written = 0, number = 0;
  for (const fs::path& file : vltest::CorpusPackages(shared)) {
    ++number;
    SCOPED_TRACE(file.filename().string());
    const pagefacts::Package original(file, dir / ("a" + std::to_string(number)));
    const auto facts = StyleFacts(original);
    Opened doc(file);
    if (!doc.ok) continue;  // the packages that do not open are the open tests' concern
    const auto masters = doc.Masters();
    // Records the failure and goes on, so one odd package does not hide the results of the rest.
    // The indexing below needs equal counts.
    if (masters.size() != facts.size()) {
      ADD_FAILURE() << masters.size() << " master pages for " << facts.size() << " masters";
      continue;
    }
    // Import: the master page's text styles of types 0 and 1.
    for (std::size_t m = 0; m < masters.size(); ++m)
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 5; ++l) {
          // The same layout as StyleFacts builds: title at 0 to 4, body at 5 to 9, so body level 3
          // is 1 × 5 + 2 = 7.
          const auto& f = facts[m][static_cast<std::size_t>(k * 5 + l)];
          // A count of 0 means the file does not have this level. The editor's built-in values
          // apply then, and there is nothing in the file to compare them with.
          if (f[0] == "0") continue;
          ++levels;
          SCOPED_TRACE("master " + std::to_string(m + 1) + (k ? " body" : " title") + " level " + std::to_string(l + 1));
          const Level x = LevelOf(masters[m]->GetTextStyle(k), l);
          // Whole points by integer division, with 18 where the file has no readable size. Size is
          // the one value checked even when absent; those below are compared only if stated.
          EXPECT_EQ(x.c.size, Number(f[1]) ? *Number(f[1]) / 100 : 18);
          if (!f[2].empty()) {
            EXPECT_EQ((x.c.effects & kBold) != 0, Bold(f[2]));
          }
          if (!f[3].empty()) {
            EXPECT_EQ(x.p.alignment, Alignment(f[3]));
          }
          if (!f[4].empty()) {
            EXPECT_EQ(x.p.bulletChar, FirstUnit(f[4]));
          }
          if (f[5] != "0") {
            EXPECT_EQ(x.p.bulletFlags & kBulletShown, 0);
          }
        }
    // Export: p:txStyles of the saved masters state what the original stated, 18 points where it
    // gave no size.
    const fs::path saved = dir / ("saved" + std::to_string(number) + ".pptx");
    ASSERT_TRUE(doc.SaveTo(saved));
    const pagefacts::Package back(saved, dir / ("b" + std::to_string(number)));
    const auto out = StyleFacts(back);
    ASSERT_EQ(out.size(), facts.size());
    for (std::size_t m = 0; m < facts.size(); ++m)
      for (std::size_t i = 0; i < 10; ++i) {
        const auto& f = facts[m][i];
        const auto& w = out[m][i];
        if (f[0] == "0") continue;
        ++written;
        SCOPED_TRACE("saved master " + std::to_string(m + 1) + (i >= 5 ? " body" : " title") + " level " +
                     std::to_string(i % 5 + 1));
        // Stops the test when the level was dropped or written twice, since the facts that follow
        // would then describe nothing or only the first copy.
        ASSERT_EQ(w[0], "1");
        // The expected size takes the same path as the file's: 2850 / 100 * 100 = 2800, kept
        // within the 100 to 400000 the format allows. A missing sz becomes -1 and can never match.
        EXPECT_EQ(Number(w[1]).value_or(-1), Number(f[1]) ? std::clamp(*Number(f[1]) / 100 * 100, 100L, 400000L) : 1800);
        if (!f[2].empty()) {
          EXPECT_EQ(Bold(w[2]), Bold(f[2]));
        }
        if (!f[3].empty()) {
          EXPECT_EQ(Alignment(w[3]), Alignment(f[3]));
        }
        if (!f[4].empty()) {
          EXPECT_EQ(FirstUnit(w[4]), FirstUnit(f[4]));
        }
      }
  }
  std::cout << levels << " master style levels read, " << written << " written back\n";
  // Keeps the test from passing on an empty corpus or on one where hardly any level is stated.
  EXPECT_GT(levels, 100u);
}

}  // namespace

// ---- placeholder frames -------------------------------------------------------------------------------

namespace placeholders {

// What the frame tests need of one shape. `xfrm` stays empty unless all four numbers are present,
// which is how a shape that inherits its frame is told from one placed at 0, 0.
struct Ph {
  bool placeholder = false;
  std::string type, idx;
  std::optional<std::array<long, 4>> xfrm;  // x, y, cx, cy
};

/// The top-level shapes and pictures of a page part, in document order (a picture placeholder of a
/// slide has no editor placeholder kind and is written as a plain picture); `onlyPlaceholders` keeps
/// the placeholders alone.
std::vector<Ph> Of(const fs::path& file, bool onlyPlaceholders = true) {
  const std::string tree = "/*/" + L("cSld") + "/" + L("spTree") + "/*[(local-name()='sp' or local-name()='pic')" +
                           (onlyPlaceholders ? " and */" + L("nvPr") + "/" + L("ph") : std::string()) + "]";
  const long n = Number(XPaths(file, {"count(" + tree + ")"}).at(0)).value_or(0);
  std::vector<std::string> exprs;
  for (long i = 1; i <= n; ++i) {
    // The parentheses make [i] count over the whole result set in document order; without them the
    // position would apply to the last step alone.
    const std::string s = "(" + tree + ")[" + std::to_string(i) + "]";
    // The wildcard step covers both p:nvSpPr and p:nvPicPr, so shapes and pictures share one
    // expression.
    const std::string ph = s + "/*/" + L("nvPr") + "/" + L("ph"), x = s + "/" + L("spPr") + "/" + L("xfrm");
    for (const std::string& e : {"count(" + ph + ")", "string(" + ph + "/@type)", "string(" + ph + "/@idx)", "string(" + x + "/" + L("off") + "/@x)",
                                 "string(" + x + "/" + L("off") + "/@y)", "string(" + x + "/" + L("ext") + "/@cx)",
                                 "string(" + x + "/" + L("ext") + "/@cy)"})
      exprs.push_back(e);
  }
  std::vector<Ph> out;
  // A page without matching shapes ends here, without a call that has nothing to ask.
  if (exprs.empty()) return out;
  const auto v = XPaths(file, exprs);
  // Seven values per shape, in the order the expressions were added: placeholder count, type, idx,
  // x, y, cx, cy.
  for (std::size_t i = 0; i + 7 <= v.size(); i += 7) {
    Ph p{v[i] != "0", v[i + 1], v[i + 2], std::nullopt};
    if (Number(v[i + 3]) && Number(v[i + 4]) && Number(v[i + 5]) && Number(v[i + 6]))
      p.xfrm = std::array<long, 4>{*Number(v[i + 3]), *Number(v[i + 4]), *Number(v[i + 5]), *Number(v[i + 6])};
    out.push_back(p);
  }
  return out;
}

// A placeholder without a type counts as body here, so an untyped one on a slide can match either
// an untyped or a body one on its layout or master.
std::string TypeOf(const Ph& p) { return p.type.empty() ? "body" : p.type; }

/// The layout's placeholder a slide placeholder follows (by idx, else by type), then the master's (by
/// type, then by the fallback of the content types to body and of ctrTitle to title).
std::optional<std::array<long, 4>> Inherited(const Ph& s, const std::vector<Ph>& layout, const std::vector<Ph>& master) {
  const Ph* l = nullptr;
  if (!s.idx.empty())
    for (const auto& p : layout)
      if (p.idx == s.idx) l = l ? l : &p;
  if (!l)
    for (const auto& p : layout)
      if (TypeOf(p) == TypeOf(s)) l = l ? l : &p;
  if (l && l->xfrm) return l->xfrm;
  // The layout's type wins over the slide's once a layout placeholder is found. A slide
  // placeholder with only idx 13, matched to a layout picture placeholder without a frame, goes on
  // as "pic" and ends at the master's body.
  const std::string type = l ? TypeOf(*l) : TypeOf(s);
  auto inMaster = [&](const std::string& t) -> const Ph* {
    for (const auto& p : master)
      if (TypeOf(p) == t) return &p;
    return nullptr;
  };
  const Ph* m = inMaster(type);
  // Tried only when the master lacks the exact type. If no frame turns up either way the result is
  // empty, and the caller skips that placeholder.
  if (!m) {
    static const std::set<std::string> toBody = {"subTitle", "obj", "chart", "tbl", "clipArt", "dgm", "media", "sldImg", "pic"};
    if (type == "ctrTitle") m = inMaster("title");
    else if (toBody.count(type)) m = inMaster("body");
  }
  if (m && m->xfrm) return m->xfrm;
  return std::nullopt;
}

}  // namespace placeholders

TEST(MasterStyles, SlidePlaceholdersWithoutFrameAreWrittenAtTheirLayoutsOrMastersFrame) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("placeholder-frames");
  std::size_t checked = 0;
  for (const char* name : {"python-pptx__ph-populated-placeholders.pptx", "python-pptx__ph-unpopulated-placeholders.pptx"}) {
    const fs::path file = shared / "corpus" / "powerpoint" / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    Opened doc(file);
    ASSERT_TRUE(doc.ok) << doc.report.error;
    const fs::path saved = dir / name;
    ASSERT_TRUE(doc.SaveTo(saved));
    const pagefacts::Package a(file, dir / "a"), b(saved, dir / "b");
    const auto fa = pagefacts::ReadSlides(a), fb = pagefacts::ReadSlides(b);
    ASSERT_EQ(fa.size(), fb.size());
    for (std::size_t i = 0; i < fa.size(); ++i) {
      SCOPED_TRACE(fa[i].slide.part);
      // Plain shapes are included on the slide and on its saved copy so that index k means the
      // same shape in both, even where a picture placeholder comes back as a plain picture. Layout
      // and master lists hold placeholders alone.
      const auto own = placeholders::Of(a.File(fa[i].slide.part), false);
      const auto layout = fa[i].layout.part.empty() ? std::vector<placeholders::Ph>{} : placeholders::Of(a.File(fa[i].layout.part));
      const auto master = fa[i].master.part.empty() ? std::vector<placeholders::Ph>{} : placeholders::Of(a.File(fa[i].master.part));
      const auto written = placeholders::Of(b.File(fb[i].slide.part), false);
      ASSERT_EQ(written.size(), own.size());
      for (std::size_t k = 0; k < own.size(); ++k) {
        // Only placeholders that inherit their frame are of interest; one with a frame of its own
        // says nothing about the lookup.
        if (!own[k].placeholder || own[k].xfrm) continue;
        const auto expected = placeholders::Inherited(own[k], layout, master);
        if (!expected) continue;
        SCOPED_TRACE("placeholder " + std::to_string(k + 1) + " " + TypeOf(own[k]) + " idx " + own[k].idx);
        ++checked;
        ASSERT_TRUE(written[k].xfrm) << "written without a:xfrm";
        // Two EMU of slack allow for rounding: an odd number of 1587.5-EMU units ends in half an
        // EMU.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR((*written[k].xfrm)[c], (*expected)[c], 2) << "coordinate " << c;
      }
    }
  }
  std::cout << checked << " placeholders without a frame of their own checked\n";
  // Fails if both packages are absent or hold no inheriting placeholder, as the loop would then
  // have checked nothing.
  EXPECT_GT(checked, 0u);
}

// ---- layout decoration ---------------------------------------------------------------------------------

std::string Shape(int id, const std::string& nvPr, long x) {
  // A green square one inch (914400 EMU) wide, placed at `x`. An empty `nvPr` makes it plain
  // decoration, while a p:ph inside makes it a placeholder.
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + nvPr +
         "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
         "\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
         "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></p:spPr></p:sp>";
}

TEST(LayoutDecoration, ShownOnceThroughTheLayoutPageAndNotMultipliedBySaving) {
  const fs::path dir = vltest::TempDir("layout-decoration");
  PackageSpec spec = Deck("");
  // Inserts the shapes right behind the tree's p:grpSpPr, still inside p:spTree. The marker must
  // be present: if it is not found, std::string::replace throws.
  auto withShapes = [](std::string page, const std::string& shapes) {
    const std::string end = "<p:grpSpPr/>";
    return page.replace(page.find(end), end.size(), end + shapes);
  };
  auto& layout = spec.parts["ppt/slideLayouts/slideLayout1.xml"].xml;
  // Two decorations with the title placeholder between them, side by side at 0, 1 and 2 inches.
  // The layout therefore holds three shapes, and the slide gets one of its own at 3 inches.
  layout = withShapes(layout, Shape(2, "", 0) + Shape(3, "<p:ph type=\"title\"/>", 914400) + Shape(4, "", 1828800));
  auto& slide = spec.parts["ppt/slides/slide1.xml"].xml;
  slide = withShapes(slide, Shape(2, "", 2743200));
  fs::path file = dir / "deck.pptx";
  ASSERT_TRUE(WritePackage(file, spec));

  // The second round opens what the first one saved. Decoration copied onto the slide by a save
  // would raise the slide's count above 1 there.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("open " + std::to_string(round + 1));
    Opened doc(file);
    ASSERT_TRUE(doc.ok) << doc.report.error;
    const auto slides = doc.fx.Slides();
    ASSERT_EQ(slides.size(), 1u);
    CPSlide* page = slides[0]->GetMaster();
    ASSERT_NE(page, nullptr);
    // Two steps up from the slide: its direct master is the layout page, and that page stands on
    // the real master.
    ASSERT_NE(page->GetMaster(), nullptr) << "the slide stands on its layout's page";
    EXPECT_TRUE(slides[0]->FollowsMasterObjects());
    EXPECT_EQ(page->ObjectCount(), 3u) << "the layout page holds its decoration and its placeholder";
    EXPECT_EQ(slides[0]->ObjectCount(), 1u) << "no copies of the decoration on the slide";

    const fs::path saved = dir / ("saved" + std::to_string(round) + ".pptx");
    ASSERT_TRUE(doc.SaveTo(saved));
    const pagefacts::Package pkg(saved, dir / ("p" + std::to_string(round)));
    const auto facts = pagefacts::ReadSlides(pkg);
    ASSERT_EQ(facts.size(), 1u);
    const std::string sps = "count(/*/" + L("cSld") + "/" + L("spTree") + "/" + L("sp") + ")";
    EXPECT_EQ(XPaths(pkg.File(facts[0].slide.part), {sps}).at(0), "1");
    EXPECT_EQ(XPaths(pkg.File(facts[0].layout.part), {sps}).at(0), "3");
    // Hands this round's output to the next one.
    file = saved;
  }
}

TEST(LayoutPlaceholders, ALayoutForANumberWritesItsCentredPlaceholdersWithTheMastersListStyles) {
  const fs::path dir = vltest::TempDir("layout-number");
  DocFixture fx;
  // The document is built in memory, without a file. The pages are created between BeginImport and
  // EndImport while undo is suspended, and both brackets are closed before the slide is changed
  // further.
  fx.doc->EnsureSelection();
  fx.doc->SuspendUndo();
  fx.doc->InitNewPresentation();
  fx.site.BeginImport();
  // With no parent this is a top-level master, and the slide is created directly on it. With no
  // layout page in between, the layout kind set below is what the written layout has to come from.
  CPSlide* master = fx.site.CreateMaster(nullptr, 7);
  ASSERT_NE(master, nullptr);
  CPSlide* slide = fx.site.CreateSlide(master, 7);
  ASSERT_NE(slide, nullptr);
  ASSERT_TRUE(fx.site.EndImport());
  fx.doc->ResumeUndo();
  // Removes any other slide the new presentation came with, so the layout found in the package
  // belongs to this slide.
  for (CPSlide* s : fx.Slides())
    if (s != slide) s->RemoveFromDocument(0);
  slide->SetLayoutKind(2);  // centred title and subtitle
  // The master's centred title style: 40 points at level 1.
  CPTextStyle* centred = master->GetOrCreateTextStyle(CPText::kKindCenterTitle);
  ASSERT_NE(centred, nullptr);
  // Only the size is masked in, so the rest of the centred title's level stays as the editor made
  // it.
  CPCharAttr big;
  big.mask = kCharSize;
  big.size = 40;
  centred->MergeLevelCharAttr(0, big);

  const fs::path saved = dir / "number.pptx";
  com::IoStatus status;
  msoxie::RunReport report;
  ASSERT_TRUE(msoxie::SavePresentation(&fx.site, saved, &status, &report)) << report.error;
  const pagefacts::Package pkg(saved, dir / "p");
  std::string layoutPart;
  // Matches the folder prefix and the .xml ending, which leaves out the relationship parts, since
  // those end in .rels.
  for (const auto& name : pkg.entries)
    if (name.rfind("/ppt/slideLayouts/", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".xml") layoutPart = name;
  ASSERT_FALSE(layoutPart.empty());
  const fs::path f = pkg.File(layoutPart);
  // Selects only shapes that hold a p:ph, so decoration on the layout cannot disturb the counts.
  const std::string ph = "/*/" + L("cSld") + "/" + L("spTree") + "/" + L("sp") + "[*/" + L("nvPr") + "/" + L("ph") + "]";
  const std::string title = ph + "[*/" + L("nvPr") + "/" + L("ph") + "/@type='ctrTitle']";
  const auto v = XPaths(f, {"count(" + ph + ")", "count(" + title + ")",
                            "string(" + title + "/" + L("txBody") + "/" + L("lstStyle") + "/" + L("lvl1pPr") + "/" + L("defRPr") + "/@sz)",
                            "count(" + ph + "/" + L("spPr") + "/" + L("solidFill") + ")"});
  // Checked first because the solidFill count below would also be 0 if no placeholder had been
  // written at all.
  EXPECT_NE(v[0], "0");
  EXPECT_EQ(v[1], "1");
  EXPECT_EQ(v[2], "4000") << "the centred title's list style from the master's";
  EXPECT_EQ(v[3], "0") << "placeholders of a layout for a number are written reduced";
}
