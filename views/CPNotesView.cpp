/*
 * Keeps an edit control in step with the notes text of the current slide. ShowNotes takes a
 * reference to the current slide and loads its text; SaveNotes writes the control's text back to
 * that referenced slide, not to whichever slide is current by then. Between the two, modified_
 * records that the control reported a change, and a save without it stores no text. Losing the
 * focus, hiding, a slide change and closing all lead to SaveNotes, so on a slide change the save
 * has to come before the next ShowNotes.
 */
#include "views/CPNotesView.h"

#include <QHideEvent>

#include "document/CPDoc.h"
#include "document/CPNotesSlide.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "platform/base/Resources.h"
#include "platform/textsvc/Clipboard.h"
#include "text/CPRich_Ctrl_Helper.h"

CPNotesView::CPNotesView() { setAttribute(Qt::WA_OpaquePaintEvent); }

// The callbacks capture this, and edit_ outlives this body, so they are cleared first; otherwise a
// focus loss while the control is torn down would run SaveNotes on a view already half destroyed.
CPNotesView::~CPNotesView() {
  edit_.onChange = nullptr;
  edit_.onSetFocus = nullptr;
  edit_.onKillFocus = nullptr;
  UnregisterObserver();
}

bool CPNotesView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CPView::Create(context, parent)) return false;
  constexpr std::uint32_t kStyle = 0x40000000 | 0x10000000 | textsvc::CNotesCtrl::kVScroll |
                                   textsvc::CNotesCtrl::kSaveSel | textsvc::CNotesCtrl::kMultiline;
  if (!edit_.Create(kStyle, rect(), this, notes_ids::kControl)) return false;
  edit_.SetEventMask(edit_.GetEventMask() | notes_ids::kEventMask);
  edit_.onChange = [this] { modified_ = true; };
  edit_.onSetFocus = [this] { OnControlSetFocus(); };
  edit_.onKillFocus = [this] { SaveNotes(); };
  return true;
}

void CPNotesView::OnInitialUpdate() {
  CPView::OnInitialUpdate();
  CHARFORMATW cf;
  edit_.GetDefaultCharFormat(cf);
  // The mask names the fields that count: CFM_BOLD here together with CFE_BOLD cleared below is
  // what turns bold off, while the other effect bits keep their defaults.
  cf.dwMask |= CFM_SIZE | CFM_FACE | CFM_BOLD;
  cf.yHeight = notes_ids::kFontTwips;
  std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), u'\0');
  std::u16string_view face = notes_ids::kFontFace;
  std::copy(face.begin(), face.end(), cf.szFaceName);
  cf.dwEffects &= ~CFE_BOLD;
  edit_.SetDefaultCharFormat(cf);
  modified_ = false;
  // A pane shown after the document opened would otherwise hold no slide until the next slide
  // change, and what the user typed there would be stored nowhere.
  ShowNotes();
}

std::u16string CPNotesView::Placeholder() const { return base::LoadStringOrEmpty(notes_ids::kPlaceholder); }

CPSlide* CPNotesView::CurrentSlide() const {
  CPDoc* doc = GetPresentation();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  return selection ? selection->GetCurrentSlide() : nullptr;
}

bool CPNotesView::InDocument(CPSlide* slide) const {
  CPDoc* doc = GetPresentation();
  return doc && slide && !slide->IsRemoved() && doc->HoldsSlide(slide);
}

namespace {
// The notes text of a slide, or null when it has no notes page or the page no notes body.
const std::u16string* NotesTextOf(CPSlide* slide) {
  // A dynamic_cast of null gives null, so a null slide and a slide without a notes page take the
  // same way out.
  auto* page = dynamic_cast<CPNotesSlide*>(slide ? slide->GetNotesSlide() : nullptr);
  return page ? page->GetNotesText() : nullptr;
}
}  // namespace

void CPNotesView::ShowNotes() {
  shown_ = CPRef<CPSlide>(CurrentSlide());
  if (shown_) {
    const std::u16string* notes = NotesTextOf(shown_.get());
    edit_.SetWindowText(notes && !notes->empty() ? *notes : Placeholder());
  }
  // Cleared after the text is set, because a change reported by SetWindowText would set the flag
  // although the user typed nothing.
  modified_ = false;
}

std::u16string CPNotesView::GetEditText() const {
  std::u16string text = edit_.GetWindowText();
  if (text == Placeholder()) return {};
  return text;
}

void CPNotesView::SaveNotes() {
  const std::u16string text = GetEditText();
  if (!shown_) return;
  // A slide that left the document (deleted, or its insertion undone) keeps no notes from here.
  if (!InDocument(shown_.get())) return;
  CPSlide* page = shown_->GetNotesSlide();
  if (!page) {
    // Empty text, which includes the placeholder, makes no notes page for a slide that has none.
    if (text.empty()) return;
    page = shown_->GetNotesPage(true);
    if (!page) return;
  }
  auto* notes = dynamic_cast<CPNotesSlide*>(page);
  if (!notes) return;
  const std::u16string* current = notes->GetNotesText();
  // A missing body counts as different. A letter typed and deleted again sets modified_ but leaves
  // the text equal, so the document is not marked as changed.
  if (modified_ && (!current || *current != text)) {
    if (CPDoc* doc = GetPresentation()) {
      // Lives to the end of the block, so the new text and the modified flag are both set within
      // one change.
      auto change = doc->ChangeScope();
      notes->SetNotesText(text);
      doc->SetModifiedFlag(true);
    } else {
      notes->SetNotesText(text);
    }
    modified_ = false;
  }
}

void CPNotesView::OnDocNotify(std::uint32_t code, std::uintptr_t) {
  switch (code) {
    case hint::kCurrentSlide:
    case hint::kViewsRebuild:
      // Save first: ShowNotes replaces both the control's text and shown_, the slide that the text
      // belongs to.
      SaveNotes();
      ShowNotes();
      break;
    case hint::kDocumentOpened: ShowNotes(); break;
    case hint::kDocumentClosing: SaveNotes(); break;
    default: break;
  }
}

// On entering the control the placeholder gives way to empty text, so typing starts from nothing;
// a slide with notes gets its stored text.
void CPNotesView::OnControlSetFocus() {
  CPSlide* current = CurrentSlide();
  if (!current) return;
  const std::u16string* notes = NotesTextOf(current);
  edit_.SetWindowText(notes ? *notes : std::u16string());
}

const std::vector<UINT>& CPNotesView::PasteFormats() {
  // Plain text first, then the rich forms (whose formatting is dropped), HTML, and 8-bit text.
  static const std::vector<UINT> formats = {
      CF_UNICODETEXT,
      RegisterClipboardFormat(u"Rich Text Format"),
      RegisterClipboardFormat(u"Rich Text Format Without Objects"),
      RegisterClipboardFormat(u"RTF with NCRs for nonASCII"),
      RegisterClipboardFormat(u"HTML Format"),
      RegisterClipboardFormat(u"RTF in UTF8"),
      CF_TEXT,
  };
  return formats;
}

void CPNotesView::OnPaste() {
  bool pasted = false;
  {
    // The services live only in this block and are gone before the control's own Paste runs. That
    // fallback is taken when there are no services or the helper pasted nothing.
    textsvc::CNotesCtrl::PasteServices services(edit_);
    if (services) {
      CPRich_Ctrl_Helper bridge(services.get());
      const auto& formats = PasteFormats();
      pasted = bridge.PasteFromClipboard(formats.data(), static_cast<std::int32_t>(formats.size()));
    }
  }
  if (!pasted) edit_.Paste();
}

void CPNotesView::resizeEvent(QResizeEvent* event) {
  CPView::resizeEvent(event);
  edit_.setGeometry(0, 0, width(), height());
}

void CPNotesView::focusInEvent(QFocusEvent* event) {
  CPView::focusInEvent(event);
  edit_.setFocus();
}

void CPNotesView::hideEvent(QHideEvent* event) {
  CPView::hideEvent(event);
  SaveNotes();
}

void CPNotesView::OnDocumentClosing() {
  // The typed text goes into the slide before the document lets its slides go, and the view keeps
  // none of them after.
  SaveNotes();
  shown_.reset();
  CPView::OnDocumentClosing();
}

// Draws nothing: the control covers the whole view (see resizeEvent), and WA_OpaquePaintEvent
// keeps Qt from erasing the background beneath it.
void CPNotesView::paintEvent(QPaintEvent*) {}

// Commands not listed here go on to the base view's map. The two zoom ids have an update handler
// only, which disables them.
const framework::MessageMap* CPNotesView::GetMessageMap() const {
  static const framework::MessageMap map(CPView::GetMessageMap(), {
      framework::Command<&CPNotesView::OnCopy>(notes_ids::kCopy),
      framework::Update<&CPNotesView::OnUpdateAlways>(notes_ids::kCopy),
      framework::Command<&CPNotesView::OnCut>(notes_ids::kCut),
      framework::Update<&CPNotesView::OnUpdateAlways>(notes_ids::kCut),
      framework::Command<&CPNotesView::OnPaste>(notes_ids::kPaste),
      framework::Update<&CPNotesView::OnUpdatePaste>(notes_ids::kPaste),
      framework::Command<&CPNotesView::OnUndo>(notes_ids::kUndo),
      framework::Update<&CPNotesView::OnUpdateUndo>(notes_ids::kUndo),
      framework::Command<&CPNotesView::OnRedo>(notes_ids::kRedo),
      framework::Update<&CPNotesView::OnUpdateRedo>(notes_ids::kRedo),
      framework::Update<&CPNotesView::OnUpdateZoom>(notes_ids::kZoomIn),
      framework::Update<&CPNotesView::OnUpdateZoom>(notes_ids::kZoomOut),
  });
  return &map;
}
