#pragma once
// The DrawingML colour reader and writer: the six colour elements with their transform children to
// colour values and back, and colour maps (a:clrMap, a:overrideClrMapping) into a Mapping.
#include <memory>

#include "drawingml/colour/Color.h"
#include "platform/xml/Sbind.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_ColorMapping;
}

namespace dgxio {

class XML_color {
public:
  explicit XML_color(vlo::smart_pointer<color::Manager> manager) : manager_(std::move(manager)) {}

  /// The value of a colour element; empty for null or an element of no colour type.
  void Load(color::Value& out, const sbind::Element* element) const;
  /// The first colour child of an element that holds a colour choice (a:solidFill, a:gs, a:fgClr).
  void LoadChoice(color::Value& out, const sbind::Element* parent) const;
  /// A new colour element (a:scrgbClr, a:schemeClr or a:sysClr) with at most an a:alpha child;
  /// null for an empty value.
  static std::unique_ptr<sbind::Element> Save(sbind::impl::IOSCOPE* io, const color::Value& value);

private:
  vlo::smart_pointer<color::Manager> manager_;
};

/// Fills a mapping from the twelve attributes of a colour-map element.
void ColorMapLoad(const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* element, color::Mapping* mapping);

}  // namespace dgxio
