#pragma once
// Private: the state both record players share — the object table, the picture's own mapping and
// its save stack, composed with the target placement into the context's world transform.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <QTransform>

#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/EmfPlus.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace gfx::emf::detail {

/// ANSI text bytes (Windows-1252) as UTF-16.
std::u16string AnsiText(const ByteView& d, std::size_t at, std::size_t count);
/// ANSI text bytes decoded by the character set of `font`. For double-byte code pages `dx`, when
/// it has an entry for every byte, becomes one entry for every character.
std::u16string AnsiText(const ByteView& d, std::size_t at, std::size_t count, const LogFont& font,
                        std::vector<int>* dx);
/// A code of the Symbol font (0x20-0xFF, or the same at U+F020-U+F0FF) as the Unicode character
/// it shows; other characters as they are.
char16_t SymbolChar(char16_t c);

/// The eight one-byte fields of a font record (italic, underline, strike-out, character set, the
/// two precisions, quality, pitch and family), which both formats keep alike.
void ReadFontBytes(const ByteView& d, std::size_t at, LogFont& f);

struct Empty {};  // a slot holding an object this player does not use (regions, colour spaces)
/// A WMF region: rectangles in the logical units of the records that use it.
struct WmfRegion {
  std::vector<base::Rect> rects;
};
using Object = std::variant<std::monostate, Empty, Pen, Brush, LogFont, Palette, WmfRegion>;

/// The picture's own page mapping and world transform.
struct Mapping {
  int mapMode = MM_TEXT;
  QPointF windowOrg, viewportOrg;
  QSizeF windowExt{1, 1}, viewportExt{1, 1};
  QTransform world;
};

class Player {
public:
  Player(std::span<const std::byte> bytes, const MetafileHeader& header, Dc& dc, const base::Rect& target);
  ~Player();

  PlayResult Run();

private:
  // One record; false ends the playback (the record was damaged), with `error_` set.
  bool PlayEmf(const Record& r);
  bool PlayWmf(const Record& r);

  bool Fail(const char* why) {
    error_ = why;
    return false;
  }
  bool Skip() {
    ++skipped_;
    return true;
  }

  // Mapping.
  void ApplyTransform();
  QTransform PageTransform() const;
  void SetMapMode(int mode);

  // SaveDC, as deep as a context allows.
  bool SaveState();

  /// Pulls a logical rectangle in so that its device corners stay well inside int: the context
  /// converts them to int. False when no logical rectangle of ints gets there (the record is then
  /// skipped).
  bool Bounded(base::Rect& r) const;

  /// A logical point on the device (the context's own world transform), clamped to the range the
  /// native drawing can take.
  QPointF DevicePoint(double x, double y) const;
  bool SetPixel(int x, int y, COLORREF c);

  // Objects.
  bool Store(std::uint32_t index, Object obj);  // EMF: at the index the record names
  void StoreFree(Object obj);                   // WMF: at the lowest free slot
  bool Select(std::uint32_t index);
  bool Delete(std::uint32_t index);
  void SelectStock(std::uint32_t id);

  // Bitmaps: decodes within the pixel budget; kUnsupported and over-budget bitmaps are skipped.
  DibStatus DecodeBitmap(const ByteView& info, const ByteView& bits, std::uint32_t usage, Bitmap& out,
                         RgbaImage* rgba = nullptr);
  /// PatBlt with the raster operations the context leaves out (pattern AND and OR the destination,
  /// the destination kept), drawn natively; answers whether the operation is one of them.
  bool PatBlt(int x, int y, int w, int h, std::uint32_t rop);
  /// A packed bitmap: header, colour table and pixels in one block.
  DibStatus DecodePacked(const ByteView& packed, std::uint32_t usage, Bitmap& out, RgbaImage* rgba = nullptr,
                         DibInfo* info = nullptr);
  bool DrawBitmap(int x, int y, int w, int h, const Bitmap& bmp, int sx, int sy, int sw, int sh,
                  std::uint32_t rop, const RgbaImage* rgba = nullptr);
  /// Any raster operation of three operands, computed pixel by pixel on a bitmap context: `src`
  /// (may be null) stretched onto the destination, the brush as the pattern, and `mask` (may be
  /// null) choosing the foreground operation (bits 16-23 of `rop`, where the mask is 1) or the
  /// background one (bits 24-31). False where it cannot be done (no bitmap under the context, a
  /// rotated mapping).
  bool RasterBlit(int x, int y, int w, int h, const RgbaImage* src, int sx, int sy, int sw, int sh,
                  const RgbaImage* mask, int mx, int my, std::uint32_t rop);
  void DrawAlphaBitmap(int x, int y, int w, int h, const RgbaImage& image, int sx, int sy, int sw, int sh,
                       int constantAlpha, bool perPixel);

  // Clipping: `rects` in the picture's device units.
  void SelectClipRects(const std::vector<base::Rect>& rects, int mode);
  void ResetClip();

  // Text.
  void DrawText(int x, int y, unsigned options, const base::Rect* rect, std::u16string_view text,
                std::span<const int> dx);

  // EMF helpers.
  bool EmfPoly(const Record& r, bool sixteen);
  bool EmfPolyPoly(const Record& r, bool sixteen);
  bool EmfPolyDraw(const Record& r, bool sixteen);
  bool EmfText(const Record& r, bool wide);
  bool EmfBlit(const Record& r);
  bool EmfRegion(const ByteView& data, std::vector<base::Rect>& rects);
  bool EmfGradient(const Record& r);
  bool EmfMaskBlt(const Record& r);
  bool EmfSmallText(const Record& r);
  // WMF helpers.
  bool WmfBlit(const Record& r);
  bool WmfText(const Record& r, bool ext);
  bool WmfRegionRecord(const Record& r);
  bool WmfDrawText(const Record& r);
  const WmfRegion* RegionAt(std::uint32_t index) const;
  /// Glyph numbers of the selected font as the characters they show (glyphs with no character
  /// are left out, with their advances merged into the one before).
  std::u16string GlyphText(std::span<const std::uint16_t> glyphs, std::vector<int>& dx);

  std::span<const std::byte> bytes_;
  MetafileHeader header_;
  Dc& dc_;
  base::Rect target_;
  QTransform placement_;  // picture device units -> the context's logical units
  QTransform baseWorld_;  // the context's own world transform
  std::optional<Region> baseClip_;  // the context's clip (device units), intersected with the target
  Mapping map_;
  std::vector<Mapping> saved_;
  std::map<std::uint32_t, Object> objects_;
  std::set<std::uint32_t> freeSlots_;  // WMF: slots freed below nextSlot_
  std::uint32_t nextSlot_ = 0;
  std::size_t maxObjects_ = 0;
  Palette palette_;
  std::size_t pixelBudget_ = 0;
  std::string error_;
  std::size_t skipped_ = 0;
  bool inPath_ = false;
  // WMF text spacing: extra space after every character, and the justification of the next texts.
  int charExtra_ = 0;
  int breakExtra_ = 0, breakCount_ = 0;
  std::unique_ptr<PlusPlayer> plus_;  // EMF+ records, when the picture has them
};

}  // namespace gfx::emf::detail
