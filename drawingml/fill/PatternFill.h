#pragma once
// A two-colour pattern: a:pattFill with a preset, kept in the attribute set as fillType 1 with the
// pattern number in fillBlip; a pattern picture is written as a tiled a:blipFill.
#include "drawingml/fill/BlipFill.h"

namespace dgxio {

class PatternFill final : public ConcreteFill {
public:
  using ConcreteFill::ConcreteFill;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  void LoadXml(const sbind::Element* element) override;
  bool HasLocalFill(AttrSet& set) override;
  /// A v:fill of type pattern: the colours, their opacities and the pattern picture.
  void LoadVml(const sbind::Element* fill) override;
  std::unique_ptr<sbind::Element> CreateVmlFill() override;

  color::Value backColor;
  std::optional<double> backOpacity;
  std::optional<std::int32_t> preset;
  BlipFill* picture = nullptr;
  std::uint32_t foreRgb = 0, backRgb = 0;
  std::optional<std::int32_t> pictureId;
};

}  // namespace dgxio
