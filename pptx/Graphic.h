#pragma once
// Graphic frames (p:graphicFrame): foreign content placed on a page. The frame item (Graphic) picks
// one content item (a ConcreteGraphic) by the first child of its a:graphicData that it recognises:
// a table (a:tbl), a diagram (dgm:relIds), a chart (c:chart) or an embedded or linked object
// (p:oleObj). The content does the real work: tables and diagrams become ordinary editor groups on
// import (they are saved as such); embedded objects become picture frames holding their inert payload
// (pptx/ole/OleObject.cpp); charts become chart objects (pptx/chart).
//
// On export only objects with an embedded item (charts and embedded objects) would become graphic
// frames; every other object is written as a shape, picture, connector or group.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <memory>
#include <optional>
#include <string>

#include "pptx/Shape.h"

namespace dgxio {
class Graphic;
}
namespace msox::ooxml::pml::_2006::main {
class C_CT_GraphicalObjectFrame;
}

namespace msoxie {

class ConcreteGraphic;

/// The frame item of a p:graphicFrame in a shape tree.
class Graphic : public AShape {
public:
  Graphic(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::Graphic* drawingGraphic);
  ~Graphic() override;

  /// Reads the frame: the a:graphicData children into the drawing-model frame, then the first
  /// recognised one (by local name and schema type) makes the content, which loads the frame.
  /// Without a recognised child the frame keeps no content and builds nothing.
  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_GraphicalObjectFrame* element);
  /// Whether the content builds editor objects on import (tables and diagrams); frames of other
  /// content are left out of the page.
  bool IsBuilt() const;

  void ReleaseEditorObjects() override;
  /// The content's build (nothing without content).
  void Read(AShapeBuilder* builder) override;
  /// Export of an object with an embedded item: a chart or an embedded object as content.
  void Write(CPSlideObject* object) override;
  /// The content's element; null without content.
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::wostream& Dump(std::wostream& out) override { return out; }

  ConcreteGraphic* GetContent() const { return content; }
  dgxio::Graphic* GetDrawingGraphic() const { return drawingGraphic; }

protected:
  ConcreteGraphic* content = nullptr;
  dgxio::Graphic* drawingGraphic;
};

/// The base of a frame's content.
class ConcreteGraphic : public AShape {
public:
  ConcreteGraphic(Graphic* owner, AShapeContainer* container, AShapeContext* context, dgxio::Graphic* drawingGraphic);

  /// The frame's transform, its id and placeholder information (linked, so that a frame without
  /// p:xfrm takes its placeholder's rectangle), then the content from the chosen child.
  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_GraphicalObjectFrame* frame, const sbind::Element* child);
  virtual void LoadContent(const sbind::Element* child) = 0;
  /// Whether this kind of content builds editor objects on import.
  virtual bool BuildsObjects() const { return false; }
  /// A new p:graphicFrame around the drawing-model frame's a:graphicData, with the frame's id and
  /// transform.
  virtual std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_GraphicalObjectFrame> BuildFrameElement();

  void Read(AShapeBuilder* builder) override = 0;
  void Write(CPSlideObject* object) override = 0;
  std::unique_ptr<sbind::Element> SaveXml() override = 0;
  std::wostream& Dump(std::wostream& out) override { return out; }

  Graphic* GetGraphic() const { return graphic; }
  dgxio::Graphic* GetDrawingGraphic() const { return drawingGraphic; }

protected:
  Graphic* graphic;
  dgxio::Graphic* drawingGraphic;
};

/// An embedded or linked object (p:oleObj): an inert payload shown as its preview, with the VML
/// companion of the page's legacy drawing part. Built and written in pptx/ole/OleObject.cpp.
class OleObject : public ConcreteGraphic {
public:
  using ConcreteGraphic::ConcreteGraphic;
  void LoadContent(const sbind::Element* child) override;
  bool BuildsObjects() const override { return true; }
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;

  /// The item of the embedded part's bytes (any bytes are kept); null without a part.
  CPCntrItem* CreateEmbeddedItem();
  /// The item of a link, its target kept whole and never followed; null for an empty target.
  CPCntrItem* CreateLinkedItem(const std::u16string& target);
  void TakeProgId();
  void MakeNames();
  /// Makes the embedded part (or the external relationship of a link) and its relationship.
  void CreateTarget();
  /// Writes the item's kept bytes into the part; E_FAIL (and a message) when there are none.
  HRESULT SaveEmbedding(CPCntrItem* item, opc::Part* part);

  bool embedded = false;
  bool linked = false;
  opc::Part* embeddedPart = nullptr;
  std::u16string progId;
  std::u16string spid;
  std::optional<std::int32_t> vmlShapeNumber;
  std::u16string name;
  std::u16string defaultName;
  /// The link's whole target URI as the relationship gives it (import), or the kept one (export).
  std::u16string linkPath;
  std::u16string relId;
  std::int32_t imgW = 0;
  std::int32_t imgH = 0;
  CPCntrItem* oleItem = nullptr;
  /// Import: the image part of the p:pic that some writers put inside p:oleObj as its preview.
  opc::Part* previewPart = nullptr;
};

class ChartPartData;

/// A chart frame (c:chart): its chart part read into a new chart object, and a chart object
/// written as a chart part and a frame (pptx/chart/ChartFrame.cpp).
class Chart : public ConcreteGraphic {
public:
  Chart(Graphic* owner, AShapeContainer* container, AShapeContext* context, dgxio::Graphic* drawingGraphic);
  ~Chart() override;
  void LoadContent(const sbind::Element* child) override;
  bool BuildsObjects() const override;
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;

  opc::Part* chartPart = nullptr;
  std::u16string relId;
  /// The part's element and its reader or writer; null when the part is missing or does not parse.
  std::unique_ptr<ChartPartData> chartBridge;
};

/// Export tests: the object has an embedded item; it is a chart; it becomes a graphic frame (either).
bool HasOleItem(CPSlideObject* object);
bool IsChartObject(CPSlideObject* object);
bool IsGraphicObject(CPSlideObject* object);

/// The part the page part's relationship of that id points to; null when there is none.
opc::Part* RelatedPart(PartRoot* page, std::u16string_view relId);

}  // namespace msoxie
