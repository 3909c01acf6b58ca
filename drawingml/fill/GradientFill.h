#pragma once
// A DrawingML gradient (a:gradFill) and its two-colour shade in the attribute set: the first and
// last stops, the angle, linear or path form, focus and focus rectangle. A three-stop gradient whose
// ends agree becomes a mirrored shade with a focus, and back; any other gradient of more than two
// stops keeps them all in fillShadeColors beside its two ends.
#include <vector>

#include "drawingml/fill/ShapeFill.h"

namespace dgxio {

struct GradientStop {
  color::Value color;  // may be empty: such a stop counts as absent when applied
  double position = 0;
};

/// An angle in degrees brought into [0, 360).
double NormalizeAngle(double v);

class GradientFill final : public ConcreteFill {
public:
  using ConcreteFill::ConcreteFill;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  void LoadXml(const sbind::Element* element) override;
  bool HasLocalFill(AttrSet& set) override;
  void ExtractThemeStyle(std::int32_t code, ThemeProvider* context, AttrSet& set) override;
  /// An empty v:fill: the VML form of a shade is the VML gradient's.
  std::unique_ptr<sbind::Element> CreateVmlFill() override;
  /// The stops of fillShadeColors in markup order, when the set's ends are still theirs.
  void TakeShadeColors(AttrSet& set, bool swapped);

  /// After ExtractFrom: every stop of a shade of more than two colours (fillShadeColors), else the two.
  std::vector<GradientStop> stops;
  std::vector<GradientStop> threeStops;
  /// Degrees after LoadXml, 60000ths of a degree after ExtractFrom.
  std::optional<double> angle;
  std::optional<bool> rotateWithShape;
  bool scaled = true;
  bool pathForm = false;
  /// The kind of a path gradient (a:path path) as the drawing library's shade path: 1 circle,
  /// 2 rect, 3 shape; unset when the markup or the set gives none.
  std::optional<std::int32_t> shadePath;
  std::optional<double> focus;
  std::optional<double> focusLeft, focusTop, focusRight, focusBottom;
};

}  // namespace dgxio
