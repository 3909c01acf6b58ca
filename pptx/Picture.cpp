#include "pptx/Shape.h"

#include "drawingml/Shape.h"
#include "geometry/PresetGeometry.h"
#include "objects/CPSlideObject.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;

Picture::Picture(PartRoot* r, AShapeContainer* cont, AShapeContext* c, dgxio::Shape* s)
    : AShape(r, cont, c, s), shape(s) {}

void Picture::Load(const pml::C_CT_Picture* element) {
  if (!element || !shape) return;
  const pml::C_CT_PictureNonVisual* nv = element->get_nvPicPr();
  if (nv) shape->ReadId(nv->get_cNvPr());
  shape->LoadShapeProperties(element->get_spPr());
  shape->LoadStyle(element->get_style());
  shape->LoadPictureFill(element->get_blipFill());
  if (nv) LoadPlaceholder(nv->get_nvPr());
  if (context) context->LinkPlaceholder(this);
  ResolveFrame();
}

void Picture::Read(AShapeBuilder* builder) {
  if (!builder || !shape) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  // A picture frame whatever the geometry of its p:spPr.
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 75, bounds);
  if (!made) return;
  editorObject = made;
  TakeEditorObject(rotation);

  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  if (ownAttributes) shape->ApplyTo(context, ownAttributes);
  if (context) context->ApplyPlaceholder(builder, this, set);
  else ApplyAttributes(set);
  if (placeholder && placeholder->type && context)
    if (const std::optional<std::int32_t> kind = context->MapPlaceholderKind(*placeholder->type)) {
      builder->SetPlaceholderKind(this, *kind);
      if (IPTextBody* text = editorObject->GetText()) text->SetPlaceholderType(*kind, 0);
    }
  ApplyBuildSet(set);
  if (container) container->Add(this, builder);
}

void Picture::Write(CPSlideObject* object) {
  if (!shape || !Bind(object)) return;
  TakeFrame();
  // Always the rectangle preset, whatever the object's shape type.
  shape->GetPresetGeometry()->ExtractFrom(1, ownAttributes.get());
  shape->ExtractFrom(context, ownAttributes);
  CollectPlaceholder();
  if (context) context->FinishShapeExport(this);
  if (container) container->Add(this, nullptr);
}

std::unique_ptr<sbind::Element> Picture::SaveXml() {
  if (!shape) return nullptr;
  auto pic = GetIoScope()->Create<pml::C_CT_Picture>();
  SetPmlElementName(pic.get(), "pic");
  pml::C_CT_PictureNonVisual& nv = pic->ensure_nvPicPr();
  nv.set_cNvPr(shape->WriteId());
  nv.set_cNvPicPr(shape->CreatePictureNonVisual());
  SavePlaceholder(nv.ensure_nvPr());
  // The schema requires p:blipFill: a picture whose image could not be written keeps an empty one.
  if (auto blip = shape->SavePictureFill()) pic->set_blipFill(std::move(blip));
  else pic->ensure_blipFill();
  pic->set_spPr(shape->SaveShapeProperties());
  return pic;
}

std::wostream& Picture::Dump(std::wostream& out) {
  return out << L"picture(" << GetDrawingId().value_or(0) << L")\n";
}

}  // namespace msoxie
