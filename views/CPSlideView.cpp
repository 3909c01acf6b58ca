/*
 * Shows the current slide on a grey desk, zoomed and scrolled, and passes mouse and key input to
 * the active tool in slide coordinates. ComputeMapping turns client size, zoom and scroll offsets
 * into m_, inverse_ and deviceSlideRect_, which painting, input and the text editor share. A
 * change from the document, the scroll bars, the zoom or a resize therefore updates the offsets
 * first, then the mapping, then the viewports. Painting has two layers: a cached picture of desk,
 * slide, grid and guides, redrawn only when marked dirty, and a composition that adds selection
 * handles and tool feedback on each paint. Create must succeed before sizes are acted on, and
 * OnDestroy must run while the document can still be reached.
 */
#include "views/CPSlideView.h"
#include "views/CPSlideSorterView.h"
#include "views/CPOutlineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CPContextMenuBuilder.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Machine.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/qt/QtBridge.h"
#include "text/CPTextRenderer.h"
#include "views/CPTextEditWnd.h"
#include "views/CPTool.h"

namespace {

/// Slides larger than this (points) are taken for damaged page setups: the view shows the desk only.
constexpr float kMaxSlideSide = 1.0e6f;
/// Grids with more steps than this are not drawn (a spacing that small shows as a grey blur anyway).
constexpr std::size_t kMaxGridSteps = 4'000'000;
constexpr float kTwoPowMinus20 = 9.5367431640625e-07f;

/// a × b / c rounded half away from zero in 64 bits; -1 for c = 0.
int MulDiv(int a, int b, int c) {
  // The result is also -1 when the quotient does not fit an int, not just for a zero divisor.
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const std::int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -static_cast<std::int64_t>(c) : c;
  // Adding half the divisor to the absolute value rounds halves outward: 5 × 1 / 2 gives (5 + 1) /
  // 2 = 3, and -5 × 1 / 2 gives -3 once the sign is put back.
  const std::int64_t q = (ap + ac / 2) / ac;
  const std::int64_t r = negative ? -q : q;
  return r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min() ? -1 : static_cast<int>(r);
}

/// Truncation toward zero held inside the int range (NaN gives 0).
int Trunc(float v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31. Casting a float outside the int range is undefined
  // in C++, so values from there on take the limit instead.
  if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483520.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// ComputeMapping uses this to refuse a matrix in which an overflow or a division has left an
// infinity or a NaN.
bool Finite(const CPMatrix& m) {
  return std::all_of(m.m.begin(), m.m.end(), [](float v) { return std::isfinite(v); });
}

/// The handles of the selection drawn on a device context.
class DcHandlePainter final : public IPHandlePainter {
public:
  explicit DcHandlePainter(gfx::Dc& dc) : dc_(dc) {}
  void SaveState() override { dc_.SaveDC(); }
  void RestoreState() override { dc_.RestoreDC(-1); }
  void Line(int x1, int y1, int x2, int y2) override {
    dc_.MoveTo(x1, y1);
    dc_.LineTo(x2, y2);
  }
  void Ellipse(int left, int top, int right, int bottom, std::uint32_t color) override {
    // Selecting returns the brush that was there before; it goes back after the ellipse so that
    // later drawing on the same context is not filled with this colour.
    const gfx::Brush old = dc_.SelectBrush(gfx::Brush::Solid(color));
    dc_.Ellipse(left, top, right, bottom);
    dc_.SelectBrush(old);
  }
  void Outline(const int* xy, int count, std::uint32_t color, int width) override {
    // xy holds x and y in turn and must have 2 × count values: point 1 is xy[2], xy[3]. With no
    // points nothing is selected or drawn.
    if (count <= 0) return;
    std::vector<base::Point> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = {xy[2 * i], xy[2 * i + 1]};
    const gfx::Pen oldPen = dc_.SelectPen(gfx::Pen::Create(gfx::PS_SOLID, width, color));
    // The null brush leaves the inside unfilled, so the object under the outline stays visible.
    const gfx::Brush oldBrush = dc_.SelectBrush(gfx::Brush::Null());
    dc_.Polygon(points);
    dc_.SelectBrush(oldBrush);
    dc_.SelectPen(oldPen);
  }

private:
  // Borrowed, not owned: the painter must not outlive the device context it was made for.
  gfx::Dc& dc_;
};

/// The virtual-key code of a Qt key, 0 for keys the tables do not name.
std::uint32_t VirtualKeyOf(const QKeyEvent& e) {
  const int k = e.key();
  // Qt gives digits and capital letters their ASCII codes, which are also their virtual-key codes,
  // so they pass through unchanged.
  if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return static_cast<std::uint32_t>(k);
  // The function keys run without gaps in both tables: F3 is two past F1 and gives 0x72.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70u + static_cast<std::uint32_t>(k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 0x08;
    // Qt reports Shift+Tab as a key of its own, Backtab; both become the one Tab code, and Shift
    // has to be read from the modifiers.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

// Shared by mouse and wheel input. Alt and the other modifiers are dropped, so tools cannot see
// them through these flags.
std::uint32_t KeyFlags(Qt::KeyboardModifiers m) {
  std::uint32_t f = 0;
  if (m & Qt::ShiftModifier) f |= view_keys::kShift;
  if (m & Qt::ControlModifier) f |= view_keys::kControl;
  return f;
}

CPSlideView::PopupTracker& Tracker() {
  // One tracker for all slide views, made at first use and empty until SetPopupTracker fills it.
  static CPSlideView::PopupTracker tracker;
  return tracker;
}

/// Replaces the "%d" placeholders of a resource text with the numbers, in order.
std::u16string FormatNumbers(std::u16string text, std::initializer_list<int> numbers) {
  // Each number takes the first placeholder still left, so "%d / %d" with 3 and 12 becomes "3 /
  // 12". Surplus numbers are dropped, and surplus placeholders stay in the text.
  for (int n : numbers) {
    const std::size_t at = text.find(u"%d");
    if (at == std::u16string::npos) break;
    const std::string digits = std::to_string(n);
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  }
  return text;
}

/// The selection's context menu: the objects' menu with their own entries from the fifth item, or
/// the menu of selected slides, or that of an empty selection. -1 when nothing can be shown.
int BuildSelectionMenu(CPSelection& selection, CPContextMenuBuilder& menu) {
  CPSelection::ObjectCollection* objects = selection.GetSelectedObjects();
  if (objects && objects->GetCount() > 0) {
    menu.LoadMenu(slide_view_ids::kObjectsMenu);
    // Objects are told whether they share the menu with others, so each can choose its entries for
    // a single or a multiple selection.
    const bool several = objects->GetCount() > 1;
    for (std::int32_t i = 0; i < objects->GetCount(); ++i)
      if (CPRef<CPSlideObject> o = objects->GetAt(i)) o->AddContextMenuItems(menu, several);
    // The position counts from zero, so 4 is the fifth item. It comes after the loop because the
    // objects must have added their entries first.
    menu.BuildMenu(4);
  } else {
    menu.LoadMenu(selection.GetSlideCount() > 0 ? slide_view_ids::kSlidesMenu : slide_view_ids::kNoSelectionMenu);
  }
  // A menu resource that fails to load ends here as -1, and OnContextMenu then shows nothing.
  return menu.HasMenu() ? 0 : -1;
}

}  // namespace

// ---- construction and lifetime ----------------------------------------------------------------

CPSlideView::CPSlideView() : ownTool_(std::make_unique<CPTool>()) {
  drawingCommands_ = framework::CreateHandler("IMP_commands_slide_view_drawing", this);
  viewCommands_ = framework::CreateHandler("IMP_commands_slide_view", this);
  // Two drawing contexts are made the same way, one for the cached slide picture and one for the
  // window. The registered class is tried first, and the direct factory call steps in when that
  // fails or yields nothing.
  IDrawingsDrawContext* made = nullptr;
  if (FAILED(com::CreateInstance(drawing::paint::CLSID_DrawContext, &made)) || !made)
    made = drawing::paint::CreateDrawContext();
  cacheContext_ = ComRef<IDrawingsDrawContext>(made);
  // Cleared so that the test after the second creation cannot mistake the first context for a new
  // one.
  made = nullptr;
  if (FAILED(com::CreateInstance(drawing::paint::CLSID_DrawContext, &made)) || !made)
    made = drawing::paint::CreateDrawContext();
  windowContext_ = ComRef<IDrawingsDrawContext>(made);

  // Tells Qt that the view paints its own background, so Qt does not erase it before each paint,
  // which would flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends move events only while a button is down, and the cursor and the
  // tool's hover behaviour would not follow the mouse.
  setMouseTracking(true);
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->hide();
    bar->setRange(0, 0);
    bar->setSingleStep(kLine);
    bar->setPageStep(kPage);
    // A child widget takes over its parent's cursor unless it has its own; this keeps the tool
    // cursors set by OnSetCursor off the bars.
    bar->setCursor(Qt::ArrowCursor);
  }
  // actionTriggered comes from user actions, not from setValue or setRange, so positions set by
  // the view do not come back here as scroll requests.
  QObject::connect(hBar_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(false, a); });
  QObject::connect(vBar_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(true, a); });
}

CPSlideView::~CPSlideView() {
  // Does nothing if the document's closing has already run it. It comes first because the editor
  // and the selection need the view still whole.
  OnDestroy();
  // The tool's states may still ask the view for a repaint while they are released.
  if (tool_ == ownTool_.get()) tool_ = nullptr;
  ownTool_.reset();
  if (cacheContext_) {
    // The contexts are reference counted and could be held elsewhere; cut off here, they keep no
    // pointer to a dead view or device context.
    cacheContext_->SetDC(nullptr);
    cacheContext_->SetHost(nullptr);
  }
  if (windowContext_) {
    windowContext_->SetDC(nullptr);
    windowContext_->SetHost(nullptr);
  }
}

bool CPSlideView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CPView::Create(context, parent)) return false;
  composition_ = std::make_unique<gfx::OffscreenImage>();
  cache_ = std::make_unique<gfx::OffscreenImage>();
  // 100 by 100 is just a starting size; EnsureImages enlarges both images once the client area is
  // known.
  if (FAILED(composition_->SetSize(100, 100)) || FAILED(cache_->SetSize(100, 100))) return false;
  if (!cacheContext_ || !windowContext_) return false;
  // The contexts call back into the view through this interface. The destructor takes the pointer
  // away again.
  cacheContext_->SetHost(static_cast<IPDrawingOperationHost*>(this));
  windowContext_->SetHost(static_cast<IPDrawingOperationHost*>(this));
  accelerators_ = framework::ui::AcceleratorTable::Load(slide_view_ids::kAccelerators);
  // The tool becomes active only if it attaches. With tool_ null, mouse input is ignored and the
  // arrow keys go straight to nudging the selection.
  if (ownTool_->Attach(this)) tool_ = ownTool_.get();
  // The in-place text editor lives as long as the view.
  ownTextEdit_ = CPTextEditWnd::Create(this, this);
  // An editor that was already set as the current one is kept; the view's own then stays in
  // reserve.
  if (!textEdit_) textEdit_ = ownTextEdit_;
  // OnSize does nothing until this is set, because the images and contexts it relies on do not
  // exist earlier.
  created_ = true;
  return true;
}

void CPSlideView::OnDestroy() {
  // Reached from both OnDocumentClosing and the destructor; the flag makes the second call a
  // no-op.
  if (destroyed_) return;
  destroyed_ = true;
  if (ownTextEdit_) {  // editing ends with the text in its body while the document is still there
    if (ownTextEdit_->HasWindow() && ownTextEdit_->Object()) ownTextEdit_->Object()->Deactivate();
    if (textEdit_ == ownTextEdit_) textEdit_ = nullptr;
    // The member is emptied before Destroy runs, so anything called back during the destruction
    // finds no editor instead of a half-destroyed one.
    std::exchange(ownTextEdit_, nullptr)->Destroy();
  }
  if (ObserverSite()) {
    // The view's object selection goes with it, and the notify flag lets the other observers
    // redraw without the handles.
    if (CPSelection* selection = ObserverSite()->GetSelection()) selection->ClearObjectSelection(select_flags::kNotify);
  }
  accelerators_ = {};
  // Comes last because the selection above is reached through the observer site, which is gone
  // after this.
  UnregisterObserver();
}

void CPSlideView::OnDocumentClosing() {
  // The view's own teardown must precede the base's, since it still writes edited text back and
  // clears the selection.
  OnDestroy();
  CPView::OnDocumentClosing();
}

void CPSlideView::OnInitialUpdate() {
  CPView::OnInitialUpdate();
  // All observers are told to rebuild, since the views were made before the document had its
  // content. In this view OnDocNotify answers the code by marking the cache dirty and refreshing
  // the status text.
  if (CPDoc* doc = GetPresentation()) doc->NotifyObservers(hint::kViewsRebuild, 0);
  // Offsets and bars start from zero; UpdateScrollBars then works out the real range, and with no
  // earlier range it starts in the middle of the new one.
  scrollX_ = scrollY_ = 0;
  SetBarPos(false, 0);
  SetBarPos(true, 0);
  UpdateScrollBars();
}

void CPSlideView::OnUpdate(framework::IVLDocView*, std::uintptr_t hintCode) {
  // Hint 0 carries no information and is dropped. Other hints go through the observer site, so
  // they take the same path as the document's own notifications.
  if (hintCode == 0) return;
  if (IPSObserver* site = ObserverSite())
    site->Notify(static_cast<IPDocObserver*>(DocObserver()), static_cast<std::uint32_t>(hintCode), 0);
}

CPTextDraw* CPSlideView::GetTextDraw() {
  // Created on first request and then kept for the life of the view, which owns it; callers must
  // not delete the pointer.
  if (!renderer_) renderer_ = std::make_unique<CPTextRenderer>();
  return renderer_.get();
}

CPSlide* CPSlideView::CurrentSlide() const {
  // Null when there is no document, no selection or no current slide; callers must test for it.
  CPDoc* doc = GetPresentation();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  return selection ? selection->GetCurrentSlide() : nullptr;
}

// ---- mapping ------------------------------------------------------------------------------------

void CPSlideView::SlideToDevice(const CPPointF& in, CPPointF& out) {
  // The copy comes first, so in and out may be the same point.
  out = in;
  m_.TransformPoint(out);
}

void CPSlideView::SlideToDeviceRect(const CPRectF& in, CPRectF& out) {
  // Two corners are enough because m_ only scales and moves; with a rotation in it, the result
  // would no longer bound the rectangle.
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  m_.TransformPoint(a);
  m_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPSlideView::DeviceToSlideRect(const CPRectF& in, CPRectF& out) {
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  // When the mapping cannot be inverted, inverse_ is the identity and device coordinates come back
  // unchanged.
  inverse_.TransformPoint(a);
  inverse_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPSlideView::DeviceToSlide(const CPPointF& in, CPPointF& out) {
  out = in;
  inverse_.TransformPoint(out);
}

void CPSlideView::SlideToDevice(base::Point& p) {
  CPPointF f{static_cast<float>(p.x), static_cast<float>(p.y)};
  m_.TransformPoint(f);
  // The whole-number form cuts toward zero: 10.9 becomes 10 and -0.9 becomes 0. A trip to device
  // and back can therefore lose a unit, so exact work belongs in the float versions.
  p = {Trunc(f.x), Trunc(f.y)};
}

void CPSlideView::SlideToDeviceRect(base::Rect& r) {
  base::Point a = r.TopLeft(), b = r.BottomRight();
  SlideToDevice(a);
  SlideToDevice(b);
  r = {a.x, a.y, b.x, b.y};
}

void CPSlideView::DeviceToSlide(base::Point& p) {
  CPPointF f{static_cast<float>(p.x), static_cast<float>(p.y)};
  inverse_.TransformPoint(f);
  p = {Trunc(f.x), Trunc(f.y)};
}

void CPSlideView::DeviceToSlideRect(base::Rect& r) {
  base::Point a = r.TopLeft(), b = r.BottomRight();
  DeviceToSlide(a);
  DeviceToSlide(b);
  r = {a.x, a.y, b.x, b.y};
}

void CPSlideView::ComputeDeviceScale() {
  base::IMachineFacts& machine = base::Machine();
  // The smaller of the two resolutions serves both axes, which keeps the slide's proportions on a
  // screen with unequal ones.
  int d = std::min(machine.ScreenDpiX(), machine.ScreenDpiY());
  if (d <= 0) d = 96;
  // The factor is 1/72, so this is pixels per point: 96 dpi gives about 1.333.
  screenScale_ = static_cast<float>(d) * 0.013888889f;
  inverseScreenScale_ = 1.0f / screenScale_;
}

namespace {
/// The page setup's size; false when it cannot show a slide (none, empty or absurd).
bool SlideSize(CPDoc* doc, float& w, float& h) {
  // Both sizes are zero if there is no document. On a page refused for its size they still hold
  // the page's values, so callers must go by the return value.
  w = h = 0;
  if (!doc) return false;
  const CPPageSetup page = doc->PageSetup();
  w = static_cast<float>(page.width);
  h = static_cast<float>(page.height);
  return w > 0 && h > 0 && w <= kMaxSlideSide && h <= kMaxSlideSide;
}
}  // namespace

void CPSlideView::ComputeMapping() {
  // Example: a 720 × 540 slide at 96 dpi and zoom 1, unscrolled in a 1200 × 900 client, has a
  // factor of about 1.333 and half sizes 480 and 360 around the centre (600, 450). The slide lies
  // at 120, 90, 1080, 810, and m_ takes slide point (0, 0) to (120, 90).
  ComputeDeviceScale();
  const base::Rect client = ClientRect();
  float w = 0, h = 0;
  const bool usable = SlideSize(GetPresentation(), w, h);
  slideRect_ = CPRectF(0, 0, w, h);
  // Both start as the identity so that every early return below leaves finite matrices behind.
  m_.SetIdentity();
  inverse_.SetIdentity();
  if (!usable) {
    // Nothing to map: the desk alone, with a finite identity mapping.
    const base::Point c = client.CenterPoint();
    // An empty rectangle at the client's centre; MappingUsable reads the emptiness as "no slide to
    // show".
    deviceSlideRect_ = {c.x, c.y, c.x, c.y};
    return;
  }
  CPRectF C;
  CPRectF::FromRect(client, C);
  CPRectF S(0, 0, w, h);
  C.InflateSides(-static_cast<float>(kMargin), -static_cast<float>(kMargin), -static_cast<float>(kMargin),
                 -static_cast<float>(kMargin));
  // The scale that would fill the inset client area in each direction. Fit mode takes the smaller
  // so the whole slide shows; otherwise the screen scale times zoom_ is used.
  const float sx = (C.right - C.left) / (S.right - S.left);
  const float sy = (C.bottom - C.top) / (S.bottom - S.top);
  // Scaled about its centre and moved onto the centre of C, then zoomed about that centre: the
  // rectangle is built from C's centre and the scaled size, which keeps whole numbers whole.
  const float factor = (fit_ ? (sx <= sy ? sx : sy) : screenScale_) * (fit_ ? 1.0f : zoom_);
  const float halfW = (S.right - S.left) * factor * 0.5f, halfH = (S.bottom - S.top) * factor * 0.5f;
  const float cx = (C.left + C.right) * 0.5f, cy = (C.top + C.bottom) * 0.5f;
  S = CPRectF(cx - halfW, cy - halfH, cx + halfW, cy + halfH);
  // The offsets are subtracted: scrolling right or down moves the slide left or up.
  S.Offset({-scrollX_, -scrollY_});
  S.ToRect(deviceSlideRect_);
  // The rectangle goes to whole pixels and back before the scale is taken from it. The matrix thus
  // maps the slide exactly onto deviceSlideRect_, and frame, shadow and content share the same
  // edges.
  CPRectF::FromRect(deviceSlideRect_, S);
  const float ax = (S.right - S.left) / w, ay = (S.bottom - S.top) / h;
  CPMatrix scale, move;
  scale.SetScale(ax, ay);
  move.SetTranslate(S.left, S.top);
  // Scale first, then move: the translation is already in pixels and must not be scaled.
  CPMatrix::Multiply(scale, move, m_);
  if (!Finite(m_)) {
    // inverse_ is still the identity here, so the pair stays consistent.
    m_.SetIdentity();
    return;
  }
  // A window too small for the slide gives a singular matrix: device points then map as they are.
  if (m_.IsInvertible()) {
    m_.Invert(inverse_);
    if (!Finite(inverse_)) inverse_.SetIdentity();
  }
}

// Both tests are needed: with an unusable page m_ is the identity, which can be inverted, and only
// the empty rectangle gives it away.
bool CPSlideView::MappingUsable() const { return !deviceSlideRect_.IsEmpty() && m_.IsInvertible(); }

float CPSlideView::GetFitZoom() {
  const CPGlobalSettings& settings = GlobalSettings();
  int dx = settings.GetPixelsPerInchX(), dy = settings.GetPixelsPerInchY();
  if (dx <= 0) dx = 96;
  if (dy <= 0) dy = 96;
  float w = 0, h = 0;
  if (!SlideSize(GetPresentation(), w, h)) return 1.0f;
  const base::Rect client = ClientRect();
  // The pixel margin is turned into points, the unit of the slide size. A 1200-pixel client at 96
  // dpi likewise counts as 1200 × 72 / 96 = 900 points, to be divided by slide width plus margin.
  const int mx = MulDiv(kPixelsFitMargin, 72, dx), my = MulDiv(kPixelsFitMargin, 72, dy);
  const float zx = static_cast<float>(MulDiv(client.Width(), 72, dx)) / (w + static_cast<float>(mx));
  const float zy = static_cast<float>(MulDiv(client.Height(), 72, dy)) / (h + static_cast<float>(my));
  return zx < zy ? zx : zy;
}

void CPSlideView::SetZoom(float zoom, bool fit) {
  fit_ = fit;
  if (fit) {
    // In fit mode ComputeMapping derives its scale from the client area and does not read zoom_,
    // so this value does not affect the drawing.
    zoom_ = GetFitZoom();
  } else {
    if (zoom == zoom_) return;
    if (!std::isfinite(zoom)) return;
    zoom_ = static_cast<float>(static_cast<double>(zoom) + 9.5367431640625e-07);
    // The bounds apply after the small addition above, so a request for 4 is stored as exactly 4.
    // The fit zoom is not held within them.
    if (zoom_ > 4.0f) zoom_ = 4.0f;
    if (zoom_ < 0.1f) zoom_ = 0.1f;
  }
  // Must come before Relayout: it sets the scroll offsets and the bars' visibility that the new
  // mapping depends on.
  UpdateScrollBars();
  Relayout();
  RedrawNow();
}

std::u16string CPSlideView::GetZoomList() {
  if (auto list = base::LoadString(slide_view_ids::kZoomListText)) return *list;
  return CPView::GetZoomList();
}

void CPSlideView::ApplyFitZoom() {
  // SetZoom works out the fit zoom again by itself, so the flag is what counts here. It does not
  // call back into this method, so there is no loop.
  if (fit_) SetZoom(GetFitZoom(), true);
}

void CPSlideView::InvalidateSlide(bool, std::uint8_t flags) {
  // The flags add up until the next rebuild. 1 makes RenderSlideCache redraw the slide, while 0
  // asks only for a repaint over the cached picture, which is much cheaper. The first parameter
  // has no effect.
  cacheDirty_ |= flags;
  update();
}

void CPSlideView::RedrawNow() {
  update();
  // repaint draws at once instead of at the next turn of the event loop. Qt forbids calling it
  // from inside a paint event, hence the painting_ test.
  if (isVisible() && !painting_) repaint();
}

void CPSlideView::ApplyViewport(IDrawingsDrawContext* context) {
  // With an unusable mapping the context keeps its former viewport instead of getting an empty
  // one.
  if (!context || !MappingUsable()) return;
  context->SetViewport(deviceSlideRect_, {slideRect_.left, slideRect_.top, slideRect_.right, slideRect_.bottom});
  context->UpdateTransform();
}

void CPSlideView::ApplyViewports() {
  ApplyViewport(cacheContext_.get());
  ApplyViewport(windowContext_.get());
  // The in-place editor is a window of its own and has to be moved along whenever the slide's
  // place or scale changes.
  if (ownTextEdit_) ownTextEdit_->Reposition();
}

void CPSlideView::Relayout() {
  // The order matters: ApplyViewports passes on the rectangle that ComputeMapping has just set.
  // Scroll offsets must be final before this is called.
  InvalidateSlide(false, 1);
  ComputeMapping();
  ApplyViewports();
}

// ---- scroll bars -----------------------------------------------------------------------------------

base::Rect CPSlideView::ClientRect() const {
  // The bars are child widgets lying over the view, so their thickness is taken off by hand: the
  // vertical bar narrows the width, the horizontal one the height. Never negative, even in a tiny
  // window.
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {0, 0, std::max(0, width() - (v_.shown ? extent : 0)), std::max(0, height() - (h_.shown ? extent : 0))};
}

void CPSlideView::PlaceBars() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Each bar stops short of the other when both show, leaving the corner free.
  vBar_->setGeometry(width() - extent, 0, extent, std::max(0, height() - (h_.shown ? extent : 0)));
  hBar_->setGeometry(0, height() - extent, std::max(0, width() - (v_.shown ? extent : 0)), extent);
  vBar_->setVisible(v_.shown);
  hBar_->setVisible(h_.shown);
}

void CPSlideView::EnsureImages() {
  // Each side grows separately: a 100 × 100 image and an 80 × 300 client give 100 × 300.
  const base::Rect c = ClientRect();
  for (gfx::OffscreenImage* image : {composition_.get(), cache_.get()}) {
    if (!image) continue;
    const int w = image->GetWidth(), h = image->GetHeight();
    // The images only grow: a smaller window keeps them as they are.
    if (w < c.Width() || h < c.Height()) image->SetSize(std::max(w, c.Width()), std::max(h, c.Height()));
  }
}

void CPSlideView::ShowBar(bool vertical, bool show) {
  Bar& b = vertical ? v_ : h_;
  if (b.shown == show) return;
  b.shown = show;
  PlaceBars();
  // Hiding a bar enlarges the client area, which may then exceed the images.
  EnsureImages();
}

void CPSlideView::SetBarRange(bool vertical, int min, int max) {
  Bar& b = vertical ? v_ : h_;
  // The range is stored here as well as in the widget, because the view decides positions from its
  // own copy.
  b.min = min;
  b.max = max;
  QScrollBar* bar = vertical ? vBar_ : hBar_;
  const QSignalBlocker block(bar);
  bar->setRange(min, max);
}

void CPSlideView::SetBarPos(bool vertical, int pos) {
  Bar& b = vertical ? v_ : h_;
  // std::clamp requires its lower bound not to exceed the upper one, so the two ends are put in
  // order first.
  b.pos = std::clamp(pos, std::min(b.min, b.max), std::max(b.min, b.max));
  QScrollBar* bar = vertical ? vBar_ : hBar_;
  const QSignalBlocker block(bar);
  bar->setValue(b.pos);
}

void CPSlideView::UpdateScrollBars() {
  CPSlide* slide = CurrentSlide();
  // Without a current slide there is nothing to scroll: bars, range and offsets all go back to
  // zero.
  if (!slide) {
    ShowBar(false, false);
    ShowBar(true, false);
    scrollRange_ = {};
    scrollX_ = scrollY_ = 0;
    h_.min = h_.max = h_.pos = v_.min = v_.max = v_.pos = 0;
    return;
  }
  // Kept before the reset below, so that the new position can stand at the same proportion of the
  // new range.
  const float oldX = scrollX_, oldY = scrollY_;
  const base::Rect oldRange = scrollRange_;
  // The content must be measured unscrolled; with the old offsets still in the mapping they would
  // enter the range a second time.
  scrollX_ = scrollY_ = 0;
  ComputeMapping();
  if (!MappingUsable()) {
    ShowBar(false, false);
    ShowBar(true, false);
    scrollRange_ = {};
    return;
  }
  CPRectF extent, mapped;
  // The range follows the slide's content bounds and not the page rectangle, so objects lying
  // beyond the slide's edge can be scrolled to.
  slide->GetContentBounds(extent);
  SlideToDeviceRect(extent, mapped);
  base::Rect e;
  mapped.ToRect(e);
  const base::Rect c = ClientRect();

  auto axis = [&](bool vertical, int lo, int hi, int clientLo, int clientHi, int oldMin, int oldMax, float oldPos,
                  float& position, int& min, int& max) {
    if (lo < clientLo || hi > clientHi) {
      // The range covers what sticks out on each side plus the margin: content from -100 to 1000
      // in a client from 0 to 800 gives -100 - kMargin to 200 + kMargin. Zero, the unscrolled
      // position, always stays inside.
      min = std::min(lo - kMargin, 0);
      max = std::max(hi - clientHi + kMargin, 0);
      SetBarRange(vertical, min, max);
      float p;
      // The position keeps its share of the range: 100 in the old range -100 to 300 is half way,
      // which in a new range of -200 to 600 is 0.5 × 800 - 200 = 200. With no earlier range the
      // middle is taken.
      if (oldMax - oldMin > 0)
        p = std::fabs(oldPos - static_cast<float>(oldMin)) / static_cast<float>(oldMax - oldMin) *
                static_cast<float>(max - min) +
            static_cast<float>(min);
      else
        p = static_cast<float>((max - min) / 2 + min);
      position = p;
      ShowBar(vertical, true);
      SetBarPos(vertical, Trunc(p));
    } else {
      // Content that fits needs no offset, and the mapping then centres the slide by itself.
      position = 0;
      min = max = 0;
      SetBarRange(vertical, 0, 0);
      ShowBar(vertical, false);
    }
  };
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  axis(false, e.left, e.right, c.left, c.right, oldRange.left, oldRange.right, oldX, scrollX_, minX, maxX);
  axis(true, e.top, e.bottom, c.top, c.bottom, oldRange.top, oldRange.bottom, oldY, scrollY_, minY, maxY);
  scrollRange_ = {minX, minY, maxX, maxY};
  // The mapping made above had zero offsets and perhaps other bars; this one uses the final
  // values.
  ComputeMapping();
}

void CPSlideView::OnHScroll(int code, int thumb) { OnScroll(false, code, thumb); }
void CPSlideView::OnVScroll(int code, int thumb) { OnScroll(true, code, thumb); }

bool CPSlideView::OnScroll(bool vertical, int code, int thumb) {
  Bar& b = vertical ? v_ : h_;
  const int p = b.pos;
  int next = p;
  switch (code) {
    case scroll_code::kLineUp: next = p - kLine; break;
    case scroll_code::kLineDown: next = p + kLine; break;
    case scroll_code::kPageUp: next = p - kPage; break;
    case scroll_code::kPageDown: next = p + kPage; break;
    case scroll_code::kThumbPosition:
    case scroll_code::kThumbTrack: next = thumb; break;
    case scroll_code::kTop: next = 0; break;
    case scroll_code::kBottom: next = b.max; break;
    // The end of a drag brings no new position, so nothing is moved or redrawn.
    case scroll_code::kEndScroll: return false;
    default: break;
  }
  // The limits come from scrollRange_, which UpdateScrollBars sets together with the bars' ranges;
  // a step past either end stops there.
  const int lo = vertical ? scrollRange_.top : scrollRange_.left;
  const int hi = vertical ? scrollRange_.bottom : scrollRange_.right;
  next = std::max(next, lo);
  next = std::min(next, hi);
  float& member = vertical ? scrollY_ : scrollX_;
  const bool moved = next != p;
  if (moved) {
    SetBarPos(vertical, next);
    // The offset has to be set before Relayout, which reads it when it builds the mapping.
    member = static_cast<float>(next);
    Relayout();
  }
  // Also done without a move: the offset takes the bar's whole number, dropping a fraction left by
  // UpdateScrollBars.
  member = static_cast<float>(next);
  return moved;
}

void CPSlideView::OnBarAction(bool vertical, int action) {
  QScrollBar* bar = vertical ? vBar_ : hBar_;
  int code = -1;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scroll_code::kLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scroll_code::kLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scroll_code::kPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scroll_code::kPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = scroll_code::kTop; break;
    case QAbstractSlider::SliderToMaximum: code = scroll_code::kBottom; break;
    case QAbstractSlider::SliderMove: code = scroll_code::kThumbTrack; break;
    default: break;
  }
  // While actionTriggered is being sent, sliderPosition already holds the proposed place and value
  // still the old one. OnScroll reads it only for the thumb codes; actions not listed above do not
  // scroll.
  if (code >= 0) OnScroll(vertical, code, bar->sliderPosition());
  // The bar shows what the view decided.
  bar->setSliderPosition((vertical ? v_ : h_).pos);
}

// ---- size ----------------------------------------------------------------------------------------

void CPSlideView::resizeEvent(QResizeEvent* e) {
  CPView::resizeEvent(e);
  // Qt does not move the bars along with the view, so they are placed anew for each size.
  PlaceBars();
  const base::Rect c = ClientRect();
  OnSize(c.Width(), c.Height());
}

void CPSlideView::OnSize(int, int) {
  // Qt may send sizes before Create has finished; these are dropped.
  if (!created_) return;
  EnsureImages();
  InvalidateSlide(true, 1);
  // Offsets first, then the mapping and viewports, and last the fit zoom, which does something
  // only in fit mode.
  UpdateScrollBars();
  Relayout();
  ApplyFitZoom();
}

// ---- status text --------------------------------------------------------------------------------

void CPSlideView::UpdateStatusText() {
  statusText_ = base::LoadStringOrEmpty(slide_view_ids::kSlideOfText);
  CPDoc* doc = GetPresentation();
  if (!doc) return;
  // Masters are tested before slides, because a master has its own text without a number.
  if (doc->MastersCurrent()) {
    statusText_ = base::LoadStringOrEmpty(slide_view_ids::kMasterText);
    return;
  }
  CPSlide* slide = CurrentSlide();
  if (!slide) {
    statusText_.clear();
  } else if (doc->GetSlideCount() == 0) {
    statusText_ = base::LoadStringOrEmpty(slide_view_ids::kNoSlidesText);
  } else {
    // Positions count from zero: the third of twelve slides has position 2 and puts 3 and 12 into
    // the text.
    statusText_ = FormatNumbers(base::LoadStringOrEmpty(slide_view_ids::kSlideOfText),
                                {slide->GetPosition() + 1, doc->GetSlideCount()});
  }
}

void CPSlideView::OnUpdateStatusPane(framework::CCmdUI* ui) {
  // The pane shows the stored text, so a change appears only after UpdateStatusText has run;
  // OnDocNotify calls it for the events that matter.
  ui->Enable(true);
  ui->SetText(statusText_);
}

// ---- document events ------------------------------------------------------------------------------

void CPSlideView::OnDocNotify(std::uint32_t code, std::uintptr_t data) {
  auto invalidate = [this](std::uint8_t flags) { InvalidateSlide(true, flags); };
  // The same sequence as on a resize, for changes that can alter the content's extent and with it
  // the scroll range.
  auto relayoutChain = [this] {
    UpdateScrollBars();
    Relayout();
    ApplyFitZoom();
  };
  switch (code) {
    case 0: invalidate(0); break;
    case hint::kStartTextEdit:
      if (auto* object = reinterpret_cast<CPSlideObject*>(data))
        object->SetTextEditor(this, edit_message::kLeftButtonDown, 4);
      break;
    case hint::kTextEditStarted:
    case hint::kTextEditEnded:
      invalidate(1);
      RedrawNow();
      break;
    case hint::kCurrentSlide:
      invalidate(1);
      UpdateStatusText();
      break;
    // Handles are drawn over the cached picture, so a new selection needs a repaint but no new
    // rendering of the slide.
    case hint::kObjectSelection: invalidate(0); break;
    case hint::kViewsRebuild:
      invalidate(1);
      UpdateStatusText();
      break;
    case hint::kDocumentOpened: UpdateStatusText(); break;
    case hint::kPageSetup:
      // The page size enters the mapping, so matrices and viewports are renewed before the cache
      // is drawn again.
      ComputeMapping();
      ApplyViewports();
      invalidate(1);
      break;
    case hint::kDocumentSaved: invalidate(1); break;
    case hint::kDocumentClosing:
    case hint::kNewDocument: UpdateStatusText(); break;
    case hint::kObjectsAdded: invalidate(1); break;
    case hint::kSlideAdded:
    case hint::kSlidesChanged:
      relayoutChain();
      invalidate(1);
      UpdateStatusText();
      break;
    case hint::kObjectsChanged:
    case hint::kObjectChanged:
    case hint::kGridChanged:
    case hint::kColorSchemes:
      // Redrawn at once, so that edits and dragging show without waiting for the event loop.
      invalidate(1);
      RedrawNow();
      break;
    case hint::kObjectsRemoved: invalidate(1); break;
    case hint::kHiddenSlides:
    case hint::kAboutToDelete: UpdateStatusText(); break;
    default: break;
  }
}

// ---- painting ------------------------------------------------------------------------------------

void CPSlideView::paintEvent(QPaintEvent*) {
  // The earlier value is put back by the small guard below on every way out, which keeps the flag
  // right for nested calls too.
  const bool wasPainting = painting_;
  painting_ = true;
  struct Done {
    bool& flag;
    bool was;
    ~Done() { flag = was; }
  } done{painting_, wasPainting};
  QPainter painter(this);
  const base::Rect c = ClientRect();
  base::IMachineFacts& machine = base::Machine();
  std::unique_ptr<gfx::Dc> dc =
      gfx::qt::DcOnPainter(&painter, machine.ScreenDpiX(), machine.ScreenDpiY(), std::max(1, c.Width()),
                           std::max(1, c.Height()));
  if (dc) PaintTo(*dc);
}

void CPSlideView::PaintTo(gfx::Dc& dc) {
  // The window paint context is bound to the paint's context while it lasts.
  if (windowContext_) windowContext_->SetDC(&dc);
  CPDoc* doc = GetPresentation();
  if (!doc || doc->GetSlideCount() == 0) {
    const base::Rect c = ClientRect();
    dc.FillSolidRect(c, gfx::GetSysColor(5));
    DrawEmptyPresentation(dc);
  } else {
    OnDraw(dc);
  }
  // The context belongs to the paint event and is gone afterwards, so the binding must not outlast
  // it.
  if (windowContext_) windowContext_->SetDC(nullptr);
}

void CPSlideView::OnDraw(gfx::Dc& paint) {
  CPDoc* doc = GetPresentation();
  if (!doc || doc->GetSlideCount() == 0 || !composition_ || !cache_) return;
  const base::Rect c = ClientRect();
  const int w = c.Width(), h = c.Height();
  gfx::Dc* h1 = composition_->GetDC();
  if (!h1) return;
  // Returns at once when the cached picture is still valid.
  RenderSlideCache();
  if (gfx::Dc* h2 = cache_->GetDC()) {
    // Handles and feedback go onto this copy and never into the cache, which can therefore be used
    // again for the next paint.
    h1->BitBlt(0, 0, w, h, *h2, 0, 0, gfx::SRCCOPY);
    cache_->ReleaseDC(h2);
  }
  if (CPSelection* selection = doc->GetSelection()) {
    DcHandlePainter painter(*h1);
    selection->DrawTracking(&painter, this);
  }
  if (windowContext_) {
    // For the feedback the window context is pointed at the composition, with the viewport applied
    // anew for that target, and is then given back the paint's context that PaintTo bound.
    windowContext_->SetDC(h1);
    ApplyViewport(windowContext_.get());
    // Rendering is true colour: the scheme's colours need no palette.
    if (tool_) tool_->DrawFeedback(windowContext_.get());
    windowContext_->SetDC(&paint);
  }
  // Released before the finished picture goes to the window in one step, so no half-drawn state is
  // seen.
  composition_->ReleaseDC(h1);
  composition_->Draw(paint, 0, 0, w, h, 0, 0, w, h);
}

void CPSlideView::RenderSlideCache() {
  if (!cacheDirty_ || !cache_) return;
  ++cacheRebuilds_;
  const base::Rect client = ClientRect();
  base::Rect r = client;
  // One pixel larger on each side, so that the rectangle's outline falls outside the visible area
  // and only the grey fill shows.
  r.Inflate(1, 1);
  gfx::Dc* dc = cache_->GetDC();
  // The dirty flags are still set here, so the next paint tries again.
  if (!dc) return;
  if (cacheContext_) cacheContext_->SetDC(dc);
  const gfx::Brush grey = gfx::Brush::Solid(kDeskColor);
  const gfx::Brush previous = dc->SelectBrush(grey);
  dc->Rectangle(r.left, r.top, r.right, r.bottom);
  if (!deviceSlideRect_.IsEmpty()) {
    base::Rect frame = deviceSlideRect_;
    frame.Inflate(1, 1);
    dc->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    // The black shadow lies under the slide, which is drawn later and leaves a strip at the right
    // and bottom in view.
    base::Rect shadow = deviceSlideRect_;
    shadow.Offset(kShadowOffset, kShadowOffset);
    dc->SelectBrush(gfx::StockBrush(gfx::BLACK_BRUSH));
    dc->Rectangle(shadow.left, shadow.top, shadow.right, shadow.bottom);
    dc->SelectBrush(grey);
  }
  ComputeMapping();
  const bool usable = MappingUsable();
  ApplyViewport(cacheContext_.get());
  ComRef<IAttributeSet> attributes;
  if (cacheContext_) com::QueryInterface(cacheContext_.get(), attributes.Receive());
  // The property holds only while the slide draws and is removed right after, so other uses of the
  // context are not affected.
  if (attributes) attributes->SetValue(drawing::paint::kMeasureTextProperty, 1);
  if (CPSlide* slide = CurrentSlide(); slide && usable && cacheContext_) slide->Draw(cacheContext_.get());
  if (attributes) attributes->Remove(drawing::paint::kMeasureTextProperty);
  dc->SelectBrush(previous);
  cacheDirty_ = 0;
  if (usable) {
    // Grid and guides are part of the cached picture and lie over the slide. A change to either
    // shows only after an invalidation with flag 1.
    DrawGrid(*dc);
    DrawGuides(*dc);
  }
  if (cacheContext_) cacheContext_->SetDC(nullptr);
  cache_->ReleaseDC(dc);
}

void CPSlideView::DrawGrid(gfx::Dc& dc) {
  if (!GlobalSettings().GetDisplayGrid()) return;
  CPDoc* doc = GetPresentation();
  if (!doc) return;
  // The grid is laid out in slide units from the centre. One quarter is computed and mirrored into
  // the other three, so it is always symmetrical. For 720 × 540 and a spacing of 12, x runs from
  // 360 to 708 in 30 steps and y from 270 to 534 in 23.
  const int wi = static_cast<int>(slideRect_.right), hi = static_cast<int>(slideRect_.bottom);
  const float w = static_cast<float>(wi), h = static_cast<float>(hi);
  const float x0 = static_cast<float>(wi / 2), y0 = static_cast<float>(hi / 2);
  const float g = doc->Settings().GetGridSpacing();
  // A spacing that is not a positive number (a damaged file) would never reach the slide's edge.
  if (!(g > 0) || !std::isfinite(g)) return;
  std::vector<float> xs, ys;
  // The limit on the count also ends the loop when the spacing is so small that adding it no
  // longer changes x.
  for (float x = x0; x < w && xs.size() <= kMaxGridSteps; x += g) xs.push_back(x);
  for (float y = y0; y < h && ys.size() <= kMaxGridSteps; y += g) ys.push_back(y);
  // Each list may be short enough alone while their product is not, so the product is tested as
  // well.
  if (xs.empty() || ys.empty() || xs.size() * ys.size() > kMaxGridSteps) return;
  auto dot = [&](float x, float y) {
    CPPointF d;
    SlideToDevice(CPPointF{x, y}, d);
    dc.SetPixel(Trunc(d.x), Trunc(d.y), 0);
  };
  // Counters start at 5: a dotted line through the centre and every fifth step from it.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (std::size_t j = 0; j < ys.size(); ++j) {
      if ((i + 5) % 5 != 0 && (j + 5) % 5 != 0) continue;
      const float x = xs[i], y = ys[j];
      dot(x, y);
      // Mirroring about the centre: with x0 = 360 an x of 372 also gives 348. Dots on the centre
      // lines fall on themselves and are just set twice.
      dot(x, 2 * y0 - y);
      dot(2 * x0 - x, y);
      dot(2 * x0 - x, 2 * y0 - y);
    }
  }
}

void CPSlideView::DrawGuides(gfx::Dc& dc) {
  if (!GlobalSettings().GetDisplayGuides()) return;
  base::Point centre{static_cast<int>(slideRect_.right) / 2, static_cast<int>(slideRect_.bottom) / 2};
  SlideToDevice(centre);
  const base::Rect c = ClientRect();
  const gfx::Pen previous = dc.SelectPen(gfx::Pen::Ext(gfx::PS_GEOMETRIC | gfx::PS_DOT, 1, 0));
  // The lines pass through the slide's centre but cross the whole client area, desk included.
  dc.MoveTo(centre.x, c.top);
  dc.LineTo(centre.x, c.bottom);
  dc.MoveTo(c.left, centre.y);
  dc.LineTo(c.right, centre.y);
  dc.SelectPen(previous);
}

void CPSlideView::DrawEmptyPresentation(gfx::Dc& dc) {
  const base::Rect c = ClientRect();
  const gfx::Brush previousBrush = dc.SelectBrush(gfx::StockBrush(gfx::LTGRAY_BRUSH));
  dc.Rectangle(c.left, c.top, c.right, c.bottom);
  const gfx::Pen previousPen = dc.SelectPen(gfx::Pen::Create(gfx::PS_DOT, 1, 0xC8C8C8));
  dc.SelectBrush(gfx::StockBrush(gfx::NULL_BRUSH));
  const base::Rect& s = deviceSlideRect_;
  dc.Rectangle(s.left, s.top, s.right, s.bottom);
  // A point font of (slide width / 2) tenths of a point; the serif face stands in for Times New Roman.
  const int tenths = s.Width() / 2;
  const int dpiY = std::max(1, base::Machine().ScreenDpiY());
  // A negative height asks for the size of the characters themselves. 720 is 72 points times ten:
  // a slide 960 pixels wide gives 480 tenths, or 48 points, and at 96 dpi 480 × 96 / 720 = 64
  // pixels.
  gfx::LogFont font = gfx::MakeFont(-MulDiv(tenths, dpiY, 720), gfx::FW_NORMAL, false, false, false, u"Liberation Serif");
  const gfx::LogFont previousFont = dc.SelectFont(font);
  const int previousMode = dc.SetBkMode(gfx::TRANSPARENT);
  const gfx::COLORREF previousColor = dc.SetTextColor(0xFFFFFF);
  const std::u16string text = base::LoadStringOrEmpty(slide_view_ids::kEmptyPresentationText);
  if (!text.empty() && !s.IsEmpty()) {
    // A copy, because DT_CALCRECT draws nothing and writes the needed size into the rectangle.
    base::Rect measure = s;
    dc.DrawText(text, measure, gfx::DT_CALCRECT | gfx::DT_WORDBREAK);
    const int th = measure.Height();
    base::Rect place = s;
    // Centres the text block vertically: with the slide from 90 to 810 and a text height of 120,
    // it runs from 390 to 510.
    place.top = (place.bottom - th - place.top) / 2 + place.top;
    place.bottom = place.top + th;
    dc.DrawText(text, place, gfx::DT_CENTER | gfx::DT_WORDBREAK);
  }
  dc.SetTextColor(previousColor);
  dc.SetBkMode(previousMode);
  dc.SelectFont(previousFont);
  dc.SelectPen(previousPen);
  dc.SelectBrush(previousBrush);
}

// ---- input ---------------------------------------------------------------------------------------

std::uint32_t CPSlideView::MouseFlags(const QMouseEvent& e) const {
  std::uint32_t f = KeyFlags(e.modifiers());
  // buttons() is the state after the event: on a release, the button just let go is no longer
  // among the flags.
  if (e.buttons() & Qt::LeftButton) f |= view_keys::kLeftButton;
  if (e.buttons() & Qt::RightButton) f |= view_keys::kRightButton;
  if (e.buttons() & Qt::MiddleButton) f |= view_keys::kMiddleButton;
  return f;
}

namespace {
CPPointF ClientPoint(const QMouseEvent& e) {
  const QPointF p = e.position();
  // Cut to whole pixels, so the tools get the same slide point for every position within a pixel.
  return {static_cast<float>(static_cast<int>(p.x())), static_cast<float>(static_cast<int>(p.y()))};
}
}  // namespace

void CPSlideView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    e->accept();  // swallowed: the middle button does nothing
    return;
  }
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) {
    e->ignore();
    return;
  }
  // Focus is taken before the tool is looked at, so a click directs the keys here even when no
  // tool is active.
  setFocus(Qt::MouseFocusReason);
  if (!tool_) {
    e->ignore();
    return;
  }
  CPPointF s;
  // Tools work in slide coordinates, so they need not know about zoom or scrolling.
  DeviceToSlide(ClientPoint(*e), s);
  if (e->button() == Qt::LeftButton)
    tool_->OnLButtonDown(MouseFlags(*e), s.x, s.y);
  else
    tool_->OnRButtonDown(MouseFlags(*e), s.x, s.y);
  e->accept();
}

void CPSlideView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  if (!tool_ || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) {
    e->ignore();
    return;
  }
  CPPointF s;
  DeviceToSlide(ClientPoint(*e), s);
  if (e->button() == Qt::LeftButton)
    tool_->OnLButtonUp(MouseFlags(*e), s.x, s.y);
  else
    tool_->OnRButtonUp(MouseFlags(*e), s.x, s.y);
  e->accept();
}

void CPSlideView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  if (!tool_ || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  CPPointF s;
  DeviceToSlide(ClientPoint(*e), s);
  // Qt sends a double click in place of the second press, so the tool gets this call and no second
  // OnLButtonDown.
  tool_->OnLButtonDblClk(MouseFlags(*e), s.x, s.y);
  e->accept();
}

void CPSlideView::mouseMoveEvent(QMouseEvent* e) {
  if (!tool_) {
    e->ignore();
    return;
  }
  // The cursor is settled on each move, before the tool handles it, because the pointer may have
  // reached another handle or object.
  OnSetCursor(e->position().toPoint());
  CPPointF s;
  DeviceToSlide(ClientPoint(*e), s);
  tool_->OnMouseMove(MouseFlags(*e), s.x, s.y);
  e->accept();
}

void CPSlideView::OnSetCursor(const QPoint& client) {
  if (!tool_) return;
  CPPointF s;
  DeviceToSlide(CPPointF{static_cast<float>(client.x()), static_cast<float>(client.y())}, s);
  const std::int32_t id = tool_->OnSetCursor(s.x, s.y, 0x0200);
  // The tool names the cursor by id. With kNone the view gives up its own cursor; other ids are
  // looked up as image resources, and the arrow stands in when the resource is absent or cannot be
  // decoded.
  if (id == cursor::kNone) {
    unsetCursor();
  } else if (id == cursor::kIBeam) {
    setCursor(Qt::IBeamCursor);
  } else if (auto image = base::FindImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(id))) {
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()), static_cast<uint>(image->bytes.size()));
    if (pixmap.isNull())
      setCursor(Qt::ArrowCursor);
    else
      setCursor(QCursor(pixmap, image->hotspot.x, image->hotspot.y));
  } else {
    setCursor(Qt::ArrowCursor);
  }
}

bool CPSlideView::event(QEvent* e) {
  // The view's accelerators come before the key's own handling, while no in-place editor is open.
  if (e->type() == QEvent::KeyPress && !(textEdit_ && textEdit_->HasWindow()) && !accelerators_.Empty()) {
    // Zero means that no accelerator matches, and the key goes on to keyPressEvent. A match ends
    // here, so the tool never sees that key.
    if (const std::uint32_t command = accelerators_.Translate(*static_cast<QKeyEvent*>(e))) {
      OnCommand(command);
      e->accept();
      return true;
    }
  }
  return CPView::event(e);
}

void CPSlideView::keyPressEvent(QKeyEvent* e) {
  const std::uint32_t key = VirtualKeyOf(*e);
  const std::uint32_t repeat = 1, flags = 0;
  bool handled = false;
  // The tool has first claim on every known key; the arrows nudge the selection only when it
  // declines.
  if (key != 0 && tool_ && tool_->OnKeyDown(key, repeat, flags) != 0) {
    handled = true;
  } else if (key == vk::kLeft || key == vk::kRight || key == vk::kUp || key == vk::kDown) {
    CPDoc* doc = GetPresentation();
    if (CPSelection* selection = doc ? doc->GetSelection() : nullptr) {
      const bool horizontal = key == vk::kLeft || key == vk::kRight;
      // Left and up are negative, right and down positive; the second argument of NudgeObjects
      // chooses the axis.
      const std::int32_t distance = key == vk::kLeft || key == vk::kUp ? -5 : 5;
      selection->NudgeObjects(distance, horizontal, true);
      handled = true;
    }
  }
  // The characters of the key, as the character messages that follow it.
  if (tool_ && !e->text().isEmpty() && !(e->modifiers() & Qt::ControlModifier)) {
    // Printable characters, backspace, tab and return go to OnChar even if the key itself was
    // handled. The call stands before the "or", so no character is skipped once one has been
    // taken.
    for (const QChar ch : e->text())
      if (ch.unicode() >= 0x20 || ch.unicode() == 0x08 || ch.unicode() == 0x0D || ch.unicode() == 0x09)
        handled = tool_->OnChar(ch.unicode(), repeat, flags) != 0 || handled;
  }
  if (handled)
    e->accept();
  else
    CPView::keyPressEvent(e);
}

bool CPSlideView::OnMouseWheel(std::uint32_t flags, int delta) {
  if (flags & view_keys::kControl) {
    const float z = GetZoom();
    if ((z == 0.1f && delta < 0) || (z > 4.0f && delta > 0)) return true;
    // One wheel notch is 120, so it changes the zoom by 0.1: from 1.0 to 1.1 going up.
    float n = static_cast<float>(static_cast<double>(z) + delta / 1200.0);
    if (n < 0.1f) n = 0.1f;
    if (n > 4.0f) n = 4.0f;
    // Passing false leaves fit mode, so a later resize keeps the chosen zoom.
    SetZoom(n, false);
    return true;
  }
  // Not handled here: wheelEvent then ignores the event and Qt offers it to the parent.
  if (flags & view_keys::kShift) return false;
  return OnWheelScroll(flags, delta);
}

bool CPSlideView::OnWheelScroll(std::uint32_t, int delta) {
  // The view always has both bars in its style, shown or not.
  const int lines = QApplication::wheelScrollLines();
  // Turning up is a positive delta, hence the minus sign: 120 with three lines gives -3, a step
  // up. The size of n does not set the distance; OnScroll moves by its own fixed steps.
  const int n = MulDiv(-delta, lines, 120);
  int code;
  if (n == -1 || lines == -1)
    code = n > 0 ? scroll_code::kPageDown : scroll_code::kPageUp;
  else
    code = n > 0 ? scroll_code::kLineDown : scroll_code::kLineUp;
  // Relayout has only scheduled an update; repainting at once keeps a fast turn of the wheel
  // smooth.
  if (OnScroll(true, code, 0) && isVisible()) repaint();
  return true;
}

void CPSlideView::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  // A purely horizontal turn has no vertical part and is left to the parent.
  if (delta == 0) {
    e->ignore();
    return;
  }
  if (OnMouseWheel(KeyFlags(e->modifiers()), delta))
    e->accept();
  else
    e->ignore();
}

void CPSlideView::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  // The pointer's position is used and not the event's, so a menu called up from the keyboard also
  // opens at the mouse.
  OnContextMenu(QCursor::pos());
}

// Replaces the tracker for all slide views; an empty one brings the ordinary popup menu back.
void CPSlideView::SetPopupTracker(PopupTracker tracker) { Tracker() = std::move(tracker); }

void CPSlideView::OnContextMenu(const QPoint& globalPos) {
  CPDoc* doc = GetPresentation();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  if (!selection) return;
  CPContextMenuBuilder menu;
  if (BuildSelectionMenu(*selection, menu) == -1) return;
  base::MenuItem* popup = menu.FirstSubMenu();
  if (!popup) return;
  // A tracker that has been set receives the finished menu in place of its display, and nothing is
  // popped up here.
  if (Tracker()) {
    Tracker()(*popup, globalPos);
    return;
  }
  framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
  // The menu needs the main frame as its target for commands; without an application or a frame of
  // this type it is not shown.
  if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr)
    framework::ui::TrackPopupMenu(*popup, globalPos, *frame, false);
}

// ---- commands ------------------------------------------------------------------------------------

bool CPSlideView::OnCmdMsg(framework::CmdMsg& msg) {
  // A running text editor is offered every command first.
  if (ownTextEdit_ && textEdit_ == ownTextEdit_ && ownTextEdit_->OnCmdMsg(msg)) return true;
  // Then the drawing tools' and the view's command handlers, before the tool.
  if (drawingCommands_->OnCmdMsg(msg) || viewCommands_->OnCmdMsg(msg)) return true;
  // The first handler to return true ends the search, so the tool sees only what the editor and
  // both command handlers have declined.
  if (tool_ && tool_->OnCmdMsg(msg)) return true;
  return CPView::OnCmdMsg(msg);
}

void CPSlideView::OnCancelTool() {
  // Cancelling is passed on as an Escape key, so the tool needs just one way of ending what it is
  // doing.
  if (tool_) tool_->OnKeyDown(vk::kEscape, 0, 0);
}

const framework::MessageMap* CPSlideView::GetMessageMap() const {
  // Built once and shared by all slide views. The base's map is given as parent for the ids not
  // listed here.
  static const framework::MessageMap map(CPView::GetMessageMap(), {
      framework::Command<&CPSlideView::OnCancelTool>(slide_view_ids::kCancelTool),
      framework::Command<&CPSlideView::OnDeactivateInPlace>(slide_view_ids::kDeactivateInPlace),
      framework::Update<&CPSlideView::OnUpdateStatusPane>(slide_view_ids::kStatusPane),
      framework::Command<&CPSlideView::OnFilePrint>(57607),
      framework::Command<&CPSlideView::OnFilePrintDirect>(57608),
      framework::Command<&CPSlideView::OnFilePrintPreview>(57609),
      framework::Command<&CPSlideView::OnExportPdf>(45080),
      framework::Command<&CPSlideView::OnSendPdf>(45182),
  });
  return &map;
}

void RegisterViewClasses() {
  // Views are created by class name, so this has to run before the first one is asked for, and the
  // name must match the one used there.
  framework::RegisterClassOf<CPSlideView>("CPSlideView");
  RegisterPaneViewClasses();
  RegisterSorterViewClass();
}
