// The objects of a slide: creation, the object map and the drawing order, look-ups, hit testing,
// grouping, placeholder placement and picture insertion, with the undo records they write.
#include <algorithm>
#include <cmath>
#include <atomic>
#include <optional>

#include "document/CPHeaderFooterSettings.h"
#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/IPInsertServices.h"
#include "objects/CPClipboardIO.h"
#include "platform/base/UiServices.h"

namespace {

// Stores the pointer's bits as an integer in the record. The round trip through an integer adjusts
// no base class, so callers have to pass exactly the CPSlideObject* type that ReadObject turns the
// bits back into. The record itself takes no reference; the callers add one first.
template <typename P>
void WritePointer(CPUndoCommandData& r, P* p) {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  r.Write(&v, sizeof v);
}

// Yields null both for a stored null and for a record that ends too early, so callers need a
// single test for the two cases.
CPSlideObject* ReadObject(CPUndoCommandData& r) {
  std::uintptr_t v = 0;
  if (r.Read(&v, sizeof v) != sizeof v) return nullptr;
  return reinterpret_cast<CPSlideObject*>(v);
}

// Folds a missing drawing and a failed GetId into -1, the value the look-ups below treat as no
// object.
std::int32_t DrawingId(IDrawing* d) {
  std::int32_t id = -1;
  if (!d || d->GetId(&id) != S_OK) return -1;
  return id;
}

// Swaps the edges if they are reversed, because PtIn finds no point in a rectangle whose left is
// greater than its right.
base::Rect NormalisedIntRect(const CPRectF& r) {
  base::Rect i;
  r.ToRect(i);
  if (i.left > i.right) std::swap(i.left, i.right);
  if (i.top > i.bottom) std::swap(i.top, i.bottom);
  return i;
}

// Left and top belong to the rectangle, right and bottom do not: for 0 to 100, x = 0 is in and x =
// 100 is out.
bool PtIn(const base::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// InsertPictureById uses the numbers 19 and 75 directly, so a change to these constants has to be
// made there too.
constexpr std::int32_t kObjectPlaceholder = 19;
constexpr std::int32_t kChartPlaceholder = 20;
constexpr std::int32_t kPictureFrame = 75;

// A bare pointer that is not released here. Callers load it once per command and test it for null,
// since no services may be installed.
std::atomic<IPInsertServices*> g_insertServices{nullptr};

// A new object is prepared (content, bounds) before it goes on the slide; only its insertion is
// recorded, so that one undo step takes it away again.
class PreparingNewObject {
public:
  explicit PreparingNewObject(CPDoc* doc) : doc_(doc) {
    if (doc_) doc_->SuspendUndo();
  }
  // Covers the early returns and exceptions between suspending and End, so that a failed insertion
  // does not leave the document's undo suspended.
  ~PreparingNewObject() { End(); }
  void End() {
    if (doc_) doc_->ResumeUndo();
    // Clearing the pointer makes a second End do nothing; the destructor therefore does not resume
    // again after an explicit call.
    doc_ = nullptr;
  }
  PreparingNewObject(const PreparingNewObject&) = delete;
  PreparingNewObject& operator=(const PreparingNewObject&) = delete;

private:
  CPDoc* doc_;
};

// The rectangle may come back with reversed edges if the drawing reports them so; GetObjectsInRect
// normalises it before testing.
CPRectF OuterBounds(IDrawing* d) {
  CPRectF r;
  d->GetOuterBounds(&r.left, &r.top, &r.right, &r.bottom);
  return r;
}

}  // namespace

// ---- iterators --------------------------------------------------------------------------------------

CPDrawingGroupIterator::CPDrawingGroupIterator(IDrawingGroup* group, CPSlide* slide, std::int32_t index, bool reverse)
    : group_(Retain(group)), slide_(slide), index_(index), reverse_(reverse) {}

// Asks the group afresh on each call, so a loop sees insertions and removals made while it runs.
// Code that moves drawings between groups collects them in a list first for that reason.
std::int32_t CPDrawingGroupIterator::Count() const {
  std::int32_t n = 0;
  if (group_) group_->GetCount(&n);
  return n;
}

// An empty group is done at once in both directions: forward 0 >= 0, and in reverse the start
// index is 0 - 1 = -1.
bool CPDrawingGroupIterator::IsDone() const { return reverse_ ? index_ < 0 : index_ >= Count(); }

// Stops one step past the last item, at -1 or at the count, so further calls leave the iterator
// done.
void CPDrawingGroupIterator::Next() {
  if (reverse_) {
    if (index_ >= 0) --index_;
  } else if (index_ < Count()) {
    ++index_;
  }
}

// The reference GetItem hands out passes to the caller, who has to release it; the loops below put
// it straight into a ComRef.
IDrawing* CPDrawingGroupIterator::GetCurrentDrawing() const {
  IDrawing* d = nullptr;
  if (!group_ || group_->GetItem(index_, &d) != S_OK) return nullptr;
  return d;
}

// Goes from the drawing's id to the slide's object map, so a drawing without a registered object
// gives null although the iterator is not done. The returned pointer carries no reference of its
// own.
CPSlideObject* CPDrawingGroupIterator::GetCurrentObject() const {
  ComRef<IDrawing> d(GetCurrentDrawing());
  return d && slide_ ? slide_->GetObjectById(DrawingId(d.get())) : nullptr;
}

void CPSlide::GetDrawingIterator(CPDrawingGroupIterator& out) { out = CPDrawingGroupIterator(group_.get(), this, 0, false); }

// Starts at the last drawing, the topmost one, which is what hit testing needs. With three
// drawings the indexes run 2, 1, 0.
void CPSlide::GetReverseDrawingIterator(CPDrawingGroupIterator& out) {
  std::int32_t n = 0;
  if (group_) group_->GetCount(&n);
  out = CPDrawingGroupIterator(group_.get(), this, n - 1, true);
}

// ---- creating and adding ----------------------------------------------------------------------------

void CPSlide::CreateObject(CPRef<CPSlideObject>& out, std::int32_t shapeType, std::int32_t flags) {
  // Emptied first, so that without a factory the caller gets null and not the object it passed in.
  out.reset();
  if (factory_) factory_->CreateShapeObject(out, &xObjectSite_, shapeType, flags, -1);
}

void CPSlide::CreateObjectWithBounds(CPRef<CPSlideObject>& out, std::int32_t shapeType, const CPRectF* bounds,
                                     std::int32_t flags) {
  CreateObject(out, shapeType, flags);
  if (out && bounds) out->SetBounds(*bounds);
}

// The new object goes into the object map only; its drawing is returned and is not inserted into
// the slide's group here, unlike with UpdateObjectMap.
IDrawing* CPSlide::CreateImportedObject(std::int32_t shapeType, std::int32_t flags) {
  CPRef<CPSlideObject> o;
  CreateObject(o, shapeType, flags);
  if (!o) return nullptr;
  IDrawing* d = o->ClientDrawing();
  RegisterObject(std::move(o));
  return d;
}

// Puts an object on the slide in both places that must agree: the drawing group, which sets the
// order, and the map from id to object. An object of another slide or an id already in the map is
// refused. False means that neither place was changed.
bool CPSlide::UpdateObjectMap(CPRef<CPSlideObject> object, std::int32_t position) {
  if (!object || object->GetSlide() != this || !group_) return false;
  const std::int32_t id = object->GetClientId();
  if (objects_.count(id)) return false;
  IDrawing* d = object->ClientDrawing();
  // The group comes first because its insertion can be refused; the map entry is made only once
  // the drawing is in.
  if (!d || group_->Insert(d, position) != S_OK) return false;
  objects_.emplace(id, std::move(object));
  return true;
}

void CPSlide::RecordInsertedObject(CPSlideObject* object) {
  CPDoc* doc = GetDocument();
  if (!doc || !object) return;
  if (CPUndoCommandData* r = OpenEditRecord(this, slide_undo::kObjectInserted)) {
    // The record holds only the pointer's bits, so this extra reference keeps the object alive
    // when an undo takes it out of the map.
    object->ExternalAddRef();
    WritePointer(*r, object);
    r->Commit();
  }
}

void CPSlide::AddObjectUndoable(CPRef<CPSlideObject> object) {
  // Taken before the move below empties the reference. It is used only if the insertion succeeded,
  // when the map holds the object.
  CPSlideObject* raw = object.get();
  CPDoc* doc = GetDocument();
  std::optional<base::DocumentLock::ChangeScope> change;
  if (doc) change.emplace(doc->Lock());
  if (UpdateObjectMap(std::move(object), -1)) RecordInsertedObject(raw);
}

// Fills the map without touching the drawing group. If the id is already there, try_emplace leaves
// the existing entry as it is.
void CPSlide::RegisterObject(CPRef<CPSlideObject> object) {
  if (!object) return;
  const std::int32_t id = object->GetClientId();
  objects_.try_emplace(id, std::move(object));
}

void CPSlide::AttachOleContent(CPSlideObject* object, CPCntrItem* item) {
  if (factory_ && object) factory_->CreateOleObject(CPRef<CPSlideObject>(object), item);
}

void CPSlide::AttachChartContent(CPSlideObject* object, CPCntrItem* item) {
  if (factory_ && object) factory_->CreateChartObject(CPRef<CPSlideObject>(object), item);
}

// Takes the object out of the map and the group and returns the drawing position it had, or -1 if
// it was not in the map. No undo record is written here.
std::int32_t CPSlide::DetachObject(CPSlideObject* object) {
  if (!object) return -1;
  // The map may hold the last reference; without this one the erase could destroy the object
  // before its position is read.
  CPRef<CPSlideObject> keep(object);
  const std::int32_t id = object->GetClientId();
  auto it = objects_.find(id);
  if (it == objects_.end()) return -1;
  objects_.erase(it);
  // Read before the drawing leaves the group, since afterwards it has no place in the order.
  const std::int32_t position = object->GetZOrder();
  if (group_) group_->Remove(id, 0);
  return position;
}

// ---- finding ----------------------------------------------------------------------------------------

void CPSlide::FindObjectById(CPRef<CPSlideObject>& out, std::int32_t id) const {
  // A miss empties the output, so a caller's earlier object does not survive a failed search.
  auto it = objects_.find(id);
  out = it == objects_.end() ? CPRef<CPSlideObject>() : it->second;
}

void CPSlide::GetHitObject(CPRef<CPSlideObject>& out, std::int32_t, std::int32_t id) const {
  if (id == -1) {
    out.reset();
    return;
  }
  FindObjectById(out, id);
}

CPSlideObject* CPSlide::GetObjectById(std::int32_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

// Differs from FindSlideObject in stopping at id -1 before the map is searched.
void CPSlide::FindObjectByDrawing(CPRef<CPSlideObject>& out, IDrawing* drawing) const {
  out.reset();
  if (!drawing) return;
  const std::int32_t id = DrawingId(drawing);
  if (id == -1) return;
  FindObjectById(out, id);
}

void CPSlide::FindSlideObject(CPRef<CPSlideObject>& out, IDrawing* drawing) const {
  FindObjectById(out, DrawingId(drawing));
}

// Returned with one reference that belongs to the caller. Drawings without an object in the map
// are skipped, so the collection can be shorter than the group.
CPSlideObjectCollection* CPSlide::GetObjectsInDrawingOrder() {
  auto* c = new CPSlideObjectCollection;
  c->AddRefCount();
  CPDrawingGroupIterator it;
  GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next())
    if (CPSlideObject* o = it.GetCurrentObject()) c->Add(CPRef<CPSlideObject>(o));
  return c;
}

// Collects the objects that lie wholly inside the rectangle, in drawing order; merely touching it
// is not enough. The caller owns one reference to the result.
CPSlideObjectCollection* CPSlide::GetObjectsInRect(std::int32_t, const CPRectF& rect) {
  auto* c = new CPSlideObjectCollection;
  c->AddRefCount();
  const base::Rect sel = NormalisedIntRect(rect);
  CPDrawingGroupIterator it;
  GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    if (!d) continue;
    const base::Rect r = NormalisedIntRect(OuterBounds(d.get()));
    // Two opposite corners are enough for upright rectangles. As the far edges are excluded, a
    // selection from 0 to 100 takes an object ending at 99 but not one ending at 100.
    if (PtIn(sel, r.left, r.top) && PtIn(sel, r.right, r.bottom)) {
      if (CPSlideObject* o = GetObjectById(DrawingId(d.get()))) c->Add(CPRef<CPSlideObject>(o));
    }
  }
  return c;
}

// Covers the page as well as the drawings, so objects that hang over the edge enlarge the result
// and a slide with few objects still gives at least its page.
void CPSlide::GetContentBounds(CPRectF& out) {
  out.SetEmpty();
  CPDrawingGroupIterator it;
  GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    if (!d) continue;
    const CPRectF r = OuterBounds(d.get());
    out.UnionPoint({r.left, r.top});
    out.UnionPoint({r.right, r.bottom});
  }
  CPRectF page;
  if (GetSlideRect(page)) {
    out.UnionPoint({page.left, page.top});
    out.UnionPoint({page.right, page.bottom});
  }
}

// ---- hit testing ------------------------------------------------------------------------------------

void CPSlide::HitTest(CPHitInfo& out, std::int32_t, const CPPointF& point) {
  out = CPHitInfo{};
  CPDrawingGroupIterator it;
  GetReverseDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    std::int32_t part = 0;
    if (!d || d->HitTest(point.x, point.y, 2.0f, &part) != S_OK || part == 0) continue;
    // The object can be empty here if the drawing has no map entry, while part and point are still
    // filled in; GetHitCursor shows the arrow then.
    GetHitObject(out.object, 0, DrawingId(d.get()));
    out.part = part;
    out.point = point;
    return;
  }
}

// Searches like HitTest but with a tolerance of 5 instead of 2, and goes on to lower drawings when
// the one hit offers no connection sites. The reference to the returned interface passes to the
// caller.
IConnectionSites* CPSlide::HitTestDrawing(std::int32_t, const CPPointF& point) {
  CPDrawingGroupIterator it;
  GetReverseDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    std::int32_t part = 0;
    if (!d || d->HitTest(point.x, point.y, 5.0f, &part) != S_OK || part == 0) continue;
    ComRef<IConnectionSites> sites;
    if (SUCCEEDED(sites.Attach(d.get())) && sites) return sites.Detach();
  }
  return nullptr;
}

// The order of the tests decides: a held modifier key wins over text, and a placeholder gives the
// text cursor whichever part was hit, while another object does so only over its text.
std::int32_t CPSlide::GetHitCursor(void*, CPHitInfo hit) {
  if (!hit.object) return cursor::kArrow;
  if (IsModifierKeyHeld()) return cursor::kMoveCopy;
  if (hit.object->IsPlaceholder()) return cursor::kIBeam;
  if (hit.object->GetText() && hit.part == drawing::kHitText) return cursor::kIBeam;
  return cursor::kMove;
}

// ---- grouping ---------------------------------------------------------------------------------------

bool CPSlide::HoldsTopLevel(const CPSlideObject* object) const {
  if (!object || !group_ || object->GetSlide() != this) return false;
  const std::int32_t id = const_cast<CPSlideObject*>(object)->GetClientId();
  auto it = objects_.find(id);
  if (it == objects_.end() || it->second.get() != object) return false;
  ComRef<IDrawing> d;
  // The map is not enough, because members of a group stay in it after grouping. Only a drawing
  // found directly in the slide's own group is top level.
  return group_->GetItemById(id, d.Receive()) == S_OK && d && d.get() == object->ClientDrawing();
}

// Layout shared with Regroup, UndoGrouping and FreeObjects: the group's pointer, the member count,
// then the member pointers. Each pointer written takes one reference, which FreeObjects gives
// back; a change to the layout has to be made in all of them.
void CPSlide::WriteGroupRecord(CPUndoCommandData& r, CPSlideObject* group, const std::vector<CPSlideObject*>& members) {
  group->ExternalAddRef();
  WritePointer(r, group);
  r.WriteInt32(static_cast<std::int32_t>(members.size()));
  for (CPSlideObject* m : members) {
    m->ExternalAddRef();
    WritePointer(r, m);
  }
}

void CPSlide::GroupObjects(CPRef<CPSlideObject>& out, CPSlideObjectCollection& objects) {
  out.reset();
  if (!factory_ || !group_) return;
  CPDoc* doc = GetDocument();
  std::optional<base::DocumentLock::ChangeScope> change;
  if (doc) change.emplace(doc->Lock());
  // Only top-level objects of this slide are grouped: an object of another slide, or one inside a
  // group, would leave its drawing in two places.
  std::vector<CPSlideObject*> list;
  // All objects are checked before the first one is moved, so a single unsuitable object ends the
  // call with the slide unchanged.
  for (std::int32_t i = 0; i < objects.GetCount(); ++i) {
    CPRef<CPSlideObject> o = objects.GetAt(i);
    if (!o || !HoldsTopLevel(o.get())) return;
    list.push_back(o.get());
  }
  if (list.empty()) return;
  CPRef<CPSlideObject> g;
  factory_->CreateShapeObject(g, &xObjectSite_, 203, 0, -1);
  if (!g) return;
  // The collection may be in the order of selection. Sorting by drawing position, lowest first,
  // keeps the members stacked inside the group as they were on the slide.
  std::stable_sort(list.begin(), list.end(),
                   [](CPSlideObject* a, CPSlideObject* b) { return a->GetZOrder() < b->GetZOrder(); });
  ComRef<IDrawingGroup> inner;
  if (FAILED(inner.Attach(g->ClientDrawing())) || !inner) return;
  std::vector<CPRef<CPSlideObject>> keep;  // the collection's references go below
  for (CPSlideObject* o : list) {
    keep.emplace_back(o);
    // The drawing leaves the slide's group before it enters the inner one, but the object stays in
    // the map, so look-ups by id still find it.
    group_->Remove(o->GetClientId(), 0);
    inner->Insert(o->ClientDrawing(), -1);
  }
  objects.RemoveAll();
  // The caller's collection changes too: it now holds the new group in place of the members.
  objects.Add(g);
  if (!UpdateObjectMap(g, -1)) return;
  if (doc) {
    if (CPUndoCommandData* r = OpenEditRecord(this, slide_undo::kGroup)) {
      WriteGroupRecord(*r, g.get(), list);
      r->Commit();
    }
  }
  out = std::move(g);
}

// Dissolves a group and returns its members in a collection whose one reference belongs to the
// caller, or null if the object is not in the map or is no group.
CPSlideObjectCollection* CPSlide::UngroupObject(CPSlideObject* group) {
  if (!group || !group_ || !objects_.count(group->GetClientId())) return nullptr;
  ComRef<IDrawingGroup> inner;
  if (FAILED(inner.Attach(group->ClientDrawing())) || !inner) return nullptr;
  CPDoc* doc = GetDocument();
  std::optional<base::DocumentLock::ChangeScope> change;
  if (doc) change.emplace(doc->Lock());
  // The map entry is erased further down, while the group is still needed for the removal and for
  // the undo record.
  CPRef<CPSlideObject> keep(group);
  auto* result = new CPSlideObjectCollection;
  result->AddRefCount();
  // Gathered before anything is changed, as the calls below alter the groups being walked.
  std::vector<ComRef<IDrawing>> members;
  std::int32_t n = 0;
  inner->GetCount(&n);
  for (std::int32_t i = 0; i < n; ++i) {
    IDrawing* d = nullptr;
    if (inner->GetItem(i, &d) == S_OK && d) members.emplace_back(d);
  }
  std::vector<CPSlideObject*> list;
  for (auto& d : members)
    if (CPSlideObject* o = GetObjectById(DrawingId(d.get()))) list.push_back(o);
  // A turned group hands its turn to its members as it dissolves: undo puts their geometry back.
  std::vector<std::pair<CPRectF, float>> before;
  // Has to precede PrepareUngroup, which changes the members' geometry. The entries keep the order
  // of the list, because the record pairs them with the members by position alone.
  for (CPSlideObject* o : list) before.emplace_back(o->GetBounds(), o->GetRotation());
  const float groupAngle = group->GetRotation();
  objects_.erase(group->GetClientId());
  inner->PrepareUngroup();
  group_->Remove(group->GetClientId(), 0);
  for (CPSlideObject* o : list) {
    group_->Insert(o->ClientDrawing(), -1);
    result->Add(CPRef<CPSlideObject>(o));
  }
  if (doc) {
    if (CPUndoCommandData* r = OpenEditRecord(this, slide_undo::kUngroup)) {
      // Set only while this record is being filled, and cleared again after the commit.
      pendingUndo_ = r;
      WriteGroupRecord(*r, group, list);
      // After the members: the group's turn and each member's bounds and turn before the ungrouping.
      r->WriteFloat(groupAngle);
      for (const auto& [bounds, angle] : before) {
        for (float v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) r->WriteFloat(v);
        r->WriteFloat(angle);
      }
      r->Commit();
      pendingUndo_ = nullptr;
    }
  }
  return result;
}

// ---- group undo -------------------------------------------------------------------------------------

bool CPSlide::UndoGrouping(CPUndoCommandData& r, bool readCount, bool prepare) {
  CPSlideObject* g = ReadObject(r);
  if (readCount) r.ReadInt32();
  // A group that is no longer in the map cannot be dissolved, for example when the step has been
  // undone already.
  if (!g || !objects_.count(g->GetClientId()) || !group_) return false;
  CPRef<CPSlideObject> keep(g);
  objects_.erase(g->GetClientId());
  ComRef<IDrawingGroup> inner;
  if (FAILED(inner.Attach(g->ClientDrawing())) || !inner) return false;
  if (prepare) inner->PrepareUngroup();  // an ungrouping again: the group's turn goes to its members
  group_->Remove(g->GetClientId(), 0);
  std::int32_t n = 0;
  inner->GetCount(&n);
  std::vector<ComRef<IDrawing>> members;
  for (std::int32_t i = 0; i < n; ++i) {
    IDrawing* d = nullptr;
    if (inner->GetItem(i, &d) == S_OK && d) members.emplace_back(d);
  }
  for (auto& d : members)
    if (CPSlideObject* o = GetObjectById(DrawingId(d.get()))) group_->Insert(o->ClientDrawing(), -1);
  Select(4);
  Notify(hint::kSlidesChanged, 0);
  return true;
}

// Puts the group back on the slide and moves its members into it, in the order WriteGroupRecord
// stored them. It relies on the record's references, since the group itself is out of the map by
// then.
bool CPSlide::Regroup(CPUndoCommandData& r) {
  CPSlideObject* g = ReadObject(r);
  if (!g || !group_) return false;
  UpdateObjectMap(CPRef<CPSlideObject>(g), -1);
  const std::int32_t n = r.ReadInt32().value_or(0);
  ComRef<IDrawingGroup> inner;
  if (FAILED(inner.Attach(g->ClientDrawing())) || !inner) return false;
  std::vector<CPSlideObject*> members;
  for (std::int32_t i = 0; i < n; ++i) {
    CPSlideObject* m = ReadObject(r);
    if (!m) continue;
    members.push_back(m);
    group_->Remove(m->GetClientId(), 0);
    inner->Insert(m->ClientDrawing(), -1);
  }
  // An ungrouping's record goes on with the geometry from before it: the members and the group turn
  // back as they were.
  if (r.GetCode() == slide_undo::kUngroup && members.size() == static_cast<std::size_t>(n)) {
    if (const auto groupAngle = r.ReadFloat()) {
      for (CPSlideObject* m : members) {
        // Five floats per member in the order they were written. Separate declarators are
        // evaluated from left to right, which the arguments of a single call would not guarantee.
        const auto l = r.ReadFloat(), t = r.ReadFloat(), rt = r.ReadFloat(), b = r.ReadFloat(), a = r.ReadFloat();
        if (!l || !t || !rt || !b || !a) break;
        m->SetBoundsAndRotation(CPRectF(*l, *t, *rt, *b), *a);
      }
      g->SetClientRotation(*groupAngle);
    }
  }
  Select(4);
  Notify(hint::kSlidesChanged, 0);
  return true;
}

// Gives back the references taken by WriteGroupRecord, one per pointer, so it must run only once
// for a record. Any geometry after the pointers is left unread because it owns nothing.
void CPSlide::FreeObjects(CPUndoCommandData& r) {
  if (CPSlideObject* g = ReadObject(r)) g->ExternalRelease();
  const std::int32_t n = r.ReadInt32().value_or(0);
  for (std::int32_t i = 0; i < n; ++i)
    if (CPSlideObject* m = ReadObject(r)) m->ExternalRelease();
}

// ---- placement and pictures -------------------------------------------------------------------------

bool CPSlide::ActivatePlaceholder(CPSlideObject*, std::int32_t, std::int32_t) {
  // Only the slides of the presentation fill placeholders (CPNormalSlide); masters, layouts and notes
  // pages do not.
  return false;
}

// Takes position and properties from the matching placeholder of the master. The area picks the
// part of that rectangle to fill: 1 to 4 are the top, bottom, right and left parts, 5 to 8 the
// corners, and -1 leaves the object's bounds alone.
void CPSlide::PlacePlaceholder(CPSlideObject* object, std::int32_t area) {
  if (!object) return;
  float w = 720, h = 540;
  if (CPDoc* doc = GetDocument()) {
    w = static_cast<float>(doc->PageSetup().width);
    h = static_cast<float>(doc->PageSetup().height);
  }
  auto scaled = [w, h](std::int32_t row) {
    // The table holds fractions of the page: on a page 720 wide, 0.5 becomes 360.
    const CPPlaceholderRect& f = *GetPlaceholderDefaultRect(row);
    return CPRectF(f[0] * w, f[1] * h, f[2] * w, f[3] * h);
  };
  CPSlide* master = GetMaster();
  CPSlideObject* link = nullptr;
  CPRectF r;
  bool haveRect = false;
  const std::int32_t type = object->GetPlaceholderType();
  // Without a master there is nothing to copy from: the default rectangle is set, and the area is
  // neither stored nor applied.
  if (!master) {
    object->SetBounds(scaled(type));
    return;
  }
  if (CPSlideObject* ph = master->GetPlaceholder(GetMasterPlaceholderType(type))) {
    r = ph->GetBounds();
    link = ph;
    haveRect = true;
  } else {
    // No master placeholder of the type: the body's (or, for a centre title, the title's) default.
    const std::int32_t fallback = type == layout::kCenterTitle ? layout::kTitle : layout::kBody;
    const std::int32_t row = type == layout::kCenterTitle ? 3 : 4;
    if (CPSlideObject* ph = master->GetPlaceholder(GetMasterPlaceholderType(fallback))) {
      // The substitute placeholder only lends its properties; the rectangle comes from the default
      // table and not from its own bounds.
      r = scaled(row);
      link = ph;
      haveRect = true;
    }
  }
  object->SetPlaceholderArea(area);
  if (haveRect) {
    const float l = r.left, t = r.top, rt = r.right, b = r.bottom;
    const bool top = area == 1 || area == 5 || area == 6;
    const bool bottom = area == 2 || area == 7 || area == 8;
    const bool right = area == 3 || area == 6 || area == 7;
    const bool left = area == 4 || area == 5 || area == 8;
    // Each part takes 45 percent and leaves a gap of 10 percent between neighbours. With t = 100
    // and b = 300 the top part ends at 55 + 135 = 190 and the bottom part starts at 165 + 45 =
    // 210.
    if (top) r.bottom = 0.55f * t + 0.45f * b;
    if (bottom) r.top = 0.55f * b + 0.45f * t;
    if (right) r.left = 0.45f * l + 0.55f * rt;
    if (left) r.right = 0.55f * l + 0.45f * rt;
    if (area != -1) object->SetBounds(r);
  }
  if (link) object->CopyPropertiesFrom(link);
}

// Fills an empty placeholder if asked to and one exists, else puts a new object on the slide. The
// output stays empty on failure.
void CPSlide::InsertPictureById(CPRef<CPSlideObject>& out, std::int32_t imageId, bool usePlaceholder) {
  out.reset();
  CPDoc* doc = GetDocument();
  if (imageId == -1 || !doc || !factory_) return;
  auto change = doc->ChangeScope();
  float w = 0, h = 0;
  doc->GetPictureSize(imageId, w, h);
  if (w <= 0 || h <= 0) return;  // a picture without a size cannot be placed
  if (usePlaceholder) {
    if (CPSlideObject* ph = GetEmptyPlaceholder(19)) {
      if (!factory_->CreatePictureObject(CPRef<CPSlideObject>(ph), imageId)) return;
      const CPRectF b = ph->GetBounds();
      const float pw = b.Width(), phh = b.Height();
      const float k = std::min(pw / w, phh / h);
      // Pictures are only shrunk, never enlarged, and keep their proportions. An 800 by 300
      // picture in a 400 by 300 placeholder gets k = 0.5, becomes 400 by 150 and is centred with
      // 75 above and below.
      if (k > 0 && k < 1) {
        w *= k;
        h *= k;
      }
      const float left = b.left + (pw - w) * 0.5f, top = b.top + (phh - h) * 0.5f;
      ph->SetBounds(CPRectF(left, top, left + w, top + h));
      out = CPRef<CPSlideObject>(ph);
      return;
    }
  }
  float sw = 0, sh = 0;
  GetSlideSize(sw, sh);
  // A slide that knows no size of its own (no master yet) is placed on the document's page.
  if (!(sw > 0 && sh > 0)) {
    sw = static_cast<float>(doc->Settings().PageSetup().GetWidth());
    sh = static_cast<float>(doc->Settings().PageSetup().GetHeight());
  }
  CPRef<CPSlideObject> o;
  PreparingNewObject preparing(doc);
  factory_->CreateShapeObject(o, &xObjectSite_, 75, static_cast<std::int32_t>(0x80000003u), -1);
  if (!o || !factory_->CreatePictureObject(o, imageId)) return;
  // Shrunk to fit 150 points inside the page; a page too small for that leaves the picture's size
  // (a scale of 0 or below would flip it).
  const float k = std::min((sw - 150) / w, (sh - 150) / h);
  // On a 720 by 540 page a 1140 by 390 picture gives min(570 / 1140, 390 / 390) = 0.5 and becomes
  // 570 by 195. Placed at 100, 100 it ends at 670, which leaves 50 to the page's right edge.
  if (k > 0 && k < 1) {
    w *= k;
    h *= k;
  }
  o->SetBounds(CPRectF(100, 100, 100 + w, 100 + h));
  if (!UpdateObjectMap(o, -1)) return;
  // Undo has to be running again before the insertion is recorded; otherwise the record would fall
  // into the same pause as the preparation.
  preparing.End();
  RecordInsertedObject(o.get());
  out = std::move(o);
}

void CPSlide::InsertPictureFromFile(CPRef<CPSlideObject>& out, const std::filesystem::path& path,
                                    bool usePlaceholder) {
  out.reset();
  if (path.empty() || !site_) return;
  float w = 0, h = 0;
  // The size returned here is not used further, as InsertPictureById asks the document for it by
  // id.
  const std::int32_t id = site_->AddPicture(path, w, h);
  if (id == -1) return;
  InsertPictureById(out, id, usePlaceholder);
}

// ---- insert commands --------------------------------------------------------------------------------

IPInsertServices* insert_services::Install(IPInsertServices* services) { return g_insertServices.exchange(services); }
IPInsertServices* insert_services::Current() { return g_insertServices.load(); }

std::int32_t insert_commands::HimetricToPoints(std::int32_t himetric) {
  // 1000 units are one centimetre, 0.3937 inch at 72 points. The cast cuts off the fraction: 2540
  // units give 71.9998 and so 71, and very small extents become 0.
  return static_cast<std::int32_t>(himetric * 0.001 * 72 * 0.3937);
}

const framework::MessageMap* CPSlide::GetMessageMap() const {
  // Built once, on the first call, and shared by all slides. Commands without an entry here go on
  // to the map of CPObject. Paste shares its update handler with paste special, and copy shares
  // one with cut.
  static const framework::MessageMap map(CPObject::GetMessageMap(), {
      framework::Command<&CPSlide::OnInsertPicture>(insert_commands::kInsertPicture),
      framework::Command<&CPSlide::OnInsertOleObject>(insert_commands::kInsertOleObject),
      framework::Update<&CPSlide::OnUpdateInsertOleObject>(insert_commands::kInsertOleObject),
      framework::Command<&CPSlide::OnInsertChart>(insert_commands::kInsertChart),
      framework::Command<&CPSlide::OnEditPaste>(edit_commands::kPaste),
      framework::Command<&CPSlide::OnEditPasteSpecial>(edit_commands::kPasteSpecial),
      framework::Command<&CPSlide::OnEditCopy>(edit_commands::kCopy),
      framework::Command<&CPSlide::OnEditCut>(edit_commands::kCut),
      framework::Update<&CPSlide::OnUpdateEditPaste>(edit_commands::kPaste),
      framework::Update<&CPSlide::OnUpdateEditPaste>(edit_commands::kPasteSpecial),
      framework::Update<&CPSlide::OnUpdateEditCopy>(edit_commands::kCopy),
      framework::Update<&CPSlide::OnUpdateEditCopy>(edit_commands::kCut),
  });
  return &map;
}

namespace {
// The slide view's activation host: the document's first slide view, else what the shell's insert
// services name.
IPObjectActivationHost* ActivationHostFor(CPSlide& slide, IPInsertServices* ui) {
  IPObjectActivationHost* host = slide.GetSite() ? slide.GetSite()->GetActivationHost() : nullptr;
  return host || !ui ? host : ui->GetActivationHost(slide);
}

// The new object becomes the only selected object and the views hear of it.
void AnnounceInsertedObject(CPDoc* doc, CPSlideObject* object) {
  if (!doc || !object) return;
  if (CPSelection* sel = doc->GetSelection()) sel->SelectObject(object, select_flags::kReplace);
  doc->NotifyObservers(hint::kObjectsAdded, reinterpret_cast<std::uintptr_t>(object));
}
}  // namespace

// A cancelled choice arrives as an empty path. The selection and the views are touched only if an
// object really came out of the insertion.
void CPSlide::OnInsertPicture() {
  IPInsertServices* ui = insert_services::Current();
  if (!ui) return;
  const std::filesystem::path path = ui->GetImageName();
  if (path.empty()) return;
  CPRef<CPSlideObject> o;
  InsertPictureFromFile(o, path, true);
  if (o) AnnounceInsertedObject(GetDocument(), o.get());
}

void CPSlide::OnInsertChart() {
  CPDoc* doc = GetDocument();
  if (!doc || !factory_) return;
  base::WaitCursorScope wait;
  auto change = doc->ChangeScope();
  CPRef<CPSlideObject> o;
  CPSlideObject* ph = GetEmptyPlaceholder(kChartPlaceholder);
  // A chart placeholder is preferred; a general object placeholder is taken only if there is none.
  if (!ph) ph = GetEmptyPlaceholder(kObjectPlaceholder);
  if (ph) {
    if (!factory_->CreateChartObject(CPRef<CPSlideObject>(ph), nullptr)) return;
    o = CPRef<CPSlideObject>(ph);
  } else {
    PreparingNewObject preparing(doc);
    factory_->CreateShapeObject(o, &xObjectSite_, kPictureFrame, static_cast<std::int32_t>(0x80000002u), -1);
    if (!o) return;
    o->SetBounds(CPRectF(100, 100, 300, 300));
    // The content is created before the object goes on the slide, so a failure leaves nothing to
    // take off again; the preparing scope resumes undo on the way out.
    if (!factory_->CreateChartObject(o, nullptr) || !UpdateObjectMap(o, -1)) return;
    preparing.End();
    RecordInsertedObject(o.get());
  }
  AnnounceInsertedObject(doc, o.get());
  IPInsertServices* ui = insert_services::Current();
  o->SetTextEditor(ActivationHostFor(*this, ui), 0, 4);
  o->Deactivate();
}

void CPSlide::OnUpdateInsertOleObject(framework::CCmdUI* ui) {
  if (ui) ui->Enable(false);
}

void CPSlide::OnInsertOleObject() {
  CPDoc* doc = GetDocument();
  IPInsertServices* ui = insert_services::Current();
  if (!doc || !ui || !factory_) return;
  CPInsertedItem item;
  const InsertDialogResult answer = ui->RunInsertObjectDialog(*doc, {u"pdfqrv.TPdfActiveDoc"}, item);
  // Cancelling ends quietly. Other answers without a created item go through fail, which deletes
  // an item if there is one and shows the message.
  if (answer == InsertDialogResult::Cancelled) return;
  base::WaitCursorScope wait;
  auto change = doc->ChangeScope();
  const auto fail = [&] {
    if (item.item) ui->DeleteItem(item.item);
    base::DoMessageBox(insert_commands::kFailedToCreate);
  };
  if (answer != InsertDialogResult::Created || !item.item) return fail();
  const auto attach = [&](CPSlideObject* target) {
    CPRef<CPSlideObject> ref(target);
    return item.lettrix ? factory_->CreateLettrixObject(ref, item.item) : factory_->CreateOleObject(ref, item.item);
  };
  // The extent in points, both for a new frame and inside a placeholder.
  const std::int32_t cx = insert_commands::HimetricToPoints(item.extentX);
  const std::int32_t cy = insert_commands::HimetricToPoints(item.extentY);
  CPRef<CPSlideObject> o;
  bool added = false;
  try {
    if (CPSlideObject* ph = GetEmptyPlaceholder(kObjectPlaceholder)) {
      if (!attach(ph)) return fail();
      o = CPRef<CPSlideObject>(ph);
      const CPRectF b = o->GetBounds();
      // The object is centred at its own size only if it is smaller both ways; otherwise it keeps
      // the placeholder's bounds. A 200 by 100 object in a 400 by 300 placeholder at 100, 100
      // lands at 200, 200.
      if (cx > 0 && cy > 0 && cx < b.Width() && cy < b.Height()) {
        const float left = b.left + (b.Width() - cx) * 0.5f, top = b.top + (b.Height() - cy) * 0.5f;
        o->SetBounds(CPRectF(left, top, left + cx, top + cy));
      }
    } else {
      PreparingNewObject preparing(doc);
      factory_->CreateShapeObject(o, &xObjectSite_, kPictureFrame, static_cast<std::int32_t>(0x80000001u), -1);
      if (!o) return fail();
      o->SetBounds(CPRectF(100, 100, 100.0f + cx, 100.0f + cy));
      // Unlike a chart, the frame is on the slide before its content is attached, so each later
      // failure has to detach it again.
      if (!UpdateObjectMap(o, -1)) return fail();
      added = true;
      if (!attach(o.get())) {
        DetachObject(o.get());
        return fail();
      }
      preparing.End();
      RecordInsertedObject(o.get());
    }
  } catch (const std::exception&) {
    // Tells whether the frame had reached the slide when the exception came. The preparing scope
    // has ended by now, so undo is running again.
    if (added) DetachObject(o.get());
    return fail();
  }
  AnnounceInsertedObject(doc, o.get());
  o->SetTextEditor(ActivationHostFor(*this, ui), 0, 4);
}
