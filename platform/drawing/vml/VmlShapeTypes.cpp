/*
 * Finds a shape type's record by number through a table built once from the catalogue, and its
 * attributes and children by scanning for an exact name.
 */
#include "platform/drawing/vml/VmlShapeTypes.h"

#include <array>

namespace drawing::vml {
namespace {

constexpr int kFirstNumber = 4;
constexpr int kLastNumber = 202;

// Dense index from number - 4 to the record's position, -1 where the catalogue has no record.
struct DenseIndex {
  std::array<short, kLastNumber - kFirstNumber + 1> slot{};
  DenseIndex() {
    slot.fill(-1);
    auto records = ShapeTypeRecords();
    for (std::size_t i = 0; i < records.size(); ++i) {
      int n = records[i].number;
      // Numbers outside 4..202 would index past the array; of two records sharing a number, the
      // later wins.
      if (n >= kFirstNumber && n <= kLastNumber) slot[n - kFirstNumber] = static_cast<short>(i);
    }
  }
};

}  // namespace

const ShapeTypeRecord* FindShapeTypeRecord(int number) {
  if (number < kFirstNumber || number > kLastNumber) return nullptr;
  // Built once, on the first in-range call, even when threads race; number 13 reads slot 9.
  static const DenseIndex index;
  short i = index.slot[number - kFirstNumber];
  return i < 0 ? nullptr : &ShapeTypeRecords()[i];
}

std::optional<std::string_view> FindAttribute(std::span<const Attribute> attributes, std::string_view name) {
  for (const auto& a : attributes)
    if (a.name == name) return a.value;
  // Distinct from an attribute written empty, which yields an empty view.
  return std::nullopt;
}

const Child* FindChild(const ShapeTypeRecord& record, std::string_view name) {
  // The first match wins; the result points into the record's child array.
  for (const auto& c : record.children)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace drawing::vml
