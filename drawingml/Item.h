#pragma once
// The item base of the DrawingML item model, the creation scope of one package part with the
// collector that owns every item made in it, and the one item factory.
//
// Items are made only through the factory (or by other items, passing their scope); the item's
// constructor hands it to the scope's collector, which deletes all of them together when the scope's
// last reference goes. Items keep plain pointers to each other and never delete one another.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "platform/com/vlo.h"
#include "platform/xml/Sbind.h"

namespace opc {
class Part;
}

namespace dgxio {

namespace color {
class Manager;
}
class AImages;
class AScope;
class AFactory;
class Transform2D;
class Connection;
class ShapeFill;
class ShapeOutline;
class ShapeEffect;
class PictureFill;
class Theme;
class ThemePart;
class Font;
class Fonts;
class ShapeStyle;
class ThemeableOutline;
class Group;
class Shape;
class Graphic;
class PresetGeometry;
class CustomGeometry;
class VmlStyle;
class VmlTextbox;
class VmlShadow;
class VmlCustomGeometry;
namespace tx {
class Body;
}

/// Root of every item and part.
class AAuto {
public:
  virtual ~AAuto() = default;
};

/// Base of every item: remembers its scope and is collected by it from its construction on.
class AItem : public AAuto {
public:
  explicit AItem(AScope* scope);
  AScope* GetScope() const { return scope; }
  /// The scope's colour manager, with a reference for the caller.
  vlo::smart_pointer<color::Manager> GetColorManager() const;

protected:
  AScope* scope;
};

class ACollector {
public:
  virtual void Collect(AAuto* item) = 0;

protected:
  ~ACollector() = default;
};

class BCollector : public vlo::I_ref_count, public ACollector {};

/// Owns the items of one scope, keyed by address; each item at most once.
class CCollector : public BCollector {
public:
  CCollector() = default;
  CCollector(const CCollector&) = delete;
  CCollector& operator=(const CCollector&) = delete;
  ~CCollector() override { DisposeAll(); }
  void Collect(AAuto* item) override;
  void DisposeAll();
  std::size_t size() const { return items_.size(); }

private:
  std::map<AAuto*, const vlo::deleter*> items_;
};

/// What items see of their scope.
class AScope {
public:
  virtual ACollector* GetCollector() = 0;
  virtual AImages* GetImages() = 0;
  virtual sbind::impl::IOSCOPE* GetIoScope() = 0;
  virtual opc::Part* GetPart() = 0;
  virtual void GetColorManager(vlo::smart_pointer<color::Manager>& out) = 0;
  virtual AFactory* GetFactory() = 0;
  virtual CCollector* GetCollectorObject() = 0;

protected:
  ~AScope() = default;
};

class BScope : public vlo::I_ref_count, public AScope {
public:
  virtual void SetPart(opc::Part* part) = 0;
  virtual void Collect(AAuto* item) = 0;
  /// A child scope with a count of 0 (the caller takes the first reference).
  virtual BScope* CreateChildScope(opc::Part* part, sbind::impl::IOSCOPE* io) = 0;
};

class CScope : public BScope {
public:
  /// The root scope of an import or export run (no parent).
  CScope(opc::Part* part, sbind::impl::IOSCOPE* io, AImages* images);
  /// A scope of one part below a parent: its own collector, the parent's images, colour manager,
  /// factory and io scope (unless `io` is given).
  CScope(AScope* parent, opc::Part* part, sbind::impl::IOSCOPE* io);
  ~CScope() override;
  CScope(const CScope&) = delete;
  CScope& operator=(const CScope&) = delete;

  /// Makes a root scope into `out` (AddRef'd).
  static void CreateRoot(vlo::smart_pointer<CScope>& out, opc::Part* part, sbind::impl::IOSCOPE* io,
                         AImages* images);
  /// Makes a child scope of `parent` into `out` (AddRef'd).
  static void Create(vlo::smart_pointer<CScope>& out, AScope* parent, opc::Part* part,
                     sbind::impl::IOSCOPE* io);

  ACollector* GetCollector() override;
  AImages* GetImages() override;
  sbind::impl::IOSCOPE* GetIoScope() override { return io_; }
  opc::Part* GetPart() override { return part_; }
  void GetColorManager(vlo::smart_pointer<color::Manager>& out) override;
  AFactory* GetFactory() override { return factory_; }
  CCollector* GetCollectorObject() override { return collector_.get(); }
  void SetPart(opc::Part* part) override { part_ = part; }
  void Collect(AAuto* item) override;
  BScope* CreateChildScope(opc::Part* part, sbind::impl::IOSCOPE* io) override;

private:
  vlo::smart_pointer<CCollector> collector_;
  vlo::smart_pointer<AImages> images_;
  vlo::smart_pointer<color::Manager> colors_;
  AFactory* factory_ = nullptr;
  sbind::impl::IOSCOPE* io_ = nullptr;
  opc::Part* part_ = nullptr;
};

/// The one item factory. Each operation makes a new item collected by the scope; callers never
/// delete it. The operations of the shape tree, styles, outlines, effects, geometry, text and VML
/// items join as those items are built.
class AFactory {
public:
  virtual Transform2D* CreateTransform2D(AScope* scope) = 0;
  virtual ShapeFill* CreateShapeFill(AScope* scope) = 0;
  virtual ShapeOutline* CreateShapeOutline(AScope* scope) = 0;
  virtual ShapeEffect* CreateShapeEffect(AScope* scope) = 0;
  virtual PictureFill* CreatePictureFill(AScope* scope) = 0;
  virtual Connection* CreateConnection(AScope* scope) = 0;
  /// A theme part with its own scope below `scope`, bound to `part`; collected by `scope`.
  virtual ThemePart* CreateThemePart(AScope* scope, opc::Part* part) = 0;
  virtual Theme* CreateTheme(AScope* scope) = 0;
  virtual Font* CreateFont(AScope* scope) = 0;
  virtual Fonts* CreateFonts(AScope* scope) = 0;
  virtual ShapeStyle* CreateShapeStyle(AScope* scope) = 0;
  virtual ThemeableOutline* CreateThemeableOutline(AScope* scope) = 0;
  // Text items
  virtual tx::Body* CreateTextBody(AScope* scope) = 0;

  // Shape items
  /// A group without parent: the root of a part's shape tree.
  virtual Group* CreateRootGroup(AScope* scope) = 0;
  /// Members of a group, made in the group's scope with the group as parent.
  virtual Group* CreateGroup(Group* parent) = 0;
  virtual Shape* CreateShape(Group* parent) = 0;
  virtual Graphic* CreateGraphic(Group* parent) = 0;
  /// Geometry items, each in a geometry scope of its own that `scope` collects.
  virtual PresetGeometry* CreatePresetGeometry(AScope* scope) = 0;
  virtual CustomGeometry* CreateCustomGeometry(AScope* scope) = 0;
  /// The VML parts of a shape (VmlItems.h).
  virtual VmlStyle* CreateVmlStyle(AScope* scope) = 0;
  virtual VmlTextbox* CreateVmlTextbox(AScope* scope) = 0;
  virtual VmlShadow* CreateVmlShadow(AScope* scope) = 0;
  virtual VmlCustomGeometry* CreateVmlCustomGeometry(AScope* scope) = 0;

protected:
  ~AFactory() = default;
};

class CFactory final : public AFactory {
public:
  static CFactory* Instance();
  Transform2D* CreateTransform2D(AScope* scope) override;
  ShapeFill* CreateShapeFill(AScope* scope) override;
  ShapeOutline* CreateShapeOutline(AScope* scope) override;
  ShapeEffect* CreateShapeEffect(AScope* scope) override;
  PictureFill* CreatePictureFill(AScope* scope) override;
  Connection* CreateConnection(AScope* scope) override;
  ThemePart* CreateThemePart(AScope* scope, opc::Part* part) override;
  Theme* CreateTheme(AScope* scope) override;
  Font* CreateFont(AScope* scope) override;
  Fonts* CreateFonts(AScope* scope) override;
  ShapeStyle* CreateShapeStyle(AScope* scope) override;
  ThemeableOutline* CreateThemeableOutline(AScope* scope) override;

  // Shape items
  Group* CreateRootGroup(AScope* scope) override;
  Group* CreateGroup(Group* parent) override;
  Shape* CreateShape(Group* parent) override;
  Graphic* CreateGraphic(Group* parent) override;
  PresetGeometry* CreatePresetGeometry(AScope* scope) override;
  CustomGeometry* CreateCustomGeometry(AScope* scope) override;
  VmlStyle* CreateVmlStyle(AScope* scope) override;
  VmlTextbox* CreateVmlTextbox(AScope* scope) override;
  VmlShadow* CreateVmlShadow(AScope* scope) override;
  VmlCustomGeometry* CreateVmlCustomGeometry(AScope* scope) override;

  // Text items
  tx::Body* CreateTextBody(AScope* scope) override;
};

/// Namespace URIs and prefixes the writers name their elements with.
inline constexpr std::string_view kDmlNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";

/// True when the element's local name is `name`; false for null.
bool HasLocalName(const sbind::Element* element, std::string_view name);
/// Names a newly made element; nothing for null.
void SetElementQName(sbind::Element* element, std::string_view ns, std::string_view prefix, std::string_view local);
/// A new, unnamed element of a schema type, made through the scope's io scope.
template <typename T>
std::unique_ptr<T> NewElement(AScope* scope) {
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  if (io) return io->Create<T>();
  return std::unique_ptr<T>(static_cast<T*>(sbind::MakeElement(T::kType).release()));
}

/// Names an element of the DrawingML main namespace.
inline void SetDmlName(sbind::Element* element, std::string_view local) {
  SetElementQName(element, kDmlNamespace, "dml", local);
}

}  // namespace dgxio
