#pragma once
// The full-screen window of a running show. It fits the slide into the screen keeping its aspect
// ratio, owns the show manager and serves it (IPSSWndProvider: a kept context on the 32-bit surface
// the window presents, the slide painting object, invalidation, the slide rectangle, slide drawing as
// a direct call), turns keys, mouse buttons, the wheel, the context menu and the commands 40225 to
// 40239 into navigation, pause, blank screens, pointer modes and pen strokes, and offers the mapping
// and drawing host that slides measure and draw themselves with during the show.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/IPDocObserver.h"
#include "document/IPSlideShowWindow.h"
#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "objects/IPDrawingOperationHost.h"
#include "objects/IPTrackObject.h"
#include "platform/base/Geometry.h"
#include "platform/framework/ui/CommandUi.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "show/IPSSWndProvider.h"

namespace gfx {
class Dc;
}
class CPDoc;
class CPSSManager;
class CPTextRenderer;
class ScreenSaverInhibitor;

class CPSlideShowWnd : public QWidget,
                       public IPCoordsMapping,
                       public IPDrawingOperationHost,
                       public IPSSWndProvider,
                       public IPSlideShowWindow {
public:
  // The show's commands.
  static constexpr std::uint32_t ID_SS_NEXT = 40225, ID_SS_PREVIOUS = 40226, ID_SS_HIDE_POINTER = 40227,
                                 ID_SS_ARROW = 40228, ID_SS_PEN = 40229, ID_SS_PAUSE = 40230, ID_SS_BLACK = 40231,
                                 ID_SS_ERASE = 40232, ID_SS_ESCAPE = 40233, ID_SS_WHITE = 40237,
                                 ID_SS_TOGGLE_POINTER = 40238, ID_SS_REAPPLY_PAUSE = 40239;
  static constexpr std::uint32_t kAccelerators = 17114, kMenu = 17112;
  static constexpr std::uint32_t kPauseText = 17365, kResumeText = 17366;
  static constexpr std::int32_t kArrowCursor = 18010, kPenCursor = 18020, kHiddenCursor = 32648;
  static constexpr std::int32_t kModeHidden = 1, kModeArrow = 2, kModePen = 3;
  /// A typed slide number stops growing here.
  static constexpr std::int32_t kMaxTypedNumber = 1000000;
  static constexpr int kPenWidth = 3;

  CPSlideShowWnd();
  ~CPSlideShowWnd() override;
  CPSlideShowWnd(const CPSlideShowWnd&) = delete;
  CPSlideShowWnd& operator=(const CPSlideShowWnd&) = delete;

  /// Installs the document's factory of show windows (and the show cursors); idempotent.
  static void Register();

  // IPSlideShowWindow: the window covers the screen that holds the main window (the primary screen
  // when there is none).
  bool Create(CPDoc* document, bool fromCurrentSlide) override;
  void Show() override;
  bool IsRunning() const override { return live_; }
  /// The same over a given rectangle (tests give the client area they want).
  bool CreateOn(CPDoc* document, bool fromCurrentSlide, const QRect& target);
  /// The end of the show: the manager and its timers stop, the surface goes, then the observer, the
  /// accelerators, the slides' show state and the document is told. Nothing once ended.
  void EndShow();

  /// A show command, as from the menu or a key.
  void OnCommand(std::uint32_t id);

  // IPSSWndProvider
  gfx::Dc* GetDC() override;
  IDrawingsDrawContext* GetDrawingObject() override;
  void Invalidate(const base::Rect* rect) override;
  void GetSlideRect(base::Rect& out) override { out = slideRect_; }
  void SendDraw(CPSlide* slide, IDrawingsDrawContext* painter) override;

  // IPCoordsMapping
  void SlideToDevice(const CPPointF& in, CPPointF& out) override;
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override;

  // IPDrawingOperationHost
  CPTextDraw* GetTextDraw() override;
  IPCoordsMapping* GetCoordsMapping() override { return this; }
  std::int32_t GetTargetKind() override { return draw_target::kShow; }

  /// Does nothing: the show follows no document change.
  virtual void OnDocNotify(std::uint32_t code, std::uintptr_t data);

  // State, for tests.
  CPSSManager* Manager() const { return manager_.get(); }
  CPDoc* Document() const { return document_; }
  std::int32_t PointerMode() const { return pointerMode_; }
  std::int32_t CursorId() const { return cursorId_; }
  bool IsBlank() const { return blank_; }
  gfx::COLORREF BlankColor() const { return blankColor_; }
  bool IsPausedByUser() const { return pausedByUser_; }
  bool SwallowsClick() const { return swallowClick_; }
  std::int32_t TypedNumber() const { return typedNumber_; }
  base::Point SlideOrigin() const { return origin_; }
  const CPMatrix& SlideToWindow() const { return toWindow_; }
  std::size_t PenStrokes() const { return strokes_.size(); }
  /// Paints of the window so far (each copies the surface to the screen).
  std::uint64_t Paints() const { return paints_; }

  /// One entry of the context menu as it is shown.
  struct MenuEntry {
    std::uint32_t command = 0;  // 0: a separator
    std::u16string text;
    bool checked = false;
  };

protected:
  /// Shows the context menu at a global position; the chosen command, 0 when it was dismissed.
  virtual std::uint32_t TrackMenu(const std::vector<MenuEntry>& entries, const QPoint& at);
  /// Runs the show's help dialog.
  virtual void RunHelp();

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  class XSDocObserver final : public IPDocObserver {
  public:
    explicit XSDocObserver(CPSlideShowWnd* owner) : owner_(owner) {}
    void OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void SetSite(IPSObserver* registry) override { site_ = registry; }
    std::int32_t* GetIdSlot() override { return &id_; }
    IPSObserver* Site() const { return site_; }

  private:
    CPSlideShowWnd* owner_;
    IPSObserver* site_ = nullptr;
    std::int32_t id_ = -1;
  };

  void FitSlide();
  void MakeSurface();
  void HandleKey(QKeyEvent* e);
  void LeftButtonDown(const QPoint& at);
  void ShowContextMenu(const QPoint& global);
  void SetCursorId(std::int32_t id);
  void SetPointerMode(std::int32_t mode, bool resume);
  void ToggleBlank(gfx::COLORREF colour);
  void ResumeByUser();
  void NextSlide(bool byClick);

  CPDoc* document_ = nullptr;
  IDrawingsDrawContext* painter_ = nullptr;  // one reference held
  std::unique_ptr<CPSSManager> manager_;
  std::unique_ptr<CPTextRenderer> textRenderer_;
  framework::ui::AcceleratorTable accelerators_;
  XSDocObserver observer_{this};
  std::unique_ptr<ScreenSaverInhibitor> screenSaver_;

  bool live_ = false;
  bool penDown_ = false;
  bool swallowClick_ = false;
  std::int32_t cursorId_ = kArrowCursor;
  std::int32_t pointerMode_ = kModeArrow;
  QPoint lastPoint_;
  bool blank_ = false;
  gfx::COLORREF blankColor_ = 0;
  bool pausedByUser_ = false;
  bool showContextMenu_ = true;
  std::int32_t typedNumber_ = 0;

  // The surface the window presents, and the kept context on it (viewport origin at the slide's).
  gfx::Bitmap surface_;
  std::unique_ptr<gfx::Dc> keptDc_;
  bool fullPaint_ = true;  // the surface must be painted again from the manager
  std::uint64_t paints_ = 0;
  struct Stroke {
    QPoint from, to;
  };
  std::vector<Stroke> strokes_;  // pen strokes over the surface until the next repaint

  CPMatrix toWindow_, toSlide_;
  CPRectF slideUnits_;
  base::Rect slideRect_;
  base::Point origin_;
  IPCoordsMapping* (*previousResolver_)(CPSlideShowWnd*) = nullptr;
};
