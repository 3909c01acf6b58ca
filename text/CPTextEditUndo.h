#pragma once
// The in-place text editor's own undo: snapshots of the whole edited text (its RTF image and the
// selection) before and after each user action, restored on undo and redo. One action is one entry;
// consecutive keystrokes gather in one open typing entry. Every entry also puts a marker record into
// the document's undo for the edited object, so that the document's steps stay in line with the
// editor's: an entry of kind 1 (typing, formatting, cut, paste, symbol, thesaurus) gives its record up
// when it closes, an entry of kind 0 (changes made to the text body directly and the commit on close)
// keeps it, and undoing it undoes the document's step for this editor as well.
//
// The manager knows the editor only through IPTextEditUndoHost; it holds no Qt and no text services.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "document/CPRefCount.h"

class CPUndoCommandData;

/// A snapshot of the editor's content.
struct CPTextEditUndoState {
  std::string rtf;
  std::int32_t selStart = 0;
  std::int32_t selEnd = 0;
};

/// What the undo manager asks of its editor.
class IPTextEditUndoHost {
public:
  /// The editor's whole text as RTF and its selection.
  virtual void SaveState(CPTextEditUndoState& state) = 0;
  virtual void RestoreState(const CPTextEditUndoState& state) = 0;
  /// The marker record in the document's undo for the edited object (borrowed), or null.
  virtual CPUndoCommandData* AddDocumentUndoRecord() = 0;
  /// Undoes (redo: redoes) the document's step for this editor, when the editor has a document.
  virtual void ReplayDocumentStep(bool redo) = 0;

protected:
  ~IPTextEditUndoHost() = default;
};

class CPTextEditUndo {
public:
  static constexpr std::uint8_t kKindDirect = 0;  // changes the body itself; keeps its document record
  static constexpr std::uint8_t kKindEdit = 1;    // edits in the editor; gives its record up

  explicit CPTextEditUndo(IPTextEditUndoHost& host) : host_(host) {}
  CPTextEditUndo(const CPTextEditUndo&) = delete;
  CPTextEditUndo& operator=(const CPTextEditUndo&) = delete;

  /// Editing of another object begins: not replaying, no open groups, both stacks empty.
  void Reset();
  /// The editor window was made (unless replaying): no open typing entry, both stacks empty.
  void Clear();

  /// Opens a group of a kind; false for a nested group, which records nothing of its own.
  bool BeginGroup(std::uint8_t kind);
  /// Closes a group; the outermost closes its entry and empties the redo stack.
  void EndGroup();
  /// Closes an open typing entry.
  void CloseTyping();
  /// A typed character is about to go in: opens the typing entry when none is open.
  void Typing();

  void Undo();
  void Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool IsReplaying() const { return replaying_; }
  bool IsTypingOpen() const { return typing_; }
  std::int32_t Nesting() const { return nesting_; }
  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }

  /// Brackets one action: BeginGroup on construction, EndGroup on every way out.
  class Group {
  public:
    Group(CPTextEditUndo* undo, std::uint8_t kind) : undo_(undo) {
      if (undo_) undo_->BeginGroup(kind);
    }
    ~Group() {
      if (undo_) undo_->EndGroup();
    }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

  private:
    CPTextEditUndo* undo_;
  };

private:
  struct Entry {
    std::shared_ptr<const CPTextEditUndoState> before;
    std::shared_ptr<const CPTextEditUndoState> after;
    CPRefPtr<CPUndoCommandData> record;
    std::uint8_t kind = kKindEdit;
    bool typingOpen = false;  // the open typing entry (a redo may have put others above it)
  };
  std::shared_ptr<const CPTextEditUndoState> Snapshot();
  void Push(std::uint8_t kind);
  void Close(Entry& entry);

  IPTextEditUndoHost& host_;
  std::deque<Entry> undo_;
  std::deque<Entry> redo_;
  bool replaying_ = false;
  bool typing_ = false;
  std::int32_t nesting_ = 0;
};
