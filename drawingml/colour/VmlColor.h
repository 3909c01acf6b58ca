#pragma once
// The VML colour reader and writer: a colour text ("#rgb", "#rrggbb", one of the sixteen colour
// names, "name [n]" for scheme entry n) with its opacity text (a VML number, 1.0 opaque) becomes a
// colour value whose opacity is an "alpha" modifier, and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drawingml/colour/Color.h"
#include "platform/xml/Sbind.h"

namespace dgxio {

/// The colour of one of the sixteen VML colour names (exact, case-sensitive) as COLORREF 0x00BBGGRR;
/// nothing for any other text.
std::optional<std::uint32_t> FindVmlColorName(std::u16string_view name);

class VML_color {
public:
  explicit VML_color(vlo::smart_pointer<color::Manager> manager) : manager_(std::move(manager)) {}

  void GetManager(vlo::smart_pointer<color::Manager>& out) const { out = manager_; }

  /// The value of a colour text with its opacity text; empty for an empty text and for "...]"
  /// without "[". Scheme entries ("[n]") take no opacity.
  void Parse(color::Value& out, sbind::impl::IOSCOPE* io, std::u16string_view colour, std::u16string_view opacity) const;
  void Parse(color::Value& out, sbind::impl::IOSCOPE* io, std::u16string_view colour) const {
    Parse(out, io, colour, {});
  }
  /// A list with one "alpha" modifier of the opacity; empty when the text is empty or no number.
  void ParseOpacity(color::C_mod_list& out, sbind::impl::IOSCOPE* io, std::u16string_view opacity) const;
  /// A VML number (plain, "...%" or "...f" in 65536ths); unset for an empty or malformed text.
  static std::optional<double> ParseNumber(sbind::impl::IOSCOPE* io, std::u16string_view text);

  /// The colour text and the opacity text of a value.
  struct Texts {
    std::optional<std::u16string> color;
    std::optional<std::u16string> opacity;
  };
  /// Lower-case "#rrggbb" for RGB constants, "#000000" for scheme and system colours; the last
  /// alpha modifier as the opacity text. Both absent for an empty value.
  static Texts Save(sbind::impl::IOSCOPE* io, const color::Value& value);

private:
  vlo::smart_pointer<color::Manager> manager_;
};

/// The VML number text of a double: six significant digits, no trailing zeros, "." always.
std::u16string FormatVmlNumber(double v);

}  // namespace dgxio
