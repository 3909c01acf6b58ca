/*
 * Turns shape adjust values into DrawingML guides and back. A shape number looked up in a MAP
 * gives a SHAPE, whose Apply runs its converters on one PresetGeometry: the p2x ones read the
 * adjust value list and append guides, the x2p one finds a guide by name and overwrites a slot of
 * that list. Both scaled directions go through Round. Converters are const and keep their results
 * in the item, so one SHAPE can serve many items.
 */
#include "geometry/AdjustConverters.h"

#include <cmath>
#include <limits>

#include "geometry/PresetGeometry.h"

namespace dgxio {

namespace {
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
}  // namespace

AdjustGuide::AdjustGuide(std::u16string name, std::u16string formula)
    : name_(std::move(name)), formula_(std::move(formula)), value_(ValueOf(formula_)) {}

std::int32_t AdjustGuide::ValueOf(std::u16string_view f) {
  // The keyword must be followed by a plain space: a tab there gives 0, while further white space
  // after it is skipped below.
  if (f.size() < 4 || Lower(f[0]) != u'v' || Lower(f[1]) != u'a' || Lower(f[2]) != u'l' || f[3] != u' ') return 0;
  std::size_t i = 4;
  while (i < f.size() && IsSpace(f[i])) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == u'+' || f[i] == u'-')) negative = f[i++] == u'-';
  std::int64_t v = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;  // beyond both 32-bit limits
  // Digits past the limit are read but no longer added, so v cannot overflow: "val 99999999999"
  // stops at 9999999999 and clamps to 2147483647.
  for (; i < f.size() && f[i] >= u'0' && f[i] <= u'9'; ++i)
    if (v < kLimit) v = v * 10 + (f[i] - u'0');
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::u16string AdjustGuide::GetFormula() const {
  if (!formula_.empty()) return formula_;
  std::u16string out = u"val ";
  for (char c : std::to_string(value_)) out += static_cast<char16_t>(c);
  return out;
}

namespace cnv {

std::int32_t Round(std::int32_t v, double scale, double offset, double min, double max) {
  // Halves go up, for negative numbers too: -2.5 gives -2. A NaN passes both clamps and is caught
  // by the negated tests below.
  double r = std::floor(static_cast<double>(v) * scale + offset + 0.5);
  if (r > max) r = max;
  if (r < min) r = min;
  // The bounds of every table lie within 32 bits; guard the cast all the same.
  if (!(r >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(r <= std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

bool p2x::CALCULATED::Convert(PresetGeometry& item) const {
  const auto& values = item.AdjustValues();
  if (index_ < 0 || static_cast<std::size_t>(index_) >= values.size()) return false;
  item.Guides().emplace_back(name_, u"", Round(values[static_cast<std::size_t>(index_)].value, scale_, offset_, min_, max_));
  return true;
}

bool p2x::CONSTANT::Convert(PresetGeometry& item) const {
  item.Guides().emplace_back(name_, u"", value_);
  return true;
}

bool x2p::CALCULATED::Convert(PresetGeometry& item) const {
  AdjustGuide guide = item.FindAdjustGuide(name_);
  if (guide.GetName().empty()) return false;
  auto& values = item.AdjustValues();
  if (index_ < 0 || static_cast<std::size_t>(index_) >= values.size()) return false;
  // The index is stored along with the value, so an empty record (-1) becomes a set one.
  values[static_cast<std::size_t>(index_)] = {index_, Round(guide.GetValue(), scale_, offset_, min_, max_)};
  return true;
}

bool SHAPE::Apply(PresetGeometry& item, bool /*import*/) const {
  // The results are dropped: a converter that finds no guide or no value does not stop the ones
  // after it.
  for (const auto& c : converters_) c->Convert(item);
  return true;
}

SHAPE* CreateShape(std::int32_t target, const ConverterList& converters) {
  return new vlo::FINAL_ref_count<SHAPE>(target, converters);
}

MAP::MAP(const std::map<std::int32_t, SHAPE*>& shapes) {
  for (const auto& [key, shape] : shapes) shapes_[key] = ShapeRef(shape);
}

ShapeRef MAP::Find(std::int32_t key) const {
  auto it = shapes_.find(key);
  return it == shapes_.end() ? ShapeRef() : it->second;
}

}  // namespace cnv
}  // namespace dgxio
