/*
 * Moves shapes between the element tree of a VML part and the editor's shapes. On reading, the
 * part's stream becomes a tree whose shapes are listed, and those with an id become editor shapes,
 * each paired with a buddy that can be found by that id. On writing, the buddies' shapes are
 * turned back into elements, gathered under a new root and cloned into the document that replaces
 * the part's content. The lists hold plain pointers, so the root that owns the elements has to
 * outlive them and the buddies that point into its tree.
 */
#include "drawingml/VmlDrawing.h"

#include <set>

#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/TokenMap.h"
#include "drawingml/Transform.h"
#include "drawingml/VmlItems.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "geometry/vml/VmlShapetypes.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/generated/msox_vml.h"
#include "platform/xml/generated/msox_vmlo.h"
#include "vmlshapes/VmlShapetypeBuilder.h"

namespace v = msox::vml;
namespace o = msox::office;

namespace dgxio {

namespace {

constexpr std::string_view kOfficeNamespace = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kExcelNamespace = "urn:schemas-microsoft-com:office:excel";

std::u16string Decimal(std::int64_t n) {
  // The decimal text is plain ASCII, so widening it character by character gives correct UTF-16.
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

/// The text of an attribute of any namespace by its local name (o:spid is a foreign attribute to
/// some readers, a typed one to others).
std::optional<std::u16string> AttributeText(const sbind::Element& e, std::string_view ns, std::string_view local) {
  for (std::size_t i = 0; i < e.attribute_count(); ++i) {
    // Matches the namespace URI rather than the prefix, so the document may bind any prefix to it.
    const sbind::AttributeView a = e.attribute(i);
    if (a.local == local && a.ns_uri == ns) return base::Utf8ToUtf16(a.value);
  }
  return std::nullopt;
}

/// Whether an element switches fill (`attribute` "filled", child "fill") or line ("stroked",
/// "stroke") on or off: the child's `on` first, then the attribute; none when it says nothing.
std::optional<bool> SwitchOf(const sbind::Element& e, std::string_view attribute, std::string_view child) {
  // Walks backwards so that the last matching child decides. The test comes before the decrement,
  // so the unsigned index does not wrap inside the body, even for an element without nodes.
  for (std::size_t i = e.node_count(); i-- > 0;) {
    const sbind::Element* c = e.node(i);
    if (!c || !c->Is(kVmlNamespace, child)) continue;
    if (auto on = AttributeText(*c, "", "on"))
      if (auto b = sbind::utils::ParseBool(base::Utf16ToUtf8(*on))) return b;
    // Earlier children of the same name are not consulted: if the last one has no readable `on`,
    // the attribute decides. With filled="t" and a fill child of on="f" the answer is false.
    break;
  }
  if (auto text = AttributeText(e, "", attribute)) return sbind::utils::ParseBool(base::Utf16ToUtf8(*text));
  return std::nullopt;
}

}  // namespace

std::u16string VmlShapeId(std::int32_t number) { return u"_x0000_s" + Decimal(number); }

// ---- the document root ----------------------------------------------------------------------------

VML::~VML() = default;

sbind::Element* VML::Keep(std::unique_ptr<sbind::Element> element) {
  if (!element) return nullptr;
  // The vector may move its pointers when it grows, but the elements stay where they are, so
  // pointers handed out earlier remain valid.
  made_.push_back(std::move(element));
  return made_.back().get();
}

bool VML::Load(vlo::Stream* stream) {
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  std::unique_ptr<sbind::Element> root = sbind::sax::vml_load_node_tree(io, nullptr, stream);
  if (!root) return false;
  for (std::size_t i = 0; i < root->node_count(); ++i) {
    sbind::Element* node = root->node(i);
    if (node && node->Is(kVmlNamespace, "shapetype")) {
      shapeTypes.push_back(node);
      continue;
    }
    if (!node || !node->Is(kVmlNamespace, "shape")) continue;
    // Shapes that already have the right type are listed in place and stay owned by the document
    // tree.
    if (sbind::cast<v::C_CT_Shape>(node)) {
      shapes.push_back(node);
      continue;
    }
    // A shape the tree did not type: read it as one.
    auto shape = NewElement<v::C_CT_Shape>(scope);
    shape->SetQName(node->ns_uri(), node->prefix(), node->local_name());
    sbind::sax::load_node_as(io, *node, shape.get());
    // The typed copy is not part of the tree read, so the root has to own it separately.
    shapes.push_back(Keep(std::move(shape)));
  }
  // The lists point into this tree, so it is kept as a member; moving the owner does not change
  // the elements' addresses.
  loaded_ = std::move(root);
  return true;
}

bool VML::Save(vlo::Stream* stream) {
  auto root = std::make_unique<sbind::Element>();
  root->SetQName("", "", "xml");
  auto add = [&](const std::vector<sbind::Element*>& list, std::string_view ns, std::string_view prefix,
                 std::string_view local) {
    for (const sbind::Element* e : list) {
      if (!e) continue;
      // Adopting passes ownership to the temporary root, so a copy goes in and the listed elements
      // can be saved again. The copy is renamed because the list it came from, not its old name,
      // decides what it is written as.
      auto copy = e->Clone();
      copy->SetQName(ns, prefix, local);
      root->adopt_node(std::move(copy));
    }
  };
  add(shapeLayouts, kOfficeNamespace, "vmlo", "shapelayout");
  add(shapeTypes, kVmlNamespace, "vml", "shapetype");
  add(shapes, kVmlNamespace, "vml", "shape");
  return sbind::sax::vml_save_node_tree(scope ? scope->GetIoScope() : nullptr, nullptr, root.get(), stream);
}

void VML::AddShapeLayout() {
  auto layout = NewElement<o::C_CT_ShapeLayout>(scope);
  const std::int32_t edit = EnumToken(o::C_CT_ShapeLayout::kType, "ext", "edit");
  layout->set_ext(edit);
  o::C_CT_IdMap& idmap = layout->ensure_idmap();
  idmap.set_ext(EnumToken(o::C_CT_IdMap::kType, "ext", "edit"));
  idmap.set_data(u"1");
  shapeLayouts.push_back(Keep(std::move(layout)));
}

// ---- buddies --------------------------------------------------------------------------------------

void DrawingBuddy::ApplyTo(ThemeProvider* context, AttrSet& set) {
  if (shape) shape->ApplyTo(context, set);
  // Comes after the shape's own properties so that these values win. IndexVml sets the flags only
  // where the shape is silent, so no explicit setting of the shape is overridden.
  if (typeUnfilled) set.Set(pid::kFilled, 0);
  if (typeUnstroked) set.Set(pid::kLine, 0);
}

void DrawingBuddy::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  if (!shape) return;
  shape->ExtractFrom(context, set);
  ExtractGeometry(context, set);
}

void DrawingBuddy::ExtractGeometry(ThemeProvider*, AttrSet& set) {
  if (!shape) return;
  shape->GetPresetGeometry()->ExtractFrom(75, set.get());
}

void DrawingBuddy::SetTransform(const RectD& frame, float rotation) {
  if (!shape) return;
  if (VmlStyle* style = shape->CreateVmlStyle()) style->SetFrame(frame, rotation);
  if (Transform2D* t = shape->CreateTransform()) t->SetFrame(frame, rotation);
}

// ---- the shapes of a part -------------------------------------------------------------------------

Drawings::Drawings(AScope* s) : AItem(s) {
  // Without a scope or a factory the group stays null, and then IndexVml and FindOrAdd make no
  // shapes.
  if (AFactory* f = s ? s->GetFactory() : nullptr) rootGroup = f->CreateRootGroup(s);
}

void Drawings::IndexVml(VML* root) {
  if (!root || !rootGroup) return;
  // The shape types by id (a later one of the same id wins), for the fill and line they switch off.
  std::map<std::u16string, const sbind::Element*> types;
  for (const sbind::Element* t : root->shapeTypes)
    if (t)
      if (auto id = AttributeText(*t, "", "id"); id && !id->empty()) types[*id] = t;
  for (const sbind::Element* e : root->shapes) {
    if (!e) continue;
    std::optional<std::u16string> key = AttributeText(*e, kOfficeNamespace, "spid");
    // The plain id is only the fallback. A shape with neither key is skipped before AddShape, so
    // it leaves nothing behind in the group.
    if (!key || key->empty()) key = AttributeText(*e, "", "id");
    if (!key || key->empty()) continue;
    Shape* shape = rootGroup->AddShape();
    if (!shape) continue;
    auto* buddy = new DrawingBuddy(shape->GetScope(), shape);
    shape->LoadVml(e);
    for (std::size_t i = 0; i < e->node_count(); ++i) {
      const sbind::Element* child = e->node(i);
      // This points into the loaded tree and is not a copy, so that tree must live as long as the
      // buddy.
      if (child && child->Is(kExcelNamespace, "ClientData")) buddy->clientData = child;
    }
    // The type is a reference within the document: "#abc" looks up the id "abc", and a lone "#" is
    // ignored.
    if (auto type = AttributeText(*e, "", "type"); type && type->size() > 1 && type->front() == u'#')
      if (auto t = types.find(type->substr(1)); t != types.end()) {
        // Three states matter here. The shape must say nothing (an empty optional), and the type
        // must say false outright, since an empty optional does not compare equal to false. A type
        // with filled="f" sets the flag; a type without any fill setting does not.
        buddy->typeUnfilled = !SwitchOf(*e, "filled", "fill") && SwitchOf(*t->second, "filled", "fill") == false;
        buddy->typeUnstroked = !SwitchOf(*e, "stroked", "stroke") && SwitchOf(*t->second, "stroked", "stroke") == false;
      }
    // With a repeated key only the index entry is replaced; the earlier buddy stays in `buddies`
    // and is still written by BuildVml.
    index[*key] = buddy;
    buddies.push_back(buddy);
  }
}

VML* Drawings::BuildVml() {
  auto* root = new VML(scope);
  root->AddShapeLayout();
  // One shape type per number, in ascending order; of several buddies of one type the last counts.
  std::map<std::int32_t, const PresetGeometry*> types;
  // The ordered map both removes duplicate types and gives the ascending order in which they are
  // written.
  for (const DrawingBuddy* b : buddies)
    if (b && b->shape)
      if (const PresetGeometry* g = b->shape->FindPresetGeometry()) types[g->GetShapeType()] = g;
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  for (const auto& [number, geometry] : types) {
    std::unique_ptr<sbind::Element> type;
    if (io) type = CreateVmlShapetype(*io, number);
    // The generic frame is used when there is no io scope as well as when the catalogue returns
    // nothing for the number, so each type in use gets an element.
    if (!type) type = CreateFrameShapetype(*geometry);
    root->shapeTypes.push_back(root->Keep(std::move(type)));
  }
  for (DrawingBuddy* b : buddies) {
    if (!b || !b->shape) continue;
    std::unique_ptr<sbind::Element> e = b->shape->SaveVmlForDrawing();
    if (!e) continue;
    // The client data belongs to the tree it was read from, so the new element adopts a clone.
    if (b->clientData) e->adopt_node(b->clientData->Clone());
    root->shapes.push_back(root->Keep(std::move(e)));
  }
  return root;
}

DrawingBuddy* Drawings::Find(std::u16string_view id) const {
  // The map's transparent comparison lets a string view be looked up without building a string.
  auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

DrawingBuddy* Drawings::FindOrAdd(std::int32_t number) {
  const std::u16string id = VmlShapeId(number);
  // Repeated calls with one number return the same buddy: 1025 becomes "_x0000_s1025", and the
  // second call finds that key.
  if (DrawingBuddy* found = Find(id)) return found;
  if (!rootGroup) return nullptr;
  Shape* shape = rootGroup->AddShape();
  if (!shape) return nullptr;
  auto* buddy = new DrawingBuddy(shape->GetScope(), shape);
  shape->SetId(number);
  index[id] = buddy;
  buddies.push_back(buddy);
  return buddy;
}

// ---- the part item --------------------------------------------------------------------------------

DrawingPart::DrawingPart(AScope* parent, opc::Part* part, ADrawingInitializer* initializer)
    : initializer_(initializer) {
  // The scope must exist before the drawings are made, because they take it in their constructor
  // and get their factory from it.
  CScope::Create(scope_, parent, part, nullptr);
  if (parent)
    if (ACollector* c = parent->GetCollector()) c->Collect(this);
  drawings_ = new Drawings(scope_.get());
}

opc::Part* DrawingPart::GetPart() const { return scope_ ? scope_->GetPart() : nullptr; }

void DrawingPart::LoadVml() {
  opc::Part* part = GetPart();
  if (!part) return;
  loaded_ = new VML(scope_.get());
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
  // A part that does not read gives no shapes; the io scope lists the failure for the open's warning.
  if (stream && loaded_->Load(stream.get())) drawings_->IndexVml(loaded_);
}

void DrawingPart::SaveVml() {
  opc::Part* part = GetPart();
  if (!part) return;
  // A fresh root is built for each save, so repeated saves do not pile up elements from earlier
  // ones.
  VML* root = drawings_->BuildVml();
  if (!root) return;
  auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  // Throws before the part is touched, so a failed write leaves its old content in place.
  if (!root->Save(out.get())) throw sbind::exception("the VML drawing part could not be written");
  // Writing has moved the stream position; the rewind lets the content be read from its first
  // byte.
  out->Seek(0);
  opc::ReplaceContent(part, *out);
}

DrawingBuddy* DrawingPart::FindDrawingBuddy(std::u16string_view id) const { return drawings_->Find(id); }

DrawingBuddy* DrawingPart::AddDrawingBuddy(std::int32_t number) {
  if (!GetPart()) {
    if (!initializer_) return nullptr;
    opc::Part* made = initializer_->CreateDrawingPart(this);
    if (!made) return nullptr;
    // Binding the new part to the scope makes later calls skip the creation and lets SaveVml find
    // where to write.
    scope_->SetPart(made);
  }
  return drawings_->FindOrAdd(number);
}

DrawingPart* CreateDrawingPartForPart(AScope* scope, opc::Part* part) { return new DrawingPart(scope, part, nullptr); }

DrawingPart* CreateDrawingPart(AScope* scope, ADrawingInitializer* initializer) {
  return new DrawingPart(scope, nullptr, initializer);
}

}  // namespace dgxio
