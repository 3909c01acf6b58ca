/*
 * Reads and writes the presentation part and drives the masters, notes master and slides it lists.
 * On import Load parses the XML and makes an item for each page, and FinishLoad then has the items
 * create their editor pages between the site's BeginImport and EndImport. On export Save makes
 * parts and items from the editor document and writes the page parts, and SaveMainPart afterwards
 * writes the presentation's own XML from what Save gathered. Both directions share the masters,
 * notesMasters, slidesById and slideOrder members, with slideOrder giving the sequence of the
 * slides.
 */
#include "pptx/Presentation.h"

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <algorithm>
#include <array>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/DocIOSite.h"
#include "drawingml/Item.h"
#include "drawingml/Theme.h"
#include "platform/base/Resources.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Exception.h"
#include "pptx/Pages.h"
#include "pptx/PresentationProps.h"
#include "pptx/Resources.h"
#include "pptx/Task.h"
#include "pptx/text/TextStyles.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace package {
#define VL_REL u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
#define VL_PML u"application/vnd.openxmlformats-officedocument.presentationml."
const char16_t kRelOfficeDocument[] = VL_REL "officeDocument";
const char16_t kRelSlideMaster[] = VL_REL "slideMaster";
const char16_t kRelSlideLayout[] = VL_REL "slideLayout";
const char16_t kRelNotesMaster[] = VL_REL "notesMaster";
const char16_t kRelSlide[] = VL_REL "slide";
const char16_t kRelTableStyles[] = VL_REL "tableStyles";
const char16_t kRelPresProps[] = VL_REL "presProps";
const char16_t kRelTheme[] = VL_REL "theme";
const char16_t kTypePresentation[] = VL_PML "presentation.main+xml";
const char16_t kTypeSlideshow[] = VL_PML "slideshow.main+xml";
const char16_t kTypeTemplate[] = VL_PML "template.main+xml";
const char16_t kTypeSlideMaster[] = VL_PML "slideMaster+xml";
const char16_t kTypeSlideLayout[] = VL_PML "slideLayout+xml";
const char16_t kTypeNotesMaster[] = VL_PML "notesMaster+xml";
const char16_t kTypeSlide[] = VL_PML "slide+xml";
const char16_t kTypeTableStyles[] = VL_PML "tableStyles+xml";
const char16_t kTypePresProps[] = VL_PML "presProps+xml";
#undef VL_REL
#undef VL_PML

// The extension is matched with its dot and in lower case; any other text, .pptx included, gives
// the presentation type.
const char16_t* MainContentType(std::u16string_view extension) {
  if (extension == u".ppsx") return kTypeSlideshow;
  if (extension == u".potx") return kTypeTemplate;
  return kTypePresentation;
}
}  // namespace package

namespace {

constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr std::int32_t kEmuPerPoint = 12700;

// ST_SlideSizeType in the schema's order (1 screen4x3 ... 16 screen16x10) to the page setup's index.
constexpr std::array<std::int32_t, 16> kTypeToPageSize = {12, 11, 2, 0, 13, 7, 8, 10, 1, 3, 5, 4, 6, 9, 8, 8};

// The map is keyed by the address, not the text, so callers pass the package constants, which live
// as long as the program. A std::map does not move its elements when it grows, so the returned
// reference stays valid.
const opc::URI& Type(const char16_t* uri) {
  // The few relationship types looked up, each made once.
  static std::map<const char16_t*, opc::URI> made;
  auto it = made.find(uri);
  if (it == made.end()) it = made.emplace(uri, opc::URI(uri)).first;
  return it->second;
}

opc::Part* TargetOfFirst(opc::Part* source, const char16_t* type) {
  if (!source) return nullptr;
  opc::Relationship* r = source->relationships().first_of_type(Type(type));
  return r ? r->target_part() : nullptr;
}

opc::Part* TargetOfId(opc::Part* source, const std::optional<std::u16string>& id) {
  if (!source || !id) return nullptr;
  opc::Relationship* r = source->relationships().by_id(*id);
  return r ? r->target_part() : nullptr;
}

std::int32_t ClampSlideCoordinate(std::int64_t v) {
  // Clamped at 64 bits before the narrowing, so that an oversized value ends at the bound instead
  // of wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kMinSlideCoordinate, kMaxSlideCoordinate));
}

/// The slides an iterator walks, in its order; the iterator is released.
std::vector<CPSlideCollection::Element> Walk(CPSlideIterator* it) {
  // Gathers the pages first, so that the callers' loops, which create parts and items, run with
  // the iterator already released.
  std::vector<CPSlideCollection::Element> out;
  if (!it) return out;
  for (; !it->IsDone(); it->Next()) out.push_back(it->Current());
  it->Release();
  return out;
}

std::u16string Number(std::int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::int32_t SlideSizeTypeToPageSize(std::int32_t type) {
  // Types count from 1, so type 1 reads entry 0 and gives 12, and type 16 reads entry 15 and gives
  // 8. Anything outside 1 to 16 gives -1, which FinishLoad treats like a custom size.
  if (type < 1 || type > static_cast<std::int32_t>(kTypeToPageSize.size())) return -1;
  return kTypeToPageSize[static_cast<std::size_t>(type - 1)];
}

// The rows searched hold each index from 0 to 13 once, so the answer is unambiguous. Index 8 also
// stands in rows 15 and 16 of the table; it is written as type 7, so those two types do not come
// back as they were read.
std::optional<std::int32_t> PageSizeToSlideSizeType(std::int32_t index) {
  // The first fourteen rows of the reading table, turned round.
  for (std::size_t i = 0; i < 14; ++i)
    if (kTypeToPageSize[i] == index) return static_cast<std::int32_t>(i + 1);
  return std::nullopt;
}

Presentation::Presentation(Item* parent, opc::Part* part) : PartRoot(parent, parent->GetTask(), part) {}
Presentation::~Presentation() = default;

Master* Presentation::FindMaster(opc::Part* part) const {
  for (const auto& [p, m] : masters)
    if (p == part) return m;
  return nullptr;
}

Slide* Presentation::FindSlide(std::uint32_t id) const {
  auto it = slidesById.find(id);
  return it == slidesById.end() ? nullptr : it->second;
}

NotesMaster* Presentation::GetNotesMaster() const { return notesMasters.empty() ? nullptr : notesMasters.front().second; }

// Pages that name the same theme part share one item. The item enters the map before its theme
// loads, so a later request for the part gets the theme from the map and does not load it again.
dgxio::Theme* Presentation::GetTheme(opc::Part* themePart) {
  if (!themePart) return nullptr;
  if (auto it = themes.find(themePart); it != themes.end()) return it->second->GetTheme();
  dgxio::ThemePart* item = GetScope()->GetFactory()->CreateThemePart(GetScope(), themePart);
  if (!item) return nullptr;
  themes.emplace(themePart, item);
  if (dgxio::Theme* theme = item->GetTheme()) {
    theme->Load();
    return theme;
  }
  return nullptr;
}

// ---- loading ----

void Presentation::Load() {
  if (loaded) return;
  sbind::impl::IOSCOPE* io = GetIoScope();
  PageFactory* pages = task->GetPages();
  opc::Part* part = GetPart();

  auto root = io->Create<pml::C_CT_Presentation>();
  // The scope may already hold failures from other parts. Only one added by this parse is quoted
  // as the reason.
  const std::size_t failuresBefore = io->failures().size();
  if (!LoadXml(root.get())) {
    std::string why = io->failures().size() > failuresBefore ? io->failures().back().message
                                                              : std::string("it is empty or missing");
    throw exception("the presentation part could not be read: " + why);
  }

  opc::Part* stylesPart = TargetOfFirst(part, package::kRelTableStyles);
  tableStyles = pages->CreateTableStyleList(this, stylesPart);
  if (stylesPart && tableStyles) tableStyles->Load();

  opc::Part* propsPart = TargetOfFirst(part, package::kRelPresProps);
  properties = new PresentationProps(this, propsPart);
  if (propsPart) properties->Load();

  // Masters are read before the slides, which look up their master and layout among the items made
  // here. A master part listed twice is taken once.
  if (const pml::C_CT_SlideMasterIdList* list = root->get_sldMasterIdLst()) {
    for (std::size_t i = 0; i < list->count_sldMasterId(); ++i) {
      const pml::C_CT_SlideMasterIdListEntry* entry = list->item_sldMasterId(i);
      opc::Part* target = TargetOfId(part, entry->get_rel_id());
      if (!target || FindMaster(target)) continue;
      Master* master = pages->CreateMaster(this, target, entry->get_id().value_or(0));
      if (!master) continue;
      masters.emplace_back(target, master);
      master->Load();
    }
  }

  if (const pml::C_CT_NotesMasterIdList* list = root->get_notesMasterIdLst()) {
    if (const pml::C_CT_NotesMasterIdListEntry* entry = list->get_notesMasterId()) {
      if (opc::Part* target = TargetOfId(part, entry->get_id())) {
        if (NotesMaster* notes = pages->CreateNotesMaster(this, target)) {
          notesMasters.emplace_back(target, notes);
          notes->Load();
        }
      }
    }
  }

  if (const pml::C_CT_SlideIdList* list = root->get_sldIdLst()) {
    for (std::size_t i = 0; i < list->count_sldId(); ++i) {
      const pml::C_CT_SlideIdListEntry* entry = list->item_sldId(i);
      opc::Part* target = TargetOfId(part, entry->get_rel_id());
      if (!target) continue;
      const std::uint32_t id = entry->get_id().value_or(0);
      // An id or a part listed before would make the same slide twice: the first entry stands.
      if (slidesById.count(id) ||
          std::any_of(slidesByPart.begin(), slidesByPart.end(), [&](const auto& e) { return e.first == target; }))
        continue;
      // The slide list names no layout, so it is found through the relationships: slide to layout,
      // layout to master. If that master was not loaded, both are passed as null and the slide is
      // still made.
      opc::Part* layoutPart = TargetOfFirst(target, package::kRelSlideLayout);
      opc::Part* masterPart = TargetOfFirst(layoutPart, package::kRelSlideMaster);
      Master* master = masterPart ? FindMaster(masterPart) : nullptr;
      Layout* layout = master && layoutPart ? master->GetLayout(layoutPart) : nullptr;
      Slide* slide = pages->CreateSlide(this, master, layout, target);
      if (!slide) continue;
      slidesByPart.emplace_back(target, slide);
      slide->Load();
      slidesById.emplace(id, slide);
      // Keeps the order of the list, which FinishLoad follows when it creates the slides; the map
      // serves lookups by id.
      slideOrder.push_back(id);
    }
  }

  if (const pml::C_CT_SlideSize* size = root->get_sldSz()) {
    // Read wide (slots 0 and 1 are cx and cy), so that a size beyond 32 bits is clamped like any
    // other instead of dropped; a number beyond 64 bits saturates.
    auto wide = [size](int slot) -> std::optional<std::int64_t> {
      if (auto v = size->attr_i64(slot)) return v;
      std::string_view s = size->attr_raw(slot).value_or("");
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
      const bool negative = !s.empty() && s.front() == '-';
      if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
      // attr_i64 has already refused the text, so a plain run of digits here is a number beyond 64
      // bits: 99999999999999999999 becomes INT64_MAX and is then clamped. Text such as "12pt"
      // gives no value and leaves the coordinate as it was.
      if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
      return negative ? INT64_MIN : INT64_MAX;
    };
    if (auto v = wide(0)) cx = ClampSlideCoordinate(*v);
    if (auto v = wide(1)) cy = ClampSlideCoordinate(*v);
    if (auto v = size->get_type()) type = *v;
  }

  // The style of text in shapes that are not placeholders.
  if (const mdml::C_CT_TextListStyle* style = root->get_defaultTextStyle()) {
    defaultTextStyle = pages->CreateTextStyles(this);
    if (defaultTextStyle) defaultTextStyle->Load(style);
  }
  readElement_ = std::move(root);
}

void Presentation::FinishLoad() {
  DocIOSite* site = GetSite();
  if (!site) throw exception("finish loading failed!");
  site->BeginImport();
  if (properties) properties->FinishLoad();
  // The order matters: slides are made on the layout pages their masters create, and their notes
  // pages come after the notes masters.
  for (const auto& [part, master] : masters) master->Create();
  // Text outside placeholders follows the presentation's default text style where the file has one
  // (the masters' other-text styles, merged into the document's default above, give the rest).
  if (defaultTextStyle && !masters.empty())
    if (CPDoc* doc = GetDocument()) defaultTextStyle->ApplyTo(doc->GetDefaultTextStyle(), masters.front().second, true);
  for (const auto& [part, notes] : notesMasters) notes->Create();
  for (std::uint32_t id : slideOrder)
    if (Slide* slide = FindSlide(id)) slide->Create();
  if (!site->EndImport()) throw exception("finish loading failed!");

  CPDoc* doc = GetDocument();
  // A size needs both coordinates; with one missing the page setup stays as it is.
  if (!doc || !cx || !cy) return;
  // Whole points, the remainder dropped: 9144000 by 6858000 EMU gives 720 by 540.
  const std::int32_t width = *cx / kEmuPerPoint, height = *cy / kEmuPerPoint;
  CPPageSetupSettings& setup = doc->Settings().PageSetup();
  const std::int32_t index = type ? SlideSizeTypeToPageSize(*type) : -1;
  // A named size sets its index together with the file's own measures. An unknown type, no type or
  // the custom index sets just width and height.
  if (index >= 0 && index != CPPageSetupSettings::kCustomSize) {
    setup.SetStandardSize(index, width, height);
  } else {
    setup.SetWidth(width);
    setup.SetHeight(height);
  }
}

// ---- saving ----

opc::Part* Presentation::CreatePart(opc::Part* source, const std::u16string& name, const char16_t* contentType,
                                    const char16_t* relationshipType) {
  vlo::smart_pointer<opc::Package> pkg;
  GetPackage(pkg);
  opc::Part* made = pkg ? pkg->create_part(name, contentType) : nullptr;
  // A missing package and a refused creation both throw here, so callers use the result without
  // testing it. The name is narrowed unit by unit, which suits the ASCII names made in these
  // methods.
  if (!made) throw exception("the part " + std::string(name.begin(), name.end()) + " could not be made");
  if (source) source->relationships().add(made, Type(relationshipType));
  return made;
}

// The counter runs across all masters, so layout names do not repeat: after two layouts of the
// first master the next one is slideLayout3.xml, whichever master asks.
opc::Part* Presentation::CreateLayoutPart(opc::Part* masterPart) {
  return CreatePart(masterPart, u"/ppt/slideLayouts/slideLayout" + Number(++layoutParts_) + u".xml",
                    package::kTypeSlideLayout, package::kRelSlideLayout);
}

void Presentation::Save() {
  CPDoc* doc = GetDocument();
  if (!doc) throw exception("there is no document to write");
  PageFactory* pages = task->GetPages();
  opc::Part* part = GetPart();

  // Masters: the top-level ones in collection order (layouts are written by their master).
  std::map<std::int32_t, Master*> byEditorId;
  CPSlide* firstMaster = nullptr;
  {
    std::vector<CPSlide*> kept;
    const auto all = Walk(doc->GetMasterIterator());
    for (const auto& s : all)
      if (s && !s->GetMaster()) kept.push_back(s.get());
    // Taken from the editor pages, not from the items made: if the factory makes no item for this
    // master, the lookup near the end finds nothing and no default text style is made.
    if (!kept.empty()) firstMaster = kept.front();
    for (CPSlide* editor : kept) {
      // The mask clears the sign bit, so the part name never holds a minus: id 0x80000001 makes
      // slideMaster1.xml.
      const std::uint32_t n = static_cast<std::uint32_t>(editor->GetId()) & 0x7FFFFFFFu;
      opc::Part* mp = CreatePart(part, u"/ppt/slideMasters/slideMaster" + Number(n) + u".xml",
                                 package::kTypeSlideMaster, package::kRelSlideMaster);
      Master* master = pages->CreateMaster(this, editor, mp);
      if (!master) continue;
      masters.emplace_back(mp, master);
      byEditorId[editor->GetId()] = master;
      master->Save();
    }
  }

  if (CPSlide* notesPage = doc->FindNotesMaster()) {
    opc::Part* np = CreatePart(part, u"/ppt/notesMasters/notesMaster1.xml", package::kTypeNotesMaster,
                               package::kRelNotesMaster);
    if (NotesMaster* notes = pages->CreateNotesMaster(this, notesPage, np)) {
      notesMasters.emplace_back(np, notes);
      notes->Save();
      notes->WritePart();
    }
  }

  {
    const auto slides = Walk(doc->GetSlideIterator());
    for (const auto& ref : slides) {
      CPSlide* editor = ref.get();
      if (!editor) continue;
      opc::Part* sp = CreatePart(part, u"/ppt/slides/slide" + Number(editor->GetId()) + u".xml",
                                 package::kTypeSlide, package::kRelSlide);
      // A slide's direct master may be a layout page, and byEditorId holds top-level masters, so
      // the chain is climbed to its end. A slide without a master goes on with null.
      CPSlide* top = editor->GetMaster();
      while (top && top->GetMaster()) top = top->GetMaster();
      Master* master = nullptr;
      if (top)
        if (auto found = byEditorId.find(top->GetId()); found != byEditorId.end()) master = found->second;
      Slide* slide = pages->CreateSlide(this, master, editor, sp);
      if (!slide) continue;
      slidesByPart.emplace_back(sp, slide);
      slide->Save();
      // Slide ids in the file start at 256 under the schema, so editor id 1 becomes 256. FindSlide
      // has to be asked with this shifted id.
      const std::uint32_t id = static_cast<std::uint32_t>(editor->GetId()) + 255u;
      slidesById[id] = slide;
      slideOrder.push_back(id);
    }
  }

  // A master that no slide uses still gets one layout: a master written without layouts would
  // count as unused when the file is opened again and be dropped, leaving a presentation without
  // slides with no master at all.
  for (const auto& [mp, master] : masters)
    if (master->layoutsByPart.empty()) master->GetLayoutForNumber(2);
  // Master parts are written after the slides are saved, since a slide may ask its master for a
  // further layout and the master's XML is written with the layouts handed out.
  for (const auto& [mp, master] : masters) master->WritePart();
  for (std::uint32_t id : slideOrder)
    if (Slide* slide = FindSlide(id)) slide->WritePart();

  opc::Part* styles = CreatePart(part, u"/ppt/tableStyles.xml", package::kTypeTableStyles, package::kRelTableStyles);
  const auto bytes = TableStylesResource();
  styles->content()->write(bytes.data(), bytes.size());

  if (firstMaster)
    if (auto found = byEditorId.find(firstMaster->GetId()); found != byEditorId.end()) {
      defaultTextStyle = pages->CreateTextStyles(this);
      if (defaultTextStyle) defaultTextStyle->FillFrom(doc->GetDefaultTextStyle(), found->second);
    }

  const CPPageSetupSettings& setup = doc->Settings().PageSetup();
  // Widened before the multiplication, since more than 169093 points would pass 32 bits; 720
  // points give 9144000.
  cx = ClampSlideCoordinate(static_cast<std::int64_t>(setup.GetWidth()) * kEmuPerPoint);
  cy = ClampSlideCoordinate(static_cast<std::int64_t>(setup.GetHeight()) * kEmuPerPoint);
  // An index outside 0 to 13 gives no type, and SaveMainPart then leaves the attribute out.
  type = PageSizeToSlideSizeType(setup.GetPageSize());

  opc::Part* props = CreatePart(part, u"/ppt/presProps.xml", package::kTypePresProps, package::kRelPresProps);
  properties = new PresentationProps(this, props);
  properties->Collect();
}

// Runs after Save, which fills the lists, size and styles used here and adds the relationships
// whose ids are looked up by part.
void Presentation::SaveMainPart() {
  sbind::impl::IOSCOPE* io = GetIoScope();
  opc::Part* part = GetPart();
  auto root = io->Create<pml::C_CT_Presentation>();
  root->SetQName(kPmlNamespace, "pml", "presentation");

  pml::C_CT_SlideMasterIdList& masterList = root->ensure_sldMasterIdLst();
  for (const auto& [mp, master] : masters) {
    pml::C_CT_SlideMasterIdListEntry& e = masterList.append_sldMasterId();
    e.set_id(master->GetId());
    e.set_rel_id(part->relationships().id_of(mp));
  }
  if (!slideOrder.empty()) {
    pml::C_CT_SlideIdList& slideList = root->ensure_sldIdLst();
    for (std::uint32_t id : slideOrder) {
      Slide* slide = FindSlide(id);
      pml::C_CT_SlideIdListEntry& e = slideList.append_sldId();
      e.set_id(id);
      e.set_rel_id(part->relationships().id_of(slide ? slide->GetPart() : nullptr));
    }
  }
  if (!notesMasters.empty())
    root->ensure_notesMasterIdLst().ensure_notesMasterId().set_id(
        part->relationships().id_of(notesMasters.front().first));
  if (defaultTextStyle) root->set_defaultTextStyle(defaultTextStyle->Build());
  if (properties) properties->Save();
  if (cx && cy) {
    pml::C_CT_SlideSize& size = root->ensure_sldSz();
    size.set_cx(*cx);
    size.set_cy(*cy);
    if (type) size.set_type(*type);
  }
  // The schema requires a notes size. It is fixed at 7.5 by 10 inches (540 by 720 points),
  // whatever the document holds.
  mdml::C_CT_PositiveSize2D& notes = root->ensure_notesSz();
  notes.set_cx(6858000);
  notes.set_cy(9144000);
  SaveXml(root.get());
}

}  // namespace msoxie
