#pragma once
// A page's legacy VML drawing part (vmlDrawing): the companion shapes of its embedded objects.
//
// Import: `CreateDrawingPartForPart` binds the item to the page's VML part; `LoadVml` reads the part's
// top-level v:shape elements (through the binding's tolerant VML loader) and makes one buddy per shape,
// indexed by its o:spid (else its id). The reader finds an object's buddy by the object's `spid` and
// applies the VML shape's properties (picture, fill, line, placement) to the object.
//
// Export: `CreateDrawingPart` makes the item without a part; the first `AddDrawingBuddy` asks the
// initializer (the page) to create the package part, so that a page without embedded objects writes
// none. Each buddy takes an object's properties, its geometry as a picture frame and its placement;
// `SaveVml` writes the part: one o:shapelayout, one v:shapetype per shape type in ascending order (the
// catalogue's, else the generic frame shape type), then the shapes in the order they were made.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawingml/AttrSet.h"
#include "drawingml/RectD.h"
#include "drawingml/Theme.h"

namespace msox::vml {
class C_CT_Shape;
class C_CT_Shapetype;
}  // namespace msox::vml
namespace msox::office {
class C_CT_ShapeLayout;
}

namespace dgxio {

class DrawingPart;
class Group;
class Shape;
class ThemeProvider;

/// "_x0000_s" followed by the number in decimal, without leading zeros.
std::u16string VmlShapeId(std::int32_t number);

/// The page side of the export form: makes the page's VML drawing part when the first buddy asks.
class ADrawingInitializer {
public:
  virtual opc::Part* CreateDrawingPart(DrawingPart* asking) = 0;

protected:
  ~ADrawingInitializer() = default;
};

/// The root of a VML drawing document: its shape layouts, shape types and shapes, in that order.
class VML : public AItem {
public:
  explicit VML(AScope* scope) : AItem(scope) {}
  ~VML() override;

  /// Reads a VML drawing: the root's top-level v:shape children (nothing else, nor shapes inside a
  /// v:group), and its top-level v:shapetype children for the shapes' type defaults. False when the
  /// stream gives no document; the shapes then stay as they were.
  bool Load(vlo::Stream* stream);
  /// Writes the document: a root "xml" with the shape layouts, the shape types, the shapes.
  bool Save(vlo::Stream* stream);
  /// Appends the one shape layout written: o:shapelayout v:ext edit with o:idmap v:ext edit data "1".
  void AddShapeLayout();

  std::vector<sbind::Element*> shapeLayouts;
  std::vector<sbind::Element*> shapeTypes;
  std::vector<sbind::Element*> shapes;

  /// Takes a made element into the root (the arrays then name it); null for null.
  sbind::Element* Keep(std::unique_ptr<sbind::Element> element);

private:
  /// The elements the arrays point to: the document read, and the elements made for writing.
  std::unique_ptr<sbind::Element> loaded_;
  std::vector<std::unique_ptr<sbind::Element>> made_;
};

/// One VML shape of the part and the x:ClientData it carries.
class DrawingBuddy : public AItem {
public:
  DrawingBuddy(AScope* scope, Shape* shape) : AItem(scope), shape(shape) {}
  ~DrawingBuddy() override = default;

  /// The VML shape's properties into the set.
  virtual void ApplyTo(ThemeProvider* context, AttrSet& set);
  /// The shape takes the object's properties, then its geometry (ExtractGeometry).
  virtual void ExtractFrom(ThemeProvider* context, AttrSet& set);
  /// The geometry of a picture frame (shape type 75) with the set's adjust values.
  virtual void ExtractGeometry(ThemeProvider* context, AttrSet& set);
  /// Placement: the VML style's position, size and flips from the frame, the rotation in radians;
  /// the transform takes the same frame and rotation.
  virtual void SetTransform(const RectD& frame, float rotation);

  Shape* shape;
  void* unused = nullptr;
  /// The shape's x:ClientData (the last of several), kept as read; null when none.
  const sbind::Element* clientData = nullptr;
  /// Fill and line switched off by the shape's type (its v:shapetype's filled or stroked "f") where
  /// the shape itself says nothing; ApplyTo then writes them off.
  bool typeUnfilled = false;
  bool typeUnstroked = false;
};

/// The shapes of a VML part: a root group holding one shape per buddy, and the index by shape id.
class Drawings : public AItem {
public:
  explicit Drawings(AScope* scope);
  ~Drawings() override = default;

  /// One buddy per top-level v:shape of the root with an o:spid or an id; a later shape of the same
  /// key replaces the earlier one in the index.
  virtual void IndexVml(VML* root);
  /// A new root: the shape layout, one shape type per type in use in ascending order, the shapes.
  virtual VML* BuildVml();
  DrawingBuddy* Find(std::u16string_view id) const;
  /// The buddy of the shape number, made (with its shape) when the index has none.
  DrawingBuddy* FindOrAdd(std::int32_t number);

  Group* rootGroup = nullptr;
  std::vector<DrawingBuddy*> buddies;
  std::map<std::u16string, DrawingBuddy*, std::less<>> index;
};

/// The item of a page's VML drawing part, in the import form (bound to a part) or the export form
/// (with an initializer that makes the part on first use).
class DrawingPart : public APart {
public:
  DrawingPart(AScope* parent, opc::Part* part, ADrawingInitializer* initializer);
  ~DrawingPart() override = default;

  /// Import: reads the part and indexes its shapes; nothing without a part.
  virtual void LoadVml();
  /// Export: writes the shapes into the part; nothing without a part.
  virtual void SaveVml();
  /// The buddy of a VML shape id; null when none.
  virtual DrawingBuddy* FindDrawingBuddy(std::u16string_view id) const;
  /// Export: the buddy of the shape number (one per number); the package part is made by the first
  /// call. Null when there is no part and no initializer.
  virtual DrawingBuddy* AddDrawingBuddy(std::int32_t number);

  AScope* GetPartScope() const { return scope_.get(); }
  opc::Part* GetPart() const;
  Drawings* GetDrawings() const { return drawings_; }

private:
  ADrawingInitializer* initializer_;
  Drawings* drawings_ = nullptr;
  VML* loaded_ = nullptr;
};

/// The import form, collected by `scope`; its own scope is a child bound to `part`.
DrawingPart* CreateDrawingPartForPart(AScope* scope, opc::Part* part);
/// The export form, collected by `scope`; the part is made through `initializer` on first use.
DrawingPart* CreateDrawingPart(AScope* scope, ADrawingInitializer* initializer);

}  // namespace dgxio
