/*
 * Implements a slide object as a shell around a client drawing, which holds geometry and
 * attributes, and an exchangeable content, which supplies behaviour. Commands, tracker calls and
 * drawing events go to the current content, whose faces SetContentFaces switches together.
 * Undoable setters such as SetBoundsUndoable write the old and the new value to a record before
 * they change the drawing, and Undo and Redo read that record in the same order. Text format
 * requests edit the text body under a marker record. Site, drawing, content and text body may be
 * missing, so they are tested before use.
 */
#include "objects/CPSlideObject.h"

#include <cmath>
#include <cstring>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/CPUpdateCommand.h"
#include "objects/CPBaseObject.h"
#include "objects/CPContentKinds.h"
#include "objects/CPTextStyle.h"
#include "objects/IPObjectActivationHost.h"
#include "text/CPRich_Ctrl_Helper.h"
#include "text/CPText.h"
#include "text/CPTextOperations.h"

namespace {

// Creator of text bodies, shared by all slide objects. While it is null, EnsureText cannot make a
// body and answers false.
TextBodyClass g_textBodyClass = nullptr;

// Ends a property list. The reader compares the whole word with it before looking at the absent
// bit, so id 0x7FFFFFFF could not be stored as absent: with bit 31 set it would read as the end.
constexpr std::uint32_t kEndMark = 0xFFFFFFFFu;
// Bit 31 of a stored id says that no value was found before the edit, so undo has to remove the
// property instead of writing an old value back.
constexpr std::uint32_t kAbsentBit = 0x80000000u;
constexpr std::int32_t kFillChangedMarker = 3007;

// The order must match ReadRect. Four floats take 16 bytes, which is the distance Redo skips to
// pass an old rectangle.
void WriteRect(CPUndoCommandData& r, const CPRectF& b) {
  r.WriteFloat(b.left);
  r.WriteFloat(b.top);
  r.WriteFloat(b.right);
  r.WriteFloat(b.bottom);
}

std::optional<CPRectF> ReadRect(CPUndoCommandData& r) {
  // Declarators of one statement are initialised from left to right, so the four reads follow the
  // order of the record.
  const auto l = r.ReadFloat(), t = r.ReadFloat(), rt = r.ReadFloat(), b = r.ReadFloat();
  // A record that ends early gives no rectangle at all, so callers do not apply half of one.
  if (!l || !t || !rt || !b) return std::nullopt;
  return CPRectF(*l, *t, *rt, *b);
}

// Stores the address as a plain integer, which keeps nothing alive; WriteAttachHalf adds the
// references the record needs. The value must be read back with the same pointer type, because the
// integer cast makes no adjustment between base classes.
template <typename P>
void WritePointer(CPUndoCommandData& r, P* p) {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  r.Write(&v, sizeof v);
}

template <typename P>
P* ReadPointer(CPUndoCommandData& r) {
  std::uintptr_t v = 0;
  // A short read gives null, so FreeData finds nothing to release for that field of a truncated
  // record.
  if (r.Read(&v, sizeof v) != sizeof v) return nullptr;
  return reinterpret_cast<P*>(v);
}

/// One half of an attach record as read back.
struct AttachHalf {
  // The record owns one reference to content and one to parent, which FreeData gives back. Tracker
  // and sink are stored without a reference of their own.
  CPBaseObject* content = nullptr;
  IPTrackObject* tracker = nullptr;
  IPCOSObject* sink = nullptr;
  IAttributeSet* parent = nullptr;
  std::int32_t shapeType = -1;
};

AttachHalf ReadAttachHalf(CPUndoCommandData& r) {
  AttachHalf h;
  // The field order mirrors WriteAttachHalf. A change in one of the two has to be made in the
  // other as well, or pointers are read as the wrong type.
  h.content = ReadPointer<CPBaseObject>(r);
  h.tracker = ReadPointer<IPTrackObject>(r);
  h.sink = ReadPointer<IPCOSObject>(r);
  h.parent = ReadPointer<IAttributeSet>(r);
  h.shapeType = r.ReadInt32().value_or(-1);
  return h;
}

}  // namespace

// EnsureText asks for the class only when an object has no body yet, so a later change leaves
// existing bodies as they are.
void SetTextBodyClass(TextBodyClass cls) { g_textBodyClass = cls; }
TextBodyClass GetTextBodyClass() { return g_textBodyClass; }

CPSlideObject::CPSlideObject() = default;

CPSlideObject::~CPSlideObject() {
  // OnFinalRelease leaves text_ null, so this block has work only when the object is destroyed
  // with a body still set.
  if (text_) {
    text_->SetSite(nullptr);  // undo records may keep the body: it must not name this object's site
    text_->Release();
  }
}

void CPSlideObject::OnFinalRelease() {
  // The drawing loses the sink first, so that it cannot call back into an object that is being
  // taken apart. The plain pointers are cleared next, before the references that keep their
  // targets alive are dropped.
  if (drawing_ && sinkRegistered_) drawing_->SetSink(nullptr);
  sinkRegistered_ = false;
  current_ = nullptr;
  contentSink_ = nullptr;
  contentTracker_ = nullptr;
  textContent_.reset();
  own_.reset();
  placeholder_.reset();
  restored_.reset();
  // The member is emptied before the release, so code that runs during it finds no body here and
  // cannot release it a second time.
  if (IPTextBody* t = std::exchange(text_, nullptr)) {
    t->SetSite(nullptr);
    t->Release();
  }
  recolor_.clear();
}

const framework::MessageMap* CPSlideObject::GetMessageMap() const {
  // Built on the first call and then shared by all objects, so the table cannot depend on the
  // state of one of them. The handlers test the request pointer themselves.
  static const framework::MessageMap map(
      CPObject::GetMessageMap(),
      {
          framework::Notify<&CPSlideObject::OnSetTextProperty>(kFormatControl, kSetTextProperty),
          framework::Notify<&CPSlideObject::OnGetTextProperty>(kFormatControl, kGetTextProperty),
          framework::Notify<&CPSlideObject::OnSetCharFormat>(kFormatControl, request_ids::kSetCharFormat),
          framework::Notify<&CPSlideObject::OnGetCharFormat>(kFormatControl, request_ids::kGetCharFormat),
          framework::Notify<&CPSlideObject::OnSetParaFormat>(kFormatControl, request_ids::kSetParaFormat),
          framework::Notify<&CPSlideObject::OnGetParaFormat>(kFormatControl, request_ids::kGetParaFormat),
          framework::Notify<&CPSlideObject::OnChangeCase>(kFormatControl, request_ids::kChangeCase),
          framework::Notify<&CPSlideObject::OnGrowFont>(kFormatControl, request_ids::kGrowFont),
      });
  return &map;
}

bool CPSlideObject::OnCmdMsg(framework::CmdMsg& msg) {
  // The current content sees a command first and can shadow entries of the map above. Only what it
  // declines reaches this object's own handlers.
  if (current_ && current_->OnCmdMsg(msg)) return true;
  return framework::CCmdTarget::OnCmdMsg(msg);
}

CPDoc* CPSlideObject::GetDocument() const { return site_ ? site_->GetDocument() : nullptr; }

void CPSlideObject::Notify(std::uint32_t h, std::uintptr_t parameter) const {
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(h, parameter);
}

CPUndoCommandData* CPSlideObject::OpenRecord(std::uint32_t code) { return OpenEditRecord(this, code); }

// The slide is asked first; an object without one writes straight to the document. A null answer
// means that the edit is not recorded: callers still make the change. A caller that gets a record
// has to commit it.
CPUndoCommandData* CPSlideObject::OpenEditRecord(IPUndoCommandProvider* provider, std::uint32_t code) {
  if (CPSlide* slide = GetSlide()) return slide->OpenEditRecord(provider, code);
  CPDoc* doc = GetDocument();
  return doc ? doc->AddUndoData(provider, nullptr, code, 1) : nullptr;
}

CPDoc* CPSlideObject::XTextSite::GetDocument() {
  // The text body records its edits through its owner's document: none for a slide out of the
  // document, whose edits are not recorded.
  CPSlide* slide = o_->GetSlide();
  // An object that has no slide at all still answers the document of its site; only a removed
  // slide cuts the body off.
  return slide && slide->IsRemoved() ? nullptr : o_->GetDocument();
}

// The sink is not registered here. That happens in SetContentFaces, once a sink face arrives while
// a drawing is set, so the drawing has to be in place by then.
void CPSlideObject::SetClientDrawing(IDrawing* drawing) { drawing_ = Retain(drawing); }

// These three setters only take references and do not switch current_. Replacing the content that
// current_ names needs a SetContentFaces call afterwards, because current_ itself would still
// point at the old one.
void CPSlideObject::SetOwnContent(CPBaseObject* c) { own_ = CPRef<CPBaseObject>(c); }
void CPSlideObject::SetPlaceholderContent(CPBaseObject* c) { placeholder_ = CPRef<CPBaseObject>(c); }
void CPSlideObject::SetTextContent(CPBaseObject* c) { textContent_ = CPRef<CPBaseObject>(c); }
void CPSlideObject::SetTextBody(IPTextBody* text) {
  if (text) {
    // The new reference is taken before the old one is dropped. If the same body is set again, a
    // count of 1 goes to 2 and back to 1 instead of reaching 0.
    text->AddRef();
    text->SetSite(&xTextSite_);  // a copied body still names the source object's site
  }
  if (IPTextBody* old = std::exchange(text_, text)) old->Release();
}

// The three pointers are borrowed and belong to one content, so they change together; otherwise
// tracking or drawing events could go to a content that is no longer current.
void CPSlideObject::SetContentFaces(CPBaseObject* current, IPTrackObject* tracker, IPCOSObject* sink) {
  current_ = current;
  contentTracker_ = tracker;
  contentSink_ = sink;
  // A content that none of the members holds (brought back by undo) is kept alive here.
  if (current_ && current_ != own_.get() && current_ != placeholder_.get() && current_ != textContent_.get())
    restored_ = CPRef<CPBaseObject>(current_);
  else
    restored_.reset();
  // The drawing gets the sink once and keeps it when the content changes, since xCOSink_ looks up
  // contentSink_ at the time of a call. The flag also tells OnFinalRelease whether there is a sink
  // to take back.
  if (sink && drawing_ && !sinkRegistered_) {
    drawing_->SetSink(&xCOSink_);
    sinkRegistered_ = true;
  }
}

// ---- model operations ------------------------------------------------------------------------------

bool CPSlideObject::IsValid() const { return drawing_ && site_ && current_; }

// An attach record consists of two such halves, the state before and the state after. Undo applies
// the first, Redo the second.
void CPSlideObject::WriteAttachHalf(CPUndoCommandData& r) {
  WritePointer(r, current_);
  WritePointer(r, contentTracker_);
  WritePointer(r, contentSink_);
  IAttributeSet* parent = nullptr;  // the reference GetParent adds is the record's
  if (attributes_) attributes_->GetParent(&parent);
  WritePointer(r, parent);
  r.WriteInt32(GetClientValue());
  // Taken for each half: a content that stands in both is counted twice, and FreeData releases it
  // twice.
  if (current_) current_->ExternalAddRef();
}

void CPSlideObject::ApplyAttachHalf(CPUndoCommandData& r) {
  // The record keeps its references when a half is applied, so it can be undone and redone
  // repeatedly. Only FreeData gives them back.
  const AttachHalf h = ReadAttachHalf(r);
  RefreshAttributes();
  if (attributes_) attributes_->SetParent(h.parent);
  if (drawing_) drawing_->SetShapeType(h.shapeType);
  SetContentFaces(h.content, h.tracker, h.sink);
}

// A null content, tracker, sink or parent and a shape type of -1 mean that the present one stays.
// PrepareTextEntry, for example, passes its text content three times, no attribute sets and -1, so
// only the faces change.
bool CPSlideObject::AttachClientObject(CPBaseObject* content, CPBaseObject* tracker, CPBaseObject* sink,
                                       IAttributeSet* attributes, IAttributeSet* parent, std::int32_t shapeType) {
  RefreshAttributes();
  CPUndoCommandData* record = OpenRecord(object_undo::kAttach);
  if (record) {
    // The old half has to be written before the code below alters attributes, shape type, parent
    // or faces, or undo would restore the new state.
    WriteAttachHalf(*record);
    if (attributes) {
      IAttributeSetEnum* ids = nullptr;
      attributes->GetIds(com::IidOf<IAttributeSetEnum>(), reinterpret_cast<void**>(&ids));
      attributes->AddRef();  // ApplyAttributes releases the reference it is given
      ApplyAttributes(0, attributes, ids);
      if (ids) ids->Release();
    }
  }
  if (shapeType != -1 && drawing_) drawing_->SetShapeType(shapeType);
  if (parent && attributes_) attributes_->SetParent(parent);
  CPBaseObject* newCurrent = content ? content : current_;
  IPTrackObject* newTracker = tracker ? static_cast<IPTrackObject*>(tracker) : contentTracker_;
  IPCOSObject* newSink = sink ? static_cast<IPCOSObject*>(sink) : contentSink_;
  SetContentFaces(newCurrent, newTracker, newSink);
  if (record) {
    // Written after the faces and the parent are switched, because WriteAttachHalf reads them from
    // the object and not from the arguments.
    WriteAttachHalf(*record);
    record->Commit();
  } else if (attributes) {
    // Without a record the attributes are copied here. With one, ApplyAttributes has already
    // copied them and recorded their single values.
    RefreshAttributes();
    if (attributes_) attributes_->CopyFrom(attributes, 0);
  }
  return true;
}

bool CPSlideObject::EnsureText() {
  if (!text_) {
    // The reference the creator returns becomes the object's own, which is why no AddRef follows.
    if (TextBodyClass cls = GetTextBodyClass()) text_ = cls();
  }
  if (text_) {
    // This also runs for a body that already exists, so one that was set before the placeholder
    // type or area became known is brought up to date.
    text_->SetPlaceholderType(placeholderType_, placeholderArea_);
    text_->SetSite(&xTextSite_);
  }
  return text_ != nullptr;
}

IDrawing* CPSlideObject::GetClientObject() const {
  // The caller receives a reference of its own and has to release it.
  if (drawing_) drawing_->AddRef();
  return drawing_.get();
}

std::int32_t CPSlideObject::GetClientId() {
  // The id is kept in clientId_, so an object without a drawing still answers the last id it read.
  if (drawing_) drawing_->GetId(&clientId_);
  return clientId_;
}

CPSlide* CPSlideObject::GetSlide() const { return site_ ? site_->GetSlide() : nullptr; }

std::int32_t CPSlideObject::GetZOrder() const {
  std::int32_t z = -1;
  // -1 stands for a missing drawing as well as for a failed query.
  if (drawing_ && drawing_->GetZIndex(&z) != S_OK) z = -1;
  return z;
}

void CPSlideObject::ChangeZOrder(std::int32_t code) {
  if (drawing_) drawing_->ChangeZOrder(code);
}

void CPSlideObject::SetPlaceholderArea(std::int32_t area) {
  // The area is remembered even without a text body; EnsureText hands it to a body made later.
  placeholderArea_ = area;
  if (text_) text_->SetPlaceholderType(placeholderType_, area);
}

bool CPSlideObject::IsPlaceholder() const { return current_ && current_ == placeholder_.get(); }

void CPSlideObject::CopyPropertiesFrom(CPSlideObject* source) {
  if (!source) return;
  // No attribute values are copied. The source's id becomes the master link, and the source's
  // attribute set becomes the parent of this object's set. GetProperties adds a reference to each
  // set, and the two ComRefs release them.
  masterLinkId_ = source->GetClientId();
  ComRef<IAttributeSet> mine(GetProperties());
  ComRef<IAttributeSet> theirs(source->GetProperties());
  if (mine) mine->SetParent(theirs.get());
}

CPSlideObject* CPSlideObject::GetMasterObject() const {
  // The ids of a master's objects carry bit 31 (they read as negative): only -1 means no link.
  if (masterLinkId_ == -1) return nullptr;
  // The link is an id and not a pointer, so it is looked up on the master of the object's present
  // slide at each call.
  CPSlide* slide = GetSlide();
  CPSlide* master = slide ? slide->GetMaster() : nullptr;
  return master ? master->GetObjectById(masterLinkId_) : nullptr;
}

bool CPSlideObject::IsDrawnShape() const { return current_ && current_->IsDrawnShape(); }

bool CPSlideObject::IsGroup() const {
  // Starts at 0, so an object without a drawing counts as a group.
  BOOL shape = 0;
  if (drawing_) drawing_->IsShape(&shape);
  return shape == 0;
}

bool CPSlideObject::CanRotate() const { return current_ && current_->CanRotate(); }
bool CPSlideObject::IsLineOrTextKind() const { return current_ && current_->IsLineOrTextKind(); }
bool CPSlideObject::HasAdjustHandles() const { return current_ && current_->HasAdjustHandles(); }

std::int32_t CPSlideObject::SetTextEditor(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) {
  // The object is selected and the host stored before the content is activated, so the content
  // finds both in place. Without a content the answer is 2.
  Select(flags);
  editor_ = host;
  return current_ ? current_->Activate(host, message, flags) : 2;
}

std::int32_t CPSlideObject::SetTextEditor(IPObjectActivationHost* host, const CPEditMessage& message,
                                          std::uint32_t flags) {
  // A typed character needs an open editor. The object is therefore activated with kNone first,
  // and the character follows only when activation answered 1 and the host's editor has a window.
  if (message.message != edit_message::kChar) return SetTextEditor(host, message.message, flags);
  // Activation runs code of the content and the host; this reference keeps the object alive until
  // the call is done.
  CPRef<CPSlideObject> keep(this);
  const std::int32_t result = SetTextEditor(host, edit_message::kNone, flags);
  CPTextEdit* edit = host ? host->GetTextEditor() : nullptr;
  if (result == 1 && edit && edit->HasWindow()) edit->SendCharMessage(message.wParam, message.lParam);
  return result;
}

void CPSlideObject::Deactivate() {
  if (current_) current_->Deactivate();
  editor_ = nullptr;
}

void CPSlideObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (current_) current_->AddContextMenuItems(menu, several);
}

void CPSlideObject::Select(std::uint32_t flags) {
  CPDoc* doc = GetDocument();
  if (CPSelection* sel = doc ? doc->GetSelection() : nullptr) sel->SelectObject(this, flags);
}

void CPSlideObject::SetPropertyUndoable(std::int32_t id, std::int32_t value) {
  RefreshAttributes();
  if (!attributes_) return;
  if (CPUndoCommandData* r = OpenRecord(object_undo::kProperties)) {
    std::int32_t before = 0;
    const bool present = attributes_->Lookup(id, 0, &before) == S_OK;
    // Example: setting id 135 to 2 where no value was found writes 0x80000087, 0, 2 and the end
    // mark. With a former value of 1 it writes 0x00000087, 1, 2 and the end mark.
    r->WriteUInt32(static_cast<std::uint32_t>(id) | (present ? 0 : kAbsentBit));
    r->WriteInt32(present ? before : 0);
    r->WriteInt32(value);
    r->WriteUInt32(kEndMark);
    r->Commit();
  }
  // The change follows the record, because the old value can no longer be looked up afterwards.
  attributes_->SetValue(id, value);
}

void CPSlideObject::ApplyAttributes(std::int32_t reserved, IAttributeSet* a, IAttributeSetEnum* ids) {
  ComRef<IAttributeSet> given(a);  // released in every case
  // The id list is required: without it nothing is applied, although the reference to the set has
  // been taken over and is released.
  if (reserved != 0 || !a || !ids) return;
  RefreshAttributes();
  if (!attributes_) return;
  if (CPUndoCommandData* r = OpenRecord(object_undo::kProperties)) {
    ids->Reset();
    std::int32_t id = 0;
    while (ids->Next(1, &id, nullptr) == S_OK) {
      std::int32_t before = 0, after = 0;
      // The old values are looked up while they still stand; CopyFrom at the end overwrites them.
      const bool present = attributes_->Lookup(id, 0, &before) == S_OK;
      a->Lookup(id, 0, &after);
      r->WriteUInt32(static_cast<std::uint32_t>(id) | (present ? 0 : kAbsentBit));
      r->WriteInt32(present ? before : 0);
      r->WriteInt32(after);
    }
    r->WriteUInt32(kEndMark);
    r->Commit();
  }
  // The recording loop has run the enumerator to its end. Without this reset the search below
  // would see no id at all.
  ids->Reset();
  std::int32_t id = 0;
  while (ids->Next(1, &id, nullptr) == S_OK) {
    // One id from 384 to 412, or id 443, is enough to set the marker, hence the break. Id 400 sets
    // it, id 413 does not.
    if ((id >= 384 && id <= 412) || id == 443) {
      attributes_->SetValue(kFillChangedMarker, 1);
      break;
    }
  }
  attributes_->CopyFrom(a, 0);
}

IPTrackObject* CPSlideObject::GetTracker(IPTrackHost* host, std::int32_t purpose) {
  // Host and purpose of the latest call replace the earlier ones. The returned face is a member of
  // this object: it is not released by the caller and must not be used after the object is gone.
  trackHost_ = host;
  trackPurpose_ = purpose;
  return &xTrackObject_;
}

// From here to SelectTextRange the content decides how a change is carried out, and without one
// nothing happens. SetClientRotation and SetBounds further down write to the drawing directly
// instead.
void CPSlideObject::FitToSlide() {
  if (current_) current_->FitToSlide();
}
void CPSlideObject::MoveBy(std::int32_t distance, bool horizontal) {
  if (current_) current_->MoveBy(distance, horizontal);
}
void CPSlideObject::SetRotation(float angle) {
  if (current_) current_->SetRotation(angle);
}
void CPSlideObject::Flip(bool horizontal) {
  if (current_) current_->Flip(horizontal);
}
void CPSlideObject::MoveTo(const CPPointF& point) {
  if (current_) current_->MoveTo(point);
}
void CPSlideObject::SetWidth(float width, bool keepMinSide) {
  if (current_) current_->SetWidth(width, keepMinSide);
}
void CPSlideObject::SetHeight(float height, bool keepMinSide) {
  if (current_) current_->SetHeight(height, keepMinSide);
}
void CPSlideObject::CommitTextEdit() {
  if (current_) current_->CommitTextEdit();
}
void CPSlideObject::SelectTextRange(std::int32_t first, std::int32_t last) {
  if (current_) current_->SelectTextRange(first, last);
}

void CPSlideObject::PrepareTextEntry() {
  if (!textContent_) {
    // Adopt takes over the reference that comes with the new object, without adding a second one.
    auto content = CPRef<CPBaseObject>::Adopt(new CPTextObject);
    content->SetOwner(this);
    // A content that fails to initialise is dropped and textContent_ stays null, so the next call
    // tries again.
    if (!content->Init()) return;
    textContent_ = std::move(content);
  }
  EnsureText();
  CPBaseObject* t = textContent_.get();
  AttachClientObject(t, t, t, nullptr, nullptr, -1);
}

std::int32_t CPSlideObject::ActivatePlaceholder(std::int32_t a, std::int32_t b) {
  return site_ && site_->ActivatePlaceholder(this, a, b) ? 1 : 2;
}

void CPSlideObject::Delete(std::uint32_t) {
  CPRef<CPSlideObject> self(this);  // the slide's map may hold the last reference
  // An object that is no longer on its slide is not removed again, and nothing is recorded.
  if (CPSlide* slide = GetSlide(); slide && slide->GetObjectById(GetClientId()) != this) return;
  // The content ends its activity while the object is still on the slide.
  if (current_) current_->Deactivate();
  // The removal comes before the record because it yields the position to store. Undo passes that
  // number to AddObject to put the object back.
  const std::int32_t position = site_ ? site_->RemoveObject(this) : -1;
  if (CPUndoCommandData* r = OpenRecord(object_undo::kDelete)) {
    r->WriteInt32(position);
    r->Commit();
  }
}

CPCntrItem* CPSlideObject::GetOleItem() const { return current_ ? current_->GetOleItem() : nullptr; }

bool CPSlideObject::IsTextArt() const { return dynamic_cast<CPTextArtObject*>(current_) != nullptr; }

bool CPSlideObject::ReleaseText() {
  if (IPTextBody* t = std::exchange(text_, nullptr)) t->Release();
  return true;
}

void CPSlideObject::RefreshAttributes() {
  // The cached set is dropped first, so after a failure or without a drawing attributes_ is null
  // and not a stale set. Callers have to test it after this call.
  attributes_.Release();
  if (drawing_ && drawing_->GetAttributes(attributes_.Receive()) != S_OK) attributes_.Release();
}

IAttributeSet* CPSlideObject::GetProperties() const {
  // Leaves the cached attributes_ alone. The set comes with a reference that the caller has to
  // release.
  IAttributeSet* out = nullptr;
  if (!drawing_ || drawing_->GetAttributes(&out) != S_OK) return nullptr;
  return out;
}

std::int32_t CPSlideObject::GetTextAnchor() {
  RefreshAttributes();
  std::int32_t v = 0;
  if (!attributes_ || attributes_->Lookup(135, 1, &v) != S_OK) return 0;
  // Ten stored values fold into three answers: 3, 6 and 8 count as 0, while 5, 7 and 9 count as 2.
  // What remains, such as 1 or 4, counts as 1. A failed lookup was answered with 0 above.
  switch (v) {
    case 0: case 3: case 6: case 8: return 0;
    case 2: case 5: case 7: case 9: return 2;
    default: return 1;
  }
}

void CPSlideObject::SetTextAnchor(std::int32_t anchor) {
  // Expects the folded values 0, 1 and 2 that GetTextAnchor answers, not the stored ones: a 5
  // passed in here would be written as 1.
  SetPropertyUndoable(135, anchor == 0 || anchor == 2 ? anchor : 1);
}

bool CPSlideObject::SetRecolorInfo(const void* data, std::uint32_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The bytes are copied, so the caller keeps its buffer. Null data empties the store whatever the
  // size says, and ApplyPictureRecolor then answers false.
  recolor_.assign(p, p + (p ? size : 0));
  return true;
}

void CPSlideObject::OnSetTextProperty(CPTextPropertyRequest* request, std::int32_t* result) {
  // An anchor that is already in effect makes no undo record and no notification, and the result
  // stays as the sender set it.
  if (!request || request->anchor == GetTextAnchor()) return;
  SetTextAnchor(request->anchor);
  // Sent after the change, so observers that read the object see the new anchor.
  Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
  *result = 1;
}

void CPSlideObject::OnGetTextProperty(CPTextPropertyRequest* request, std::int32_t* result) {
  if (!text_ || !request) {
    *result = 0;
    return;
  }
  *result = 1;
  request->anchor = GetTextAnchor();
}

// ---- text format requests ---------------------------------------------------------------------------

namespace {
constexpr std::uint32_t kColorMask = 0x40000000;  // CFM_COLOR
constexpr std::int32_t kSchemeText = 1, kSchemeTitleText = 3;

bool IsTitleKind(std::int32_t kind) { return kind == CPText::kKindTitle || kind == CPText::kKindCenterTitle; }

/// The marker record of a format edit: it names the object in the command; the text body records
/// the edit itself.
struct FormatMarker {
  // Null when nothing is recorded. The commit in the destructor also covers the early returns of
  // the methods that hold a marker.
  CPUndoCommandData* record;
  ~FormatMarker() {
    if (record) record->Commit();
  }
};
}  // namespace

bool CPSlideObject::BodySchemeTextColor(std::uint32_t& out) const {
  // The cast gives null for a missing body as well as for one of another class, and both end in
  // false.
  auto* body = dynamic_cast<CPText*>(text_);
  CPSlide* slide = GetSlide();
  if (!body || !slide) return false;
  return slide->GetSchemeColor(IsTitleKind(body->GetTextKind()) ? kSchemeTitleText : kSchemeText, out);
}

bool CPSlideObject::ApplyCharFormat(const CHARFORMAT2W& format) {
  if (!text_) return false;
  CPRich_Ctrl_Helper bridge(nullptr);
  bridge.Attach(this);
  const std::int32_t type = GetPlaceholderType();
  // For types 1 and 2 the format goes to two places: into level 0 of a slide text style, style 0
  // for type 1 and style 1 for type 2, and into the body's text.
  if (type == 1 || type == 2) {
    bool ok = false;
    {
      // The inner block ends the marker's life, so its record is committed before the style change
      // is posted below.
      FormatMarker marker{OpenRecord(object_undo::kMasterTextFormat)};
      // Only a CPText has this flag. It is cleared before the text changes, so the body's RTF does
      // not count as valid any more.
      if (auto* body = dynamic_cast<CPText*>(text_)) body->ClearFlags(CPText::kRtfValid);
      CPSlide* slide = GetSlide();
      // The marker still commits on this way out, but neither the style nor the text has been
      // touched.
      if (!slide) return false;
      if (CPTextStyle* style = slide->GetTextStyle(type == 2 ? 1 : 0)) {
        CPCharAttr attr;
        bridge.CharFormatToCharAttr(format, attr);
        style->MergeLevelCharAttr(0, attr);
      }
      ok = bridge.ApplyCharFormatToText(format);
    }
    PostMasterTextStyleChange();
    return ok;
  }
  FormatMarker marker{OpenRecord(object_undo::kTextFormatMarker)};
  return bridge.ApplyCharFormatToText(format);
}

void CPSlideObject::OnSetCharFormat(CPCharFormatRequest* request, std::int32_t* result) {
  if (!text_ || !request) {
    *result = 0;
    return;
  }
  FormatMarker marker{OpenRecord(object_undo::kTextFormatMarker)};
  // An empty mask asks for the removal of the character runs and not for a format change without
  // effect.
  if (request->format.dwMask == 0) {
    if (auto* body = dynamic_cast<CPText*>(text_)) body->ClearCharRuns();
    *result = 1;
    Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
    return;
  }
  // The colour is changed in a copy, so the sender gets its request back as it was.
  CHARFORMAT2W format = request->format;
  if (request->schemeColor) {
    std::uint32_t colour = 0;
    // Without a slide there is no scheme to ask, so the colour bit is dropped and the rest still
    // applies: a mask of 0x40000001 becomes 0x00000001. If a slide is there but gives no scheme
    // colour, the colour in the request is used.
    if (!GetSlide())
      format.dwMask &= ~kColorMask;
    else if (BodySchemeTextColor(colour))
      format.crTextColor = colour;
  }
  if (ApplyCharFormat(format)) {
    *result = 1;
    Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
  } else {
    *result = 0;
  }
}

void CPSlideObject::OnGetCharFormat(CPCharFormatRequest* request, std::int32_t* result) {
  if (!text_ || !request) {
    *result = 0;
    return;
  }
  CPRich_Ctrl_Helper bridge(nullptr);
  bridge.Attach(this);
  *result = bridge.GetTextCharFormat(request->format) ? 1 : 0;
  std::uint32_t colour = 0;
  // The flag is raised when the text's colour equals the body's scheme colour. Otherwise it keeps
  // the value the sender passed in, so a sender that wants to test it has to clear it first.
  if (BodySchemeTextColor(colour) && colour == request->format.crTextColor) request->schemeColor = 1;
}

void CPSlideObject::OnSetParaFormat(CPParaFormatRequest* request, std::int32_t* result) {
  auto* body = dynamic_cast<CPText*>(text_);
  if (!body || !request) {
    *result = 0;
    return;
  }
  CPRich_Ctrl_Helper bridge(nullptr);
  bridge.Attach(this);
  bool ok = false;
  {
    // The block commits the marker before the result is looked at, so a failed change closes its
    // record too.
    FormatMarker marker{OpenRecord(object_undo::kTextFormatMarker)};
    ok = bridge.ApplyParaFormatToText(request->format);
  }
  if (!ok) {
    *result = 0;
    return;
  }
  // Reached only after a successful change; a failed one has returned above with the flag
  // untouched.
  body->ClearFlags(CPText::kRtfValid);
  Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
  *result = 1;
}

void CPSlideObject::OnGetParaFormat(CPParaFormatRequest* request, std::int32_t* result) {
  auto* body = dynamic_cast<CPText*>(text_);
  if (!body || !request) {
    *result = 0;
    return;
  }
  constexpr std::uint32_t kAlignmentBit = 0x40, kBulletBit = 0x02;
  PARAFORMAT2& pf = request->format;
  // 188 is the size in bytes of the PARAFORMAT2 structure.
  pf.cbSize = 188;
  // Only alignment and numbering are answered, and the mask tells the sender so.
  pf.dwMask = 0x28;  // PFM_ALIGNMENT | PFM_NUMBERING
  int alignment = 0;
  bool bullet = false;
  const CPParaRunList& runs = body->ParaRuns();
  // A body without paragraph runs keeps the defaults and is reported as left-aligned without
  // bullets.
  if (!runs.empty()) {
    const CPParaAttr& first = runs[0].attr;
    // The first run sets the reference, -1 if it has no alignment of its own. Later runs count
    // only if they set one: 0, unset, 0 stays 0 and gives PFA_LEFT, while 0, 2 ends as -2 and
    // gives wAlignment 0.
    alignment = (first.mask & kAlignmentBit) ? first.alignment : -1;
    bullet = (first.mask & kBulletBit) && (first.bulletFlags & 1);
    bool mixed = false;
    for (std::size_t i = 1; i < runs.size(); ++i) {
      const CPParaAttr& a = runs[i].attr;
      if ((a.mask & kAlignmentBit) && a.alignment != alignment) mixed = true;
      // Bullets need agreement of all runs: a single run that sets no bullet, or switches it off,
      // clears the answer for the whole text.
      if (!((a.mask & kBulletBit) && (a.bulletFlags & 1))) bullet = false;
    }
    if (mixed) alignment = -2;
  }
  switch (alignment) {
    case 0: pf.wAlignment = 1; break;  // PFA_LEFT
    case 1: pf.wAlignment = 3; break;  // PFA_CENTER
    case 2: pf.wAlignment = 2; break;  // PFA_RIGHT
    case 3: pf.wAlignment = 4; break;  // PFA_JUSTIFY
    default: pf.wAlignment = 0; break;
  }
  pf.wNumbering = bullet ? 1 : 0;
  *result = 1;
}

void CPSlideObject::OnChangeCase(std::int32_t* command, std::int32_t* result) {
  auto* body = dynamic_cast<CPText*>(text_);
  if (!body || !command) {
    *result = 0;
    return;
  }
  {
    FormatMarker marker{OpenRecord(object_undo::kTextFormatMarker)};
    switch (*command) {
      case 42101: text_ops::ToSentenceCase(*body, 0, -1); break;
      case 42102: text_ops::ToLowerCase(*body, 0, -1); break;
      case 42103: text_ops::ToUpperCase(*body, 0, -1); break;
      case 42104: text_ops::CapitalizeWords(*body, 0, -1); break;
      case 42105: text_ops::ToggleCase(*body, 0, -1); break;
      // An unknown command changes no text, but observers are still told and the result is still
      // 1.
      default: break;
    }
    Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
  }
  *result = 1;
}

void CPSlideObject::OnGrowFont(std::int32_t* grow, std::int32_t* result) {
  auto* body = dynamic_cast<CPText*>(text_);
  if (!body || !grow) {
    *result = 0;
    return;
  }
  {
    FormatMarker marker{OpenRecord(object_undo::kTextFormatMarker)};
    CPRich_Ctrl_Helper bridge(nullptr);
    bridge.Attach(this);
    CPCharAttr inherited;
    bridge.GetInheritedCharAttr(0, inherited);
    // The value is a yes or no and not an amount: anything but 0 grows the text, 0 shrinks it.
    // Both work on the range from 0 to the body's length.
    if (*grow != 0)
      text_ops::GrowFontSize(*body, 0, body->GetLength(), inherited.size);
    else
      text_ops::ShrinkFontSize(*body, 0, body->GetLength(), inherited.size);
    Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(own_.get()));
  }
  *result = 1;
}

// ---- geometry ---------------------------------------------------------------------------------------

void CPSlideObject::GetBounds(CPRectF& out) const {
  // Without a drawing the caller's rectangle keeps the values it came with.
  if (drawing_) drawing_->GetBounds(&out.left, &out.top, &out.right, &out.bottom);
}

void CPSlideObject::SetBounds(const CPRectF& r) {
  if (drawing_) drawing_->SetBounds(r.left, r.top, r.right, r.bottom);
}

float CPSlideObject::GetRotation() const {
  float a = 0.0f;
  if (drawing_) drawing_->GetRotation(&a);
  return a;
}

void CPSlideObject::SetClientRotation(float angle) {
  if (drawing_) drawing_->SetRotation(angle);
}

void CPSlideObject::GetBoundsAndRotation(CPRectF& bounds, float& angle) const {
  GetBounds(bounds);
  angle = GetRotation();
}

void CPSlideObject::SetBoundsAndRotation(const CPRectF& bounds, float angle) {
  SetBounds(bounds);
  SetClientRotation(angle);
}

std::int32_t CPSlideObject::GetClientValue() const {
  std::int32_t t = 0;
  if (drawing_) drawing_->GetShapeType(&t);
  return t;
}

void CPSlideObject::SetClientValue(std::int32_t shapeType) {
  if (drawing_) drawing_->SetShapeType(shapeType);
}

namespace {
// Finds one handle by its zero-based index. A missing drawing or list, an index out of range or a
// failed fetch gives an empty reference and kind -1, so callers can test either.
ComRef<IDrawingHandle> HandleAt(IDrawing* d, std::int32_t index, std::int32_t& kind) {
  kind = -1;
  ComRef<IDrawingHandles> list;
  if (!d || d->GetHandles(list.Receive()) != S_OK || !list) return {};
  std::int32_t count = 0;
  if (list->GetCount(&count) != S_OK || index < 0 || index >= count) return {};
  ComRef<IDrawingHandle> h;
  // The index travels as a 16-bit variant, so the cast keeps it intact only up to 32767.
  if (list->Item(com::Variant::I2(static_cast<std::int16_t>(index)), h.Receive()) != S_OK || !h) return {};
  // A handle whose kind cannot be read is still returned, but its kind of -1 keeps the callers
  // that ask for kind 1 away from it.
  if (h->GetKind(&kind) != S_OK) kind = -1;
  return h;
}
}  // namespace

std::int32_t CPSlideObject::GetAdjustHandleCount() const {
  ComRef<IDrawingHandles> list;
  std::int32_t count = 0;
  if (!drawing_ || drawing_->GetHandles(list.Receive()) != S_OK || !list) return 0;
  if (list->GetCount(&count) != S_OK) return 0;
  return count;
}

std::int32_t CPSlideObject::GetAdjustHandleKind(std::int32_t index) const {
  std::int32_t kind = -1;
  HandleAt(drawing_.get(), index, kind);
  return kind;
}

void CPSlideObject::GetAdjustHandlePos(CPPointF& out, std::int32_t index) const {
  out = {};
  std::int32_t kind = -1;
  auto h = HandleAt(drawing_.get(), index, kind);
  // Only handles of kind 1 have their position read; the others answer (0, 0).
  if (!h || kind != 1) return;
  if (h->GetPosition(&out.x, &out.y) != S_OK) out = {};
}

void CPSlideObject::SetAdjustHandlePos(std::int32_t index, float x, float y) {
  std::int32_t kind = -1;
  auto h = HandleAt(drawing_.get(), index, kind);
  if (h && kind == 1) h->Move(x, y);
}

void CPSlideObject::SaveGeometry(CPGeometrySnapshot& s) const {
  GetBoundsAndRotation(s.bounds, s.angle);
  s.handleCount = GetAdjustHandleCount();
  // One point for each handle, also for those without a readable position, so that index i means
  // the same handle when the snapshot is restored.
  s.handles.assign(static_cast<std::size_t>(s.handleCount), CPPointF{});
  // A handle that is not of kind 1 is saved as (0, 0). RestoreGeometry does not move it there,
  // because SetAdjustHandlePos skips such kinds.
  for (std::int32_t i = 0; i < s.handleCount; ++i) GetAdjustHandlePos(s.handles[static_cast<std::size_t>(i)], i);
  s.hasBounds = true;
  s.hasAdjustValues = true;
}

void CPSlideObject::RestoreGeometry(const CPGeometrySnapshot& s) {
  if (s.hasBounds) SetBoundsAndRotation(s.bounds, s.angle);
  if (s.hasAdjustValues && s.handleCount > 0) {
    // Both limits are tested, so a snapshot whose count is larger than its list of points is not
    // read past the end.
    for (std::int32_t i = 0; i < s.handleCount && static_cast<std::size_t>(i) < s.handles.size(); ++i) {
      const CPPointF& p = s.handles[static_cast<std::size_t>(i)];
      SetAdjustHandlePos(i, p.x, p.y);
    }
  }
}

void CPSlideObject::GetTransform(CPMatrix& m) const {
  CPRectF b;
  float a = 0;
  GetBoundsAndRotation(b, a);
  // The turn goes about the centre: move it to the origin, rotate, move it back. Bounds of 10, 20,
  // 30, 60 have the centre (20, 40), which maps to itself at every angle. The three steps must
  // keep this order.
  const float cx = 0.5f * (b.left + b.right);
  const float cy = 0.5f * (b.top + b.bottom);
  m.SetTranslate(-cx, -cy);
  // The drawing library turns objects clockwise on the y-down slide; undoing that turn is a
  // counter-clockwise one, which is a positive angle of the matrix.
  CPMatrix r;
  r.SetRotate(a);
  m.PostMultiply(r);
  CPMatrix t;
  t.SetTranslate(cx, cy);
  m.PostMultiply(t);
}

void CPSlideObject::GetInverseTransform(CPMatrix& out) const {
  CPMatrix m;
  GetTransform(m);
  m.Invert(out);
}

void CPSlideObject::SetBoundsUndoable(const CPRectF& r) {
  CPUndoCommandData* rec = OpenRecord(object_undo::kBounds);
  // Read before the change, and outside the record's branch, because PostPlaceholderTransform
  // needs the old bounds even when nothing is recorded.
  const CPRectF before = GetBounds();
  if (rec) {
    WriteRect(*rec, before);
    WriteRect(*rec, r);
    rec->Commit();
  }
  SetBounds(r);
  // Posted after the drawing has its new bounds. Undo and Redo repeat the step with the bounds
  // they restore.
  PostPlaceholderTransform(before, r);
}

void CPSlideObject::SetRotationUndoable(float angle) {
  if (CPUndoCommandData* rec = OpenRecord(object_undo::kRotation)) {
    rec->WriteFloat(GetRotation());
    rec->WriteFloat(angle);
    rec->Commit();
  }
  SetClientRotation(angle);
}

void CPSlideObject::SetBoundsAndRotationUndoable(const CPRectF& r, float angle) {
  CPUndoCommandData* rec = OpenRecord(object_undo::kBoundsAndRotation);
  const CPRectF before = GetBounds();
  if (rec) {
    // The layout is old angle, old rectangle, new angle, new rectangle. One state takes 4 + 16 =
    // 20 bytes, the number Redo skips.
    rec->WriteFloat(GetRotation());
    WriteRect(*rec, before);
    rec->WriteFloat(angle);
    WriteRect(*rec, r);
    rec->Commit();
  }
  SetBoundsAndRotation(r, angle);
  PostPlaceholderTransform(before, r);
}

void CPSlideObject::SetClientValueUndoable(std::int32_t shapeType) {
  if (CPUndoCommandData* rec = OpenRecord(object_undo::kShapeType)) {
    rec->WriteInt32(GetClientValue());
    rec->WriteInt32(shapeType);
    rec->Commit();
  }
  SetClientValue(shapeType);
}

void CPSlideObject::SetAdjustHandlePosUndoable(std::int32_t index, float x, float y) {
  if (CPUndoCommandData* rec = OpenRecord(object_undo::kAdjustHandle)) {
    CPPointF before;
    GetAdjustHandlePos(before, index);
    // The index is written once, followed by the old and the new point. Undo reads on from it to
    // the old point, while Redo has to skip the 8 bytes of that point.
    rec->WriteInt32(index);
    rec->WriteFloat(before.x);
    rec->WriteFloat(before.y);
    rec->WriteFloat(x);
    rec->WriteFloat(y);
    rec->Commit();
  }
  SetAdjustHandlePos(index, x, y);
}

void CPSlideObject::PostPlaceholderTransform(const CPRectF& o, const CPRectF& n) {
  if (!site_) return;
  // GetUpdateCommand hands over a reference that has to be released, hence Adopt. The call with 1
  // comes before data is set and the call with 2 after it, even when the first one answered null.
  if (CPUpdateCommand* raw = site_->GetUpdateCommand(1, this)) {
    auto command = CPRefPtr<CPUpdateCommand>::Adopt(raw);
    auto d = CPRefPtr<CPUpdateData_Matrix>::Adopt(CPUpdateData_Matrix::Create(o, n));
    // Only types 1 and 2 leave a matrix in the command; for others it is fetched and closed
    // without data.
    if (placeholderType_ == 1 || placeholderType_ == 2) {
      const auto key = static_cast<std::uint32_t>(placeholderType_);
      if (command->HasData(key)) {
        if (auto* stored = dynamic_cast<CPUpdateData_Matrix*>(command->GetData(key))) {
          CPMatrix m = d->Matrix();
          // Joins several changes within one command: the stored matrix is applied first and this
          // change after it. Without this step SetData would keep only the last change, and the
          // earlier ones would be lost.
          m.PreMultiply(stored->Matrix());
          d->SetMatrix(m);
        }
      }
      command->SetData(key, d.get());
    }
  }
  // The command itself is not needed here, so the temporary releases it at once.
  if (CPUpdateCommand* closing = site_->GetUpdateCommand(2, this)) CPRefPtr<CPUpdateCommand>::Adopt(closing);
}

void CPSlideObject::PostMasterTextStyleChange() {
  if (!site_) return;
  if (CPUpdateCommand* raw = site_->GetUpdateCommand(1, this)) {
    auto command = CPRefPtr<CPUpdateCommand>::Adopt(raw);
    const std::uint32_t key = placeholderType_ == 1   ? update_key::kMasterTitleFormat
                              : placeholderType_ == 2 ? update_key::kMasterBodyFormat
                                                      : update_key::kOtherPlaceholderFormat;
    // The key alone carries the message, so the data is null. Repeated format changes with the
    // same key have nothing to be joined, unlike the matrices above.
    command->SetData(key, nullptr);
  }
  if (CPUpdateCommand* closing = site_->GetUpdateCommand(2, this)) CPRefPtr<CPUpdateCommand>::Adopt(closing);
}

// ---- undo provider ----------------------------------------------------------------------------------

void CPSlideObject::ReplayProperties(CPUndoCommandData& r, bool redo) {
  RefreshAttributes();
  if (!attributes_) return;
  for (;;) {
    const auto raw = r.ReadInt32();
    // The list ends at the end mark or where the record runs out.
    if (!raw || static_cast<std::uint32_t>(*raw) == kEndMark) break;
    // Both values are read in either direction, so that the next id is found at the right place.
    const auto before = r.ReadInt32();
    const auto after = r.ReadInt32();
    // An entry that is cut short is dropped as a whole, so no property gets a value that was not
    // recorded.
    if (!before || !after) break;
    const auto word = static_cast<std::uint32_t>(*raw);
    const auto id = static_cast<std::int32_t>(word & ~kAbsentBit);
    // For the entry 0x80000087, 0, 2 redo sets property 135 to 2 and undo removes it. For
    // 0x00000087, 1, 2 undo sets it back to 1.
    if (redo)
      attributes_->SetValue(id, *after);
    else if (word & kAbsentBit)
      attributes_->Remove(id);
    else
      attributes_->SetValue(id, *before);
  }
}

bool CPSlideObject::Undo(CPUndoRedoContext& context, CPUndoCommandData& r) {
  // Replaying a record can put the object on its slide, take it off or swap its content. This
  // reference keeps it alive until the notification at the end.
  CPRef<CPSlideObject> self(this);
  switch (r.GetCode()) {
    case object_undo::kDelete:
      // Without a readable position the object is not added, since there is no place to put it.
      if (auto pos = r.ReadInt32(); pos && site_) site_->AddObject(this, *pos);
      break;
    case object_undo::kProperties:
      ReplayProperties(r, false);
      break;
    case object_undo::kAttach:
      // The record stands at its first half here, which holds the state before the attach.
      ApplyAttachHalf(r);
      break;
    case object_undo::kBoundsAndRotation: {
      const auto a = r.ReadFloat();
      const auto b = ReadRect(r);
      // Angle and rectangle are applied together or not at all. The bounds of the moment are read
      // first, because the posted transform leads from them to the restored ones.
      if (a && b) {
        const CPRectF before = GetBounds();
        SetBoundsAndRotation(*b, *a);
        PostPlaceholderTransform(before, *b);
      }
      break;
    }
    case object_undo::kAdjustHandle: {
      const auto i = r.ReadInt32();
      const auto x = r.ReadFloat(), y = r.ReadFloat();
      if (i && x && y) SetAdjustHandlePos(*i, *x, *y);
      break;
    }
    case object_undo::kBounds:
      if (const auto b = ReadRect(r)) {
        const CPRectF before = GetBounds();
        SetBounds(*b);
        PostPlaceholderTransform(before, *b);
      }
      break;
    case object_undo::kRotation:
      if (const auto a = r.ReadFloat()) SetClientRotation(*a);
      break;
    case object_undo::kShapeType:
      if (const auto t = r.ReadInt32()) SetClientValue(*t);
      break;
    case object_undo::kMasterTextFormat:
      // Only the style change is posted again. The edit of the text is in the body's own records.
      PostMasterTextStyleChange();
      break;
    // Text format markers end here: they name the object in the command and hold nothing to
    // replay.
    default:
      break;
  }
  if (context.GetData() == 0) Select(1);
  Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(this));
  return true;
}

bool CPSlideObject::Redo(CPUndoRedoContext& context, CPUndoCommandData& r) {
  CPRef<CPSlideObject> self(this);
  switch (r.GetCode()) {
    case object_undo::kDelete:
      // The position is of use to undo only; removal does not need it.
      r.ReadInt32();
      if (site_) site_->RemoveObject(this);
      break;
    case object_undo::kProperties:
      ReplayProperties(r, true);
      Select(1);
      break;
    case object_undo::kAttach:
      // Reads past the old half so that ApplyAttachHalf finds the new one. The result is dropped,
      // and the record's references stay untouched.
      ReadAttachHalf(r);
      ApplyAttachHalf(r);
      Select(1);
      break;
    case object_undo::kBoundsAndRotation: {
      // Skips the old angle and the old rectangle, 4 + 16 bytes. If the record is shorter, nothing
      // is applied.
      if (r.Skip(20)) {
        const auto a = r.ReadFloat();
        const auto b = ReadRect(r);
        if (a && b) {
          const CPRectF before = GetBounds();
          SetBoundsAndRotation(*b, *a);
          PostPlaceholderTransform(before, *b);
        }
      }
      Select(1);
      break;
    }
    case object_undo::kAdjustHandle: {
      const auto i = r.ReadInt32();
      // The index is shared by both states; the 8 bytes after it are the old x and y.
      if (i && r.Skip(8)) {
        const auto x = r.ReadFloat(), y = r.ReadFloat();
        if (x && y) SetAdjustHandlePos(*i, *x, *y);
      }
      Select(1);
      break;
    }
    case object_undo::kBounds:
      // Skips the old rectangle, four floats of 4 bytes.
      if (r.Skip(16)) {
        if (const auto b = ReadRect(r)) {
          const CPRectF before = GetBounds();
          SetBounds(*b);
          PostPlaceholderTransform(before, *b);
        }
      }
      Select(1);
      break;
    case object_undo::kRotation:
      if (r.Skip(4)) {
        if (const auto a = r.ReadFloat()) SetClientRotation(*a);
      }
      Select(1);
      break;
    case object_undo::kShapeType:
      // Skips the old shape type, one 32-bit integer.
      if (r.Skip(4)) {
        if (const auto t = r.ReadInt32()) SetClientValue(*t);
      }
      break;
    case object_undo::kMasterTextFormat:
      PostMasterTextStyleChange();
      break;
    default:
      break;
  }
  if (context.GetData() == 0) Select(1);
  Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(this));
  return true;
}

bool CPSlideObject::FreeData(CPUndoCommandData& r) {
  // Attach records are the only ones written here that own references; the others hold plain
  // numbers.
  if (r.GetCode() != object_undo::kAttach) return true;
  // Goes through both halves and undoes what WriteAttachHalf added for each: one reference to the
  // content and one to the parent set. Null fields had no reference added.
  for (int half = 0; half < 2; ++half) {
    const AttachHalf h = ReadAttachHalf(r);
    if (h.content) h.content->ExternalRelease();
    if (h.parent) h.parent->Release();
  }
  return true;
}

// ---- the sink of the client drawing ----------------------------------------------------------------

HRESULT CPSlideObject::XCOSink::ContentNotify0(std::int32_t v) {
  // The forwarders look up contentSink_ at each call, so a content switch needs no new
  // registration with the drawing. E_NOTIMPL tells the drawing that no content answers.
  return o_->contentSink_ ? o_->contentSink_->Notify0(v) : E_NOTIMPL;
}
HRESULT CPSlideObject::XCOSink::ContentNotify1(std::int32_t v) {
  return o_->contentSink_ ? o_->contentSink_->Notify1(v) : E_NOTIMPL;
}
HRESULT CPSlideObject::XCOSink::ContentNotify2() { return o_->contentSink_ ? o_->contentSink_->Notify2() : E_NOTIMPL; }
HRESULT CPSlideObject::XCOSink::GetContentFlags(std::int32_t* flags) {
  return o_->contentSink_ ? o_->contentSink_->GetContentFlags(flags) : E_NOTIMPL;
}
HRESULT CPSlideObject::XCOSink::ContentNotify4(std::int32_t v) {
  return o_->contentSink_ ? o_->contentSink_->Notify4(v) : E_NOTIMPL;
}
HRESULT CPSlideObject::XCOSink::ContentNotify5() { return o_->contentSink_ ? o_->contentSink_->Notify5() : E_NOTIMPL; }
HRESULT CPSlideObject::XCOSink::OnBoundsChanged() {
  return o_->contentSink_ ? o_->contentSink_->OnBoundsChanged() : E_NOTIMPL;
}

HRESULT CPSlideObject::XCOSink::OnAttributeEvent(std::int32_t flags, IAttributeSet* a) {
  if (!a) return E_INVALIDARG;
  CPSlideObject& o = *o_;
  // The flags are tested one by one, so a single call can carry several events, handled in this
  // order.
  if (flags & drawing::kEventWriteOut) {
    if (o.placeholderType_ == 1) a->SetValue(128, 13855344);
    std::int32_t type = -1;
    if (o.drawing_) o.drawing_->GetShapeType(&type);
    if (type == 0) {
      // Starting values for shape type 0. The object's own values are copied after them, so a 507
      // or 513 found there replaces these.
      a->SetValue(507, 1);
      a->SetValue(513, 0x08000002);
    }
    // Property 769 carries the master link out, and the read-back branch below takes it in again.
    // It is written only for a placeholder type above 0 and a real link, since -1 means none.
    if (o.placeholderType_ > 0 && o.masterLinkId_ != -1) a->SetValue(769, o.masterLinkId_);
    if (!o.attributes_) o.RefreshAttributes();
    if (IAttributeSet* own = o.attributes_.get()) {
      std::int32_t v = 0;
      for (std::int32_t id : {385, 387, 448, 513})
        if (own->Lookup(id, 1, &v) == S_OK) a->SetValue(id, v);
      static constexpr std::int32_t kOwnIds[] = {447, 446, 445, 444, 443, 442, 441, 511, 510, 509,
                                                 508, 507, 506, 505, 502, 575, 574, 127, 126, 125,
                                                 124, 123, 122, 121, 120, 119, 118, 190, 188, 187};
      for (std::int32_t id : kOwnIds)
        if (own->Lookup(id, 0, &v) == S_OK) a->SetValue(id, v);
    }
    // Comes after the copied values, so for an OLE content 119 ends as 1 even if the object's own
    // set holds something else.
    if (o.current_ && o.current_->GetOleItem()) a->SetValue(119, 1);
  }
  if (flags & drawing::kEventReadBack) {
    std::int32_t v = 0;
    // A set without property 769 leaves the present link as it is.
    if (a->Lookup(769, 0, &v) == S_OK) o.masterLinkId_ = v;
    if (a->Lookup(260, 0, &v) == S_OK) {
      // Values that are present are kept; only missing ones are filled in with 0, and only if the
      // set holds property 260.
      if (a->Lookup(443, 0, &v) != S_OK) a->SetValue(443, 0);
      if (a->Lookup(508, 0, &v) != S_OK) a->SetValue(508, 0);
    }
  }
  if (flags & drawing::kEventChanged) o.Notify(hint::kObjectsChanged, 0);
  return o.contentSink_ ? o.contentSink_->OnPropertiesChanged(flags, a) : S_OK;
}

HRESULT CPSlideObject::XCOSink::HitTestContent(float x, float y, float tolerance, std::int32_t* part) {
  if (!part) return E_INVALIDARG;
  std::int32_t type = 0;
  if (o_->drawing_) o_->drawing_->GetShapeType(&type);
  // Shapes of type 75 are tested against their bounds here, without asking the content.
  if (type == 75) {
    *part = 0;
    base::Rect r;
    o_->GetBounds().ToRect(r);
    // Sorts the edges, because bounds may be stored with right before left or bottom before top,
    // and the test below would then never succeed.
    const int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
    const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    // Left and top edges belong to the object, right and bottom edges do not. With edges 10 and
    // 30, an x of 29.9 is cut to 29 and hits, while 30 misses.
    if (px >= l && px < rt && py >= t && py < b) *part = 1;
    return S_OK;
  }
  (void)tolerance;
  if (!o_->contentSink_) {
    *part = 0;
    return S_OK;
  }
  return o_->contentSink_->HitTestContent(x, y, part);
}

HRESULT CPSlideObject::XCOSink::ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t color,
                                             std::uint32_t* out) {
  if (!out) return E_INVALIDARG;
  // Id 0 is treated as 385, so the slide is always asked about a definite property.
  if (id == 0) id = 385;
  CPSlide* slide = o_->GetSlide();
  // Without a slide there is no scheme to resolve against, so the colour goes back unchanged in
  // both modes.
  if (!slide) {
    *out = color;
    return S_OK;
  }
  *out = mode == 0 ? slide->ResolveColor(color, id, o_->attributes_.get()) : slide->ToSchemeReference(color, id, 0);
  return S_OK;
}

HRESULT CPSlideObject::XCOSink::Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) {
  // A missing content counts as painted without error (0 is S_OK), unlike the forwarders above
  // that answer E_NOTIMPL.
  return o_->contentSink_ ? o_->contentSink_->Paint(phase, context, value) : 0;
}

// ---- the tracker face -------------------------------------------------------------------------------

std::int32_t CPSlideObject::XTrackObject::BeginTrack(CPTrackEvent& e) { return t() ? t()->BeginTrack(e) : -1; }
// When t() gives null, the tracking and drawing calls answer 0, but BeginTrack answers -1.
std::int32_t CPSlideObject::XTrackObject::TrackTo(CPTrackEvent& e) { return t() ? t()->TrackTo(e) : 0; }
std::int32_t CPSlideObject::XTrackObject::EndTrack(CPTrackEvent& e) { return t() ? t()->EndTrack(e) : 0; }
std::int32_t CPSlideObject::XTrackObject::CancelTrack() { return t() ? t()->CancelTrack() : 0; }
std::int32_t CPSlideObject::XTrackObject::DrawFeedback(IDrawingsDrawContext* c) { return t() ? t()->DrawFeedback(c) : 0; }
std::int32_t CPSlideObject::XTrackObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m) {
  return t() ? t()->DrawHandles(dc, m) : 0;
}
std::int32_t CPSlideObject::XTrackObject::DrawOverlay(IDrawingsDrawContext* c) { return t() ? t()->DrawOverlay(c) : 0; }
std::int32_t CPSlideObject::XTrackObject::GetCursor(const CPPointF& p) { return t() ? t()->GetCursor(p) : cursor::kNone; }
std::int32_t CPSlideObject::XTrackObject::HitTest(const CPPointF& p) { return t() ? t()->HitTest(p) : hit::kMiss; }
std::int32_t CPSlideObject::XTrackObject::HitTestEx(const CPPointF& p, CPHitResult& out) {
  if (t()) return t()->HitTestEx(p, out);
  // The result is reset on a miss, so the caller does not read an older hit from it.
  out = {};
  return hit::kMiss;
}
std::int32_t CPSlideObject::XTrackObject::OnClick(CPClickEvent& c) { return t() ? t()->OnClick(c) : 1; }

// ---- picture recolouring after a binary import --------------------------------------------------------

namespace {

/// Little-endian reads from the recolour data; a read past the end gives 0.
struct LeReader {
  const std::vector<std::uint8_t>& d;
  std::size_t pos = 0;
  std::uint32_t U16() {
    // A read that does not fit answers 0 and does not advance, so later reads of the same size
    // stay at the end as well.
    if (pos + 2 > d.size()) return 0;
    // The low byte comes first: the bytes 34 12 (hex) give 0x1234.
    const std::uint32_t v = d[pos] | (d[pos + 1] << 8);
    pos += 2;
    return v;
  }
  std::uint32_t U32() {
    // The low word is read in a statement of its own, because the order in which the operands of |
    // are evaluated is not fixed.
    const std::uint32_t lo = U16();
    return lo | (U16() << 16);
  }
  /// Three 16-bit channel words; the high byte of each is the 8-bit channel. 0x00RRGGBB.
  std::uint32_t Rgb() {
    // A channel word of 0xFF00 gives 0xFF. The three reads run from left to right, as red, green
    // and blue are stored.
    const std::uint32_t r = U16() >> 8, g = U16() >> 8, b = U16() >> 8;
    return (r << 16) | (g << 8) | b;
  }
};

}  // namespace

bool CPSlideObject::ApplyPictureRecolor() {
  // Without recolour data the picture and the attributes stay untouched.
  if (recolor_.empty()) return false;
  CPDoc* doc = GetDocument();
  ComRef<IImageSource> store(doc ? doc->GetImageSource() : nullptr);
  if (!store) return false;
  RefreshAttributes();
  if (!attributes_) return false;
  std::int32_t property = 260;
  std::int32_t newId = 0;
  std::int32_t value = 0;
  // The first call takes the picture from property 390, or else 260, remembers its id and works on
  // a duplicate, so the source picture is not edited. A later call edits the picture that 260
  // names, or duplicates the remembered source again if 260 is missing.
  if (sourcePictureId_ == 0) {
    if (attributes_->Lookup(390, 0, &value) == S_OK) {
      property = 390;
    } else if (attributes_->Lookup(260, 0, &value) != S_OK) {
      return false;
    }
    sourcePictureId_ = value;
    if (store->Duplicate(sourcePictureId_, 0, 0, &newId) != S_OK) return false;
  } else if (attributes_->Lookup(260, 0, &value) == S_OK) {
    newId = value;
  } else if (store->Duplicate(sourcePictureId_, 0, 0, &newId) != S_OK) {
    return false;
  }
  std::int32_t kind = 0;
  ComRef<IUnknown> entry;
  if (store->GetEntry(newId, &kind, entry.Receive()) != S_OK || !entry) return false;
  ComRef<IPictureEditor> editor;
  editor.Attach(entry.get());

  LeReader in{recolor_};
  in.U16();
  const std::uint32_t colors = in.U16();
  const std::uint32_t fills = in.U16();
  // The size must fit exactly: a 12-byte header and 44 bytes for each entry. Two colours and one
  // fill need 12 + 44 * 3 = 144 bytes. Data that fails this test replaces no colour, but the
  // picture id is still stored below.
  const bool valid = colors <= 64 && fills <= 64 && recolor_.size() == 12 + 44 * (colors + fills);
  if (valid && editor) {
    std::vector<std::uint32_t> from, to;
    bool used = false;
    for (std::uint32_t i = 0; i < colors + fills; ++i) {
      // Only the first 18 bytes of an entry are read, so the position is set anew for each one
      // instead of running on.
      in.pos = 12 + 44 * static_cast<std::size_t>(i);
      // Bit 0 of the first word marks an entry in use; the others are skipped.
      if ((in.U16() & 1) == 0) continue;
      // The new colour comes first, then a scheme index, then the old colour. The reads have to
      // keep this order.
      std::uint32_t a = in.Rgb();
      const std::uint32_t scheme = in.U32();
      const std::uint32_t b = in.Rgb();
      used = true;
      if (i >= colors) continue;  // fill entries are read, not applied
      // An index from 0 to 7 names a scheme colour that takes the place of the stored new colour.
      // If the slide cannot give it, the stored one stays. Scheme colours have red in the low
      // byte, so red and blue change places: 0x00112233 becomes 0x00332211.
      if (scheme < 8) {
        std::uint32_t c = 0;
        CPSlide* slide = GetSlide();
        if (slide && slide->GetSchemeColor(static_cast<std::int32_t>(scheme), c))
          a = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
      from.push_back(b);
      to.push_back(a);
    }
    if (used) {
      // Entries of kind 1 take the colours pair by pair, those of kind 3 as two parallel lists in
      // one call. For another kind no colour is replaced.
      if (kind == 1) {
        for (std::size_t k = 0; k < from.size(); ++k) editor->ReplaceColor(from[k], to[k]);
      } else if (kind == 3 && !from.empty()) {
        editor->ReplaceColors(static_cast<std::int32_t>(from.size()), from.data(), to.data());
      }
    }
  }
  // The id is written back to the property it was found in on the first call, and to 260 on later
  // ones.
  attributes_->SetValue(property, newId);
  return true;
}
