#pragma once
// The document's selection: the selected slides in selection order (the last is the current slide)
// and the selected objects, which always lie on the current slide. Commands are offered to every
// selected object, then to the current slide, then to the selection's command handlers.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/CPRefCount.h"
#include "document/IPUndoCommandProvider.h"
#include "document/TOrderIdCollection.h"
#include "objects/CPRectF.h"
#include "objects/IPTrackObject.h"
#include "platform/framework/CmdTarget.h"

struct IAttributeSet;
class CPDoc;
class CPSlide;
class CPSlideObject;

namespace select_flags {
constexpr std::uint32_t kAdd = 0x1;
constexpr std::uint32_t kToggle = 0x2;
constexpr std::uint32_t kReplace = 0x4;
constexpr std::uint32_t kRemove = 0x8;
constexpr std::uint32_t kNotify = 0xF0000000;
}  // namespace select_flags

/// Undo codes of the selection's own records (brackets without data).
namespace selection_undo {
constexpr std::uint32_t kBracket = 0x501;
constexpr std::uint32_t kTracking = 0x502;
constexpr std::uint32_t kGroup = 0x520;
constexpr std::uint32_t kUngroup = 0x521;
}  // namespace selection_undo

// The selection's four command handlers (IMP_commands_selection, IMP_commands_selection_objects_arrange,
// IMP_commands_selection_slide, IMP_commands_selection_transition) are classes of the application shell,
// made by run-time class for their owner; without the shell they are empty handlers.

/// Commands of the selection's own message map.
namespace selection_commands {
constexpr std::uint32_t kEditText = 18081;
constexpr std::uint32_t kAddText = 18082;
}  // namespace selection_commands

/// Modes of CPSelection::AlignObjects and directions of CPSelection::NudgeShadows.
namespace align_mode {
constexpr std::int32_t kLeft = 0, kCentre = 1, kRight = 2, kTop = 3, kMiddle = 4, kBottom = 5;
}
namespace shadow_direction {
constexpr std::int32_t kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
}

class CPSelection;

/// What the selection asks of the user interface for its object properties: the object property sheet
/// over the selected objects, opened on a page, and the background sheet of the selected slides. The
/// shell installs its implementation with property_sheets::Install; without one nothing is shown.
class IPPropertySheets {
public:
  virtual ~IPPropertySheets() = default;
  /// Runs the object sheet modally on the selected objects; `parent` is the opaque parent window (may
  /// be null). True when the sheet closed with OK.
  virtual bool ShowObjectProperties(CPSelection& selection, std::int32_t page, void* parent) = 0;
  /// The same for the background of the selected slides.
  virtual bool ShowSlideProperties(CPSelection& selection, std::int32_t page, void* parent) = 0;
};

namespace property_sheets {
/// Installs the sheets (not owned; null removes them); answers the previous ones.
IPPropertySheets* Install(IPPropertySheets* sheets);
IPPropertySheets* Current();
}  // namespace property_sheets

class CPSelection : public framework::CCmdTarget, public IPUndoCommandProvider {
public:
  using ObjectCollection = TOrderIdCollection<CPRef<CPSlideObject>>;
  using SlideCollection = TOrderIdCollection<CPRef<CPSlide>>;

  explicit CPSelection(CPDoc* document = nullptr);
  ~CPSelection() override;

  virtual CPDoc* GetDocument() const { return document_; }
  /// The last selected slide, or null; no reference added.
  virtual CPSlide* GetCurrentSlide() const;
  virtual SlideCollection::Iterator* GetSlideIterator() { return slides_->CreateIterator(); }
  virtual ObjectCollection::Iterator* GetObjectIterator() { return objects_->CreateIterator(); }
  /// Toggle, replace, add or remove (the first of these bits present acts); objects of another slide
  /// are refused. A bit of 0xF0000000 posts hint 0x101.
  virtual void SelectObject(CPSlideObject* object, std::uint32_t flags);
  /// Adds the objects in their order, ending the other objects' activity once (many pasted objects).
  void AddObjects(const std::vector<CPSlideObject*>& objects);
  virtual bool IsSelectedById(std::int32_t clientId) const;
  /// Replace or remove the slide, else add it; the object selection is always emptied. A bit of
  /// 0xF0000000 posts hint 0x100 with the slide's id.
  virtual void SelectSlide(CPSlide* slide, std::uint32_t flags);
  virtual void ClearObjectSelection(std::uint32_t flags);
  /// Hands the current slide's fill, line and shadow scheme colours to the main frame's colour
  /// controls (after every slide selection, and from the colour-scheme command).
  void NotifySchemeColors() const;
  /// The object property sheet of the selection on page `page` (through the installed sheets), then
  /// hint 0x10002; nothing while no object is selected.
  virtual void ShowProperties(std::int32_t page, void* parent);
  virtual void DeleteObjects(std::uint32_t flags);
  /// Deletes the selected slides and selects a surviving neighbour.
  virtual void DeleteSlides(std::uint32_t flags);
  virtual std::int32_t GetObjectCount() const { return objects_->GetCount(); }
  virtual std::int32_t GetSlideCount() const { return slides_->GetCount(); }
  virtual ObjectCollection* GetSelectedObjects() const { return objects_; }
  virtual SlideCollection* GetSelectedSlides() const { return slides_; }
  virtual void ChangeObjectsOrder(std::int32_t code);
  virtual void Group();
  virtual void Ungroup();
  virtual bool HasSeveralObjects() const { return objects_->GetCount() > 1; }
  virtual bool CanUngroup() const;

  // Tracking: one object is tracked through its own tracker, several through the composite one, whose
  // leading object is the one the pointer hit and whose followers repeat its steps.
  /// Null when nothing is selected. The tracker stays owned by the selection.
  IPTrackObject* GetTracker(IPTrackHost* host);
  /// The handles of every selected object.
  void DrawTracking(IPHandlePainter* dc, IPCoordsMapping* mapping);

  // Arrangement and formatting of every selected object. Each operation is one undo step over all
  // the objects it changes (none when it changes nothing). With `notify`, hint 0x10002 follows.
  /// Consumes the reference on `attributes`.
  void ApplyAttributes(IAttributeSet* attributes, bool notify);
  void NudgeObjects(std::int32_t distance, bool horizontal, bool notify);
  /// Objects that cannot rotate are left alone; the angle is not reduced to 0..360.
  void RotateObjectsBy(float angle, bool notify);
  void SetObjectsRotation(float angle);
  void FlipObjects(bool horizontal, bool notify);
  void MoveObjectsTo(const CPPointF* point);
  void SetObjectsWidth(float width, bool keepMinSide);
  void SetObjectsHeight(float height, bool keepMinSide);
  void ScaleObjectsWidth(std::int32_t percent, bool keepMinSide);
  void ScaleObjectsHeight(std::int32_t percent, bool keepMinSide);
  /// Of the first selected object; 0 when nothing is selected.
  float GetFirstObjectWidth() const;
  float GetFirstObjectHeight() const;
  /// The union of the selected objects' bounds (unchanged when nothing is selected).
  void GetObjectsBounds(CPRectF& out) const;
  /// Against the union of the objects' bounds, or the first selected slide's page.
  void AlignObjects(std::int32_t mode, bool notify);
  /// A distance of 0 does nothing at all.
  void NudgeShadows(float distance, std::int32_t direction, bool notify);
  /// A shadow switched off for good (-1) stays so.
  void ToggleShadows(bool notify);
  void FitObjectsToSlide();
  bool IsAlignToSlide() const { return alignToSlide_; }
  void SetAlignToSlide(bool on) { alignToSlide_ = on; }

  void OnAddText();
  void OnEditText();
  void OnUpdateEditText(framework::CCmdUI* ui);

  void CommitTextEdits();
  /// Drops both selections without notifying anybody (the document going away).
  void Clear() {
    objects_->RemoveAll();
    slides_->RemoveAll();
  }
  /// The layout on every selected slide, as one undo step; hint 0x10003.
  void SetSlidesLayout(std::int32_t layout);
  bool AreSlidesHidden() const;
  /// Ends in-place activity of every selected object; they stay selected.
  void EndObjectActivity();
  /// A slide left the document without a deletion through the selection (undo, redo): it is no longer
  /// selected, its objects neither when it was current, and when no slide remains selected
  /// `replacement` (may be null) becomes the only one.
  void DropSlide(CPSlide* slide, CPSlide* replacement);
  /// Drops the selected objects that are no longer on the current slide (after a replay that kept the
  /// selection).
  void DropVanishedObjects();

  bool OnCmdMsg(framework::CmdMsg& msg) override;
  IPTrackHost* TrackHostFace() { return &xTrackHost_; }

  // The undo provider face.
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData& record) override;

private:
  std::int32_t AddObject(CPSlideObject* object);
  std::int32_t RemoveObject(CPSlideObject* object);
  void DropObjects();
  void NotifySlidesDeselected();
  void Notify(std::uint32_t hint, std::uintptr_t parameter);
  CPUndoCommandData* OpenBracket(std::uint32_t code);
  /// The selected objects, held while an operation runs over them.
  std::vector<CPRef<CPSlideObject>> Objects() const;
  IPTrackObject* TrackerOf(CPSlideObject* object);
  /// Runs `act` on every selected object inside one undo step (none when no object acted); `act`
  /// answers whether it changed the object.
  void EachInOneStep(const std::function<bool(CPSlideObject&)>& act);
  void NotifyChanged(bool notify);

  // The composite tracker.
  std::int32_t BeginTrack(CPTrackEvent& e);
  std::int32_t TrackTo(CPTrackEvent& e);
  std::int32_t EndTrack(CPTrackEvent& e);
  std::int32_t CancelTrack();
  std::int32_t DrawFeedback(IDrawingsDrawContext* c);
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m);
  std::int32_t DrawOverlay(IDrawingsDrawContext* c);
  std::int32_t GetCursor(const CPPointF& p);
  std::int32_t HitTest(const CPPointF& p);
  std::int32_t HitTestEx(const CPPointF& p, CPHitResult& out);
  std::int32_t OnClick(CPClickEvent& c);
  void EndComposite();

  /// The composite face: the selection's own tracker over several objects.
  class XComposite final : public IPTrackObject {
  public:
    explicit XComposite(CPSelection* s) : s_(s) {}
    std::int32_t BeginTrack(CPTrackEvent& e) override { return s_->BeginTrack(e); }
    std::int32_t TrackTo(CPTrackEvent& e) override { return s_->TrackTo(e); }
    std::int32_t EndTrack(CPTrackEvent& e) override { return s_->EndTrack(e); }
    std::int32_t CancelTrack() override { return s_->CancelTrack(); }
    std::int32_t DrawFeedback(IDrawingsDrawContext* c) override { return s_->DrawFeedback(c); }
    std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m) override { return s_->DrawHandles(dc, m); }
    std::int32_t DrawOverlay(IDrawingsDrawContext* c) override { return s_->DrawOverlay(c); }
    std::int32_t GetCursor(const CPPointF& p) override { return s_->GetCursor(p); }
    std::int32_t HitTest(const CPPointF& p) override { return s_->HitTest(p); }
    std::int32_t HitTestEx(const CPPointF& p, CPHitResult& out) override { return s_->HitTestEx(p, out); }
    std::int32_t OnClick(CPClickEvent& c) override { return s_->OnClick(c); }

  private:
    CPSelection* s_;
  };

  /// What GetTracker hands out: forwards to the current tracker (an object's, or the composite).
  class XTrackObject final : public IPTrackObject {
  public:
    std::int32_t BeginTrack(CPTrackEvent& e) override { return t_ ? t_->BeginTrack(e) : 2; }
    std::int32_t TrackTo(CPTrackEvent& e) override { return t_ ? t_->TrackTo(e) : -1; }
    std::int32_t EndTrack(CPTrackEvent& e) override { return t_ ? t_->EndTrack(e) : -1; }
    std::int32_t CancelTrack() override { return t_ ? t_->CancelTrack() : -1; }
    std::int32_t DrawFeedback(IDrawingsDrawContext* c) override { return t_ ? t_->DrawFeedback(c) : -1; }
    std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m) override {
      return t_ ? t_->DrawHandles(dc, m) : -1;
    }
    std::int32_t DrawOverlay(IDrawingsDrawContext* c) override { return t_ ? t_->DrawOverlay(c) : -1; }
    std::int32_t GetCursor(const CPPointF& p) override { return t_ ? t_->GetCursor(p) : 0; }
    std::int32_t HitTest(const CPPointF& p) override { return t_ ? t_->HitTest(p) : hit::kMiss; }
    std::int32_t HitTestEx(const CPPointF& p, CPHitResult& out) override {
      if (t_) return t_->HitTestEx(p, out);
      out = {};
      return hit::kMiss;
    }
    std::int32_t OnClick(CPClickEvent& c) override { return t_ ? t_->OnClick(c) : 1; }
    IPTrackObject* t_ = nullptr;
  };

  /// The host the selection gives the objects' trackers: the outer host's answers.
  class XTrackHost final : public IPTrackHost {
  public:
    explicit XTrackHost(CPSelection* s) : s_(s) {}
    IPCoordsMapping* GetCoordsMapping() override {
      return s_->outerHost_ ? s_->outerHost_->GetCoordsMapping() : nullptr;
    }
    IConnectionSites* HitTestAt(CPPointF& point) override {
      return s_->outerHost_ ? s_->outerHost_->HitTestAt(point) : nullptr;
    }
    void DrawConnectionSites(IConnectionSites* sites) override {
      if (s_->outerHost_) s_->outerHost_->DrawConnectionSites(sites);
    }

  private:
    CPSelection* s_;
  };

  ObjectCollection* objects_;
  SlideCollection* slides_;
  CPDoc* document_;
  std::unique_ptr<IMP_commands_base> commands_, arrange_, slideCommands_, transition_;
  std::vector<IPTrackObject*> followers_;
  std::vector<CPRef<CPSlideObject>> tracked_;  // the objects whose trackers are in use
  IPTrackObject* primary_ = nullptr;
  CPSlideObject* primaryObject_ = nullptr;
  IPTrackHost* outerHost_ = nullptr;
  bool alignToSlide_ = false;
  XComposite xComposite_{this};
  XTrackObject xTrackObject_;
  XTrackHost xTrackHost_{this};

protected:
  const framework::MessageMap* GetMessageMap() const override;
};
