/*
 * Holds a block of bytes that is read or written between Begin and End, and separately binds a
 * loader to the built-in text services. Reading runs over the held bytes in place; writing
 * collects in a memory file that End copies back. SetBytes replaces the content outside such a
 * bracket.
 */
#include "text/CPTextBufferImpl.h"

#include <algorithm>
#include <cstring>
#include <new>

int CPTextBufferImpl::Begin(int mode) {
  // Brackets do not nest: a second Begin returns 0 and leaves the open one untouched.
  if (mode_ != kIdle) return 0;
  // Reading wins when both bits are given.
  if (mode & kReading) {
    file_ = std::make_unique<base::CMemFile>(bytes_.data(), bytes_.size());
    mode_ = kReading;
    return kReading;
  }
  if (mode & kWriting) {
    // The old content goes at once, so a writing bracket without writes ends empty.
    FreeBytes();
    file_ = std::make_unique<base::CMemFile>(1024);
    mode_ = kWriting;
    return kWriting;
  }
  return 0;
}

bool CPTextBufferImpl::End(int mode) {
  if (mode != mode_ || mode_ == kIdle) return false;
  if (mode_ == kWriting) {
    const auto data = file_->Data();
    bytes_.assign(data.begin(), data.end());
  } else {
    // The file lies over bytes_, so it lets go of them before it is destroyed.
    file_->Detach();
  }
  file_.reset();
  mode_ = kIdle;
  return true;
}

std::size_t CPTextBufferImpl::Read(void* destination, std::size_t count) {
  if (mode_ != kReading || !destination) return 0;
  return file_->Read(destination, count);
}

std::size_t CPTextBufferImpl::Write(const void* source, std::size_t count) {
  if (mode_ != kWriting || (!source && count)) return 0;
  return file_->Write(source, count) ? count : 0;
}

bool CPTextBufferImpl::GetBSTR(BSTR* out) const {
  if (!out) return false;
  *out = bytes_.empty() ? BSTR() : BSTR::FromBytes(std::span<const std::byte>(bytes_));
  return true;
}

bool CPTextBufferImpl::SetBytes(const void* source, std::size_t count) {
  if (mode_ != kIdle) return false;
  FreeBytes();
  if (count == 0) return true;
  // The old bytes are already gone here, so a failed call leaves the buffer empty.
  if (!source) return false;
  try {
    bytes_.resize(count);
  } catch (const std::bad_alloc&) {
    FreeBytes();
    return false;
  }
  std::memcpy(bytes_.data(), source, count);
  return true;
}

void CPTextBufferImpl::FreeBytes() {
  if (mode_ == kReading) return;  // the reading bracket reads the held bytes in place
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::byte>().swap(bytes_);
}

CPRichEditLoader::CPRichEditLoader(const char16_t* libraryName) : name_(libraryName) {
  static constexpr std::u16string_view kKnown = u"riched20.dll";
  const std::u16string_view name = libraryName ? std::u16string_view(libraryName) : std::u16string_view();
  const bool known = name.size() == kKnown.size() &&
                     std::equal(name.begin(), name.end(), kKnown.begin(), [](char16_t a, char16_t b) {
                       auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
                       // Only the given name is folded, as the known one is already lower case.
                       return lower(a) == b;
                     });
  if (!known) throw kErrorModuleNotFound;
  create_ = &::CreateTextServices;
}
