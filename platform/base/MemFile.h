#pragma once
// A growable in-memory file (the record stream of the undo manager, the text buffers) and the
// little-endian reader over a memory buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace base {

/// A file in memory. Writing at the position grows the file in steps of the grow size; reading returns
/// the bytes actually read, fewer at the end. A block can be attached: it is read and written in place
/// and never grows, until it is detached again.
class CMemFile {
public:
  enum class SeekFrom { Begin, Current, End };
  static constexpr std::size_t kDefaultGrowBytes = 1024;

  explicit CMemFile(std::size_t growBytes = kDefaultGrowBytes);
  /// Attaches `size` bytes at `buffer` (see Attach).
  CMemFile(std::byte* buffer, std::size_t size);
  CMemFile(const CMemFile&) = delete;
  CMemFile& operator=(const CMemFile&) = delete;

  /// Copies up to `count` bytes from the position and moves past them; returns how many were copied.
  std::size_t Read(void* out, std::size_t count);
  /// Writes `count` bytes at the position, growing the file as needed, and moves past them. An
  /// attached block does not grow: a write that does not fit writes nothing and answers false.
  bool Write(const void* data, std::size_t count);
  /// Moves the position; a target before the start is refused (false, position unchanged). A
  /// position past the end is allowed: the next write fills the gap with zero bytes.
  bool Seek(std::int64_t offset, SeekFrom from);
  void SeekToBegin() { position_ = 0; }
  std::size_t GetPosition() const { return position_; }
  std::size_t GetLength() const { return length_; }
  /// Cuts or extends (with zero bytes) the file; an attached block cannot be extended past its size.
  bool SetLength(std::size_t length);

  /// Replaces the contents by `size` bytes at `buffer`, which stay the caller's: reads and writes work
  /// in place, the file never grows, and the block is handed back by Detach. The position is 0.
  void Attach(std::byte* buffer, std::size_t size);
  /// Ends an attachment and returns the attached block (null when nothing was attached); the file is
  /// empty afterwards.
  std::byte* Detach();
  bool IsAttached() const { return attached_ != nullptr; }

  /// The contents (valid until the next write or attach).
  std::span<const std::byte> Data() const;

private:
  std::byte* Bytes();
  bool Reserve(std::size_t size);

  std::vector<std::byte> own_;
  std::byte* attached_ = nullptr;
  std::size_t attachedSize_ = 0;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  std::size_t growBytes_;
};

}  // namespace base

namespace vorlane {

/// A memory buffer read from front to back: {start, size, position, bytes left, owns-buffer flag}.
/// An owning input keeps its own copy of the bytes.
class mem_input {
public:
  mem_input() = default;
  /// Reads `bytes` in place; they must outlive the input.
  explicit mem_input(std::span<const std::byte> bytes) : start_(bytes.data()), size_(bytes.size()) {}
  /// Reads its own copy of the bytes.
  explicit mem_input(std::vector<std::byte> bytes)
      : owned_(std::move(bytes)), start_(owned_.data()), size_(owned_.size()), owns_(true) {}
  mem_input(const mem_input&) = delete;
  mem_input& operator=(const mem_input&) = delete;

  const std::byte* start() const { return start_; }
  std::size_t size() const { return size_; }
  std::size_t position() const { return position_; }
  std::size_t left() const { return size_ - position_; }
  bool owns_buffer() const { return owns_; }
  /// Moves to an absolute position; a position past the end is refused.
  bool seek(std::size_t position) {
    if (position > size_) return false;
    position_ = position;
    return true;
  }
  /// Copies `count` bytes and moves past them when that many are left. Otherwise copies the bytes that
  /// are left, does not move, and answers false.
  bool read(void* out, std::size_t count) {
    std::size_t n = count <= left() ? count : left();
    if (n) std::memcpy(out, start_ + position_, n);
    if (n < count) return false;
    position_ += n;
    return true;
  }

private:
  std::vector<std::byte> owned_;
  const std::byte* start_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  bool owns_ = false;
};

/// Little-endian values from an input. A short read leaves the value holding the bytes that were left
/// (in its low-order bytes, the rest zero), does not move, and answers false.
template <typename Input>
class vlistream {
public:
  explicit vlistream(Input& input) : in_(input) {}
  bool read8(std::uint8_t& v) { return readLe(v); }
  bool read16(std::uint16_t& v) { return readLe(v); }
  bool read32(std::uint32_t& v) { return readLe(v); }
  bool read16(std::int16_t& v) { return readSigned(v); }
  bool read32(std::int32_t& v) { return readSigned(v); }
  Input& input() { return in_; }

private:
  template <typename U>
  bool readLe(U& v) {
    unsigned char b[sizeof(U)] = {};
    bool ok = in_.read(b, sizeof(U));
    U value = 0;
    for (std::size_t i = sizeof(U); i-- > 0;) value = static_cast<U>((value << 8) | b[i]);
    v = value;
    return ok;
  }
  template <typename S>
  bool readSigned(S& v) {
    std::make_unsigned_t<S> u = 0;
    bool ok = readLe(u);
    v = static_cast<S>(u);
    return ok;
  }
  Input& in_;
};

}  // namespace vorlane
