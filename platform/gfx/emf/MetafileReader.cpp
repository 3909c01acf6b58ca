/*
 * Recognises bytes as EMF or WMF, works out the picture's rectangle and natural size, and hands
 * its records out one by one. ReadMetafileHeader has to succeed first, because RecordWalker takes
 * the kind and the starting offset from the header it fills. Sizes from the file are tested
 * against the data before they are used to move on, and the checked reads of ByteView give 0 for
 * anything outside. EmfDibLocation then finds the bitmap fields inside a single record that the
 * walker delivered.
 */
#include "platform/gfx/emf/MetafileReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx::emf {

namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::uint32_t kEmfPlusComment = 0x2B464D45u;  // "EMF+"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kEmfHeaderMin = 88;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;

// Records that draw (as opposed to those that set state or make objects).
bool DrawingFunction(std::uint16_t fn) {
  // The header scan of a bare WMF stops at the first of these functions once it has an extent. A
  // drawing function left out here would let a later window record replace the one the picture was
  // drawn with.
  switch (fn) {
    case meta::LINETO: case meta::POLYGON: case meta::POLYLINE: case meta::POLYPOLYGON: case meta::RECTANGLE:
    case meta::ROUNDRECT: case meta::ELLIPSE: case meta::ARC: case meta::PIE: case meta::CHORD: case meta::TEXTOUT:
    case meta::EXTTEXTOUT: case meta::DRAWTEXT: case meta::PATBLT: case meta::BITBLT: case meta::STRETCHBLT:
    case meta::DIBBITBLT: case meta::DIBSTRETCHBLT: case meta::STRETCHDIB: case meta::SETDIBTODEV: case meta::SETPIXEL:
    case meta::FILLREGION: case meta::FRAMEREGION: case meta::PAINTREGION: case meta::INVERTREGION:
    case meta::FLOODFILL: case meta::EXTFLOODFILL:
      return true;
    default: return false;
  }
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Scales a length so that the result never overflows int.
int ClampInt(double v) {
  // NaN and infinity become 0, since casting them to int is undefined. The limit of 1e9 also
  // leaves room for later sums: the difference of two clamped values is at most 2e9, which still
  // fits an int.
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Looks at the first comment records for the EMF+ header: whether the file carries EMF+ and
// whether its records also stand as plain EMF ("dual").
void SniffEmfPlus(const ByteView& all, MetafileHeader& h) {
  // The search covers at most four records and leaves both flags false when it finds nothing, so
  // the file then plays as plain EMF.
  std::size_t at = h.firstRecord;
  for (int i = 0; i < 4 && all.Has(at, 8); ++i) {
    std::uint32_t type = all.U32(at), size = all.U32(at + 4);
    if (size < 8 || !all.Has(at, size)) return;
    // The 28 bytes are the record header (8), the comment's data size (4), the identifier (4) and
    // one EMF+ record header (12).
    if (type == emr::GDICOMMENT && size >= 28 && all.U32(at + 12) == kEmfPlusComment) {
      // EMF+ record inside: type, flags, size, data size; the header's flag bit 0 marks a dual file.
      std::uint16_t plusType = all.U16(at + 16), plusFlags = all.U16(at + 18);
      if (plusType == 0x4001) {
        h.emfPlus = true;
        h.emfPlusOnly = (plusFlags & 1) == 0;
      }
      return;
    }
    at += size;
  }
}

bool ReadEmfHeader(const ByteView& all, MetafileHeader& h, std::string* error) {
  if (!all.Has(0, kEmfHeaderMin)) return Fail(error, "EMF header cut short");
  if (all.U32(40) != kEmfSignature) return Fail(error, "EMF header without its signature");
  std::uint32_t size = all.U32(4);
  // The record must hold the 88 bytes read below and lie wholly inside the data, because
  // firstRecord is set from this size.
  if (size < kEmfHeaderMin || size % 4 != 0 || !all.Has(0, size))
    return Fail(error, "EMF header record of an impossible size");
  h.kind = MetafileKind::kEmf;
  h.bounds = {all.I32(8), all.I32(12), all.I32(16), all.I32(20)};
  base::Rect frame{all.I32(24), all.I32(28), all.I32(32), all.I32(36)};
  h.recordCount = all.U32(52);
  h.handleCount = all.U16(56);
  h.devicePixels = {all.I32(72), all.I32(76)};
  h.deviceMillimeters = {all.I32(80), all.I32(84)};
  h.firstRecord = size;
  if (h.devicePixels.cx <= 0 || h.devicePixels.cy <= 0 || h.deviceMillimeters.cx <= 0 ||
      h.deviceMillimeters.cy <= 0) {
    // A reference device of no size: take a 96 dpi screen rather than divide by zero.
    h.devicePixels = {1920, 1080};
    // 1920 pixels over 508 mm is 1920 / 508 * 25.4 = 96 pixels per inch; the height comes out at
    // about the same.
    h.deviceMillimeters = {508, 286};
  }
  // The subtraction is done in double because the two edges may lie at opposite ends of the int
  // range.
  h.sizeHimetric = {ClampInt(static_cast<double>(frame.right) - frame.left),
                    ClampInt(static_cast<double>(frame.bottom) - frame.top)};
  // The frame (hundredths of a millimetre, inclusive) in reference pixels.
  double sx = static_cast<double>(h.devicePixels.cx) / (h.deviceMillimeters.cx * 100.0);
  // With 1920 pixels over 508 mm the factor is 1920 / 50800, so a frame edge at 25400 lands on
  // pixel 960.
  double sy = static_cast<double>(h.devicePixels.cy) / (h.deviceMillimeters.cy * 100.0);
  h.logicalRect = {ClampInt(std::floor(frame.left * sx + 0.5)), ClampInt(std::floor(frame.top * sy + 0.5)),
                   ClampInt(std::floor(frame.right * sx + 0.5)), ClampInt(std::floor(frame.bottom * sy + 0.5))};
  // A frame that rounds to nothing gives way to the drawn bounds. These are inclusive, hence the 1
  // added to the far edges, in double so that INT_MAX does not overflow.
  if (h.logicalRect.IsEmpty() && !h.bounds.IsEmpty() && h.bounds.right > h.bounds.left)
    h.logicalRect = {h.bounds.left, h.bounds.top, ClampInt(h.bounds.right + 1.0), ClampInt(h.bounds.bottom + 1.0)};
  SniffEmfPlus(all, h);
  return true;
}

bool ReadWmfHeader(const ByteView& all, MetafileHeader& h, std::string* error) {
  std::size_t at = 0;
  if (all.U32(0) == kPlaceableKey) {
    if (!all.Has(0, kPlaceableSize + kWmfHeaderSize)) return Fail(error, "WMF header cut short");
    h.placeable = true;
    base::Rect box{all.I16(6), all.I16(8), all.I16(10), all.I16(12)};
    int inch = all.U16(14);
    if (inch == 0) return Fail(error, "WMF header without units");
    h.logicalRect = box;
    // The size is taken without sign while logicalRect keeps the box's direction, so a reversed
    // box still mirrors. A box 2880 wide at 1440 units per inch gives 5080.
    h.sizeHimetric = {ClampInt(std::abs(static_cast<double>(box.right) - box.left) * 2540.0 / inch),
                      ClampInt(std::abs(static_cast<double>(box.bottom) - box.top) * 2540.0 / inch)};
    at = kPlaceableSize;
  }
  if (!all.Has(at, kWmfHeaderSize)) return Fail(error, "WMF header cut short");
  std::uint16_t type = all.U16(at), words = all.U16(at + 2);
  if ((type != 1 && type != 2) || words < 9) return Fail(error, "not a WMF header");
  h.kind = MetafileKind::kWmf;
  h.handleCount = all.U16(at + 10);
  // The header states its length in 16-bit words: 9 words put the first record at byte 18, or at
  // 40 behind a placeable header.
  h.firstRecord = at + std::size_t{words} * 2;
  if (!all.Has(h.firstRecord, 0)) return Fail(error, "WMF header larger than the file");
  if (!h.placeable) {
    // A bare metafile: its first window origin and extent, taken at 1440 units per inch.
    base::Point org;
    base::Size ext;
    bool haveExtent = false;
    base::Rect blit;
    std::size_t r = h.firstRecord;
    for (int n = 0; n < 100000 && all.Has(r, 6); ++n) {
      std::uint32_t size = all.U32(r);
      std::uint16_t fn = all.U16(r + 4);
      // Sizes count 16-bit words, and a record has at least 3 of them (size and function). A size
      // of 0 would keep the scan on the same record.
      if (size < 3 || size > all.size() / 2 || !all.Has(r, std::size_t{size} * 2) || fn == meta::EOF_) break;
      // The window in force when the first drawing record comes is the one playback maps onto the
      // box; a picture may set it more than once before it draws.
      if (haveExtent && DrawingFunction(fn)) break;
      if (fn == meta::SETWINDOWORG && size >= 5) {
        // WMF stores parameters in reverse, so y comes before x.
        org = {all.I16(r + 8), all.I16(r + 6)};
        // Origin and extent may come in either order; whichever comes second completes the
        // rectangle.
        if (haveExtent) h.logicalRect = {org.x, org.y, org.x + ext.cx, org.y + ext.cy};
      }
      // A zero extent is passed over, as it would leave a picture without area to scale from.
      if (fn == meta::SETWINDOWEXT && size >= 5 && all.I16(r + 8) != 0 && all.I16(r + 6) != 0) {
        ext = {all.I16(r + 8), all.I16(r + 6)};
        haveExtent = true;
        h.logicalRect = {org.x, org.y, org.x + ext.cx, org.y + ext.cy};
        h.sizeHimetric = {ClampInt(std::abs(ext.cx) * 2540.0 / 1440.0), ClampInt(std::abs(ext.cy) * 2540.0 / 1440.0)};
      }
      // 13 words are 26 bytes, just enough for the last field read at offset 24. The first such
      // bitmap with a place of its own is kept.
      if (fn == meta::DIBSTRETCHBLT && size >= 13 && blit.IsNull()) {
        // A picture that is one bitmap and no window: the bitmap's place, at 96 pixels per inch.
        blit = {all.I16(r + 24), all.I16(r + 22), all.I16(r + 24) + all.I16(r + 20), all.I16(r + 22) + all.I16(r + 18)};
      }
      r += std::size_t{size} * 2;
    }
    if ((h.logicalRect.Width() == 0 || h.logicalRect.Height() == 0) && blit.Width() != 0 && blit.Height() != 0) {
      h.logicalRect = blit;
      h.sizeHimetric = {ClampInt(std::abs(blit.Width()) * 2540.0 / 96), ClampInt(std::abs(blit.Height()) * 2540.0 / 96)};
    }
    if (h.logicalRect.Width() == 0 || h.logicalRect.Height() == 0)
      return Fail(error, "WMF without a placeable header or window extent");
  }
  return true;
}

}  // namespace

float ByteView::F32(std::size_t at) const {
  // The bits are copied rather than cast through a pointer, which would break the aliasing rules.
  // Outside the range the result is 0.0.
  std::uint32_t bits = U32(at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool ReadMetafileHeader(std::span<const std::byte> bytes, MetafileHeader& header, std::string* error) {
  // Clearing first keeps values of an earlier file out of a reused header.
  header = MetafileHeader{};
  ByteView all(bytes);
  if (all.Has(0, 44) && all.U32(0) == emr::HEADER && all.U32(40) == kEmfSignature)
    return ReadEmfHeader(all, header, error);
  if (all.Has(0, 4) && all.U32(0) == kPlaceableKey) return ReadWmfHeader(all, header, error);
  // A bare WMF has no signature, so the usual header length of 9 words is demanded here. Behind
  // the placeable key a longer header is accepted.
  if (all.Has(0, 6) && (all.U16(0) == 1 || all.U16(0) == 2) && all.U16(2) == 9)
    return ReadWmfHeader(all, header, error);
  return Fail(error, "not a Windows metafile");
}

// An EMF header is itself a record, so the walk starts at 0 and delivers it first. WMF headers are
// not records and are stepped over.
RecordWalker::RecordWalker(std::span<const std::byte> bytes, const MetafileHeader& header)
    : all_(bytes), kind_(header.kind), at_(header.kind == MetafileKind::kEmf ? 0 : header.firstRecord) {
  if (kind_ == MetafileKind::kNone) done_ = true;
}

bool RecordWalker::Next(Record& out) {
  if (done_) return false;
  auto stop = [this](const char* why) {
    done_ = true;
    if (why) error_ = why;
    return false;
  };
  if (kind_ == MetafileKind::kEmf) {
    if (!all_.Has(at_, 8)) return stop(at_ == all_.size() ? "EMF without its end record" : "EMF record cut short");
    std::uint32_t type = all_.U32(at_), size = all_.U32(at_ + 4);
    if (size < 8 || size % 4 != 0) return stop("EMF record of an impossible size");
    if (!all_.Has(at_, size)) return stop("EMF record runs past the end of the file");
    // The record is a view into the caller's bytes, which must outlive it. On failure `out` keeps
    // its old value.
    out = Record{type, at_, all_.Sub(at_, size)};
    at_ += size;
    ++count_;
    // The end record is still delivered with true; the call after it answers false.
    if (type == emr::EOF_) ended_ = done_ = true;
    return true;
  }
  if (!all_.Has(at_, 6)) return stop(at_ == all_.size() ? "WMF without its end record" : "WMF record cut short");
  std::uint32_t words = all_.U32(at_);
  std::uint16_t fn = all_.U16(at_ + 4);
  if (words < 3) return stop("WMF record of an impossible size");
  // Comparing with half the data size first keeps the doubling from wrapping where size_t has 32
  // bits.
  if (words > all_.size() / 2 || !all_.Has(at_, std::size_t{words} * 2))
    return stop("WMF record runs past the end of the file");
  out = Record{fn, at_, all_.Sub(at_, std::size_t{words} * 2)};
  at_ += std::size_t{words} * 2;
  ++count_;
  if (fn == meta::EOF_) ended_ = done_ = true;
  return true;
}

// Offsets and sizes are passed on as the file states them. Only the presence of the fields is
// checked, so the caller must still test the ranges against the record.
bool EmfDibLocation(const Record& r, DibLocation& out) {
  const ByteView& d = r.data;
  out = DibLocation{};
  switch (r.type) {
    case emr::BITBLT:
    case emr::STRETCHBLT:
    case emr::ALPHABLEND:
    case emr::TRANSPARENTBLT:
      if (!d.Has(0, 100)) return false;
      out = {d.U32(84), d.U32(88), d.U32(92), d.U32(96), d.U32(80)};
      return true;
    case emr::SETDIBITSTODEVICE:
    case emr::STRETCHDIBITS:
      if (!d.Has(0, 68)) return false;
      out = {d.U32(48), d.U32(52), d.U32(56), d.U32(60), d.U32(64)};
      return true;
    case emr::CREATEDIBPATTERNBRUSHPT:
    case emr::CREATEMONOBRUSH:
      if (!d.Has(0, 32)) return false;
      out = {d.U32(16), d.U32(20), d.U32(24), d.U32(28), d.U32(12)};
      return true;
    case emr::EXTCREATEPEN:
      if (!d.Has(0, 28)) return false;
      out = {d.U32(12), d.U32(16), d.U32(20), d.U32(24), 0};
      return true;
    default:
      return false;
  }
}

}  // namespace gfx::emf
