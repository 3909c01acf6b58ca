#pragma once
// Unit conversions of the text items: DrawingML EMU and fractions against the editor's master units
// (576 per inch), whole points and whole percent. Lengths round to the nearest unit (halves away from
// zero), so that a length written and read again comes back as it was (a master unit is 1587.5 EMU
// and an eighth of a point: truncating both ways lost a unit in every save); sizes and percentages
// truncate toward zero. Every conversion saturates instead of wrapping, so that no value read from a
// file overflows a record field.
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

/// n / d rounded to the nearest, halves away from zero (d > 0, |n| + d / 2 within 64 bits).
inline constexpr std::int64_t DivideRounded(std::int64_t n, std::int64_t d) {
  return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

/// EMU to master units, rounded to the nearest, exact for every 64-bit value.
inline constexpr std::int64_t EmuToMaster(std::int64_t emu) {
  return (emu / kEmuPerInch) * kMasterPerInch + DivideRounded((emu % kEmuPerInch) * kMasterPerInch, kEmuPerInch);
}
/// Master units to EMU, rounded to the nearest; saturated far beyond any record's range.
inline constexpr std::int64_t MasterToEmu(std::int64_t master) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kEmuPerInch / 2;
  return DivideRounded(std::clamp(master, -kLimit, kLimit) * kEmuPerInch, kMasterPerInch);
}

/// Hundredths of a point to master units (8 per point) and back, rounded to the nearest.
inline constexpr std::int64_t CentipointsToMaster(std::int64_t centipoints) {
  return DivideRounded(centipoints * kMasterPerInch, 7200);
}
inline constexpr std::int64_t MasterToCentipoints(std::int64_t master) {
  return DivideRounded(master * 7200, kMasterPerInch);
}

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
