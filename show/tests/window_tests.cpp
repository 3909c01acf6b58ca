// The show window offscreen on the manual clock: fitting the slide, the black bands, keys, mouse
// buttons, the wheel, the context menu, pointer modes, blank screens, the end of the show and its
// order, and the document's start and end of a show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "app/CommandHandlers.h"
#include "app/CPSSHelpDlg.h"
#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPAppServices.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPShowHost.h"
#include "platform/base/Resources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "show/CPSSManager.h"
#include "show/CPSlideShowWnd.h"
#include "show/tests/ShowTestSupport.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

using namespace showtest;
using gfx::COLORREF;
using gfx::RGB;

// Gives each slide its own colour, so that one pixel tells which slide is on the screen: slide 1
// is (10, 190, 105), slide 2 is (20, 180, 110). Green falls to 0 at n = 20 and would go negative
// beyond it; the largest deck MakeSlides builds here has 14 slides.
COLORREF ColourOf(int n) { return RGB(10 * n, 200 - 10 * n, 100 + 5 * n); }  // slide n (1-based)
QColor Q(COLORREF c) { return QColor(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)); }

// Returns the new set as a raw pointer, which MakeSlides hands straight to SetBackground. Key 385
// carries the colour; a COLORREF built by RGB uses only the low 24 bits, so the cast to a signed
// value keeps it positive.
IAttributeSet* SolidBackground(COLORREF c) {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

/// The window with the context menu and the help dialog scripted.
class TestWnd : public CPSlideShowWnd {
public:
  // One list for each TrackMenu call, so the size counts the menus shown and back() is the latest
  // one.
  std::vector<std::vector<MenuEntry>> menus;
  // The command the next menus return; 0 stands for a menu dismissed without a choice. It stays
  // set until a test changes it, so every later menu picks the same entry.
  std::uint32_t choice = 0;
  int helps = 0;
  bool endedWhileMenu = false;

protected:
  // Answers at once instead of waiting for a user, and keeps a copy of the entries, so a test can
  // inspect captions and check marks after the menu has closed.
  std::uint32_t TrackMenu(const std::vector<MenuEntry>& entries, const QPoint&) override {
    menus.push_back(entries);
    return choice;
  }
  void RunHelp() override { ++helps; }
};

/// The shell's side the document asks at the end of a show.
struct Services final : IPAppServices {
  bool showOnly = false;
  // The exit codes passed to PostQuit. They are only recorded, so a quit does not end the test
  // program.
  std::vector<int> quits;
  int GetDocFormatFromPath(const std::filesystem::path& p) override { return app_services::StandardDocFormat(p); }
  bool DoPromptFileName(std::filesystem::path&, std::uint32_t, std::uint32_t, bool, int&) override { return false; }
  bool IsShowOnly() override { return showOnly; }
  void EndLogo() override {}
  void PostQuit(int code) override { quits.push_back(code); }
};

// Members are built in the order written and destroyed in reverse, so the clock exists before the
// document and the window and outlives both. The global settings are read by member initialisers,
// before the constructor body changes them.
struct Window : ::testing::Test {
  DrawingClasses classes;
  ManualClock clock;
  // The document makes its command handlers when it is made: they are registered first.
  bool handlers = (vl::RegisterCommandHandlers(), true);
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // Raw pointers to the slides inserted into the document, in show order. The index starts at 0
  // while the show counts from 1: slides[2] is slide 3.
  std::vector<CPNormalSlide*> slides;
  std::unique_ptr<TestWnd> wnd;
  bool previousBlack = GlobalSettings().GetBlackSlide();
  bool previousPopup = GlobalSettings().GetPopupMenu();
  Services services;
  IPAppServices* previousServices = nullptr;

  Window() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    // The tests of the show's end expect a black end screen after the last slide, so the setting
    // is fixed here instead of being inherited from earlier code.
    GlobalSettings().SetBlackSlide(true);
    // A fixed sequence instead of real random numbers keeps each run the same.
    base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{0}));
    previousServices = app_services::Install(&services);
  }
  // The window goes first, while the document, the clock and the installed services still exist.
  // The global state is then put back, so that the next test does not inherit this one's settings,
  // random source or services.
  ~Window() override {
    wnd.reset();
    GlobalSettings().SetBlackSlide(previousBlack);
    GlobalSettings().SetPopupMenu(previousPopup);
    base::SetRandom(nullptr);
    app_services::Install(previousServices);
  }
  // Inserts n slides, where slide i has ColourOf(i) and the given effect. Colours start again from
  // 1 on each call, so the colour checks hold only for a test that calls this once.
  void MakeSlides(int n, std::int32_t effect = 0) {
    for (int i = 1; i <= n; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(6);
      // Taken before the move below, because the reference must not be used once InsertSlide has
      // received it.
      auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
      doc->InsertSlide(std::move(s), -1);
      raw->SetBackground(SolidBackground(ColourOf(i)));
      raw->GetAnimationSettings().effect = effect;
      slides.push_back(raw);
    }
  }
  // The manual clock stands still until it is advanced, so work driven by timers happens only in
  // here. The default of two frame periods is enough for a change without a transition; tests with
  // transitions pass a longer time.
  void Settle(std::uint32_t ms = 2 * CPAnimManager::kDefaultFramePeriod) { clock.Advance(ms); }
  /// A show over a client area of the size, settled on its first slide.
  void Open(int w = 400, int h = 300, bool fromCurrent = false) {
    // Replaces the window of an earlier Open, which is deleted here; a test may therefore open
    // several shows in turn.
    wnd = std::make_unique<TestWnd>();
    ASSERT_TRUE(wnd->CreateOn(doc.get(), fromCurrent, QRect(0, 0, w, h)));
    Settle();
  }
  // Valid only while the show runs: once it has ended, Manager() is null and this would
  // dereference it.
  CPSSManager& M() { return *wnd->Manager(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(wnd.get(), key, mods); }
  void Click(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(wnd.get(), button, {}, QPoint(50, 50)); }
  // Sends a vertical turn with no pixel distance; 120 is one notch of an ordinary wheel. A
  // negative delta moves the show forwards.
  void Wheel(int delta) {
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(wnd.get(), &e);
  }
  // Sent apart from any button event. A test that imitates a whole right click sends
  // Click(Qt::RightButton) first and this after it.
  void ContextMenu() {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50), QPoint(50, 50));
    QApplication::sendEvent(wnd.get(), &e);
  }
  // Converted to a format without alpha, so that pixels compare equal to opaque colours.
  QImage Picture() { return wnd->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// ---- fitting ----------------------------------------------------------------------------------------

TEST_F(Window, FitsTheSlideWithBlackBands) {
  MakeSlides(2);
  Open(1440, 1200);
  // The slide is 720 x 540. The width allows a scale of 1440 / 720 = 2, the height 1200 / 540 =
  // 2.22, and the smaller one wins. The picture is 1080 high, which leaves (1200 - 1080) / 2 = 60
  // pixels above and below.
  EXPECT_EQ(wnd->SlideOrigin(), (base::Point{0, 60}));
  base::Rect r;
  wnd->GetSlideRect(r);
  // The rectangle is relative to the slide's origin: it starts at 0 although the slide starts at
  // row 60 of the window.
  EXPECT_EQ(r, (base::Rect{0, 0, 1440, 1080}));
  CPPointF p;
  // Scale first, then the origin: y = 540 * 2 + 60 = 1140. The way back subtracts first: (1140 -
  // 60) / 2 = 540.
  wnd->SlideToDevice({720, 540}, p);
  EXPECT_FLOAT_EQ(p.x, 1440);
  EXPECT_FLOAT_EQ(p.y, 1140);
  wnd->SlideToDevice({0, 0}, p);
  EXPECT_FLOAT_EQ(p.y, 60);
  wnd->DeviceToSlide({1440, 1140}, p);
  EXPECT_FLOAT_EQ(p.x, 720);
  EXPECT_FLOAT_EQ(p.y, 540);
  EXPECT_FLOAT_EQ(wnd->GetScale(), 2.0f);
  EXPECT_EQ(wnd->GetTargetKind(), draw_target::kShow);
  EXPECT_EQ(wnd->GetCoordsMapping(), static_cast<IPCoordsMapping*>(wnd.get()));
  EXPECT_NE(wnd->GetTextDraw(), nullptr);
  // Shown slides measure themselves on the show's device.
  EXPECT_EQ(show_host::GetMapping(wnd.get()), static_cast<IPCoordsMapping*>(wnd.get()));

  ASSERT_EQ(M().Index(), 1);
  const QImage image = Picture();
  ASSERT_EQ(image.size(), QSize(1440, 1200));
  // Rows 59 and 1140 are the band rows that touch the slide; the loop after this one checks 60 and
  // 1139, the slide's own first and last rows. An error of one pixel in the fitting shows up here.
  for (int y : {0, 30, 59, 1140, 1170, 1199})
    for (int x : {0, 720, 1439}) EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
  for (int y : {60, 600, 1139}) EXPECT_EQ(image.pixelColor(720, y), Q(ColourOf(1))) << y;
}

TEST_F(Window, ASlideWithoutSizeShowsBlack) {
  MakeSlides(2);
  // Sizes from files: none, a negative one, one too thin to show a row of pixels.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 540}, {720, 0}, {720, -5}, {0x7FFFFFFF, 1}};
  // The last size scales by 640 / 2147483647, about 0.0000003, so its height of 1 comes to less
  // than one row.
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    doc->Settings().PageSetup().SetWidth(w);
    doc->Settings().PageSetup().SetHeight(h);
    // The sizes are set before the window is made, so each round fits its slide from the start.
    Open(640, 480);
    base::Rect r;
    wnd->GetSlideRect(r);
    EXPECT_TRUE(r.Width() <= 0 || r.Height() <= 0);
    const QImage image = Picture();
    for (int y : {0, 240, 479})
      for (int x : {0, 320, 639}) EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black));
    // No index is checked: moving on and ending must simply work when there is no slide area to
    // draw into.
    Key(Qt::Key_Right);
    Settle();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(wnd->IsRunning());
  }
}

// ---- keys -------------------------------------------------------------------------------------------

TEST_F(Window, TypedNumbersAndEnter) {
  MakeSlides(14);
  Open();
  // Digits build up a decimal number, 1 and then 2 giving 12. Enter jumps to that slide and sets
  // the number back to 0, so the next entry starts afresh.
  Key(Qt::Key_1);
  Key(Qt::Key_2);
  Key(Qt::Key_Return);
  Settle();
  EXPECT_EQ(M().Index(), 12);
  EXPECT_EQ(wnd->TypedNumber(), 0);

  Key(Qt::Key_1);
  Key(Qt::Key_X);  // a key of no command keeps the number
  Key(Qt::Key_3);
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  Settle();
  EXPECT_EQ(M().Index(), 13);

  Key(Qt::Key_Return);  // alone: the next slide
  Settle();
  EXPECT_EQ(M().Index(), 14);

  // With the end screen switched on, a number past the end must still stop at the last slide and
  // not go on to the end screen.
  GlobalSettings().SetBlackSlide(true);
  // Twelve nines are more than a 32-bit integer holds, so the typed number has to stop at its
  // limit instead of overflowing.
  for (int i = 0; i < 12; ++i) Key(Qt::Key_9);
  EXPECT_EQ(wnd->TypedNumber(), CPSlideShowWnd::kMaxTypedNumber);
  Key(Qt::Key_Return);
  Settle();
  EXPECT_EQ(M().Index(), 14) << "a number past the end goes to the last slide";

  Key(Qt::Key_Home);  // keys the table does not hold change nothing
  Key(Qt::Key_1);
  Key(Qt::Key_Return);
  Settle();
  EXPECT_EQ(M().Index(), 1);
}

TEST_F(Window, TheKeysOfTheTable) {
  MakeSlides(5);
  Open();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::int32_t index;
  };
  // Each expected index builds on the step before, starting from slide 1. The path stays within
  // slides 1 to 5, so no step runs into either end of the show, and the steps cannot be reordered
  // freely.
  const Step steps[] = {{Qt::Key_Right, {}, 2}, {Qt::Key_Down, {}, 3},     {Qt::Key_Left, {}, 2},
                        {Qt::Key_Space, {}, 3}, {Qt::Key_PageDown, {}, 4}, {Qt::Key_Backspace, {}, 3},
                        {Qt::Key_N, {}, 4},     {Qt::Key_P, {}, 3},        {Qt::Key_PageUp, {}, 2},
                        {Qt::Key_Up, {}, 1}};
  for (const Step& s : steps) {
    Key(s.key, s.mods);
    Settle();
    EXPECT_EQ(M().Index(), s.index) << QTest::toString(s.key);
  }
  // A blank screen pauses the show, and either key of a pair ends what the other began: B and the
  // full stop for black, the comma and W for white.
  Key(Qt::Key_B);
  EXPECT_TRUE(wnd->IsBlank());
  EXPECT_EQ(wnd->BlankColor(), RGB(0, 0, 0));
  EXPECT_TRUE(M().IsPaused());
  Key(Qt::Key_Period);
  EXPECT_FALSE(wnd->IsBlank());
  EXPECT_FALSE(M().IsPaused());
  Key(Qt::Key_Comma);
  EXPECT_EQ(wnd->BlankColor(), RGB(255, 255, 255));
  Key(Qt::Key_W);
  EXPECT_FALSE(wnd->IsBlank());

  // With Control held, P selects the pen; without it, as in the steps above, P goes back one
  // slide.
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModePen);
  EXPECT_EQ(wnd->CursorId(), CPSlideShowWnd::kPenCursor);
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeArrow);
  EXPECT_EQ(wnd->CursorId(), CPSlideShowWnd::kArrowCursor);
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeHidden);
  EXPECT_EQ(wnd->cursor().shape(), Qt::BlankCursor) << "the hidden pointer shows no cursor";
  wnd->OnCommand(CPSlideShowWnd::ID_SS_TOGGLE_POINTER);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeArrow);
  wnd->OnCommand(CPSlideShowWnd::ID_SS_TOGGLE_POINTER);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeHidden);
  wnd->OnCommand(CPSlideShowWnd::ID_SS_ARROW);
  Key(Qt::Key_S);
  EXPECT_TRUE(wnd->IsPausedByUser());
  EXPECT_TRUE(M().IsPaused());
  Key(Qt::Key_S);
  EXPECT_FALSE(wnd->IsPausedByUser());
  Key(Qt::Key_F1);
  EXPECT_EQ(wnd->helps, 1);
  EXPECT_TRUE(wnd->IsRunning());
  // One Esc is enough because the arrow is active. In pen mode the first Esc would only leave the
  // pen.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(wnd->IsRunning());
  EXPECT_FALSE(wnd->isVisible());
}

// ---- mouse ------------------------------------------------------------------------------------------

TEST_F(Window, ClicksPauseAndTheWheel) {
  MakeSlides(5);
  Open();
  Click();
  Settle();
  EXPECT_EQ(M().Index(), 2);
  // Sets two states, the user's pause and the manager's. The click has to clear both, and it is
  // used up by doing so.
  wnd->OnCommand(CPSlideShowWnd::ID_SS_PAUSE);
  ASSERT_TRUE(M().IsPaused());
  Click();  // resumes without moving
  Settle();
  EXPECT_EQ(M().Index(), 2);
  EXPECT_FALSE(M().IsPaused());
  EXPECT_FALSE(wnd->IsPausedByUser());

  Wheel(-120);  // towards the user: forwards
  Settle();
  EXPECT_EQ(M().Index(), 3);
  Wheel(120);
  Settle();
  EXPECT_EQ(M().Index(), 2);

  // The right button with "PopupMenu" off goes back, and the context menu that follows is not shown.
  GlobalSettings().SetPopupMenu(false);
  Click(Qt::RightButton);
  ContextMenu();
  Settle();
  EXPECT_EQ(M().Index(), 1);
  EXPECT_TRUE(wnd->menus.empty());
  // ... and on a slide that does not advance on click it changes nothing.
  slides[1]->GetAnimationSettings().SetAdvanceOnClick(0);
  Key(Qt::Key_Right);
  Settle();
  ASSERT_EQ(M().Index(), 2);
  Click(Qt::RightButton);
  Settle();
  EXPECT_EQ(M().Index(), 2);
  Click();
  Settle();
  EXPECT_EQ(M().Index(), 2) << "a left click does not advance it either";
}

TEST_F(Window, AWhiteScreenCoversTheClientAndAClickEndsIt) {
  MakeSlides(3);
  // The height sets the scale, 300 / 540, so the slide is 400 wide with a band of 50 at each side.
  // Column 10 lies in a band and column 250 on the slide.
  Open(500, 300);
  wnd->OnCommand(CPSlideShowWnd::ID_SS_WHITE);
  QImage image = Picture();
  // The columns include both bands: a white screen fills the whole client area, not only the
  // slide.
  for (int y : {0, 150, 299})
    for (int x : {0, 10, 250, 499}) EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white));
  Click();
  Settle();
  EXPECT_FALSE(wnd->IsBlank());
  EXPECT_FALSE(M().IsPaused());
  EXPECT_EQ(M().Index(), 1) << "the click only ended the white screen";
  image = Picture();
  EXPECT_EQ(image.pixelColor(250, 150), Q(ColourOf(1)));
  EXPECT_EQ(image.pixelColor(10, 150), QColor(Qt::black)) << "the band beside the slide";
}

TEST_F(Window, PenStrokesAreAnOverlayThatARepaintRemoves) {
  MakeSlides(3);
  // Set before the window opens. Pure green differs from slide 1's colour (10, 190, 105), so a
  // stroke cannot be mistaken for the background.
  doc->Settings().ShowSettings().SetPenColor(RGB(0, 255, 0));
  Open(400, 300);
  wnd->OnCommand(CPSlideShowWnd::ID_SS_PEN);
  QTest::mousePress(wnd.get(), Qt::LeftButton, {}, QPoint(100, 100));
  // A move has no button of its own, but the left one is given as held down, which makes this a
  // drag. Press, move and release together give one stroke.
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), QPointF(200, 100), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(wnd.get(), &move);
  QTest::mouseRelease(wnd.get(), Qt::LeftButton, {}, QPoint(200, 100));
  Settle();
  EXPECT_EQ(M().Index(), 1) << "pen mode does not advance";
  ASSERT_EQ(wnd->PenStrokes(), 1u);
  QImage image = Picture();
  EXPECT_EQ(image.pixelColor(150, 100), QColor(0, 255, 0));
  // A line three pixels wide along row 100 covers rows 99 to 101; row 105, checked next, is clear
  // of it.
  EXPECT_EQ(image.pixelColor(150, 99), QColor(0, 255, 0)) << "three pixels wide";
  EXPECT_EQ(image.pixelColor(150, 105), Q(ColourOf(1)));
  wnd->OnCommand(CPSlideShowWnd::ID_SS_ERASE);
  image = Picture();
  EXPECT_EQ(image.pixelColor(150, 100), Q(ColourOf(1)));
  // Esc in pen mode goes back to the arrow; a second Esc ends the show.
  Key(Qt::Key_Escape);
  EXPECT_TRUE(wnd->IsRunning());
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeArrow);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(wnd->IsRunning());
}

// ---- the context menu -------------------------------------------------------------------------------

TEST_F(Window, TheContextMenu) {
  MakeSlides(4);
  Open();
  ContextMenu();
  ASSERT_EQ(wnd->menus.size(), 1u);
  // Looks in the latest menu each time it is called, so the same lambda serves after every further
  // ContextMenu(). Null means the menu has no such entry.
  auto find = [&](std::uint32_t id) -> const CPSlideShowWnd::MenuEntry* {
    for (const auto& e : wnd->menus.back())
      if (e.command == id) return &e;
    return nullptr;
  };
  for (std::uint32_t id : {40225u, 40226u, 40227u, 40228u, 40229u, 40230u, 40231u, 40232u, 40233u, 40237u})
    EXPECT_NE(find(id), nullptr) << id;
  EXPECT_EQ(find(40230)->text, base::LoadStringOrEmpty(17365));
  EXPECT_TRUE(find(40228)->checked);
  EXPECT_FALSE(find(40229)->checked);
  EXPECT_FALSE(find(40227)->checked);
  // Dismissed: the show runs again, and the next click only resumes.
  EXPECT_FALSE(M().IsPaused());
  // Closing the menu arms this flag. The next click is used up and clears it, and only the click
  // after that moves to slide 2.
  EXPECT_TRUE(wnd->SwallowsClick());
  Click();
  Settle();
  EXPECT_EQ(M().Index(), 1);
  EXPECT_FALSE(wnd->SwallowsClick());
  Click();
  Settle();
  EXPECT_EQ(M().Index(), 2);

  // The pen keeps the show paused until the pen mode ends.
  wnd->choice = CPSlideShowWnd::ID_SS_PEN;
  ContextMenu();
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModePen);
  EXPECT_TRUE(M().IsPaused());
  ContextMenu();
  EXPECT_TRUE(wnd->menus.back().at(0).command != 0);
  EXPECT_TRUE(find(40229)->checked);
  EXPECT_TRUE(M().IsPaused());
  Key(Qt::Key_Escape);
  EXPECT_EQ(wnd->PointerMode(), CPSlideShowWnd::kModeArrow);
  EXPECT_FALSE(M().IsPaused());

  // Pause from the menu: the caption turns to resume.
  wnd->choice = CPSlideShowWnd::ID_SS_PAUSE;
  ContextMenu();
  EXPECT_TRUE(wnd->IsPausedByUser());
  EXPECT_TRUE(M().IsPaused());
  wnd->choice = 0;
  ContextMenu();
  EXPECT_EQ(find(40230)->text, base::LoadStringOrEmpty(17366));

  // No menu while a transition runs.
  wnd->OnCommand(CPSlideShowWnd::ID_SS_PAUSE);
  // slides[2] is slide 3, given an effect while slide 2 is still showing, so that the move to it
  // starts a transition.
  slides[2]->GetAnimationSettings().effect = 1;
  slides[2]->GetAnimationSettings().speed = 0;
  Click();
  // The click before this one does not move the show; this one goes on to slide 3. There is no
  // Settle() afterwards, because advancing the clock could finish the transition the test needs.
  Click();
  ASSERT_TRUE(M().IsTransitionRunning());
  const std::size_t shown = wnd->menus.size();
  ContextMenu();
  EXPECT_EQ(wnd->menus.size(), shown);
}

// ---- the end of the show ----------------------------------------------------------------------------

TEST_F(Window, EndingDuringATransitionLeavesNoTimerAndNoShowState) {
  MakeSlides(3, 1);
  for (CPNormalSlide* s : slides) s->GetAnimationSettings().speed = 0;
  Open();
  // The first slide has an effect too, so its own transition needs time to finish before the key
  // is pressed.
  Settle(2000);
  ASSERT_EQ(M().Index(), 1);
  EXPECT_EQ(show_host::GetMapping(wnd.get()), static_cast<IPCoordsMapping*>(wnd.get()));
  Key(Qt::Key_Right);
  // Long enough for the transition to be under way and too short for it to finish; the assertion
  // below confirms that Esc arrives in the middle.
  clock.Advance(300);
  ASSERT_TRUE(M().IsTransitionRunning());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(wnd->IsRunning());
  EXPECT_EQ(wnd->Manager(), nullptr);
  EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
  clock.Advance(3000);  // nothing left to draw into the released surface
  EXPECT_EQ(show_host::GetMapping(wnd.get()), nullptr);
  // The document's observers no longer hold the window; the window's deletion ends nothing twice.
  doc->NotifyObservers(0x100, 0);
  wnd.reset();
  EXPECT_TRUE(services.quits.empty());
}

TEST_F(Window, TheLastSlideAndTheEndScreenEndTheShow) {
  MakeSlides(2);
  Open();
  Click();
  Settle();
  EXPECT_EQ(M().Index(), 2);
  Click();
  Settle();
  // The manager reports -2 on the end screen, which is a position of its own and not a slide
  // number.
  EXPECT_EQ(M().Index(), -2);
  const QImage image = Picture();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black)) << "the end screen";
  // The show ends within this click, so the clock need not be advanced.
  Click();
  EXPECT_FALSE(wnd->IsRunning());
}

// ---- the document's side ----------------------------------------------------------------------------

/// The factory hands out the test's window type, over a client area of its own size.
std::vector<TestWnd*> gMade;
// Counts deletions, since gMade keeps plain pointers that do not show whether a window still
// exists. After a replacement only the newest entry may be used.
int gDestroyed = 0;
struct SizedWnd final : TestWnd {
  ~SizedWnd() override { ++gDestroyed; }
  // The document starts a show through Create, which gives no size; the fixed rectangle keeps
  // these tests independent of the screen.
  bool Create(CPDoc* document, bool fromCurrent) override {
    return CreateOn(document, fromCurrent, QRect(0, 0, 320, 240));
  }
};
// The pointer is noted before the ownership passes to the caller, who decides when the window is
// deleted.
std::unique_ptr<IPSlideShowWindow> MakeSized() {
  auto w = std::make_unique<SizedWnd>();
  gMade.push_back(w.get());
  return w;
}

// Here the document makes and holds the windows, so wnd stays null and the helpers that use it,
// such as Key, Click and M, must not be called. The lists are global and are emptied for each
// test. The old factory is restored before the base fixture is torn down.
struct DocShow : Window {
  slide_show::WindowFactory previousFactory = slide_show::SetWindowFactory(&MakeSized);
  DocShow() {
    gMade.clear();
    gDestroyed = 0;
  }
  ~DocShow() override { slide_show::SetWindowFactory(previousFactory); }
  // Sends the command the way the framework routes it and returns whether the document handled it.
  bool Route(std::uint32_t id) {
    framework::CmdMsg msg = framework::CmdMsg::Command(id);
    return doc->OnCmdMsg(msg);
  }
};

TEST_F(DocShow, StartFromTheFirstAndTheCurrentSlideAndReplaceTheOldWindow) {
  doc->StartSlideShow(0);
  EXPECT_TRUE(gMade.empty()) << "nothing without normal slides";
  MakeSlides(4);
  doc->StartSlideShow(0);
  ASSERT_EQ(gMade.size(), 1u);
  Settle();
  auto* first = dynamic_cast<CPSlideShowWnd*>(doc->GetSlideShowWindow());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsRunning());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->Manager()->Index(), 1);

  // Makes slide 3 the current one. An argument of 1 starts there, where 0 starts at the first
  // slide whatever is selected.
  doc->EnsureSelection()->SelectSlide(slides[2], 4);
  doc->StartSlideShow(1);
  ASSERT_EQ(gMade.size(), 2u);
  Settle();
  // The pointer named first is dangling from here on.
  EXPECT_EQ(gDestroyed, 1) << "the old window is replaced";
  auto* second = dynamic_cast<CPSlideShowWnd*>(doc->GetSlideShowWindow());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Manager()->Index(), 3);
  second->OnCommand(CPSlideShowWnd::ID_SS_ESCAPE);
  EXPECT_FALSE(second->IsRunning());
  EXPECT_TRUE(services.quits.empty()) << "not in show-only mode";
}

TEST_F(DocShow, TheCommandsAndTheirUpdate) {
  MakeSlides(3);
  for (std::uint32_t id : {IMP_commands_document::ID_PREZ_SLIDESHOW_VIEW,
                           IMP_commands_document::ID_PREZ_SLIDESHOW_VIEW_CURRENT}) {
    // Needed in the second round as well, where the selection of the first round would otherwise
    // enable the command. The update is handled in both states; only the enabling differs.
    doc->EnsureSelection()->Clear();
    framework::CCmdUI none(id);
    EXPECT_TRUE(none.DoUpdate(*doc, true));
    EXPECT_FALSE(none.Enabled()) << "no slide selected";
    doc->EnsureSelection()->SelectSlide(slides[1], 4);
    framework::CCmdUI some(id);
    EXPECT_TRUE(some.DoUpdate(*doc, true));
    EXPECT_TRUE(some.Enabled());
  }

  // Slide 2 is still selected from the loop. This command starts there, while the plain one
  // further down starts at slide 1 with the same selection.
  EXPECT_TRUE(Route(IMP_commands_document::ID_PREZ_SLIDESHOW_VIEW_CURRENT));
  Settle();
  ASSERT_EQ(gMade.size(), 1u);
  EXPECT_EQ(gMade.back()->Manager()->Index(), 2);
  EXPECT_TRUE(Route(IMP_commands_document::ID_PREZ_SLIDESHOW_VIEW));
  Settle();
  ASSERT_EQ(gMade.size(), 2u);
  EXPECT_EQ(gMade.back()->Manager()->Index(), 1);
}

TEST_F(DocShow, AShowFileInShowOnlyModeQuitsWhenItsShowEnds) {
  MakeSlides(2);
  services.showOnly = true;
  struct Case {
    const char16_t* path;
    bool quits;
  };
  // The first path shows that the case of the extension does not matter. Of these extensions only
  // ppsx and ppsm lead to a quit, with code 0; pptx and pps do not.
  for (const Case& c : {Case{u"/tmp/TALK.PPSX", true}, Case{u"/tmp/talk.ppsm", true}, Case{u"/tmp/talk.pptx", false},
                        Case{u"/tmp/talk.pps", false}}) {
    services.quits.clear();
    doc->SetPathName(c.path);
    doc->StartSlideShow(0);
    Settle();
    gMade.back()->OnCommand(CPSlideShowWnd::ID_SS_ESCAPE);
    EXPECT_EQ(services.quits, c.quits ? std::vector<int>{0} : std::vector<int>{}) << QString::fromStdU16String(c.path).toStdString();
  }
  // The same path without show-only mode: the extension alone is not enough, both conditions must
  // hold.
  services.showOnly = false;
  services.quits.clear();
  doc->SetPathName(u"/tmp/TALK.PPSX");
  doc->StartSlideShow(0);
  gMade.back()->OnCommand(CPSlideShowWnd::ID_SS_ESCAPE);
  EXPECT_TRUE(services.quits.empty());
}

TEST_F(DocShow, ACorpusPresentationPlaysToItsEnd) {
  VL_REQUIRE_SHARED(shared);
  const std::filesystem::path file = shared / "corpus/powerpoint/powertools__SlideTransitions.pptx";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no transitions deck in the corpus";
  // A document of its own, as the fixture's already has a default master. It needs the slide
  // classes before it can read a file. Being local, it is destroyed before the fixture's clock and
  // services.
  CPRef<CPDoc> opened = CPRef<CPDoc>::Adopt(new CPDoc);
  opened->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  ASSERT_TRUE(opened->OnOpenDocument(file.u16string()));
  ASSERT_GT(opened->GetSlideCount(), 0);
  opened->StartSlideShow(0);
  ASSERT_EQ(gMade.size(), 1u);
  TestWnd* w = gMade.back();
  Settle(2000);
  int steps = 0;
  // The limit of 200 stops the loop if the show never ends. The window can still be asked after
  // its end, because the document keeps it.
  while (w->IsRunning() && steps < 200) {
    w->OnCommand(CPSlideShowWnd::ID_SS_NEXT);
    // Gives each transition time to finish, so that the next command moves on by one whole step.
    Settle(2500);
    ++steps;
  }
  EXPECT_FALSE(w->IsRunning());
  // With n slides, n - 1 steps reach the last one, one more the end screen and another ends the
  // show: n + 1. For three slides that is 2 + 1 + 1 = 4.
  EXPECT_EQ(steps, opened->GetSlideCount() + 1) << "every slide, the end screen, then the end";
  EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
  // Playing a show must not mark the document as changed.
  EXPECT_FALSE(opened->IsModified());
}

// Runs without the fixture, so it registers the string resources itself before the rows are built
// from them.
TEST(ShowHelp, RowsNameTheKeysOfTheTable) {
  vl::RegisterUiResources();
  const auto rows = CPSSHelpDlg::Rows();
  bool next = false, number = false;
  for (const auto& [keys, text] : rows) {
    // The row is found by its text, and its keys only have to contain Space, so other keys may be
    // listed beside it.
    if (text == u"Next") next = keys.find(u"Space") != std::u16string::npos;
    if (keys == base::LoadStringOrEmpty(17189)) number = true;
  }
  EXPECT_TRUE(next);
  EXPECT_TRUE(number);
}

}  // namespace
