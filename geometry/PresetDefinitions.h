#pragma once
// The 187 DrawingML preset names with their ordinals (1-based positions in the standard's list of
// shape types), and the preset definitions read once per process from the "SHAPES" resource
// (type "SCRIPTS"): an XML document whose root's children are the presets, each named by its preset
// name and holding custom-geometry content. A preset the editor cannot draw becomes a custom geometry
// made from its definition.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/CustomGeometry.h"

namespace dgxio {

inline constexpr std::int32_t kPresetCount = 187;

/// The ordinal of a preset name (compared exactly), or nothing.
std::optional<std::int32_t> PresetOrdinalOf(std::u16string_view name);
/// The name of an ordinal 1 to 187, or an empty view.
std::u16string_view PresetNameOf(std::int32_t ordinal);

/// The definitions of one resource.
class HELPER {
public:
  HELPER();
  virtual ~HELPER();
  HELPER(const HELPER&) = delete;
  HELPER& operator=(const HELPER&) = delete;

  /// Reads a definitions document: every child of its root whose name is a preset name becomes that
  /// preset's definition (a later one replaces an earlier); other children are skipped. False when
  /// the bytes are not an XML document (the helper then holds none).
  bool Load(std::span<const std::byte> xml);
  /// A new custom geometry of the preset's definition in the scope, or null without one.
  CustomGeometry* CreateGeometry(CGScope& scope, std::int32_t ordinal) const;
  std::size_t DefinitionCount() const { return definitions_.size(); }

private:
  // The definitions are elements kept by the helper's binding scope.
  vlo::smart_pointer<sbind::impl::IOSCOPE> io_;
  std::map<std::int32_t, const a::C_CT_CustomGeometry2D*> definitions_;
};

class C_presetShapeDefinitions {
public:
  /// A new custom geometry of the preset's definition, from the process's definitions (read from
  /// the resource on the first call, once, whether or not that succeeds); null without one.
  static CustomGeometry* Get(CGScope& scope, std::int32_t ordinal);
  /// The preset's adjust guides (name and formula) as its definition gives them, worked out once
  /// per preset; empty without a definition.
  static const std::vector<std::pair<std::u16string, std::u16string>>& DefaultAdjustGuides(std::int32_t ordinal);
};

}  // namespace dgxio
