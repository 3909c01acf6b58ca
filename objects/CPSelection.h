#pragma once
// The document's selection: the selected slides in selection order (the last is the current slide)
// and the selected objects, which always lie on the current slide. Commands are offered to every
// selected object, then to the current slide, then to the selection's command handlers.
#include <cstdint>

#include "document/CPRefCount.h"
#include "document/IPUndoCommandProvider.h"
#include "document/TOrderIdCollection.h"
#include "platform/framework/CmdTarget.h"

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

// The selection's four command handlers; their commands come with the application shell.
class IMP_commands_selection : public framework::CCmdTarget {};
class IMP_commands_selection_objects_arrange : public framework::CCmdTarget {};
class IMP_commands_selection_slide : public framework::CCmdTarget {};
class IMP_commands_selection_transition : public framework::CCmdTarget {};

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
  virtual bool IsSelectedById(std::int32_t clientId) const;
  /// Replace or remove the slide, else add it; the object selection is always emptied. A bit of
  /// 0xF0000000 posts hint 0x100 with the slide's id.
  virtual void SelectSlide(CPSlide* slide, std::uint32_t flags);
  virtual void ClearObjectSelection(std::uint32_t flags);
  /// The object properties of the selection (the sheets come with the shell); hint 0x10002.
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

  bool OnCmdMsg(framework::CmdMsg& msg) override;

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

  ObjectCollection* objects_;
  SlideCollection* slides_;
  CPDoc* document_;
  IMP_commands_selection commands_;
  IMP_commands_selection_objects_arrange arrange_;
  IMP_commands_selection_slide slideCommands_;
  IMP_commands_selection_transition transition_;
};
