/*
 * Implements a memory file over one of two stores: its own growing vector, or an attached block of
 * fixed size. Bytes() picks the store, and reads and writes go through it with the shared position
 * and length. The vector's size is capacity only; length_ marks where the contents end.
 */
#include "platform/base/MemFile.h"

#include <algorithm>
#include <limits>

namespace base {

// Reserve divides by the grow size, so zero is replaced by the default.
CMemFile::CMemFile(std::size_t growBytes) : growBytes_(growBytes ? growBytes : kDefaultGrowBytes) {}

CMemFile::CMemFile(std::byte* buffer, std::size_t size) : growBytes_(kDefaultGrowBytes) { Attach(buffer, size); }

std::byte* CMemFile::Bytes() { return attached_ ? attached_ : own_.data(); }

std::span<const std::byte> CMemFile::Data() const {
  return {attached_ ? attached_ : own_.data(), length_};
}

bool CMemFile::Reserve(std::size_t size) {
  if (attached_) return size <= attachedSize_;
  if (size <= own_.size()) return true;
  // Grow in whole steps, as the undo record stream expects.
  std::size_t steps = (size + growBytes_ - 1) / growBytes_;
  // With 1024-byte steps, a size of 1500 needs two steps and gives 2048 bytes.
  own_.resize(steps * growBytes_);
  return true;
}

std::size_t CMemFile::Read(void* out, std::size_t count) {
  if (position_ >= length_ || count == 0) return 0;
  std::size_t n = std::min(count, length_ - position_);
  std::memcpy(out, Bytes() + position_, n);
  position_ += n;
  return n;
}

bool CMemFile::Write(const void* data, std::size_t count) {
  if (count == 0) return true;
  // Checked first, because a wrapped end would look small enough to pass Reserve.
  if (count > std::numeric_limits<std::size_t>::max() - position_) return false;
  std::size_t end = position_ + count;
  if (!Reserve(end)) return false;
  std::byte* bytes = Bytes();
  // The gap can hold old bytes after SetLength has cut the file, so it is cleared explicitly.
  if (position_ > length_) std::memset(bytes + length_, 0, position_ - length_);
  std::memcpy(bytes + position_, data, count);
  position_ = end;
  length_ = std::max(length_, end);
  return true;
}

bool CMemFile::Seek(std::int64_t offset, SeekFrom from) {
  std::int64_t base = from == SeekFrom::Begin ? 0
                      : from == SeekFrom::Current ? static_cast<std::int64_t>(position_)
                                                  : static_cast<std::int64_t>(length_);
  // From position 10, an offset of -10 reaches 0 and -11 is refused.
  if (offset < -base) return false;
  if (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) return false;
  position_ = static_cast<std::size_t>(base + offset);
  return true;
}

bool CMemFile::SetLength(std::size_t length) {
  if (length > length_) {
    if (!Reserve(length)) return false;
    std::memset(Bytes() + length_, 0, length - length_);
  }
  length_ = length;
  return true;
}

void CMemFile::Attach(std::byte* buffer, std::size_t size) {
  own_.clear();
  own_.shrink_to_fit();
  attached_ = buffer;
  attachedSize_ = buffer ? size : 0;
  length_ = attachedSize_;
  position_ = 0;
}

std::byte* CMemFile::Detach() {
  std::byte* block = attached_;
  attached_ = nullptr;
  attachedSize_ = 0;
  length_ = 0;
  position_ = 0;
  return block;
}

}  // namespace base
