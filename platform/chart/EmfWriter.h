#pragma once
// A small writer of enhanced metafiles: filled and outlined polygons, polylines, ellipses and text
// in one pen, one brush and one font at a time. The picture of a chart is recorded with it, so
// that the picture store keeps it as a vector picture that scales with the object.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chart {

struct PointD {
  double x = 0, y = 0;
};

class EmfWriter {
public:
  /// A picture of width x height logical units, `unitsPerInch` of them an inch.
  EmfWriter(double width, double height, double unitsPerInch);

  /// Colours are COLORREF (0x00BBGGRR). A width of 0 or less draws no outline.
  void SetPen(std::uint32_t color, double width);
  void SetNoPen();
  void SetBrush(std::uint32_t color);
  void SetNoBrush();
  void Polygon(std::span<const PointD> points);
  void Polyline(std::span<const PointD> points);
  void Rectangle(double left, double top, double right, double bottom);
  void Ellipse(double left, double top, double right, double bottom);
  void Line(double x0, double y0, double x1, double y1);
  /// Text whose reference point is (x, y); `align` combines the TA_ flags (left 0, right 2,
  /// centre 6; top 0, bottom 8, baseline 24). The face is Liberation Sans unless one is named
  /// (up to 31 characters); `escapement` turns the text counter-clockwise, in tenths of a degree.
  void Text(double x, double y, std::u16string_view text, double height, std::uint32_t color,
            std::uint32_t align, bool bold = false, std::u16string_view face = {}, std::int32_t escapement = 0);

  /// The metafile; the writer must not be used afterwards.
  std::vector<std::byte> Finish();
  std::size_t RecordCount() const { return records_; }

  static constexpr std::uint32_t kLeft = 0, kRight = 2, kCenter = 6, kTop = 0, kBottom = 8, kBaseline = 24;

private:
  std::int32_t X(double v) const;
  void Begin(std::uint32_t type);
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void End();
  void Bounds(std::span<const PointD> points);
  void PolyRecord(std::uint32_t type, std::span<const PointD> points);
  void Select(std::uint32_t handle);

  std::vector<std::byte> out_;
  std::size_t start_ = 0;
  std::size_t records_ = 0;
  double width_, height_, scale_;
  std::optional<std::pair<std::uint32_t, std::int32_t>> pen_;  // colour, width; none: hollow
  std::optional<std::uint32_t> brush_;
  bool penSet_ = false, brushSet_ = false;
  std::optional<std::pair<std::int32_t, bool>> font_;
  std::u16string face_;
  std::int32_t escapement_ = 0;
  std::optional<std::uint32_t> textColor_;
  std::optional<std::uint32_t> textAlign_;
};

}  // namespace chart
