// The five page items: slides with their notes slides, masters with their themes and layouts, and
// the notes master; and the factory that makes them for the runs.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/DocIOSite.h"
#include "drawingml/Item.h"
#include "drawingml/Theme.h"
#include "drawingml/colour/XmlColor.h"
#include "objects/CPSlideObject.h"
#include "platform/opc/Package.h"
#include "platform/xml/Stream.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/ColorTranslator.h"
#include "pptx/Exception.h"
#include "pptx/PageTypes.h"
#include "pptx/Pages.h"
#include "pptx/Presentation.h"
#include "pptx/Resources.h"
#include "pptx/Shape.h"
#include "pptx/Task.h"
#include "pptx/Transition.h"
#include "pptx/text/TextBody.h"
#include "pptx/text/TextParaProperties.h"
#include "text/CPText.h"
#include "objects/CPTextStyle.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";
// The prefix is a macro because adjacent string literals join at compile time, which a constexpr
// array cannot do. It is undefined once the two relationship types below are built.
#define VL_REL u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
constexpr char16_t kRelNotesSlide[] = VL_REL "notesSlide";
constexpr char16_t kRelSlideRel[] = VL_REL "slide";
#undef VL_REL
constexpr char16_t kTypeTheme[] = u"application/vnd.openxmlformats-officedocument.theme+xml";
constexpr char16_t kTypeNotesSlide[] = u"application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";

// The cache is keyed by the address of the text, not by its characters, so pass string constants
// that live as long as the program; a reused buffer would return the URI of its earlier content.
// Map nodes do not move, so a returned reference stays valid while more types are added.
const opc::URI& Uri(const char16_t* text) {
  static std::map<const char16_t*, opc::URI> made;
  auto it = made.find(text);
  if (it == made.end()) it = made.emplace(text, opc::URI(text)).first;
  return it->second;
}

// Null stands for a missing source as well as for a source without a relationship of that type, so
// callers can chain lookups without testing in between.
opc::Part* FirstTarget(opc::Part* source, const char16_t* type) {
  if (!source) return nullptr;
  opc::Relationship* r = source->relationships().first_of_type(Uri(type));
  return r ? r->target_part() : nullptr;
}

// Decimal digits are plain ASCII, so widening char by char gives the right UTF-16 text for part
// names.
std::u16string Decimal(std::uint64_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Used for messages: the part name is narrowed char by char, and a missing part still yields a
// usable phrase.
std::string NameOf(const opc::Part* part) {
  if (!part) return "a page";
  const std::u16string& s = part->uri().str();
  return std::string(s.begin(), s.end());
}

/// One line for the open's warning.
void Warn(Item* item, const opc::Part* part, const std::string& message) {
  // Without an IO scope there is no list to add to, and the message is dropped.
  if (sbind::impl::IOSCOPE* io = item->GetIoScope()) io->AddFailure(NameOf(part), message);
}

/// Reads the part into the element; a part that does not parse leaves the page empty (the failure
/// is in the run's list for the open's warning).
template <typename T>
std::unique_ptr<T> ReadPart(PartRoot* page) {
  // A failed load may already have filled part of the element, so a second, empty one replaces it.
  // A page without a part also gets an empty element, which is why the Load methods use the result
  // without a null test.
  auto element = page->GetIoScope()->Create<T>();
  if (page->GetPart() && !page->LoadXml(element.get())) element = page->GetIoScope()->Create<T>();
  return element;
}

/// A holder over a page attribute set, with a reference of its own.
dgxio::AttrSet Hold(IAttributeSet* set) {
  // The reference is added before the holder is made, so the page's own reference is not the one
  // the holder uses. A null set gives an empty holder; Master::Save tests for that and creates a
  // fresh instance in its place.
  if (set) set->AddRef();
  return dgxio::AttrSet(set);
}

/// A fresh set, filled by `fill`, copied into the page's background attributes.
template <typename F>
void ApplyBackgroundTo(CPSlide* page, F fill) {
  // The fill works on a separate set, and the page is touched in the last step alone. If the page
  // has no background attributes or the set cannot be created, the page keeps what it had.
  if (!page || !page->GetBackgroundAttributes()) return;
  dgxio::AttrSet fresh;
  if (FAILED(fresh.CreateInstance())) return;
  fill(fresh);
  fresh.ApplyTo(page->GetBackgroundAttributes());
}

/// A colour translator over the page's effective scheme as the page's translator and scheme.
void UseTranslator(SlideCommon& common, Item* item, CPSlide* page) {
  // Callers pass the same page twice, once as its common part and once as an item, because the
  // colour manager is reached through the item. Translator and scheme are replaced together: when
  // there is no page or no translator is made, both end up empty, so a scheme never stays behind
  // with a translator it does not belong to.
  vlo::smart_pointer<dgxio::color::Manager> manager;
  item->GetColorManager(manager);
  vlo::smart_pointer<CPRZ_color_translator> made;
  if (page) CPRZ_color_translator::Create(made, manager, page->GetEffectiveColorScheme());
  common.translator = made;
  common.colorScheme.reset();
  if (made) made->GetColorScheme(common.colorScheme);
}

// For a page that follows the scheme above it: both objects are shared, not rebuilt. A null source
// leaves the page's fields as they are, and the source must already have its own translator set,
// so the page above is saved first.
void UseTranslatorOf(SlideCommon& common, const SlideCommon* from) {
  if (!from) return;
  common.translator = from->translator;
  common.colorScheme = from->colorScheme;
}

/// The mapping of a master or notes master over its theme's scheme: p:clrMap read over the identity
/// map, so that an entry the file leaves out or names wrongly keeps its plain meaning.
void LoadColorMap(SlideCommon& common, Item* item, dgxio::Theme* theme, const mdml::C_CT_ColorMapping* map) {
  // The theme must be loaded before this runs, since the mapping is laid over its scheme. Without
  // a colour manager the page keeps no scheme and the map is not checked either.
  vlo::smart_pointer<dgxio::color::Manager> manager;
  item->GetColorManager(manager);
  if (!manager) return;
  vlo::smart_pointer<dgxio::color::AScheme> themeScheme;
  if (theme) theme->GetColorScheme(themeScheme);
  vlo::smart_pointer<dgxio::color::Mapping> mapping;
  manager->NewMapping(mapping, themeScheme.get());
  // These four entries go in before the file's map is read over them. A map that leaves out bg1
  // therefore still resolves bg1 to lt1, while one that states bg1 as dk1 replaces the entry.
  mapping->SetMapping(dgxio::color::kBg1, dgxio::color::kLt1);
  mapping->SetMapping(dgxio::color::kTx1, dgxio::color::kDk1);
  mapping->SetMapping(dgxio::color::kBg2, dgxio::color::kLt2);
  mapping->SetMapping(dgxio::color::kTx2, dgxio::color::kDk2);
  CheckColorMap(common.page, map);
  dgxio::ColorMapLoad(map, mapping.get());
  common.colorScheme = mapping;
}

/// The theme of a master or notes master part; the built-in one (the notes theme's colours and the
/// built-in styles) when the part relates none that can be read.
dgxio::Theme* LoadTheme(PartRoot* page) {
  // The presentation is asked for the theme by its part. When that yields nothing, a theme without
  // a part is made through the scope's factory, and null is returned only if that fails too, so
  // callers must accept a null theme.
  opc::Part* themePart = FirstTarget(page->GetPart(), package::kRelTheme);
  Presentation* presentation = page->GetPresentation();
  if (dgxio::Theme* theme = themePart && presentation ? presentation->GetTheme(themePart) : nullptr) return theme;
  Warn(page, page->GetPart(), "it relates no theme; the built-in theme is used");
  dgxio::AScope* scope = page->GetScope();
  dgxio::ThemePart* made = scope ? scope->GetFactory()->CreateThemePart(scope, nullptr) : nullptr;
  dgxio::Theme* theme = made ? made->GetTheme() : nullptr;
  if (!theme) return nullptr;
  // Load runs first and the colours are written afterwards, so the twelve values below stand over
  // whatever the load put in those slots.
  theme->Load();
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  theme->GetColorScheme(scheme);
  // Values can be set only on a concrete scheme. If the theme gives another kind, or there is no
  // manager, the theme is still returned with the colours it has after Load.
  auto* target = dynamic_cast<dgxio::color::Scheme*>(scheme.get());
  vlo::smart_pointer<dgxio::color::Manager> manager;
  page->GetColorManager(manager);
  if (target && manager) {
    static const std::pair<std::int32_t, std::uint32_t> kColors[] = {
        {dgxio::color::kDk1, 0x000000},     {dgxio::color::kLt1, 0xFFFFFF},     {dgxio::color::kDk2, 0x1F497D},
        {dgxio::color::kLt2, 0xEEECE1},     {dgxio::color::kAccent1, 0x4F81BD}, {dgxio::color::kAccent2, 0xC0504D},
        {dgxio::color::kAccent3, 0x9BBB59}, {dgxio::color::kAccent4, 0x8064A2}, {dgxio::color::kAccent5, 0x4BACC6},
        {dgxio::color::kAccent6, 0xF79646}, {dgxio::color::kHlink, 0x0000FF},   {dgxio::color::kFolHlink, 0x800080}};
    for (const auto& [slot, rgb] : kColors) {
      // Each byte of 0xRRGGBB becomes a fraction of 255. For 0x1F497D that is 31/255, 73/255 and
      // 125/255, about 0.12, 0.29 and 0.49, with full opacity.
      dgxio::color::RGBA c{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
      dgxio::color::Value v;
      manager->NewRGB(v, &c);
      target->SetValue(slot, v);
    }
  }
  return theme;
}

/// A list style of a master read into a new item of the page; null when the element is absent.
TextStyles* LoadTextStyles(PartRoot* page, const mdml::C_CT_TextListStyle* element) {
  // Null means that the master states no such style; ApplyTextStyles and WritePart test for it and
  // skip the style instead of writing an empty one.
  if (!element) return nullptr;
  auto* styles = new TextStyles(page);
  styles->Load(element);
  return styles;
}

// The root elements are created by type, so the qualified name has to be given here before the
// page is saved as XML.
void SetPmlRoot(sbind::Element* e, std::string_view local) { e->SetQName(kPmlNamespace, "pml", local); }

// The content is cut to nothing and rewound before the write. Otherwise a shorter text written
// over a longer one would leave the old tail behind it.
void WriteBytes(opc::Part* part, std::span<const std::byte> bytes) {
  if (!part) throw exception("a part to write has not been made");
  auto content = part->content();
  content->set_size(0);
  content->seek(0);
  content->write(bytes.data(), bytes.size());
}

}  // namespace

// ---- layouts ----

Layout::Layout(Master* m, opc::Part* part) : BaseSlide(m, m->GetTask(), part), master(m) {}

// For a slide whose editor page has no layout page above it: there is only a layout number, and
// Save makes the page. The number is the editor's, whereas after Load the same field holds the
// file's type; Create maps the file's value to the editor's and WritePart maps the other way, so
// the two must not be mixed. Placeholders of such a layout are not written in full.
Layout::Layout(Master* m, opc::Part* part, std::int32_t layoutNumber)
    : BaseSlide(m, m->GetTask(), part), layoutType(layoutNumber), reducedPlaceholders(true), master(m) {}

// The page belongs to the document already, so pageFlag is cleared and the destructor leaves it
// alone. showMasterShapes is a starting value that Save replaces from the page's flags.
Layout::Layout(Master* m, opc::Part* part, CPSlide* layoutPage)
    : BaseSlide(m, m->GetTask(), layoutPage, part),
      pageFlag(false),
      layoutType(layoutPage ? std::optional<std::int32_t>(layoutPage->GetLayoutKind()) : std::nullopt),
      showMasterShapes(false),
      master(m) {}

// The constructor that takes an editor page and a completed Create both clear pageFlag, so their
// pages outlive this item. A page that Save makes for a layout number does not clear it.
Layout::~Layout() {
  // A page made for the run only leaves the document with it.
  if (pageFlag && editorPage) editorPage->RemoveFromDocument(0);
}

dgxio::Theme* Layout::GetTheme() { return master ? master->GetTheme() : nullptr; }

namespace {

/// A placeholder that states no type and inherits none is an object placeholder, as the schema
/// defaults the type (without it the shape would lose its placeholder and its body's levels).
void TakeDefaultPlaceholderType(AShape* shape) {
  // Call this after the placeholder has been offered to the pages above, because a link supplies a
  // missing type. A p:ph with just an idx that finds a body above becomes a body; one that finds
  // nothing becomes type 9. Setting the default earlier would hide the inherited type.
  PlaceholderInfo* info = shape ? shape->GetPlaceholder() : nullptr;
  if (info && !info->type && !info->inherited) info->type = 9;  // obj
}

}  // namespace

// This serves the layout's own shapes, which look straight to the master. ResolvePlaceholder below
// serves the shapes of slides, which search this layout first.
void Layout::LinkPlaceholder(AShape* shape) {
  if (master) master->ResolvePlaceholder(shape);
  TakeDefaultPlaceholderType(shape);
}

void Layout::ResolvePlaceholder(AShape* shape) {
  // By index whatever the types, then by type, then through the master's fallback.
  if (FindPlaceholderByIndex(shape)) return;
  // A missing type counts as body here, so a slide placeholder without type or idx can still land
  // on the layout's body. The master is asked only after both searches in this layout fail.
  if (FindPlaceholderByType(shape)) return;
  if (master) master->ResolvePlaceholder(shape);
}

// Only a layout made from a bare layout number reduces its placeholders; its other shapes, and all
// shapes of other layouts, are written in full.
bool Layout::IsWrittenInFull(AShape* shape) { return !(reducedPlaceholders && shape && shape->GetPlaceholder()); }

void Layout::FinishShapeExport(AShape* shape) {
  if (shape && shape->GetPlaceholder()) FinishPlaceholderText(shape->GetEditorObject(), shape->GetTextBody());
}

// The master part has room for the title, body and other styles but not for the editor's further
// body kinds. For a text of such a kind the master page's style is therefore put on the layout
// placeholder as its list style. The test relies on those kinds being numbered in one run from
// kKindCenterBody to kKindQuarterBody.
void Layout::FinishPlaceholderText(CPSlideObject* object, TextBody* body) {
  auto* text = object && body ? dynamic_cast<CPText*>(object->GetText()) : nullptr;
  if (!text) return;
  const std::int32_t kind = text->GetTextKind();
  if (kind < CPText::kKindCenterBody || kind > CPText::kKindQuarterBody) return;
  CPSlide* masterPage = master ? master->GetEditorMaster() : nullptr;
  body->SetListStyleFrom(masterPage ? masterPage->GetTextStyle(kind) : nullptr, this);
}

// The master's colour scheme must be in place before this, as it is the base for the layout's
// override; Master::Load reads its colour map before it loads any layout. The element is kept in a
// member, since items made here refer to it later.
void Layout::Load() {
  if (loaded) return;
  element = ReadPart<pml::C_CT_SlideLayout>(this);
  LoadColorOverride(colorScheme, element->get_clrMapOvr(), master ? master->colorScheme.get() : nullptr);
  if (auto v = element->get_showMasterSp()) showMasterShapes = *v != 0;
  if (auto v = element->get_type()) layoutType = *v;
  // The tree is stored in shapeTree before it is read because LoadCommonData registers the
  // placeholders of the page's own tree for the pages below.
  shapeTree = new Group(this, this, this);
  LoadCommonData(shapeTree, element->get_cSld());
  // The same element is read into a second tree. The first supplies the objects of the layout's
  // own page, the second the copies put on slides, so making copies never disturbs the objects on
  // the layout page.
  applicatorTree = new Group(this, this, this);
  // LoadCommonData reads the background on each call, so the item from the first reading is
  // dropped and the one from the second is kept.
  background = nullptr;
  LoadCommonData(applicatorTree, element->get_cSld());
  LoadTransition(element->get_transition());
  loaded = true;
}

void Layout::Create() {
  DocIOSite* site = GetSite();
  CPSlide* masterPage = master ? master->GetEditorMaster() : nullptr;
  // Without a master page the layout gets no page and this is not an error: Slide::Create sees the
  // missing page and copies the layout's shapes onto the slide instead.
  if (!site || !masterPage) return;
  editorPage = site->CreateMaster(masterPage, GetFollowFlags());
  if (!editorPage) return;
  // A type that the table does not hold leaves the layout kind the new page came with.
  if (layoutType)
    if (auto it = LayoutTypeToEditorLayout().find(*layoutType); it != LayoutTypeToEditorLayout().end())
      editorPage->SetLayoutKind(it->second);
  ShapeBuilder& builder = *new ShapeBuilder(this, editorPage);  // an item of the run
  if (shapeTree) shapeTree->ReadChildren(&builder, this);
  // The layout's own background and colours reach its page (and so the slides that follow it).
  if (background) ApplyBackgroundTo(editorPage, [&](dgxio::AttrSet& set) { ApplyBackground(set); });
  // Without an override the page's scheme entries are left alone, since the layout then takes its
  // colours from the master.
  if (hasColorOverride) FillEditorScheme(editorPage);
  pageFlag = false;
}

// The builder is given the slide as its context and the slide's page as its target, so the objects
// land there and not on the layout. The applicator decides what is passed on.
void Layout::ApplyShapesToSlide(Slide* slide) {
  if (!slide || !applicatorTree) return;
  LayoutApplicator applicator(slide);
  ShapeBuilder& builder = *new ShapeBuilder(slide, slide->GetEditorSlide());  // an item of the run
  // One tree serves several slides. The objects made for the previous slide are let go first, so
  // that this slide gets new ones and the earlier slide keeps its own.
  applicatorTree->ReleaseEditorObjects();
  applicatorTree->ReadChildren(&builder, &applicator);
}

void Layout::Save() {
  if (master && master->GetPart()) GetPart()->relationships().add(master->GetPart(), Uri(package::kRelSlideMaster));
  if (!editorPage) {
    DocIOSite* site = GetSite();
    CPSlide* masterPage = master ? master->GetEditorMaster() : nullptr;
    // Flags 7 are bits 0, 1 and 2 together (1 + 2 + 4): the new page follows the master's objects,
    // colours and background, as there is nothing of its own to state.
    editorPage = site && masterPage ? site->CreateMaster(masterPage, 7) : nullptr;
    if (!editorPage) throw exception("the layout page of " + NameOf(GetPart()) + " could not be made");
    editorPage->EndImport();
    if (layoutType) editorPage->SetLayout(*layoutType);
    // The top bit is masked off to get a small page number: an id of 0x80000003 gives 3.
    pageNumber = static_cast<std::uint32_t>(editorPage->GetId()) & 0x7FFFFFFFu;
  }
  const std::uint32_t flags = editorPage->GetFlags();
  // The colour context is chosen before the shapes are saved, because they are written in it. A
  // page that follows the scheme shares the master's translator, so Master::Save must have run.
  if (!(flags & CPSlide::kFollowScheme)) UseTranslator(*this, this, editorPage);
  else UseTranslatorOf(*this, master);
  SaveShapes(editorPage);
  dgxio::AttrSet set = Hold(editorPage->GetBackgroundAttributes());
  // With true, a layout whose page has no fill of its own gets no background item and writes no
  // p:bg, so it goes on inheriting. Passing false would give it a background that covers the
  // master's.
  background = SlideBackground::Create(this, true, this, set);
  showMasterShapes = (flags & CPSlide::kFollowObjects) != 0;
}

void Layout::WritePart() {
  auto root = GetIoScope()->Create<pml::C_CT_SlideLayout>();
  SetPmlRoot(root.get(), "sldLayout");
  // On export layoutType is the editor's layout number, and the table turns it into the file's
  // type. A number without an entry leaves the attribute out.
  if (layoutType)
    if (auto it = EditorLayoutToLayoutType().find(*layoutType); it != EditorLayoutToLayoutType().end())
      root->set_type(it->second);
  root->set_cSld(BuildCommonSlideData());
  root->set_showMasterSp(showMasterShapes);
  root->ensure_clrMapOvr().ensure_masterClrMapping();
  SaveXml(root.get());
}

// ---- masters ----

Master::Master(Presentation* p, opc::Part* part, std::uint32_t masterId)
    : BaseSlide(p, p->GetTask(), part), presentation(p), id(masterId) {}

// The editor page's id is taken whole, top bit included, because WritePart counts the layout ids
// up from it.
Master::Master(Presentation* p, CPSlide* editor, opc::Part* part)
    : BaseSlide(p, p->GetTask(), editor, part),
      presentation(p),
      id(editor ? static_cast<std::uint32_t>(editor->GetId()) : 0),
      editorMaster(editor) {}

// The list is searched in sequence because it is kept in the order of adding, and that order is
// the order in which WritePart lists the layouts. Load also uses the search to recognise a part
// that is listed twice.
Layout* Master::GetLayout(opc::Part* layoutPart) const {
  for (const auto& [part, layout] : layoutsByPart)
    if (part == layoutPart) return layout;
  return nullptr;
}

// The idx is not tried on a master, since it pairs slide and layout placeholders; here the type
// alone decides. A ctrTitle that the master does not hold falls back to the master's title.
void Master::ResolvePlaceholder(AShape* shape) {
  if (FindPlaceholderByType(shape)) return;
  ResolveByFallbackType(shape);
}

void Master::ResolveByFallbackType(AShape* shape) {
  PlaceholderInfo* info = shape ? shape->GetPlaceholder() : nullptr;
  // A placeholder that is already linked keeps its link, and one without a type has nothing to
  // fall back from.
  if (!info || info->inherited || !info->type) return;
  const std::optional<std::int32_t> fallback = FallbackPlaceholderType(*info->type);
  if (!fallback) return;
  auto it = placeholdersByType.find(*fallback);
  // The registered placeholder may be the very one being resolved. Linking it to itself would make
  // a chain of inheritance without an end.
  if (it != placeholdersByType.end() && it->second != info) info->SetInherited(it->second);
}

// The order matters: theme, then the colour map over it, then the shape tree that registers the
// placeholders, and the layouts last, because each layout takes its base scheme and its inherited
// placeholders from this master while it loads.
void Master::Load() {
  if (loaded) return;
  auto element = ReadPart<pml::C_CT_SlideMaster>(this);
  theme = LoadTheme(this);
  LoadColorMap(*this, this, theme, element->get_clrMap());
  shapeTree = new Group(this, this, this);
  LoadCommonData(shapeTree, element->get_cSld());
  LoadTransition(element->get_transition());
  // Moving the pointer does not move the element, so items that already point into it stay valid.
  // It has to live as long as the page does, not just for this call.
  readElement = std::move(element);
  auto* read = static_cast<pml::C_CT_SlideMaster*>(readElement.get());
  if (const pml::C_CT_SlideMasterTextStyles* styles = read->get_txStyles()) {
    titleStyle = LoadTextStyles(this, styles->get_titleStyle());
    bodyStyle = LoadTextStyles(this, styles->get_bodyStyle());
    otherStyle = LoadTextStyles(this, styles->get_otherStyle());
  }
  if (const pml::C_CT_SlideLayoutIdList* list = read->get_sldLayoutIdLst()) {
    for (std::size_t i = 0; i < list->count_sldLayoutId(); ++i) {
      const pml::C_CT_SlideLayoutIdListEntry* entry = list->item_sldLayoutId(i);
      const auto rid = entry ? entry->get_rel_id() : std::nullopt;
      opc::Relationship* r = rid ? GetPart()->relationships().by_id(*rid) : nullptr;
      opc::Part* target = r ? r->target_part() : nullptr;
      // An entry that names nothing, or a part listed before, is left out.
      if (!target || GetLayout(target)) continue;
      auto* layout = new Layout(this, target);
      // The layout is listed before it is loaded, so a later entry that names the same part finds
      // it and is skipped.
      layoutsByPart.emplace_back(target, layout);
      layout->Load();
    }
  }
  loaded = true;
}

// The master page has to exist before anything is built on it, and the layouts come last, since
// Layout::Create takes this master's page as its base. A missing site ends the step quietly; a
// page that cannot be made stops the run.
void Master::Create() {
  DocIOSite* site = GetSite();
  if (!site) return;
  editorMaster = editorPage = site->CreateMaster(nullptr, 0);
  if (!editorMaster) throw exception("the master of " + NameOf(GetPart()) + " could not be made");
  ShapeBuilder& builder = *new ShapeBuilder(this, editorMaster);  // an item of the run
  if (shapeTree) shapeTree->ReadChildren(&builder, this);
  // Items that had to wait for other shapes are settled once all children have been read.
  ResolvePending();
  ApplyBackgroundTo(editorMaster, [&](dgxio::AttrSet& set) { ApplyBackground(set); });
  if (transition) transition->ApplyTo(editorMaster, true);
  FillEditorScheme(editorMaster);
  ApplyTextStyles();
  for (const auto& [part, layout] : layoutsByPart) layout->Create();
}

void Master::Save() {
  CPDoc* doc = GetDocument();
  if (!presentation || !editorMaster) throw exception("there is no master to write");
  // The theme is numbered after the master's id without its top bit: id 0x80000001 gives
  // theme1.xml.
  const std::u16string name = u"/ppt/theme/theme" + Decimal(static_cast<std::uint32_t>(editorMaster->GetId()) & 0x7FFFFFFFu) + u".xml";
  opc::Part* themePart = presentation->CreatePart(GetPart(), name, kTypeTheme, package::kRelTheme);
  // The theme is related from the presentation part as well as from the master, so with several
  // masters the presentation relates each of their themes.
  presentation->GetPart()->relationships().add(themePart, Uri(package::kRelTheme));
  dgxio::AScope* scope = GetScope();
  dgxio::ThemePart* item = scope ? scope->GetFactory()->CreateThemePart(scope, themePart) : nullptr;
  theme = item ? item->GetTheme() : nullptr;
  if (!theme) throw exception("the theme of " + NameOf(GetPart()) + " could not be made");

  // This first translator works on the page's scheme and serves to extract the theme. After the
  // theme is saved it is replaced by the theme's own translator, and the text styles, shapes and
  // background below are written with that one. Saving them earlier would express their colours
  // against the wrong scheme.
  UseTranslator(*this, this, editorMaster);
  dgxio::AttrSet defaults = Hold(doc ? doc->GetDefaultAttributes() : nullptr);
  // A missing set is replaced by an empty one, so the extraction has a set to read from in either
  // case.
  if (!defaults) defaults.CreateInstance();
  dgxio::AttrSet pageBackground = Hold(editorMaster->GetBackgroundAttributes());
  if (!pageBackground) pageBackground.CreateInstance();
  theme->ExtractFrom(translator, defaults, pageBackground);
  try {
    theme->Save();
  } catch (const std::exception& e) {
    throw exception(std::string("the theme could not be written: ") + e.what());
  }
  theme->GetColorTranslator(translator);
  if (translator) translator->GetScheme(colorScheme);

  titleStyle = new TextStyles(this);
  titleStyle->FillFrom(editorMaster->GetTextStyle(0), this);
  bodyStyle = new TextStyles(this);
  bodyStyle->FillFrom(editorMaster->GetTextStyle(1), this);
  // The master's own style of other text (a master read with p:otherStyle, or one the editor made),
  // none without one: the document's default, written as p:defaultTextStyle, holds the last master's
  // style after an open, and every master writing it would lose the others' styles.
  if (CPTextStyle* other = editorMaster->GetTextStyle(CPText::kKindOther)) {
    otherStyle = new TextStyles(this);
    otherStyle->FillFrom(other, this);
  }

  SaveShapes(editorMaster);
  // With false a background item is made even when the page holds no fill, and the master then
  // writes a theme reference. Layouts, slides and notes slides pass true, since they can inherit.
  background = SlideBackground::Create(this, false, this, pageBackground);
}

void Master::ApplyTextStyles() {
  if (!editorMaster) return;
  // The centred styles state no alignment and no bullet of their own: the title and body styles
  // merged below give them.
  for (const std::int32_t type : {CPText::kKindCenterTitle, CPText::kKindCenterBody, CPText::kKindHalfBody,
                                  CPText::kKindQuarterBody})
    ClearCentredStyleLevels(editorMaster->GetOrCreateTextStyle(type), type);
  if (titleStyle) titleStyle->ApplyTo(editorMaster->GetOrCreateTextStyle(CPText::kKindTitle), this, true);
  if (bodyStyle) bodyStyle->ApplyTo(editorMaster->GetOrCreateTextStyle(CPText::kKindBody), this, true);
  if (otherStyle) {
    // The document has one default text style but may have several masters, so the last master
    // applied determines it. The master's own copy on the next step keeps its style apart, and
    // Save finds it there.
    if (CPDoc* doc = GetDocument()) otherStyle->ApplyTo(doc->GetDefaultTextStyle(), this, true);
    otherStyle->ApplyTo(editorMaster->GetOrCreateTextStyle(CPText::kKindOther), this, true);
  }
}

// The layout is saved and written at once, which needs this master's part and translator to be
// ready. Layouts are added while slides are saved, so Master::WritePart has to come after the
// slides, or its id list would miss some.
Layout* Master::AddLayout(Layout* layout) {
  layoutsByPart.emplace_back(layout->GetPart(), layout);
  layout->Save();
  layout->WritePart();
  return layout;
}

// Slides on the same layout page share one layout part: the first call makes and writes it, and
// later calls return it from the map.
Layout* Master::GetLayoutForPage(CPSlide* layoutPage) {
  if (auto it = layoutsByPage.find(layoutPage); it != layoutsByPage.end()) return it->second;
  opc::Part* part = presentation->CreateLayoutPart(GetPart());
  auto* layout = new Layout(this, part, layoutPage);
  layoutsByPage.emplace(layoutPage, layout);
  return AddLayout(layout);
}

// The counterpart for slides without a layout page: one layout part for each layout number under
// this master. The two maps are separate, so a page and a number of the same kind give two parts.
Layout* Master::GetLayoutForNumber(std::int32_t layoutNumber) {
  if (auto it = layoutsByNumber.find(layoutNumber); it != layoutsByNumber.end()) return it->second;
  opc::Part* part = presentation->CreateLayoutPart(GetPart());
  auto* layout = new Layout(this, part, layoutNumber);
  layoutsByNumber.emplace(layoutNumber, layout);
  return AddLayout(layout);
}

void Master::WritePart() {
  auto root = GetIoScope()->Create<pml::C_CT_SlideMaster>();
  SetPmlRoot(root.get(), "sldMaster");
  root->set_cSld(BuildCommonSlideData());
  // ST_ColorSchemeIndex: dk1 1, lt1 2, dk2 3, lt2 4, accent1..6 5..10, hlink 11, folHlink 12.
  mdml::C_CT_ColorMapping& map = root->ensure_clrMap();
  // This is the plain mapping that LoadColorMap also starts from: bg1 to lt1, tx1 to dk1, bg2 to
  // lt2 and tx2 to dk2. The theme was extracted from this page's own colours, so the map needs no
  // swaps.
  map.set_bg1(2);
  map.set_tx1(1);
  map.set_bg2(4);
  map.set_tx2(3);
  map.set_accent1(5);
  map.set_accent2(6);
  map.set_accent3(7);
  map.set_accent4(8);
  map.set_accent5(9);
  map.set_accent6(10);
  map.set_hlink(11);
  map.set_folHlink(12);

  pml::C_CT_SlideLayoutIdList& list = root->ensure_sldLayoutIdLst();
  std::set<std::uint32_t>& used = presentation->writtenIds;
  // Masters and layouts draw on one set of ids. The ids of all masters go in before any layout id
  // is chosen, and the set is kept in the presentation so that masters written later see the
  // layout ids given here.
  for (const auto& [part, m] : presentation->masters) used.insert(m->GetId());
  std::uint32_t n = 0;
  for (const auto& [part, layout] : layoutsByPart) {
    // The master's id plus the entry's place, unless that is taken or out of range: then the next
    // id above every one written.
    std::uint64_t candidate = std::uint64_t{id} + (++n);
    // With master id 0x80000000 the layouts get 0x80000001, 0x80000002 and so on. If a second
    // master holds 0x80000001, the first layout takes 0x80000002, one above the highest used; the
    // second then finds 0x80000002 taken and gets 0x80000003. The sums are in 64 bits, so going
    // past 0xFFFFFFFF is noticed instead of wrapping to a small id.
    if (candidate < 0x80000000ull || candidate > 0xFFFFFFFFull || used.count(static_cast<std::uint32_t>(candidate))) {
      candidate = used.empty() ? 0x80000000ull : std::max<std::uint64_t>(*used.rbegin() + 1ull, 0x80000000ull);
      if (candidate > 0xFFFFFFFFull) throw exception("no layout id is left");
    }
    used.insert(static_cast<std::uint32_t>(candidate));
    pml::C_CT_SlideLayoutIdListEntry& e = list.append_sldLayoutId();
    e.set_id(static_cast<std::uint32_t>(candidate));
    // The relationship is only looked up here; it has to exist from the time the layout part was
    // made.
    e.set_rel_id(GetPart()->relationships().id_of(part));
  }

  pml::C_CT_SlideMasterTextStyles& styles = root->ensure_txStyles();
  if (titleStyle) styles.set_titleStyle(titleStyle->Build());
  if (bodyStyle) styles.set_bodyStyle(bodyStyle->Build());
  if (otherStyle) styles.set_otherStyle(otherStyle->Build());
  SaveXml(root.get());
}

// ---- the notes master ----

NotesMaster::NotesMaster(Presentation* p, opc::Part* part) : BaseSlide(p, p->GetTask(), part) {}
NotesMaster::NotesMaster(Presentation* p, CPSlide* editor, opc::Part* part)
    : BaseSlide(p, p->GetTask(), editor, part) {}

// As with a master, the theme precedes the colour map and the map precedes the shapes. The notes
// style is read from the element after it has been stored in the page, so that it outlives this
// call.
void NotesMaster::Load() {
  if (loaded) return;
  auto element = ReadPart<pml::C_CT_NotesMaster>(this);
  theme = LoadTheme(this);
  LoadColorMap(*this, this, theme, element->get_clrMap());
  shapeTree = new Group(this, this, this);
  LoadCommonData(shapeTree, element->get_cSld());
  readElement = std::move(element);
  notesStyle = LoadTextStyles(this, static_cast<pml::C_CT_NotesMaster*>(readElement.get())->get_notesStyle());
  loaded = true;
}

void NotesMaster::Create() {
  DocIOSite* site = GetSite();
  if (!site) return;
  // The document hands out its notes master page, and having none is accepted: the notes master's
  // shapes are then not built.
  editorPage = site->GetNotesMaster(0);
  if (!editorPage) return;
  ShapeBuilder& builder = *new ShapeBuilder(this, editorPage);  // an item of the run
  if (shapeTree) shapeTree->ReadChildren(&builder, this);
  ApplyBackgroundTo(editorPage, [&](dgxio::AttrSet& set) { ApplyBackground(set); });
}

void NotesMaster::Save() {
  Presentation* presentation = GetPresentation();
  if (!presentation || !editorPage) throw exception("there is no notes master to write");
  const std::u16string name =
      u"/ppt/theme/notesTheme" + Decimal(static_cast<std::uint32_t>(editorPage->GetId()) & 0x7FFFFFFFu) + u".xml";
  opc::Part* themePart = presentation->CreatePart(GetPart(), name, kTypeTheme, package::kRelTheme);
  // The theme of the notes master is a fixed resource written as it stands; nothing is extracted
  // from the editor page. No shapes are saved here either, since WritePart starts from a template.
  WriteBytes(themePart, NotesThemeResource());
}

void NotesMaster::WritePart() {
  // The template, its placeholders at the frames of the notes master's own (those it has: an
  // opened file's notes master keeps its file's frames).
  auto root = GetIoScope()->Create<pml::C_CT_NotesMaster>();
  // The template is parsed straight into the root element, so whatever is not changed below is
  // written as the template has it. A template that fails to parse stops the export.
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(NotesMasterResource(), "notesMaster.xml"));
  if (!sbind::sax::load_element_here(GetIoScope(), nullptr, stream.get(), root.get()))
    throw exception("the notes master template does not parse");
  // The first object of a kind wins, as emplace does not replace an entry, so a second placeholder
  // of the same kind has no effect on the frame.
  std::map<std::int32_t, CPSlideObject*> byKind;
  if (editorPage) {
    CPDrawingGroupIterator it;
    editorPage->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next())
      if (CPSlideObject* o = it.GetCurrentObject(); o && o->GetPlaceholderType() > 0)
        byKind.emplace(o->GetPlaceholderType(), o);
  }
  pml::C_CT_GroupShape* tree = root->get_cSld() ? root->get_cSld()->get_spTree() : nullptr;
  for (std::size_t i = 0; tree && i < tree->count_sp(); ++i) {
    pml::C_CT_Shape* sp = tree->item_sp(i);
    const pml::C_CT_Placeholder* ph = sp && sp->get_nvSpPr() && sp->get_nvSpPr()->get_nvPr()
                                          ? sp->get_nvSpPr()->get_nvPr()->get_ph()
                                          : nullptr;
    const std::optional<std::int32_t> type = ph ? ph->get_type() : std::nullopt;
    const std::optional<std::int32_t> kind = type ? MapPlaceholderKind(*type) : std::nullopt;
    auto found = kind ? byKind.find(*kind) : byKind.end();
    mdml::C_CT_Transform2D* xfrm = sp->get_spPr() ? sp->get_spPr()->get_xfrm() : nullptr;
    // A template shape keeps its frame when its type does not map, when the page has no
    // placeholder of that kind, or when the template gives no complete transform to write into.
    if (found == byKind.end() || !xfrm || !xfrm->get_off() || !xfrm->get_ext()) continue;
    // An object without a frame of its own keeps the template's.
    const CPRectF b = found->second->GetBounds();
    // Only a frame that is empty in both directions is passed over. One with no width but a height
    // of 20 points still counts.
    if (!(b.right > b.left) && !(b.bottom > b.top)) continue;
    // A point is 12700 EMU, so 72 points become 914400. A value that is not finite becomes 0, and
    // the rest is clamped to the range the schema allows for a coordinate; converting an
    // out-of-range double to an integer would be undefined.
    auto emu = [](float points) {
      const double v = std::isfinite(points) ? std::round(static_cast<double>(points) * 12700.0) : 0.0;
      return static_cast<std::int64_t>(std::clamp(v, -27273042329600.0, 27273042316900.0));
    };
    xfrm->get_off()->set_x(emu(b.left));
    xfrm->get_off()->set_y(emu(b.top));
    // Extents may not be negative. A frame from 100 to 90 across that has a positive height passes
    // the test above, and its width is written as 0.
    xfrm->get_ext()->set_cx(std::max<std::int64_t>(0, emu(b.right - b.left)));
    xfrm->get_ext()->set_cy(std::max<std::int64_t>(0, emu(b.bottom - b.top)));
  }
  SaveXml(root.get());
}

// ---- notes slides ----

NotesSlide::NotesSlide(NotesMaster* nm, Slide* s, opc::Part* part)
    : BaseSlide(nm ? static_cast<Item*>(nm) : static_cast<Item*>(s), s->GetTask(), part), notesMaster(nm), slide(s) {}

dgxio::Theme* NotesSlide::GetTheme() { return notesMaster ? notesMaster->GetTheme() : nullptr; }

// The notes master must be loaded first, since its scheme is the base for this page's colour
// override; without one the base is null.
void NotesSlide::Load() {
  if (loaded) return;
  auto element = ReadPart<pml::C_CT_NotesSlide>(this);
  if (auto v = element->get_showMasterSp()) showMasterShapes = *v != 0;
  LoadColorOverride(colorScheme, element->get_clrMapOvr(), notesMaster ? notesMaster->colorScheme.get() : nullptr);
  shapeTree = new Group(this, this, this);
  LoadCommonData(shapeTree, element->get_cSld());
  readElement = std::move(element);
  loaded = true;
}

void NotesSlide::Create() {
  DocIOSite* site = GetSite();
  // The notes page hangs on the slide's editor page, so Slide::Create calls this only after it has
  // made that page.
  if (!site || !slide || !slide->GetEditorSlide()) return;
  std::uint32_t flags = showMasterShapes ? CPSlide::kFollowObjects : 0u;
  if (!hasColorOverride) flags |= CPSlide::kFollowScheme;
  if (!background && !(notesMaster && notesMaster->background)) flags |= CPSlide::kFollowBackground;
  editorPage = site->GetNotesPage(slide->GetEditorSlide(), flags);
  if (!editorPage) return;
  ShapeBuilder& builder = *new ShapeBuilder(this, editorPage);  // an item of the run
  if (shapeTree) shapeTree->ReadChildren(&builder, this);
}

// The page is fetched from the slide's editor page here, not handed to the constructor, and the
// page number is set at the same point. This relationship leads back to the slide; the one from
// slide to notes comes from Slide::Save.
void NotesSlide::Save() {
  CPSlide* editorSlide = slide ? slide->GetEditorSlide() : nullptr;
  editorPage = editorSlide ? editorSlide->GetNotesSlide() : nullptr;
  if (!editorPage) throw exception("there is no notes page to write");
  pageNumber = static_cast<std::uint32_t>(editorPage->GetId()) & 0x7FFFFFFFu;
  GetPart()->relationships().add(slide->GetPart(), Uri(kRelSlideRel));
  if (notesMaster && notesMaster->GetPart())
    GetPart()->relationships().add(notesMaster->GetPart(), Uri(package::kRelNotesMaster));
  // A notes slide builds its translator from its own page without looking at the follow flag,
  // unlike slides and layouts.
  UseTranslator(*this, this, editorPage);
  SaveShapes(editorPage);
  dgxio::AttrSet set = Hold(editorPage->GetBackgroundAttributes());
  background = SlideBackground::Create(this, true, this, set);
}

void NotesSlide::WritePart() {
  auto root = GetIoScope()->Create<pml::C_CT_NotesSlide>();
  SetPmlRoot(root.get(), "notes");
  root->set_cSld(BuildCommonSlideData());
  root->ensure_clrMapOvr().ensure_masterClrMapping();
  SaveXml(root.get());
}

// ---- slides ----

Slide::Slide(Presentation* p, Master* m, Layout* l, opc::Part* part)
    : BaseSlide(m ? static_cast<Item*>(m) : static_cast<Item*>(p), p->GetTask(), part), master(m), layout(l) {}

Slide::Slide(Presentation* p, Master* m, CPSlide* editor, opc::Part* part)
    : BaseSlide(m ? static_cast<Item*>(m) : static_cast<Item*>(p), p->GetTask(), editor, part),
      master(m),
      editorSlide(editor) {
  // This replaces the number the base class derived from the id: editor id 1 gives 256, the lowest
  // value the schema allows for a slide id.
  if (editor) pageNumber = static_cast<std::uint32_t>(editor->GetId()) + 255u;
}

// A layout answers for the theme even when it returns none; the slide's master is asked only when
// there is no layout.
dgxio::Theme* Slide::GetTheme() {
  if (layout) return layout->GetTheme();
  return master ? master->GetTheme() : nullptr;
}

// The layout passes on to its master what it cannot resolve itself. A slide without a layout links
// nothing, and a placeholder without a type then becomes an object placeholder.
void Slide::LinkPlaceholder(AShape* shape) {
  if (layout) layout->ResolvePlaceholder(shape);
  TakeDefaultPlaceholderType(shape);
}

void Slide::Load() {
  if (loaded) return;
  auto element = ReadPart<pml::C_CT_Slide>(this);
  Presentation* presentation = GetPresentation();
  if (!layout) Warn(this, GetPart(), "it has no layout of a master; it is placed on the first master");

  if (opc::Part* notesPart = presentation ? FirstTarget(GetPart(), kRelNotesSlide) : nullptr) {
    // The notes master is recognised by its part among those the presentation has already loaded,
    // so the notes masters must be loaded before the slides.
    opc::Part* notesMasterPart = FirstTarget(notesPart, package::kRelNotesMaster);
    NotesMaster* notesMaster = nullptr;
    for (const auto& [part, nm] : presentation->notesMasters)
      if (part == notesMasterPart) notesMaster = nm;
    if (!notesMaster) {
      // A notes slide without its notes master takes the presentation's.
      notesMaster = presentation->GetNotesMaster();
      Warn(this, notesPart, "it names no notes master of the presentation");
    }
    // The notes master may still be null if the presentation has none. The notes slide then takes
    // the slide as its parent item and has no theme.
    notesSlide = new NotesSlide(notesMaster, this, notesPart);
    notesSlide->Load();
  }

  if (auto v = element->get_showMasterSp()) showMasterShapes = *v != 0;
  // A slide that does not state the attribute is shown, so the flag is set before the attribute is
  // looked at.
  show = true;
  if (auto v = element->get_show()) show = *v != 0;
  // The layout's scheme already includes the layout's own override, so it comes before the
  // master's.
  dgxio::color::AScheme* base = layout ? layout->colorScheme.get() : master ? master->colorScheme.get() : nullptr;
  LoadColorOverride(colorScheme, element->get_clrMapOvr(), base);
  shapeTree = new Group(this, this, this);
  LoadCommonData(shapeTree, element->get_cSld());
  LoadTransition(element->get_transition());
  readElement = std::move(element);
  loaded = true;
}

void Slide::Create() {
  DocIOSite* site = GetSite();
  if (!site) return;
  // The slide stands on its layout's page, which carries the layout's background, colours and
  // objects: the slide's own flags say whether it follows them.
  const std::uint32_t flags = OwnFollowFlags(showMasterShapes);
  // A null layout page is passed on as it is, and the slide then stands on no particular layout.
  // The flags come from what Load found: shown master shapes, a colour override and a background.
  editorSlide = editorPage = site->CreateSlide(layout ? layout->GetEditorPage() : nullptr, flags);
  if (!editorSlide) throw exception("the slide of " + NameOf(GetPart()) + " could not be made");
  if (layout && layout->layoutType)
    if (auto it = LayoutTypeToEditorLayout().find(*layout->layoutType); it != LayoutTypeToEditorLayout().end())
      editorSlide->SetLayoutKind(it->second);
  if (notesSlide) notesSlide->Create();
  // The layout's decoration: a slide on its layout's page shows it through that page (when it follows
  // the page's objects) and writes it back in the layout part, so copies on the slide would be drawn
  // twice and written twice on every save. Only a slide that could not be placed on the page gets
  // the copies.
  if (layout && !layout->GetEditorPage()) layout->ApplyShapesToSlide(this);
  // The waiting items of the layout's copies are settled first, and the list is emptied so that
  // they are not handled again together with the slide's own shapes below.
  ResolvePending();
  pending.clear();
  ShapeBuilder& builder = *new ShapeBuilder(this, editorSlide);  // an item of the run
  if (shapeTree) shapeTree->ReadChildren(&builder, this);
  ResolvePending();
  if (background) ApplyBackgroundTo(editorSlide, [&](dgxio::AttrSet& set) { ApplyBackground(set); });
  if (hasColorOverride) FillEditorScheme(editorSlide);
  // The layout's transition goes on first and the slide's after it, so the slide's settings have
  // the last word. The second argument says whether the slide is shown: the layout's call passes
  // true, and the slide's call then puts the real state in place.
  if (layout && layout->transition && layout->transition->GetElement()) layout->transition->ApplyTo(editorSlide, true);
  if (transition) transition->ApplyTo(editorSlide, show);
}

void Slide::Save() {
  Presentation* presentation = GetPresentation();
  if (!presentation || !editorSlide) throw exception("there is no slide to write");
  // A page above that itself has a master is a layout page, and its layout part is used or made.
  // If the page above is the master itself, the layout is found by the slide's layout number
  // instead.
  CPSlide* above = editorSlide->GetMaster();
  if (master && above && above->GetMaster()) layout = master->GetLayoutForPage(above);
  if (master && !layout) layout = master->GetLayoutForNumber(editorSlide->GetLayoutKind());
  if (layout) GetPart()->relationships().add(layout->GetPart(), Uri(package::kRelSlideLayout));

  if (editorSlide->GetNotesSlide()) {
    // The notes part is named after the slide's id, saved and written within this step. It uses
    // the slide's part for its relationship back, which therefore must exist by now.
    opc::Part* notesPart =
        presentation->CreatePart(GetPart(), u"/ppt/notesSlides/notesSlide" + Decimal(static_cast<std::uint32_t>(editorSlide->GetId())) + u".xml",
                                 kTypeNotesSlide, kRelNotesSlide);
    notesSlide = new NotesSlide(presentation->GetNotesMaster(), this, notesPart);
    notesSlide->Save();
    notesSlide->WritePart();
  }

  const std::uint32_t flags = editorSlide->GetFlags();
  // A slide with its own scheme gets its own translator; otherwise it shares the layout's, or the
  // master's when there is no layout. This precedes SaveShapes because the shapes are written with
  // it.
  if (!(flags & CPSlide::kFollowScheme)) UseTranslator(*this, this, editorSlide);
  else if (layout) UseTranslatorOf(*this, layout);
  else UseTranslatorOf(*this, master);
  // The item is made even for a slide without a transition effect, because it also carries the
  // shown state that WritePart reads.
  transition = new Transition(this);
  transition->ExtractFrom(editorSlide);
  SaveShapes(editorSlide);
  dgxio::AttrSet set = Hold(editorSlide->GetBackgroundAttributes());
  background = SlideBackground::Create(this, true, this, set);
  showMasterShapes = (flags & CPSlide::kFollowObjects) != 0;
}

void Slide::WritePart() {
  auto root = GetIoScope()->Create<pml::C_CT_Slide>();
  SetPmlRoot(root.get(), "sld");
  root->set_cSld(BuildCommonSlideData());
  root->set_showMasterSp(showMasterShapes);
  root->ensure_clrMapOvr().ensure_masterClrMapping();
  if (transition) {
    if (auto e = transition->Save()) root->set_transition(std::move(e));
    // Only a hidden slide states the attribute; leaving it out means shown, which is how Load
    // reads it.
    if (!transition->IsShown()) root->set_show(false);
  }
  SaveXml(root.get());
}

// ---- the factory ----

namespace {

// The overloads separate the two directions: those taking just parts serve the import, where the
// editor page comes later, and those taking an editor page serve the export. The items are made
// with plain new and handed out as raw pointers, as their lifetime is managed by the run that owns
// them.
class Pages final : public PageFactory {
public:
  Master* CreateMaster(Presentation* p, opc::Part* part, std::uint32_t id) override { return new Master(p, part, id); }
  Master* CreateMaster(Presentation* p, CPSlide* editor, opc::Part* part) override { return new Master(p, editor, part); }
  NotesMaster* CreateNotesMaster(Presentation* p, opc::Part* part) override { return new NotesMaster(p, part); }
  NotesMaster* CreateNotesMaster(Presentation* p, CPSlide* editor, opc::Part* part) override {
    return new NotesMaster(p, editor, part);
  }
  Slide* CreateSlide(Presentation* p, Master* m, Layout* l, opc::Part* part) override { return new Slide(p, m, l, part); }
  Slide* CreateSlide(Presentation* p, Master* m, CPSlide* editor, opc::Part* part) override {
    return new Slide(p, m, editor, part);
  }
};

}  // namespace

// The factory holds no state, so one instance made on the first call can serve all runs. Callers
// get a reference and must not delete it.
PageFactory& DefaultPages() {
  static Pages pages;
  return pages;
}

}  // namespace msoxie
