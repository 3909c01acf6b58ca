/*
 * Maps the alternative held by a variant to its VARTYPE tag and its locale-independent text; both
 * functions switch on the variant's index.
 */
#include "platform/com/Variant.h"

#include <charconv>

namespace com {

VARTYPE Variant::vt() const {
  // Indexed by the position of the held alternative, so the order must match the value_
  // declaration: a bool is alternative 4 and gives VT_BOOL, although its tag is 11.
  static constexpr VARTYPE kinds[] = {VT_EMPTY, VT_I2, VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_UNKNOWN};
  return kinds[value_.index()];
}

std::optional<std::u16string> Variant::ToString() const {
  auto widen = [](const char* b, const char* e) { return std::u16string(b, e); };
  char buf[64];
  switch (value_.index()) {
    case 0: return std::u16string();
    case 1: { auto r = std::to_chars(buf, buf + sizeof buf, i2()); return widen(buf, r.ptr); }
    case 2: { auto r = std::to_chars(buf, buf + sizeof buf, i4()); return widen(buf, r.ptr); }
    case 3: { auto r = std::to_chars(buf, buf + sizeof buf, r8()); return widen(buf, r.ptr); }
    case 4: return std::u16string(boolVal() ? u"True" : u"False");
    case 5: return bstr();
    default: return std::nullopt;
  }
}

HRESULT Variant::ChangeTypeToBstr(Variant& out) const {
  auto text = ToString();
  if (!text) return DISP_E_TYPEMISMATCH;
  // Written only after the conversion succeeded, so a refused type leaves out as it was.
  out = Bstr(std::move(*text));
  return S_OK;
}

}  // namespace com
