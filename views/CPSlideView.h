#pragma once
// The slide editing view: the window in which the user edits the current slide of the document's
// current collection (normal slides or masters). It maps the slide into its client area (fitted or
// zoomed, scrolled by whole pixels), paints it double-buffered through two off-screen images (the
// slide cache with the desk, the slide, the grid and the guides, rebuilt only when marked dirty, and
// the composition image that adds the selection marks and the tool's feedback), and turns pointer,
// key and wheel input into tool calls, scrolling and zooming. It offers the objects it paints the
// coordinate mapping, the host of the drawing operation and the host of in-place activation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "objects/IPDrawingOperationHost.h"
#include "objects/IPObjectActivationHost.h"
#include "objects/IPTrackObject.h"
#include "objects/ComRef.h"
#include "platform/base/Geometry.h"
#include "platform/base/Resources.h"
#include "platform/framework/ui/CommandUi.h"
#include "platform/gfx/OffscreenImage.h"
#include "views/CPView.h"
#include "views/IPViewTool.h"

class QScrollBar;
class QPagedPaintDevice;
class QPainter;
class CPSlide;
class CPTool;
class CPTextRenderer;
class CPTextEditWnd;
class CPDrawOperationHost;
struct CPrintInfo;
struct IDrawingsDrawContext;

namespace gfx {
class Dc;
}

/// Scroll codes of the two bars.
namespace scroll_code {
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
              kTop = 6, kBottom = 7, kEndScroll = 8;
}

/// Ids the slide view uses.
namespace slide_view_ids {
constexpr std::uint32_t kAccelerators = 17115;
constexpr std::uint32_t kObjectsMenu = 17113, kSlidesMenu = 17107, kNoSelectionMenu = 17108;
constexpr std::uint32_t kStatusPane = 17310;
constexpr std::uint32_t kNoSlidesText = 17323, kSlideOfText = 17324, kMasterText = 17325;
constexpr std::uint32_t kZoomListText = 17337, kEmptyPresentationText = 17360;
constexpr std::uint32_t kCancelTool = 40259, kDeactivateInPlace = 18084;
}  // namespace slide_view_ids

class CPSlideView : public CPView,
                    public IPCoordsMapping,
                    public IPDrawingOperationHost,
                    public IPObjectActivationHost {
public:
  CPSlideView();
  ~CPSlideView() override;

  /// The window's creation: the view's registration, the two images (100 x 100), the hosts of both
  /// paint contexts and the accelerators. False when the base or an image fails.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  void OnInitialUpdate() override;
  /// A non-zero hint of the class library's update is relayed to the document's other observers.
  void OnUpdate(framework::IVLDocView* sender, std::uintptr_t hint) override;
  void OnDocumentClosing() override;
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  // Zoom.
  std::u16string GetZoomList() override;
  void SetZoom(float zoom, bool fit) override;
  float GetZoom() override { return zoom_; }
  float GetFitZoom() override;
  bool IsFitting() const { return fit_; }

  // IPCoordsMapping.
  void SlideToDevice(const CPPointF& in, CPPointF& out) override;
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override;
  /// Integer conveniences: through the mapping, each coordinate truncated toward zero.
  void SlideToDevice(base::Point& p);
  void SlideToDeviceRect(base::Rect& r);
  void DeviceToSlideRect(base::Rect& r);
  void DeviceToSlide(base::Point& p);

  // IPDrawingOperationHost: one renderer for the view, made on first request and kept.
  CPTextDraw* GetTextDraw() override;
  IPCoordsMapping* GetCoordsMapping() override { return this; }
  std::int32_t GetTargetKind() override { return draw_target::kEditingView; }

  // IPObjectActivationHost.
  CPTextEdit* GetTextEditor() override { return textEdit_; }
  void InvalidateView() override { InvalidateSlide(true, 1); }

  // Layout.
  void ComputeMapping();
  void UpdateScrollBars();
  void Relayout();
  void ApplyFitZoom();
  /// ORs the flags into the cache-dirty byte (1: rebuild the slide cache) and invalidates the window.
  void InvalidateSlide(bool erase, std::uint8_t flags);
  void OnHScroll(int code, int thumb);
  void OnVScroll(int code, int thumb);
  /// The plain wheel: one line or one page down or up, whatever the lines per notch. False without bars.
  bool OnWheelScroll(std::uint32_t flags, int delta);
  /// The Ctrl and Shift wheel rules, then plain scrolling; false when the wheel is refused.
  bool OnMouseWheel(std::uint32_t flags, int delta);
  void UpdateStatusText();
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override;

  // State, for the command handlers and the tests.
  /// The client area: the window less the scroll bars shown.
  base::Rect ClientRect() const;
  const base::Rect& DeviceSlideRect() const { return deviceSlideRect_; }
  const CPRectF& SlideRect() const { return slideRect_; }
  const base::Rect& ScrollRange() const { return scrollRange_; }
  float ScrollX() const { return scrollX_; }
  float ScrollY() const { return scrollY_; }
  bool HasHorizontalBar() const { return h_.shown; }
  bool HasVerticalBar() const { return v_.shown; }
  int ScrollPos(bool vertical) const { return vertical ? v_.pos : h_.pos; }
  float ScreenScale() const { return screenScale_; }
  const CPMatrix& SlideToDeviceMatrix() const { return m_; }
  const CPMatrix& DeviceToSlideMatrix() const { return inverse_; }
  bool IsCacheDirty() const { return cacheDirty_ != 0; }
  const std::u16string& StatusText() const { return statusText_; }
  const gfx::OffscreenImage& CompositionImage() const { return *composition_; }
  const gfx::OffscreenImage& SlideCacheImage() const { return *cache_; }
  /// How often the slide cache was rebuilt.
  int CacheRebuilds() const { return cacheRebuilds_; }
  CPSlide* CurrentSlide() const;

  /// The view's own interaction controller, attached when the window is created; every pointer and
  /// key event, the feedback painting and the tool's place in the command route go to it.
  CPTool& Tool() { return *ownTool_; }
  /// Puts another controller (not owned) in the own one's place; null: pointer and key input goes on
  /// unhandled. For tests of the view's event handling.
  void SetTool(IPViewTool* tool) { tool_ = tool; }
  IPViewTool* GetTool() const { return tool_; }
  /// The in-place text editor (not owned).
  void SetTextEdit(CPTextEdit* editor) { textEdit_ = editor; }
  /// The view's own in-place text editor, made with the window (null when it could not be made).
  CPTextEditWnd* OwnTextEditor() const { return ownTextEdit_; }

  /// Replaces the frame's popup tracking of the context menu (null restores it).
  using PopupTracker = std::function<void(const base::MenuItem& popup, const QPoint& globalPos)>;
  static void SetPopupTracker(PopupTracker tracker);

  /// Paints into a context the size of the client area: the empty picture without normal slides,
  /// otherwise the composed picture (what the window's paint does).
  void PaintTo(gfx::Dc& dc);

  // Printing, print preview and the PDF export (views/CPSlideViewPrint.cpp).
  /// Print preparation: the view's print dialog and page range, the orientation of the page setup, the
  /// print host with its slide list, and the check that there is something to print. False: no job.
  virtual bool OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(gfx::Dc* dc, CPrintInfo* info);
  /// One page: the slide of the current page drawn through the print host.
  virtual void OnPrint(gfx::Dc* dc, CPrintInfo* info);
  /// Deletes the print host.
  virtual void OnEndPrinting(gfx::Dc* dc, CPrintInfo* info);
  /// Binds the window paint context to the page's device context; never clears the continue flag.
  virtual void OnPrepareDC(gfx::Dc* dc, CPrintInfo* info);
  /// The printer's page orientation: 1 portrait, 2 landscape. False without a printer.
  bool SetPrintOrientation(CPrintInfo* info, int orientation);
  /// Commands 57607 (print), 57608 (print without the dialog) and 57609 (print preview).
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  /// Commands 45080 (export to PDF) and 45182 (the same with sending by mail chosen).
  void OnExportPdf();
  void OnSendPdf();
  /// The print host while a job runs, else null.
  CPDrawOperationHost* PrintHost() const { return printHost_.get(); }

  static constexpr int kMargin = 20;        // pixels around the fitted slide
  static constexpr int kShadowOffset = 5;   // pixels right of and below the slide
  static constexpr int kLine = 10, kPage = 100;
  static constexpr std::uint32_t kDeskColor = 0xA2A2A2;
  static constexpr int kPixelsFitMargin = 50;

protected:
  const framework::MessageMap* GetMessageMap() const override;
  IPObjectActivationHost* GetObjectActivationHost() override { return this; }

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  struct Bar {
    int min = 0, max = 0, pos = 0;
    bool shown = false;
  };

  void OnSize(int cx, int cy);
  void OnDraw(gfx::Dc& paint);
  void RenderSlideCache();
  void DrawGrid(gfx::Dc& dc);
  void DrawGuides(gfx::Dc& dc);
  void DrawEmptyPresentation(gfx::Dc& dc);
  void ComputeDeviceScale();
  void ApplyViewports();
  void ApplyViewport(IDrawingsDrawContext* context);
  void RedrawNow();
  /// True when the position moved.
  bool OnScroll(bool vertical, int code, int thumb);
  /// Whether the mapping shows the slide somewhere (a usable size and an invertible matrix).
  bool MappingUsable() const;
  /// Grows the images to the client area (they never shrink).
  void EnsureImages();
  void ShowBar(bool vertical, bool show);
  void SetBarRange(bool vertical, int min, int max);
  void SetBarPos(bool vertical, int pos);
  void PlaceBars();
  void OnBarAction(bool vertical, int action);
  void OnContextMenu(const QPoint& globalPos);
  void OnSetCursor(const QPoint& client);
  void OnCancelTool();
  void OnDeactivateInPlace() {}
  void OnUpdateStatusPane(framework::CCmdUI* ui);
  void OnDestroy();
  std::uint32_t MouseFlags(const QMouseEvent& e) const;

  /// Runs the pages of a job on a painter of a paged device (printer, preview, PDF writer); false when
  /// a page failed or `between` (run after each page) answered false.
  bool RunPrintPages(CPrintInfo& info, QPagedPaintDevice& device, QPainter& painter,
                     const std::function<bool(int page)>& between);
  void PrintOrPreview(bool direct, bool preview);
  void ExportPdf(bool sendByMail);
  std::shared_ptr<CPDrawOperationHost> printHost_;
  std::unique_ptr<CPTextRenderer> renderer_;
  CPTextEdit* textEdit_ = nullptr;
  CPTextEditWnd* ownTextEdit_ = nullptr;
  bool fit_ = true;
  float zoom_ = 1.0f;
  framework::ui::AcceleratorTable accelerators_;
  std::uint8_t cacheDirty_ = 1;
  ComRef<IDrawingsDrawContext> cacheContext_;
  ComRef<IDrawingsDrawContext> windowContext_;
  std::unique_ptr<gfx::OffscreenImage> composition_;
  std::unique_ptr<gfx::OffscreenImage> cache_;
  std::u16string statusText_;
  CPMatrix m_;
  CPMatrix inverse_;
  float screenScale_ = 96 * 0.013888889f;
  float inverseScreenScale_ = 1 / (96 * 0.013888889f);
  CPRectF slideRect_;
  base::Rect deviceSlideRect_;
  float scrollX_ = 0, scrollY_ = 0;
  base::Rect scrollRange_;
  Bar h_, v_;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  std::unique_ptr<CPTool> ownTool_;
  IPViewTool* tool_ = nullptr;
  std::unique_ptr<IMP_commands_base> drawingCommands_, viewCommands_;  // made by run-time class
  bool created_ = false;
  bool destroyed_ = false;
  int cacheRebuilds_ = 0;
  // Set while the window paints: a redraw asked for meanwhile (a slide laying itself out as it is
  // drawn) waits for the next paint instead of painting inside this one.
  bool painting_ = false;
};

/// Registers the view classes by run-time class name ("CPSlideView").
void RegisterViewClasses();
