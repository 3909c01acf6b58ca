/*
 * Keeps the selected slides and objects of a document and carries out what is done to them:
 * selecting, deleting, reordering, grouping and answering undo. The methods share two collections;
 * the last entry of slides_ is the current slide, and AddObject admits an object only if it lies
 * on that slide, so a change of current slide also empties objects_. Object deletion, grouping and
 * layout changes run between OpenBracket and Commit, which makes each of them one undo step.
 * Observers learn of changes through Notify, which passes a hint to the document.
 */
#include "objects/CPSelection.h"

#include <algorithm>
#include <vector>

#include "document/CPDoc.h"
#include "document/IPSchemeColors.h"
#include "document/CPUndoCommandData.h"
#include "platform/framework/RuntimeClass.h"

CPSelection::CPSelection(CPDoc* document)
    : objects_(new ObjectCollection()), slides_(new SlideCollection()), document_(document) {
  // The selection keeps one reference on each collection and the destructor gives it back. Ungroup
  // relies on the same rule when it swaps objects_ for another collection.
  objects_->AddRefCount();
  slides_->AddRefCount();
  commands_ = framework::CreateHandler("IMP_commands_selection", this);
  arrange_ = framework::CreateHandler("IMP_commands_selection_objects_arrange", this);
  slideCommands_ = framework::CreateHandler("IMP_commands_selection_slide", this);
  transition_ = framework::CreateHandler("IMP_commands_selection_transition", this);
}

CPSelection::~CPSelection() {
  objects_->ReleaseCount();
  slides_->ReleaseCount();
}

void CPSelection::Notify(std::uint32_t hint, std::uintptr_t parameter) {
  if (document_) document_->NotifyObservers(hint, parameter);
}

// Null when there is no document, so callers test the record before they commit or abort it.
CPUndoCommandData* CPSelection::OpenBracket(std::uint32_t code) {
  return document_ ? document_->AddUndoData(this, nullptr, code, 1) : nullptr;
}

CPSlide* CPSelection::GetCurrentSlide() const { return slides_->GetLast().get(); }

// Answers -1 when the object is refused, 2 when it was added and 1 when Add reports a negative
// result. SelectObject's toggle takes the 1 to mean that the object was already selected.
std::int32_t CPSelection::AddObject(CPSlideObject* object) {
  CPSlide* current = GetCurrentSlide();
  if (!object || !current || object->GetSlide() != current) return -1;
  // Only an object that lies on the slide: a deleted one (a redone deletion selects its object
  // again) is refused like one of another slide.
  if (current->GetObjectById(object->GetClientId()) != object) return -1;
  return objects_->Add(CPRef<CPSlideObject>(object)) < 0 ? 1 : 2;
}

std::int32_t CPSelection::RemoveObject(CPSlideObject* object) {
  if (!object || !GetCurrentSlide() || object->GetSlide() != GetCurrentSlide()) return -1;
  return objects_->Remove(CPRef<CPSlideObject>(object)) == 0 ? 2 : 1;
}

void CPSelection::EndObjectActivity() {
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects_->GetAt(i)) o->Deactivate();
}

void CPSelection::DropObjects() {
  // Has to come before RemoveAll, because EndObjectActivity walks objects_ and would find nothing
  // to deactivate in an emptied list.
  EndObjectActivity();
  objects_->RemoveAll();
}

void CPSelection::NotifySlidesDeselected() {
  for (std::int32_t i = 0; i < slides_->GetCount(); ++i)
    if (CPRef<CPSlide> s = slides_->GetAt(i)) s->OnDeselect();
}

void CPSelection::SelectObject(CPSlideObject* object, std::uint32_t flags) {
  // Replacing a selected object by itself drops the collection's reference before AddObject uses
  // the pointer again; this reference keeps the object alive in between.
  CPRef<CPSlideObject> keep(object);
  using namespace select_flags;
  // The bits are tested in a fixed order, so flags of 0x6 toggle the object and the replace bit
  // has no effect.
  if (flags & kToggle) {
    if (AddObject(object) == 1) RemoveObject(object);
  } else if (flags & kReplace) {
    // The old selection goes before the new object is checked, so a refused object leaves nothing
    // selected.
    DropObjects();
    AddObject(object);
  } else if (flags & kAdd) {
    EndObjectActivity();
    AddObject(object);
  } else if (flags & kRemove) {
    RemoveObject(object);
  }
  // kNotify is a mask of four bits and one of them is enough. The hint is posted even when the
  // object was refused.
  if (flags & kNotify) Notify(hint::kObjectSelection, reinterpret_cast<std::uintptr_t>(this));
}

void CPSelection::AddObjects(const std::vector<CPSlideObject*>& objects) {
  if (objects.empty()) return;
  EndObjectActivity();
  for (CPSlideObject* o : objects) AddObject(o);
}

bool CPSelection::IsSelectedById(std::int32_t clientId) const {
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects_->GetAt(i); o && o->GetClientId() == clientId) return true;
  return false;
}

void CPSelection::SelectSlide(CPSlide* slide, std::uint32_t flags) {
  if (!slide) return;
  // Keeps the slide valid through RemoveAll and Remove, since its id is still read for the hint
  // below.
  CPRef<CPSlide> keep(slide);
  using namespace select_flags;
  // Runs before the list changes, so that slides about to leave the selection are still reached.
  NotifySlidesDeselected();
  if (flags & kReplace) slides_->RemoveAll();
  if (flags & kRemove) {
    DropObjects();
    slides_->Remove(keep);
  } else {
    slides_->Add(keep);
    slide->OnSelect(flags);
    DropObjects();
  }
  // The cast through 32 bits stops sign extension: an id of -1 travels as 0xFFFFFFFF on a 64-bit
  // build too.
  if (flags & kNotify) Notify(hint::kCurrentSlide, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(slide->GetId())));
  NotifySchemeColors();
}

void CPSelection::NotifySchemeColors() const { scheme_colors::Notify(GetCurrentSlide()); }

void CPSelection::DropSlide(CPSlide* slide, CPSlide* replacement) {
  // The id finds the entry and the pointer comparison confirms it, so a different slide object
  // with the same id is not dropped.
  if (!slide || slides_->Find(slide->GetId()).get() != slide) return;
  CPRef<CPSlide> keep(slide);
  // Must be read before Remove, after which GetCurrentSlide already answers the previous slide in
  // the list.
  const bool current = GetCurrentSlide() == slide;
  slide->OnDeselect();
  slides_->Remove(keep);
  if (current) DropObjects();
  if (slides_->IsEmpty()) {
    // Without a notify bit no slide hint is posted here; SelectSlide still refreshes the scheme
    // colours.
    if (replacement && replacement != slide) SelectSlide(replacement, select_flags::kReplace);
  } else if (current) {
    NotifySchemeColors();
  }
}

void CPSelection::DropVanishedObjects() {
  CPSlide* current = GetCurrentSlide();
  // Collected first and removed afterwards, because removing during the index loop would skip the
  // entry that moves into the freed place. Without a current slide every selected object counts as
  // vanished.
  std::vector<CPRef<CPSlideObject>> gone;
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects_->GetAt(i);
        o && (!current || current->GetObjectById(o->GetClientId()) != o.get()))
      gone.push_back(o);
  for (auto& o : gone) {
    o->Deactivate();
    objects_->Remove(o);
  }
}

void CPSelection::ClearObjectSelection(std::uint32_t flags) {
  DropObjects();
  if (flags & select_flags::kNotify) Notify(hint::kObjectSelection, reinterpret_cast<std::uintptr_t>(this));
}

namespace property_sheets {
namespace {
IPPropertySheets* gSheets = nullptr;
}
IPPropertySheets* Install(IPPropertySheets* sheets) {
  IPPropertySheets* old = gSheets;
  gSheets = sheets;
  return old;
}
IPPropertySheets* Current() { return gSheets; }
}  // namespace property_sheets

void CPSelection::ShowProperties(std::int32_t page, void* parent) {
  if (objects_->IsEmpty()) return;
  if (IPPropertySheets* sheets = property_sheets::Current()) sheets->ShowObjectProperties(*this, page, parent);
  // Posted whether or not sheets are installed, and whatever answer the sheet gave.
  Notify(hint::kObjectsChanged, 0);
}

void CPSelection::DeleteObjects(std::uint32_t flags) {
  if (objects_->IsEmpty()) return;
  CPUndoCommandData* r = OpenBracket(selection_undo::kBracket);
  if (flags & 0x1) Notify(hint::kAboutToDelete, reinterpret_cast<std::uintptr_t>(this));
  // A held copy, so the loop depends neither on objects_ staying unchanged nor on other references
  // while the objects are deleted.
  std::vector<CPRef<CPSlideObject>> doomed;
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i) doomed.push_back(objects_->GetAt(i));
  for (auto& o : doomed) o->Delete(0);
  objects_->RemoveAll();
  if (r) r->Commit();
  if (flags & 0x1) Notify(hint::kObjectsRemoved, reinterpret_cast<std::uintptr_t>(this));
}

void CPSelection::DeleteSlides(std::uint32_t flags) {
  if (slides_->IsEmpty() || !document_) return;
  ClearObjectSelection(0);
  NotifySlidesDeselected();
  objects_->RemoveAll();
  CPSlideCollection& collection = document_->Current();

  // The slide after the last selected one, held so that it stays valid while slides go, and the
  // slides after the farthest selected one, from which a survivor is taken when that slide goes too.
  CPRef<CPSlide> following;
  // With slides 0 to 4 and 2 then 1 selected, the last selected is 1, so following is slide 2.
  // That one is deleted as well, the farthest index is 2, and slide 3, the first entry of after,
  // is selected instead.
  if (CPRef<CPSlide> last = slides_->GetLast()) following = collection.GetAt(collection.GetIndexOf(last) + 1);
  std::int32_t farthest = -1;
  for (std::int32_t i = 0; i < slides_->GetCount(); ++i)
    farthest = std::max(farthest, collection.GetIndexOf(slides_->GetAt(i)));
  std::vector<CPRef<CPSlide>> after;
  for (std::int32_t i = farthest + 1; i < collection.GetCount(); ++i) after.push_back(collection.GetAt(i));

  std::vector<CPRef<CPSlide>> doomed;
  for (std::int32_t i = 0; i < slides_->GetCount(); ++i) doomed.push_back(slides_->GetAt(i));
  bool lastDeleted = false;
  for (auto& s : doomed) {
    // Compared before the removal, since afterwards another slide is at the tail.
    if (CPRef<CPSlide> tail = collection.GetLast(); tail && tail->GetId() == s->GetId()) lastDeleted = true;
    s->RemoveFromDocument(0);
  }
  slides_->RemoveAll();

  if (!collection.IsEmpty()) {
    CPRef<CPSlide> target;
    if (!lastDeleted) {
      if (following && collection.GetIndexOf(following) >= 0) {
        target = following;
      } else {
        for (auto& s : after)
          if (collection.GetIndexOf(s) >= 0) {
            target = s;
            break;
          }
      }
    }
    // Reached with no target when the tail slide was deleted or no later slide survived; the new
    // last slide is then chosen.
    if (!target) target = collection.GetLast();
    SelectSlide(target.get(), select_flags::kReplace);
  }
  if (flags & 0x1) Notify(hint::kViewsRebuild, reinterpret_cast<std::uintptr_t>(this));
}

void CPSelection::ChangeObjectsOrder(std::int32_t code) {
  std::vector<CPRef<CPSlideObject>> list;
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i) list.push_back(objects_->GetAt(i));
  // Sorted before the first ChangeZOrder call, which may alter the values compared. For z orders
  // 5, 2, 9 a positive code handles 2, 5, 9 and any other code 9, 5, 2.
  std::stable_sort(list.begin(), list.end(), [code](const CPRef<CPSlideObject>& a, const CPRef<CPSlideObject>& b) {
    return code > 0 ? a->GetZOrder() < b->GetZOrder() : a->GetZOrder() > b->GetZOrder();
  });
  for (auto& o : list) o->ChangeZOrder(code);
  Notify(hint::kObjectChanged, 0);
}

void CPSelection::Group() {
  CPSlide* slide = GetCurrentSlide();
  if (objects_->GetCount() <= 1 || !slide) return;
  CPUndoCommandData* r = OpenBracket(selection_undo::kGroup);
  CPRef<CPSlideObject> group;
  slide->GroupObjects(group, *objects_);
  // The members give way to the group as the selection; if the slide made no group, nothing stays
  // selected.
  objects_->RemoveAll();
  if (group) objects_->Add(group);
  if (r) r->Commit();
  Notify(hint::kObjectSelection, 0);
}

bool CPSelection::CanUngroup() const {
  if (objects_->GetCount() != 1) return false;
  // Whether the object is a group is for the slide to say when it ungroups.
  return static_cast<bool>(objects_->GetFirst());
}

void CPSelection::Ungroup() {
  CPSlide* slide = GetCurrentSlide();
  if (!CanUngroup() || !slide) return;
  CPUndoCommandData* r = OpenBracket(selection_undo::kUngroup);
  // Held because releasing the old collection below may drop the last other reference to the
  // group.
  CPRef<CPSlideObject> group = objects_->GetFirst();
  if (CPSlideObjectCollection* members = slide->UngroupObject(group.get())) {
    objects_->ReleaseCount();
    objects_ = members;  // the slide's new collection carries the one reference kept here
    Notify(hint::kObjectSelection, 0);
  }
  if (r) r->Commit();
}

void CPSelection::CommitTextEdits() {
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects_->GetAt(i)) o->CommitTextEdit();
  Notify(hint::kObjectsChanged, 0);
}

void CPSelection::SetSlidesLayout(std::int32_t layout) {
  CPUndoCommandData* r = OpenBracket(selection_undo::kBracket);
  for (std::int32_t i = 0; i < slides_->GetCount(); ++i)
    if (CPRef<CPSlide> s = slides_->GetAt(i)) s->SetLayout(layout);
  if (r) r->Commit();
  Notify(hint::kSlidesChanged, reinterpret_cast<std::uintptr_t>(this));
}

// One slide that is not hidden makes the answer false; an empty selection answers true.
bool CPSelection::AreSlidesHidden() const {
  for (std::int32_t i = 0; i < slides_->GetCount(); ++i)
    if (CPRef<CPSlide> s = slides_->GetAt(i); s && !s->GetAnimationSettings().IsHidden()) return false;
  return true;
}

bool CPSelection::OnCmdMsg(framework::CmdMsg& msg) {
  bool handled = false;
  std::vector<CPRef<CPSlideObject>> objects;
  // A copy, since a command such as a deletion can change the selection while the message goes
  // round.
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i) objects.push_back(objects_->GetAt(i));
  // The call stands left of the || so that an earlier success cannot short-circuit it.
  for (auto& o : objects) handled = o->OnCmdMsg(msg) || handled;  // every object sees the message
  if (handled) return true;
  if (CPSlide* s = GetCurrentSlide(); s && s->OnCmdMsg(msg)) return true;
  for (framework::CCmdTarget* t : std::initializer_list<framework::CCmdTarget*>{commands_.get(), arrange_.get(),
                                                                                slideCommands_.get(), transition_.get()})
    if (t->OnCmdMsg(msg)) return true;
  // The base class looks the message up in the map from GetMessageMap, which holds the text
  // commands.
  return CCmdTarget::OnCmdMsg(msg);
}

bool CPSelection::Undo(CPUndoRedoContext&, CPUndoCommandData& r) {
  // After such a replay the selected objects may no longer be the ones on the slide, so the list
  // is emptied, without deactivation or hint.
  if (r.GetCode() == selection_undo::kGroup || r.GetCode() == selection_undo::kUngroup) objects_->RemoveAll();
  return true;
}

bool CPSelection::Redo(CPUndoRedoContext& c, CPUndoCommandData& r) { return Undo(c, r); }

bool CPSelection::FreeData(CPUndoCommandData& r) {
  CPUndoRedoContext c;
  return Undo(c, r);
}
