/*
 * Keeps two stacks of entries, each with a snapshot from before and one from after a user action,
 * and moves entries between them on undo and redo. A group or a run of keystrokes pushes its entry
 * first and gets the second snapshot only on closing, so the opening call has to come before the
 * text changes. While a state is being restored, the replaying flag turns away typing and further
 * undo or redo.
 */
#include "text/CPTextEditUndo.h"

#include "document/CPUndo.h"

namespace {

// Clears a flag on every way out.
struct Replaying {
  explicit Replaying(bool& flag) : flag_(flag) { flag_ = true; }
  ~Replaying() { flag_ = false; }
  bool& flag_;
};

}  // namespace

void CPTextEditUndo::Reset() {
  replaying_ = false;
  nesting_ = 0;
  undo_.clear();
  redo_.clear();
}

void CPTextEditUndo::Clear() {
  if (replaying_) return;
  typing_ = false;
  undo_.clear();
  redo_.clear();
}

std::shared_ptr<const CPTextEditUndoState> CPTextEditUndo::Snapshot() {
  auto state = std::make_shared<CPTextEditUndoState>();
  host_.SaveState(*state);
  return state;
}

void CPTextEditUndo::Push(std::uint8_t kind) {
  Entry entry;
  entry.kind = kind;
  entry.before = Snapshot();
  entry.record = host_.AddDocumentUndoRecord();
  undo_.push_back(std::move(entry));
}

void CPTextEditUndo::Close(Entry& entry) {
  entry.after = Snapshot();
  if (!entry.record) return;
  if (entry.kind == kKindEdit) {
    // Dropping the aborted record also makes Undo and Redo leave the document alone, since they
    // replay its step only for an entry that still has one.
    entry.record->Abort();
    entry.record = nullptr;
  } else {
    entry.record->Commit();
  }
}

bool CPTextEditUndo::BeginGroup(std::uint8_t kind) {
  if (nesting_++ > 0) return false;
  CloseTyping();
  Push(kind);
  return true;
}

void CPTextEditUndo::EndGroup() {
  if (nesting_ <= 0) return;
  if (--nesting_ == 0 && !replaying_) {
    if (!undo_.empty()) Close(undo_.back());
    redo_.clear();
  }
}

void CPTextEditUndo::CloseTyping() {
  if (replaying_ || !typing_) return;
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    if (!it->typingOpen) continue;
    it->typingOpen = false;
    Close(*it);
    break;
  }
  redo_.clear();
  typing_ = false;
}

void CPTextEditUndo::Typing() {
  if (replaying_) return;
  if (!typing_) {
    Push(kKindEdit);
    undo_.back().typingOpen = true;
  }
  typing_ = true;
}

void CPTextEditUndo::Undo() {
  if (replaying_) return;
  // An open typing entry has no snapshot of the typed text yet; closing it here takes one before
  // the older state is restored, so that Redo can bring the typing back.
  CloseTyping();
  if (undo_.empty()) return;
  Replaying guard(replaying_);
  Entry entry = std::move(undo_.back());
  undo_.pop_back();
  if (entry.before) host_.RestoreState(*entry.before);
  if (entry.record) host_.ReplayDocumentStep(false);
  redo_.push_back(std::move(entry));
}

void CPTextEditUndo::Redo() {
  if (replaying_ || redo_.empty()) return;
  Replaying guard(replaying_);
  Entry entry = std::move(redo_.back());
  redo_.pop_back();
  if (entry.after) host_.RestoreState(*entry.after);
  if (entry.record) host_.ReplayDocumentStep(true);
  undo_.push_back(std::move(entry));
}
