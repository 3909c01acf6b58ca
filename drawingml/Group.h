#pragma once
// The inner nodes of a slide's shape tree: a group (the root of a slide's shape tree, or a p:grpSp)
// holding its members in document order, and a graphic frame (p:graphicFrame) whose content, the
// children of its a:graphicData, the PresentationML layer reads and writes itself.
#include <memory>
#include <string>
#include <vector>

#include "drawingml/Shape.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_GroupShapeProperties;
class C_CT_NonVisualGroupDrawingShapeProps;
class C_CT_NonVisualGraphicFrameProperties;
class C_CT_Transform2D;
class C_CT_GraphicalObject;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class Group : public BShape, public AShape {
public:
  Group(AScope* scope, Group* parent) : BShape(scope, parent) {}
  ~Group() override = default;

  void Accept(AShapeVisitor& visitor) override { visitor.VisitGroup(*this); }
  const BShape& GetItem() const override { return *this; }
  BShape& GetItem() override { return *this; }

  /// A new member made through the factory in this group's scope, appended to the children.
  virtual Shape* AddShape();
  virtual Group* AddGroup();
  virtual Graphic* AddGraphic();
  virtual std::size_t GetChildCount() const { return children.size(); }
  /// The index must be below the count.
  virtual const AShape* GetChild(std::size_t index) const { return children[index]; }
  virtual AShape* GetChild(std::size_t index) { return children[index]; }

  /// The group frame with its child frame, the group fill and the group effects of a grpSpPr;
  /// nothing for null.
  void LoadGroupProperties(const msox::ooxml::dml::_2006::main::C_CT_GroupShapeProperties* grpSpPr);
  /// A new grpSpPr with the group frame when there is a transform; fill and effects are not written.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_GroupShapeProperties> SaveGroupProperties() const;
  /// A new, empty cNvGrpSpPr.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualGroupDrawingShapeProps> CreateGroupElement() const;
  /// A new cNvPr with the id and an empty name.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps> WriteId() const;
  /// The VML style of a VML group: its "style", "from" and "to" and its w10:wrap child.
  void LoadVml(const sbind::Element* element) override;

  std::vector<AShape*> children;
  ShapeFill* fill = nullptr;
  ShapeEffect* effect = nullptr;
};

class Graphic : public BShape, public AShape {
public:
  Graphic(AScope* scope, Group* parent) : BShape(scope, parent) {}
  ~Graphic() override = default;

  void Accept(AShapeVisitor& visitor) override { visitor.VisitGraphic(*this); }
  const BShape& GetItem() const override { return *this; }
  BShape& GetItem() override { return *this; }
  /// A frame has no VML form.
  void LoadVml(const sbind::Element*) override {}

  /// The aspect lock from the set's fLockAspectRatio (with inheritance), when present.
  virtual void ExtractLockFrom(ThemeProvider* context, AttrSet& set);

  /// The frame of a p:xfrm; nothing for null.
  void LoadTransform(const msox::ooxml::dml::_2006::main::C_CT_Transform2D* xfrm);
  /// Keeps every child of the a:graphicData, in order (they belong to the document read); nothing
  /// for null or without a:graphicData. The uri read is not kept.
  void LoadGraphicData(const msox::ooxml::dml::_2006::main::C_CT_GraphicalObject* graphic);
  std::size_t GetDataElementCount() const { return elements.size(); }
  /// The index must be below the count.
  const sbind::Element* GetDataElement(std::size_t index) const { return elements[index]; }
  /// Empties the elements, keeps the uri and the element (when not null), which the caller keeps alive.
  void SetGraphicData(std::u16string uri, const sbind::Element* element);
  /// The same with an element the graphic keeps.
  void SetGraphicData(std::u16string uri, std::unique_ptr<sbind::Element> element);

  /// The frame as an a:xfrm; null without a transform.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_Transform2D> SaveTransform() const;
  /// A new a:graphic; with at least one element, its a:graphicData with the uri and a copy of the
  /// first element. Further elements are not written.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_GraphicalObject> SaveGraphicData() const;
  /// A new cNvGraphicFramePr whose a:graphicFrameLocks has noChangeAspect, true or false.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualGraphicFrameProperties> SaveFrameProperties() const;
  /// A new cNvPr with the id and an empty name.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps> WriteId() const;

  std::vector<const sbind::Element*> elements;
  std::u16string uri;

private:
  std::unique_ptr<sbind::Element> owned_;
};

}  // namespace dgxio
