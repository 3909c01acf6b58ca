#pragma once
// What a slide object needs of its text body. The text model implements it and installs its class
// with SetTextBodyClass; until then objects have no text body.
#include <cstdint>

struct IPObjectSite;

struct IPTextBody {
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  /// The placeholder type and the area of a body placeholder in its layout; sets the text type.
  virtual void SetPlaceholderType(std::int32_t type, std::int32_t area) = 0;
  virtual void SetSite(IPObjectSite* site) = 0;
  virtual bool HasText() const = 0;
  /// A deep copy with one reference for the caller (null when it cannot be made).
  virtual IPTextBody* Clone() const = 0;
  /// The formatting held as RTF no longer holds (the colours changed): format again from the runs.
  virtual void InvalidateRtf() {}
  /// Marks (non-zero) that new text typed into the body starts without paragraph runs of its own.
  virtual void MarkWithoutParaRuns(int on) { (void)on; }

protected:
  ~IPTextBody() = default;
};

/// Makes a new text body with one reference for the caller.
using TextBodyClass = IPTextBody* (*)();
void SetTextBodyClass(TextBodyClass cls);
TextBodyClass GetTextBodyClass();
