// The document's faces for the components of the binary presentation format, and the binary road of
// opening and saving: the import server reads the file's compound storage through a read-only view,
// the export server writes through a sink whose bytes replace the file only after a whole write.
// Both servers are created by class id; the program registers none, so a binary file is refused with
// the no-component message unless a server was registered.
#include <cstring>
#include <exception>
#include <fstream>

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "document/CPPathParts.h"
#include "document/IPAppServices.h"
#include "platform/base/Resources.h"
#include "platform/base/TempFiles.h"
#include "platform/base/UiServices.h"
#include "platform/com/ClassRegistry.h"
#include "platform/storage/CompoundFile.h"
#include "text/CPFontTable.h"
#include "text/CPTextAttr.h"

namespace {

namespace ids {
// String ids for the refusal boxes shown when opening or saving; each is passed to DoMessageBox
// with the file's name as its argument.
constexpr std::uint32_t kNoComponentOpen = 19201;
constexpr std::uint32_t kNoComponentSave = 19202;
constexpr std::uint32_t kBinaryReadFailed = 19260;
constexpr std::uint32_t kBinarySaveFailed = 19261;
}  // namespace ids

/// The largest binary file read (the component gets a view of all of it).
constexpr std::uintmax_t kMaxBinaryFile = std::uintmax_t{1} << 30;

/// The document whose binary import runs (notes pages asked for meanwhile are made in import mode).
thread_local CPDoc* g_importing = nullptr;

/// Runs a face's body; an exception that would leave the face answers E_FAIL.
template <typename F>
HRESULT Guard(F&& body) {
  // The interface methods answer with HRESULTs, so an exception must not pass through to the
  // component that called. In the load and save functions this also guarantees that the cleanup
  // after the call still runs.
  try {
    return body();
  } catch (...) {
    return E_FAIL;
  }
}

std::u16string FileNameOf(const std::filesystem::path& path) { return path.filename().u16string(); }

/// The slide's face with a reference for the caller.
IVLPPTImpExSlide* FaceOf(CPSlide* slide) {
  // A null slide passes straight through as null, so callers can hand over the result of a failed
  // creation or lookup and test only the face. On success the query's reference belongs to the
  // caller, who must release it.
  if (!slide) return nullptr;
  void* face = nullptr;
  if (slide->ExternalQueryInterface(com::IidOf<IVLPPTImpExSlide>(), &face) != S_OK) return nullptr;
  return static_cast<IVLPPTImpExSlide*>(face);
}

/// The record's text, taken out of it (the record's optional is emptied: the text is freed here).
std::optional<std::u16string> TakeText(std::optional<BSTR>& slot) {
  // An absent text gives nullopt, while a present but empty one gives an empty string;
  // SetHeaderFooter uses the difference to decide whether to call a setter. The text is copied
  // before the reset because the reset destroys its source.
  if (!slot) return std::nullopt;
  std::u16string text = slot->Text();
  slot.reset();
  return text;
}

/// A bytes sink in memory: what the export server writes.
class MemorySink final : public com::Object<IVLStorageSink> {
public:
  HRESULT Write(std::span<const std::byte> bytes) override {
    // Tests the room left rather than the sum, so the arithmetic cannot wrap. With 10 bytes left
    // below the 1 GiB limit a 10-byte write fits, and an 11-byte one answers STG_E_MEDIUMFULL with
    // nothing appended.
    if (bytes.size() > kMaxBinaryFile - std::min<std::uintmax_t>(kMaxBinaryFile, bytes_.size())) return STG_E_MEDIUMFULL;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return S_OK;
  }
  HRESULT SetClass(const CLSID& classId) override {
    classId_ = classId;
    return S_OK;
  }
  const std::vector<std::byte>& Bytes() const { return bytes_; }

private:
  std::vector<std::byte> bytes_;
  CLSID classId_{};
};

}  // namespace

// ---- tables ---------------------------------------------------------------------------------------

std::int32_t ppt_bridge::PageSizeOfSlideSize(std::int32_t sizeType) {
  // Must stay the inverse of SlideSizeOfPageSize: type 0 becomes index 12 and comes back as 0.
  // Types outside 0 to 5 become the custom index 8, which goes back as 6, so a type such as 9 does
  // not survive the round trip.
  switch (sizeType) {
    case 0: return 12;
    case 1: return 11;
    case 2: return 2;
    case 3: return 0;
    case 4: return 13;
    case 5: return 7;
    default: return CPPageSetupSettings::kCustomSize;
  }
}

std::int32_t ppt_bridge::SlideSizeOfPageSize(std::int32_t pageSize) {
  switch (pageSize) {
    case 0: return 3;
    case 2: return 2;
    case 7: return 5;
    case 11: return 1;
    case 12: return 0;
    case 13: return 4;
    default: return 6;
  }
}

// ---- the document's interface map -----------------------------------------------------------------

const framework::InterfaceMap* CPDoc::GetInterfaceMap() const {
  // Built once, on the first call, and chained to the base class's map, so the base faces stay
  // reachable beside the two added here. The entries name members of the document, not separate
  // objects.
  static const framework::InterfaceMap map(framework::CVLDoc::GetInterfaceMap(),
                                           {
                                               framework::Face<IVLPPTImpExDocument, &CPDoc::m_xPPTImpEx>(),
                                               framework::Face<IVLImpExDrawingGroupContainer, &CPDoc::m_xDGCImpEx>(),
                                           });
  return &map;
}

CPSlide* CPDoc::GetScratchSlide() {
  // Made on first request and then kept, so later callers get the same page with whatever was left
  // on it. Undo is suspended around the creation to keep this helper page out of the user's undo
  // steps.
  if (!scratch_) {
    auto change = ChangeScope();
    SuspendUndo();
    scratch_ = CreateSlide();
    ResumeUndo();
  }
  return scratch_.get();
}

// ---- IVLPPTImpExDocument --------------------------------------------------------------------------

CPDocImpExFace::CPDocImpExFace(CPDoc* doc) : NestedFace(doc), doc_(doc) {}

namespace {
// Compares with the document itself, not merely with null, so a second document used on the same
// thread during an import still makes its notes pages in the normal mode.
bool ImportingInto(const CPDoc* doc) { return g_importing == doc; }
}  // namespace

// The meaning of the second argument follows the kind. For a slide (0) it is the master's id; for
// a master (1) it is the parent id, where -1 makes a true master and any other value a layout. The
// third argument carries the page flags in both cases.
HRESULT CPDocImpExFace::NewSlide(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c,
                                 IVLPPTImpExSlide** out) {
  return Guard([&]() -> HRESULT {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    (void)c;
    CPSlide* slide = nullptr;
    switch (kind) {
      case 0: slide = doc_->AddImportSlide(a, static_cast<std::uint32_t>(b)); break;
      case 1: slide = doc_->AddImportMaster(a, static_cast<std::uint32_t>(b)); break;
      case 2:
      case 3:
      // These three kinds share the document's one scratch page, so two requests return the same
      // page and neither adds to the slide or master collections counted by GetSlideCount.
      case 4: slide = doc_->GetScratchSlide(); break;
      default: return E_FAIL;
    }
    *out = FaceOf(slide);
    return *out ? S_OK : E_FAIL;
  });
}

HRESULT CPDocImpExFace::GetSlideCount(std::int32_t* count) {
  // The total covers the same run of indexes that GetSlide accepts, masters included; the two must
  // change together.
  if (!count) return E_INVALIDARG;
  *count = doc_->Masters().GetCount() + doc_->Slides().GetCount();
  return S_OK;
}

// One index runs over the masters and then the slides. With 3 masters and 5 slides, 0 to 2 are
// masters, 3 to 7 are slides, and index 4 is the slide at position 1. The four detail pointers may
// be null; only the face pointer is required.
HRESULT CPDocImpExFace::GetSlide(std::int32_t index, std::int32_t* isMaster, std::int32_t* masterId,
                                 std::int32_t* reserved, std::uint32_t* flags, IVLPPTImpExSlide** out) {
  return Guard([&]() -> HRESULT {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const std::int32_t masters = doc_->Masters().GetCount();
    const std::int32_t slides = doc_->Slides().GetCount();
    if (index < 0 || index >= masters + slides) return E_INVALIDARG;
    CPRef<CPSlide> slide;
    if (index < masters) {
      slide = doc_->Masters().GetAt(index);
      if (isMaster) *isMaster = 1;
      if (flags) *flags = 0;
    } else {
      slide = doc_->Slides().GetAt(index - masters);
      if (isMaster) *isMaster = 0;
      // Written only for a slide, with 0 when the slide has no master.
      if (masterId) *masterId = slide && slide->GetMaster() ? slide->GetMaster()->GetId() : 0;
      if (flags) *flags = slide ? slide->GetFlags() : 0;
    }
    if (reserved) *reserved = 0;
    if (!slide) return E_INVALIDARG;
    void* face = nullptr;
    const HRESULT hr = slide->ExternalQueryInterface(com::IidOf<IVLPPTImpExSlide>(), &face);
    *out = static_cast<IVLPPTImpExSlide*>(face);
    return hr;
  });
}

HRESULT CPDocImpExFace::SetSlideSize(std::int32_t sizeType, std::int32_t width, std::int32_t height) {
  return Guard([&]() -> HRESULT {
    const std::int32_t index = ppt_bridge::PageSizeOfSlideSize(sizeType);
    CPPageSetupSettings& page = doc_->Settings().PageSetup();
    // The component's sizes are eight times the page's units, and the division drops the
    // remainder: 5760 becomes 720, and so does 5767, which GetSlideSize then reports as 5760.
    const std::int32_t w = width / 8, h = height / 8;
    if (index == CPPageSetupSettings::kCustomSize) {
      // SetWidth and SetHeight both mark the size as custom, so no index has to be stored here.
      // The standard branch keeps the given dimensions instead of looking them up in the preset
      // table.
      page.SetWidth(w);
      page.SetHeight(h);
    } else {
      page.SetStandardSize(index, w, h);
    }
    return S_OK;
  });
}

HRESULT CPDocImpExFace::GetSlideSize(std::int32_t* sizeType, std::int32_t* width, std::int32_t* height) {
  if (!sizeType || !width || !height) return E_INVALIDARG;
  const CPPageSetupSettings& page = doc_->Settings().PageSetup();
  *sizeType = ppt_bridge::SlideSizeOfPageSize(page.GetPageSize());
  *width = page.GetWidth() * 8;
  *height = page.GetHeight() * 8;
  return S_OK;
}

// Finds or makes a notes page, where GetNotes only finds one. The id -1 stands for the notes
// master; any other id must belong to a slide in the document, or the call answers E_INVALIDARG.
HRESULT CPDocImpExFace::GetNotesPage(std::int32_t slideId, std::uint32_t value, IVLPPTImpExSlide** out) {
  return Guard([&]() -> HRESULT {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    CPSlide* page = nullptr;
    if (slideId == -1) {
      page = doc_->GetNotesMaster(value, ImportingInto(doc_));
    } else {
      CPRef<CPSlide> slide = doc_->Slides().Find(slideId);
      if (!slide) return E_INVALIDARG;
      // An existing notes page is returned as it is, and the value argument then has no effect; it
      // is used only when a page has to be made.
      page = slide->GetNotesSlide();
      if (!page) page = doc_->CreateNotesPage(slide.get(), value, ImportingInto(doc_));
    }
    *out = FaceOf(page);
    return *out ? S_OK : E_FAIL;
  });
}

HRESULT CPDocImpExFace::GetNotes(std::int32_t slideId, std::uint32_t* flags, IVLPPTImpExSlide** out) {
  return Guard([&]() -> HRESULT {
    if (!flags || !out) return E_INVALIDARG;
    *out = nullptr;
    CPSlide* page = nullptr;
    if (slideId == -1) {
      page = doc_->FindNotesMaster();
    } else {
      CPRef<CPSlide> slide = doc_->Slides().Find(slideId);
      if (!slide) return E_INVALIDARG;
      page = slide->GetNotesSlide();
    }
    // A missing page is an error here and nothing is created, so an export can ask about every
    // slide without changing the document.
    if (!page) return E_FAIL;
    *flags = page->GetFlags();
    *out = FaceOf(page);
    return *out ? S_OK : E_FAIL;
  });
}

HRESULT CPDocImpExFace::GetFonts(IVLPPTFonts** out) {
  return Guard([&]() -> HRESULT {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    CPFontTable* table = doc_->FontTable();
    if (!table) return E_FAIL;
    void* face = nullptr;
    // The query gives the caller its own reference to the font table's face, to be released by the
    // caller.
    const HRESULT hr = table->ExternalQueryInterface(com::IidOf<IVLPPTFonts>(), &face);
    *out = static_cast<IVLPPTFonts*>(face);
    return hr;
  });
}

HRESULT CPDocImpExFace::GetTextStyle(IVLPPTTextStyle** out) {
  return Guard([&]() -> HRESULT {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // PrepareBinaryImport replaces the default style, so the face must be requested after that
    // step to belong to the presentation being read.
    CPTextStyle* style = doc_->GetDefaultTextStyle();
    if (!style) return E_FAIL;
    void* face = nullptr;
    const HRESULT hr = style->ExternalQueryInterface(com::IidOf<IVLPPTTextStyle>(), &face);
    *out = static_cast<IVLPPTTextStyle*>(face);
    return hr;
  });
}

HRESULT CPDocImpExFace::SetDefaultCharAttr(std::span<const std::byte> record) {
  // A shorter record is refused before anything is read; a longer one is accepted and its extra
  // bytes are ignored. The copy into a local structure avoids relying on the alignment of the
  // caller's bytes.
  if (record.size() < sizeof(PPTCharAttr)) return E_INVALIDARG;
  PPTCharAttr ext;
  std::memcpy(&ext, record.data(), sizeof ext);
  CPCharAttr::FromPPT(ext, doc_->Settings().DefaultCharAttr());
  return S_OK;
}

HRESULT CPDocImpExFace::SetDefaultParaAttr(std::span<const std::byte> record) {
  // Parsed into a local value first, so a record that FromPPT refuses leaves the document's
  // default unchanged.
  CPParaAttr attr;
  if (!CPParaAttr::FromPPT(record, attr)) return E_INVALIDARG;
  doc_->Settings().DefaultParaAttr() = attr;
  return S_OK;
}

HRESULT CPDocImpExFace::GetDefaultCharAttr(std::vector<std::byte>* record) {
  if (!record) return E_INVALIDARG;
  PPTCharAttr ext;
  CPCharAttr::ToPPT(doc_->Settings().DefaultCharAttr(), ext);
  // The vector is resized to exactly one record, whatever it held before, so the output has the
  // same layout that SetDefaultCharAttr reads.
  record->resize(sizeof ext);
  std::memcpy(record->data(), &ext, sizeof ext);
  return S_OK;
}

HRESULT CPDocImpExFace::GetDefaultParaAttr(std::vector<std::byte>* record) {
  return Guard([&]() -> HRESULT {
    if (!record) return E_INVALIDARG;
    const CPParaAttr& attr = doc_->Settings().DefaultParaAttr();
    // Paragraph records vary in length, so the size is computed from the attributes and the buffer
    // is zeroed before ToPPT fills it. ToPPT writes into the buffer it is given, which must
    // therefore have its full size first.
    record->assign(CPParaAttr::PPTSize(attr), std::byte{0});
    return CPParaAttr::ToPPT(attr, *record) ? S_OK : E_FAIL;
  });
}

HRESULT CPDocImpExFace::GetHeaderFooter(CPHeaderFooterRecord* record) {
  return Guard([&]() -> HRESULT {
    if (!record) return E_INVALIDARG;
    if (record->kind != CPHeaderFooterSettings::kSlides) return S_FALSE;
    const CPHeaderFooterSettings* s = doc_->GetHeaderFooter(CPHeaderFooterSettings::kSlides);
    if (!s) return S_FALSE;
    record->flags = s->GetFlags();
    record->dateFormat = static_cast<std::uint16_t>(s->GetFormatId());
    // Empty texts are not written, so the matching slot of the record keeps the state the caller
    // passed in.
    if (!s->GetFooterText().empty()) record->footer = BSTR(s->GetFooterText());
    if (!s->GetHeaderText().empty()) record->header = BSTR(s->GetHeaderText());
    if (!s->GetUserDateText().empty()) record->userDate = BSTR(s->GetUserDateText());
    return S_FALSE;
  });
}

HRESULT CPDocImpExFace::SetHeaderFooter(CPHeaderFooterRecord* record) {
  return Guard([&]() -> HRESULT {
    if (!record) return E_INVALIDARG;
    const std::int32_t kind = record->kind;
    // Other kinds are declined before any text is taken, so the record still owns its strings
    // after S_FALSE.
    if (kind != CPHeaderFooterSettings::kSlides && kind != CPHeaderFooterSettings::kNotes) return S_FALSE;
    // Starts from fresh settings, not from the document's current ones: a text missing from the
    // record gets its default value instead of keeping the old text.
    CPHeaderFooterSettings s;
    s.SetFlags(record->flags);
    s.SetFormatId(static_cast<std::int16_t>(record->dateFormat));
    if (auto t = TakeText(record->footer)) s.SetFooterText(std::move(*t));
    if (auto t = TakeText(record->header)) s.SetHeaderText(std::move(*t));
    if (auto t = TakeText(record->userDate)) s.SetUserDateText(std::move(*t));
    doc_->SetHeaderFooter(kind, &s);
    return S_OK;
  });
}

HRESULT CPDocImpExFace::SetShowInfo(const CPShowInfoRecord* record) {
  if (!record) return E_INVALIDARG;
  // The name field is read up to its 32 units whether or not it holds a terminating 0.
  doc_->Settings().ShowSettings().SetShowInfo(*record);
  return S_OK;
}

HRESULT CPDocImpExFace::GetShowInfo(CPShowInfoRecord* record) {
  if (!record) return E_INVALIDARG;
  doc_->Settings().ShowSettings().GetShowInfo(*record);
  return S_OK;
}

HRESULT CPDocImpExFace::AddCustomShow(const BSTR& name, std::int32_t count, const std::int32_t* slideIds) {
  return Guard([&]() -> HRESULT {
    if (!slideIds) return E_INVALIDARG;
    std::vector<std::int32_t> ids;
    // A count of zero or less stores a show with no slides. A positive count must match the number
    // of ids behind the pointer, since nothing here can check it; a null pointer is refused even
    // for a count of 0.
    if (count > 0) ids.assign(slideIds, slideIds + count);
    doc_->Settings().ShowSettings().AddCustomShow(name.Text(), ids);
    return S_OK;
  });
}

HRESULT CPDocImpExFace::GetCustomShow(std::int32_t index, BSTR* name, std::int32_t* count,
                                      std::vector<std::int32_t>* slideIds) {
  return Guard([&]() -> HRESULT {
    if (!name || !count || !slideIds) return E_INVALIDARG;
    const CPSlideShowSettings& show = doc_->Settings().ShowSettings();
    // The sign is tested before the cast, because -1 turned into an unsigned index would be a huge
    // number. Passing this test also means that GetCustomShow does not throw for the index.
    if (index < 0 || static_cast<std::size_t>(index) >= show.GetCustomShowCount()) return E_INVALIDARG;
    // This is a copy of the stored show, so its id list can be moved to the caller without
    // emptying the one in the settings.
    CPSlideShowSettings::CustomShow s = show.GetCustomShow(static_cast<std::size_t>(index));
    *name = BSTR(s.name);
    *count = static_cast<std::int32_t>(s.slideIds.size());
    *slideIds = std::move(s.slideIds);
    return S_OK;
  });
}

HRESULT CPDocImpExFace::GetCustomShowCount(std::int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<std::int32_t>(doc_->Settings().ShowSettings().GetCustomShowCount());
  return S_OK;
}

// ---- IVLImpExDrawingGroupContainer ----------------------------------------------------------------

CPDocDGCImpExFace::CPDocDGCImpExFace(CPDoc* doc) : NestedFace(doc), doc_(doc) {}

HRESULT CPDocDGCImpExFace::AddPicture(std::span<const std::byte> picture, std::int32_t flags, std::int32_t* id) {
  return Guard([&]() -> HRESULT {
    if (!id) return E_INVALIDARG;
    ComRef<IImageSource> store(doc_->GetImageSource());
    if (!store) return E_FAIL;
    // Starts at -1 so that a store which fails without writing an id still gives the caller a
    // recognisable value; the id is handed out even when the call failed.
    std::int32_t got = -1;
    const HRESULT hr = store->AddPictureData(picture, flags | 0x10000, &got);
    // The follow-up runs only for a plain S_OK with a positive id. Other success codes, zero and
    // negative ids skip it.
    if (hr == S_OK && got > 0) store->AfterImportAdd(got, 1);
    *id = got;
    return hr;
  });
}

HRESULT CPDocDGCImpExFace::GetPicture(std::int32_t id, std::int32_t which, std::int32_t* format, std::int32_t* count,
                                      std::vector<std::byte>* bytes) {
  return Guard([&]() -> HRESULT {
    if (!format || !count || !bytes) return E_INVALIDARG;
    // The store is fetched on each call and may be absent, which answers E_FAIL. The picture id
    // and the selector go to it unchanged, so checking their ranges is its task.
    ComRef<IImageSource> store(doc_->GetImageSource());
    if (!store) return E_FAIL;
    return store->GetPictureData(id, which, format, count, bytes);
  });
}

// ---- the binary road ------------------------------------------------------------------------------

void CPDoc::PrepareBinaryImport() {
  auto change = ChangeScope();
  SuspendUndo();
  ReleaseDefaultTextStyle();
  // Slides go before masters, so a master is removed only after the slides that refer to it.
  for (CPSlideCollection* collection : {slides_.get(), masters_.get()}) {
    // Removing a page changes the collection, so walking it by index would skip entries: after
    // removing item 0, the old item 1 sits at 0 while the loop moves on to 1. The copied
    // references also keep each page alive until the selection has let go of it.
    std::vector<CPRef<CPSlide>> pages;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i) pages.push_back(collection->GetAt(i));
    for (const CPRef<CPSlide>& page : pages) {
      page->RemoveFromDocument(0);
      if (CPSelection* selection = GetSelection(); selection && page->IsRemoved())
        selection->DropSlide(page.get(), nullptr);
    }
  }
  ResumeUndo();
  // The replacement style is made only after the old pages and the old style have gone. Adopt
  // takes over the reference that Create returns, so no further one is added.
  defaultStyle_ = CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(this, nullptr, -1, FontTable()));
}

HRESULT CPDoc::LoadFromStorage(const storage::CompoundFile& root) {
  ComRef<IVLPPTImportServer> server;
  // The server is created before the document is touched, so a component that cannot be made
  // leaves the open presentation as it was. A success code with a null pointer is turned into
  // E_NOINTERFACE.
  HRESULT hr = com::CreateInstance(ppt_bridge::kImportServerClass, server.Receive());
  if (FAILED(hr) || !server) return FAILED(hr) ? hr : E_NOINTERFACE;
  auto change = ChangeScope();
  SuspendUndo();
  PrepareBinaryImport();
  // Marks this document for ImportingInto while the server works. Guard turns exceptions into
  // E_FAIL, so the reset after it is reached even if the server throws; a mark left behind would
  // make later notes pages in import mode.
  g_importing = this;
  hr = Guard([&]() -> HRESULT {
    HRESULT r = server->Attach(&m_xPPTImpEx);
    if (SUCCEEDED(r)) r = server->Read(root);
    return r;
  });
  g_importing = nullptr;
  // FinishImport ends import mode on the pages and drops the masters with no users, so it must run
  // after the whole read. The check for an empty presentation and the selection of the first slide
  // follow because they need the finished collections.
  if (SUCCEEDED(hr) && !FinishImport()) hr = E_FAIL;
  if (SUCCEEDED(hr) && slides_->IsEmpty()) hr = E_FAIL;  // a presentation has at least one slide
  if (SUCCEEDED(hr)) {
    EnsureSelection();
    slides_->GetFirst()->Select(4);
  }
  ResumeUndo();
  // The server is detached from the document's face on success and failure alike, before its
  // reference goes. The result is ignored so that it cannot replace the outcome of the load. After
  // a failure the pages already read are still in the document, and the caller must clear them.
  Guard([&]() -> HRESULT { return server->Attach(nullptr); });
  return hr;
}

HRESULT CPDoc::SaveToStorage(IVLStorageSink* root) {
  if (!root) return E_INVALIDARG;
  ComRef<IVLPPTExportServer> server;
  HRESULT hr = com::CreateInstance(ppt_bridge::kExportServerClass, server.Receive());
  if (FAILED(hr) || !server) return FAILED(hr) ? hr : E_NOINTERFACE;
  auto change = ChangeScope();
  hr = Guard([&]() -> HRESULT {
    HRESULT r = server->Attach(&m_xPPTImpEx);
    if (SUCCEEDED(r)) r = server->Write(root);
    return r;
  });
  Guard([&]() -> HRESULT { return server->Attach(nullptr); });
  // Only S_OK counts as a whole write. Another success code, such as S_FALSE, becomes E_FAIL, so
  // SaveBinaryFile will not replace the file with what the sink holds.
  return hr == S_OK ? S_OK : (FAILED(hr) ? hr : E_FAIL);
}

bool CPDoc::CreateNewFileInPlace(const std::filesystem::path& path) {
  // The order matters: the blank document is made first, then written, and the modified flag is
  // cleared only once the file holds it. If the write fails, false is returned and the flag is not
  // cleared here.
  if (!OnNewDocument()) return false;
  if (!SaveBinaryFile(path)) return false;
  SetModifiedFlag(false);
  return true;
}

namespace {

/// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::vector<std::byte>> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code form reports a missing or unreadable file through ec instead of throwing. A
  // file of exactly 1 GiB is still accepted.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBinaryFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  // A zero-length file skips the read and returns an empty vector, which OpenBinaryFile treats
  // differently from nullopt. A file that has shrunk since its size was taken fails the read and
  // gives nullopt, not a partly filled buffer.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  return bytes;
}

}  // namespace

bool CPDoc::OpenBinaryFile(const std::filesystem::path& path) {
  IPAppServices* app = app_services::Current();
  auto refuse = [&](std::uint32_t id) {
    // The logo is ended before the message box opens. Without application services there is no
    // logo to end, but the message still appears.
    if (app) app->EndLogo();
    base::DoMessageBox(id, base::MessageButtons::Ok, base::MessageIcon::Error, {FileNameOf(path)});
    return false;
  };
  // Checked before the file is read, so without the component even a huge or damaged file gets the
  // no-component message at once.
  if (!com::IsClassRegistered(ppt_bridge::kImportServerClass)) return refuse(ids::kNoComponentOpen);
  std::optional<std::vector<std::byte>> bytes = ReadWholeFile(path);
  if (!bytes) return refuse(ids::kBinaryReadFailed);
  if (bytes->empty()) {
    // An existing empty file: a new presentation, written into it at once.
    if (!com::IsClassRegistered(ppt_bridge::kExportServerClass)) return refuse(ids::kNoComponentOpen);
    return CreateNewFileInPlace(path);
  }
  std::optional<storage::CompoundFile> root = storage::CompoundFile::Open(*bytes);
  if (!root) return refuse(ids::kBinaryReadFailed);
  if (FAILED(LoadFromStorage(*root))) {
    // The half-built presentation goes: the document holds nothing of the file.
    auto change = ChangeScope();
    SuspendUndo();
    // The selection is cleared before the pages it may refer to are removed. Slides again go
    // before masters, and the undo list is emptied last so that no step can bring back a page of
    // the failed load.
    if (CPSelection* selection = GetSelection()) selection->Clear();
    slides_->RemoveAll();
    masters_->RemoveAll();
    notesMaster_.reset();
    ResumeUndo();
    undo_.Clear();
    return refuse(ids::kBinaryReadFailed);
  }
  return true;
}

bool CPDoc::SaveBinaryFile(const std::filesystem::path& path) {
  auto fail = [&](std::uint32_t id) {
    base::DoMessageBox(id, base::MessageButtons::Ok, base::MessageIcon::Error, {FileNameOf(path)});
    return false;
  };
  if (!com::IsClassRegistered(ppt_bridge::kExportServerClass)) return fail(ids::kNoComponentSave);
  // The sink is held by a counted pointer because the export server receives it as an interface
  // and may take references of its own while writing.
  vlo::T_com_ptr_0<MemorySink> sink(com::MakeObject<MemorySink>());
  // A server that reports success but wrote nothing counts as failed. Otherwise a zero-length file
  // would replace the presentation, and OpenBinaryFile would later take it for a new one.
  if (FAILED(SaveToStorage(sink.get())) || sink->Bytes().empty()) return fail(ids::kBinarySaveFailed);
  // The file is replaced only by a whole write: a failure leaves the one that was there.
  base::SafeFileWriter writer(path);
  // The tests stop at the first failure, so Commit is reached only after every byte has been
  // accepted.
  if (!writer.IsOpen() || !writer.Write(sink->Bytes()) || !writer.Commit()) return fail(ids::kBinarySaveFailed);
  return true;
}
