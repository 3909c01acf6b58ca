// The geometric and formatting side of the selection: the composite tracker that drags several
// objects at once, and the arrange, size, rotate, shadow and format operations over every selected
// object.
#include <bit>
#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/DrawingUtils.h"
#include "document/IPDocObserver.h"
#include "objects/CPBaseObject.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"

namespace {

constexpr std::int32_t kFilled = 443;
constexpr std::int32_t kLineOn = 508;
constexpr std::int32_t kShadowType = 512;
constexpr std::int32_t kShadowOn = 574;
// The offsets hold the bits of a float in a 32-bit integer, so they have to go through
// std::bit_cast and not a numeric conversion.
constexpr std::int32_t kShadowOffsetX = 517, kShadowOffsetY = 518;
constexpr std::int32_t kShadowSecondOffsetX = 519, kShadowSecondOffsetY = 520;

// Gives `missing` for a null set and for a lookup that does not answer S_OK, even if that lookup
// wrote to v. Callers pass -1, which keeps an absent attribute apart from a stored 0.
std::int32_t ValueOr(IAttributeSet* set, std::int32_t id, std::int32_t missing) {
  std::int32_t v = missing;
  if (!set || set->Lookup(id, 1, &v) != S_OK) return missing;
  return v;
}

}  // namespace

// Takes a snapshot in selection order, so callers may change objects_ while they loop. Null
// entries are left out, and callers dereference the rest without a check.
std::vector<CPRef<CPSlideObject>> CPSelection::Objects() const {
  std::vector<CPRef<CPSlideObject>> list;
  list.reserve(static_cast<std::size_t>(objects_->GetCount()));
  for (std::int32_t i = 0; i < objects_->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects_->GetAt(i)) list.push_back(std::move(o));
  return list;
}

// Uses the host that the last GetTracker call stored. EndComposite clears it, so GetTracker has to
// be called again before the next drag if the objects' trackers are to receive a host.
IPTrackObject* CPSelection::TrackerOf(CPSlideObject* object) {
  return object ? object->GetTracker(outerHost_, 1) : nullptr;
}

void CPSelection::NotifyChanged(bool notify) {
  if (notify) Notify(hint::kObjectsChanged, 0);
}

// ---- tracking ----------------------------------------------------------------------------------------

IPTrackObject* CPSelection::GetTracker(IPTrackHost* host) {
  if (objects_->IsEmpty()) return nullptr;
  outerHost_ = host;
  tracked_.clear();
  // A single object is driven directly by its own tracker, with tracked_ holding the object
  // meanwhile; with several, the calls go to the composite methods below.
  if (objects_->GetCount() == 1) {
    tracked_.push_back(objects_->GetFirst());
    xTrackObject_.t_ = tracked_.back()->GetTracker(host, 1);
  } else {
    xTrackObject_.t_ = &xComposite_;
  }
  // The same member is returned each time, so a later call also redirects a pointer handed out
  // earlier.
  return &xTrackObject_;
}

void CPSelection::DrawTracking(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  // Passes the selection's own host, which forwards to outerHost_ and answers null while there is
  // none, so no earlier GetTracker call is needed.
  for (auto& o : Objects())
    if (IPTrackObject* t = o->GetTracker(&xTrackHost_, 2)) t->DrawHandles(dc, mapping);
}

// Ends the drag state as a whole: primary_ and followers_ are raw pointers to trackers of the
// objects in tracked_ and must not be used once those references are gone.
void CPSelection::EndComposite() {
  primary_ = nullptr;
  primaryObject_ = nullptr;
  followers_.clear();
  tracked_.clear();
  outerHost_ = nullptr;
}

std::int32_t CPSelection::BeginTrack(CPTrackEvent& e) {
  const auto objects = Objects();
  if (objects.size() > 1) e.kind = CPTrackEvent::kLeader;
  std::int32_t answer = 2;
  primary_ = nullptr;
  primaryObject_ = nullptr;
  // The first object, in selection order, whose tracker answers something other than 2 or -1
  // becomes the leader. With answers 2, -1, 0 the third one leads, and objects after the leader
  // are not asked in this loop.
  for (auto& o : objects) {
    IPTrackObject* t = TrackerOf(o.get());
    answer = t ? t->BeginTrack(e) : -1;
    if (answer != 2 && answer != -1) {
      primary_ = t;
      primaryObject_ = o.get();
      break;
    }
  }
  // What is returned here is the answer of the last object tried, so 2 followed by -1 gives -1.
  if (!primary_) return answer;  // the drag misses the selection
  // Keeps the objects alive from here to EndComposite, since the trackers are remembered only as
  // raw pointers.
  tracked_ = objects;
  followers_.clear();
  e.kind = CPTrackEvent::kFollower;
  const std::int32_t leader = primaryObject_->GetClientId();
  for (auto& o : objects) {
    // The leader has already begun its drag above; beginning it again as a follower would make it
    // take each step twice.
    if (o->GetClientId() == leader) continue;
    if (IPTrackObject* t = TrackerOf(o.get())) {
      t->BeginTrack(e);
      followers_.push_back(t);
    }
  }
  return answer;
}

std::int32_t CPSelection::TrackTo(CPTrackEvent& e) {
  if (!primary_) return -1;
  // Set on each call, because the previous one left the kind at kFollower if the caller reuses its
  // event.
  e.kind = CPTrackEvent::kLeader;
  const std::int32_t answer = primary_->TrackTo(e);
  // The leader rewrote the event to its step: every follower repeats it.
  e.kind = CPTrackEvent::kFollower;
  for (IPTrackObject* t : followers_) t->TrackTo(e);
  return answer;
}

std::int32_t CPSelection::EndTrack(CPTrackEvent& e) {
  if (!primary_) return -1;
  // Opened before the leader finishes, so that its change and those of the followers fall into the
  // same undo step.
  CPUndoCommandData* record = OpenBracket(selection_undo::kTracking);
  e.kind = CPTrackEvent::kLeader;
  // Cleared first, so that a true left over from earlier use of the event is not taken for a
  // change.
  e.changed = false;
  const std::int32_t answer = primary_->EndTrack(e);
  // Saved because the followers receive the same event and may overwrite the flag; the leader's
  // value is put back for the caller below.
  const bool changed = e.changed;
  e.kind = CPTrackEvent::kFollower;
  // Followers repeat the leader: when it changed nothing, they are put back as they were, so that
  // nothing is left changed without an undo step.
  for (IPTrackObject* t : followers_) {
    if (changed)
      t->EndTrack(e);
    else
      t->CancelTrack();
  }
  e.changed = changed;
  if (record) {
    if (changed)
      record->Commit();
    else
      record->Abort();
  }
  // Comes last, since the loop above still needs the followers and the objects behind them.
  EndComposite();
  return answer;
}

// There is no undo record to abort here: the bracket is opened only in EndTrack.
std::int32_t CPSelection::CancelTrack() {
  if (!primary_) return -1;
  const std::int32_t answer = primary_->CancelTrack();
  for (IPTrackObject* t : followers_) t->CancelTrack();
  EndComposite();
  return answer;
}

// The leader's answer stands for the whole selection and those of the followers are ignored;
// DrawHandles and DrawOverlay do the same.
std::int32_t CPSelection::DrawFeedback(IDrawingsDrawContext* c) {
  if (!primary_) return -1;
  const std::int32_t answer = primary_->DrawFeedback(c);
  for (IPTrackObject* t : followers_) t->DrawFeedback(c);
  return answer;
}

// Draws only while a drag is running, whereas DrawTracking draws the handles of the selected
// objects at any time.
std::int32_t CPSelection::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m) {
  if (!primary_) return -1;
  const std::int32_t answer = primary_->DrawHandles(dc, m);
  for (IPTrackObject* t : followers_) t->DrawHandles(dc, m);
  return answer;
}

std::int32_t CPSelection::DrawOverlay(IDrawingsDrawContext* c) {
  if (!primary_) return -1;
  const std::int32_t answer = primary_->DrawOverlay(c);
  for (IPTrackObject* t : followers_) t->DrawOverlay(c);
  return answer;
}

std::int32_t CPSelection::GetCursor(const CPPointF& p) {
  // During a drag the leader alone decides the cursor; otherwise the first object that offers one
  // wins.
  if (primary_) return primary_->GetCursor(p);
  for (auto& o : Objects())
    if (IPTrackObject* t = TrackerOf(o.get()))
      if (const std::int32_t c = t->GetCursor(p); c != cursor::kNone) return c;
  return cursor::kNone;
}

std::int32_t CPSelection::HitTest(const CPPointF& p) {
  for (auto& o : Objects()) {
    IPTrackObject* t = TrackerOf(o.get());
    if (!t) continue;
    // While a tracker is tested, primary_ points to it, so a call back into the selection would
    // meet that tracker. The former value is restored before the result is examined, which keeps
    // the leader of a running drag.
    IPTrackObject* kept = std::exchange(primary_, t);
    const std::int32_t code = t->HitTest(p);
    primary_ = kept;
    if (code != hit::kMiss) return code;
  }
  return hit::kMiss;
}

std::int32_t CPSelection::HitTestEx(const CPPointF& p, CPHitResult& out) {
  for (auto& o : Objects()) {
    IPTrackObject* t = TrackerOf(o.get());
    if (!t) continue;
    const std::int32_t code = t->HitTest(p);
    if (code != hit::kMiss) {
      out.code = code;
      out.extra = 0;
      // Names the object's own tracker and not the composite, so the caller can address the object
      // that was hit.
      out.tracker = t;
      return code;
    }
  }
  // A miss resets the result, so nothing from an earlier hit is left in it.
  out = {};
  return hit::kMiss;
}

std::int32_t CPSelection::OnClick(CPClickEvent& c) {
  // Only a click on a body with a known target is passed on; other clicks get 1, the same answer
  // XTrackObject gives when it has no tracker.
  if (c.hit == hit::kBody && c.target) return c.target->OnClick(c);
  return 1;
}

// ---- operations on every selected object ---------------------------------------------------------

void CPSelection::EachInOneStep(const std::function<bool(CPSlideObject&)>& act) {
  const auto objects = Objects();
  // Returns before the bracket is opened, so an empty selection leaves no undo record.
  if (objects.empty()) return;
  CPUndoCommandData* record = OpenBracket(selection_undo::kBracket);
  bool any = false;
  // act stands first so that it runs for each object; the other way round, || would stop calling
  // it after the first success.
  for (auto& o : objects) any = act(*o) || any;
  // Without a record the changes have still been made, there is just no undo step to close.
  if (!record) return;
  // If one of three objects acted, the step is committed; if none did, it is aborted and no empty
  // step remains.
  if (any)
    record->Commit();
  else
    record->Abort();
}

void CPSelection::ApplyAttributes(IAttributeSet* attributes, bool notify) {
  ComRef<IAttributeSet> given(attributes);  // released in every case
  if (!given) return;
  EachInOneStep([&](CPSlideObject& o) {
    // Each object gets its own copy: the line that one object's shadow asks for stays with it.
    ComRef<IAttributeSet> set;
    // If the copy fails, this object is skipped and does not count as changed.
    if (given->Clone(set.Receive()) != S_OK || !set) return false;
    ComRef<IAttributeSet> own(o.GetProperties());
    const std::int32_t ownFilled = ValueOr(own.get(), kFilled, -1);
    const std::int32_t ownShadow = ValueOr(own.get(), kShadowType, -1);
    const std::int32_t givenFilled = ValueOr(set.get(), kFilled, -1);
    const std::int32_t givenShadow = ValueOr(set.get(), kShadowType, -1);
    // The line is switched on when type 5 and a fill of 0 meet, each taken from the object or from
    // the given set. An object with shadow type 5 that is given kFilled 0 gets kLineOn 1. This has
    // to precede GetIds, so that the added attribute is among the ids applied.
    if ((ownShadow == 5 || givenShadow == 5) && (ownFilled == 0 || givenFilled == 0)) set->SetValue(kLineOn, 1);
    IAttributeSetEnum* raw = nullptr;
    if (set->GetIds(com::IidOf<IAttributeSetEnum>(), reinterpret_cast<void**>(&raw)) != S_OK || !raw) return false;
    ComRef<IAttributeSetEnum> ids(raw);
    o.ApplyAttributes(0, set.Detach(), ids.get());  // takes the copy's reference
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::NudgeObjects(std::int32_t distance, bool horizontal, bool notify) {
  EachInOneStep([&](CPSlideObject& o) {
    o.MoveBy(distance, horizontal);
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::RotateObjectsBy(float angle, bool notify) {
  EachInOneStep([&](CPSlideObject& o) {
    if (!o.CanRotate()) return false;
    // An object at 350 turned by 20 is given 370.
    o.SetRotation(o.GetRotation() + angle);
    return true;
  });
  // The hint is posted even when no selected object can rotate.
  NotifyChanged(notify);
}

// Sets an absolute angle and, unlike RotateObjectsBy, posts no hint of its own.
void CPSelection::SetObjectsRotation(float angle) {
  EachInOneStep([&](CPSlideObject& o) {
    if (!o.CanRotate()) return false;
    o.SetRotation(angle);
    return true;
  });
}

void CPSelection::FlipObjects(bool horizontal, bool notify) {
  EachInOneStep([&](CPSlideObject& o) {
    if (!o.CanRotate()) return false;
    o.Flip(horizontal);
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::MoveObjectsTo(const CPPointF* point) {
  if (!point) return;
  EachInOneStep([&](CPSlideObject& o) {
    // Each object gets the same point, so several selected objects end up on top of one another.
    o.MoveTo(*point);
    return true;
  });
}

void CPSelection::SetObjectsWidth(float width, bool keepMinSide) {
  EachInOneStep([&](CPSlideObject& o) {
    o.SetWidth(width, keepMinSide);
    return true;
  });
}

void CPSelection::SetObjectsHeight(float height, bool keepMinSide) {
  EachInOneStep([&](CPSlideObject& o) {
    o.SetHeight(height, keepMinSide);
    return true;
  });
}

void CPSelection::ScaleObjectsWidth(std::int32_t percent, bool keepMinSide) {
  EachInOneStep([&](CPSlideObject& o) {
    const CPRectF b = o.GetBounds();  // a flipped object's sides are swapped: scale its extent
    // The percentage refers to the present size, so 50 applied twice leaves a quarter. A flipped
    // object with left 100 and right 40 has an extent of 60 and gets a width of 30 at 50 percent.
    o.SetWidth(std::fabs(b.right - b.left) * (static_cast<float>(percent) / 100.0f), keepMinSide);
    return true;
  });
}

void CPSelection::ScaleObjectsHeight(std::int32_t percent, bool keepMinSide) {
  EachInOneStep([&](CPSlideObject& o) {
    const CPRectF b = o.GetBounds();
    o.SetHeight(std::fabs(b.bottom - b.top) * (static_cast<float>(percent) / 100.0f), keepMinSide);
    return true;
  });
}

float CPSelection::GetFirstObjectWidth() const {
  CPRef<CPSlideObject> o = objects_->GetFirst();
  if (!o) return 0.0f;
  const CPRectF b = o->GetBounds();
  return std::fabs(b.right - b.left);
}

float CPSelection::GetFirstObjectHeight() const {
  CPRef<CPSlideObject> o = objects_->GetFirst();
  if (!o) return 0.0f;
  const CPRectF b = o->GetBounds();
  return std::fabs(b.bottom - b.top);
}

void CPSelection::GetObjectsBounds(CPRectF& out) const {
  bool first = true;
  for (auto& o : Objects()) {
    CPRectF b = o->GetBounds();
    b.Normalize();  // flipped objects store their sides swapped
    // The first bounds are copied, not merged, so whatever the caller had in `out` does not widen
    // the union. Sides of 10 to 50 and 40 to 80 give 10 to 80.
    if (first) {
      out = b;
      first = false;
      continue;
    }
    if (b.left < out.left) out.left = b.left;
    if (b.top < out.top) out.top = b.top;
    if (b.right > out.right) out.right = b.right;
    if (b.bottom > out.bottom) out.bottom = b.bottom;
  }
}

void CPSelection::AlignObjects(std::int32_t mode, bool notify) {
  if (mode < align_mode::kLeft || mode > align_mode::kBottom || objects_->IsEmpty()) return;
  CPRectF r;
  // The reference rectangle is fixed before any object moves; otherwise each move would shift the
  // target for the next object.
  if (!alignToSlide_) {
    GetObjectsBounds(r);
  } else {
    CPRef<CPSlide> slide = slides_->GetFirst();
    if (!slide || !slide->GetSlideRect(r)) return;  // no page to align to
  }
  EachInOneStep([&](CPSlideObject& o) {
    // MoveTo places the smaller corner, so a flipped object is aligned by its normalised sides.
    CPRectF b = o.GetBounds();
    b.Normalize();
    // Starts from the object's own corner, so each mode changes one coordinate and leaves the
    // other as it is.
    CPPointF p{b.left, b.top};
    switch (mode) {
      case align_mode::kLeft: p.x = r.left; break;
      case align_mode::kCentre: {
        // For a reference of 0 to 200 and an object 60 wide, half is 100 and own is 30, which puts
        // the left side at 70.
        const float half = (r.right - r.left) * 0.5f, own = (b.right - b.left) * 0.5f;
        p.x = r.left + half - own;
        break;
      }
      case align_mode::kRight: p.x = r.right - (b.right - b.left); break;
      case align_mode::kTop: p.y = r.top; break;
      case align_mode::kMiddle: {
        const float half = (r.bottom - r.top) * 0.5f, own = (b.bottom - b.top) * 0.5f;
        p.y = r.top + half - own;
        break;
      }
      // Only kBottom arrives here, as other values were turned away at the top.
      default: p.y = r.bottom - (b.bottom - b.top); break;
    }
    o.MoveTo(p);
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::NudgeShadows(float distance, std::int32_t direction, bool notify) {
  if (distance == 0.0f || direction < shadow_direction::kUp || direction > shadow_direction::kRight) return;
  const bool vertical = direction == shadow_direction::kUp || direction == shadow_direction::kDown;
  // Up and left are negative, so a growing y offset moves the shadow down.
  const float step = direction == shadow_direction::kUp || direction == shadow_direction::kLeft ? -distance : distance;
  const std::int32_t offsetId = vertical ? kShadowOffsetY : kShadowOffsetX;
  const std::int32_t secondId = vertical ? kShadowSecondOffsetY : kShadowSecondOffsetX;
  EachInOneStep([&](CPSlideObject& o) {
    o.SetPropertyUndoable(kShadowOn, 1);
    ComRef<IAttributeSet> set(o.GetProperties());
    std::int32_t bits = 0;
    float value = 0.0f;
    if (set && set->Lookup(offsetId, 1, &bits) == S_OK) value = std::bit_cast<float>(bits);
    // A stored NaN or infinity would survive the addition below, so the offset starts again from
    // 0.
    if (!std::isfinite(value)) value = 0.0f;
    const float next = value + step;
    const bool hasSecond = set && set->Lookup(secondId, 1, &bits) == S_OK;
    o.SetPropertyUndoable(offsetId, std::bit_cast<std::int32_t>(next));
    // Written only where the object already has a second offset, and always as twice the first: an
    // offset of 3 nudged up by 2 becomes 1, and the second becomes 2.
    if (hasSecond) o.SetPropertyUndoable(secondId, std::bit_cast<std::int32_t>(2.0f * next));
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::ToggleShadows(bool notify) {
  EachInOneStep([&](CPSlideObject& o) {
    ComRef<IAttributeSet> set(o.GetProperties());
    std::int32_t v = 0;
    const bool present = set && set->Lookup(kShadowOn, 0, &v) == S_OK;
    if (present && v == -1) return false;
    // A value of 1 becomes 0, while 0 or a missing value becomes 1. Each object goes by its own
    // state, so a mixed selection swaps and does not become uniform.
    o.SetPropertyUndoable(kShadowOn, present && v == 1 ? 0 : 1);
    return true;
  });
  NotifyChanged(notify);
}

void CPSelection::FitObjectsToSlide() {
  EachInOneStep([&](CPSlideObject& o) {
    o.FitToSlide();
    return true;
  });
}

// ---- text commands -------------------------------------------------------------------------------

void CPSelection::OnAddText() {
  CPRef<CPSlideObject> o = objects_->GetFirst();
  if (!o) return;
  // Comes before GetText, so that the text body is fetched after the object has been prepared.
  o->PrepareTextEntry();
  if (IPTextBody* text = o->GetText()) text->MarkWithoutParaRuns(1);
  // The hint carries a plain pointer that `o` keeps valid only during this call; an observer that
  // stores it needs a reference of its own.
  Notify(hint::kStartTextEdit, reinterpret_cast<std::uintptr_t>(o.get()));
}

void CPSelection::OnEditText() {
  CPRef<CPSlideObject> o = objects_->GetFirst();
  if (o) Notify(hint::kStartTextEdit, reinterpret_cast<std::uintptr_t>(o.get()));
}

void CPSelection::OnUpdateEditText(framework::CCmdUI* ui) {
  CPRef<CPSlideObject> o = objects_->GetFirst();
  bool enable = false;
  if (o) {
    std::int32_t type = -1;
    if (IDrawing* d = o->ClientDrawing()) d->GetShapeType(&type);
    // The type stays -1 when there is no drawing, so the command is then enabled only by existing
    // text content.
    enable = o->TextContent() != nullptr || drawing_utils::IsTextEffectShapeType(type);
  }
  ui->Enable(enable);
}

const framework::MessageMap* CPSelection::GetMessageMap() const {
  // Built once, on the first call, and chained to the base class map, where commands not listed
  // here are looked up next.
  static const framework::MessageMap map(framework::CCmdTarget::GetMessageMap(),
                                         {
                                             framework::Command<&CPSelection::OnAddText>(selection_commands::kAddText),
                                             framework::Command<&CPSelection::OnEditText>(selection_commands::kEditText),
                                             framework::Update<&CPSelection::OnUpdateEditText>(selection_commands::kEditText),
                                         });
  return &map;
}
