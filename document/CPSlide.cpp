#include "document/CPSlide.h"

#include "document/CPDoc.h"
#include "document/CPUndoCommandData.h"

CPSlide::~CPSlide() = default;

void CPSlide::OnFinalRelease() { notes_.reset(); }

std::uint32_t CPSlide::GetFlags() const {
  return (followObjects_ ? kFollowObjects : 0) | (followScheme_ ? kFollowScheme : 0) |
         (followBackground_ ? kFollowBackground : 0);
}

void CPSlide::SetFlags(std::uint32_t f) {
  followObjects_ = (f & kFollowObjects) != 0;
  followScheme_ = (f & kFollowScheme) != 0;
  followBackground_ = (f & kFollowBackground) != 0;
}

CPDoc* CPSlide::GetDocument() const { return site_ ? site_->GetDocument() : nullptr; }

std::int32_t CPSlide::GetPosition() const { return site_ ? site_->IndexOf(this) : -1; }

void CPSlide::Notify(std::uint32_t hint, std::uintptr_t parameter) {
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(hint, parameter);
}

std::int32_t CPSlide::MoveBy(std::int32_t steps) {
  CPDoc* doc = GetDocument();
  if (!doc) return -1;
  auto change = doc->ChangeScope();
  CPUndoCommandData* record = doc->AddUndoData(this, nullptr, slide_undo::kSlideMoved, 1);
  const std::int32_t oldPos = GetPosition();
  const std::int32_t newPos = site_->Move(this, steps);
  if (record) {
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
    record->WriteInt32(site_->IndexOf(this));
    record->Commit();
  }
  return 0;
}

void WriteAnimationImage(CPUndoCommandData& r, const CPAnimationSettings& s) {
  r.WriteInt32(0);
  r.WriteInt32(s.effect);
  r.WriteInt32(s.speed);
  r.WriteInt32(s.StoredAdvanceTime());
  r.WriteInt32(s.GetFlags());  // flags in bytes 16-17, two reserved bytes after them
}

CPAnimationSettings ReadAnimationImage(CPUndoCommandData& r) {
  CPAnimationSettings s;
  r.ReadInt32();
  s.effect = r.ReadInt32().value_or(s.effect);
  s.speed = r.ReadInt32().value_or(s.speed);
  s.SetStoredAdvanceTime(r.ReadInt32().value_or(0));
  if (auto f = r.ReadInt32()) s.SetFlags(static_cast<std::uint16_t>(*f & 0xFFFF));
  return s;
}

void CPSlide::SetAnimationSettings(const CPAnimationSettings& s) {
  if (CPDoc* doc = GetDocument()) {
    auto change = doc->ChangeScope();
    if (CPUndoCommandData* record = doc->AddUndoData(this, nullptr, slide_undo::kTransition, 1)) {
      WriteAnimationImage(*record, GetAnimationSettings());
      WriteAnimationImage(*record, s);
      record->Commit();
    }
  }
  CPObject::SetAnimationSettings(s);
}

void CPSlide::IncrementUseCount(std::int32_t) {
  if (CPSlide* m = GetMaster(); m && m != this) m->IncrementUseCount();
  ++useCount_;
}

bool CPSlide::Undo(CPUndoRedoContext&, CPUndoCommandData& r) {
  switch (r.GetCode()) {
    case slide_undo::kSlideInserted:
      if (site_) site_->Remove(this);
      Notify(hint::kViewsRebuild, reinterpret_cast<std::uintptr_t>(this));
      return true;
    case slide_undo::kSlideMoved: {
      const std::int32_t cur = GetPosition();
      const auto old = r.ReadInt32();
      if (old && site_) site_->Move(this, *old - cur);
      Notify(hint::kViewsRebuild, 0);
      return true;
    }
    case slide_undo::kTransition:
      CPObject::SetAnimationSettings(ReadAnimationImage(r));
      return true;
    default:
      return true;
  }
}

bool CPSlide::Redo(CPUndoRedoContext&, CPUndoCommandData& r) {
  switch (r.GetCode()) {
    case slide_undo::kSlideInserted: {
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
      ReadAnimationImage(r);
      CPObject::SetAnimationSettings(ReadAnimationImage(r));
      return true;
    default:
      return true;
  }
}

bool CPSlide::FreeData(CPUndoCommandData&) { return true; }
