// The slide objects' answers to the format requests of control 1000: character and paragraph formats,
// change case and grow or shrink, each an undoable step with the object's change hint.
#include "text/tests/BridgeFixture.h"

#include "document/DrawingUtils.h"
#include "platform/framework/Requests.h"

using namespace textattr;

namespace {

// Each test sends a request to an object and then checks the text body directly, a matching get
// request, or both, so a set that answers 1 without changing anything is still noticed.
struct FormatRequests : BridgeFixture {
  template <typename R>
  std::int32_t Send(CPSlideObject* o, std::uint32_t code, R& body) {
    // The body goes by non-const reference because get requests write their answer into the record
    // the caller passed.
    return framework::SendRequest(*o, request_ids::kFormat, code, body);
  }
  CPSlideObject* Box(std::int32_t kind, std::u16string_view text) {
    CPSlideObject* o = AddBox(kind);
    BodyOf(o)->AssignText(text);
    return o;
  }
  // Both bits are needed: effectMask says that the run states its boldness and effects says which
  // way. A body without runs counts as not bold, since the loop alone would let it pass.
  static bool Bold(CPText* body) {
    if (body->CharRuns().empty()) return false;
    for (const CPCharRun& r : body->CharRuns())
      if (!(r.attr.effectMask & kBold) || !(r.attr.effects & kBold)) return false;
    return true;
  }
};

TEST_F(FormatRequests, BoldOverTwoTextBoxesMakesBothBoldInUndoableSteps) {
  CPSlideObject* a = Box(CPText::kKindBody, u"first");
  CPSlideObject* b = Box(CPText::kKindBody, u"second one");
  // Drops whatever building the two boxes recorded, so that the count further down covers the
  // requests alone.
  doc->UndoHistory().Clear();
  CPCharFormatRequest r;
  r.format.dwMask = CFM_BOLD;
  r.format.dwEffects = CFE_BOLD;
  for (CPSlideObject* o : {a, b}) {
    // The handler can write to the record, so each object gets a fresh copy and the second request
    // is the same as the first.
    CPCharFormatRequest copy = r;
    EXPECT_EQ(Send(o, request_ids::kSetCharFormat, copy), 1);
  }
  EXPECT_TRUE(Bold(BodyOf(a)));
  EXPECT_TRUE(Bold(BodyOf(b)));
  EXPECT_GT(UndoCount(), 0);
  CPCharFormatRequest get;
  EXPECT_EQ(Send(a, request_ids::kGetCharFormat, get), 1);
  EXPECT_TRUE(get.format.dwMask & CFM_BOLD);
  EXPECT_TRUE(get.format.dwEffects & CFE_BOLD);
  // Mask 0 clears the character runs.
  CPCharFormatRequest clear;
  clear.format.dwMask = 0;
  EXPECT_EQ(Send(a, request_ids::kSetCharFormat, clear), 1);
  EXPECT_TRUE(BodyOf(a)->CharRuns().empty());
}

TEST_F(FormatRequests, TheSchemeFlagIsOneExactlyForTheSchemesTextColour) {
  CPSlideObject* body = Box(CPText::kKindBody, u"text");
  CPSlideObject* title = Box(CPText::kKindTitle, u"title");
  struct Case {
    CPSlideObject* object;
    COLORREF colour;
    std::uint8_t flag;
  };
  // The flag depends on the kind of body and not on the colour alone: Scheme(3) gives 0 on the
  // body box but 1 on the title box.
  const Case cases[] = {{body, Scheme(1), 1}, {body, Scheme(3), 0}, {title, Scheme(3), 1}, {title, RGB(1, 2, 3), 0}};
  for (const Case& c : cases) {
    CPCharFormatRequest set;
    set.format.dwMask = CFM_COLOR;
    set.format.crTextColor = c.colour;
    ASSERT_EQ(Send(c.object, request_ids::kSetCharFormat, set), 1);
    CPCharFormatRequest get;
    ASSERT_EQ(Send(c.object, request_ids::kGetCharFormat, get), 1);
    EXPECT_EQ(get.format.crTextColor, c.colour);
    EXPECT_EQ(get.schemeColor, c.flag) << std::hex << c.colour;
  }
  // A set with the flag takes the slide's colour of the body, whatever colour the record holds.
  CPCharFormatRequest flagged;
  flagged.format.dwMask = CFM_COLOR;
  flagged.format.crTextColor = RGB(9, 9, 9);
  flagged.schemeColor = 1;
  ASSERT_EQ(Send(title, request_ids::kSetCharFormat, flagged), 1);
  CPCharFormatRequest get;
  Send(title, request_ids::kGetCharFormat, get);
  EXPECT_EQ(get.format.crTextColor, Scheme(3));
}

TEST_F(FormatRequests, ChangeCaseWorksOnTheWholeTextAndAnUnknownIdChangesNothing) {
  CPSlideObject* o = Box(CPText::kKindBody, u"Hello wide World");
  // Upper case goes first, so the lower case step starts from a text where every letter has to
  // change.
  std::int32_t upper = 42103;
  EXPECT_EQ(Send(o, request_ids::kChangeCase, upper), 1);
  EXPECT_EQ(BodyOf(o)->GetText(), u"HELLO WIDE WORLD");
  std::int32_t lower = 42102;
  Send(o, request_ids::kChangeCase, lower);
  EXPECT_EQ(BodyOf(o)->GetText(), u"hello wide world");
  std::int32_t words = 42104;
  Send(o, request_ids::kChangeCase, words);
  EXPECT_EQ(BodyOf(o)->GetText(), u"Hello Wide World");
  std::int32_t unknown = 42199;
  // The answer is 1 even though the text stays as it was, so 1 does not prove a change.
  EXPECT_EQ(Send(o, request_ids::kChangeCase, unknown), 1);
  EXPECT_EQ(BodyOf(o)->GetText(), u"Hello Wide World");
}

TEST_F(FormatRequests, GrowAndShrinkStepEveryRunByTheSizeTable) {
  CPSlideObject* o = Box(CPText::kKindBody, u"abcdef");
  CPText* body = BodyOf(o);
  // Run ends are exclusive, and the last run ends at 7, one past the six characters.
  body->SetCharRuns({{0, 3, SizeAttr(12)}, {3, 7, SizeAttr(28)}});
  std::int32_t grow = 1;
  EXPECT_EQ(Send(o, request_ids::kGrowFont, grow), 1);
  ASSERT_EQ(body->CharRuns().size(), 2u);
  // The expected sizes come from the table function, so the table can change without this test.
  // The shrink then has to land on 12 and 28 again.
  EXPECT_EQ(body->CharRuns()[0].attr.size, drawing_utils::GetNextFontSize(12));
  EXPECT_EQ(body->CharRuns()[1].attr.size, drawing_utils::GetNextFontSize(28));
  std::int32_t shrink = 0;
  Send(o, request_ids::kGrowFont, shrink);
  EXPECT_EQ(body->CharRuns()[0].attr.size, 12);
  EXPECT_EQ(body->CharRuns()[1].attr.size, 28);
}

TEST_F(FormatRequests, WithoutTextTheAnswerIsZeroAndNothingIsRecorded) {
  CPRef<CPSlideObject> shape;
  const CPRectF bounds{10, 10, 100, 100};
  slide->CreateObjectWithBounds(shape, 1, &bounds, 0);
  // The raw pointer is taken before the reference is moved into the slide, which leaves shape
  // empty.
  CPSlideObject* o = shape.get();
  ASSERT_TRUE(slide->UpdateObjectMap(std::move(shape), -1));
  ASSERT_EQ(o->GetText(), nullptr);
  doc->UndoHistory().Clear();
  CPCharFormatRequest cf;
  cf.format.dwMask = CFM_BOLD;
  CPParaFormatRequest pf;
  std::int32_t command = 42103, grow = 1;
  EXPECT_EQ(Send(o, request_ids::kSetCharFormat, cf), 0);
  EXPECT_EQ(Send(o, request_ids::kGetCharFormat, cf), 0);
  EXPECT_EQ(Send(o, request_ids::kSetParaFormat, pf), 0);
  EXPECT_EQ(Send(o, request_ids::kGetParaFormat, pf), 0);
  EXPECT_EQ(Send(o, request_ids::kChangeCase, command), 0);
  EXPECT_EQ(Send(o, request_ids::kGrowFont, grow), 0);
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(FormatRequests, TheParagraphFormatReadsAlignmentAndBulletsOverTheRuns) {
  CPSlideObject* o = Box(CPText::kKindBody, u"one\rtwo");
  CPText* body = BodyOf(o);
  auto para = [](std::uint16_t alignment, bool bullet) {
    CPParaAttr a;
    a.mask = 0x40 | 0x02;
    a.alignment = alignment;
    a.bulletFlags = bullet ? 1 : 0;
    return a;
  };
  struct Case {
    CPParaAttr first, second;
    WORD alignment, numbering;
  };
  // Stored alignment 1 in both runs reads as 3 (centred) and 3 in both as 4 (justified), while 2
  // against 0 reads as 0 for mixed. Numbering is 1 only where both runs have a bullet.
  const Case cases[] = {{para(1, true), para(1, true), 3, 1},
                        {para(2, true), para(0, false), 0, 0},
                        {para(3, false), para(3, true), 4, 0}};
  for (const Case& c : cases) {
    // The first run takes "one" with its paragraph break, positions 0 to 3. The second ends at 8,
    // one past the seven characters.
    body->SetParaRuns({{0, 4, c.first}, {4, 8, c.second}});
    CPParaFormatRequest r;
    ASSERT_EQ(Send(o, request_ids::kGetParaFormat, r), 1);
    EXPECT_EQ(r.format.cbSize, 188u);
    // 0x28 is PFM_ALIGNMENT (0x08) with PFM_NUMBERING (0x20). Both bits stay set for mixed runs,
    // so a caller learns of a mix from the zero value and not from the mask.
    EXPECT_EQ(r.format.dwMask, 0x28u);
    EXPECT_EQ(r.format.wAlignment, c.alignment);
    EXPECT_EQ(r.format.wNumbering, c.numbering);
  }
  // Setting the alignment changes every paragraph.
  CPParaFormatRequest set;
  set.format.dwMask = PFM_ALIGNMENT;
  set.format.wAlignment = PFA_RIGHT;
  EXPECT_EQ(Send(o, request_ids::kSetParaFormat, set), 1);
  CPParaFormatRequest get;
  Send(o, request_ids::kGetParaFormat, get);
  // Disagreeing runs would read as 0, so this value shows that both paragraphs took the alignment.
  EXPECT_EQ(get.format.wAlignment, PFA_RIGHT);
}

}  // namespace
