// Memory streams and read-only streams over compiled-in bytes.
#include <algorithm>
#include <cstring>

#include "platform/xml/Stream.h"

namespace vlo {
namespace {

// Keeps one read position and one name for both in-memory streams and reads through the virtual
// bytes(), so a subclass supplies its storage and its Write. The factories below pick the storage:
// a string the stream owns and can grow, or a span it merely points at and refuses to write.
// MemoryBytes and ReadAll recognise both kinds by dynamic_cast; other streams go through Seek and
// repeated Read calls.
class MemoryStreamBase : public Stream {
public:
  std::size_t Read(void* buffer, std::size_t n) override {
    std::string_view b = bytes();
    if (pos_ >= b.size()) return 0;
    n = std::min<std::size_t>(n, b.size() - pos_);
    std::memcpy(buffer, b.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Seek(std::uint64_t position) override {
    if (position > bytes().size()) return false;
    pos_ = static_cast<std::size_t>(position);
    return true;
  }
  std::uint64_t Size() const override { return bytes().size(); }
  std::uint64_t Position() const override { return pos_; }
  std::string Name() const override { return name_; }
  virtual std::string_view bytes() const = 0;

protected:
  std::size_t pos_ = 0;
  std::string name_;
};

class MemoryStream : public MemoryStreamBase {
public:
  MemoryStream(std::string data, std::string name) : data_(std::move(data)) { name_ = std::move(name); }
  bool Write(const void* data, std::size_t n) override {
    // Sizing to pos_ + n cuts or grows as needed: five bytes, position 1 and n = 2 leave three.
    data_.resize(pos_ + n);  // what stood from the position on is replaced
    std::memcpy(data_.data() + pos_, data, n);
    pos_ += n;
    return true;
  }
  std::string_view bytes() const override { return data_; }

private:
  std::string data_;
};

class SpanStream : public MemoryStreamBase {
public:
  SpanStream(std::span<const std::byte> b, std::string name) : bytes_(b) { name_ = std::move(name); }
  bool Write(const void*, std::size_t) override { return false; }
  std::string_view bytes() const override {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

private:
  std::span<const std::byte> bytes_;
};

}  // namespace

Stream* create_Stream() { return FINAL_ref_count<MemoryStream>::Create(std::string(), std::string()); }
Stream* create_Stream(std::string_view bytes, std::string name) {
  return FINAL_ref_count<MemoryStream>::Create(std::string(bytes), std::move(name));
}
Stream* create_Stream(std::span<const std::byte> bytes, std::string name) {
  return FINAL_ref_count<SpanStream>::Create(bytes, std::move(name));
}

// The view points into the stream's storage, so a later Write to a growable stream can invalidate
// it. Null or another kind of stream gives an empty view.
std::string_view MemoryBytes(const Stream* s) {
  auto* m = dynamic_cast<const MemoryStreamBase*>(s);
  return m ? m->bytes() : std::string_view();
}

bool ReadAll(Stream& s, std::string& out, std::size_t limit) {
  out.clear();
  if (auto* m = dynamic_cast<MemoryStreamBase*>(&s)) {  // a plain copy, without zero-filling first
    std::string_view b = m->bytes();
    if (b.size() > limit) return false;
    out.assign(b);
    // Leaves the position at the end, where the reading loops below would leave it.
    return m->Seek(b.size());
  }
  if (s.Size() > limit || !s.Seek(0)) return false;
  out.resize(static_cast<std::size_t>(s.Size()));
  std::size_t got = 0;
  while (got < out.size()) {
    // Read may deliver less than asked, so the offset advances by what arrived.
    std::size_t n = s.Read(out.data() + got, out.size() - got);
    if (n == 0) break;
    got += n;
  }
  // Drops the zero-filled tail when the stream ended before its stated size.
  out.resize(got);
  // A stream whose size was not known keeps being read up to the limit.
  char buf[65536];
  for (std::size_t n; (n = s.Read(buf, sizeof buf)) > 0;) {
    // Checked before appending, so out stays within the limit even on failure.
    if (out.size() + n > limit) return false;
    out.append(buf, n);
  }
  return true;
}

}  // namespace vlo
