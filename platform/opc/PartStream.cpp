/*
 * Adapts a part's content to the reference-counted stream interface of the XML binding, and
 * refills a part from such a stream.
 */
#include "platform/opc/PartStream.h"

#include <string>

#include "platform/base/Utf.h"

namespace opc {
namespace {

class PartStream final : public vlo::Stream {
public:
  PartStream(vlo::smart_pointer<opc::Stream> content, std::string name)
      : content_(std::move(content)), name_(std::move(name)) {
    // The position lives in the content, not in this object, so opening a stream also rewinds it
    // for other holders of that content.
    content_->seek(0);
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    if (refs_ == 0) return 0;
    if (--refs_ == 0) {
      delete this;
      return 0;
    }
    return refs_;
  }
  std::size_t Read(void* buffer, std::size_t n) override { return content_->read(buffer, n); }
  bool Write(const void* data, std::size_t n) override {
    content_->write(data, n);
    return true;
  }
  bool Seek(std::uint64_t position) override { return content_->seek(position); }
  std::uint64_t Size() const override { return content_->size(); }
  std::uint64_t Position() const override { return content_->position(); }
  std::string Name() const override { return name_; }

private:
  vlo::smart_pointer<opc::Stream> content_;
  std::string name_;
  // Starts at 0; OpenPartStream adds the caller's reference, and the matching Release deletes the
  // object.
  std::uint32_t refs_ = 0;
};

}  // namespace

vlo::Stream* OpenPartStream(const Part* part) {
  if (!part) return nullptr;
  auto* s = new PartStream(part->content(), base::Utf16ToUtf8(part->uri().str()));
  s->AddRef();
  return s;
}

void ReplaceContent(const Part* part, vlo::Stream& from) {
  if (!part) return;
  auto content = part->content();
  // The part is emptied before `from` is read, so `from` must not draw on the same content, and a
  // failed Seek leaves the part empty.
  content->set_size(0);
  content->seek(0);
  if (!from.Seek(0)) return;
  char buffer[64 * 1024];
  while (std::size_t n = from.Read(buffer, sizeof buffer)) content->write(buffer, n);
  content->seek(0);
}

}  // namespace opc
