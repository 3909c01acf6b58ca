#pragma once
// Constant two-way maps between schema enumeration tokens (1-based positions in the schema's
// enumeration; 0 is never a token) and the editor's values.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/xml/Sbind.h"

namespace dgxio {

class TokenMap {
public:
  /// Later pairs win for repeated keys in either direction.
  TokenMap(std::initializer_list<std::pair<std::int32_t, std::int32_t>> pairs);
  TokenMap() = default;
  void Add(std::int32_t token, std::int32_t value);

  std::optional<std::int32_t> FindByToken(std::int32_t token) const;
  std::optional<std::int32_t> FindByValue(std::int32_t value) const;
  /// The optional-in, optional-out pattern of the callers.
  std::optional<std::int32_t> FindByToken(std::optional<int> token) const {
    return token ? FindByToken(static_cast<std::int32_t>(*token)) : std::nullopt;
  }
  std::size_t size() const { return forward_.size(); }

private:
  std::map<std::int32_t, std::int32_t> forward_;
  std::map<std::int32_t, std::int32_t> reverse_;
};

/// The token of a keyword of the enumeration that attribute `attr` of `type` takes; 0 when unknown.
std::int32_t EnumToken(const sbind::TypeInfo& type, std::string_view attr, std::string_view word);
/// The keyword of a token; empty when out of range.
std::string_view EnumWord(const sbind::TypeInfo& type, std::string_view attr, std::int32_t token);

namespace maps {
// The line maps: DrawingML a:ln and its ends, the VML v:stroke and the Word border elements of a
// VML shape, to the drawing library's line properties.
/// a:ln cap -> lineEndCapStyle (0 round, 1 square, 2 flat).
const TokenMap& LineCap();
/// a:ln cmpd -> lineStyle (0 simple, 1 double, 2 thick-thin, 3 thin-thick, 4 triple).
const TokenMap& CompoundLine();
/// w10 border type -> lineStyle (double, thickThin, thinThick and triple only).
const TokenMap& BorderCompound();
/// a:headEnd/a:tailEnd len -> arrow length 0-2.
const TokenMap& LineEndLength();
/// a:headEnd/a:tailEnd type -> arrowhead 0-5.
const TokenMap& LineEndType();
/// a:headEnd/a:tailEnd w -> arrow width 0-2.
const TokenMap& LineEndWidth();
/// a:prstDash val -> lineDashing 0-10.
const TokenMap& PresetDash();
/// w10 border type -> lineDashing (none gives -1).
const TokenMap& BorderDash();
/// v:stroke endcap -> lineEndCapStyle.
const TokenMap& VmlEndCap();
/// v:stroke joinstyle -> lineJoinStyle (0 bevel, 1 miter, 2 round).
const TokenMap& VmlJoinStyle();
/// v:stroke linestyle -> lineStyle.
const TokenMap& VmlLineStyle();
/// v:stroke startarrow/endarrow -> arrowhead.
const TokenMap& VmlArrowType();
/// v:stroke start/endarrowlength -> arrow length.
const TokenMap& VmlArrowLength();
/// v:stroke start/endarrowwidth -> arrow width.
const TokenMap& VmlArrowWidth();

/// a:sysClr val -> Windows system colour index.
const TokenMap& SystemColor();
/// a:schemeClr val -> scheme index 0-16.
const TokenMap& SchemeColor();
/// a:clrMap attribute value -> scheme index.
const TokenMap& ColorSchemeIndex();
/// a:prstClr val -> COLORREF 0x00BBGGRR.
const TokenMap& PresetColor();
/// a:path fill -> path fill code 2-7.
const TokenMap& PathFill();
/// a:pattFill prst -> pattern number 0-47 (the six hatch presets have no entry).
const TokenMap& PresetPattern();
}  // namespace maps

}  // namespace dgxio
