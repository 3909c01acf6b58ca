/*
 * Carries slide shapes between p:sp elements and editor objects. On import, Load reads the element
 * into the drawing item, links the placeholder and settles the frame; Read then has the builder
 * make the editor object, registers it and applies text and attributes. On export, Write binds an
 * existing editor object and takes its frame, geometry, placeholder and text back into the same
 * members, from which SaveXml builds the element. Frame, rotation, attributes and text styles that
 * a shape lacks come from the shape its placeholder inherits from, so that shape must have its own
 * frame settled before the inheriting one is loaded.
 */
#include "pptx/Shape.h"

#include <cmath>

#include "document/CPDoc.h"
#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Transform.h"
#include "geometry/CustomGeometry.h"
#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "objects/CPTextStyle.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/text/TextBody.h"
#include "text/CPText.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";

/// Editor coordinates stay within what the drawing library computes with: a frame beyond this
/// (EMU far outside any page) is held at the limit.
constexpr double kMaxCoordinate = 1.0e9;

// NaN and infinities become 0, other values are held within the limit: 3.0e9 gives 1.0e9. The
// finite test comes first because fmin and fmax would turn a NaN into one of the limits.
double Finite(double v) {
  if (!std::isfinite(v)) return 0.0;
  return std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, v));
}

}  // namespace

void SetPmlElementName(sbind::Element* e, std::string_view local) {
  if (e) e->SetQName(kPmlNamespace, "pml", local);
}

// ---- the base ----

AShape::AShape(PartRoot* r, AShapeContext* c) : PItem(r), context(c) { ownAttributes.CreateInstance(); }

AShape::AShape(PartRoot* r, AShapeContainer* cont, AShapeContext* c, dgxio::AShape* item)
    : PItem(r), container(cont), context(c), drawingItem(item) {
  ownAttributes.CreateInstance();
}

AShape::~AShape() {
  editorObject.reset();
  ownAttributes.Release();
}

// The info is made on demand, so a null placeholder means that the shape is not one; Read, Write
// and SavePlaceholder all branch on that.
PlaceholderInfo* AShape::EnsurePlaceholder() {
  if (!placeholder) placeholder = new PlaceholderInfo(this);
  return placeholder;
}

std::optional<std::int32_t> AShape::GetDrawingId() const {
  return drawingItem ? drawingItem->GetId() : std::nullopt;
}

// Climbs to the outermost ancestor, which may be this item itself. The result is null when that
// ancestor is not a Group, so callers test it before registering.
Group* AShape::GetTree() {
  AShape* at = this;
  while (at->parentGroup) at = at->parentGroup;
  return dynamic_cast<Group*>(at);
}

void AShape::ReleaseEditorObjects() { editorObject.reset(); }

void AShape::FrameAndRotation(double bounds[4], float& rotation) const {
  const dgxio::RectD r = frame.value_or(dgxio::RectD{});
  bounds[0] = Finite(r.x1);
  bounds[1] = Finite(r.y1);
  bounds[2] = Finite(r.x2);
  bounds[3] = Finite(r.y2);
  rotation = FrameRotation();
}

// An own finite angle wins. A shape with its own rectangle but no angle is unrotated and must not
// pick up the inherited one: over a placeholder turned by 90 it gives 0, while a shape without a
// rectangle gives 90.
float AShape::FrameRotation() const {
  if (const dgxio::Transform2D* t = drawingItem ? drawingItem->GetTransform() : nullptr) {
    if (const std::optional<float> angle = t->GetRotation(); angle && std::isfinite(*angle)) return *angle;
    if (t->GetRect()) return 0.0f;
  }
  return inheritedRotation;
}

// Needs editorObject to be set already, and does nothing otherwise. The client id is stored before
// the shape is registered with the context and the tree.
void AShape::TakeEditorObject(float rotation) {
  if (!editorObject) return;
  editorId = editorObject->GetClientId();
  if (context) context->RegisterShape(this);
  if (Group* tree = GetTree()) tree->RegisterInTree(this);
  if (rotation != 0.0f) editorObject->SetClientRotation(rotation);
}

// GetProperties hands over a reference, which is released here once the collected set has been
// applied. The drawing's AttributeState call comes after that, so it sees the new values.
void AShape::ApplyBuildSet(dgxio::AttrSet& set) {
  if (!editorObject) return;
  if (IAttributeSet* own = editorObject->GetProperties()) {
    set.ApplyTo(own);
    own->Release();
  }
  if (IDrawing* d = editorObject->ClientDrawing()) d->AttributeState(1, nullptr);
}

void AShape::Read(AShapeBuilder* builder) {
  if (!builder) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 1, bounds);
  if (!made) return;
  editorObject = made;
  TakeEditorObject(rotation);
  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  // Without a context there is no placeholder handling, and the inheritance chain is applied
  // directly.
  if (context) context->ApplyPlaceholder(builder, this, set);
  else ApplyAttributes(set);
  ApplyBuildSet(set);
  if (container) container->Add(this, builder);
}

// The inherited shape goes first, so the list styles nearest to this shape are applied last. The
// comparison with this keeps a self-link from recursing forever.
void AShape::ApplyTextStyle(CPTextStyle* style) {
  if (inheritedShape && inheritedShape != this) inheritedShape->ApplyTextStyle(style);
  if (textBody) textBody->ApplyListStyle(context, style);
}

void AShape::ApplyOwnAttributes(dgxio::AttrSet& set) {
  if (ownAttributes && set) ownAttributes.ApplyTo(set.get());
}

// Recurses to the top of the inheritance chain before setting anything. The topmost shape starts
// with fill and line off, then each level lays its own attributes over the result on the way back.
// If a master shape sets a fill and the layout shape a line, a slide shape with no attributes ends
// up with both.
void AShape::ApplyAttributes(dgxio::AttrSet& set) {
  if (inheritedShape && inheritedShape != this) {
    inheritedShape->ApplyAttributes(set);
  } else if (PlaceholderInfo* above = placeholder ? placeholder->inherited : nullptr; above && above->owner && above->owner != this) {
    above->owner->ApplyAttributes(set);
  } else {
    set.Set(dgxio::pid::kFilled, 0);
    set.Set(dgxio::pid::kLine, 0);
  }
  ApplyOwnAttributes(set);
}

void AShape::Write(CPSlideObject*) {}

std::unique_ptr<sbind::Element> AShape::SaveXml() { return nullptr; }

std::wostream& AShape::Dump(std::wostream& out) { return out; }

void AShape::LoadPlaceholder(const pml::C_CT_ApplicationNonVisualDrawingProps* nvPr) {
  const pml::C_CT_Placeholder* ph = nvPr ? nvPr->get_ph() : nullptr;
  if (!ph) return;
  EnsurePlaceholder()->Load(ph);
}

// Relies on the transform being loaded and placeholder->inherited being linked. An own rectangle
// is preferred; otherwise frame and rotation are taken together from the inherited shape, so that
// the two stay consistent. The link to that shape is kept in either case, since attributes and
// text styles still come through it.
void AShape::ResolveFrame() {
  if (const dgxio::Transform2D* t = drawingItem ? drawingItem->GetTransform() : nullptr) frame = t->GetRect();
  PlaceholderInfo* above = placeholder ? placeholder->inherited : nullptr;
  if (!frame && above && above->owner && above->owner != this) {
    frame = above->owner->GetFrame();
    inheritedRotation = above->owner->FrameRotation();
  }
  if (above && above->owner != this) inheritedShape = above->owner;
}

// Export counterpart of TakeEditorObject; false for a null object, which ends Write early. The
// drawing id is renewed from the context's counter, so ids follow the order in which shapes are
// bound. TakeAttributes comes last because it reads from editorObject.
bool AShape::Bind(CPSlideObject* object) {
  if (!object) return false;
  editorObject = CPRef<CPSlideObject>(object);
  editorId = object->GetClientId();
  if (drawingItem && context) drawingItem->SetId(static_cast<std::int32_t>(context->NextShapeId()));
  if (context) context->RegisterShape(this);
  if (Group* tree = GetTree()) tree->RegisterInTree(this);
  TakeAttributes();
  return true;
}

// Prefers the set delivered by the drawing's AttributeState and falls back to the object's own
// properties when that call fails or yields nothing. Either set arrives as a reference, released
// after its values are copied.
void AShape::TakeAttributes() {
  if (!editorObject || !ownAttributes) return;
  IAttributeSet* combined = nullptr;
  IDrawing* d = editorObject->ClientDrawing();
  if (d && SUCCEEDED(d->AttributeState(2, &combined)) && combined) {
    ownAttributes.CopyFrom(combined);
    combined->Release();
    return;
  }
  if (IAttributeSet* own = editorObject->GetProperties()) {
    ownAttributes.CopyFrom(own);
    own->Release();
  }
}

void AShape::TakeFrame() {
  if (!editorObject) return;
  CPRectF b;
  editorObject->GetBounds(b);
  dgxio::RectD r{b.left, b.top, b.right, b.bottom};
  frame = r;
  if (!drawingItem) return;
  dgxio::Transform2D* t = drawingItem->GetTransform();
  // An item that had no transform gets one, so that the object's position has somewhere to be
  // stored.
  if (!t) t = drawingItem->CreateTransform();
  if (t) t->SetFrame(r, editorObject->GetRotation());
}

void AShape::CollectPlaceholder() {
  // A type below 1 means no placeholder, and then no info is created.
  if (!editorObject || editorObject->GetPlaceholderType() < 1) return;
  EnsurePlaceholder()->ExtractFrom(editorObject.get());
}

void AShape::SavePlaceholder(pml::C_CT_ApplicationNonVisualDrawingProps& nvPr) const {
  if (placeholder) nvPr.set_ph(placeholder->BuildElement());
}

// ---- shapes ----

Shape::Shape(PartRoot* r, AShapeContainer* cont, AShapeContext* c, dgxio::Shape* s)
    : AShape(r, cont, c, s), shape(s) {}

void Shape::Load(const pml::C_CT_Shape* element) {
  if (!element || !shape) return;
  const pml::C_CT_ShapeNonVisual* nv = element->get_nvSpPr();
  if (nv) shape->ReadId(nv->get_cNvPr());
  shape->LoadShapeProperties(element->get_spPr());
  shape->LoadStyle(element->get_style());
  if (nv) LoadPlaceholder(nv->get_nvPr());
  if (context) context->LinkPlaceholder(this);
  // Order matters: the shape properties supply the own rectangle, and LoadPlaceholder and
  // LinkPlaceholder must have run so that the inherited frame can be found.
  ResolveFrame();
  if (const mdml::C_CT_TextBody* body = element->get_txBody()) {
    textBody = new TextBody(root);
    textBody->Load(body);
  }
  // Line and connector presets read as the editor's connector types, which hold no text.
  if (shape->presetGeometry && shape->presetGeometry->HasShapeType() && !shape->presetGeometry->HasCustomGeometry())
    if (const mdml::C_CT_ShapeProperties* spPr = element->get_spPr())
      if (const mdml::C_CT_PresetGeometry2D* prst = spPr->get_prstGeom())
        if (const std::optional<int> ordinal = prst->get_prst(); ordinal && IsConnectorShapeType(shape->presetGeometry->GetShapeType()))
          connectorPreset = *ordinal;
}

// Picks the object by geometry: an explicit custom geometry wins, then a preset with an editor
// shape type is made directly, and a preset that has only a definition is drawn into a free form.
// Anything else becomes type 1. The result is empty for a null builder or shape, or when the
// builder makes nothing.
CPRef<CPSlideObject> MakeObjectByGeometry(AShapeBuilder* builder, dgxio::Shape* shape, const double bounds[4]) {
  CPRef<CPSlideObject> made;
  if (!builder || !shape) return made;
  const dgxio::RectD rect{bounds[0], bounds[1], bounds[2], bounds[3]};
  dgxio::PresetGeometry* preset = shape->presetGeometry;
  if (dgxio::CustomGeometry* custom = shape->GetCustomGeometry()) {
    builder->CreateFreeform(made);
    if (made) custom->Build(made->ClientDrawing(), rect);
  } else if (preset && preset->HasShapeType() && !preset->HasCustomGeometry()) {
    builder->CreateObject(made, preset->GetShapeType(), bounds);
  } else if (preset && preset->HasCustomGeometry()) {
    builder->CreateFreeform(made);
    if (made) preset->Build(made->ClientDrawing(), rect);
  } else {
    builder->CreateObject(made, 1, bounds);
  }
  return made;
}

// Both ends are included: 32 and 40 pass, 31 and 41 do not. The argument is the editor's shape
// type, not the preset ordinal that Load keeps in connectorPreset.
bool IsConnectorShapeType(std::int32_t type) { return type >= 32 && type <= 40; }

namespace {

/// A shape (p:sp) with a line or connector preset and a text: the editor's connectors hold no text,
/// so it becomes a free form drawn from the preset's definition, noted on the drawing so that it is
/// written back as the same preset with its guides. Null when the preset has no definition.
CPRef<CPSlideObject> MakeConnectorShapeWithText(AShapeBuilder* builder, dgxio::PresetGeometry& preset,
                                                std::int32_t ordinal, const double bounds[4]) {
  CPRef<CPSlideObject> made;
  if (dgxio::PresetNameOf(ordinal).empty()) return made;
  dgxio::CustomGeometry* custom = dgxio::C_presetShapeDefinitions::Get(preset.Scope(), ordinal);
  if (!custom) return made;
  // The shape's adjust values go in before Build, which draws the path from them.
  custom->ApplyAdjustValues(preset);
  builder->CreateFreeform(made);
  IDrawing* drawing = made ? made->ClientDrawing() : nullptr;
  if (!drawing) return made;
  custom->Build(drawing, dgxio::RectD{bounds[0], bounds[1], bounds[2], bounds[3]});
  IAttributeSet* raw = nullptr;
  if (SUCCEEDED(drawing->GetAttributes(&raw)) && raw) {
    const dgxio::AttrSet set(raw);  // takes the reference
    std::u16string guides;
    // One line per guide, name and formula separated by a space: a guide adj1 with formula "val
    // 50000" becomes "adj1 val 50000" and a line feed.
    for (const dgxio::AdjustGuide& g : preset.Guides()) guides += g.GetName() + u' ' + g.GetFormula() + u'\n';
    set->SetValue(drawing::prop::kKeptPreset, ordinal);
    set->SetString(drawing::prop::kKeptPresetGuides, guides);
  }
  return made;
}

}  // namespace

// Works in the order object, text, attributes: the text and the attribute set both need the editor
// object, and the collected set is applied in one go at the end.
void Shape::Read(AShapeBuilder* builder) {
  if (!builder || !shape) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  CPRef<CPSlideObject> made;
  // Only a body with actual text takes this route; a connector preset with an empty body stays a
  // connector. If no free form can be made, the ordinary choice by geometry follows.
  if (connectorPreset && textBody && !textBody->GetText().empty() && shape->presetGeometry)
    made = MakeConnectorShapeWithText(builder, *shape->presetGeometry, *connectorPreset, bounds);
  if (!made) made = MakeObjectByGeometry(builder, shape, bounds);
  if (!made) return;
  editorObject = made;
  TakeEditorObject(rotation);

  if (textBody) {
    editorObject->EnsureText();
    if (auto* text = dynamic_cast<CPText*>(editorObject->GetText())) {
      dgxio::StyleRef fontRef;
      if (shape->style) shape->style->GetFontRef(fontRef);
      CPDoc* doc = editorObject->GetDocument();
      // A temporary style that gathers the inherited text formatting, the master's text style
      // before the inherited shapes' list styles, and is passed to the body as its base. It is
      // released once the text is applied; without a document it stays null and the body is
      // applied without it.
      CPTextStyle* style = doc ? CPTextStyle::Create(doc, nullptr, -1, doc->FontTable()) : nullptr;
      if (style) {
        if (context) context->ApplyMasterTextStyle(this, style);
        if (inheritedShape) inheritedShape->ApplyTextStyle(style);
      }
      textBody->ApplyTo(text, context, &fontRef, &ownAttributes, style);
      if (style) style->ExternalRelease();
    }
  }

  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  if (placeholder && ownAttributes) ownAttributes.Set(kPropertyPlaceholder, 1);
  // Fills ownAttributes from the shape's properties before the set is built, because
  // ApplyAttributes copies them over the inherited values.
  if (ownAttributes) shape->ApplyTo(context, ownAttributes);
  if (context) context->ApplyPlaceholder(builder, this, set);
  else ApplyAttributes(set);
  if (placeholder) {
    // A placeholder needs a text even when the element had no body, or there would be nothing to
    // carry the placeholder type.
    editorObject->EnsureText();
    if (editorObject->HasPlaceholderType())
      if (IPTextBody* text = editorObject->GetText()) text->SetPlaceholderType(editorObject->GetPlaceholderType(), 0);
  }
  ApplyBuildSet(set);
  if (container) container->Add(this, builder);
}

void Shape::Write(CPSlideObject* object) {
  if (!shape || !Bind(object)) return;
  // Comes before the geometry: the text-art branch replaces the transform's rectangle, which a
  // later TakeFrame would overwrite with the object's bounds.
  TakeFrame();
  IDrawing* drawing = editorObject->ClientDrawing();
  ComRef<ICurve> curve;
  const bool isCurve = drawing && curve.Attach(drawing) == S_OK && curve;
  // A preset the import kept as its own definition is noted on the object: it goes back as read.
  const bool kept = ownAttributes && ownAttributes.Has(drawing::prop::kKeptPreset, true) &&
                    shape->GetPresetGeometry()->ExtractFrom(editorObject->GetClientValue(), ownAttributes.get()) ==
                        dgxio::PresetGeometry::kPresetFound;
  // The ExtractFrom call in the condition has already filled the preset geometry. When it does not
  // find the preset, kept is false and the object is written by its actual form below.
  if (kept) {
    // written as the preset
  } else if (editorObject->IsTextArt()) {
    // Text art is tested before the curve case, and its geometry's text rectangle, if there is
    // one, becomes the shape's frame.
    dgxio::CustomGeometry* custom = shape->GetOrCreateCustomGeometry();
    custom->ExportFrom(drawing);
    if (const std::optional<dgxio::RectD> text = custom->GetTextRect())
      if (dgxio::Transform2D* t = shape->GetTransform()) t->SetRect(*text);
  } else if (isCurve) {
    shape->GetOrCreateCustomGeometry()->ExportFrom(drawing);
  } else {
    // A preset is tried first; only when the object matches none is its outline exported as custom
    // geometry.
    dgxio::PresetGeometry* preset = shape->GetPresetGeometry();
    if (preset->ExtractFrom(editorObject->GetClientValue(), ownAttributes.get()) == dgxio::PresetGeometry::kNoPreset)
      shape->GetOrCreateCustomGeometry()->ExportFrom(drawing);
  }
  // Must precede the text step: a placeholder found here gets a text body even if the object has
  // no text.
  CollectPlaceholder();
  IPTextBody* body = editorObject->GetText();
  if (body || placeholder) {
    textBody = new TextBody(root);
    textBody->ExtractFrom(context, dynamic_cast<CPText*>(body), &ownAttributes);
    // Insets the object states itself: those it takes from its placeholder come from there again.
    textBody->insets = TextInsets();
    // Reads the object's own properties rather than ownAttributes, which TakeAttributes may have
    // filled from the drawing's combined state.
    if (IAttributeSet* own = editorObject->GetProperties()) {
      dgxio::AttrSet holder(own);  // takes the reference
      textBody->insets.ExtractFrom(&holder);
    }
  }
  // A shape that is not written in full gives up only its style and lock here; without a context
  // the full extraction is done.
  if (!context || context->IsWrittenInFull(this)) shape->ExtractFrom(context, ownAttributes);
  else shape->ExtractStyleAndLock(context, ownAttributes);
  if (context) context->FinishShapeExport(this);
  if (container) container->Add(this, nullptr);
}

// Expects Write to have filled the drawing item and textBody; a shape without a body gets no
// p:txBody.
std::unique_ptr<sbind::Element> Shape::SaveXml() {
  if (!shape) return nullptr;
  auto sp = GetIoScope()->Create<pml::C_CT_Shape>();
  SetPmlElementName(sp.get(), "sp");
  pml::C_CT_ShapeNonVisual& nv = sp->ensure_nvSpPr();
  nv.set_cNvPr(shape->WriteId());
  nv.set_cNvSpPr(shape->CreateShapeNonVisual());
  SavePlaceholder(nv.ensure_nvPr());
  sp->set_spPr(shape->SaveShapeProperties());
  // No shape style is written, except to keep the colour of a line that is off.
  if (auto style = shape->SaveKeptLineColor()) sp->set_style(std::move(style));
  if (textBody) sp->set_txBody(textBody->Save());
  return sp;
}

// Prints 0 for a shape without an id, as in "shape(0)".
std::wostream& Shape::Dump(std::wostream& out) {
  return out << L"shape(" << GetDrawingId().value_or(0) << L")\n";
}

}  // namespace msoxie
