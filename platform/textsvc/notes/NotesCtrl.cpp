/*
 * Wraps Qt's plain-text editor so that callers see rich edit conventions while the text lives in a
 * Qt document. Text enters through ToWidgetText and leaves through FromWidgetText, which must
 * agree on the separators. Both pastes, the window's and that of PasteServices, end in InsertPlain
 * and count as edits, while SetWindowText replaces everything with settingText_ raised so that the
 * owner hears nothing. Code that reads the clipboard asks clipboard_ for a data object and must
 * release the reference it gets.
 */
#include "platform/textsvc/notes/NotesCtrl.h"

#include <QFocusEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/com/BStr.h"
#include "platform/textsvc/Clipboard.h"

namespace textsvc {

CNotesCtrl::CNotesCtrl(QWidget* parent) : QPlainTextEdit(parent), clipboard_(&SystemClipboard) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // The flag and the mask are read at each change, so a new mask applies from the next edit on.
    if (!settingText_ && (eventMask_ & ENM_CHANGE) && onChange) onChange();
  });
}

CNotesCtrl::~CNotesCtrl() {
  // Emptied before the rest of the teardown, so that a late event finds no way back into the
  // owner.
  onChange = nullptr;
  onSetFocus = nullptr;
  onKillFocus = nullptr;
}

bool CNotesCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id) {
  if (!parent) return false;
  // Qt hides a widget when its parent changes and takes its geometry relative to the parent, so
  // placing and showing come after this.
  setParent(parent);
  id_ = id;
  setGeometry(rect);
  setVerticalScrollBarPolicy((style & kVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (style & 0x10000000) show();  // WS_VISIBLE
  return true;
}

DWORD CNotesCtrl::SetEventMask(DWORD mask) {
  const DWORD old = eventMask_;
  eventMask_ = mask;
  return old;
}

void CNotesCtrl::GetDefaultCharFormat(CHARFORMATW& cf) const {
  const QFont f = document()->defaultFont();
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
  cf.dwEffects = f.bold() ? CFE_BOLD : 0;
  // Twips are twentieths of a point; adding a half rounds to the nearest, so 10.5 points give 210.
  cf.yHeight = static_cast<LONG>(f.pointSizeF() * 20.0 + 0.5);
  const std::u16string face = f.family().toStdU16String();
  // The whole array is zeroed and at most LF_FACESIZE - 1 units are copied, so the name is
  // terminated even when it is cut.
  std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), u'\0');
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), cf.szFaceName);
}

bool CNotesCtrl::SetDefaultCharFormat(const CHARFORMATW& cf) {
  // Either structure size is accepted, since only the fields of the shorter one are read. On
  // refusal the font is untouched.
  if (cf.cbSize != sizeof(CHARFORMATW) && cf.cbSize != sizeof(CHARFORMAT2W)) return false;
  QFont f = document()->defaultFont();
  if (cf.dwMask & CFM_FACE) {
    std::u16string face;
    // Ends at the terminator or at the end of the array, so a name that fills it completely is not
    // read past.
    for (char16_t c : cf.szFaceName) {
      if (!c) break;
      face.push_back(c);
    }
    // The face as named; the font configuration gives its stand-in where it is not installed
    // (Liberation Mono for Courier New).
    f.setFamily(QString::fromStdU16String(face));
    f.setStyleHint(QFont::TypeWriter);
  }
  // Qt needs a point size above zero; other heights leave the size as it was. A height of 200
  // gives 10 points.
  if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.setPointSizeF(cf.yHeight / 20.0);
  if (cf.dwMask & CFM_BOLD) f.setBold((cf.dwEffects & CFE_BOLD) != 0);
  // GetDefaultCharFormat reads the document's font; the widget's is set along with it so that the
  // two agree.
  document()->setDefaultFont(f);
  setFont(f);
  return true;
}

// For example, "a\r\nb\nc\vd" becomes three paragraphs, the last with a line break between c and
// d.
QString CNotesCtrl::ToWidgetText(const std::u16string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;  // CR LF is one paragraph end
      out.append(QChar::ParagraphSeparator);
    } else if (c == u'\n') {
      out.append(QChar::ParagraphSeparator);
    } else if (c == u'\v') {
      out.append(QChar::LineSeparator);
    } else {
      out.append(QChar(c));
    }
  }
  return out;
}

// Each paragraph separator comes back as a lone CR, so text set with CR LF or LF does not return
// in that form.
std::u16string CNotesCtrl::FromWidgetText(const QString& raw) {
  std::u16string out;
  out.reserve(static_cast<std::size_t>(raw.size()));
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator)
      out.push_back(u'\r');
    else if (c == QChar::LineSeparator)
      out.push_back(u'\v');
    else
      out.push_back(c.unicode());
  }
  return out;
}

void CNotesCtrl::SetWindowText(const std::u16string& text) {
  settingText_ = true;
  // Paragraph by paragraph through a cursor, so that line breaks stay breaks inside their paragraph.
  document()->setUndoRedoEnabled(false);
  // Undo is off while the text is replaced and the old history is dropped, so the user cannot undo
  // back to the previous text.
  document()->clear();
  QTextCursor cursor(document());
  cursor.insertText(ToWidgetText(text));
  document()->setUndoRedoEnabled(true);
  QTextCursor start(document());
  setTextCursor(start);
  settingText_ = false;
}

// The raw text keeps Qt's two separators apart; toPlainText would turn both into a newline and
// lose the line breaks.
std::u16string CNotesCtrl::GetWindowText() const { return FromWidgetText(document()->toRawText()); }

bool CNotesCtrl::CanUndo() const { return document()->isUndoAvailable(); }
bool CNotesCtrl::CanRedo() const { return document()->isRedoAvailable(); }
void CNotesCtrl::Undo() { undo(); }
void CNotesCtrl::Redo() { redo(); }
void CNotesCtrl::Copy() { copy(); }
void CNotesCtrl::Cut() { cut(); }

void CNotesCtrl::InsertPlain(const std::u16string& text) {
  QTextCursor cursor = textCursor();
  // Inserting over a selection replaces it in one undo step. The cursor is a copy, so it is set
  // back to move the caret behind the new text.
  cursor.insertText(ToWidgetText(text));
  setTextCursor(cursor);
}

void CNotesCtrl::Paste() {
  IDataObject* data = clipboard_ ? clipboard_() : nullptr;
  if (!data) return;
  std::vector<std::byte> bytes;
  std::u16string text;
  if (data->QueryGetData(CF_UNICODETEXT) == S_OK && SUCCEEDED(data->GetData(CF_UNICODETEXT, bytes))) {
    // Little-endian pairs: A9 03 gives U+03A9. An odd last byte is ignored, and the text ends at a
    // NUL or with the data.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(static_cast<unsigned>(bytes[i]) | (static_cast<unsigned>(bytes[i + 1]) << 8));
      if (!c) break;
      text.push_back(c);
    }
  } else if (data->QueryGetData(CF_TEXT) == S_OK && SUCCEEDED(data->GetData(CF_TEXT, bytes))) {
    std::string utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a NUL the search gives npos and the whole string is kept.
    utf8 = utf8.substr(0, utf8.find('\0'));
    text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
  }
  data->Release();
  if (!text.empty()) InsertPlain(text);
}

bool CNotesCtrl::CanPaste() const {
  IDataObject* data = clipboard_ ? clipboard_() : nullptr;
  if (!data) return false;
  const bool can = OffersTextFormat(data);
  data->Release();
  return can;
}

void CNotesCtrl::SetClipboardSource(std::function<IDataObject*()> source) { clipboard_ = std::move(source); }

void CNotesCtrl::focusInEvent(QFocusEvent* event) {
  // The base class goes first, so the owner's callback finds the widget's own focus handling done.
  QPlainTextEdit::focusInEvent(event);
  if (onSetFocus) onSetFocus();
}

void CNotesCtrl::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (onKillFocus) onKillFocus();
}

// ---- the text services of a paste --------------------------------------------------------------

CNotesCtrl::PasteServices::PasteServices(CNotesCtrl& control) : control_(control) {
  IUnknown* unknown = nullptr;
  // On failure services_ stays null: the scope tests false and its destructor inserts nothing.
  if (FAILED(CreateTextServices(nullptr, nullptr, &unknown)) || !unknown) return;
  void* services = nullptr;
  unknown->QueryInterface(com::IidOf<ITextServices>(), &services);
  unknown->Release();
  services_ = static_cast<ITextServices*>(services);
  if (!services_) return;
  // Fetched once and held until the destructor, so every request of the engine in this scope meets
  // the same object.
  data_ = control.clipboard_ ? control.clipboard_() : nullptr;
  IDataObject* data = data_;
  services_->SetClipboard([data] { return data; });
}

CNotesCtrl::PasteServices::~PasteServices() {
  if (services_) {
    BSTR text;
    if (SUCCEEDED(services_->TxGetText(&text))) {
      std::u16string plain = text.Text();
      if (!plain.empty() && plain.back() == u'\r') plain.pop_back();  // the story's final mark
      // An engine in which nothing landed holds only its final mark; skipping the insert then
      // keeps the control's selection from being deleted.
      if (!plain.empty()) control_.InsertPlain(plain);
    }
    // The engine's source holds a bare pointer to the data object, so it is taken away before
    // data_ is released.
    services_->SetClipboard(nullptr);
    services_->Release();
  }
  if (data_) data_->Release();
}

}  // namespace textsvc
