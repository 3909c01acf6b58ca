// The model dump on documents built in code: what each line says, that pages are named by place, and
// that each property of a page shows in its own line.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/ComRef.h"
#include "platform/drawing/Drawing.h"
#include <iterator>
#include "tests/vldump/Dump.h"
#include "text/CPText.h"
#include "text/CPFontTable.h"
#include "document/CPSlide.h"
#include "platform/drawing/PropertyIds.h"

namespace {

// With the three bits set a page takes its objects, scheme and background from the page it is
// built on. The base dump therefore prints "follow objects,scheme,background", and the tests clear
// single bits to give a page something of its own.
constexpr std::uint32_t kAll = CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground;

// getline drops the newline itself, so text that ends in a newline gives no extra empty line at
// the end, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// The lines of `b` that differ from those of `a` at the same place (both of one length).
std::vector<std::string> Changed(const std::string& a, const std::string& b) {
  auto la = Lines(a), lb = Lines(b);
  std::vector<std::string> out;
  // Lines are compared by position, so one inserted line would make all later ones look changed.
  // Unequal counts give this single marker instead, which then shows up in the caller's failed
  // comparison.
  if (la.size() != lb.size()) return {"lengths differ"};
  for (std::size_t i = 0; i < la.size(); ++i)
    if (la[i] != lb[i]) out.push_back(lb[i]);
  return out;
}

/// A document imported through the site: one master with two layouts, the second one used by two
/// slides, the first by none; a notes master; `change` runs on the pages before the import ends.
struct Built {
  // Members are built in this order and destroyed in reverse. The drawing classes thus outlive the
  // document, and the site, which was given the bare document pointer, goes before the document
  // does.
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  CPSlide *master = nullptr, *layoutA = nullptr, *layoutB = nullptr, *slide1 = nullptr, *slide2 = nullptr;
  // An empty `change` tests false below and is skipped. A given one gets this object with the page
  // pointers already set, while the import is open and undo is suspended.
  explicit Built(const std::function<void(Built&)>& change = {}) {
    RegisterTextBodyClass();
    // The two page factories are handed over before InitNewPresentation and the Create calls, so
    // that they are in place when pages are made.
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    doc->SuspendUndo();
    doc->InitNewPresentation();
    site.BeginImport();
    // Without a parent page CreateMaster gives a master; with `master` as parent it gives a layout
    // of that master.
    master = site.CreateMaster(nullptr, kAll);
    layoutA = site.CreateMaster(master, kAll);
    layoutB = site.CreateMaster(master, kAll);
    // Both slides sit on layoutB, which leaves layoutA unused. After EndImport layoutB is the one
    // dumped as "layout 1.1"; use layoutA only inside `change`.
    slide1 = site.CreateSlide(layoutB, kAll);
    slide2 = site.CreateSlide(layoutB, kAll);
    site.GetNotesMaster(kAll);
    // Only the second slide gets a notes page, so one dump shows both forms: "notes none" under
    // slide 1 and "notes" under slide 2.
    site.GetNotesPage(slide2, kAll);
    if (change) change(*this);
    site.EndImport();
    doc->ResumeUndo();
  }
  std::string Text() { return vldump::Dump(*doc); }
};

// Builds a background fill for SetBackground. The ids are given as bare numbers because the dump
// prints properties as id=value, such as 385=FF0000 for the colour. The caller owns the returned
// reference.
ComRef<IAttributeSet> Fill(std::uint32_t type, std::uint32_t colour) {
  ComRef<IAttributeSet> set;
  set.CreateInstance(drawing::CLSID_AttributeSet);
  set->SetValue(384, static_cast<std::int32_t>(type));
  set->SetValue(385, static_cast<std::int32_t>(colour));
  set->SetValue(443, 1);
  return set;
}

// Checks the page list as a whole first, then single property lines, and last that a second build
// gives identical text.
TEST(VlDump, NamesPagesByPlaceAndListsEachPage) {
  Built b;
  const std::string text = b.Text();
  const auto lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  // rfind with position 0 can match only at the start of the string, so comparing it with 0 is a
  // "starts with" test. The same idiom is used throughout these tests.
  EXPECT_EQ(lines[0].rfind("slide-size width=", 0), 0u) << text;
  EXPECT_EQ(lines[1].rfind("show flags=", 0), 0u) << text;
  std::vector<std::string> headers;
  // Keeps page headers only. The words also occur in property lines, such as "  layout kind=6
  // record=", and those are dropped because they contain " kind=".
  for (const auto& l : lines)
    if (l.find("master") != std::string::npos || l.find("layout ") != std::string::npos ||
        l.rfind("slide ", 0) == 0 || l.find("notes") != std::string::npos)
      if (l.find(" kind=") == std::string::npos) headers.push_back(l);
  // The unused layout is gone with the import's end; the default master too.
  EXPECT_EQ(headers, (std::vector<std::string>{"master 1", "  layout 1.1", "notes-master", "slide 1 hidden=0 on=layout 1.1",
                                               "  notes none", "slide 2 hidden=0 on=layout 1.1", "  notes"}))
      << text;
  EXPECT_NE(text.find("  follow objects,scheme,background\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  layout kind=6 record="), std::string::npos) << text;  // an imported slide's default
  EXPECT_NE(text.find("  background follows\n"), std::string::npos) << text;
  // A transition time that was not set prints as a dash. The transition case in the next test sets
  // 5 and gets time=5 instead.
  EXPECT_NE(text.find(" time=-\n"), std::string::npos) << text;
  // No editor id anywhere: a second document built alike gives the same text.
  Built again;
  // Both documents are alive at once, so an address or running id that leaked into the dump would
  // differ between the two texts.
  EXPECT_EQ(again.Text(), text);
}

// Each case builds a new document with one change and compares its dump with that of the unchanged
// one. This works because none of the changes adds or removes a line.
TEST(VlDump, EachPropertyChangesItsOwnLine) {
  const std::string base = Built().Text();
  // `lines` holds the beginnings of the changed lines in dump order, not whole lines.
  struct Case {
    const char* name;
    std::function<void(Built&)> change;
    std::vector<std::string> lines;
  };
  // In the transition case the argument 20 comes out as effect and 5 as time. The layout prefix
  // stops after "record=11:", so what follows the colon is not compared. Dropping kFollowObjects
  // leaves "scheme,background" in the follow line.
  const std::vector<Case> cases = {
      {"hidden slide", [](Built& b) { b.slide2->GetAnimationSettings().SetHidden(1); },
       {"slide 2 hidden=1 on=layout 1.1"}},
      {"transition", [](Built& b) { b.slide1->GetAnimationSettings().Set(0, 20, 5, 0); },
       {"  transition effect=20 speed=0 click=0 time=5"}},
      {"layout kind", [](Built& b) { b.slide1->SetLayoutKind(11); }, {"  layout kind=11 record=11:"}},
      {"follow flags", [](Built& b) { b.slide2->SetFlags(CPSlide::kFollowScheme | CPSlide::kFollowBackground); },
       {"  follow scheme,background"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary Built lives until the end of the full expression, so its document is still
    // there while Text runs.
    const std::string text = Built(c.change).Text();
    auto changed = Changed(base, text);
    // This must be an ASSERT: the loop below indexes c.lines by the positions of `changed` and
    // needs equal sizes.
    ASSERT_EQ(changed.size(), c.lines.size()) << text;
    // The changed line is cut to the length of the expected text, which makes this a prefix
    // comparison with a readable failure message.
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(changed[i].substr(0, c.lines[i].size()), c.lines[i]);
  }
}

TEST(VlDump, OwnSchemeAndBackgroundShowTheirValues) {
  const std::string text = Built([](Built& b) {
                             // The slide's effective scheme is taken as the start and one entry is
                             // replaced, so the other entries keep the values that it was
                             // following.
                             CPColorScheme s = b.slide1->GetEffectiveColorScheme();
                             s.SetColor(4, 0x0000FF);  // COLORREF: red
                             // kFollowScheme is left out so that the slide shows its own scheme,
                             // while it goes on following the layout's background.
                             b.slide1->SetFlags(CPSlide::kFollowObjects | CPSlide::kFollowBackground);
                             b.slide1->SetColorScheme(s, false);
                             b.layoutB->SetFlags(CPSlide::kFollowObjects | CPSlide::kFollowScheme);
                             // Detach gives up the ComRef's hold on the fill, so the temporary
                             // does not release it when the statement ends.
                             b.layoutB->SetBackground(Fill(0, 0xFF0000).Detach());  // blue
                           }).Text();
  const auto lines = Lines(text);
  // Returns the first line containing `prefix` after the page's header, or an empty string. The
  // header must be followed by a space or the line's end, so "slide 1" does not match "slide 10".
  // The scan runs on past the page, so it relies on the page printing such a line itself.
  auto after = [&](const std::string& header, const std::string& prefix) -> std::string {
    bool in = false;
    for (const auto& l : lines) {
      if (l == header || l.rfind(header + " ", 0) == 0) in = true;
      else if (in && l.find(prefix) != std::string::npos) return l;
    }
    return "";
  };
  const std::string scheme = after("slide 1", "scheme ");
  EXPECT_EQ(scheme.rfind("  scheme own ", 0), 0u) << text;
  // "  scheme own " is 13 characters long; the check keeps substr(13) in range and makes sure that
  // something follows.
  ASSERT_GT(scheme.size(), 13u);
  std::istringstream colours(scheme.substr(13));
  std::vector<std::string> entries{std::istream_iterator<std::string>(colours), {}};
  ASSERT_EQ(entries.size(), 8u) << scheme;
  // Scheme entries print as red, green, blue, so COLORREF 0x0000FF reads FF0000 here. The
  // background property below prints the stored number, where the same six digits are COLORREF
  // 0xFF0000, blue.
  EXPECT_EQ(entries[4], "FF0000");
  EXPECT_NE(after("  layout 1.1", "background ").find("385=FF0000"), std::string::npos) << text;  // stored COLORREF
  EXPECT_NE(after("  layout 1.1", "background ").find("384=0 "), std::string::npos) << text;
  // The layout now has a background of its own, yet the slide still prints only that it follows
  // and does not repeat the layout's values.
  EXPECT_EQ(after("slide 1", "background "), "  background follows") << text;
}

// ---- objects, text and text styles -------------------------------------------------------------------

/// The lines of `text` under the header line `header` (up to the next line indented as little or less).
std::vector<std::string> Section(const std::string& text, const std::string& header) {
  // Returned lines lose the header's own indentation. Under "  object 1" a dump line "    text
  // ..." becomes "  text ...", while lines under "slide 1" stay as they are.
  std::vector<std::string> out;
  bool in = false;
  std::size_t depth = 0;
  for (const auto& l : Lines(text)) {
    const std::size_t d = l.find_first_not_of(' ');
    if (in && d <= depth) break;
    if (in) out.push_back(l.substr(depth));
    // The character after the header must be a space or the end, so "  object 1" matches neither "
    // object 10" nor "  object 1.2". Only the first match opens a section, since the loop ends
    // with it.
    if (!in && l.substr(0, header.size()) == header && (l.size() == header.size() || l[header.size()] == ' ')) {
      in = true;
      depth = d;
    }
  }
  return out;
}

// Compares whole lines, so the indentation and everything after the last word must match too.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The slide makes the shape and hands it back through `o`. Of the types used below, 1 and 5 are
// dumped as shapes and 32 as a connector.
CPRef<CPSlideObject> Shape(CPSlide* slide, std::int32_t type, const CPRectF& r) {
  CPRef<CPSlideObject> o;
  slide->CreateShape(o, type, &r);
  return o;
}

// A failed ASSERT leaves only this helper, not the calling test, which carries on after recording
// the failure. The same holds for Glue and for the lambdas given to Built.
void Set(CPSlideObject* o, std::int32_t id, std::int32_t value) {
  ComRef<IAttributeSet> set(o->GetProperties());
  ASSERT_TRUE(set);
  set->SetValue(id, value);
}

void Glue(CPSlideObject* connector, std::int32_t end, CPSlideObject* target, std::int32_t site) {
  ComRef<IConnector> c;
  ComRef<IConnectionSites> sites;
  ComRef<IConnectionAdvise> advise;
  ASSERT_TRUE(SUCCEEDED(c.Attach(connector->ClientDrawing())) && c);
  ASSERT_TRUE(SUCCEEDED(sites.Attach(target->ClientDrawing())) && sites);
  ASSERT_TRUE(SUCCEEDED(advise.Attach(connector->ClientDrawing())) && advise);
  std::uint32_t token = 0;
  // The target's side comes first, because it issues the token that the connector needs in
  // Connect.
  ASSERT_EQ(sites->MakeConnection(site, advise.get(), &token), S_OK);
  ASSERT_EQ(c->Connect(end, site, sites.get(), token), S_OK);
}

/// A 1 x 1 PNG.
std::vector<std::byte> TinyPng() {
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                               0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                               0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                               0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // std::byte has no implicit conversion from unsigned char, so the bytes are converted one by
  // one. There are 69 of them, the number that the picture line of the next test must show.
  std::vector<std::byte> out;
  for (unsigned char c : png) out.push_back(std::byte{c});
  return out;
}

TEST(VlDump, ObjectsInDrawingOrderWithGeometryPropertiesAndEnds) {
  const std::string text = Built([](Built& b) {
                             CPSlide* s = b.slide1;
                             // The right edge of 110.004 checks the rounding to two decimals: the
                             // header shows 110.00.
                             auto a = Shape(s, 1, CPRectF(10, 20, 110.004f, 70));
                             Set(a.get(), drawing::prop::kFillColor, 0x0000FF);
                             Set(a.get(), drawing::prop::kLineWidth, drawing::prop::FloatBits(2.0f));
                             Set(a.get(), drawing::prop::kShadow, 1);
                             // Left 300 lies beyond right 200. The dump puts the edges in order,
                             // 200 to 300, and reports the swap as flip=h.
                             auto r = Shape(s, 5, CPRectF(300, 200, 200, 260));  // mirrored horizontally
                             r->SetClientRotation(30);
                             // Property values are dumped in hexadecimal without leading zeros, so
                             // 5400 appears as 327=1518 and the fill colour above as 385=FF.
                             Set(r.get(), drawing::prop::kAdjustValue, 5400);
                             auto c = Shape(s, 32, CPRectF(110, 45, 200, 230));
                             Glue(c.get(), 0, a.get(), 3);
                             Glue(c.get(), 1, r.get(), 0);
                             auto g1 = Shape(s, 1, CPRectF(400, 10, 450, 60));
                             auto g2 = Shape(s, 1, CPRectF(460, 10, 500, 60));
                             CPSlideObjectCollection members;
                             members.Add(CPRef<CPSlideObject>(g1.get()));
                             members.Add(CPRef<CPSlideObject>(g2.get()));
                             CPRef<CPSlideObject> group;
                             // Grouping takes both shapes off the slide's top level. Two shapes,
                             // the connector, the group and the picture remain, hence "objects 5".
                             s->GroupObjects(group, members);
                             ASSERT_TRUE(group);
                             std::int32_t id = 0;
                             const auto png = TinyPng();
                             ASSERT_EQ(b.doc->GetImageSource()->AddPictureData(png, 0, &id), S_OK);
                             CPRef<CPSlideObject> pic;
                             s->InsertPictureById(pic, id, false);
                             ASSERT_TRUE(pic);
                           }).Text();
  const auto slide = Section(text, "slide 1");
  EXPECT_TRUE(Has(slide, "  objects 5")) << text;
  // `object` and `header` search the whole dump, so they rely on slide 1 being the first page with
  // objects at this indentation.
  auto object = [&](int n) { return Section(text, "  object " + std::to_string(n)); };
  auto header = [&](int n) {
    for (const auto& l : Lines(text))
      if (l.rfind("  object " + std::to_string(n) + " ", 0) == 0) return l;
    return std::string();
  };
  EXPECT_EQ(header(1), "  object 1 kind=shape type=1 bounds=10.00,20.00,110.00,70.00 rotation=0.00 flip=-") << text;
  EXPECT_NE(Section(text, "  object 1").size(), 0u);
  // Gives the first line of object n that starts with `start`, or an empty string, in which the
  // searches below find nothing and so fail.
  auto line = [&](int n, const std::string& start) {
    for (const auto& l : object(n))
      if (l.rfind(start, 0) == 0) return l;
    return std::string();
  };
  EXPECT_NE(line(1, "  fill ").find("385=FF"), std::string::npos) << text;
  EXPECT_NE(line(1, "  line ").find("459=40000000"), std::string::npos) << text;  // 2.0f
  EXPECT_NE(line(1, "  shadow ").find("574=1"), std::string::npos) << text;
  EXPECT_EQ(header(2), "  object 2 kind=shape type=5 bounds=200.00,200.00,300.00,260.00 rotation=30.00 flip=h") << text;
  EXPECT_EQ(line(2, "  adjust "), "  adjust 327=1518") << text;
  EXPECT_EQ(header(3).rfind("  object 3 kind=connector type=32 ", 0), 0u) << text;
  // The ends name their targets by place in the dump. The first shape is object 1 with site 3, and
  // the mirrored one is object 2 with site 0.
  const std::string ends = line(3, "  connector ");
  EXPECT_NE(ends.find(" on object 1 site 3"), std::string::npos) << text;
  EXPECT_NE(ends.find(" on object 2 site 0"), std::string::npos) << text;
  EXPECT_EQ(header(4).rfind("  object 4 kind=group ", 0), 0u) << text;
  EXPECT_TRUE(Has(object(4), "  members 2")) << text;
  // Both searches must land at the same offset, so the group's bounds begin with exactly these
  // numbers: left 400 from the first member and right 500 from the second.
  EXPECT_EQ(header(4).find("bounds=400.00,10.00,500.00,60.00"), header(4).find("bounds="));
  // A member is named by the group's number and its own place, and carries slide coordinates.
  EXPECT_TRUE(Has(object(4), "  object 4.2 kind=shape type=1 bounds=460.00,10.00,500.00,60.00 rotation=0.00 flip=-"))
      << text;
  EXPECT_EQ(header(5).rfind("  object 5 kind=picture type=75 ", 0), 0u) << text;
  EXPECT_NE(line(5, "  picture-props ").find("260=(format=1 bytes=69 hash="), std::string::npos) << text;
  // Nothing of the editor's ids: the same objects built again give the same text.
  EXPECT_EQ(text.find("id="), std::string::npos);
}

TEST(VlDump, TextBodiesShowRunsJoinedAndFontsByName) {
  const std::string text = Built([](Built& b) {
                             auto o = Shape(b.slide1, 1, CPRectF(0, 0, 100, 100));
                             ASSERT_TRUE(o->EnsureText());
                             auto* body = dynamic_cast<CPText*>(o->GetText());
                             ASSERT_NE(body, nullptr);
                             // The text has 11 units: 8 up to and including the \r, then the
                             // quoted 3. The runs below reach to 12, one past the text.
                             body->AssignText(u"One\vtwo\r\"3\"");
                             CHARFORMAT2W cf{};
                             std::u16string face = u"Liberation Serif";
                             std::copy(face.begin(), face.end(), cf.szFaceName);
                             // The run stores this index, while the expected line names the face,
                             // so the dump has to look it up in the font table.
                             const int font = b.doc->FontTable()->FindOrAddFont(cf);
                             CPCharAttr bold;
                             bold.mask = textattr::kCharSize | textattr::kCharFont | textattr::kBold;
                             bold.effectMask = textattr::kBold;
                             bold.effects = textattr::kBold;
                             bold.size = 24;
                             bold.font = static_cast<std::uint16_t>(font);
                             CPCharAttr plain;
                             plain.mask = textattr::kCharColor;
                             plain.color = 0x08000002;
                             // The first two runs have equal attributes and must come out joined
                             // as "chars 0-4". The colour 0x08000002 of the third must print as
                             // scheme:2.
                             body->SetCharRuns({{0, 2, bold}, {2, 4, bold}, {4, 12, plain}});
                             CPParaAttr p;
                             p.mask = textattr::kParaAlignment | textattr::kParaLevel | textattr::kParaBulletChar;
                             p.alignment = 1;
                             p.level = 1;
                             p.bulletChar = 0x2022;
                             body->SetParaRuns({{0, 8, p}, {8, 12, CPParaAttr()}});
                             body->SetAutoFitScale(0.9f);
                             o->SetTextAnchor(2);
                           }).Text();
  const auto object = Section(text, "  object 1");
  ASSERT_FALSE(object.empty()) << text;
  // Breaks and quotes inside the text are escaped, so that a body's text stays on one dump line.
  // An empty paragraph record still gets its line, with mask=0.
  const std::vector<std::string> want = {
      "  text kind=4 anchor=2 autofit=0.90 field=-1 \"One\\vtwo\\r\\\"3\\\"\"",
      "    para 0-8 mask=45 level=1 bullet-char=U+2022 align=1",
      "    para 8-12 mask=0",
      "    chars 0-4 mask=901 b=1 font=\"Liberation Serif\" size=24",
      "    chars 4-12 mask=2000 color=scheme:2",
  };
  std::vector<std::string> got;
  bool inText = false;
  // Collects the text line and the deeper lines below it, up to the next line indented by less
  // than four spaces. Language lines are left out because the test sets no language.
  for (const auto& l : object) {
    if (l.rfind("  text ", 0) == 0) inText = true;
    else if (l.rfind("    ", 0) != 0) inText = false;
    if (inText && l.rfind("    lang", 0) != 0) got.push_back(l);
  }
  EXPECT_EQ(got, want) << text;
}

TEST(VlDump, MastersListTheirOwnTextStylesAndEachLevelChangesItsOwnLine) {
  const std::string base = Built().Text();
  const auto master = Section(base, "master 1");
  const auto styles = std::count_if(master.begin(), master.end(),
                                    [](const std::string& l) { return l.rfind("  text-style type=", 0) == 0; });
  EXPECT_GE(styles, 2) << base;  // title and body at least
  EXPECT_FALSE(Section(base, "slide 1").empty());
  for (const auto& l : Section(base, "slide 1")) EXPECT_EQ(l.find("text-style"), std::string::npos) << l;
  EXPECT_NE(base.find("default-text-style\n"), std::string::npos);

  // This document is changed after its import has ended, not through the callback, so the master
  // and its styles must still be reachable then.
  Built b;
  CPTextStyle* title = b.master->GetTextStyle(0);
  ASSERT_NE(title, nullptr);
  CPCharAttr big;
  big.mask = textattr::kCharSize;
  big.size = 61;
  ASSERT_TRUE(title->MergeLevelCharAttr(0, big));
  const std::string changed = b.Text();
  const auto lines = Changed(base, changed);
  // Exactly one line may differ: a size merged into level 0 must not show under other levels,
  // styles or pages.
  ASSERT_EQ(lines.size(), 1u) << changed;
  EXPECT_EQ(lines[0].rfind("    level 0 chars ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" size=61"), std::string::npos) << lines[0];
}

}  // namespace
