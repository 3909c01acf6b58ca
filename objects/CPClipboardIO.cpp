/*
 * Moves slide objects, text and pictures between a slide and the installed clipboard.
 * CPClipboardIO fetches the clipboard anew for each operation and hands it to three helpers that
 * share one document and slide: copying uses the drawings helper alone, while pasting asks
 * drawings, then text, then pictures. Text is decoded and its line ends converted before it goes
 * into a new box, and a picture enters the document's picture store before it is inserted. The
 * clipboard sits behind IPClipboard, held in memory or backed by a data object.
 */
#include "objects/CPClipboardIO.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/IPDocObserver.h"
#include "objects/CPDrawingsClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/textsvc/Clipboard.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/TextStory.h"
#include "text/CPText.h"

namespace clipboard {

namespace {
// Not owned, and null until a clipboard is installed, so users of Current test the result.
std::atomic<IPClipboard*> installed{nullptr};
}

IPClipboard* Current() { return installed.load(); }
IPClipboard* Install(IPClipboard* clipboard) { return installed.exchange(clipboard); }

bool IPClipboard::Offers(Format format) {
  const std::vector<Format> offered = Formats();
  return std::find(offered.begin(), offered.end(), format) != offered.end();
}

std::vector<Format> MemoryClipboard::Formats() {
  std::vector<Format> out;
  for (const auto& item : items_) out.push_back(item.first);
  return out;
}

bool MemoryClipboard::GetData(Format format, std::vector<std::byte>& out) {
  for (const auto& item : items_)
    if (item.first == format) {
      out = item.second;
      return true;
    }
  return false;
}

bool MemoryClipboard::SetData(const Items& items) {
  items_ = items;
  ++sets_;
  return true;
}

namespace {
// Releases the data object at the end of the scope, on early returns as well. Data() must
// therefore answer null or a reference that the caller has to give back.
struct DataRef {
  IDataObject* p;
  ~DataRef() {
    if (p) p->Release();
  }
};
}  // namespace

// Asks only for the formats in the table, so one outside it is missing here even when the data
// object has it. Offers asks the object directly and finds it.
std::vector<Format> DataObjectClipboard::Formats() {
  std::vector<Format> out;
  DataRef data{Data()};
  if (!data.p) return out;
  for (const textsvc::ClipboardFormatRow& row : textsvc::ClipboardFormatTable())
    if (data.p->QueryGetData(row.format) == S_OK) out.push_back(row.format);
  return out;
}

bool DataObjectClipboard::Offers(Format format) {
  DataRef data{Data()};
  return data.p && data.p->QueryGetData(format) == S_OK;
}

bool DataObjectClipboard::GetData(Format format, std::vector<std::byte>& out) {
  DataRef data{Data()};
  return data.p && data.p->GetData(format, out) == S_OK;
}

bool DataObjectClipboard::SetData(const Items& items) { return Put(items); }

// Registered on first use and then kept. The system gives the same number to each program that
// registers the same name, which is how data from other programs is found.
Format DrawingFormat() {
  static const Format f = ::RegisterClipboardFormat(u"Office Drawing Shape Format");
  return f;
}
Format RtfFormat() {
  static const Format f = ::RegisterClipboardFormat(u"Rich Text Format");
  return f;
}
Format PngFormat() {
  static const Format f = ::RegisterClipboardFormat(u"PNG");
  return f;
}
Format GifFormat() {
  static const Format f = ::RegisterClipboardFormat(u"GIF");
  return f;
}
Format JfifFormat() {
  static const Format f = ::RegisterClipboardFormat(u"JFIF");
  return f;
}

}  // namespace clipboard

using clipboard::Format;
using clipboard::IPClipboard;

// Stops at the first NUL and keeps a lone CR or LF: a, CR, LF, b, CR, c becomes a, LF, b, CR, c.
std::u16string FoldCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0) break;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out.push_back(u'\n');
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// The order is a preference: when no format is named, AddClipboardPicture takes the first one
// offered, so CF_DIB wins over PNG.
const std::vector<Format>& PicturePasteFormats() {
  static const std::vector<Format> formats = {textsvc::CF_METAFILEPICT, textsvc::CF_ENHMETAFILE, textsvc::CF_DIB,
                                              textsvc::CF_BITMAP,       clipboard::PngFormat(),  clipboard::GifFormat(),
                                              clipboard::JfifFormat()};
  return formats;
}

// Tries one format: the named one, or for 0 the first one offered. `id` receives -1 at the start
// and the picture's id only at the very end, so a failure leaves -1 there.
HRESULT AddClipboardPicture(CPDoc& doc, IPClipboard& clip, Format format, std::int32_t* id) {
  if (!id) return E_POINTER;
  *id = -1;
  const auto& formats = PicturePasteFormats();
  std::vector<Format> tried;
  if (format != 0) {
    if (std::find(formats.begin(), formats.end(), format) == formats.end()) return E_INVALIDARG;
    tried.push_back(format);
  } else {
    for (Format f : formats)
      if (clip.Offers(f)) {
        tried.push_back(f);
        break;
      }
  }
  if (tried.empty()) return E_FAIL;
  std::vector<std::byte> bytes;
  if (!clip.GetData(tried.front(), bytes) || bytes.empty()) return E_FAIL;
  ComRef<IImageSource> store(doc.GetImageSource());
  if (!store) return E_FAIL;
  std::int32_t got = -1;
  // Both 0 and -1 stand for no entry, whatever the result code says.
  if (store->AddPictureData(bytes, 0, &got) != S_OK || got == 0 || got == -1) return E_FAIL;
  float w = 0, h = 0;
  doc.GetPictureSize(got, w, h);
  if (w <= 0 || h <= 0) return E_FAIL;
  *id = got;
  return S_OK;
}

// ---- pictures ----

bool CPImageClipboardIO::Accepts(Format format) const {
  const auto& formats = PicturePasteFormats();
  return format != 0 && std::find(formats.begin(), formats.end(), format) != formats.end();
}

bool CPImageClipboardIO::CanPaste(IPClipboard& clip) const {
  for (Format f : PicturePasteFormats())
    if (clip.Offers(f)) return true;
  return false;
}

HRESULT CPImageClipboardIO::Paste(IPClipboard& clip, Format format) {
  if (!doc_ || !slide_) return E_FAIL;
  std::int32_t id = -1;
  const HRESULT hr = AddClipboardPicture(*doc_, clip, format, &id);
  if (hr != S_OK) return hr;
  CPRef<CPSlideObject> o;
  slide_->InsertPictureById(o, id, false);
  if (o) {
    if (CPSelection* s = doc_->GetSelection()) s->SelectObject(o.get(), 0x4);
    doc_->NotifyObservers(hint::kObjectsAdded, reinterpret_cast<std::uintptr_t>(o.get()));
  }
  return hr;
}

// ---- text ----

bool CPTextClipboardIO::Accepts(Format format) const {
  return format == CF_TEXT || format == CF_UNICODETEXT || format == clipboard::RtfFormat();
}

bool CPTextClipboardIO::CanPaste(IPClipboard& clip) const {
  return clip.Offers(clipboard::RtfFormat()) || clip.Offers(CF_TEXT) || clip.Offers(CF_UNICODETEXT);
}

namespace {

// Null for a missing box, a box without text or a text object that is no CPText. The readers below
// then store nothing but still report the data as read.
CPText* BodyOf(CPSlideObject* box) { return box ? dynamic_cast<CPText*>(box->GetText()) : nullptr; }

// The view points into `bytes`, which must outlive it. Without a NUL it covers all the bytes.
std::string_view UpToZero(const std::vector<std::byte>& bytes) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return view.substr(0, view.find('\0'));
}

// E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC. A stray continuation byte or a sequence cut off at
// the end becomes U+FFFD and moves on by one byte, so the loop always advances.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b >> 5) == 6 && i + 1 < s.size()) {
      c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((b >> 4) == 14 && i + 2 < s.size()) {
      c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      n = 3;
    } else if ((b >> 3) == 30 && i + 3 < s.size()) {
      c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
          ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      n = 4;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      // F0 9F 98 80 is U+1F600: less 0x10000 it is 0xF600, whose upper bits give 0xD83D and whose
      // low ten bits give 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return out;
}

// Line feeds separate paragraphs on the clipboard; the body's paragraphs end with CR. A lone CR is
// already a paragraph mark.
std::u16string ToBodyText(std::u16string text) {
  // FoldCrLf must run first: a CR LF would otherwise turn into two CRs and add an empty paragraph.
  std::replace(text.begin(), text.end(), u'\n', u'\r');
  return text;
}

}  // namespace

// False means that the clipboard gave no data, as in the two readers below. Empty RTF or a box
// without a body counts as read, so Paste keeps the box. The scratch story serves only to get the
// plain text that is stored beside the original RTF.
bool CPTextClipboardIO::ReadRtf(IPClipboard& clip, CPSlideObject* box) {
  std::vector<std::byte> bytes;
  if (!clip.GetData(clipboard::RtfFormat(), bytes)) return false;
  CPText* body = BodyOf(box);
  const std::string_view rtf = UpToZero(bytes);
  if (!body || rtf.empty()) return true;
  textsvc::TextStory story;
  textsvc::ReadRtf(rtf, story);
  std::u16string text = story.Text();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  body->SetRTF(rtf);
  body->StoreDerivedText(text);
  return true;
}

bool CPTextClipboardIO::ReadAnsiText(IPClipboard& clip, CPSlideObject* box) {
  std::vector<std::byte> bytes;
  if (!clip.GetData(CF_TEXT, bytes)) return false;
  // Plain 8-bit text is UTF-8 here.
  if (CPText* body = BodyOf(box)) body->SetTextFromString(ToBodyText(FoldCrLf(Utf8ToUtf16(UpToZero(bytes)))));
  return true;
}

bool CPTextClipboardIO::ReadUnicodeText(IPClipboard& clip, CPSlideObject* box) {
  std::vector<std::byte> bytes;
  if (!clip.GetData(CF_UNICODETEXT, bytes)) return false;
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Little-endian pairs up to the first NUL; an odd last byte is ignored, so 41 00 42 gives just
  // "A".
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto c = static_cast<char16_t>(std::to_integer<unsigned>(bytes[i]) |
                                         (std::to_integer<unsigned>(bytes[i + 1]) << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  if (CPText* body = BodyOf(box)) body->SetTextFromString(ToBodyText(FoldCrLf(text)));
  return true;
}

HRESULT CPTextClipboardIO::Paste(IPClipboard& clip, Format format) {
  if (!doc_ || !slide_) return E_FAIL;
  CPRectF content;
  slide_->GetContentBounds(content);
  // Centred on the content bounds (their left and top included).
  const float cx = (content.left + content.right) * 0.5f, cy = (content.top + content.bottom) * 0.5f;
  // A 300 by 300 box: content from (0, 0) to (720, 540) has its centre at (360, 270), so the box
  // runs from (210, 120) to (510, 420).
  const CPRectF rect(cx - 150, cy - 150, cx + 150, cy + 150);
  CPRef<CPSlideObject> box;
  // Suspended so that creating the empty box leaves no record; the insertion is recorded below,
  // once the text has been read. Undo resumes before the null test, so a failed creation does not
  // leave it suspended.
  doc_->SuspendUndo();
  slide_->CreateShape(box, 202, &rect);
  doc_->ResumeUndo();
  if (!box) return E_FAIL;
  bool read = false;
  if (format == clipboard::RtfFormat())
    read = ReadRtf(clip, box.get());
  else if (format == CF_UNICODETEXT)
    read = ReadUnicodeText(clip, box.get());
  else if (format == CF_TEXT)
    read = ReadAnsiText(clip, box.get());
  // Reached with format 0, or when the chosen format gave no data. One offered format is tried, in
  // the order RTF, Unicode, 8-bit text.
  if (!read) {
    if (clip.Offers(clipboard::RtfFormat()))
      read = ReadRtf(clip, box.get());
    else if (clip.Offers(CF_UNICODETEXT))
      read = ReadUnicodeText(clip, box.get());
    else if (clip.Offers(CF_TEXT))
      read = ReadAnsiText(clip, box.get());
  }
  if (!read) {
    // The creation was not recorded, so the deletion must not be either.
    doc_->SuspendUndo();
    box->Delete(0);
    doc_->ResumeUndo();
    return E_FAIL;
  }
  if (CPUndoCommandData* r = slide_->OpenEditRecord(slide_, slide_undo::kObjectInserted)) {
    // The record stores the bare pointer, so it needs a reference of its own to keep the object
    // alive. It is taken only once a record is open, as nothing else would account for it.
    box->ExternalAddRef();
    CPSlideObject* raw = box.get();
    r->Write(&raw, sizeof raw);
    r->Commit();
  }
  if (CPSelection* s = doc_->GetSelection()) s->SelectObject(box.get(), 0x4);
  doc_->NotifyObservers(hint::kObjectsAdded, reinterpret_cast<std::uintptr_t>(box.get()));
  return S_OK;
}

// ---- the command object ----

CPClipboardIO::~CPClipboardIO() = default;

HRESULT CPClipboardIO::Create(CPDoc* doc, CPSlide* slide, std::unique_ptr<CPClipboardIO>& out) {
  out.reset();
  if (!doc || !slide) return E_INVALIDARG;
  std::unique_ptr<CPClipboardIO> io(new CPClipboardIO);
  io->doc_ = doc;
  io->slide_ = slide;
  io->drawings_ = std::make_unique<CPDrawingsClipboardIO>(doc, slide);
  io->text_ = std::make_unique<CPTextClipboardIO>(doc, slide);
  io->image_ = std::make_unique<CPImageClipboardIO>(doc, slide);
  out = std::move(io);
  return S_OK;
}

HRESULT CPClipboardIO::Copy() {
  IPClipboard* clip = clipboard::Current();
  if (!drawings_ || !clip) return E_FAIL;
  return drawings_->Copy(*clip);
}

void CPClipboardIO::Cut() {
  // Any result but S_OK leaves the selection in place. doc_ needs no test after this: S_OK takes
  // drawings_, which Create sets together with a non-null document.
  if (Copy() != S_OK) return;
  if (CPSelection* s = doc_->GetSelection()) s->DeleteObjects(0x1);
}

bool CPClipboardIO::CanCopy() const {
  CPSelection* s = doc_ ? doc_->GetSelection() : nullptr;
  return s && s->GetObjectCount() > 0;
}

bool CPClipboardIO::CanPaste() const {
  IPClipboard* clip = clipboard::Current();
  if (!clip || !drawings_ || !text_ || !image_) return false;
  return drawings_->CanPaste(*clip) || text_->CanPaste(*clip) || image_->CanPaste(*clip);
}

// The first helper that can paste decides. If drawings or text then fail, pictures get a try, so a
// clipboard with unreadable RTF and a PNG still gives a picture. S_FALSE is no failure and does
// not lead there.
HRESULT CPClipboardIO::Paste() {
  IPClipboard* clip = clipboard::Current();
  if (!clip || !drawings_ || !text_ || !image_) return E_FAIL;
  HRESULT hr;
  if (drawings_->CanPaste(*clip))
    hr = drawings_->Paste(*clip);
  else if (text_->CanPaste(*clip))
    hr = text_->Paste(*clip, 0);
  else if (image_->CanPaste(*clip))
    return image_->Paste(*clip, 0);
  else
    return S_FALSE;  // nothing offered, nothing pasted
  if (FAILED(hr)) return image_->Paste(*clip, 0);
  return hr;
}

// Format 0 stands for no choice. The result of the helper's Paste is dropped and S_OK answered.
HRESULT CPClipboardIO::PasteSpecial(Format chosen) {
  IPClipboard* clip = clipboard::Current();
  if (!clip || chosen == 0 || !drawings_ || !text_ || !image_) return S_OK;
  if (drawings_->Accepts(chosen))
    drawings_->Paste(*clip);
  else if (text_->Accepts(chosen))
    text_->Paste(*clip, chosen);
  else if (image_->Accepts(chosen))
    image_->Paste(*clip, chosen);
  return S_OK;
}

namespace {
std::atomic<clipboard::PasteSpecialChooser> chooser{nullptr};
}

clipboard::PasteSpecialChooser clipboard::InstallPasteSpecialChooser(PasteSpecialChooser c) {
  return chooser.exchange(c);
}

HRESULT CPClipboardIO::PasteSpecial() {
  IPClipboard* clip = clipboard::Current();
  // Loaded once, so the test and the call below use the same chooser even if another is installed
  // in between.
  const clipboard::PasteSpecialChooser choose = chooser.load();
  if (!clip || !choose) return S_OK;
  const std::vector<PasteSpecialEntry> entries = PasteSpecialEntries(*clip);
  if (entries.empty()) return S_OK;
  return PasteSpecial(choose(entries));
}

// Entries follow the order of the table, not that of the clipboard: one offering CF_TEXT and PNG
// gives PNG first, then CF_TEXT.
std::vector<PasteSpecialEntry> PasteSpecialEntries(IPClipboard& clip) {
  const std::vector<PasteSpecialEntry> all = {
      {clipboard::DrawingFormat(), 14980, 14981}, {textsvc::CF_ENHMETAFILE, 14982, 14983},
      {clipboard::PngFormat(), 14984, 14985},     {clipboard::GifFormat(), 14986, 14987},
      {clipboard::JfifFormat(), 14988, 14989},    {textsvc::CF_METAFILEPICT, 14990, 14991},
      {textsvc::CF_DIB, 14992, 14993},            {textsvc::CF_BITMAP, 14994, 14995},
      {clipboard::RtfFormat(), 14966, 14967},     {CF_TEXT, 14970, 14971},
      {CF_UNICODETEXT, 15004, 15005},
  };
  std::vector<PasteSpecialEntry> out;
  for (const PasteSpecialEntry& e : all)
    if (clip.Offers(e.format)) out.push_back(e);
  return out;
}
