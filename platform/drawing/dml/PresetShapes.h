#pragma once
// The preset shape definitions: the "SHAPES" resource (type "SCRIPTS") that this component embeds, an
// XML document whose root's children are the presets, each named by its preset name and holding
// custom-geometry content (avLst, gdLst, ahLst, cxnLst, rect, pathLst). This reader serves the
// drawing library itself (building a preset's outline in a frame); the document importer reads the
// same resource through the registry.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"
#include "platform/drawing/dml/CGBuilder12.h"
#include "platform/drawing/outline/Outline.h"

namespace drawing::dml {

struct PresetGuide {
  BSTR name;
  BSTR formula;
};

struct PresetCommand {
  DrawCode code = DrawCode::Close;
  std::vector<BSTR> values;  // coordinate and angle texts, in the builder's order
};

struct PresetPath {
  std::optional<double> w, h;
  FillCode fill = FillCode::Norm;
  bool stroke = true;
  bool extrusionOk = true;
  std::vector<PresetCommand> commands;
};

struct PresetHandle {
  bool polar = false;
  // xy: x, y; polar: radius in the x fields, angle in the y fields. Empty texts are absent.
  std::u16string refX, refY;
  BSTR minX, maxX, minY, maxY, posX, posY;
};

struct PresetSite {
  BSTR angle, x, y;
};

struct PresetDefinition {
  std::u16string name;
  std::vector<PresetGuide> adjustValues;
  std::vector<PresetGuide> guides;
  std::vector<PresetHandle> handles;
  std::vector<PresetSite> sites;
  std::optional<std::array<BSTR, 4>> textRect;  // l, t, r, b
  std::vector<PresetPath> paths;
};

class PresetLibrary {
public:
  /// Reads a definitions document. A definition that repeats an earlier name replaces it; problems
  /// (not XML, unknown elements) are described in `errors` and skipped.
  static PresetLibrary Parse(std::span<const std::byte> xml, std::string* errors = nullptr);
  /// The embedded definitions, read once per process.
  static const PresetLibrary& Embedded();

  const PresetDefinition* Find(std::u16string_view name) const;
  const std::vector<PresetDefinition>& All() const { return definitions_; }

private:
  std::vector<PresetDefinition> definitions_;
};

/// An adjust value given to a preset by name, as a guide formula ("val 25000").
using AdjustOverride = std::pair<std::u16string, std::u16string>;

/// Builds a preset into `frame` through a new builder: its adjust values (those named in `adjust`
/// take the given formula instead), guides, paths, text rectangle, connection sites and handles.
/// A failure leaves `out` alone and says why in `error`.
HRESULT BuildPreset(const PresetDefinition& preset, const geom::RectF& frame, std::span<const AdjustOverride> adjust,
                    geom::Geometry* out, std::string* error = nullptr);

/// The embedded definitions' bytes.
std::span<const std::byte> ShapesResource();
/// Registers the embedded definitions as the named resource "SCRIPTS"/"SHAPES".
void RegisterShapesResource();

}  // namespace drawing::dml
