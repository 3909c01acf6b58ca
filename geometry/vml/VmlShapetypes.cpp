/*
 * Names a preset geometry's shape type in VML and assembles the frame v:shapetype from constant
 * tables plus the few values that depend on the item. CreateFrameShapetype gathers attributes and
 * children in local storage, fills a record from them and passes it to BuildVmlShapetype, so the
 * locals must live until that call returns.
 */
#include "geometry/vml/VmlShapetypes.h"

#include <array>
#include <string>
#include <vector>

#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "vmlshapes/VmlShapetypeBuilder.h"

namespace dgxio {

namespace {

using drawing::vml::Attribute;
using drawing::vml::Child;
using drawing::vml::Item;

// An operand @n is the result of row n, so moving a row means renumbering the operands and the
// path. In VML, sum is a + b - c and prod is a * b / c: with a 1 pixel line on a shape 100 pixels
// wide, @3 is -1, @4 is -216 and @9 is 21600.
constexpr Attribute kFormulas[12][1] = {
    {{"eqn", "if lineDrawn pixelLineWidth 0"}}, {{"eqn", "sum @0 1 0"}},
    {{"eqn", "sum 0 0 @1"}},                    {{"eqn", "prod @2 1 2"}},
    {{"eqn", "prod @3 21600 pixelWidth"}},      {{"eqn", "prod @3 21600 pixelHeight"}},
    {{"eqn", "sum @0 0 1"}},                    {{"eqn", "prod @6 1 2"}},
    {{"eqn", "prod @7 21600 pixelWidth"}},      {{"eqn", "sum @8 21600 0"}},
    {{"eqn", "prod @7 21600 pixelHeight"}},     {{"eqn", "sum @10 21600 0"}},
};
constexpr Attribute kStroke[] = {{"joinstyle", "miter"}};
constexpr Attribute kPath[] = {{"o:extrusionok", "f"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Attribute kLock[] = {{"v:ext", "edit"}, {"aspectratio", "t"}};

}  // namespace

std::u16string MakeShapetypeId(const PresetGeometry& item) {
  return u"_x0000_t" + base::Utf8ToUtf16(std::to_string(item.GetShapeType()));
}

std::optional<std::u16string> MakeShapetypeRef(const PresetGeometry& item) { return u"#" + MakeShapetypeId(item); }

std::unique_ptr<msox::vml::C_CT_Shapetype> CreateFrameShapetype(const PresetGeometry& item) {
  static const std::array<Item, 12> formulas = [] {
    std::array<Item, 12> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Item{kFormulas[i]};
    return out;
  }();
  const Child children[] = {
      {"v:stroke", kStroke, {}, {}},
      {"v:formulas", {}, "v:f", formulas},
      {"v:path", kPath, {}, {}},
      {"o:lock", kLock, {}, {}},
  };
  const std::string id = base::Utf16ToUtf8(MakeShapetypeId(item));
  const std::string spt = std::to_string(item.GetShapeType());
  std::vector<Attribute> attributes = {{"id", id}, {"coordsize", "21600,21600"}};
  if (item.HasShapeType()) attributes.push_back({"o:spt", spt});
  attributes.push_back({"o:preferrelative", "t"});
  attributes.push_back({"path", "m@4@5l@4@11@9@11@9@5xe"});
  attributes.push_back({"filled", "f"});
  attributes.push_back({"stroked", "f"});
  drawing::vml::ShapeTypeRecord record;
  record.number = item.GetShapeType();
  // Assigned after the last push_back, because growing the vector can move its elements.
  record.attributes = attributes;
  record.children = children;
  auto e = BuildVmlShapetype(item.Scope().Io(), record);
  return e;
}

}  // namespace dgxio
