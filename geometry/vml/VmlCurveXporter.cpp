/*
 * Turns the path data block of a drawing into VML path text and connection sites. Export walks the
 * records, makes their points relative to the top-left corner of the bounds, and passes them to
 * AppendSegment and AddConnectionPoint. Both append to member strings that Export does not clear,
 * so use one object per drawing.
 */
#include "geometry/vml/VmlCurveXporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "drawingml/RectD.h"
#include "platform/com/vlo.h"

namespace dgxio {

namespace {

constexpr std::size_t kHeaderSize = 40;
// A record holds x at offset 0, y at 8 and the flags at 16.
constexpr std::size_t kRecordSize = 24;
// Indexed by Letter, so the two orders must agree.
constexpr char16_t kLetters[] = {u'm', u'l', u'c', u'x', u'e'};

// NaN and out-of-range values are handled before the cast, which is undefined for what the integer
// cannot hold. Passing through an integer also turns -0.9 into "0", not "-0".
void AppendTruncated(std::u16string& out, double v) {
  double t = std::trunc(v);
  long long n = 0;
  if (std::isnan(t)) n = 0;
  else if (t >= std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
  else if (t <= std::numeric_limits<std::int32_t>::min()) n = std::numeric_limits<std::int32_t>::min();
  else n = static_cast<long long>(t);
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  (void)ec;
  for (const char* p = buffer; p < end; ++p) out += static_cast<char16_t>(*p);
}

}  // namespace

void VmlCurveXporter::AppendSegment(Letter letter, const double* points, std::size_t count) {
  path_ += kLetters[letter];
  for (std::size_t i = 0; i < count; ++i) {
    if (i) path_ += u',';
    AppendTruncated(path_, points[2 * i]);
    path_ += u',';
    AppendTruncated(path_, points[2 * i + 1]);
  }
}

void VmlCurveXporter::AddConnectionPoint(const double* point) {
  if (!locs_.empty()) {
    locs_ += u';';
    angles_ += u',';
  }
  AppendTruncated(locs_, point[0]);
  locs_ += u',';
  AppendTruncated(locs_, point[1]);
  angles_ += u'0';
}

bool VmlCurveXporter::Export(IDrawing* drawing) {
  if (!drawing) return false;
  vlo::T_com_ptr_0<IDrawingPathData> data;
  if (FAILED(data.QueryFrom(drawing)) || !data) return false;
  std::vector<std::uint8_t> block;
  if (FAILED(data->GetPathData(&block)) || block.size() < kHeaderSize) return false;
  float l = 0, t = 0, r = 0, b = 0;
  drawing->GetBounds(&l, &t, &r, &b);
  RectD bounds;
  bounds.SetFromFloats(l, t, r, b);
  // A mirrored drawing has reversed corners; its path data lies in the unmirrored frame.
  const double left = std::min(bounds.x1, bounds.x2), top = std::min(bounds.y1, bounds.y2);

  std::int32_t count = 0;
  std::memcpy(&count, block.data(), 4);
  const std::size_t available = (block.size() - kHeaderSize) / kRecordSize;
  // Keeps reads inside the block: a count of 1000 with one record present gives 1.
  const std::size_t n = count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), available);
  std::size_t i = 0;
  while (i < n) {
    std::uint32_t flags = 0;
    std::memcpy(&flags, block.data() + kHeaderSize + i * kRecordSize + 16, 4);
    const std::uint32_t kind = flags & 0xF;
    const std::size_t records = kind == 2 ? 3 : 1;
    // A curve needs three records: at i = 1 with n = 2, 1 + 3 > 2 ends the path.
    if (kind > 2 || i + records > n) break;
    double points[6];
    for (std::size_t k = 0; k < records; ++k, ++i) {
      const std::uint8_t* p = block.data() + kHeaderSize + i * kRecordSize;
      double x = 0, y = 0;
      std::memcpy(&x, p, 8);
      std::memcpy(&y, p + 8, 8);
      std::memcpy(&flags, p + 16, 4);
      points[2 * k] = x - left;
      points[2 * k + 1] = y - top;
    }
    AppendSegment(static_cast<Letter>(kind), points, records);
    // By now flags comes from the segment's last record, so a curve closes by its third. An open
    // segment's site is its first point.
    if (flags & 0x10) AppendSegment(kClose, nullptr, 0);
    else AddConnectionPoint(points);
  }
  return true;
}

}  // namespace dgxio
