#pragma once
// The windowless text services and their text object model: an engine that holds one rich-text
// story (TextStory), answers the typed calls and messages of its callers, reports changes to its
// host, streams its content as RTF and pastes clipboard data in the formats a caller asks for.
//
// Typed calls replace window messages; TxSendMessage still accepts the messages by number (the
// pointer-carrying ones with their records in lParam) so that callers forwarding messages work.
// Drawing (TxDraw), measuring and hit testing lay the story out with textsvc::layout::StoryLayout.
// The scale is the host's extent (HIMETRIC) against the rectangle drawn into, which is how zoom
// works; hit testing and caret rectangles answer in the device units of the last view (the bounds
// of the last TxDraw, or the client rectangle given to OnTxInPlaceActivate). The request-resize
// notification reports the content height in that view, unless a caller set its own measure with
// SetMeasure.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/com/BStr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/textsvc/RichEditTypes.h"
#include "platform/textsvc/TextStory.h"
#include "platform/textsvc/layout/LineHeight.h"

namespace gfx {
class Dc;
}

// Device contexts are the graphics layer's; the other handles are opaque: the engine never looks
// inside them.
struct TxBitmap;
struct TxRegion;
struct TxCursor;
struct TxInputContext;
using HDC = gfx::Dc*;
using HBITMAP = TxBitmap*;
using HRGN = TxRegion*;
using HCURSOR = TxCursor*;
using HIMC = TxInputContext*;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr LONG TXTVIEW_ACTIVE = 0;
constexpr LONG TXTVIEW_INACTIVE = -1;
constexpr DWORD TXTNS_FITTOCONTENT = 1;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;

enum TXTBACKSTYLE { TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1 };
constexpr DWORD TXTBIT_RICHTEXT = 0x1;
constexpr DWORD TXTBIT_MULTILINE = 0x2;
constexpr DWORD TXTBIT_HIDESELECTION = 0x20;
constexpr DWORD TXTBIT_SAVESELECTION = 0x40;
constexpr DWORD TXTBIT_AUTOWORDSEL = 0x80;
constexpr DWORD TXTBIT_WORDWRAP = 0x400;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;

namespace NSRichEdit {

/// What the host of a text services instance answers and does for it, in the usual order.
struct ITextHost : IUnknown {
  VL_INTERFACE("{C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}")
  virtual HDC TxGetDC() = 0;
  virtual int TxReleaseDC(HDC hdc) = 0;
  virtual BOOL TxShowScrollBar(int fnBar, BOOL fShow) = 0;
  virtual BOOL TxEnableScrollBar(int fuSBFlags, int fuArrowflags) = 0;
  virtual BOOL TxSetScrollRange(int fnBar, LONG nMinPos, int nMaxPos, BOOL fRedraw) = 0;
  virtual BOOL TxSetScrollPos(int fnBar, int nPos, BOOL fRedraw) = 0;
  virtual void TxInvalidateRect(const base::Rect* prc, BOOL fMode) = 0;
  virtual void TxViewChange(BOOL fUpdate) = 0;
  virtual BOOL TxCreateCaret(HBITMAP hbmp, int xWidth, int yHeight) = 0;
  virtual BOOL TxShowCaret(BOOL fShow) = 0;
  virtual BOOL TxSetCaretPos(int x, int y) = 0;
  virtual BOOL TxSetTimer(UINT idTimer, UINT uTimeout) = 0;
  virtual void TxKillTimer(UINT idTimer) = 0;
  virtual void TxScrollWindowEx(int dx, int dy, const base::Rect* lprcScroll, const base::Rect* lprcClip,
                                HRGN hrgnUpdate, base::Rect* lprcUpdate, UINT fuScroll) = 0;
  virtual void TxSetCapture(BOOL fCapture) = 0;
  virtual void TxSetFocus() = 0;
  virtual void TxSetCursor(HCURSOR hcur, BOOL fText) = 0;
  virtual BOOL TxScreenToClient(base::Point* lppt) = 0;
  virtual BOOL TxClientToScreen(base::Point* lppt) = 0;
  virtual HRESULT TxActivate(LONG* plOldState) = 0;
  virtual HRESULT TxDeactivate(LONG lNewState) = 0;
  virtual HRESULT TxGetClientRect(base::Rect* prc) = 0;
  virtual HRESULT TxGetViewInset(base::Rect* prc) = 0;
  /// The default character format (a CHARFORMATW, or a CHARFORMAT2W by its cbSize).
  virtual HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) = 0;
  virtual HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) = 0;
  virtual COLORREF TxGetSysColor(int nIndex) = 0;
  virtual HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) = 0;
  virtual HRESULT TxGetMaxLength(DWORD* plength) = 0;
  virtual HRESULT TxGetScrollBars(DWORD* pdwScrollBar) = 0;
  virtual HRESULT TxGetPasswordChar(char16_t* pch) = 0;
  virtual HRESULT TxGetAcceleratorPos(LONG* pcp) = 0;
  /// The extent of the layout rectangle in HIMETRIC; with that rectangle it fixes the text's scale.
  virtual HRESULT TxGetExtent(base::Size* lpExtent) = 0;
  virtual HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) = 0;
  virtual HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) = 0;
  virtual HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) = 0;
  /// EN_CHANGE (data null) after every change; EN_REQUESTRESIZE (data a REQRESIZE) when the content
  /// height changes.
  virtual HRESULT TxNotify(DWORD iNotify, void* pv) = 0;
  virtual HIMC TxImmGetContext() = 0;
  virtual void TxImmReleaseContext(HIMC himc) = 0;
  virtual HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) = 0;

protected:
  ~ITextHost() = default;
};

}  // namespace NSRichEdit

using NSRichEdit::ITextHost;

struct ITextRange;
struct ITextSelection;

/// Clipboard data handed to a paste: the formats offered and their bytes. The bytes of
/// CF_UNICODETEXT are UTF-16LE, those of CF_TEXT UTF-8, those of the RTF formats RTF and those of
/// "HTML Format" HTML (with or without the clipboard's offset header). A payload is read within its
/// length and up to its first zero.
struct IDataObject : IUnknown {
  VL_INTERFACE("{0000010E-0000-0000-C000-000000000046}")
  virtual HRESULT QueryGetData(UINT format) = 0;
  virtual HRESULT GetData(UINT format, std::vector<std::byte>& data) = 0;

protected:
  ~IDataObject() = default;
};

/// Clipboard data as a copy or cut writes it: each format with its bytes (as IDataObject describes).
using ClipboardItems = std::vector<std::pair<UINT, std::vector<std::byte>>>;

/// The process-wide numbers of named clipboard formats (from 0xC000 on; the same name gives the
/// same number; an empty name gives 0).
UINT RegisterClipboardFormat(std::u16string_view name);
std::u16string GetClipboardFormatName(UINT format);

/// The text services.
struct ITextServices : IUnknown {
  VL_INTERFACE("{8D33F740-CF58-11CE-A89D-00AA006CADC5}")
  /// A message by number; S_FALSE when the engine does not handle it.
  virtual HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) = 0;
  /// Draws the content into hdcDraw within lprcBounds (logical units of the context), nothing
  /// clipped beyond the context's own clip. TXTVIEW_ACTIVE shows the selection; an opaque host back
  /// style fills the bounds with COLOR_WINDOW first. lprcUpdate (device units), when given, limits
  /// the lines drawn. The other arguments are accepted and ignored. The bounds become the view.
  virtual HRESULT TxDraw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, void* ptd, HDC hdcDraw, HDC hicTargetDev,
                         const base::Rect* lprcBounds, const base::Rect* lprcWBounds, base::Rect* lprcUpdate,
                         BOOL (*pfnContinue)(DWORD), DWORD dwContinue, LONG lViewId) = 0;
  /// The I-beam (TxSetCursor with fText TRUE and no handle) over the text inside the client
  /// rectangle, the arrow (fText FALSE) over selected text; S_FALSE outside the rectangle.
  virtual HRESULT OnTxSetCursor(DWORD dwDrawAspect, LONG lindex, void* pvAspect, void* ptd, HDC hdcDraw,
                                HDC hicTargetDev, const base::Rect* lprcClient, int x, int y) = 0;
  virtual HRESULT OnTxInPlaceActivate(const base::Rect* prcClient) = 0;
  virtual HRESULT OnTxInPlaceDeactivate() = 0;
  /// The whole text with the final paragraph mark.
  virtual HRESULT TxGetText(BSTR* pbstrText) = 0;
  /// Replaces the content by plain text in the default formats; no change notification, undo cleared.
  virtual HRESULT TxSetText(const char16_t* pszText) = 0;
  virtual HRESULT OnTxPropertyBitsChange(DWORD dwMask, DWORD dwBits) = 0;
  /// The size the content needs: laid out at *pwidth device units of hdcDraw (96 dpi without one)
  /// under the extent (the host's when null), *pwidth becomes the widest line and *pheight the
  /// height of everything laid out, both rounded up.
  virtual HRESULT TxGetNaturalSize(DWORD dwAspect, HDC hdcDraw, HDC hicTargetDev, void* ptd, DWORD dwMode,
                                   const base::Size* psizelExtent, LONG* pwidth, LONG* pheight) = 0;
  /// Where TxDraw with these bounds puts its content: the box of the line cells and bullets, in the
  /// context's logical units (hdcDraw may be null: bounds in pixels at 96 dpi). Empty for no lines.
  virtual HRESULT TxGetDrawnRect(HDC hdcDraw, const base::Rect* lprcBounds, base::Rect* prcDrawn) = 0;
  /// EM_CHARFROMPOS: the character position nearest to a point of the view.
  virtual LONG CharFromPos(base::Point pt) = 0;
  /// EM_POSFROMCHAR: the top-left corner of a character's place in the view.
  virtual base::Point PosFromChar(LONG cp) = 0;
  /// The caret at a position in the view: one device unit wide, the height of its line.
  virtual HRESULT TxGetCaretRect(LONG cp, base::Rect* prc) = 0;
  /// The highlight of a range in the view, one rectangle per piece of each line.
  virtual HRESULT TxGetSelectionRects(CHARRANGE range, std::vector<base::Rect>* rects) = 0;

  // Typed forms of the messages.
  virtual void ExSetSel(CHARRANGE range) = 0;
  virtual CHARRANGE ExGetSel() = 0;
  /// Answers non-zero on success. scf: SCF_DEFAULT, SCF_SELECTION (| SCF_WORD) or SCF_ALL.
  virtual LRESULT SetCharFormat(WPARAM scf, const CHARFORMATW& cf) = 0;
  /// Fills the record; its dwMask keeps the asked-for bits whose values are uniform.
  virtual void GetCharFormat(WPARAM scf, CHARFORMATW& cf) = 0;
  virtual LRESULT SetParaFormat(const PARAFORMAT& pf) = 0;
  virtual void GetParaFormat(PARAFORMAT& pf) = 0;
  /// SF_RTF, optionally | SFF_SELECTION; answers the number of bytes (in) or characters (out).
  virtual LRESULT StreamIn(WPARAM format, EDITSTREAM& es) = 0;
  virtual LRESULT StreamOut(WPARAM format, EDITSTREAM& es) = 0;
  virtual LRESULT SetUndoLimit(LONG limit) = 0;
  virtual LRESULT SetEventMask(DWORD mask) = 0;
  virtual DWORD GetEventMask() = 0;
  /// How single line spacing is measured (the font's ascent and descent by default); slide text
  /// takes 1.2 times the font size, as presentation programs set it.
  virtual void SetLineHeight(textsvc::layout::LineHeight rule) = 0;
  virtual LRESULT FindText(WPARAM flags, const FINDTEXTW& find) = 0;
  virtual LRESULT FindWordBreak(WPARAM code, LONG position) = 0;
  /// Copies the range's text and a terminator; answers the number of units copied.
  virtual LRESULT GetTextRange(TEXTRANGEW& range) = 0;
  virtual void ReplaceSel(std::u16string_view text, bool canUndo) = 0;
  virtual LRESULT CanPaste(UINT format) = 0;
  virtual LRESULT Undo() = 0;
  virtual LRESULT Redo() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  virtual void HideSelection(bool hide) = 0;
  /// Why the last stream in was read only in part (empty when it was read whole).
  virtual std::u16string StreamInMessage() = 0;

  // For the layout engine and the hosts of this project.
  virtual const textsvc::TextStory& Story() = 0;
  /// The rectangle the content wants; called after changes while ENM_REQUESTRESIZE is set.
  virtual void SetMeasure(std::function<base::Rect(const textsvc::TextStory&)> measure) = 0;
  /// Where the default paste takes its data from (the system clipboard of platform/ole).
  virtual void SetClipboard(std::function<IDataObject*()> clipboard) = 0;
  /// The data object the default paste reads (borrowed), null when there is none.
  virtual IDataObject* GetClipboard() = 0;

  // Interactive editing. The window messages WM_KEYDOWN (wParam the virtual key, lParam the repeat
  // count in its low word), WM_CHAR (the character, the same repeat count), the left-button messages
  // (wParam the MK_ bits, lParam the client point), WM_SETFOCUS, WM_KILLFOCUS, WM_TIMER (the caret's
  // blink), WM_COPY, WM_CUT and the composition messages go through TxSendMessage.
  /// Where copy and cut put their data (the desktop's clipboard when none is set); true on success.
  virtual void SetClipboardWriter(std::function<bool(const ClipboardItems&)> writer) = 0;
  /// Which keys are down while a key message is handled (Shift and Control); none by default.
  virtual void SetKeyStateQuery(std::function<bool(int virtualKey)> query) = 0;
  /// The input method's pre-edit text and its cursor: shown in place of the selection, recorded
  /// nowhere and reported to nobody. An empty text ends the pre-edit.
  virtual void ImeSetPreedit(std::u16string_view preedit, LONG cursor) = 0;
  /// The composition's result replaces the pre-edit (and what was selected before it) as one change.
  virtual void ImeCommit(std::u16string_view text) = 0;
  /// Whether a pre-edit is shown.
  virtual bool ImeComposing() = 0;
  /// The caret blink interval (ms) and the timer id the engine asks its host for.
  static constexpr UINT kCaretTimer = 1;
  static constexpr UINT kCaretBlinkMs = 530;

protected:
  ~ITextServices() = default;
};

/// A range of the story; it follows edits made elsewhere.
struct ITextRange : IUnknown {
  VL_INTERFACE("{8CC497C2-A1DF-11CE-8098-00AA0047BE5D}")
  virtual HRESULT GetStart(LONG* pcpFirst) = 0;
  virtual HRESULT SetStart(LONG cpFirst) = 0;
  virtual HRESULT GetEnd(LONG* pcpLim) = 0;
  virtual HRESULT SetEnd(LONG cpLim) = 0;
  virtual HRESULT SetRange(LONG cpAnchor, LONG cpActive) = 0;
  virtual HRESULT GetText(BSTR* pbstr) = 0;
  /// Moves the end by Count units (tomCharacter, tomWord, tomParagraph, tomCharFormat, tomParaFormat);
  /// S_FALSE when it could not move as far.
  virtual HRESULT MoveEnd(LONG Unit, LONG Count, LONG* pDelta) = 0;
  virtual HRESULT CanPaste(VARIANT* pVar, LONG Format, LONG* pValue) = 0;
  /// Pastes the data object in the variant (VT_UNKNOWN) in that format, or the clipboard's best
  /// format when the variant is null or empty and the format 0.
  virtual HRESULT Paste(VARIANT* pVar, LONG Format) = 0;

protected:
  ~ITextRange() = default;
};

struct ITextSelection : ITextRange {
  VL_INTERFACE("{8CC497C1-A1DF-11CE-8098-00AA0047BE5D}")

protected:
  ~ITextSelection() = default;
};

struct ITextDocument : IUnknown {
  VL_INTERFACE("{8CC497C0-A1DF-11CE-8098-00AA0047BE5D}")
  virtual HRESULT GetSelection(ITextSelection** ppSel) = 0;
  virtual HRESULT Range(LONG cpActive, LONG cpAnchor, ITextRange** ppRange) = 0;
  virtual HRESULT GetSaved(LONG* pValue) = 0;
  virtual HRESULT SetSaved(LONG Value) = 0;

protected:
  ~ITextDocument() = default;
};

/// Creates text services for a host (which is not reference counted by them). No aggregation.
HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk);
