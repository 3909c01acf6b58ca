/*
 * Builds pens, brushes and fonts as plain values, from creation parameters or stock ids. No handle
 * table stands behind them, so an unknown stock id falls to a default instead of failing.
 */
#include "platform/gfx/Objects.h"

#include "platform/gfx/Bitmap.h"

namespace gfx {

Pen Pen::Create(int style, int width, COLORREF color) {
  // The mask also drops cap, join and type bits, so a pen made here becomes geometric only through
  // a width above 1.
  int kind = style & PS_STYLE_MASK;
  // Relies on the dashed styles being consecutive, 1 to 4: PS_DASH at width 3 turns solid, while
  // PS_INSIDEFRAME (6) passes unchanged.
  if (width > 1 && kind >= PS_DASH && kind <= PS_DASHDOTDOT) kind = PS_SOLID;
  if (kind == PS_USERSTYLE || kind == PS_ALTERNATE) kind = PS_SOLID;  // ExtCreatePen only
  return Pen{kind, width < 0 ? 0 : width, color, {}};
}

Pen Pen::Ext(int style, int width, COLORREF color, std::span<const std::uint32_t> dashes) {
  Pen pen{style, width < 0 ? 0 : width, color, {}};
  if (pen.Kind() == PS_USERSTYLE) pen.dashes.assign(dashes.begin(), dashes.end());
  return pen;
}

Brush Brush::Pattern(const Bitmap& image) {
  // A null image leaves the pattern null, which Brush::IsNull reports as a null brush. Brushes
  // compare this pointer, so two made from one image are unequal.
  return Brush{BS_PATTERN, 0, 0, image.IsNull() ? nullptr : std::make_shared<const Bitmap>(image)};
}

LogFont MakeFont(int height, int weight, bool italic, bool underline, bool strikeOut, std::u16string face) {
  LogFont f;
  f.height = height;
  f.weight = weight;
  f.italic = italic;
  f.underline = underline;
  f.strikeOut = strikeOut;
  f.faceName = std::move(face);
  return f;
}

Pen StockPen(int id) {
  switch (id) {
    case WHITE_PEN: return Pen{PS_SOLID, 1, 0xFFFFFF, {}};
    case NULL_PEN: return Pen{PS_NULL, 1, 0, {}};
    default: return Pen{PS_SOLID, 1, 0, {}};
  }
}

Brush StockBrush(int id) {
  switch (id) {
    case LTGRAY_BRUSH: return Brush::Solid(RGB(192, 192, 192));
    case GRAY_BRUSH: return Brush::Solid(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return Brush::Solid(RGB(64, 64, 64));
    case BLACK_BRUSH: return Brush::Solid(0);
    case NULL_BRUSH: return Brush::Null();
    default: return Brush::Solid(0xFFFFFF);
  }
}

LogFont StockFont(int id) {
  switch (id) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(-13, FW_NORMAL, false, false, false, u"Liberation Mono");
    case SYSTEM_FONT: return MakeFont(-13, FW_BOLD, false, false, false, u"Liberation Sans");
    default: return MakeFont(-11, FW_NORMAL, false, false, false, u"Liberation Sans");
  }
}

}  // namespace gfx
