/*
 * Edits an object's text in place on the slide: a windowless text engine holds the text,
 * EditWindow feeds it input and paints it, and Host answers its callbacks. BeginEdit places the
 * window over the object and OnCreate loads the body's text into the engine. Commands and format
 * requests then change the engine directly, or commit to the body, change that and load it back.
 * CommitText is the way back to the document, and EndEdit runs it before the window goes. The
 * engine outlives each window and is released in Destroy, so one editor can serve many edits in
 * turn.
 */
#include "views/CPTextEditWnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "app/CMainFrame.h"
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndo.h"
#include "document/DrawingUtils.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Machine.h"
#include "platform/base/Resources.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/framework/ui/Bars.h"
#include "platform/framework/ui/CommandUi.h"
#include "platform/framework/ui/Frames.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/QtBridge.h"
#include "document/CPGlobalSettings.h"
#include "platform/spell/Thesaurus.h"
#include "platform/spell/ui/ThesaurusDialog.h"
#include "platform/textsvc/Clipboard.h"
#include "text/CPRich_Ctrl_Helper.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"
#include "text/CPTextOperations.h"
#include "text/IPTextOwner.h"

namespace {

// 2540 HIMETRIC units to the inch over 72 points gives about 35.28 per point. Divided by the
// mapping's scale this yields himetricPerPixel_: at a scale of 2 one pixel is about 17.64 units.
constexpr float kHimetricPerPoint = 2.54f * (1.0f / 72.0f) * 1000.0f;
constexpr std::uint32_t kUndoMarker = 769;
constexpr std::int32_t kTextBoxShape = 202;

// Shared by all editors in the process, like the three hooks below. A hook that is set takes the
// place of the built-in dialog or menu.
std::uint32_t g_counter = 0;
CPTextEditWnd::SymbolPicker g_symbolPicker;
CPTextEditWnd::ThesaurusLookup g_thesaurus;
CPTextEditWnd::MenuTracker g_menuTracker;

// An inset of the attribute set as a float; unreadable or all-ones values take the default.
float Inset(IAttributeSet* set, std::int32_t id, float fallback) {
  std::int32_t bits = 0;
  if (!set || set->Lookup(id, 1, &bits) != S_OK || bits == -1) return fallback;
  // The set stores the float's bit pattern in an integer, so the bits are reinterpreted, not
  // converted. Infinities and NaN would spoil the box arithmetic and fall back too.
  const float v = std::bit_cast<float>(bits);
  return std::isfinite(v) ? v : fallback;
}

// Whether an object's text does not wrap: shape property 133 (how the text wraps) is 2.
bool WrapsNot(CPSlideObject* object) {
  ComRef<IAttributeSet> set(object ? object->GetProperties() : nullptr);
  std::int32_t wrap = 0;
  return set && set->Lookup(133, 1, &wrap) == S_OK && wrap == 2;
}

// The virtual key of a Qt key, 0 for keys the engine does not know.
int VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Escape: return VK_ESCAPE;
    default:
      // Letters map to their upper-case code whatever the shift state. Digits and punctuation give
      // 0, skip the key-down message and reach the engine as characters.
      if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
      return 0;
  }
}

COLORREF FromQColor(const QColor& c) {
  // A COLORREF keeps red in the lowest byte: red 255, green 128, blue 0 becomes 0x0080FF.
  return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace

// ---- the window -------------------------------------------------------------------------------------

class CPTextEditWnd::EditWindow final : public QWidget {
public:
  // The widget keeps no text of its own and reaches the engine through e_.services_, which each
  // handler must check for null. Mouse tracking is on so that the engine can set the pointer shape
  // while no button is down. The opaque attribute means Qt does not clear the background, so
  // painting has to fill it.
  EditWindow(CPTextEditWnd& editor, QWidget* parent) : QWidget(parent), e_(editor) {
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
  }

  // What the host forwards.
  void CreateCaret(int w, int h) { caretSize_ = {std::max(w, 1), std::max(h, 1)}; }
  // The caret is not drawn here. The flag changes and its rectangle is repainted, and paintEvent
  // adds the caret or leaves it out.
  void ShowCaret(bool show) {
    if (caretShown_ == show) return;
    caretShown_ = show;
    update(CaretRect());
  }
  void SetCaretPos(int x, int y) {
    // Both the old and the new place need repainting, otherwise the caret would stay visible where
    // it was.
    update(CaretRect());
    caretPos_ = {x, y};
    update(CaretRect());
    // Input methods place their candidate window by this rectangle and have to be told that it
    // moved.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
  }
  bool CaretShown() const { return caretShown_; }
  QRect CaretRect() const { return {caretPos_, caretSize_}; }
  bool SetTimer(UINT id, UINT ms) {
    // Setting an id that is already running replaces its timer. Without this the old Qt timer
    // would go on firing with no entry in the map to stop it by.
    KillTimer(id);
    const int qt = startTimer(static_cast<int>(ms));
    if (qt == 0) return false;
    timers_[id] = qt;
    return true;
  }
  void KillTimer(UINT id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    killTimer(it->second);
    timers_.erase(it);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    // While a Suppress guard is alive the event is dropped. The guard's end asks for a full
    // repaint, so nothing stays stale.
    if (e_.paintingSuppressed_ || !e_.services_) return;
    QPainter painter(this);
    // The part to repaint is drawn into an image of its size first, then goes to the window: glyphs
    // are blended straight into an image several times faster than through the window's painter.
    // The window can be far taller than what shows of it (a long text in a box that grew); lines
    // outside the part are not drawn, and the image's bounds clip the rest.
    const QRect dirty = event->rect() & rect();
    if (dirty.isEmpty()) return;
    if (devicePixelRatioF() == 1.0) {
      // The image is reused while the dirty size stays the same, as with a blinking caret or
      // repeated repaints of one line.
      if (buffer_.size() != dirty.size()) buffer_ = QImage(dirty.size(), QImage::Format_RGB32);
      {
        QPainter into(&buffer_);
        // Maps the dirty rectangle onto the whole image. With a dirty part 200 by 40 at (0, 300),
        // window point (0, 300) lands on image pixel (0, 0), so DrawText can use window
        // coordinates in both branches.
        into.setWindow(dirty);  // window coordinates on the image
        DrawText(into, dirty);
      }
      painter.drawImage(dirty.topLeft(), buffer_);
    } else {
      // On a scaled display the text goes straight to the window's painter, and the buffer is
      // given up because it is not used there.
      buffer_ = QImage();
      DrawText(painter, dirty);
    }
    if (caretShown_) {
      // White combined by exclusive or inverts what lies below, so the caret shows on any
      // background. It has to come after the text, which has just been painted afresh.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.fillRect(CaretRect(), Qt::white);
    }
  }
  void DrawText(QPainter& painter, const QRect& dirty) {
    base::IMachineFacts& machine = base::Machine();
    std::unique_ptr<gfx::Dc> dc =
        gfx::qt::DcOnPainter(&painter, machine.ScreenDpiX(), machine.ScreenDpiY(), std::max(1, width()),
                             std::max(1, height()));
    if (!dc) return;
    const base::Rect client{0, 0, width(), height()};
    // QRect's right and bottom are the last pixels inside, while base::Rect ends one past them: x
    // 0 with width 10 has right 9 and must become 10.
    base::Rect update{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1};
    e_.services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.get(), nullptr, &client, nullptr, &update,
                         nullptr, 0, TXTVIEW_ACTIVE);
  }
  // The engine lays out for the client rectangle it was last given, so each new size is passed on
  // to it.
  void resizeEvent(QResizeEvent*) override { e_.Activate(); }
  void keyPressEvent(QKeyEvent* k) override {
    const int vk = VirtualKey(k->key());
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    // The map first: Escape ends editing, the edit shortcuts run the editor's commands.
    if (vk == VK_ESCAPE) {
      // During a composition Escape is accepted but does not end the edit.
      if (e_.notComposing_ && e_.object_) {
        CPSlideObject* o = e_.object_;
        o->Deactivate();
        // Deactivate may already have ended the edit, so the window is checked before ending it
        // again. This widget survives until the event loop runs, because OnDestroy uses
        // deleteLater.
        if (e_.window_) e_.EndEdit();
      }
      k->accept();
      return;
    }
    // With Shift held the combination is not taken as one of these shortcuts and goes on to the
    // engine.
    if (ctrl && !(k->modifiers() & Qt::ShiftModifier)) {
      switch (k->key()) {
        case Qt::Key_Z: e_.OnUndo(); return;
        case Qt::Key_Y: e_.OnRedo(); return;
        case Qt::Key_C: e_.OnCopy(); return;
        case Qt::Key_X: e_.OnCut(); return;
        case Qt::Key_V: e_.OnPaste(); return;
        default: break;
      }
    }
    ITextServices* ts = e_.services_;
    if (!ts) return;
    const LONG repeat = 1;
    // The engine asks for Shift and Ctrl through the key state query while it handles the message.
    // It should see the modifiers of this event, and Clear resets them on every way out.
    modifiers_ = k->modifiers();
    struct Clear {
      Qt::KeyboardModifiers& m;
      ~Clear() { m = Qt::NoModifier; }
    } clear{modifiers_};
    bool handled = false;
    // Backspace, Return and Tab are left out because they go to the engine as characters below.
    // Sending both messages could make them act twice.
    if (vk != 0 && vk != VK_BACK && vk != VK_RETURN && vk != VK_TAB) {
      HRESULT hr = ts->TxSendMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), repeat, nullptr);
      handled = hr == S_OK;
    }
    if (!handled) {
      char16_t c = 0;
      // Ctrl+Backspace is sent as 0x7F instead of the plain backspace character.
      if (vk == VK_BACK) c = ctrl ? 0x7F : u'\b';
      else if (vk == VK_RETURN) c = u'\r';
      else if (vk == VK_TAB) c = u'\t';
      if (c) {
        e_.SendCharMessage(c, repeat);
        handled = true;
      } else if (!ctrl) {
        // The text goes out one UTF-16 unit at a time, so a character outside the basic plane
        // makes two messages. Control characters below 0x20 are dropped. With Ctrl held this loop
        // is not reached.
        for (const QChar ch : k->text()) {
          if (ch.unicode() < 0x20) continue;
          e_.SendCharMessage(ch.unicode(), repeat);
          handled = true;
        }
      }
    }
    if (handled)
      k->accept();
    else
      QWidget::keyPressEvent(k);
  }
  void mousePressEvent(QMouseEvent* m) override {
    if (m->button() != Qt::LeftButton || !e_.services_) return;
    e_.services_->TxSendMessage(WM_LBUTTONDOWN, Keys(*m), MakePointParam(m->pos().x(), m->pos().y()), nullptr);
  }
  void mouseDoubleClickEvent(QMouseEvent* m) override {
    if (m->button() != Qt::LeftButton || !e_.services_) return;
    e_.services_->TxSendMessage(WM_LBUTTONDBLCLK, Keys(*m), MakePointParam(m->pos().x(), m->pos().y()), nullptr);
  }
  void mouseMoveEvent(QMouseEvent* m) override {
    if (!e_.services_) return;
    const base::Rect client{0, 0, width(), height()};
    // The engine picks the pointer shape for this position and answers through the host's
    // TxSetCursor.
    e_.services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client, m->pos().x(),
                                m->pos().y());
    e_.services_->TxSendMessage(WM_MOUSEMOVE, Keys(*m), MakePointParam(m->pos().x(), m->pos().y()), nullptr);
  }
  void mouseReleaseEvent(QMouseEvent* m) override {
    if (m->button() != Qt::LeftButton || !e_.services_) return;
    const CHARRANGE sel = e_.services_->ExGetSel();
    if (sel.cpMin != sel.cpMax) {  // the mini toolbar, 10 pixels above the release
      const QPoint at = mapToGlobal(m->pos()) - QPoint(0, 10);
      e_.miniBarAt_ = at;
      framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
      if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr) {
        if (framework::ui::CVLToolBar* bar = frame->MiniToolBar()) {
          // move takes coordinates of the bar's parent, or of the screen when it has none, so the
          // global point is converted only in the first case.
          bar->move(bar->parentWidget() ? bar->parentWidget()->mapFromGlobal(at) : at);
          bar->show();
          bar->raise();
        }
      }
    }
    // Sent after the selection was read, so the mini toolbar goes by the selection as it stood
    // before the engine handled the release.
    e_.services_->TxSendMessage(WM_LBUTTONUP, Keys(*m), MakePointParam(m->pos().x(), m->pos().y()), nullptr);
  }
  void focusInEvent(QFocusEvent* f) override {
    QWidget::focusInEvent(f);
    if (e_.services_) e_.services_->TxSendMessage(WM_SETFOCUS, 0, 0, nullptr);
  }
  void focusOutEvent(QFocusEvent* f) override {
    QWidget::focusOutEvent(f);
    if (e_.services_) e_.services_->TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
  }
  void timerEvent(QTimerEvent* t) override {
    // Translates Qt's timer number back to the engine's id. It must return right after the
    // message, because the engine may set or kill timers while handling it and so change the map
    // being walked.
    for (const auto& [id, qt] : timers_)
      if (qt == t->timerId() && e_.services_) {
        e_.services_->TxSendMessage(WM_TIMER, id, 0, nullptr);
        return;
      }
  }
  void inputMethodEvent(QInputMethodEvent* im) override {
    ITextServices* ts = e_.services_;
    if (!ts) return;
    // An event with a commit string, or with no preedit text left, ends the current composition.
    // One event can do both: commit one piece and start the next with the block below. The commit
    // is passed on even when empty, as happens when a composition is cancelled.
    if (!im->commitString().isEmpty() || im->preeditString().isEmpty()) {
      const std::u16string text = im->commitString().toStdU16String();
      // Only real text counts as typing for the undo steps.
      if (!text.empty()) e_.undo_->Typing();
      ts->ImeCommit(text);
      if (!e_.notComposing_) ts->TxSendMessage(WM_IME_ENDCOMPOSITION, 0, 0, nullptr);
      e_.notComposing_ = true;
    }
    if (!im->preeditString().isEmpty()) {
      if (e_.notComposing_) ts->TxSendMessage(WM_IME_STARTCOMPOSITION, 0, 0, nullptr);
      e_.notComposing_ = false;
      // The cursor stands at the end of the preedit text unless the input method names a position.
      LONG cursor = static_cast<LONG>(im->preeditString().size());
      for (const QInputMethodEvent::Attribute& a : im->attributes())
        if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
      ts->ImeSetPreedit(im->preeditString().toStdU16String(), cursor);
    }
    im->accept();
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
    switch (q) {
      case Qt::ImEnabled: return true;
      case Qt::ImCursorRectangle: return CaretRect();
      case Qt::ImCursorPosition:
        return e_.services_ ? static_cast<int>(e_.services_->ExGetSel().cpMax) : 0;
      default: return QWidget::inputMethodQuery(q);
    }
  }
  void contextMenuEvent(QContextMenuEvent* c) override {
    // The menu opens at the mouse pointer, also when the event came from the keyboard.
    e_.OnContextMenu(QCursor::pos());
    c->accept();
  }

public:
  Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;

private:
  static WPARAM Keys(const QMouseEvent& m) {
    WPARAM k = 0;
    if (m.buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (m.modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m.modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
  }
  CPTextEditWnd& e_;
  QPoint caretPos_;
  QSize caretSize_{1, 1};
  QImage buffer_;  // the part being repainted, drawn before it goes to the window
  bool caretShown_ = false;
  std::map<UINT, int> timers_;
};

// ---- the host face ----------------------------------------------------------------------------------

class CPTextEditWnd::Host final : public ITextHost {
public:
  // Answers the engine's questions from the editor's state and passes its requests to the window.
  // The window exists only during an edit while the engine lives longer, so calls that need one
  // check W() first and report failure or do nothing.
  explicit Host(CPTextEditWnd& e) : e_(e) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == ITextHost::kIID) {
      *out = static_cast<ITextHost*>(this);
      // No reference is added, which fits AddRef and Release: neither counts anything here.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }  // the editor owns its host; its life is the editor's
  // There is no device context to lend. Drawing happens in paintEvent, which hands the engine one
  // through TxDraw.
  HDC TxGetDC() override { return nullptr; }
  int TxReleaseDC(HDC) override { return 1; }
  BOOL TxShowScrollBar(int, BOOL) override { return 1; }
  BOOL TxEnableScrollBar(int, int) override { return 0; }
  BOOL TxSetScrollRange(int, LONG, int, BOOL) override { return 1; }
  BOOL TxSetScrollPos(int, int, BOOL) override { return 1; }
  void TxInvalidateRect(const base::Rect* r, BOOL) override {
    if (!W()) return;
    // A null rectangle asks for the whole window.
    if (r)
      W()->update(QRect(r->left, r->top, r->Width(), r->Height()));
    else
      W()->update();
  }
  void TxViewChange(BOOL) override {
    if (W()) W()->update();
  }
  BOOL TxCreateCaret(HBITMAP, int w, int h) override {
    if (!W()) return 0;
    W()->CreateCaret(w, h);
    return 1;
  }
  BOOL TxShowCaret(BOOL show) override {
    if (!W()) return 0;
    W()->ShowCaret(show != 0);
    return 1;
  }
  BOOL TxSetCaretPos(int x, int y) override {
    if (!W()) return 0;
    W()->SetCaretPos(x, y);
    return 1;
  }
  BOOL TxSetTimer(UINT id, UINT ms) override { return W() && W()->SetTimer(id, ms); }
  void TxKillTimer(UINT id) override {
    if (W()) W()->KillTimer(id);
  }
  void TxScrollWindowEx(int dx, int dy, const base::Rect*, const base::Rect*, HRGN, base::Rect*, UINT) override {
    if (W()) W()->scroll(dx, dy);
  }
  void TxSetCapture(BOOL) override {}  // a press captures the pointer for its widget anyway
  void TxSetFocus() override {
    if (W()) W()->setFocus(Qt::OtherFocusReason);
  }
  void TxSetCursor(HCURSOR, BOOL text) override {
    if (W()) W()->setCursor(text ? Qt::IBeamCursor : Qt::ArrowCursor);
  }
  BOOL TxScreenToClient(base::Point* p) override {
    if (!W() || !p) return 0;
    const QPoint q = W()->mapFromGlobal(QPoint(p->x, p->y));
    *p = {q.x(), q.y()};
    return 1;
  }
  BOOL TxClientToScreen(base::Point* p) override {
    if (!W() || !p) return 0;
    const QPoint q = W()->mapToGlobal(QPoint(p->x, p->y));
    *p = {q.x(), q.y()};
    return 1;
  }
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  HRESULT TxGetClientRect(base::Rect* r) override {
    if (r && W()) *r = {0, 0, W()->width(), W()->height()};
    return S_OK;
  }
  HRESULT TxGetViewInset(base::Rect* r) override {
    if (r) *r = {};
    return S_OK;
  }
  HRESULT TxGetCharFormat(const CHARFORMATW** cf) override {
    *cf = &e_.defaultChar_;
    return S_OK;
  }
  HRESULT TxGetParaFormat(const PARAFORMAT** pf) override {
    *pf = &e_.defaultPara_;
    return S_OK;
  }
  COLORREF TxGetSysColor(int index) override {
    if (index != COLOR_WINDOW) return SystemColor(index);
    // The window colour depends on what lies behind the text, so it is worked out from the object
    // and slide. The other indices come from the application palette.
    return e_.WindowColor();
  }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
    *s = TXTBACK_OPAQUE;
    return S_OK;
  }
  HRESULT TxGetMaxLength(DWORD* n) override {
    *n = text_edit_ids::kMaxLength;
    return S_OK;
  }
  HRESULT TxGetScrollBars(DWORD* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT TxGetPasswordChar(char16_t* c) override {
    *c = u'*';
    return S_OK;
  }
  HRESULT TxGetAcceleratorPos(LONG* p) override {
    *p = -1;
    return S_OK;
  }
  HRESULT TxGetExtent(base::Size* s) override {
    *s = e_.extent_;
    return S_OK;
  }
  HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  // Gives only the bits asked for. FitUnwrapped keeps propertyBits_ current, so the word wrap
  // answer follows the text's width.
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override {
    *bits = e_.propertyBits_ & mask;
    return S_OK;
  }
  HRESULT TxNotify(DWORD code, void* data) override {
    // The engine reports the height its text now needs, and the window follows by the rules of the
    // text's kind.
    if (code == EN_REQUESTRESIZE && data) {
      e_.ResizeToRequest(static_cast<REQRESIZE*>(data)->rc);
    } else if (code == EN_CHANGE) {
      // Without a body there is no owner to ask for the document, so only the width is adjusted.
      if (CPDoc* doc = e_.body_ ? e_.GetDocument() : nullptr) doc->SetModifiedFlag(true);
      e_.FitUnwrapped();
    }
    return S_OK;
  }
  HIMC TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(HIMC) override {}
  HRESULT TxGetSelectionBarWidth(LONG* w) override {
    *w = 0;
    return S_OK;
  }

  static COLORREF SystemColor(int index) {
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
      case COLOR_WINDOW: return FromQColor(pal.color(QPalette::Base));
      case COLOR_WINDOWTEXT: return FromQColor(pal.color(QPalette::Text));
      case COLOR_HIGHLIGHT: return FromQColor(pal.color(QPalette::Highlight));
      case COLOR_HIGHLIGHTTEXT: return FromQColor(pal.color(QPalette::HighlightedText));
      default: return 0;
    }
  }

private:
  EditWindow* W() const { return e_.window_; }
  CPTextEditWnd& e_;
};

// ---- life -------------------------------------------------------------------------------------------

CPTextEditWnd::CPTextEditWnd(IPCoordsMapping* mapping, QWidget* parent) : parent_(parent), mapping_(mapping) {
  defaultChar_.cbSize = sizeof(CHARFORMATW);
  defaultChar_.dwMask = 0xE0000000u;
  defaultChar_.dwEffects = 0;
  // Character heights are in twips, 20 to the point, so the default is 44 points.
  defaultChar_.yHeight = 880;
  defaultChar_.crTextColor = 0;
  textsvc::SetFace(defaultChar_, u"Arial");
  // The host must exist before Create makes the engine, which is given a raw pointer to it.
  host_ = std::make_unique<Host>(*this);
}

CPTextEditWnd::~CPTextEditWnd() = default;

CPTextEditWnd* CPTextEditWnd::Create(IPCoordsMapping* mapping, QWidget* parent) {
  auto* e = new CPTextEditWnd(mapping, parent);
  IUnknown* unk = nullptr;
  if (FAILED(CreateTextServices(nullptr, e->host_.get(), &unk)) || !unk) {
    delete e;
    return nullptr;
  }
  // The editor owns two references, this one and the one the query below adds in services_.
  // Destroy releases both. The destructor releases neither, hence the explicit release on the
  // failure path.
  e->object_unknown_ = unk;
  if (FAILED(com::QueryInterface(unk, &e->services_)) || !e->services_) {
    unk->Release();
    e->object_unknown_ = nullptr;
    delete e;
    return nullptr;
  }
  e->services_->SetClipboard([] {
    // The engine borrows the data object; one for the process, fresh at every question.
    static IDataObject* last = nullptr;
    if (last) last->Release();
    last = textsvc::SystemClipboard();
    return last;
  });
  e->services_->SetKeyStateQuery([e](int vk) {
    // Prefers the modifiers of the key event being handled and asks the system for the live state
    // when there are none, for example during mouse messages.
    Qt::KeyboardModifiers m = e->window_ ? e->window_->modifiers_ : Qt::NoModifier;
    if (m == Qt::NoModifier) m = QGuiApplication::queryKeyboardModifiers();
    if (vk == VK_SHIFT) return bool(m & Qt::ShiftModifier);
    if (vk == VK_CONTROL) return bool(m & Qt::ControlModifier);
    return false;
  });
  e->helper_ = std::make_unique<CPRich_Ctrl_Helper>(e->services_);
  return e;
}

void CPTextEditWnd::Destroy() {
  // The order matters: the commit needs helper and engine, the helper was built on services_ and
  // goes before it, and the host dies last, with the editor. The pointer must not be used after
  // this call.
  if (window_) EndEdit();
  helper_.reset();
  if (object_unknown_) object_unknown_->Release();
  object_unknown_ = nullptr;
  if (services_) services_->Release();
  services_ = nullptr;
  delete this;
}

std::uint32_t CPTextEditWnd::NextControlId() {
  // Ids run round a ring of 100: the counter goes from 99 back to 0. It is advanced before use, so
  // a counter of 0 gives the first id plus 1.
  g_counter = (g_counter + 1) % 100;
  return text_edit_ids::kFirstControlId + g_counter;
}

void CPTextEditWnd::ResetControlCounter(std::uint32_t value) { g_counter = value; }
void CPTextEditWnd::SetSymbolPicker(SymbolPicker picker) { g_symbolPicker = std::move(picker); }
void CPTextEditWnd::SetThesaurusLookup(ThesaurusLookup lookup) { g_thesaurus = std::move(lookup); }
void CPTextEditWnd::SetMenuTracker(MenuTracker tracker) { g_menuTracker = std::move(tracker); }

CPTextEditWnd::Suppress::~Suppress() {
  // The count lets guards nest. Only the last one to end repaints, which makes up for the paint
  // events dropped meanwhile.
  if (--e_.paintingSuppressed_ == 0 && e_.window_) e_.window_->update();
}

QWidget* CPTextEditWnd::Window() const { return window_; }

// ---- opening and closing ----------------------------------------------------------------------------

base::Rect CPTextEditWnd::PlaceInBox(std::int32_t anchor, int h) const {
  // Places a height h in the object's box: at the top by default, in the middle for anchor 1, at
  // the bottom for anchor 2. For a box from 100 to 200 and h of 40 the tops are 100, 130 and 160.
  // Text taller than the box sticks out: h of 140 in the middle starts at 80.
  base::Rect r{box_.left, box_.top, box_.right, box_.top + h};
  if (anchor == 1) {
    r.top = box_.top + (box_.bottom - box_.top - h) / 2;
    r.bottom = r.top + h;
  } else if (anchor == 2) {
    r.bottom = box_.bottom;
    r.top = r.bottom - h;
  }
  return r;
}

std::int32_t CPTextEditWnd::Anchor() const { return object_ ? object_->GetTextAnchor() : 0; }

bool CPTextEditWnd::BeginEdit(CPSlideObject* object) {
  // One edit at a time: a second call while a window is open is refused and leaves the first one
  // running.
  if (window_ || !object || !services_ || !mapping_) return false;
  if (!undo_) undo_ = std::make_unique<CPTextEditUndo>(*this);
  undo_->Reset();
  const CPRectF inner = InnerBox(*object);
  const float scale = mapping_->GetScale();
  himetricPerPixel_ = scale > 0 ? kHimetricPerPoint / scale : kHimetricPerPoint;
  object_ = object;
  helper_->Attach(object);
  // May be null when the object has no text of this type. The edit then starts empty, and
  // CommitText has nowhere to write.
  body_ = dynamic_cast<CPText*>(object->GetText());
  CPRectF dev;
  mapping_->SlideToDeviceRect(inner, dev);
  dev.ToRect(box_);
  float w = std::fabs(inner.right - inner.left), h = std::fabs(inner.bottom - inner.top);
  // A measured size of -1 by -1 means the text has not been measured. The size of the inner box
  // stands in for it then.
  if (body_ && !(body_->m_measuredWidth == -1.0f && body_->m_measuredHeight == -1.0f)) {
    w = body_->m_measuredWidth;
    h = body_->m_measuredHeight;
  }
  mapping_->SizeToDevice(w, h);
  const int height = static_cast<int>(h);
  const base::Rect place = PlaceInBox(Anchor(), height);
  // The engine wants its extent in HIMETRIC, so the pixel size is multiplied by the units per
  // pixel.
  extent_ = {static_cast<LONG>(static_cast<float>(place.Width()) * himetricPerPixel_),
             static_cast<LONG>(static_cast<float>(height) * himetricPerPixel_)};
  auto* w2 = new EditWindow(*this, parent_);
  w2->setWindowTitle(QStringLiteral("Text edit"));
  w2->setObjectName(QStringLiteral("Text edit"));
  controlId_ = NextControlId();
  w2->setGeometry(place.left, place.top, std::max(place.Width(), 1), std::max(height, 1));
  // Set before OnCreate, because FitUnwrapped returns at once without a window.
  window_ = w2;
  OnCreate();
  w2->show();
  Activate();
  return true;
}

void CPTextEditWnd::OnCreate() {
  notComposing_ = true;
  // The engine sends only the notifications its mask asks for. Without the resize request the
  // window would not grow with its text.
  services_->SetEventMask(services_->GetEventMask() | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED);
  propertyBits_ = text_edit_ids::kPropertyBits;
  wrapsNot_ = WrapsNot(object_);
  services_->OnTxPropertyBitsChange(text_edit_ids::kPropertyMask, propertyBits_);
  services_->SetLineHeight(textsvc::layout::LineHeight::kFontSize);  // lines as the slide draws them
  services_->TxSendMessage(EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY, nullptr);
  // Loading the text must not become something the user can undo. The limit is raised again at the
  // end, once the text is in.
  services_->SetUndoLimit(0);
  helper_->DisableUndo();
  if (body_) {
    // The formatted stream is tried first. If it cannot be used, the plain text goes in and the
    // formats are applied on top.
    if (!helper_->StreamInFromText()) {
      helper_->SetPlainTextFromModel();
      helper_->ApplyTextFormats();
    }
  } else {
    // The engine is kept between edits and may still hold the previous object's text.
    services_->TxSetText(u"");
  }
  FitUnwrapped();
  services_->SetEventMask(services_->GetEventMask() | ENM_CHANGE);
  ComRef<ITextDocument> doc;
  // Marks the loaded text as unchanged. OnDestroy and CommitText read this flag to tell whether
  // there is anything to write back.
  if (SUCCEEDED(com::QueryInterface(object_unknown_, doc.Receive())) && doc) doc->SetSaved(tomTrue);
  // During a replay the recorded states are still needed, so they are kept.
  if (!undo_->IsReplaying()) undo_->Clear();
  services_->SetUndoLimit(CPRich_Ctrl_Helper::kEditUndoLimit);
}

void CPTextEditWnd::Activate() {
  if (!window_ || !services_) return;
  // Gives the engine the window's present rectangle as its client area. Called after the window
  // opens, on each resize and after a change of wrapping.
  const base::Rect client{0, 0, window_->width(), window_->height()};
  services_->OnTxInPlaceActivate(&client);
}

void CPTextEditWnd::EndEdit() {
  if (!window_) return;
  OnDestroy();
}

void CPTextEditWnd::OnDestroy() {
  EditWindow* w = window_;
  undo_->CloseTyping();
  {
    // The commit is one step of the document; when nothing changed there is nothing to record (an
    // empty step would only mark the document modified).
    LONG saved = tomFalse;
    ComRef<ITextDocument> doc;
    if (SUCCEEDED(com::QueryInterface(object_unknown_, doc.Receive())) && doc) doc->GetSaved(&saved);
    // A null undo pointer makes the group record nothing. That is the case when the saved flag
    // shows no change since the last load or commit.
    CPTextEditUndo::Group group(saved == tomTrue ? nullptr : undo_.get(), CPTextEditUndo::kKindDirect);
    CommitText();
    services_->OnTxInPlaceDeactivate();
    services_->TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
    // Cleared before the widget is hidden, so that callbacks set off by hiding find no window. The
    // local w keeps the pointer for the clean-up.
    window_ = nullptr;  // from here on the host answers as without a window
  }
  w->hide();
  // Deletion waits for the event loop, because the edit can end from within this widget's own key
  // handler.
  w->deleteLater();
  if (parent_) parent_->setFocus(Qt::OtherFocusReason);
}

CPRectF CPTextEditWnd::InnerBox(CPSlideObject& object) {
  CPRectF bounds = object.GetBounds();
  bounds.Normalize();
  ComRef<IAttributeSet> set(object.GetProperties());
  // Missing insets default to 7.2 at the sides and 3.6 above and below. Bounds of 200 by 100 at
  // the origin then give a box from (7.2, 3.6) to (192.8, 96.4).
  const float left = Inset(set.get(), 129, 72 * 0.1f), right = Inset(set.get(), 131, 72 * 0.1f);
  const float top = Inset(set.get(), 130, 72 * 0.05f), bottom = Inset(set.get(), 132, 72 * 0.05f);
  return {bounds.left + left, bounds.top + top, bounds.right - right, bounds.bottom - bottom};
}

void CPTextEditWnd::Reposition() {
  if (!object_ || !window_) return;
  // The same box as when editing began (the bounds less the insets), so that the window stays over
  // the text at every zoom.
  CPRectF bounds = InnerBox(*object_);
  const float scale = mapping_->GetScale();
  himetricPerPixel_ = scale > 0 ? kHimetricPerPoint / scale : kHimetricPerPoint;
  CPRectF dev;
  mapping_->SlideToDeviceRect(bounds, dev);
  dev.ToRect(box_);
  // The height is kept in HIMETRIC, which does not depend on the zoom. An extent of 3528 is 200
  // pixels at a scale of 2 and 100 pixels at a scale of 1.
  const int h = static_cast<int>(static_cast<float>(extent_.cy) / himetricPerPixel_);
  const base::Rect place = PlaceInBox(Anchor(), h);
  const int width = std::max(box_.Width(), 1);
  // The width starts again from the box. FitUnwrapped below widens it if the text does not wrap
  // and needs more room.
  extent_.cx = static_cast<LONG>(static_cast<float>(width) * himetricPerPixel_);
  window_->setGeometry(place.left, place.top, width, std::max(h, 1));
  FitUnwrapped();
}

void CPTextEditWnd::ResizeToRequest(const base::Rect& rc) {
  if (!window_) return;
  // Without a body the text is treated as kind 4. Kinds not listed below keep their height
  // whatever the engine asks for.
  const std::int32_t kind = body_ ? body_->GetTextKind() : 4;
  bool resize = false;
  switch (kind) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 7: resize = true; break;
    case 4: {
      std::int32_t type = 0;
      IDrawing* d = object_ ? object_->ClientDrawing() : nullptr;  // borrowed: the object keeps it
      const bool textBox = d && SUCCEEDED(d->GetShapeType(&type)) && type == kTextBoxShape;
      // A text box only grows: at 80 pixels a request for 60 is ignored and one for 100 is taken.
      // Other shapes of this kind follow the text both ways.
      resize = !textBox || rc.Height() > window_->height();
      break;
    }
    default: break;
  }
  if (resize) ResizeHeight(rc.Height());
}

void CPTextEditWnd::ResizeHeight(int h) {
  h = std::max(h, 1);
  extent_.cy = static_cast<LONG>(static_cast<float>(h) * himetricPerPixel_);
  // Only the top and the height change here. Left edge and width belong to FitUnwrapped and must
  // survive a change of height.
  const base::Rect place = PlaceInBox(Anchor(), h);
  window_->setGeometry(window_->x(), place.top, window_->width(), h);
}

void CPTextEditWnd::FitUnwrapped() {
  if (!wrapsNot_ || !window_ || !services_) return;
  // The longest line as the engine lays it out without wrapping, at the box's scale.
  const int boxWidth = std::max(box_.Width(), 1);
  // Wrapping is switched off for the measurement, since with it on no line could come out wider
  // than the box. The final setting goes to the engine once the width is known.
  services_->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, 0);
  base::Size extent{static_cast<LONG>(static_cast<float>(boxWidth) * himetricPerPixel_), extent_.cy};
  LONG width = boxWidth, height = std::max(window_->height(), 1);
  if (FAILED(services_->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, 0, &extent, &width, &height)))
    width = boxWidth;
  const bool fits = width <= boxWidth;
  propertyBits_ = fits ? (propertyBits_ | TXTBIT_WORDWRAP) : (propertyBits_ & ~TXTBIT_WORDWRAP);
  services_->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, propertyBits_);
  // One spare pixel beyond the measured width for text that does not fit.
  const int w = fits ? boxWidth : static_cast<int>(width) + 1;
  int left = box_.left;
  if (!fits) {
    PARAFORMAT2 pf;
    pf.dwMask = PFM_ALIGNMENT;
    // The alignment is read from the first paragraph, which means selecting its start for a
    // moment. The user's selection is put back straight after.
    CHARRANGE first{0, 0}, saved = Selection();
    Select(first);
    Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    Select(saved);
    // Text wider than its box spreads by alignment. With a box of 200 and a window of 260, centred
    // text starts 30 pixels left of the box, right-aligned text 60 pixels left of it, and other
    // text at the box's left edge.
    if (pf.wAlignment == PFA_CENTER) left = box_.left - (w - boxWidth) / 2;
    else if (pf.wAlignment == PFA_RIGHT) left = box_.right - w;
  }
  extent_.cx = static_cast<LONG>(static_cast<float>(w) * himetricPerPixel_);
  // Geometry that has not changed is left alone, as this runs after every change of the text.
  if (window_->x() != left || window_->width() != w) window_->setGeometry(left, window_->y(), w, window_->height());
  Activate();  // the engine takes the new width and wrapping at once
}

// ---- the text ---------------------------------------------------------------------------------------

CPDoc* CPTextEditWnd::GetDocument() const {
  // The document is reached through the body's owner, so without a body or an owner there is none,
  // and callers must expect null.
  IPTextOwner* owner = body_ ? body_->GetOwner() : nullptr;
  return owner ? owner->GetDocument() : nullptr;
}

void CPTextEditWnd::CommitText() {
  if (!services_) return;
  ComRef<ITextDocument> doc;
  if (FAILED(com::QueryInterface(object_unknown_, doc.Receive())) || !doc) return;
  LONG saved = tomFalse;
  doc->GetSaved(&saved);
  // Nothing changed since the last load or commit, so the body is not touched. This makes it cheap
  // to call before every command that works on the body.
  if (saved == tomTrue) return;
  const CHARRANGE sel = Selection();
  services_->HideSelection(true);
  if (body_) {
    CPDoc* document = GetDocument();
    // The bracket around the body's own records, closed once they are all in.
    CPUndoCommandData* record = document && object_ ? document->AddUndoData(object_, nullptr, kUndoMarker, 1) : nullptr;
    // From here to the record's Commit the engine's state goes into the body. The text is stored
    // before the formatted stream is written out, and only when it differs, so a pure format
    // change does not set the text again.
    helper_->ReadBackFormats();
    std::u16string text;
    helper_->GetText(text);
    if (text != body_->GetText()) body_->SetTextFromString(text);
    helper_->StreamOutToText();
    if (record) record->Commit();
    // Engine and body now agree, so a second commit without a change in between returns early.
    doc->SetSaved(tomTrue);
  }
  services_->HideSelection(false);
  // The caller's selection is restored, whatever the steps above did to it.
  Select(sel);
}

void CPTextEditWnd::SetText(std::u16string_view text) {
  if (services_) services_->TxSetText(std::u16string(text).c_str());
}

std::u16string CPTextEditWnd::GetText() const {
  std::u16string out;
  if (helper_) helper_->GetText(out);
  return out;
}

void CPTextEditWnd::SendMouseMessage(std::uint32_t message, std::uint32_t keys) {
  if (!window_ || !services_) return;
  // Uses where the pointer is now, not the position of a past event, converted to window
  // coordinates.
  const QPoint p = window_->mapFromGlobal(QCursor::pos());
  services_->TxSendMessage(message, keys, MakePointParam(p.x(), p.y()), nullptr);
}

void CPTextEditWnd::SendCharMessage(std::uint32_t character, std::uint32_t lParam) {
  if (!window_ || !services_) return;
  // Reports typing before the character arrives, so the undo object sees the state from before the
  // change.
  undo_->Typing();
  services_->TxSendMessage(WM_CHAR, character, static_cast<LPARAM>(lParam & 0xFFFF) | (lParam & 0xFFFF0000u),
                           nullptr);
}

void CPTextEditWnd::SetFocus() {
  if (window_) window_->setFocus(Qt::OtherFocusReason);
}

void CPTextEditWnd::SelectRange(std::int32_t first, std::int32_t last) { SetSel(first, last); }

void CPTextEditWnd::SetSel(std::int32_t start, std::int32_t end) {
  // The caller names the last character to select, while EM_SETSEL wants the position after it:
  // SetSel(2, 4) sends 2 and 5 and selects three characters.
  if (services_) services_->TxSendMessage(EM_SETSEL, static_cast<WPARAM>(start), end + 1, nullptr);
}

LRESULT CPTextEditWnd::Send(UINT msg, WPARAM wparam, LPARAM lparam) const {
  LRESULT r = 0;
  if (services_) services_->TxSendMessage(msg, wparam, lparam, &r);
  return r;
}

CHARRANGE CPTextEditWnd::Selection() const {
  CHARRANGE r;
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

void CPTextEditWnd::Select(CHARRANGE r) const { Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r)); }

bool CPTextEditWnd::SetCharFormat(CHARFORMAT2W cf) {
  if (!window_) return false;
  const CHARRANGE sel = Selection();
  const bool empty = sel.cpMin == sel.cpMax;
  if (empty) {  // the caret's paragraph with its mark
    // Finds the paragraph marks on both sides of the caret. In "ab\rcdef\rgh" with the caret at 5
    // the marks are at 2 and 7, which gives the range 3 to 8, "cdef" and its mark. With no mark
    // before it the range starts at 0, and with none after it -1 stands for the end of the text.
    FINDTEXTW back{{sel.cpMin, 0}, u"\r"};
    const LRESULT before = Send(EM_FINDTEXTW, 0, reinterpret_cast<LPARAM>(&back));
    FINDTEXTW fwd{{sel.cpMax, -1}, u"\r"};
    const LRESULT after = Send(EM_FINDTEXTW, FR_DOWN, reinterpret_cast<LPARAM>(&fwd));
    CHARRANGE para{before >= 0 ? static_cast<LONG>(before) + 1 : 0, static_cast<LONG>(after) + 1};
    if (after < 0) para.cpMax = -1;
    Select(para);
  }
  cf.cbSize = sizeof(CHARFORMAT2W);
  const LRESULT r = Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  // The widened selection was only a means to format the paragraph, so the caret goes back to
  // where it was.
  if (empty) Select(sel);
  return r != 0;
}

bool CPTextEditWnd::GetCharFormat(CHARFORMAT2W* cf) {
  if (!window_ || !cf) return false;
  cf->cbSize = sizeof(CHARFORMAT2W);
  cf->dwMask = 0xE800000Fu;
  // The engine answers with the mask of the attributes that are the same throughout the selection.
  // Callers should check a mask bit before using its field.
  return Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf)) != 0;
}

bool CPTextEditWnd::SetParaFormat(PARAFORMAT2 pf) {
  if (!window_) return false;
  pf.cbSize = sizeof(PARAFORMAT2);
  return Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) != 0;
}

bool CPTextEditWnd::GetParaFormat(PARAFORMAT2* pf) {
  if (!window_ || !pf) return false;
  // Both structure sizes are accepted, so a caller with the shorter one is not written past its
  // end. Any other size is taken as not filled in.
  if (pf->cbSize != sizeof(PARAFORMAT) && pf->cbSize != sizeof(PARAFORMAT2)) pf->cbSize = sizeof(PARAFORMAT2);
  return Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf)) != 0;
}

COLORREF CPTextEditWnd::WindowColor() {
  // Picks the colour behind the text: the object's fill when it is switched on and has a colour,
  // else the slide's background, else the palette's window colour.
  COLORREF color = Host::SystemColor(COLOR_WINDOW);
  if (CPSlide* slide = object_ ? object_->GetSlide() : nullptr) {
    ComRef<IAttributeSet> set(object_->GetProperties());
    std::int32_t filled = 0, fill = 0;
    if (set && set->Lookup(443, 1, &filled) == S_OK && filled != 0 && set->Lookup(385, 1, &fill) == S_OK)
      color = slide->ResolveColor(static_cast<std::uint32_t>(fill), 385, set.get());
    else
      color = slide->GetBackgroundFillColor();
  }
  CHARFORMATW cf;
  cf.cbSize = sizeof(CHARFORMATW);
  cf.dwMask = CFM_COLOR;
  if (services_) services_->GetCharFormat(SCF_SELECTION, cf);
  std::uint32_t c = color;
  const std::uint32_t text = cf.crTextColor;
  // Text close to the background's colour could not be read, so the background is inverted for the
  // edit. The object's own colours stay as they are.
  if (drawing_utils::IsColorNear(text, c)) drawing_utils::InvertColor(c);
  return c;
}

// ---- undo states ------------------------------------------------------------------------------------

void CPTextEditWnd::SaveState(CPTextEditUndoState& state) {
  const CHARRANGE sel = Selection();
  state.selStart = sel.cpMin;
  state.selEnd = sel.cpMax;
  state.rtf.clear();
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&state.rtf);
  // The engine hands over the RTF in pieces, and each is appended to the state's string. Reporting
  // all bytes as taken and returning 0 keeps the stream going.
  es.pfnCallback = [](std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(cb));
    *done = cb;
    return 0;
  };
  if (services_) services_->StreamOut(SF_RTF, es);
}

void CPTextEditWnd::RestoreState(const CPTextEditUndoState& state) {
  if (!services_) return;
  struct Reader {
    const std::string* bytes;
    std::size_t pos = 0;
  } reader{&state.rtf};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&reader);
  es.pfnCallback = [](std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) -> DWORD {
    auto* r = reinterpret_cast<Reader*>(cookie);
    // Copies what fits and what is left. 10000 bytes read in blocks of 4096 go out as 4096, 4096
    // and 1808, and the 0 of the next call ends the stream.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), r->bytes->size() - r->pos);
    std::copy_n(r->bytes->data() + r->pos, n, reinterpret_cast<char*>(buf));
    r->pos += n;
    *done = static_cast<LONG>(n);
    return 0;
  };
  services_->StreamIn(SF_RTF, es);
  // A restored state is a change of the content (the stream in alone reports none).
  ComRef<ITextDocument> doc;
  if (SUCCEEDED(com::QueryInterface(object_unknown_, doc.Receive())) && doc) doc->SetSaved(tomFalse);
  // Must follow the stream, which replaces the content the positions refer to.
  Select({state.selStart, state.selEnd});
  if (window_) window_->update();
}

CPUndoCommandData* CPTextEditWnd::AddDocumentUndoRecord() {
  CPDoc* doc = GetDocument();
  return doc && object_ ? doc->AddUndoData(object_, nullptr, kUndoMarker, 1) : nullptr;
}

void CPTextEditWnd::ReplayDocumentStep(bool redo) {
  CPDoc* doc = GetDocument();
  if (!doc) return;
  if (redo)
    doc->RedoInContext(controlId_);
  else
    doc->UndoInContext(controlId_);
}

// ---- commands and format requests -------------------------------------------------------------------

bool CPTextEditWnd::OnCmdMsg(framework::CmdMsg& msg) {
  // Without an open edit no command is answered here, even though the map below has handlers for
  // it.
  if (!window_) return false;
  return framework::CCmdTarget::OnCmdMsg(msg);
}

const framework::MessageMap* CPTextEditWnd::GetMessageMap() const {
  using namespace text_edit_ids;
  // Built once, on first use, and shared by all editors. Cut shares the update handler of copy,
  // since both need a selection, and the two indent commands share one as well.
  static const framework::MessageMap map(framework::CCmdTarget::GetMessageMap(), {
      framework::Notify<&CPTextEditWnd::OnSetCharFormat>(request_ids::kFormat, request_ids::kSetCharFormat),
      framework::Notify<&CPTextEditWnd::OnGetCharFormat>(request_ids::kFormat, request_ids::kGetCharFormat),
      framework::Notify<&CPTextEditWnd::OnSetParaFormat>(request_ids::kFormat, request_ids::kSetParaFormat),
      framework::Notify<&CPTextEditWnd::OnGetParaFormat>(request_ids::kFormat, request_ids::kGetParaFormat),
      framework::Notify<&CPTextEditWnd::OnSetTextProperty>(request_ids::kFormat, request_ids::kSetTextProperty),
      framework::Notify<&CPTextEditWnd::OnGetTextProperty>(request_ids::kFormat, request_ids::kGetTextProperty),
      framework::Notify<&CPTextEditWnd::OnChangeCase>(request_ids::kFormat, request_ids::kChangeCase),
      framework::Notify<&CPTextEditWnd::OnGrowFont>(request_ids::kFormat, request_ids::kGrowFont),
      framework::Command<&CPTextEditWnd::OnDecreaseIndent>(kDecreaseIndent),
      framework::Update<&CPTextEditWnd::OnUpdateIndent>(kDecreaseIndent),
      framework::Command<&CPTextEditWnd::OnIncreaseIndent>(kIncreaseIndent),
      framework::Update<&CPTextEditWnd::OnUpdateIndent>(kIncreaseIndent),
      framework::Command<&CPTextEditWnd::OnCopy>(kCopy),
      framework::Update<&CPTextEditWnd::OnUpdateCopy>(kCopy),
      framework::Command<&CPTextEditWnd::OnCut>(kCut),
      framework::Update<&CPTextEditWnd::OnUpdateCopy>(kCut),
      framework::Command<&CPTextEditWnd::OnPaste>(kPaste),
      framework::Update<&CPTextEditWnd::OnUpdatePaste>(kPaste),
      framework::Command<&CPTextEditWnd::OnUndo>(kUndo),
      framework::Update<&CPTextEditWnd::OnUpdateUndo>(kUndo),
      framework::Command<&CPTextEditWnd::OnRedo>(kRedo),
      framework::Update<&CPTextEditWnd::OnUpdateRedo>(kRedo),
      framework::Command<&CPTextEditWnd::OnInsertSymbol>(kInsertSymbol),
      framework::Update<&CPTextEditWnd::OnUpdateSymbol>(kInsertSymbol),
      framework::Command<&CPTextEditWnd::OnThesaurus>(kThesaurus),
      framework::Update<&CPTextEditWnd::OnUpdateThesaurus>(kThesaurus),
  });
  return &map;
}

std::uint32_t CPTextEditWnd::SchemeTextColor() const {
  // Kinds 0 and 6 take entry 3 of the slide's colour scheme, all other text takes entry 1. Without
  // a slide the colour stays 0.
  const std::int32_t entry = body_ && (body_->GetTextKind() == 0 || body_->GetTextKind() == 6) ? 3 : 1;
  std::uint32_t color = 0;
  if (CPSlide* slide = object_ ? object_->GetSlide() : nullptr) slide->GetSchemeColor(entry, color);
  return color;
}

void CPTextEditWnd::OnSetCharFormat(CPCharFormatRequest* r, std::int32_t* result) {
  if (!r || !window_) return;
  // An empty mask is the request to drop character formatting, not a request that changes nothing.
  if (r->format.dwMask == 0) {
    CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindDirect);
    ResetCharFormat();
    *result = 1;
    return;
  }
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  if (r->schemeColor) {
    if (object_ && object_->GetSlide())
      r->format.crTextColor = SchemeTextColor();
    else
      r->format.dwMask &= ~CFM_COLOR;
  }
  // The format is read back into the request afterwards, so the caller sees what the engine
  // actually holds now.
  SetCharFormat(r->format);
  *result = GetCharFormat(&r->format) ? 1 : 0;
}

void CPTextEditWnd::OnGetCharFormat(CPCharFormatRequest* r, std::int32_t* result) {
  if (!r) return;
  *result = GetCharFormat(&r->format) ? 1 : 0;
  // The engine knows only plain colours, so a scheme colour is recognised by its value: a text
  // colour chosen by hand that happens to be equal counts as the scheme's too.
  if (object_ && object_->GetSlide() && (r->format.dwMask & CFM_COLOR) && r->format.crTextColor == SchemeTextColor())
    r->schemeColor = 1;
}

void CPTextEditWnd::OnSetParaFormat(CPParaFormatRequest* r, std::int32_t* result) {
  if (!r || !window_) return;
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  SetParaFormat(r->format);
  *result = GetParaFormat(&r->format) ? 1 : 0;
}

void CPTextEditWnd::OnGetParaFormat(CPParaFormatRequest* r, std::int32_t* result) {
  if (r) *result = GetParaFormat(&r->format) ? 1 : 0;
}

void CPTextEditWnd::OnSetTextProperty(CPTextPropertyRequest* r, std::int32_t* result) {
  if (!r || !object_ || !window_) return;
  if (r->anchor == object_->GetTextAnchor()) return;
  object_->SetTextAnchor(r->anchor);
  ResizeToRequest({0, 0, window_->width(), window_->height()});
  *result = 1;
}

void CPTextEditWnd::OnGetTextProperty(CPTextPropertyRequest* r, std::int32_t* result) {
  if (!r || !object_) return;
  r->anchor = object_->GetTextAnchor();
  *result = 1;
}

void CPTextEditWnd::ReloadFromBody() {
  // The reverse of CommitText: body to engine. The saved flag is set afterwards, because the two
  // agree and a later commit has nothing to write.
  if (helper_->SetPlainTextFromModel()) helper_->ApplyTextFormats();
  ComRef<ITextDocument> doc;
  if (SUCCEEDED(com::QueryInterface(object_unknown_, doc.Receive())) && doc) doc->SetSaved(tomTrue);
}

void CPTextEditWnd::OnChangeCase(std::int32_t* command, std::int32_t* result) {
  if (!body_ || !window_ || !command) {
    *result = 0;
    return;
  }
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindDirect);
  Suppress s(*this);
  // The case functions work on the body, so what was typed has to be there first. Otherwise the
  // reload below would bring back the older text.
  CommitText();
  const CHARRANGE sel = Selection();
  // A caret without a selection means the whole text, from 0 to the body's length. The -1 is only
  // a marker that the next line turns into that length.
  const std::int32_t a = sel.cpMin == sel.cpMax ? 0 : sel.cpMin;
  const std::int32_t b = sel.cpMin == sel.cpMax ? -1 : sel.cpMax;
  const std::int32_t end = b < 0 ? body_->GetLength() : b;
  switch (static_cast<std::uint32_t>(*command)) {
    case text_edit_ids::kSentenceCase: text_ops::ToSentenceCase(*body_, a, end); break;
    case text_edit_ids::kLowerCase: text_ops::ToLowerCase(*body_, a, end); break;
    case text_edit_ids::kUpperCase: text_ops::ToUpperCase(*body_, a, end); break;
    case text_edit_ids::kCapitalize: text_ops::CapitalizeWords(*body_, a, end); break;
    case text_edit_ids::kToggleCase: text_ops::ToggleCase(*body_, a, end); break;
    default: break;
  }
  ReloadFromBody();
  // The reload replaced the engine's text, so the selection is set again.
  Select(sel);
  *result = 1;
}

void CPTextEditWnd::OnGrowFont(std::int32_t* grow, std::int32_t* result) {
  if (!body_ || !window_ || !grow) {
    *result = 0;
    return;
  }
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindDirect);
  Suppress s(*this);
  CommitText();
  const CHARRANGE sel = Selection();
  const std::int32_t a = sel.cpMin == sel.cpMax ? 0 : sel.cpMin;
  const std::int32_t end = sel.cpMin == sel.cpMax ? body_->GetLength() : sel.cpMax;
  CPCharAttr inherited;
  helper_->GetInheritedCharAttr(0, inherited);
  // Only the low byte decides: 1 grows the font, while 0 and 0x100 both shrink it.
  if (*grow & 0xFF)
    text_ops::GrowFontSize(*body_, a, end, inherited.size);
  else
    text_ops::ShrinkFontSize(*body_, a, end, inherited.size);
  // Only formats changed, so unlike a change of case this needs no reload of the text.
  helper_->ApplyTextFormats();
  Select(sel);
  CommitText();
  *result = 1;
}

void CPTextEditWnd::ResetCharFormat() {
  // Opened before any change, so that it stands ahead of the records the commit makes. It is null
  // without a document, which the end of the method allows for.
  CPRefPtr<CPUndoCommandData> marker(AddDocumentUndoRecord());
  {
    Suppress s(*this);
    CommitText();
    const CHARRANGE sel = Selection();
    if (body_) {
      // A selection gets the attributes inherited at level 0. With only a caret the character runs
      // of the whole body are cleared, not just those near the caret.
      if (sel.cpMin != sel.cpMax) {
        CPCharAttr attr;
        helper_->GetInheritedCharAttr(0, attr);
        body_->ApplyCharAttr(sel.cpMin, sel.cpMax, attr, false);
      } else {
        body_->ClearCharRuns();
      }
      ReloadFromBody();
    }
    Select(sel);
  }
  if (marker) marker->Commit();
}

std::vector<LONG> CPTextEditWnd::ParagraphStarts(LONG start, LONG end) const {
  // Searches for a paragraph mark from a position, to the end of the text when going down and back
  // to 0 otherwise. The result is negative when there is none.
  auto find = [&](LONG from, bool down) {
    FINDTEXTW f{{from, down ? -1 : 0}, u"\r"};
    return static_cast<LONG>(Send(EM_FINDTEXTW, down ? FR_DOWN : 0, reinterpret_cast<LPARAM>(&f)));
  };
  // The result holds the start of each paragraph touched, followed by the end of the last one, so
  // neighbouring entries form ranges. For "ab\rcd\ref\r" and a selection from 1 to 4 it is 0, 3,
  // 6: the paragraphs 0 to 3 and 3 to 6.
  std::vector<LONG> out;
  const LONG p = find(start, false);
  if (p >= 0) {
    out.push_back(p + 1);
  } else if (end == 0) {
    out.push_back(0);
    const LONG q = find(0, true);
    out.push_back(q >= 0 ? q + 1 : static_cast<LONG>(Send(WM_GETTEXTLENGTH)) + 1);
    return out;
  } else {
    out.push_back(0);
  }
  const LONG total = static_cast<LONG>(Send(WM_GETTEXTLENGTH)) + 1;
  for (;;) {
    const LONG q = find(out.back(), true);
    const LONG next = q >= 0 ? q + 1 : total;  // the last paragraph ends with the final mark
    // A boundary that does not move forward would repeat forever, so the loop stops there.
    if (next <= out.back()) break;
    out.push_back(next);
    if (next >= end || q < 0) break;
  }
  return out;
}

void CPTextEditWnd::ChangeIndentLevel(LONG start, LONG end, bool indent) {
  Select({start, end});
  PARAFORMAT2 pf;
  pf.cbSize = sizeof(PARAFORMAT2);
  pf.dwMask = 0x8000003Fu;
  Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  if (!helper_->PrimaryStyle()) return;
  // The level is found from the paragraph's indent in the engine. An indent that matches no level
  // gives a negative number, and the paragraph stays as it is.
  std::int32_t level = helper_->FindLevelForIndent(pf.dxStartIndent);
  if (level < 0) return;
  level += indent ? 1 : -1;
  // At either end of the levels the request is dropped quietly: moving out from level 0 gives -1
  // and changes nothing.
  if (level < 0 || level >= helper_->GetStyleLevelCount()) return;
  CPParaAttr inherited;
  helper_->GetInheritedParaAttr(level, inherited);
  CPParaRun own;
  // Fetches the paragraph's own attributes from the body, which Indent has just brought up to
  // date. They are merged with those inherited at the new level, so that formatting set on the
  // paragraph itself is taken into account.
  if (body_) body_->FindParaRun(own, start, end);
  own.attr.mask &= ~0x800u;
  CPParaAttr merged;
  MergeParaAttr(inherited, own.attr, merged);
  merged.level = static_cast<std::uint16_t>(level);
  helper_->SetParaAttrAt(start, end, merged);
  CPCharAttr chars;
  helper_->GetInheritedCharAttr(level, chars);
  // This puts the new level's character format over the whole paragraph, including parts that had
  // their own. The loop below therefore applies the body's character runs again. It goes through
  // all runs, not only those of this paragraph.
  helper_->SetCharAttrAt(start, end, chars);
  if (body_)
    for (std::size_t i = 0; i < body_->CharRuns().size(); ++i) {
      CPCharRun run;
      body_->GetCharRun(run, static_cast<std::int32_t>(i));
      helper_->SetCharAttrAt(run.start, run.end, run.attr);
    }
}

void CPTextEditWnd::Indent(bool indent) {
  CPRefPtr<CPUndoCommandData> marker(AddDocumentUndoRecord());
  {
    Suppress s(*this);
    CommitText();
    DWORD start = 0, end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::vector<LONG> starts = ParagraphStarts(static_cast<LONG>(start), static_cast<LONG>(end));
    // Each pair of neighbours is one paragraph. Changing levels adds and removes no characters, so
    // positions found before the loop stay valid throughout it.
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) ChangeIndentLevel(starts[i], starts[i + 1], indent);
    Select({static_cast<LONG>(start), static_cast<LONG>(end)});
    // The first commit gave the helper a current body to read from, and this one stores the new
    // levels. The marker closes after both, so they lie within one bracket.
    CommitText();
  }
  if (marker) marker->Commit();
}

void CPTextEditWnd::IndentCommand(bool indent) {
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindDirect);
  Indent(indent);
}

void CPTextEditWnd::OnCopy() { Send(WM_COPY); }

void CPTextEditWnd::OnCut() {
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  Send(WM_CUT);
}

void CPTextEditWnd::OnPaste() {
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  const UINT formats[] = {RegisterClipboardFormat(u"HTML Format"),
                          RegisterClipboardFormat(u"Rich Text Format"),
                          RegisterClipboardFormat(u"Rich Text Format Without Objects"),
                          RegisterClipboardFormat(u"RTF with NCRs for nonASCII"),
                          CF_UNICODETEXT,
                          RegisterClipboardFormat(u"RTF in UTF8"),
                          CF_TEXT};
  // The count must match the array above. The engine's own paste is the fallback when the helper
  // takes none of these formats.
  if (!helper_->PasteFromClipboard(formats, 7)) Send(WM_PASTE);
}

void CPTextEditWnd::OnUndo() {
  if (window_ && undo_) undo_->Undo();
}

void CPTextEditWnd::OnRedo() {
  if (window_ && undo_) undo_->Redo();
}

void CPTextEditWnd::OnUpdateIndent(framework::CCmdUI* ui) {
  const std::int32_t kind = body_ ? body_->GetTextKind() : -1;
  // Leaves kinds 1 to 5, 7 and 8 enabled. Without a body the kind is -1 and the command is greyed.
  ui->Enable(body_ && kind != 0 && kind != 6 && kind >= 1 && kind <= 8);
}

void CPTextEditWnd::OnUpdateCopy(framework::CCmdUI* ui) {
  const CHARRANGE sel = Selection();
  ui->Enable(sel.cpMin != sel.cpMax);
}

void CPTextEditWnd::OnUpdatePaste(framework::CCmdUI* ui) {
  // Mirrors OnPaste: either the helper or the engine's own paste may be able to take the
  // clipboard.
  ui->Enable(helper_->CanPaste() || Send(EM_CANPASTE, 0) != 0);
}

void CPTextEditWnd::OnUpdateUndo(framework::CCmdUI* ui) { ui->Enable(undo_ && undo_->CanUndo()); }
void CPTextEditWnd::OnUpdateRedo(framework::CCmdUI* ui) { ui->Enable(undo_ && undo_->CanRedo()); }
void CPTextEditWnd::OnUpdateSymbol(framework::CCmdUI* ui) { ui->Enable(true); }
void CPTextEditWnd::OnUpdateThesaurus(framework::CCmdUI* ui) {
  // Needs either the hook or a dictionary for the current spelling language.
  ui->Enable(g_thesaurus || GetThesDict(GlobalSettings().GetSpellLanguage()).has_value());
}

void CPTextEditWnd::OnInsertSymbol() {
  CHARFORMAT2W cf;
  std::u16string font;
  // The font is suggested only when the whole selection shares one face. Otherwise the name stays
  // empty and the dialog uses a default font.
  if (GetCharFormat(&cf) && (cf.dwMask & CFM_FACE)) font = textsvc::FaceOf(cf);
  CPSymbolChoice choice;
  if (g_symbolPicker) {
    if (!g_symbolPicker(font, choice)) return;
  } else {
    CXCharMapDialog dialog(window_);
    dialog.m_strFont = font;
    if (dialog.DoModal() != framework::ui::IDOK) return;
    choice = {dialog.m_strText, dialog.m_strFont, dialog.m_charset};
  }
  // Closing the dialog with no cell chosen ends here, before the group is opened, so no undo step
  // is made.
  if (choice.text.empty()) return;
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  // With nothing selected the symbol goes in at the caret and replaces nothing.
  const CHARRANGE sel = Selection();
  services_->ReplaceSel(choice.text, true);
  // The inserted text is selected so that only it gets the symbol's font. The length counts UTF-16
  // units, so a symbol outside the basic plane spans two positions.
  Select({sel.cpMin, sel.cpMin + static_cast<LONG>(choice.text.size())});
  CHARFORMAT2W face;
  face.cbSize = sizeof(CHARFORMAT2W);
  face.dwMask = CFM_FACE | CFM_CHARSET;
  textsvc::SetFace(face, choice.font);
  face.bCharSet = choice.charset;
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&face));
}

void CPTextEditWnd::OnThesaurus() {
  if (!window_) return;
  CHARRANGE sel = Selection();
  if (sel.cpMin == sel.cpMax) {
    // With only a caret the selection is widened to word boundaries, which can take in the blanks
    // after the word.
    sel.cpMin = static_cast<LONG>(Send(EM_FINDWORDBREAK, WB_MOVEWORDLEFT, sel.cpMin));
    sel.cpMax = static_cast<LONG>(Send(EM_FINDWORDBREAK, WB_MOVEWORDRIGHT, sel.cpMax));
  }
  // One extra place for the terminator that EM_GETTEXTRANGE writes. The string is then cut to the
  // number of characters actually returned.
  std::u16string word(static_cast<std::size_t>(std::max<LONG>(sel.cpMax - sel.cpMin, 0)) + 1, u'\0');
  TEXTRANGEW tr{sel, word.data()};
  word.resize(static_cast<std::size_t>(Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr))));
  Select(sel);
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\x0B' || c == 0xA0; };
  std::size_t a = 0, b = word.size();
  while (a < b && space(word[a])) ++a;
  while (b > a && space(word[b - 1])) --b;
  // The blanks around the word are kept aside and put back later. For "big " the lookup sees
  // "big", and the answer "large" goes in as "large ", so the next word stays apart.
  const std::u16string lead = word.substr(0, a), trail = word.substr(b);
  std::u16string replacement = word.substr(a, b - a);
  if (g_thesaurus) {
    if (!g_thesaurus(word.substr(a, b - a), replacement)) return;
  } else {
    const CPGlobalSettings& settings = GlobalSettings();
    CSpelThes thesaurus({settings.GetSpellLanguage(), settings.GetUseOnlyMainDictionary(), settings.GetUserDictionary()},
                        window_);
    // The word is looked up and replaced in the same string. Any result but 1 leaves the text
    // unchanged and makes no undo step, since the group is opened only afterwards.
    if (thesaurus.ThessCheckWord(replacement, 0, 0) != 1) return;
  }
  CPTextEditUndo::Group g(undo_.get(), CPTextEditUndo::kKindEdit);
  services_->ReplaceSel(lead + replacement + trail, true);
  if (CPDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
}

void CPTextEditWnd::OnContextMenu(const QPoint& globalPos) {
  if (g_menuTracker) {
    g_menuTracker(text_edit_ids::kContextMenu, globalPos);
    return;
  }
  framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
  auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
  if (!frame) return;
  const std::optional<base::MenuResource> menu = base::FindMenu(text_edit_ids::kContextMenu);
  if (!menu || menu->items.empty()) return;
  // Shows the first top-level entry of the menu resource. The main frame is passed as the target
  // for its commands.
  framework::ui::TrackPopupMenu(menu->items[0], globalPos, *frame, false);
}

// ---- the symbol picker ------------------------------------------------------------------------------

CXCharMapDialog::CXCharMapDialog(QWidget* parent) : CXHelpDialog(kTemplate, parent) {
  setWindowTitle(QStringLiteral("Symbol"));
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(this);
  grid_->setColumnCount(16);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  SetDlgItem(kGrid, grid_);
  layout->addWidget(grid_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
  QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // Cells are numbered along the rows, 16 to each: row 2, column 3 is cell 35. The same rule
    // holds in OnInitDialog, Choose and OnOK.
    Choose(row * 16 + column);
    OnOK();
  });
}

bool CXCharMapDialog::OnInitDialog() {
  QFont font = m_strFont.empty() ? QFont() : QFont(QString::fromStdU16String(m_strFont));
  const QFontMetrics metrics(font);
  chars_.clear();
  // Collects the characters the font really has, in code point order, until the grid is full.
  // Surrogates are not characters, and DEL and the codes from 0x80 to 0x9F are control codes with
  // nothing to show.
  for (char32_t c = 0x20; c < 0x30000 && static_cast<int>(chars_.size()) < kMaxCells; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    if (c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
    if (metrics.inFontUcs4(c)) chars_.push_back(c);
  }
  grid_->clear();
  grid_->setFont(font);
  // Rounds up to whole rows: 35 characters need 3 rows, the last with 3 filled cells.
  grid_->setRowCount(static_cast<int>((chars_.size() + 15) / 16));
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    const char32_t c = chars_[i];
    auto* item = new QTableWidgetItem(QString::fromUcs4(&c, 1));
    item->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(static_cast<int>(i / 16), static_cast<int>(i % 16), item);
  }
  const QString family = QFontInfo(font).family();
  // These are the Windows character set numbers: 2 for symbol fonts, 1 for the default.
  m_charset = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol) ? 2 : 1;
  // The font that was really used is reported back, so that the inserted symbol gets the face seen
  // in the grid.
  if (m_strFont.empty()) m_strFont = family.toStdU16String();
  return CXHelpDialog::OnInitDialog();
}

int CXCharMapDialog::CellCount() const { return static_cast<int>(chars_.size()); }

void CXCharMapDialog::Choose(int cell) {
  // A cell outside the list leaves the current choice as it was.
  if (cell < 0 || cell >= CellCount()) return;
  grid_->setCurrentCell(cell / 16, cell % 16);
}

void CXCharMapDialog::OnOK() {
  const int cell = grid_->currentRow() * 16 + grid_->currentColumn();
  m_strText.clear();
  // No current cell gives row -1, and an unfilled place in the last row gives a number past the
  // list. Both leave the text empty, which OnInsertSymbol treats as nothing chosen.
  if (grid_->currentRow() >= 0 && cell >= 0 && cell < CellCount()) {
    const char32_t c = chars_[static_cast<std::size_t>(cell)];
    m_strText = QString::fromUcs4(&c, 1).toStdU16String();
  }
  CXHelpDialog::OnOK();
}
