/*
 * Turns group and graphic-frame elements into shape-tree nodes and back into new elements. Loading
 * hangs parts made by the scope's factory on the node; saving builds fresh elements from those
 * parts and leaves the node unchanged. The nodes hold plain pointers to members and parts, which
 * belong to the scope's collector. A frame's content is either borrowed from the document read or
 * owned by the frame, and it is cloned on saving.
 */
#include "drawingml/Group.h"

#include "drawingml/ShapeEffect.h"
#include "drawingml/Transform.h"
#include "drawingml/VmlItems.h"
#include "drawingml/fill/ShapeFill.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";

AFactory* FactoryOf(AScope* scope) { return scope ? scope->GetFactory() : CFactory::Instance(); }

}  // namespace

// --- Group -------------------------------------------------------------------------------------

Shape* Group::AddShape() {
  // CreateShape sets the parent and the scope but does not touch children; the append below is
  // what makes the shape a member, after those already there.
  Shape* made = FactoryOf(scope)->CreateShape(this);
  children.push_back(made);
  return made;
}

Group* Group::AddGroup() {
  Group* made = FactoryOf(scope)->CreateGroup(this);
  children.push_back(made);
  return made;
}

Graphic* Group::AddGraphic() {
  Graphic* made = FactoryOf(scope)->CreateGraphic(this);
  children.push_back(made);
  return made;
}

void Group::LoadGroupProperties(const a::C_CT_GroupShapeProperties* grpSpPr) {
  if (!grpSpPr) return;
  AFactory* factory = FactoryOf(scope);
  if (const auto* xfrm = grpSpPr->get_xfrm()) {
    transform = factory->CreateTransform2D(scope);
    transform->ReadGroupFrame(xfrm);
  }
  // Without a fill in the element no fill item is made, whereas Shape::LoadShapeProperties makes
  // one in either case.
  if (grpSpPr->kind_FillProperties() != 0) {
    // The first fill element among the children.
    fill = factory->CreateShapeFill(scope);
    for (std::size_t i = 0; i < grpSpPr->node_count(); ++i)
      if (fill->ReadFillElement(grpSpPr->node(i))) break;
  }
  if (const auto* list = grpSpPr->get_effectLst()) {
    effect = factory->CreateShapeEffect(scope);
    effect->Load(list);
  }
}

std::unique_ptr<a::C_CT_GroupShapeProperties> Group::SaveGroupProperties() const {
  auto e = NewElement<a::C_CT_GroupShapeProperties>(scope);
  // NewElement gives an unnamed element, and although its type is a DrawingML one, a slide's
  // grpSpPr lives in the PresentationML namespace.
  SetElementQName(e.get(), kPmlNamespace, "pml", "grpSpPr");
  if (transform) e->set_xfrm(transform->WriteGroupFrame());
  return e;
}

std::unique_ptr<a::C_CT_NonVisualGroupDrawingShapeProps> Group::CreateGroupElement() const {
  auto e = NewElement<a::C_CT_NonVisualGroupDrawingShapeProps>(scope);
  SetElementQName(e.get(), kPmlNamespace, "pml", "cNvGrpSpPr");
  return e;
}

std::unique_ptr<a::C_CT_NonVisualDrawingProps> Group::WriteId() const { return WriteNonVisualId(scope, id); }

void Group::LoadVml(const sbind::Element* element) {
  if (!element) return;
  if (VmlStyle* made = CreateVmlStyle()) made->ReadShapeAttributes(element);
}

// --- Graphic -----------------------------------------------------------------------------------

void Graphic::ExtractLockFrom(ThemeProvider*, AttrSet& set) {
  std::uint8_t lock = 0;
  if (set.GetByte(drawing::prop::kLockAspectRatio, true, lock)) aspectLock = lock;
}

void Graphic::LoadTransform(const a::C_CT_Transform2D* xfrm) {
  if (!xfrm) return;
  transform = FactoryOf(scope)->CreateTransform2D(scope);
  transform->ReadShapeFrame(xfrm);
}

void Graphic::LoadGraphicData(const a::C_CT_GraphicalObject* graphic) {
  if (!graphic) return;
  const a::C_CT_GraphicalObjectData* data = graphic->get_graphicData();
  if (!data) return;
  for (std::size_t i = 0; i < data->node_count(); ++i) {
    const sbind::Element* child = data->node(i);
    // Appends to what is there, so a second load adds to the first. Text nodes between the
    // elements are skipped.
    if (child && !child->is_text()) elements.push_back(child);
  }
}

void Graphic::SetGraphicData(std::u16string u, const sbind::Element* element) {
  // The pointers go before the element that owned_ holds, so that none is left pointing at a freed
  // element. The element passed in must not be that owned one.
  elements.clear();
  owned_.reset();
  uri = std::move(u);
  if (element) elements.push_back(element);
}

void Graphic::SetGraphicData(std::u16string u, std::unique_ptr<sbind::Element> element) {
  // Ownership is taken after the call because the other overload resets owned_; an element stored
  // there first would be destroyed.
  SetGraphicData(std::move(u), element.get());
  owned_ = std::move(element);
}

std::unique_ptr<a::C_CT_Transform2D> Graphic::SaveTransform() const {
  if (!transform) return nullptr;
  auto e = transform->WriteShapeFrame();
  SetElementQName(e.get(), kPmlNamespace, "pml", "xfrm");
  return e;
}

std::unique_ptr<a::C_CT_GraphicalObject> Graphic::SaveGraphicData() const {
  auto e = NewElement<a::C_CT_GraphicalObject>(scope);
  SetDmlName(e.get(), "graphic");
  // Without an element no graphicData is made, and the uri is not written either. adopt_node takes
  // ownership, so it gets a copy and the graphic can be saved again.
  if (!elements.empty() && elements.front()) {
    auto& data = e->ensure_graphicData();
    data.set_uri(uri);
    data.adopt_node(elements.front()->Clone());
  }
  return e;
}

std::unique_ptr<a::C_CT_NonVisualGraphicFrameProperties> Graphic::SaveFrameProperties() const {
  auto e = NewElement<a::C_CT_NonVisualGraphicFrameProperties>(scope);
  SetElementQName(e.get(), kPmlNamespace, "pml", "cNvGraphicFramePr");
  e->ensure_graphicFrameLocks().set_noChangeAspect(aspectLock != 0);
  return e;
}

std::unique_ptr<a::C_CT_NonVisualDrawingProps> Graphic::WriteId() const { return WriteNonVisualId(scope, id); }

}  // namespace dgxio
