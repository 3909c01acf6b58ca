// Embedded and linked objects of graphic frames (p:oleObj). Import makes a picture frame holding the
// object's inert payload (the embedded part's bytes, or the link's whole target URI), its preview from
// the page's VML companion or the p:pic that some writers put inside p:oleObj; export writes the kept
// bytes back into a part of the same kind, the frame with p:oleObj, and the VML companion with the
// preview. Nothing embedded is run or looked up, and no link is followed.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <cctype>
#include <map>

#include <pugixml.hpp>

#include "document/CPDoc.h"
#include "drawingml/Group.h"
#include "drawingml/Transform.h"
#include "drawingml/VmlDrawing.h"
#include "drawingml/fill/Images.h"
#include "objects/CPOleObject.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/base/Utf.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Exception.h"
#include "pptx/Graphic.h"
#include "pptx/ole/OleObject.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

constexpr const char16_t* kOleObjectType = u"application/vnd.openxmlformats-officedocument.oleObject";
constexpr const char16_t* kOleObjectRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
constexpr const char16_t* kOleUri = u"http://schemas.openxmlformats.org/presentationml/2006/ole";
constexpr std::int32_t kPib = 260;
constexpr double kDegreesToRadians = 0.017453292519943278;

std::u16string Decimal(std::uint64_t n) { return base::Utf8ToUtf16(std::to_string(n)); }

/// True when the text starts with a URI scheme ("file:", "http:" ...).
bool HasScheme(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] < 0x80 &&
         (std::isalnum(static_cast<int>(text[i])) || text[i] == u'+' || text[i] == u'-' || text[i] == u'.'))
    ++i;
  // One letter before the colon is a drive ("C:\..."), not a scheme.
  return i > 1 && i < text.size() && text[i] == u':' && std::isalpha(static_cast<int>(text[0]));
}

/// The part's local name of a qualified XML name.
std::string_view LocalName(const char* name) {
  std::string_view n(name);
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* AttributeByLocalName(const pugi::xml_node& node, std::string_view local) {
  for (const pugi::xml_attribute& a : node.attributes())
    if (LocalName(a.name()) == local) return a.value();
  return nullptr;
}

pugi::xml_node DescendantByLocalName(const pugi::xml_node& from, std::string_view local) {
  for (pugi::xml_node n = from.first_child(); n;) {
    if (n.type() == pugi::node_element && LocalName(n.name()) == local) return n;
    // Depth first, without recursion.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != from && !n.next_sibling()) n = n.parent();
    if (!n || n == from) break;
    n = n.next_sibling();
  }
  return {};
}

/// The pictures that markup compatibility's fallback branches give embedded objects on a page:
/// the r:embed of the p:pic inside each fallback p:oleObj, by that object's r:id. The typed reading
/// of the page keeps only the branch it understands, which may carry no picture; this reads the
/// page's markup once more, only when an object has no picture otherwise.
class FallbackPreviews {
public:
  /// The picture's relationship id for an object's r:id; empty when there is none.
  std::u16string Find(const opc::Part* page, const std::u16string& objectRelId) {
    if (!page || objectRelId.empty()) return {};
    vlo::smart_pointer<opc::Stream> content = page->content();
    if (!content) return {};
    const std::span<const std::byte> data = content->data();
    if (page != page_ || data.data() != data_ || data.size() != size_) Build(page, data);
    auto it = embeds_.find(objectRelId);
    return it == embeds_.end() ? std::u16string() : it->second;
  }

private:
  void Build(const opc::Part* page, std::span<const std::byte> data) {
    page_ = page;
    data_ = data.data();
    size_ = data.size();
    embeds_.clear();
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size(), pugi::parse_default & ~pugi::parse_escapes)) return;
    // Every mc:Fallback of the page, found without recursion.
    for (pugi::xml_node n = doc.first_child(); n;) {
      if (n.type() == pugi::node_element && LocalName(n.name()) == "Fallback" &&
          LocalName(n.parent().name()) == "AlternateContent") {
        const pugi::xml_node ole = DescendantByLocalName(n, "oleObj");
        const char* id = ole ? AttributeByLocalName(ole, "id") : nullptr;
        const pugi::xml_node pic = ole ? DescendantByLocalName(ole, "pic") : pugi::xml_node();
        const pugi::xml_node blip = pic ? DescendantByLocalName(pic, "blip") : pugi::xml_node();
        const char* embed = blip ? AttributeByLocalName(blip, "embed") : nullptr;
        if (id && embed && *id && *embed) embeds_.emplace(base::Utf8ToUtf16(id), base::Utf8ToUtf16(embed));
      } else if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (!n) break;
      n = n.next_sibling();
    }
  }

  const opc::Part* page_ = nullptr;
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::map<std::u16string, std::u16string> embeds_;
};

thread_local FallbackPreviews gFallbackPreviews;

}  // namespace

std::u16string LinkTargetUri(std::u16string_view path) {
  if (path.empty() || HasScheme(path)) return std::u16string(path);
  std::u16string slashed(path);
  for (char16_t& c : slashed)
    if (c == u'\\') c = u'/';
  const std::string utf8 = base::Utf16ToUtf8(slashed);
  std::string out = "file://";
  if (utf8.empty() || utf8[0] != '/') out += '/';
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return base::Utf8ToUtf16(out);
}

// ---- import ---------------------------------------------------------------------------------------

void OleObject::LoadContent(const sbind::Element* child) {
  const auto* ole = sbind::cast<pml::C_CT_OleObject>(child);
  if (!ole) return;
  embedded = ole->has_embed();
  linked = ole->has_link();
  opc::Part* page = root ? root->GetPart() : nullptr;
  if (auto id = ole->get_id()) {
    relId = *id;
    opc::Relationship* r = page ? page->relationships().by_id(relId) : nullptr;
    if (r && embedded) embeddedPart = r->target_part();
    // The whole target is kept as data; it is never resolved against any folder.
    if (r && linked) linkPath = r->target().str();
  }
  if (auto p = ole->get_progId()) progId = *p;
  if (auto s = ole->get_spid()) spid = *s;
  if (auto n = ole->get_name()) name = *n;
  // The preview that markup compatibility's fallback branch carries inside the object.
  if (const pml::C_CT_Picture* pic = ole->get_pic())
    if (const mdml::C_CT_BlipFillProperties* fill = pic->get_blipFill())
      if (const mdml::C_CT_Blip* blip = fill->get_blip())
        if (auto embed = blip->get_embed())
          if (opc::Relationship* r = page ? page->relationships().by_id(*embed) : nullptr)
            previewPart = r->target_part();
}

CPCntrItem* OleObject::CreateEmbeddedItem() {
  if (!embeddedPart) return nullptr;
  vlo::smart_pointer<opc::Stream> content = embeddedPart->content();
  std::vector<std::byte> bytes;
  if (content) {
    const std::span<const std::byte> data = content->data();
    bytes.assign(data.begin(), data.end());
  }
  auto item = std::make_unique<CPCntrItem>(editorObject ? editorObject->GetDocument() : nullptr);
  if (!item->LoadFromStorage(progId, std::move(bytes))) return nullptr;
  ole::EmbeddedObject& o = item->GetObject()->Object();
  o.contentType = embeddedPart->content_type().str();
  o.extension = embeddedPart->uri().fname().ext();
  if (opc::Part* source = root ? root->GetPart() : nullptr)
    if (opc::Relationship* r = source->relationships().by_id(relId)) o.relationshipType = r->type().str();
  o.userType = name;
  return item.release();
}

CPCntrItem* OleObject::CreateLinkedItem(const std::u16string& target) {
  auto item = std::make_unique<CPCntrItem>(editorObject ? editorObject->GetDocument() : nullptr);
  if (!item->CreateLinkFromFile(target, progId)) return nullptr;
  item->GetObject()->Object().userType = name;
  return item.release();
}

void OleObject::Read(AShapeBuilder* builder) {
  if (!builder) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 75, bounds);
  if (!made) return;
  editorObject = made;
  TakeEditorObject(0.0f);

  CPCntrItem* item = embedded ? CreateEmbeddedItem() : linked ? CreateLinkedItem(linkPath) : nullptr;
  if (item) {
    builder->CreateOleContent(this, item);
    // The page's factory did not take it: the object stays a picture frame.
    if (editorObject->GetOleItem() != item) {
      delete item;
      item = nullptr;
    }
  }

  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  if (context) context->ApplyPlaceholder(builder, graphic ? static_cast<AShape*>(graphic) : this, set);
  set.Set(443, 0);
  set.Set(508, 0);
  if (rotation != 0.0f) editorObject->SetClientRotation(rotation);
  // The preview of the fallback picture, then the companion's properties (its picture wins).
  dgxio::DrawingPart* drawingPart = context && !spid.empty() ? context->GetDrawingPart() : nullptr;
  dgxio::DrawingBuddy* buddy = drawingPart ? drawingPart->FindDrawingBuddy(spid) : nullptr;
  if (!previewPart) {
    // No picture in the branch the reading kept: the fallback branch's, under the companion's.
    opc::Part* page = root ? root->GetPart() : nullptr;
    const std::u16string embed = gFallbackPreviews.Find(page, relId);
    if (opc::Relationship* r = page && !embed.empty() ? page->relationships().by_id(embed) : nullptr)
      previewPart = r->target_part();
  }
  if (previewPart) {
    dgxio::AImages* images = root && root->GetScope() ? root->GetScope()->GetImages() : nullptr;
    std::optional<std::int32_t> id;
    if (images) images->ImportPicture(id, previewPart->uri().fname().full(), previewPart->content());
    if (id) set.Set(kPib, *id);
  }
  if (buddy) buddy->ApplyTo(context, set);
  ApplyBuildSet(set);

  // The item keeps the preview, so that a later picture update shows the same picture.
  if (item) {
    std::int32_t picture = 0;
    IAttributeSet* own = editorObject->GetProperties();
    if (own && own->Lookup(kPib, 0, &picture) == S_OK) {
      item->SetPictureId(picture);
      CPDoc* doc = editorObject->GetDocument();
      if (ComRef<IImageSource> store{doc ? doc->GetImageSource() : nullptr}) {
        std::int32_t format = 0, count = 0;
        std::vector<std::byte> bytes;
        if (SUCCEEDED(store->GetPictureData(picture, 1, &format, &count, &bytes))) item->SetPreview(std::move(bytes));
      }
    }
    if (own) own->Release();
  }
  if (container) container->Add(this, builder);
}

// ---- export ---------------------------------------------------------------------------------------

void OleObject::Write(CPSlideObject* object) {
  if (!Bind(object)) return;
  TakeFrame();
  const dgxio::RectD f = frame.value_or(dgxio::RectD{});
  imgW = static_cast<std::int32_t>((f.x2 - f.x1) * 12700);
  imgH = static_cast<std::int32_t>((f.y2 - f.y1) * 12700);
  CollectPlaceholder();
  if (context) context->FinishShapeExport(this);
  oleItem = object->GetOleItem();
  ole::ContainerItem* item = oleItem ? oleItem->GetObject() : nullptr;
  if (item && item->GetType() == ole::ItemType::Link) {
    linkPath = item->GetSourceDisplayName();
    linked = true;
  } else if (item) {
    embedded = true;
  }
  MakeNames();
  TakeProgId();
  CreateTarget();
  if (embedded) SaveEmbedding(oleItem, embeddedPart);
  // The VML companion: the object's properties, a picture frame's geometry and the frame.
  if (dgxio::DrawingPart* part = context ? context->GetDrawingPart() : nullptr)
    if (dgxio::DrawingBuddy* buddy = vmlShapeNumber ? part->AddDrawingBuddy(*vmlShapeNumber) : nullptr) {
      buddy->ExtractFrom(context, ownAttributes);
      buddy->SetTransform(f, static_cast<float>(object->GetRotation() * kDegreesToRadians));
    }
  if (container) container->Add(this, nullptr);
}

void OleObject::MakeNames() {
  const std::int32_t id = editorId.value_or(0);
  vmlShapeNumber = (id & 0xFFFF) + 1024;
  spid = dgxio::VmlShapeId(*vmlShapeNumber);
  const std::optional<std::int32_t> drawingId = GetDrawingId();
  defaultName = u"object" + base::Utf8ToUtf16(std::to_string(drawingId.value_or(0)));
  ole::ContainerItem* item = oleItem ? oleItem->GetObject() : nullptr;
  name = item ? item->GetUserType() : std::u16string();
  if (name.empty()) name = defaultName;
}

void OleObject::TakeProgId() {
  ole::ContainerItem* item = oleItem ? oleItem->GetObject() : nullptr;
  progId = item ? item->GetProgId() : std::u16string();
}

void OleObject::CreateTarget() {
  opc::Part* page = root ? root->GetPart() : nullptr;
  ole::ContainerItem* item = oleItem ? oleItem->GetObject() : nullptr;
  if (!page || !item) return;
  if (linked) {
    const std::u16string target = LinkTargetUri(linkPath);
    if (target.empty()) return;
    if (opc::Relationship* r = page->relationships().add_external(opc::URI(target), opc::URI(kOleObjectRelationship)))
      relId = r->id();
    return;
  }
  if (!embedded) return;
  vlo::smart_pointer<opc::Package> package;
  root->GetPackage(package);
  if (!package) return;
  const ole::EmbeddedObject& o = item->Object();
  // A payload that came as another kind of part (an embedded package) goes back as that kind.
  const bool keptKind = !o.contentType.empty() && o.contentType != kOleObjectType;
  const std::u16string type = keptKind ? o.contentType : kOleObjectType;
  const std::u16string extension = keptKind && !o.extension.empty() ? o.extension : u"bin";
  const std::u16string relationship =
      keptKind && !o.relationshipType.empty() ? o.relationshipType : std::u16string(kOleObjectRelationship);
  // The editor's id names the part; a name another page's object took moves on to the next free one.
  const std::uint64_t first = static_cast<std::uint32_t>(editorId.value_or(0));
  for (std::uint64_t n = first; n <= first + 100000; ++n) {
    const opc::URI uri(u"/ppt/embeddings/oleObject" + Decimal(n) + u"." + extension);
    if (package->part(uri)) continue;
    embeddedPart = package->create_part(uri, opc::URI(type));
    break;
  }
  if (!embeddedPart) throw exception("the part of an embedded object could not be made");
  if (opc::Relationship* r = page->relationships().add(embeddedPart, opc::URI(relationship))) relId = r->id();
}

HRESULT OleObject::SaveEmbedding(CPCntrItem* item, opc::Part* part) {
  if (!part) return E_FAIL;
  if (!item || item->IsEmpty()) throw exception("an embedded object has no data to be saved");
  // The kept bytes, unchanged: nothing is asked of a server.
  const std::vector<std::byte> bytes = item->SaveToStorage();
  vlo::smart_pointer<opc::Stream> content = part->content();
  if (!content) throw exception("the part of an embedded object could not be written");
  content->seek(0);
  content->write(bytes.data(), bytes.size());
  content->set_size(bytes.size());
  return S_OK;
}

std::unique_ptr<sbind::Element> OleObject::SaveXml() {
  // An object without a relationship (nothing could be written for it) is left out.
  if (relId.empty()) return nullptr;
  auto ole = GetIoScope()->Create<pml::C_CT_OleObject>();
  SetPmlElementName(ole.get(), "oleObj");
  // Empty optional attributes are left out.
  if (!spid.empty()) ole->set_spid(spid);
  if (!name.empty()) ole->set_name(name);
  ole->set_id(relId);
  if (imgW > 0) ole->set_imgW(imgW);
  if (imgH > 0) ole->set_imgH(imgH);
  if (!progId.empty()) ole->set_progId(progId);
  if (embedded) ole->ensure_embed();
  else if (linked) ole->ensure_link();
  if (drawingGraphic) drawingGraphic->SetGraphicData(kOleUri, std::move(ole));
  return BuildFrameElement();
}

}  // namespace msoxie
