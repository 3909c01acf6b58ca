// The document's slide operations: a new presentation, adding, duplicating and visiting slides.
#include "document/CPDoc.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPUndoCommandData.h"

// Returns the selection to work on. A selection_ set elsewhere wins; otherwise the document makes
// one of its own, once, and points selection_ at it. selection_ is only a borrowed pointer, while
// ownSelection_ keeps the object alive.
CPSelection* CPDoc::EnsureSelection() {
  if (!selection_) {
    if (!ownSelection_) ownSelection_ = std::make_unique<CPSelection>(this);
    selection_ = ownSelection_.get();
  }
  return selection_;
}

void CPDoc::CreateDefaultTextStyle() {
  // Text type 4 is layout::kTextOther. The null second argument means that no master is behind
  // this style, and Adopt takes over the reference that Create returns.
  defaultStyle_ = CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(this, nullptr, 4, FontTable()));
}

void CPDoc::InitNewPresentation() {
  CreateDefaultTextStyle();
  CreateDefaultMaster();
}

// A document that already has slides is left alone. Otherwise the selection and the default master
// are set up first, because NewSlide reads both, and the first slide is added with undo suspended.
bool CPDoc::OnNewDocument() {
  if (GetSlideCount() > 0) return true;
  EnsureSelection();
  InitNewPresentation();
  SuspendUndo();
  NewSlide(2, true, true);
  ResumeUndo();
  NotifyObservers(hint::kNewDocument, 0);
  return true;
}

// Makes a slide on the first master without putting it into the slide list; InsertSlide does that.
// The one early return comes before SuspendUndo, so each suspend is matched by a resume, even when
// CreateSlide gives nothing.
CPRef<CPSlide> CPDoc::CreateNormalSlide(std::int32_t layoutKind) {
  auto change = ChangeScope();
  if (masters_->IsEmpty() && !CreateDefaultMaster()) return {};
  CPRef<CPSlide> master = masters_->GetFirst();
  SuspendUndo();
  CPRef<CPSlide> slide = CreateSlide();
  if (slide) {
    slide->SetMaster(master.get());
    slide->SetAnimationSettings(master->GetAnimationSettings());
    slide->SetLayout(layoutKind);
  }
  ResumeUndo();
  return slide;
}

CPSlide* CPDoc::InsertSlide(std::int32_t layoutKind) {
  auto change = ChangeScope();
  CPRef<CPSlide> slide = CreateNormalSlide(layoutKind);
  if (!slide) return nullptr;
  std::int32_t position = -1;
  if (selection_)
    if (CPSlide* current = selection_->GetCurrentSlide(); current && current->GetSite())
      position = current->GetSite()->IndexOf(current);
  CPSlide* raw = slide.get();
  // The new slide goes right after the current one: with the current slide at 2 it lands at 3.
  // Without a current slide it goes to the end.
  const std::int32_t at = position < 0 ? slides_->GetCount() : position + 1;
  if (xNormalSite_.Insert(raw, at) != 0) return nullptr;
  // The insertion is recorded between opening the bracket and committing it. Without a bracket the
  // slide still stays inserted, just unrecorded.
  if (CPUndoCommandData* bracket = AddUndoData(this, nullptr, kUndoBracket, 1)) {
    raw->RecordInsertion();
    bracket->Commit();
  }
  return raw;
}

CPSlide* CPDoc::NewSlide(std::int32_t layoutKind, bool select, bool notify) {
  CPSlide* slide = InsertSlide(layoutKind);
  if (!slide) return nullptr;
  if (notify) NotifyObservers(hint::kSlideAdded, reinterpret_cast<std::uintptr_t>(slide));
  if (select) slide->Select(select_flags::kNotify | select_flags::kReplace);
  return slide;
}

// The selected slides are copied into a local list first, so that inserting and notifying cannot
// disturb the loop. Copies go to the end in selection order: with five slides and two selected,
// they land at 5 and 6. Slides that are not normal slides are skipped.
void CPDoc::OnDuplicateSlide() {
  if (!selection_) return;
  std::vector<CPRef<CPSlide>> selected;
  for (std::int32_t i = 0; i < selection_->GetSlideCount(); ++i)
    selected.push_back(selection_->GetSelectedSlides()->GetAt(i));
  CPSlide* last = nullptr;
  for (auto& s : selected) {
    auto* normal = dynamic_cast<CPNormalSlide*>(s.get());
    CPRef<CPSlide> copy = normal ? normal->Duplicate() : CPRef<CPSlide>();
    last = nullptr;
    if (!copy) continue;
    // The raw pointer is taken before copy is moved away, and dropped again if the insertion
    // fails.
    last = copy.get();
    if (!InsertSlide(std::move(copy), slides_->GetCount())) {
      last = nullptr;
      continue;
    }
    NotifyObservers(hint::kSlideAdded, reinterpret_cast<std::uintptr_t>(last));
  }
  if (last) last->Select(select_flags::kReplace);
}

// The object selection is cleared even when no move follows. A current slide that is not in
// current_ ends the call, and so does a step that finds no target.
void CPDoc::GoToStep(std::int32_t step) {
  CPSelection* selection = EnsureSelection();
  CPSlide* current = selection->GetCurrentSlide();
  selection->ClearObjectSelection(select_flags::kNotify);
  if (!current) return;
  const std::int32_t at = current_->GetIndexOf(CPRef<CPSlide>(current));
  if (at < 0) return;
  CPRef<CPSlide> target = current_->GetAt(at + step);
  if (!target || GetSlideCount() == 0) return;
  selection->SelectSlide(target.get(), select_flags::kReplace);
  // Going through uint32 stops a negative id from being sign-extended: 0x80000001 stays that value
  // in a 64-bit argument.
  NotifyObservers(hint::kCurrentSlide, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(target->GetId())));
}

// Unlike GoToStep, this also works with no current slide. It sends no notification when the target
// is already current.
void CPDoc::GoToEnd(bool last) {
  CPSelection* selection = EnsureSelection();
  CPSlide* current = selection->GetCurrentSlide();
  selection->ClearObjectSelection(select_flags::kNotify);
  CPRef<CPSlide> target = last ? current_->GetLast() : current_->GetFirst();
  if (!target || target.get() == current || GetSlideCount() == 0) return;
  selection->SelectSlide(target.get(), select_flags::kReplace);
  NotifyObservers(hint::kCurrentSlide, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(target->GetId())));
}

// Made on first request and then kept, so flags and import matter only to the call that creates
// it.
CPSlide* CPDoc::GetNotesMaster(std::uint32_t flags, bool import) {
  if (!notesMaster_) {
    auto change = ChangeScope();
    notesMaster_ = MakeSlide(&CPNotesSlide::Make, &xMasterSite_, NextSlideId(), true, nullptr, import, flags);
  }
  return notesMaster_.get();
}

// A slide has at most one notes page here: an existing one is returned unchanged. A new page takes
// the slide's own id and site, and the two are then linked in both directions.
CPSlide* CPDoc::CreateNotesPage(CPSlide* slide, std::uint32_t flags, bool import) {
  if (!slide) return nullptr;
  if (CPSlide* notes = slide->GetNotesSlide()) return notes;
  auto change = ChangeScope();
  CPSlide* master = GetNotesMaster(flags, import);
  CPRef<CPSlide> page = MakeSlide(&CPNotesSlide::Make, slide->GetSite(), slide->GetId(), true, master, import, flags);
  if (!page) return nullptr;
  page->SetPageOf(slide);
  slide->SetNotesSlide(page.get());
  return page.get();
}
