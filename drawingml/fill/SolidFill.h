#pragma once
// A fill of one colour: a:solidFill, a v:fill of type solid, and a VML shape's "fillcolor" and
// "filled".
#include "drawingml/fill/ShapeFill.h"

namespace dgxio {

class SolidFill : public ConcreteFill {
public:
  using ConcreteFill::ConcreteFill;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  void LoadXml(const sbind::Element* element) override;
  bool HasLocalFill(AttrSet& set) override;
  void ExtractThemeStyle(std::int32_t, ThemeProvider* context, AttrSet& set) override { ExtractFrom(context, set); }
  void LoadVmlAttributes(const sbind::Element* shape) override;
  void LoadVml(const sbind::Element* fill) override;
  /// A v:fill of type solid (also that of the picture fills).
  std::unique_ptr<sbind::Element> CreateVmlFill() override;
};

}  // namespace dgxio
