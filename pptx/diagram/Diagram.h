#pragma once
// Diagrams (dgm:relIds in a graphic frame). The diagram is not laid out here: its cached drawing
// (the drawing part that the data model names in its extension list, a dsp:drawing whose shape tree
// holds dsp:sp shapes) becomes one editor group of ordinary shapes, starting with an invisible
// rectangle that spans the frame. A diagram without a usable drawing becomes an empty picture
// frame of the frame's size without fill or line. Diagrams are read only: after an import they are
// groups and shapes, and a save writes them as such.
//
// The drawing's coordinates start at the frame's top-left corner: its shapes are placed from there.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <memory>
#include <vector>

#include "pptx/Graphic.h"

struct IDrawingGroup;

namespace dgxio {
class Group;
class Shape;
}  // namespace dgxio
namespace msox::office::drawing::_2008::diagram {
class C_CT_Drawing;
class C_CT_GroupShape;
class C_CT_Shape;
}  // namespace msox::office::drawing::_2008::diagram

namespace msoxie::diagram {

class DGroup;
class Diagram;

/// The root item of a diagram's drawing part.
class DRoot : public PartRoot {
public:
  DRoot(Diagram* diagram, opc::Part* part);
  ~DRoot() override;
  /// Reads the part's dsp:drawing and its shape tree.
  virtual void Load();
  /// The top group's build when it has shapes.
  virtual void Read(AShapeBuilder* builder);

  Diagram* diagram;
  DGroup* group = nullptr;

private:
  std::unique_ptr<msox::office::drawing::_2008::diagram::C_CT_Drawing> element_;
};

/// A shape of the drawing (dsp:sp), built like a slide shape but not registered with the page.
class DShape : public AShape {
public:
  DShape(DRoot* root, DGroup* group, dgxio::Shape* shape);
  /// The shape id, dsp:spPr, dsp:style and dsp:txBody (dsp:txXfrm is not read).
  virtual void Load(const msox::office::drawing::_2008::diagram::C_CT_Shape* element);
  void Read(AShapeBuilder* builder) override;

  DRoot* diagramRoot;
  DGroup* group;
  dgxio::Shape* shape;
};

/// The drawing's shape tree (dsp:spTree): its dsp:sp children; nested dsp:grpSp are skipped.
class DGroup : public AShape {
public:
  DGroup(DRoot* root);
  ~DGroup() override;
  virtual void Load(const msox::office::drawing::_2008::diagram::C_CT_GroupShape* element);
  /// The group object: the spanning rectangle, then the shapes in order.
  void Read(AShapeBuilder* builder) override;
  void ReleaseEditorObjects() override;

  DRoot* diagramRoot;
  IDrawingGroup* editorGroup = nullptr;  // one reference
  std::vector<DShape*> shapes;
  dgxio::Group* drawingGroup = nullptr;
  /// The invisible rectangle that spans the diagram (a member of the group).
  AShape* spanning = nullptr;
};

class Diagram : public ConcreteGraphic {
public:
  using ConcreteGraphic::ConcreteGraphic;
  /// Finds the data model through `r:dm` and the drawing through the data model's
  /// dsp:dataModelExt, and loads the drawing.
  void LoadContent(const sbind::Element* child) override;
  bool BuildsObjects() const override { return true; }
  /// The drawing's group placed at the frame, or the empty picture frame.
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject*) override {}
  std::unique_ptr<sbind::Element> SaveXml() override { return nullptr; }
  void ReleaseEditorObjects() override;

  DRoot* drawingRoot = nullptr;
};

}  // namespace msoxie::diagram
