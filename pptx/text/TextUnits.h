#pragma once
// Unit conversions of the text items: DrawingML EMU and fractions against the editor's master units
// (576 per inch), whole points and whole percent. Every conversion truncates toward zero and
// saturates instead of wrapping, so that no value read from a file overflows a record field.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace msoxie::textunits {

inline constexpr std::int64_t kEmuPerInch = 914400;
inline constexpr std::int64_t kMasterPerInch = 576;

/// A value into the signed 16-bit range of the editor's lengths.
inline std::int16_t ClampInt16(std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

/// EMU to master units, truncated toward zero, exact for every 64-bit value.
inline std::int64_t EmuToMaster(std::int64_t emu) {
  return (emu / kEmuPerInch) * kMasterPerInch + (emu % kEmuPerInch) * kMasterPerInch / kEmuPerInch;
}
/// Master units to EMU, truncated toward zero.
inline std::int64_t MasterToEmu(std::int64_t master) { return master * kEmuPerInch / kMasterPerInch; }

/// A fraction the binding delivers (1.0 is 100 %) as the thousandths of a percent written in the
/// file, rounded to the nearest (the file holds integers; the fraction is their quotient), saturated
/// to 32 bits; NaN gives 0.
inline std::int64_t FractionToThousandths(double f) {
  if (std::isnan(f)) return 0;
  const double v = f * 100000.0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return std::llround(v);
}
/// A fraction as whole percent, truncated toward zero ("30000" gives 30, "-25000" gives -25).
inline std::int64_t FractionToPercent(double f) { return FractionToThousandths(f) / 1000; }

}  // namespace msoxie::textunits
