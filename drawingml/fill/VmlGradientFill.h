#pragma once
// A VML gradient (v:fill of type gradient or gradientRadial) and the two-colour shade of the
// attribute set: the angle goes over as it is (in [-180, 180) in the set, the colours swapped for
// negative angles), the focus is a percentage, the focus position a point.
#include <vector>

#include "drawingml/fill/GradientFill.h"

namespace dgxio {

class VmlGradientFill final : public ConcreteFill {
public:
  using ConcreteFill::ConcreteFill;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override { return nullptr; }
  void LoadXml(const sbind::Element*) override {}
  bool HasLocalFill(AttrSet& set) override;
  void LoadVml(const sbind::Element* fill) override;
  std::unique_ptr<sbind::Element> CreateVmlFill() override;

  std::optional<double> secondOpacity;
  std::vector<GradientStop> stops;
  /// Degrees, the drawing library's convention.
  std::optional<double> angle;
  std::optional<bool> rotate;
  bool scaled = true;
  bool radial = false;
  /// Percent, as fillFocus.
  std::optional<double> focus;
  std::optional<double> focusX, focusY;
};

/// The leading integer of a text (sign and digits; "50%" gives 50), saturated at the 32-bit range;
/// 0 without digits.
std::int32_t LeadingInteger(std::u16string_view text);
/// The decimal number at the start of a text, "." as the separator in any locale; 0 when the text
/// does not start with a finite number.
double LeadingNumber(std::u16string_view text);

}  // namespace dgxio
