// Every slide's faces for the components of the binary presentation format: the slide's own data
// (id, layout record, colours, text styles, transition, header and footer, a picture of the slide)
// and its drawings (objects, text bodies, embedded objects as inert payloads, placeholders, connector
// and arc rules). What a component passes is outside input: checked, never trusted.
#include <cstring>

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPOleObject.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPTextStyle.h"
#include "text/CPText.h"

namespace {

/// The largest picture of a slide a component may ask for, in pixels a side.
constexpr std::int32_t kMaxPictureSide = 8192;
/// Placeholder types and areas are small numbers in the format; larger ones are refused.
constexpr std::int32_t kMaxPlaceholderValue = 255;

// Runs the body of a face method and turns anything it throws into E_FAIL, so that no C++
// exception reaches the component that called. Methods that must leave a defined output on failure
// clear it before they come here, or first thing in the body.
template <typename F>
HRESULT Guard(F&& body) {
  try {
    return body();
  } catch (...) {
    return E_FAIL;
  }
}

/// The slide object of one of the slide's drawings; null when the drawing names none of its objects.
CPSlideObject* ObjectOf(CPSlide* slide, IDrawing* drawing) {
  if (!slide || !drawing) return nullptr;
  std::int32_t id = 0;
  if (drawing->GetId(&id) != S_OK) return nullptr;
  CPSlideObject* o = slide->GetObjectById(id);
  // A matching id is not enough, because a drawing of another slide can carry the same number. The
  // object found must hold this very drawing, or the caller would change an unrelated object.
  return o && o->ClientDrawing() == drawing ? o : nullptr;
}

// Replaces `out` with the given values as consecutive 32-bit fields in the machine's byte order.
// The post-increment of `at` moves each copy on by four bytes, so six fields land at offsets 0, 4,
// 8, 12, 16 and 20 and make 24 bytes.
void PutFields(std::vector<std::byte>& out, std::initializer_list<std::int32_t> fields) {
  out.resize(fields.size() * 4);
  std::size_t at = 0;
  for (std::int32_t f : fields) std::memcpy(out.data() + 4 * at++, &f, 4);
}

// One row of the export table. The row's position is the effect number, so rows must not be
// reordered or inserted without changing EffectOfTransition to match.
struct TransitionRow {
  std::uint8_t type, direction;
};
// Export: the (type, direction) of every effect number 0-30.
constexpr TransitionRow kExport[31] = {
    {0, 2},  {2, 1},  {2, 0},  {11, 1}, {11, 0}, {4, 1},  {4, 0},  {4, 2},  {4, 3},  {4, 4},  {4, 5},
    {4, 7},  {4, 6},  {5, 0},  {22, 0}, {27, 0}, {17, 0}, {18, 0}, {13, 1}, {13, 0}, {13, 3}, {13, 2},
    {9, 6},  {9, 4},  {9, 7},  {9, 5},  {10, 3}, {10, 0}, {10, 2}, {10, 1}, {1, 1},
};

}  // namespace

// The reverse of kExport: each of its 31 pairs leads back to its own row number. For example, type
// 4 with direction 6 gives 12, and kExport[12] is {4, 6}. Types with a single effect, such as 0, 5
// or 17, ignore the direction. Unknown types and out-of-range directions give -1, since 0 is
// itself a valid effect.
std::int32_t ppt_bridge::EffectOfTransition(std::int32_t type, std::int32_t direction) {
  switch (type) {
    case 0: return 0;
    case 1: return 30;
    case 2: return direction == 0 ? 2 : 1;
    case 4: {
      static constexpr std::int32_t kCover[8] = {6, 5, 7, 8, 9, 10, 12, 11};
      return direction >= 0 && direction < 8 ? kCover[direction] : -1;
    }
    case 5: return 13;
    // Only directions 4 to 7 exist for this type, hence the shift by 4: direction 6 reads
    // kStrips[2], which is 22, and kExport[22] is {9, 6}.
    case 9: {
      static constexpr std::int32_t kStrips[4] = {23, 25, 22, 24};
      return direction >= 4 && direction <= 7 ? kStrips[direction - 4] : -1;
    }
    case 10:
      // Eight directions fold onto four effects, so the way back is not exact: direction 4 is
      // taken as effect 29, which is exported as direction 1.
      switch (direction) {
        case 0: return 27;
        case 1:
        case 4:
        case 5: return 29;
        case 2: return 28;
        case 3:
        case 6:
        case 7: return 26;
        default: return -1;
      }
    case 11: return direction == 0 ? 4 : 3;
    case 13: {
      static constexpr std::int32_t kSplit[4] = {19, 18, 21, 20};
      return direction >= 0 && direction <= 3 ? kSplit[direction] : -1;
    }
    case 17: return 16;
    case 18: return 17;
    case 22: return 14;
    case 27: return 15;
    default: return -1;
  }
}

// Looks the effect up in kExport. Outside 0 to 30 it returns false and leaves `type` and
// `direction` as the caller had them.
bool ppt_bridge::TransitionOfEffect(std::int32_t effect, std::uint8_t& type, std::uint8_t& direction) {
  if (effect < 0 || effect > 30) return false;
  type = kExport[effect].type;
  direction = kExport[effect].direction;
  return true;
}

// ---- IVLPPTImpExSlide -----------------------------------------------------------------------------

CPSlideImpExFace::CPSlideImpExFace(CPSlide* slide) : NestedFace(slide), slide_(slide) {}

// The drawing face is obtained from the slide through its interface query. Any success code is
// reported as plain S_OK, while a failure code is passed on unchanged.
HRESULT CPSlideImpExFace::GetDrawingGroup(IVLImpExDrawingGroup** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  void* face = nullptr;
  const HRESULT hr = slide_->ExternalQueryInterface(com::IidOf<IVLImpExDrawingGroup>(), &face);
  *out = static_cast<IVLImpExDrawingGroup*>(face);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT CPSlideImpExFace::GetId(std::int32_t* id) {
  if (!id) return E_INVALIDARG;
  *id = slide_->GetId();
  return S_OK;
}

// The record starts with a 32-bit geometry, and the placeholder types follow from byte 4. The
// geometry is copied out with memcpy because a byte pointer need not be aligned for an integer.
HRESULT CPSlideImpExFace::SetLayout(const std::uint8_t* record, std::int32_t) {
  if (!record) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    std::int32_t geometry = 0;
    std::memcpy(&geometry, record, 4);
    slide_->SetLayoutRecord(geometry, record + 4);
    return S_OK;
  });
}

// Writes 12 bytes in the layout SetLayout reads: four for the geometry, then eight types. The
// values are collected in locals first, so the caller's record stays untouched if the slide
// throws.
HRESULT CPSlideImpExFace::GetLayout(std::uint8_t* record, std::int32_t) {
  if (!record) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    std::int32_t geometry = 0;
    std::uint8_t types[8] = {};
    slide_->GetLayoutRecord(geometry, types);
    std::memcpy(record, &geometry, 4);
    std::memcpy(record + 4, types, 8);
    return S_OK;
  });
}

HRESULT CPSlideImpExFace::SetColors(const COLORREF* colors) {
  if (!colors) return E_INVALIDARG;
  slide_->SetColors(colors);
  return S_OK;
}

HRESULT CPSlideImpExFace::GetColors(COLORREF* colors) {
  if (!colors) return E_INVALIDARG;
  slide_->GetColors(colors);
  return S_OK;
}

HRESULT CPSlideImpExFace::SetColorSchemes(std::int32_t count, std::vector<COLORREF> colors) {
  return Guard([&]() -> HRESULT {
    // A scheme is eight colours, so 20 colours hold at most 2 whole schemes and a count of 3 is
    // refused. Dividing the size, rather than multiplying the count, keeps the test free of
    // overflow.
    if (count < 0 || static_cast<std::size_t>(count) > colors.size() / 8) return E_INVALIDARG;
    // Masters keep the list; the other slide kinds have none of their own.
    if (auto* master = dynamic_cast<CPMasterSlide*>(slide_)) master->SetColorSchemeList(count, colors.data());
    return S_OK;
  });
}

// A slide that is not a master answers S_OK with a count of 0 and an empty list, so callers must
// look at the count and not only at the result.
HRESULT CPSlideImpExFace::GetColorSchemes(std::int32_t* count, std::vector<COLORREF>* colors) {
  return Guard([&]() -> HRESULT {
    if (!count || !colors) return E_INVALIDARG;
    *count = 0;
    colors->clear();
    if (auto* master = dynamic_cast<CPMasterSlide*>(slide_)) master->GetColorSchemeList(*count, *colors);
    return S_OK;
  });
}

// Refusals and failed saves give S_FALSE; E_FAIL appears only when something throws. Each side
// must be 1 to kMaxPictureSide pixels, so 8192 by 8192 is accepted and 8193 by 1 is not. The size
// is tested before the image manager is constructed with it. The two unnamed numbers have no
// effect.
HRESULT CPSlideImpExFace::SaveAsPicture(const BSTR& path, std::int32_t, std::int32_t width, std::int32_t height,
                                        std::int32_t) {
  return Guard([&]() -> HRESULT {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide || path.Empty())
      return S_FALSE;
    CPSaveToImageManager manager(width, height);
    if (!manager.IsUsable()) return S_FALSE;
    return manager.SaveSlide(slide_, path) ? S_OK : S_FALSE;
  });
}

HRESULT CPSlideImpExFace::GetTextStyle(std::int32_t textType, std::uint32_t flags, IVLPPTTextStyle** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return Guard([&]() -> HRESULT {
    // Bit 0 of the flags asks for a lookup only. Without it a missing style is created, so a plain
    // read can change the slide; with it a missing style gives S_FALSE.
    CPTextStyle* style = (flags & 1) ? slide_->GetTextStyle(textType) : slide_->GetOrCreateTextStyle(textType);
    if (!style) return S_FALSE;
    void* face = nullptr;
    const HRESULT hr = style->ExternalQueryInterface(com::IidOf<IVLPPTTextStyle>(), &face);
    *out = static_cast<IVLPPTTextStyle*>(face);
    return SUCCEEDED(hr) ? S_OK : S_FALSE;
  });
}

HRESULT CPSlideImpExFace::SetTransition(const CPTransitionRecord* r) {
  if (!r) return E_INVALIDARG;
  CPAnimationSettings& a = slide_->GetAnimationSettings();
  a.SetSpeed(r->speed);
  // The time is unsigned milliseconds: whole seconds, at most what a signed count holds.
  a.SetAdvanceTime(static_cast<std::int32_t>(r->time / 1000));
  a.SetFlags(r->flags);
  // An unknown type or direction gives -1 and keeps the slide's present effect, though speed, time
  // and flags have already been replaced. The test is >= 0 because effect 0 must be stored too.
  if (const std::int32_t effect = ppt_bridge::EffectOfTransition(r->type, r->direction); effect >= 0)
    a.effect = effect;
  return S_OK;
}

HRESULT CPSlideImpExFace::GetTransition(CPTransitionRecord* r) {
  if (!r) return E_INVALIDARG;
  const CPAnimationSettings& a = slide_->GetAnimationSettings();
  // The record's speed is limited to 0 to 2: a stored -1 goes out as 0 and a stored 5 as 2.
  r->speed = static_cast<std::uint8_t>(a.speed < 0 ? 0 : (a.speed > 2 ? 2 : a.speed));
  // Whole seconds go back to milliseconds. The part of a second that SetTransition cut off is
  // lost: 2500 is divided down to 2, and 2 is written here as 2000.
  r->time = static_cast<std::uint32_t>(a.GetAdvanceTime()) * 1000u;
  r->flags = a.GetFlags();
  ppt_bridge::TransitionOfEffect(a.effect, r->type, r->direction);
  return S_OK;
}

HRESULT CPSlideImpExFace::SetHeaderFooter(CPHeaderFooterRecord* record) {
  if (!record) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    CPHeaderFooterSettings s;
    s.SetFlags(record->flags);
    s.SetFormatId(static_cast<std::int16_t>(record->dateFormat));
    // The texts are taken (freed here) whatever the slide kind.
    if (record->footer) s.SetFooterText(record->footer->Text());
    if (record->header) s.SetHeaderText(record->header->Text());
    if (record->userDate) s.SetUserDateText(record->userDate->Text());
    record->footer.reset();
    record->header.reset();
    record->userDate.reset();
    // Only normal slides take the settings. For other kinds the record is still emptied and the
    // result is still S_OK.
    if (auto* normal = dynamic_cast<CPNormalSlide*>(slide_)) normal->SetHeaderFooter(&s);
    return S_OK;
  });
}

// ---- IVLImpExDrawingGroup -------------------------------------------------------------------------

CPSlideDGImpExFace::CPSlideDGImpExFace(CPSlide* slide) : NestedFace(slide), slide_(slide) {}

// Hands out the slide's drawing group with a reference added for the caller, who must release it.
// A slide without a group gives E_FAIL and a null pointer.
HRESULT CPSlideDGImpExFace::GetGroup(IDrawingGroup** out) {
  if (!out) return E_INVALIDARG;
  *out = slide_->DrawingGroup();
  if (*out) (*out)->AddRef();
  return *out ? S_OK : E_FAIL;
}

// The attributes handed out are those of the slide's background, not of a drawing. The added
// reference belongs to the caller.
HRESULT CPSlideDGImpExFace::GetAttributes(IAttributeSet** out) {
  if (!out) return E_INVALIDARG;
  *out = slide_->GetBackgroundAttributes();
  if (*out) (*out)->AddRef();
  return *out ? S_OK : E_FAIL;
}

HRESULT CPSlideDGImpExFace::CreateObject(std::int32_t shapeType, std::int32_t flags, IDrawing** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return Guard([&]() -> HRESULT {
    IDrawing* d = slide_->CreateImportedObject(shapeType, flags);
    if (!d) return E_FAIL;
    // The reference is counted for the caller before the pointer is published, so the caller can
    // release it without taking away one that the slide relies on.
    d->AddRef();
    *out = d;
    return S_OK;
  });
}

HRESULT CPSlideDGImpExFace::CreateText(IDrawing* drawing, IVLPPTText** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return E_INVALIDARG;
    // The factory's result is not read; what decides is whether the object has a CPText body
    // afterwards. A body that is already there therefore serves even when the slide has no
    // factory.
    if (CPObjectFactory* f = slide_->Factory()) f->CreateTextObject(CPRef<CPSlideObject>(o), 0);
    auto* body = dynamic_cast<CPText*>(o->GetText());
    if (!body) return E_FAIL;
    void* face = nullptr;
    const HRESULT hr = body->ExternalQueryInterface(com::IidOf<IVLPPTText>(), &face);
    *out = static_cast<IVLPPTText*>(face);
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
  });
}

HRESULT CPSlideDGImpExFace::CreateOleObject(IDrawing* drawing, const CLSID& classId, std::uint32_t flags,
                                            std::span<const std::byte> storage) {
  if (!drawing) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    // The item belongs to this pointer until a content object accepts it, so each early return
    // below, and an exception, destroys it.
    auto item = std::make_unique<CPCntrItem>(slide_->GetDocument());
    bool made = true;
    // The bits are tested in this order and the first one set wins: flags of 0x30 create by class
    // id and ignore the storage bytes. With none of the three bits set, the new item goes on as it
    // is.
    if (flags & 0x10) {
      made = item->CreateFromStorage(classId, nullptr);
    } else if (flags & 0x20) {
      // An inert payload: kept byte for byte, nothing chosen or run for its class.
      made = item->LoadFromStorage(std::u16string(), std::vector<std::byte>(storage.begin(), storage.end()));
    } else if (flags & 0x40) {
      made = false;  // links are not made by the components
    }
    if (!made) return S_FALSE;
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return E_INVALIDARG;
    CPObjectFactory* f = slide_->Factory();
    if (!f) return S_FALSE;
    CPRef<CPSlideObject> object(o);
    bool accepted = false;
    // The item itself says whether it is a chart, and that is asked before the class id is
    // compared. Everything that is neither kind becomes a general embedded object.
    if (item->IsChart())
      accepted = f->CreateChartObject(object, item.get());
    else if (classId == CPLettrixObject::kClassId)
      accepted = f->CreateLettrixObject(object, item.get());
    else
      accepted = f->CreateOleObject(object, item.get());
    if (!accepted) return S_FALSE;
    // Without this release the item would be deleted at the end of the scope while the content
    // object still points to it.
    item.release();  // the content object owns it now
    return S_OK;
  });
}

HRESULT CPSlideDGImpExFace::SetPlaceholder(IDrawing* drawing, std::int32_t layoutIndex, std::int32_t placeholderType,
                                           std::int32_t area) {
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return S_FALSE;
    // All ranges are tested before the first setter, so a refused call leaves the object as it
    // was. Only the layout index may be -1.
    if (placeholderType < 0 || placeholderType > kMaxPlaceholderValue || area < 0 || area > kMaxPlaceholderValue ||
        layoutIndex < -1 || layoutIndex > kMaxPlaceholderValue)
      return E_INVALIDARG;
    o->SetLayoutIndex(layoutIndex);
    o->SetPlaceholderArea(area);
    slide_->AddPlaceholder(CPRef<CPSlideObject>(o), placeholderType);
    return S_OK;
  });
}

// `size` may be smaller than the data, in which case only the first `size` bytes are passed on.
// Zero, negative sizes and sizes beyond the data are refused.
HRESULT CPSlideDGImpExFace::SetRecolorInfo(IDrawing* drawing, std::int32_t size, std::span<const std::byte> data) {
  if (!drawing || data.empty() || size < 1 || static_cast<std::size_t>(size) > data.size()) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return E_INVALIDARG;
    return o->SetRecolorInfo(data.data(), static_cast<std::uint32_t>(size)) ? S_OK : E_FAIL;
  });
}

HRESULT CPSlideDGImpExFace::GetText(IDrawing* drawing, IVLPPTText** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!drawing) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return E_INVALIDARG;
    auto* body = dynamic_cast<CPText*>(o->GetText());
    if (!body) return E_FAIL;
    // An empty body counts as no text only on an ordinary object. An empty placeholder still hands
    // out its body, because its type is not 0.
    if (body->GetLength() == 0 && o->GetPlaceholderType() == 0) return S_FALSE;
    void* face = nullptr;
    const HRESULT hr = body->ExternalQueryInterface(com::IidOf<IVLPPTText>(), &face);
    *out = static_cast<IVLPPTText*>(face);
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
  });
}

HRESULT CPSlideDGImpExFace::GetOleObject(IDrawing* drawing, CLSID* classId, std::uint32_t* aspect,
                                         std::vector<std::byte>* object) {
  if (!classId || !aspect || !object) return E_INVALIDARG;
  *classId = CLSID{};
  *aspect = 0;
  object->clear();
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = ObjectOf(slide_, drawing);
    if (!o) return E_INVALIDARG;
    CPCntrItem* item = o->GetOleItem();
    ole::ContainerItem* held = item ? item->GetObject() : nullptr;
    // An object without an embedded item is a normal answer, S_FALSE with the outputs cleared
    // above, whereas a drawing that is not this slide's is an error.
    if (!held) return S_FALSE;
    *classId = held->GetClassID();
    *aspect = 1;  // the content: items are shown as their kept previews
    *object = held->SaveToBytes();
    return S_OK;
  });
}

HRESULT CPSlideDGImpExFace::GetPlaceholder(IDrawing* drawing, std::int32_t* layoutIndex, std::int32_t* placeholderType,
                                           std::int32_t* size) {
  if (!layoutIndex || !placeholderType || !size) return E_INVALIDARG;
  *layoutIndex = 0;
  *placeholderType = 0;
  *size = 0;
  CPSlideObject* o = ObjectOf(slide_, drawing);
  if (!o) return S_FALSE;
  *layoutIndex = o->GetLayoutIndex();
  *placeholderType = o->GetPlaceholderType();
  const std::int32_t area = o->GetPlaceholderArea();
  // Areas 0-2 are whole, 3-6 half and 7-10 quarter areas; larger ones are taken as whole.
  *size = area >= 3 && area <= 6 ? 1 : (area >= 7 && area <= 10 ? 2 : 0);
  // S_FALSE here only says that the object is no placeholder; the layout index and size have been
  // filled in all the same.
  return *placeholderType > 0 ? S_OK : S_FALSE;
}

// Glues a connector's two ends to shapes. The record is six 32-bit fields: one that is not used
// here, the shape ids of ends 0 and 1, the connector's id, and the site indices of ends 0 and 1.
// So {0, 5, 7, 9, 2, 0} joins end 0 of connector 9 to site 2 of object 5, and end 1 to site 0 of
// object 7.
HRESULT CPSlideDGImpExFace::SetRule(std::int32_t kind, std::int32_t, std::span<const std::byte> record) {
  if (kind != 1) return S_FALSE;
  if (record.data() == nullptr || record.size() < 24) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    std::int32_t f[6];
    std::memcpy(f, record.data(), sizeof f);
    CPSlideObject* connector = slide_->GetObjectById(f[3]);
    IDrawing* cd = connector ? connector->ClientDrawing() : nullptr;
    ComRef<IConnector> c;
    ComRef<IConnectionAdvise> advise;
    // Both interfaces are required before either end is handled: the shape's sites need the advise
    // interface, and the connector itself then records the connection.
    if (!cd || c.QueryFrom(cd) != S_OK || !c || advise.QueryFrom(cd) != S_OK || !advise) return E_INVALIDARG;
    for (std::int32_t end = 0; end < 2; ++end) {
      if (f[1 + end] == f[3]) continue;  // a connector is not glued to itself
      CPSlideObject* shape = slide_->GetObjectById(f[1 + end]);
      IDrawing* sd = shape ? shape->ClientDrawing() : nullptr;
      ComRef<IConnectionSites> sites;
      // A problem with one end skips that end only. The other is still joined and the result is
      // S_OK, so success does not mean that both ends are glued.
      if (!sd || sites.QueryFrom(sd) != S_OK || !sites) continue;
      std::int32_t count = 0;
      const std::int32_t index = f[4 + end];
      if (sites->GetCount(&count) != S_OK || index < 0 || index >= count) continue;
      std::uint32_t token = 0;
      // The shape's side comes first, because it produces the token that the connector is given in
      // Connect.
      if (sites->MakeConnection(index, advise.get(), &token) != S_OK) continue;
      c->Connect(end, index, sites.get(), token);
    }
    return S_OK;
  });
}

HRESULT CPSlideDGImpExFace::HasRule(std::int32_t objectId, std::int32_t* flag) {
  if (!flag) return E_INVALIDARG;
  *flag = 0;
  CPSlideObject* o = slide_->GetObjectById(objectId);
  IDrawing* d = o ? o->ClientDrawing() : nullptr;
  if (!d) return E_INVALIDARG;
  std::int32_t type = 0;
  d->GetShapeType(&type);
  ComRef<IConnector> c;
  // Type 19 has a rule without having to be a connector. If the type cannot be read it stays 0,
  // and the connector query alone decides.
  if (type == 19 || (c.QueryFrom(d) == S_OK && c)) {
    *flag = 1;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT CPSlideDGImpExFace::GetRule(std::int32_t objectId, std::int32_t, std::int32_t* kind, std::int32_t* size,
                                    std::vector<std::byte>* data) {
  if (!kind || !size || !data) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    CPSlideObject* o = slide_->GetObjectById(objectId);
    IDrawing* d = o ? o->ClientDrawing() : nullptr;
    if (!d) return E_INVALIDARG;
    std::int32_t type = 0;
    d->GetShapeType(&type);
    // This rule names only the object itself, in 8 bytes. It goes out as kind 3, which SetRule
    // answers with S_FALSE, as it takes kind 1 only.
    if (type == 19) {
      *kind = 3;
      PutFields(*data, {0, objectId});
      *size = 8;
      return S_OK;
    }
    ComRef<IConnector> c;
    // An object with neither kind of rule is an error here, while HasRule reports it as S_FALSE;
    // asking HasRule first tells the two cases apart.
    if (c.QueryFrom(d) != S_OK || !c) return E_INVALIDARG;
    // The zeros are what a free end writes. An end whose shape or site cannot be read also keeps 0
    // for that field.
    std::int32_t shape[2] = {0, 0}, site[2] = {0, 0};
    for (std::int32_t end = 0; end < 2; ++end) {
      std::int32_t connected = 0;
      if (c->IsConnected(end, &connected) != S_OK || connected <= 0) continue;
      ComRef<IDrawing> s;
      if (c->GetConnectedShape(end, s.Receive()) == S_OK && s) s->GetId(&shape[end]);
      std::int32_t index = -1;
      if (c->GetConnectedSite(end, &index) == S_OK && index >= 0) site[end] = index;
    }
    *kind = 1;
    // The field order must stay the one SetRule reads, with the connector's id fourth, or an
    // exported rule would join the wrong objects when read back.
    PutFields(*data, {0, shape[0], shape[1], objectId, site[0], site[1]});
    *size = 24;
    return S_OK;
  });
}
