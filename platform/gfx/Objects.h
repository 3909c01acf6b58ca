#pragma once
// Drawing objects selected into a device context: pens, brushes, fonts, palettes, and the constants
// that go with them. They are plain values; selecting one copies it into the context.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"

namespace gfx {

class Bitmap;

// Pen styles, end caps, joins and types (combined by OR in `Pen::style`).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
constexpr int PS_ALTERNATE = 8;
constexpr int PS_STYLE_MASK = 0x0F;
constexpr int PS_ENDCAP_ROUND = 0x000;
constexpr int PS_ENDCAP_SQUARE = 0x100;
constexpr int PS_ENDCAP_FLAT = 0x200;
constexpr int PS_ENDCAP_MASK = 0xF00;
constexpr int PS_JOIN_ROUND = 0x0000;
constexpr int PS_JOIN_BEVEL = 0x1000;
constexpr int PS_JOIN_MITER = 0x2000;
constexpr int PS_JOIN_MASK = 0xF000;
constexpr int PS_COSMETIC = 0x00000;
constexpr int PS_GEOMETRIC = 0x10000;
constexpr int PS_TYPE_MASK = 0xF0000;

// Brush styles and hatches.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
constexpr int BS_HATCHED = 2;
constexpr int BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights and qualities.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int DEFAULT_CHARSET = 1;
constexpr int DEFAULT_QUALITY = 0;
constexpr int NONANTIALIASED_QUALITY = 3;
constexpr int ANTIALIASED_QUALITY = 4;

/// A pen. Cosmetic pens are one device pixel wide whatever the mapping; geometric pens (type
/// PS_GEOMETRIC, or any pen wider than 1) are `width` logical units wide, with caps and joins.
struct Pen {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  std::vector<std::uint32_t> dashes;  // PS_USERSTYLE: on, off, on, ... (logical units, or pixels when cosmetic)

  int Kind() const { return style & PS_STYLE_MASK; }
  bool IsGeometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC || width > 1; }
  bool IsNull() const { return Kind() == PS_NULL; }

  /// CreatePen: a dashed or dotted style wider than 1 draws solid, as the classic call does.
  static Pen Create(int style, int width, COLORREF color);
  /// ExtCreatePen with a solid colour; `dashes` is read for PS_USERSTYLE only.
  static Pen Ext(int style, int width, COLORREF color, std::span<const std::uint32_t> dashes = {});
  friend bool operator==(const Pen&, const Pen&) = default;
};

/// A brush: solid colour, nothing (hollow), a hatch in a colour over the background, or a pattern image.
struct Brush {
  int style = BS_SOLID;
  COLORREF color = 0xFFFFFF;
  int hatch = HS_HORIZONTAL;
  std::shared_ptr<const Bitmap> pattern;  // BS_PATTERN

  bool IsNull() const { return style == BS_NULL || (style == BS_PATTERN && !pattern); }
  static Brush Solid(COLORREF color) { return Brush{BS_SOLID, color, 0, nullptr}; }
  static Brush Null() { return Brush{BS_NULL, 0, 0, nullptr}; }
  static Brush Hatched(int hatch, COLORREF color) { return Brush{BS_HATCHED, color, hatch, nullptr}; }
  static Brush Pattern(const Bitmap& image);
  friend bool operator==(const Brush&, const Brush&) = default;
};

/// The description of a font (the LOGFONT record): height < 0 is the character (em) height,
/// height > 0 the cell height (ascent + descent), both in logical units; 0 takes a default size.
/// Escapement is in tenths of a degree, counter-clockwise. Face names stay as given; fontconfig
/// substitutes metric-compatible faces for the ones that are not installed.
struct LogFont {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = DEFAULT_CHARSET;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = DEFAULT_QUALITY;
  int pitchAndFamily = 0;
  std::u16string faceName;

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

/// CreateFont with the fields the program sets (width 0, default character set and precisions).
LogFont MakeFont(int height, int weight, bool italic, bool underline, bool strikeOut, std::u16string face);

/// A palette: only the list of its colours is kept; drawing is true colour.
struct Palette {
  std::vector<COLORREF> colors;
  friend bool operator==(const Palette&, const Palette&) = default;
};

/// A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct Xform {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const Xform&, const Xform&) = default;
};

Pen StockPen(int id);      // WHITE_PEN, BLACK_PEN, NULL_PEN; anything else is the black pen
Brush StockBrush(int id);  // WHITE_BRUSH .. NULL_BRUSH; anything else is the white brush
LogFont StockFont(int id); // the GUI and system fonts as Liberation Sans, the fixed ones as Liberation Mono

}  // namespace gfx
