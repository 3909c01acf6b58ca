#pragma once
// Counted byte streams for the binding runtime: the face every part stream offers (the package
// library's part streams implement it too), a growable memory stream and a read-only stream over a
// byte span (compiled-in resources).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/vlo.h"

namespace vlo {

class Stream : public I_ref_count {
public:
  /// Reads up to n bytes at the position; answers how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  /// Writes n bytes at the position, replacing what stood from the position on (the stream then
  /// ends after them); false when the stream refuses them (read-only, failed device).
  virtual bool Write(const void* data, std::size_t n) = 0;
  /// Moves to an absolute position (not beyond the size); false when out of range.
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Size() const = 0;
  virtual std::uint64_t Position() const = 0;
  /// A name for messages (the part name), empty when none.
  virtual std::string Name() const { return {}; }
};

/// A new, empty memory stream with one reference, the caller's.
Stream* create_Stream();
/// A memory stream holding a copy of the bytes, positioned at 0.
Stream* create_Stream(std::string_view bytes, std::string name = {});
/// A read-only stream over bytes that outlive it (a compiled-in resource); no copy is made.
Stream* create_Stream(std::span<const std::byte> bytes, std::string name = {});

/// The bytes of a stream created by create_Stream() or create_Stream(string_view); empty otherwise.
std::string_view MemoryBytes(const Stream* s);
/// Reads the whole stream from position 0; false when it is larger than `limit`.
bool ReadAll(Stream& s, std::string& out, std::size_t limit);

}  // namespace vlo
