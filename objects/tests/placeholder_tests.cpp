/*
 * Checks empty placeholders on two levels. The first tests use fakes: a text drawer that records
 * prompt requests, a paint host whose target kind can be switched, and a slide that notes
 * activation requests and turns them down, so prompts, clicks, hits and handles can be checked by
 * table. The last test starts a real presentation, where a click on the empty title swaps in a
 * text content and leaving it empty brings the placeholder back. Both fixtures give the document
 * its slide classes before it makes a slide, because the document builds slides through them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPHeaderFooterSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPContentKinds.h"
#include "objects/CPPlaceholderObject.h"
#include "objects/CPSlideObject.h"
#include "objects/IPDrawingOperationHost.h"
#include "objects/tests/SlideFixture.h"
#include "objects/tests/TestFakes.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Picture.h"
#include "text/CPText.h"

namespace {

using namespace test_fakes;

// Keeps the arguments of each prompt request instead of drawing. Both methods return a null
// picture, which the painting placeholder has to accept.
struct TextDraw final : CPTextDraw {
  struct Call {
    std::u16string text;
    CPRectF box;
    std::int32_t textType = -1, anchor = -1;
    CPSlideObject* object = nullptr;
  };
  std::unique_ptr<gfx::Picture> DrawObjectText(CPSlideObject*, const CPRectF&, IDrawingsDrawContext*) override {
    ++objectTexts;
    return nullptr;
  }
  std::unique_ptr<gfx::Picture> DrawTextBuffer(IDrawingsDrawContext*, CPSlideObject* o, std::u16string_view text,
                                               const CPRectF& box, std::int32_t type, std::int32_t anchor) override {
    calls.push_back({std::u16string(text), box, type, anchor, o});
    return nullptr;
  }
  std::vector<Call> calls;
  int objectTexts = 0;
};

// Gives the painting content its text drawer and target kind. The kind is a plain field, so a test
// can change it between two Paint() calls; there is no coordinate mapping.
struct DrawHost final : IPDrawingOperationHost {
  CPTextDraw* GetTextDraw() override { return &draw; }
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  std::int32_t GetTargetKind() override { return kind; }
  TextDraw draw;
  std::int32_t kind = draw_target::kEditingView;
};

// A slide that records what its placeholders ask of it.
class AskingSlide : public EditSlide {
public:
  static CPSlide* Make() { return new AskingSlide; }
  // Answering false tells the caller that the slide put nothing in place, so the object stays a
  // placeholder and only the request is recorded.
  bool ActivatePlaceholder(CPSlideObject* o, std::int32_t, std::int32_t) override {
    asked.push_back(o->GetPlaceholderType());
    return false;
  }
  std::vector<std::int32_t> asked;
};

struct Placeholders : SlideFixture {
  // Puts an AskingSlide in the place of the slide that the base fixture's pointer named, then
  // clears the undo history so that this set-up leaves no steps in it.
  Placeholders() {
    doc->SetSlideClasses(&AskingSlide::Make, &AskingSlide::Make);
    auto s = doc->CreateSlide();
    // The pointer is taken before the move, which leaves s empty; from then on it is borrowed from
    // the document.
    slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    doc->UndoHistory().Clear();
  }
  // Creates a plain object of type 1 first, which the factory then turns into a placeholder of the
  // wanted type.
  CPSlideObject* AddPlaceholder(std::int32_t type, CPRectF bounds = {100, 100, 300, 200}) {
    CPSlideObject* o = Add(1, bounds);
    EXPECT_TRUE(slide->Factory()->CreatePlaceholder(CPRef<CPSlideObject>(o), type));
    return o;
  }
  // The unchecked cast holds because the constructor set slide to an object built by
  // AskingSlide::Make.
  AskingSlide& Asking() { return static_cast<AskingSlide&>(*slide); }
};

TEST_F(Placeholders, PromptsByTypeInTheEditingViewsOnly) {
  ComRef<IDrawingsDrawContext> context(drawing::paint::CreateDrawContext());
  ASSERT_TRUE(context);
  DrawHost host;
  context->SetHost(static_cast<IPDrawingOperationHost*>(&host));
  struct Case {
    std::int32_t type;
    const char16_t* prompt;  // null: nothing drawn
    std::int32_t anchor;
  };
  // The title types 13, 15 and 1 expect anchor 1, the others 0.
  const Case cases[] = {
      {13, u"Click to add title", 1},         {15, u"Click to add title", 1},
      {14, u"Click to add text", 0},          {16, u"Click to add subtitle", 0},
      {20, u"Double click to add chart", 0},  {1, u"Click to edit Master title style", 1},
      {26, nullptr, 0},  // pictures have no prompt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The recorder is shared by the whole table, so each case starts with an empty list and can
    // expect exactly one call.
    host.draw.calls.clear();
    CPSlideObject* o = AddPlaceholder(c.type, {300, 200, 100, 100});  // reversed: drawn in the normal box
    ASSERT_TRUE(o->IsPlaceholder());
    o->Sink()->Paint(1, context.get(), 0);
    if (!c.prompt) {
      EXPECT_TRUE(host.draw.calls.empty());
      continue;
    }
    ASSERT_EQ(host.draw.calls.size(), 1u);
    const TextDraw::Call& call = host.draw.calls[0];
    EXPECT_EQ(call.text, c.prompt);
    EXPECT_EQ(call.anchor, c.anchor);
    EXPECT_EQ(call.textType, PlaceholderTypeToTextType(c.type, 0));
    EXPECT_EQ(call.object, o);
    // The bounds 300, 200, 100, 100 have both pairs swapped; put in order they are 100, 100, 300,
    // 200, hence left 100 and bottom 200.
    EXPECT_EQ(call.box.left, 100);
    EXPECT_EQ(call.box.bottom, 200);
    // Other phases and other targets draw nothing.
    o->Sink()->Paint(0, context.get(), 0);
    for (std::int32_t kind : {draw_target::kShow, draw_target::kPrint, draw_target::kServerItem}) {
      host.kind = kind;
      o->Sink()->Paint(1, context.get(), 0);
    }
    // Back to the editing view, or the next case would draw no prompt. The count is still 1 after
    // one paint in phase 0 and three for other targets.
    host.kind = draw_target::kEditingView;
    EXPECT_EQ(host.draw.calls.size(), 1u);
  }
  // A paint context without a host draws nothing either.
  context->SetHost(nullptr);
  host.draw.calls.clear();
  AddPlaceholder(13)->Sink()->Paint(1, context.get(), 0);
  EXPECT_TRUE(host.draw.calls.empty());
}

TEST_F(Placeholders, ClickAndDoubleClickTables) {
  Host host;
  // An answer of 0 means the placeholder took the click, 1 that it left it to the caller; asks
  // says whether the slide was asked to fill the placeholder.
  struct Case {
    std::int32_t type, hit, kind;
    std::uint32_t keys;
    std::int32_t answer;
    bool asks;
  };
  const std::int32_t single = CPClickEvent::kLeftDown, twice = CPClickEvent::kDoubleClick;
  // Type 13 starts on a plain press on its body, but not with Shift held or on its frame. Type 20
  // lets a single press pass and starts on the double click. The master types 1 and 7 answer 0
  // without asking the slide.
  const Case cases[] = {
      {13, hit::kBody, single, 0, 0, true},       {18, hit::kBody, single, 0, 0, true},
      {14, hit::kBody, CPClickEvent::kRightDown, 0, 0, true},
      {13, hit::kBody, single, track_keys::kShift, 1, false},
      {13, hit::kFrame, single, 0, 1, false},     // the frame moves, it does not edit
      {20, hit::kBody, single, 0, 1, false},      {20, hit::kBody, twice, 0, 0, true},
      {19, hit::kBody, twice, track_keys::kControl, 1, false},
      {25, hit::kBody, twice, 0, 0, true},        {12, hit::kBody, single, 0, 1, false},
      {26, hit::kBody, twice, 0, 1, false},       // beyond both tables
      {1, hit::kBody, single, 0, 0, false},       // a master placeholder takes the click, starts nothing
      {7, hit::kBody, twice, 0, 0, false},        {2, hit::kFrame, single, 0, 1, false},
  };
  for (const Case& c : cases) {
    // Type and click kind in one number: type 13 gives 1300 plus the kind.
    SCOPED_TRACE(c.type * 100 + c.kind);
    CPSlideObject* o = AddPlaceholder(c.type);
    Asking().asked.clear();
    // The selection record belongs to the fixture and would otherwise still hold the calls of
    // earlier rows.
    selection.calls.clear();
    CPClickEvent click;
    click.hit = c.hit;
    click.kind = c.kind;
    click.keys = c.keys;
    click.host = &host;
    EXPECT_EQ(o->GetTracker(nullptr, 1)->OnClick(click), c.answer);
    EXPECT_EQ(Asking().asked.size(), c.asks ? 1u : 0u);
    // back() needs at least one entry, so the last selection call is read only in rows that expect
    // a request.
    if (c.asks) {
      EXPECT_EQ(selection.calls.back().second, 0xF0000004u);
    }
    EXPECT_TRUE(o->IsPlaceholder());  // this slide fills nothing
  }
}

TEST_F(Placeholders, HitsFrameAndBodyButNeverTheRotationHandle) {
  CPSlideObject* o = AddPlaceholder(14);
  auto* content = dynamic_cast<CPPlaceholderObject*>(o->CurrentContent());
  ASSERT_TRUE(content);
  IPTrackObject* t = o->GetTracker(nullptr, 1);
  struct Case {
    CPPointF at;
    std::int32_t code, part;
  };
  // The bounds are 100, 100, 300, 200. A point 6 outside an edge (94 or 206) still hits the frame,
  // one 8 outside (92) misses. Part is 1 inside the bounds and 0 outside, even where the frame is
  // hit.
  const Case cases[] = {
      {{200, 150}, hit::kBody, 1}, {{101, 101}, hit::kTopLeft, 1}, {{94, 150}, hit::kFrame, 0},
      {{200, 206}, hit::kFrame, 0}, {{92, 150}, hit::kMiss, 0},    {{200, 86}, hit::kMiss, 0},  // rotation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x * 1000 + c.at.y);
    EXPECT_EQ(t->HitTest(c.at), c.code);
    CPHitResult r;
    // A value that HitTestEx() must overwrite with 0, so a field left untouched shows.
    r.extra = 7;
    EXPECT_EQ(t->HitTestEx(c.at, r), c.code);
    EXPECT_EQ(r.extra, 0);
    std::int32_t part = -1;
    content->HitTestContent(c.at.x, c.at.y, &part);
    EXPECT_EQ(part, c.part);
  }
  std::int32_t flags = 0;
  EXPECT_EQ(content->GetContentFlags(&flags), 0);
  EXPECT_EQ(flags, 257);
  // The object was created as shape type 1, yet as a placeholder it counts neither as a drawn
  // shape nor as one with adjust handles.
  EXPECT_FALSE(o->IsDrawnShape());
  EXPECT_FALSE(o->HasAdjustHandles());
  EXPECT_EQ(content->OnPropertiesChanged(2, nullptr), 0);
  EXPECT_EQ(content->OnPropertiesChanged(4, nullptr), 1);

  // A grey frame 3 pixels outside the bounds and eight white handles on it, nothing else.
  Painter p;
  Identity m;
  t->DrawHandles(&p, &m);
  ASSERT_EQ(p.outlines.size(), 1u);
  // Each side moves out by 3: 100 - 3 = 97, 300 + 3 = 303 and 200 + 3 = 203, with the corners
  // clockwise from the top left.
  EXPECT_EQ(p.outlines[0].xy, (std::vector<int>{97, 97, 303, 97, 303, 203, 97, 203}));
  EXPECT_EQ(p.outlines[0].color, 0x00808080u);
  EXPECT_EQ(p.outlines[0].width, 7);
  ASSERT_EQ(p.dots.size(), 8u);
  for (const auto& d : p.dots) EXPECT_EQ(d.color, 0x00FFFFFFu);
  // Dot 2 is the bottom right corner, at the outer 303; dot 7 is the middle of the left side, at
  // (97 + 203) / 2 = 150.
  EXPECT_EQ(p.dots[2].x, 303);
  EXPECT_EQ(p.dots[7].y, 150);

  // Master placeholders copy as ordinary ones.
  CPSlideObject* master = AddPlaceholder(2);
  ASSERT_TRUE(dynamic_cast<CPMasterPHObject*>(master->CurrentContent()));
  // Clone() returns a reference that the caller owns; Adopt() takes it over without counting it
  // again.
  auto copy = CPRef<CPBaseObject>::Adopt(master->CurrentContent()->Clone(o));
  EXPECT_FALSE(dynamic_cast<CPMasterPHObject*>(copy.get()));
  EXPECT_TRUE(dynamic_cast<CPPlaceholderObject*>(copy.get()));
}

// A presentation made the way the user starts one: its title slide has real placeholders.
struct NewPresentation : ::testing::Test {
  // Declared before the document, so it is set up first and torn down last.
  SlideFixture::Classes classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // The text body class is registered before OnNewDocument() creates the title slide. Clearing the
  // history comes last, so undo starts empty after the synchronising too.
  NewPresentation() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    EXPECT_TRUE(doc->OnNewDocument());
    Slide()->Synchronize();
    doc->UndoHistory().Clear();
  }
  // Borrowed from the document; it needs at least one slide, which the constructor has made.
  CPSlide* Slide() { return doc->Slides().GetAt(0).get(); }
};

TEST_F(NewPresentation, EmptyTitleTakesTextOnAClickAndGetsItsPromptBackWhenLeftEmpty) {
  CPSlideObject* title = Slide()->GetPlaceholder(15);
  ASSERT_TRUE(title && title->IsPlaceholder());
  // Kept so that the end of the test can tell the same content coming back from a newly made one.
  CPBaseObject* placeholder = title->CurrentContent();
  Host host;
  CPClickEvent click;
  // The hit code comes from the tracker, as it would for a real click at the title's centre. The
  // click's kind stays at its default, which reaches the editor as a left button press.
  click.hit = title->GetTracker(nullptr, 1)->HitTest(title->GetBounds().Center());
  ASSERT_EQ(click.hit, hit::kBody);
  click.host = &host;
  EXPECT_EQ(title->GetTracker(nullptr, 1)->OnClick(click), 0);
  // The slide gave it a text content, which took the activation over.
  EXPECT_FALSE(title->IsPlaceholder());
  ASSERT_TRUE(dynamic_cast<CPTextObject*>(title->CurrentContent()));
  EXPECT_TRUE(host.editor.window);
  EXPECT_TRUE(title->IsInPlaceActive());
  EXPECT_EQ(doc->GetSelection()->GetObjectCount(), 1);
  EXPECT_EQ(host.editor.messages, std::vector<std::uint32_t>{edit_message::kLeftButtonDown});
  // Nothing typed: the placeholder and its prompt come back.
  title->Deactivate();
  EXPECT_FALSE(title->IsInPlaceActive());
  EXPECT_EQ(title->CurrentContent(), placeholder);

  // Master placeholders and placeholders the slide cannot fill stay as they are.
  CPSlideObject* masterTitle = Slide()->GetMaster()->GetPlaceholder(1);
  ASSERT_TRUE(masterTitle);
  // The answer 2 means that nothing was activated, unlike the 0 of a click that was taken.
  EXPECT_EQ(masterTitle->ActivatePlaceholder(0, 0), 2);
  CPRef<CPSlideObject> table;  // a table placeholder: nothing fills it on a click
  Slide()->CreateObject(table, 1, 0);
  ASSERT_TRUE(table && Slide()->Factory()->CreatePlaceholder(table, 21));
  EXPECT_EQ(table->CurrentContent()->Activate(&host, 0, 0), 2);
  EXPECT_TRUE(table->IsPlaceholder());
}

}  // namespace
