#pragma once
// The faces of the VML items that the shape tree drives: a VML shape's style, its kept text box,
// its shadow and its path geometry. The shape, group and graphic items read and write their VML
// forms through these operations; the VML item classes implement them, and the factory makes them
// (until they exist, the factory's VML create operations make nothing and the shapes skip the VML
// parts).
#include <memory>
#include <string>
#include <string_view>

#include "drawingml/RectD.h"
#include "drawingml/fill/ShapeFill.h"

namespace dgxio {

/// The style of a VML shape: position, size, flips and the rest of its `style` attribute.
class VmlStyle : public AItem {
public:
  using AItem::AItem;
  ~VmlStyle() override = default;
  /// Parses the text of a `style` attribute.
  virtual void Parse(std::u16string_view style) = 0;
  /// Reads the element's "style", "from" and "to" attributes and keeps its w10:wrap child.
  virtual void ReadShapeAttributes(const sbind::Element* shape) = 0;
  /// Position and size from the frame (points), flips from its corner order.
  virtual void SetFrame(const RectD& frame, float rotation) = 0;
  /// The `style` attribute text of the held style.
  virtual std::u16string GetText() const = 0;
  /// The kept w10:wrap element; null when there is none.
  virtual const sbind::Element* GetWrap() const = 0;
};

/// One kept VML `textbox` element, written back unchanged.
class VmlTextbox : public AItem {
public:
  using AItem::AItem;
  ~VmlTextbox() override = default;
  /// Keeps the element (which must live as long as the item) and reads its "style".
  virtual void Load(const sbind::Element* textbox) = 0;
  virtual const sbind::Element* GetElement() const = 0;
};

/// The shadow of a VML shape (v:shadow), in the shadow properties 0x200-0x23F.
class VmlShadow : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;
  /// Reads the shape's child named "shadow".
  virtual void LoadVml(const sbind::Element* shape) = 0;
};

/// The `path` and `formulas` of a VML shape.
class VmlCustomGeometry : public AItem {
public:
  using AItem::AItem;
  ~VmlCustomGeometry() override = default;
  virtual void LoadVml(const sbind::Element* shape) = 0;
  /// Writes the held path text and formulas back onto a VML `shape`.
  virtual void SaveVml(sbind::Element* shape) const = 0;
};

}  // namespace dgxio
