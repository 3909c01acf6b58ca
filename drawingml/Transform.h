#pragma once
// Frames, rotations and flips between DrawingML transforms (EMU, 60000ths of a degree) and the
// editor's geometry (points as doubles, float degrees of the opposite sign), and connector ends.
#include <cstdint>
#include <memory>
#include <optional>

#include "drawingml/Item.h"
#include "drawingml/RectD.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_Transform2D;
class C_CT_GroupTransform2D;
class C_CT_Connection;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

inline constexpr double kEmuPerPoint = 12700.0;
inline constexpr double kPointsPerEmu = 1.0 / 12700.0;

struct PointD {
  double x = 0, y = 0;
  void Set(double a, double b) { x = a; y = b; }
};

/// A frame whose x1, y1 is where the shape's own left and top edges start: flips reverse the corners.
class Transform2D : public AItem {
public:
  explicit Transform2D(AScope* scope) : AItem(scope) {}

  void ReadShapeFrame(const msox::ooxml::dml::_2006::main::C_CT_Transform2D* xfrm);  // a:xfrm, p:xfrm
  void ReadGroupFrame(const msox::ooxml::dml::_2006::main::C_CT_GroupTransform2D* xfrm);
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_Transform2D> WriteShapeFrame() const;
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_GroupTransform2D> WriteGroupFrame() const;

  void SetFrame(const RectD& r, float rotation);
  void SetGroupFrame(const RectD& r, float rotation, const RectD& child);
  void SetRect(const RectD& r) { frame_ = r; }
  std::optional<RectD> GetRect() const { return frame_; }
  std::optional<RectD> GetChildRect() const { return child_; }
  std::optional<float> GetRotation() const { return rotation_; }

private:
  template <typename X>
  void ReadFrame(const X& xfrm);
  template <typename X>
  void WriteFrame(X& xfrm) const;

  std::optional<float> rotation_;
  std::optional<RectD> frame_;
  std::optional<RectD> child_;
};

/// One end of a connector (a:stCxn, a:endCxn).
class Connection : public AItem {
public:
  explicit Connection(AScope* scope) : AItem(scope) {}
  void Set(std::int32_t shapeId, std::int32_t site) { shape_ = shapeId; site_ = site; }
  std::optional<std::int32_t> GetShapeId() const { return shape_; }
  std::optional<std::int32_t> GetSiteIndex() const { return site_; }
  void Load(const msox::ooxml::dml::_2006::main::C_CT_Connection* e);
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_Connection> Save() const;

private:
  std::optional<std::int32_t> shape_;
  std::optional<std::int32_t> site_;
};

}  // namespace dgxio
