/*
 * Carries a picture between its p:pic element and an editor object. On import Load fills the
 * drawing shape from the element and notes the blip's relationship ids, and Read then makes the
 * editor object and applies the attributes to it. On export Write takes the attributes back from
 * the object and SaveXml builds the element from them. An image that did not become a picture fill
 * travels as string properties of the object, either a link target or the bytes with name and
 * content type, from which the export writes it again.
 */
#include "pptx/Shape.h"

#include <algorithm>
#include <cctype>

#include "drawingml/Shape.h"
#include "drawingml/fill/Images.h"
#include "platform/opc/Package.h"
#include "pptx/KeptPicture.h"
#include "geometry/PresetGeometry.h"
#include "objects/CPSlideObject.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

std::u16string GetString(IAttributeSet* set, std::int32_t id) {
  std::u16string text;
  if (!set || set->GetString(id, 1, &text) != S_OK) text.clear();
  return text;
}

/// A file-name extension of 1 to 8 letters or digits, lower-cased; "bin" otherwise.
std::u16string ExtensionOf(const std::u16string& name) {
  const std::size_t dot = name.rfind(u'.');
  std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  const bool plain = !ext.empty() && ext.size() <= 8 && std::all_of(ext.begin(), ext.end(), [](char16_t c) {
    // The range test comes first because the cast to unsigned char keeps just the low byte: U+0141
    // would become 0x41 and pass as the letter A.
    return c < 128 && std::isalnum(static_cast<unsigned char>(c));
  });
  if (!plain) return u"bin";
  for (char16_t& c : ext) c = static_cast<char16_t>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

/// A content type of the form type/subtype in the token characters; "application/octet-stream"
/// otherwise.
std::u16string ContentTypeOf(const std::u16string& type) {
  // Both sides of the slash need at least one character: "image/png" passes, while "image/" and
  // "png" become the octet-stream type.
  const std::size_t slash = type.find(u'/');
  const bool ok = slash != std::u16string::npos && slash > 0 && slash + 1 < type.size() && type.size() <= 128 &&
                  std::all_of(type.begin(), type.end(), [](char16_t c) {
                    return c < 128 && (std::isalnum(static_cast<unsigned char>(c)) || c == u'/' || c == u'+' ||
                                       c == u'-' || c == u'.');
                  });
  return ok ? type : u"application/octet-stream";
}

}  // namespace

bool HasKeptPicture(CPSlideObject* object) {
  IAttributeSet* set = object ? object->GetProperties() : nullptr;
  if (!set) return false;
  dgxio::AttrSet holder(set);  // takes the reference
  return !GetString(set, kPropertyKeptPictureLink).empty() || !GetString(set, kPropertyKeptPictureBytes).empty();
}

Picture::Picture(PartRoot* r, AShapeContainer* cont, AShapeContext* c, dgxio::Shape* s)
    : AShape(r, cont, c, s), shape(s) {}

void Picture::Load(const pml::C_CT_Picture* element) {
  if (!element || !shape) return;
  const pml::C_CT_PictureNonVisual* nv = element->get_nvPicPr();
  if (nv) shape->ReadId(nv->get_cNvPr());
  shape->LoadShapeProperties(element->get_spPr());
  shape->LoadStyle(element->get_style());
  shape->LoadPictureFill(element->get_blipFill());
  if (const mdml::C_CT_BlipFillProperties* fill = element->get_blipFill())
    if (const mdml::C_CT_Blip* blip = fill->get_blip()) {
      // These ids have a meaning only within the part that holds the picture. They are stored here
      // and resolved by KeepUnreadPicture, once it is known whether the image became a fill.
      blipLink = blip->get_link().value_or(u"");
      blipEmbed = blip->get_embed().value_or(u"");
    }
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
  // Must follow ApplyTo: it looks in ownAttributes for a picture and keeps the source when there
  // is none. It must also precede the test for kept values below.
  KeepUnreadPicture();
  if (context) context->ApplyPlaceholder(builder, this, set);
  else ApplyAttributes(set);
  // A picture frame's fill is its picture: one that is only kept (linked, or bytes the store
  // refused) shows no fill of a style in its place.
  if (ownAttributes && (!GetString(ownAttributes.get(), kPropertyKeptPictureLink).empty() ||
                        !GetString(ownAttributes.get(), kPropertyKeptPictureBytes).empty()))
    set.Set(dgxio::pid::kFilled, 0);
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
  // Kept values are taken up just when the object has no picture of its own. With one, the three
  // strings are left alone, so that an old link or image does not stand in for the current
  // picture.
  if (!ownAttributes.Has(dgxio::pid::kPib, true)) {
    keptLink = GetString(ownAttributes.get(), kPropertyKeptPictureLink);
    keptBytes = GetString(ownAttributes.get(), kPropertyKeptPictureBytes);
    keptName = GetString(ownAttributes.get(), kPropertyKeptPictureName);
  }
  CollectPlaceholder();
  if (context) context->FinishShapeExport(this);
  if (container) container->Add(this, nullptr);
}

// The blip fill has three sources, tried in order: the shape's own picture fill, the kept picture,
// an empty element. The static cast on the kept picture holds because SaveKeptPicture returns
// either null or a C_CT_BlipFillProperties.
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
  else if (auto kept = SaveKeptPicture())
    pic->set_blipFill(std::unique_ptr<mdml::C_CT_BlipFillProperties>(static_cast<mdml::C_CT_BlipFillProperties*>(kept.release())));
  else pic->ensure_blipFill();
  pic->set_spPr(shape->SaveShapeProperties());
  return pic;
}

void Picture::KeepUnreadPicture() {
  if (!ownAttributes || ownAttributes.Has(dgxio::pid::kPib, false)) return;
  opc::Part* part = root ? root->GetPart() : nullptr;
  if (!part) return;
  // A link id takes precedence: the embedded image is not looked at once there is one, and the
  // link is kept when its relationship is external and has a target.
  if (!blipLink.empty()) {
    const opc::Relationship* rel = part->relationships().by_id(blipLink);
    if (rel && rel->target_mode() == opc::TargetMode::external && !rel->target().empty())
      ownAttributes->SetString(kPropertyKeptPictureLink, rel->target().str());
    return;
  }
  if (blipEmbed.empty()) return;
  const opc::Relationship* rel = part->relationships().by_id(blipEmbed);
  opc::Part* target = rel ? rel->target_part() : nullptr;
  if (!target || !target->content()) return;
  const std::span<const std::byte> bytes = target->content()->data();
  if (bytes.empty() || bytes.size() > kMaxKeptPictureBytes) return;
  // One UTF-16 unit per byte: 0x89 becomes U+0089, so the string is as long as the image and may
  // hold zero units. SaveKeptPicture takes the low byte of each unit to get the image back.
  std::u16string units(bytes.size(), u'\0');
  std::transform(bytes.begin(), bytes.end(), units.begin(), [](std::byte b) { return static_cast<char16_t>(b); });
  ownAttributes->SetString(kPropertyKeptPictureBytes, units);
  // Name and type share one property with a line break between them, as in image1.png, break,
  // image/png. SaveKeptPicture cuts at the first break.
  ownAttributes->SetString(kPropertyKeptPictureName, target->uri().last() + u"\n" + target->content_type().str());
}

std::unique_ptr<sbind::Element> Picture::SaveKeptPicture() {
  opc::Part* part = root ? root->GetPart() : nullptr;
  if (!part || (keptLink.empty() && keptBytes.empty())) return nullptr;
  const opc::Relationship* rel = nullptr;
  if (!keptLink.empty()) {
    rel = part->relationships().add_external(opc::URI(keptLink), opc::URI(dgxio::kImageRelationship));
  } else if (opc::Package* package = part->package()) {
    // Without a break the whole string is the name and the type is empty, which ContentTypeOf
    // turns into the octet-stream type.
    const std::size_t cut = keptName.find(u'\n');
    const std::u16string name = keptName.substr(0, cut);
    const std::u16string type = cut == std::u16string::npos ? std::u16string() : keptName.substr(cut + 1);
    const std::u16string ext = ExtensionOf(name);
    opc::Part* made = nullptr;
    // Takes the first free name: with kept1.png in the package the image becomes kept2.png. A
    // taken name moves on to the next number, a refused creation ends the search.
    for (int k = 1; k < 100000 && !made; ++k) {
      std::u16string candidate = u"/ppt/media/kept";
      for (char c : std::to_string(k)) candidate.push_back(static_cast<char16_t>(c));
      candidate += u"." + ext;
      if (package->part(candidate)) continue;
      made = package->create_part(candidate, ContentTypeOf(type));
      if (!made) break;
    }
    if (!made) return nullptr;
    std::vector<std::byte> bytes(keptBytes.size());
    std::transform(keptBytes.begin(), keptBytes.end(), bytes.begin(),
                   [](char16_t c) { return static_cast<std::byte>(c & 0xFF); });
    made->content()->write(bytes.data(), bytes.size());
    rel = part->relationships().add(made, opc::URI(dgxio::kImageRelationship));
  }
  if (!rel) return nullptr;
  auto fill = GetIoScope()->Create<mdml::C_CT_BlipFillProperties>();
  SetPmlElementName(fill.get(), "blipFill");
  mdml::C_CT_Blip& blip = fill->ensure_blip();
  // The same test as the one that chose the relationship, so that an external target goes into
  // link and a part of the package into embed.
  if (!keptLink.empty()) blip.set_link(rel->id());
  else blip.set_embed(rel->id());
  fill->ensure_stretch().ensure_fillRect();
  return fill;
}

std::wostream& Picture::Dump(std::wostream& out) {
  return out << L"picture(" << GetDrawingId().value_or(0) << L")\n";
}

}  // namespace msoxie
