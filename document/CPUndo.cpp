/*
 * Records undoable commands and replays them through the providers that wrote their records. The
 * history's AddData starts a command when none is being recorded and adds a record to it; the
 * provider fills the record, then commits or aborts it. Records may nest, and the command closes
 * when its count of open records falls to zero: a commit then compacts the list and puts the
 * command on the undo stack, while an abort drops the command. Undo and Redo run the records
 * backwards or forwards and move the command between the stacks.
 */
#include "document/CPUndo.h"

#include <bit>
#include <cstring>

// ---- records --------------------------------------------------------------------------------------

CPUndoCommandData::CPUndoCommandData(CPUndoCommand* owner, IPUndoCommandProvider* provider, std::uint32_t code)
    : owner_(owner), provider_(provider), code_(code) {
  if (provider_) provider_->AddRef();
  // Counts this record as open, which keeps the command recording until a matching commit or
  // abort.
  if (owner_) owner_->Begin();
}

CPUndoCommandData::~CPUndoCommandData() {
  // FreeData gets the stream at its start, so the provider can read back what it has to free.
  stream_.SeekToBegin();
  if (provider_) {
    provider_->FreeData(*this);
    provider_->Release();
  }
}

void CPUndoCommandData::Abort() {
  if (owner_) owner_->AbortRecord(this);
}

void CPUndoCommandData::Commit() {
  if (owner_) owner_->CommitRecord(this);
}

std::size_t CPUndoCommandData::Write(const void* buffer, std::size_t length) {
  return stream_.Write(buffer, length) ? length : 0;
}

std::size_t CPUndoCommandData::Read(void* buffer, std::size_t length) { return stream_.Read(buffer, length); }

// Shifts split the value, so the bytes do not depend on the host's order: 0x01020304 is written as
// 04 03 02 01.
void CPUndoCommandData::WriteInt32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  Write(b, 4);
}

void CPUndoCommandData::WriteFloat(float v) { WriteInt32(std::bit_cast<std::int32_t>(v)); }

std::optional<std::int32_t> CPUndoCommandData::ReadInt32() {
  unsigned char b[4];
  if (Read(b, 4) != 4) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::optional<float> CPUndoCommandData::ReadFloat() {
  auto v = ReadInt32();
  if (!v) return std::nullopt;
  return std::bit_cast<float>(*v);
}

bool CPUndoCommandData::Skip(std::size_t bytes) {
  return stream_.Seek(static_cast<std::int64_t>(bytes), base::CMemFile::SeekFrom::Current);
}

// The count goes up before the provider is called. As the command resets it before each replay,
// the provider sees 1 on a record's first run and 2 on the second run of an enclosing record.
bool CPUndoCommandData::Undo(CPUndoRedoContext& context) {
  ++runCount_;
  stream_.SeekToBegin();
  return provider_ ? provider_->Undo(context, *this) : false;
}

bool CPUndoCommandData::Redo(CPUndoRedoContext& context) {
  ++runCount_;
  stream_.SeekToBegin();
  return provider_ ? provider_->Redo(context, *this) : false;
}

// ---- commands -------------------------------------------------------------------------------------

CPUndoCommandData* CPUndoCommand::AddData(IPUndoCommandProvider* provider, void*, std::uint32_t code,
                                          std::uint32_t) {
  if (!accept_) return nullptr;
  auto* record = new CPUndoCommandData(this, provider, code);
  // This is the opening entry. CommitRecord adds a second entry for the same record, and Compact
  // reads the two as a pair of brackets.
  list_.push_back(CPRefPtr<CPUndoCommandData>(record));
  return record;
}

void CPUndoCommand::CommitRecord(CPUndoCommandData* record) {
  if (nesting_ <= 0) return;  // the command is closed already
  bool found = false;
  for (const auto& r : list_)
    if (r->GetRecord() == record) found = true;
  // An aborted record, or one of another command, is no longer or never was in the list and must
  // not lower the count.
  if (!found) return;
  list_.push_back(CPRefPtr<CPUndoCommandData>(record));
  if (--nesting_ == 0) {
    // Compacted before the history is told, so a command on the undo stack already has its replay
    // list.
    list_ = Compact(list_);
    CPRefPtr<CPUndoCommand> keep(this);  // the history may drop the last other reference
    if (owner_) owner_->EndCommand(this);
  }
}

void CPUndoCommand::AbortRecord(CPUndoCommandData* record) {
  if (nesting_ <= 0) return;
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if ((*it)->GetRecord() != record) continue;
    CPRefPtr<CPUndoCommandData> keepRecord(record);  // the caller is still inside the record
    CPRefPtr<CPUndoCommand> keep(this);
    // A record that is still open has just its opening entry, so erasing one entry removes it
    // whole.
    list_.erase(it);
    if (--nesting_ == 0 && owner_) owner_->AbortCommand(this);
    return;
  }
}

// Turns the bracketed list into the replay list. A record with nothing inside it is kept once; one
// that encloses others is marked and kept at both ends. For example, A B B A becomes A B A with A
// marked as enclosing, and A A becomes A.
std::vector<CPRefPtr<CPUndoCommandData>> CPUndoCommand::Compact(const std::vector<CPRefPtr<CPUndoCommandData>>& list) {
  std::vector<CPRefPtr<CPUndoCommandData>> out;
  if (list.size() < 2) return out;
  std::size_t cur = 0;
  std::size_t next = 1;
  for (;;) {
    out.push_back(list[cur]);
    if (list[next].get() == list[cur].get())
      ++next;  // the closing twin
    else
      list[cur]->SetEnclosing();
    if (next >= list.size()) break;
    cur = next;
    ++next;
    if (next >= list.size()) break;
  }
  // The walk can end on the closing entry of an enclosing record without having written it, as
  // with the last A of A B B A, so it is added here.
  if (out.back().get() != list.back().get()) out.push_back(list.back());
  return out;
}

bool CPUndoCommand::Undo(CPUndoRedoContext& context) {
  for (const auto& r : list_) r->ResetRunCount();
  const auto records = list_;  // a provider may not change the list, but keep the walk safe
  // Backwards, so later changes are taken back before the earlier ones they were built on.
  for (auto it = records.rbegin(); it != records.rend(); ++it) (*it)->Undo(context);
  return true;
}

bool CPUndoCommand::Redo(CPUndoRedoContext& context) {
  for (const auto& r : list_) r->ResetRunCount();
  const auto records = list_;
  for (const auto& r : records) r->Redo(context);
  return true;
}

// ---- history --------------------------------------------------------------------------------------

CPUndoImpl::~CPUndoImpl() = default;

void CPUndoImpl::EndCommand(CPUndoCommand* command) {
  if (!command || command != recording_.get()) return;
  undo_.push_back(recording_);
  // The undone commands were made for a state that this new command has replaced, so they can no
  // longer be redone.
  redo_.clear();
  recording_.reset();
}

void CPUndoImpl::AbortCommand(CPUndoCommand* command) {
  if (!command || command != recording_.get()) return;
  recording_.reset();
}

CPUndoCommandData* CPUndoImpl::AddData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                                       std::uint32_t flags) {
  if (suspend_ > 0) return nullptr;
  // Bit 0 is read just when a command is started; the flags of later calls do not change whether
  // it accepts records.
  if (!recording_) recording_ = CPRefPtr<CPUndoCommand>(new CPUndoCommand(this, (flags & 1) != 0));
  return recording_->AddData(provider, reserved, code, flags);
}

bool CPUndoImpl::Undo(CPUndoRedoContext& context) {
  if (undo_.empty()) return false;
  CPRefPtr<CPUndoCommand> command = undo_.back();
  command->Undo(context);
  // Whatever the providers answered, the command moves to the other stack.
  redo_.push_back(command);
  undo_.pop_back();
  return true;
}

bool CPUndoImpl::Redo(CPUndoRedoContext& context) {
  if (redo_.empty()) return false;
  CPRefPtr<CPUndoCommand> command = redo_.back();
  command->Redo(context);
  undo_.push_back(command);
  redo_.pop_back();
  return true;
}

// Empties both stacks but leaves a command that is still being recorded, and the suspend count, as
// they are.
void CPUndoImpl::Clear() {
  undo_.clear();
  redo_.clear();
}
