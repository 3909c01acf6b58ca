#pragma once
// One provider's record inside an undoable command: an opaque byte stream only its provider reads.
#include <cstdint>
#include <optional>

#include "document/CPRefCount.h"
#include "document/IPUndoCommandProvider.h"
#include "platform/base/MemFile.h"

class CPUndoCommand;

class CPUndoCommandData : public CPRefCount {
public:
  CPUndoCommandData(CPUndoCommand* owner, IPUndoCommandProvider* provider, std::uint32_t code);
  /// Rewinds the stream, hands the record to the provider's FreeData and releases the provider.
  ~CPUndoCommandData() override;

  /// The provider gives the record up (its command drops it; the last open record drops the command).
  virtual void Abort();
  /// The provider has finished the record.
  virtual void Commit();
  virtual std::uint32_t GetCode() const { return code_; }
  virtual std::size_t Write(const void* buffer, std::size_t length);
  virtual std::size_t Read(void* buffer, std::size_t length);
  virtual bool IsEnclosing() const { return enclosing_; }
  virtual void SetEnclosing() { enclosing_ = true; }
  virtual std::int32_t GetRunCount() const { return runCount_; }
  virtual void ResetRunCount() { runCount_ = 0; }
  virtual bool Undo(CPUndoRedoContext& context);
  virtual bool Redo(CPUndoRedoContext& context);
  virtual const CPUndoCommandData* GetRecord() const { return this; }

  IPUndoCommandProvider* Provider() const { return provider_; }

  // Little-endian 32-bit fields, the form every record of the model uses.
  void WriteInt32(std::int32_t v);
  void WriteUInt32(std::uint32_t v) { WriteInt32(static_cast<std::int32_t>(v)); }
  void WriteFloat(float v);
  /// Empty when the stream ends before four bytes.
  std::optional<std::int32_t> ReadInt32();
  std::optional<float> ReadFloat();
  bool Skip(std::size_t bytes);
  std::size_t Length() const { return stream_.GetLength(); }

private:
  CPUndoCommand* owner_;  // not counted
  IPUndoCommandProvider* provider_;
  std::uint32_t code_;
  bool enclosing_ = false;
  std::int32_t runCount_ = 0;
  base::CMemFile stream_{1024};
};
