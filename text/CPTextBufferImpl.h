#pragma once
// A byte buffer holding one RTF image, and the stream brackets through which the rich-edit bridge
// reads it into, and writes it out of, the text services. The text body keeps its RTF in one; the
// in-place editor's undo snapshots are others.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/MemFile.h"
#include "platform/com/BStr.h"
#include "platform/textsvc/TextServices.h"

/// A byte buffer streamed in brackets: Begin(mode), any number of Read or Write calls, End(mode).
class IPTextBuffer {
public:
  virtual ~IPTextBuffer() = default;
  /// From idle only: 1 starts reading the held bytes, 2 starts writing a new image (the held one is
  /// dropped). Answers the new mode, or 0 when refused.
  virtual int Begin(int mode) = 0;
  /// Ends the bracket of that mode; false when it is not the current one.
  virtual bool End(int mode) = 0;
  /// Bytes read; 0 unless reading.
  virtual std::size_t Read(void* destination, std::size_t count) = 0;
  /// `count` after writing; 0 unless writing.
  virtual std::size_t Write(const void* source, std::size_t count) = 0;
};

class CPTextBufferImpl : public IPTextBuffer {
public:
  static constexpr int kIdle = 4;
  static constexpr int kReading = 1;
  static constexpr int kWriting = 2;

  CPTextBufferImpl() = default;
  CPTextBufferImpl(const CPTextBufferImpl&) = delete;
  CPTextBufferImpl& operator=(const CPTextBufferImpl&) = delete;
  ~CPTextBufferImpl() override = default;

  int Begin(int mode) override;
  bool End(int mode) override;
  std::size_t Read(void* destination, std::size_t count) override;
  std::size_t Write(const void* source, std::size_t count) override;
  /// A byte-length BSTR with a copy of the image (empty when the image is). False for a null out.
  virtual bool GetBSTR(BSTR* out) const;

  /// Replaces the image by a copy of the bytes. False, leaving the buffer empty, when they cannot be
  /// held, or while a bracket is open.
  bool SetBytes(const void* source, std::size_t count);
  bool SetBytesFromString(std::string_view bytes) { return SetBytes(bytes.data(), bytes.size()); }
  void FreeBytes();

  std::span<const std::byte> Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }
  int Mode() const { return mode_; }

private:
  std::vector<std::byte> bytes_;
  std::unique_ptr<base::CMemFile> file_;
  int mode_ = kIdle;
};

/// Finds the text services' creation entry for a rich-edit library name. The text services are
/// part of this program, so only the rich-edit library's name ("riched20.dll", in any case) is known;
/// any other name fails as a missing library would: its error code is thrown as an int.
class CPRichEditLoader {
public:
  static constexpr int kErrorModuleNotFound = 126;
  using CreateTextServicesFn = HRESULT (*)(IUnknown* outer, ITextHost* host, IUnknown** out);

  explicit CPRichEditLoader(const char16_t* libraryName);
  const char16_t* LibraryName() const { return name_; }
  CreateTextServicesFn CreateTextServices() const { return create_; }

private:
  const char16_t* name_;  // the caller's string, not copied
  CreateTextServicesFn create_ = nullptr;
};
