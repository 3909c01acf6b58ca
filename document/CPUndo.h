/*
 * Splits the history into an interface, through which commands report back, and an implementation
 * that holds the state. A command announces its end with EndCommand or AbortCommand, and the
 * implementation acts only if that command is the one it is recording. Undo and Redo take a
 * command from the back of one stack and push it onto the back of the other, so the next one to
 * run is at the back.
 */
#pragma once
// The document's undo history: the undo and redo stacks, the command being recorded and the nested
// suspension of recording.
#include <cstdint>
#include <vector>

#include "document/CPUndoCommand.h"

class CPUndo {
public:
  virtual ~CPUndo() = default;
  virtual void EndCommand(CPUndoCommand* command) = 0;
  virtual void AbortCommand(CPUndoCommand* command) = 0;
  virtual CPUndoCommandData* AddData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                                     std::uint32_t flags) = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual bool Undo(CPUndoRedoContext& context) = 0;
  virtual bool Redo(CPUndoRedoContext& context) = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  virtual void Clear() = 0;
};

class CPUndoImpl final : public CPUndo {
public:
  CPUndoImpl() = default;
  ~CPUndoImpl() override;
  CPUndoImpl(const CPUndoImpl&) = delete;
  CPUndoImpl& operator=(const CPUndoImpl&) = delete;

  void EndCommand(CPUndoCommand* command) override;
  void AbortCommand(CPUndoCommand* command) override;
  CPUndoCommandData* AddData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                             std::uint32_t flags) override;
  bool CanUndo() const override { return !undo_.empty(); }
  bool CanRedo() const override { return !redo_.empty(); }
  std::int32_t UndoCount() const { return static_cast<std::int32_t>(undo_.size()); }
  bool Undo(CPUndoRedoContext& context) override;
  bool Redo(CPUndoRedoContext& context) override;
  void Suspend() override { ++suspend_; }
  void Resume() override {
    // Held at zero, so a surplus Resume does not cancel a later Suspend.
    if (--suspend_ < 0) suspend_ = 0;
  }
  void Clear() override;

  std::int32_t SuspendCount() const { return suspend_; }
  CPUndoCommand* Recording() const { return recording_.get(); }
  const std::vector<CPRefPtr<CPUndoCommand>>& UndoStack() const { return undo_; }
  const std::vector<CPRefPtr<CPUndoCommand>>& RedoStack() const { return redo_; }

private:
  std::vector<CPRefPtr<CPUndoCommand>> undo_;
  std::vector<CPRefPtr<CPUndoCommand>> redo_;
  // Null while nothing is being recorded; AddData fills it and the end or abort of the command
  // empties it.
  CPRefPtr<CPUndoCommand> recording_;
  // While this is above zero AddData returns null, so providers must cope with getting no record.
  std::int32_t suspend_ = 0;
};
