/*
 * Connects an embedded object's data to the slide object that shows it. Preview bytes travel from
 * the container item through its sink to the content object, which writes them to the document's
 * picture store and records the entry's id in the owner's drawing properties. Bounds travel the
 * other way: the content reads them from its owner and hands them to the item, which turns them
 * into the object's extent. Init or CloneItemInto must have run first, since these connect item
 * and sink and settle who deletes the item.
 */
#include "objects/CPOleObject.h"

#include "document/CPDoc.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/chart/ChartItem.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"

// ---- the container item ---------------------------------------------------------------------------

CPCntrItem::CPCntrItem(CPDoc* document) : document_(document) {}

CPCntrItem::~CPCntrItem() = default;

// With a source, classId is not looked at. Otherwise the result replaces the held object even when
// it is null, so a failed call leaves the item empty.
bool CPCntrItem::CreateFromStorage(const CLSID& classId, const CPCntrItem* source) {
  if (source) return CreateCloneFrom(*source);
  object_ = ole::ContainerItem::CreateNewItem(classId);
  return object_ != nullptr;
}

bool CPCntrItem::LoadFromStorage(std::u16string progId, std::vector<std::byte> payload) {
  object_ = ole::ContainerItem::LoadFromPayload(std::move(progId), std::move(payload));
  return object_ != nullptr;
}

// An empty target is refused before object_ is touched, so an object already held survives that
// call.
bool CPCntrItem::CreateLinkFromFile(std::u16string targetUri, std::u16string progId) {
  if (targetUri.empty()) return false;
  object_ = ole::ContainerItem::CreateLink(std::move(targetUri), std::move(progId));
  return object_ != nullptr;
}

// An empty source fails early and leaves this item as it was; a failed Clone() empties it.
bool CPCntrItem::CreateCloneFrom(const CPCntrItem& source) {
  if (!source.object_) return false;
  object_ = source.object_->Clone();
  // The copied object must not go on naming the source's picture. This id is separate from the one
  // SetPictureId keeps in the item itself.
  if (object_) object_->Object().pictureId = 0;
  return object_ != nullptr;
}

chart::Chart* CPCntrItem::GetChart() const { return chart::ChartOf(object_.get()).get(); }

std::vector<std::byte> CPCntrItem::SaveToStorage() const {
  return object_ ? object_->SaveToBytes() : std::vector<std::byte>{};
}

void CPCntrItem::SetPreview(std::vector<std::byte> picture) {
  if (object_) object_->Object().previewBytes = std::move(picture);
}

// The shared empty vector keeps the returned reference valid when there is no object. Otherwise
// the reference points into the object and ends with it, so don't hold it across a call that
// replaces object_.
const std::vector<std::byte>& CPCntrItem::GetPreview() const {
  static const std::vector<std::byte> none;
  return object_ ? object_->Object().previewBytes : none;
}

bool CPCntrItem::UpdatePicture() {
  // The picture a server would draw is the preview the object was kept with; nothing is run.
  if (!object_ || object_->Object().previewBytes.empty() || !sink_) return false;
  // The sink takes the bytes by value, so the object keeps its own preview for later updates.
  sink_->PictureChanged(object_->Object().previewBytes);
  return true;
}

// The hint goes out even when UpdatePicture had nothing to hand on.
void CPCntrItem::OnChange() {
  UpdatePicture();
  if (document_) document_->NotifyObservers(ole_commands::kObjectChangedHint, 0);
}

base::Rect CPCntrItem::OnGetItemPosition() const {
  if (!sink_) return {10, 10, 210, 210};
  base::Rect r;
  sink_->GetBounds().ToRect(r);
  return r;
}

void CPCntrItem::SetItemRect(const base::Rect& rect) {
  slideRect_ = rect;
  deviceRect_ = {};
  if (!object_) return;
  // Points to HIMETRIC, each truncated toward zero.
  const auto himetric = [](std::int64_t points) {
    // 200 points give 7055.55..., stored as 7055.
    return static_cast<std::int32_t>(static_cast<double>(points) * (2.54 / 72.0) * 1000.0);
  };
  // Widening to 64 bits before subtracting keeps extreme coordinates from overflowing int.
  object_->SetExtent(himetric(std::int64_t{rect.right} - rect.left), himetric(std::int64_t{rect.bottom} - rect.top));
}

// ---- the content objects --------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

}  // namespace

CPOleObject::~CPOleObject() {
  if (ownsItem_) delete item_;
}

// Ownership is taken as the last step: after a failed Init the destructor leaves a passed-in item
// alone, and the creator can still delete it.
bool CPOleObject::Init() {
  if (!CPBaseObject::Init() || !item_) return false;
  item_->SetSink(this);
  UpdateItemRect();
  ownsItem_ = true;
  return true;
}

// Having no item counts as success and leaves the copy without one. Sink and ownership are set
// here because Clone does not run Init on the copy.
bool CPOleObject::CloneItemInto(CPOleObject& copy, CPSlideObject* newOwner) const {
  if (!item_) return true;
  auto item = std::make_unique<CPCntrItem>(newOwner ? newOwner->GetDocument() : item_->GetDocument());
  if (!item->CreateCloneFrom(*item_)) return false;
  item->SetSink(&copy);
  copy.item_ = item.release();
  copy.ownsItem_ = true;
  return true;
}

CPBaseObject* CPOleObject::Clone(CPSlideObject* newOwner) const {
  // NewOfKind is virtual, so a derived class that inherits this Clone still gets a copy of its own
  // kind.
  auto* copy = static_cast<CPOleObject*>(NewOfKind());
  copy->SetOwner(newOwner);
  if (!CloneItemInto(*copy, newOwner)) {
    copy->ExternalRelease();
    return nullptr;
  }
  if (copy->item_) copy->UpdateItemRect();
  // The copy's picture is a duplicate of the source's in the store, so that each can change alone.
  CPSlideObject* source = GetOwner();
  CPDoc* doc = newOwner && newOwner->GetDocument() ? newOwner->GetDocument() : GetDocument();
  ComRef<IImageSource> store(doc ? doc->GetImageSource() : nullptr);
  ComRef<IAttributeSet> from(source ? source->GetProperties() : nullptr);
  ComRef<IAttributeSet> to(newOwner ? newOwner->GetProperties() : nullptr);
  std::int32_t picture = 0;
  if (store && from && to && from->Lookup(ole_commands::kPictureProperty, 0, &picture) == S_OK) {
    std::int32_t duplicate = 0;
    if (SUCCEEDED(store->Duplicate(picture, 0, 0, &duplicate))) {
      to->SetValue(ole_commands::kPictureProperty, duplicate);
      if (copy->item_) copy->item_->SetPictureId(duplicate);
      // The property was written directly to the set, so the new owner is told to reread it.
      newOwner->RefreshAttributes();
    }
  }
  return copy;
}

std::int32_t CPOleObject::Activate(IPObjectActivationHost*, std::uint32_t, std::uint32_t) {
  // No component is started for an embedded object: the object keeps its preview and stays as it is.
  if (CPSlideObject* o = GetOwner()) o->SetCachedBounds(o->GetBounds());
  return 0;
}

void CPOleObject::Deactivate() {
  if (CPSlideObject* o = GetOwner()) o->SetInPlaceActive(false);
}

bool CPOleObject::IsNotChart() const { return !item_ || !item_->IsChart(); }

HRESULT CPOleObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}

HRESULT CPOleObject::HitTestContent(float x, float y, std::int32_t* part) {
  std::int32_t inside = 0;
  if (CPSlideObject* o = GetOwner()) {
    base::Rect r;
    o->GetBounds().ToRect(r);
    const auto px = static_cast<std::int64_t>(x), py = static_cast<std::int64_t>(y);
    // Right and bottom edges are outside: with bounds 10 to 210, x = 209.9 truncates to 209 and
    // hits, while 210 misses.
    inside = px >= r.left && px < r.right && py >= r.top && py < r.bottom ? 1 : 0;
  }
  if (part) *part = inside;
  return S_OK;
}

// In-place state is cleared before the drag starts, and the item is marked as tracking before the
// base class runs.
std::int32_t CPOleObject::BeginTrack(CPTrackEvent& event) {
  Deactivate();
  if (item_) item_->SetTracking(true);
  return CPBaseObject::BeginTrack(event);
}

std::int32_t CPOleObject::EndTrack(CPTrackEvent& event) {
  if (item_) item_->SetTracking(false);
  const std::int32_t result = CPBaseObject::EndTrack(event);
  // Must follow the base call, so that the item gets the bounds as they stand after the drag.
  UpdateItemRect();
  return result;
}

std::int32_t CPOleObject::CancelTrack() {
  if (item_) item_->SetTracking(false);
  return CPBaseObject::CancelTrack();
}

std::int32_t CPOleObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  CPSlideObject* o = GetOwner();
  if (!dc || !mapping || !o) return 0;
  dc->SaveState();
  CPRectF device;
  mapping->SlideToDeviceRect(o->GetBounds(), device);
  base::Rect r;
  device.ToRect(r);
  dc->Line(r.left, r.top, r.right, r.top);
  dc->Line(r.right, r.top, r.right, r.bottom);
  dc->Line(r.right, r.bottom, r.left, r.bottom);
  dc->Line(r.left, r.bottom, r.left, r.top);
  // Adding as doubles avoids int overflow; edges 10 and 211 give 110.5, cut to 110.
  const int midX = static_cast<int>((static_cast<double>(r.left) + r.right) * 0.5);
  const int midY = static_cast<int>((static_cast<double>(r.top) + r.bottom) * 0.5);
  const int points[8][2] = {{r.left, r.top},    {r.right, r.top},     {r.right, r.bottom}, {r.left, r.bottom},
                            {midX, r.top},      {r.right, midY},      {midX, r.bottom},    {r.left, midY}};
  // Each circle's box runs from 3 before the point to 4 after it: 97 to 104 for a point at 100.
  for (const auto& p : points) dc->Ellipse(p[0] - 3, p[1] - 3, p[0] + 4, p[1] + 4, kWhite);
  dc->RestoreState();
  return 0;
}

// No rotation handle is drawn, so a hit on its place counts as a miss.
std::int32_t CPOleObject::HitTest(const CPPointF& point) {
  const std::int32_t code = CPBaseObject::HitTest(point);
  return code == hit::kRotation ? hit::kMiss : code;
}

std::int32_t CPOleObject::HitTestEx(const CPPointF& point, CPHitResult& out) {
  const std::int32_t code = HitTest(point);
  out.code = code;
  out.extra = 0;
  return code;
}

std::int32_t CPOleObject::OnClick(CPClickEvent& click) {
  if (click.kind != CPClickEvent::kDoubleClick) return 1;
  Activate(click.host, 0, 0xF0000004u);
  return 0;
}

// An existing metafile entry is changed in place and keeps its id, so every object naming that id
// shows the new picture. Otherwise a new entry is made, and the drawing's property changes only
// after the store has accepted it.
void CPOleObject::PictureChanged(std::vector<std::byte> picture) {
  CPSlideObject* o = GetOwner();
  if (!o) return;
  ComRef<IAttributeSet> set(o->GetProperties());
  if (!set) return;
  CPDoc* doc = GetDocument();
  ComRef<IImageSource> store(doc ? doc->GetImageSource() : nullptr);
  if (!store) return;
  std::int32_t id = 0;
  if (set->Lookup(ole_commands::kPictureProperty, 0, &id) == S_OK) {
    std::int32_t kind = 0;
    IUnknown* raw = nullptr;
    if (SUCCEEDED(store->GetEntry(id, &kind, &raw)) && raw) {
      ComRef<IUnknown> face(raw);
      if (kind == 3) {
        ComRef<IMetafilePicture> metafile;
        if (SUCCEEDED(face->QueryInterface(IMetafilePicture::kIID, reinterpret_cast<void**>(metafile.Receive()))) &&
            metafile) {
          metafile->SetMetafile(picture);
          if (item_) item_->SetPictureId(id);
          return;
        }
      }
    }
  }
  // No picture of the metafile kind yet: a new metafile entry, named by property 260.
  ComRef<IMetafilePicture> made;
  if (FAILED(com::CreateInstance(drawing::CLSID_MetafilePicture, made.Receive())) || !made) return;
  made->SetMetafile(picture);
  std::int32_t newId = 0;
  if (FAILED(store->AddObject(0, made.get(), &newId))) return;
  set->SetValue(ole_commands::kPictureProperty, newId);
  if (item_) item_->SetPictureId(newId);
  o->RefreshAttributes();
}

CPRectF CPOleObject::GetBounds() {
  CPSlideObject* o = GetOwner();
  return o ? o->GetBounds() : CPRectF();
}

void CPOleObject::SetBounds(const CPRectF& bounds) {
  if (CPSlideObject* o = GetOwner()) o->SetBoundsUndoable(bounds);
}

void CPOleObject::UpdateItemRect() {
  CPSlideObject* o = GetOwner();
  if (!o || !item_) return;
  base::Rect r;
  o->GetBounds().ToRect(r);
  item_->SetItemRect(r);
}

// ---- text-effect objects --------------------------------------------------------------------------

bool CPLettrixObject::Init() {
  if (!item_) {
    // A new object needs the server, which no component registers here.
    auto made = std::make_unique<CPCntrItem>(GetDocument());
    if (!made->CreateFromStorage(kClassId, nullptr)) return false;
    item_ = made.release();
    // Set before the base Init because this item has no other creator: if that Init fails, the
    // destructor still deletes it.
    ownsItem_ = true;
  }
  return CPOleObject::Init();
}

// Unlike the base Clone, this fails without an item and leaves the picture property alone.
CPBaseObject* CPLettrixObject::Clone(CPSlideObject* newOwner) const {
  auto* copy = static_cast<CPLettrixObject*>(NewOfKind());
  copy->SetOwner(newOwner);
  if (!item_ || !CloneItemInto(*copy, newOwner)) {
    copy->ExternalRelease();
    return nullptr;
  }
  return copy;
}

void CPLettrixObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (!several) menu.AddItem(ole_commands::kEditLettrix, ole_commands::kEditLettrixText);
}

bool CPLettrixObject::OnCmdMsg(framework::CmdMsg& msg) {
  if (msg.id == ole_commands::kEditLettrix && msg.kind == framework::CmdKind::Update && msg.ui) {
    // A probe only asks whether the command is handled, so the menu entry is left untouched but
    // the answer is still true.
    if (!msg.probe) msg.ui->Enable(false);
    return true;
  }
  return CPOleObject::OnCmdMsg(msg);
}
