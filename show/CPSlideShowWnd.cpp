/*
 * Runs a slide show in a frameless window of its own. CreateOn fits the slide to the window,
 * builds the off-screen surface and starts a CPSSManager, which draws back into that surface
 * through GetDC. Keys, mouse and menu choices mostly become commands for OnCommand, which steers
 * the manager or changes the pointer, pause and blank state. paintEvent copies the surface to the
 * screen and lays the pen strokes over it, so the strokes never enter the surface. EndShow undoes
 * the setup in a fixed order, and live_ keeps input and a second EndShow from acting once the show
 * is over.
 */
#include "show/CPSlideShowWnd.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "app/CPSSHelpDlg.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPSlide.h"
#include "objects/CPShowHost.h"
#include "platform/base/Resources.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/framework/ui/Frames.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/QtBridge.h"
#include "show/CPSSManager.h"
#include "show/ScreenSaverInhibitor.h"
#include "text/CPTextRenderer.h"

namespace {

/// The windows whose show runs, for the mapping resolver (a pointer it is given may be anything).
std::set<CPSlideShowWnd*>& LiveWindows() {
  static std::set<CPSlideShowWnd*> windows;
  return windows;
}

// The pointer is only compared with the addresses in the set and is not dereferenced, so a stale
// one gives null. EndShow takes the window out of the set.
IPCoordsMapping* ResolveMapping(CPSlideShowWnd* window) {
  return LiveWindows().count(window) ? static_cast<IPCoordsMapping*>(window) : nullptr;
}

std::unique_ptr<IPSlideShowWindow> MakeWindow() { return std::make_unique<CPSlideShowWnd>(); }

// The show's own cursors, drawn here at 32 x 32: the arrow and the pen.
std::vector<std::byte> CursorPng(std::int32_t id) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is encoded below.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Any id other than the arrow's gets the pen.
    if (id == CPSlideShowWnd::kArrowCursor) {
      QPainterPath arrow;
      // The tip at (1, 1) is also the arrow's hot spot in RegisterShowCursors, so the two must
      // change together.
      arrow.moveTo(1, 1);
      arrow.lineTo(1, 21);
      arrow.lineTo(6, 16);
      arrow.lineTo(10, 25);
      arrow.lineTo(13, 24);
      arrow.lineTo(9, 15);
      arrow.lineTo(16, 15);
      arrow.closeSubpath();
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawPath(arrow);
    } else {
      // A pen lying from the top right down to its nib at the bottom left (the hot spot).
      QPainterPath pen;
      pen.moveTo(1, 30);
      pen.lineTo(4, 21);
      pen.lineTo(24, 1);
      pen.lineTo(30, 7);
      pen.lineTo(10, 27);
      pen.closeSubpath();
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(255, 220, 120));
      p.drawPath(pen);
      p.setBrush(Qt::black);
      const QPointF nib[] = {{1, 30}, {3, 24}, {7, 28}};
      p.drawPolygon(nib, 3);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const auto* b = reinterpret_cast<const std::byte*>(bytes.constData());
  // The bytes are copied because the QByteArray goes at the end of this function.
  return std::vector<std::byte>(b, b + bytes.size());
}

void RegisterShowCursors() {
  // The registered resource holds only a span over these bytes, so they have to live as long as
  // the program. A later call finds the ids registered and leaves the vectors alone, which keeps
  // the spans valid.
  static std::vector<std::byte> images[2];
  const std::int32_t ids[2] = {CPSlideShowWnd::kArrowCursor, CPSlideShowWnd::kPenCursor};
  const base::Point hotspots[2] = {{1, 1}, {1, 30}};
  for (int i = 0; i < 2; ++i) {
    // An image registered under the id already (the editing tools share the pen's) is kept.
    if (base::FindImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(ids[i]))) continue;
    images[i] = CursorPng(ids[i]);
    base::RegisterImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(ids[i]),
                        base::ImageResource{std::span<const std::byte>(images[i]), hotspots[i]});
  }
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------

void CPSlideShowWnd::Register() {
  // The static's initializer runs once, however often Register is called.
  static const bool done = [] {
    RegisterShowCursors();
    slide_show::SetWindowFactory(&MakeWindow);
    return true;
  }();
  (void)done;
}

CPSlideShowWnd::CPSlideShowWnd() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Slide Show"));
  // With this attribute Qt does not clear the background, so paintEvent has to cover the whole
  // window on every path.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

CPSlideShowWnd::~CPSlideShowWnd() {
  // Returns at once if the show has already ended. The text renderer and the painter survive
  // EndShow for a further show and go only here.
  EndShow();
  textRenderer_.reset();
  manager_.reset();
  if (painter_) painter_->Release();
  painter_ = nullptr;
}

bool CPSlideShowWnd::Create(CPDoc* document, bool fromCurrentSlide) {
  // The screen of the application's main window, else the primary screen.
  QScreen* screen = nullptr;
  // A main frame that is not a widget makes the cast null, and the primary screen is used.
  if (framework::ui::CVLApp* app = framework::ui::CVLApp::Get())
    if (QWidget* main = dynamic_cast<QWidget*>(app->GetMainFrame())) screen = main->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  return CreateOn(document, fromCurrentSlide, screen->geometry());
}

bool CPSlideShowWnd::CreateOn(CPDoc* document, bool fromCurrentSlide, const QRect& target) {
  // One window runs one show at a time; a new one can start after EndShow.
  if (live_ || !document || target.isEmpty()) return false;
  RegisterShowCursors();
  // The window's own parts: accelerators, the painting object with this window as its host, the text
  // renderer, the kept context; the screen saver is held off while the show runs.
  accelerators_ = framework::ui::AcceleratorTable::Load(kAccelerators);
  if (!painter_) painter_ = drawing::paint::CreateDrawContext();
  if (!painter_) return false;
  // The painter has this window as its host, so the manager does not need to lend its own when it
  // renders slides.
  painter_->SetHost(static_cast<IPDrawingOperationHost*>(this));
  if (!textRenderer_) textRenderer_ = std::make_unique<CPTextRenderer>();
  // The geometry and the document come before FitSlide, which reads the window's size and the
  // page's size from them.
  setGeometry(target);
  document_ = document;
  FitSlide();
  screenSaver_ = std::make_unique<ScreenSaverInhibitor>();

  live_ = true;
  LiveWindows().insert(this);
  // The resolver that was set before is kept, so that EndShow can put it back.
  previousResolver_ = show_host::SetMappingResolver(&ResolveMapping);
  document_->AddObserver(&observer_);
  CPSlideCollection& slides = document_->Slides();
  for (std::int32_t i = 0; i < slides.GetCount(); ++i)
    if (CPRef<CPSlide> s = slides.GetAt(i)) s->SetShowState(this);

  // The manager gets this window as its provider, so the painter and the surface have to be ready
  // by now.
  manager_ = std::make_unique<CPSSManager>(this, &slides, &document_->Settings().ShowSettings());
  if (keptDc_) {
    keptDc_->SaveDC();
    // The kept context normally has its origin at the slide's corner; it moves to the window's
    // corner here so that the fill covers the bands too.
    keptDc_->SetViewportOrg(0, 0);
    keptDc_->FillSolidRect({0, 0, width(), height()}, gfx::RGB(0, 0, 0));
    keptDc_->RestoreDC(-1);
  }
  // The start stays at -1 unless the current slide is asked for and the selection has one.
  std::int32_t start = -1;
  if (fromCurrentSlide)
    if (CPSelection* selection = document_->GetSelection())
      if (CPSlide* current = selection->GetCurrentSlide()) start = current->GetPosition();
  manager_->Start(start);
  // False marks this move as not coming from a click.
  manager_->Next(false);
  return true;
}

void CPSlideShowWnd::Show() {
  if (!live_) return;
  // The geometry is read before show(), since showing the window may change it. A target smaller
  // than the screen then stays an ordinary window.
  const QRect g = geometry();
  show();
  // Over a whole screen the window asks the window manager for the full-screen state as well.
  if (screen() && screen()->geometry() == g) setWindowState(windowState() | Qt::WindowFullScreen);
  raise();
  activateWindow();
  setFocus(Qt::OtherFocusReason);
  update();
}

void CPSlideShowWnd::EndShow() {
  if (!live_) return;
  // Cleared first, so that a call coming back in through hide() or a notification returns at once.
  live_ = false;
  // The manager and its timers stop before the surface they draw into goes.
  if (manager_) manager_->Stop();
  // The manager draws through the kept context, and the context draws into the surface, so they go
  // in that order.
  manager_.reset();
  keptDc_.reset();
  surface_ = gfx::Bitmap();
  strokes_.clear();
  hide();
  if (IPSObserver* site = observer_.Site()) site->RemoveObserver(&observer_);
  observer_.SetSite(nullptr);
  accelerators_ = framework::ui::AcceleratorTable();
  // The slides are released from the show before the document hears of its end.
  CPDoc* doc = document_;
  if (doc) {
    CPSlideCollection& slides = doc->Slides();
    for (std::int32_t i = 0; i < slides.GetCount(); ++i)
      if (CPRef<CPSlide> s = slides.GetAt(i)) s->ClearShowState(this);
  }
  LiveWindows().erase(this);
  show_host::SetMappingResolver(previousResolver_);
  previousResolver_ = nullptr;
  screenSaver_.reset();
  // The document is told last, when the resolver, the observer and the slides' show state are
  // already undone and nothing more happens in this method.
  if (doc) doc->OnSlideShowEnded();
}

void CPSlideShowWnd::closeEvent(QCloseEvent* e) {
  EndShow();
  e->accept();
}

// ---- fitting and the surface ----------------------------------------------------------------------

void CPSlideShowWnd::FitSlide() {
  const float cw = static_cast<float>(width()), ch = static_cast<float>(height());
  CPPageSetup page;
  if (document_) page = document_->PageSetup();
  const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
  toWindow_.SetIdentity();
  toSlide_.SetIdentity();
  origin_ = {0, 0};
  slideRect_ = {};
  slideUnits_ = CPRectF(0, 0, w, h);
  // The smaller ratio keeps the whole slide visible. A window of 1920 x 1080 and a page of 720 x
  // 540 give 2.67 and 2, so the scale is 2 and the slide measures 1440 x 1080. A page without a
  // size gives 0 and takes the black-screen branch.
  const float scale = (w > 0 && h > 0) ? std::min(cw / w, ch / h) : 0.0f;
  if (scale > 0 && std::isfinite(scale)) {
    CPRectF fitted(0, 0, w, h);
    fitted.ScaleAboutCenter(scale);
    // Subtracting fitted.left and fitted.top cancels the shift left by scaling about the centre.
    // In the example the left edge goes from -360 to (1920 - 1440) / 2 = 240 and the top from -270
    // to 0.
    fitted.Offset(CPPointF{(cw - w * scale) * 0.5f - fitted.left, (ch - h * scale) * 0.5f - fitted.top});
    const float kx = fitted.Width() / w, ky = fitted.Height() / h;
    CPMatrix s, t;
    s.SetScale(kx, ky);
    t.SetTranslate(fitted.left, fitted.top);
    // The scale comes first because the translation is already in window pixels. In the example
    // slide point (360, 270) lands on (960, 540), the middle of the window.
    CPMatrix::Multiply(s, t, toWindow_);
    toWindow_.Invert(toSlide_);
    base::Rect r;
    fitted.ToRect(r);
    origin_ = {r.left, r.top};
    // The rectangle starts at zero because the kept context's viewport origin carries the offset;
    // adding origin_ here would shift the slide twice.
    slideRect_ = {0, 0, r.right - r.left, r.bottom - r.top};
  } else {
    // A slide without a size (read from a file) shows as a black screen.
    toWindow_.SetScale(0, 0);
  }
  // Needs origin_, which becomes the new context's viewport origin.
  MakeSurface();
  if (painter_ && keptDc_ && slideRect_.Width() > 0 && slideRect_.Height() > 0) {
    // The painter holds the context only while its viewport is set; the manager gives it another
    // one for each slide it renders.
    painter_->SetDC(keptDc_.get());
    painter_->SetViewport(slideRect_, {0, 0, w, h});
    painter_->SetDC(nullptr);
  }
}

void CPSlideShowWnd::MakeSurface() {
  // The context goes before the bitmap it draws into is replaced.
  keptDc_.reset();
  // At least one pixel each way, so a window without a size still gets a bitmap.
  surface_ = gfx::Bitmap(std::max(1, width()), std::max(1, height()));
  keptDc_ = gfx::Dc::ForBitmap(surface_);
  if (keptDc_) {
    // Filled while the origin is still the window's corner, so the bands become black as well.
    keptDc_->FillSolidRect({0, 0, surface_.Width(), surface_.Height()}, gfx::RGB(0, 0, 0));
    keptDc_->SetViewportOrg(origin_.x, origin_.y);
  }
  fullPaint_ = true;
}

void CPSlideShowWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The surface has the right size already, as after the first resize that follows CreateOn.
  if (!surface_.IsNull() && surface_.Width() == width() && surface_.Height() == height()) return;
  if (manager_) return;  // the manager's images keep the size the show started with
  FitSlide();
}

// ---- IPSSWndProvider --------------------------------------------------------------------------------

gfx::Dc* CPSlideShowWnd::GetDC() {
  if (!keptDc_) return nullptr;
  // The manager draws into the surface now: the pen strokes over it go, and the window shows it.
  strokes_.clear();
  update();
  return keptDc_.get();
}

// Adds a reference for the caller, who has to release it.
IDrawingsDrawContext* CPSlideShowWnd::GetDrawingObject() {
  if (painter_) painter_->AddRef();
  return painter_;
}

// Even with a rectangle the whole surface is painted anew and all strokes go; the rectangle, in
// window coordinates, only limits what is updated on the screen.
void CPSlideShowWnd::Invalidate(const base::Rect* rect) {
  fullPaint_ = true;
  strokes_.clear();
  if (rect) update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
  else update();
}

void CPSlideShowWnd::SendDraw(CPSlide* slide, IDrawingsDrawContext* painter) {
  if (slide && painter) slide->Draw(painter);
}

// ---- IPCoordsMapping and the drawing host -----------------------------------------------------------

void CPSlideShowWnd::SlideToDevice(const CPPointF& in, CPPointF& out) {
  // The input is copied first and changed in place, so both arguments may be the same point.
  out = in;
  toWindow_.TransformPoint(out);
}

void CPSlideShowWnd::SlideToDeviceRect(const CPRectF& in, CPRectF& out) {
  // Two corners are enough because the matrix only scales and moves, without rotation.
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  toWindow_.TransformPoint(a);
  toWindow_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPSlideShowWnd::DeviceToSlideRect(const CPRectF& in, CPRectF& out) {
  // For a page without a size toSlide_ is still the identity, so the values come back unchanged.
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  toSlide_.TransformPoint(a);
  toSlide_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPSlideShowWnd::DeviceToSlide(const CPPointF& in, CPPointF& out) {
  out = in;
  toSlide_.TransformPoint(out);
}

CPTextDraw* CPSlideShowWnd::GetTextDraw() { return textRenderer_.get(); }

void CPSlideShowWnd::OnDocNotify(std::uint32_t, std::uintptr_t) {}

void CPSlideShowWnd::XSDocObserver::OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) {
  // Events the observer sent itself are dropped.
  if (sender != this) owner_->OnDocNotify(hint, parameter);
}

// ---- painting ---------------------------------------------------------------------------------------

void CPSlideShowWnd::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter p(this);
  // The surface and fullPaint_ stay untouched under a blank screen, so the full paint asked for
  // meanwhile happens once the slide returns.
  if (blank_) {
    p.fillRect(rect(), QColor(gfx::GetRValue(blankColor_), gfx::GetGValue(blankColor_), gfx::GetBValue(blankColor_)));
    return;
  }
  if (surface_.IsNull() || !keptDc_) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  // Only a requested full paint redraws the surface. After GetDC the manager has drawn into it
  // already, and the paint just copies it to the window.
  if (fullPaint_) {
    fullPaint_ = false;
    // Black bands round the slide, then the show's picture at the slide's origin.
    keptDc_->SaveDC();
    keptDc_->SetViewportOrg(0, 0);
    const int w = surface_.Width(), h = surface_.Height();
    const int l = origin_.x, t = origin_.y, r = origin_.x + slideRect_.Width(), b = origin_.y + slideRect_.Height();
    const gfx::COLORREF black = gfx::RGB(0, 0, 0);
    if (slideRect_.Width() <= 0 || slideRect_.Height() <= 0) {
      keptDc_->FillSolidRect({0, 0, w, h}, black);
    } else {
      // The top and bottom bands take the full width, the side bands only the slide's height. With
      // the slide at 240 to 1680 in a window 1920 wide, just the bands 0 to 240 and 1680 to 1920
      // are filled.
      if (t > 0) keptDc_->FillSolidRect({0, 0, w, t}, black);
      if (b < h) keptDc_->FillSolidRect({0, b, w, h}, black);
      if (l > 0) keptDc_->FillSolidRect({0, t, l, b}, black);
      if (r < w) keptDc_->FillSolidRect({r, t, w, b}, black);
    }
    keptDc_->RestoreDC(-1);
    // Comes after RestoreDC, because the manager expects the origin at the slide's corner.
    if (manager_ && slideRect_.Width() > 0 && slideRect_.Height() > 0) manager_->Paint(keptDc_.get());
  }
  // The surface keeps its size while a manager exists, so a window that has grown is filled with
  // black beyond it.
  if (surface_.Width() < width() || surface_.Height() < height()) p.fillRect(rect(), Qt::black);
  p.drawImage(0, 0, gfx::qt::ImageOf(surface_));
  if (!strokes_.empty()) {
    // Without a document the value 255 is plain red, as the low byte of a colour is its red part.
    const std::uint32_t c = document_ ? document_->Settings().ShowSettings().GetPenColor() : 255;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)), kPenWidth, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    // Drawn on the window and not on the surface, so clearing the list and repainting is enough to
    // erase them.
    for (const Stroke& s : strokes_) p.drawLine(s.from, s.to);
  }
}

// ---- keys -------------------------------------------------------------------------------------------

bool CPSlideShowWnd::event(QEvent* e) {
  // Keys are taken before QWidget::event sees them, so Tab reaches the show instead of moving the
  // focus.
  if (e->type() == QEvent::KeyPress) {
    HandleKey(static_cast<QKeyEvent*>(e));
    return true;
  }
  if (e->type() == QEvent::ShortcutOverride) {
    e->accept();  // every key goes to the show, none to an application shortcut
    return true;
  }
  return QWidget::event(e);
}

void CPSlideShowWnd::HandleKey(QKeyEvent* e) {
  if (!live_) return;
  const int key = e->key();
  const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
  const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (key == Qt::Key_F1 || key == Qt::Key_Help) {
    RunHelp();
    return;
  }
  if (plain && !keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
    // The digits of the main keyboard make a slide number; no other key clears it.
    const std::int64_t next = static_cast<std::int64_t>(typedNumber_) * 10 + (key - Qt::Key_0);
    typedNumber_ = static_cast<std::int32_t>(std::min<std::int64_t>(next, kMaxTypedNumber));
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
    // Zero means that no number was typed, so a typed 0 also moves to the next slide.
    if (typedNumber_ == 0) {
      OnCommand(ID_SS_NEXT);
    } else {
      const std::int32_t number = typedNumber_;
      // Cleared before the jump, so the next number starts afresh even if the manager refuses this
      // one.
      typedNumber_ = 0;
      if (manager_) manager_->GotoSlide(number);
    }
    return;
  }
  // Keypad digits and keys with Ctrl, Alt or Meta get here too; a result of 0 means no command.
  if (const std::uint32_t command = accelerators_.Translate(*e)) OnCommand(command);
}

void CPSlideShowWnd::RunHelp() {
  CPSSHelpDlg dialog(this);
  dialog.DoModal();
}

// ---- mouse ------------------------------------------------------------------------------------------

void CPSlideShowWnd::ResumeByUser() {
  if (manager_) manager_->Resume();
  pausedByUser_ = false;
}

void CPSlideShowWnd::NextSlide(bool byClick) {
  if (!manager_) return;
  // Moving on past the end closes the show; a refusal, as during a transition, is ignored.
  if (manager_->Next(byClick) == ss_result::kNoFurther) EndShow();
}

void CPSlideShowWnd::LeftButtonDown(const QPoint& at) {
  // The order of the tests matters: a click on a blank screen only brings the slide back and
  // neither draws nor moves on.
  if (blank_) {
    blank_ = false;
    Invalidate(nullptr);
    ResumeByUser();
    return;
  }
  // Set when the context menu closed without a choice; the next click then only resumes the show.
  if (swallowClick_) {
    swallowClick_ = false;
    ResumeByUser();
    return;
  }
  penDown_ = true;
  // Recorded before the pen test, because mouseMoveEvent starts its first line from here.
  lastPoint_ = at;
  if (pointerMode_ == kModePen) return;
  // A click during the user's pause ends the pause and stays on the slide.
  if (pausedByUser_) {
    ResumeByUser();
    return;
  }
  // True tells the manager that a click asks, so it can refuse on a slide that does not advance on
  // click.
  NextSlide(true);
}

void CPSlideShowWnd::mousePressEvent(QMouseEvent* e) {
  if (!live_) return;
  if (e->button() == Qt::LeftButton) {
    LeftButtonDown(e->position().toPoint());
  } else if (e->button() == Qt::RightButton) {
    // With the popup menu switched off in the settings, the right button goes back one slide.
    if (!GlobalSettings().GetPopupMenu()) {
      if (manager_) manager_->Previous(true);
      showContextMenu_ = false;  // the context-menu event that follows is ignored once
    }
  }
  e->accept();
}

void CPSlideShowWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) penDown_ = false;
  QWidget::mouseReleaseEvent(e);
}

void CPSlideShowWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // The buttons are checked as well as penDown_, so a release that never arrived does not leave
  // the pen drawing.
  if (live_ && pointerMode_ == kModePen && penDown_ && (e->buttons() & Qt::LeftButton)) {
    strokes_.push_back({lastPoint_, at});
    // Normalized because a drag up or to the left gives negative sizes, and widened by the pen's
    // width so that the round ends are repainted too.
    const QRect dirty = QRect(lastPoint_, at).normalized().adjusted(-kPenWidth, -kPenWidth, kPenWidth, kPenWidth);
    lastPoint_ = at;
    update(dirty);
  }
  QWidget::mouseMoveEvent(e);
}

void CPSlideShowWnd::wheelEvent(QWheelEvent* e) {
  // The horizontal wheel counts only when there is no vertical turn. Each event moves one slide,
  // whatever the size of the delta.
  const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
  if (live_ && delta != 0) OnCommand(delta < 0 ? ID_SS_NEXT : ID_SS_PREVIOUS);
  e->accept();
}

void CPSlideShowWnd::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  if (live_ && showContextMenu_) ShowContextMenu(QCursor::pos());
  // Set again after each event, so only one menu is held back.
  showContextMenu_ = true;
}

// ---- the context menu -------------------------------------------------------------------------------

void CPSlideShowWnd::ShowContextMenu(const QPoint& global) {
  // The advance must stand still while the menu is open; if the manager refuses to pause, no menu
  // appears.
  if (!manager_ || manager_->Pause() != ss_result::kDone) return;
  const std::int32_t keptCursor = cursorId_;
  SetCursorId(kArrowCursor);
  std::vector<MenuEntry> entries;
  if (std::optional<base::MenuResource> menu = base::FindMenu(kMenu); menu && !menu->items.empty()) {
    // A std::function, because the lambda has to call itself for sub-menus.
    std::function<void(const std::vector<base::MenuItem>&)> add = [&](const std::vector<base::MenuItem>& items) {
      for (const base::MenuItem& item : items) {
        if (!item.items.empty()) {
          add(item.items);  // sub-menus are shown flat
          continue;
        }
        MenuEntry entry;
        // Command 0 marks a separator for TrackMenu, which also returns 0 when nothing was chosen.
        entry.command = item.separator ? 0 : item.command;
        entry.text = item.text;
        if (entry.command == ID_SS_PAUSE)
          entry.text = base::LoadStringOrEmpty(pausedByUser_ ? kResumeText : kPauseText);
        entry.checked = (entry.command == ID_SS_HIDE_POINTER && pointerMode_ == kModeHidden) ||
                        (entry.command == ID_SS_PEN && pointerMode_ == kModePen) ||
                        (entry.command == ID_SS_ARROW && pointerMode_ == kModeArrow);
        entries.push_back(std::move(entry));
      }
    };
    // The entries are those under the menu's first top-level item.
    add(menu->items.front().items);
  }
  const std::uint32_t chosen = TrackMenu(entries, global);
  // The menu runs its own event loop, in which the show may have ended.
  if (!live_) return;
  // The three pointer commands set a cursor of their own; after any other outcome the earlier one
  // returns.
  if (chosen != ID_SS_HIDE_POINTER && chosen != ID_SS_ARROW && chosen != ID_SS_PEN) SetCursorId(keptCursor);
  // The pause command settles the pause itself, and the pen keeps the show paused while the user
  // draws.
  if (chosen != ID_SS_PAUSE && chosen != ID_SS_PEN && manager_) manager_->Resume();
  if (chosen == 0) swallowClick_ = true;
  else OnCommand(chosen);
}

std::uint32_t CPSlideShowWnd::TrackMenu(const std::vector<MenuEntry>& entries, const QPoint& at) {
  QMenu menu(this);
  for (const MenuEntry& e : entries) {
    if (e.command == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdU16String(e.text));
    action->setData(static_cast<uint>(e.command));
    // Only a checked entry is checkable, so the others show no empty box.
    action->setCheckable(e.checked);
    action->setChecked(e.checked);
  }
  // The menu opens upwards from the pointer, as the show's menu always has.
  const QSize size = menu.sizeHint();
  // The menu's height is taken off so that its lower edge meets the pointer: at y = 600 a menu 200
  // high starts at 400.
  QAction* chosen = menu.exec(QPoint(at.x(), at.y() - size.height()));
  return chosen ? chosen->data().toUInt() : 0;
}

// ---- commands ---------------------------------------------------------------------------------------

void CPSlideShowWnd::SetCursorId(std::int32_t id) {
  // Kept even when no image is found, because ShowContextMenu saves this id and sets it again
  // later.
  cursorId_ = id;
  if (id == kHiddenCursor) {
    setCursor(Qt::BlankCursor);
    return;
  }
  if (auto image = base::FindImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(id))) {
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()),
                            static_cast<uint>(image->bytes.size()))) {
      setCursor(QCursor(pixmap, image->hotspot.x, image->hotspot.y));
      return;
    }
  }
  // A cursor no resource holds shows none.
  setCursor(Qt::BlankCursor);
}

void CPSlideShowWnd::SetPointerMode(std::int32_t mode, bool resume) {
  pointerMode_ = mode;
  SetCursorId(mode == kModeHidden ? kHiddenCursor : mode == kModePen ? kPenCursor : kArrowCursor);
  // A pause that the user did not ask for, such as that of a blank screen, is not ended here.
  if (resume && pausedByUser_) ResumeByUser();
}

void CPSlideShowWnd::ToggleBlank(gfx::COLORREF colour) {
  // The colour counts only when blanking starts: on a black screen the white command brings the
  // slide back instead of turning it white.
  if (!blank_) {
    blankColor_ = colour;
    blank_ = true;
    if (manager_) manager_->Pause();
  } else {
    if (manager_) manager_->Resume();
    blank_ = false;
  }
  // Repaints either way, and removes the pen strokes.
  Invalidate(nullptr);
}

void CPSlideShowWnd::OnCommand(std::uint32_t id) {
  if (!live_) return;
  switch (id) {
    case ID_SS_NEXT: NextSlide(false); break;
    case ID_SS_PREVIOUS:
      if (manager_) manager_->Previous(false);
      break;
    case ID_SS_HIDE_POINTER: SetPointerMode(kModeHidden, true); break;
    case ID_SS_ARROW: SetPointerMode(kModeArrow, true); break;
    // Taking up the pen does not end a pause, unlike the other pointer modes.
    case ID_SS_PEN: SetPointerMode(kModePen, false); break;
    case ID_SS_PAUSE:
      // pausedByUser_ tells the user's own pause from those of the menu and the blank screen,
      // which also pause the manager.
      if (!pausedByUser_) {
        if (manager_) manager_->Pause();
        pausedByUser_ = true;
      } else {
        ResumeByUser();
      }
      break;
    case ID_SS_BLACK: ToggleBlank(gfx::RGB(0, 0, 0)); break;
    case ID_SS_WHITE: ToggleBlank(gfx::RGB(255, 255, 255)); break;
    case ID_SS_ERASE: Invalidate(nullptr); break;
    case ID_SS_ESCAPE:
      // The first Escape only puts the pen away and resumes the show that the menu left paused;
      // without the pen, Escape ends the show.
      if (pointerMode_ == kModePen) {
        pointerMode_ = kModeArrow;
        SetCursorId(kArrowCursor);
        if (manager_ && manager_->IsPaused()) manager_->Resume();
      } else {
        EndShow();
      }
      break;
    case ID_SS_TOGGLE_POINTER:
      if (pointerMode_ == kModeHidden) SetPointerMode(kModeArrow, true);
      else SetPointerMode(kModeHidden, true);
      break;
    case ID_SS_REAPPLY_PAUSE:
      if (!manager_) break;
      if (pausedByUser_) manager_->Resume();
      else manager_->Pause();
      break;
    default: break;
  }
}
