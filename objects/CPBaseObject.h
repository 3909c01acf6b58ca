#pragma once
// The content object of a slide object: the behaviour that differs by kind. The base is the
// behaviour of autoshapes and pictures, including the pointer tracker that moves, resizes, rotates
// and reshapes an object and records one undo step per drag.
#include <cstdint>
#include <memory>

#include "document/CPRefCount.h"
#include "document/IPUndoCommandProvider.h"
#include "objects/IPTrackObject.h"
#include "platform/framework/CmdTarget.h"

class CPCntrItem;
class CPDoc;
class CPSlide;
class CPSlideObject;
struct IPObjectActivationHost;

/// The context menu being built (the user interface implements it).
struct CPContextMenuInfo {
  virtual void AddItem(std::uint32_t command, std::uint32_t stringId) = 0;

protected:
  ~CPContextMenuInfo() = default;
};

namespace content_menu {
constexpr std::uint32_t kFitToSlide = 40243;
constexpr std::uint32_t kFitToSlideText = 17311;
constexpr std::uint32_t kAddText = 18082;
constexpr std::uint32_t kAddTextText = 17303;
}  // namespace content_menu

class CPBaseObject : public framework::CCmdTarget,
                     public IPCOSObject,
                     public IPTrackObject,
                     public IPUndoCommandProvider {
public:
  CPBaseObject();
  ~CPBaseObject() override;

  /// The owner is not counted: the slide object owns its contents.
  void SetOwner(CPSlideObject* owner) { owner_ = owner; }
  CPSlideObject* GetOwner() const { return owner_; }
  /// The document of the owner's slide, null when there is none.
  CPDoc* GetDocument() const;

  virtual bool Init();
  /// A new content of the same kind (one reference), owned by `newOwner`, not initialised.
  virtual CPBaseObject* Clone(CPSlideObject* newOwner) const;
  virtual bool IsDrawnShape() const { return true; }
  virtual bool CanRotate() const { return true; }
  virtual bool IsLineOrTextKind() const { return false; }
  virtual bool HasAdjustHandles() const { return true; }
  virtual bool IsAspectRatioLocked() const;
  virtual std::int32_t Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags);
  virtual void Deactivate() {}
  virtual void AddContextMenuItems(CPContextMenuInfo& menu, bool several);
  virtual CPCntrItem* GetOleItem() const { return nullptr; }
  virtual void CommitTextEdit() {}
  virtual void SelectTextRange(std::int32_t, std::int32_t) {}
  virtual void FitToSlide();
  virtual void MoveBy(std::int32_t distance, bool horizontal);
  virtual void SetRotation(float angle);
  virtual void Flip(bool horizontal);
  virtual void MoveTo(const CPPointF& point);
  virtual void SetWidth(float width, bool keepMinSide);
  virtual void SetHeight(float height, bool keepMinSide);
  /// The nine handle points on the slide: corners, edge middles, rotation handle.
  virtual void GetHandlePoints(CPPointF out[9]) const;

  // IPCOSObject.
  HRESULT Notify0(std::int32_t) override { return 0; }
  HRESULT Notify1(std::int32_t) override { return 0; }
  HRESULT Notify2() override { return 1; }
  HRESULT GetContentFlags(std::int32_t* flags) override;
  HRESULT Notify4(std::int32_t) override { return 0; }
  HRESULT Notify5() override { return 0; }
  HRESULT OnBoundsChanged() override;
  HRESULT OnPropertiesChanged(std::int32_t, IAttributeSet*) override { return E_NOTIMPL; }
  HRESULT HitTestContent(float, float, std::int32_t* part) override;
  HRESULT Paint(std::int32_t, IDrawingsDrawContext*, std::int32_t) override { return 0; }

  // IPTrackObject.
  std::int32_t BeginTrack(CPTrackEvent& event) override;
  std::int32_t TrackTo(CPTrackEvent& event) override;
  std::int32_t EndTrack(CPTrackEvent& event) override;
  std::int32_t CancelTrack() override;
  std::int32_t DrawFeedback(IDrawingsDrawContext* context) override;
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;
  std::int32_t DrawOverlay(IDrawingsDrawContext*) override { return 0; }
  std::int32_t GetCursor(const CPPointF& point) override;
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) override;
  std::int32_t OnClick(CPClickEvent& click) override;

  // IPUndoCommandProvider: a reference on the owner first, then on the content.
  void AddRef() override;
  void Release() override;
  bool Undo(CPUndoRedoContext&, CPUndoCommandData&) override { return false; }
  bool Redo(CPUndoRedoContext&, CPUndoCommandData&) override { return false; }
  bool FreeData(CPUndoCommandData&) override { return false; }

  /// The resize-cursor row (0-3) for an inverse transform whose first two elements are given.
  static std::int32_t CursorRow(float m0, float m1);
  bool IsTracking() const { return state_ != nullptr; }

protected:
  /// Makes an empty content of the caller's kind.
  virtual CPBaseObject* NewOfKind() const;

private:
  using StepHandler = std::int32_t (CPBaseObject::*)(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepCorner(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepEdge(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepRotate(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepMove(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepAdjust(const CPPointF& from, const CPPointF& to, std::uint32_t keys);
  std::int32_t StepNone(const CPPointF&, const CPPointF&, std::uint32_t) { return -3; }
  /// Shifts the new bounds so that the fixed corner (or, with Control, the centre) stays on the slide.
  std::int32_t FinishResize(CPRectF& bounds, const CPPointF& startCenter, bool control);
  CPPointF Snap(const CPPointF& p) const;

  CPSlideObject* owner_ = nullptr;
  std::unique_ptr<CPTrackState> state_;
  StepHandler step_ = &CPBaseObject::StepNone;
  bool moved_ = false;
  float aspect_ = 0;
  CPRectF startBounds_;
};

/// Autoshapes and pictures: the base behaviour.
class CPShapeObject : public CPBaseObject {
protected:
  CPBaseObject* NewOfKind() const override;
};
