/*
 * Moves a shape between elements, the part items hung on the shape, and the drawing library's
 * attribute set. On import the Load methods make parts from DrawingML or VML elements and ApplyTo
 * writes them into the set; on export ExtractFrom makes parts from the set and the Save methods
 * build elements from them. A null part pointer generally means that the part is left out, so
 * loading or extracting has to come before applying or saving. Replaced parts stay with the
 * scope's collector until it goes.
 */
#include "drawingml/Shape.h"

#include <string>

#include "drawingml/Group.h"
#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Transform.h"
#include "drawingml/VmlItems.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/text/TextBody.h"
#include "geometry/PresetGeometry.h"
#include "geometry/vml/VmlParsers.h"
#include "geometry/vml/VmlShapetypes.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace dgxio {

namespace {

constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr std::string_view kWordNamespace = "urn:schemas-microsoft-com:office:word";

void SetPmlName(sbind::Element* e, std::string_view local) { SetElementQName(e, kPmlNamespace, "pml", local); }

AFactory* FactoryOf(AScope* scope) { return scope ? scope->GetFactory() : CFactory::Instance(); }

// The digits are ASCII, so the conversion is exact. VmlShapeId builds on it: id 1025 gives
// _x0000_s1025, and an unset id gives _x0000_s0.
std::u16string Decimal(long long n) { return base::Utf8ToUtf16(std::to_string(n)); }

// The VML shape id of a shape id.
std::u16string VmlShapeId(const std::optional<std::int32_t>& id) { return u"_x0000_s" + Decimal(id.value_or(0)); }

// The element's `style` attribute text; empty when absent.
std::u16string StyleText(const sbind::Element* e) {
  if (e)
    for (std::size_t i = 0; i < e->attribute_count(); ++i) {
      sbind::AttributeView attr = e->attribute(i);
      if (attr.slot >= 0 && attr.ns == sbind::ns::none && attr.local == "style")
        return e->attr_text(attr.slot).value_or(u"");
    }
  return {};
}

// Tests for presence alone, so an attribute with empty text counts. The element must not be null,
// unlike in StyleText.
bool HasAttribute(const sbind::Element* e, std::string_view local) {
  for (std::size_t i = 0; i < e->attribute_count(); ++i)
    if (e->attribute(i).slot >= 0 && e->attribute(i).ns == sbind::ns::none && e->attribute(i).local == local) return true;
  return false;
}

// Returns the element still unnamed; the caller names it. An empty style text leaves the attribute
// out instead of writing an empty one.
template <typename T>
std::unique_ptr<sbind::Element> NewVml(AScope* scope, const std::u16string& id, const std::u16string& style) {
  auto e = NewElement<T>(scope);
  e->set_id(id);
  if (!style.empty()) e->set_style(style);
  return e;
}

}  // namespace

// --- AShape ------------------------------------------------------------------------------------

Transform2D* AShape::CreateTransform() {
  // The part fields live on the BShape side of the object, which GetItem reaches. A second call
  // replaces the transform and leaves the old one to the collector.
  BShape& item = GetItem();
  item.transform = FactoryOf(item.GetScope())->CreateTransform2D(item.GetScope());
  return item.transform;
}

VmlStyle* AShape::CreateVmlStyle() {
  BShape& item = GetItem();
  item.vmlStyle = FactoryOf(item.GetScope())->CreateVmlStyle(item.GetScope());
  return item.vmlStyle;
}

VmlTextbox* AShape::CreateVmlTextbox() {
  BShape& item = GetItem();
  item.vmlTextbox = FactoryOf(item.GetScope())->CreateVmlTextbox(item.GetScope());
  return item.vmlTextbox;
}

std::unique_ptr<a::C_CT_NonVisualDrawingProps> WriteNonVisualId(AScope* scope, const std::optional<std::int32_t>& id) {
  auto e = NewElement<a::C_CT_NonVisualDrawingProps>(scope);
  SetPmlName(e.get(), "cNvPr");
  // The cast undoes the one in ReadId: 4294967295 is held as -1 and comes out as 4294967295 again.
  // An unset id writes no id attribute, while the name, which the schema requires, is written
  // empty.
  if (id) e->set_id(static_cast<std::uint32_t>(*id));
  e->set_name(u"");
  return e;
}

// --- Import ------------------------------------------------------------------------------------

void Shape::ReadId(const a::C_CT_NonVisualDrawingProps* cNvPr) {
  if (!cNvPr) return;  // required by the schema; a missing one leaves the id unset
  if (auto value = cNvPr->get_id()) id = static_cast<std::int32_t>(*value);
}

void Shape::LoadShapeProperties(const a::C_CT_ShapeProperties* spPr) {
  if (!spPr) return;
  AFactory* factory = FactoryOf(scope);
  if (const auto* xfrm = spPr->get_xfrm()) {
    transform = factory->CreateTransform2D(scope);
    transform->ReadShapeFrame(xfrm);
  }
  // The schema allows one geometry; should both be present, the preset is taken and the custom one
  // ignored.
  if (const auto* prst = spPr->get_prstGeom()) {
    presetGeometry = factory->CreatePresetGeometry(scope);
    presetGeometry->LoadXml(prst);
  } else if (const auto* cust = spPr->get_custGeom()) {
    customGeometry = factory->CreateCustomGeometry(scope);
    customGeometry->LoadXml(cust);
  }
  // Made even when spPr names no fill, so fill is not null after this call; effect and outline are
  // made just for elements that are there.
  fill = factory->CreateShapeFill(scope);
  fill->ReadFillChoice(spPr);
  if (const auto* list = spPr->get_effectLst()) {
    effect = factory->CreateShapeEffect(scope);
    effect->Load(list);
  }
  if (const auto* ln = spPr->get_ln()) {
    outline = factory->CreateShapeOutline(scope);
    outline->LoadLine(ln);
  }
}

void Shape::LoadStyle(const a::C_CT_ShapeStyle* e) {
  if (!e) return;
  style = FactoryOf(scope)->CreateShapeStyle(scope);
  style->Load(e);
}

void Shape::LoadTextBody(const a::C_CT_TextBody* txBody) {
  if (!txBody) return;
  textBody = FactoryOf(scope)->CreateTextBody(scope);
  textBody->LoadXml(txBody);
}

void Shape::LoadPictureFill(const a::C_CT_BlipFillProperties* blipFill) {
  if (!blipFill) return;
  pictureFill = FactoryOf(scope)->CreatePictureFill(scope);
  pictureFill->LoadXml(blipFill);
}

void Shape::LoadConnections(const a::C_CT_NonVisualConnectorProperties* e) {
  if (!e) return;
  if (const auto* st = e->get_stCxn()) CreateConnection(0)->Load(st);
  if (const auto* end = e->get_endCxn()) CreateConnection(1)->Load(end);
}

void Shape::ApplyTo(ThemeProvider* context, AttrSet& set) {
  // The style goes in first and the direct formatting after it, so that where both set the same
  // property the shape's own value remains, such as an outline colour over the style's line
  // colour. Custom geometry, transform and text are not applied here.
  if (style) style->ApplyTo(context, set);
  if (fill) fill->ApplyTo(context, set, {});
  if (outline) outline->ApplyTo(context, set, {});
  if (effect) effect->ApplyTo(context, set, {});
  if (pictureFill) pictureFill->ApplyTo(context, set, {});
  if (presetGeometry) presetGeometry->ApplyTo(set.get());
  if (vmlShadow) vmlShadow->ApplyTo(context, set, {});
}

// --- Export ------------------------------------------------------------------------------------

void Shape::ExtractStyleAndLock(ThemeProvider*, AttrSet& set) {
  // A fresh style takes the place of the old one, so calling this after ExtractFrom drops whatever
  // was kept in that style.
  style = FactoryOf(scope)->CreateShapeStyle(scope);
  std::uint8_t lock = 0;
  if (set.GetByte(drawing::prop::kLockAspectRatio, true, lock)) aspectLock = lock;
}

void Shape::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  AFactory* factory = FactoryOf(scope);
  style = factory->CreateShapeStyle(scope);
  fill = factory->CreateShapeFill(scope);
  fill->ExtractFrom(context, set);
  outline = factory->CreateShapeOutline(scope);
  outline->ExtractFrom(context, set);
  if (style) style->KeepColorOfUnlinedShape(context, set);
  effect = factory->CreateShapeEffect(scope);
  effect->ExtractFrom(context, set);
  // An inherited picture counts, but the shadow flag below must be present on the shape itself and
  // non-zero to give a VML shadow.
  if (set.Has(pid::kPib, true)) {
    pictureFill = factory->CreatePictureFill(scope);
    pictureFill->ExtractFrom(context, set);
  }
  std::int32_t shadow = 0;
  if (set.Get(pid::kShadow, false, shadow) && shadow != 0) {
    vmlShadow = factory->CreateVmlShadow(scope);
    if (vmlShadow) vmlShadow->ExtractFrom(context, set);
  }
  std::uint8_t lock = 0;
  if (set.GetByte(drawing::prop::kLockAspectRatio, true, lock)) aspectLock = lock;
}

std::unique_ptr<a::C_CT_ShapeProperties> Shape::SaveShapeProperties() {
  auto spPr = NewElement<a::C_CT_ShapeProperties>(scope);
  SetPmlName(spPr.get(), "spPr");
  // The children follow the order the schema fixes for spPr: transform, geometry, fill, line,
  // effects.
  if (transform) spPr->set_xfrm(transform->WriteShapeFrame());
  // Custom geometry wins here, the reverse of loading, so GetOrCreateCustomGeometry on a shape
  // with a preset changes what is written.
  if (customGeometry) spPr->set_custGeom(customGeometry->CreateElement());
  else if (presetGeometry) spPr->set_prstGeom(presetGeometry->CreateElement());
  if (fill)
    if (auto e = fill->SaveXml()) spPr->adopt_node(std::move(e));
  if (outline)
    if (auto e = outline->SaveLine()) spPr->adopt_node(std::move(e));
  if (effect)
    if (auto e = effect->SaveXml()) spPr->adopt_node(std::move(e));
  return spPr;
}

std::unique_ptr<a::C_CT_ShapeStyle> Shape::SaveStyle() {
  if (!style) return nullptr;
  auto e = style->SaveDefault();
  SetPmlName(e.get(), "style");
  return e;
}

std::unique_ptr<a::C_CT_ShapeStyle> Shape::SaveKeptLineColor() {
  if (!style) return nullptr;
  auto e = style->SaveKeptLineColor();
  if (e) SetPmlName(e.get(), "style");
  return e;
}

std::unique_ptr<a::C_CT_NonVisualDrawingProps> Shape::WriteId() { return WriteNonVisualId(scope, id); }

std::unique_ptr<a::C_CT_NonVisualDrawingShapeProps> Shape::CreateShapeNonVisual() {
  auto e = NewElement<a::C_CT_NonVisualDrawingShapeProps>(scope);
  SetPmlName(e.get(), "cNvSpPr");
  return e;
}

std::unique_ptr<a::C_CT_NonVisualPictureProperties> Shape::CreatePictureNonVisual() {
  auto e = NewElement<a::C_CT_NonVisualPictureProperties>(scope);
  SetPmlName(e.get(), "cNvPicPr");
  return e;
}

std::unique_ptr<a::C_CT_BlipFillProperties> Shape::SavePictureFill() {
  if (!pictureFill) return nullptr;
  std::unique_ptr<sbind::Element> e = pictureFill->SaveXml();
  // SaveXml returns the base type, so the type is checked before the static_cast below. An element
  // of another type is freed with e, and the caller gets null.
  if (!sbind::cast<a::C_CT_BlipFillProperties>(e.get())) return nullptr;
  SetPmlName(e.get(), "blipFill");
  return std::unique_ptr<a::C_CT_BlipFillProperties>(static_cast<a::C_CT_BlipFillProperties*>(e.release()));
}

std::unique_ptr<a::C_CT_NonVisualConnectorProperties> Shape::SaveConnections() {
  auto e = NewElement<a::C_CT_NonVisualConnectorProperties>(scope);
  SetPmlName(e.get(), "cNvCxnSpPr");
  if (startConnection) e->set_stCxn(startConnection->Save());
  if (endConnection) e->set_endCxn(endConnection->Save());
  return e;
}

// --- Parts -------------------------------------------------------------------------------------

PresetGeometry* Shape::GetPresetGeometry() {
  // Calling this can change what is saved: once a preset exists, SaveVml prefers it to
  // vmlGeometry, and SaveShapeProperties writes it when there is no custom geometry. Test the
  // field to ask whether there is one.
  if (!presetGeometry) presetGeometry = FactoryOf(scope)->CreatePresetGeometry(scope);
  return presetGeometry;
}

CustomGeometry* Shape::GetOrCreateCustomGeometry() {
  if (!customGeometry) customGeometry = FactoryOf(scope)->CreateCustomGeometry(scope);
  return customGeometry;
}

Connection* Shape::CreateConnection(int n) {
  // LoadConnections passes 0 for the start and 1 for the end; a new connection replaces the one
  // held for that end.
  Connection* made = FactoryOf(scope)->CreateConnection(scope);
  (n > 0 ? endConnection : startConnection) = made;
  return made;
}

// --- VML ---------------------------------------------------------------------------------------

void Shape::LoadVmlStyle(const sbind::Element* element) {
  if (!element) return;
  if (VmlStyle* made = CreateVmlStyle()) made->Parse(StyleText(element));
}

void Shape::LoadVmlFillAndStroke(const sbind::Element* element) {
  AFactory* factory = FactoryOf(scope);
  fill = factory->CreateShapeFill(scope);
  // The element's own attributes are read before its children, for fill and outline alike, so
  // where both set the same value the child's remains.
  fill->LoadVmlAttributes(element);
  fill->LoadVmlChildren(element);
  outline = factory->CreateShapeOutline(scope);
  outline->LoadVmlAttributes(element);
  outline->LoadVmlChildren(element);
}

void Shape::LoadVmlPicture(const sbind::Element* element) {
  // Gets the whole shape element and is made without looking for an image first, so a non-null
  // pictureFill does not prove that there is a picture.
  pictureFill = FactoryOf(scope)->CreatePictureFill(scope);
  pictureFill->LoadImageData(element);
}

void Shape::LoadVmlParts(const sbind::Element* element) {
  if (!element) return;
  LoadVmlStyle(element);
  for (std::size_t i = 0; i < element->node_count(); ++i) {
    const sbind::Element* child = element->node(i);
    // Makes a new box for each textbox child, so with several the last one stays. Geometry and
    // shadow are not read on this path; LoadVml reads those.
    if (HasLocalName(child, "textbox"))
      if (VmlTextbox* box = CreateVmlTextbox()) box->Load(child);
  }
  LoadVmlPicture(element);
  LoadVmlFillAndStroke(element);
}

void Shape::LoadVml(const sbind::Element* element) {
  if (!element) return;
  AFactory* factory = FactoryOf(scope);
  // Geometry is read here from a shape element alone. With both path and type present both
  // geometries are kept, and SaveVml later prefers the preset.
  if (sbind::cast<v::C_CT_Shape>(element)) {
    if (HasAttribute(element, "path")) {
      vmlGeometry = factory->CreateVmlCustomGeometry(scope);
      if (vmlGeometry) vmlGeometry->LoadVml(element);
    }
    if (HasAttribute(element, "type")) GetPresetGeometry()->LoadVml(element);
  }
  if (VmlStyle* made = CreateVmlStyle()) made->ReadShapeAttributes(element);
  if (VmlTextbox* box = CreateVmlTextbox()) box->ReadShapeElement(element);
  LoadVmlPicture(element);
  LoadVmlFillAndStroke(element);
  vmlShadow = factory->CreateVmlShadow(scope);
  if (vmlShadow) vmlShadow->LoadVml(element);
}

void Shape::WriteVmlCommon(sbind::Element& element, bool all) {
  if (pictureFill)
    if (auto e = pictureFill->SaveImageData()) element.adopt_node(std::move(e));
  if (fill)
    if (auto e = fill->SaveVml()) element.adopt_node(std::move(e));
  if (outline)
    if (auto e = outline->SaveVml()) element.adopt_node(std::move(e));
  // SaveVmlForDrawing stops here, with picture, fill and stroke; SaveVml goes on to the text box,
  // the shadow and the wrap.
  if (!all) return;
  if (vmlTextbox)
    if (const sbind::Element* box = vmlTextbox->GetElement()) {
      // adopt_node takes ownership while the item keeps its own element, so a copy is handed over.
      // The same holds for the wrap below.
      auto e = box->Clone();
      SetElementQName(e.get(), kVmlNamespace, "vml", "textbox");
      element.adopt_node(std::move(e));
    }
  if (vmlShadow)
    if (auto e = vmlShadow->SaveVml()) element.adopt_node(std::move(e));
  if (vmlStyle)
    if (const sbind::Element* wrap = vmlStyle->GetWrap()) {
      auto e = wrap->Clone();
      SetElementQName(e.get(), kWordNamespace, "w10", "wrap");
      element.adopt_node(std::move(e));
    }
}

std::unique_ptr<sbind::Element> Shape::SaveVml() {
  const std::u16string vid = VmlShapeId(id);
  const std::u16string styleText = vmlStyle ? vmlStyle->GetText() : std::u16string();
  std::unique_ptr<sbind::Element> e;
  std::string_view local;
  if (presetGeometry) {
    // Types 1, 2, 3, 19 and 20 have a VML element of their own. Another one, say 5, becomes a
    // shape element whose type attribute refers to a shapetype, with adj written when the list is
    // not empty.
    switch (presetGeometry->GetShapeType()) {
      case 1: e = NewVml<v::C_CT_Rect>(scope, vid, styleText), local = "rect"; break;
      case 2: e = NewVml<v::C_CT_RoundRect>(scope, vid, styleText), local = "roundrect"; break;
      case 3: e = NewVml<v::C_CT_Oval>(scope, vid, styleText), local = "oval"; break;
      case 19: e = NewVml<v::C_CT_Arc>(scope, vid, styleText), local = "arc"; break;
      case 20: e = NewVml<v::C_CT_Line>(scope, vid, styleText), local = "line"; break;
      default: {
        auto shape = NewVml<v::C_CT_Shape>(scope, vid, styleText);
        auto* vs = static_cast<v::C_CT_Shape*>(shape.get());
        vs->set_type(*MakeShapetypeRef(*presetGeometry));
        if (std::u16string adj = WriteVmlAdjList(*presetGeometry); !adj.empty()) vs->set_adj(adj);
        e = std::move(shape), local = "shape";
      }
    }
  } else if (vmlGeometry) {
    e = NewVml<v::C_CT_Shape>(scope, vid, styleText), local = "shape";
    vmlGeometry->SaveVml(e.get());
  } else {
    // With neither geometry nothing is written, not even the fill or the text box, so the caller
    // must expect null.
    return nullptr;
  }
  WriteVmlCommon(*e, true);
  SetElementQName(e.get(), kVmlNamespace, "vml", local);
  return e;
}

std::unique_ptr<sbind::Element> Shape::SaveVmlForDrawing() {
  auto e = NewVml<v::C_CT_Shape>(scope, VmlShapeId(id), vmlStyle ? vmlStyle->GetText() : std::u16string());
  auto* shape = static_cast<v::C_CT_Shape*>(e.get());
  // Makes a preset if there is none, so there is a result where SaveVml would give null. The
  // preset stays on the shape, and a later SaveVml takes its preset branch even when vmlGeometry
  // is set.
  PresetGeometry* preset = GetPresetGeometry();
  shape->set_type(*MakeShapetypeRef(*preset));
  if (std::u16string adj = WriteVmlAdjList(*preset); !adj.empty()) shape->set_adj(adj);
  WriteVmlCommon(*e, false);
  SetElementQName(e.get(), kVmlNamespace, "vml", "shape");
  return e;
}

}  // namespace dgxio
