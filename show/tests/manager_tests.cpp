// The show manager over a document of slides with known background colours, on a manual clock, with
// a recording window provider: navigation results, hidden slides, loops, the end screen, jumps, the
// timed advance with pause and resume, the three images and painting, and values from files.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPShowHost.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/base/Resources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/OffscreenImage.h"
#include "show/CPSSManager.h"
#include "show/effects/RevealEffects.h"
#include "show/tests/ShowTestSupport.h"
#include "text/CPText.h"

namespace {

using namespace showtest;
using gfx::COLORREF;
using gfx::RGB;

constexpr int kW = 360, kH = 270;  // the slide rectangle: 720 x 540 points at half size
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives each slide its own colour, so that one pixel tells which slide is shown: slide 1 is (10,
// 190, 105), slide 12 is (120, 80, 160). The channels stay within 0 to 255 up to n = 20; the
// largest document here has 12 slides.
COLORREF ColourOf(int n) { return RGB(10 * n, 200 - 10 * n, 100 + 5 * n); }  // slide n (1-based)

// Maps slide points to pixels at half size and back at double size, matching kW and kH. It holds
// no state, so a single static object serves all the slides.
struct HalfMapping final : IPCoordsMapping {
  void SlideToDevice(const CPPointF& in, CPPointF& out) override { out = CPPointF(in.x / 2, in.y / 2); }
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.left / 2, in.top / 2, in.right / 2, in.bottom / 2);
  }
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.left * 2, in.top * 2, in.right * 2, in.bottom * 2);
  }
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override { out = CPPointF(in.x * 2, in.y * 2); }
} g_half;
IPCoordsMapping* ResolveHalf(CPSlideShowWnd*) { return &g_half; }
// A made-up pointer value that only serves as the window's identity. Nothing may dereference it,
// and ResolveHalf ignores it.
CPSlideShowWnd* const kWindow = reinterpret_cast<CPSlideShowWnd*>(0x10);

/// The window's side: a kept context on a 32-bit bitmap, a painting object for the slide rectangle,
/// and a record of what the manager asked.
struct Provider final : IPSSWndProvider {
  Surface window{kW, kH};
  ComRef<IDrawingsDrawContext> painter{drawing::paint::CreateDrawContext()};
  int invalidations = 0;
  int draws = 0;
  // The painting object gets a context while its viewport is set (720 by 540 points onto 360 by
  // 270 pixels) and is then left without one, so a drawing has to bring its own.
  Provider() {
    painter->SetDC(window.dc.get());
    painter->SetViewport({0, 0, kW, kH}, {0, 0, 720, 540});
    painter->SetDC(nullptr);
  }
  gfx::Dc* GetDC() override { return window.dc.get(); }
  IDrawingsDrawContext* GetDrawingObject() override {
    // The caller receives a reference of its own, while the provider keeps the one in painter.
    // Without the AddRef, a release by the caller would use up the provider's reference.
    painter->AddRef();
    return painter.get();
  }
  // Counts the request and paints nothing, so a test that wants to see the repainted screen has to
  // call Painted.
  void Invalidate(const base::Rect*) override { ++invalidations; }
  void GetSlideRect(base::Rect& out) override { out = {0, 0, kW, kH}; }
  void SendDraw(CPSlide* slide, IDrawingsDrawContext* p) override {
    ++draws;
    slide->Draw(p);
  }
};

// Builds a background whose value 385 is the colour. The attribute set class must be registered
// beforehand, because the set is used straight after its creation. The reference is not released
// here but passes to the caller.
IAttributeSet* SolidBackground(COLORREF c) {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

// The fixture replaces several process-wide things (timers, mapping resolver, black slide setting,
// random generator) and puts them back. The order of the members matters: clock, doc and provider
// come before manager, which uses them, and so outlive it.
struct Show : ::testing::Test {
  DrawingClasses classes;
  ManualClock clock;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::vector<CPNormalSlide*> slides;
  Provider provider;
  std::unique_ptr<CPSSManager> manager;
  show_host::MappingResolver previousResolver = nullptr;
  // Read during member initialisation, before the constructor body changes the setting, so that
  // the destructor can restore the user's value.
  bool previousBlack = GlobalSettings().GetBlackSlide();

  Show() {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    previousResolver = show_host::SetMappingResolver(&ResolveHalf);
    // The black end screen is off by default here; tests that need it switch it on before
    // StartShow.
    GlobalSettings().SetBlackSlide(false);
    base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{0}));
  }
  // The manager goes first, while its slides, window and timers still exist. Then the slides leave
  // the show state that MakeSlides gave them, and after that the global settings are restored.
  ~Show() override {
    manager.reset();
    for (CPNormalSlide* s : slides) s->ClearShowState(kWindow);
    show_host::SetMappingResolver(previousResolver);
    GlobalSettings().SetBlackSlide(previousBlack);
    base::SetRandom(nullptr);
  }

  /// n slides entering with the appear effect, slide i in ColourOf(i).
  void MakeSlides(int n) {
    // The document owns the slides. raw is taken before the move empties s, and the vector keeps
    // plain pointers that are valid as long as doc is.
    for (int i = 1; i <= n; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(6);
      auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
      doc->InsertSlide(std::move(s), -1);
      raw->SetBackground(SolidBackground(ColourOf(i)));
      // The appear effect has no duration, so a transition ends at its first tick and Settle's
      // default time is enough.
      raw->GetAnimationSettings().effect = 0;
      raw->SetShowState(kWindow);
      slides.push_back(raw);
    }
  }
  // Takes the slide number as the show counts it, from 1, while the vector counts from 0.
  CPAnimationSettings& Settings(int n) { return slides[static_cast<std::size_t>(n - 1)]->GetAnimationSettings(); }
  CPSlideShowSettings& ShowSettings() { return doc->Settings().ShowSettings(); }
  void SetLoop(bool on) { ShowSettings().SetFlag(CPSSManager::kLoop, on); }

  /// A started show (not yet on a slide).
  void StartShow(std::int32_t startIndex = -1) {
    // The new manager is built before the assignment destroys an old one. Tests that restart the
    // show therefore call manager.reset() first, so that two managers never share the provider.
    manager = std::make_unique<CPSSManager>(&provider, &doc->Slides(), &ShowSettings());
    ASSERT_EQ(manager->Start(startIndex), ss_result::kDone);
  }
  /// Lets a transition of the appear effect (or any short one) run to its end.
  void Settle(std::uint32_t ms = 2 * CPAnimManager::kDefaultFramePeriod) { clock.Advance(ms); }
  /// Next, then the transition played out.
  std::int32_t NextAndSettle(bool byClick = false) {
    // Returns what Next answered at the call, before the transition was played. Whether the move
    // arrived has to be checked through Index.
    const std::int32_t r = manager->Next(byClick);
    Settle();
    return r;
  }
  std::int32_t PreviousAndSettle() {
    const std::int32_t r = manager->Previous(false);
    Settle();
    return r;
  }
  // Samples the centre of one of the three images: 0 holds the previous slide, 1 the current one
  // and 2 the next.
  COLORREF ImageColour(int i) const { return manager->Image(i)->GetPixel(kW / 2, kH / 2); }
  /// What Paint shows now, in a fresh context.
  Surface Painted() {
    // The surface starts out blue, so an area that Paint leaves out shows as blue and cannot pass
    // for a black screen.
    Surface s(kW, kH);
    manager->Paint(s.dc.get());
    return s;
  }
  static long CountColour(const Surface& s, COLORREF c) {
    long n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += s.At(x, y) == c ? 1 : 0;
    return n;
  }
  /// Pixels of white text ink (grey levels of smoothed edges included).
  static long CountInk(const Surface& s) {
    long n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const COLORREF c = s.At(x, y);
        // Grey means three equal channels. The limit of 128 leaves out the black ground and the
        // darkest edge pixels of the letters.
        n += gfx::GetRValue(c) >= 128 && gfx::GetRValue(c) == gfx::GetGValue(c) && gfx::GetGValue(c) == gfx::GetBValue(c);
      }
    return n;
  }
};

// Before the first move the index is -1 and the screen is black, but the image of the first slide
// is ready, so the transition can begin at once. After the move the images have shifted by one:
// image 2 now holds slide 2.
TEST_F(Show, StartsOnTheStartScreenAndEntersTheFirstSlide) {
  MakeSlides(3);
  StartShow();
  EXPECT_EQ(manager->Index(), -1);
  EXPECT_TRUE(manager->IsRunning());
  EXPECT_EQ(manager->Start(-1), ss_result::kRefused);  // running
  EXPECT_EQ(provider.window.At(0, 0), kBlack);         // the start screen over the slide rectangle
  EXPECT_EQ(ImageColour(2), ColourOf(1));              // the next slide is rendered ahead
  EXPECT_EQ(ImageColour(1), kBlack);
  EXPECT_EQ(NextAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(manager->CurrentSlide(), slides[0]);
  EXPECT_EQ(provider.window.At(kW / 2, kH / 2), ColourOf(1));  // the final frame in the kept context
  EXPECT_EQ(Painted().At(5, 5), ColourOf(1));
  EXPECT_EQ(ImageColour(2), ColourOf(2));
}

// A start index of 2 is reported as the position before any move, and the next move then lands on
// 3. Index 0 has no slide before it and becomes -1, the start screen.
TEST_F(Show, StartIndexNamesTheSlideBeforeTheOneEntered) {
  MakeSlides(5);
  StartShow(2);  // position 2: the next move enters slide 4
  EXPECT_EQ(manager->Index(), 2);
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 3);
  manager.reset();
  StartShow(0);  // the first slide of the range: as from the beginning
  EXPECT_EQ(manager->Index(), -1);
}

// With the black slide setting on, the show has a text screen at both ends. The end screen is
// entered by a move of its own, with index -2, and can only be left backwards.
TEST_F(Show, MessageScreensAtTheStartAndTheEnd) {
  MakeSlides(2);
  GlobalSettings().SetBlackSlide(true);
  StartShow();
  const Surface start = Painted();
  EXPECT_EQ(start.At(0, 0), kBlack);
  EXPECT_GT(CountInk(start), 100);  // text 17347 in white on black
  // At least nine tenths of the 97200 pixels have to stay black, which rules out a text that
  // floods the screen.
  EXPECT_GT(CountColour(start, kBlack), kW * kH * 9 / 10);
  EXPECT_EQ(start.At(kW / 4, 5), kBlack);  // one line, centred vertically
  // The reference is drawn by the same function with the same text, so equal ink counts tie the
  // screen to its text without fixing the look of a font.
  Surface expected(kW, kH);
  CPSSManager::DrawMessageScreen(*expected.dc, {0, 0, kW, kH}, base::LoadStringOrEmpty(17347));
  EXPECT_EQ(CountInk(start), CountInk(expected));
  // The text is drawn in the context's own font, and the context's state comes back.
  Surface large(kW, kH);
  // A larger, bold font must give more than three times the ink, which shows that the context's
  // own font is used. The font and text colour read back afterwards show that drawing leaves no
  // trace in the context.
  const gfx::LogFont big = gfx::MakeFont(-30, gfx::FW_BOLD, false, false, false, u"Liberation Sans");
  large.dc->SelectFont(big);
  large.dc->SetTextColor(RGB(1, 2, 3));
  CPSSManager::DrawMessageScreen(*large.dc, {0, 0, kW, kH}, base::LoadStringOrEmpty(17347));
  EXPECT_GT(CountInk(large), 3 * CountInk(expected));
  EXPECT_EQ(large.dc->GetFont().height, -30);
  EXPECT_EQ(large.dc->GetTextColor(), RGB(1, 2, 3));

  NextAndSettle();
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 2);
  // Taken just before the move, so that the comparison below counts the repaint requests of this
  // step alone.
  const int before = provider.invalidations;
  EXPECT_EQ(NextAndSettle(), ss_result::kDone);  // onto the black end screen
  EXPECT_EQ(manager->Index(), -2);
  EXPECT_GT(provider.invalidations, before);
  EXPECT_EQ(provider.window.At(kW / 2, kH / 2), kBlack);  // the appear effect revealed black
  const Surface end = Painted();
  Surface endExpected(kW, kH);
  CPSSManager::DrawMessageScreen(*endExpected.dc, {0, 0, kW, kH}, base::LoadStringOrEmpty(17348));
  EXPECT_GT(CountInk(end), 100);
  EXPECT_EQ(CountInk(end), CountInk(endExpected));
  // Different ink counts show that the two screens do not carry the same text.
  EXPECT_NE(CountInk(end), CountInk(start));
  EXPECT_NE(base::LoadStringOrEmpty(17347), base::LoadStringOrEmpty(17348));
  EXPECT_EQ(manager->Next(false), ss_result::kNoFurther);
  EXPECT_EQ(PreviousAndSettle(), ss_result::kDone);  // back from the end screen to the last slide
  EXPECT_EQ(manager->Index(), 2);
}

/// A host that counts the requests for its renderer and lends none.
struct CountingHost final : IPDrawingOperationHost {
  int requests = 0;
  CPTextDraw* GetTextDraw() override {
    ++requests;
    return nullptr;
  }
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  std::int32_t GetTargetKind() override { return draw_target::kShow; }
};

// The slide images show the slides' text: a painting object without a host borrows the show's
// (with its own text renderer) for the drawing and is left without one; a host of the window's
// own is kept and used.
TEST_F(Show, SlidesDrawIntoTheImagesWithTheirText) {
  MakeSlides(2);
  // The mapping halves the points: 100 to 620 becomes 50 to 310 across, and 100 to 440 becomes 50
  // to 220 down, the ranges of the loops below.
  const CPRectF box{100, 100, 620, 440};  // slide points: pixels 50-310 x 50-220 of the image
  CPRef<CPSlideObject> o;
  slides[0]->CreateObjectWithBounds(o, 202, &box, 0);
  // The pointer is taken before UpdateObjectMap takes the object over and leaves o empty.
  CPSlideObject* text = o.get();
  ASSERT_TRUE(slides[0]->UpdateObjectMap(std::move(o), -1));
  ASSERT_TRUE(text->EnsureText());
  dynamic_cast<CPText*>(text->GetText())->AssignText(u"HHHH HHHH HHHH\rHHHH HHHH HHHH\rHHHH HHHH HHHH");
  StartShow();
  // Any pixel in the box that differs from the slide's background counts as text. Pixel (5, 5)
  // lies outside the box and must still have the plain colour.
  long ink = 0;
  for (int y = 50; y < 220; ++y)
    for (int x = 50; x < 310; ++x) ink += manager->Image(2)->GetPixel(x, y) != ColourOf(1) ? 1 : 0;
  EXPECT_GT(ink, 200) << "the text box's text is in the image";
  EXPECT_EQ(manager->Image(2)->GetPixel(5, 5), ColourOf(1));
  EXPECT_EQ(provider.painter->GetHost(), nullptr);

  manager.reset();
  CountingHost host;
  // The host is passed as the interface pointer, and the check below casts it the same way, so
  // both sides compare the same address.
  provider.painter->SetHost(static_cast<IPDrawingOperationHost*>(&host));
  StartShow();
  EXPECT_GT(host.requests, 0);
  EXPECT_EQ(provider.painter->GetHost(), static_cast<void*>(static_cast<IPDrawingOperationHost*>(&host)));
  manager.reset();
  // The host is a local object while the painter lives on in the fixture, so the painter has to
  // let go of it before the test returns.
  provider.painter->SetHost(nullptr);
}

// Without loop and without the black end screen the last slide is the end: Next refuses, the index
// stays, and the image for the next slide is black.
TEST_F(Show, LastSlideWithoutTheBlackScreenHasNoFurtherSlide) {
  MakeSlides(2);
  StartShow();
  NextAndSettle();
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 2);
  EXPECT_EQ(ImageColour(2), kBlack);  // no next slide: image 2 is black
  EXPECT_EQ(manager->Next(false), ss_result::kNoFurther);
  EXPECT_EQ(manager->Index(), 2);
}

// Hiding slide 4 makes slide 3 the last one for the loop. Going back from slide 1 must reach slide
// 3, and its image has to be rendered beforehand, or the transition would reveal a blank.
TEST_F(Show, LoopsInBothDirectionsAndRendersTheLastSlideAsPrevious) {
  MakeSlides(4);
  Settings(4).SetHidden(1);  // the last visible slide is 3
  SetLoop(true);
  StartShow();
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(manager->PreviousSlide(), slides[2]);
  EXPECT_EQ(ImageColour(0), ColourOf(3));  // not a blank
  EXPECT_EQ(PreviousAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), 3);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(3));
  EXPECT_EQ(NextAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(1));
}

// There is nothing to go back to from the start screen or from the first slide. The refused call
// must leave the index alone, so that the following moves still work.
TEST_F(Show, PreviousAtTheStartAndOnTheFirstSlideWithoutLoop) {
  MakeSlides(3);
  StartShow();
  EXPECT_EQ(manager->Previous(false), ss_result::kNoFurther);
  NextAndSettle();
  EXPECT_EQ(manager->Previous(false), ss_result::kNoFurther);
  EXPECT_EQ(manager->Index(), 1);
  NextAndSettle();
  EXPECT_EQ(PreviousAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(1));
  EXPECT_EQ(ImageColour(2), ColourOf(2));
}

// Slide 2 is passed over, and two moves lead from the start to slide 3. If all the slides in the
// range are hidden, skipping would leave an empty show, so they are shown after all.
TEST_F(Show, HiddenSlidesAreSkippedUnlessTheRangeHoldsOnlyHiddenOnes) {
  MakeSlides(4);
  Settings(2).SetHidden(1);
  StartShow();
  NextAndSettle();
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 3);
  EXPECT_FALSE(manager->ShowsHidden());
  manager.reset();

  for (int i = 1; i <= 4; ++i) Settings(i).SetHidden(1);
  StartShow();
  EXPECT_TRUE(manager->ShowsHidden());
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(NextAndSettle(), ss_result::kDone);
    EXPECT_EQ(manager->Index(), i);
  }
}

// The argument of Next and Previous says whether a click caused the move. The slide on screen
// decides whether it accepts clicks, in both directions; moves without a click are not affected.
TEST_F(Show, AClickOnASlideThatDoesNotAdvanceOnClickIsRefused) {
  MakeSlides(3);
  Settings(1).SetAdvanceOnClick(0);
  StartShow();
  NextAndSettle(true);  // the start screen takes the click
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(manager->Next(true), ss_result::kNotOnClick);
  EXPECT_EQ(manager->Previous(true), ss_result::kNotOnClick);
  EXPECT_FALSE(manager->IsTransitionRunning());
  EXPECT_EQ(NextAndSettle(false), ss_result::kDone);  // the keyboard moves on
  EXPECT_EQ(manager->Index(), 2);
}

// Pressing Next during a transition has two meanings. In a forward move it jumps to the end of the
// transition and the new slide stays; in a backward move it drops the transition and the show
// remains where it was.
TEST_F(Show, NextDuringATransitionCompletesAForwardMoveAndCancelsABackwardOne) {
  MakeSlides(3);
  Settings(1).effect = 28;  // wipe from the left, slow
  Settings(1).speed = 0;
  Settings(2).effect = 28;
  Settings(2).speed = 0;
  StartShow();
  NextAndSettle(); // wait: slide 1 enters with its wipe
  // Speed 0 lasts 1400 ms, so the 32 ms of NextAndSettle are not enough; another 1500 ms let the
  // wipe finish.
  Settle(1500);
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(manager->Next(false), ss_result::kDone);
  clock.Advance(100);
  EXPECT_TRUE(manager->IsTransitionRunning());
  EXPECT_EQ(manager->Next(false), ss_result::kDone);  // completes the move at once
  EXPECT_FALSE(manager->IsTransitionRunning());
  EXPECT_EQ(manager->Index(), 2);

  EXPECT_EQ(manager->Previous(false), ss_result::kDone);  // plays slide 1's own wipe forwards
  EXPECT_EQ(manager->Direction(), -1);
  clock.Advance(100);
  EXPECT_TRUE(manager->IsTransitionRunning());
  // About 100 of 1400 ms have passed, which puts a forward wipe near 0.07. A reversed one would
  // stand above 0.9, so the limit of 0.2 tells them apart.
  const float p = manager->BackwardEffect()->GetProgress();
  EXPECT_GT(p, 0.0f);
  EXPECT_LT(p, 0.2f);  // forwards, not reversed
  EXPECT_EQ(manager->Next(false), ss_result::kDone);  // cancels it
  EXPECT_FALSE(manager->IsTransitionRunning());
  EXPECT_EQ(manager->Index(), 2);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(2));
}

// A second Previous hurries the backward move to its end, as Next does for a forward one, and does
// not ask for a step further back.
TEST_F(Show, PreviousDuringABackwardTransitionCompletesIt) {
  MakeSlides(3);
  Settings(1).effect = 26;
  Settings(1).speed = 0;
  StartShow();
  NextAndSettle();
  Settle(1500);
  NextAndSettle();
  EXPECT_EQ(manager->Previous(false), ss_result::kDone);
  clock.Advance(100);
  EXPECT_EQ(manager->Previous(false), ss_result::kDone);
  EXPECT_EQ(manager->Index(), 1);
}

// A jump to number in a show with at most one hidden slide, and the slide on which it must end.
struct JumpCase {
  std::int32_t number;
  std::int32_t hidden;  // a hidden slide number, 0 for none
  std::int32_t ends;
};

class Jumps : public Show, public ::testing::WithParamInterface<JumpCase> {};

// Numbers below 1 lead to the first slide and numbers above 12 to the last, also at the limits of
// the integer type. A hidden target is replaced by the next visible one: 5 ends on 6.
TEST_P(Jumps, ClampToTheCollectionAndSkipHiddenSlides) {
  const JumpCase c = GetParam();
  MakeSlides(12);
  if (c.hidden) Settings(c.hidden).SetHidden(1);
  StartShow();
  NextAndSettle();
  EXPECT_EQ(manager->GotoSlide(c.number), ss_result::kDone);
  // 0 marks a jump, as opposed to -1 for a backward move.
  EXPECT_EQ(manager->Direction(), 0);
  Settle();
  EXPECT_EQ(manager->Index(), c.ends);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(c.ends));
  EXPECT_FALSE(manager->IsTransitionRunning());
}

INSTANTIATE_TEST_SUITE_P(Show, Jumps,
                         ::testing::Values(JumpCase{0, 0, 1}, JumpCase{1000, 0, 12}, JumpCase{5, 5, 6},
                                           JumpCase{7, 0, 7}, JumpCase{-40, 0, 1}, JumpCase{INT32_MIN, 0, 1},
                                           JumpCase{INT32_MAX, 0, 12}));

// A jump prepares the images for its target before it plays. Cancelling has to undo this: the
// current slide stays 2, image 2 is slide 3 again, and the next move goes there and not to the old
// target.
TEST_F(Show, ACancelledJumpStaysOnTheSlideShown) {
  MakeSlides(6);
  Settings(5).effect = 26;
  Settings(5).speed = 0;
  StartShow();
  NextAndSettle();
  NextAndSettle();
  ASSERT_EQ(manager->GotoSlide(5), ss_result::kDone);
  clock.Advance(100);
  ASSERT_TRUE(manager->IsTransitionRunning());
  EXPECT_EQ(manager->Next(false), ss_result::kDone);  // cancels the jump
  EXPECT_EQ(manager->Index(), 2);
  EXPECT_EQ(manager->CurrentSlide(), slides[1]);
  EXPECT_EQ(Painted().At(5, 5), ColourOf(2));
  EXPECT_EQ(ImageColour(2), ColourOf(3));
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 3);
}

// The slow wipe into slide 2 is still in its first moments when the jump is asked for. Unlike Next
// and Previous, a jump does not cut a running transition short; it is turned down.
TEST_F(Show, JumpDuringATransitionIsRefused) {
  MakeSlides(3);
  Settings(2).effect = 26;
  Settings(2).speed = 0;
  StartShow();
  NextAndSettle();
  manager->Next(false);
  EXPECT_EQ(manager->GotoSlide(3), ss_result::kRefused);
}

// The advance time is in seconds and counts from the end of the transition. 0 arms nothing, and
// without the kUseTimings flag a stored time is ignored as well.
TEST_F(Show, TimedAdvanceArmsOnlyWithTimingsAndAtLeastOneSecond) {
  MakeSlides(3);
  Settings(1).SetAdvanceTime(0);
  Settings(2).SetAdvanceTime(3);
  StartShow();
  NextAndSettle();
  EXPECT_FALSE(manager->IsAdvanceArmed());  // 0 seconds
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 2);
  ASSERT_TRUE(manager->IsAdvanceArmed());
  // The transition ended at the first tick (16 ms); the remaining 16 ms of Settle count.
  clock.Advance(3000 - CPAnimManager::kDefaultFramePeriod - 1);
  EXPECT_FALSE(manager->IsTransitionRunning());
  clock.Advance(1);
  EXPECT_TRUE(manager->IsTransitionRunning());
  Settle();
  EXPECT_EQ(manager->Index(), 3);

  manager.reset();
  ShowSettings().SetFlag(CPSSManager::kUseTimings, false);
  StartShow();
  NextAndSettle();
  NextAndSettle();
  EXPECT_EQ(manager->Index(), 2);
  EXPECT_FALSE(manager->IsAdvanceArmed());
  clock.Advance(10000);
  EXPECT_EQ(manager->Index(), 2);
}

// 1200 of 5000 ms run before the pause, which leaves 3800. The 20 seconds spent paused must not
// count, so after Resume the move starts at 3800 ms and not at 3799.
TEST_F(Show, PauseKeepsTheRemainingTimeAndResumeArmsIt) {
  MakeSlides(3);
  Settings(1).SetAdvanceTime(5);
  StartShow();
  manager->Next(false);
  clock.Advance(CPAnimManager::kDefaultFramePeriod);  // the transition ends here
  ASSERT_EQ(manager->Index(), 1);
  clock.Advance(1200);
  EXPECT_EQ(manager->Pause(), ss_result::kDone);
  // Pausing twice is accepted and must not change the remaining time, while a second Resume below
  // is refused because nothing is paused any more.
  EXPECT_EQ(manager->Pause(), ss_result::kDone);
  EXPECT_TRUE(manager->IsPaused());
  clock.Advance(20000);
  EXPECT_EQ(manager->Index(), 1);
  EXPECT_EQ(manager->Resume(), ss_result::kDone);
  EXPECT_EQ(manager->Resume(), ss_result::kRefused);
  clock.Advance(3799);
  EXPECT_FALSE(manager->IsTransitionRunning());
  clock.Advance(1);
  EXPECT_TRUE(manager->IsTransitionRunning());
  Settle();
  EXPECT_EQ(manager->Index(), 2);

  // No advance time on slide 2: pausing and resuming arms nothing after the earlier timed pause.
  EXPECT_EQ(manager->Pause(), ss_result::kDone);
  EXPECT_EQ(manager->Resume(), ss_result::kDone);
  EXPECT_FALSE(manager->IsAdvanceArmed());
}

// Goes through the states in which a call is refused: a show that was never started, a transition
// in progress, and one that has been stopped. Resume also needs a pause before it.
TEST_F(Show, PauseDuringATransitionAndResumeWithoutPause) {
  MakeSlides(2);
  Settings(1).effect = 28;
  Settings(1).speed = 0;
  CPSSManager idle(&provider, &doc->Slides(), &ShowSettings());
  EXPECT_EQ(idle.Pause(), ss_result::kRefused);  // not running
  EXPECT_EQ(idle.Next(false), ss_result::kRefused);
  StartShow();
  EXPECT_EQ(manager->Resume(), ss_result::kRefused);
  manager->Next(false);
  EXPECT_EQ(manager->Pause(), ss_result::kRefused);
  Settle(1500);
  EXPECT_EQ(manager->Pause(), ss_result::kDone);
  EXPECT_EQ(manager->Start(-1), ss_result::kDone);  // Start on a paused show resumes it
  EXPECT_FALSE(manager->IsPaused());
  EXPECT_EQ(manager->Stop(), ss_result::kDone);
  EXPECT_FALSE(manager->IsRunning());
  EXPECT_EQ(manager->Next(false), ss_result::kRefused);
}

/// A clock that can move on without delivering the timers that fall due (a late timer).
struct LateTimers final : base::ITimerService {
  base::ManualTimerService inner{1000};
  std::uint32_t skew = 0;
  std::uint32_t TickCount() override { return inner.TickCount() + skew; }
  base::TimerId Start(std::uint32_t ms, bool periodic, std::function<void(base::TimerId)> cb) override {
    return inner.Start(ms, periodic, std::move(cb));
  }
  void Kill(base::TimerId id) override { inner.Kill(id); }
};

TEST_F(Show, PausingAfterTheTimeRanOutAdvancesAtOnceOnResume) {
  auto owned = std::make_unique<LateTimers>();
  LateTimers* timers = owned.get();
  // Replaces the service that the fixture's clock installed. From here on the time moves through
  // timers->inner; clock and Settle would drive the old service and must not be used.
  base::SetTimers(std::move(owned));
  MakeSlides(2);
  Settings(1).SetAdvanceTime(2);
  StartShow();
  manager->Next(false);
  timers->inner.Advance(CPAnimManager::kDefaultFramePeriod);
  ASSERT_EQ(manager->Index(), 1);
  ASSERT_TRUE(manager->IsAdvanceArmed());
  // The slide's time is 2000 ms and the clock now reads 5000 ms later, so the remaining time is
  // below zero when Pause works it out. Resume must take that as due at once and not as no timing:
  // one millisecond later the transition runs.
  timers->skew = 5000;  // the clock is past the advance time, the timer not yet delivered
  EXPECT_EQ(manager->Pause(), ss_result::kDone);
  EXPECT_EQ(manager->Resume(), ss_result::kDone);
  timers->inner.Advance(1);
  EXPECT_TRUE(manager->IsTransitionRunning());
  manager.reset();
}

// Such numbers can stand in a document, and the factory returns null for them. The manager must
// still have an effect ready for each slide, because without one the move could not take place.
TEST_F(Show, EffectNumbersThatNameNoEffectEnterTheirSlides) {
  MakeSlides(3);
  Settings(1).effect = 31;
  Settings(2).effect = -5;
  Settings(3).effect = 12345;
  Settings(3).speed = -7;
  StartShow();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_NE(manager->ForwardEffect(), nullptr);
    EXPECT_EQ(NextAndSettle(), ss_result::kDone);
    EXPECT_EQ(manager->Index(), i);
    EXPECT_EQ(Painted().At(5, 5), ColourOf(i));
  }
}

// The first scripted pick, 32767, is the rare one that gives effect 29, so the wipe found here
// must have come from the generator.
TEST_F(Show, RandomEffectPicksAnewEachTime) {
  MakeSlides(2);
  Settings(2).effect = 30;
  base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{32767, 0}));
  StartShow();
  NextAndSettle();
  EXPECT_NE(dynamic_cast<CVLAnimWipe*>(manager->ForwardEffect()), nullptr);  // 29, wipe up
  manager->GotoSlide(1);
  EXPECT_NE(dynamic_cast<CVLAnimAppear*>(manager->ForwardEffect()), nullptr);  // 0
}

// A range from 20 to 25 over 10 slides holds nothing to show. Loop would send the search back to
// the start of the range again and again, so the show must go straight to its end, -2.
TEST_F(Show, ARangeBeyondTheSlidesEndsTheShowWithLoopOn) {
  MakeSlides(10);
  SetLoop(true);
  ShowSettings().SetRange(20, 25);
  StartShow();
  EXPECT_EQ(manager->NextSlide(), nullptr);
  EXPECT_EQ(NextAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), -2);
  EXPECT_EQ(manager->Next(false), ss_result::kNoFurther);
}

// The ranges are reversed, negative, as wide as 16 bits allow, zero and a single slide, each with
// and without loop. Few values are checked here: getting through the moves is the result that
// counts.
TEST_F(Show, HostileRangesAndAdvanceTimesNeitherCrashNorHang) {
  MakeSlides(4);
  struct Range {
    std::int32_t first, last;
  };
  for (Range r : {Range{3, 2}, Range{-5, -1}, Range{-32768, 32767}, Range{0, 0}, Range{4, 4}}) {
    for (bool loop : {false, true}) {
      SetLoop(loop);
      ShowSettings().SetRange(r.first, r.last);
      StartShow();
      for (int i = 0; i < 6; ++i) {
        NextAndSettle();
        PreviousAndSettle();
        NextAndSettle();
      }
      manager->GotoSlide(3);
      Settle();
      manager.reset();
    }
  }
  ShowSettings().SetAllSlides();
  SetLoop(false);
  // This many seconds do not fit into 32 bits as milliseconds. A wrapped product could fire early,
  // so slide 1 must still be there after 1000 seconds.
  Settings(1).SetAdvanceTime(0x7FFFFFFF);  // beyond what the timer takes: the longest it takes
  // The flag and the stored time are set separately, which allows a timed slide with a negative
  // time.
  Settings(2).SetFlags(CPAnimationSettings::kAdvanceOnTime | CPAnimationSettings::kAdvanceOnClick);
  Settings(2).SetStoredAdvanceTime(-20);
  StartShow();
  NextAndSettle();
  EXPECT_TRUE(manager->IsAdvanceArmed());
  clock.Advance(1000000);
  EXPECT_EQ(manager->Index(), 1);
  manager->Next(false);
  Settle();
  EXPECT_EQ(manager->Index(), 2);
  EXPECT_FALSE(manager->IsAdvanceArmed());  // a negative time arms nothing
}

// The manager is itself the picture source of its effects. Its size is that of the incoming slide,
// or of the slide rectangle when no slide follows.
TEST_F(Show, PictureSourceSizesFromTheIncomingSlideOrTheSlideRectangle) {
  MakeSlides(1);
  manager = std::make_unique<CPSSManager>(&provider, &doc->Slides(), &ShowSettings());
  manager->Start(-1);
  EXPECT_EQ(manager->NextSlide(), slides[0]);
  EXPECT_EQ(manager->GetWidth(), kW);  // the slide's own size on the show device
  // Without the show state the slide has no device to measure on and the size falls to 0. The
  // state is set again below, before the show moves on.
  slides[0]->ClearShowState(kWindow);
  EXPECT_EQ(manager->GetWidth(), 0);  // a slide that is not shown has no size
  EXPECT_EQ(manager->SlideShowObject()->GetHeight(), 0);
  slides[0]->SetShowState(kWindow);
  NextAndSettle();
  EXPECT_EQ(manager->NextSlide(), nullptr);
  EXPECT_EQ(manager->GetWidth(), kW);  // no incoming slide: the slide rectangle
  EXPECT_EQ(manager->GetHeight(), kH);
}

// With no slides at all, the first move leads to the end, and a jump is accepted without a target
// to reach.
TEST_F(Show, AnEmptyDocumentAndAnEmptySlideRectangle) {
  StartShow();
  EXPECT_EQ(NextAndSettle(), ss_result::kDone);
  EXPECT_EQ(manager->Index(), -2);
  EXPECT_EQ(manager->GotoSlide(5), ss_result::kDone);
  Settle();
  manager.reset();

  // A window that has neither a context nor a painting object, and whose slide rectangle is empty.
  // Navigation must not depend on any of them: the index still moves on to 1.
  struct Empty final : IPSSWndProvider {
    gfx::Dc* GetDC() override { return nullptr; }
    IDrawingsDrawContext* GetDrawingObject() override { return nullptr; }
    void Invalidate(const base::Rect*) override {}
    void GetSlideRect(base::Rect& out) override { out = {}; }
    void SendDraw(CPSlide*, IDrawingsDrawContext*) override {}
  } empty;
  MakeSlides(2);
  // Declared after empty, and therefore destroyed before the provider it points to.
  CPSSManager m(&empty, &doc->Slides(), &ShowSettings());
  EXPECT_EQ(m.Start(-1), ss_result::kDone);
  EXPECT_EQ(m.Next(false), ss_result::kDone);
  Settle();
  EXPECT_EQ(m.Index(), 1);
  Surface s(10, 10);
  m.Paint(s.dc.get());
}

// A wipe from the left reaches the right edge last, so the slide's colour at kW - 1 proves that
// Stop drew the final frame and not just the current one. Neither the frame tick nor the advance
// timer may outlive the manager.
TEST_F(Show, StoppingMidTransitionDrawsTheFinalFrameAndKillsTheTimers) {
  MakeSlides(2);
  Settings(1).effect = 28;
  Settings(1).SetAdvanceTime(1);
  StartShow();
  manager->Next(false);
  clock.Advance(100);
  EXPECT_EQ(manager->Stop(), ss_result::kDone);
  EXPECT_EQ(provider.window.At(kW - 1, kH / 2), ColourOf(1));
  manager.reset();
  EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
}

// Mixes random calls with random waits and checks the state after each. Both generators have fixed
// seeds, so a failing step number can be reproduced.
TEST_F(Show, RapidNavigationDuringTransitionsAndClosingMidTransition) {
  MakeSlides(6);
  const std::int32_t effects[] = {26, 15, 22, 3, 30, 17};
  for (int i = 1; i <= 6; ++i) {
    // The settings cover all three speeds, and the odd slides advance by themselves after 1
    // second, so timed moves fall in between the random ones.
    Settings(i).effect = effects[i - 1];
    Settings(i).speed = i % 3;
    Settings(i).SetAdvanceTime(i % 2);
  }
  Settings(3).SetHidden(1);
  base::SetRandom(base::MakeRandom(7u));
  std::mt19937 rng(3);
  for (bool loop : {false, true}) {
    SetLoop(loop);
    GlobalSettings().SetBlackSlide(loop);
    StartShow();
    for (int step = 0; step < 400; ++step) {
      switch (rng() % 6) {
        // Next has two of the six cases, so that the show tends to move forward and gets to its
        // end as well.
        case 0: case 1: manager->Next(rng() % 2 == 0); break;
        case 2: manager->Previous(rng() % 2 == 0); break;
        // Gives -1 to 7, one more than the slides on the upper side and two on the lower, to
        // include jumps that must be clamped.
        case 3: manager->GotoSlide(static_cast<std::int32_t>(rng() % 9) - 1); break;
        case 4: manager->Pause(); break;
        default: manager->Resume(); break;
      }
      // Up to 299 ms is shorter than the slower transitions, so many of the calls arrive while one
      // is running.
      clock.Advance(rng() % 300);
      const std::int32_t index = manager->Index();
      if (manager->IsTransitionRunning()) continue;  // a jump holds the number before its target
      ASSERT_TRUE(index == -1 || index == -2 || (index >= 1 && index <= 6)) << index;
      // Index and current slide are kept apart in the manager's answers, and at rest both must
      // name the same slide; -1 and -2 have none to compare.
      if (index >= 1) {
        EXPECT_EQ(manager->CurrentSlide(), slides[static_cast<std::size_t>(index - 1)]) << step;
      }
    }
    // Tries to start one more transition, so that the manager may be destroyed in the middle of
    // it. No timer may be left that could call back into it.
    manager->Next(false);
    manager.reset();  // closing, possibly mid-transition
    EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
  }
}

}  // namespace
