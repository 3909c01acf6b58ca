#pragma once
// Reading Windows metafiles (EMF and WMF) as bounded record streams. Nothing here draws: the
// reader checks the headers and walks the records, and every access to a record's body is
// checked against the record's own size, so a damaged file yields a clear error at the first
// record that does not fit and never a read outside the data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace gfx::emf {

/// Little-endian reads over a byte range. Every read is checked; a read outside gives 0, so a
/// caller that tested `Has` first gets the value and one that did not still stays in bounds.
class ByteView {
public:
  ByteView() = default;
  explicit ByteView(std::span<const std::byte> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  std::span<const std::byte> bytes() const { return data_; }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint8_t U8(std::size_t at) const { return Has(at, 1) ? static_cast<std::uint8_t>(data_[at]) : 0; }
  std::uint16_t U16(std::size_t at) const {
    return Has(at, 2) ? static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8)) : 0;
  }
  std::uint32_t U32(std::size_t at) const {
    return Has(at, 4) ? static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16) : 0;
  }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const;
  /// The sub-range [offset, offset + length), empty when it does not fit.
  ByteView Sub(std::size_t offset, std::size_t length) const {
    return Has(offset, length) ? ByteView(data_.subspan(offset, length)) : ByteView();
  }

private:
  std::span<const std::byte> data_;
};

enum class MetafileKind { kNone, kEmf, kWmf };

/// What the header of a metafile says.
struct MetafileHeader {
  MetafileKind kind = MetafileKind::kNone;
  /// The picture's own rectangle in the units its records draw in: for EMF the frame converted to
  /// the reference device's pixels; for WMF the placeable header's box, or the first window
  /// origin and extent of a bare metafile.
  base::Rect logicalRect;
  /// The natural size in hundredths of a millimetre.
  base::Size sizeHimetric;
  /// EMF: the bounds of what was drawn (reference device pixels, inclusive) and the reference
  /// device's size in pixels and millimetres. For WMF without the placeable header: the window
  /// (origin and extent) in force when the first drawing record comes, taken at 1440 units per inch.
  base::Rect bounds;
  base::Size devicePixels;
  base::Size deviceMillimeters;
  std::uint32_t recordCount = 0;  // EMF: as the header states it
  std::uint32_t handleCount = 0;  // object table size the file asks for
  std::size_t firstRecord = 0;    // offset of the first record after the header(s)
  bool placeable = false;         // WMF with the placeable header
  bool emfPlus = false;           // EMF carrying EMF+ records
  bool emfPlusOnly = false;       // ... without a complete EMF fallback
};

/// Reads and checks the header; false (with `error` set) when the bytes are no metafile this
/// reader can play.
bool ReadMetafileHeader(std::span<const std::byte> bytes, MetafileHeader& header, std::string* error = nullptr);

/// One record: its type (EMF record type or WMF function number) and its whole bytes, header
/// included, so that offsets inside the record count from its start as the format defines them.
struct Record {
  std::uint32_t type = 0;
  std::size_t offset = 0;  // where in the file it starts
  ByteView data;
};

/// Walks the records of a metafile whose header was read. `Next` answers false at the end
/// record, at the end of the data, or at a record whose size is impossible (then `error()` says
/// why; what came before stays valid).
class RecordWalker {
public:
  RecordWalker(std::span<const std::byte> bytes, const MetafileHeader& header);
  bool Next(Record& out);
  const std::string& error() const { return error_; }
  bool reachedEnd() const { return ended_; }

private:
  ByteView all_;
  MetafileKind kind_;
  std::size_t at_;
  std::size_t count_ = 0;
  bool done_ = false;
  bool ended_ = false;
  std::string error_;
};

// EMF record types.
namespace emr {
enum : std::uint32_t {
  HEADER = 1, POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, POLYBEZIERTO = 5, POLYLINETO = 6,
  POLYPOLYLINE = 7, POLYPOLYGON = 8, SETWINDOWEXTEX = 9, SETWINDOWORGEX = 10, SETVIEWPORTEXTEX = 11,
  SETVIEWPORTORGEX = 12, SETBRUSHORGEX = 13, EOF_ = 14, SETPIXELV = 15, SETMAPPERFLAGS = 16,
  SETMAPMODE = 17, SETBKMODE = 18, SETPOLYFILLMODE = 19, SETROP2 = 20, SETSTRETCHBLTMODE = 21,
  SETTEXTALIGN = 22, SETCOLORADJUSTMENT = 23, SETTEXTCOLOR = 24, SETBKCOLOR = 25, OFFSETCLIPRGN = 26,
  MOVETOEX = 27, SETMETARGN = 28, EXCLUDECLIPRECT = 29, INTERSECTCLIPRECT = 30, SCALEVIEWPORTEXTEX = 31,
  SCALEWINDOWEXTEX = 32, SAVEDC = 33, RESTOREDC = 34, SETWORLDTRANSFORM = 35, MODIFYWORLDTRANSFORM = 36,
  SELECTOBJECT = 37, CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, DELETEOBJECT = 40, ANGLEARC = 41,
  ELLIPSE = 42, RECTANGLE = 43, ROUNDRECT = 44, ARC = 45, CHORD = 46, PIE = 47, SELECTPALETTE = 48,
  CREATEPALETTE = 49, SETPALETTEENTRIES = 50, RESIZEPALETTE = 51, REALIZEPALETTE = 52, EXTFLOODFILL = 53,
  LINETO = 54, ARCTO = 55, POLYDRAW = 56, SETARCDIRECTION = 57, SETMITERLIMIT = 58, BEGINPATH = 59,
  ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62, STROKEANDFILLPATH = 63, STROKEPATH = 64,
  FLATTENPATH = 65, WIDENPATH = 66, SELECTCLIPPATH = 67, ABORTPATH = 68, GDICOMMENT = 70, FILLRGN = 71,
  FRAMERGN = 72, INVERTRGN = 73, PAINTRGN = 74, EXTSELECTCLIPRGN = 75, BITBLT = 76, STRETCHBLT = 77,
  MASKBLT = 78, PLGBLT = 79, SETDIBITSTODEVICE = 80, STRETCHDIBITS = 81, EXTCREATEFONTINDIRECTW = 82,
  EXTTEXTOUTA = 83, EXTTEXTOUTW = 84, POLYBEZIER16 = 85, POLYGON16 = 86, POLYLINE16 = 87,
  POLYBEZIERTO16 = 88, POLYLINETO16 = 89, POLYPOLYLINE16 = 90, POLYPOLYGON16 = 91, POLYDRAW16 = 92,
  CREATEMONOBRUSH = 93, CREATEDIBPATTERNBRUSHPT = 94, EXTCREATEPEN = 95, POLYTEXTOUTA = 96,
  POLYTEXTOUTW = 97, SETICMMODE = 98, CREATECOLORSPACE = 99, SETCOLORSPACE = 100, DELETECOLORSPACE = 101,
  SMALLTEXTOUT = 108, SETLAYOUT = 115, ALPHABLEND = 114, TRANSPARENTBLT = 116, GRADIENTFILL = 118,
};
}  // namespace emr

// WMF function numbers.
namespace meta {
enum : std::uint32_t {
  EOF_ = 0x0000, SAVEDC = 0x001E, REALIZEPALETTE = 0x0035, SETPALENTRIES = 0x0037, CREATEPALETTE = 0x00F7,
  SETBKMODE = 0x0102, SETMAPMODE = 0x0103, SETROP2 = 0x0104, SETRELABS = 0x0105, SETPOLYFILLMODE = 0x0106,
  SETSTRETCHBLTMODE = 0x0107, SETTEXTCHAREXTRA = 0x0108, RESTOREDC = 0x0127, INVERTREGION = 0x012A,
  PAINTREGION = 0x012B, SELECTCLIPREGION = 0x012C, SELECTOBJECT = 0x012D, SETTEXTALIGN = 0x012E,
  DIBCREATEPATTERNBRUSH = 0x0142, SETLAYOUT = 0x0149, DELETEOBJECT = 0x01F0, CREATEPATTERNBRUSH = 0x01F9,
  SETBKCOLOR = 0x0201, SETTEXTCOLOR = 0x0209, SETTEXTJUSTIFICATION = 0x020A, SETWINDOWORG = 0x020B,
  SETWINDOWEXT = 0x020C, SETVIEWPORTORG = 0x020D, SETVIEWPORTEXT = 0x020E, OFFSETWINDOWORG = 0x020F,
  OFFSETVIEWPORTORG = 0x0211, LINETO = 0x0213, MOVETO = 0x0214, OFFSETCLIPRGN = 0x0220, FILLREGION = 0x0228,
  SETMAPPERFLAGS = 0x0231, SELECTPALETTE = 0x0234, CREATEPENINDIRECT = 0x02FA, CREATEFONTINDIRECT = 0x02FB,
  CREATEBRUSHINDIRECT = 0x02FC, POLYGON = 0x0324, POLYLINE = 0x0325, SCALEWINDOWEXT = 0x0410,
  SCALEVIEWPORTEXT = 0x0412, EXCLUDECLIPRECT = 0x0415, INTERSECTCLIPRECT = 0x0416, ELLIPSE = 0x0418,
  FLOODFILL = 0x0419, RECTANGLE = 0x041B, SETPIXEL = 0x041F, FRAMEREGION = 0x0429, ANIMATEPALETTE = 0x0436,
  TEXTOUT = 0x0521, POLYPOLYGON = 0x0538, EXTFLOODFILL = 0x0548, ROUNDRECT = 0x061C, PATBLT = 0x061D,
  ESCAPE = 0x0626, DRAWTEXT = 0x062F, CREATEREGION = 0x06FF, ARC = 0x0817, PIE = 0x081A, CHORD = 0x0830,
  BITBLT = 0x0922, DIBBITBLT = 0x0940, EXTTEXTOUT = 0x0A32, STRETCHBLT = 0x0B23, DIBSTRETCHBLT = 0x0B41,
  SETDIBTODEV = 0x0D33, STRETCHDIB = 0x0F43,
};
}  // namespace meta

/// Where a bitmap-carrying EMF record keeps its DIB: offsets and sizes of the header and of the
/// pixels, relative to the record's start. Zero sizes mean the record has no bitmap (a pattern
/// blit); false when the record is too short for the fields.
struct DibLocation {
  std::uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
};
bool EmfDibLocation(const Record& record, DibLocation& out);

}  // namespace gfx::emf
