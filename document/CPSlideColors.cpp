// The slide's colours: its own scheme and the one in effect, colour resolution for the drawings, and
// the undoable scheme and background changes.
#include <algorithm>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/SlideColors.h"
#include "document/IPSchemeColors.h"
#include <optional>

#include "platform/com/ClassRegistry.h"

namespace {

// Resolves colours for drawings through the scheme in effect, found by walking up the master
// chain, and applies scheme and background changes so that they can be undone. The two setters
// write old and new state into one record, and the two Apply methods read it back in exactly that
// order, so writer and reader must change together. Both paths end by touching the background
// attributes, whose change event can alter the follow flag, so the flag is restored or set last. A
// separate part passes the current slide's colours to an installed user interface target.
constexpr std::uint32_t kEndOfIds = 0xFFFFFFFF;
// Set on a property id in a background record when the slide had no such property before. For
// example, id 385 is written as 0x80000181, and undo then removes the property instead of setting
// it to 0.
constexpr std::uint32_t kAbsentId = 0x80000000;
constexpr std::int32_t kMaxRecordColors = 256;  // more than any scheme; bounds a damaged record

bool IsFillProperty(std::int32_t id) { return (id >= 384 && id <= 412) || id == slide_colors::kFilled; }

/// The ids of a set's own properties in insertion order; false when they cannot be listed.
bool OwnIds(IAttributeSet* set, std::vector<std::int32_t>& out) {
  // The enumerator arrives with a reference that must be released once the listing ends. Ids are
  // appended, so the caller passes an empty vector.
  IAttributeSetEnum* ids = nullptr;
  if (FAILED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&ids))) || !ids) return false;
  bool ok = SUCCEEDED(ids->Reset());
  std::int32_t id = 0;
  ULONG got = 0;
  while (ok && ids->Next(1, &id, &got) == S_OK && got == 1) out.push_back(id);
  ids->Release();
  return ok;
}

}  // namespace

const CPColorScheme& CPSlide::GetEffectiveColorScheme() const {
  const CPSlide* s = this;
  // The bound of 64 steps ends the walk even if masters refer to each other in a circle. A slide
  // that follows but has no master, or is its own, answers with its own scheme.
  for (int guard = 0; guard < 64 && s->followScheme_; ++guard) {
    const CPSlide* m = s->GetMaster();
    if (!m || m == s) break;
    s = m;
  }
  return s->scheme_;
}

bool CPSlide::GetSchemeColor(std::int32_t index, std::uint32_t& out) const {
  // The cast turns a negative index into a large one, so -1 becomes 0xFFFFFFFF and fails the same
  // upper limit as 8.
  return slide_colors::SchemeColor(GetEffectiveColorScheme(), static_cast<std::uint32_t>(index), out);
}

void CPSlide::SetColors(const COLORREF colors[8]) { scheme_.SetColors(colors, scheme::kEntries); }

void CPSlide::GetColors(COLORREF out[8]) const {
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) out[i] = scheme_.GetColor(i);
}

std::uint32_t CPSlide::ResolveColor(std::uint32_t color, std::int32_t propertyId, IAttributeSet* attributes) {
  return slide_colors::ResolveColor(GetEffectiveColorScheme(), color, propertyId, attributes);
}

std::uint32_t CPSlide::ToSchemeReference(std::uint32_t color, std::int32_t propertyId, std::int32_t) {
  return slide_colors::ToSchemeReference(GetEffectiveColorScheme(), color, propertyId);
}

std::uint32_t CPSlide::DecodeColor(std::uint32_t value) const {
  return slide_colors::DecodeColor(GetEffectiveColorScheme(), value);
}

std::uint32_t CPSlide::EncodeColor(std::uint32_t color) const {
  return slide_colors::EncodeColor(GetEffectiveColorScheme(), color);
}

std::uint32_t CPSlide::ToGrey(std::uint32_t color) { return slide_colors::ToGrey(color); }

std::uint32_t CPSlide::GetBackgroundFillColor() {
  // Without background attributes, the value handed to ResolveColor stays 0xFFFFFFFF.
  std::int32_t v = -1;
  if (background_) background_->Lookup(slide_colors::kFillColor, 1, &v);
  return ResolveColor(static_cast<std::uint32_t>(v), slide_colors::kFillColor, background_.get());
}

void CPSlide::InvalidateTextFormatting() {
  for (auto& [id, object] : objects_)
    if (object)
      if (IPTextBody* text = object->GetText()) text->InvalidateRtf();
}

void CPSlide::MarkBackgroundChanged() {
  if (!background_) return;
  // The marker is no change of the fill: the drawing's change event, which recomputes the
  // follow-master-background flag from the fill property, must not turn a following slide's flag off.
  const bool follow = followBackground_;
  background_->SetValue(slide_colors::kFillChanged, 1);
  followBackground_ = follow;
}

void CPSlide::SetColorScheme(const CPColorScheme& s, bool followMaster) {
  // Only following twice is a no-op; replacing one own scheme with another still runs and is
  // recorded.
  if (followMaster && followScheme_) return;
  if (CPDoc* doc = GetDocument()) {
    auto change = doc->ChangeScope();
    if (CPUndoCommandData* r = OpenEditRecord(this, slide_undo::kColorScheme)) {
      auto writeScheme = [r](const CPColorScheme& scheme) {
        r->WriteInt32(scheme.GetCount());
        for (std::int32_t i = 0; i < scheme.GetCount(); ++i) r->WriteUInt32(scheme.GetColor(i));
      };
      // Each half is a follow flag, with a count and colours only when the flag is 0. Going from
      // an own scheme of eight colours to following writes 0, 8, the eight colours, then 1.
      r->WriteInt32(followScheme_ ? 1 : 0);
      if (!followScheme_) writeScheme(scheme_);
      r->WriteInt32(followMaster ? 1 : 0);
      if (!followMaster) writeScheme(s);
      r->Commit();
    }
  }
  scheme_ = s;
  followScheme_ = followMaster;
  InvalidateTextFormatting();
  MarkBackgroundChanged();
}

void CPSlide::ApplySchemeRecord(CPUndoCommandData& r, bool redo) {
  // One half of the record: the follow flag, and an own scheme when it is 0. False when damaged.
  auto readHalf = [&r](bool& follow, std::vector<COLORREF>& colors) {
    const auto flag = r.ReadInt32();
    if (!flag) return false;
    follow = *flag != 0;
    colors.clear();
    if (follow) return true;
    const auto n = r.ReadInt32();
    if (!n || *n < 0 || *n > kMaxRecordColors) return false;
    for (std::int32_t i = 0; i < *n; ++i) {
      const auto c = r.ReadInt32();
      if (!c) return false;
      colors.push_back(static_cast<COLORREF>(*c));
    }
    return true;
  };
  bool follow = true;
  std::vector<COLORREF> colors;
  if (!readHalf(follow, colors)) return;
  // The new half can only be reached by reading past the old one, so redo reads twice and the
  // second result replaces the first. Nothing on the slide changes until the needed halves have
  // been read.
  if (redo && !readHalf(follow, colors)) return;
  if (follow) {
    followScheme_ = true;
  } else {
    scheme_.SetColors(colors.data(), static_cast<std::int32_t>(colors.size()));
    followScheme_ = false;
  }
  InvalidateTextFormatting();
  MarkBackgroundChanged();
  Notify(hint::kColorSchemes, 0);
}

void CPSlide::SetBackground(IAttributeSet* source) {
  ComRef<IAttributeSet> in(source);  // released on every way out
  if (!background_) return;
  ComRef<IAttributeSet> t;
  // Works on a copy, because the fill defaults below must not show up in the caller's set.
  if (FAILED(t.CreateInstance(drawing::CLSID_AttributeSet)) || !t) return;
  if (in) t->CopyFrom(in.get(), 0);

  const bool oldFollow = followBackground_;
  std::int32_t filled = 0;
  bool newFollow = false;
  // Only an explicit 0 counts as no fill. A set that lacks the property leaves the slide not
  // following.
  if (t->Lookup(slide_colors::kFilled, 0, &filled) == S_OK && filled == 0) {
    t->SetValue(slide_colors::kFilled, 1);
    t->SetValue(slide_colors::kFillColor, static_cast<std::int32_t>(scheme::Ref(scheme::kBackground)));
    newFollow = true;
  }
  // The flag changes only once the properties can be listed, so a failure leaves everything as it was.
  std::vector<std::int32_t> ids;
  // Listed after the fill defaults are added, so the record covers those too.
  if (!OwnIds(t.get(), ids)) return;

  CPDoc* doc = GetDocument();
  // Held in an optional so that the change scope, when there is a document, lasts until the method
  // returns and covers both the record and the copy.
  std::optional<base::DocumentLock::ChangeScope> change;
  if (doc) change.emplace(doc->Lock());
  if (CPUndoCommandData* r = OpenEditRecord(this, slide_undo::kBackground)) {
    for (std::int32_t id : ids) {
      std::int32_t old = 0;
      if (background_->Lookup(id, 0, &old) == S_OK) {
        r->WriteInt32(id);
        r->WriteInt32(old);
      } else {
        r->WriteUInt32(static_cast<std::uint32_t>(id) | kAbsentId);
        r->WriteInt32(0);
      }
      std::int32_t now = 0;
      t->Lookup(id, 0, &now);
      r->WriteInt32(now);
    }
    r->WriteUInt32(kEndOfIds);
    r->WriteInt32(oldFollow ? 1 : 0);
    r->WriteInt32(newFollow ? 1 : 0);
    r->Commit();
  }
  background_->CopyFrom(t.get(), 0);
  if (std::any_of(ids.begin(), ids.end(), IsFillProperty)) MarkBackgroundChanged();
  // Set after the copy: the drawing's change event recomputes the flag from the fill property.
  followBackground_ = newFollow;
}

void CPSlide::ApplyBackgroundRecord(CPUndoCommandData& r, bool redo) {
  if (!background_) return;
  for (;;) {
    const auto id = r.ReadInt32();
    if (!id) return;
    // Tested before the absent bit is masked off, since the end marker has that bit set as well.
    if (static_cast<std::uint32_t>(*id) == kEndOfIds) break;
    const auto old = r.ReadInt32();
    const auto now = r.ReadInt32();
    if (!old || !now) return;
    const bool absent = (static_cast<std::uint32_t>(*id) & kAbsentId) != 0;
    const std::int32_t pid = static_cast<std::int32_t>(static_cast<std::uint32_t>(*id) & ~kAbsentId);
    if (redo)
      background_->SetValue(pid, *now);
    else if (absent)
      background_->Remove(pid);
    else
      background_->SetValue(pid, *old);
  }
  const auto oldFollow = r.ReadInt32();
  const auto newFollow = r.ReadInt32();
  MarkBackgroundChanged();
  // Comes after the property writes and the marker, so the recorded flag has the last word over
  // the change event. A record that ends early leaves the flag alone.
  if (const auto& flag = redo ? newFollow : oldFollow) followBackground_ = *flag == 1;
  Notify(hint::kSlidesChanged, reinterpret_cast<std::uintptr_t>(this));
}

// ---- the scheme colours of the current slide for the user interface ----

namespace scheme_colors {
namespace {
IPSchemeColorsTarget* gTarget = nullptr;
}  // namespace

// Returns the previous target so the caller can put it back. The pointer is borrowed and must stay
// valid until replaced; null turns notification off.
IPSchemeColorsTarget* Install(IPSchemeColorsTarget* target) {
  IPSchemeColorsTarget* old = gTarget;
  gTarget = target;
  return old;
}

void Notify(const CPSlide* current) {
  if (!current || !gTarget) return;
  std::uint32_t fill = 0, line = 0, shadow = 0;
  // Goes through the effective scheme, so a slide that follows its master reports the master's
  // colours.
  current->GetSchemeColor(scheme::kFill, fill);
  current->GetSchemeColor(scheme::kText, line);
  current->GetSchemeColor(scheme::kShadow, shadow);
  ComRef<IAttributeSet> set;
  if (set.CreateInstance(drawing::CLSID_AttributeSet) != S_OK || !set) return;
  set->SetValue(385, static_cast<std::int32_t>(fill));
  set->SetValue(448, static_cast<std::int32_t>(line));
  set->SetValue(513, static_cast<std::int32_t>(shadow));
  // The set is released when this function returns, so a target that keeps it needs its own
  // reference.
  gTarget->OnSchemeColors(set.get());
}
}  // namespace scheme_colors
