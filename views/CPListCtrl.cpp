/*
 * Shows a document's slides as a list of thumbnails and keeps pictures, items and selection in
 * step with the document. The layout derives cell size, spacing and the slide-to-pixel matrix from
 * the page setup. Pictures are then drawn on the user-interface thread or by one worker thread per
 * list, and stored by slide id for painting to pick up. The worker draws with its own kit and
 * takes the document lock for reading one slide at a time; the image lock is taken only after that
 * lock is released. Document notifications come in through one handler, which is deferred while
 * the model is being changed. A guard flag keeps the list's own changes from coming back as
 * events.
 */
#include "views/CPListCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "app/CMainFrame.h"
#include "app/CPContextMenuBuilder.h"
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/ReaderThread.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/qt/QtBridge.h"
#include "text/CPTextRenderer.h"

using framework::ui::LVIS_SELECTED;
using framework::ui::LVNI_SELECTED;

namespace {

// Converting a float outside the range of int is undefined, so NaN becomes 0 and the rest is
// clamped. 2147483520 is the largest float below 2^31.
int Trunc(float v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

QColor Sys(int index) {
  const gfx::COLORREF c = gfx::GetSysColor(index);
  // A COLORREF keeps red in its lowest byte: 0x00FF8000 is red 0, green 128, blue 255.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
constexpr int kColorWindow = 5, kColorHighlight = 13, kColorGrayText = 17;

// Tries the class registry first and falls back to the direct factory when that fails or yields
// nothing. Callers still check the result for null.
ComRef<IDrawingsDrawContext> NewPaintContext() {
  IDrawingsDrawContext* made = nullptr;
  if (FAILED(com::CreateInstance(drawing::paint::CLSID_DrawContext, &made)) || !made)
    made = drawing::paint::CreateDrawContext();
  return ComRef<IDrawingsDrawContext>(made);
}

/// Reads the transform of a paint context into a matrix (false when the context has none).
bool TransformOf(IDrawingsDrawContext* context, CPMatrix& out) {
  drawing::paint::Matrix3 m;
  if (!context || context->GetTransform(&m) != S_OK) return false;
  for (int i = 0; i < 9; ++i) out.m[static_cast<std::size_t>(i)] = m[i];
  return out.IsFinite();
}

CPListCtrl::PopupTracker& Tracker() {
  // One tracker for all lists, set through SetPopupTracker and empty by default.
  static CPListCtrl::PopupTracker tracker;
  return tracker;
}

}  // namespace

namespace {
// Counts the reading scopes open on this thread, so they can nest. LockImage refuses while the
// count is above zero.
thread_local int tReadingModel = 0;
base::RankedMutex& ImageMutex() {
  static base::RankedMutex lock(ThumbnailLocks::kImageRank);
  return lock;
}
}  // namespace

// Shared by all lists, so only one worker renders at a time; the others wait here before their
// first slide.
base::RankedMutex& ThumbnailLocks::Run() {
  static base::RankedMutex lock(kRunRank);
  return lock;
}

// Enforces the lock order. If one thread took the image lock inside the document lock and another
// did the reverse, each could wait for the other for good, so the wrong order throws at once. With
// a null doc only this thread's reading count is checked.
std::unique_lock<base::RankedMutex> ThumbnailLocks::LockImage(CPDoc* doc) {
  if (tReadingModel > 0 || (doc && doc->Lock().HeldForChange()))
    throw std::logic_error("the thumbnail image lock is never taken while the document lock is held");
  return std::unique_lock<base::RankedMutex>(ImageMutex());
}

ThumbnailLocks::ReadingModel::ReadingModel() { ++tReadingModel; }
ThumbnailLocks::ReadingModel::~ReadingModel() { --tReadingModel; }

/// What the worker draws with: its own paint context, text renderer and copy of the list's mapping,
/// made on the user-interface thread before the worker starts and dropped there after it was joined.
struct CPListCtrl::WorkerKit final : IPCoordsMapping, IPDrawingOperationHost {
  ComRef<IDrawingsDrawContext> painter;
  std::unique_ptr<CPTextRenderer> text;
  CPMatrix m, inverse;
  int width = 0, height = 0;
  base::Rect device;
  CPRectF slide;
  // Which collection the run walks, fixed at the start, so that switching between slides and
  // masters does not change it midway.
  bool masters = false;

  void SlideToDevice(const CPPointF& in, CPPointF& out) override {
    out = in;
    m.TransformPoint(out);
  }
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override {
    CPPointF a{in.left, in.top}, b{in.right, in.bottom};
    m.TransformPoint(a);
    m.TransformPoint(b);
    out = CPRectF(a.x, a.y, b.x, b.y);
  }
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override {
    CPPointF a{in.left, in.top}, b{in.right, in.bottom};
    inverse.TransformPoint(a);
    inverse.TransformPoint(b);
    out = CPRectF(a.x, a.y, b.x, b.y);
  }
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override {
    out = in;
    inverse.TransformPoint(out);
  }
  CPTextDraw* GetTextDraw() override { return text.get(); }
  IPCoordsMapping* GetCoordsMapping() override { return this; }
  std::int32_t GetTargetKind() override { return draw_target::kEditingView; }
};

// ---- creation and lifetime -----------------------------------------------------------------------

CPListCtrl::CPListCtrl() {
  onCustomDraw = [this](const framework::ui::ListCustomDraw& cd) { return OnCustomDraw(cd); };
  onItemChanged = [this](int item, std::uint32_t o, std::uint32_t n) { OnItemChanged(item, o, n); };
  onBeginDrag = [this](int item, const QPoint&) { OnBeginDrag(item); };
  onItemActivate = [this](int) { OnItemActivate(); };
  // Disarms the tracking as well as the hot item, so the next mouse move arms it again in
  // UpdateHover.
  onMouseLeave = [this] {
    if (!hoverTracking_) return;
    hotItem_ = -1;
    hoverTracking_ = false;
    viewport()->update();
  };
}

CPListCtrl::~CPListCtrl() {
  // Joins the worker first; after this nothing else stores images or draws with the list's data.
  Destroy();
  // The handlers capture this, so they are dropped before the base class is torn down and could
  // still report a change.
  onCustomDraw = nullptr;
  onItemChanged = nullptr;
  {
    auto lock = ThumbnailLocks::LockImage();
    images_.clear();
  }
  if (painter_) {
    // The paint context refers to this list as its host, and the host hands out renderer_; both
    // ties are cut before the renderer goes.
    painter_->SetDC(nullptr);
    painter_->SetHost(nullptr);
  }
  painter_ = {};
  renderer_.reset();
}

bool CPListCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id,
                        framework::ui::CCreateContext& context) {
  if (!framework::ui::CVLListCtrl::Create(style, rect, parent, id)) return false;
  painter_ = NewPaintContext();
  if (!painter_) return false;
  renderer_ = std::make_unique<CPTextRenderer>();
  // The context reaches the text renderer and the coordinate mapping through its host.
  painter_->SetHost(static_cast<IPDrawingOperationHost*>(this));
  // Remembered so that resizeEvent can tell a real change of the client area from a repeated
  // event.
  clientRect_ = ClientRect();
  if (auto* doc = dynamic_cast<CPDoc*>(context.document)) {
    doc_ = doc;
    doc->AddObserver(&observer_);
  }
  // Set last: Initialize and resizeEvent do no layout until everything above exists.
  created_ = true;
  return true;
}

void CPListCtrl::Destroy() {
  // A second call does nothing, so the destructor may follow an explicit Destroy.
  if (closing_.load()) return;
  if (observer_.site) observer_.site->RemoveObserver(&observer_);
  observer_.site = nullptr;
  cancel_.store(true);
  // Stays set for good. StopWorker clears cancel_ after the join, but closing_ keeps StartWorker
  // from beginning another run.
  closing_.store(true);
  StopWorker();
}

// doc_ is a plain pointer and counts only while the observer is still attached; after that callers
// get null.
CPDoc* CPListCtrl::GetDocument() const { return observer_.site ? doc_ : nullptr; }

void CPListCtrl::XSDocObserver::OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) {
  // A notification this list sent itself is dropped, as the list already shows that change.
  if (sender == this) return;
  list_->OnDocNotify(hint, parameter);
}

// With draw set, all pictures are rendered before this returns; otherwise only the layout is
// computed. The items are rebuilt in either case.
void CPListCtrl::Initialize(bool draw) {
  if (!created_ || !GetDocument()) return;
  SetImageList(cellWidth_, cellHeight_);
  SetItemSpacing(gapX_, gapY_);
  if (draw) {
    Refresh(false);
  } else {
    StopWorker();
    Relayout();
    AdjustSpacing();
  }
  RebuildItems();
}

// Changes the mode only; the cells keep their size until the next Relayout.
void CPListCtrl::SetFitToWidth() { mode_ = list_mode::kFitToWidth; }

// Limits the zoom to 0.2 to 1.0, so 0.1 becomes 0.2 and 1.5 becomes 1.0. NaN fails every
// comparison and keeps the old zoom. The pictures are redrawn by the worker.
void CPListCtrl::SetZoom(float zoom) {
  SetRedraw(false);
  if (zoom < 0.2f)
    zoom_ = 0.2f;
  else if (zoom > 1.0f)
    zoom_ = 1.0f;
  else if (zoom == zoom)
    zoom_ = zoom;
  Refresh(true);
  SetRedraw(true);
}

void CPListCtrl::SelectAll() {
  for (int i = 0; i < GetItemCount(); ++i) SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CPListCtrl::SelectOnly(int item) {
  // The other items are cleared before the wanted one is set, so OnItemChanged sees the
  // deselections first, the order its pending replace relies on.
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
    if (i != item) SetItemState(i, 0, LVIS_SELECTED);
  SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  EnsureVisible(item, false);
}

void CPListCtrl::InsertSlideItem(std::int32_t slideId, int position, const QString& text) {
  const int index = InsertItem(position, text, position);
  // The id goes through uint32 so that a negative one is not sign-extended: -1 is stored as
  // 0xFFFFFFFF. Every comparison with item data must use the same casts.
  SetItemData(index, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(slideId)));
}

namespace {
QString NameOf(CPSlide* slide) {
  std::u16string name;
  slide->GetDisplayName(name);
  return QString::fromStdU16String(name);
}
}  // namespace

void CPListCtrl::RebuildItems() {
  CPDoc* doc = GetDocument();
  if (!doc) return;
  SetRedraw(false);
  // Also called from OnDocNotify with the guard already up, so the old value is put back rather
  // than false.
  const bool was = guard_;
  guard_ = true;
  DeleteAllItems();
  CPSelection* selection = doc->GetSelection();
  CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr;
  int remembered = 0;
  CPSlideCollection& c = doc->Current();
  for (std::int32_t i = 0; i < c.GetCount(); ++i) {
    CPSlide* s = c.GetAt(i).get();
    if (!s) continue;
    const int position = std::max(0, s->GetPosition());
    if (current && current->GetId() == s->GetId()) remembered = position;
    InsertSlideItem(s->GetId(), position, NameOf(s));
  }
  SetRedraw(true);
  // The remembered position is capped to the last item: position 5 in a list of 3 selects item 2.
  // The guard is still up, so the document's selection is not touched.
  if (GetItemCount() > 0) SetItemState(std::min(remembered, GetItemCount() - 1), LVIS_SELECTED, LVIS_SELECTED);
  guard_ = was;
  viewport()->update();
}

CPSlide* CPListCtrl::SlideAt(int index) const {
  CPDoc* doc = GetDocument();
  if (!doc || index < 0) return nullptr;
  CPSlideCollection& c = doc->Current();
  // An index past the end gives null, which DrawItem relies on when items and slides briefly
  // differ in number.
  return index < c.GetCount() ? c.GetAt(index).get() : nullptr;
}

CPSlide* CPListCtrl::FindSlideById(std::int32_t id) const {
  CPDoc* doc = GetDocument();
  return doc ? doc->Current().Find(id).get() : nullptr;
}

int CPListCtrl::CompareByPosition(std::uintptr_t a, std::uintptr_t b) const {
  auto position = [this](std::uintptr_t data) {
    CPSlide* s = FindSlideById(static_cast<std::int32_t>(static_cast<std::uint32_t>(data)));
    // An id without a slide sorts before all the others.
    return s ? s->GetPosition() : -1;
  };
  const int pa = position(a), pb = position(b);
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// ---- layout --------------------------------------------------------------------------------------

CPListCtrl::CellSize CPListCtrl::ComputeCellSize(std::int32_t w, std::int32_t h, int clientWidth, bool fitToWidth,
                                                 float zoom) {
  // Limits the page to sizes the arithmetic can handle; a refused size gives an empty cell.
  if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) return {};
  CellSize c;
  if (fitToWidth) {
    // Fills the client width less 20 and keeps the page's aspect: a 720 x 540 page in a client 220
    // wide gives 200 x 150.
    c.width = clientWidth - 20;
    c.height = static_cast<int>(static_cast<double>(h) / w * c.width);
  } else {
    // Runs from a sixth of the page at zoom 0 to a third at zoom 1, less 20. A 720 x 540 page at
    // zoom 0.5 gives 60 + 120 - 20 = 160 wide and 45 + 90 - 20 = 115 high.
    c.width = static_cast<int>(static_cast<double>(zoom) * (w / 3 - w / 6)) + w / 6 - 20;
    c.height = static_cast<int>(static_cast<double>(zoom) * (h / 3 - h / 6)) + h / 6 - 20;
  }
  // The cell must be larger than its two borders, or the picture inside would have no pixels.
  if (c.width <= 2 * kBorder || c.height <= 2 * kBorder || c.width > 4096 || c.height > 4096) return {};
  return c;
}

void CPListCtrl::SetThumbnailSize(int width, int height) {
  cellWidth_ = std::max(0, width);
  cellHeight_ = std::max(0, height);
  // The picture is the cell less a border on each side, never negative.
  imageWidth_ = std::max(0, cellWidth_ - 2 * kBorder);
  imageHeight_ = std::max(0, cellHeight_ - 2 * kBorder);
  SetImageList(cellWidth_, cellHeight_);
}

void CPListCtrl::Relayout() {
  CPDoc* doc = GetDocument();
  if (!doc) return;
  const CPPageSetup page = doc->PageSetup();
  const CellSize c = ComputeCellSize(page.width, page.height, clientRect_.width(), IsFitToWidth(), zoom_);
  SetThumbnailSize(c.width, c.height);
  SetItemSpacing(gapX_, gapY_);
  slideRect_ = CPRectF(0, 0, static_cast<float>(std::max(0, page.width)), static_cast<float>(std::max(0, page.height)));
  deviceRect_ = {0, 0, imageWidth_, imageHeight_};
  // Both matrices stay identity when there is no picture area or the context gives no usable
  // transform.
  m_.SetIdentity();
  inverse_.SetIdentity();
  if (painter_ && imageWidth_ > 0 && imageHeight_ > 0 &&
      painter_->SetViewport(deviceRect_, {slideRect_.left, slideRect_.top, slideRect_.right, slideRect_.bottom}) == S_OK) {
    // The context must work out its transform from the new viewport before it is read back.
    painter_->UpdateTransform();
    CPMatrix m;
    if (TransformOf(painter_.get(), m) && m.IsInvertible()) {
      // Matrix and inverse are replaced together, so mapping there and back stays consistent.
      m_ = m;
      m_.Invert(inverse_);
    }
  }
}

void CPListCtrl::SetItemSpacing(int gapX, int gapY) {
  gapX_ = gapX;
  gapY_ = gapY;
  // The list takes a pitch rather than a gap, hence cell plus gap.
  SetIconSpacing(cellWidth_ + gapX, cellHeight_ + gapY);
}

// Spreads the unused width over the columns. With a client width of 500 and a pitch of 160, three
// columns fit and 20 pixels are left, so each gap grows by 20 / 3 = 6.
void CPListCtrl::AdjustSpacing() {
  const int width = clientRect_.width();
  const int pitch = cellWidth_ + kDefaultGapX;
  if (pitch <= 0) return;
  const int n = width / pitch;
  const int rest = width - n * pitch;
  // Guards the division by n, and leaves the spacing alone when the remainder could hold another
  // cell without its gap.
  if (n == 0 || rest >= cellWidth_) return;
  SetItemSpacing(rest / n + kDefaultGapX, gapY_);
}

void CPListCtrl::resizeEvent(QResizeEvent* event) {
  framework::ui::CVLListCtrl::resizeEvent(event);
  // Events that leave the client area unchanged stop here, since in fit-to-width mode each one
  // that passes renders all pictures again.
  if (closing_.load() || ClientRect() == clientRect_) return;
  clientRect_ = ClientRect();
  if (!created_ || !GetDocument()) return;
  if (IsFitToWidth())
    Refresh(true);
  else
    AdjustSpacing();
  // The cells moved or changed their size: the slide being worked on is brought fully back into view
  // (the current slide's item when it is selected, else the first selected one).
  int keep = GetNextItem(-1, LVNI_SELECTED);
  CPSelection* selection = GetDocument()->GetSelection();
  if (CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr) {
    const auto id = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(current->GetId()));
    for (int i = 0; i < GetItemCount(); ++i)
      if (GetItemData(i) == id && GetItemState(i, LVIS_SELECTED)) keep = i;
  }
  if (keep >= 0) EnsureVisible(keep, false);
}

QRect CPListCtrl::ImageRect(int item) const {
  const QRect cell = GetItemRect(item, framework::ui::LVIR_ICON);
  const int x = cell.left(), y = cell.top();
  // QRect's corner points are inclusive, hence the extra -1: the result is the cell width less two
  // borders wide.
  return QRect(QPoint(x + kBorder, y + kBorder), QPoint(x + cellWidth_ - kBorder - 1, y + cellHeight_ - kBorder - 1));
}

QRect CPListCtrl::NumberRect(int item) const {
  const QRect image = ImageRect(item);
  const QRect label = GetItemRect(item, framework::ui::LVIR_LABEL);
  const QString text = QString::number(item + 1);
  QRect r = fontMetrics().boundingRect(QRect(0, 0, label.width(), label.height()), Qt::AlignRight | Qt::TextWordWrap, text);
  r.adjust(-2, -1, 2, 1);
  // Aligns the right edges: with the image ending at pixel 199 and a box 20 wide, the box runs
  // from 180 to 199.
  r.moveTopLeft(QPoint(image.right() + 1 - r.width(), label.top()));
  return r;
}

// ---- mapping -------------------------------------------------------------------------------------

void CPListCtrl::SlideToDevice(const CPPointF& in, CPPointF& out) {
  out = in;
  m_.TransformPoint(out);
}

// Maps two opposite corners only, which describes the whole rectangle as long as the matrix just
// scales and shifts.
void CPListCtrl::SlideToDeviceRect(const CPRectF& in, CPRectF& out) {
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  m_.TransformPoint(a);
  m_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPListCtrl::DeviceToSlideRect(const CPRectF& in, CPRectF& out) {
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  inverse_.TransformPoint(a);
  inverse_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPListCtrl::DeviceToSlide(const CPPointF& in, CPPointF& out) {
  out = in;
  inverse_.TransformPoint(out);
}

// The integer forms cut the fraction off toward zero, so mapping a point there and back may not
// give exactly the same point.
void CPListCtrl::SlideToDevice(base::Point& p) {
  CPPointF f{static_cast<float>(p.x), static_cast<float>(p.y)};
  m_.TransformPoint(f);
  p = {Trunc(f.x), Trunc(f.y)};
}

void CPListCtrl::SlideToDeviceRect(base::Rect& r) {
  base::Point a = r.TopLeft(), b = r.BottomRight();
  SlideToDevice(a);
  SlideToDevice(b);
  r = {a.x, a.y, b.x, b.y};
}

void CPListCtrl::DeviceToSlide(base::Point& p) {
  CPPointF f{static_cast<float>(p.x), static_cast<float>(p.y)};
  inverse_.TransformPoint(f);
  p = {Trunc(f.x), Trunc(f.y)};
}

void CPListCtrl::DeviceToSlideRect(base::Rect& r) {
  base::Point a = r.TopLeft(), b = r.BottomRight();
  DeviceToSlide(a);
  DeviceToSlide(b);
  r = {a.x, a.y, b.x, b.y};
}

CPTextDraw* CPListCtrl::GetTextDraw() { return renderer_.get(); }

// ---- rendering -----------------------------------------------------------------------------------

std::shared_ptr<gfx::OffscreenImage> CPListCtrl::RenderImage(CPSlide* slide, IDrawingsDrawContext* painter,
                                                             IPDrawingOperationHost* host, int width, int height,
                                                             const base::Rect& device, const CPRectF& slideRect) {
  // Runs on both the user-interface thread and the worker, each with its own paint context and
  // host. Null means no picture, and StoreImage then keeps the old one.
  if (!slide || !painter || width <= 0 || height <= 0) return nullptr;
  auto image = std::make_shared<gfx::OffscreenImage>();
  if (FAILED(image->SetSize(width, height))) return nullptr;
  // Starts from opaque white, which shows wherever the slide draws nothing.
  image->Fill(0xFFFFFFFFu);
  gfx::Dc* dc = image->GetDC();
  if (!dc) return nullptr;
  bool drawn = false;
  painter->SetHost(host);
  if (painter->SetDC(dc) == S_OK &&
      painter->SetViewport(device, {slideRect.left, slideRect.top, slideRect.right, slideRect.bottom}) == S_OK) {
    painter->UpdateTransform();
    CPDoc* doc = slide->GetDocument();
    // Holds the picture source for as long as the context uses it; the context is told to let go
    // right after drawing.
    ComRef<IImageSource> pictures(doc ? doc->GetImageSource() : nullptr);
    painter->SetPictureSource(pictures.get());
    slide->Draw(painter);
    painter->SetPictureSource(nullptr);
    drawn = true;
  }
  // The context lets go of the device context before the image takes it back.
  painter->SetDC(nullptr);
  image->ReleaseDC(dc);
  // Atomic because worker and user-interface thread both count here; failed attempts count too
  // once the image has a device context.
  renders_.fetch_add(1);
  return drawn ? image : nullptr;
}

void CPListCtrl::StoreImage(std::int32_t slideId, std::shared_ptr<gfx::OffscreenImage> image) {
  if (!image) return;
  // Declared before the lock and therefore destroyed after it. Swapping the two would free the old
  // pixels while other threads wait for the lock.
  std::shared_ptr<gfx::OffscreenImage> old;  // released after the lock is left
  auto lock = ThumbnailLocks::LockImage(doc_);
  auto& slot = images_[slideId];
  old = std::move(slot);
  slot = std::move(image);
}

bool CPListCtrl::HasThumbnail(std::int32_t slideId) const { return Thumbnail(slideId) != nullptr; }

// Returns shared ownership, so the caller's image stays valid even if the worker replaces it a
// moment later.
std::shared_ptr<gfx::OffscreenImage> CPListCtrl::Thumbnail(std::int32_t slideId) const {
  auto lock = ThumbnailLocks::LockImage(doc_);
  auto it = images_.find(slideId);
  return it == images_.end() ? nullptr : it->second;
}

void CPListCtrl::RenderThumbnail(CPSlide* slide) {
  if (!slide || !painter_) return;
  const std::int32_t id = slide->GetId();
  StoreImage(id, RenderImage(slide, painter_.get(), this, imageWidth_, imageHeight_, deviceRect_, slideRect_));
}

void CPListCtrl::RenderThumbnails() {
  CPDoc* doc = GetDocument();
  if (!doc) return;
  // The slides are taken first: drawing may lay a slide out, which must not change the walk.
  std::vector<CPRef<CPSlide>> slides;
  CPSlideCollection& c = doc->Current();
  for (std::int32_t i = 0; i < c.GetCount(); ++i) slides.push_back(c.GetAt(i));
  for (const CPRef<CPSlide>& s : slides) {
    // Reading the stop request also clears it, so it ends this walk and not the next one.
    if (cancel_.exchange(false)) break;
    RenderThumbnail(s.get());
    viewport()->update();
  }
}

void CPListCtrl::RenderSelected() {
  CPDoc* doc = GetDocument();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  if (!selection) return;
  // Remembers whether a run was cut short. The user-interface thread draws the selected slides
  // itself, then a new run starts again from the first slide.
  const bool restart = StopWorker();
  std::vector<CPRef<CPSlide>> slides;
  CPSelection::SlideCollection* selected = selection->GetSelectedSlides();
  for (std::int32_t i = 0; selected && i < selected->GetCount(); ++i) slides.push_back(selected->GetAt(i));
  for (const CPRef<CPSlide>& s : slides) {
    RenderThumbnail(s.get());
    viewport()->update();
  }
  if (restart) StartWorker();
}

void CPListCtrl::Refresh(bool background) {
  // Stop this list's own worker and wait for it: the relayout changes what it draws with.
  StopWorker();
  Relayout();
  AdjustSpacing();
  if (background) {
    StartWorker();
  } else {
    // A stop request left from earlier would end the walk below before its first picture.
    cancel_.store(false);
    RenderThumbnails();
  }
}

// A finished thread stays joinable until someone joins it, so the done flag is needed as well.
bool CPListCtrl::WorkerRunning() const { return worker_.joinable() && !workerDone_.load(); }

// Asks the worker to stop, waits for it and returns true when slides were left undone, which tells
// the caller to start again. The caller must not hold the document lock for a change: the worker
// may be waiting to read, and the join would never return.
bool CPListCtrl::StopWorker() {
  if (!worker_.joinable()) return false;
  // Must be read before the join, because the worker sets the flag on every way out.
  const bool unfinished = !workerDone_.load();
  cancel_.store(true);
  worker_.join();
  // The worker used the kit through a plain pointer, so it may go only after the join.
  kit_.reset();
  cancel_.store(false);
  return unfinished && !closing_.load();
}

void CPListCtrl::WaitForWorker() {
  if (!worker_.joinable()) return;
  worker_.join();
  kit_.reset();
}

// A worker that starts during a hold adds one to it. A hold of 1 that saw one start reads 2 here
// and leads to a refresh; one still at 1 needs nothing.
void CPListCtrl::ReleaseHold() {
  // The exchange and the worker's own raise are atomic: either the worker saw the hold and raised it
  // (then this sees more than 1 and refreshes), or it saw 0 and renders.
  if (hold_.exchange(0) > 1) Refresh(true);
}

void CPListCtrl::StartWorker() {
  CPDoc* doc = GetDocument();
  if (!doc || closing_.load() || !painter_) return;
  // Assigning to a std::thread that is still joinable ends the program, so an old run is joined
  // even if it is already done.
  if (worker_.joinable()) StopWorker();
  // Slides are laid out on this thread before the worker reads them.
  CPSlideCollection& c = doc->Current();
  for (std::int32_t i = 0; i < c.GetCount(); ++i)
    if (CPSlide* s = c.GetAt(i).get()) s->Synchronize();
  auto kit = std::make_unique<WorkerKit>();
  kit->painter = NewPaintContext();
  kit->text = std::make_unique<CPTextRenderer>();
  // The worker gets copies, so a later layout on this thread cannot change them while it draws.
  kit->m = m_;
  kit->inverse = inverse_;
  kit->width = imageWidth_;
  kit->height = imageHeight_;
  kit->device = deviceRect_;
  kit->slide = slideRect_;
  kit->masters = doc->MastersCurrent();
  if (!kit->painter) return;
  kit_ = std::move(kit);
  cancel_.store(false);  // a stop request from before this run is dropped
  // Must come before the thread starts; set afterwards, it could overwrite the flag of a run that
  // has already ended.
  workerDone_.store(false);
  WorkerKit* k = kit_.get();
  worker_ = std::thread([this, k] { WorkerMain(k); });
}

void CPListCtrl::PostInvalidate() {
  // At most one repaint waits in the queue: ten pictures finished before the event loop gets to it
  // lead to a single update.
  if (invalidatePosted_.exchange(true)) return;
  QPointer<CPListCtrl> self(this);
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the update, so a picture finished from here on posts a repaint of its
        // own.
        invalidatePosted_.store(false);
        viewport()->update();
      },
      Qt::QueuedConnection);
}

void CPListCtrl::WorkerMain(WorkerKit* kit) {
  // Sets the done flag when the function is left, whichever return is taken.
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag.store(true); }
  } done{workerDone_};
  if (cancel_.load() || closing_.load()) return;
  std::unique_lock run(ThumbnailLocks::Run());
  // Held: count this start and render nothing.
  int hold = hold_.load();
  // Adds one only while the hold is still non-zero. When another thread changed the value in
  // between, the exchange fails, reloads hold and the test runs again.
  while (hold != 0 && !hold_.compare_exchange_weak(hold, hold + 1)) {
  }
  if (hold != 0) return;
  // A stop request made while this run waited for the run lock (another list's worker held it) is
  // kept: dropping it here would make the stopping thread wait for a whole run.
  CPDoc* doc = doc_;
  if (!doc) return;
  drawing::ReaderThreadScope reader;
  kit->painter->SetHost(static_cast<IPDrawingOperationHost*>(kit));
  for (std::int32_t i = 0;; ++i) {
    // Checked once per slide, so a thread that stops the worker waits for at most the picture in
    // progress.
    if (cancel_.exchange(false) || closing_.load() || suspended_.load()) break;
    std::shared_ptr<gfx::OffscreenImage> image;
    std::int32_t id = 0;
    {
      ThumbnailLocks::ReadingModel reading;
      // Taken anew for each slide, which lets changes to the document in between two pictures.
      base::DocumentLock::ReadScope read(doc->Lock());
      CPSlideCollection& c = kit->masters ? doc->Masters() : doc->Slides();
      // The count is read again each time, as slides may have come or gone since the last one.
      if (i >= c.GetCount()) break;
      CPSlide* slide = c.GetAt(i).get();
      if (!slide) continue;
      id = slide->GetId();
      image = RenderImage(slide, kit->painter.get(), kit, kit->width, kit->height, kit->device, kit->slide);
    }
    // Stays outside the block above: LockImage throws while this thread is reading the model.
    StoreImage(id, std::move(image));
    PostInvalidate();
  }
  kit->painter->SetHost(nullptr);
}

void CPListCtrl::OnDocumentLoaded() {
  if (!GetDocument()) return;
  // Undoes the suspension set when a document was closing; with it still set, the worker would
  // stop before its first slide.
  suspended_.store(false);
  StopWorker();
  Relayout();
  AdjustSpacing();
  RebuildItems();
  // The thumbnails in view are drawn before the first paint, every other one by the worker: a long
  // deck shows its first slides without waiting for the pictures of all of them.
  cancel_.store(false);
  RenderVisible();
  StartWorker();
}

void CPListCtrl::RebuildInView() {
  StopWorker();
  Relayout();
  AdjustSpacing();
  // The items must exist before RenderVisible, which picks the slides by their items' rectangles.
  RebuildItems();
  cancel_.store(false);
  RenderVisible();
  StartWorker();
}

void CPListCtrl::RenderVisible() {
  const QRect client = ClientRect();
  std::vector<CPRef<CPSlide>> slides;
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemRect(i, framework::ui::LVIR_BOUNDS).intersects(client))
      if (CPSlide* s = FindSlideById(static_cast<std::int32_t>(static_cast<std::uint32_t>(GetItemData(i)))))
        slides.push_back(CPRef<CPSlide>(s));
  // Drawn after the walk over the items, from held references, so drawing cannot disturb the walk.
  for (const CPRef<CPSlide>& s : slides) RenderThumbnail(s.get());
  viewport()->update();
}

void CPListCtrl::OnDocNotify(std::uint32_t code, std::uintptr_t data) {
  // Events raised while the list itself is at work are ignored, including those its own handling
  // below causes.
  if (guard_ || closing_.load()) return;
  CPDoc* doc = GetDocument();
  if (!doc) return;
  // Before the host view has the document opened or new (the hold), changes to objects and slides
  // need no picture: the open renders every thumbnail afresh. A file's import sends such a change
  // for every object it reads.
  if (hold_.load() != 0) switch (code) {
      case hint::kTextEditEnded:
      case hint::kObjectsAdded:
      case hint::kObjectsChanged:
      case hint::kSlidesChanged:
      case hint::kObjectChanged:
      case hint::kGridChanged:
      case hint::kObjectsRemoved: return;
      default: break;
    }
  // Nothing renders inside a change of the model: the worker could be waiting for the lock that the
  // change holds, and the image lock is never taken with it. The event is handled right after.
  if (doc->Lock().HeldForChange() && code != hint::kDocumentClosing) {
    // The notification carries a plain pointer, and handling is put off until the event loop runs
    // again; the reference keeps the slide alive until then.
    CPRef<CPSlide> added;
    if (code == hint::kSlideAdded) added = CPRef<CPSlide>(reinterpret_cast<CPSlide*>(data));
    QPointer<CPListCtrl> self(this);
    QTimer::singleShot(0, this, [this, code, data, added] {
      // A slide taken out again in the meantime gets no item.
      if (code == hint::kSlideAdded && (!added || added->IsRemoved())) return;
      OnDocNotify(code, data);
    });
    return;
  }
  guard_ = true;
  switch (code) {
    case hint::kTextEditEnded:
    case hint::kObjectsAdded:
    case hint::kObjectsChanged:
    case hint::kSlidesChanged:
    case hint::kObjectChanged:
    case hint::kGridChanged:
    case hint::kObjectsRemoved:
      RenderSelected();
      viewport()->update();
      break;
    case hint::kCurrentSlide: FollowDocumentSelection(); break;
    case hint::kViewsRebuild: RebuildInView(); break;
    case hint::kDocumentOpened: OnDocumentLoaded(); break;
    // A new page size changes all the cells, so everything is laid out and drawn before this
    // returns.
    case hint::kPageSetup: Refresh(false); break;
    case hint::kDocumentClosing:
      suspended_.store(true);
      cancel_.store(true);
      // Joining inside a change could wait forever, since the worker may need the read lock. The
      // two flags set above then make it stop by itself.
      if (!doc->Lock().HeldForChange()) StopWorker();
      break;
    case hint::kSlideAdded: {
      auto* slide = reinterpret_cast<CPSlide*>(data);
      if (!slide) break;
      const bool restart = StopWorker();
      RenderThumbnail(slide);
      InsertSlideItem(slide->GetId(), std::max(0, slide->GetPosition()), NameOf(slide));
      // Puts the items back into slide order whatever place the insertion gave the new one.
      SortItems([this](std::uintptr_t a, std::uintptr_t b) { return CompareByPosition(a, b); });
      for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == static_cast<std::uintptr_t>(static_cast<std::uint32_t>(slide->GetId()))) {
          SelectOnly(i);
          break;
        }
      if (restart) StartWorker();
      break;
    }
    case hint::kColorSchemes:
      if (data == 0 || data == 1) {
        // No restart is needed, because the next call draws every picture anyway.
        StopWorker();
        RenderThumbnails();
      } else {
        RenderSelected();
      }
      viewport()->update();
      break;
    // Hiding a slide changes only the mark that DrawItem paints over the number, not the stored
    // picture.
    case hint::kHiddenSlides: viewport()->update(); break;
    default: break;
  }
  guard_ = false;
}

// ---- painting ------------------------------------------------------------------------------------

void CPListCtrl::paintEvent(QPaintEvent* event) {
  // The image lock is never taken inside a change of the model; the picture follows after it.
  CPDoc* doc = GetDocument();
  // DrawItem would take the image lock, which throws during a change. This paint is skipped and
  // another one requested from the event loop.
  if (doc && doc->Lock().HeldForChange()) {
    QTimer::singleShot(0, viewport(), [vp = viewport()] { vp->update(); });
    return;
  }
  framework::ui::CVLListCtrl::paintEvent(event);
}

std::uint32_t CPListCtrl::OnCustomDraw(const framework::ui::ListCustomDraw& cd) {
  using namespace framework::ui::custom_draw;
  switch (cd.stage) {
    case kPrePaint:
      cd.painter->fillRect(ClientRect(), Sys(kColorWindow));
      return kNotifyItemDraw | kNotifyPostPaint;
    case kItemPrePaint: {
      const bool selected = (cd.itemState & LVIS_SELECTED) != 0;
      // A selected item gets the thick frame; one merely under the pointer gets the thin one.
      if (selected || cd.item == hotItem_) DrawSelectionFrame(*cd.painter, cd.item, !selected);
      DrawImageFrame(*cd.painter, cd.item);
      DrawItem(*cd.painter, cd.item);
      return kSkipDefault;
    }
    case kPostPaint:
      if (dragging_) {
        // dropIndex_ counts insertion places: 0 is marked before the first item, 3 after item 2,
        // and -1 shows no mark.
        if (dropIndex_ == 0)
          DrawInsertionMark(*cd.painter, 0, true);
        else if (dropIndex_ > 0)
          DrawInsertionMark(*cd.painter, dropIndex_ - 1, false);
      }
      return 0;
    default: return 0;
  }
}

void CPListCtrl::DrawSelectionFrame(QPainter& p, int item, bool thin) {
  const QRect cell = GetItemRect(item, framework::ui::LVIR_ICON);
  const int x = cell.left(), y = cell.top();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // A pen 1 or 3 pixels wide centred on the rectangle (x, y, x + cell width, y + cell height), whose
  // right and bottom edges are exclusive.
  const int half = thin ? 0 : 1;
  p.setPen(QPen(Sys(kColorHighlight), 1));
  p.setBrush(Qt::NoBrush);
  // Three nested one-pixel rectangles, k = -1, 0 and 1, make up the thick frame; the thin one is k
  // = 0 alone. A one-pixel pen paints one pixel beyond the rectangle's size, hence the -1
  // adjustment.
  for (int k = -half; k <= half; ++k)
    p.drawRect(QRect(QPoint(x + k, y + k), QPoint(x + cellWidth_ - 1 - k, y + cellHeight_ - 1 - k)).adjusted(0, 0, -1, -1));
  p.restore();
}

void CPListCtrl::DrawImageFrame(QPainter& p, int item) {
  const QRect cell = GetItemRect(item, framework::ui::LVIR_ICON);
  const int x = cell.left(), y = cell.top();
  // The rectangle (x + b - 2, y + b - 2, x + b + image width + 2, y + b + image height + 2), its right
  // and bottom edges exclusive.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint(x + kBorder - 2, y + kBorder - 2),
                   QPoint(x + kBorder + imageWidth_ + 2 - 1, y + kBorder + imageHeight_ + 2 - 1))
                 .adjusted(0, 0, -1, -1));
  p.restore();
}

void CPListCtrl::DrawItem(QPainter& p, int item) {
  const QRect image = ImageRect(item);
  CPSlide* slide = SlideAt(item);
  if (slide) {
    // Held while the picture is painted, so the worker cannot replace it in the middle; its
    // StoreImage waits.
    auto lock = ThumbnailLocks::LockImage(doc_);
    auto it = images_.find(slide->GetId());
    if (it != images_.end() && it->second) {
      const QImage& source = gfx::qt::ImageOf(it->second->Image());
      p.save();
      // After a change of size the stored picture may still have the old dimensions and is scaled
      // until a new one arrives.
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(image, source, source.rect());
      p.restore();
    }
  }
  // The label: the list's label rectangle moved to end 2b left of the image's right edge, in the
  // window colour; then the number's own box at the image's right edge.
  QRect label = GetItemRect(item, framework::ui::LVIR_LABEL);
  label.moveRight(image.right() - 2 * kBorder);
  p.fillRect(label, Sys(kColorWindow));
  const QRect number = NumberRect(item);
  if (slide && slide->GetAnimationSettings().IsHidden()) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Sys(kColorGrayText), 2));
    p.setBrush(Qt::NoBrush);
    // Moved in by one pixel so that the two-pixel pen stays within the number's box.
    p.drawRect(number.adjusted(1, 1, -1, -1));
    p.drawLine(number.topLeft(), number.bottomRight());
    p.restore();
  }
  p.save();
  p.setPen(palette().text().color());
  p.setFont(font());
  p.drawText(number, Qt::AlignCenter | Qt::TextSingleLine, QString::number(item + 1));
  p.restore();
}

// ---- interaction ---------------------------------------------------------------------------------

void CPListCtrl::OnItemChanged(int item, std::uint32_t oldState, std::uint32_t newState) {
  // The exclusive or keeps only the bits that changed, so focus and other state changes pass
  // without effect.
  if (guard_ || ((oldState ^ newState) & LVIS_SELECTED) == 0) return;
  CPDoc* doc = GetDocument();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  if (!selection) return;
  const bool selected = (newState & LVIS_SELECTED) != 0;
  const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetItemData(item)));
  guard_ = true;
  CPSlide* slide = FindSlideById(id);
  if (slide) {
    if (!selected) {
      // The last selected slide is not removed, which would leave the document with no selection.
      // A click from slide 2 to slide 5 first deselects 2, which only sets pendingReplace_, and
      // then selects 5, which replaces the selection in one step.
      if (selection->GetSlideCount() >= 2)
        selection->SelectSlide(slide, select_flags::kNotify | select_flags::kRemove);
      else
        pendingReplace_ = true;
    } else if (pendingReplace_) {
      pendingReplace_ = false;
      selection->SelectSlide(slide, select_flags::kNotify | select_flags::kReplace);
    } else {
      selection->SelectSlide(slide, select_flags::kNotify | select_flags::kAdd);
    }
  }
  guard_ = false;
}

void CPListCtrl::FollowDocumentSelection() {
  CPDoc* doc = GetDocument();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  if (!selection) return;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) SetItemState(i, 0, LVIS_SELECTED);
  int last = 0;
  CPSelection::SlideCollection* selected = selection->GetSelectedSlides();
  for (std::int32_t i = 0; selected && i < selected->GetCount(); ++i) {
    CPRef<CPSlide> s = selected->GetAt(i);
    if (!s) continue;
    // A slide's position serves as its item index, which holds while the items are sorted by
    // position.
    last = std::max(0, s->GetPosition());
    SetItemState(last, LVIS_SELECTED, LVIS_SELECTED);
  }
  EnsureVisible(last, false);
}

void CPListCtrl::UpdateHover(const QPoint& client) {
  // Arms the leave notification once for each visit of the pointer; onMouseLeave resets it.
  if (!hoverTracking_) {
    hoverTracking_ = true;
    TrackMouseLeave();
    viewport()->update();
  }
  std::uint32_t flags = 0;
  const int item = HitTest(client, &flags);
  // Only the picture part of an item makes it hot, not its label or the gaps.
  const int hot = (item >= 0 && (flags & framework::ui::LVHT_ONITEMICON)) ? item : -1;
  if (hot != hotItem_) {
    hotItem_ = hot;
    viewport()->update();
  }
}

void CPListCtrl::OnBeginDrag(int) {
  dragging_ = true;
  dropIndex_ = -1;
  viewport()->setCursor(Qt::PointingHandCursor);
}

namespace {
/// The list control that holds a widget (itself, its viewport or a child), or null.
framework::ui::CVLListCtrl* ListOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* list = dynamic_cast<framework::ui::CVLListCtrl*>(w)) return list;
  return nullptr;
}
}  // namespace

void CPListCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const QPoint global = event->globalPosition().toPoint();
    QWidget* under = QApplication::widgetAt(global);
    framework::ui::CVLListCtrl* list = ListOf(under);
    if (list) {
      viewport()->setCursor(Qt::PointingHandCursor);
      dropIndex_ = HitTestInsertion(list->viewport()->mapFromGlobal(global), list);
    } else {
      viewport()->setCursor(Qt::ForbiddenCursor);
    }
    viewport()->update();
  }
  UpdateHover(event->position().toPoint());
  framework::ui::CVLListCtrl::mouseMoveEvent(event);
}

void CPListCtrl::EndDrag(bool drop, const QPoint& globalPos) {
  dragging_ = false;
  viewport()->unsetCursor();
  // Only the dragging list's own window takes the drop.
  if (drop && ListOf(QApplication::widgetAt(globalPos)) == this) DropSelection();
  // Reset only after the drop, which reads the index.
  dropIndex_ = -1;
  insertionMark_ = QRect(QPoint(-1, -1), QPoint(-1, -1));
  viewport()->update();
}

void CPListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && event->button() == Qt::LeftButton) EndDrag(true, event->globalPosition().toPoint());
  framework::ui::CVLListCtrl::mouseReleaseEvent(event);
}

void CPListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // A right press during a drag cancels it and moves nothing.
    if (dragging_) EndDrag(false, {});
    return;  // never the default handling
  }
  framework::ui::CVLListCtrl::mousePressEvent(event);
}

// Returns the place where a drop would insert: i for before item i, i + 1 for after it, or -1 for
// no place, which DropSelection takes as the end of the list.
int CPListCtrl::HitTestInsertion(const QPoint& client, QWidget* under) const {
  (void)under;
  const int top = GetTopIndex();
  const int last = std::min(GetItemCount(), top + GetCountPerPage());
  if (client.y() > GetViewRect().bottom()) return -1;
  const int pitch = cellWidth_ + gapX_;
  // At least one column, as the value is used as a divisor below.
  const int columns = std::max(1, pitch > 0 ? ClientRect().width() / pitch : 1);
  for (int i = top, k = 0; i < last; ++i, ++k) {
    // Shifted right by half a gap, so the gap between two items is shared by its neighbours.
    QRect r = GetItemRect(i, framework::ui::LVIR_BOUNDS).translated(gapX_ / 2, 0);
    if (k % columns == 0) {
      // The strip left of a row's first item stands for the place before it.
      const QRect strip(QPoint(ClientRect().left(), r.top()), QPoint(r.left() - 1, r.bottom()));
      if (strip.contains(client)) return i;
    }
    // The last item of a row also takes the empty space up to the right edge.
    if ((k + 1) % columns == 0) r.setRight(ClientRect().right());
    if (r.contains(client)) return i + 1;
  }
  return -1;
}

void CPListCtrl::DrawInsertionMark(QPainter& p, int index, bool before) {
  if (GetItemCount() == 0) return;
  if (index >= GetItemCount() || index < 0) index = GetItemCount() - 1;
  const QRect r = GetItemRect(index, framework::ui::LVIR_ICON);
  const int b = kBorder;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // With several columns the mark is an upright bar beside the item; in fit-to-width mode, with
  // items stacked, it is a horizontal bar above or below it.
  if (!IsFitToWidth()) {
    const int x = before ? r.left() : r.right() + 1;
    const int y1 = r.top() + 2 * b, y2 = r.bottom() + 1 - 2 * b;
    p.drawPolyline(QPolygon({QPoint(x, y1), QPoint(x - b, y1 - b), QPoint(x + b, y1 - b), QPoint(x, y1)}));
    p.drawPolyline(QPolygon({QPoint(x, y2), QPoint(x - b, y2 + b), QPoint(x + b, y2 + b), QPoint(x, y2)}));
    p.drawLine(x, y2 - 1, x, y1);
    insertionMark_ = QRect(QPoint(x, y1), QPoint(x, y2));
  } else {
    const int y = before ? r.top() : r.bottom() + 1 + gapY_ / 2;
    const int x1 = r.left() + 4 * b, x2 = r.right() + 1 - 4 * b;
    p.drawPolyline(QPolygon({QPoint(x1, y), QPoint(x1 - b, y - b), QPoint(x1 - b, y + b), QPoint(x1, y)}));
    p.drawPolyline(QPolygon({QPoint(x2, y), QPoint(x2 + b, y - b), QPoint(x2 + b, y + b), QPoint(x2, y)}));
    p.drawLine(x2 - 1, y, x1, y);
    insertionMark_ = QRect(QPoint(x1, y), QPoint(x2, y));
  }
  p.restore();
}

// Takes the selected items out one by one, moves their slides and inserts the items again as a
// block. With A B C D, A and B selected and a drop after C, dropIndex_ falls from 3 to 1 and both
// slides move by 2, giving C A B D in the document and in the list.
void CPListCtrl::DropSelection() {
  if (dropIndex_ < 0) dropIndex_ = GetItemCount();
  int target = dropIndex_ - 1;
  struct Moved {
    QString text;
    std::uintptr_t id;
  };
  std::vector<Moved> moved;
  const bool was = guard_;
  while (GetSelectedCount() > 0) {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    // Asked before the item is deleted, since its index is the starting point of the search.
    const bool more = GetNextItem(i, LVNI_SELECTED) >= 0;
    // Removing an item ahead of the insertion place shifts that place down by one.
    if (i < dropIndex_) --dropIndex_;
    const std::uintptr_t id = GetItemData(i);
    moved.push_back({GetItemText(i, 255), id});
    // Keeps the deletion and the slide's move from coming back as selection changes or document
    // events.
    guard_ = true;
    DeleteItem(i);
    if (CPSlide* slide = FindSlideById(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)))) {
      const int p = slide->GetPosition();
      // For a slide moving up, the target is the place after the slot it starts from. Dropping C
      // and D at the front starts at -1 and gives them 0 and 1.
      if (target < p) ++target;
      slide->MoveBy(target - p);
    }
    guard_ = was;
    if (!more) break;
  }
  guard_ = true;
  for (const Moved& m : moved) {
    InsertSlideItem(static_cast<std::int32_t>(static_cast<std::uint32_t>(m.id)), dropIndex_, m.text);
    SetItemState(dropIndex_, LVIS_SELECTED, LVIS_SELECTED);
    ++dropIndex_;
  }
  guard_ = was;
  dropIndex_ = -1;
  SortItems([this](std::uintptr_t a, std::uintptr_t b) { return CompareByPosition(a, b); });
  viewport()->update();
}

void CPListCtrl::SendOpenRequest() {
  // The nearest ancestor that can open slides gets the request; without one, nothing happens.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* host = dynamic_cast<IPThumbnailListHost*>(w)) {
      host->OnOpenSelectedSlide();
      return;
    }
}

void CPListCtrl::OnItemActivate() {
  if (GetSelectedCount() > 0) SendOpenRequest();
}

void CPListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    SendOpenRequest();
  } else if (event->key() == Qt::Key_Delete) {
    CPDoc* doc = GetDocument();
    if (CPSelection* selection = doc ? doc->GetSelection() : nullptr) selection->DeleteSlides(1);
  }
  // The base class gets every key too, including the ones handled above.
  framework::ui::CVLListCtrl::keyPressEvent(event);
}

void CPListCtrl::SetPopupTracker(PopupTracker tracker) { Tracker() = std::move(tracker); }

void CPListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint client = viewport()->mapFromGlobal(event->globalPos());
  const int item = HitTest(client);
  // A click on a selected item keeps the whole selection for the menu. On an unselected item it
  // selects just that one, and on empty space it clears the selection.
  if (item < 0 || !GetItemState(item, LVIS_SELECTED)) {
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) SetItemState(i, 0, LVIS_SELECTED);
    if (item >= 0) SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  }
  const int selected = GetSelectedCount();
  framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
  auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
  // Showing the menu needs either the main frame as its owner or a tracker that takes its place.
  if (!frame && !Tracker()) return;
  CPContextMenuBuilder slidesMenu, noSlidesMenu;
  noSlidesMenu.LoadMenu(thumbnail_ids::kNoSlidesMenu);
  slidesMenu.LoadMenu(thumbnail_ids::kSlidesMenu);
  if (IsFitToWidth()) slidesMenu.RemoveCommand(thumbnail_ids::kOpenInNormalView);
  base::MenuItem* popup = selected > 0 ? slidesMenu.FirstSubMenu() : noSlidesMenu.FirstSubMenu();
  if (!popup) return;
  if (Tracker()) {
    Tracker()(*popup, event->globalPos());
    return;
  }
  framework::ui::TrackPopupMenu(*popup, event->globalPos(), *frame, false);
}
