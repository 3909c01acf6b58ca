#pragma once
// The preset geometry of a shape (a:prstGeom) in both terms: the editor's shape type with its
// adjust values, and the DrawingML preset ordinal with its adjust guides. Reading works out the
// editor's side (or, for a preset the editor cannot draw, a custom geometry from the preset's
// definition); writing works out the preset and its guides from the editor's attribute set.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "geometry/AdjustConverters.h"
#include "geometry/CustomGeometry.h"

namespace dgxio {

/// Presets that the conversion tables map onto an editor shape type whose adjust values cannot
/// express them in every frame (the editor's types scale by their own side, the presets by the
/// shorter one, and some have no converters at all): the import keeps their own geometry.
bool IsKeptPreset(std::int32_t ordinal);

class PresetGeometry : public CGItem {
public:
  using CGItem::CGItem;

  /// Import of an a:prstGeom (its prst as the binding gives it: the preset ordinal).
  void LoadXml(const a::C_CT_PresetGeometry2D* prstGeom);
  /// Import of a VML shape: its "type" reference as a shape type (an unknown reference gives the
  /// rectangle, 1; no "type" leaves the shape type as it was) and its "adj" list appended to the
  /// adjust values (a list that does not read adds none). Nothing for null.
  void LoadVml(const sbind::Element* shape);
  bool HasShapeType() const { return shapeType_.has_value(); }
  /// The editor shape type, 1 (rectangle) when there is none.
  std::int32_t GetShapeType() const { return shapeType_.value_or(1); }
  bool HasCustomGeometry() const { return custom_ != nullptr; }
  CustomGeometry* GetCustomGeometry() const { return custom_; }
  /// Writes every adjust value that is set as property 327 + index (nothing for a null set).
  void ApplyTo(IAttributeSet* set) const;
  /// The custom geometry built into the drawing's curve, or the frame's rectangle without one. A
  /// preset drawn from its definition (a kept one, see IsKeptPreset, or one without an editor shape
  /// type) is also noted in the drawing's attribute set (properties 3011 and 3012: the ordinal and the
  /// guides as read), so that ExtractFrom writes it back as it was read.
  bool Build(IDrawing* drawing, const RectD& frame);
  /// True when the import keeps this preset's own geometry (drawn from its definition through the
  /// DrawingML engine) rather than mapping it onto an editor shape type.
  bool IsKept() const { return kept_; }

  enum : int { kPresetFound = 0, kNoPreset = 2 };
  /// Export: the preset and its guides for the editor shape type and the set's own adjust values
  /// (a null set holds none). A set that notes a kept preset gives that preset and its guides as read.
  int ExtractFrom(std::int32_t shapeType, IAttributeSet* set);
  /// A new a:prstGeom content element (prst rect when there is no preset) with its a:avLst; the
  /// caller names it.
  std::unique_ptr<a::C_CT_PresetGeometry2D> SaveXml() const;
  /// A new, fixed a:custGeom content element: a triangle from the top-left corner to the bottom
  /// corners.
  std::unique_ptr<a::C_CT_CustomGeometry2D> SaveAsCustomGeometry() const;
  /// SaveXml, named a:prstGeom.
  std::unique_ptr<a::C_CT_PresetGeometry2D> CreateElement() const;

  void ReadAdjustGuides(const a::C_CT_GeomGuideList* avLst);
  /// A copy of the first guide of exactly that name, or an empty guide.
  AdjustGuide FindAdjustGuide(std::u16string_view name) const;

  std::optional<std::int32_t> PresetOrdinal() const { return preset_; }
  std::vector<AdjustGuide>& Guides() { return guides_; }
  const std::vector<AdjustGuide>& Guides() const { return guides_; }
  std::vector<AdjustValue>& AdjustValues() { return values_; }
  const std::vector<AdjustValue>& AdjustValues() const { return values_; }

private:
  bool LoadKept(IAttributeSet* set);

  std::optional<std::int32_t> shapeType_;
  bool kept_ = false;
  std::vector<AdjustGuide> read_;  // the guides as the file gave them
  std::optional<std::int32_t> preset_;
  std::vector<AdjustGuide> guides_;
  std::vector<AdjustValue> values_;
  CustomGeometry* custom_ = nullptr;
};

}  // namespace dgxio
