#pragma once
// The list of slide thumbnails: one item per slide of the document's current collection, in
// collection order, each drawn by the list itself (the thumbnail stretched into its cell, a frame
// round the image, the item's number, a mark for slides hidden in the show, the selection and hover
// frames, and during a drag an insertion mark painted over the items). The sorter tab shows it as a
// grid whose cells follow a zoom factor; the thumbnails pane as one column that follows the width.
//
// Thumbnails are off-screen images of the list's image size, kept by slide id. They are rendered in
// three ways: for all slides on a worker thread (after a layout change), for all slides on the UI
// thread (at creation, after the collection or the slide size changed), and for the selected slides
// on the UI thread (after an edit). The worker renders with a paint context, a text renderer and a
// mapping of its own and reads the model under the document's lock, never changing it; it hands each
// image over under the process-wide image lock after it has stopped reading, and asks the UI thread
// to repaint. At most one worker renders at a time in the process (the run lock, taken before the
// image lock). A list stops and joins its own worker before it renders on the UI thread, before a
// relayout and before it goes; the stop request is the list's own.
//
// The list keeps the document's slide selection and its own in step both ways (a guard keeps either
// side's changes from coming back), reorders the selected slides by drag and drop within its own
// window, deletes them with Delete and asks its parent to open the selected slide (message 0x501) on
// Enter and activation.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <QRect>

#include "document/IPDocObserver.h"
#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "objects/ComRef.h"
#include "objects/IPDrawingOperationHost.h"
#include "objects/IPTrackObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Locks.h"
#include "platform/framework/ui/Frames.h"
#include "platform/framework/ui/ListCtrl.h"

class CPDoc;
class CPSlide;
class CPTextRenderer;
struct IDrawingsDrawContext;

namespace gfx {
class OffscreenImage;
}

namespace thumbnail_ids {
constexpr std::uint32_t kList = 18061;
/// Sent to the list's parent: open the selected slide.
constexpr std::uint32_t kOpenSelectedSlide = 0x501;
constexpr std::uint32_t kSlidesMenu = 17106, kNoSlidesMenu = 17108;
constexpr std::uint32_t kOpenInNormalView = 40262;
}  // namespace thumbnail_ids

/// The mode flags of the list: exactly one is set.
namespace list_mode {
constexpr std::uint32_t kFitToWidth = 1, kZoom = 2;
}

/// The two process-wide thumbnail locks, in the order the base layer checks: the run lock (held by a
/// worker for its whole run) ranks before the document lock, the image lock (the image maps of all
/// lists) after every other lock, and it is never taken while the document lock is held.
struct ThumbnailLocks {
  static constexpr base::LockRank kRunRank = static_cast<base::LockRank>(0);
  static constexpr base::LockRank kImageRank = static_cast<base::LockRank>(4);
  static base::RankedMutex& Run();
  /// The image lock taken; throws std::logic_error when this thread reads the model under the
  /// document lock (a worker) or holds it for change (`doc`, when given).
  static std::unique_lock<base::RankedMutex> LockImage(CPDoc* doc = nullptr);
  /// Marks the calling thread as reading the model under the document lock while it lives.
  class ReadingModel {
  public:
    ReadingModel();
    ~ReadingModel();
    ReadingModel(const ReadingModel&) = delete;
    ReadingModel& operator=(const ReadingModel&) = delete;
  };
};

/// The parent's side of the list: the open request (message 0x501) and the context menu's popup.
class IPThumbnailListHost {
public:
  virtual ~IPThumbnailListHost() = default;
  /// Message 0x501; the answer is the message's result.
  virtual std::intptr_t OnOpenSelectedSlide() = 0;
};

class CPListCtrl : public framework::ui::CVLListCtrl, public IPCoordsMapping, public IPDrawingOperationHost {
public:
  CPListCtrl();
  ~CPListCtrl() override;

  /// Creates the window (with its paint context and text renderer) and registers the list's observer
  /// with the context's document. False when either cannot be made.
  bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id,
              framework::ui::CCreateContext& context);
  /// Spacing, the layout and every thumbnail rendered on this thread (`draw`), then the items. A
  /// host view whose initial update draws (OnDocumentLoaded) passes false.
  void Initialize(bool draw = true);
  /// One column fitted to the width (there is no way back to zoom mode).
  void SetFitToWidth();
  bool IsFitToWidth() const { return (mode_ & list_mode::kFitToWidth) != 0; }
  std::uint32_t ModeFlags() const { return mode_; }
  /// Below 0.2 stores 0.2, above 1.0 stores 1.0, a NaN leaves the zoom; then a background refresh.
  void SetZoom(float zoom);
  float GetZoom() const { return zoom_; }
  void SelectAll();
  /// Selects the item alone and scrolls it fully into view.
  void SelectOnly(int item);
  /// One item per slide of the current collection; the current slide's item (item 0 without one)
  /// selected.
  void RebuildItems();
  void InsertSlideItem(std::int32_t slideId, int position, const QString& text);
  /// The observed document (null before creation and after the list's destruction began).
  CPDoc* GetDocument() const;
  /// Compares two items' slides by their positions in the current collection.
  int CompareByPosition(std::uintptr_t a, std::uintptr_t b) const;
  /// Ends the observation and stops and joins the worker (the window's destruction).
  void Destroy();

  // Layout.
  struct CellSize {
    int width = 0, height = 0;
  };
  /// The cell size for a slide of W x H points: fitted to `clientWidth`, or by the zoom. A slide size
  /// that is not in (0, 1e6] points, or a cell that would be empty or wider than 4096 pixels, gives
  /// an empty cell.
  static CellSize ComputeCellSize(std::int32_t slideWidth, std::int32_t slideHeight, int clientWidth,
                                  bool fitToWidth, float zoom);
  void Relayout();
  void SetThumbnailSize(int width, int height);
  void SetItemSpacing(int gapX, int gapY);
  void AdjustSpacing();
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return imageHeight_; }
  int GapX() const { return gapX_; }
  int GapY() const { return gapY_; }
  static constexpr int kBorder = 5, kDefaultGapX = 14, kDefaultGapY = 30;
  /// The image rectangle of an item in client coordinates.
  QRect ImageRect(int item) const;
  /// The label rectangle as drawn (the number's box).
  QRect NumberRect(int item) const;

  // Rendering.
  /// Relayout, then every thumbnail on a worker (background) or on this thread.
  void Refresh(bool background);
  void RenderThumbnails();
  void RenderSelected();
  void RenderThumbnail(CPSlide* slide);
  /// What the open hint does: the suspension ends, the layout and the items are rebuilt, the
  /// thumbnails in view are drawn on this thread and every other one by the worker.
  void OnDocumentLoaded();
  /// The thumbnails of the items that lie in the client area, on this thread.
  void RenderVisible();
  /// A rebuild of the views: the layout and the items again, the thumbnails in view drawn on this
  /// thread and every other one by the worker.
  void RebuildInView();
  virtual void OnDocNotify(std::uint32_t code, std::uintptr_t data);

  /// The hold: while not 0, a starting worker renders nothing and only raises it.
  int HoldCount() const { return hold_.load(); }
  void SetHoldCount(int count) { hold_.store(count); }
  /// The host view's release of the hold (document opened or new): a count above 1 (a worker was
  /// held back) becomes 0 and a background refresh follows; the count ends at 0 in every case.
  void ReleaseHold();
  bool IsSuspended() const { return suspended_.load(); }
  bool IsClosing() const { return closing_.load(); }
  /// Asks the worker to stop before its next slide and waits until it has gone. True when it was
  /// stopped before its end.
  bool StopWorker();
  /// Waits until the worker has ended by itself.
  void WaitForWorker();
  bool WorkerRunning() const;
  /// Slides rendered since creation, by any way (for tests and the bench).
  int RenderCount() const { return renders_.load(); }
  /// Thumbnails stored under the image lock: is there one for the slide id, and its size.
  bool HasThumbnail(std::int32_t slideId) const;
  std::shared_ptr<gfx::OffscreenImage> Thumbnail(std::int32_t slideId) const;

  // Interaction.
  int HitTestInsertion(const QPoint& client, QWidget* under) const;
  void DrawInsertionMark(QPainter& painter, int index, bool before);
  void DropSelection();
  bool IsDragging() const { return dragging_; }
  int DropIndex() const { return dropIndex_; }
  void SetDropIndex(int index) { dropIndex_ = index; }
  QRect InsertionMark() const { return insertionMark_; }
  int HotItem() const { return hotItem_; }
  bool PendingReplace() const { return pendingReplace_; }
  /// The popup shown by the context menu (the frame's tracker when not set).
  using PopupTracker = std::function<void(const base::MenuItem& popup, const QPoint& globalPos)>;
  static void SetPopupTracker(PopupTracker tracker);

  // IPCoordsMapping.
  void SlideToDevice(const CPPointF& in, CPPointF& out) override;
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override;
  /// Integer conveniences: through the mapping, each coordinate truncated toward zero.
  virtual void SlideToDevice(base::Point& p);
  virtual void SlideToDeviceRect(base::Rect& r);
  virtual void DeviceToSlideRect(base::Rect& r);
  virtual void DeviceToSlide(base::Point& p);
  const CPMatrix& SlideToDeviceMatrix() const { return m_; }

  // IPDrawingOperationHost: the renderer made at creation, the list's mapping, target kind 1.
  CPTextDraw* GetTextDraw() override;
  IPCoordsMapping* GetCoordsMapping() override { return this; }
  std::int32_t GetTargetKind() override { return draw_target::kEditingView; }

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  struct WorkerKit;
  class XSDocObserver final : public IPDocObserver {
  public:
    explicit XSDocObserver(CPListCtrl* list) : list_(list) {}
    void OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void SetSite(IPSObserver* registry) override { site = registry; }
    std::int32_t* GetIdSlot() override { return &id; }
    std::int32_t id = -1;
    IPSObserver* site = nullptr;

  private:
    CPListCtrl* list_;
  };

  std::uint32_t OnCustomDraw(const framework::ui::ListCustomDraw& cd);
  void DrawSelectionFrame(QPainter& p, int item, bool thin);
  void DrawImageFrame(QPainter& p, int item);
  void DrawItem(QPainter& p, int item);
  void OnItemChanged(int item, std::uint32_t oldState, std::uint32_t newState);
  void OnBeginDrag(int item);
  void OnItemActivate();
  void FollowDocumentSelection();
  void EndDrag(bool drop, const QPoint& globalPos);
  void UpdateHover(const QPoint& client);
  void StartWorker();
  void WorkerMain(WorkerKit* kit);
  void PostInvalidate();
  void StoreImage(std::int32_t slideId, std::shared_ptr<gfx::OffscreenImage> image);
  /// Renders `slide` into a new image with the given painter and host; null when it fails.
  std::shared_ptr<gfx::OffscreenImage> RenderImage(CPSlide* slide, IDrawingsDrawContext* painter,
                                                   IPDrawingOperationHost* host, int width, int height,
                                                   const base::Rect& device, const CPRectF& slideRect);
  CPSlide* SlideAt(int index) const;
  CPSlide* FindSlideById(std::int32_t id) const;
  void SendOpenRequest();

  std::atomic<int> hold_{1};
  int cellWidth_ = 180, cellHeight_ = 130;
  int imageWidth_ = 170, imageHeight_ = 120;
  int gapX_ = kDefaultGapX, gapY_ = kDefaultGapY;
  QRect clientRect_;
  std::atomic<bool> suspended_{false};
  int hotItem_ = -1;
  int dropIndex_ = -1;
  bool dragging_ = false;
  bool pendingReplace_ = false;
  bool hoverTracking_ = false;
  QRect insertionMark_{QPoint(-1, -1), QPoint(-1, -1)};
  std::uint32_t mode_ = list_mode::kZoom;
  float zoom_ = 0.75f;
  base::Rect deviceRect_;
  CPRectF slideRect_;
  ComRef<IDrawingsDrawContext> painter_;
  std::map<std::int32_t, std::shared_ptr<gfx::OffscreenImage>> images_;  // under the image lock
  std::atomic<bool> closing_{false};
  bool guard_ = false;
  XSDocObserver observer_{this};
  CPDoc* doc_ = nullptr;
  std::unique_ptr<CPTextRenderer> renderer_;
  CPMatrix m_, inverse_;

  // The worker: its thread, its own stop request, whether it ran to its end, its drawing objects.
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> workerDone_{true};
  std::atomic<bool> invalidatePosted_{false};
  std::atomic<int> renders_{0};
  std::unique_ptr<WorkerKit> kit_;
  bool created_ = false;
};
