#pragma once
// The content kinds beside autoshapes and pictures: lines, connectors, text boxes, text art,
// placeholders and embedded objects. Each overrides only what sets it apart from the base content:
// lines offer their two ends only, text boxes and text art are edited in place, connectors glue their
// ends to shapes and record their own undo steps.
#include <string>
#include <vector>

#include "objects/CPBaseObject.h"
#include "objects/CPPlaceholderObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"

class CPTextEdit;

/// Captions of the kinds' context-menu entries and the first text of a text-art shape.
namespace content_menu {
constexpr std::uint32_t kFont = 40208;
constexpr std::uint32_t kFontText = 17302;
constexpr std::uint32_t kEditText = 18081;
constexpr std::uint32_t kEditTextText = 17304;
constexpr std::uint32_t kStraightConnector = 40240;
constexpr std::uint32_t kElbowConnector = 40241;
constexpr std::uint32_t kCurvedConnector = 40242;
constexpr std::uint32_t kStraightConnectorText = 17305;
constexpr std::uint32_t kTextArtDefaultText = 19135;
}  // namespace content_menu

/// In-place editing shared by text boxes and text art: the content keeps the host of the running
/// activation, since the slide object drops its own when editing ends.
class CPInPlaceTextContent : public CPBaseObject {
public:
  /// The owner's in-place flag, which this content sets while its editor runs.
  bool IsInPlaceActive() const;

protected:
  /// The running editor, null when none has a window.
  CPTextEdit* RunningEditor() const;
  /// Starts the host's editor over the owner; -1 when that fails, else 1.
  std::int32_t StartEditor(IPObjectActivationHost* host, std::uint32_t message, bool loadText,
                           std::u16string_view text);
  /// Ends the running editor; false when none was running.
  bool StopEditor(std::u16string* text);
  /// The click rule of both kinds: editing starts through the owner, with replace-and-notify selection.
  std::int32_t StartFromClick(CPClickEvent& click, std::uint32_t message);

  IPObjectActivationHost* host_ = nullptr;
};

class CPLineObject : public CPBaseObject {
public:
  bool IsLineOrTextKind() const override { return true; }
  void AddContextMenuItems(CPContextMenuInfo&, bool) override {}
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPLineObject; }
};

/// The connector's geometry and glue at one moment.
struct CPConnectorState {
  CPRectF bounds;
  /// Start, end, then the positions of the kind-1 adjustment handles in handle order.
  std::vector<CPPointF> points;
  std::int32_t connected[2] = {0, 0};
  std::int32_t shapeId[2] = {0, 0};
  std::int32_t site[2] = {0, 0};
  std::int32_t adjustIndex = -1;

  void Write(CPUndoCommandData& data) const;
  /// False when the record is short or its point count is out of range.
  bool Read(CPUndoCommandData& data);
};

class CPConnectorObject : public CPBaseObject {
public:
  static constexpr std::uint32_t kUndoCode = 5;

  ~CPConnectorObject() override;
  bool Init() override;
  bool IsLineOrTextKind() const override { return true; }
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;
  /// Commands 40240-40242: straight, elbow or curved routing (not recorded for undo).
  bool OnCmdMsg(framework::CmdMsg& msg) override;
  bool SetRoutingCommand(std::uint32_t command);

  std::int32_t BeginTrack(CPTrackEvent& event) override;
  std::int32_t TrackTo(CPTrackEvent& event) override;
  std::int32_t EndTrack(CPTrackEvent& event) override;
  std::int32_t CancelTrack() override;
  std::int32_t DrawFeedback(IDrawingsDrawContext* context) override;
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;
  std::int32_t GetCursor(const CPPointF& point) override;
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) override;
  std::int32_t OnClick(CPClickEvent&) override { return 1; }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& data) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& data) override;

  IConnector* Connector() const { return connector_.get(); }
  CPConnectorState TakeState() const;
  void ApplyState(const CPConnectorState& state);

protected:
  CPBaseObject* NewOfKind() const override { return new CPConnectorObject; }
  void OnFinalRelease() override;

private:
  using Step = void (CPConnectorObject::*)(const CPPointF& from, const CPPointF& to);
  /// Dragged by itself: the connector leaves both shapes.
  void StepMoveAndDetach(const CPPointF& from, const CPPointF& to);
  /// Dragged with other selected objects: an end stays glued while its shape is selected too.
  void StepMoveWithSelection(const CPPointF& from, const CPPointF& to);
  bool ShiftBounds(const CPPointF& from, const CPPointF& to);
  void StepStartEnd(const CPPointF&, const CPPointF& to) { MoveEnd(0, to); }
  void StepEndEnd(const CPPointF&, const CPPointF& to) { MoveEnd(1, to); }
  void StepAdjust(const CPPointF& from, const CPPointF& to);
  void StepNone(const CPPointF&, const CPPointF&) {}
  /// Drops the end at the point: glued to the nearest site of the shape the tracking host finds
  /// there, else free at the (possibly snapped) point.
  void MoveEnd(std::int32_t end, const CPPointF& to);
  bool ReplayRecord(CPUndoCommandData& data, bool after);
  void Disconnect();

  std::unique_ptr<CPConnectorState> record_;
  ComRef<IConnector> connector_;
  ComRef<IConnectionSites> targets_;  // the sites under the pointer while an end is dragged
  ComRef<IConnectionAdvise> advise_;
  Step step_ = &CPConnectorObject::StepNone;
  bool moved_ = false;
};

class CPTextObject : public CPInPlaceTextContent {
public:
  bool IsDrawnShape() const override { return false; }
  bool IsLineOrTextKind() const override { return true; }
  std::int32_t Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) override;
  void Deactivate() override;
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;
  void CommitTextEdit() override;
  void SelectTextRange(std::int32_t first, std::int32_t last) override;
  void GetHandlePoints(CPPointF out[9]) const override;
  HRESULT GetContentFlags(std::int32_t* flags) override;
  HRESULT OnPropertiesChanged(std::int32_t, IAttributeSet*) override { return 0; }
  HRESULT HitTestContent(float x, float y, std::int32_t* part) override;
  /// Phase 1 without a running editor: the painter's text renderer draws the text into the text area.
  HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) override;
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) override;
  std::int32_t OnClick(CPClickEvent& click) override;
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& data) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& data) override;
  bool FreeData(CPUndoCommandData& data) override;

  /// The bounds less the inner margins (each grown by half the line width).
  CPRectF TextArea() const;
  /// The text area cut to the laid-out text height, placed by the vertical anchor.
  CPRectF AnchoredTextRect() const;
  /// The laid-out height of the text body; the text renderer installs the measure (none: 0).
  using TextHeightMeasure = float (*)(CPSlideObject* owner, float width);
  static void SetTextHeightMeasure(TextHeightMeasure measure);

protected:
  CPBaseObject* NewOfKind() const override { return new CPTextObject; }

private:
  bool Reselect(CPUndoRedoContext& context, CPUndoCommandData& data);
};

/// Text-effect shapes: the text is the shape's own property (192), not a text body.
class CPTextArtObject : public CPInPlaceTextContent {
public:
  static constexpr std::int32_t kTextProperty = 192;

  bool Init() override;
  bool IsLineOrTextKind() const override { return true; }
  std::int32_t Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) override;
  void Deactivate() override;
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;
  std::int32_t OnClick(CPClickEvent& click) override;

  void SetText(std::u16string_view text);
  std::u16string GetText() const;

protected:
  CPBaseObject* NewOfKind() const override { return new CPTextArtObject; }
};

/// Embedded objects: the content holds its container item (not counted here).
class CPOleObject : public CPBaseObject {
public:
  explicit CPOleObject(CPCntrItem* item = nullptr) : item_(item) {}
  bool IsDrawnShape() const override { return false; }
  bool CanRotate() const override { return false; }
  bool HasAdjustHandles() const override { return false; }
  CPCntrItem* GetOleItem() const override { return item_; }
  HRESULT GetContentFlags(std::int32_t* flags) override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPOleObject(item_); }
  CPCntrItem* item_;
};

class CPLettrixObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;

protected:
  CPBaseObject* NewOfKind() const override { return new CPLettrixObject(item_); }
};

#include "objects/CPChartObject.h"  // chart objects, a kind of embedded object
