#pragma once
// The face of everything that can undo its own changes, and the context handed to it during replay.
#include <cstdint>

class CPUndoCommandData;

/// The one-word context of an undo or redo pass: 0 for the plain undo and redo, the caller's value for
/// the in-context variants (the in-place text editor passes its own non-zero value).
class CPUndoRedoContext {
public:
  explicit CPUndoRedoContext(std::uint32_t value = 0) : value_(value) {}
  virtual ~CPUndoRedoContext() = default;
  std::uint32_t GetData() const { return value_; }

private:
  std::uint32_t value_;
};

struct IPUndoCommandProvider {
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  /// Reverses the change the record describes; the history ignores the answer.
  virtual bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) = 0;
  virtual bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) = 0;
  /// The record is being destroyed: release what its bytes refer to.
  virtual bool FreeData(CPUndoCommandData& record) = 0;

protected:
  ~IPUndoCommandProvider() = default;
};
