/*
 * Turns a diagram's cached drawing into editor objects in two phases. LoadContent follows the data
 * model's extension to the drawing part, and DRoot, DGroup and DShape each parse their own level
 * of it without creating editor objects. Read then runs down the same chain, and DGroup gathers
 * the shapes' objects into one group that Diagram adopts as its own. When that chain leaves no
 * group object behind, Diagram::Read builds a picture frame instead, so failures lower down are
 * signalled by an unset editorObject. Loading has to come before reading, because Read only uses
 * what the load stored.
 */
#include "pptx/diagram/Diagram.h"

#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Transform.h"
#include "geometry/CustomGeometry.h"
#include "geometry/PresetGeometry.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPSlideObject.h"
#include "objects/CPTextStyle.h"
#include "objects/ComRef.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dgm.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_dsp.h"
#include "pptx/Task.h"
#include "pptx/table/Table.h"
#include "pptx/text/TextBody.h"
#include "text/CPText.h"

namespace msoxie::diagram {

namespace dgm = msox::ooxml::dml::_2006::diagram;
namespace dsp = msox::office::drawing::_2008::diagram;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

// NaN and both infinities become 0, not the nearest limit; finite values are clamped, so 5e12
// becomes 1e9 and -5e12 becomes -1e9. Coordinates summed later therefore stay finite.
double Finite(double v) { return std::isfinite(v) ? std::fmax(-1.0e9, std::fmin(1.0e9, v)) : 0.0; }

/// The frame of the diagram (left, top, right, bottom), all zero when it has none.
dgxio::RectD FrameOf(const AShape* shape) {
  const dgxio::RectD r = shape ? shape->GetFrame().value_or(dgxio::RectD{}) : dgxio::RectD{};
  return dgxio::RectD{Finite(r.x1), Finite(r.y1), Finite(r.x2), Finite(r.y2)};
}

}  // namespace

// ---- the drawing part ----

DRoot::DRoot(Diagram* d, opc::Part* part) : PartRoot(d, d->GetTask(), part), diagram(d) {}
DRoot::~DRoot() = default;

void DRoot::Load() {
  if (loaded || !GetPart()) return;
  // Set before parsing, so a part that fails to load is not tried again. In that case group stays
  // null and Diagram::Read takes its picture frame branch.
  loaded = true;
  element_ = GetIoScope()->Create<dsp::C_CT_Drawing>();
  if (!LoadXml(element_.get())) return;
  if (const dsp::C_CT_GroupShape* tree = element_->get_spTree()) {
    group = new DGroup(this);
    group->Load(tree);
  }
}

void DRoot::Read(AShapeBuilder* builder) {
  // An empty tree must not build a group: without an editor object here, Diagram::Read falls back
  // to the picture frame.
  if (group && !group->shapes.empty()) group->Read(builder);
}

// ---- shapes ----

DShape::DShape(DRoot* r, DGroup* g, dgxio::Shape* s)
    : AShape(r, nullptr, r->diagram->GetContext(), s), diagramRoot(r), group(g), shape(s) {}

void DShape::Load(const dsp::C_CT_Shape* element) {
  if (!element || !shape) return;
  if (const dsp::C_CT_ShapeNonVisual* nv = element->get_nvSpPr())
    if (const mdml::C_CT_NonVisualDrawingProps* cNvPr = nv->get_cNvPr()) shape->ReadId(cNvPr);
  shape->LoadShapeProperties(element->get_spPr());
  shape->LoadStyle(element->get_style());
  // This rectangle is still in the drawing's own coordinates; the diagram's corner is added only
  // in Read.
  if (const dgxio::Transform2D* t = shape->GetTransform()) frame = t->GetRect();
  if (const mdml::C_CT_TextBody* body = element->get_txBody()) {
    textBody = new TextBody(root);
    textBody->Load(body);
  }
}

void DShape::Read(AShapeBuilder* builder) {
  if (!builder || !shape) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  // The drawing's coordinates start at the frame's top-left corner.
  const dgxio::RectD at = FrameOf(diagramRoot->diagram);
  // Both corners move by the same offset, so the size is kept: with the diagram's corner at (100,
  // 50), bounds of 10, 20, 60, 40 become 110, 70, 160, 90.
  bounds[0] += at.x1;
  bounds[1] += at.y1;
  bounds[2] += at.x1;
  bounds[3] += at.y1;
  CPRef<CPSlideObject> made = MakeObjectByGeometry(builder, shape, bounds);
  if (!made) return;
  editorObject = made;
  if (rotation != 0.0f) editorObject->SetClientRotation(rotation);

  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  // The shape's attributes go to ownAttributes first and are then copied into the build set, so
  // both hold them before the text is handled.
  if (ownAttributes) {
    shape->ApplyTo(context, ownAttributes);
    ownAttributes.ApplyTo(set.get());
  }
  if (textBody) {
    editorObject->EnsureText();
    if (auto* text = dynamic_cast<CPText*>(editorObject->GetText())) {
      dgxio::StyleRef fontRef;
      if (shape->style) shape->style->GetFontRef(fontRef);
      CPDoc* doc = editorObject->GetDocument();
      CPTextStyle* style = doc ? CPTextStyle::Create(doc, nullptr, -1, doc->FontTable()) : nullptr;
      textBody->ApplyTo(text, context, &fontRef, &set, style);
      // Gives back the reference held on the style, which must last until the text body has been
      // applied.
      if (style) style->ExternalRelease();
    }
  }
  // Comes after the text because the text body is handed the same set and may add to it.
  ApplyBuildSet(set);
}

// ---- the shape tree ----

DGroup::DGroup(DRoot* r) : AShape(r, r->diagram->GetContext()), diagramRoot(r) {
  // Without a scope drawingGroup stays null; Load then adds no shapes and the diagram ends up as
  // the picture frame.
  if (dgxio::CScope* scope = r->GetScope()) drawingGroup = scope->GetFactory()->CreateRootGroup(scope);
}

DGroup::~DGroup() {
  if (editorGroup) editorGroup->Release();
}

void DGroup::Load(const dsp::C_CT_GroupShape* element) {
  if (!element || !drawingGroup) return;
  // One pass over the tree's nodes: dsp:sp in document order; nested groups are skipped.
  const std::size_t count = element->node_count();
  for (std::size_t i = 0; i < count; ++i) {
    const auto* sp = sbind::cast<dsp::C_CT_Shape>(element->node(i));
    if (!sp) continue;
    auto* item = new DShape(diagramRoot, this, drawingGroup->AddShape());
    item->Load(sp);
    shapes.push_back(item);
  }
}

void DGroup::Read(AShapeBuilder* builder) {
  if (!builder || editorObject) return;
  // The group starts with an empty rectangle; Diagram::Read gives it its real one once the members
  // are in.
  const double empty[4] = {0, 0, 0, 0};
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 203, empty);
  if (!made) return;
  ComRef<IDrawingGroup> g;
  IDrawing* drawing = made->ClientDrawing();
  if (!drawing || g.Attach(drawing) != S_OK || !g) return;
  // Assigned only once the object has proved to be a drawing group, since Diagram::Read takes a
  // set editorObject as a sign of success.
  editorObject = made;
  editorGroup = g.get();
  // The local holder drops its reference on return, so the raw member needs one of its own.
  // ReleaseEditorObjects or the destructor gives it back.
  editorGroup->AddRef();
  if (shapes.empty()) return;

  // The invisible rectangle over the whole diagram comes first.
  const dgxio::RectD at = FrameOf(diagramRoot->diagram);
  const double area[4] = {at.x1, at.y1, at.x2, at.y2};
  CPRef<CPSlideObject> rect;
  builder->CreateObject(rect, 1, area);
  if (rect) {
    spanning = new AShape(root, context);
    spanning->SetEditorObject(rect);
    dgxio::AttrSet set;
    if (SUCCEEDED(set.CreateInstance())) {
      set.Set(dgxio::pid::kFilled, 0);
      set.Set(dgxio::pid::kLine, 0);
      if (IAttributeSet* own = rect->GetProperties()) {
        set.ApplyTo(own);
        own->Release();
      }
    }
    // The rectangle is detached from the builder only after the group has accepted it; the shapes
    // below follow the same order.
    if (IDrawing* d = rect->ClientDrawing(); d && editorGroup->Insert(d, -1) == S_OK) builder->DetachShape(spanning);
  }
  // A page holds as many objects as its ids can tell apart: shapes past that are left out (asking
  // for each would search the whole id range every time).
  CPSlide* page = made->GetSlide();
  for (DShape* shape : shapes) {
    if (page && page->ObjectCount() >= static_cast<std::size_t>(CPObjectFactory::kMaxCounter)) break;
    shape->Read(builder);
    CPSlideObject* object = shape->GetEditorObject();
    IDrawing* d = object ? object->ClientDrawing() : nullptr;
    // A shape that made no object or was refused is passed over without ending the loop: if the
    // second of three fails, the group still gets the first and third.
    if (!d || editorGroup->Insert(d, -1) != S_OK) continue;
    builder->DetachShape(shape);
  }
}

void DGroup::ReleaseEditorObjects() {
  for (DShape* shape : shapes) shape->ReleaseEditorObjects();
  if (spanning) spanning->ReleaseEditorObjects();
  if (editorGroup) {
    editorGroup->Release();
    // Cleared so that the destructor does not release the same reference again.
    editorGroup = nullptr;
  }
  AShape::ReleaseEditorObjects();
}

// ---- the diagram ----

void Diagram::LoadContent(const sbind::Element* child) {
  if (loaded) return;
  loaded = true;
  const auto* ids = sbind::cast<dgm::C_CT_RelIds>(child);
  if (!ids) return;
  opc::Part* modelPart = RelatedPart(root, ids->get_dm().value_or(std::u16string()));
  if (!modelPart) return;
  auto* model = new PartRoot(this, GetTask(), modelPart);
  auto element = GetIoScope()->Create<dgm::C_CT_DataModel>();
  if (!model->LoadXml(element.get())) return;
  const mdml::C_CT_OfficeArtExtensionList* list = element->get_extLst();
  const std::size_t count = list ? list->count_ext() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const mdml::C_CT_OfficeArtExtension* ext = list->item_ext(i);
    // Only the first node of an extension is examined; extensions holding something else fail the
    // cast and are skipped.
    const auto* block = ext ? sbind::cast<dsp::C_CT_DataModelExtBlock>(ext->node(0)) : nullptr;
    if (!block) continue;
    opc::Part* drawingPart = RelatedPart(root, block->get_relId().value_or(std::u16string()));
    if (!drawingPart) continue;
    // A later drawing extension replaces an earlier one.
    drawingRoot = new DRoot(this, drawingPart);
    drawingRoot->Load();
  }
}

void Diagram::Read(AShapeBuilder* builder) {
  if (!builder || editorObject) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  if (drawingRoot) drawingRoot->Read(builder);
  CPSlideObject* group = drawingRoot && drawingRoot->group ? drawingRoot->group->GetEditorObject() : nullptr;
  if (group && drawingRoot->group->editorGroup) {
    // The shapes are placed from the frame's corner already: the group's rectangle is their union
    // (the frame's, unless a shape reaches outside it), so that nothing moves.
    editorObject = CPRef<CPSlideObject>(group);
    // Needs the members in place, the spanning rectangle included. With a frame of 100, 50, 300,
    // 200 and a shape reaching to 320 on the right, the group becomes 100, 50, 320, 200.
    table::FrameToMembers(group);
    TakeEditorObject(rotation);
  } else {
    // No usable drawing: an empty picture frame of the frame's size, without fill or line.
    CPRef<CPSlideObject> made;
    builder->CreateObject(made, 75, bounds);
    if (!made) return;
    editorObject = made;
    TakeEditorObject(rotation);
    dgxio::AttrSet set;
    if (FAILED(set.CreateInstance())) return;
    set.Set(dgxio::pid::kFilled, 0);
    set.Set(dgxio::pid::kLine, 0);
    ApplyBuildSet(set);
  }
  if (container) container->Add(this, builder);
}

void Diagram::ReleaseEditorObjects() {
  // In the group case this item and the DGroup refer to the same editor object, so both have to
  // let go of it.
  if (drawingRoot && drawingRoot->group) drawingRoot->group->ReleaseEditorObjects();
  ConcreteGraphic::ReleaseEditorObjects();
}

}  // namespace msoxie::diagram
