#pragma once
// Adjust values between the editor's preset shapes (up to ten integers in the shape's space of 21600
// units a side, properties 327 to 336) and DrawingML adjust guides ("adj", "adj1" ... with formulas
// "val <integer>", mostly in 100000ths). One converter turns one value of one side into one value of
// the other; a shape's list of converters also names the shape on the other side; a map keyed by
// shape number holds the lists. Two maps exist: editor to DrawingML (p2x, used when writing) and
// DrawingML to editor (x2p, used when reading). They are built on first use and never change.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/vlo.h"

namespace dgxio {

class PresetGeometry;

/// One editor adjust value: index 0 is property 327; -1 marks an empty record.
struct AdjustValue {
  std::int32_t index = -1;
  std::int32_t value = 0;
  friend bool operator==(const AdjustValue&, const AdjustValue&) = default;
};

/// One DrawingML adjust guide.
class AdjustGuide {
public:
  AdjustGuide() = default;
  /// The value is what a formula "val <n>" (the keyword in any case) gives, 0 for any other formula.
  AdjustGuide(std::u16string name, std::u16string formula);
  AdjustGuide(std::u16string name, std::u16string formula, std::int32_t value)
      : name_(std::move(name)), formula_(std::move(formula)), value_(value) {}

  const std::u16string& GetName() const { return name_; }
  std::int32_t GetValue() const { return value_; }
  /// The formula to write: the stored one when there is one, else "val " and the value.
  std::u16string GetFormula() const;

  /// The integer a formula "val <n>" gives (white space and a sign allowed before the digits,
  /// reading stops at the first other character, clamped to 32 bits), 0 for other formulas.
  static std::int32_t ValueOf(std::u16string_view formula);

private:
  std::u16string name_;
  std::u16string formula_;
  std::int32_t value_ = 0;
};

namespace cnv {

/// The shared rounding: floor(v * scale + offset + 0.5), then clamped to max and then to min (so min
/// wins when the bounds cross), truncated to 32 bits.
std::int32_t Round(std::int32_t v, double scale, double offset, double min, double max);

/// +-2^30: the bounds of the rows that are not bounded.
inline constexpr double kBound = 1073741824.0;

class AConverter {
public:
  virtual bool Convert(PresetGeometry& item) const = 0;
  virtual ~AConverter() = default;
};

class BCalc : public AConverter {
public:
  BCalc(const char16_t* name, std::int32_t index, double scale, double offset, double min, double max)
      : index_(index), scale_(scale), offset_(offset), min_(min), max_(max), name_(name) {}
  std::int32_t Index() const { return index_; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  const char16_t* Name() const { return name_; }

protected:
  std::int32_t index_;
  double scale_, offset_, min_, max_;
  const char16_t* name_;
};

namespace p2x {
/// Editor adjust value `index` to guide `name`. Without a value at that index no guide is written,
/// so the preset's own default applies.
class CALCULATED final : public BCalc {
public:
  using BCalc::BCalc;
  bool Convert(PresetGeometry& item) const override;
};
/// A guide of fixed value.
class CONSTANT final : public AConverter {
public:
  CONSTANT(const char16_t* name, std::int32_t value) : name_(name), value_(value) {}
  bool Convert(PresetGeometry& item) const override;

private:
  const char16_t* name_;
  std::int32_t value_;
};
}  // namespace p2x

namespace x2p {
/// Guide `name` (the first of that exact name) to editor adjust value `index`; nothing when the item
/// has no such guide or its value list is too short.
class CALCULATED final : public BCalc {
public:
  using BCalc::BCalc;
  bool Convert(PresetGeometry& item) const override;
};
}  // namespace x2p

class AShapeConverter : public vlo::I_ref_count {
public:
  virtual bool Apply(PresetGeometry& item, bool import) const = 0;
  virtual std::int32_t GetTarget() const = 0;
};

using ConverterList = std::list<std::shared_ptr<const AConverter>>;

/// The converters of one shape and the number of the shape on the other side (a preset ordinal in
/// the p2x map, an editor shape type in the x2p map).
class SHAPE : public AShapeConverter {
public:
  SHAPE(std::int32_t target, ConverterList converters) : converters_(std::move(converters)), target_(target) {}
  /// Runs every converter on the item, in list order.
  bool Apply(PresetGeometry& item, bool import) const override;
  std::int32_t GetTarget() const override { return target_; }
  const ConverterList& Converters() const { return converters_; }

private:
  ConverterList converters_;
  std::int32_t target_;
};

using ShapeRef = vlo::smart_pointer<SHAPE>;

/// A new shape with no reference yet, sharing the converters of the list.
SHAPE* CreateShape(std::int32_t target, const ConverterList& converters);

class MAP {
public:
  explicit MAP(const std::map<std::int32_t, SHAPE*>& shapes);
  MAP(const MAP&) = delete;
  MAP& operator=(const MAP&) = delete;
  virtual ~MAP() = default;
  /// The shape under the key, or null.
  virtual ShapeRef Find(std::int32_t key) const;
  std::size_t Size() const { return shapes_.size(); }
  const std::map<std::int32_t, ShapeRef>& Entries() const { return shapes_; }

private:
  std::map<std::int32_t, ShapeRef> shapes_;
};

namespace p2x {
/// Editor shape type to preset: the 69 editor shape types whose adjust values need converting.
const MAP& theMap();
}  // namespace p2x
namespace x2p {
/// Preset ordinal to editor shape type: the 64 presets whose guides need converting.
const MAP& theMap();
}  // namespace x2p

}  // namespace cnv
}  // namespace dgxio
