#include "pptx/PageContext.h"

#include <map>
#include <string>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "objects/CPContentKinds.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPPlaceholderObject.h"
#include "text/CPText.h"
#include "drawingml/Item.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/fill/ShapeFill.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Exception.h"
#include "pptx/PageTypes.h"
#include "pptx/Pages.h"
#include "pptx/Shape.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"
#include "pptx/Transition.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

const opc::URI& VmlDrawingRelationship() {
  static const opc::URI type(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing");
  return type;
}
constexpr char16_t kVmlDrawingType[] = u"application/vnd.openxmlformats-officedocument.vmlDrawing";

std::u16string Decimal(std::uint64_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::optional<std::int32_t> MapPlaceholderKind(PageClass page, std::int32_t type) {
  using Table = std::map<std::int32_t, std::int32_t>;
  static const Table slide = {{1, 13}, {2, 14}, {3, 15}, {4, 16}, {9, 19}, {10, 20},
                              {11, 21}, {12, 22}, {13, 23}, {14, 24}};
  static const Table notesSlide = {{2, 12}, {15, 11}};
  static const Table master = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {6, 8}, {7, 9}};
  // The notes master's body is the master notes body (6), its slide image the master slide image
  // (5): the kinds the writer's table turns back into body and sldImg.
  static const Table notesMaster = {{2, 6}, {15, 5}, {5, 7}, {6, 8}, {7, 9}};
  const Table* table = nullptr;
  switch (page) {
    case PageClass::kSlide: table = &slide; break;
    case PageClass::kNotesSlide: table = &notesSlide; break;
    case PageClass::kMaster: table = &master; break;
    case PageClass::kNotesMaster: table = &notesMaster; break;
    case PageClass::kLayout: {
      // A layout's placeholders are of the master kinds (its page is a master to the slides on it),
      // the content types as the body; so the layout draws none of them under its slides.
      if (type == 8) return 10;  // hdr
      auto it = master.find(type);
      if (it == master.end())
        if (const std::optional<std::int32_t> fallback = FallbackPlaceholderType(type)) it = master.find(*fallback);
      if (it == master.end()) return std::nullopt;
      return it->second;
    }
  }
  auto it = table->find(type);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::optional<std::int32_t> FallbackPlaceholderType(std::int32_t type) {
  static const std::map<std::int32_t, std::int32_t> table = {{3, 1},  {4, 2},  {9, 2},  {10, 2}, {11, 2},
                                                              {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 2}};
  auto it = table.find(type);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

void CheckColorMap(PartRoot* page, const mdml::C_CT_ColorMapping* m) {
  if (!m || !page) return;
  const bool bad = (m->has_bg1() && !m->get_bg1()) || (m->has_tx1() && !m->get_tx1()) ||
                   (m->has_bg2() && !m->get_bg2()) || (m->has_tx2() && !m->get_tx2()) ||
                   (m->has_accent1() && !m->get_accent1()) || (m->has_accent2() && !m->get_accent2()) ||
                   (m->has_accent3() && !m->get_accent3()) || (m->has_accent4() && !m->get_accent4()) ||
                   (m->has_accent5() && !m->get_accent5()) || (m->has_accent6() && !m->get_accent6()) ||
                   (m->has_hlink() && !m->get_hlink()) || (m->has_folHlink() && !m->get_folHlink());
  if (!bad) return;
  const std::u16string& name = page->GetPart() ? page->GetPart()->uri().str() : std::u16string();
  page->GetIoScope()->AddFailure(std::string(name.begin(), name.end()),
                                 "its colour map names an unknown colour; that entry keeps its plain meaning");
}

// ---- placeholder information and shapes ----

PlaceholderInfo::PlaceholderInfo(AShape* o) : PItem(o->GetRoot()), owner(o) {}

void PlaceholderInfo::SetInherited(PlaceholderInfo* info) {
  inherited = info;
  if (!type && info) type = info->type;
}

void PlaceholderInfo::Load(const pml::C_CT_Placeholder* ph) {
  if (!ph) return;
  if (auto v = ph->get_idx()) index = *v;
  if (auto v = ph->get_type()) type = *v;
}

void PlaceholderInfo::ExtractFrom(CPSlideObject* object) {
  if (!object) return;
  // An object that never had an index (-1) is written without one.
  index.reset();
  if (object->GetLayoutIndex() >= 0) index = static_cast<std::uint32_t>(object->GetLayoutIndex());
  const std::int32_t kind = object->GetPlaceholderType();
  type.reset();
  // A body in a further body area of its layout is written without a type.
  if (kind == 14 && object->GetPlaceholderArea() != 0) return;
  type = ConvertPlaceholderTypeFromEditor(kind);
}

std::unique_ptr<pml::C_CT_Placeholder> PlaceholderInfo::BuildElement() const {
  auto ph = GetIoScope()->Create<pml::C_CT_Placeholder>();
  // The title's type is the schema's default for p:ph: an absent type stays absent.
  if (type && *type >= 1 && *type <= 16) ph->set_type(*type);
  if (index) ph->set_idx(*index);
  return ph;
}

// ---- background ----

SlideBackground::SlideBackground(PartRoot* r) : PItem(r) {}

void SlideBackground::Load(const pml::C_CT_Background* element) {
  if (!element) return;
  dgxio::AScope* scope = root->GetScope();
  if (!scope) return;
  if (const mdml::C_CT_StyleMatrixReference* ref = element->get_bgRef()) {
    style = scope->GetFactory()->CreateShapeStyle(scope);
    style->LoadFillRef(ref);
  } else if (const pml::C_CT_BackgroundProperties* props = element->get_bgPr()) {
    fill = scope->GetFactory()->CreateShapeFill(scope);
    fill->ReadFillChoice(props);
  }
}

void SlideBackground::ApplyTo(dgxio::ThemeProvider* context, dgxio::AttrSet& set) {
  if (style) style->ApplyTo(context, set);
  if (fill) fill->ApplyTo(context, set, {});
}

void SlideBackground::ExtractFrom(dgxio::ThemeProvider* context, dgxio::AttrSet& set) {
  if (!set.Has(dgxio::pid::kFillType, false)) return;
  dgxio::AScope* scope = root->GetScope();
  if (!scope) return;
  fill = scope->GetFactory()->CreateShapeFill(scope);
  fill->ExtractFrom(context, set);
}

std::unique_ptr<pml::C_CT_Background> SlideBackground::BuildElement() {
  auto bg = GetIoScope()->Create<pml::C_CT_Background>();
  std::unique_ptr<sbind::Element> fillElement = fill ? fill->SaveXml() : nullptr;
  if (fillElement) {
    pml::C_CT_BackgroundProperties& props = bg->ensure_bgPr();
    props.adopt_node(std::move(fillElement));
    return bg;
  }
  mdml::C_CT_StyleMatrixReference& ref = bg->ensure_bgRef();
  ref.set_idx(1001);
  ref.ensure_schemeClr().set_val(1 + dgxio::color::kBg1);  // "bg1"
  return bg;
}

SlideBackground* SlideBackground::Create(PartRoot* r, bool onlyWhenFilled, dgxio::ThemeProvider* context,
                                         dgxio::AttrSet& set) {
  if (set && set.Has(dgxio::pid::kFillType, false)) {
    auto* made = new SlideBackground(r);
    made->ExtractFrom(context, set);
    return made;
  }
  return onlyWhenFilled ? nullptr : new SlideBackground(r);
}

// ---- the shape builder ----

ShapeBuilder::ShapeBuilder(AShapeContext* context, CPSlide* p) : PItem(context->GetPageItem()), page(p) {}

void ShapeBuilder::CreateObject(CPRef<CPSlideObject>& out, std::int32_t kind, const double b[4]) {
  out.reset();
  if (!page) return;
  const CPRectF bounds(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                       static_cast<float>(b[3]));
  page->CreateObjectWithBounds(out, kind, &bounds, 0);
}

void ShapeBuilder::CreateFreeform(CPRef<CPSlideObject>& out) {
  out.reset();
  if (!page) return;
  const CPRectF bounds(0, 0, 100, 100);
  page->CreateObjectWithBounds(out, 20, &bounds, 1);
}

void ShapeBuilder::SetPlaceholderKind(AShape* shape, std::int32_t kind) {
  CPSlideObject* o = shape ? shape->GetEditorObject() : nullptr;
  if (!o) return;
  o->SetPlaceholderType(kind);
  // A master's (or layout's) placeholder is the one its page places at the end of the import, not a
  // new one made for the type.
  if (auto* master = dynamic_cast<CPMasterSlide*>(page)) master->KeepImportedPlaceholder(o);
}

void ShapeBuilder::CreateOleContent(AShape* shape, CPCntrItem* data) {
  if (page && shape && shape->GetEditorObject()) page->AttachOleContent(shape->GetEditorObject(), data);
}

void ShapeBuilder::CreateChartContent(AShape* shape, CPCntrItem* data) {
  if (page && shape && shape->GetEditorObject()) page->AttachChartContent(shape->GetEditorObject(), data);
}

void ShapeBuilder::DetachObject(CPSlideObject* object) {
  if (page && object) page->DetachObject(object);
}

namespace {

/// An empty placeholder of a slide or notes page shows its type's prompt in the editing views, as a
/// new one does: the placeholder content until text is entered (entering text gives it a text content).
bool GivePromptContent(CPSlide* page, CPSlideObject* object) {
  if (dynamic_cast<CPMasterSlide*>(page) || !object->HasPlaceholderType() || object->PlaceholderContent()) return false;
  const std::int32_t type = object->GetPlaceholderType();
  if (type <= 10 || type > placeholder_prompt::kLastType) return false;
  const auto* text = dynamic_cast<const CPText*>(object->GetText());
  if (!text || text->GetLength() > 1 || (text->GetLength() == 1 && text->GetText()[0] != u'\r')) return false;
  auto content = CPRef<CPBaseObject>::Adopt(new CPPlaceholderObject);
  content->SetOwner(object);
  if (!content->Init()) return false;
  object->SetPlaceholderContent(content.get());
  return object->AttachClientObject(content.get(), content.get(), content.get(), nullptr, nullptr, -1);
}

/// An object built with a text body draws that text through a text content of its own. Lines,
/// connectors, text art and embedded objects keep the content of their kind.
void GiveTextContent(CPSlide* page, CPSlideObject* object) {
  CPObjectFactory* factory = page ? page->Factory() : nullptr;
  if (!factory || !object || !object->GetText() || object->TextContent()) return;
  if (GivePromptContent(page, object)) return;
  const CPBaseObject* own = object->OwnContent();
  if (dynamic_cast<const CPLineObject*>(own) || dynamic_cast<const CPConnectorObject*>(own) ||
      dynamic_cast<const CPTextArtObject*>(own) || dynamic_cast<const CPOleObject*>(own))
    return;
  factory->CreateTextObject(CPRef<CPSlideObject>(object), 0);
}

}  // namespace

void ShapeBuilder::DetachShape(AShape* shape) {
  // The object's drawing went into an editor group: the page keeps the object in its map (so that
  // the group's members are found by their drawings), but not among its top-level drawings.
  CPSlideObject* object = shape ? shape->GetEditorObject() : nullptr;
  if (!page || !object) return;
  GiveTextContent(page, object);
  page->RegisterObject(CPRef<CPSlideObject>(object));
}

void ShapeBuilder::AttachShape(AShape* shape) {
  if (!page || !shape || !shape->GetEditorObject()) return;
  GiveTextContent(page, shape->GetEditorObject());
  page->AppendObject(CPRef<CPSlideObject>(shape->GetEditorObject()));
}

// ---- the common page part ----

SlideCommon::SlideCommon(BaseSlide* p) : page(p) {}

SlideCommon::~SlideCommon() {
  colorScheme.reset();
  translator.reset();
  placeholdersByType.clear();
  placeholdersByIndex.clear();
  shapesById.clear();
  shapesByEditorId.clear();
  connectorList.clear();
  pending.clear();
}

void SlideCommon::RegisterShape(AShape* shape) {
  if (!shape) return;
  if (const std::optional<std::int32_t> id = shape->GetDrawingId()) shapesById[*id] = shape;
  if (const std::optional<std::int32_t> id = shape->GetEditorId()) shapesByEditorId[*id] = shape;
}

void SlideCommon::RegisterPlaceholder(AShape* shape) {
  PlaceholderInfo* info = shape ? shape->GetPlaceholder() : nullptr;
  if (!info) return;
  if (info->type) placeholdersByType[*info->type] = info;
  if (info->index) placeholdersByIndex[*info->index] = info;
}

bool SlideCommon::FindPlaceholderByType(AShape* shape) {
  PlaceholderInfo* info = shape ? shape->GetPlaceholder() : nullptr;
  if (!info) return false;
  auto it = placeholdersByType.find(info->type.value_or(2));
  if (it == placeholdersByType.end() || it->second == info) return false;
  info->SetInherited(it->second);
  return true;
}

bool SlideCommon::FindPlaceholderByIndex(AShape* shape) {
  PlaceholderInfo* info = shape ? shape->GetPlaceholder() : nullptr;
  if (!info || !info->index) return false;
  auto it = placeholdersByIndex.find(*info->index);
  if (it == placeholdersByIndex.end() || it->second == info) return false;
  info->SetInherited(it->second);
  return true;
}

std::optional<std::int32_t> SlideCommon::MapPlaceholderKind(std::int32_t type) const {
  return msoxie::MapPlaceholderKind(GetPageClass(), type);
}

namespace {

/// The editor object of the placeholder `info` inherits from, when that object stands on `page`.
CPSlideObject* InheritedObjectOn(const PlaceholderInfo* info, const CPSlide* page) {
  const PlaceholderInfo* above = info ? info->inherited : nullptr;
  CPSlideObject* object = above && above->owner ? above->owner->GetEditorObject() : nullptr;
  return object && page && object->GetSlide() == page ? object : nullptr;
}

}  // namespace

void SlideCommon::ApplyPlaceholder(AShapeBuilder* builder, AShape* shape, dgxio::AttrSet& set) {
  if (!shape) return;
  PlaceholderInfo* info = shape->GetPlaceholder();
  std::int32_t kind = 0;
  bool hasKind = false;
  if (info && info->type) {
    if (const std::optional<std::int32_t> mapped = MapPlaceholderKind(*info->type)) {
      kind = *mapped;
      hasKind = true;
    }
  }
  CPSlideObject* object = shape->GetEditorObject();
  // A placeholder whose placeholder above stands on the page this page follows takes that object's
  // attributes as its parent set (and so whatever that one inherits in turn): its own attributes
  // only go into the set. Anything else takes the whole chain's attributes into its own set.
  auto inheritOrApply = [&] {
    // The page this one stands on (while importing, the editor pages know it by id only).
    CPSlide* above = nullptr;
    if (auto* layout = dynamic_cast<Layout*>(page))
      above = layout->GetMaster() ? layout->GetMaster()->GetEditorMaster() : nullptr;
    else if (auto* slide = dynamic_cast<Slide*>(page))
      above = slide->GetLayout() ? slide->GetLayout()->GetEditorPage() : nullptr;
    if (CPSlideObject* from = object && object->HasPlaceholderType() ? InheritedObjectOn(info, above) : nullptr) {
      shape->ApplyOwnAttributes(set);
      object->CopyPropertiesFrom(from);
    } else {
      shape->ApplyAttributes(set);
    }
  };
  switch (GetPageClass()) {
    case PageClass::kSlide:
    case PageClass::kLayout:
      if (info && info->index && object) object->SetLayoutIndex(static_cast<std::int32_t>(*info->index));
      if (hasKind && builder) builder->SetPlaceholderKind(shape, kind);
      if (!info) {
        shape->ApplyAttributes(set);
        return;
      }
      inheritOrApply();
      return;
    case PageClass::kMaster:
      if (hasKind && builder) builder->SetPlaceholderKind(shape, kind);
      set.Set(dgxio::pid::kFilled, 0);
      set.Set(dgxio::pid::kLine, 0);
      shape->ApplyOwnAttributes(set);
      return;
    case PageClass::kNotesSlide:
    case PageClass::kNotesMaster:
      if (hasKind && builder) builder->SetPlaceholderKind(shape, kind);
      shape->ApplyAttributes(set);
      return;
  }
}

void SlideCommon::AddPending(Item* item) {
  if (item) pending.push_back(item);
}

AShape* SlideCommon::FindShapeById(std::int32_t id) const {
  auto it = shapesById.find(id);
  return it == shapesById.end() ? nullptr : it->second;
}

AShape* SlideCommon::FindShapeByEditorId(std::int32_t id) const {
  auto it = shapesByEditorId.find(id);
  return it == shapesByEditorId.end() ? nullptr : it->second;
}

void SlideCommon::AddConnector(Connector* connector) {
  if (connector) connectorList.push_back(connector);
}

void SlideCommon::NoteSkippedContent(const char* what, std::size_t count) {
  if (!count || !what) return;
  const std::u16string& name = page->GetPart() ? page->GetPart()->uri().str() : std::u16string();
  page->GetIoScope()->AddFailure(std::string(name.begin(), name.end()),
                                 std::to_string(count) + " " + what);
}

namespace {

/// Every placeholder of a tree, nested groups included, in document order.
void RegisterPlaceholders(SlideCommon& page, Group* group) {
  if (!group) return;
  for (AShape* child : group->children) {
    if (!child) continue;
    page.RegisterPlaceholder(child);
    if (auto* inner = dynamic_cast<Group*>(child)) RegisterPlaceholders(page, inner);
  }
}

}  // namespace

void SlideCommon::ApplyBackground(dgxio::AttrSet& set) {
  if (background) background->ApplyTo(this, set);
}

void SlideCommon::Add(AShape* shape, AShapeBuilder* builder) {
  if (builder && shape) builder->AttachShape(shape);
}

void SlideCommon::LoadCommonData(Group* tree, const pml::C_CT_CommonSlideData* element) {
  if (opc::Part* part = page->GetPart())
    if (opc::Relationship* r = part->relationships().first_of_type(VmlDrawingRelationship()))
      vmlDrawingPart = r->target_part();
  if (!element) return;
  if (tree) {
    tree->Load(element->get_spTree());
    // A layout reads its tree a second time for the decoration of its slides: the pages below
    // link to the placeholders of its own tree only.
    if (tree == shapeTree) RegisterPlaceholders(*this, tree);
    // Graphic frames of unknown content are not read.
    NoteSkippedContent("graphic frames of unknown content left out",
                       tree->skippedFrames);
    NoteSkippedContent("groups nested too deep left out", tree->skippedDeep);
  }
  if (const pml::C_CT_Background* bg = element->get_bg()) {
    background = new SlideBackground(page);
    background->Load(bg);
  }
}

void SlideCommon::LoadColorOverride(vlo::smart_pointer<dgxio::color::AScheme>& out,
                                    const mdml::C_CT_ColorMappingOverride* element, dgxio::color::AScheme* base) {
  out = vlo::smart_pointer<dgxio::color::AScheme>(base);
  const mdml::C_CT_ColorMapping* map = element ? element->get_overrideClrMapping() : nullptr;
  if (!map) return;
  CheckColorMap(page, map);
  vlo::smart_pointer<dgxio::color::AScheme> themeScheme;
  if (dgxio::Theme* theme = GetTheme()) theme->GetColorScheme(themeScheme);
  vlo::smart_pointer<dgxio::color::Manager> manager;
  page->GetColorManager(manager);
  if (!manager) return;
  vlo::smart_pointer<dgxio::color::Mapping> mapping;
  manager->NewMapping(mapping, themeScheme.get());
  // An attribute the file leaves out or spells wrongly maps as the identity map does.
  mapping->SetMapping(dgxio::color::kBg1, dgxio::color::kLt1);
  mapping->SetMapping(dgxio::color::kTx1, dgxio::color::kDk1);
  mapping->SetMapping(dgxio::color::kBg2, dgxio::color::kLt2);
  mapping->SetMapping(dgxio::color::kTx2, dgxio::color::kDk2);
  dgxio::ColorMapLoad(map, mapping.get());
  out = mapping;
  hasColorOverride = true;
}

void SlideCommon::LoadTransition(const sbind::Element* element) {
  transition = new Transition(page);
  const auto* e = dynamic_cast<const Transition::Element*>(element);
  transition->SetElement(e);
  if (e && e->has_advTm() && !e->get_advTm()) {
    const std::u16string& name = page->GetPart() ? page->GetPart()->uri().str() : std::u16string();
    page->GetIoScope()->AddFailure(std::string(name.begin(), name.end()),
                                   "its transition's advance time is no number of milliseconds; it is left out");
  }
}

void SlideCommon::SaveShapes(CPSlide* editorPage) {
  shapeTree = new Group(page, this, this);
  shapeTree->CollectPage(editorPage);
  SaveResolvedPending();
  SaveDrawingPart();
}

void SlideCommon::ResolvePending() {}
void SlideCommon::SaveResolvedPending() {}

std::unique_ptr<pml::C_CT_CommonSlideData> SlideCommon::BuildCommonSlideData() {
  auto cSld = page->GetIoScope()->Create<pml::C_CT_CommonSlideData>();
  if (background) cSld->set_bg(background->BuildElement());
  if (!shapeTree) shapeTree = new Group(page, this, this);
  cSld->set_spTree(shapeTree->BuildElement());
  return cSld;
}

std::uint32_t SlideCommon::OwnFollowFlags(bool showMasterShapes) const {
  return (showMasterShapes ? CPSlide::kFollowObjects : 0u) | (hasColorOverride ? 0u : CPSlide::kFollowScheme) |
         (background ? 0u : CPSlide::kFollowBackground);
}

opc::Part* SlideCommon::CreateDrawingPart() {
  if (createdDrawingPart) return createdDrawingPart;
  vlo::smart_pointer<opc::Package> package;
  page->GetPackage(package);
  opc::Part* source = page->GetPart();
  if (!package || !source) throw exception("the drawing part of a page could not be made");
  // A number taken by another page's drawing moves on to the next free one.
  for (std::uint64_t n = page->GetPageNumber(); n <= 0xFFFFFFFFull + 1000; ++n) {
    const std::u16string name = u"/ppt/drawings/vmlDrawing" + Decimal(n) + u".vml";
    if (package->part(opc::URI(name))) continue;
    opc::Part* made = package->create_part(opc::URI(name), opc::URI(kVmlDrawingType));
    if (!made) break;
    source->relationships().add(made, VmlDrawingRelationship());
    createdDrawingPart = made;
    return made;
  }
  throw exception("the drawing part of a page could not be made");
}

void SlideCommon::FillEditorScheme(CPSlide* editorPage) const {
  if (!editorPage || !colorScheme) return;
  COLORREF colors[8];
  editorPage->GetColors(colors);
  // Editor entries from the scheme's slots; entry 2 (shadows) has no slot.
  static const std::pair<int, std::int32_t> kSlots[] = {
      {0, dgxio::color::kBg1},     {1, dgxio::color::kTx1},     {3, dgxio::color::kTx2},
      {4, dgxio::color::kAccent1}, {5, dgxio::color::kAccent2}, {6, dgxio::color::kAccent3},
      {7, dgxio::color::kAccent4}};
  for (const auto& [entry, slot] : kSlots) {
    dgxio::color::Value value;
    colorScheme->GetValue(value, slot);
    if (!value) continue;
    dgxio::color::RGBA rgba;
    colorScheme->GetColor(rgba, slot);
    colors[entry] = dgxio::ToColorRef(rgba);
  }
  editorPage->SetColors(colors);
}

BaseSlide::BaseSlide(Item* parent, ItemOwner* owner, opc::Part* part)
    : PartRoot(parent, owner, part), SlideCommon(this) {}

BaseSlide::BaseSlide(Item* parent, ItemOwner* owner, CPSlide* editor, opc::Part* part)
    : PartRoot(parent, owner, part),
      SlideCommon(this),
      editorPage(editor),
      pageNumber(editor ? static_cast<std::uint32_t>(editor->GetId()) & 0x7FFFFFFFu : 0) {}

BaseSlide::~BaseSlide() = default;

void LayoutApplicator::Add(AShape* shape, AShapeBuilder* builder) {
  if (!shape || !target || shape->GetPlaceholder()) return;
  target->Add(shape, builder);
}

}  // namespace msoxie
