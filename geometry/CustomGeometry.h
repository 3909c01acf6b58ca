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

#include "drawingml/RectD.h"
#include "platform/com/vlo.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/generated/msox_dml.h"

namespace dgxio {

/// The DrawingML main schema's classes.
namespace a = msox::ooxml::dml::_2006::main;

class CGBuildContext;
class ACGXportContext;
class PresetGeometry;
class AdjustGuide;

/// Raised when the guide engine refuses a guide or a value.
class parse_exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CGItem;

/// The creation scope of geometry items: owns every item made in it and frees them all with itself,
/// and gives the XML binding scope whose element factory makes the elements they write.
class CGScope {
public:
  /// Over the given binding scope (a reference is taken), or a new one of its own.
  explicit CGScope(sbind::impl::IOSCOPE* io = nullptr);
  CGScope(const CGScope&) = delete;
  CGScope& operator=(const CGScope&) = delete;
  ~CGScope();

  sbind::impl::IOSCOPE& Io() const { return *io_; }

  template <typename T, typename... Args>
  T* New(Args&&... args) {
    auto item = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* p = item.get();
    items_.push_back(std::move(item));
    return p;
  }
  std::size_t ItemCount() const { return items_.size(); }

private:
  vlo::smart_pointer<sbind::impl::IOSCOPE> io_;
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
  void LoadXml(const a::C_CT_GeomGuide* gd);
  /// Hands the guide to the builder; its builder index becomes set.
  void Build(CGBuildContext& context);
  void SetFromExportValue(ACGXportContext& context, std::int32_t id);
  /// Appends an a:gd to the list.
  void Save(a::C_CT_GeomGuideList& list) const;

  std::u16string formula;
  std::u16string name;
  std::optional<std::int32_t> index;
};

/// One adjust handle (a:ahXY or a:ahPolar), kept as read so that it is written back unchanged.
class AdjustHandle : public CGItem {
public:
  using CGItem::CGItem;
  /// A copy of the handle (an a:ahXY or a:ahPolar element; other elements are not kept).
  void LoadXml(const sbind::Element* handle);
  void Build(CGBuildContext&) {}
  /// Appends the handle kept, if any, to the list.
  void Save(a::C_CT_AdjustHandleList& list) const;

private:
  std::unique_ptr<sbind::Element> copy_;
};

/// One a:cxn: the texts written (ang, pos x, pos y) and, for exported sites, the value ids.
class ConnSite : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(const a::C_CT_ConnectionSite* cxn);
  void Build(CGBuildContext&) {}
  void Set(ACGXportContext& context, std::int32_t angleId, std::int32_t xId, std::int32_t yId);
  /// Appends an a:cxn to the list.
  void Save(a::C_CT_ConnectionSiteList& list) const;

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

  void Build(CGBuildContext& context);
  /// False, and nothing kept, when `n` is not the command's count.
  bool SetValues(ACGXportContext& context, const std::int32_t* ids, std::uint32_t n);
  /// Appends the command's element to the path's commands.
  void Save(a::C_CT_Path2D& path) const;
  /// Reads the element of the command's kind.
  void LoadXml(const sbind::Element* element);

  const DrawCode code;
  std::uint32_t count = 0;
  std::array<std::int32_t, 6> ids{};
  std::array<std::u16string, 6> texts;

private:
  void Append(const std::optional<std::u16string>& text);
  void AppendPoint(const a::C_CT_AdjPoint2D* pt);
};

/// One child of a:path; without content for a child of an unknown kind (it builds and writes nothing).
class DrawCommand : public CGItem {
public:
  using CGItem::CGItem;
  /// Reads the path's command i; a command of no known kind leaves the holder empty.
  void LoadXml(const a::C_CT_Path2D& path, std::size_t i);
  void Build(CGBuildContext& context);
  void Create(ACGXportContext& context, std::int32_t code, const std::int32_t* ids, std::uint32_t n);
  /// Nothing is written for a holder without content.
  void Save(a::C_CT_Path2D& path) const;

  ConcreteDrawCommand* content = nullptr;
};

/// Path fill codes as the builder takes them, from the binding's number of a path fill value (1 none,
/// 2 norm, ... 6 darkenLess) and back; nothing for a number or code outside the table.
std::optional<std::int32_t> PathFillCodeOf(std::int32_t fillValue);
std::optional<std::int32_t> PathFillValueOf(std::int32_t code);

/// One a:path.
class Path : public CGItem {
public:
  using CGItem::CGItem;
  void LoadXml(const a::C_CT_Path2D* path);
  void Build(CGBuildContext& context);
  /// fill norm, stroke and extrusionOk on: what every exported path carries.
  void SetDefaults();
  /// Appends an a:path to the list.
  void Save(a::C_CT_Path2DList& list) const;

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
  void LoadXml(const a::C_CT_CustomGeometry2D* custGeom);
  /// Builds the outline into the drawing's curve (`ICurve`) for the frame (points); a geometry the
  /// builder refuses becomes the frame's rectangle (and `fellBack` says so). False only when the
  /// drawing has no curve; it is then unchanged.
  bool Build(IDrawing* drawing, const RectD& frame, bool* fellBack = nullptr);
  /// Appends the paths and connection sites of the drawing's outline (`IDrawingPathData`), in EMU
  /// from its top-left corner, and sets the text rectangle.
  void ExportFrom(IDrawing* drawing);
  /// A new a:custGeom content element, made by the scope's element factory; the caller names it.
  std::unique_ptr<a::C_CT_CustomGeometry2D> Save() const;
  /// Save, named a:custGeom.
  std::unique_ptr<a::C_CT_CustomGeometry2D> CreateElement() const;

  /// The text rectangle set by ExportFrom (nothing before).
  std::optional<RectD> GetTextRect() const { return textRect; }

  std::vector<Path*> paths;
  std::vector<ConnSite*> sites;
  std::vector<Guide*> guides;
  std::vector<AdjustHandle*> handles;
  std::vector<Guide*> adjustValues;
  std::optional<RectD> textRect;
  /// The a:rect texts as read (l, t, r, b); written back when read, else the shape's box.
  std::optional<std::array<std::optional<std::u16string>, 4>> rectTexts;
};

/// Draws the frame into the drawing's curve as a closed rectangle, from the first corner down,
/// across, up and back. False when the drawing has no curve.
bool BuildFallbackRectangle(IDrawing* drawing, const RectD& frame);

}  // namespace dgxio
