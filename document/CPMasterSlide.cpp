/*
 * Implements a master slide: its background, colour schemes, text styles by text type, and
 * placeholders. all_ remembers placeholders by type, whether shown or not, while current_ holds
 * those of the layout in force. SetLayout copies a layout record and rebuilds current_ from it; on
 * import the record and the placeholders are supplied first and EndImport then ties them together.
 * Edits to the title and body are gathered in one update command, opened on selection or on
 * request and handed to the document when it ends.
 */
#include "document/CPMasterSlide.h"

#include "document/CPDoc.h"
#include "document/CPUpdateCommand.h"
#include "platform/base/Resources.h"

namespace {

constexpr std::int32_t kBackgroundShape = 831;
constexpr std::int32_t kTextTypesOnInit[] = {0, 1, 4, 5, 6, 7, 8};
// Type 4 is missing here, unlike in the list for Init, so an import without that style does not
// get one from EndImport.
constexpr std::int32_t kTextTypesOnImport[] = {0, 1, 5, 6, 7, 8};
constexpr std::uint32_t kMasterIdBit = 0x80000000;

bool IsTitleOrBody(const CPSlideObject* o) {
  return o && (o->GetPlaceholderType() == layout::kMasterTitlePh || o->GetPlaceholderType() == layout::kMasterBody);
}

}  // namespace

// The built-in schemes must be added before GetAt(1), because the list has nothing to give until
// then.
CPMasterSlide::CPMasterSlide() : layout_(*GetSlideLayoutInfo(0)) {
  schemes_.AddBuiltIn();
  CPSlide::SetColorScheme(*schemes_.GetAt(1), false);
}

CPMasterSlide::~CPMasterSlide() = default;

void CPMasterSlide::GetDisplayName(std::u16string& out) const {
  // The master bit is taken off for display, so id 0x80000001 is shown with the number 1.
  out = FormatNumbered(kDisplayNameId, static_cast<std::uint32_t>(GetId()) & ~kMasterIdBit);
}

// Does nothing when the slide has no background attributes. Attribute 387 is written only when
// asked for, which AttachDrawing does and the two Init methods do not.
void CPMasterSlide::SetBackgroundDefaults(bool withBackColor) {
  IAttributeSet* bg = GetBackgroundAttributes();
  if (!bg) return;
  bg->SetValue(443, 1);
  bg->SetValue(385, static_cast<std::int32_t>(scheme::Ref(scheme::kBackground)));
  if (withBackColor) bg->SetValue(387, static_cast<std::int32_t>(scheme::Ref(scheme::kAccent)));
  bg->SetValue(kBackgroundShape, 0x10001);
}

bool CPMasterSlide::Init() {
  if (!CPSlide::Init()) return false;
  SetBackgroundDefaults(false);
  for (std::int32_t type : kTextTypesOnInit) GetOrCreateTextStyle(type);
  return true;
}

// Creates no text styles, unlike Init; EndImport adds the ones still missing, so imported styles
// are not replaced.
bool CPMasterSlide::InitForImport() {
  if (!CPSlide::InitForImport()) return false;
  SetBackgroundDefaults(false);
  return true;
}

HRESULT CPMasterSlide::AttachDrawing() {
  const HRESULT hr = CPSlide::AttachDrawing();
  if (FAILED(hr)) return hr;
  SetBackgroundDefaults(true);
  return hr;
}

bool CPMasterSlide::EndImport() {
  // Re-place the layout's placeholders without moving anything.
  ClearCurrentPlaceholders();
  // Cleared so that a later GetPlaceholder does not run ApplyLayout and move the imported
  // placeholders.
  layoutDirty_ = false;
  const CPPlacementRecord& placement = *GetLayoutPlacementInfo(layout_[0]);
  for (std::int32_t i = 0; i < placement[0] && i < 8; ++i) {
    const std::int32_t type = layout_[static_cast<std::size_t>(i) + 1];
    // With reuse on, an imported placeholder of this type is taken from all_, and a new one is
    // made only if there is none.
    if (CPRef<CPSlideObject> o = TakePlaceholder(type, true)) current_[type] = o;
  }
  for (std::int32_t type : kTextTypesOnImport)
    if (!GetTextStyle(type)) GetOrCreateTextStyle(type);
  FinishObjects();
  return CPSlide::EndImport();
}

// Without a document both sizes are 0. GetSlideRect instead returns false and leaves its output
// untouched.
void CPMasterSlide::GetSlideSize(float& width, float& height) const {
  width = height = 0;
  if (CPDoc* doc = GetDocument()) {
    const CPPageSetupSettings& page = doc->Settings().PageSetup();
    width = static_cast<float>(page.GetWidth());
    height = static_cast<float>(page.GetHeight());
  }
}

bool CPMasterSlide::GetSlideRect(CPRectF& out) const {
  CPDoc* doc = GetDocument();
  if (!doc) return false;
  float r[4];
  doc->Settings().PageSetup().GetPageRect(r);
  out = CPRectF(r[0], r[1], r[2], r[3]);
  return true;
}

void CPMasterSlide::Synchronize() {
  // The index returned by ProcessUpdates is stored and passed in again next time, so each call
  // carries on from the last.
  if (IPSSlide* site = GetSite()) SetUpdateIndex(site->ProcessUpdates(this, UpdateIndex()));
}

// Only the page matrix is handled here; a command without one changes nothing. The bounds of each
// object are run through the matrix and set again.
void CPMasterSlide::ApplyUpdateCommand(CPUpdateCommand* command) {
  if (!command) return;
  auto* m = dynamic_cast<CPUpdateData_Matrix*>(command->GetData(update_key::kPageMatrix));
  if (!m) return;
  CPSlideObjectCollection* all = GetObjectsInDrawingOrder();
  if (!all) return;
  for (std::int32_t i = 0; i < all->GetCount(); ++i) {
    if (CPSlideObject* o = all->GetAt(i).get()) {
      CPRectF r = o->GetBounds();
      m->ApplyToBounds(r);
      o->SetBounds(r);
    }
  }
  // Gives back the count held on the collection. The loop has no early exit, so this is reached
  // whenever the collection was obtained.
  all->ReleaseCount();
}

CPTextStyle* CPMasterSlide::GetTextStyle(std::int32_t textType) const {
  auto it = styles_.find(textType);
  return it == styles_.end() ? nullptr : it->second.get();
}

// Returns a borrowed pointer: styles_ owns the style through Adopt. Without a document the style
// is created with no font table.
CPTextStyle* CPMasterSlide::GetOrCreateTextStyle(std::int32_t textType) {
  if (CPTextStyle* s = GetTextStyle(textType)) return s;
  CPDoc* doc = GetDocument();
  CPTextStyle* s = CPTextStyle::Create(doc, this, textType, doc ? doc->FontTable() : nullptr);
  if (!s) return nullptr;
  styles_[textType] = CPRef<CPTextStyle>::Adopt(s);
  return s;
}

void CPMasterSlide::SetLayout(std::int32_t layoutNumber) {
  // Must be set before ApplyLayout, which returns at once when nothing is marked as changed.
  layoutDirty_ = true;
  // A number outside 0 to 28 falls back to the master layout 0 here, not to the blank layout that
  // GetSlideLayoutInfo would choose.
  layout_ = *GetSlideLayoutInfo(layoutNumber >= 0 && layoutNumber < layout::kLayoutCount ? layoutNumber : 0);
  ApplyLayout(layoutNumber);
}

void CPMasterSlide::ClearCurrentPlaceholders() {
  // The map is moved out first, so that current_ is already empty while Delete runs. The
  // references in all_ are kept.
  auto current = std::move(current_);
  current_.clear();
  for (auto& [type, o] : current)
    if (o) o->Delete(0);
}

CPRef<CPSlideObject> CPMasterSlide::TakePlaceholder(std::int32_t type, bool reuse) {
  if (reuse)
    if (auto it = all_.find(type); it != all_.end() && it->second) return it->second;
  CPObjectFactory* f = Factory();
  if (!f) return {};
  CPRef<CPSlideObject> o;
  f->CreateShapeObject(o, ObjectSite(), 1, static_cast<std::int32_t>(kMasterIdBit), type);
  // Filed under the type the object reports. emplace leaves an existing entry alone, so a new
  // object made with reuse off does not push out the remembered one.
  if (o) all_.emplace(o->GetPlaceholderType(), o);
  return o;
}

bool CPMasterSlide::ApplyLayout(std::int32_t layoutNumber) {
  if (!layoutDirty_) return true;
  // Cleared before the work starts, so a GetPlaceholder call made from within does not start it
  // again.
  layoutDirty_ = false;
  const CPPlacementRecord& placement = *GetLayoutPlacementInfo(layout_[0]);
  ClearCurrentPlaceholders();
  // Only the two master layouts take back the remembered placeholders; other layouts get new ones.
  const bool reuse = layoutNumber == 0 || layoutNumber == 1;
  // For layout 0 the placement is {2, 0, 0}: the master title and then the master body go to
  // position 0 with layout indexes 0 and 1. The limit of 8 keeps i + 1 inside the nine-word
  // records, since the geometry may come from a file.
  for (std::int32_t i = 0; i < placement[0] && i < 8; ++i) {
    const std::int32_t type = layout_[static_cast<std::size_t>(i) + 1];
    CPRef<CPSlideObject> o = TakePlaceholder(type, reuse);
    if (!o) break;  // the factory cannot make placeholders: stop here
    PlacePlaceholder(o.get(), placement[static_cast<std::size_t>(i) + 1]);
    o->SetLayoutIndex(i);
    current_.emplace(type, o);
    UpdateObjectMap(o, -1);
  }
  return true;
}

CPSlideObject* CPMasterSlide::GetPlaceholder(std::int32_t type) const {
  // A pending layout is applied before the look-up, hence the const_cast in a const method.
  if (layoutDirty_) const_cast<CPMasterSlide*>(this)->ApplyLayout(0);
  auto it = all_.find(type);
  return it == all_.end() ? nullptr : it->second.get();
}

void CPMasterSlide::AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) {
  CPObjectFactory* f = Factory();
  if (!object || !f || !f->CreatePlaceholder(object, placeholderType)) return;
  // Read only after CreatePlaceholder has succeeded, since this is the type the object is filed
  // under. An earlier holder is deleted, unless it is this same object being added again.
  const std::int32_t type = object->GetPlaceholderType();
  if (auto it = all_.find(type); it != all_.end() && it->second && it->second != object) it->second->Delete(0);
  all_[type] = object;
}

void CPMasterSlide::KeepImportedPlaceholder(CPSlideObject* object) {
  if (!object || object->GetPlaceholderType() <= 0) return;
  // The first object of a type is kept; later ones with the same type are ignored, as are null
  // objects and types of 0 or less.
  all_.emplace(object->GetPlaceholderType(), CPRef<CPSlideObject>(object));
}

void CPMasterSlide::SetLayoutRecord(std::int32_t geometry, const std::uint8_t types[8]) {
  // The geometry is stored unchecked. An unknown one such as 40 later gets the empty placement, so
  // nothing is placed for it.
  layout_[0] = geometry;
  for (std::size_t i = 0; i < 8; ++i) layout_[i + 1] = types[i];
}

void CPMasterSlide::GetLayoutRecord(std::int32_t& geometry, std::uint8_t types[8]) const {
  geometry = layout_[0];
  for (std::size_t i = 0; i < 8; ++i) types[i] = static_cast<std::uint8_t>(layout_[i + 1] & 0xFF);
}

void CPMasterSlide::SetColorSchemeList(std::int32_t count, const COLORREF* colors) {
  // An empty or null list keeps the present schemes. Otherwise colors must hold count times
  // kEntries values, with scheme i starting at i times kEntries, the same order GetColorSchemeList
  // writes.
  if (count <= 0 || !colors) return;
  schemes_.RemoveAll();
  for (std::int32_t i = 0; i < count; ++i) {
    auto s = std::make_unique<CPColorScheme>();
    s->SetColors(colors + static_cast<std::ptrdiff_t>(i) * scheme::kEntries, scheme::kEntries);
    schemes_.Add(std::move(s));
  }
}

void CPMasterSlide::GetColorSchemeList(std::int32_t& count, std::vector<COLORREF>& out) const {
  count = schemes_.GetCount();
  out.clear();
  for (std::int32_t i = 0; i < count; ++i)
    for (std::int32_t k = 0; k < scheme::kEntries; ++k) out.push_back(schemes_.GetAt(i)->GetColor(k));
}

// ---- update commands of the title and body ----

void CPMasterSlide::OpenUpdateCommand() {
  // One command is open at a time, so a second call keeps the edits already gathered.
  if (open_) return;
  if (CPDoc* doc = GetDocument())
    open_ = CPRefPtr<CPUpdateCommand>::Adopt(doc->CreateUpdateCommand(update_scope::kNormalSlides));
}

bool CPMasterSlide::PostUpdateCommand() {
  // open_ is emptied before the command is handed over, so a command opened during that call is a
  // fresh one. An empty command is dropped and the result is false.
  CPRefPtr<CPUpdateCommand> c = std::move(open_);
  open_ = CPRefPtr<CPUpdateCommand>();
  if (!c || c->IsEmpty()) return false;
  CPDoc* doc = GetDocument();
  return doc && doc->AddUpdateCommand(c.get());
}

void CPMasterSlide::OnSelect(std::uint32_t) { OpenUpdateCommand(); }

void CPMasterSlide::OnDeselect() {
  openedOnRequest_ = false;
  PostUpdateCommand();
}

// Request 1 opens a command if none is open, and request 2 posts it, but only if a request opened
// it. A command opened by OnSelect therefore survives request 2 and waits for OnDeselect. Objects
// other than the master title and body get null.
CPUpdateCommand* CPMasterSlide::GetUpdateCommand(std::int32_t request, CPSlideObject* object) {
  if (!IsTitleOrBody(object)) return nullptr;
  if (request == 2) {
    if (openedOnRequest_) {
      openedOnRequest_ = false;
      PostUpdateCommand();
    }
    return nullptr;
  }
  if (!open_ && request == 1) {
    openedOnRequest_ = true;
    OpenUpdateCommand();
  }
  if (!open_) return nullptr;
  // The caller receives a reference of its own and must release it.
  open_->AddRefCount();
  return open_.get();
}

bool CPMasterSlide::AddObject(CPSlideObject* object, std::int32_t position) {
  UpdateObjectMap(CPRef<CPSlideObject>(object), position);
  return true;
}

// ---- the master layout choice ----

bool CPMasterSlide::IsPlaceholderShown(std::int32_t type) const {
  auto it = all_.find(type);
  // A placeholder may be in all_ without being on the slide. It counts as shown only if looking up
  // its client id on the slide finds this very object.
  return it != all_.end() && it->second && GetObjectById(it->second->GetClientId()) == it->second.get();
}

// Hiding detaches the object but leaves it in all_, so showing it again brings back the same one.
// A placeholder that was never made is not created here. Observers are told even when nothing
// changed.
void CPMasterSlide::ShowTitleAndBody(bool title, bool body) {
  for (auto [type, show] : {std::pair{layout::kMasterBody, body}, std::pair{layout::kMasterTitlePh, title}}) {
    const bool shown = IsPlaceholderShown(type);
    auto it = all_.find(type);
    if (shown && !show)
      DetachObject(it->second.get());
    else if (!shown && show && it != all_.end() && it->second)
      UpdateObjectMap(it->second, -1);
  }
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(hint::kSlidesChanged, reinterpret_cast<std::uintptr_t>(this));
}

std::u16string CPMasterSlide::FooterAreaText(const CPHeaderFooterSettings& hf, std::int32_t type) {
  switch (type) {
    case layout::kMasterFooter: return hf.HasFooter() ? hf.GetFooterText() : std::u16string();
    case layout::kMasterHeader: return hf.HasHeader() ? hf.GetHeaderText() : std::u16string();
    // The text is empty when the date is today's, because GetDateText returns only a user date.
    case layout::kMasterDate: return hf.HasDate() ? hf.GetDateText() : std::u16string();
    default: return {};
  }
}
