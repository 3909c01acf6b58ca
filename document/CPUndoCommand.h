#pragma once
// One undoable command: the records opened while it was being recorded, compacted when the last open
// record is committed.
#include <cstdint>
#include <vector>

#include "document/CPUndoCommandData.h"

class CPUndo;

class CPUndoCommand : public CPRefCount {
public:
  CPUndoCommand(CPUndo* owner, bool accept) : owner_(owner), accept_(accept) {}
  ~CPUndoCommand() override = default;

  virtual bool IsOpen() const { return nesting_ != 0; }
  virtual void Begin() { ++nesting_; }
  virtual void CommitRecord(CPUndoCommandData* record);
  virtual void AbortRecord(CPUndoCommandData* record);
  /// A new record (borrowed: the command owns it), or null when the command accepts no records.
  virtual CPUndoCommandData* AddData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                                     std::uint32_t flags);
  virtual bool Undo(CPUndoRedoContext& context);
  virtual bool Redo(CPUndoRedoContext& context);

  /// The records in their replay order (after compaction).
  const std::vector<CPRefPtr<CPUndoCommandData>>& Records() const { return list_; }
  std::int32_t Nesting() const { return nesting_; }

  /// The compaction of a bracketed list (each record at its opening and at its closing).
  static std::vector<CPRefPtr<CPUndoCommandData>> Compact(const std::vector<CPRefPtr<CPUndoCommandData>>& list);

private:
  std::vector<CPRefPtr<CPUndoCommandData>> list_;
  CPUndo* owner_;  // not counted
  bool accept_;
  std::int32_t nesting_ = 0;
};
