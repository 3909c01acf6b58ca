#pragma once
// The catalogue of VML shape types: one constant record per catalogued MS-ODRAW shape-type number,
// holding the v:shapetype element exactly as it is written to a legacy drawing part. The records
// are the single copy of this data: the geometry engine (VmlGeometry.h) evaluates them and the
// shape-type writer emits them attribute by attribute, in order, without code of its own per type.
//
// Values are kept in their written text form: booleans as "t"/"f", enumerations by their word
// ("miter", "custom", "view", ...), o:spt as the decimal number.
#include <optional>
#include <span>
#include <string_view>

namespace drawing::vml {

/// One attribute as written: qualified name ("o:connecttype") and text value.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

/// One item of a repeated child list: a v:f of v:formulas, a v:h of v:handles.
struct Item {
  std::span<const Attribute> attributes;
};

/// One child element of v:shapetype, in creation order: v:stroke, v:formulas, v:path, v:handles,
/// o:callout, o:lock, o:complex. Lists name their items (`itemName` "v:f" or "v:h").
struct Child {
  std::string_view name;
  std::span<const Attribute> attributes;
  std::string_view itemName;
  std::span<const Item> items;
};

/// A v:shapetype: its own attributes in writing order (id, coordsize, o:spt, adj, path, filled,
/// stroked, o:preferrelative, as far as present) and its children in creation order.
struct ShapeTypeRecord {
  int number = 0;
  std::span<const Attribute> attributes;
  std::span<const Child> children;
};

/// Every record, ascending by shape-type number (128 of them).
std::span<const ShapeTypeRecord> ShapeTypeRecords();

/// The record of a shape-type number, or nullptr when the catalogue has none.
const ShapeTypeRecord* FindShapeTypeRecord(int number);

/// The value of the named attribute, or nothing when it is not written.
std::optional<std::string_view> FindAttribute(std::span<const Attribute> attributes, std::string_view name);

/// The named child of a record, or nullptr when the record does not create it.
const Child* FindChild(const ShapeTypeRecord& record, std::string_view name);

}  // namespace drawing::vml
