/*
 * Runs a slide that follows a master: it fills layout slots with placeholder objects, replays the
 * master's changes onto them, and handles undo, redo and duplication. Layout requests only set a
 * pending number; Synchronize later turns it into placed objects through ApplyLayout and then
 * fetches queued updates, which come back through ApplyUpdateCommand. Two lists share the same
 * objects: one holds the slide's placeholders, filled or empty, the other those bound to a layout
 * slot. A layout index of -1 marks a placeholder without a slot, and placement, cleanup and master
 * moves all depend on that mark.
 */
#include "document/CPNormalSlide.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "document/CPDoc.h"
#include "document/CPUndoCommandData.h"
#include "document/CPUpdateCommand.h"
#include "platform/base/Resources.h"

namespace {

// Goes into slot 0 of a fresh custom record, and is also the layout number Synchronize falls back
// to when no compared layout matches.
constexpr std::int32_t kDefaultGeometry = layout::kTitleOnly;
// Synchronize compares a custom record with layouts 0 to 23.
constexpr std::int32_t kComparedLayouts = 24;

void TransformBounds(CPSlideObject* o, CPUpdateData_Matrix* m) {
  CPRectF r = o->GetBounds();
  m->ApplyToBounds(r);
  o->SetBounds(r);
}

}  // namespace

CPNormalSlide::~CPNormalSlide() = default;

void CPNormalSlide::GetDisplayName(std::u16string& out) const {
  out = FormatNumbered(kDisplayNameId, static_cast<std::uint32_t>(GetId()));
}

bool CPNormalSlide::Init() {
  if (!CPSlide::Init()) return false;
  custom_[0] = kDefaultGeometry;
  // A slide without background attributes skips these values and still initialises successfully.
  if (IAttributeSet* bg = GetBackgroundAttributes()) {
    bg->SetValue(443, 1);
    bg->SetValue(385, static_cast<std::int32_t>(scheme::Ref(scheme::kBackground)));
    bg->SetValue(387, static_cast<std::int32_t>(scheme::Ref(scheme::kAccent)));
    bg->SetValue(831, 0x10001);
    bg->SetValue(403, 9150350);
    bg->SetValue(404, 6864350);
  }
  // These are the defaults, not a background of the slide's own: a new slide follows its master in
  // all three (the drawing's change event recomputed the background flag from the fill property).
  SetFlags(kFollowObjects | kFollowScheme | kFollowBackground);
  return true;
}

// Goes straight to the base Init, so an imported slide gets neither the background values nor the
// follow flags set above. With nothing pending, the first Synchronize places no layout over the
// imported objects.
bool CPNormalSlide::InitForImport() {
  layoutKind_ = 6;
  pendingLayout_ = 0;
  return CPSlide::Init();
}

HRESULT CPNormalSlide::AttachDrawing() {
  const HRESULT hr = CPSlide::AttachDrawing();
  if (FAILED(hr)) return hr;
  // The master must be set before the drawing is attached; without one the attach fails even
  // though the base step succeeded.
  if (!master_) return E_INVALIDARG;
  if (IAttributeSet* bg = GetBackgroundAttributes()) bg->Remove(385);
  custom_[0] = kDefaultGeometry;
  return S_OK;
}

bool CPNormalSlide::EndImport() {
  IPSSlide* site = GetSite();
  CPSlide* found = site ? site->FindMaster(masterId_) : nullptr;
  // Fails before the slide is changed, so master_ is set only from an id the site could resolve.
  if (!found) return false;
  master_ = found;
  IncrementUseCount();
  FinishObjects();
  return CPSlide::EndImport();
}

void CPNormalSlide::GetSlideSize(float& width, float& height) const {
  if (master_) master_->GetSlideSize(width, height);
}

bool CPNormalSlide::GetSlideRect(CPRectF& out) const { return master_ && master_->GetSlideRect(out); }

void CPNormalSlide::RemoveFromDocument(std::uint32_t) {
  IPSSlide* site = GetSite();
  if (!site) return;
  // Holds a reference so that the slide outlives its removal even if the site had the last one;
  // the undo record below still needs it.
  CPRef<CPSlide> self(this);
  const std::int32_t position = site->Remove(this);
  if (position < 0) return;  // not in the document: nothing to remove, nothing to record
  if (CPDoc* doc = GetDocument())
    if (CPUndoCommandData* r = doc->AddUndoData(this, nullptr, normal_undo::kRemoved, 1)) {
      // Undo reads this position to put the slide back where it was.
      r->WriteInt32(position);
      r->Commit();
    }
}

// ---- layouts ----

void CPNormalSlide::SetLayout(std::int32_t layoutNumber) {
  // Without a document the layout still becomes pending, but no undo record is written.
  if (CPDoc* doc = GetDocument()) {
    auto change = doc->ChangeScope();
    if (CPUndoCommandData* r = OpenEditRecord(this, normal_undo::kLayout)) {
      // The old number goes first and the new one second: Undo reads the first, Redo skips it and
      // takes the second.
      r->WriteInt32(layoutKind_);
      r->WriteInt32(layoutNumber);
      r->Commit();
    }
  }
  pendingLayout_ = layoutNumber;
}

void CPNormalSlide::Synchronize() {
  CPDoc* doc = GetDocument();
  if (doc && !doc->OnUiThread()) return;  // drawing elsewhere reads what the UI thread applied
  std::optional<base::DocumentLock::ChangeScope> change;
  if (doc) change.emplace(doc->Lock());
  // Zero or less means that no layout is waiting. The layout goes before the queued updates, so
  // title and body moves reach the placeholders it has just given an index.
  if (pendingLayout_ > 0) {
    ApplyLayout(pendingLayout_);
    if (pendingLayout_ == kCustomLayout) {
      layoutKind_ = kDefaultGeometry;
      // A custom record equal to a built-in one takes that layout's number, and the lowest match
      // wins: if records 3 and 7 both equal it, the kind becomes 3.
      for (std::int32_t i = 0; i < kComparedLayouts; ++i)
        if (*GetSlideLayoutInfo(i) == custom_) {
          layoutKind_ = i;
          break;
        }
    } else {
      layoutKind_ = pendingLayout_;
    }
    // Cleared so that the next synchronisation does not place the layout again and undo later
    // moves of the objects.
    pendingLayout_ = 0;
  }
  // The returned index is kept as the starting point for the next call.
  if (IPSSlide* site = GetSite()) SetUpdateIndex(site->ProcessUpdates(this, UpdateIndex()));
}

// Puts the object right after the first one of its type, so GetPlaceholder keeps returning that
// first one. With types 1, 2, 2 a new 2 lands third, between the two existing ones; a type not yet
// present goes to the end.
void CPNormalSlide::InsertPlaceholder(const CPRef<CPSlideObject>& object) {
  const std::int32_t type = object->GetPlaceholderType();
  auto first = std::find_if(placeholders_.begin(), placeholders_.end(),
                            [type](const CPRef<CPSlideObject>& p) { return p->GetPlaceholderType() == type; });
  placeholders_.insert(first == placeholders_.end() ? first : first + 1, object);
}

bool CPNormalSlide::ApplyLayout(std::int32_t layoutNumber) {
  CPDoc* doc = GetDocument();
  // SetLayout has already recorded the change as two numbers, so the object edits made here stay
  // out of the undo history.
  if (doc) doc->SuspendUndo();
  const bool custom = layoutNumber == kCustomLayout;
  // The result is dereferenced at once, so a number other than kCustomLayout must name an existing
  // layout record.
  const CPLayoutRecord& record = custom ? custom_ : *GetSlideLayoutInfo(layoutNumber);
  const CPPlacementRecord& placement = *GetLayoutPlacementInfo(record[0]);
  float width = 0, height = 0;
  GetSlideSize(width, height);

  std::vector<CPRef<CPSlideObject>> previous = std::move(layoutPlaceholders_);
  // A moved-from vector has no guaranteed content, so it is cleared before new entries go in.
  layoutPlaceholders_.clear();
  for (auto& o : previous) {
    // Frees the object for the slot search below, which accepts only index -1.
    o->SetLayoutIndex(-1);
    if (custom) continue;
    const CPRectF b = o->GetBounds();
    // Pushes the object flush to the opposite side edge, keeping its size and height on the slide.
    // At width 720, bounds 100 to 300 have their centre left of the middle, so dx is 420 and they
    // become 520 to 720; bounds 500 to 700 become 0 to 200. Objects that get a slot again are
    // placed anew below.
    const float dx = b.left + b.right <= width ? width - b.right : -b.left;
    o->SetBounds(CPRectF(b.left + dx, b.top, b.right + dx, b.bottom));
  }

  bool complete = true;
  // A record holds at most eight types after its geometry, so a larger slot count is cut to 8.
  const std::int32_t n = std::min(placement[0], 8);
  for (std::int32_t i = 0; i < n; ++i) {
    // A custom record on a slide without placeholders creates none and still counts as complete.
    if (custom && placeholders_.empty()) break;
    const std::int32_t type = record[static_cast<std::size_t>(i) + 1];
    const std::int32_t area = placement[static_cast<std::size_t>(i) + 1];
    CPRef<CPSlideObject> o;
    // Reuses the first free placeholder of the type. Objects given to earlier slots no longer have
    // index -1, so two slots of one type get two different objects.
    for (auto& p : placeholders_)
      if (p->GetPlaceholderType() == type && p->GetLayoutIndex() == -1) {
        o = p;
        break;
      }
    if (!o) {
      if (CPObjectFactory* f = Factory()) f->CreateShapeObject(o, ObjectSite(), 1, static_cast<std::int32_t>(0x80000000), type);
      if (!o) {
        // Skips the cleanup below, so no empty placeholder is deleted when the layout could not be
        // filled. Slots already filled stay as they are.
        complete = false;
        break;
      }
      InsertPlaceholder(o);
      UpdateObjectMap(o, -1);
    }
    o->SetLayoutIndex(i);
    layoutPlaceholders_.push_back(o);
    // A custom layout passes -1 instead of the slot's area, though the area is still stored on the
    // object.
    PlacePlaceholder(o.get(), custom ? -1 : area);
    o->SetPlaceholderArea(area);
  }

  if (complete) {
    std::vector<CPRef<CPSlideObject>> kept;
    std::vector<CPRef<CPSlideObject>> emptied;
    // Objects without a slot survive if they have been filled, so changing the layout does not
    // lose content; those still empty are collected for deletion.
    for (auto& p : placeholders_) {
      if (p->GetLayoutIndex() != -1 || !p->IsPlaceholder())
        kept.push_back(p);
      else
        emptied.push_back(p);
    }
    // The member list is replaced before the deletions, which walk a local list, so a Delete that
    // reaches RemoveObject cannot disturb the loop.
    placeholders_ = std::move(kept);
    for (auto& p : emptied) p->Delete(0);
    InvalidateTextFormatting();
  }
  if (doc) doc->ResumeUndo();
  return complete;
}

CPSlideObject* CPNormalSlide::GetPlaceholder(std::int32_t type) const {
  for (const auto& p : placeholders_)
    if (p->GetPlaceholderType() == type) return p.get();
  return nullptr;
}

// Unlike GetPlaceholder, passes over objects of the type that already have content.
CPSlideObject* CPNormalSlide::GetEmptyPlaceholder(std::int32_t type) const {
  for (const auto& p : placeholders_)
    if (p->GetPlaceholderType() == type && p->IsPlaceholder()) return p.get();
  return nullptr;
}

void CPNormalSlide::AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) {
  CPObjectFactory* f = Factory();
  if (!object || !f || !f->CreatePlaceholder(object, placeholderType)) return;
  InsertPlaceholder(object);
  // An object that arrives with a slot index joins the slot list in index order: adding index 1 to
  // 0 and 2 gives 0, 1, 2. Equal indexes keep their order of arrival.
  if (object->GetLayoutIndex() >= 0) {
    layoutPlaceholders_.push_back(object);
    std::stable_sort(layoutPlaceholders_.begin(), layoutPlaceholders_.end(),
                     [](const CPRef<CPSlideObject>& a, const CPRef<CPSlideObject>& b) {
                       return a->GetLayoutIndex() < b->GetLayoutIndex();
                     });
  }
}

void CPNormalSlide::SetLayoutRecord(std::int32_t geometry, const std::uint8_t types[8]) {
  custom_[0] = geometry;
  for (std::size_t i = 0; i < 8; ++i) custom_[i + 1] = types[i];
  // Takes effect at the next Synchronize; unlike SetLayout, this writes no undo record.
  pendingLayout_ = kCustomLayout;
}

void CPNormalSlide::GetLayoutRecord(std::int32_t& geometry, std::uint8_t types[8]) const {
  // A pending layout takes precedence over the applied one, so callers see the latest choice
  // before it is placed.
  const std::int32_t number = pendingLayout_ <= 0 ? layoutKind_ : pendingLayout_;
  const CPLayoutRecord* record = nullptr;
  if (pendingLayout_ == kCustomLayout)
    record = &custom_;
  else if (number >= 0 && number < layout::kLayoutCount)
    record = GetSlideLayoutInfo(number);
  // For a number outside the layout table only the geometry is set; types is left untouched, so
  // the caller must fill it beforehand.
  if (!record) {
    geometry = kDefaultGeometry;
    return;
  }
  geometry = (*record)[0];
  for (std::size_t i = 0; i < 8; ++i) types[i] = static_cast<std::uint8_t>((*record)[i + 1] & 0xFF);
}

// ---- objects ----

void CPNormalSlide::Erase(std::vector<CPRef<CPSlideObject>>& list, const CPSlideObject* object) {
  auto it = std::find_if(list.begin(), list.end(), [object](const CPRef<CPSlideObject>& p) { return p.get() == object; });
  if (it != list.end()) list.erase(it);
}

std::int32_t CPNormalSlide::RemoveObject(CPSlideObject* object) {
  // Keeps the object alive while the slide drops its own references to it.
  CPRef<CPSlideObject> keep(object);
  const std::int32_t position = DetachObject(object);
  Erase(placeholders_, object);
  Erase(layoutPlaceholders_, object);
  return position;
}

bool CPNormalSlide::AddObject(CPSlideObject* object, std::int32_t position) {
  CPRef<CPSlideObject> o(object);
  UpdateObjectMap(o, position);
  // A placeholder that is still empty also joins both placeholder lists, at their ends; other
  // objects enter only the object map.
  if (object && object->IsPlaceholder()) {
    placeholders_.push_back(o);
    layoutPlaceholders_.push_back(o);
  }
  return true;
}

namespace {
// The master placeholder whose moves a slide's placeholder follows; picture placeholders (26)
// follow none.
std::int32_t FollowedMasterType(std::int32_t type) { return type == 26 ? -1 : GetMasterPlaceholderType(type); }
}  // namespace

void CPNormalSlide::ApplyUpdateCommand(CPUpdateCommand* command) {
  if (!command || !(command->Scope() & update_scope::kNormalSlides)) return;
  // Each key's value is also the master placeholder type it concerns, hence the comparison below.
  // Placeholders without a slot do not follow the master's title or body.
  for (std::uint32_t key : {update_key::kMasterBodyMatrix, update_key::kMasterTitleMatrix}) {
    auto* m = dynamic_cast<CPUpdateData_Matrix*>(command->GetData(key));
    if (!m) continue;
    for (auto& p : placeholders_)
      if (p->GetLayoutIndex() != -1 && FollowedMasterType(p->GetPlaceholderType()) == static_cast<std::int32_t>(key))
        TransformBounds(p.get(), m);
  }
  // A page change moves every object in the drawing order, including placeholders already moved by
  // a title or body matrix in the same command.
  if (auto* m = dynamic_cast<CPUpdateData_Matrix*>(command->GetData(update_key::kPageMatrix))) {
    if (CPSlideObjectCollection* all = GetObjectsInDrawingOrder()) {
      for (std::int32_t i = 0; i < all->GetCount(); ++i)
        if (CPSlideObject* o = all->GetAt(i).get()) TransformBounds(o, m);
      // Gives back the count taken by GetObjectsInDrawingOrder.
      all->ReleaseCount();
    }
  }
  if (command->HasData(update_key::kMasterTitleFormat) || command->HasData(update_key::kMasterBodyFormat))
    InvalidateTextFormatting();
}

void CPNormalSlide::SetHeaderFooter(const CPHeaderFooterSettings* settings) {
  // Stores a copy, so the caller keeps its own record; null removes the slide's record.
  headerFooter_ = settings ? std::make_unique<CPHeaderFooterSettings>(*settings) : nullptr;
}

// ---- undo ----

bool CPNormalSlide::Undo(CPUndoRedoContext& context, CPUndoCommandData& r) {
  CPRef<CPSlide> self(this);
  switch (r.GetCode()) {
    case normal_undo::kLayout:
      // Only marks the old layout as pending; the next Synchronize places it.
      if (auto old = r.ReadInt32()) pendingLayout_ = *old;
      Notify(hint::kSlidesChanged, 0);
      return true;
    case normal_undo::kRemoved: {
      // An unreadable position becomes -1.
      const std::int32_t position = r.ReadInt32().value_or(-1);
      if (IPSSlide* site = GetSite()) site->Insert(this, position);
      Notify(hint::kViewsRebuild, 0);
      return true;
    }
    default:
      return CPSlide::Undo(context, r);
  }
}

bool CPNormalSlide::Redo(CPUndoRedoContext& context, CPUndoCommandData& r) {
  CPRef<CPSlide> self(this);
  switch (r.GetCode()) {
    case normal_undo::kLayout: {
      // Skips the old layout number, which stands first in the record.
      r.ReadInt32();
      if (auto next = r.ReadInt32()) pendingLayout_ = *next;
      Notify(hint::kSlidesChanged, 0);
      return true;
    }
    case normal_undo::kRemoved:
      // RemoveFromDocument is not used here because it would write a new undo record for the same
      // removal.
      LeaveDocument();
      Notify(hint::kViewsRebuild, 0);
      return true;
    default:
      return CPSlide::Redo(context, r);
  }
}

// ---- copy ----

CPRef<CPSlideObject> CPNormalSlide::CopyObjectInto(CPNormalSlide& copy, CPSlideObject& o,
                                                   std::map<const CPSlideObject*, CPRef<CPSlideObject>>& copies) {
  if (!copy.Factory()) return {};
  CPObjectCopyContext ctx;
  ctx.target = &copy;
  ctx.site = copy.ObjectSite();
  ctx.source = &o;
  ctx.sourceDrawing = o.ClientDrawing();
  if (!copy.Factory()->CreateObjectFrom(ctx) || !ctx.newObject) return {};
  CPRef<CPSlideObject> made = ctx.newObject;
  // Recorded for group members too, so that connectors glued to shapes inside a group can find
  // their copies.
  copies[&o] = made;
  // A group's members are objects of the copy too: each member's own copy takes the place of the
  // drawing that came with the group's, so that the copy's members can be found, edited and ungrouped.
  ComRef<IDrawingGroup> from, into;
  // An object that is not a group is finished here.
  if (FAILED(from.Attach(o.ClientDrawing())) || !from || FAILED(into.Attach(made->ClientDrawing())) || !into)
    return made;
  std::int32_t n = 0;
  // Empties the copied group from the front, asking for the count again after each removal. Any
  // failure leaves the loop, since the count would otherwise never reach zero.
  for (into->GetCount(&n); n > 0; into->GetCount(&n)) {
    ComRef<IDrawing> d;
    std::int32_t id = -1;
    if (into->GetItem(0, d.Receive()) != S_OK || !d || d->GetId(&id) != S_OK || into->Remove(id, 0) != S_OK) break;
  }
  from->GetCount(&n);
  for (std::int32_t i = 0; i < n; ++i) {
    ComRef<IDrawing> d;
    if (from->GetItem(i, d.Receive()) != S_OK || !d) continue;
    std::int32_t id = -1;
    // Looks the member up in the source slide; one without an object there is left out of the
    // copied group.
    CPSlideObject* member = d->GetId(&id) == S_OK ? GetObjectById(id) : nullptr;
    if (!member) continue;
    if (CPRef<CPSlideObject> m = CopyObjectInto(copy, *member, copies)) {
      copy.RegisterObject(m);
      // Appending in source order keeps the members' stacking order.
      into->Insert(m->ClientDrawing(), -1);
    }
  }
  return made;
}

// Must run after all objects are copied, because a connector may be glued to a shape that comes
// later in the drawing order.
void CPNormalSlide::ReattachConnectors(const std::map<const CPSlideObject*, CPRef<CPSlideObject>>& copies) {
  for (const auto& [source, made] : copies) {
    ComRef<IConnector> from, to;
    ComRef<IConnectionAdvise> advise;
    if (!made || from.QueryFrom(source->ClientDrawing()) != S_OK || !from ||
        to.QueryFrom(made->ClientDrawing()) != S_OK || !to || advise.QueryFrom(made->ClientDrawing()) != S_OK)
      continue;
    for (std::int32_t end = 0; end < 2; ++end) {
      std::int32_t connected = 0, site = -1;
      ComRef<IDrawing> shape;
      // An end that is free, or whose shape or site cannot be read, is left alone.
      if (from->IsConnected(end, &connected) != S_OK || connected <= 0 ||
          from->GetConnectedShape(end, shape.Receive()) != S_OK || !shape ||
          from->GetConnectedSite(end, &site) != S_OK || site < 0)
        continue;
      std::int32_t shapeId = 0;
      shape->GetId(&shapeId);
      CPSlideObject* target = GetObjectById(shapeId);
      // A connected shape that has no copy gives no target, and the connector's end then stays as
      // it was copied.
      auto it = target ? copies.find(target) : copies.end();
      ComRef<IConnectionSites> sites;
      if (it == copies.end() || !it->second || sites.QueryFrom(it->second->ClientDrawing()) != S_OK || !sites) continue;
      std::int32_t now = 0;
      // Drops a connection the copy already has before the new one is made.
      if (to->IsConnected(end, &now) == S_OK && now > 0) to->Disconnect(end);
      std::uint32_t token = 0;
      if (sites->MakeConnection(site, advise.get(), &token) == S_OK) to->Connect(end, site, sites.get(), token);
    }
  }
}

CPRef<CPSlide> CPNormalSlide::Duplicate() {
  CPDoc* doc = GetDocument();
  if (!doc) return {};
  auto change = doc->ChangeScope();
  // Brings the source up to date first, so that its lists and objects match its layout when they
  // are copied. Off the UI thread this does nothing, and a pending layout is then carried over as
  // pending.
  Synchronize();
  doc->SuspendUndo();
  CPRef<CPSlide> made = doc->CreateSlide();
  auto* copy = dynamic_cast<CPNormalSlide*>(made.get());
  if (copy) {
    // The copy follows the document's first master (the site attached it), whatever this slide
    // follows; its notes page and its own header/footer record are not copied.
    copy->layoutKind_ = layoutKind_;
    copy->pendingLayout_ = pendingLayout_;
    copy->custom_ = custom_;
    copy->SetFlags(GetFlags());
    copy->CPSlide::SetAnimationSettings(const_cast<CPNormalSlide*>(this)->GetAnimationSettings());
    COLORREF colors[8];
    GetColors(colors);
    copy->SetColors(colors);
    if (IAttributeSet* from = GetBackgroundAttributes(); from && copy->GetBackgroundAttributes())
      copy->GetBackgroundAttributes()->CopyFrom(from, 0);
    std::map<const CPSlideObject*, CPRef<CPSlideObject>> copies;
    if (CPSlideObjectCollection* all = GetObjectsInDrawingOrder()) {
      for (std::int32_t i = 0; i < all->GetCount(); ++i)
        if (CPRef<CPSlideObject> o = all->GetAt(i)) {
          if (CPRef<CPSlideObject> made = CopyObjectInto(*copy, *o, copies)) copy->UpdateObjectMap(made, -1);
        }
      all->ReleaseCount();
    }
    ReattachConnectors(copies);
    // Placeholders whose source gave no copy leave no empty entries behind.
    for (const auto* list : {&placeholders_, &layoutPlaceholders_}) {
      // Fills each list in the source's order through the copies map, so both lists of the new
      // slide share the same objects.
      auto& target = list == &placeholders_ ? copy->placeholders_ : copy->layoutPlaceholders_;
      for (const auto& p : *list)
        if (auto it = copies.find(p.get()); it != copies.end()) target.push_back(it->second);
    }
  }
  // Balances the suspension even when no slide could be made.
  doc->ResumeUndo();
  return copy ? made : CPRef<CPSlide>();
}

// ActivatePlaceholder and its insertions: CPClickToAdd.cpp.
