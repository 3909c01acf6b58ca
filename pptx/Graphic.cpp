/*
 * Imports and exports graphic frames by passing the work to one content item per frame. On import
 * Load chooses the content from the a:graphicData children, and Read lets it build and then copies
 * its editor object into the frame. On export Write chooses it from the editor object, and SaveXml
 * returns the content's element. Frame and content share one drawing-model frame, so an id or
 * transform loaded by the content is also the frame's.
 */
#include "pptx/Graphic.h"

#include "drawingml/Group.h"
#include "drawingml/Transform.h"
#include "objects/CPContentKinds.h"
#include "objects/CPSlideObject.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_chart.h"
#include "platform/xml/generated/msox_dgm.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/diagram/Diagram.h"
#include "pptx/table/Table.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;
namespace chart = msox::ooxml::dml::_2006::chart;
namespace dgm = msox::ooxml::dml::_2006::diagram;

opc::Part* RelatedPart(PartRoot* page, std::u16string_view relId) {
  opc::Part* part = page ? page->GetPart() : nullptr;
  if (!part || relId.empty()) return nullptr;
  opc::Relationship* r = part->relationships().by_id(relId);
  return r ? r->target_part() : nullptr;
}

bool HasOleItem(CPSlideObject* object) { return object && object->GetOleItem() != nullptr; }

// Both conditions count: content of the chart class that holds no chart is not treated as a chart.
bool IsChartObject(CPSlideObject* object) {
  auto* content = object ? dynamic_cast<CPChartObject*>(object->OwnContent()) : nullptr;
  return content && content->GetChart() != nullptr;
}

bool IsGraphicObject(CPSlideObject* object) { return HasOleItem(object) || IsChartObject(object); }

// ---- the frame ----

Graphic::Graphic(PartRoot* r, AShapeContainer* c, AShapeContext* ctx, dgxio::Graphic* g)
    : AShape(r, c, ctx, g), drawingGraphic(g) {}

Graphic::~Graphic() = default;

void Graphic::Load(const pml::C_CT_GraphicalObjectFrame* element) {
  // Content is chosen once; a second Load on a frame that has content does nothing.
  if (!element || !drawingGraphic || content) return;
  drawingGraphic->LoadGraphicData(element->get_graphic());
  // The first child of a:graphicData of a kind this reader knows makes the content.
  const sbind::Element* chosen = nullptr;
  // Stops at the first child that makes content, so later children are not looked at. Name and
  // schema type must both match: a child called "tbl" that is not a C_CT_Table is passed over and
  // the search goes on.
  for (std::size_t i = 0; i < drawingGraphic->GetDataElementCount() && !content; ++i) {
    const sbind::Element* child = drawingGraphic->GetDataElement(i);
    if (!child) continue;
    const std::string_view name = child->local_name();
    if (name == "chart" && sbind::cast<chart::C_CT_RelId>(child))
      content = new Chart(this, container, context, drawingGraphic);
    else if (name == "oleObj" && sbind::cast<pml::C_CT_OleObject>(child))
      content = new OleObject(this, container, context, drawingGraphic);
    else if (name == "tbl" && sbind::cast<mdml::C_CT_Table>(child))
      content = new table::Table(this, container, context, drawingGraphic);
    else if (name == "relIds" && sbind::cast<dgm::C_CT_RelIds>(child))
      content = new diagram::Diagram(this, container, context, drawingGraphic);
    if (content) chosen = child;
  }
  if (content) {
    // The content is a shape item of its own and its constructor takes no parent group, so the
    // frame passes its own on before loading.
    content->SetParentGroup(GetParentGroup());
    content->Load(element, chosen);
  } else if (const pml::C_CT_GraphicalObjectFrameNonVisual* nv = element->get_nvGraphicFramePr()) {
    // Content reads the id in its own Load. This branch does it for a frame without content, so
    // that such a frame can still be filed under its id.
    if (const mdml::C_CT_NonVisualDrawingProps* cNvPr = nv->get_cNvPr())
      if (auto id = cNvPr->get_id()) drawingGraphic->SetId(static_cast<std::int32_t>(*id));
  }
}

bool Graphic::IsBuilt() const { return content && content->BuildsObjects(); }

// After Read the frame and its content both refer to the same editor object, so both have to let
// go of it.
void Graphic::ReleaseEditorObjects() {
  AShape::ReleaseEditorObjects();
  if (content) content->ReleaseEditorObjects();
}

void Graphic::Read(AShapeBuilder* builder) {
  if (!content) return;
  // The container may have been set anew since the content was made in Load, so the current one is
  // passed on before building.
  content->SetContainer(container);
  content->SetParentGroup(GetParentGroup());
  content->Read(builder);
  // Lookups by id find the frame, not its content. Copying the object and its id here lets a
  // connector glue to a table or diagram through the frame; the object stays null when the content
  // built nothing.
  editorObject = CPRef<CPSlideObject>(content->GetEditorObject());
  editorId = content->GetEditorId();
}

void Graphic::Write(CPSlideObject* object) {
  if (!object || content) return;
  // The chart test comes first, so an object that passes both tests is written as a chart. One
  // that passes neither leaves the frame without content, and SaveXml then gives null.
  if (IsChartObject(object)) content = new Chart(this, container, context, drawingGraphic);
  else if (HasOleItem(object)) content = new OleObject(this, container, context, drawingGraphic);
  if (content) content->Write(object);
}

std::unique_ptr<sbind::Element> Graphic::SaveXml() { return content ? content->SaveXml() : nullptr; }

// ---- the content ----

ConcreteGraphic::ConcreteGraphic(Graphic* owner, AShapeContainer* c, AShapeContext* ctx, dgxio::Graphic* g)
    : AShape(owner ? owner->GetRoot() : nullptr, c, ctx, g), graphic(owner), drawingGraphic(g) {}

// Placeholder data is read before linking, and linking comes before ResolveFrame, which may need
// the placeholder's rectangle. The content is loaded last, when the id and the frame are settled.
void ConcreteGraphic::Load(const pml::C_CT_GraphicalObjectFrame* frame, const sbind::Element* child) {
  if (!frame || !drawingGraphic) return;
  drawingGraphic->LoadTransform(frame->get_xfrm());
  if (const pml::C_CT_GraphicalObjectFrameNonVisual* nv = frame->get_nvGraphicFramePr()) {
    if (const mdml::C_CT_NonVisualDrawingProps* cNvPr = nv->get_cNvPr())
      if (auto id = cNvPr->get_id()) drawingGraphic->SetId(static_cast<std::int32_t>(*id));
    LoadPlaceholder(nv->get_nvPr());
  }
  if (context) context->LinkPlaceholder(this);
  ResolveFrame();
  LoadContent(child);
}

// Builds the wrapper that content classes can put around their data. Without a drawing-model frame
// it still gives the element its required children.
std::unique_ptr<pml::C_CT_GraphicalObjectFrame> ConcreteGraphic::BuildFrameElement() {
  auto frame = GetIoScope()->Create<pml::C_CT_GraphicalObjectFrame>();
  SetPmlElementName(frame.get(), "graphicFrame");
  pml::C_CT_GraphicalObjectFrameNonVisual& nv = frame->ensure_nvGraphicFramePr();
  if (drawingGraphic) {
    nv.set_cNvPr(drawingGraphic->WriteId());
    nv.set_cNvGraphicFramePr(drawingGraphic->SaveFrameProperties());
  } else {
    // The schema requires an id and a name on p:cNvPr, so the fallback writes id 1 and an empty
    // name.
    mdml::C_CT_NonVisualDrawingProps& c = nv.ensure_cNvPr();
    c.set_id(1);
    c.set_name(u"");
    nv.ensure_cNvGraphicFramePr();
  }
  pml::C_CT_ApplicationNonVisualDrawingProps& app = nv.ensure_nvPr();
  SavePlaceholder(app);
  if (drawingGraphic) {
    // p:xfrm is required in a p:graphicFrame, so an empty one is written when there is no
    // transform to save.
    if (auto xfrm = drawingGraphic->SaveTransform()) frame->set_xfrm(std::move(xfrm));
    else frame->ensure_xfrm();
    frame->set_graphic(drawingGraphic->SaveGraphicData());
  } else {
    frame->ensure_xfrm();
    frame->ensure_graphic();
  }
  return frame;
}

// ---- charts: recognised and read ----

// OleObject: pptx/ole/OleObject.cpp.

}  // namespace msoxie
