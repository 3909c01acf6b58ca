// The slide editing view in an offscreen window at 96 dpi: its mapping, fit and zoom, scroll bars and
// images; the picture it paints (desk, frame, shadow, grid, guides, the empty presentation, a master's
// shade); and its answers to document hints, the wheel, keys, buttons and the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Resources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Picture.h"
#include "views/CPSlideView.h"

namespace {

// This is 2^-20, the amount SetZoom adds to a request within its limits. Tests subtract it first
// to land on an exact zoom: 1.5f - k2m20 is stored as 1.5f.
constexpr float k2m20 = 9.5367431640625e-07f;
constexpr gfx::COLORREF kRed = gfx::RGB(255, 0, 0), kBlue = gfx::RGB(0, 0, 255), kGreen = gfx::RGB(0, 200, 0);

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are moved one
// by one.
QRgb Rgb(gfx::COLORREF c) { return qRgb(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)); }
bool IsBlack(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }
// The desk colour is compared exactly, while IsBlack leaves room for slightly lighter pixels.
bool IsDesk(QRgb p) { return qRed(p) == 0xA2 && qGreen(p) == 0xA2 && qBlue(p) == 0xA2; }

IAttributeSet* NewSet() {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  return set;
}

// Property 384 picks the kind of fill: 0 here, 3 for a picture and 4 for a linear shade in later
// tests. 385 takes the colour as a signed 32-bit value.
IAttributeSet* SolidBackground(gfx::COLORREF c) {
  IAttributeSet* set = NewSet();
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

/// Records every hint of the document.
struct HintLog final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  // GetIdSlot hands out the address of this field, so a log must stay in place while it is
  // registered. The tests remove it from the document before it goes out of scope.
  std::int32_t id = -1;
  IPSObserver* site = nullptr;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver* s) override { site = s; }
  std::int32_t* GetIdSlot() override { return &id; }
  bool Saw(std::uint32_t h) const { return std::find(hints.begin(), hints.end(), h) != hints.end(); }
};

/// A tool that records what reaches it and takes keys when told to.
struct RecordingTool final : IPViewTool {
  std::vector<std::pair<char, std::uint32_t>> calls;  // kind, key or flags
  CPPointF last;
  bool takeKeys = false;
  // The button and move handlers all end here. Upper case marks a press and lower case its
  // release, the point is in slide units, and the answer 1 means handled.
  std::int32_t Mouse(char kind, std::uint32_t flags, float x, float y) {
    calls.push_back({kind, flags});
    last = {x, y};
    return 1;
  }
  std::int32_t OnLButtonDown(std::uint32_t f, float x, float y) override { return Mouse('L', f, x, y); }
  std::int32_t OnLButtonUp(std::uint32_t f, float x, float y) override { return Mouse('l', f, x, y); }
  std::int32_t OnLButtonDblClk(std::uint32_t f, float x, float y) override { return Mouse('D', f, x, y); }
  std::int32_t OnRButtonDown(std::uint32_t f, float x, float y) override { return Mouse('R', f, x, y); }
  std::int32_t OnRButtonUp(std::uint32_t f, float x, float y) override { return Mouse('r', f, x, y); }
  std::int32_t OnMouseMove(std::uint32_t f, float x, float y) override { return Mouse('M', f, x, y); }
  // The fixed I-beam lets a test tell the tool's cursor from the view's own.
  std::int32_t OnSetCursor(float, float, std::uint32_t) override { return cursor::kIBeam; }
  std::int32_t OnKeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) override {
    calls.push_back({'K', key});
    // The key is recorded either way. The answer 0 leaves it to the view, which may then nudge the
    // selected objects.
    return takeKeys ? 1 : 0;
  }
  std::int32_t OnChar(std::uint32_t c, std::uint32_t, std::uint32_t) override {
    calls.push_back({'C', c});
    return 0;
  }
  void DrawFeedback(IDrawingsDrawContext*) override { calls.push_back({'F', 0}); }
  bool OnCmdMsg(framework::CmdMsg&) override { return false; }
  int Count(char kind) const {
    int n = 0;
    for (auto& c : calls) n += c.first == kind;
    return n;
  }
};

/// An open editor window, for the accelerator rule.
struct OpenEditor final : CPTextEdit {
  bool BeginEdit(CPSlideObject*) override { return true; }
  void EndEdit() override {}
  // This answer is the one that matters: while it is true, the view doesn't translate
  // accelerators. The other methods do nothing.
  bool HasWindow() const override { return true; }
  void CommitText() override {}
  void SetText(std::u16string_view) override {}
  std::u16string GetText() const override { return {}; }
  void SendMouseMessage(std::uint32_t, std::uint32_t) override {}
  void SetFocus() override {}
  void SelectRange(std::int32_t, std::int32_t) override {}
};

/// Counts the hints that reach the view.
struct CountingView final : CPSlideView {
  std::vector<std::uint32_t> seen;
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override {
    // The code is recorded before the base class acts on it, so the view still behaves normally
    // while being counted.
    seen.push_back(code);
    CPSlideView::OnDocNotify(code, data);
  }
};

struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
};

struct ViewTest : ::testing::Test {
  // Declared first, so that components and resources are registered before the document member
  // below is built.
  Registrations registrations;
  // The document owns the selection, master and slides; the plain pointers below only refer to
  // them. The view is declared last and so would go before the document even without the explicit
  // reset.
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  CPSlide* master = nullptr;
  CPSlide* slide = nullptr;
  std::unique_ptr<CPSlideView> view;

  ViewTest() {
    // These settings belong to the process and not to the document, so they are set here and put
    // back in the destructor; otherwise one test's grid would show up in the next test's pixels.
    GlobalSettings().SetDisplayGrid(false);
    GlobalSettings().SetDisplayGuides(false);
    QApplication::setWheelScrollLines(3);
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    master = doc->CreateDefaultMaster();
    // The painting tests rely on this white: they look for white slide pixels and for black dots
    // or lines on them.
    master->SetBackground(SolidBackground(gfx::RGB(255, 255, 255)));
  }
  ~ViewTest() override {
    // A tracker may capture locals of the test that installed it, so it is dropped before the next
    // test.
    CPSlideView::SetPopupTracker(nullptr);
    view.reset();
    GlobalSettings().SetDisplayGrid(false);
    GlobalSettings().SetDisplayGuides(false);
  }
  // Sizes are in points, and the tests that don't call this work with 720 x 540. A view that is
  // already open is given a SetZoom afterwards, which makes it compute its mapping from the new
  // size.
  void PageSize(int w, int h) {
    doc->Settings().PageSetup().SetWidth(w);
    doc->Settings().PageSetup().SetHeight(h);
  }
  CPSlide* AddSlide() {
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    // The plain pointer is taken before the reference is moved into the document, which keeps the
    // slide alive from then on. The new slide also becomes the only selected one.
    CPSlide* raw = s.get();
    doc->InsertSlide(std::move(s), -1);
    selection->SelectSlide(raw, select_flags::kReplace);
    return raw;
  }
  CPSlideObject* AddBox(CPSlide* on, const CPRectF& r, gfx::COLORREF fill) {
    // The scope stays open until the function returns, so creating, filling and appending the
    // object all happen within one change. No hint is sent here: tests that need the view to
    // notice send one themselves.
    auto change = doc->ChangeScope();
    CPRef<CPSlideObject> o;
    on->CreateObjectWithBounds(o, 1, &r, 0);
    // Callers get null if no object was made; otherwise the slide owns the object and the returned
    // pointer only refers to it.
    if (!o) return nullptr;
    ComRef<IAttributeSet> a;
    o->ClientDrawing()->GetAttributes(a.Receive());
    a->SetValue(443, 1);
    a->SetValue(384, 0);
    a->SetValue(385, static_cast<std::int32_t>(fill));
    a->SetValue(508, 0);
    CPSlideObject* raw = o.get();
    on->AppendObject(std::move(o));
    return raw;
  }
  // Creates, sizes and shows the window before OnInitialUpdate, so that the first fit is computed
  // from the final client area. The result has the requested type and stays valid until the next
  // Open or view.reset(). On a second Open the old view is destroyed only after the new one is
  // complete, so both share the document for a moment.
  template <typename View = CPSlideView>
  View* Open(int w, int h) {
    auto made = std::make_unique<View>();
    View* raw = made.get();
    framework::ui::CCreateContext context;
    context.document = doc.get();
    EXPECT_TRUE(made->Create(context, nullptr));
    made->resize(w, h);
    made->show();
    QApplication::processEvents();
    made->OnInitialUpdate();  // as the frame does
    view = std::move(made);
    return raw;
  }
  // The 32-bit format gives opaque pixels, which compare directly with qRgb values.
  QImage Grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// ---- geometry ---------------------------------------------------------------------------------

TEST_F(ViewTest, FitsTheSlideWithTwentyPixelsAndReportsTheFitZoom) {
  slide = AddSlide();
  Open(1000, 800);
  EXPECT_EQ(view->ClientRect(), (base::Rect{0, 0, 1000, 800}));
  // The width decides: 1000 less 20 on each side is 960 pixels, which at 4:3 makes 720 in height
  // and leaves (800 - 720) / 2 = 40 above and below.
  EXPECT_EQ(view->DeviceSlideRect(), (base::Rect{20, 40, 980, 760}));
  // MulDiv(50, 72, 96) = 38 points of margin; 1000 and 800 pixels are 750 and 600 points.
  const float fit = std::min(750.0f / 758.0f, 600.0f / 578.0f);
  // 758 is 720 + 38 and 578 is 540 + 38, so the ratios are about 0.989 and 1.038 and the smaller
  // wins. This reported zoom isn't the scale of the rectangle above: 960 pixels for 720 points
  // would be a zoom of 1.
  EXPECT_EQ(view->GetFitZoom(), fit);
  EXPECT_EQ(view->GetZoom(), fit);
  EXPECT_TRUE(view->IsFitting());
  EXPECT_FALSE(view->HasHorizontalBar());
  EXPECT_FALSE(view->HasVerticalBar());

  CPZoomRequest get;
  EXPECT_EQ(framework::SendRequest(*view, request_ids::kZoom, request_ids::kGetZoom, get), 1);
  EXPECT_EQ(get.zoom, fit);
  EXPECT_EQ(get.fit, 1);
  EXPECT_EQ(get.list, CPView::kDefaultZoomList);

  // Fit is answered by the value, not by the view's own flag.
  CPZoomRequest set;
  set.zoom = 0.5f;
  set.fit = 0;
  EXPECT_EQ(framework::SendRequest(*view, request_ids::kZoom, request_ids::kSetZoom, set), 1);
  EXPECT_FALSE(view->IsFitting());
  framework::SendRequest(*view, request_ids::kZoom, request_ids::kGetZoom, get);
  EXPECT_EQ(get.fit, 0);
  view->SetZoom(fit - k2m20, false);
  framework::SendRequest(*view, request_ids::kZoom, request_ids::kGetZoom, get);
  EXPECT_EQ(get.zoom, static_cast<float>(static_cast<double>(fit - k2m20) + 9.5367431640625e-07));
  // Rounding may or may not bring the stored value back to exactly the fit zoom, so the expected
  // flag is derived from the zoom returned.
  EXPECT_EQ(get.fit, get.zoom == fit ? 1 : 0);
}

TEST_F(ViewTest, ZoomIsStoredAboveTheRequestWithinItsLimits) {
  slide = AddSlide();
  Open(1000, 800);
  view->SetZoom(5.0f, false);
  // A request beyond a limit is stored as the limit itself, 4 or 0.1, without the small addition.
  EXPECT_EQ(view->GetZoom(), 4.0f);
  view->SetZoom(0.01f, false);
  EXPECT_EQ(view->GetZoom(), 0.1f);
  view->SetZoom(0.7f, false);
  // The sum is formed in double and then rounded to float, in the same steps as the view, because
  // the comparison is exact.
  EXPECT_EQ(view->GetZoom(), static_cast<float>(static_cast<double>(0.7f) + 9.5367431640625e-07));

  // An equal request changes nothing and redraws nothing.
  view->repaint();
  ASSERT_FALSE(view->IsCacheDirty());
  const int rebuilds = view->CacheRebuilds();
  const base::Rect before = view->DeviceSlideRect();
  // The value passed already contains the addition. If an equal request weren't skipped, each such
  // call would raise the zoom a little more.
  view->SetZoom(view->GetZoom(), false);
  EXPECT_FALSE(view->IsCacheDirty());
  EXPECT_EQ(view->CacheRebuilds(), rebuilds);
  EXPECT_EQ(view->DeviceSlideRect(), before);
}

TEST_F(ViewTest, ZoomTwoCentresTheSlideAndScrollsByWholePixels) {
  slide = AddSlide();
  Open(1000, 800);
  view->SetZoom(2.0f, false);
  const base::Rect r = view->DeviceSlideRect();
  // By hand: 720 points x 2 x 96 / 72 = 1920 pixels, and 540 points give 1440.
  EXPECT_NEAR(r.Width(), 1920, 1);
  EXPECT_NEAR(r.Height(), 1440, 1);
  ASSERT_TRUE(view->HasHorizontalBar());
  ASSERT_TRUE(view->HasVerticalBar());
  const base::Rect c = view->ClientRect();
  EXPECT_NEAR((r.left + r.right) / 2.0, (c.left + c.right) / 2.0, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2.0, (c.top + c.bottom) / 2.0, 1);
  // By hand: the slide (-460, -320, 1460, 1120) in the 1000 x 800 client before the bars took room,
  // 20 pixels more on each side; the thumbs start in the middle.
  EXPECT_EQ(view->ScrollRange(), (base::Rect{-480, -340, 480, 340}));
  // The right end of the range is 1460 + 20 - 1000 = 480 and the lower end 1120 + 20 - 800 = 340.
  // Both ranges are symmetrical, so their middle is 0.
  EXPECT_EQ(view->ScrollPos(false), 0);
  EXPECT_EQ(view->ScrollPos(true), 0);

  // A line is 10 pixels and a page 100. The picture moves against the thumb, so a line down shifts
  // the slide left and a page up shifts it down.
  view->OnHScroll(scroll_code::kLineDown, 0);
  EXPECT_EQ(view->DeviceSlideRect().left, r.left - 10);
  EXPECT_EQ(view->DeviceSlideRect().right, r.right - 10);
  view->OnVScroll(scroll_code::kPageUp, 0);
  EXPECT_EQ(view->DeviceSlideRect().top, r.top + 100);
  view->OnHScroll(scroll_code::kThumbTrack, 37);
  EXPECT_EQ(view->ScrollPos(false), 37);
  EXPECT_EQ(view->DeviceSlideRect().left, r.left - 37);
  // The end of a drag carries a position of its own, 500 here, which must not move the thumb from
  // where tracking left it.
  view->OnHScroll(scroll_code::kEndScroll, 500);
  EXPECT_EQ(view->ScrollPos(false), 37);
  view->OnHScroll(scroll_code::kThumbTrack, 100000);  // clamped to the range
  EXPECT_EQ(view->ScrollPos(false), view->ScrollRange().right);
  view->OnHScroll(scroll_code::kThumbTrack, -100000);
  EXPECT_EQ(view->ScrollPos(false), view->ScrollRange().left);
}

TEST_F(ViewTest, ObjectsOutsideTheSlideGetRangesEndingTwentyPixelsInside) {
  PageSize(720, 200);
  slide = AddSlide();
  AddBox(slide, CPRectF(600, 50, 730, 150), kGreen);  // 10 points beyond the right edge
  Open(1000, 800);
  EXPECT_FALSE(view->HasHorizontalBar());  // fitted, the object still lies in the window
  // Taking off the addition first makes the stored zoom exactly 1.5, which keeps the pixel numbers
  // below whole.
  view->SetZoom(1.5f - k2m20, false);       // two pixels a point
  ASSERT_EQ(view->GetZoom(), 1.5f);
  ASSERT_TRUE(view->HasHorizontalBar());
  EXPECT_FALSE(view->HasVerticalBar());
  // By hand: the slide spans -220 .. 1220, the object ends at 1240; 20 pixels more each side. The
  // bar was hidden: its thumb starts in the middle of the range.
  EXPECT_EQ(view->ScrollRange().left, -240);
  // The object's edge is at 730 x 2 - 220 = 1240, so the range ends at 1240 + 20 - 1000 = 260. The
  // middle of -240 and 260 is 10.
  EXPECT_EQ(view->ScrollRange().right, 260);
  EXPECT_EQ(view->ScrollPos(false), 10);
  EXPECT_EQ(view->ScrollX(), 10.0f);

  view->OnHScroll(scroll_code::kBottom, 0);
  EXPECT_EQ(view->ScrollPos(false), 260);
  CPPointF right;
  view->SlideToDevice(CPPointF{730, 100}, right);
  // At the end of the range the edge at 1240 has moved left by 260 to 980, which is 20 pixels
  // inside the window.
  EXPECT_EQ(right.x, view->ClientRect().right - 20);
  view->OnHScroll(scroll_code::kTop, 0);
  // Top goes to position 0, where the slide is centred, and not to the left end of the range at
  // -240. Bottom does go to the right end.
  EXPECT_EQ(view->ScrollPos(false), 0);

  // A zoom change keeps the thumb's relative place.
  view->OnHScroll(scroll_code::kBottom, 0);
  view->SetZoom(2.0f, false);
  ASSERT_TRUE(view->HasHorizontalBar());
  EXPECT_EQ(view->ScrollPos(false), view->ScrollRange().right);
  // Puts the thumb about a quarter of the way along the range. Integer division may miss it
  // slightly, so the share is measured from the actual position rather than taken as 0.25.
  view->OnHScroll(scroll_code::kThumbTrack, (view->ScrollRange().left * 3 + view->ScrollRange().right) / 4);
  const base::Rect old = view->ScrollRange();
  const float share = (view->ScrollX() - static_cast<float>(old.left)) / static_cast<float>(old.right - old.left);
  view->SetZoom(3.0f, false);
  const base::Rect now = view->ScrollRange();
  EXPECT_NEAR((view->ScrollX() - static_cast<float>(now.left)) / static_cast<float>(now.right - now.left), share, 0.01);

  // Back to fit: everything fits, the bars go and the slide is centred.
  view->SetZoom(0, true);
  EXPECT_FALSE(view->HasHorizontalBar());
  EXPECT_EQ(view->ScrollX(), 0.0f);
  EXPECT_EQ(view->DeviceSlideRect().left, 20);
}

TEST_F(ViewTest, ImagesGrowWithTheWindowAndKeepTheirSize) {
  slide = AddSlide();
  Open(1200, 900);
  // The images may be larger than the window, so only a lower bound is checked and the actual size
  // is kept for the comparisons below.
  EXPECT_GE(view->CompositionImage().GetWidth(), 1200);
  EXPECT_GE(view->SlideCacheImage().GetHeight(), 900);
  const int w = view->CompositionImage().GetWidth(), h = view->CompositionImage().GetHeight();
  view->resize(600, 400);
  QApplication::processEvents();
  EXPECT_EQ(view->CompositionImage().GetWidth(), w);
  EXPECT_EQ(view->CompositionImage().GetHeight(), h);
  EXPECT_EQ(view->SlideCacheImage().GetWidth(), w);
  // Narrow but tall: each dimension grows on its own, so the height increases while the width
  // keeps its earlier maximum.
  view->resize(600, 1300);
  QApplication::processEvents();
  EXPECT_EQ(view->CompositionImage().GetWidth(), w);
  EXPECT_GE(view->CompositionImage().GetHeight(), 1300);
}

TEST_F(ViewTest, OneRendererForTheWholeLifeOfTheView) {
  slide = AddSlide();
  Open(400, 300);
  CPTextDraw* first = view->GetTextDraw();
  CPTextDraw* second = view->GetTextDraw();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);  // the first is still usable
  // The call goes through the first pointer after the second was fetched, which would fail if each
  // request replaced the renderer.
  auto drawn = first->DrawTextBuffer(nullptr, nullptr, u"text", CPRectF(0, 0, 10, 10), 1, 0);
  (void)drawn;
  IPDrawingOperationHost* host = view.get();
  EXPECT_EQ(host->GetTargetKind(), 1);
  // On screen the view is its own mapping. The cast picks the IPCoordsMapping part of the object,
  // since the view has several bases.
  EXPECT_EQ(host->GetCoordsMapping(), static_cast<IPCoordsMapping*>(view.get()));
}

TEST_F(ViewTest, TheEightMappingOperationsInvertEachOther) {
  slide = AddSlide();
  Open(1000, 800);
  for (float zoom : {0.37f, 1.0f, 3.3f}) {
    view->SetZoom(zoom, false);
    view->OnHScroll(scroll_code::kLineDown, 0);
    IPCoordsMapping& m = *view;
    // The last point lies off the slide, because the mapping must also invert for objects and
    // clicks on the desk.
    for (CPPointF p : {CPPointF{0, 0}, CPPointF{123.5f, 77.25f}, CPPointF{720, 540}, CPPointF{-40, 900}}) {
      CPPointF d, back;
      m.SlideToDevice(p, d);
      m.DeviceToSlide(d, back);
      // The tolerance grows with the coordinate, as float precision does: 1e-4 near zero, but 0.09
      // for a coordinate of 900.
      EXPECT_NEAR(back.x, p.x, 1e-4 * std::max(1.0f, std::fabs(p.x)));
      EXPECT_NEAR(back.y, p.y, 1e-4 * std::max(1.0f, std::fabs(p.y)));
    }
    CPRectF r(10, 20, 300, 400), d, back;
    m.SlideToDeviceRect(r, d);
    m.DeviceToSlideRect(d, back);
    EXPECT_NEAR(back.left, r.left, 1e-3);
    EXPECT_NEAR(back.bottom, r.bottom, 1e-3);
    float w = 50, h = 20;
    m.SizeToDevice(w, h);
    EXPECT_NEAR(w, 50 * m.GetScale(), 1e-4);
    m.SizeToSlide(w, h);
    EXPECT_NEAR(w, 50, 1e-4);
    EXPECT_NEAR(h, 20, 1e-4);
    EXPECT_NEAR(m.GetScale() * m.GetInverseScale(), 1.0f, 1e-6);
    EXPECT_NEAR(m.GetScale(), static_cast<float>(view->DeviceSlideRect().Width()) / 720.0f, 1e-4 * m.GetScale());
  }
}

TEST_F(ViewTest, DamagedPageSizesAndTinyWindowsLeaveAFiniteMappingAndTheDesk) {
  slide = AddSlide();
  GlobalSettings().SetDisplayGrid(true);
  GlobalSettings().SetDisplayGuides(true);
  doc->Settings().SetGridSpacing(0);  // a damaged grid would never reach the slide's edge
  // A zero width, a negative height, a huge width, and last a sound page whose problem is the
  // window alone.
  for (auto [w, h] : {std::pair{0, 540}, std::pair{720, -5}, std::pair{2000000000, 540}, std::pair{720, 540}}) {
    PageSize(w, h);
    // Both pages with a width of 720 get the 30 x 30 window, where twice the 20-pixel margin is
    // already more than the client area.
    Open(w == 720 ? 30 : 500, w == 720 ? 30 : 400);
    view->SetZoom(0, true);
    view->repaint();
    for (float v : view->DeviceToSlideMatrix().m) EXPECT_TRUE(std::isfinite(v));
    for (float v : view->SlideToDeviceMatrix().m) EXPECT_TRUE(std::isfinite(v));
    CPPointF p;
    view->DeviceToSlide(CPPointF{10, 10}, p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Painting has to come to an end as well, with grid and guides switched on for every page
    // size.
    const QImage img = Grab();
    EXPECT_TRUE(IsDesk(img.pixel(2, 2))) << w << " x " << h;
  }
}

// ---- painting ---------------------------------------------------------------------------------

TEST_F(ViewTest, DeskFrameAndShadowAtEveryZoom) {
  // Small enough that at zoom 2 the slide takes about 533 x 400 pixels and still leaves desk in
  // all four corners of the window.
  PageSize(200, 150);
  slide = AddSlide();
  Open(1000, 800);
  for (float zoom : {0.5f, 1.0f, 2.0f}) {
    view->SetZoom(zoom, false);
    const QImage img = Grab();
    const base::Rect r = view->DeviceSlideRect();
    const int w = img.width(), h = img.height();
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
      EXPECT_TRUE(IsDesk(img.pixel(p))) << "corner " << p.x() << "," << p.y() << " at " << zoom;
    // The edges are sampled halfway along, away from the corners, where frame, shadow and desk
    // meet.
    const int my = (r.top + r.bottom) / 2, mx = (r.left + r.right) / 2;
    // The frame: one pixel outside the slide, on the desk.
    EXPECT_TRUE(IsBlack(img.pixel(r.left - 1, my))) << zoom;
    // The rectangle is half open: left is the slide's first column and right the first one past
    // it. So the frame is at left - 1 and the desk starts at left - 2.
    EXPECT_TRUE(IsDesk(img.pixel(r.left - 2, my))) << zoom;
    EXPECT_TRUE(IsBlack(img.pixel(mx, r.top - 1))) << zoom;
    EXPECT_TRUE(IsDesk(img.pixel(mx, r.top - 2))) << zoom;
    EXPECT_EQ(img.pixel(r.left, my), qRgb(255, 255, 255)) << zoom;
    // The shadow: 5 pixels right of and below the slide, starting 5 pixels down and right.
    EXPECT_TRUE(IsBlack(img.pixel(r.right + 3, my))) << zoom;
    EXPECT_TRUE(IsBlack(img.pixel(r.right + 4, my))) << zoom;
    EXPECT_TRUE(IsDesk(img.pixel(r.right + 5, my))) << zoom;
    EXPECT_TRUE(IsBlack(img.pixel(mx, r.bottom + 4))) << zoom;
    EXPECT_TRUE(IsDesk(img.pixel(mx, r.bottom + 5))) << zoom;
    // Beside the top right corner the first 5 rows are still desk, as the shadow starts lower: row
    // 2 is desk and row 6 is black. The same holds for the columns below the bottom left corner.
    EXPECT_TRUE(IsDesk(img.pixel(r.right + 2, r.top + 2))) << zoom;
    EXPECT_TRUE(IsBlack(img.pixel(r.right + 2, r.top + 6))) << zoom;
    EXPECT_TRUE(IsDesk(img.pixel(r.left + 2, r.bottom + 2))) << zoom;
  }
}

TEST_F(ViewTest, GridDotsLieExactlyAtTheirStepsAndGuidesCrossAtTheCentre) {
  slide = AddSlide();
  doc->Settings().SetGridSpacing(12);
  GlobalSettings().SetDisplayGrid(true);
  Open(1000, 800);
  // At this zoom a point is about one pixel, so neighbouring dots are some 12 pixels apart and
  // can't merge.
  view->SetZoom(0.75f, false);
  const QImage img = Grab();
  const base::Rect r = view->DeviceSlideRect();
  // By hand: counters from 5 at the centre (360, 270); a dotted line every fifth step from it, with a
  // dot at every step along it, mirrored about the centre.
  const float ax = static_cast<float>(r.Width()) / 720, ay = static_cast<float>(r.Height()) / 540;
  std::set<std::pair<int, int>> want;
  std::vector<float> xs, ys;
  for (float x = 360; x < 720; x += 12.0f) xs.push_back(x);
  for (float y = 270; y < 540; y += 12.0f) ys.push_back(y);
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j < ys.size(); ++j) {
      // A dot is kept if it lies on a dotted column or a dotted row. Index (5, 3) is kept and (3,
      // 4) isn't, and index 0 is the line through the centre.
      if (i % 5 != 0 && j % 5 != 0) continue;
      // Mirroring the centre line gives the same coordinate again, 720 - 360 = 360; the set drops
      // the duplicates.
      for (float x : {xs[i], 720 - xs[i]})
        for (float y : {ys[j], 540 - ys[j]})
          want.insert({static_cast<int>(r.left + ax * x), static_cast<int>(r.top + ay * y)});
    }
  // Every black pixel on the slide is collected, so a surplus dot fails the comparison just as a
  // missing one does.
  std::set<std::pair<int, int>> got;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (IsBlack(img.pixel(x, y))) got.insert({x, y});
  EXPECT_EQ(got, want);
  EXPECT_GT(want.size(), 100u);

  GlobalSettings().SetDisplayGrid(false);
  GlobalSettings().SetDisplayGuides(true);
  // Has the slide drawn anew, so that the grid dots of the first picture are gone when the guides
  // are counted.
  view->InvalidateSlide(true, 1);
  const QImage guides = Grab();
  base::Point centre{360, 270};
  view->SlideToDevice(centre);
  int above = 0, left = 0, off = 0;
  // The count stops 2 pixels short of the slide, because the frame at top - 1 is black and isn't
  // part of a guide.
  for (int y = 0; y < r.top - 2; ++y) above += IsBlack(guides.pixel(centre.x, y));
  for (int x = 0; x < r.left - 2; ++x) left += IsBlack(guides.pixel(x, centre.y));
  for (int y = 0; y < r.top - 2; ++y) off += IsBlack(guides.pixel(centre.x + 2, y));
  // The guide is dotted, so a quarter of the pixels is enough; the column 2 pixels to the right
  // must have none, which shows that the line is thin.
  EXPECT_GT(above, (r.top - 2) / 4);  // dotted, across the desk too
  EXPECT_GT(left, (r.left - 2) / 4);
  EXPECT_EQ(off, 0);
  // Either of two neighbouring pixels will do, since the place of the dots along the guide isn't
  // fixed here.
  EXPECT_TRUE(IsBlack(guides.pixel(centre.x, r.top + 10)) || IsBlack(guides.pixel(centre.x, r.top + 11)));
}

TEST_F(ViewTest, WithoutNormalSlidesTheEmptyPictureIsShown) {
  Open(1000, 800);  // masters only
  const QImage img = Grab();
  EXPECT_EQ(img.pixel(100, 20), Rgb(gfx::RGB(192, 192, 192)));
  const base::Rect s = view->DeviceSlideRect();
  ASSERT_EQ(s, (base::Rect{20, 40, 980, 760}));
  int dots = 0;
  // Counts the border's grey along the top edge. The two bounds below reject both a missing line
  // and a solid one.
  for (int x = s.left; x < s.right; ++x) dots += img.pixel(x, s.top) == Rgb(0xC8C8C8);
  EXPECT_GT(dots, 100);
  EXPECT_LT(dots, s.Width() - 100);  // dotted, not solid
  // The white text: centred in the slide rectangle within 2 pixels.
  int l = 100000, t = 100000, rr = -1, b = -1;
  for (int y = s.top + 1; y < s.bottom - 1; ++y)
    for (int x = s.left + 1; x < s.right - 1; ++x)
      if (img.pixel(x, y) == qRgb(255, 255, 255)) {
        // Grows the bounding box of the white pixels. The scan stays one pixel inside the
        // rectangle to leave out its border, and rr remains -1 if there is no text.
        l = std::min(l, x), rr = std::max(rr, x), t = std::min(t, y), b = std::max(b, y);
      }
  ASSERT_GE(rr, 0) << "no text";
  EXPECT_NEAR((l + rr) / 2.0, (s.left + s.right) / 2.0, 2.0);
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(64);  // 48 points (960 / 2 tenths) at 96 dpi
  const QFontMetrics fm(font);
  const QString text = QString::fromStdU16String(base::LoadStringOrEmpty(slide_view_ids::kEmptyPresentationText));
  // It is the line's full height that is centred in the rectangle, not the visible ink, so the
  // vertical centre has to be worked out from the font metrics.
  const int lineTop = (s.bottom - fm.height() - s.top) / 2 + s.top;
  const QRect ink = fm.tightBoundingRect(text);
  // tightBoundingRect measures from the baseline, with a negative top, so the ascent is added to
  // get from the top of the line to the baseline.
  const double inkCentre = lineTop + fm.ascent() + (ink.top() + ink.bottom()) / 2.0;
  EXPECT_NEAR((t + b) / 2.0, inkCentre, 2.0);
}

TEST_F(ViewTest, AMastersTwoColourShadeShowsBothColours) {
  IAttributeSet* shade = NewSet();
  shade->SetValue(443, 1);
  shade->SetValue(384, 4);  // linear, angle 0: fillColor at the bottom, fillBackColor at the top
  shade->SetValue(385, static_cast<std::int32_t>(kRed));
  shade->SetValue(387, static_cast<std::int32_t>(kBlue));
  // Replaces the fixture's white background; the slide added next has none set here and shows its
  // master's.
  master->SetBackground(shade);
  slide = AddSlide();
  Open(1000, 800);
  const QImage img = Grab();
  const base::Rect r = view->DeviceSlideRect();
  // The samples are 2 pixels inside the slide, where the shade has almost reached its end colours;
  // hence limits of 200 and 60 rather than exact values.
  const QRgb top = img.pixel((r.left + r.right) / 2, r.top + 2), bottom = img.pixel((r.left + r.right) / 2, r.bottom - 3);
  EXPECT_GT(qBlue(top), 200);
  EXPECT_LT(qRed(top), 60);
  EXPECT_GT(qRed(bottom), 200);
  EXPECT_LT(qBlue(bottom), 60);
}

TEST_F(ViewTest, AnOrdinaryRepaintCopiesTheCache) {
  slide = AddSlide();
  RecordingTool tool;
  Open(800, 600);
  view->SetTool(&tool);
  // The first repaint brings the cache up to date, so the two that follow can be expected to copy
  // it without a rebuild.
  view->repaint();
  const int rebuilds = view->CacheRebuilds();
  view->repaint();
  view->repaint();
  EXPECT_EQ(view->CacheRebuilds(), rebuilds);
  EXPECT_GE(tool.Count('F'), 2);  // the tool's feedback on every paint
}

// ---- events -----------------------------------------------------------------------------------

TEST_F(ViewTest, ANewSlideBringsBarsFitCacheAndStatusUpToDate) {
  slide = AddSlide();
  Open(1000, 800);
  EXPECT_EQ(view->StatusText(), u"Slide 1 of 1");
  view->repaint();
  AddBox(slide, CPRectF(-400, 100, 100, 200), kGreen);  // far left of the slide
  CPRef<CPSlide> second = doc->CreateNormalSlide(6);
  // The reference is copied here and not moved, because its pointer is still needed for the hint
  // below.
  doc->InsertSlide(second, -1);
  // Inserting a slide and adding an object don't reach the view by themselves; the bar appears
  // only after the hint.
  EXPECT_FALSE(view->HasHorizontalBar());
  doc->NotifyObservers(hint::kSlideAdded, reinterpret_cast<std::uintptr_t>(second.get()));
  EXPECT_TRUE(view->IsCacheDirty() || view->CacheRebuilds() > 0);
  // The page size hasn't changed, so the zoom is still the fit zoom although an object now lies
  // far outside the slide.
  EXPECT_EQ(view->GetZoom(), view->GetFitZoom());
  EXPECT_EQ(view->StatusText(), u"Slide 1 of 2");
  EXPECT_TRUE(view->HasHorizontalBar());  // fitting concerns the slide; the object needs the bar

  doc->ActivateMasters();
  EXPECT_EQ(view->StatusText(), u"Slide Master");
}

TEST_F(ViewTest, AMoveHintRedrawsThePictureAtOnce) {
  slide = AddSlide();
  Open(1000, 800);
  view->repaint();
  const base::Rect r = view->DeviceSlideRect();
  // With the slide 960 pixels wide, 100 pixels are 75 points, which lies inside the box from 50 to
  // 150 added below.
  const int x = r.left + 100, y = r.top + 100;
  AddBox(slide, CPRectF(50, 50, 150, 150), kGreen);
  // Shows that adding the box alone leaves the old picture, so the change seen next is due to the
  // hint.
  EXPECT_NE(view->CompositionImage().GetPixel(x, y), kGreen);
  doc->NotifyObservers(hint::kObjectsChanged, 0);  // no event loop in between
  EXPECT_EQ(view->CompositionImage().GetPixel(x, y), kGreen);
}

TEST_F(ViewTest, CtrlWheelZoomsInTenPercentStepsWithinTheLimits) {
  slide = AddSlide();
  Open(1000, 800);
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    // The event goes straight to the view with an angle of 120 per notch. The helper returns
    // whether the view accepted it, which tells an ignored notch from a refused one.
    QWheelEvent e(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &e);
    return e.isAccepted();
  };
  view->SetZoom(0.05f, false);
  ASSERT_EQ(view->GetZoom(), 0.1f);
  EXPECT_TRUE(wheel(-120, Qt::ControlModifier));  // toward the user at 0.1: ignored
  EXPECT_EQ(view->GetZoom(), 0.1f);

  view->SetZoom(0.95f - k2m20, false);
  const float z = view->GetZoom();
  EXPECT_NEAR(z, 0.95f, 1e-6);
  EXPECT_TRUE(wheel(120, Qt::ControlModifier));
  // A notch is 120 / 1200 = 0.1. The sum is a new request, so SetZoom adds its small amount once
  // more: 0.95 ends at about 1.05.
  const float n = static_cast<float>(static_cast<double>(z) + 120 / 1200.0);
  EXPECT_EQ(view->GetZoom(), static_cast<float>(static_cast<double>(n) + 9.5367431640625e-07));
  EXPECT_NEAR(view->GetZoom(), 1.05f, 2e-6);

  view->SetZoom(4.0f, false);
  EXPECT_TRUE(wheel(120, Qt::ControlModifier));
  EXPECT_EQ(view->GetZoom(), 4.0f);

  // Shift is refused and changes nothing.
  const int pos = view->ScrollPos(true);
  EXPECT_FALSE(wheel(-120, Qt::ShiftModifier));
  EXPECT_EQ(view->ScrollPos(true), pos);
  EXPECT_EQ(view->GetZoom(), 4.0f);

  // A fitted tiny slide has a zoom above 4: a notch away is ignored, fitting goes on.
  PageSize(20, 15);
  view->SetZoom(0, true);
  // By hand: 600 / (15 + 38) is about 11.3, beyond the limit that holds for requests. A notch
  // treated as a request would be cut to 4 and would end the fitting.
  ASSERT_GT(view->GetZoom(), 4.0f);
  EXPECT_TRUE(wheel(120, Qt::ControlModifier));
  EXPECT_TRUE(view->IsFitting());
}

TEST_F(ViewTest, APlainNotchScrollsOneLineOrOnePage) {
  slide = AddSlide();
  Open(1000, 800);
  // The slide is then 2880 pixels high, so the range is wide enough for steps of 10 and 100
  // without reaching an end.
  view->SetZoom(4.0f, false);
  ASSERT_TRUE(view->HasVerticalBar());
  auto notch = [&](int delta) {
    const int before = view->ScrollPos(true);
    QWheelEvent e(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &e);
    EXPECT_TRUE(e.isAccepted());
    return view->ScrollPos(true) - before;
  };
  // The number of lines set in the system doesn't change the step: 3, 7 and 30 all give 10 pixels.
  for (int lines : {3, 7, 30}) {
    QApplication::setWheelScrollLines(lines);
    EXPECT_EQ(notch(-120), 10) << lines;
    EXPECT_EQ(notch(120), -10) << lines;
    EXPECT_EQ(notch(-360), 10) << lines;  // one line whatever the size of the turn
  }
  QApplication::setWheelScrollLines(1);
  EXPECT_EQ(notch(-120), 10);
  EXPECT_EQ(notch(120), -100);  // a computed -1 counts as a page
  // The page setting is tested only if Qt really keeps the -1.
  if (QApplication::setWheelScrollLines(-1); QApplication::wheelScrollLines() == -1) {
    EXPECT_EQ(notch(-120), 100);
    EXPECT_EQ(notch(120), -100);
  }
}

TEST_F(ViewTest, ButtonsGoToTheToolInSlideUnitsAndTheMiddleButtonDoesNothing) {
  slide = AddSlide();
  Open(1000, 800);
  RecordingTool tool;
  view->SetTool(&tool);
  const base::Rect r = view->DeviceSlideRect();
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(r.left + 40, r.top + 80));
  ASSERT_EQ(tool.Count('L'), 1);
  CPPointF want;
  view->DeviceToSlide(CPPointF{static_cast<float>(r.left + 40), static_cast<float>(r.top + 80)}, want);
  EXPECT_FLOAT_EQ(tool.last.x, want.x);
  EXPECT_FLOAT_EQ(tool.last.y, want.y);
  // Only these two bits are compared, so other flags don't matter.
  EXPECT_EQ(tool.calls.back().second & (view_keys::kLeftButton | view_keys::kShift),
            view_keys::kLeftButton | view_keys::kShift);
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left + 40, r.top + 80));
  EXPECT_EQ(tool.Count('l'), 1);

  // Both counts are taken before the middle click, which must neither reach the tool nor change
  // the selection.
  const std::size_t calls = tool.calls.size();
  const std::uint32_t selected = selection->GetObjectCount();
  QTest::mousePress(view.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseRelease(view.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_EQ(tool.calls.size(), calls);
  EXPECT_EQ(static_cast<std::uint32_t>(selection->GetObjectCount()), selected);

  // The cursor comes from the tool.
  QTest::mouseMove(view.get(), QPoint(310, 310));
  EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ViewTest, ArrowKeysTheToolLeavesNudgeTheSelectedObjects) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(slide, CPRectF(100, 100, 200, 150), kGreen);
  Open(1000, 800);
  selection->SelectObject(box, select_flags::kReplace);
  HintLog log;
  doc->AddObserver(&log);
  QTest::keyClick(view.get(), Qt::Key_Right);
  // One key press moves the object by 5 points: right takes left from 100 to 105, and up takes top
  // from 100 to 95.
  EXPECT_FLOAT_EQ(box->GetBounds().left, 105);
  EXPECT_TRUE(log.Saw(hint::kObjectsChanged));
  QTest::keyClick(view.get(), Qt::Key_Up);
  EXPECT_FLOAT_EQ(box->GetBounds().top, 95);

  RecordingTool tool;
  tool.takeKeys = true;
  view->SetTool(&tool);
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_FLOAT_EQ(box->GetBounds().left, 105);  // the tool took it
  EXPECT_EQ(tool.calls.back(), (std::pair<char, std::uint32_t>{'K', vk::kLeft}));
  QTest::keyClick(view.get(), Qt::Key_A);
  // The letter's last record is the character, which comes after its key and arrives in lower case
  // because Shift isn't held.
  EXPECT_EQ(tool.calls.back(), (std::pair<char, std::uint32_t>{'C', u'a'}));
  // The log is a local object and the document outlives it, so it has to be taken off the list
  // here.
  doc->RemoveObserver(&log);
}

TEST_F(ViewTest, AcceleratorsOnlyWhileNoEditorWindowExists) {
  // The table is registered outside the fixture, so the last line of the test replaces it with an
  // empty one.
  base::RegisterAccelerators(slide_view_ids::kAccelerators, {{0x78, 0, slide_view_ids::kCancelTool}});  // F9
  slide = AddSlide();
  Open(600, 400);
  RecordingTool tool;
  view->SetTool(&tool);
  QTest::keyClick(view.get(), Qt::Key_F9);
  // The accelerator becomes a command, which reaches the tool as Escape. With an editor window
  // open, the same key arrives untranslated as 0x78.
  EXPECT_EQ(tool.calls.back(), (std::pair<char, std::uint32_t>{'K', vk::kEscape}));  // command 40259
  OpenEditor editor;
  view->SetTextEdit(&editor);
  QTest::keyClick(view.get(), Qt::Key_F9);
  EXPECT_EQ(tool.calls.back(), (std::pair<char, std::uint32_t>{'K', 0x78u}));
  // The editor is a local object and goes before the fixture's view, so the view must let go of it
  // first.
  view->SetTextEdit(nullptr);
  base::RegisterAccelerators(slide_view_ids::kAccelerators, {});
}

TEST_F(ViewTest, ARelayedHintReachesTheOthersButNotTheViewItself) {
  slide = AddSlide();
  CountingView* counting = Open<CountingView>(600, 400);
  HintLog log;
  doc->AddObserver(&log);
  // Drops the hints received while opening, so that whatever follows comes from the relay or the
  // broadcast.
  counting->seen.clear();
  counting->OnUpdate(nullptr, hint::kGridChanged);
  EXPECT_TRUE(log.Saw(hint::kGridChanged));
  // The view leaves itself out when it passes a hint on; otherwise it would handle the same hint
  // twice.
  EXPECT_TRUE(counting->seen.empty());
  counting->OnUpdate(nullptr, 0);  // hint 0 is not relayed
  EXPECT_EQ(log.hints.size(), 1u);
  doc->NotifyObservers(hint::kGridChanged, 0);  // the document's own broadcast reaches it
  EXPECT_EQ(counting->seen, std::vector<std::uint32_t>{hint::kGridChanged});
  doc->RemoveObserver(&log);

  // The view leaves the registry with its window.
  view.reset();
  doc->AddObserver(&log);
  log.hints.clear();
  // An entry left behind by the view would make this broadcast call a destroyed object.
  doc->NotifyObservers(hint::kGridChanged, 0);
  EXPECT_EQ(log.hints.size(), 1u);
  doc->RemoveObserver(&log);
}

TEST_F(ViewTest, HintFourStartsEditingWithALeftButtonPress) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(slide, CPRectF(100, 100, 200, 150), kGreen);
  Open(600, 400);
  EXPECT_EQ(doc->GetActivationHost(), static_cast<IPObjectActivationHost*>(view.get()));
  // The object travels as the hint's data. Because editing starts with a left press on it, the
  // object ends up selected, which the next line checks.
  doc->NotifyObservers(hint::kStartTextEdit, reinterpret_cast<std::uintptr_t>(box));
  EXPECT_TRUE(selection->IsSelectedById(box->GetClientId()));
  // 0xBBF is no hint: nothing happens.
  view->repaint();
  doc->NotifyObservers(0xBBF, 0);
  EXPECT_FALSE(view->IsCacheDirty());
  doc->NotifyObservers(hint::kTextEditEnded, 0);
  // Unlike the unknown code, this hint rebuilds the cache before it returns, so the cache is clean
  // again although no events were pumped.
  EXPECT_FALSE(view->IsCacheDirty());  // redrawn at once
  EXPECT_GT(view->CacheRebuilds(), 1);
}

TEST_F(ViewTest, ARightClickShowsTheObjectsMenuWithTheirEntriesFromTheFifthItem) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(slide, CPRectF(100, 100, 200, 150), kGreen);
  Open(600, 400);
  std::vector<std::uint32_t> shown;
  int calls = 0;
  // The tracker stands in for the popup, which would wait for the user, and notes the commands,
  // with 0 for a separator.
  CPSlideView::SetPopupTracker([&](const base::MenuItem& popup, const QPoint&) {
    ++calls;
    shown.clear();
    for (const base::MenuItem& item : popup.items) shown.push_back(item.separator ? 0u : item.command);
  });
  QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(50, 50), QPoint(50, 50));
  QApplication::sendEvent(view.get(), &none);
  ASSERT_EQ(calls, 1);  // a slide is selected: menu 17107
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{57635, 57634, 57637, 0, 17294, 40207}));

  {
    ComRef<IAttributeSet> a;
    box->ClientDrawing()->GetAttributes(a.Receive());
    a->SetValue(384, 3);  // a picture fill adds "fit to slide"
  }
  selection->SelectObject(box, select_flags::kReplace);
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(150, 150), QPoint(150, 150));
  QApplication::sendEvent(view.get(), &right);
  ASSERT_EQ(calls, 2);
  // Four fixed entries, at least one added, a separator and the menu's own next item make seven.
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ((std::vector<std::uint32_t>(shown.begin(), shown.begin() + 4)),
            (std::vector<std::uint32_t>{57635, 57634, 57637, 0}));
  std::vector<std::uint32_t> added;
  std::size_t i = 4;
  // The object's own entries run from index 4 to the next separator and are expected in ascending
  // order of their command numbers.
  for (; i < shown.size() && shown[i] != 0; ++i) added.push_back(shown[i]);
  EXPECT_FALSE(added.empty());
  EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
  EXPECT_NE(std::find(added.begin(), added.end(), 40243u), added.end());
  // Keeps the index i + 1 below within the list.
  ASSERT_LT(i + 1, shown.size());
  EXPECT_EQ(shown[i + 1], 57642u);  // the menu's own fifth item follows the separator
}

}  // namespace
