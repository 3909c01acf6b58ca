/*
 * Runs a property sheet whose pages edit a working copy of one object's attributes and whose
 * changes go to a second object. SetObjects must come before CreatePages, which asks the source
 * object for its page class ids and builds those that have a registered factory. A page loads from
 * the working set when it becomes active and writes back when it is left. CommitToDestination then
 * passes on only the values that differ from the original set; Apply also calls ApplyAttributes,
 * while OK closes the dialog.
 */
#include "platform/framework/ui/OlePropSheet.h"

#include <map>

#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"

namespace framework::ui {
namespace {

// A function-local static is built on first use, so registrations made during static
// initialisation find a ready map.
std::map<GUID, OlePropPageFactory>& Factories() {
  static std::map<GUID, OlePropPageFactory> factories;
  return factories;
}

// Clearing the pointer after the release makes a second call harmless, which lets SetObjects run
// again and the destructor follow it.
template <typename I>
void Drop(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// An empty factory removes the registration; a second one for the same id replaces the first.
void RegisterOlePropPage(const GUID& classId, OlePropPageFactory factory) {
  if (factory)
    Factories()[classId] = std::move(factory);
  else
    Factories().erase(classId);
}

bool IsOlePropPageRegistered(const GUID& classId) { return Factories().count(classId) != 0; }

COlePropPage::COlePropPage(const GUID& classId, std::uint32_t templateId)
    : CXHelpPropertyPage(templateId), classId_(classId) {}

// Null when the page has no sheet or sits in a sheet of another type; both callers then skip the
// transfer of values.
COlePropSheet* COlePropPage::OleSheet() const { return dynamic_cast<COlePropSheet*>(Sheet()); }

bool COlePropPage::OnSetActive() {
  if (COlePropSheet* s = OleSheet(); s && s->Working()) ReadValues(s->Working());
  return true;
}

bool COlePropPage::OnKillActive() {
  COlePropSheet* s = OleSheet();
  // With no working set there is nothing to write, so the page may be left. Otherwise a false from
  // WriteValues also stops Apply and OK.
  return !s || !s->Working() || WriteValues(s->Working());
}

COlePropSheet::COlePropSheet(const QString& caption, QWidget* parent, int firstPage)
    : CXHelpPropertySheet(caption, parent, firstPage) {
  setObjectName(QStringLiteral("OlePropSheet"));
}

COlePropSheet::~COlePropSheet() {
  Drop(working_);
  Drop(original_);
  Drop(destination_);
  Drop(source_);
}

// The first object is the source and the second, if present, the destination. Old references are
// dropped first, so a call without objects just empties the sheet.
void COlePropSheet::SetObjects(int count, IUnknown* const* objects) {
  Drop(working_);
  Drop(original_);
  Drop(destination_);
  Drop(source_);
  if (!objects || count < 1 || !objects[0]) return;
  objects[0]->QueryInterface(IVLAttrSupport2::kIID, reinterpret_cast<void**>(&source_));
  if (count > 1 && objects[1])
    objects[1]->QueryInterface(IVLAttrSupport2::kIID, reinterpret_cast<void**>(&destination_));
  if (!source_) return;
  if (source_->GetAttributeSet(&original_) != S_OK) original_ = nullptr;
  // The clone takes the edits, while the original stays unchanged as the base for the comparison
  // on commit.
  if (original_) original_->Clone(&working_);
  VARIANT v;
  // A missing, wrongly typed or non-positive factor leaves pt2Unit_ as it was.
  if (source_->GetAttribute(u"Pt2Unit", &v) == S_OK && v.vt() == VT_R8 && v.r8() > 0) pt2Unit_ = v.r8();
  VARIANT name;
  if (source_->GetAttribute(u"UnitName", &name) == S_OK && name.vt() == VT_BSTR) unitName_ = name.bstr();
}

bool COlePropSheet::CreatePages() {
  if (!source_) return false;
  ISpecifyPropertyPages* spec = nullptr;
  if (source_->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(&spec)) != S_OK || !spec)
    return false;
  CAUUID list;
  const HRESULT hr = spec->GetPages(&list);
  // Released before the result is checked, so both outcomes give the reference back.
  spec->Release();
  if (hr != S_OK) return false;
  for (ULONG i = 0; i < list.cElems; ++i) {
    auto it = Factories().find(list.pElems[i]);
    // Ids without a factory are skipped, so the sheet can show fewer pages than the object names.
    if (it == Factories().end()) continue;
    std::unique_ptr<COlePropPage> page(it->second(list.pElems[i]));
    if (!page) continue;
    AddPage(page.get());
    // The sheet's page list gets a plain pointer; owned_ keeps the page alive.
    owned_.push_back(std::move(page));
  }
  drawing::TaskMemFree(list.pElems);
  return !owned_.empty();
}

// The low 24 bits are the fallback: without a source, 0x01336699 gives 0x336699. Only flagged
// values are put to the source object.
std::uint32_t COlePropSheet::ResolveColor(std::int32_t propertyId, std::uint32_t value) const {
  std::uint32_t rgb = value & 0xFFFFFF;
  if (source_ && drawing::prop::IsFlaggedColor(value)) source_->ResolveColor(0, propertyId, value, &rgb);
  return rgb & 0xFFFFFF;
}

bool COlePropSheet::CommitToDestination() {
  // The active page has not written its edits yet, so it must do so before the sets are compared.
  // Its refusal is the only cause of a false result.
  if (CXHelpPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return false;
  if (!destination_ || !working_) return true;
  IAttributeSet* target = nullptr;
  if (destination_->GetAttributeSet(&target) != S_OK || !target) return true;
  target->Clear();
  for (const drawing::AttributeSet::Entry& e : drawing::AttributeSet::EntriesOf(working_)) {
    bool same = false;
    if (original_) {
      if (const auto* word = std::get_if<std::int32_t>(&e.value)) {
        std::int32_t was = 0;
        // A value missing from the original fails the lookup and counts as changed. If it was 5
        // and is still 5, it is left out; if it is now 8, it is sent.
        same = original_->Lookup(e.id, 0, &was) == S_OK && was == *word;
      } else {
        std::u16string was;
        same = original_->GetString(e.id, 0, &was) == S_OK && was == std::get<std::u16string>(e.value);
      }
    }
    if (same) continue;
    if (const auto* word = std::get_if<std::int32_t>(&e.value))
      target->SetValue(e.id, *word);
    else
      target->SetString(e.id, std::get<std::u16string>(e.value));
  }
  target->Release();
  return true;
}

void COlePropSheet::OnApply() {
  if (!CommitToDestination()) return;
  if (destination_) destination_->ApplyAttributes();
  // After the application the pages show what the objects now hold.
  if (COlePropPage* p = dynamic_cast<COlePropPage*>(GetActivePage())) p->OnSetActive();
}

void COlePropSheet::OnOK() {
  // A refusal by the active page keeps the dialog open.
  if (!CommitToDestination()) return;
  EndDialog(IDOK);
}

}  // namespace framework::ui
