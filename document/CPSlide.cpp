/*
 * Ties a slide to its drawing, its document and the undo system. Attaching fetches the drawing
 * group and background attributes and registers a sink, through which the drawing asks for colours
 * and reports attribute changes. Edits write a record holding the old and new state, which Undo
 * and Redo apply and FreeData lets go. Most operations reach the document through site_, so a
 * slide without a site has no document, undo or notifications.
 */
#include "document/CPSlide.h"

#include <string>
#include <vector>

#include "platform/base/Resources.h"

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPUndoCommandData.h"

CPSlide::~CPSlide() {
  // Objects go first, while the slide still holds the drawing interfaces.
  objects_.clear();
  background_.Release();
  group_.Release();
  drawing_.Release();
}

void CPSlide::OnFinalRelease() {
  // The sink is a member of this slide, so the drawing must forget it before the slide goes.
  if (drawing_ && sinkRegistered_) drawing_->SetSink(nullptr);
  sinkRegistered_ = false;
  // Another holder may keep the notes page alive, so its back pointer is cleared before the
  // reference is dropped.
  if (notes_) notes_->pageOf_ = nullptr;
  notes_.reset();
  // Objects first let go of their drawings' sinks; the factory goes with the slide.
  objects_.clear();
  factory_.reset();
}

const framework::InterfaceMap* CPSlide::GetInterfaceMap() const {
  static const framework::InterfaceMap map(CPObject::GetInterfaceMap(),
                                           {framework::Face<IClientObjectSink, &CPSlide::xCOSink_>(),
                                            framework::Face<IVLPPTImpExSlide, &CPSlide::m_xSlideImpEx>(),
                                            framework::Face<IVLImpExDrawingGroup, &CPSlide::m_xDGImpEx>()});
  return &map;
}

void CPSlide::SetDrawing(IDrawing* drawing) { drawing_ = Retain(drawing); }

HRESULT CPSlide::AttachDrawing() {
  if (!site_ || id_ == 0 || !factory_ || !drawing_) return E_INVALIDARG;
  ComRef<IDrawingGroup> group;
  const HRESULT hr = group.Attach(drawing_.get());
  if (FAILED(hr)) return hr;
  // Replaced only after a successful attach, so a failure leaves the previous group and background
  // in place.
  group_ = std::move(group);
  background_.Release();
  // Missing attributes are no failure: background_ stays empty, and its users have to check for
  // null.
  if (drawing_->GetAttributes(background_.Receive()) != S_OK) background_.Release();
  return S_OK;
}

bool CPSlide::AttachAndRegister() {
  // The qualified call skips overrides in derived slides, which apply their own defaults from Init
  // or InitForImport.
  if (CPSlide::AttachDrawing() != S_OK) return false;
  drawing_->SetSink(&xCOSink_);
  sinkRegistered_ = true;
  return true;
}

bool CPSlide::Init() { return AttachAndRegister(); }
bool CPSlide::InitForImport() { return AttachAndRegister(); }

bool CPSlide::EndImport() {
  if (notes_) notes_->EndImport();
  // Ids continue across the factory change: a counter of 40 restarts at 41, and without an old
  // factory at 1.
  const std::int32_t counter = factory_ ? factory_->GetIdCounter() : 0;
  // release() empties the unique_ptr first, so the old factory is let go through its own Release
  // and not by a delete as well.
  if (CPObjectFactory* old = factory_.release()) old->Release();
  factory_ = std::make_unique<CPNormalObjectFactory>();
  factory_->SetIdCounter(counter + 1);
  for (auto& [id, object] : objects_) object->ApplyPictureRecolor();
  return true;
}


// Mode 0 resolves a colour against the slide's background attributes; any other mode turns it into
// a scheme reference. An id of 0 is treated as 385.
HRESULT CPSlide::XCOSink::ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t color, std::uint32_t* out) {
  if (!out) return E_INVALIDARG;
  if (id == 0) id = 385;
  *out = mode == 0 ? s_->ResolveColor(color, id, s_->background_.get()) : s_->ToSchemeReference(color, id, 0);
  return S_OK;
}

namespace {

/// Folds a boolean property and its use bit into the combined word.
void Pack(IAttributeSet* a, std::int32_t id, std::uint32_t bit, std::uint32_t& word) {
  std::int32_t v = 0;
  if (a->Lookup(id, 1, &v) == S_OK) {
    // The value goes in the low half and its use bit 16 places higher. With bit 4, true gives
    // 0x100010 and false 0x100000; an absent property adds nothing, which keeps "false" and "not
    // set" apart.
    if (v != 0) word |= 1u << bit;
    word |= 1u << (bit + 16);
    a->Remove(id);
  }
}

/// Takes a combined word apart into the boolean properties whose use bits are set.
void Unpack(IAttributeSet* a, std::int32_t word, std::int32_t first, std::uint32_t firstBit, std::int32_t second,
            std::uint32_t secondBit) {
  std::int32_t v = 0;
  if (a->Lookup(word, 0, &v) != S_OK) return;
  // Removed before the values are written, because the first property can share the word's id, as
  // 447 does; removing it later would erase the unpacked value.
  a->Remove(word);
  const auto u = static_cast<std::uint32_t>(v);
  // For 447 holding 0x100010, bit 16 is clear, so 447 stays unset, while bit 20 is set, so 443
  // becomes 1.
  if (u & (1u << (firstBit + 16))) a->SetValue(first, static_cast<std::int32_t>((u >> firstBit) & 1));
  if (u & (1u << (secondBit + 16))) a->SetValue(second, static_cast<std::int32_t>((u >> secondBit) & 1));
}

}  // namespace

HRESULT CPSlide::XCOSink::OnAttributeEvent(std::int32_t flags, IAttributeSet* a) {
  if (!a) return E_INVALIDARG;
  if (flags & drawing::kEventWriteOut) {
    std::uint32_t fill = 0;
    Pack(a, 447, 0, fill);
    Pack(a, 443, 4, fill);
    // Written after both Pack calls, since the first one reads and removes 447 as a single
    // property. The word is stored even when it is 0.
    a->SetValue(447, static_cast<std::int32_t>(fill));
    std::uint32_t line = 0;
    Pack(a, 511, 0, line);
    Pack(a, 508, 3, line);
    a->SetValue(511, static_cast<std::int32_t>(line));
    // Values found in the slide's background replace those in the set being written out.
    if (IAttributeSet* bg = s_->background_.get()) {
      std::int32_t v = 0;
      for (std::int32_t id : {385, 387, 448, 513})
        if (bg->Lookup(id, 1, &v) == S_OK) a->SetValue(id, v);
    }
  }
  // Handled before the change test below, so a 443 unpacked here already counts there.
  if (flags & drawing::kEventReadBack) {
    Unpack(a, 447, 447, 0, 443, 4);
    Unpack(a, 511, 511, 0, 508, 3);
  }
  if (flags & drawing::kEventChanged) {
    std::int32_t v = 0;
    // The mere presence of 443 gives the slide a background of its own, even with value 0. Code
    // that sets the property and still wants the master's background must call SetFlags
    // afterwards.
    s_->followBackground_ = a->Lookup(443, 0, &v) != S_OK;
    s_->Notify(hint::kGridChanged, 0);
  }
  return S_OK;
}

std::uint32_t CPSlide::GetFlags() const {
  return (followObjects_ ? kFollowObjects : 0) | (followScheme_ ? kFollowScheme : 0) |
         (followBackground_ ? kFollowBackground : 0);
}

// Replaces all three settings: a flag missing from f is switched off, and other bits are ignored.
void CPSlide::SetFlags(std::uint32_t f) {
  followObjects_ = (f & kFollowObjects) != 0;
  followScheme_ = (f & kFollowScheme) != 0;
  followBackground_ = (f & kFollowBackground) != 0;
}

CPDoc* CPSlide::GetDocument() const { return site_ ? site_->GetDocument() : nullptr; }

// A notes page answers for its slide; its own mark counts only when it belongs to none.
bool CPSlide::IsRemoved() const { return pageOf_ ? pageOf_->IsRemoved() : removed_; }

// Null means that the edit is not recorded. Callers still carry out the edit, so they must test
// the result before writing to it.
CPUndoCommandData* CPSlide::OpenEditRecord(IPUndoCommandProvider* provider, std::uint32_t code) {
  CPDoc* doc = GetDocument();
  if (!doc || !provider || IsRemoved()) return nullptr;
  return doc->AddUndoData(provider, nullptr, code, 1);
}

void CPSlide::LeaveDocument() {
  CPDoc* doc = GetDocument();
  if (!site_ || !doc) return;
  // Removal from the site may drop the last other reference, and the slide is still used below.
  CPRef<CPSlide> self(this);
  // Taken before the removal, because the following slide moves into this place. Removing B from
  // A, B, C leaves C at 1; removing C finds nothing at 2 and falls back to B.
  const std::int32_t position = site_->IndexOf(this);
  if (position < 0) return;
  site_->Remove(this);
  if (CPSelection* selection = doc->GetSelection()) {
    // As a deletion does: the slide that followed it, else the new last one.
    CPSlideCollection& own = site_ == doc->MasterSite() ? doc->Masters() : doc->Slides();
    CPRef<CPSlide> next = own.GetAt(position);
    if (!next) next = own.GetLast();
    selection->DropSlide(this, next.get());
  }
}

std::int32_t CPSlide::GetPosition() const { return site_ ? site_->IndexOf(this) : -1; }

void CPSlide::Notify(std::uint32_t hint, std::uintptr_t parameter) {
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(hint, parameter);
}

std::int32_t CPSlide::MoveBy(std::int32_t steps) {
  CPDoc* doc = GetDocument();
  if (!doc) return -1;
  // Held until the method returns, so it spans the record, the move and the notification.
  auto change = doc->ChangeScope();
  CPUndoCommandData* record = OpenEditRecord(this, slide_undo::kSlideMoved);
  const std::int32_t oldPos = GetPosition();
  // site_ needs no test here: the document was reached through it.
  const std::int32_t newPos = site_->Move(this, steps);
  if (record) {
    // Undo reads only the first position and Redo needs both, so the order is fixed.
    record->WriteInt32(oldPos);
    record->WriteInt32(newPos);
    record->Commit();
  }
  doc->NotifyObservers(hint::kViewsRebuild, 0);
  return newPos;
}

std::int32_t CPSlide::RecordInsertion() {
  CPDoc* doc = GetDocument();
  if (!doc) return 0;
  if (CPUndoCommandData* record = doc->AddUndoData(this, nullptr, slide_undo::kSlideInserted, 1)) {
    // The slide must already be in its site, since Redo inserts it again at this index.
    record->WriteInt32(site_->IndexOf(this));
    record->Commit();
  }
  return 0;
}

void WriteAnimationImage(CPUndoCommandData& r, const CPAnimationSettings& s) {
  // Starts an image of five 32-bit values; ReadAnimationImage skips this first one. Both functions
  // must keep the same order and count, because a transition record holds two images back to back.
  r.WriteInt32(0);
  r.WriteInt32(s.effect);
  r.WriteInt32(s.speed);
  r.WriteInt32(s.StoredAdvanceTime());
  r.WriteInt32(s.GetFlags());  // flags in bytes 16-17, two reserved bytes after them
}

CPAnimationSettings ReadAnimationImage(CPUndoCommandData& r) {
  CPAnimationSettings s;
  r.ReadInt32();
  // A value missing from the record leaves the default in place; a missing advance time is stored
  // as 0.
  s.effect = r.ReadInt32().value_or(s.effect);
  s.speed = r.ReadInt32().value_or(s.speed);
  s.SetStoredAdvanceTime(r.ReadInt32().value_or(0));
  if (auto f = r.ReadInt32()) s.SetFlags(static_cast<std::uint16_t>(*f & 0xFFFF));
  return s;
}

void CPSlide::SetAnimationSettings(const CPAnimationSettings& s) {
  if (CPDoc* doc = GetDocument()) {
    auto change = doc->ChangeScope();
    if (CPUndoCommandData* record = OpenEditRecord(this, slide_undo::kTransition)) {
      // The old image comes first and is taken before the base call below overwrites the settings.
      WriteAnimationImage(*record, GetAnimationSettings());
      WriteAnimationImage(*record, s);
      record->Commit();
    }
  }
  CPObject::SetAnimationSettings(s);
}

void CPSlide::IncrementUseCount(std::int32_t) {
  // Counts up the chain of masters; the self test stops a slide that is its own master from
  // recursing forever.
  if (CPSlide* m = GetMaster(); m && m != this) m->IncrementUseCount();
  ++useCount_;
}

bool CPSlide::Undo(CPUndoRedoContext&, CPUndoCommandData& r) {
  // Undoing an insertion takes the slide out of its collection, so this reference keeps it alive
  // until the end.
  CPRef<CPSlide> self(this);
  switch (r.GetCode()) {
    case slide_undo::kGroup:
      return UndoGrouping(r, true, false);
    case slide_undo::kUngroup:
      return Regroup(r);
    case slide_undo::kObjectInserted: {
      CPSlideObject* o = nullptr;
      // The record stores the pointer itself. Its counted reference, given back in FreeData, keeps
      // the object usable after the Delete below.
      r.Read(&o, sizeof o);
      if (!o) return true;
      CPDoc* doc = GetDocument();
      // Undo is suspended so that the deletion does not record itself as a new edit.
      if (doc) doc->SuspendUndo();
      o->Delete(0);
      if (doc) doc->ResumeUndo();
      Select(4);
      o->Select(8);
      Notify(hint::kObjectsRemoved, reinterpret_cast<std::uintptr_t>(o));
      return true;
    }
    case slide_undo::kSlideInserted:
      LeaveDocument();
      Notify(hint::kViewsRebuild, reinterpret_cast<std::uintptr_t>(this));
      return true;
    case slide_undo::kSlideMoved: {
      const std::int32_t cur = GetPosition();
      const auto old = r.ReadInt32();
      // Move takes a distance, not a target. For a move from 1 to 4, undo finds the slide at 4 and
      // moves it by -3; Redo finds it at 1 and moves it by 3.
      if (old && site_) site_->Move(this, *old - cur);
      Notify(hint::kViewsRebuild, 0);
      return true;
    }
    case slide_undo::kTransition:
      // Calls the base version, as the slide's own would write another undo record.
      CPObject::SetAnimationSettings(ReadAnimationImage(r));
      return true;
    case slide_undo::kColorScheme:
      ApplySchemeRecord(r, false);
      return true;
    case slide_undo::kBackground:
      ApplyBackgroundRecord(r, false);
      return true;
    default:
      return true;
  }
}

bool CPSlide::Redo(CPUndoRedoContext&, CPUndoCommandData& r) {
  CPRef<CPSlide> self(this);
  switch (r.GetCode()) {
    case slide_undo::kGroup:
      return Regroup(r);
    case slide_undo::kUngroup:
      return UndoGrouping(r, true, true);
    case slide_undo::kObjectInserted: {
      CPDoc* doc = GetDocument();
      if (doc) doc->SuspendUndo();
      CPSlideObject* o = nullptr;
      r.Read(&o, sizeof o);
      // Puts the same object back, so later records that point to it still match.
      if (o) UpdateObjectMap(CPRef<CPSlideObject>(o), -1);
      if (doc) doc->ResumeUndo();
      Select(4);
      if (o) o->Select(4);
      Notify(hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(o));
      return true;
    }
    case slide_undo::kSlideInserted: {
      // A record without a position passes -1.
      const std::int32_t pos = r.ReadInt32().value_or(-1);
      if (site_) site_->Insert(this, pos);
      Notify(hint::kViewsRebuild, 0);
      return true;
    }
    case slide_undo::kSlideMoved: {
      const std::int32_t cur = GetPosition();
      const auto old = r.ReadInt32();
      const auto now = r.ReadInt32();
      if (old && now && site_) site_->Move(this, *now - cur);
      Notify(hint::kViewsRebuild, 0);
      return true;
    }
    case slide_undo::kTransition:
      // Skips the old image to reach the new one.
      ReadAnimationImage(r);
      CPObject::SetAnimationSettings(ReadAnimationImage(r));
      return true;
    case slide_undo::kColorScheme:
      ApplySchemeRecord(r, true);
      return true;
    case slide_undo::kBackground:
      ApplyBackgroundRecord(r, true);
      return true;
    default:
      return true;
  }
}

bool CPSlide::FreeData(CPUndoCommandData& r) {
  switch (r.GetCode()) {
    case slide_undo::kGroup:
    case slide_undo::kUngroup:
      FreeObjects(r);
      break;
    case slide_undo::kObjectInserted: {
      CPSlideObject* o = nullptr;
      r.Read(&o, sizeof o);
      // Gives back the reference the record held on the inserted object.
      if (o) o->ExternalRelease();
      break;
    }
    default:
      break;
  }
  return true;
}

void CPSlide::Select(std::uint32_t flags) {
  if (site_) site_->Activate(this);
  if (CPDoc* doc = GetDocument())
    if (CPSelection* selection = doc->GetSelection()) selection->SelectSlide(this, flags);
}

CPSlide* CPSlide::GetNotesPage(bool create) {
  // Can still answer null after a request to create, for example when the slide has no site.
  if (!notes_ && create && site_) site_->CreateNotesPage(this, 0, false);
  return notes_.get();
}

void CPSlide::FinishObjects() {
  if (!factory_) return;
  // Works on a counted copy, so finishing an object may change objects_ without upsetting the loop
  // or freeing an object still to come.
  std::vector<CPRef<CPSlideObject>> objects;
  for (auto& [id, o] : objects_) objects.push_back(o);
  for (auto& o : objects) factory_->FinishObject(o);
}

std::u16string CPSlide::FormatNumbered(std::uint32_t stringId, std::uint32_t number) {
  // Only the first "%d" is replaced: "Page %d" with 3 gives "Page 3". A text without it gets the
  // number appended, so an empty text yields the digits alone.
  std::u16string text = base::LoadStringOrEmpty(stringId);
  const std::string digits = std::to_string(number);
  const std::u16string n(digits.begin(), digits.end());
  if (const auto at = text.find(u"%d"); at != std::u16string::npos)
    text.replace(at, 2, n);
  else
    text += n;
  return text;
}
