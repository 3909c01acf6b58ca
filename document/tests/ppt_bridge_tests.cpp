// The faces of the binary-format components, driven as such a component drives them (hostile values
// included), and the binary road of opening and saving with test servers registered by class id.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QImage>

#include "drawingml/AttrSet.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPAppServices.h"
#include "document/IVLPPTImpEx.h"
#include "document/tests/SlideTestSupport.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/tests/CfbBuilder.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"

namespace fs = std::filesystem;

namespace {

// Owns one counted interface pointer and releases it on leaving scope. Taking its address hands
// out the bare slot without releasing what is in it, so give each successful call a fresh holder.
// A filled holder must not be copied, because both copies would release the same count; the corpus
// test swaps the inner pointers instead.
template <typename I>
struct Held {
  I* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
  I** operator&() { return &p; }
  I* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Gives each test a new document with one master and one slide, plus the document's import/export
// interface. Tests change the document directly and read it through the interface, or the other
// way round, so that a mistake in one direction isn't hidden by the same mistake in the other.
struct Bridge : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  IVLPPTImpExDocument* face = nullptr;
  // The order matters: drawing and text classes first, then the slide factories, then the new
  // document that uses them. The interface is asked for last and arrives with a count that
  // TearDown gives back.
  void SetUp() override {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    ASSERT_TRUE(doc->OnNewDocument());
    void* f = nullptr;
    ASSERT_EQ(doc->ExternalQueryInterface(com::IidOf<IVLPPTImpExDocument>(), &f), S_OK);
    face = static_cast<IVLPPTImpExDocument*>(f);
  }
  // Runs while the members are still alive, so the interface is released and the undo history
  // emptied before the document itself goes.
  void TearDown() override {
    if (face) face->Release();
    doc->UndoHistory().Clear();
  }
  // Returns a counted pointer, which callers put straight into a holder. EXPECT is used because
  // ASSERT can only stand in functions that return nothing; if the query fails and leaves f alone,
  // the result is null.
  IVLPPTImpExSlide* SlideFace(CPSlide* s) {
    void* f = nullptr;
    EXPECT_EQ(s->ExternalQueryInterface(com::IidOf<IVLPPTImpExSlide>(), &f), S_OK);
    return static_cast<IVLPPTImpExSlide*>(f);
  }
  IVLImpExDrawingGroup* GroupFace(CPSlide* s) {
    void* f = nullptr;
    EXPECT_EQ(s->ExternalQueryInterface(com::IidOf<IVLImpExDrawingGroup>(), &f), S_OK);
    return static_cast<IVLImpExDrawingGroup*>(f);
  }
  // Makes an object and hands it to the slide. The raw pointer is taken before the move, since the
  // reference is given away by it; from then on the slide keeps the object alive and the caller
  // merely borrows it.
  CPSlideObject* Add(CPSlide* slide, std::int32_t type, CPRectF bounds) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, type, &bounds, 0);
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    return raw;
  }
};

// ---- document face ------------------------------------------------------------------------------

TEST_F(Bridge, MastersComeFirstAndEveryIndexIsChecked) {
  // With the second master and four inserted slides the document holds 2 masters and 1 + 4 slides,
  // 7 pages in all. Indexes 0 and 1 are masters and 2 to 6 are slides, so 7 is the first index
  // past the end.
  CPRef<CPSlide> second = doc->CreateMasterSlide();
  ASSERT_TRUE(second);
  doc->Masters().Add(second);
  for (int i = 0; i < 4; ++i) ASSERT_NE(doc->InsertSlide(2), nullptr);
  std::int32_t count = 0;
  ASSERT_EQ(face->GetSlideCount(&count), S_OK);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(face->GetSlideCount(nullptr), E_INVALIDARG);

  // The outs start with values that no correct answer has, so a call that forgot to write one
  // would be noticed.
  std::int32_t isMaster = -1, masterId = -1, reserved = -1;
  std::uint32_t flags = 99;
  {
    Held<IVLPPTImpExSlide> s;
    ASSERT_EQ(face->GetSlide(1, &isMaster, &masterId, &reserved, &flags, &s), S_OK);
    EXPECT_EQ(isMaster, 1);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(reserved, 0);
    std::int32_t id = 0;
    s->GetId(&id);
    EXPECT_EQ(id, second->GetId());
  }
  {
    Held<IVLPPTImpExSlide> s;
    // A null out for the reserved value is accepted here, while the last line of the test shows
    // that leaving out everything, the slide included, is refused.
    ASSERT_EQ(face->GetSlide(2, &isMaster, &masterId, nullptr, &flags, &s), S_OK);
    EXPECT_EQ(isMaster, 0);
    EXPECT_EQ(masterId, doc->Masters().GetFirst()->GetId());
    EXPECT_EQ(flags, doc->Slides().GetFirst()->GetFlags());
    std::int32_t id = 0;
    s->GetId(&id);
    EXPECT_EQ(id, doc->Slides().GetFirst()->GetId());
  }
  // The list holds the first index past the end, the nearest negative one and both ends of the
  // 32-bit range. A refused call must also leave the holder empty, since the holder would release
  // whatever was put in it.
  for (std::int32_t bad : {7, -1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
    SCOPED_TRACE(bad);
    Held<IVLPPTImpExSlide> s;
    EXPECT_EQ(face->GetSlide(bad, &isMaster, &masterId, &reserved, &flags, &s), E_INVALIDARG);
    EXPECT_FALSE(s);
  }
  EXPECT_EQ(face->GetSlide(0, nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

// Sizes cross the interface in eighths of a point, while the page setup keeps whole points. 5760 x
// 4320 becomes 720 x 540. 7203 / 8 is 900.375 and 5407 / 8 is 675.875; both are cut, not rounded,
// to 900 and 675, and go back out as 7200 and 5400.
TEST_F(Bridge, SlideSizesInBothDirections) {
  const struct {
    std::int32_t type, width, height;
    std::int32_t index, points[2];
    std::int32_t backType;
  } cases[] = {
      {0, 5760, 4320, 12, {720, 540}, 0},  {6, 7200, 5400, 8, {900, 675}, 6}, {7, 7200, 5400, 8, {900, 675}, 6},
      {-3, 7203, 5407, 8, {900, 675}, 6},  {2, 6480, 4680, 2, {810, 585}, 2}, {3, 5760, 3840, 0, {720, 480}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(face->SetSlideSize(c.type, c.width, c.height), S_OK);
    const CPPageSetupSettings& page = doc->Settings().PageSetup();
    EXPECT_EQ(page.GetPageSize(), c.index);
    EXPECT_EQ(page.GetWidth(), c.points[0]);
    EXPECT_EQ(page.GetHeight(), c.points[1]);
    std::int32_t type = -1, w = 0, h = 0;
    ASSERT_EQ(face->GetSlideSize(&type, &w, &h), S_OK);
    // Types don't all survive the round trip: 7 and -3 land on page size 8, just as 6 does, and
    // come back as 6.
    EXPECT_EQ(type, c.backType);
    EXPECT_EQ(w, c.points[0] * 8);
    EXPECT_EQ(h, c.points[1] * 8);
  }
  std::int32_t t = 0;
  EXPECT_EQ(face->GetSlideSize(&t, nullptr, &t), E_INVALIDARG);
  // Turns the tables round: a page size that reports its own slide type must be found again from
  // that type. Type 6 is skipped because it is also where types without a page size of their own
  // end up, so it needn't lead back to the index it came from.
  for (std::int32_t index = 0; index < 16; ++index) {
    const std::int32_t back = ppt_bridge::SlideSizeOfPageSize(index);
    if (back != 6) EXPECT_EQ(ppt_bridge::PageSizeOfSlideSize(back), index);
  }
}

TEST_F(Bridge, NotesPagesHeaderFooterAndTheScratchSlide) {
  CPSlide* slide = doc->Slides().GetFirst().get();
  std::uint32_t flags = 0;
  {
    Held<IVLPPTImpExSlide> notes;
    // GetNotes only reports a page that exists, so it fails for a valid slide without one, while
    // an unknown slide id or a null out is a bad argument. GetNotesPage below creates the page, so
    // this check has to come first.
    EXPECT_EQ(face->GetNotes(slide->GetId(), &flags, &notes), E_FAIL);
    EXPECT_EQ(face->GetNotes(slide->GetId(), nullptr, &notes), E_INVALIDARG);
    EXPECT_EQ(face->GetNotes(0x7FFF, &flags, &notes), E_INVALIDARG);
    EXPECT_EQ(face->GetNotesPage(0x7FFF, 0, &notes), E_INVALIDARG);
    EXPECT_EQ(face->GetNotesPage(slide->GetId(), 0, nullptr), E_INVALIDARG);
    ASSERT_EQ(face->GetNotesPage(slide->GetId(), 0, &notes), S_OK);
    EXPECT_NE(slide->GetNotesSlide(), nullptr);
  }
  {
    Held<IVLPPTImpExSlide> notes;
    EXPECT_EQ(face->GetNotes(slide->GetId(), &flags, &notes), S_OK);
    EXPECT_EQ(flags, slide->GetNotesSlide()->GetFlags());
  }

  // Kind 3 and 4 records; the texts set are taken from the record.
  for (std::uint16_t kind : {std::uint16_t{3}, std::uint16_t{4}}) {
    CPHeaderFooterRecord r;
    r.kind = kind;
    r.flags = 0x20;
    r.dateFormat = 2;
    // The two kinds get different texts so that a mix-up between the slides' and the notes'
    // settings would show. The slides' text is read back through the interface further down; the
    // notes' text is read from the document, because the interface fills nothing for kind 4.
    r.footer = BSTR(kind == 3 ? u"slides footer" : u"notes footer");
    ASSERT_EQ(face->SetHeaderFooter(&r), S_OK);
    EXPECT_FALSE(r.footer);
  }
  CPHeaderFooterRecord other;
  other.kind = 5;
  // An unknown kind is passed over with S_FALSE, which is not an error code; only a missing record
  // is an error.
  EXPECT_EQ(face->SetHeaderFooter(&other), S_FALSE);
  EXPECT_EQ(face->SetHeaderFooter(nullptr), E_INVALIDARG);
  CPHeaderFooterRecord notesOut;
  notesOut.kind = 4;
  EXPECT_EQ(face->GetHeaderFooter(&notesOut), S_FALSE);
  EXPECT_FALSE(notesOut.footer);  // kind 4 fills nothing
  EXPECT_EQ(notesOut.flags, 0);
  CPHeaderFooterRecord slidesOut;
  slidesOut.kind = 3;
  // The answer is S_FALSE even though the record is filled, so a caller has to look at the
  // record's texts and flags and not at the result.
  EXPECT_EQ(face->GetHeaderFooter(&slidesOut), S_FALSE);
  ASSERT_TRUE(slidesOut.footer);
  EXPECT_EQ(slidesOut.footer->Text(), u"slides footer");
  EXPECT_FALSE(slidesOut.header);  // empty texts are not handed out
  EXPECT_EQ(slidesOut.flags, 0x20);
  EXPECT_EQ(doc->GetHeaderFooter(4)->GetFooterText(), u"notes footer");

  // Kinds 2 to 4 all give the one scratch slide, which is none of the document's.
  const std::int32_t before = doc->GetSlideCount();
  // Each call adds a count of its own even though both return the same pointer, hence two holders.
  Held<IVLPPTImpExSlide> a, b;
  ASSERT_EQ(face->NewSlide(3, 0, 0, 0, &a), S_OK);
  ASSERT_EQ(face->NewSlide(2, 0, 0, 0, &b), S_OK);
  EXPECT_EQ(a.p, b.p);
  CPSlide* scratch = doc->GetScratchSlide();
  ASSERT_NE(scratch, nullptr);
  EXPECT_FALSE(doc->HoldsSlide(scratch));
  EXPECT_EQ(doc->GetSlideCount(), before);
  Held<IVLPPTImpExSlide> none;
  // Kinds outside the known range are failures, not bad arguments; E_INVALIDARG is kept for the
  // null out. Nothing is put into the holder that both calls share.
  EXPECT_EQ(face->NewSlide(5, 0, 0, 0, &none), E_FAIL);
  EXPECT_EQ(face->NewSlide(-1, 0, 0, 0, &none), E_FAIL);
  EXPECT_EQ(face->NewSlide(0, 0, 0, 0, nullptr), E_INVALIDARG);
}

// Custom shows are checked for counts and pointers that don't fit together, and the show record
// for a name that fills its field to the last unit.
TEST_F(Bridge, CustomShowsAndTheShowRecordTakeHostileValues) {
  const std::int32_t ids[] = {256, 257};
  EXPECT_EQ(face->AddCustomShow(BSTR(u"short"), 2, ids), S_OK);
  // A negative count makes an empty show and succeeds. A positive count with no list is refused
  // and adds nothing, so two shows remain out of three calls.
  EXPECT_EQ(face->AddCustomShow(BSTR(u"none"), -5, ids), S_OK);
  EXPECT_EQ(face->AddCustomShow(BSTR(u"null"), 2, nullptr), E_INVALIDARG);
  std::int32_t count = 0;
  ASSERT_EQ(face->GetCustomShowCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  BSTR name;
  std::int32_t n = 0;
  std::vector<std::int32_t> got;
  ASSERT_EQ(face->GetCustomShow(0, &name, &n, &got), S_OK);
  EXPECT_EQ(name.Text(), u"short");
  EXPECT_EQ(got, (std::vector<std::int32_t>{256, 257}));
  // The second show was stored with a count of -5 and reports 0, so a reader never meets a
  // negative length.
  ASSERT_EQ(face->GetCustomShow(1, &name, &n, &got), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(face->GetCustomShow(-1, &name, &n, &got), E_INVALIDARG);
  EXPECT_EQ(face->GetCustomShow(2, &name, &n, &got), E_INVALIDARG);
  EXPECT_EQ(face->GetCustomShow(0, &name, nullptr, &got), E_INVALIDARG);
  EXPECT_EQ(face->GetCustomShow(0, nullptr, &n, &got), E_INVALIDARG);
  EXPECT_EQ(face->GetCustomShow(0, &name, &n, nullptr), E_INVALIDARG);
  EXPECT_EQ(face->GetCustomShowCount(nullptr), E_INVALIDARG);

  // A name field without a terminating 0 is read to its 32 units and no further.
  struct {
    CPShowInfoRecord record;
    char16_t after[8];
  } block;
  block.record.flags = CPSlideShowSettings::kUseNamedShow;
  for (char16_t& c : block.record.namedShow) c = u'x';
  // These units lie behind the record and hold another letter. If the name were read on into them,
  // it would be longer than 32 units and contain exclamation marks, and the comparison below would
  // fail.
  for (char16_t& c : block.after) c = u'!';
  ASSERT_EQ(face->SetShowInfo(&block.record), S_OK);
  EXPECT_EQ(doc->Settings().ShowSettings().GetNamedShow(), std::u16string(32, u'x'));
  CPShowInfoRecord back;
  EXPECT_EQ(face->GetShowInfo(&back), S_OK);
  EXPECT_EQ(back.flags, CPSlideShowSettings::kUseNamedShow);
  EXPECT_EQ(face->SetShowInfo(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->GetShowInfo(nullptr), E_INVALIDARG);
}

// Attribute blocks travel as plain bytes. What the getter returns can be given to the setter
// unchanged, and a block too short for its structure is refused before it can be read past its
// end.
TEST_F(Bridge, DefaultAttributesRoundTripAndShortBlocksAreRefused) {
  PPTCharAttr c;
  // The mask tells which fields of the block count; only the size is marked here, so only the size
  // is compared after the round trip.
  c.mask = textattr::kCharSize;
  c.size = 31;
  std::vector<std::byte> block(sizeof c);
  std::memcpy(block.data(), &c, sizeof c);
  ASSERT_EQ(face->SetDefaultCharAttr(block), S_OK);
  std::vector<std::byte> out;
  ASSERT_EQ(face->GetDefaultCharAttr(&out), S_OK);
  ASSERT_EQ(out.size(), 24u);
  PPTCharAttr back;
  // The copy relies on the size asserted just above: with fewer than 24 bytes in out it would read
  // past the vector, which is why that check is an ASSERT.
  std::memcpy(&back, out.data(), 24);
  EXPECT_EQ(back.size, 31);
  EXPECT_EQ(face->SetDefaultCharAttr(std::span(block).first(10)), E_INVALIDARG);
  EXPECT_EQ(face->SetDefaultParaAttr(std::span(block).first(10)), E_INVALIDARG);
  std::vector<std::byte> para;
  ASSERT_EQ(face->GetDefaultParaAttr(&para), S_OK);
  // Only a lower bound is asked of the paragraph block, as its length may go beyond the 44 bytes.
  // Handing the same bytes back checks that the setter accepts whatever length the getter chose.
  EXPECT_GE(para.size(), 44u);
  EXPECT_EQ(face->SetDefaultParaAttr(para), S_OK);
  EXPECT_EQ(face->GetDefaultParaAttr(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->GetDefaultCharAttr(nullptr), E_INVALIDARG);
  Held<IVLPPTFonts> fonts;
  EXPECT_EQ(face->GetFonts(&fonts), S_OK);
  Held<IVLPPTTextStyle> style;
  EXPECT_EQ(face->GetTextStyle(&style), S_OK);
  EXPECT_EQ(face->GetTextStyle(nullptr), E_INVALIDARG);
}

// ---- slide face ---------------------------------------------------------------------------------

TEST_F(Bridge, EveryTransitionRowImportsAndExports) {
  CPSlide* slide = doc->Slides().GetFirst().get();
  Held<IVLPPTImpExSlide> s;
  s.p = SlideFace(slide);
  // The import table, row by row: (type, direction) -> effect; -1 leaves the effect.
  const struct {
    int type, direction, effect;
  } rows[] = {{0, 5, 0},   {1, 3, 30},  {2, 0, 2},   {2, 1, 1},   {4, 0, 6},   {4, 1, 5},   {4, 2, 7},   {4, 3, 8},
              {4, 4, 9},   {4, 5, 10},  {4, 6, 12},  {4, 7, 11},  {5, 9, 13},  {9, 4, 23},  {9, 5, 25},  {9, 6, 22},
              {9, 7, 24},  {9, 0, -1},  {10, 0, 27}, {10, 1, 29}, {10, 4, 29}, {10, 5, 29}, {10, 2, 28}, {10, 3, 26},
              {10, 6, 26}, {10, 7, 26}, {10, 8, -1}, {11, 0, 4},  {11, 2, 3},  {13, 0, 19}, {13, 1, 18}, {13, 2, 21},
              {13, 3, 20}, {13, 4, -1}, {17, 0, 16}, {18, 0, 17}, {22, 0, 14}, {27, 0, 15}, {3, 0, -1},  {255, 255, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << "," << row.direction);
    // Put back before every row, so a row marked -1 shows that the old effect was kept and no row
    // can pass on what the row before it left behind.
    slide->GetAnimationSettings().effect = 17;
    CPTransitionRecord r;
    r.type = static_cast<std::uint8_t>(row.type);
    r.direction = static_cast<std::uint8_t>(row.direction);
    // 2500 milliseconds are stored as 2 whole seconds. The half second is lost, so the export loop
    // below reads 2000 and not 2500.
    r.time = 2500;
    r.flags = 0x0401;
    r.speed = 9;  // kept within 0-2
    ASSERT_EQ(s->SetTransition(&r), S_OK);
    const CPAnimationSettings& a = slide->GetAnimationSettings();
    EXPECT_EQ(a.effect, row.effect < 0 ? 17 : row.effect);
    EXPECT_EQ(a.GetAdvanceTime(), 2);
    EXPECT_EQ(a.speed, 2);
  }
  // The export table: every effect gives one pair that imports back as that effect.
  for (int effect = 0; effect <= 30; ++effect) {
    SCOPED_TRACE(effect);
    slide->GetAnimationSettings().effect = effect;
    CPTransitionRecord r;
    ASSERT_EQ(s->GetTransition(&r), S_OK);
    // The pair is judged by what it imports back to, not by its exact numbers, because several
    // pairs can mean one effect: type 10 with direction 1, 4 or 5 gives 29 each time.
    EXPECT_EQ(ppt_bridge::EffectOfTransition(r.type, r.direction), effect);
    EXPECT_EQ(r.time, 2000u);
  }
  // One effect is also pinned to its exact pair, since the loop above would accept any pair that
  // leads back to it. Type 4 with direction 6 is the row that imports as 12.
  slide->GetAnimationSettings().effect = 12;
  CPTransitionRecord r;
  s->GetTransition(&r);
  EXPECT_EQ(r.type, 4);
  EXPECT_EQ(r.direction, 6);
  slide->GetAnimationSettings().effect = 31;
  r.type = 77;
  r.direction = 66;
  s->GetTransition(&r);
  EXPECT_EQ(r.type, 77);  // above 30: left as the caller filled it
  EXPECT_EQ(r.direction, 66);
  EXPECT_EQ(s->SetTransition(nullptr), E_INVALIDARG);
  // Times beyond a signed count of seconds stay sane.
  r.time = 0xFFFFFFFFu;
  // The bits of this time read as a signed number would be -1. The check asks just that the stored
  // seconds don't turn negative, not for a certain value.
  r.flags = 0x400;
  ASSERT_EQ(s->SetTransition(&r), S_OK);
  EXPECT_GE(slide->GetAnimationSettings().GetAdvanceTime(), 0);
}

// Goes through the slide's own data: colour schemes, the picture it can save and its header and
// footer. Bad pointers give E_INVALIDARG, while requests that can't be met give S_FALSE.
TEST_F(Bridge, SlideDataPicturesAndHostileArguments) {
  CPSlide* slide = doc->Slides().GetFirst().get();
  Held<IVLPPTImpExSlide> s;
  s.p = SlideFace(slide);
  Held<IVLImpExDrawingGroup> g;
  ASSERT_EQ(s->GetDrawingGroup(&g), S_OK);
  EXPECT_EQ(s->GetId(nullptr), E_INVALIDARG);
  EXPECT_EQ(s->SetColors(nullptr), E_INVALIDARG);
  EXPECT_EQ(s->SetLayout(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(s->Reserved(0), S_FALSE);
  // Scheme lists: a count the block does not hold is refused.
  Held<IVLPPTImpExSlide> m;
  m.p = SlideFace(doc->Masters().GetFirst().get());
  // One scheme is eight colours, so two need sixteen and the block holds eight. Trusting the count
  // would read past the list. A negative count is refused even with an empty list.
  EXPECT_EQ(m->SetColorSchemes(2, std::vector<COLORREF>(8, 0)), E_INVALIDARG);
  EXPECT_EQ(m->SetColorSchemes(-1, {}), E_INVALIDARG);
  ASSERT_EQ(m->SetColorSchemes(1, std::vector<COLORREF>(8, 0x123456)), S_OK);
  std::int32_t count = 0;
  std::vector<COLORREF> colors;
  ASSERT_EQ(m->GetColorSchemes(&count, &colors), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(colors, std::vector<COLORREF>(8, 0x123456));
  // A picture of the slide; sizes no picture can have are refused.
  const fs::path file = vltest::TempDir("pptbridge") / "slide.png";
  EXPECT_EQ(s->SaveAsPicture(BSTR(file.u16string()), 0, 160, 120, 0), S_OK);
  EXPECT_TRUE(fs::exists(file));
  // A width of zero and a size of 2^30 by 2^30, which would be 2^60 pixels, both end in S_FALSE.
  // That value passes as success in a plain test for failure, so callers have to compare with
  // S_OK.
  EXPECT_EQ(s->SaveAsPicture(BSTR(file.u16string()), 0, 0, 120, 0), S_FALSE);
  EXPECT_EQ(s->SaveAsPicture(BSTR(file.u16string()), 0, 1 << 30, 1 << 30, 0), S_FALSE);
  Held<IVLPPTTextStyle> style;
  EXPECT_EQ(s->GetTextStyle(1, 0, nullptr), E_INVALIDARG);
  // The slide's header/footer record takes its texts.
  CPHeaderFooterRecord r;
  r.flags = 0x20;
  r.footer = BSTR(u"own footer");
  ASSERT_EQ(s->SetHeaderFooter(&r), S_OK);
  // The setter takes the string out of the record, leaving it empty, so the caller must not expect
  // to read or use it again. The slide now has a footer of its own, apart from the document's.
  EXPECT_FALSE(r.footer);
  EXPECT_EQ(static_cast<CPNormalSlide*>(slide)->GetHeaderFooter()->GetFooterText(), u"own footer");
}

// Works through a slide's drawing group in the order a reader would: placeholders, connector
// rules, embedded objects, texts and new objects. The later parts rely on the shapes made at the
// top.
TEST_F(Bridge, DrawingsPlaceholdersRulesAndEmbeddedObjects) {
  CPSlide* slide = doc->Slides().GetFirst().get();
  Held<IVLImpExDrawingGroup> g;
  g.p = GroupFace(slide);
  // The connector runs from x 100 to x 300 at height 50, from the middle of the box's right edge
  // to the middle of the other shape's left edge. The arc is there for the second kind of rule,
  // and the plain shapes for having none.
  CPSlideObject* box = Add(slide, 1, {0, 0, 100, 100});
  CPSlideObject* other = Add(slide, 1, {300, 0, 400, 100});
  CPSlideObject* connector = Add(slide, 32, {100, 50, 300, 50});
  CPSlideObject* arc = Add(slide, 19, {0, 200, 50, 250});
  IDrawing* d = box->ClientDrawing();

  // Filled with 7 so it can be seen that the call resets all three outs even when the drawing is
  // no placeholder. A null drawing is treated the same way; only a null out is an error.
  std::int32_t layout = 7, type = 7, size = 7;
  EXPECT_EQ(g->GetPlaceholder(d, &layout, &type, &size), S_FALSE);  // not a placeholder
  EXPECT_EQ(layout, -1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(g->GetPlaceholder(nullptr, &layout, &type, &size), S_FALSE);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(g->GetPlaceholder(d, nullptr, &type, &size), E_INVALIDARG);

  // Rules: a connector glued at its start only; an arc; a shape has none.
  std::vector<std::byte> rule(24, std::byte{0});
  // A rule is six 32-bit numbers in 24 bytes, and this writes number i at byte 4 * i. Number 1 is
  // the shape at the connector's start, 2 the shape at its end, 3 the connector, 4 the start site
  // and 5 the end site. The same layout is read back into f.
  auto put = [&](std::size_t i, std::int32_t v) { std::memcpy(rule.data() + 4 * i, &v, 4); };
  // No object has the id 0x7FFF0000, so the end finds nothing to hold on to. The rule is still
  // accepted for the start: reading it back gives the box and site 2, while the end gives shape 0
  // and site 0, although site 1 was asked for.
  put(1, box->GetClientId()), put(2, 0x7FFF0000), put(3, connector->GetClientId()), put(4, 2), put(5, 1);
  ASSERT_EQ(g->SetRule(1, 0, rule), S_OK);
  std::int32_t kind = 0, bytes = 0;
  std::vector<std::byte> data;
  ASSERT_EQ(g->GetRule(connector->GetClientId(), 0, &kind, &bytes, &data), S_OK);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(bytes, 24);
  ASSERT_EQ(data.size(), 24u);
  std::int32_t f[6];
  std::memcpy(f, data.data(), 24);
  EXPECT_EQ(f[1], box->GetClientId());
  EXPECT_EQ(f[2], 0);
  EXPECT_EQ(f[3], connector->GetClientId());
  EXPECT_EQ(f[4], 2);
  EXPECT_EQ(f[5], 0);
  ASSERT_EQ(g->GetRule(arc->GetClientId(), 0, &kind, &bytes, &data), S_OK);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(bytes, 8);
  // A shape without a rule and an id that isn't on the slide get the same error from GetRule.
  // HasRule below tells them apart: S_FALSE and a 0 for the shape, E_INVALIDARG for the unknown
  // id.
  EXPECT_EQ(g->GetRule(box->GetClientId(), 0, &kind, &bytes, &data), E_INVALIDARG);
  EXPECT_EQ(g->GetRule(0x7FFF0000, 0, &kind, &bytes, &data), E_INVALIDARG);
  EXPECT_EQ(g->GetRule(arc->GetClientId(), 0, nullptr, &bytes, &data), E_INVALIDARG);
  std::int32_t flag = 5;
  EXPECT_EQ(g->HasRule(connector->GetClientId(), &flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(g->HasRule(other->GetClientId(), &flag), S_FALSE);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(g->HasRule(0x7FFF0000, &flag), E_INVALIDARG);
  EXPECT_EQ(g->SetRule(3, 0, rule), S_FALSE);
  // 20 bytes hold only five of the six numbers, so the block is refused as a whole and not applied
  // in part.
  EXPECT_EQ(g->SetRule(1, 0, std::span(rule).first(20)), E_INVALIDARG);
  put(3, 0x7FFF0000);
  EXPECT_EQ(g->SetRule(1, 0, rule), E_INVALIDARG);  // no such connector
  // Site -1 lies before the first site and 2^30 far beyond the last one. The call reports S_OK all
  // the same, so success doesn't prove that an end was glued.
  put(3, connector->GetClientId()), put(4, -1), put(5, 1 << 30), put(2, other->GetClientId());
  EXPECT_EQ(g->SetRule(1, 0, rule), S_OK);  // sites outside the shapes' glue nothing

  // Embedded objects: a link is never made; a payload stays inert and comes back byte for byte.
  EXPECT_EQ(g->CreateOleObject(d, CLSID{}, 0x40, {}), S_FALSE);
  EXPECT_EQ(g->CreateOleObject(nullptr, CLSID{}, 0x20, {}), E_INVALIDARG);
  const std::vector<std::byte> payload = {std::byte{1}, std::byte{2}, std::byte{3}};
  ASSERT_EQ(g->CreateOleObject(other->ClientDrawing(), CLSID{}, 0x20, payload), S_OK);
  CLSID cls{};
  std::uint32_t aspect = 0;
  std::vector<std::byte> object;
  ASSERT_EQ(g->GetOleObject(other->ClientDrawing(), &cls, &aspect, &object), S_OK);
  EXPECT_EQ(object, payload);
  // The arc has no embedded object, which is an ordinary answer and not an error. A null drawing
  // is an error, unlike in GetPlaceholder above.
  EXPECT_EQ(g->GetOleObject(arc->ClientDrawing(), &cls, &aspect, &object), S_FALSE);
  EXPECT_EQ(g->GetOleObject(nullptr, &cls, &aspect, &object), E_INVALIDARG);

  // Texts and recolour data.
  Held<IVLPPTText> text;
  EXPECT_EQ(g->GetText(nullptr, &text), E_INVALIDARG);
  EXPECT_EQ(g->GetText(d, nullptr), E_INVALIDARG);
  ASSERT_EQ(g->CreateText(d, &text), S_OK);
  ASSERT_EQ(text->SetText(0, BSTR(u"hello")), S_OK);
  // A second holder on purpose: the text is fetched anew from the drawing, which shows that
  // CreateText attached it to the shape and didn't return a loose one.
  Held<IVLPPTText> again;
  ASSERT_EQ(g->GetText(d, &again), S_OK);
  BSTR got;
  again->GetText(0, &got);
  // Only the first five units are compared, so whatever may follow the letters, such as a
  // paragraph end, doesn't matter.
  EXPECT_EQ(got.Text().substr(0, 5), u"hello");
  // The block has 3 bytes. A size of 10 claims more than that and is refused, and so is a size of
  // 0, though the block could satisfy it.
  EXPECT_EQ(g->SetRecolorInfo(d, 10, std::span(payload)), E_INVALIDARG);  // more than the block holds
  EXPECT_EQ(g->SetRecolorInfo(d, 0, std::span(payload)), E_INVALIDARG);
  EXPECT_EQ(g->SetRecolorInfo(nullptr, 3, std::span(payload)), E_INVALIDARG);

  // Created objects and placeholders.
  IDrawing* made = nullptr;
  // The new object is not on the slide yet and its count belongs to the caller, so it is released
  // by hand once the placeholder checks are done.
  ASSERT_EQ(g->CreateObject(1, 0, &made), S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(g->SetPlaceholder(made, 0, 14, 4), S_OK);
  EXPECT_EQ(g->GetPlaceholder(made, &layout, &type, &size), S_OK);
  EXPECT_EQ(type, 14);
  // The size given was 4 and 1 comes back, so sizes are not kept as given. A type as large as 2^20
  // is refused outright, and a null drawing is merely passed over with S_FALSE.
  EXPECT_EQ(size, 1);
  EXPECT_EQ(g->SetPlaceholder(made, 0, 1 << 20, 4), E_INVALIDARG);
  EXPECT_EQ(g->SetPlaceholder(nullptr, 0, 14, 4), S_FALSE);
  made->Release();
  EXPECT_EQ(g->CreateObject(1, 0, nullptr), E_INVALIDARG);
  IDrawingGroup* group = nullptr;
  ASSERT_EQ(g->GetGroup(&group), S_OK);
  group->Release();
  EXPECT_EQ(g->GetGroup(nullptr), E_INVALIDARG);
  EXPECT_EQ(g->GetAttributes(nullptr), E_INVALIDARG);
}

}  // namespace

// ---- the binary road with test servers ----------------------------------------------------------

namespace {

// Binary mode keeps every byte as it is, which the comparisons of whole files need. A file that
// can't be opened also gives an empty string, so an empty result doesn't prove that the file
// exists.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
fs::path WriteFile(const fs::path& p, std::string_view bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the bytes
  // are on disk before the path is returned. An existing file of that name is replaced.
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

/// How the test servers behave this time.
struct ServerScript {
  // Stops the import just after its second slide was made, when a master and two slides are
  // already in the document.
  bool failHalfWay = false;
  bool failWrite = false;
  std::string written;  // what the export server read through the faces
};
// Global because the registry creates the servers by class id, which leaves a test no object to
// set up or question. The fixture resets it before each test so that nothing carries over.
ServerScript g_script;

std::int32_t IdOfDrawing(IDrawing* d) {
  std::int32_t id = 0;
  d->GetId(&id);
  return id;
}

/// A PNG of one pixel, drawn in the picture's frame.
std::vector<std::byte> PngBytes() {
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                               0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                               0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                               0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::vector<std::byte> out;
  for (unsigned char c : png) out.push_back(std::byte{c});
  return out;
}

/// The import server: builds a master and three slides through the faces, hostile calls between.
class TestImport final : public com::Object<IVLPPTImportServer> {
public:
  // Must come before Read, which fails without a document. The pointer is kept without a count, so
  // the document has to outlive the server's work.
  HRESULT Attach(IVLPPTImpExDocument* doc) override {
    doc_ = doc;
    return S_OK;
  }
  HRESULT Read(const storage::CompoundFile& root) override {
    // Only the presence of the stream is asked for. Its contents are never read, so the decks in
    // these tests can hold filler there.
    if (!doc_ || !root.Find({u"PowerPoint Document"})) return E_FAIL;
    Held<IVLPPTImpExSlide> master;
    // The master is made first because each slide below names it by id. It has no master itself,
    // hence the -1.
    if (doc_->NewSlide(1, -1, 7, 0, &master) != S_OK) return E_FAIL;
    std::int32_t masterId = 0;
    master->GetId(&masterId);
    doc_->SetSlideSize(0, 5760, 4320);
    CPHeaderFooterRecord hf;
    hf.kind = 3;
    hf.flags = 0x20;
    hf.footer = BSTR(u"Footer text");
    doc_->SetHeaderFooter(&hf);
    const char16_t* texts[] = {u"Title of the deck", u"Bulleted body", u"Joined shapes"};
    for (int i = 0; i < 3; ++i) {
      Held<IVLPPTImpExSlide> slide;
      if (doc_->NewSlide(0, masterId, 7, 0, &slide) != S_OK) return E_FAIL;
      // Placed after NewSlide on purpose, so the failure leaves something half-built that the
      // document has to clear away.
      if (i == 1 && g_script.failHalfWay) return E_FAIL;
      CPTransitionRecord t;
      t.type = 4;
      t.direction = 6;
      t.time = 2500;
      t.flags = 0x0401;
      slide->SetTransition(&t);
      Held<IVLImpExDrawingGroup> g;
      slide->GetDrawingGroup(&g);
      Held<IDrawingGroup> group;
      if (g->GetGroup(&group) != S_OK) return E_FAIL;
      Held<IDrawing> box;
      // An object made by the group's interface belongs to no page until it is inserted. Bounds
      // and text are set after that.
      if (g->CreateObject(1, 0, &box) != S_OK || group->Insert(box.p, -1) != S_OK) return E_FAIL;
      box->SetBounds(50, 50, 300, 150);
      Held<IVLPPTText> text;
      if (g->CreateText(box.p, &text) != S_OK) return E_FAIL;
      // A carriage return separates paragraphs. The second slide's text is 13 letters and spaces,
      // the return at index 13, then 12 more, so its second paragraph starts at 14 and the text
      // ends at 26.
      text->SetText(0, BSTR(i == 1 ? std::u16string(texts[i]) + u"\rBold red run" : std::u16string(texts[i])));
      if (i == 1) {
        // Two bulleted paragraphs; the second one's run bold and red.
        std::vector<std::byte> paras(2 * 56, std::byte{0});
        for (std::int32_t k = 0; k < 2; ++k) {
          // The first paragraph covers 0 to 14 with its return. The second covers 14 to 27, one
          // unit past the 26 of the text, because a paragraph's range includes its end mark.
          std::int32_t range[2] = {k == 0 ? 0 : 14, k == 0 ? 14 : 27};
          PPTParaAttrHeader h;
          h.mask = textattr::kParaBulletFlags;
          h.bulletFlags = textattr::kBulletShown;
          // Each record has 56 bytes: two numbers for the range, then the attributes from byte 8
          // on. The second record therefore starts at 56. Whatever isn't copied stays zero from
          // the vector's start value.
          std::memcpy(paras.data() + 56 * k, range, 8);
          std::memcpy(paras.data() + 56 * k + 8, &h, sizeof h);
        }
        text->SetParagraphs(2, paras);
        std::vector<std::byte> runs(32, std::byte{0});
        // The run ends at 26 and not at 27, as it covers the letters only and leaves out the
        // paragraph end.
        std::int32_t range[2] = {14, 26};
        PPTCharAttr bold;
        // The mask says which settings the run makes and effects gives their values. Bold stands
        // in both: the mask alone would say that bold is set without turning it on.
        bold.mask = textattr::kCharEffectsPresent | textattr::kBold | textattr::kCharColor;
        bold.effects = textattr::kBold;
        bold.color = 0xFE0000FF;
        std::memcpy(runs.data(), range, 8);
        std::memcpy(runs.data() + 8, &bold, sizeof bold);
        text->SetCharRuns(1, runs);
        // Hostile run tables: counts the blocks cannot hold.
        text->SetCharRuns(1000, runs);
        text->SetParagraphs(-3, paras);
      }
      // Hostile calls a damaged file could cause: all refused, none harmful.
      IDrawing* bogus = nullptr;
      Held<IVLPPTText> none;
      // The results of these calls are ignored on purpose. What counts is that the import goes on
      // and the finished deck still matches what the tests expect.
      g->CreateText(bogus, &none);
      g->SetPlaceholder(box.p, 0, -7, 9999);
      std::vector<std::byte> shortRule(8);
      g->SetRule(1, 0, shortRule);
      if (i == 2) {
        Held<IDrawing> right, connector;
        g->CreateObject(1, 0, &right);
        g->CreateObject(32, 0, &connector);
        // The connector rule further down names its shapes by id, so both shapes and the connector
        // are put on the page before that rule is given.
        if (!right || !connector || group->Insert(right.p, -1) != S_OK || group->Insert(connector.p, -1) != S_OK)
          return E_FAIL;
        right->SetBounds(450, 50, 650, 150);
        // A picture through the document's picture store.
        void* c = nullptr;
        if (doc_->QueryInterface(com::IidOf<IVLImpExDrawingGroupContainer>(), &c) == S_OK) {
          Held<IVLImpExDrawingGroupContainer> store;
          // The query returned a counted pointer; the holder takes over that count and releases it
          // at the end of the block.
          store.p = static_cast<IVLImpExDrawingGroupContainer*>(c);
          std::int32_t id = -1;
          const std::vector<std::byte> png = PngBytes();
          Held<IDrawing> picture;
          // The store answers with an id, and the picture object refers to the bytes only through
          // that id, set as an attribute below. An id of 0 or less counts as no picture, and the
          // slide is then built without one.
          if (store->AddPicture(png, 0, &id) == S_OK && id > 0 && g->CreateObject(75, 0, &picture) == S_OK) {
            group->Insert(picture.p, -1);
            picture->SetBounds(250, 300, 450, 450);
            Held<IAttributeSet> attributes;
            if (picture->GetAttributes(&attributes) == S_OK && attributes) attributes->SetValue(260, id);
          }
          std::int32_t none = 0;
          store->AddPicture(png, 0, nullptr);  // refused: no out
          (void)none;
        }
        // The gap between the shapes runs from 300 to 450, and both span 50 to 150 in height, so a
        // line at 100 joins the middles of the facing edges.
        connector->SetBounds(300, 100, 450, 100);
        // In the order of the rule's six numbers: the box at the start with site 3, the right
        // shape at the end with site 1. The first number is left at 0.
        std::int32_t rule[6] = {0, IdOfDrawing(box.p), IdOfDrawing(right.p), IdOfDrawing(connector.p), 3, 1};
        g->SetRule(1, 0, std::as_bytes(std::span(rule)));
      }
    }
    return S_OK;
  }

private:
  IVLPPTImpExDocument* doc_ = nullptr;
};

/// The export server: walks the document as a writer would and writes what it read.
class TestExport final : public com::Object<IVLPPTExportServer> {
public:
  HRESULT Attach(IVLPPTImpExDocument* doc) override {
    doc_ = doc;
    return S_OK;
  }
  HRESULT Write(IVLStorageSink* root) override {
    if (!doc_ || !root) return E_FAIL;
    std::string out;
    std::int32_t count = 0;
    doc_->GetSlideCount(&count);
    // Masters are part of this count, so the imported deck with one master and three slides gives
    // 4.
    out += "pages " + std::to_string(count) + "\n";
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t isMaster = 0;
      Held<IVLPPTImpExSlide> s;
      // A writer can leave out the outs it has no use for; only the master flag and the page are
      // asked for here.
      if (doc_->GetSlide(i, &isMaster, nullptr, nullptr, nullptr, &s) != S_OK) return E_FAIL;
      CPTransitionRecord t;
      s->GetTransition(&t);
      out += (isMaster ? "master" : "slide") + std::string(" ") + std::to_string(t.type) + "," +
             std::to_string(t.direction) + "," + std::to_string(t.time) + "\n";
      // Fails at the second page, after some bytes have gone into the sink. That tests the hard
      // case, in which the target must stay untouched although writing had already begun.
      if (g_script.failWrite && i == 1) {
        root->Write(std::as_bytes(std::span(out)));  // half a file, then the failure
        return STG_E_MEDIUMFULL;
      }
    }
    // Kept only after a full walk, so tests can compare it with the saved file. After a failed
    // write it still holds its former value.
    g_script.written = out;
    return root->Write(std::as_bytes(std::span(out)));
  }

private:
  IVLPPTImpExDocument* doc_ = nullptr;
};

// Stands in for the application in these tests. It is never in show-only mode, and its file prompt
// gives no name, so no save can end up under a name that the test didn't choose.
struct RecordingApp : IPAppServices {
  int logoEnds = 0;
  int GetDocFormatFromPath(const std::filesystem::path& p) override { return app_services::StandardDocFormat(p); }
  bool IsShowOnly() override { return false; }
  void EndLogo() override { ++logoEnds; }
  bool DoPromptFileName(std::filesystem::path&, std::uint32_t, std::uint32_t, bool, int&) override { return false; }
};

// Opens and saves real files with servers that are there only if the test registers them. Messages
// go to a scripted host instead of the screen, and each test checks which ones were shown.
struct Road : ::testing::Test {
  DrawingClasses classes;
  RecordingApp app;
  base::ScriptedMessageBoxHost* boxes = nullptr;
  fs::path dir = vltest::TempDir("pptroad");
  void SetUp() override {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    app_services::Install(&app);
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // Taken before the host is handed over by the move. The pointer is borrowed and stops being
    // usable when TearDown replaces the host.
    boxes = host.get();
    base::SetMessageBoxHost(std::move(host));
    g_script = {};
  }
  // Registry, application services and message host are shared by the whole program, so each is
  // put back here. The servers are unregistered even after tests that didn't register them, so the
  // tests that need them absent don't depend on the running order.
  void TearDown() override {
    com::UnregisterClassFactory(ppt_bridge::kImportServerClass);
    com::UnregisterClassFactory(ppt_bridge::kExportServerClass);
    app_services::Install(nullptr);
    base::SetMessageBoxHost(nullptr);
  }
  static void RegisterServers() {
    com::RegisterClass<TestImport>(ppt_bridge::kImportServerClass);
    com::RegisterClass<TestExport>(ppt_bridge::kExportServerClass);
  }
  // Unlike the other fixture's document this one is left without slides, because the tests open
  // files into it. Tests that save without opening first call OnNewDocument themselves.
  static CPRef<CPDoc> NewDoc() {
    auto d = CPRef<CPDoc>::Adopt(new CPDoc);
    d->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    d->EnsureSelection();
    return d;
  }
  // Returns the messages shown since the last call and forgets them, so each check sees only what
  // its own step caused. Calling it twice in a row gives an empty list the second time.
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> out;
    for (const auto& s : boxes->shown) out.push_back(s.text);
    boxes->shown.clear();
    return out;
  }
  // Builds the expected text from the same string resource as the program, so changed wording
  // doesn't break the tests. The file's name alone is filled in, without its directory.
  static std::u16string Message(std::uint32_t id, const fs::path& file) {
    return base::FormatMessage(base::LoadStringOrEmpty(id), {file.filename().u16string()});
  }
  // A compound file holding just the stream that the import server looks for. Its content is
  // filler.
  fs::path CompoundDeck(const std::string& name) {
    const auto bytes = cfbtest::Builder({{u"PowerPoint Document", cfbtest::Bytes("records")}}).Write();
    return WriteFile(dir / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

TEST_F(Road, WithoutAServerEveryBinaryFileGetsTheNoComponentMessage) {
  const std::string compound = ReadFile(CompoundDeck("made.ppt"));
  const std::string package = "PK\x03\x04 a package renamed";
  // Whole, renamed, cut and empty files all get the same message: with no server registered it is
  // the format asked for, not the content, that decides.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"deck.ppt", compound},     {"deck.pps", compound}, {"renamed.ppt", package},
               {"cut.ppt", compound.substr(0, 700)}, {"empty.ppt", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPRef<CPDoc> doc = NewDoc();
    const fs::path file = WriteFile(dir / c.name, c.bytes);
    EXPECT_FALSE(doc->OnOpenDocument(file.u16string()));
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19201, file)});
    EXPECT_EQ(doc->GetSlideCount(), 0);
    EXPECT_EQ(ReadFile(file), c.bytes);
    // Saving in the format says the same and writes nothing.
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_FALSE(doc->SaveFile(file));
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19202, file)});
    EXPECT_EQ(ReadFile(file), c.bytes);
    doc->UndoHistory().Clear();
  }
}

TEST_F(Road, TheImportServerBuildsThePresentationThroughTheFaces) {
  RegisterServers();
  const fs::path file = CompoundDeck("built.ppt");
  CPRef<CPDoc> doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(file.u16string())) << (Shown().empty() ? "" : "message");
  EXPECT_TRUE(Shown().empty());
  // Slides only; the master is counted on the next line. The export server's count covers both.
  ASSERT_EQ(doc->GetSlideCount(), 3);
  EXPECT_EQ(doc->Masters().GetCount(), 1);
  EXPECT_EQ(doc->Settings().PageSetup().GetWidth(), 720);
  ASSERT_NE(doc->GetHeaderFooter(3), nullptr);
  EXPECT_EQ(doc->GetHeaderFooter(3)->GetFooterText(), u"Footer text");
  CPSlide* third = doc->Slides().GetAt(2).get();
  EXPECT_EQ(third->GetAnimationSettings().effect, 12);
  EXPECT_EQ(third->GetAnimationSettings().GetAdvanceTime(), 2);
  // The connector is glued to both shapes at the sites of the rule.
  std::int32_t glued = 0;
  // The collection arrives with a count, which Adopt takes over without adding another.
  auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(third->GetObjectsInDrawingOrder());
  for (std::int32_t i = 0; i < objects->GetCount(); ++i) {
    ComRef<IConnector> c;
    // Shapes and pictures don't offer the connector interface and are skipped here.
    if (c.QueryFrom(objects->GetAt(i)->ClientDrawing()) != S_OK || !c) continue;
    for (std::int32_t end = 0; end < 2; ++end) {
      std::int32_t n = 0;
      c->IsConnected(end, &n);
      // Counts connected ends and not connectors: the slide's one connector with both ends glued
      // gives 2.
      glued += n > 0;
    }
  }
  EXPECT_EQ(glued, 2);
  // Saved by the export server: it reads every page through the faces.
  const fs::path out = dir / "copy.ppt";
  ASSERT_TRUE(doc->SaveFile(out));
  EXPECT_EQ(ReadFile(out), g_script.written);
  EXPECT_NE(g_script.written.find("pages 4\nmaster"), std::string::npos);
  // The transition went in as type 4, direction 6 and 2500 milliseconds, and comes out with the
  // same pair but the time cut to whole seconds.
  EXPECT_NE(g_script.written.find("slide 4,6,2000"), std::string::npos);
  // Saved as a package and read back by our reader.
  const fs::path pptx = dir / "built.pptx";
  // The extension picks the package format here, so the deck built by the server is written and
  // read again without it.
  ASSERT_TRUE(doc->SaveFile(pptx));
  CPRef<CPDoc> back = NewDoc();
  ASSERT_TRUE(back->OnOpenDocument(pptx.u16string()));
  EXPECT_EQ(back->GetSlideCount(), 3);
  doc->UndoHistory().Clear();
  back->UndoHistory().Clear();
}

TEST_F(Road, FailingServersReportTheFileAndChangeNothing) {
  RegisterServers();
  // An import failing half-way: the message names the file, the half-built presentation goes.
  g_script.failHalfWay = true;
  const fs::path file = CompoundDeck("half.ppt");
  CPRef<CPDoc> doc = NewDoc();
  EXPECT_FALSE(doc->OnOpenDocument(file.u16string()));
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19260, file)});
  // The server had already made a master and two slides when it failed, so zero here means that
  // they were taken out again and not that nothing had been made.
  EXPECT_EQ(doc->GetSlideCount(), 0);
  EXPECT_EQ(doc->Masters().GetCount(), 0);
  // Not a compound file, with a server: its own message, no document.
  const fs::path junk = WriteFile(dir / "junk.ppt", "not a compound file at all");
  // A fresh document, so that nothing from the failed import above can affect this case.
  CPRef<CPDoc> other = NewDoc();
  EXPECT_FALSE(other->OnOpenDocument(junk.u16string()));
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19260, junk)});
  // An export failing over an existing file leaves it byte for byte.
  g_script = {};
  g_script.failWrite = true;
  const fs::path existing = WriteFile(dir / "existing.ppt", "the presentation that was there");
  CPRef<CPDoc> saving = NewDoc();
  ASSERT_TRUE(saving->OnNewDocument());
  saving->InsertSlide(2);
  EXPECT_FALSE(saving->SaveFile(existing));
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19261, existing)});
  // The server had put its first lines into the sink before it failed. The old text is still
  // there, so such bytes must not reach the target until the server reports success.
  EXPECT_EQ(ReadFile(existing), "the presentation that was there");
  saving->UndoHistory().Clear();
}

// With a server an empty file is treated as a new presentation, whereas without one it gets the
// no-component message. The new deck is written to the file at once by the export server, so the
// document counts as unmodified although its file has changed.
TEST_F(Road, AnEmptyBinaryFileBecomesANewPresentationWrittenInPlace) {
  RegisterServers();
  const fs::path file = WriteFile(dir / "new.ppt", "");
  CPRef<CPDoc> doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(file.u16string()));
  EXPECT_EQ(doc->GetSlideCount(), 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(ReadFile(file).empty());
  EXPECT_EQ(ReadFile(file), g_script.written);
  doc->UndoHistory().Clear();
}

// Takes the imported deck through a second program: saved as a package, converted to PDF, then
// compared by its words and by the pixels of the connector.
TEST_F(Road, TheImportedDeckSavedAsAPackageIsWhatLibreOfficeShows) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  RegisterServers();
  CPRef<CPDoc> doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(CompoundDeck("shown.ppt").u16string()));
  const fs::path pptx = dir / "shown.pptx";
  ASSERT_TRUE(doc->SaveFile(pptx));
  doc->UndoHistory().Clear();
  oracles::Conversion c = oracles::Convert({pptx}, "pdf");
  // Left out means that the conversion wasn't done, which says nothing about the deck, so the test
  // is skipped. A conversion that ran and failed is an error.
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  std::vector<oracles::PdfPage> pages;
  const std::vector<oracles::Word> words = oracles::WordBoxes(c[0].output, &pages);
  EXPECT_EQ(pages.size(), 3u);
  std::string all;
  for (const oracles::Word& w : words) all += w.text + " ";
  // Each search starts where the last text was found, so the texts must not only be there but
  // follow one another in slide order.
  std::size_t at = 0;
  for (const char* t : {"Title of the deck", "Bulleted body", "Bold red run", "Joined shapes"}) {
    const std::size_t found = all.find(t, at);
    EXPECT_NE(found, std::string::npos) << t << " in: " << all;
    if (found != std::string::npos) at = found;
  }
  // The connector's ends touch the two shapes: every column of the gap between them (both are 50 to
  // 150 points high) holds the drawn line, so it runs from one shape's edge into the other.
  const std::vector<QImage> images = oracles::RenderPdf(c[0].output, 720, 0, 3, 3);
  ASSERT_EQ(images.size(), 1u);
  const QImage& page = images[0];
  // The page is 720 points wide, so this turns points into pixels whatever width the picture
  // really has.
  const double scale = page.width() / 720.0;
  int drawn = 0, total = 0;
  // Starts and stops 2 points inside the gap of 300 to 450, which keeps the shapes' own outlines
  // from being taken for the line. One dark pixel is enough for a column, so the line's exact
  // height and width don't matter.
  for (int x = static_cast<int>(302 * scale); x <= static_cast<int>(448 * scale); ++x, ++total) {
    bool dark = false;
    for (int y = static_cast<int>(50 * scale); y <= static_cast<int>(152 * scale) && !dark; ++y)
      dark = qGray(page.pixel(x, y)) < 160;
    drawn += dark;
  }
  EXPECT_EQ(drawn, total) << "the connector does not reach from one shape to the other";
}

TEST_F(Road, APresentationWrittenByLibreOfficeInTheBinaryFormatGetsTheNoComponentMessage) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  VL_REQUIRE_SHARED(shared);
  oracles::Conversion c =
      oracles::Convert({shared / "corpus" / "powerpoint" / "powertools__SlideTransitions.pptx"}, "ppt");
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  const std::string bytes = ReadFile(c[0].output);
  // Makes sure that the converted file really is a compound file. Otherwise the message below
  // would show nothing beyond what the junk cases have already shown.
  ASSERT_TRUE(storage::CompoundFile::Open(std::as_bytes(std::span(bytes))));
  for (const char* name : {"lo.ppt", "lo.pps"}) {
    SCOPED_TRACE(name);
    const fs::path file = WriteFile(dir / name, bytes);
    CPRef<CPDoc> doc = NewDoc();
    EXPECT_FALSE(doc->OnOpenDocument(file.u16string()));
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Message(19201, file)});
    EXPECT_EQ(doc->GetSlideCount(), 0);
    EXPECT_EQ(ReadFile(file), bytes);
  }
}

// ---- corpus decks walked through the faces, against xmllint ----------------------------------------

std::string Xpath(const fs::path& deck, const std::string& part, const std::string& xpath) {
  // Reads one part of the package with outside tools, independent of the code under test. Error
  // output is dropped, so a missing part or a failed query gives an empty string, the same as an
  // absent attribute.
  std::string out = vltest::RunCommand("unzip -p '" + deck.string() + "' '" + part + "' | xmllint --xpath \"" +
                                       xpath + "\" - 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Unescape(std::string t) {
  // The ampersand has to come last. Text written as &amp;lt; stands for the four characters &lt;
  // and must stop there; with the ampersand first it would be turned into a single < by a later
  // step.
  const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // After each replacement the search moves past the inserted character, so that character can't
  // become part of another match in the same pass.
  for (const auto& [from, to] : kEntities)
    for (std::size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += std::strlen(to))
      t.replace(at, std::strlen(from), to);
  return t;
}

/// The a:t runs of every p:sp of the slide part, joined per shape, in document order (empty ones left out).
std::vector<std::string> ShapeTexts(const fs::path& deck, const std::string& part) {
  const std::string all = Xpath(deck, part, "//*[local-name()='sp']");
  std::vector<std::string> out;
  std::size_t at = 0;
  auto nextShape = [&](std::size_t from) {
    // Other tags begin the same way, such as <p:spPr. The tag's first part is five characters
    // long, so the character at p + 5 tells them apart: > or a space means a shape, the P of spPr
    // doesn't.
    for (std::size_t p = all.find("<p:sp", from); p != std::string::npos; p = all.find("<p:sp", p + 1))
      if (all[p + 5] == '>' || all[p + 5] == ' ') return p;
    return std::string::npos;
  };
  for (at = nextShape(0); at != std::string::npos;) {
    const std::size_t next = nextShape(at + 1);
    // A shape's piece runs up to the start of the next shape, or to the end of the text for the
    // last one.
    const std::string shape = all.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::string text;
    for (std::size_t t = shape.find("<a:t>"); t != std::string::npos; t = shape.find("<a:t>", t + 1)) {
      const std::size_t end = shape.find("</a:t>", t);
      if (end == std::string::npos) break;
      // The opening tag is five characters long, so the text starts at t + 5 and has end - t - 5
      // characters. An empty run written as a single closed tag isn't matched and adds nothing, as
      // it should.
      text += Unescape(shape.substr(t + 5, end - t - 5));
    }
    if (!text.empty()) out.push_back(text);
    at = next;
  }
  return out;
}

/// The effect number of a p:transition's child, as the package reader's table gives it; -1 for none.
int EffectOfChild(const std::string& name, const std::string& dir, const std::string& orient) {
  if (name == "cut") return 0;
  if (name == "blinds" || name == "checker") return dir == "vert" ? 2 : 1;
  if (name == "zoom") return dir == "in" ? 3 : 4;
  if (name == "cover") {
    const char* dirs[] = {"u", "l", "r", "d", "lu", "ru", "rd", "ld"};
    const int effects[] = {5, 6, 7, 8, 9, 10, 11, 12};
    // Several effects have a direction that may be left out in the file. A cover without one means
    // from the left, and the wipe and strips lines below end in their defaults, 27 and 23.
    if (dir.empty()) return 6;
    for (int k = 0; k < 8; ++k)
      if (dir == dirs[k]) return effects[k];
    return -1;
  }
  if (name == "dissolve") return 13;
  if (name == "newsflash") return 14;
  if (name == "circle") return 15;
  if (name == "diamond") return 16;
  if (name == "plus") return 17;
  // Orientation picks the base and direction the offset: vertical and inward is 20, vertical and
  // outward 21, horizontal and inward 18. Anything other than in counts as outward.
  if (name == "split") return (orient == "vert" ? 20 : 18) + (dir == "in" ? 0 : 1);
  if (name == "strips") return dir == "ld" ? 22 : dir == "rd" ? 24 : dir == "ru" ? 25 : 23;
  if (name == "wipe") return dir == "d" ? 26 : dir == "r" ? 28 : dir == "u" ? 29 : 27;
  if (name == "random") return 30;
  return -1;
}

/// The texts of a slide as an export component reads them: every drawing, group members in order.
void CollectTexts(IVLImpExDrawingGroup* faces, IDrawingGroup* group, std::vector<std::string>& out) {
  std::int32_t n = 0;
  group->GetCount(&n);
  for (std::int32_t i = 0; i < n; ++i) {
    Held<IDrawing> d;
    if (group->GetItem(i, &d) != S_OK || !d) continue;
    ComRef<IDrawingGroup> members;
    // A group also offers the drawing group interface. Its members are read in its place, and the
    // group itself isn't asked for a text, which keeps the order the same as in the slide part.
    if (members.QueryFrom(d.p) == S_OK && members) {
      CollectTexts(faces, members.get(), out);
      continue;
    }
    Held<IVLPPTText> text;
    if (faces->GetText(d.p, &text) != S_OK || !text) continue;
    BSTR plain;
    text->GetText(0, &plain);
    std::string joined;
    for (char16_t c : plain.Text())
      if (c != u'\r' && c != u'\n' && c != u'\v') joined += base::Utf16ToUtf8(std::u16string(1, c));
    if (!joined.empty()) out.push_back(joined);
  }
}

// Reads each deck twice, once through the import/export interfaces and once by querying the
// package's XML directly, and compares sizes, slide order, transitions, hidden slides and texts.
TEST(BridgeCorpus, DecksReadByOurImportAreWhatAnIndependentReaderSees) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "no xmllint or unzip";
  DrawingClasses classes;
  drawing::paint::RegisterClasses();
  RegisterTextBodyClass();
  base::SetMessageBoxHost(std::make_unique<base::ScriptedMessageBoxHost>());
  // Several masters, notes, transitions (one hidden slide), connectors.
  for (const char* name : {"powertools__SlideTransitions.pptx",
                           "powertools__HiddenPresentation.pptx", "shapecrawler__014.pptx",
                           "python-pptx__shp-connector-props.pptx"}) {
    SCOPED_TRACE(name);
    const fs::path deck = shared / "corpus" / "powerpoint" / name;
    auto doc = CPRef<CPDoc>::Adopt(new CPDoc);
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    ASSERT_TRUE(doc->OnOpenDocument(deck.u16string()));
    void* f = nullptr;
    ASSERT_EQ(doc->ExternalQueryInterface(com::IidOf<IVLPPTImpExDocument>(), &f), S_OK);
    Held<IVLPPTImpExDocument> face;
    face.p = static_cast<IVLPPTImpExDocument*>(f);

    // The slide size in master units: EMU / 1587.5.
    const double cx = std::stod(Xpath(deck, "ppt/presentation.xml", "string(//*[local-name()='sldSz']/@cx)"));
    const double cy = std::stod(Xpath(deck, "ppt/presentation.xml", "string(//*[local-name()='sldSz']/@cy)"));
    std::int32_t type = 0, w = 0, h = 0;
    ASSERT_EQ(face->GetSlideSize(&type, &w, &h), S_OK);
    // A point is 12700 EMU and a master unit an eighth of that, 1587.5. A width of 9144000 EMU
    // gives 5760 units. The tolerance of 8 units is the one point that can be lost when sizes are
    // cut to whole points.
    EXPECT_NEAR(w, cx / 1587.5, 8);  // points are whole: within one point
    EXPECT_NEAR(h, cy / 1587.5, 8);

    // Slides in presentation order, by their relationship targets.
    const int slides = std::stoi(Xpath(deck, "ppt/presentation.xml", "count(//*[local-name()='sldId'])"));
    std::int32_t count = 0;
    face->GetSlideCount(&count);
    // One empty holder for each slide the file lists. They are filled in the loop and keep the
    // slides' interfaces alive for the comparison after it.
    std::vector<Held<IVLPPTImpExSlide>> normal(static_cast<std::size_t>(slides));
    std::int32_t masters = 0, seen = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t isMaster = 0;
      Held<IVLPPTImpExSlide> s;
      ASSERT_EQ(face->GetSlide(i, &isMaster, nullptr, nullptr, nullptr, &s), S_OK);
      if (isMaster) {
        ++masters;
        EXPECT_EQ(seen, 0) << "a master after a slide";
        continue;
      }
      // Stops the test before the next line could write past the vector, should the document
      // report more slides than the file lists.
      ASSERT_LT(seen, slides);
      // Swapping the raw pointers moves the count into the vector and leaves s with null, so
      // nothing is released twice.
      std::swap(normal[static_cast<std::size_t>(seen++)].p, s.p);
    }
    EXPECT_EQ(seen, slides);
    EXPECT_GE(masters, std::stoi(Xpath(deck, "ppt/presentation.xml", "count(//*[local-name()='sldMasterId'])")));
    for (int k = 0; k < slides && k < seen; ++k) {
      SCOPED_TRACE(k);
      // The slide entry has both a plain id and a relationship id. Only the second has a
      // namespace, which is how it is picked out here. XPath counts from 1, hence k + 1.
      const std::string rid = Xpath(deck, "ppt/presentation.xml",
                                    "string((//*[local-name()='sldId'])[" + std::to_string(k + 1) + "]/@*[local-name()='id' and namespace-uri()!=''])");
      const std::string target = Xpath(deck, "ppt/_rels/presentation.xml.rels",
                                       "string(//*[local-name()='Relationship'][@Id='" + rid + "']/@Target)");
      const std::string part = "ppt/" + target;
      // The transition as the reader takes it (the fallback of an alternate content).
      const std::string tr = "(//*[local-name()='transition'][not(ancestor::*[local-name()='Choice'])])[1]";
      const std::string child = Xpath(deck, part, "local-name(" + tr + "/*[1])");
      const std::string dir = Xpath(deck, part, "string(" + tr + "/*[1]/@dir)");
      const std::string orient = Xpath(deck, part, "string(" + tr + "/*[1]/@orient)");
      const std::string advTm = Xpath(deck, part, "string(" + tr + "/@advTm)");
      const bool hidden = Xpath(deck, part, "string(/*/@show)") == "0";
      CPTransitionRecord r;
      ASSERT_EQ(normal[static_cast<std::size_t>(k)]->GetTransition(&r), S_OK);
      // A child that the table doesn't know gives -1, and the pair is then not compared. Time,
      // hidden flag and texts are still checked for such a slide.
      if (const int effect = EffectOfChild(child, dir, orient); effect >= 0) {
        std::uint8_t t = 0, d = 0;
        ppt_bridge::TransitionOfEffect(effect, t, d);
        EXPECT_EQ(r.type, t) << child << " " << dir;
        EXPECT_EQ(r.direction, d) << child << " " << dir;
      }
      // The file gives milliseconds and the document keeps whole seconds, so 2500 in the file is
      // expected as 2000.
      if (!advTm.empty()) EXPECT_EQ(r.time, std::stoul(advTm) / 1000 * 1000);
      EXPECT_EQ((r.flags & 0x4) != 0, hidden);
      // Each shape's text.
      Held<IVLImpExDrawingGroup> g;
      ASSERT_EQ(normal[static_cast<std::size_t>(k)]->GetDrawingGroup(&g), S_OK);
      Held<IDrawingGroup> group;
      ASSERT_EQ(g->GetGroup(&group), S_OK);
      std::vector<std::string> ours;
      CollectTexts(g.p, group.p, ours);
      // Compares the whole lists, so an extra, missing or reordered text fails as surely as a
      // wrong one.
      EXPECT_EQ(ours, ShapeTexts(deck, part));
    }
    doc->UndoHistory().Clear();
  }
  base::SetMessageBoxHost(nullptr);
}

// Reduces a deck to a single slide, duplicates it, saves both and compares pictures of the two
// pages made by another program.
TEST(SlideCopyCorpus, ADuplicatedSlideWithAGroupAndGluedConnectorsLooksLikeItsSource) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  DrawingClasses classes;
  drawing::paint::RegisterClasses();
  RegisterTextBodyClass();
  base::SetMessageBoxHost(std::make_unique<base::ScriptedMessageBoxHost>());
  auto doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  doc->EnsureSelection();
  // Slide 10 of the deck holds groups and two glued connectors; the other slides go first.
  ASSERT_TRUE(doc->OnOpenDocument((shared / "corpus" / "powerpoint" / "openxml-sdk__typical.pptx").u16string()));
  ASSERT_GE(doc->GetSlideCount(), 10);
  // Holds a reference of its own, so the slide stays valid while the others are removed around it.
  CPRef<CPSlide> keep = doc->Slides().GetAt(9);
  std::vector<CPRef<CPSlide>> others;
  // The slides to remove are collected first. Removing them in this loop would shift the indexes
  // and change the count while it runs.
  for (std::int32_t i = 0; i < doc->GetSlideCount(); ++i)
    if (doc->Slides().GetAt(i) != keep) others.push_back(doc->Slides().GetAt(i));
  for (const CPRef<CPSlide>& s : others) s->RemoveFromDocument(0);
  ASSERT_EQ(doc->GetSlideCount(), 1);
  // Duplicating works on the selection, so this slide has to be the only one selected.
  keep->Select(select_flags::kReplace);
  doc->OnDuplicateSlide();
  ASSERT_EQ(doc->GetSlideCount(), 2);
  const fs::path dir = vltest::TempDir("slidecopy");
  const fs::path saved = dir / "duplicated.pptx";
  ASSERT_TRUE(doc->SaveFile(saved));
  doc->UndoHistory().Clear();
  // Put back before the conversion, because the skip and the asserts below leave the function
  // early and would otherwise keep the scripted host in place for later tests.
  base::SetMessageBoxHost(nullptr);
  oracles::Conversion c = oracles::Convert({saved}, "pdf");
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  const std::vector<QImage> pages = oracles::RenderPdf(c[0].output, 960);
  ASSERT_EQ(pages.size(), 2u);
  // Page 1 is the copy and page 0 its source. An empty result means that the two are alike within
  // the threshold; otherwise the returned text appears in the failure.
  EXPECT_EQ(oracles::ExpectSimilar(pages[1], pages[0], oracles::kShapeThreshold, "duplicated-slide"), "");
}

}  // namespace
