#include "drawingml/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/xml/generated/msox_dml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

// The nearest EMU within the range of a 64-bit EMU value (NaN gives 0). The editor keeps points
// as floats: an EMU read, turned into points and back lands within a fraction of an EMU of where it
// was, so rounding (not truncating) gives back the EMU that was read.
std::int64_t NearestEmu(double v) {
  if (!(v == v)) return 0;
  constexpr double kMax = 9.0e18;
  return static_cast<std::int64_t>(std::llround(std::clamp(v, -kMax, kMax)));
}

// Offset and extent of one axis: both edges rounded, the extent their difference (so that the far
// edge comes back where it was, not one rounding further off).
void EmuSpan(double from, double to, std::int64_t& offset, std::int64_t& extent) {
  offset = NearestEmu(from);
  const std::int64_t end = NearestEmu(to);
  extent = end >= offset ? end - offset : 0;
}

std::int32_t TruncRot(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

template <typename X>
void Transform2D::ReadFrame(const X& xfrm) {
  double x = 0, y = 0, cx = 0, cy = 0;
  if (auto* off = xfrm.get_off()) {
    x = static_cast<double>(off->get_x().value_or(0));
    y = static_cast<double>(off->get_y().value_or(0));
  }
  if (auto* ext = xfrm.get_ext()) {
    cx = static_cast<double>(ext->get_cx().value_or(0));
    cy = static_cast<double>(ext->get_cy().value_or(0));
  }
  RectD r{x * kPointsPerEmu, y * kPointsPerEmu, (x + cx) * kPointsPerEmu, (y + cy) * kPointsPerEmu};
  if (xfrm.get_flipH().value_or(0)) std::swap(r.x1, r.x2);
  if (xfrm.get_flipV().value_or(0)) std::swap(r.y1, r.y2);
  frame_ = r;
  // Both turn clockwise on the y-down page: the drawing library's angles in degrees, rot in 60000ths.
  if (auto rot = xfrm.get_rot()) rotation_ = static_cast<float>(*rot / 60000.0);
}

void Transform2D::ReadShapeFrame(const a::C_CT_Transform2D* xfrm) {
  if (xfrm) ReadFrame(*xfrm);
}

void Transform2D::ReadGroupFrame(const a::C_CT_GroupTransform2D* xfrm) {
  if (!xfrm) return;
  ReadFrame(*xfrm);
  auto* off = xfrm->get_chOff();
  auto* ext = xfrm->get_chExt();
  if (off && ext) {
    double x = static_cast<double>(off->get_x().value_or(0)), y = static_cast<double>(off->get_y().value_or(0));
    double cx = static_cast<double>(ext->get_cx().value_or(0)), cy = static_cast<double>(ext->get_cy().value_or(0));
    child_ = RectD{x * kPointsPerEmu, y * kPointsPerEmu, (x + cx) * kPointsPerEmu, (y + cy) * kPointsPerEmu};
  }
}

template <typename X>
void Transform2D::WriteFrame(X& xfrm) const {
  RectD r = frame_.value_or(RectD{});
  double x1 = r.x1 * kEmuPerPoint, y1 = r.y1 * kEmuPerPoint, x2 = r.x2 * kEmuPerPoint, y2 = r.y2 * kEmuPerPoint;
  bool flipH = x1 > x2, flipV = y1 > y2;
  if (flipH) std::swap(x1, x2);
  if (flipV) std::swap(y1, y2);
  std::int64_t x = 0, y = 0, cx = 0, cy = 0;
  EmuSpan(x1, x2, x, cx);
  EmuSpan(y1, y2, y, cy);
  auto& off = xfrm.ensure_off();
  off.set_x(x);
  off.set_y(y);
  auto& ext = xfrm.ensure_ext();
  ext.set_cx(cx);
  ext.set_cy(cy);
  if (rotation_) xfrm.set_rot(TruncRot(static_cast<double>(*rotation_) * 60000.0));
  xfrm.set_flipH(flipH);
  xfrm.set_flipV(flipV);
}

std::unique_ptr<a::C_CT_Transform2D> Transform2D::WriteShapeFrame() const {
  auto e = std::make_unique<a::C_CT_Transform2D>();
  SetDmlName(e.get(), "xfrm");
  WriteFrame(*e);
  return e;
}

std::unique_ptr<a::C_CT_GroupTransform2D> Transform2D::WriteGroupFrame() const {
  auto e = std::make_unique<a::C_CT_GroupTransform2D>();
  SetDmlName(e.get(), "xfrm");
  WriteFrame(*e);
  RectD c = child_.value_or(RectD{});
  std::int64_t x = 0, y = 0, cx = 0, cy = 0;
  EmuSpan(std::fmin(c.x1, c.x2) * kEmuPerPoint, std::fmax(c.x1, c.x2) * kEmuPerPoint, x, cx);
  EmuSpan(std::fmin(c.y1, c.y2) * kEmuPerPoint, std::fmax(c.y1, c.y2) * kEmuPerPoint, y, cy);
  auto& off = e->ensure_chOff();
  off.set_x(x);
  off.set_y(y);
  auto& ext = e->ensure_chExt();
  ext.set_cx(cx);
  ext.set_cy(cy);
  return e;
}

void Transform2D::SetFrame(const RectD& r, float rotation) {
  frame_ = r;
  rotation_ = rotation;
}

void Transform2D::SetGroupFrame(const RectD& r, float rotation, const RectD& child) {
  SetFrame(r, rotation);
  child_ = child;
}

namespace {
// Ids and site indices beyond the signed range cannot name a shape: they stay unset.
std::optional<std::int32_t> Signed(std::optional<std::uint32_t> v) {
  if (!v || *v > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}
}  // namespace

void Connection::Load(const a::C_CT_Connection* e) {
  if (!e) return;
  shape_ = Signed(e->get_id());
  site_ = Signed(e->get_idx());
}

std::unique_ptr<a::C_CT_Connection> Connection::Save() const {
  auto e = std::make_unique<a::C_CT_Connection>();
  SetDmlName(e.get(), "stCxn");
  if (shape_ && *shape_ >= 0) e->set_id(static_cast<std::uint32_t>(*shape_));
  if (site_ && *site_ >= 0) e->set_idx(static_cast<std::uint32_t>(*site_));
  return e;
}

}  // namespace dgxio
