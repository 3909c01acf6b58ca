#pragma once
// Custom geometry: an a:custGeom (adjust values, guides, handles, connection sites, text rectangle,
// paths of draw commands) as items that read themselves from the XML, build themselves into an
// editor drawing through the guide engine, are made from an editor curve, and write themselves back.
//
// Every item belongs to the scope it was made in; lists and pointers between items never own them.
// Coordinates, radii and angles stay the texts of the XML: a number or a guide name, evaluated by
// the guide engine.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/drawing/DrawingInterfaces.h"

namespace dgxio {

class CGBuildContext;
class ACGXportContext;
class PresetGeometry;
class AdjustGuide;

/// A rectangle of doubles, in points.
struct RectD {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void SetFromFloats(const float& a, const float& b, const float& c, const float& d) {
    x1 = a, y1 = b, x2 = c, y2 = d;
  }
  void Clear() { *this = {}; }
  friend bool operator==(const RectD&, const RectD&) = default;
};

/// Raised when the guide engine refuses a guide or a value.
class parse_exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CGItem;

/// The creation scope of geometry items: owns every item made in it and frees them all with itself.
class CGScope {
public:
  CGScope() = default;
  CGScope(const CGScope&) = delete;
  CGScope& operator=(const CGScope&) = delete;
  ~CGScope();

  template <typename T, typename... Args>
  T* New(Args&&... args) {
    auto item = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* p = item.get();
    items_.push_back(std::move(item));
    return p;
  }
  std::size_t ItemCount() const { return items_.size(); }

private:
  std::vector<std::unique_ptr<CGItem>> items_;
};

class CGItem {
public:
  explicit CGItem(CGScope& scope) : scope_(&scope) {}
  virtual ~CGItem() = default;
  CGScope& Scope() const { return *scope_; }

private:
  CGScope* scope_;
};

/// One a:gd, of the adjust values or of the guides.
class Guide : public CGItem {
public:
  using CGItem::CGItem;
  void SetFromAdjustGuide(const AdjustGuide& record);
  void LoadXml(pugi::xml_node gd);
  /// Hands the guide to the engine; its engine index becomes set.
  void Build(CGBuildContext& context);
  void SetFromExportValue(ACGXportContext& context, std::int32_t id);
  pugi::xml_node Save(pugi::xml_node parent) const;

  std::u16string formula;
  std::u16string name;
  std::optional<std::int32_t> index;
};

/// One adjust handle (a:ahXY or a:ahPolar), kept as read so that it is written back unchanged.
class AdjustHandle : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(pugi::xml_node handle);
  void Build(CGBuildContext&) {}
  pugi::xml_node Save(pugi::xml_node parent) const;

private:
  pugi::xml_document copy_;
};

/// One a:cxn: the texts written (ang, pos x, pos y) and, for exported sites, the value ids.
class ConnSite : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(pugi::xml_node cxn);
  void Build(CGBuildContext&) {}
  void Set(ACGXportContext& context, std::int32_t angleId, std::int32_t xId, std::int32_t yId);
  pugi::xml_node Save(pugi::xml_node parent) const;

  std::u16string angle, x, y;
  std::optional<std::int32_t> angleId, xId, yId;
};

/// Draw command codes, as the guide engine takes them.
enum DrawCode : std::int32_t { kArcTo = 0, kClose = 1, kCubicBezTo = 2, kLnTo = 3, kMoveTo = 4, kQuadBezTo = 5 };

/// The values of one draw command (at most six texts).
class ConcreteDrawCommand : public CGItem {
public:
  ConcreteDrawCommand(CGScope& scope, DrawCode code) : CGItem(scope), code(code) {}
  /// The number of values this kind of command takes.
  std::uint32_t ExactCount() const;
  /// The XML local name of the command ("arcTo", "close", ...).
  const char* ElementName() const;

  void Build(CGBuildContext& context);
  /// False, and nothing kept, when `n` is not the command's count.
  bool SetValues(ACGXportContext& context, const std::int32_t* ids, std::uint32_t n);
  pugi::xml_node Save(pugi::xml_node parent) const;
  void LoadXml(pugi::xml_node element);

  const DrawCode code;
  std::uint32_t count = 0;
  std::array<std::int32_t, 6> ids{};
  std::array<std::u16string, 6> texts;

private:
  void Append(const pugi::xml_attribute& a);
};

/// One child of a:path; without content for a child of an unknown kind (it builds and writes nothing).
class DrawCommand : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(pugi::xml_node child);
  void Build(CGBuildContext& context);
  void Create(ACGXportContext& context, std::int32_t code, const std::int32_t* ids, std::uint32_t n);
  /// Nothing is written for a holder without content.
  void Save(pugi::xml_node path) const;

  ConcreteDrawCommand* content = nullptr;
};

/// Path fill codes as the guide engine takes them, and their attribute values.
std::optional<std::int32_t> PathFillCodeOf(std::string_view fillAttribute);
const char* PathFillNameOf(std::int32_t code);  // nullptr for an unknown code

/// One a:path.
class Path : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(pugi::xml_node path);
  void Build(CGBuildContext& context);
  /// fill norm, stroke and extrusionOk on: what every exported path carries.
  void SetDefaults();
  pugi::xml_node Save(pugi::xml_node parent) const;

  std::optional<double> w, h;
  std::optional<std::int32_t> fill;
  std::optional<bool> stroke, extrusionOk;
  std::vector<DrawCommand*> commands;
};

class CustomGeometry : public CGItem {
public:
  using CGItem::CGItem;

  /// Each adjust value takes the formula of the preset item's adjust guide of the same name.
  void ApplyAdjustValues(const PresetGeometry& preset);
  /// Reads an a:custGeom, or a preset definition of the same content; appends to the lists.
  void LoadXml(pugi::xml_node custGeom);
  /// Builds the outline into the drawing's curve (`ICurve`) for the frame (points); a geometry the
  /// builder refuses becomes the frame's rectangle (and `fellBack` says so). False only when the
  /// drawing has no curve; it is then unchanged.
  bool Build(IDrawing* drawing, const RectD& frame, bool* fellBack = nullptr);
  /// Appends the paths and connection sites of the drawing's outline (`IDrawingPathData`), in EMU
  /// from its top-left corner, and sets the text rectangle.
  void ExportFrom(IDrawing* drawing);
  /// Appends a dml:custGeom to `parent`.
  pugi::xml_node Save(pugi::xml_node parent) const;

  /// The text rectangle set by ExportFrom (nothing before).
  std::optional<RectD> GetTextRect() const { return textRect; }

  std::vector<Path*> paths;
  std::vector<ConnSite*> sites;
  std::vector<Guide*> guides;
  std::vector<AdjustHandle*> handles;
  std::vector<Guide*> adjustValues;
  std::optional<RectD> textRect;
  /// The a:rect texts as read (l, t, r, b); written back when present, else the shape's box.
  std::optional<std::array<std::u16string, 4>> rectTexts;
};

/// Draws the frame into the drawing's curve as a closed rectangle, from the first corner down,
/// across, up and back. False when the drawing has no curve.
bool BuildFallbackRectangle(IDrawing* drawing, const RectD& frame);

// XML helpers shared by the geometry writers.
namespace xml {
/// The prefix DrawingML elements are written with.
inline constexpr const char* kPrefix = "dml:";
/// The name without its prefix.
std::string_view LocalName(const pugi::xml_node& node);
/// The first child of that local name, or an empty node.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local);
pugi::xml_node Append(pugi::xml_node parent, std::string_view local);
std::u16string Text(const pugi::xml_attribute& a);
void SetText(pugi::xml_node node, const char* attribute, std::u16string_view text);
}  // namespace xml

}  // namespace dgxio
