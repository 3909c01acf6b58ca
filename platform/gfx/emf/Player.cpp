/*
 * Replays the records of a metafile on a Dc. Play reads the header and calls Run, which saves the
 * context, sets the defaults, clips to the target and sends the records down the WMF, EMF or EMF+
 * path. The mapping in map_ is combined with the target placement and the context's original
 * transform by ApplyTransform, which has to run after a mapping change. Blits are tried on the
 * context first and fall back to pixel work through Qt. Decoded bitmaps draw on one shared pixel
 * budget, and things that cannot be played are counted while playback goes on.
 */
#include "platform/gfx/emf/Player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "platform/gfx/qt/QtBridge.h"

namespace gfx::emf {

namespace detail {

namespace {

// Bitmaps of one playback may hold at most this many pixels for each byte of the file (a 1-bit
// bitmap holds 8 per byte), plus a floor for small files with run-length data.
constexpr std::size_t kPixelsPerByte = 8;
// The floor is 4194304 pixels, so a file of 1000 bytes may decode 8000 + 4194304 pixels in total.
constexpr std::size_t kPixelFloor = std::size_t{1} << 22;

// Qt applies the last call first: a point is moved to the origin, scaled, then moved to the
// target. From 0..100 to 50..250, x = 25 becomes 25 * 2 + 50 = 100. A zero side counts as 1 to
// avoid dividing by zero, and a reversed target gives a negative scale, which mirrors.
QTransform MapRect(const QRectF& from, const base::Rect& to) {
  const double w = from.width() != 0 ? from.width() : 1, h = from.height() != 0 ? from.height() : 1;
  QTransform t;
  t.translate(to.left, to.top);
  t.scale((to.right - to.left) / w, (to.bottom - to.top) / h);
  t.translate(-from.left(), -from.top());
  return t;
}

Qt::BrushStyle HatchStyle(int hatch) {
  // Unknown hatch values are drawn as horizontal lines, like HS_HORIZONTAL itself.
  switch (hatch) {
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::HorPattern;
  }
}

Xform ToXform(const QTransform& t) {
  return Xform{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

QTransform FromXform(const Xform& x) { return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy); }

}  // namespace

Player::Player(std::span<const std::byte> bytes, const MetafileHeader& header, Dc& dc, const base::Rect& target)
    : bytes_(bytes), header_(header), dc_(dc), target_(target) {
  const base::Rect& pic = header_.logicalRect;
  // The rectangle is built from two corners and not normalized, so a reversed picture box keeps
  // its negative width and mirrors.
  placement_ = MapRect(QRectF(QPointF(pic.left, pic.top), QPointF(pic.right, pic.bottom)), target);
  // The budget covers the whole playback, not one bitmap, so a file that repeats a bitmap record
  // uses it up.
  pixelBudget_ = kPixelsPerByte * bytes.size() + kPixelFloor;
  maxObjects_ = std::max<std::size_t>(header_.handleCount, 1);
  if (header_.kind == MetafileKind::kWmf) {
    // Until a record sets a window, a WMF uses its own box as the window. An extent of 0 becomes 1
    // because PageTransform divides by it.
    map_.mapMode = MM_ANISOTROPIC;
    map_.windowOrg = QPointF(pic.left, pic.top);
    map_.windowExt = QSizeF(pic.Width() != 0 ? pic.Width() : 1, pic.Height() != 0 ? pic.Height() : 1);
  }
}

Player::~Player() = default;

void ReadFontBytes(const ByteView& d, std::size_t at, LogFont& f) {
  // Reads eight consecutive bytes starting at `at`. The other members of the font are left as they
  // were, and bytes beyond the record read as 0.
  f.italic = d.U8(at) != 0;
  f.underline = d.U8(at + 1) != 0;
  f.strikeOut = d.U8(at + 2) != 0;
  f.charSet = d.U8(at + 3);
  f.outPrecision = d.U8(at + 4);
  f.clipPrecision = d.U8(at + 5);
  f.quality = d.U8(at + 6);
  f.pitchAndFamily = d.U8(at + 7);
}

PlayResult Player::Run() {
  PlayResult result;
  result.recognised = true;
  const int level = dc_.SaveDC();
  // Taken before any change, since ApplyTransform replaces the context's transform and has to
  // append this one each time.
  baseWorld_ = FromXform(dc_.GetWorldTransform());
  // The defaults a metafile starts from.
  dc_.SelectPen(StockPen(BLACK_PEN));
  dc_.SelectBrush(StockBrush(WHITE_BRUSH));
  dc_.SelectFont(StockFont(SYSTEM_FONT));
  dc_.SetTextColor(0);
  dc_.SetBkColor(0xFFFFFF);
  dc_.SetBkMode(OPAQUE);
  dc_.SetROP2(R2_COPYPEN);
  dc_.SetPolyFillMode(ALTERNATE);
  dc_.SetTextAlign(TA_LEFT | TA_TOP);
  dc_.SetArcDirection(AD_COUNTERCLOCKWISE);
  // Bitmaps are scaled smoothly, whatever stretching mode the picture names: the programs that show
  // pictures today all do.
  dc_.SetStretchBltMode(HALFTONE);
  // The clip is set while the context still has the caller's transform, because the target is in
  // the caller's logical units. It is normalized since a reversed target is allowed.
  base::Rect t = target_.Normalized();
  dc_.IntersectClipRect(t.left, t.top, t.right, t.bottom);
  Region clip;
  // Remembered after the intersection, so it holds the caller's clip and the target together.
  // Later clip records are cut against it and cannot open up more than this.
  if (dc_.GetClipRgn(clip)) baseClip_ = clip;
  ApplyTransform();

  RecordWalker walker(bytes_, header_);
  Record r;
  bool ok = true;
  // The EMF+ player gets the placement and the original transform without map_, which belongs to
  // the EMF records.
  if (header_.emfPlus) plus_ = std::make_unique<PlusPlayer>(dc_, placement_ * baseWorld_, pixelBudget_, bytes_.size());
  while (ok && walker.Next(r)) {
    // Counted before it is played, so a record that stops the playback is included.
    ++result.records;
    if (header_.kind == MetafileKind::kWmf) {
      ok = PlayWmf(r);
    } else if (plus_ && IsEmfPlusComment(r)) {
      ok = plus_->PlayComment(r);
      if (!ok) error_ = plus_->error();
    } else if (plus_ && plus_->active() && !plus_->gdiAllowed() && r.type != emr::EOF_) {
      // Drawn by the EMF+ records: the EMF records are their fallback.
    } else {
      // Without EMF+ every EMF record comes here. With it, records are passed over while the EMF+
      // player is active and does not allow GDI drawing, except the end record.
      ok = PlayEmf(r);
    }
  }
  if (plus_) skipped_ += plus_->skipped();
  // A path the picture began but did not finish is dropped before the state is restored.
  if (inPath_) dc_.AbortPath();
  // Restoring to the remembered level also undoes saves that the picture left open.
  dc_.RestoreDC(level);
  result.skipped = skipped_;
  // Both are needed: the loop also ends with ok still true when the walker meets a damaged record,
  // and then the walker's message is used.
  result.complete = ok && walker.reachedEnd();
  if (!ok) result.message = error_;
  else if (!walker.reachedEnd()) result.message = walker.error();
  return result;
}

// --- Mapping ---------------------------------------------------------------------------------------

QTransform Player::PageTransform() const {
  const Mapping& m = map_;
  double sx = 1, sy = 1;
  // A WMF header leaves the device sizes at 0, so the divisor is raised to at least 1.
  const double pxPerMmX = double(header_.devicePixels.cx) / std::max(1, header_.deviceMillimeters.cx);
  const double pxPerMmY = double(header_.devicePixels.cy) / std::max(1, header_.deviceMillimeters.cy);
  // The metric and English modes have y growing upwards, hence the minus sign. At 1920 pixels over
  // 508 mm, a unit of 0.1 mm is about 0.378 pixels.
  auto fixed = [&](double mmPerUnit) {
    sx = mmPerUnit * pxPerMmX;
    sy = -mmPerUnit * pxPerMmY;
  };
  switch (m.mapMode) {
    case MM_LOMETRIC: fixed(0.1); break;
    case MM_HIMETRIC: fixed(0.01); break;
    case MM_LOENGLISH: fixed(0.254); break;
    case MM_HIENGLISH: fixed(0.0254); break;
    case MM_TWIPS: fixed(25.4 / 1440); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
      // This relies on a window extent without zeros; the constructor sets one up for WMF by using
      // 1 in place of 0.
      sx = m.viewportExt.width() / m.windowExt.width();
      sy = m.viewportExt.height() / m.windowExt.height();
      if (m.mapMode == MM_ISOTROPIC) {
        // Both axes take the smaller scale but keep their own direction: 2 and -0.5 become 0.5 and
        // -0.5.
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    }
    default: break;
  }
  if (header_.kind == MetafileKind::kWmf) {
    // The window of a WMF fills its box, which the placement puts on the target.
    const base::Rect& pic = header_.logicalRect;
    // This replaces the scales found above, so map mode and viewport do not matter for a WMF. A
    // window 500 wide in a box 1000 wide scales by 2, and the window origin lands on the box's
    // corner.
    sx = (pic.Width() != 0 ? pic.Width() : 1) / m.windowExt.width();
    sy = (pic.Height() != 0 ? pic.Height() : 1) / m.windowExt.height();
    return QTransform(sx, 0, 0, sy, pic.left - m.windowOrg.x() * sx, pic.top - m.windowOrg.y() * sy);
  }
  // A point becomes (x - window origin) * scale + viewport origin.
  return QTransform(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx, m.viewportOrg.y() - m.windowOrg.y() * sy);
}

void Player::ApplyTransform() {
  // Qt applies the factors from left to right: the picture's world transform, its page mapping,
  // the placement on the target, then the caller's own transform. Another order would scale the
  // offsets wrongly.
  const QTransform full = map_.world * PageTransform() * placement_ * baseWorld_;
  dc_.SetWorldTransform(ToXform(full));
}

QPointF Player::DevicePoint(double x, double y) const {
  constexpr double kLimit = double(1 << 28);
  const QPointF p = FromXform(dc_.GetWorldTransform()).map(QPointF(x, y));
  // Limiting to 2^28 keeps later rounding to int in range, and a result that is not finite becomes
  // 0.
  auto clamp = [&](double v) { return std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0; };
  return QPointF(clamp(p.x()), clamp(p.y()));
}

bool Player::SetPixel(int x, int y, COLORREF c) {
  // The far edge x + 1 would overflow at INT_MAX.
  if (x == INT_MAX || y == INT_MAX) return Skip();
  base::Rect r{x, y, x + 1, y + 1};
  // Bounded may pull the rectangle in. If its corner moved, the pixel lay far outside and is not
  // drawn in a wrong place.
  if (!Bounded(r) || r.left != x || r.top != y) return Skip();
  dc_.SetPixel(x, y, c);
  return true;
}

bool Player::Bounded(base::Rect& r) const {
  constexpr double kLimit = double(1 << 28);
  // The context's own world transform: the one it will use, even where it refused ours.
  const QTransform full = FromXform(dc_.GetWorldTransform());
  // A rectangle whose device image stays within 2^28 is left untouched. Otherwise the image is cut
  // to that limit and mapped back to logical units, which gives a smaller rectangle to draw. False
  // means that nothing usable came back, and the caller drops the drawing.
  const QRectF dev = full.mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized()).normalized();
  if (dev.left() >= -kLimit && dev.right() <= kLimit && dev.top() >= -kLimit && dev.bottom() <= kLimit) return true;
  bool ok = false;
  const QTransform inv = full.inverted(&ok);
  if (!ok) return false;
  const QRectF clamped(QPointF(std::clamp(dev.left(), -kLimit, kLimit), std::clamp(dev.top(), -kLimit, kLimit)),
                       QPointF(std::clamp(dev.right(), -kLimit, kLimit), std::clamp(dev.bottom(), -kLimit, kLimit)));
  const QRectF back = inv.mapRect(clamped).normalized();
  // With edges of at most INT_MAX / 2 either way, right minus left still fits an int. The test
  // below is written as a negated comparison so that NaN fails it too.
  constexpr double kInt = double(INT_MAX / 2);
  for (double v : {back.left(), back.top(), back.right(), back.bottom()})
    if (!(std::abs(v) <= kInt)) return false;  // no logical rectangle reaches that far in
  auto toInt = [](double v) { return int(std::lround(v)); };
  // Keep the rectangle's direction.
  base::Rect out{toInt(back.left()), toInt(back.top()), toInt(back.right()), toInt(back.bottom())};
  // The mapped rectangle came back normalized, so reversed sides are swapped again to keep
  // mirroring.
  if (r.left > r.right) std::swap(out.left, out.right);
  if (r.top > r.bottom) std::swap(out.top, out.bottom);
  r = out;
  return true;
}

void Player::SetMapMode(int mode) {
  // Unknown modes are ignored and the current mapping stays.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  map_.mapMode = mode;
  ApplyTransform();
}

bool Player::SaveState() {
  constexpr std::size_t kMaxDepth = 1024;
  if (saved_.size() >= kMaxDepth) return Skip();
  // The context knows just the combined transform, so map_ is saved beside it; the two stacks must
  // grow and shrink together. The depth limit keeps a file full of save records from using memory
  // without end.
  dc_.SaveDC();
  saved_.push_back(map_);
  return true;
}

// --- Objects ---------------------------------------------------------------------------------------

bool Player::Store(std::uint32_t index, Object obj) {
  if (index == 0 || index >= maxObjects_) return false;  // index 0 is the metafile itself
  objects_[index] = std::move(obj);
  return true;
}

void Player::StoreFree(Object obj) {
  // WMF objects take the lowest free slot; a table that is full drops the object, as the format's
  // object count allows no more.
  std::uint32_t slot;
  // With slots 0, 1 and 2 used and 1 deleted, the next object goes to 1 and the one after it to 3.
  // The order matters because WMF records refer to objects by the slot they were given.
  if (!freeSlots_.empty()) {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else if (nextSlot_ < std::max<std::size_t>(maxObjects_, 1024) && nextSlot_ < 65536) {
    // At least 1024 slots are allowed even when the header asks for fewer, and no slot number goes
    // beyond 16 bits.
    slot = nextSlot_++;
  } else {
    ++skipped_;
    return;
  }
  objects_[slot] = std::move(obj);
}

void Player::SelectStock(std::uint32_t id) {
  // The stock numbers are tested in rising blocks: brushes to 5, pens to 8, fonts from 10 to 17.
  // Number 15 is the default palette and lies inside the font range, so it has to be tested before
  // it. Other numbers do nothing.
  if (id <= NULL_BRUSH) dc_.SelectBrush(StockBrush(static_cast<int>(id)));
  else if (id <= NULL_PEN) dc_.SelectPen(StockPen(static_cast<int>(id)));
  else if (id == 18) dc_.SelectBrush(StockBrush(WHITE_BRUSH));  // the context's colour brush
  else if (id == 19) dc_.SelectPen(StockPen(BLACK_PEN));
  else if (id == 15) palette_ = Palette{};
  else if (id >= OEM_FIXED_FONT && id <= DEFAULT_GUI_FONT) dc_.SelectFont(StockFont(static_cast<int>(id)));
}

bool Player::Select(std::uint32_t index) {
  // In an EMF the top bit marks a stock object: 0x80000005 selects number 5, the null brush. WMF
  // indices have no such bit and go straight to the table.
  if (header_.kind == MetafileKind::kEmf && (index & 0x80000000u)) {
    SelectStock(index & 0x7FFFFFFFu);
    return true;
  }
  auto it = objects_.find(index);
  if (it == objects_.end()) return Skip();
  const Object& o = it->second;
  // A palette is also copied to palette_, where DecodeBitmap looks up colours. Object kinds that
  // cannot be selected this way end in Skip.
  if (auto* pen = std::get_if<Pen>(&o)) dc_.SelectPen(*pen);
  else if (auto* brush = std::get_if<Brush>(&o)) dc_.SelectBrush(*brush);
  else if (auto* font = std::get_if<LogFont>(&o)) dc_.SelectFont(*font);
  else if (auto* pal = std::get_if<Palette>(&o)) palette_ = *pal, dc_.SelectPalette(*pal);
  else return Skip();
  return true;
}

bool Player::Delete(std::uint32_t index) {
  auto it = objects_.find(index);
  if (it == objects_.end()) return Skip();
  objects_.erase(it);
  // WMF slots are given out by this player and so must be returned; an EMF names its own indices.
  if (header_.kind == MetafileKind::kWmf) freeSlots_.insert(index);
  return true;
}

// --- Bitmaps ---------------------------------------------------------------------------------------

DibStatus Player::DecodeBitmap(const ByteView& info, const ByteView& bits, std::uint32_t usage, Bitmap& out,
                               RgbaImage* keep) {
  RgbaImage image;
  std::vector<std::uint32_t> pal;
  for (COLORREF c : palette_.colors) pal.push_back(c);
  std::string why;
  DibStatus s = DecodeDib(info, bits, usage, pal, pixelBudget_, image, &why);
  if (s != DibStatus::kOk) {
    // The first message is kept, except that a damaged bitmap overrides it, as that is the more
    // serious result.
    if (error_.empty() || s == DibStatus::kBad) error_ = why;
    return s;
  }
  // Charged as soon as the image is decoded, even if it is refused below, and not given back
  // later. The subtraction relies on DecodeDib keeping within the budget it was handed.
  pixelBudget_ -= image.pixels.size();
  if (image.width > 32767 || image.height > 32767) return DibStatus::kUnsupported;
  out = Bitmap(image.width, image.height);
  PixelRows rows = out.Rows();
  if (!rows.bits) return DibStatus::kUnsupported;
  for (int y = 0; y < image.height; ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(rows.bits + static_cast<std::size_t>(y) * rows.stride);
    const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    // The drawing copy is made opaque, while `keep` receives the image with its alpha values as
    // decoded.
    for (int x = 0; x < image.width; ++x) dst[x] = src[x] | 0xFF000000u;
  }
  if (keep) *keep = std::move(image);
  return DibStatus::kOk;
}

DibStatus Player::DecodePacked(const ByteView& packed, std::uint32_t usage, Bitmap& out, RgbaImage* rgba,
                               DibInfo* infoOut) {
  DibInfo info;
  DibStatus s = ReadDibInfo(packed, info, usage, &error_);
  if (s != DibStatus::kOk) return s;
  // Checked before the subtraction below, which would wrap round to a huge length.
  if (info.headerSize > packed.size()) {
    error_ = "bitmap colour table cut short";
    return DibStatus::kBad;
  }
  if (infoOut) *infoOut = info;
  return DecodeBitmap(packed.Sub(0, info.headerSize), packed.Sub(info.headerSize, packed.size() - info.headerSize),
                      usage, out, rgba);
}

bool Player::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
  // The far corner must be an int too.
  auto fits = [](std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
  // With x = INT_MAX - 5 and w = 10 the corner would overflow. Such a blit is dropped, and true
  // lets the playback go on.
  if (!fits(std::int64_t{x} + w) || !fits(std::int64_t{y} + h)) return true;
  base::Rect box{x, y, x + w, y + h};
  if (!Bounded(box)) return true;
  // Bounded may have shrunk the box, so position and size are taken from it again.
  x = box.left, y = box.top, w = box.right - box.left, h = box.bottom - box.top;
  if (dc_.PatBlt(x, y, w, h, rop)) return true;
  constexpr std::uint32_t kDest = 0x00AA0029, kPatAndDest = 0x00A000C9, kPatOrDest = 0x00FA0089;
  if (rop == kDest) return true;
  // Other operations are worked out pixel by pixel without a source, whose bits then count as 0.
  if (rop != kPatAndDest && rop != kPatOrDest) return RasterBlit(x, y, w, h, nullptr, 0, 0, 0, 0, nullptr, 0, 0, rop);
  const Brush& b = dc_.GetBrush();
  if (b.IsNull()) return true;
  QBrush brush;
  if (b.style == BS_PATTERN && b.pattern) brush = QBrush(qt::ImageOf(*b.pattern));
  else brush = QBrush(QColor(GetRValue(b.color), GetGValue(b.color), GetBValue(b.color)),
                      b.style == BS_HATCHED ? HatchStyle(b.hatch) : Qt::SolidPattern);
  const QPointF from = DevicePoint(x, y), to = DevicePoint(double(x) + w, double(y) + h);
  QPainter* p = qt::BeginNative(dc_);
  p->setCompositionMode(rop == kPatAndDest ? QPainter::RasterOp_SourceAndDestination
                                           : QPainter::RasterOp_SourceOrDestination);
  // QRect includes its last pixel, so the far edge is pulled in by one: corners 10 and 20 fill
  // pixels 10 to 19.
  p->fillRect(QRect(from.toPoint(), to.toPoint()).normalized().adjusted(0, 0, -1, -1), brush);
  qt::Resync(dc_);
  return true;
}

bool Player::DrawBitmap(int x, int y, int w, int h, const Bitmap& bmp, int sx, int sy, int sw, int sh,
                        std::uint32_t rop, const RgbaImage* rgba) {
  // The context's own blit is preferred. The pixel fallback needs the decoded image, and if that
  // fails too the record counts as skipped without ending the playback.
  if (dc_.StretchBlt(x, y, w, h, bmp, sx, sy, sw, sh, rop)) return true;
  if (!rgba || !RasterBlit(x, y, w, h, rgba, sx, sy, sw, sh, nullptr, 0, 0, rop)) ++skipped_;
  return true;
}

namespace {

// One ternary raster operation on 24-bit colours: bit i of `code` is the result where the pattern,
// source and destination bits are i's bits 2, 1 and 0.
std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Copying the source, the pattern or leaving the destination needs no bit work.
  switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    default: break;
  }
  std::uint32_t r = 0;
  // For each set bit of the code, the pixels' matching bit combination is added. Code 0x88 has
  // bits 7 and 3 set, which gives (P and S and D) or (not P and S and D), that is S and D.
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

}  // namespace

bool Player::RasterBlit(int x, int y, int w, int h, const RgbaImage* src, int sx, int sy, int sw, int sh,
                        const RgbaImage* mask, int mx, int my, std::uint32_t rop) {
  Bitmap* target = dc_.GetBitmap();
  if (!target) return false;
  const QTransform world = FromXform(dc_.GetWorldTransform());
  // Rotation and shear are refused, since the loop below pairs a destination row with exactly one
  // source row.
  if (world.m12() != 0 || world.m21() != 0) return false;
  QImage& canvas = qt::ImageOf(*target);
  // Both formats keep red, green and blue in the low 24 bits of a 32-bit pixel, which the loop
  // depends on.
  if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32_Premultiplied) return false;
  const QPointF a = DevicePoint(x, y), b = DevicePoint(double(x) + w, double(y) + h);
  // A mirrored destination and a negative source extent cancel each other out, hence the
  // comparison instead of an "or".
  const bool flipX = (b.x() < a.x()) != (sw < 0), flipY = (b.y() < a.y()) != (sh < 0);
  const QRectF dev = QRectF(a, b).normalized();
  const QRect area = QRect(QPoint(int(std::lround(dev.left())), int(std::lround(dev.top()))),
                           QPoint(int(std::lround(dev.right())) - 1, int(std::lround(dev.bottom())) - 1))
                         .intersected(canvas.rect());
  // Nothing visible is a success, not a reason to report the blit as unsupported.
  if (area.isEmpty()) return true;
  if (src && (src->width <= 0 || src->height <= 0 || sw == 0 || sh == 0)) return true;
  // Bits 16 to 23 hold the operation where the mask is set, bits 24 to 31 the one where it is
  // clear. 0xAACC0020 copies the source under the mask (0xCC) and leaves the rest alone (0xAA).
  const std::uint8_t fore = (rop >> 16) & 0xFF, back = mask ? (rop >> 24) & 0xFF : fore;
  // The pattern: the brush's colour, or its bitmap tiled from the device origin.
  const Brush& brush = dc_.GetBrush();
  const QImage* pattern = brush.style == BS_PATTERN && brush.pattern ? &qt::ImageOf(*brush.pattern) : nullptr;
  // A COLORREF has red in its low byte while the image has blue there, so the two are swapped:
  // 0x0000FF becomes 0xFF0000. A null brush counts as 0.
  const std::uint32_t solid = brush.IsNull() ? 0 : ((brush.color & 0xFF) << 16) | (brush.color & 0xFF00) | ((brush.color >> 16) & 0xFF);
  QImage out = canvas.copy(area).convertToFormat(QImage::Format_RGB32);
  // Source and mask positions in 64 bits: the record's fields may be anywhere in the int range.
  const std::int64_t asw = std::abs(std::int64_t{sw}), ash = std::abs(std::int64_t{sh});
  // A negative extent runs backwards from its start: sx = 100 and sw = -50 cover the columns from
  // 50 up to 99.
  const std::int64_t sx0 = sw < 0 ? std::int64_t{sx} + sw : sx, sy0 = sh < 0 ? std::int64_t{sy} + sh : sy;
  for (int py = 0; py < out.height(); ++py) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(py));
    const int dy = area.top() + py;
    double v = dev.height() > 0 ? (dy + 0.5 - dev.top()) / dev.height() : 0;
    if (flipY) v = 1 - v;
    // Rows outside the image are drawn with its nearest edge row; the clamp also keeps the index
    // valid.
    const std::int64_t srow = src ? std::clamp<std::int64_t>(sy0 + std::int64_t(v * double(ash)), 0, src->height - 1) : 0;
    for (int px = 0; px < out.width(); ++px) {
      const int dx = area.left() + px;
      // Sampling uses the pixel's centre. With 4 destination pixels over 8 source columns, pixel 0
      // gives 0.125 * 8 = column 1 and pixel 3 gives column 7.
      double u = dev.width() > 0 ? (dx + 0.5 - dev.left()) / dev.width() : 0;
      if (flipX) u = 1 - u;
      std::uint32_t s = 0;
      bool on = true;
      if (src) {
        const std::int64_t scol = std::clamp<std::int64_t>(sx0 + std::int64_t(u * double(asw)), 0, src->width - 1);
        s = src->pixels[std::size_t(srow) * src->width + std::size_t(scol)] & 0xFFFFFF;
        if (mask && mask->width > 0 && mask->height > 0) {
          // The mask moves along with the source, at the same distance from its own start.
          // Positions outside the mask count as clear and get the background operation.
          const std::int64_t mxp = mx + (scol - sx0), myp = my + (srow - sy0);
          on = mxp >= 0 && myp >= 0 && mxp < mask->width && myp < mask->height &&
               (mask->pixels[std::size_t(myp) * mask->width + std::size_t(mxp)] & 0xFFFFFF) != 0;
        }
      }
      std::uint32_t pat = solid;
      if (pattern && !pattern->isNull())
        pat = pattern->pixel(((dx % pattern->width()) + pattern->width()) % pattern->width(),
                             ((dy % pattern->height()) + pattern->height()) % pattern->height()) & 0xFFFFFF;
      // row[px] still holds the old destination here, since `out` began as a copy of the canvas.
      row[px] = 0xFF000000u | Rop3(on ? fore : back, pat, s, row[px] & 0xFFFFFF);
    }
  }
  QPainter* p = qt::BeginNative(dc_);
  // The finished pixels must replace what is there, as the operation has already taken the
  // destination into account.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(area.topLeft(), out);
  qt::Resync(dc_);
  return true;
}

void Player::DrawAlphaBitmap(int x, int y, int w, int h, const RgbaImage& image, int sx, int sy, int sw, int sh,
                             int constantAlpha, bool perPixel) {
  // This QImage borrows the pixel memory of `image` without copying it. Pixels with their own
  // alpha are read as already multiplied by it, others as plain colours.
  QImage img(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
             perPixel ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
  if (!perPixel) {
    img = img.copy();
    // When the image has no transparency its alpha bytes are ignored; zeros there would otherwise
    // make it invisible.
    if (!image.hasTransparency) img = img.convertToFormat(QImage::Format_RGB32);
  }
  const QRectF dest(DevicePoint(x, y), DevicePoint(double(x) + w, double(y) + h));
  QPainter* p = qt::BeginNative(dc_);
  p->save();
  QTransform t;
  // The rectangle is not normalized, so left() is the image's first corner even when reversed.
  // From x = 100 to 40 the origin is 100 and the scale -1, and the 60 units drawn run back to 40.
  t.translate(dest.width() < 0 ? dest.left() : dest.left(), dest.top());
  t.scale(dest.width() < 0 ? -1 : 1, dest.height() < 0 ? -1 : 1);
  p->setTransform(t);
  p->setOpacity(std::clamp(constantAlpha, 0, 255) / 255.0);
  p->drawImage(QRectF(0, 0, std::abs(dest.width()), std::abs(dest.height())), img, QRectF(sx, sy, sw, sh));
  p->restore();
  qt::Resync(dc_);
}

// --- Clipping --------------------------------------------------------------------------------------

void Player::ResetClip() { dc_.SelectClipRgn(baseClip_ ? &*baseClip_ : nullptr); }

void Player::SelectClipRects(const std::vector<base::Rect>& rects, int mode) {
  // Region rectangles are in the picture's device units: placed, but not mapped by its records.
  constexpr double kLimit = double(1 << 28);
  // Where the placement shrinks the picture, its region rectangles shrink by the same amount,
  // whatever window or world transform is in force.
  const QTransform t = placement_ * baseWorld_;
  std::vector<base::Rect> device;
  device.reserve(rects.size());
  auto clamp = [&](double v) { return int(std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0); };
  for (const base::Rect& r : rects) {
    const QRectF q = t.mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
    device.push_back(base::Rect{clamp(std::round(q.left())), clamp(std::round(q.top())), clamp(std::round(q.right())),
                                clamp(std::round(q.bottom()))});
  }
  Region region = Region::FromRects(device);
  if (mode == RGN_COPY) {
    // Replacing the clip must still leave the target's limits in place, so the new region is cut
    // with the starting clip first.
    if (baseClip_) {
      Region both;
      both.Combine(region, *baseClip_, RGN_AND);
      dc_.SelectClipRgn(&both);
    } else {
      dc_.SelectClipRgn(&region);
    }
    return;
  }
  // Modes that add area could grow beyond the starting clip, so the result is cut with it again
  // afterwards.
  dc_.ExtSelectClipRgn(&region, mode);
  if (baseClip_) dc_.ExtSelectClipRgn(&*baseClip_, RGN_AND);
}

// --- Text ------------------------------------------------------------------------------------------

void Player::DrawText(int x, int y, unsigned options, const base::Rect* rect, std::u16string_view text,
                      std::span<const int> dx) {
  base::Rect box;
  if (rect) {
    box = *rect;
    // An opaque or clipping box that cannot be placed drops the text with it.
    if (!Bounded(box)) return;
  }
  std::u16string mapped;
  // The view is pointed at `mapped`, which is declared outside this block so that it lives until
  // the text is drawn; `spaced` is declared early for the same reason.
  if (dc_.GetFont().faceName == u"Symbol") {
    mapped.assign(text);
    for (char16_t& c : mapped) c = SymbolChar(c);
    text = mapped;
  }
  std::vector<int> spaced;
  // Advances stored with the text take precedence, so the extra spacing applies just when there
  // are none.
  if (dx.empty() && !text.empty() && (charExtra_ != 0 || (breakExtra_ != 0 && breakCount_ > 0))) {
    // Extra space after each character and at each break: the advances made explicit.
    const int breaks = breakCount_ > 0 ? breakCount_ : 1;
    int given = 0, seen = 0, before = 0;
    spaced.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Whole prefixes are measured so that the advances add up to the full width. Prefix widths
      // 10, 18 and 25 with an extra of 2 give 12, 10 and 9.
      const int upTo = dc_.GetTextExtent(text.substr(0, i + 1)).cx;
      spaced[i] = upTo - before + charExtra_;
      before = upTo;
      if (text[i] == u' ' && breakExtra_ != 0 && seen < breaks) {
        ++seen;
        // An extra of 10 over 3 breaks is shared out as 3, 3 and 4.
        const int share = breakExtra_ * seen / breaks - given;  // spread without losing the remainder
        spaced[i] += share;
        given += share;
      }
    }
    dx = spaced;
  }
  // Other option bits are removed before the call.
  dc_.ExtTextOut(x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &box : nullptr, text, dx);
}

std::u16string Player::GlyphText(std::span<const std::uint16_t> glyphs, std::vector<int>& dx) {
  // The key holds face, bold and italic but no size, as glyph numbers do not depend on it.
  const LogFont& lf = dc_.GetFont();
  std::u16string key = lf.faceName;
  key += lf.weight >= FW_BOLD ? u"/b" : u"/";
  key += lf.italic ? u"i" : u"";
  // The font's character map read backwards, once for each font in the process.
  static std::mutex mutex;
  static std::map<std::u16string, std::shared_ptr<const std::map<std::uint32_t, char16_t>>> cache;
  std::shared_ptr<const std::map<std::uint32_t, char16_t>> map;
  {
    // The lock covers the lookup but not the slow building of the map. Two threads may build the
    // same one; emplace then keeps the first, and both go on with equal maps.
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) map = it->second;
  }
  if (!map) {
    QFont font(lf.faceName.empty() ? QStringLiteral("Liberation Sans") : QString::fromStdU16String(lf.faceName));
    font.setWeight(QFont::Weight(std::clamp(lf.weight == FW_DONTCARE ? FW_NORMAL : lf.weight, 100, 900)));
    font.setItalic(lf.italic);
    font.setPixelSize(64);
    const QRawFont raw = QRawFont::fromFont(font);
    auto chars = std::make_shared<std::map<std::uint32_t, char16_t>>();
    if (raw.isValid()) {
      QString all;
      all.reserve(0xFFFF);
      // Surrogates are left out so that each character is one UTF-16 unit and has one glyph index
      // at the same position.
      for (char32_t c = 0x20; c < 0xFFFE; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.append(QChar(char16_t(c)));
      const QList<quint32> indexes = raw.glyphIndexesForString(all);
      // Index 0 means the font lacks the character. When several characters share a glyph, emplace
      // keeps the lowest: a glyph used for both U+0020 and U+00A0 reads as a plain space.
      for (qsizetype i = 0; i < indexes.size() && i < all.size(); ++i)
        if (indexes[i] != 0) chars->emplace(indexes[i], all[i].unicode());
    }
    map = chars;
    std::lock_guard lock(mutex);
    // Emptying the cache does not harm maps still in use, because the callers hold them by
    // shared_ptr.
    if (cache.size() >= 64) cache.clear();
    cache.emplace(key, map);
  }
  std::u16string text;
  std::vector<int> merged;
  // With fewer advances than glyphs they cannot be matched up, and `dx` is left as it came.
  // Otherwise it ends up with one entry for each character returned.
  const bool haveDx = dx.size() >= glyphs.size();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    auto c = map->find(glyphs[i]);
    if (c != map->end()) {
      text.push_back(c->second);
      if (haveDx) merged.push_back(dx[i]);
    } else if (haveDx && !merged.empty()) {
      merged.back() += dx[i];  // a glyph with no character (a ligature): its space stays
    }
  }
  if (haveDx) dx = std::move(merged);
  return text;
}

}  // namespace detail

PlayResult Play(std::span<const std::byte> bytes, Dc& dc, const base::Rect& target) {
  MetafileHeader header;
  std::string error;
  // On failure the context has not been touched, and `recognised` stays false beside the reader's
  // message.
  if (!ReadMetafileHeader(bytes, header, &error)) {
    PlayResult r;
    r.message = error;
    return r;
  }
  return detail::Player(bytes, header, dc, target).Run();
}

}  // namespace gfx::emf
