#pragma once
// The interaction controller of the slide editing view. It keeps a record of the latest pointer and
// key events, hands every event to its current tool state (selection, rubber band, transform, the
// creation tools), filters the view's commands while a gesture runs, and is the track host the
// selection's trackers call back for the coordinate mapping and for connection sites. Feedback
// (rubber bands, site dots) is an overlay painted over the view's composed picture and removed by
// repainting.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/CPRefCount.h"
#include "objects/IPTrackObject.h"
#include "platform/base/Geometry.h"
#include "platform/framework/CmdTarget.h"
#include "platform/gfx/Overlay.h"
#include "views/IPViewTool.h"

class CPDoc;
class CPSelection;
class CPSlide;
class CPSlideObject;
class CPSlideView;
class CPTool;

/// One recorded event: key flags and the slide point.
struct CPToolEvent {
  std::uint32_t flags = 0;
  float x = 0, y = 0;
};

/// The record of one button: bit 0 while down, bit 2 after a double click; the last release, press
/// and double click.
struct CPButtonRecord {
  std::uint32_t bits = 0;
  CPToolEvent release, press, doubleClick;
};

struct CPMoveRecord {
  std::uint32_t bits = 0;
  CPToolEvent move;
};

struct CPKeyRecord {
  std::uint32_t key = 0, repeat = 0, flags = 0;
};

/// A state of the tool. Event operations answer 0 when they do nothing.
class CPToolState {
public:
  /// Leaving the state. Static states do nothing; a state made on the heap hands itself to
  /// CPTool::DeleteLater, which deletes it once the running dispatch has returned.
  virtual void Release(CPTool& tool) { (void)tool; }
  virtual std::int32_t OnLButtonDown(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnLButtonUp(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnLButtonDblClk(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnRButtonDown(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnRButtonUp(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnRButtonDblClk(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnMouseMove(CPTool&, std::uint32_t, float, float) { return 0; }
  virtual std::int32_t OnKeyDown(CPTool&, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
  virtual std::int32_t OnKeyUp(CPTool&, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
  virtual std::int32_t OnChar(CPTool&, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
  /// A cursor resource id, 0 for the view's default.
  virtual std::int32_t OnSetCursor(CPTool&, float, float, std::uint32_t) { return 0; }
  virtual bool IsCreateTool() const { return false; }
  virtual void DrawFeedback(CPTool&, IDrawingsDrawContext*) {}
  virtual ~CPToolState() = default;
};

namespace tool_ids {
constexpr std::uint32_t kFirstEditCommand = 57632, kLastEditCommand = 57644;
constexpr std::uint32_t kCancelTool = 40259;
constexpr std::uint32_t kInsertUndoCode = 0x220;
constexpr std::uint32_t kCreatedHint = 0x10000;
}  // namespace tool_ids

class CPTool : public framework::CCmdTarget, public IPViewTool, public IPTrackHost {
public:
  CPTool();
  ~CPTool() override;
  CPTool(const CPTool&) = delete;
  CPTool& operator=(const CPTool&) = delete;

  /// Binds the controller to its view and installs the modifier-key query; false for null.
  virtual bool Attach(CPSlideView* view);
  CPSlideView* GetView() const { return view_; }

  // IPViewTool: the record is written, then the current state runs.
  std::int32_t OnLButtonDown(std::uint32_t flags, float x, float y) override;
  std::int32_t OnLButtonUp(std::uint32_t flags, float x, float y) override;
  std::int32_t OnLButtonDblClk(std::uint32_t flags, float x, float y) override;
  std::int32_t OnRButtonDown(std::uint32_t flags, float x, float y) override;
  std::int32_t OnRButtonUp(std::uint32_t flags, float x, float y) override;
  virtual std::int32_t OnRButtonDblClk(std::uint32_t flags, float x, float y);
  std::int32_t OnMouseMove(std::uint32_t flags, float x, float y) override;
  std::int32_t OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;
  virtual std::int32_t OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags);
  std::int32_t OnChar(std::uint32_t character, std::uint32_t repeat, std::uint32_t flags) override;
  std::int32_t OnSetCursor(float x, float y, std::uint32_t message) override;
  /// The overlay and the site dots, then the active tracker's outline while transforming, else the
  /// state's feedback. The context is borrowed.
  void DrawFeedback(IDrawingsDrawContext* context) override;
  /// The command filter (see the .cpp).
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  // IPTrackHost.
  IPCoordsMapping* GetCoordsMapping() override;
  IConnectionSites* HitTestAt(CPPointF& point) override;
  /// Shows a 5 x 5 blue dot with a white outline on every site until the next repaint.
  void DrawConnectionSites(IConnectionSites* sites) override;

  // For the states and the command handlers.
  /// Releases the current state, then installs `state` (also when it is the current one).
  void SetState(CPToolState* state);
  CPToolState* GetState() const { return state_; }
  void StartCreate(std::int32_t kind, CPToolState* firstStage, std::int32_t extra);
  std::int32_t GetCreateKind() const;
  std::int32_t GetCreateExtra() const { return createExtra_; }
  CPDoc* GetDocument() const;
  CPSelection* GetSelection() const;
  CPSlide* GetCurrentSlide() const;
  void CaptureMouse();
  void ReleaseMouse();
  bool HasCapture() const { return capture_; }
  void InvalidateView();
  void ReleaseCachedDC() {}
  void MarkTransforming() { transforming_ = true; }
  void ClearTransforming() { transforming_ = false; }
  bool IsTransforming() const { return transforming_; }
  /// A new object of the create kind on the current slide; true when none was made.
  bool CreateObject();
  /// The same for an explicit kind and extra value (the line tools make their kind-20 objects so).
  bool CreateObject(std::int32_t kind, std::int32_t extra);
  /// The point snapped by the document's rules (slide sides, then grid); unchanged without a document.
  CPPointF SnapPoint(const CPPointF& p) const;
  void DropCreatedObject();
  CPSlideObject* GetCreatedObject() const { return created_.get(); }
  /// Inserts the created object (undoable), selects it and opens its editor; false without one.
  bool FinishCreate();
  /// A heap state that was released: deleted once no event dispatch is running.
  void DeleteLater(CPToolState* state);

  // The gesture's records.
  std::int32_t pressedButton = 0;
  IPTrackObject* activeTracker = nullptr;
  const CPButtonRecord& Left() const { return left_; }
  const CPButtonRecord& Right() const { return right_; }
  const CPMoveRecord& Move() const { return move_; }
  const CPKeyRecord& KeyDown() const { return keyDown_; }
  const CPKeyRecord& KeyUp() const { return keyUp_; }
  /// The press of the running gesture (the right one while the pressed button is 2).
  const CPToolEvent& GesturePress() const { return pressedButton == 2 ? right_.press : left_.press; }
  /// The same record, for states that snap it in place.
  CPToolEvent& GesturePressRecord() { return pressedButton == 2 ? right_.press : left_.press; }
  CPPointF LastHitPoint() const { return lastHit_; }

  /// Feedback items (focus rectangles, rubber lines) in device pixels; toggling shows or removes one.
  gfx::Overlay& Overlay() { return overlay_; }
  /// Toggles the focus rectangle of two slide points (truncated, mapped, normalised).
  void ToggleBand(const CPPointF& a, const CPPointF& b);
  /// How often capture was taken and released (for the tests).
  int CaptureCount() const { return captures_; }
  int ReleaseCount() const { return releases_; }

protected:
  const framework::MessageMap* GetMessageMap() const override { return nullptr; }

private:
  /// Runs one state call; deferred deletions happen when the outermost call returns.
  template <typename F>
  std::int32_t Dispatch(F&& call);
  void FlushDeleted();

  CPSlideView* view_ = nullptr;
  CPPointF lastHit_{0, 0};
  CPButtonRecord left_{};
  CPButtonRecord right_{};
  CPMoveRecord move_{};
  CPKeyRecord keyDown_{}, keyUp_{};
  std::int32_t createKind_ = 0;
  std::int32_t createExtra_ = 0;
  CPRef<CPSlideObject> created_;
  bool capture_ = false;
  bool transforming_ = false;
  CPToolState* state_;
  int dispatchDepth_ = 0;
  std::vector<std::unique_ptr<CPToolState>> graveyard_;
  gfx::Overlay overlay_;
  std::vector<base::Point> siteDots_;
  int captures_ = 0, releases_ = 0;
};

/// The selection mode of a click: add with Shift or Ctrl, else replace; both announce hint 0x101.
std::uint32_t GetSelectionMode(std::uint32_t flags);
