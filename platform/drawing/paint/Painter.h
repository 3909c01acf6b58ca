#pragma once
// Private: paints the look of a shape (shadow, fill, picture, line, arrowheads) from an attribute set
// with a QPainter. Coordinates are slide points; `toDevice` maps them onto the painter's device.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/outline/Outline.h"

namespace drawing::paint {

/// Reads a set's words with inheritance.
class Props {
public:
  explicit Props(IAttributeSet* set) : set_(set) {}
  std::optional<std::int32_t> Find(std::int32_t id) const;
  std::int32_t Word(std::int32_t id, std::int32_t fallback) const { return Find(id).value_or(fallback); }
  /// A 16.16 fraction.
  double Fixed(std::int32_t id, double fallback) const;
  /// A length in points stored as float bits; non-finite values give the fallback.
  double Length(std::int32_t id, double fallback) const;
  bool Flag(std::int32_t id, bool fallback) const { return Word(id, fallback ? 1 : 0) != 0; }
  /// A string property, inherited; empty when absent.
  std::u16string String(std::int32_t id) const;

private:
  IAttributeSet* set_;
};

/// Turns a stored colour value of a property into an RGB (COLORREF); nothing for "no colour" and for
/// flagged values nobody could resolve.
using ColorResolver = std::function<std::optional<std::uint32_t>(std::int32_t propertyId, std::uint32_t value)>;

/// What one shape paint needs.
struct ShapeJob {
  QPainter* painter = nullptr;
  QTransform toDevice;            // shape space (unrotated slide points) to device
  QTransform slideToDevice;       // slide points to device (for the shadow offset and fixed gradients)
  double rotation = 0;            // total rotation of the shape on the slide, degrees clockwise
  QRectF box;                     // the shape's frame, normalised, in shape space
  bool flipH = false, flipV = false;
  const geom::Outline* outline = nullptr;
  bool pictureFrame = false;      // draws pib in the frame
  bool clipPicture = false;       // the picture shows only inside the outline (a shape that is no rectangle)
  IImageSource* pictures = nullptr;
};

/// Paints the shape and answers the device rectangle that holds everything it may have touched.
QRectF PaintShape(const ShapeJob& job, const Props& props, const ColorResolver& resolve);

/// Fills `area` (shape space) with the fill the set describes (no shadow, no line).
void PaintFill(const ShapeJob& job, const QPainterPath& area, const Props& props, const ColorResolver& resolve);

/// The filled area of all sub-paths that are filled, each closed, as one path (even-odd).
QPainterPath FillPathOf(const geom::Outline& outline);
/// The area of one sub-path, closed (even-odd within the sub-path).
QPainterPath FillPathOf(const geom::SubPath& sub);

/// A colour (COLORREF) shaded as a path's fill mode says: darken and darkenLess scale the
/// lightness by 0.6 and 0.8, lighten and lightenLess move it 40 % and 20 % of the way to white (hue
/// and saturation kept); Normal and None leave it as it is.
std::uint32_t ShadeColor(std::uint32_t rgb, geom::PathFill fill);

/// The dash pattern a line draws with Qt (in multiples of the width, for the pen's cap): the standard
/// definitions count a capped dash with its caps, so round and square caps take one width from each
/// dash and give it to the gap after it. Empty for solid lines.
QList<qreal> DashesForCap(std::int32_t kind, Qt::PenCapStyle cap);

/// Kinds of path shades: the DrawingML path gradients (fillShadePath) and the two VML rules.
enum class PathShade { Circle, Rect, Shape };

}  // namespace drawing::paint
