/*
 * Moves slide objects to and from the clipboard by standing between the exchange stream and the
 * live document. Copying walks the current selection, writes the stream and adds plain text and a
 * PNG where there are any. Pasting lets the exchange reader call back into the container and group
 * methods here, and each object it creates is kept in one list. The later steps work from that
 * list: removal after a failure, or selection, finishing and insert records after a success. Undo
 * recording is suspended while an object is created or removed, so the insert records are written
 * at the end.
 */
#include "objects/CPDrawingsClipboardIO.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/IPDocObserver.h"
#include "objects/CPBaseObject.h"
#include "objects/CPOleObject.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/ole/ContainerItem.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

namespace clipboard {
namespace {
// Atomic, so installing and reading the pointer from different threads cannot tear it; null means
// that a copy offers no PNG.
std::atomic<PictureRenderer> renderer{nullptr};
}
// Answers the renderer that was installed before, so a caller can put it back. Copy depends on
// this, as it is the way to read the pointer.
PictureRenderer InstallPictureRenderer(PictureRenderer r) { return renderer.exchange(r); }
}  // namespace clipboard

namespace {

// The bytes carry no terminating zero. A surrogate without its partner becomes U+FFFD, so the
// result is valid UTF-8 whatever the input holds.
std::vector<std::byte> Utf8Bytes(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The next unit is looked at only when it exists. The pair D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, and the extra step of i skips its second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    // The size of the code point sets the length: U+00E9 takes two bytes, C3 A9, and U+1F600 takes
    // four, F0 9F 98 80.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  const auto* b = reinterpret_cast<const std::byte*>(out.data());
  return {b, b + out.size()};
}

// The texts of an object and its members, in order.
void CollectTexts(CPSlide& slide, IDrawing* d, std::u16string& out) {
  if (!d) return;
  CPRef<CPSlideObject> o;
  // A drawing without an object on the slide adds no text itself, but its members are still
  // visited.
  slide.FindObjectByDrawing(o, d);
  if (o) {
    if (auto* body = dynamic_cast<CPText*>(o->GetText())) {
      std::u16string t = body->GetText();
      if (!t.empty()) {
        // The body separates paragraphs with carriage returns, the plain text with line feeds.
        // Bodies are joined by one line feed too, and empty ones are left out, so they cause no
        // blank lines.
        std::replace(t.begin(), t.end(), u'\r', u'\n');
        if (!out.empty()) out += u'\n';
        out += t;
      }
    }
  }
  ComRef<IDrawingGroup> g;
  std::int32_t type = 0, n = 0;
  d->GetShapeType(&type);
  // Type 203 is the group; its members follow its own text, and nested groups are reached by the
  // recursion.
  if (type == 203 && g.QueryFrom(d) == S_OK && g && g->GetCount(&n) == S_OK)
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> m;
      if (g->GetItem(i, m.Receive()) == S_OK) CollectTexts(slide, m.get(), out);
    }
}

}  // namespace

// Neither pointer is owned, so both must outlive this handler. Either may be null: Copy and
// PasteStream then answer E_FAIL.
CPDrawingsClipboardIO::CPDrawingsClipboardIO(CPDoc* doc, CPSlide* slide) : doc_(doc), slide_(slide) {}
CPDrawingsClipboardIO::~CPDrawingsClipboardIO() = default;

// A snapshot in selection order without null entries. The pointers are borrowed and hold only
// while something else keeps the objects alive.
std::vector<CPSlideObject*> CPDrawingsClipboardIO::Selected() const {
  std::vector<CPSlideObject*> out;
  CPSelection* s = doc_ ? doc_->GetSelection() : nullptr;
  if (!s || !s->GetSelectedObjects()) return out;
  auto* objects = s->GetSelectedObjects();
  for (std::int32_t i = 0; i < objects->GetCount(); ++i)
    if (CPSlideObject* o = objects->GetAt(i).get()) out.push_back(o);
  return out;
}

CPSlideObject* CPDrawingsClipboardIO::FindObject(IDrawing* drawing) const {
  if (!slide_ || !drawing) return nullptr;
  CPRef<CPSlideObject> o;
  slide_->FindObjectByDrawing(o, drawing);
  return o.get();  // the slide's map keeps it alive
}

HRESULT CPDrawingsClipboardIO::WriteSelection(std::vector<std::byte>& stream) {
  if (Selected().empty()) return E_FAIL;
  // This object is passed twice because it plays both faces: the container of pictures and fonts,
  // and the group of drawings.
  return exchange::Write(stream, *this, *this);
}

// All formats are gathered in a local list and handed over in one SetData call, so a failure
// before that leaves the clipboard as it was.
HRESULT CPDrawingsClipboardIO::Copy(clipboard::IPClipboard& clip) {
  const std::vector<CPSlideObject*> selected = Selected();
  if (selected.empty() || !slide_) return E_FAIL;
  std::vector<std::byte> stream;
  if (HRESULT hr = exchange::Write(stream, *this, *this); FAILED(hr)) return hr;
  clipboard::Items items;
  items.emplace_back(clipboard::DrawingFormat(), std::move(stream));
  std::u16string text;
  for (CPSlideObject* o : selected) CollectTexts(*slide_, o->ClientDrawing(), text);
  // Plain 8-bit text is UTF-8 here.
  if (!text.empty()) items.emplace_back(CF_TEXT, Utf8Bytes(text));
  if (auto render = clipboard::InstallPictureRenderer(nullptr)) {
    // The renderer was read by swapping in null, so it has to go back at once; otherwise the next
    // copy would find none.
    clipboard::InstallPictureRenderer(render);
    std::vector<std::byte> png = render(*slide_, selected);
    if (!png.empty()) items.emplace_back(clipboard::PngFormat(), std::move(png));
  }
  return clip.SetData(items) ? S_OK : E_FAIL;
}

// Only the drawing format is pasted, not the text or the PNG. The local buffer has to live through
// the call, as PasteStream takes a view of it.
HRESULT CPDrawingsClipboardIO::Paste(clipboard::IPClipboard& clip) {
  std::vector<std::byte> stream;
  if (!clip.GetData(clipboard::DrawingFormat(), stream)) return E_FAIL;
  return PasteStream(stream);
}

// Takes a failed paste off the slide, the last created object first. The document must not be
// null, which PasteStream has checked by then. Undo is suspended so the deletions leave no records
// of objects the user never saw.
void CPDrawingsClipboardIO::RemovePasted() {
  doc_->SuspendUndo();
  for (auto it = pasted_.rbegin(); it != pasted_.rend(); ++it) {
    (*it)->Select(8);
    (*it)->Delete(0);
  }
  doc_->ResumeUndo();
  pasted_.clear();
}

// The order is fixed: read, select, finish, record. Finishing waits for the end of the stream
// because text, pictures and group membership reach an object only after CreateObject has returned
// it.
HRESULT CPDrawingsClipboardIO::PasteStream(std::span<const std::byte> stream) {
  if (!doc_ || !slide_ || !slide_->Factory()) return E_FAIL;
  // Drops the objects of the paste before, so that RemovePasted cannot delete them if this one
  // fails.
  pasted_.clear();
  CPSelection* selection = doc_->GetSelection();
  if (selection) selection->ClearObjectSelection(0);
  const HRESULT hr = exchange::Read(stream, *this, *this);
  // The reader creates objects as it goes, so a stream that breaks off midway may already have put
  // some on the slide.
  if (FAILED(hr)) {
    RemovePasted();
    return hr;
  }
  // The pasted objects are selected together, group members not.
  if (selection) {
    std::vector<CPSlideObject*> top;
    // Top level can be judged only now: each object starts there and may be moved into a group
    // later in the stream.
    for (const CPRef<CPSlideObject>& o : pasted_)
      if (slide_->HoldsTopLevel(o.get())) top.push_back(o.get());
    selection->AddObjects(top);
  }
  // Finish: members leave the selection, top-level objects get their insert records.
  for (const CPRef<CPSlideObject>& o : pasted_) {
    slide_->Factory()->FinishObject(o);
    IDrawing* d = o->ClientDrawing();
    std::int32_t type = 0;
    if (d) d->GetShapeType(&type);
    // One level per group is enough here, because a nested group is itself in the list and has its
    // own turn.
    if (type != 203) continue;
    ComRef<IDrawingGroup> g;
    std::int32_t n = 0;
    if (g.QueryFrom(d) != S_OK || !g || g->GetCount(&n) != S_OK) continue;
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> m;
      if (g->GetItem(i, m.Receive()) != S_OK) continue;
      if (CPSlideObject* member = FindObject(m.get()); member && selection) selection->SelectObject(member, 0x8);
    }
  }
  // A separate pass, so that each record refers to an object that is already finished. Group
  // members get no record; they come and go with their group.
  for (const CPRef<CPSlideObject>& o : pasted_) {
    if (!slide_->HoldsTopLevel(o.get())) continue;
    if (CPUndoCommandData* r = slide_->OpenEditRecord(slide_, slide_undo::kObjectInserted)) {
      // The record stores a bare pointer, so it needs a reference of its own; without it the
      // object could be gone when the record is used.
      o->ExternalAddRef();
      CPSlideObject* raw = o.get();
      r->Write(&raw, sizeof raw);
      r->Commit();
    }
  }
  // Observers hear of the paste once, after all records are committed, and not once per object.
  doc_->NotifyObservers(hint::kSlidesChanged, 0);
  return S_OK;
}

// ---- container face ----

HRESULT CPDrawingsClipboardIO::AddPicture(std::span<const std::byte> bytes, std::int32_t* id) {
  if (!id) return E_INVALIDARG;
  ComRef<IImageSource> store(doc_->GetImageSource());
  if (!store) return E_FAIL;
  std::int32_t got = -1;
  // Both 0 and -1 count as no picture, even when the store answers S_OK.
  if (store->AddPictureData(bytes, 0x10000, &got) != S_OK || got == 0 || got == -1) return E_FAIL;
  float w = 0, h = 0;
  doc_->GetPictureSize(got, w, h);
  // A picture without a positive width and height is refused, so the caller gets an id only for
  // one that has a size.
  if (w <= 0 || h <= 0) return E_FAIL;
  *id = got;
  return S_OK;
}

HRESULT CPDrawingsClipboardIO::GetPicture(std::int32_t id, std::vector<std::byte>* bytes) {
  if (!bytes) return E_INVALIDARG;
  ComRef<IImageSource> store(doc_->GetImageSource());
  if (!store) return E_FAIL;
  std::int32_t format = 0, count = 0;
  // The store's answer is passed on as it is. Format and count are received because the call needs
  // them and are then dropped.
  return store->GetPictureData(id, 1, &format, &count, bytes);
}

IVLPPTFonts* CPDrawingsClipboardIO::GetFonts() {
  CPFontTable* table = doc_ ? doc_->FontTable() : nullptr;
  // The address of a member inside the table, valid as long as the table lives.
  return table ? &table->m_xFonts : nullptr;
}

// ---- group face ----

std::int32_t CPDrawingsClipboardIO::GetCount() { return static_cast<std::int32_t>(Selected().size()); }

IDrawing* CPDrawingsClipboardIO::GetItem(std::int32_t index) {
  // One element, not the whole list: a copy of many objects asks for each in turn.
  CPSelection* s = doc_ ? doc_->GetSelection() : nullptr;
  auto* objects = s ? s->GetSelectedObjects() : nullptr;
  if (!objects) return nullptr;
  CPSlideObject* o = objects->GetAt(index).get();  // the selection keeps it alive
  return o ? o->ClientDrawing() : nullptr;
}

// The object must enter the slide's map here, since the later calls find it again by its drawing
// or id. It joins the pasted list only when that worked, so RemovePasted deals with placed objects
// alone. The last factory argument, -1, asks for no placeholder.
IDrawing* CPDrawingsClipboardIO::CreateObject(std::int32_t shapeType, std::int32_t parameter) {
  CPObjectFactory* factory = slide_->Factory();
  if (!factory) return nullptr;
  CPRef<CPSlideObject> o;
  doc_->SuspendUndo();
  factory->CreateShapeObject(o, slide_->ObjectSite(), shapeType, parameter, -1);
  const bool placed = o && slide_->UpdateObjectMap(o, -1);
  doc_->ResumeUndo();
  if (!placed) return nullptr;
  // This reference keeps the borrowed drawing valid after the local one ends.
  pasted_.push_back(o);
  return o->ClientDrawing();
}

HRESULT CPDrawingsClipboardIO::AddToGroup(IDrawing* group, IDrawing* member) {
  ComRef<IDrawingGroup> g;
  if (!group || !member || g.QueryFrom(group) != S_OK || !g) return E_INVALIDARG;
  return g->Insert(member, -1);
}

// Changes the content of the object in place, so its entry in the pasted list still holds. The
// drawing is asked for again afterwards instead of relying on the pointer passed in.
IDrawing* CPDrawingsClipboardIO::SetPicture(IDrawing* drawing, std::int32_t pictureId) {
  CPSlideObject* o = FindObject(drawing);
  if (!o || !slide_->Factory()->CreatePictureObject(CPRef<CPSlideObject>(o), pictureId)) return nullptr;
  return o->ClientDrawing();
}

// Without create, an object that has no body answers null and is not changed. A body that is not a
// CPText answers null in either case.
IVLPPTText* CPDrawingsClipboardIO::GetText(IDrawing* drawing, bool create) {
  CPSlideObject* o = FindObject(drawing);
  if (!o) return nullptr;
  if (!o->GetText() && create) o->EnsureText();
  auto* body = dynamic_cast<CPText*>(o->GetText());
  return body ? &body->m_xText : nullptr;
}

// Packs the rule as 32-bit words. Type 19, the arc, gives kind 3 with the words 0 and its id. A
// connector gives kind 1 with six words: 0, the shapes at both ends, its own id and the two sites.
HRESULT CPDrawingsClipboardIO::GetRule(std::int32_t objectId, std::int32_t* kind, std::vector<std::byte>* data) {
  if (!kind || !data) return E_INVALIDARG;
  CPSlideObject* o = slide_->GetObjectById(objectId);
  IDrawing* d = o ? o->ClientDrawing() : nullptr;
  if (!d) return E_INVALIDARG;
  std::int32_t type = 0;
  d->GetShapeType(&type);
  auto put = [&](std::initializer_list<std::int32_t> fields) {
    // Four bytes per field: the six words of a connector make 24 bytes, the least that SetRule
    // accepts.
    data->resize(fields.size() * 4);
    std::size_t at = 0;
    for (std::int32_t f : fields) std::memcpy(data->data() + 4 * at++, &f, 4);
  };
  if (type == 19) {
    *kind = 3;
    put({0, objectId});
    return S_OK;
  }
  ComRef<IConnector> c;
  if (c.QueryFrom(d) != S_OK || !c) return E_INVALIDARG;
  std::int32_t shape[2] = {0, 0}, site[2] = {0, 0};
  for (std::int32_t end = 0; end < 2; ++end) {
    std::int32_t connected = 0;
    // A free end keeps shape 0, which SetRule reads as nothing to glue, so a connector attached at
    // one end only travels correctly.
    if (c->IsConnected(end, &connected) != S_OK || connected <= 0) continue;
    ComRef<IDrawing> s;
    if (c->GetConnectedShape(end, s.Receive()) == S_OK && s) s->GetId(&shape[end]);
    std::int32_t index = -1;
    if (c->GetConnectedSite(end, &index) == S_OK && index >= 0) site[end] = index;
  }
  *kind = 1;
  put({0, shape[0], shape[1], objectId, site[0], site[1]});
  return S_OK;
}

// Glues one connector from a kind 1 record; other kinds are passed over with S_FALSE, which is not
// a failure. The ids are looked up on this slide, so the record must carry the new ids and all its
// shapes must exist by now.
HRESULT CPDrawingsClipboardIO::SetRule(std::int32_t kind, std::span<const std::byte> record) {
  if (kind != 1) return S_FALSE;
  if (record.size() < 24) return E_INVALIDARG;
  // Words 1 and 2 are the shapes, 3 is the connector, 4 and 5 are the sites. End 1 therefore uses
  // f[2] and f[5].
  std::int32_t f[6];
  std::memcpy(f, record.data(), sizeof f);
  CPSlideObject* connector = slide_->GetObjectById(f[3]);
  IDrawing* cd = connector ? connector->ClientDrawing() : nullptr;
  ComRef<IConnector> c;
  ComRef<IConnectionAdvise> advise;
  if (!cd || c.QueryFrom(cd) != S_OK || advise.QueryFrom(cd) != S_OK) return E_INVALIDARG;
  for (std::int32_t end = 0; end < 2; ++end) {
    CPSlideObject* shape = f[1 + end] ? slide_->GetObjectById(f[1 + end]) : nullptr;
    IDrawing* sd = shape ? shape->ClientDrawing() : nullptr;
    ComRef<IConnectionSites> sites;
    // An end that cannot be glued is left free and the other is still tried; the answer stays
    // S_OK.
    if (!sd || sites.QueryFrom(sd) != S_OK || !sites) continue;
    std::int32_t count = 0;
    const std::int32_t index = f[4 + end];
    // The site comes from the stream, so it is checked against the real shape: with 4 sites, 0 to
    // 3 pass.
    if (sites->GetCount(&count) != S_OK || index < 0 || index >= count) continue;
    std::uint32_t token = 0;
    // The shape's side goes first because it issues the token that Connect needs.
    if (sites->MakeConnection(index, advise.get(), &token) != S_OK) continue;
    c->Connect(end, index, sites.get(), token);
  }
  return S_OK;
}

// With S_FALSE nothing has been written to the payload.
HRESULT CPDrawingsClipboardIO::GetEmbedded(IDrawing* drawing, exchange::EmbeddedPayload* out) {
  CPSlideObject* o = FindObject(drawing);
  CPCntrItem* item = o && o->OwnContent() ? o->OwnContent()->GetOleItem() : nullptr;
  ole::ContainerItem* object = item ? item->GetObject() : nullptr;
  if (!out || !object || object->IsChart()) return S_FALSE;  // a chart is no inert payload
  out->progId = object->GetProgId();
  out->bytes = object->SaveToBytes();
  object->GetExtent(out->extentX, out->extentY);
  out->preview = item->GetPreview();
  return S_OK;
}

IDrawing* CPDrawingsClipboardIO::SetEmbedded(IDrawing* drawing, const exchange::EmbeddedPayload& payload) {
  CPSlideObject* o = FindObject(drawing);
  if (!o) return nullptr;
  // The payload stays inert: nothing here chooses, loads or runs a component for it.
  auto* item = new CPCntrItem(doc_);
  // The item is filled before the object is touched, so bytes that cannot be loaded leave the
  // object as it was.
  if (!item->LoadFromStorage(payload.progId, payload.bytes)) {
    delete item;
    return nullptr;
  }
  // Size and preview are set before the factory takes the item, so the new content starts out with
  // both.
  if (item->GetObject()) item->GetObject()->SetExtent(payload.extentX, payload.extentY);
  if (!payload.preview.empty()) item->SetPreview(payload.preview);
  if (!slide_->Factory()->CreateOleObject(CPRef<CPSlideObject>(o), item)) {
    delete item;
    return nullptr;
  }
  return o->ClientDrawing();
}
