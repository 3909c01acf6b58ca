#pragma once
// The device context: a drawing surface with the state and calls of the classic graphics interface
// (pens, brushes, fonts, mapping modes, clipping, paths, raster operations, blits and text), drawn
// over Qt. Coordinates passed to drawing calls are logical units; regions are device units.
//
// Rasterisation follows the classic rules where callers depend on them: fills exclude the right and
// bottom edges, one-pixel lines exclude their last pixel, Rectangle(l, t, r, b) covers l .. r - 1.
// Drawing is aliased, as the classic interface draws.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/Region.h"

namespace gfx {

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
// ModifyWorldTransform modes.
constexpr int MWT_IDENTITY = 1;
constexpr int MWT_LEFTMULTIPLY = 2;
constexpr int MWT_RIGHTMULTIPLY = 3;
// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Binary raster operations (pen and brush drawing).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// Ternary raster operations (blits); the ones listed here are supported.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATINVERT = 0x005A0049;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;
// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;  // smooth scaling
// Arc directions.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;
// Text alignment.
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
// ExtTextOut options.
constexpr unsigned ETO_OPAQUE = 0x2;
constexpr unsigned ETO_CLIPPED = 0x4;
// DrawText formats.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
// Device capabilities.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};

class Bitmap;

class Dc {
public:
  /// A memory context drawing into `target` (which must outlive it); null for a null or indexed bitmap.
  static std::unique_ptr<Dc> ForBitmap(Bitmap& target);
  ~Dc();
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  int GetDeviceCaps(int index) const;
  /// The bitmap this context draws into, or null (recordings, windows, printers).
  Bitmap* GetBitmap() const;

  // --- State ---------------------------------------------------------------------------------
  /// SaveDC: answers the new depth (1 for the first save).
  int SaveDC();
  /// RestoreDC: a positive level restores that save, a negative one counts back from the last.
  bool RestoreDC(int level);

  Pen SelectPen(const Pen& pen);        // answers the previous one
  Brush SelectBrush(const Brush& brush);
  LogFont SelectFont(const LogFont& font);
  Palette SelectPalette(const Palette& palette);  // kept only; drawing is true colour
  const Pen& GetPen() const;
  const Brush& GetBrush() const;
  const LogFont& GetFont() const;
  const Palette& GetPalette() const;

  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetPolyFillMode(int mode);
  int SetStretchBltMode(int mode);
  unsigned SetTextAlign(unsigned align);
  unsigned GetTextAlign() const;
  int SetArcDirection(int direction);
  float SetMiterLimit(float limit);

  // --- Mapping ------------------------------------------------------------------------------
  int SetMapMode(int mode);
  int GetMapMode() const;
  base::Point SetViewportOrg(int x, int y);  // answer the previous value
  base::Point GetViewportOrg() const;
  base::Point OffsetViewportOrg(int dx, int dy);
  base::Point SetWindowOrg(int x, int y);
  base::Point GetWindowOrg() const;
  base::Point OffsetWindowOrg(int dx, int dy);
  /// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; 0 in either direction is refused.
  base::Size SetViewportExt(int cx, int cy);
  base::Size GetViewportExt() const;
  base::Size SetWindowExt(int cx, int cy);
  base::Size GetWindowExt() const;
  base::Size ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
  base::Size ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
  bool SetWorldTransform(const Xform& xf);
  bool ModifyWorldTransform(const Xform& xf, int mode);
  Xform GetWorldTransform() const;
  /// Logical to device and back, rounded to the nearest integer.
  void LPtoDP(std::span<base::Point> points) const;
  void DPtoLP(std::span<base::Point> points) const;
  base::Rect LPtoDP(const base::Rect& r) const;
  base::Rect DPtoLP(const base::Rect& r) const;

  // --- Lines and shapes (current pen, current brush) ---------------------------------------------
  base::Point MoveTo(int x, int y);
  base::Point GetCurrentPosition() const;
  bool LineTo(int x, int y);
  bool Polyline(std::span<const base::Point> points);
  bool PolylineTo(std::span<const base::Point> points);
  bool PolyPolyline(std::span<const base::Point> points, std::span<const int> counts);
  /// 1 + 3n points: start, then control, control, end for each curve.
  bool PolyBezier(std::span<const base::Point> points);
  /// 3n points from the current position.
  bool PolyBezierTo(std::span<const base::Point> points);
  bool Rectangle(int left, int top, int right, int bottom);
  bool Ellipse(int left, int top, int right, int bottom);
  bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  bool Polygon(std::span<const base::Point> points);
  bool PolyPolygon(std::span<const base::Point> points, std::span<const int> counts);
  /// Arcs of the ellipse in the box, from the radial through the start point to the radial through the
  /// end point in the arc direction. ArcTo draws a line from the current position to the arc's start.
  bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool ArcTo(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

  // --- Fills and pixels ------------------------------------------------------------------------
  bool FillRect(const base::Rect& r, const Brush& brush);
  /// FillRect with a system colour, as FillRect(r, (HBRUSH)(index + 1)) does.
  bool FillSysColorRect(const base::Rect& r, int sysColorIndex);
  bool FillSolidRect(const base::Rect& r, COLORREF c);
  bool FrameRect(const base::Rect& r, const Brush& brush);
  bool InvertRect(const base::Rect& r);
  /// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the current brush.
  bool PatBlt(int x, int y, int width, int height, std::uint32_t rop);
  bool FillRgn(const Region& rgn, const Brush& brush);  // region in device units
  bool PaintRgn(const Region& rgn);
  bool InvertRgn(const Region& rgn);
  COLORREF SetPixel(int x, int y, COLORREF c);  // answers the colour set, CLR_INVALID outside
  COLORREF GetPixel(int x, int y) const;        // bitmap contexts only; CLR_INVALID otherwise

  // --- Text (current font, text colour, background mode and colour, alignment) -----------------------
  bool TextOut(int x, int y, std::u16string_view text);
  /// `dx` (one advance per code unit, logical units) may be empty; `rect` may be null.
  bool ExtTextOut(int x, int y, unsigned options, const base::Rect* rect, std::u16string_view text,
                  std::span<const int> dx = {});
  /// Draws or, with DT_CALCRECT, measures (rect's right and bottom are set); answers the text height.
  int DrawText(std::u16string_view text, base::Rect& rect, unsigned format);
  base::Size GetTextExtent(std::u16string_view text) const;
  TextMetrics GetTextMetrics() const;

  // --- Clipping (regions in device units, rectangles in logical units) --------------------------------
  /// SelectClipRgn: null removes the clip. Answers the kind of the new clip region.
  int SelectClipRgn(const Region* rgn);
  int ExtSelectClipRgn(const Region* rgn, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int OffsetClipRgn(int dx, int dy);
  /// GetClipBox: the box of the visible area in logical units; answers its kind.
  int GetClipBox(base::Rect& box) const;
  /// GetClipRgn: false (and `out` untouched) when there is no clip region.
  bool GetClipRgn(Region& out) const;
  bool PtVisible(int x, int y) const;

  // --- Paths ----------------------------------------------------------------------------------
  /// Between BeginPath and EndPath, lines and shapes add figures to the path instead of drawing.
  bool BeginPath();
  bool EndPath();
  bool AbortPath();
  bool CloseFigure();
  bool FillPath();
  bool StrokePath();
  bool StrokeAndFillPath();
  bool SelectClipPath(int mode);

  // --- Images ------------------------------------------------------------------------------------
  bool BitBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY, std::uint32_t rop);
  /// A stretched copy; negative sizes mirror. HALFTONE stretching smooths.
  bool StretchBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY, int srcWidth,
                  int srcHeight, std::uint32_t rop);
  /// The same with another context as source (it must draw into a bitmap); source coordinates are
  /// that context's logical units.
  bool BitBlt(int x, int y, int width, int height, const Dc& src, int srcX, int srcY, std::uint32_t rop);
  bool StretchBlt(int x, int y, int width, int height, const Dc& src, int srcX, int srcY, int srcWidth,
                  int srcHeight, std::uint32_t rop);

  struct Impl;
  Impl& impl() const { return *impl_; }
  explicit Dc(std::unique_ptr<Impl> impl);

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
