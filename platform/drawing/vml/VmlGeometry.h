#pragma once
// The VML geometry engine: evaluates a shape type's formulas, path, handles, text boxes and
// connection sites in its coordinate space (coordsize, 21600 x 21600 for every catalogued type) and
// fits the result to a frame rectangle. Arcs and quadrant curves come out as cubic curves.
//
// Formulas are evaluated in floating point, in list order; a formula may refer only to formulas
// before it, so evaluation is one linear pass. Angles are VML's 16.16 fixed-point degrees. A
// definition with an unknown operation, path command or value name, a forward reference, or a
// reference to an adjust value that neither the defaults nor the caller supply builds nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/drawing/outline/Outline.h"
#include "platform/drawing/vml/VmlShapeTypes.h"

namespace drawing::vml {

/// The texts of one shape-type definition, as a record or a file gives them. Views only: the
/// texts must outlive the compile.
struct ShapeTypeTexts {
  struct HandleTexts {
    std::string_view position, xrange, yrange, polar, radiusrange;
    std::optional<std::string_view> switchValue;  // present when the handle writes `switch`
  };
  std::string_view coordsize = "21600,21600";
  std::string_view coordorigin = "0,0";
  std::string_view adj, path;
  std::vector<std::string_view> formulas;
  std::string_view textboxrect, connecttype, connectlocs, connectangles;
  std::vector<HandleTexts> handles;
};

/// The texts of a catalogue record.
ShapeTypeTexts TextsOf(const ShapeTypeRecord& record);

/// Values of the rendering that formulas may read (pixelWidth, pixelHeight, pixelLineWidth,
/// lineDrawn). A zero pixel size means the frame's own width or height.
struct RenderValues {
  double pixelWidth = 0;
  double pixelHeight = 0;
  double lineWidthPixels = 1;
  bool lineDrawn = true;
};

/// How the shape sits in its frame: flips within the frame, then a rotation (degrees, clockwise
/// as seen) about the frame's centre. Text rectangles are flipped but never rotated.
struct BuildOptions {
  bool flipH = false;
  bool flipV = false;
  double rotation = 0;
  RenderValues render;
};

class CompiledShapeType {
 public:
  /// Parses the texts once; nothing when any of them is malformed.
  static std::optional<CompiledShapeType> Compile(const ShapeTypeTexts& texts);

  /// The geometry in `frame` for the adjust values given (missing ones take the defaults).
  std::optional<geom::Geometry> Build(const geom::RectF& frame, std::span<const std::int32_t> adjust,
                                      const BuildOptions& options = {}) const;

  /// The adjust values after handle `index` is dragged to `to` (frame coordinates), each moved
  /// value clamped to the handle's range as evaluated with the current values. Nothing for a bad
  /// handle index or a definition that does not build.
  std::optional<std::vector<std::int32_t>> MoveHandle(const geom::RectF& frame, std::span<const std::int32_t> adjust,
                                                      std::size_t index, geom::PointF to,
                                                      const BuildOptions& options = {}) const;

  const std::vector<std::int32_t>& DefaultAdjust() const { return defaults_; }
  std::size_t FormulaCount() const { return formulas_.size(); }

  /// Evaluates the formulas alone (for checks and tests): @0, @1, ... in order.
  std::optional<std::vector<double>> EvaluateFormulas(const geom::RectF& frame, std::span<const std::int32_t> adjust,
                                                      const RenderValues& render = {}) const;

  enum class Op : std::uint8_t {
    Val, Sum, Prod, Mid, Abs, Min, Max, If, Mod, Atan2, Sin, Cos, CosAtan2, SinAtan2, Sqrt, SumAngle, Ellipse, Tan
  };
  enum class Special : std::uint8_t { Width, Height, XCenter, YCenter, PixelWidth, PixelHeight, PixelLineWidth, LineDrawn };
  struct Operand {
    enum class Kind : std::uint8_t { Const, Adjust, Formula, Special } kind = Kind::Const;
    double value = 0;
    int index = 0;
  };
  struct Formula {
    Op op = Op::Val;
    Operand a[3];
  };
  enum class Cmd : std::uint8_t { M, L, C, X, E, T, R, V, NF, NS, AE, AL, AT, AR, WA, WR, QX, QY, QB };
  struct PathCmd {
    Cmd cmd;
    std::uint32_t first = 0;  // operands_[first, first + count)
    std::uint32_t count = 0;
  };
  struct HandleDef {
    Operand pos[2];
    bool posAdjust[2] = {false, false};
    std::optional<Operand> range[2][2];  // [x|y][min|max]; for polar handles x is the radius range
    bool polar = false;
    Operand center[2];
    bool switchable = false;
  };

 private:
  struct Eval;
  void FillSpecials(double* sp, const geom::RectF& frame, const RenderValues& render) const;
  std::optional<std::vector<double>> Evaluate(const geom::RectF& frame, std::span<const std::int32_t> adjust,
                                              const RenderValues& render, std::vector<double>& adj) const;

  double originX_ = 0, originY_ = 0, width_ = 21600, height_ = 21600;
  std::vector<std::int32_t> defaults_;
  std::vector<Formula> formulas_;
  std::vector<PathCmd> path_;
  std::vector<Operand> operands_;
  std::vector<std::array<Operand, 4>> textRects_;
  enum class Connect : std::uint8_t { None, Rect, Custom } connect_ = Connect::None;
  std::vector<std::array<Operand, 2>> sites_;
  std::vector<double> siteAngles_;
  std::vector<HandleDef> handles_;
  int maxAdjustRef_ = -1;
};

/// The compiled definition of a catalogued shape type (compiled once per process), or nullptr.
const CompiledShapeType* CompiledShapeTypeFor(int number);

}  // namespace drawing::vml
