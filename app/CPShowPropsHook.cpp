/*
 * Runs a property sheet over a copy of the selection's attributes and applies the outcome as one
 * undoable step. Init prepares two sets: the sheet set with the current values, served by the hook
 * itself, and an empty one in the catcher for the changes. Each ApplyAttributes call first takes
 * back the sheet's previous application, so repeated applies replace each other instead of piling
 * up. The derived hooks supply the page provider, the starting attributes and the targets: the
 * selected objects in one, the backgrounds of the selected slides in the other. Create runs Init,
 * which must succeed before ShowPropertySheet is called.
 */
#include "app/CPShowPropsHook.h"

#include <bit>
#include <cmath>
#include <optional>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/CPUndo.h"
#include "document/CPUndoCommandData.h"
#include "document/IPDocObserver.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Resources.h"
#include "platform/drawing/AttributeSet.h"

namespace sheet_geometry {
// Attribute sets hold 32-bit integers, so a float is stored by its bit pattern, not converted:
// 1.0f becomes 0x3F800000. Reading such an entry as a plain integer gives a meaningless number.
std::int32_t FloatBits(float value) { return std::bit_cast<std::int32_t>(value); }
float BitsFloat(std::int32_t bits) { return std::bit_cast<float>(bits); }
}  // namespace sheet_geometry

namespace {

CPShowPropsHook::SheetRunner& Runner() {
  static CPShowPropsHook::SheetRunner runner;
  return runner;
}

constexpr std::int32_t kFillColor = 385;
constexpr std::uint32_t kUndoBracket = 0x501;

// Gives an empty reference for a null or empty selection. The objects' hook looks the first object
// up again in each method instead of keeping it, so each caller must test the result.
CPRef<CPSlideObject> FirstObject(CPSelection* selection) {
  if (!selection || selection->GetObjectCount() == 0) return {};
  return selection->GetSelectedObjects()->GetFirst();
}

}  // namespace

// Returns the previous runner so that the caller can put it back afterwards.
CPShowPropsHook::SheetRunner CPShowPropsHook::SetSheetRunner(SheetRunner runner) {
  SheetRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

// IUnknown is answered through the IVLAttrSupport2 base, so both requests yield the same pointer.
// No reference is added here, and ShowPropertySheet accordingly releases neither of the pointers
// it obtains this way.
HRESULT CPShowPropsHook::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IVLAttrSupport::kIID || iid == IVLAttrSupport2::kIID)
    *out = static_cast<IVLAttrSupport2*>(this);
  else if (iid == ISpecifyPropertyPages::kIID)
    *out = static_cast<ISpecifyPropertyPages*>(this);
  return *out ? S_OK : E_NOINTERFACE;
}

// Property pages are not offered here: the hook alone lists the pages, and the catcher just
// receives attributes.
HRESULT CPShowPropsHook::XAttributeCatcher::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IVLAttrSupport::kIID || iid == IVLAttrSupport2::kIID)
    *out = static_cast<IVLAttrSupport2*>(this);
  return *out ? S_OK : E_NOINTERFACE;
}

HRESULT CPShowPropsHook::GetAttributeSet(IAttributeSet** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!sheetSet_) return E_FAIL;
  // The caller gets a reference of its own and has to release it. The set is shared, not copied,
  // so changes made through the pointer are seen by the hook.
  sheetSet_->AddRef();
  *out = sheetSet_.get();
  return S_OK;
}

HRESULT CPShowPropsHook::XAttributeCatcher::GetAttributeSet(IAttributeSet** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!set) return E_FAIL;
  set->AddRef();
  *out = set.get();
  return S_OK;
}

HRESULT CPShowPropsHook::ResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value,
                                      std::uint32_t* out) {
  // A property id of 0 stands for the fill colour.
  if (!out) return E_INVALIDARG;
  *out = DoResolveColor(flag, propertyId == 0 ? kFillColor : propertyId, value);
  return S_OK;
}

HRESULT CPShowPropsHook::GetPages(CAUUID* pages) {
  return drawing::CopyPages(pages_, pages);
}

// Calls functions that the derived hooks implement, so it has to run after construction; a base
// constructor could not reach them. The sheet set must exist before AddSheetAttributes fills it.
// On false the hook is unusable, and Create destroys it.
bool CPShowPropsHook::Init() {
  ComRef<IAttributeSet> catcherSet(drawing::NewAttributeSet());
  if (!catcherSet) return false;
  catcher_.set = std::move(catcherSet);
  nothingApplied_ = true;
  sheetSet_ = ComRef<IAttributeSet>(CreateAttributeCopy());
  if (!sheetSet_) return false;
  AddSheetAttributes(sheetSet_.get());
  if (!FillPageList()) return false;
  values_.Init();
  return true;
}

bool CPShowPropsHook::FillPageList() {
  pages_.clear();
  ComRef<ISpecifyPropertyPages> provider(GetPageProvider());
  if (!provider) return false;
  CAUUID list;
  if (provider->GetPages(&list) != S_OK) return false;
  // The list is copied before the provider's array is freed; that array belongs to the receiver of
  // GetPages. An empty list counts as failure, since a sheet needs at least one page.
  pages_.assign(list.pElems, list.pElems + list.cElems);
  drawing::TaskMemFree(list.pElems);
  return !pages_.empty();
}

IAttributeSet* CPShowPropsHook::CopyOf(IAttributeSet* from) {
  if (!from) return nullptr;
  ComRef<IAttributeSet> copy(drawing::NewAttributeSet());
  if (!copy) return nullptr;
  ComRef<IAttributeSet> linked;
  from->GetLinkedObject(linked.Receive());
  copy->CopyFrom(from, 0);
  // The linked object is carried over explicitly, so the copy refers to the same one as the
  // source. Detach then passes the new set's reference to the caller.
  copy->SetLinkedObject(linked.get());
  return copy.Detach();
}

IAttributeSet* CPShowPropsHook::WithoutGeometry(IAttributeSet* set) {
  if (!set) return nullptr;
  ComRef<IAttributeSet> copy;
  if (set->Clone(copy.Receive()) != S_OK || !copy) return nullptr;
  // Relies on the geometry ids from kLeft to kSlideHeight being consecutive; an id added outside
  // that range would reach the drawing as an ordinary property. The removal is done on a clone
  // because ApplyGeometry still needs these entries in the original set.
  for (std::int32_t id = sheet_geometry::kLeft; id <= sheet_geometry::kSlideHeight; ++id) copy->Remove(id);
  return copy.Detach();
}

void CPShowPropsHook::UndoLastApplication() {
  // Moved out first, so the member is empty on every path and the same step cannot be taken back
  // twice.
  CPRefPtr<CPUndoCommand> last = std::move(lastApplication_);
  lastApplication_ = CPRefPtr<CPUndoCommand>();
  CPDoc* doc = owner_ ? owner_->GetDocument() : nullptr;
  if (!doc || !last) return;
  const auto& stack = doc->UndoHistory().UndoStack();
  // Only the sheet's own step: anything the user did before it stays.
  if (!stack.empty() && stack.back().get() == last.get()) doc->Undo();
}

// Wraps the attribute and geometry changes in one undo bracket, then remembers the resulting step
// for UndoLastApplication. If no bracket could be opened, the changes are still made.
void CPShowPropsHook::ApplyCatcher() {
  CPDoc* doc = owner_ ? owner_->GetDocument() : nullptr;
  if (!doc) return;
  const std::int32_t before = doc->UndoHistory().UndoCount();
  // The previous top of the stack is noted so that a new step can be recognised afterwards; with
  // an empty stack there is none to note.
  const CPUndoCommand* top = before > 0 ? doc->UndoHistory().UndoStack().back().get() : nullptr;
  CPUndoCommandData* step = doc->AddUndoData(owner_, nullptr, kUndoBracket, 1);
  bool changed = ApplyToTargets(catcher_.set.get());
  // ApplyGeometry stands on the left of the || so that it runs even when attributes have already
  // changed. The other way round, short-circuiting would skip the geometry.
  changed = ApplyGeometry(catcher_.set.get()) || changed;
  if (step) {
    if (changed)
      step->Commit();
    else
      step->Abort();
  }
  const auto& stack = doc->UndoHistory().UndoStack();
  // If the top is still the old one, the sheet added nothing, and remembering that step would let
  // the next apply undo the user's own work. With A on top before and B after, B is remembered; if
  // the bracket was aborted and A is still on top, nothing is.
  if (!stack.empty() && stack.back().get() != top) lastApplication_ = stack.back();
}

// The first call has nothing to take back and just clears the flag. From the second on, the
// earlier application is undone before the new one: applying a rotation of 10 and then 20 leaves
// one step with 20.
HRESULT CPShowPropsHook::XAttributeCatcher::ApplyAttributes() {
  if (!hook_->nothingApplied_)
    hook_->UndoLastApplication();
  else
    hook_->nothingApplied_ = false;
  hook_->ApplyCatcher();
  if (CPDoc* doc = hook_->owner_ ? hook_->owner_->GetDocument() : nullptr)
    doc->NotifyObservers(hint::kObjectsChanged, 0);
  return S_OK;
}

std::int32_t CPShowPropsHook::ShowPropertySheet(void* parent, std::int32_t page) {
  const std::u16string caption = base::LoadStringOrEmpty(sheet_strings::kCaption);
  IUnknown* objects[2] = {nullptr, nullptr};
  QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&objects[0]));
  catcher_.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&objects[1]));
  // Without a runner the result is 2, and since only 1 leads to an application below, nothing is
  // changed.
  const std::int32_t result = Runner() ? Runner()(caption, parent, page, objects, 2) : 2;
  // Whatever was applied while the sheet was open is taken back first. Result 1 then applies the
  // catcher's final content afresh, so Apply followed by OK leaves a single step, while any other
  // result leaves the earlier application undone.
  if (!nothingApplied_)
    UndoLastApplication();
  else
    nothingApplied_ = false;
  if (result == 1) ApplyCatcher();
  return result;
}

// ---------------------------------------------------------------------------------------------
// The objects' sheet

CPShowObjectPropsHook* CPShowObjectPropsHook::Create(CPSelection* selection) {
  // An object is required up front because the attributes, geometry and pages are all read from
  // the first one selected. Null means there was none or Init failed.
  if (!FirstObject(selection)) return nullptr;
  auto* hook = new CPShowObjectPropsHook(selection);
  if (!hook->Init()) {
    Destroy(hook);
    return nullptr;
  }
  return hook;
}

std::uint32_t CPShowObjectPropsHook::DoResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value) {
  // With no object left (an undo while the sheet is open can empty the selection) nothing is touched.
  CPRef<CPSlideObject> first = FirstObject(Owner());
  CPSlide* slide = first ? first->GetSlide() : nullptr;
  if (!slide) return 0;
  // With a non-zero flag the colour is resolved without the object's own attributes; with 0 they
  // are passed along.
  if (flag != 0) return slide->ResolveColor(value, propertyId, nullptr);
  ComRef<IAttributeSet> own(first->GetProperties());
  return slide->ResolveColor(value, propertyId, own.get());
}

ISpecifyPropertyPages* CPShowObjectPropsHook::GetPageProvider() {
  CPRef<CPSlideObject> first = FirstObject(Owner());
  if (!first) return nullptr;
  ComRef<IDrawing> drawing(first->GetClientObject());
  ISpecifyPropertyPages* pages = nullptr;
  if (!drawing || drawing->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(&pages)) != S_OK)
    return nullptr;
  // The reference obtained by QueryInterface goes to the caller; FillPageList holds it in a
  // ComRef, which releases it.
  return pages;
}

IAttributeSet* CPShowObjectPropsHook::CreateAttributeCopy() {
  CPRef<CPSlideObject> first = FirstObject(Owner());
  if (!first) return nullptr;
  ComRef<IAttributeSet> own(first->GetProperties());
  return CopyOf(own.get());
}

// Adds position, size, rotation and slide size to the sheet set as float bits. The same values go
// into given_, the baseline against which ApplyGeometry decides what the user changed.
void CPShowObjectPropsHook::AddSheetAttributes(IAttributeSet* set) {
  CPRef<CPSlideObject> first = FirstObject(Owner());
  if (!first || !set) return;
  ComRef<IAttributeSet> own(first->GetProperties());
  if (ComRef<IDrawing> drawing(first->GetClientObject()); drawing) {
    drawing->GetBounds(&left_, &top_, &right_, &bottom_);
    drawing->GetRotation(&rotation_);
  }
  float slideWidth = 0, slideHeight = 0;
  if (CPSlide* slide = first->GetSlide()) slide->GetSlideSize(slideWidth, slideHeight);
  if (own) set->CopyFrom(own.get(), 0);
  using namespace sheet_geometry;
  // Width and height are absolute differences, so reversed bounds still give a positive size: left
  // 300 and right 100 make 200.
  const std::pair<std::int32_t, float> entries[] = {
      {kLeft, left_},     {kRight, right_}, {kTop, top_}, {kBottom, bottom_}, {kRotation, rotation_},
      {kWidth, std::fabs(right_ - left_)}, {kHeight, std::fabs(bottom_ - top_)}, {kSlideWidth, slideWidth},
      {kSlideHeight, slideHeight}};
  given_.clear();
  for (const auto& [id, value] : entries) {
    set->SetValue(id, FloatBits(value));
    given_[id] = FloatBits(value);
  }
}

bool CPShowObjectPropsHook::ApplyToTargets(IAttributeSet* set) {
  ComRef<IAttributeSet> drawingProperties(WithoutGeometry(set));
  // When only geometry was edited nothing is left here, and false lets ApplyCatcher abort the step
  // unless ApplyGeometry reports a change.
  if (!drawingProperties || drawing::AttributeSet::EntriesOf(drawingProperties.get()).empty()) return false;
  Owner()->ApplyAttributes(drawingProperties.Detach(), false);
  return true;
}

// Acts on geometry entries that are present and differ from given_. Without that comparison, the
// first object's unedited values would be imposed through the selection's setters. Position,
// rotation, width and height come first, then the percentages, so scaling works on sizes already
// set.
bool CPShowObjectPropsHook::ApplyGeometry(IAttributeSet* set) {
  if (!set) return false;
  using namespace sheet_geometry;
  auto read = [&](std::int32_t id) -> std::optional<std::int32_t> {
    std::int32_t v = -1;
    // An integer of -1 marks an entry without a value. Its bits are those of a NaN, so it cannot
    // be mistaken for a real measure; -1.0f has other bits, which is why the edges are tested for
    // it separately below.
    if (set->GetValue(id, &v) != S_OK || v == -1) return std::nullopt;
    return v;
  };
  auto changed = [&](std::int32_t id, std::int32_t bits) {
    auto it = given_.find(id);
    return it == given_.end() || it->second != bits;
  };
  CPSelection* owner = Owner();
  bool any = false;
  const auto l = read(kLeft), r = read(kRight), t = read(kTop), b = read(kBottom);
  // A move needs all four edges and a change in left or top. Changing left from 100 to 150 moves
  // the objects to 150 and the given top; a change in right or bottom alone moves nothing.
  if (l && r && t && b && BitsFloat(*l) != -1.0f && BitsFloat(*r) != -1.0f && BitsFloat(*t) != -1.0f &&
      BitsFloat(*b) != -1.0f && (changed(kLeft, *l) || changed(kTop, *t))) {
    const CPPointF to{BitsFloat(*l), BitsFloat(*t)};
    owner->MoveObjectsTo(&to);
    any = true;
  }
  if (const auto v = read(kRotation); v && changed(kRotation, *v)) {
    owner->SetObjectsRotation(BitsFloat(*v));
    any = true;
  }
  if (const auto v = read(kWidth); v && changed(kWidth, *v)) {
    owner->SetObjectsWidth(BitsFloat(*v), true);
    any = true;
  }
  if (const auto v = read(kHeight); v && changed(kHeight, *v)) {
    owner->SetObjectsHeight(BitsFloat(*v), true);
    any = true;
  }
  // Percentages are plain integers, not float bits. They have no starting value in given_, so any
  // that is present is applied.
  if (const auto v = read(kWidthPercent)) {
    owner->ScaleObjectsWidth(*v, true);
    any = true;
  }
  if (const auto v = read(kHeightPercent)) {
    owner->ScaleObjectsHeight(*v, true);
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------------------------------------
// The slides' background sheet

CPShowSlidePropsHook* CPShowSlidePropsHook::Create(CPSelection* selection) {
  if (!selection || !selection->GetCurrentSlide()) return nullptr;
  auto* hook = new CPShowSlidePropsHook(selection);
  if (!hook->Init()) {
    Destroy(hook);
    return nullptr;
  }
  return hook;
}

std::uint32_t CPShowSlidePropsHook::DoResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value) {
  CPSlide* slide = Owner()->GetCurrentSlide();
  if (!slide) return 0;
  // Flag 0 includes the slide's background attributes, as the objects' sheet does with the
  // object's own. The pointer is used as borrowed and is not released here.
  return slide->ResolveColor(value, propertyId, flag == 0 ? slide->GetBackgroundAttributes() : nullptr);
}

ISpecifyPropertyPages* CPShowSlidePropsHook::GetPageProvider() {
  CPSlide* slide = Owner()->GetCurrentSlide();
  IDrawing* drawing = slide ? slide->GetDrawing() : nullptr;
  ISpecifyPropertyPages* pages = nullptr;
  if (!drawing || drawing->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(&pages)) != S_OK)
    return nullptr;
  return pages;
}

IAttributeSet* CPShowSlidePropsHook::CreateAttributeCopy() {
  CPSlide* slide = Owner()->GetCurrentSlide();
  return slide ? CopyOf(slide->GetBackgroundAttributes()) : nullptr;
}

bool CPShowSlidePropsHook::ApplyToTargets(IAttributeSet* set) {
  // Geometry means nothing to a background, so it is stripped, and a set with no other entries
  // opens no undo step.
  ComRef<IAttributeSet> background(WithoutGeometry(set));
  CPDoc* doc = Owner()->GetDocument();
  if (!background || !doc || drawing::AttributeSet::EntriesOf(background.get()).empty()) return false;
  // Opened inside the bracket that ApplyCatcher already holds; returning true below makes that
  // outer one commit as well.
  CPUndoCommandData* step = doc->AddUndoData(Owner(), nullptr, kUndoBracket, 1);
  for (std::int32_t i = 0; i < Owner()->GetSlideCount(); ++i) {
    CPRef<CPSlide> slide = Owner()->GetSelectedSlides()->GetAt(i);
    if (!slide) continue;
    // Each slide gets its own clone, because SetBackground is handed the reference and slides
    // sharing one set would change together. A slide whose clone fails keeps its background, and
    // the loop goes on.
    ComRef<IAttributeSet> copy;
    if (background->Clone(copy.Receive()) != S_OK || !copy) continue;
    slide->SetBackground(copy.Detach());
  }
  if (step) step->Commit();
  doc->NotifyObservers(hint::kSlidesChanged, 0);
  return true;
}
