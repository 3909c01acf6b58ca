/*
 * Builds the lists of page class ids a property sheet shows and the named display-unit values of a
 * sheet source. PageSetOf picks a fixed set by drawing kind and CopyPages turns such a set into an
 * allocated array for the receiver. AttrSupportValues starts with Init, which reads the machine's
 * measurement system, and its three queries share Find's idea of what counts as present.
 */
#include "platform/drawing/PropertyPages.h"

#include <array>
#include <cstring>

#include "platform/base/Machine.h"
#include "platform/base/Resources.h"

namespace drawing {

// A request for zero bytes still allocates one, so a null result means failure.
void* TaskMemAlloc(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void TaskMemFree(void* block) { std::free(block); }

HRESULT CopyPages(std::span<const GUID> ids, CAUUID* out) {
  if (!out) return E_INVALIDARG;
  // Cleared before anything can fail, so a caller that ignores the error still sees an empty
  // array.
  out->cElems = 0;
  out->pElems = nullptr;
  if (ids.empty()) return E_FAIL;
  auto* block = static_cast<GUID*>(TaskMemAlloc(ids.size() * sizeof(GUID)));
  if (!block) return E_FAIL;
  // The block is raw memory, so each id is constructed in place.
  for (std::size_t i = 0; i < ids.size(); ++i) new (&block[i]) GUID(ids[i]);
  out->cElems = static_cast<ULONG>(ids.size());
  out->pElems = block;
  return S_OK;
}

namespace {
using namespace pages;
constexpr std::array kShapeSet{kFill, kTextBox, kFillEffects, kPosition, kNoArrows, kLine, kSize, kRotation, kShadow};
constexpr std::array kPictureSet{kFill,   kNoTextBox, kFillEffects, kPosition, kNoArrows,
                                 kLine,   kSize,      kRotation,    kShadow};
constexpr std::array kLineSet{kNoFill, kNoTextBox, kNoFillEffects, kPosition, kArrows, kLine, kSize, kRotation, kShadow};
constexpr std::array kConnectorSet{kNoFill, kNoTextBox, kNoFillEffects, kPosition, kArrows,
                                   kLine,   kSize,      kNoRotation,    kShadow};
constexpr std::array kFreeFormSet{kFill, kNoTextBox, kFillEffects, kPosition, kArrows, kLine, kSize, kRotation, kShadow};
constexpr std::array kGroupSet{kFill, kNoTextBox, kFillEffects, kPosition, kNoArrows, kLine, kSize, kRotation, kShadow};
// Only two pages: the index constants of the object sets do not apply here.
constexpr std::array kBackgroundSet{kBackground, kFillEffects};
}  // namespace

// The spans view static arrays and stay valid. A value outside the enumeration gives an empty
// span, which CopyPages answers with E_FAIL.
std::span<const GUID> PageSetOf(PageSetKind kind) {
  switch (kind) {
    case PageSetKind::Shape:
    case PageSetKind::TextBox: return kShapeSet;
    case PageSetKind::Picture: return kPictureSet;
    case PageSetKind::Line: return kLineSet;
    case PageSetKind::Connector: return kConnectorSet;
    case PageSetKind::FreeForm: return kFreeFormSet;
    case PageSetKind::Group: return kGroupSet;
    case PageSetKind::Background: return kBackgroundSet;
  }
  return {};
}

double PointsToDisplayUnit() {
  // 36 points give 1.27 in metric and 0.5 otherwise.
  return base::Machine().Measurement() == base::MeasurementSystem::Metric ? 2.54 / 72.0 : 1.0 / 72.0;
}

std::u16string DisplayUnitName() {
  return base::LoadStringOrEmpty(base::Machine().Measurement() == base::MeasurementSystem::Metric
                                     ? unit_strings::kCentimetres
                                     : unit_strings::kInches);
}

void AttrSupportValues::Init() {
  // Values added with Set before this call are lost.
  records_.clear();
  Set(u"UnitName", u"UnitName", VARIANT::Bstr(DisplayUnitName()));
  Set(u"Pt2Unit", u"Pt2Unit", VARIANT::R8(PointsToDisplayUnit()));
}

void AttrSupportValues::Set(std::u16string key, std::u16string name, VARIANT value) {
  records_[std::move(key)] = Record{std::move(name), std::move(value)};
}

const AttrSupportValues::Record* AttrSupportValues::Find(std::u16string_view key) const {
  auto it = records_.find(key);
  // A record with an empty name or an empty value counts as absent, so the queries treat it like a
  // missing key.
  if (it == records_.end() || it->second.name.empty() || it->second.value.empty()) return nullptr;
  return &it->second;
}

HRESULT AttrSupportValues::Has(std::u16string_view key) const { return Find(key) ? S_OK : S_FALSE; }

HRESULT AttrSupportValues::IsBoolean(std::u16string_view key) const {
  const Record* r = Find(key);
  return r && r->value.vt() == VT_BOOL ? S_OK : E_INVALIDARG;
}

HRESULT AttrSupportValues::Get(std::u16string_view key, VARIANT* out) const {
  const Record* r = Find(key);
  if (!r || !out) return E_INVALIDARG;
  *out = r->value;
  return S_OK;
}

}  // namespace drawing
