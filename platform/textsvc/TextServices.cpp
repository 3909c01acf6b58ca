/*
 * Runs a windowless rich edit control for a host: it keeps one formatted story and its selection,
 * edits them, lays them out and draws them. Window messages enter through TxSendMessage, which
 * hands them to the same methods that callers can use directly, and reports a changed selection
 * when it returns. Edits are bracketed by a Change object, which takes undo snapshots and notifies
 * the host, while MoveRanges keeps the selection and the outstanding ranges on their text.
 * Geometry comes from one shared layout, so LayOut has to run before line or caret positions are
 * read. The story ends in a final paragraph mark that counts in its length, which is why so many
 * limits read Length() - 1.
 */
#include "platform/textsvc/TextServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Utf.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/Clipboard.h"
#include "platform/textsvc/HtmlImport.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/layout/StoryLayout.h"

namespace {

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CO_E_RELEASED = static_cast<HRESULT>(0x800401FFu);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
// The limit is tested before a read, not after it, so the total can pass it by less than one
// chunk.
constexpr std::size_t kMaxStreamIn = std::size_t{1} << 30;
constexpr LONG kStreamChunk = 64 * 1024;

// The two containers are the two directions of one registry: names[i] belongs to id 0xC000 + i.
// Both are changed together under lock, and entries are not removed, so an id stays valid once
// given out.
struct FormatNames {
  std::mutex lock;
  std::map<std::u16string, UINT> ids;
  std::vector<std::u16string> names;
};

// The registry is allocated on first use and not deleted, so it can still be used while other
// static objects are being destroyed.
FormatNames& formatNames() {
  static FormatNames* n = new FormatNames;
  return *n;
}

}  // namespace

// Registering a name again returns its first id, with names compared exactly, case included. The
// first name gets 0xC000 and the third 0xC002. The last possible id is 0xFFFE, since the call
// returns 0 once 0x3FFF names are held, as it does for an empty name.
UINT RegisterClipboardFormat(std::u16string_view name) {
  if (name.empty()) return 0;
  FormatNames& n = formatNames();
  std::lock_guard<std::mutex> guard(n.lock);
  std::u16string key(name);
  auto it = n.ids.find(key);
  if (it != n.ids.end()) return it->second;
  if (n.names.size() >= 0x3FFF) return 0;
  UINT id = 0xC000 + static_cast<UINT>(n.names.size());
  n.ids.emplace(key, id);
  n.names.push_back(key);
  return id;
}

std::u16string GetClipboardFormatName(UINT format) {
  FormatNames& n = formatNames();
  std::lock_guard<std::mutex> guard(n.lock);
  // The first test has to come before the subtraction, which is unsigned: a small id such as
  // CF_TEXT would otherwise wrap to a huge index.
  if (format < 0xC000 || format - 0xC000 >= n.names.size()) return {};
  return n.names[format - 0xC000];
}

namespace textsvc {
namespace {

using com::BStr;

class TextServicesImpl;

// One range of the object model. The selection is a face of the services that reads and writes their
// selection; other ranges keep their own positions, which the services move on every edit.
class RangeBase : public ITextSelection {
public:
  HRESULT GetStart(LONG* p) override;
  HRESULT SetStart(LONG cp) override;
  HRESULT GetEnd(LONG* p) override;
  HRESULT SetEnd(LONG cp) override;
  HRESULT SetRange(LONG anchor, LONG active) override;
  HRESULT GetText(BSTR* out) override;
  HRESULT MoveEnd(LONG unit, LONG count, LONG* delta) override;
  HRESULT CanPaste(VARIANT* var, LONG format, LONG* value) override;
  HRESULT Paste(VARIANT* var, LONG format) override;

  virtual CHARRANGE Get() const = 0;
  virtual void Set(CHARRANGE r) = 0;
  TextServicesImpl* owner() const { return owner_; }
  // Called by the services' destructor. From then on the text and paste methods of the range
  // return CO_E_RELEASED instead of reaching through owner_.
  void Detach() { owner_ = nullptr; }

protected:
  explicit RangeBase(TextServicesImpl* owner) : owner_(owner) {}
  // Protected, so that a range is not deleted through this base. A TextRangeImpl ends in its own
  // Release, and the selection ends with the services it is a member of.
  ~RangeBase() = default;
  TextServicesImpl* owner_;
};

class TextRangeImpl;

// Has no reference count and no positions of its own. AddRef and Release count on the services, so
// holding the selection keeps the whole control alive. It is not in ranges_, and MoveRanges
// updates sel_ separately.
class SelectionFace final : public RangeBase {
public:
  explicit SelectionFace(TextServicesImpl* owner) : RangeBase(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  CHARRANGE Get() const override;
  void Set(CHARRANGE r) override;
};

// The COM object behind both the control and its document interface. Methods that change the text
// follow one order: build a Change, edit story_, call MoveRanges, set the selection, and let the
// Change go out of scope last.
class TextServicesImpl final : public com::Object<ITextServices, ITextDocument> {
public:
  // The host's default formats are read before the first SetText, so that even the lone paragraph
  // mark of an empty story carries them. Without a host, or where it fails to answer, the built-in
  // defaults stay.
  explicit TextServicesImpl(ITextHost* host) : host_(host), selection_(this) {
    auto& f = story_.formats();
    if (host_) {
      const CHARFORMATW* cf = nullptr;
      if (SUCCEEDED(host_->TxGetCharFormat(&cf)) && cf) ApplyCharFormatRecord(defaultChar_, *cf);
      const PARAFORMAT* pf = nullptr;
      if (SUCCEEDED(host_->TxGetParaFormat(&pf)) && pf) ApplyParaFormatRecord(defaultPara_, *pf);
      DWORD bits = 0;
      if (SUCCEEDED(host_->TxGetPropertyBits(0xFFFFFFFFu, &bits))) propertyBits_ = bits;
    }
    story_.SetText(u"", f.chars.Intern(defaultChar_), f.paras.Intern(defaultPara_));
  }

  ~TextServicesImpl() override {
    for (RangeBase* r : ranges_) r->Detach();
  }

  // ITextServices.
  HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) override;
  HRESULT TxDraw(DWORD aspect, LONG, void*, void*, HDC dc, HDC, const base::Rect* bounds, const base::Rect*,
                 base::Rect* update, BOOL (*)(DWORD), DWORD, LONG viewId) override;
  HRESULT OnTxSetCursor(DWORD, LONG, void*, void*, HDC, HDC, const base::Rect* client, int x, int y) override;
  // The resolution falls back to 96 when there is no host or no DC. No extent is passed on, so
  // ViewFor asks the host for it.
  HRESULT OnTxInPlaceActivate(const base::Rect* client) override {
    active_ = true;
    if (client) {
      int dpiX = 96, dpiY = 96;
      if (host_) {
        if (HDC dc = host_->TxGetDC()) {
          dpiX = dc->GetDeviceCaps(gfx::LOGPIXELSX);
          dpiY = dc->GetDeviceCaps(gfx::LOGPIXELSY);
          host_->TxReleaseDC(dc);
        }
      }
      SetView(client->Normalized(), dpiX, dpiY, std::nullopt);
    }
    return S_OK;
  }
  HRESULT OnTxInPlaceDeactivate() override {
    active_ = false;
    return S_OK;
  }
  // Hands out the text with its final paragraph mark, where WM_GETTEXT stops one character short
  // of it.
  HRESULT TxGetText(BSTR* out) override {
    if (!out) return E_INVALIDARG;
    *out = BStr(story_.Text());
    return S_OK;
  }
  // A null text counts as empty. The content is replaced as a load: Loaded clears the undo history
  // and no EN_CHANGE is sent.
  HRESULT TxSetText(const char16_t* text) override {
    auto& f = story_.formats();
    story_.SetText(text ? std::u16string_view(text) : std::u16string_view(), f.chars.Intern(defaultChar_),
                   f.paras.Intern(defaultPara_));
    Loaded();
    return S_OK;
  }
  // Bits outside mask keep their value. A change of TXTBIT_WORDWRAP shows once the next view is
  // computed, because ViewFor turns it into a wrap width that view_ then keeps.
  HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) override {
    propertyBits_ = (propertyBits_ & ~mask) | (bits & mask);
    return S_OK;
  }
  HRESULT TxGetNaturalSize(DWORD, HDC dc, HDC, void*, DWORD, const base::Size* extent, LONG* width,
                           LONG* height) override;
  HRESULT TxGetDrawnRect(HDC dc, const base::Rect* bounds, base::Rect* drawn) override;
  // Undoes the device mapping before the hit test: subtract the origin, then divide by the scale.
  // At 96 dpi a point 20 pixels right of the rectangle's edge is 20 / (96 / 1440) = 300 twips into
  // the text.
  LONG CharFromPos(base::Point pt) override {
    if (!LayOut()) return 0;
    return layout_.HitTest((pt.x - view_.dev.left) / view_.sx, (pt.y - view_.dev.top) / view_.sy);
  }
  base::Point PosFromChar(LONG cp) override {
    if (!LayOut()) return {};
    cp = std::clamp<LONG>(cp, 0, story_.Length());
    const auto& line = layout_.Lines()[layout_.LineOf(cp)];
    return {static_cast<int>(std::lround(view_.dev.left + layout_.XOfPosition(cp) * view_.sx)),
            static_cast<int>(std::lround(view_.dev.top + line.top * view_.sy))};
  }
  HRESULT TxGetCaretRect(LONG cp, base::Rect* out) override {
    if (!out) return E_INVALIDARG;
    if (!LayOut()) return E_FAIL;
    layout::RectF r = layout_.CaretRect(std::clamp<LONG>(cp, 0, story_.Length()));
    *out = ToDevice(r);
    // The caret is one device unit wide at any scale, whatever width the outward rounding in
    // ToDevice gave it.
    out->right = out->left + 1;
    return S_OK;
  }
  HRESULT TxGetSelectionRects(CHARRANGE range, std::vector<base::Rect>* out) override {
    if (!out) return E_INVALIDARG;
    out->clear();
    if (!LayOut()) return E_FAIL;
    for (const layout::RectF& r : layout_.SelectionRects(range.cpMin, range.cpMax)) out->push_back(ToDevice(r));
    return S_OK;
  }

  // The pair {0, -1} selects everything with the final mark, a negative start collapses the
  // selection to its old end, and a negative end alone means the end of the story. A reversed pair
  // is put in order for sel_ while its direction is kept: {8, 3} in a long enough story gives sel_
  // {3, 8} with the anchor at 8 and the active end at 3.
  void ExSetSel(CHARRANGE r) override {
    LONG n = story_.Length();
    if (r.cpMin == 0 && r.cpMax == -1) {
      sel_ = {0, n};
    } else if (r.cpMin < 0) {
      sel_ = {sel_.cpMax, sel_.cpMax};  // no selection: the caret stays at the end
    } else {
      LONG a = std::min(r.cpMin, n);
      LONG b = r.cpMax < 0 ? n : std::min(r.cpMax, n);
      sel_ = {std::min(a, b), std::max(a, b)};
    }
    selAnchor_ = sel_.cpMin;
    selActive_ = sel_.cpMax;
    if (r.cpMin >= 0 && r.cpMax >= 0 && r.cpMin > r.cpMax) std::swap(selAnchor_, selActive_);
    // The pending format and the remembered x belong to the old caret position, so a new selection
    // drops both.
    pendingFormat_.reset();
    goalX_.reset();
  }
  CHARRANGE ExGetSel() override { return sel_; }

  LRESULT SetCharFormat(WPARAM scf, const CHARFORMATW& cf) override;
  void GetCharFormat(WPARAM scf, CHARFORMATW& cf) override;
  LRESULT SetParaFormat(const PARAFORMAT& pf) override;
  void GetParaFormat(PARAFORMAT& pf) override;
  LRESULT StreamIn(WPARAM format, EDITSTREAM& es) override;
  LRESULT StreamOut(WPARAM format, EDITSTREAM& es) override;

  // The oldest records are dropped first. A limit of 0 empties both histories and also stops
  // Change from taking snapshots. The result is the limit in force, so a negative request returns
  // 0.
  LRESULT SetUndoLimit(LONG limit) override {
    undoLimit_ = std::max<LONG>(limit, 0);
    while (static_cast<LONG>(undo_.size()) > undoLimit_) undo_.pop_front();
    while (static_cast<LONG>(redo_.size()) > undoLimit_) redo_.pop_front();
    return undoLimit_;
  }
  void SetLineHeight(textsvc::layout::LineHeight rule) override { layout_.SetLineHeight(rule); }
  LRESULT SetEventMask(DWORD mask) override {
    DWORD old = eventMask_;
    eventMask_ = mask;
    return old;
  }
  DWORD GetEventMask() override { return eventMask_; }

  LRESULT FindText(WPARAM flags, const FINDTEXTW& find) override {
    if (!find.lpstrText) return -1;
    return story_.Find(find.lpstrText, find.chrg.cpMin, find.chrg.cpMax, flags & FR_DOWN, flags & FR_MATCHCASE,
                       flags & FR_WHOLEWORD);
  }

  // A position at the very end has no character after it, so the delimiter and class queries
  // answer 0 there instead of reading past the text.
  LRESULT FindWordBreak(WPARAM code, LONG position) override {
    position = std::clamp<LONG>(position, 0, story_.Length());
    switch (code) {
      case WB_LEFT:
      case WB_MOVEWORDLEFT:
      case 6:  // WB_LEFTBREAK
        return story_.PrevWordBoundary(position);
      case WB_RIGHT:
      case WB_MOVEWORDRIGHT:
      case 7:  // WB_RIGHTBREAK
        return story_.NextWordBoundary(position);
      case 2:  // WB_ISDELIMITER
        return position < story_.Length() && ClassifyForWords(story_.Text()[position]) != WordClass::Word;
      case 3:  // WB_CLASSIFY
        return position < story_.Length() ? static_cast<LRESULT>(ClassifyForWords(story_.Text()[position])) : 0;
      default:
        return 0;
    }
  }

  // Writes the clamped range and a terminating null, so lpstrText must have room for one character
  // more than the range holds. The count returned leaves the null out.
  LRESULT GetTextRange(TEXTRANGEW& tr) override {
    if (!tr.lpstrText) return 0;
    LONG a = tr.chrg.cpMin, b = tr.chrg.cpMax;
    story_.Clamp(a, b);
    std::copy(story_.Text().begin() + a, story_.Text().begin() + b, tr.lpstrText);
    tr.lpstrText[b - a] = u'\0';
    return b - a;
  }

  void ReplaceSel(std::u16string_view text, bool canUndo) override {
    LONG s = sel_.cpMin, e = sel_.cpMax;
    story_.Clamp(s, e);
    std::u16string t(text);
    if (DWORD max = MaxLength(); max > 0) {
      // The room is the host's limit less what stays after the replaced part goes; neither counts
      // the final mark. With a limit of 10, eight characters in the story and 2 to 5 selected, the
      // room is 10 - (8 - 3) = 5, so a text of seven is cut to five. A limit of 0 means none.
      LONG room = static_cast<LONG>(max) - (story_.Length() - 1 - (std::min(e, story_.Length() - 1) - s));
      if (room < static_cast<LONG>(t.size())) t.resize(static_cast<std::size_t>(std::max<LONG>(room, 0)));
    }
    // Has to be built before the story changes, for the undo snapshot, and is destroyed after sel_
    // is set below, so the redo state holds the new caret.
    Change change(*this, canUndo);
    // The pending format is read but not cleared, so characters typed one after another keep it
    // until the selection is set anew.
    std::uint32_t fmt = pendingFormat_ ? *pendingFormat_ : story_.InsertionFormatAt(s);
    // Taken before the replacement, because Length() changes with it. The final mark is left out
    // of the count, as it stays in the story even when it was selected.
    LONG removed = std::min(e, story_.Length() - 1) - s;
    LONG n = story_.Replace(s, e, t, fmt);
    MoveRanges(s, s + removed, n);
    sel_ = {s + n, s + n};
  }

  // Format 0 asks whether one of the default paste formats is there. The clipboard object is
  // borrowed: it is used without being released, here and in RangeBase::Paste.
  LRESULT CanPaste(UINT format) override {
    IDataObject* data = clipboard_ ? clipboard_() : nullptr;
    if (!data) return 0;
    if (format != 0) return SUCCEEDED(data->QueryGetData(format)) && Supported(format);
    for (UINT f : DefaultPasteOrder())
      if (data->QueryGetData(f) == S_OK) return 1;
    return 0;
  }

  LRESULT Undo() override { return Replay(undo_, redo_, true); }
  LRESULT Redo() override { return Replay(redo_, undo_, false); }
  bool CanUndo() override { return !undo_.empty(); }
  bool CanRedo() override { return !redo_.empty(); }
  void HideSelection(bool hide) override { selectionHidden_ = hide; }
  std::u16string StreamInMessage() override { return streamMessage_; }

  const TextStory& Story() override { return story_; }
  void SetMeasure(std::function<base::Rect(const TextStory&)> measure) override { measure_ = std::move(measure); }
  void SetClipboard(std::function<IDataObject*()> clipboard) override { clipboard_ = std::move(clipboard); }
  IDataObject* GetClipboard() override { return Clipboard(); }

  void SetClipboardWriter(std::function<bool(const ClipboardItems&)> writer) override {
    clipWriter_ = std::move(writer);
  }
  void SetKeyStateQuery(std::function<bool(int)> query) override { keyState_ = std::move(query); }
  void ImeSetPreedit(std::u16string_view preedit, LONG cursor) override;
  void ImeCommit(std::u16string_view text) override;
  bool ImeComposing() override { return composition_.has_value(); }

  // Interactive editing (the window messages).
  LRESULT OnKeyDown(int vk, LONG repeat);
  LRESULT OnChar(char16_t c, LONG repeat);
  void OnMouse(UINT msg, WPARAM keys, LPARAM point);
  bool CopySelection();
  void CutSelection();
  void OnFocus(bool in);
  void OnCaretTimer();

  // ITextDocument.
  HRESULT GetSelection(ITextSelection** out) override {
    if (!out) return E_INVALIDARG;
    *out = &selection_;
    // The selection shares the services' count, so this is the reference the caller later gives
    // back through SelectionFace::Release.
    AddRef();
    return S_OK;
  }
  HRESULT Range(LONG active, LONG anchor, ITextRange** out) override;
  HRESULT GetSaved(LONG* value) override {
    if (!value) return E_INVALIDARG;
    *value = saved_ ? tomTrue : tomFalse;
    return S_OK;
  }
  HRESULT SetSaved(LONG value) override {
    saved_ = value != tomFalse;
    return S_OK;
  }

  // For the ranges.
  TextStory& story() { return story_; }
  CHARRANGE& sel() { return sel_; }
  // The list holds plain pointers and owns nothing. A range adds itself when it is built and takes
  // itself out on its last Release, so the services can move it on edits.
  void Register(RangeBase* r) { ranges_.push_back(r); }
  void Unregister(RangeBase* r) { ranges_.erase(std::remove(ranges_.begin(), ranges_.end(), r), ranges_.end()); }
  HRESULT PasteInto(RangeBase& range, IDataObject* data, UINT format);
  IDataObject* Clipboard() { return clipboard_ ? clipboard_() : nullptr; }

  // Richest format first. RangeBase::Paste goes down this list and settles on the first format
  // that can really be inserted.
  static const std::vector<UINT>& DefaultPasteOrder() {
    static const std::vector<UINT> order = {RegisterClipboardFormat(u"Rich Text Format"),
                                            RegisterClipboardFormat(u"Rich Text Format Without Objects"),
                                            CF_UNICODETEXT, CF_TEXT};
    return order;
  }

private:
  // A whole story with its selection, not a difference, so undo and redo restore by plain
  // assignment.
  struct Snapshot {
    TextStory story;
    CHARRANGE sel;
  };
  // Both sides are kept, so one record can travel between the undo and redo deques without being
  // computed again.
  struct UndoRecord {
    Snapshot before;
    Snapshot after;
  };

  // Brackets one change: takes the undo snapshot, then on leaving records it and notifies the host.
  class Change {
  public:
    // Without undo, or with a limit of 0, no snapshot is taken; the destructor still marks the
    // document unsaved and notifies the host.
    Change(TextServicesImpl& s, bool undoable) : s_(s) {
      if (undoable && s.undoLimit_ > 0) before_ = Snapshot{s.story_, s.sel_};
    }
    // The record is stored before Changed calls the host, so a host that asks CanUndo while
    // handling EN_CHANGE already gets the new answer. The redo history goes because its states no
    // longer follow from the present text.
    ~Change() {
      if (before_) {
        s_.redo_.clear();
        s_.undo_.push_back({std::move(*before_), Snapshot{s_.story_, s_.sel_}});
        while (static_cast<LONG>(s_.undo_.size()) > s_.undoLimit_) s_.undo_.pop_front();
      }
      s_.Changed(true);
    }

  private:
    TextServicesImpl& s_;
    std::optional<Snapshot> before_;
  };

  // The view: the device rectangle text is drawn into and its scale, in device units per twip.
  struct View {
    base::Rect dev;
    double sx = 96.0 / 1440;
    double sy = 96.0 / 1440;
    double width = layout::kNoWrap;  // twips
    // False until a rectangle has been given by activation or drawing. Until then Page Up and Page
    // Down have no page height, and CheckHeight depends on a measure_ callback.
    bool known = false;
  };

  // The scale of a device rectangle: the host's extent (HIMETRIC) against the rectangle, or the
  // device resolution when there is no extent. The wrap width is the rectangle's width in twips.
  View ViewFor(const base::Rect& dev, int dpiX, int dpiY, std::optional<base::Size> extent) const {
    View v;
    v.dev = dev;
    v.known = true;
    // An extent passed by the caller wins over the host's. If neither gives one, it stays zero and
    // the resolution sets the scale.
    base::Size ext{};
    if (extent) {
      ext = *extent;
    } else if (host_) {
      host_->TxGetExtent(&ext);
    }
    // An extent of 2540 is one inch, or 1440 twips. Drawn into a rectangle 192 units wide it gives
    // sx = 192 / 1440, twice the scale of 96 dpi: zoom comes from the rectangle and the extent
    // together.
    constexpr double kTwipsPerHimetric = 1440.0 / 2540.0;
    v.sx = dpiX > 0 ? dpiX / 1440.0 : 96.0 / 1440;
    v.sy = dpiY > 0 ? dpiY / 1440.0 : 96.0 / 1440;
    if (ext.cx > 0 && dev.Width() > 0) v.sx = dev.Width() / (ext.cx * kTwipsPerHimetric);
    if (ext.cy > 0 && dev.Height() > 0) {
      // When just the width has an extent, the height takes the same scale, so the text is not
      // stretched.
      v.sy = dev.Height() / (ext.cy * kTwipsPerHimetric);
    } else if (ext.cx > 0 && dev.Width() > 0) {
      v.sy = v.sx;
    }
    // With an extent the rectangle's width cancels out, which leaves the extent's own width in
    // twips. Lines therefore break at the same places at any zoom.
    v.width = dev.Width() > 0 ? dev.Width() / v.sx : layout::kNoWrap;
    if (!(propertyBits_ & TXTBIT_WORDWRAP)) v.width = layout::kNoWrap;
    return v;
  }
  void SetView(const base::Rect& dev, int dpiX, int dpiY, std::optional<base::Size> extent) {
    view_ = ViewFor(dev, dpiX, dpiY, extent);
  }
  // Lays the story out for the view; false when fonts are not available.
  bool LayOut() { return LayOut(view_); }
  // The result goes into the one shared layout_, whichever view was asked for, so a reader has to
  // lay out for its own view first and not rely on an earlier call.
  bool LayOut(const View& v) {
    if (!layout::StoryLayout::Available()) return false;
    layout_.Layout(story_, v.width);
    return true;
  }
  base::Rect ToDevice(const layout::RectF& r) const { return ToDevice(r, view_); }
  static base::Rect ToDevice(const layout::RectF& r, const View& v) {
    // Rounds outward, so the device rectangle covers the whole of the text rectangle. The small
    // term absorbs floating-point noise: a right edge computed as 20.0000001 stays 20 instead of
    // growing to 21.
    return {static_cast<int>(std::floor(v.dev.left + r.left * v.sx + 1e-6)),
            static_cast<int>(std::floor(v.dev.top + r.top * v.sy + 1e-6)),
            static_cast<int>(std::ceil(v.dev.left + r.right * v.sx - 1e-6)),
            static_cast<int>(std::ceil(v.dev.top + r.bottom * v.sy - 1e-6))};
  }
  // The bounds are in the context's logical units and are turned into device units first. Without
  // a context they are taken as device units at 96 dpi.
  static View ViewOfContext(TextServicesImpl& self, HDC dc, const base::Rect& bounds) {
    if (!dc) return self.ViewFor(bounds.Normalized(), 96, 96, std::nullopt);
    return self.ViewFor(dc->LPtoDP(bounds).Normalized(), dc->GetDeviceCaps(gfx::LOGPIXELSX),
                        dc->GetDeviceCaps(gfx::LOGPIXELSY), std::nullopt);
  }

  // A result of 0 stands for no limit, and is also what a missing host or a failed call gives.
  // Callers test for more than 0 before they compute room.
  DWORD MaxLength() {
    DWORD max = 0;
    if (host_ && SUCCEEDED(host_->TxGetMaxLength(&max))) return max;
    return 0;
  }

  static bool Supported(UINT format) {
    if (format == CF_TEXT || format == CF_UNICODETEXT) return true;
    std::u16string name = GetClipboardFormatName(format);
    return name == u"Rich Text Format" || name == u"Rich Text Format Without Objects" ||
           name == u"RTF with NCRs for nonASCII" || name == u"RTF in UTF8" || name == u"HTML Format";
  }

  // After every change: the saved state, the change notification (not for loads) and the height.
  // Formats no text uses any more are dropped once the tables have grown enough.
  void Changed(bool notify) {
    saved_ = false;
    if (story_.formats().Grown()) CollectFormats();
    if (notify && host_ && (eventMask_ & ENM_CHANGE)) host_->TxNotify(EN_CHANGE, nullptr);
    CheckHeight(false);
  }

  // The wanted height comes from measure_ if one is set, otherwise from the layout in a known
  // view. The same height is not reported twice unless force is set, as EM_REQUESTRESIZE does.
  void CheckHeight(bool force) {
    if (!host_ || !(eventMask_ & ENM_REQUESTRESIZE)) return;
    if (!measure_ && !(view_.known && LayOut())) return;
    base::Rect want;
    if (measure_) {
      want = measure_(story_);
    } else {
      want = view_.dev;
      want.bottom = want.top + static_cast<int>(std::ceil(layout_.Height() * view_.sy - 1e-6));
    }
    if (!force && lastHeight_ && *lastHeight_ == want.Height()) return;
    // Stored before the host is called, so an unforced check made from inside its handler at the
    // same height ends here instead of notifying again.
    lastHeight_ = want.Height();
    REQRESIZE rr;
    rr.nmhdr.code = EN_REQUESTRESIZE;
    rr.rc = want;
    host_->TxNotify(EN_REQUESTRESIZE, &rr);
  }

  // The pending format may be in use by no text yet, so it is handed to the collection by address
  // to be kept, and its number is read back in case it has changed. The 0 passed when nothing is
  // pending is discarded afterwards.
  void CollectFormats() {
    std::uint32_t pending = pendingFormat_.value_or(0);
    story_.formats().Collect({&pending});
    if (pendingFormat_) pendingFormat_ = pending;
  }

  // A new content as a whole (plain text or a stream): no undo, no change notification; the
  // formats of what was there before go.
  void Loaded() {
    // The old records describe content that is gone. The pending format is dropped before
    // CollectFormats runs, so it does not hold on to an old entry. The remembered direction may
    // stay stale, which Anchor() detects by comparing it with sel_.
    undo_.clear();
    redo_.clear();
    sel_ = {0, 0};
    pendingFormat_.reset();
    CollectFormats();
    for (RangeBase* r : ranges_) r->Set({0, 0});
    Changed(false);
  }

  // Replaces s to e by n characters in terms of positions. With s = 3, e = 6 and n = 5, position 2
  // stays, 4 falls back to 3, 6 becomes 8 and 10 becomes 12. The test against s comes first, so a
  // position exactly at an insertion point stays before the new text.
  void MoveRanges(LONG s, LONG e, LONG n) {
    auto move = [&](LONG p) {
      if (p <= s) return p;
      if (p >= e) return p + n - (e - s);
      return s;
    };
    for (RangeBase* r : ranges_) {
      CHARRANGE c = r->Get();
      r->Set({move(c.cpMin), move(c.cpMax)});
    }
    sel_ = {move(sel_.cpMin), move(sel_.cpMax)};
  }

  // Undo and redo differ in which deque they take from and which side of the record they restore.
  // Ranges are just clamped to the restored text, not returned to where they stood at that time.
  LRESULT Replay(std::deque<UndoRecord>& from, std::deque<UndoRecord>& to, bool undo) {
    if (from.empty()) return 0;
    UndoRecord rec = std::move(from.back());
    from.pop_back();
    // Refers into rec, so the story and selection must be copied out before rec is moved to the
    // other deque below.
    const Snapshot& target = undo ? rec.before : rec.after;
    story_ = target.story;
    sel_ = target.sel;
    for (RangeBase* r : ranges_) {
      CHARRANGE c = r->Get();
      story_.Clamp(c.cpMin, c.cpMax);
      r->Set(c);
    }
    to.push_back(std::move(rec));
    Changed(true);
    return 1;
  }

  // The selection with its direction: the anchor stays where it was set, the active end moves. When
  // sel_ was set by a call that does not know the direction, the anchor is its start.
  LONG Anchor() const {
    // The remembered pair counts as long as it still describes sel_ in one direction or the other.
    // With anchor 8, active end 3 and sel_ {3, 8} the anchor is 8; once an edit sets sel_ to {4,
    // 4} the pair no longer matches and the anchor is 4.
    if (selAnchor_ == sel_.cpMin && selActive_ == sel_.cpMax) return selAnchor_;
    if (selAnchor_ == sel_.cpMax && selActive_ == sel_.cpMin) return selAnchor_;
    return sel_.cpMin;
  }
  LONG Active() const { return Anchor() == sel_.cpMin ? sel_.cpMax : sel_.cpMin; }
  // The active end stops before the final mark, while the anchor may stand after it. The host is
  // not told here: within a message, the watch in TxSendMessage compares sel_ and does that.
  void Select(LONG anchor, LONG active) {
    const LONG n = story_.Length() - 1;  // the final mark is never selected alone
    anchor = std::clamp<LONG>(anchor, 0, story_.Length());
    active = std::clamp<LONG>(active, 0, std::max<LONG>(n, 0));
    selAnchor_ = anchor;
    selActive_ = active;
    sel_ = {std::min(anchor, active), std::max(anchor, active)};
    pendingFormat_.reset();
    goalX_.reset();
  }
  // Without a key state query the modifier keys count as up.
  bool Down(int vk) const { return keyState_ && keyState_(vk); }
  // One step left or right over a character (a surrogate pair as one).
  LONG StepLeft(LONG p) const {
    if (p <= 0) return 0;
    const auto& t = story_.Text();
    // Steps over both halves of a pair so the caret cannot land between them: after U+1F600,
    // stored as D83D DE00, position 2 goes to 0. A lone surrogate is stepped over as one
    // character.
    if (p >= 2 && (t[p - 1] & 0xFC00) == 0xDC00 && (t[p - 2] & 0xFC00) == 0xD800) return p - 2;
    return p - 1;
  }
  LONG StepRight(LONG p) const {
    const LONG n = story_.Length() - 1;
    if (p >= n) return n;
    const auto& t = story_.Text();
    if (p + 1 < n && (t[p] & 0xFC00) == 0xD800 && (t[p + 1] & 0xFC00) == 0xDC00) return p + 2;
    return p + 1;
  }
  // The end of a line as the End key goes there: before its line break or paragraph mark.
  LONG LineEndForCaret(const layout::LineInfo& line) const {
    // A line's end lies after its break, which is already the start of the next line, so the break
    // is stepped over backwards. A line that ends by wrapping keeps its end.
    LONG e = line.end;
    if (e > line.start && (story_.Text()[e - 1] == u'\r' || story_.Text()[e - 1] == u'\x0B')) --e;
    return std::min(e, story_.Length() - 1);
  }
  // The position one line up or down (lines < 0 up) at the remembered x; Page Up and Down move by
  // the view's height.
  LONG VerticalMove(LONG from, double dy, int lines);
  void DeleteRange(LONG s, LONG e);
  void UpdateCaret();
  void NotifySelChange(CHARRANGE before);
  void WriteClipboard(const ClipboardItems& items);
  LONG TextEnd() const { return story_.Length(); }
  std::uint32_t ReadCharRange(LONG s, LONG e, CHARFORMATW& cf, DWORD& same);
  void ReadStreamBytes(EDITSTREAM& es, std::string& bytes);
  HRESULT InsertPiece(RangeBase& range, const TextStory& piece);
  HRESULT InsertPlain(RangeBase& range, std::u16string text);

  friend class SelectionFace;
  friend class Change;

  // Kept as a plain pointer without a reference being taken, so the host has to outlive the
  // services. It may be null.
  ITextHost* host_;
  TextStory story_;
  // The selection as a half-open range with cpMin not above cpMax. Its direction is kept apart, in
  // selAnchor_ and selActive_.
  CHARRANGE sel_{0, 0};
  CharProps defaultChar_;
  ParaProps defaultPara_;
  DWORD eventMask_ = 0;
  DWORD propertyBits_ = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
  LONG undoLimit_ = 100;
  std::deque<UndoRecord> undo_, redo_;
  bool saved_ = false;
  bool active_ = false;
  bool selectionHidden_ = false;
  DWORD typography_ = 0;
  // The format for text inserted at the caret, as an index in the story's format table.
  // SetCharFormat sets it when nothing is selected; Select, ExSetSel and Loaded clear it.
  std::optional<std::uint32_t> pendingFormat_;
  std::optional<int> lastHeight_;
  std::function<base::Rect(const TextStory&)> measure_;
  layout::StoryLayout layout_;
  View view_;
  std::function<IDataObject*()> clipboard_;
  // The reader's message when the last RTF stream was damaged. StreamIn clears it before reading
  // the new content.
  std::u16string streamMessage_;
  std::vector<RangeBase*> ranges_;
  SelectionFace selection_;
  LONG selAnchor_ = 0, selActive_ = 0;
  std::optional<double> goalX_;  // twips: the x that Up and Down keep
  std::function<bool(int)> keyState_;
  std::function<bool(const ClipboardItems&)> clipWriter_;
  bool dragging_ = false;
  // Fixed at the button press, so a drag can cross to the other side of its starting point and
  // still select from there.
  LONG dragAnchor_ = 0;
  bool focused_ = false;
  // Doubles as the blink phase, which OnCaretTimer flips.
  bool caretShown_ = false;
  bool caretCreated_ = false;
  // The pre-edit: the content before it began (restored before the result goes in) and where the
  // pre-edit text stands.
  struct Composition {
    Snapshot before;
    LONG start = 0;
    LONG length = 0;
  };
  std::optional<Composition> composition_;
};

// A range with positions of its own. It holds a reference on the services and registers with them,
// so the owner stays alive and moves it for as long as the range exists.
class TextRangeImpl final : public RangeBase {
public:
  TextRangeImpl(TextServicesImpl* owner, CHARRANGE r) : RangeBase(owner), range_(r) {
    owner->AddRef();
    owner->Register(this);
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == ITextRange::kIID) {
      *out = static_cast<ITextRange*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      if (owner_) {
        // Has to come before the Release below, which may drop the last reference and destroy the
        // services along with their list.
        owner_->Unregister(this);
        owner_->Release();
      }
      delete this;
    }
    return left;
  }
  CHARRANGE Get() const override { return range_; }
  void Set(CHARRANGE r) override { range_ = r; }

private:
  ~TextRangeImpl() = default;
  CHARRANGE range_;
  // Starts at the reference that Range() hands to its caller.
  ULONG refs_ = 1;
};

HRESULT SelectionFace::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == ITextSelection::kIID || iid == ITextRange::kIID) {
    *out = static_cast<ITextSelection*>(this);
    AddRef();
    return S_OK;
  }
  // The remaining interfaces, IUnknown among them, are answered by the services, so the selection
  // has the same COM identity as its owner.
  return owner_->QueryInterface(iid, out);
}
ULONG SelectionFace::AddRef() { return owner_->AddRef(); }
ULONG SelectionFace::Release() { return owner_->Release(); }
CHARRANGE SelectionFace::Get() const { return owner_->sel(); }
// Writes the positions alone. The direction is not updated, and Anchor() falls back to the start
// when the old one does not fit.
void SelectionFace::Set(CHARRANGE r) { owner_->sel() = r; }

HRESULT TextServicesImpl::Range(LONG active, LONG anchor, ITextRange** out) {
  if (!out) return E_INVALIDARG;
  LONG a = active, b = anchor;
  story_.Clamp(a, b);
  *out = new TextRangeImpl(this, {a, b});
  return S_OK;
}

// Ranges.

HRESULT RangeBase::GetStart(LONG* p) {
  if (!owner_) return CO_E_RELEASED;
  if (!p) return E_INVALIDARG;
  *p = Get().cpMin;
  return S_OK;
}

HRESULT RangeBase::GetEnd(LONG* p) {
  if (!owner_) return CO_E_RELEASED;
  if (!p) return E_INVALIDARG;
  *p = Get().cpMax;
  return S_OK;
}

HRESULT RangeBase::SetStart(LONG cp) {
  if (!owner_) return CO_E_RELEASED;
  CHARRANGE r = Get();
  cp = std::clamp<LONG>(cp, 0, owner_->story().Length());
  r.cpMin = cp;
  // A start set past the end takes the end along: {2, 5} with a start of 7 becomes {7, 7}. SetEnd
  // does the reverse, so an end of 1 gives {1, 1}.
  if (r.cpMax < cp) r.cpMax = cp;
  Set(r);
  return S_OK;
}

HRESULT RangeBase::SetEnd(LONG cp) {
  if (!owner_) return CO_E_RELEASED;
  CHARRANGE r = Get();
  cp = std::clamp<LONG>(cp, 0, owner_->story().Length());
  r.cpMax = cp;
  if (r.cpMin > cp) r.cpMin = cp;
  Set(r);
  return S_OK;
}

HRESULT RangeBase::SetRange(LONG anchor, LONG active) {
  if (!owner_) return CO_E_RELEASED;
  owner_->story().Clamp(anchor, active);
  Set({anchor, active});
  return S_OK;
}

HRESULT RangeBase::GetText(BSTR* out) {
  if (!owner_) return CO_E_RELEASED;
  if (!out) return E_INVALIDARG;
  CHARRANGE r = Get();
  *out = BStr(std::u16string_view(owner_->story().Text()).substr(r.cpMin, r.cpMax - r.cpMin));
  return S_OK;
}

HRESULT RangeBase::MoveEnd(LONG unit, LONG count, LONG* delta) {
  if (!owner_) return CO_E_RELEASED;
  const TextStory& s = owner_->story();
  CHARRANGE r = Get();
  LONG end = r.cpMax;
  LONG moved = 0;
  // Returns where one unit from end would lead, without moving anything. A boundary equal to end
  // means the story's edge, and -1 means the unit is not supported.
  auto step = [&](bool forward) -> LONG {
    switch (unit) {
      case tomCharacter: return forward ? std::min(end + 1, s.Length()) : std::max<LONG>(end - 1, 0);
      case tomWord: return forward ? s.NextWordBoundary(end) : s.PrevWordBoundary(end);
      case tomParagraph: return forward ? s.NextParagraphBoundary(end) : s.PrevParagraphBoundary(end);
      case tomCharFormat: return forward ? s.NextCharFormatBoundary(end) : s.PrevCharFormatBoundary(end);
      case tomParaFormat: return forward ? s.NextParaFormatBoundary(end) : s.PrevParaFormatBoundary(end);
      default: return -1;
    }
  };
  // Tries one step just to reject an unknown unit before the range is touched.
  if (step(true) < 0) {
    if (delta) *delta = 0;
    return E_INVALIDARG;
  }
  // Negating INT32_MIN would overflow, so it is taken as INT32_MAX steps, which the story's edge
  // cuts short anyway.
  LONG want = count >= 0 ? count : (count == INT32_MIN ? INT32_MAX : -count);
  for (LONG i = 0; i < want; ++i) {
    LONG next = step(count > 0);
    if (next == end) break;
    end = next;
    ++moved;
  }
  r.cpMax = end;
  if (r.cpMin > end) r.cpMin = end;
  Set(r);
  // Reports the steps really made, with the sign of the request. In a story of length 5, moving an
  // end at 3 by four characters stops at 5 with a delta of 2 and S_FALSE. A count of 0 succeeds
  // without moving.
  if (delta) *delta = count < 0 ? -moved : moved;
  return moved == want ? S_OK : S_FALSE;
}

namespace {

// Null means the caller passed no usable data object, and both paste methods then turn to the
// clipboard.
IDataObject* DataOf(VARIANT* var) {
  if (!var || var->vt() != VT_UNKNOWN || !var->unknown()) return nullptr;
  IDataObject* data = nullptr;
  if (FAILED(com::QueryInterface(var->unknown(), &data))) return nullptr;
  return data;  // one reference, released by the caller
}

}  // namespace

HRESULT RangeBase::CanPaste(VARIANT* var, LONG format, LONG* value) {
  if (!owner_) return CO_E_RELEASED;
  LONG can = 0;
  if (IDataObject* data = DataOf(var)) {
    if (format != 0)
      can = data->QueryGetData(static_cast<UINT>(format)) == S_OK;
    else
      for (UINT f : TextServicesImpl::DefaultPasteOrder())
        if (data->QueryGetData(f) == S_OK) can = 1;
    data->Release();
  } else {
    can = owner_->CanPaste(static_cast<UINT>(format)) != 0;
  }
  if (value) *value = can ? tomTrue : tomFalse;
  return can ? S_OK : S_FALSE;
}

HRESULT RangeBase::Paste(VARIANT* var, LONG format) {
  if (!owner_) return CO_E_RELEASED;
  IDataObject* data = DataOf(var);
  // Records where the object came from: one out of the variant carries a reference to release, one
  // from the clipboard is borrowed.
  bool own = data != nullptr;
  if (!data) data = owner_->Clipboard();
  if (!data) return E_FAIL;
  HRESULT hr = E_FAIL;
  if (format != 0) {
    hr = owner_->PasteInto(*this, data, static_cast<UINT>(format));
  } else {
    // A format may be offered and still fail, for instance when its content is refused as RTF. The
    // next one is then tried, down to plain text.
    for (UINT f : TextServicesImpl::DefaultPasteOrder()) {
      if (data->QueryGetData(f) != S_OK) continue;
      hr = owner_->PasteInto(*this, data, f);
      if (hr == S_OK) break;
    }
  }
  if (own) data->Release();
  return hr;
}

// Formats.

LRESULT TextServicesImpl::SetCharFormat(WPARAM scf, const CHARFORMATW& cf) {
  // The size tells the short record from the long one, so another size is turned away before its
  // fields are read.
  if (cf.cbSize != sizeof(CHARFORMATW) && cf.cbSize != sizeof(CHARFORMAT2W)) return 0;
  auto change = [&](const CharProps& old) {
    CharProps p = old;
    ApplyCharFormatRecord(p, cf);
    return p;
  };
  if (scf == SCF_DEFAULT) {
    CharProps old = defaultChar_;
    defaultChar_ = change(defaultChar_);
    if (host_) {
      CHARFORMAT2W full;
      full.dwMask = CFM_ALL2;
      FillCharFormatRecord(defaultChar_, full);
      // The host may refuse the new default, in which case the old one comes back and the call
      // returns 0.
      if (FAILED(host_->OnTxCharFormatChange(&full))) {
        defaultChar_ = old;
        return 0;
      }
    }
    // A length of 1 is the final mark alone, an empty story, which takes the new default. Text
    // that is already there keeps its formats.
    if (story_.Length() == 1) {
      story_.ApplyCharFormat(0, 1, [&](const CharProps&) { return defaultChar_; });
    }
    return 1;
  }
  LONG s = sel_.cpMin, e = sel_.cpMax;
  if (scf & SCF_ALL) s = 0, e = story_.Length();
  story_.Clamp(s, e);
  if (s == e) {
    // An insertion point: the format the next inserted text takes.
    std::uint32_t base = pendingFormat_ ? *pendingFormat_ : story_.InsertionFormatAt(s);
    // Nothing in the story changes, so there is no undo record. A further call starts from the
    // pending format, so changes made at one caret add up.
    pendingFormat_ = story_.formats().chars.Intern(change(story_.CharFormat(base)));
    return 1;
  }
  Change c(*this, true);
  story_.ApplyCharFormat(s, e, change);
  return 1;
}

// Returns the format of the first run and sets same to the fields that the whole range shares. If
// two runs agree in size but not in bold, the bold bit is cleared and the size bit stays.
std::uint32_t TextServicesImpl::ReadCharRange(LONG s, LONG e, CHARFORMATW& cf, DWORD& same) {
  bool wide = IsWide(cf);
  same = wide ? CFM_ALL2 : CFM_ALL;
  // The final mark counts only when nothing else is in the range.
  if (e > s && e == story_.Length() && e - 1 > s) --e;
  // The pending format counts when the place asked about is the caret itself; elsewhere the format
  // an insertion would take is given.
  if (s == e) return pendingFormat_ && s == sel_.cpMin ? *pendingFormat_ : story_.InsertionFormatAt(s);
  std::size_t first = story_.RunIndexAt(s);
  std::uint32_t f0 = story_.Runs()[first].format;
  const CharProps& p0 = story_.CharFormat(f0);
  for (std::size_t i = first + 1; i < story_.Runs().size() && story_.Runs()[i].start < e; ++i)
    same &= SameCharFields(p0, story_.CharFormat(story_.Runs()[i].format), wide);
  return f0;
}

void TextServicesImpl::GetCharFormat(WPARAM scf, CHARFORMATW& cf) {
  bool wide = IsWide(cf);
  if (scf == SCF_DEFAULT) {
    FillCharFormatRecord(defaultChar_, cf);
    cf.dwMask &= wide ? CFM_ALL2 : CFM_ALL;
    return;
  }
  LONG s = sel_.cpMin, e = sel_.cpMax;
  if (scf & SCF_ALL) s = 0, e = story_.Length();
  story_.Clamp(s, e);
  DWORD same = 0;
  std::uint32_t f = ReadCharRange(s, e, cf, same);
  FillCharFormatRecord(story_.CharFormat(f), cf);
  // A cleared bit tells the caller that the field differs within the range, although the record
  // still holds the first run's value.
  cf.dwMask &= same;
}

LRESULT TextServicesImpl::SetParaFormat(const PARAFORMAT& pf) {
  if (pf.cbSize != sizeof(PARAFORMAT) && pf.cbSize != sizeof(PARAFORMAT2)) return 0;
  Change c(*this, true);
  story_.ApplyParaFormat(sel_.cpMin, sel_.cpMax, [&](const ParaProps& old) {
    ParaProps p = old;
    ApplyParaFormatRecord(p, pf);
    return p;
  });
  return 1;
}

void TextServicesImpl::GetParaFormat(PARAFORMAT& pf) {
  bool wide = IsWide(pf);
  // Both indexes are inclusive, and the first paragraph gives the values the others are compared
  // with.
  auto [first, last] = story_.ParasTouched(sel_.cpMin, sel_.cpMax);
  const ParaProps& p0 = story_.ParaFormat(story_.Paragraphs()[first].format);
  DWORD same = wide ? PFM_ALL2 : PFM_ALL;
  for (std::size_t i = first + 1; i <= last; ++i)
    same &= SameParaFields(p0, story_.ParaFormat(story_.Paragraphs()[i].format), wide);
  FillParaFormatRecord(p0, pf);
  pf.dwMask &= same;
}

// Streams.

void TextServicesImpl::ReadStreamBytes(EDITSTREAM& es, std::string& bytes) {
  // Reading ends at a callback error, at an empty read or at the size limit. After an error the
  // bytes read so far are kept and used, and the code is left in dwError.
  std::vector<BYTE> buffer(kStreamChunk);
  es.dwError = 0;
  while (bytes.size() < kMaxStreamIn) {
    LONG got = 0;
    DWORD rc = es.pfnCallback(es.dwCookie, buffer.data(), kStreamChunk, &got);
    if (rc != 0) {
      es.dwError = rc;
      break;
    }
    if (got <= 0) break;
    // A count above the buffer's size would make the append below read past its end.
    got = std::min(got, kStreamChunk);
    bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
  }
}

LRESULT TextServicesImpl::StreamIn(WPARAM format, EDITSTREAM& es) {
  if (!es.pfnCallback) return 0;
  WPARAM kind = format & 0xFF;
  if (kind != SF_RTF && kind != SF_TEXT && kind != (SF_TEXT | SF_UNICODE)) return 0;
  std::string bytes;
  ReadStreamBytes(es, bytes);
  // Sharing the format table lets the format numbers in the piece stay valid once it is moved into
  // the story.
  TextStory piece(story_.SharedFormats());
  streamMessage_.clear();
  if (kind == SF_RTF) {
    RtfReadStatus status = ReadRtf(bytes, piece);
    // Damaged RTF is not rejected: what could be read still goes in, and the message is kept for
    // StreamInMessage.
    if (status.damaged) streamMessage_ = status.message;
  } else {
    std::u16string text;
    if (kind & SF_UNICODE) {
      // Pairs of bytes, low byte first. A last odd byte is ignored, so five bytes give two
      // characters.
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
      text = base::Utf8ToUtf16(bytes);
    }
    auto& f = story_.formats();
    piece.SetText(text, f.chars.Intern(defaultChar_), f.paras.Intern(defaultPara_));
  }
  if (format & SFF_SELECTION) {
    // Goes through InsertPiece and so can be undone, while the other branch replaces the whole
    // content and clears the history.
    SelectionFace& sel = selection_;
    InsertPiece(sel, piece);
  } else {
    // A whole content longer than the host allows is cut at its limit.
    if (DWORD max = MaxLength(); max > 0 && piece.Length() - 1 > static_cast<LONG>(std::min<DWORD>(max, 0x7FFFFFFF)))
      piece = piece.Slice(0, static_cast<LONG>(max));
    story_ = std::move(piece);
    Loaded();
  }
  // Counts the bytes the callback delivered, not the characters that went into the story.
  return static_cast<LRESULT>(bytes.size());
}

LRESULT TextServicesImpl::StreamOut(WPARAM format, EDITSTREAM& es) {
  if (!es.pfnCallback) return 0;
  WPARAM kind = format & 0xFF;
  LONG s = 0, e = story_.Length();
  if (format & SFF_SELECTION) s = sel_.cpMin, e = sel_.cpMax;
  std::string bytes;
  if (kind == SF_RTF) {
    bytes = WriteRtf(story_, s, e);
  } else if (kind == SF_TEXT) {
    // Both plain text forms leave out the final mark, even when the range includes it.
    bytes = base::Utf16ToUtf8(std::u16string_view(story_.Text()).substr(s, std::min(e, story_.Length() - 1) - s));
  } else if (kind == (SF_TEXT | SF_UNICODE)) {
    for (LONG i = s; i < std::min(e, story_.Length() - 1); ++i) {
      bytes.push_back(static_cast<char>(story_.Text()[i] & 0xFF));
      bytes.push_back(static_cast<char>(story_.Text()[i] >> 8));
    }
  } else {
    return 0;
  }
  es.dwError = 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The callback may take less than it was offered; the next round goes on from the first byte
    // not taken. Taking nothing ends the loop, which would otherwise not finish.
    LONG chunk = static_cast<LONG>(std::min<std::size_t>(bytes.size() - done, kStreamChunk));
    LONG wrote = 0;
    DWORD rc = es.pfnCallback(es.dwCookie, reinterpret_cast<BYTE*>(bytes.data() + done), chunk, &wrote);
    if (rc != 0) {
      es.dwError = rc;
      break;
    }
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(std::min(wrote, chunk));
  }
  return static_cast<LRESULT>(done);
}

// Paste.

HRESULT TextServicesImpl::InsertPiece(RangeBase& range, const TextStory& piece) {
  CHARRANGE r = range.Get();
  story_.Clamp(r.cpMin, r.cpMax);
  if (DWORD max = MaxLength(); max > 0) {
    // Neither the story's final mark nor the piece's counts. With eight characters, 2 to 5
    // replaced and a piece of six, the result is 8 - 3 + 6 = 11, over a limit of 10. The check
    // stands before the Change, so a refusal leaves no undo record and sends no notification.
    LONG after = story_.Length() - 1 - (std::min(r.cpMax, story_.Length() - 1) - r.cpMin) + piece.Length() - 1;
    if (after > static_cast<LONG>(max)) return E_OUTOFMEMORY;  // refused whole: nothing is cut
  }
  Change c(*this, true);
  LONG removed = std::min(r.cpMax, story_.Length() - 1) - r.cpMin;
  LONG n = story_.ReplaceWithStory(r.cpMin, r.cpMax, piece);
  MoveRanges(r.cpMin, r.cpMin + removed, n);
  // MoveRanges has treated this range like the others, so it is now set explicitly to the end of
  // the inserted text. For the selection this writes sel_.
  range.Set({r.cpMin + n, r.cpMin + n});
  return S_OK;
}

// Cutting the text to the room left is what gets a long one past InsertPiece, which would refuse
// it whole. The piece takes the pending or surrounding character format and the format of the
// paragraph it lands in.
HRESULT TextServicesImpl::InsertPlain(RangeBase& range, std::u16string text) {
  auto& f = story_.formats();
  CHARRANGE r = range.Get();
  story_.Clamp(r.cpMin, r.cpMax);
  if (DWORD max = MaxLength(); max > 0) {  // plain text is cut at the maximum length
    const LONG room = static_cast<LONG>(max) - (story_.Length() - 1 - (std::min(r.cpMax, story_.Length() - 1) - r.cpMin));
    if (room < static_cast<LONG>(text.size())) text.resize(static_cast<std::size_t>(std::max<LONG>(room, 0)));
  }
  TextStory piece(story_.SharedFormats());
  piece.SetText(text, pendingFormat_ ? *pendingFormat_ : story_.InsertionFormatAt(r.cpMin),
                story_.Paragraphs()[story_.ParaIndexAt(r.cpMin)].format);
  (void)f;
  return InsertPiece(range, piece);
}

// The content is read and converted before the range is touched, so a failure leaves the story as
// it was and lets RangeBase::Paste try another format.
HRESULT TextServicesImpl::PasteInto(RangeBase& range, IDataObject* data, UINT format) {
  if (!Supported(format) || data->QueryGetData(format) != S_OK) return E_FAIL;
  std::vector<std::byte> raw;
  if (FAILED(data->GetData(format, raw))) return E_FAIL;
  const char* bytes = reinterpret_cast<const char*>(raw.data());
  if (format == CF_UNICODETEXT) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
      // Clipboard memory may be longer than its text, so the first null ends it. An odd last byte
      // is ignored.
      if (c == 0) break;
      text.push_back(c);
    }
    return InsertPlain(range, std::move(text));
  }
  std::string_view view(bytes, raw.size());
  view = view.substr(0, view.find('\0'));
  if (format == CF_TEXT) return InsertPlain(range, base::Utf8ToUtf16(view));
  std::u16string name = GetClipboardFormatName(format);
  TextStory piece(story_.SharedFormats());
  if (name == u"HTML Format") {
    if (!ImportHtml(view, piece)) return E_FAIL;
  } else {
    // Content that only claims to be RTF fails here, instead of being inserted as nothing or as
    // raw markup.
    if (!LooksLikeRtf(view)) return E_FAIL;
    ReadRtf(view, piece, name == u"RTF in UTF8");
  }
  return InsertPiece(range, piece);
}

// Interactive editing.

LONG TextServicesImpl::VerticalMove(LONG from, double dy, int lines) {
  if (!LayOut() || layout_.Lines().empty()) return from;
  const auto& all = layout_.Lines();
  const std::size_t li = layout_.LineOf(from);
  // The x of the first vertical step is kept across later ones, so a caret that passes a short
  // line returns to its old column on the next long one.
  const double x = goalX_ ? *goalX_ : layout_.XOfPosition(from);
  double y;
  if (lines != 0) {
    const long target = static_cast<long>(li) + lines;
    if (target < 0) return 0;
    if (target >= static_cast<long>(all.size())) return story_.Length() - 1;
    const auto& line = all[static_cast<std::size_t>(target)];
    // Aims at the middle of the line, so the hit test does not fall on the border with a
    // neighbour.
    y = line.top + line.height / 2;
  } else {
    y = all[li].top + all[li].height / 2 + dy;
    if (y < all.front().top) return 0;
    if (y >= all.back().top + all.back().height) return story_.Length() - 1;
  }
  const LONG p = std::min(layout_.HitTest(x, y), story_.Length() - 1);
  goalX_ = x;
  return p;
}

// Spares the final mark and returns before the Change when nothing is left to delete, so an empty
// deletion adds no undo record.
void TextServicesImpl::DeleteRange(LONG s, LONG e) {
  story_.Clamp(s, e);
  e = std::min(e, story_.Length() - 1);
  if (e <= s) return;
  Change change(*this, true);
  story_.Replace(s, e, u"", story_.InsertionFormatAt(s));
  MoveRanges(s, e, 0);
  Select(s, s);
}

LRESULT TextServicesImpl::OnKeyDown(int vk, LONG repeat) {
  const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  repeat = std::clamp<LONG>(repeat, 1, 0xFFFF);
  const LONG end = story_.Length() - 1;
  // Select clears the goal, so a vertical move has to save it first and put it back. With Shift
  // the anchor stays and just the active end goes to p.
  auto moveTo = [&](LONG p, bool keepGoal) {
    std::optional<double> goal = goalX_;
    if (shift)
      Select(Anchor(), p);
    else
      Select(p, p);
    if (keepGoal) goalX_ = goal;
  };
  for (LONG i = 0; i < repeat; ++i) {
    const LONG a = Active();
    const bool empty = sel_.cpMin == sel_.cpMax;
    switch (vk) {
      case VK_LEFT:
        // A plain arrow with text selected does not step but collapses to that side: with {3, 8},
        // Left goes to 3 and Right to 8.
        if (!shift && !empty && !ctrl)
          moveTo(sel_.cpMin, false);
        else
          moveTo(ctrl ? story_.PrevWordBoundary(a) : StepLeft(a), false);
        break;
      case VK_RIGHT:
        if (!shift && !empty && !ctrl)
          moveTo(sel_.cpMax, false);
        else
          moveTo(ctrl ? std::min(story_.NextWordBoundary(a), end) : StepRight(a), false);
        break;
      case VK_UP:
      case VK_DOWN: {
        if (ctrl) {  // to the start of this or the next paragraph
          // Ctrl+Up goes to the start of this paragraph, or of the previous one when already
          // there; otherwise a second press would not move.
          const std::size_t pi = story_.ParaIndexAt(a);
          LONG p = vk == VK_UP ? story_.ParaStart(a == story_.ParaStart(pi) && pi > 0 ? pi - 1 : pi)
                               : std::min(story_.Paragraphs()[pi].end, end);
          moveTo(p, false);
        } else {
          const LONG p = VerticalMove(a, 0, vk == VK_UP ? -1 : 1);
          moveTo(p, true);
        }
        break;
      }
      case VK_PRIOR:
      case VK_NEXT: {
        // The view's height in twips, the unit of the layout. Without a known view Page Up and
        // Page Down go to the ends of the text.
        const double page = view_.known && view_.sy > 0 ? view_.dev.Height() / view_.sy : 0;
        if (ctrl || page <= 0) {
          moveTo(vk == VK_PRIOR ? 0 : end, false);
        } else {
          moveTo(VerticalMove(a, vk == VK_PRIOR ? -page : page, 0), true);
        }
        break;
      }
      case VK_HOME:
      case VK_END:
        if (ctrl) {
          moveTo(vk == VK_HOME ? 0 : end, false);
        } else if (LayOut() && !layout_.Lines().empty()) {
          const auto& line = layout_.Lines()[layout_.LineOf(a)];
          moveTo(vk == VK_HOME ? line.start : LineEndForCaret(line), false);
        }
        break;
      case VK_DELETE:
        if (!empty)
          DeleteRange(sel_.cpMin, sel_.cpMax);
        else
          DeleteRange(a, ctrl ? story_.NextWordBoundary(a) : StepRight(a));
        break;
      default:
        if (!ctrl || shift) return 0;
        switch (vk) {  // the control's own shortcuts
          case 'A': Select(0, end); break;
          case 'C': CopySelection(); break;
          case 'X': CutSelection(); break;
          case 'V': {
            // An empty variant holds no data object, which makes Paste use the clipboard.
            VARIANT none;
            selection_.Paste(&none, 0);
            break;
          }
          case 'Z': Undo(); break;
          case 'Y': Redo(); break;
          default: return 0;
        }
        // Leaves the repeat loop, so a shortcut acts once even when the key message carries a
        // higher count.
        return 1;
    }
  }
  return 1;
}

LRESULT TextServicesImpl::OnChar(char16_t c, LONG repeat) {
  repeat = std::clamp<LONG>(repeat, 1, 0xFFFF);
  if (composition_) return 0;  // the input method owns the keys until it commits
  switch (c) {
    case u'\b':
    case 0x7F: {  // Backspace; Ctrl+Backspace arrives as DEL
      const bool word = c == 0x7F || Down(VK_CONTROL);
      for (LONG i = 0; i < repeat; ++i) {
        // A selection uses up one repetition; those that follow delete before the caret.
        if (sel_.cpMin != sel_.cpMax) {
          DeleteRange(sel_.cpMin, sel_.cpMax);
          continue;
        }
        const LONG a = sel_.cpMin;
        if (a == 0) break;
        DeleteRange(word ? story_.PrevWordBoundary(a) : StepLeft(a), a);
      }
      return 1;
    }
    case u'\r':
    case u'\n':
      c = Down(VK_SHIFT) ? u'\x0B' : u'\r';
      break;
    case u'\t': break;
    default:
      if (c < 0x20) return 0;  // other control characters (Ctrl+letter) type nothing
  }
  if (!(propertyBits_ & TXTBIT_MULTILINE) && (c == u'\r' || c == u'\x0B')) return 0;
  // Repeated characters go in as one string and so make a single undo step.
  ReplaceSel(std::u16string(static_cast<std::size_t>(repeat), c), true);
  return 1;
}

void TextServicesImpl::OnMouse(UINT msg, WPARAM keys, LPARAM point) {
  // Each coordinate is a signed 16-bit half, so 0xFFFF is -1. During a captured drag the pointer
  // can lie left of or above the window.
  const base::Point pt{static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>((point >> 16) & 0xFFFF)};
  auto hit = [&] { return std::min(CharFromPos(pt), story_.Length() - 1); };
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const LONG p = hit();
      if (keys & MK_SHIFT)
        Select(Anchor(), p);
      else
        Select(p, p);
      dragging_ = true;
      // Read after the selection was set, so a Shift click extends from the old anchor and a plain
      // one from the click.
      dragAnchor_ = Anchor();
      if (host_) host_->TxSetCapture(1);
      break;
    }
    case WM_MOUSEMOVE:
      if (dragging_ && (keys & MK_LBUTTON || keys == 0)) Select(dragAnchor_, hit());
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        if (host_) host_->TxSetCapture(0);
      }
      break;
    case WM_LBUTTONDBLCLK: {
      LONG p = hit();
      const auto& t = story_.Text();
      LONG s = p;
      if (p < story_.Length() - 1) {
        const WordClass cls = ClassifyForWords(t[p]);
        if (cls == WordClass::Break) {
          Select(p, p + 1);
          break;
        }
        while (s > 0 && ClassifyForWords(t[s - 1]) == cls) --s;
      } else if (p > 0) {
        s = story_.PrevWordBoundary(p);
      }
      Select(s, std::min(story_.NextWordBoundary(s), story_.Length() - 1));
      dragging_ = false;
      break;
    }
    default: break;
  }
}

void TextServicesImpl::WriteClipboard(const ClipboardItems& items) {
  if (clipWriter_)
    clipWriter_(items);
  else
    PutOnSystemClipboard(items);
}

// Returns false when the selection holds no text besides the final mark, and CutSelection then
// deletes nothing.
bool TextServicesImpl::CopySelection() {
  LONG s = sel_.cpMin, e = sel_.cpMax;
  story_.Clamp(s, e);
  e = std::min(e, story_.Length() - 1);
  if (e <= s) return false;
  ClipboardItems items;
  const std::string rtf = WriteRtf(story_, s, e);
  const auto* rb = reinterpret_cast<const std::byte*>(rtf.data());
  items.push_back({RegisterClipboardFormat(u"Rich Text Format"), std::vector<std::byte>(rb, rb + rtf.size())});
  std::vector<std::byte> unicode;
  for (LONG i = s; i < e; ++i) {
    char16_t c = story_.Text()[i];
    if (c == u'\x0B') c = u'\n';
    // Turns "a", a paragraph mark and "b" into a, CR, LF, b, as two bytes per character, low byte
    // first. A line break inside a paragraph becomes a single LF.
    if (c == u'\r') {  // paragraphs as CR LF, the clipboard's form
      unicode.push_back(std::byte{'\r'});
      unicode.push_back(std::byte{0});
      c = u'\n';
    }
    unicode.push_back(static_cast<std::byte>(c & 0xFF));
    unicode.push_back(static_cast<std::byte>(c >> 8));
  }
  items.push_back({CF_UNICODETEXT, std::move(unicode)});
  WriteClipboard(items);
  return true;
}

void TextServicesImpl::CutSelection() {
  if (CopySelection()) DeleteRange(sel_.cpMin, sel_.cpMax);
}

// The pre-edit is written straight into the story without a Change, so its steps are neither
// recorded for undo nor reported as EN_CHANGE. The first text opens the composition with a
// snapshot, further calls replace what stands there, and an empty one restores the snapshot.
void TextServicesImpl::ImeSetPreedit(std::u16string_view preedit, LONG cursor) {
  if (!composition_) {
    if (preedit.empty()) return;
    Composition c{Snapshot{story_, sel_}, sel_.cpMin, 0};
    // The selection gives way to the pre-edit (put back if the composition is abandoned).
    LONG s = sel_.cpMin, e = std::min(sel_.cpMax, story_.Length() - 1);
    if (e > s) story_.Replace(s, e, u"", story_.InsertionFormatAt(s));
    composition_ = std::move(c);
  }
  Composition& c = *composition_;
  if (preedit.empty()) {  // abandoned: the content as it was
    story_ = c.before.story;
    sel_ = c.before.sel;
    composition_.reset();
    UpdateCaret();
    if (host_) host_->TxInvalidateRect(nullptr, 0);
    return;
  }
  // The input method's text is kept within the room the host leaves.
  std::u16string text(preedit);
  if (DWORD max = MaxLength(); max > 0) {
    // The present pre-edit is about to be replaced, so its length does not use up room.
    const LONG room = static_cast<LONG>(max) - (story_.Length() - 1 - c.length);
    if (room < static_cast<LONG>(text.size())) text.resize(static_cast<std::size_t>(std::max<LONG>(room, 0)));
  }
  const std::uint32_t fmt = story_.InsertionFormatAt(c.start);
  story_.Replace(c.start, c.start + c.length, u"", fmt);
  // The length comes from the story's own count of what went in, because the next call deletes
  // exactly that many characters.
  c.length = story_.Replace(c.start, c.start, text, fmt);
  const LONG caret = c.start + std::clamp<LONG>(cursor, 0, c.length);
  sel_ = {caret, caret};
  selAnchor_ = selActive_ = caret;
  UpdateCaret();
  if (host_) host_->TxInvalidateRect(nullptr, 0);
}

void TextServicesImpl::ImeCommit(std::u16string_view text) {
  if (composition_) {
    // Going back to the state before the pre-edit makes the result one ordinary replacement:
    // ReplaceSel works on the original selection, and one undo step leads back to the original
    // text. An empty result just cancels the composition.
    story_ = composition_->before.story;
    sel_ = composition_->before.sel;
    composition_.reset();
  }
  if (!text.empty()) ReplaceSel(text, true);
  UpdateCaret();
}

// Shows the caret when the control is active and focused and nothing is selected; otherwise it
// hides it. It is created anew each time because its height follows the line it stands in.
void TextServicesImpl::UpdateCaret() {
  if (!host_) return;
  if (!focused_ || !active_) {
    if (caretShown_) host_->TxShowCaret(0);
    caretShown_ = false;
    return;
  }
  if (sel_.cpMin != sel_.cpMax) {
    if (caretShown_) host_->TxShowCaret(0);
    caretShown_ = false;
    return;
  }
  base::Rect r;
  if (FAILED(TxGetCaretRect(sel_.cpMin, &r))) return;
  host_->TxCreateCaret(nullptr, 1, std::max(r.Height(), 1));
  caretCreated_ = true;
  host_->TxSetCaretPos(r.left, r.top);
  host_->TxShowCaret(1);
  caretShown_ = true;
}

void TextServicesImpl::OnFocus(bool in) {
  focused_ = in;
  if (!host_) return;
  if (in) {
    host_->TxSetTimer(kCaretTimer, kCaretBlinkMs);
  } else {
    host_->TxKillTimer(kCaretTimer);
  }
  UpdateCaret();
}

void TextServicesImpl::OnCaretTimer() {
  // The caret is blinked only after UpdateCaret has created and placed it, and not while text is
  // selected.
  if (!host_ || !focused_ || !caretCreated_ || sel_.cpMin != sel_.cpMax) return;
  caretShown_ = !caretShown_;
  host_->TxShowCaret(caretShown_ ? 1 : 0);
}

void TextServicesImpl::NotifySelChange(CHARRANGE before) {
  // Compares positions, so a message that leaves the selection where it was sends nothing. The
  // redraw request does not depend on the event mask, unlike the notification.
  if (sel_ == before) return;
  UpdateCaret();
  if (host_) host_->TxInvalidateRect(nullptr, 0);
  if (!host_ || !(eventMask_ & ENM_SELCHANGE)) return;
  SELCHANGE sc;
  sc.nmhdr.code = EN_SELCHANGE;
  sc.chrg = sel_;
  const LONG n = sel_.cpMax - sel_.cpMin;
  sc.seltyp = n == 0 ? SEL_EMPTY : static_cast<WORD>(SEL_TEXT | (n > 1 ? SEL_MULTICHAR : 0));
  host_->TxNotify(EN_SELCHANGE, &sc);
}

// Messages.

HRESULT TextServicesImpl::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) {
  const CHARRANGE before = sel_;
  // Its destructor runs on every way out of this function, so no case has to report the selection
  // itself. Calls made directly on the interface do not pass through here.
  struct SelWatch {
    TextServicesImpl& s;
    CHARRANGE before;
    ~SelWatch() { s.NotifySelChange(before); }
  } watch{*this, before};
  LRESULT result = 0;
  // The argument serves just to name the pointer type; its value, a null pointer, is not used.
  auto ptr = [&](auto* type) { return reinterpret_cast<decltype(type)>(lparam); };
  switch (msg) {
    case EM_EXSETSEL:
      if (auto* r = ptr(static_cast<CHARRANGE*>(nullptr))) ExSetSel(*r);
      result = sel_.cpMax;
      break;
    case EM_EXGETSEL:
      if (auto* r = ptr(static_cast<CHARRANGE*>(nullptr))) *r = sel_;
      break;
    case EM_SETSEL:
      ExSetSel({static_cast<LONG>(static_cast<std::intptr_t>(wparam)), static_cast<LONG>(lparam)});
      break;
    case EM_GETSEL:
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(sel_.cpMin);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(sel_.cpMax);
      // The packed result has 16 bits for each end, so 70000 comes out as 4464. The two pointers
      // receive the full values.
      result = static_cast<LRESULT>((sel_.cpMin & 0xFFFF) | ((sel_.cpMax & 0xFFFF) << 16));
      break;
    case EM_GETCHARFORMAT:
      if (auto* cf = ptr(static_cast<CHARFORMATW*>(nullptr))) {
        if (cf->cbSize != sizeof(CHARFORMATW) && cf->cbSize != sizeof(CHARFORMAT2W)) break;
        GetCharFormat(wparam, *cf);
        result = static_cast<LRESULT>(cf->dwMask);
      }
      break;
    case EM_SETCHARFORMAT:
      if (auto* cf = ptr(static_cast<const CHARFORMATW*>(nullptr))) result = SetCharFormat(wparam, *cf);
      break;
    case EM_GETPARAFORMAT:
      if (auto* pf = ptr(static_cast<PARAFORMAT*>(nullptr))) {
        if (pf->cbSize != sizeof(PARAFORMAT) && pf->cbSize != sizeof(PARAFORMAT2)) break;
        GetParaFormat(*pf);
        result = static_cast<LRESULT>(pf->dwMask);
      }
      break;
    case EM_SETPARAFORMAT:
      if (auto* pf = ptr(static_cast<const PARAFORMAT*>(nullptr))) result = SetParaFormat(*pf);
      break;
    case EM_STREAMIN:
      if (auto* es = ptr(static_cast<EDITSTREAM*>(nullptr))) result = StreamIn(wparam, *es);
      break;
    case EM_STREAMOUT:
      if (auto* es = ptr(static_cast<EDITSTREAM*>(nullptr))) result = StreamOut(wparam, *es);
      break;
    case EM_SETUNDOLIMIT: result = SetUndoLimit(static_cast<LONG>(static_cast<std::intptr_t>(wparam))); break;
    case EM_SETTYPOGRAPHYOPTIONS:
      // The second parameter is the mask: options outside it keep their setting.
      typography_ = (typography_ & ~static_cast<DWORD>(lparam)) | (static_cast<DWORD>(wparam) & static_cast<DWORD>(lparam));
      result = 1;
      break;
    case EM_GETTYPOGRAPHYOPTIONS: result = typography_; break;
    case EM_FINDTEXT:
    case EM_FINDTEXTW:
      result = -1;
      if (auto* f = ptr(static_cast<const FINDTEXTW*>(nullptr))) result = FindText(wparam, *f);
      break;
    case EM_HIDESELECTION: HideSelection(wparam != 0); break;
    case EM_GETEVENTMASK: result = eventMask_; break;
    case EM_SETEVENTMASK: result = SetEventMask(static_cast<DWORD>(lparam)); break;
    case EM_REQUESTRESIZE: CheckHeight(true); break;
    case EM_CHARFROMPOS:
      result = lparam ? CharFromPos(*reinterpret_cast<const base::Point*>(lparam)) : -1;
      break;
    case EM_POSFROMCHAR:
      if (wparam) *reinterpret_cast<base::Point*>(wparam) = PosFromChar(static_cast<LONG>(lparam));
      break;
    case EM_REPLACESEL:
      ReplaceSel(lparam ? std::u16string_view(reinterpret_cast<const char16_t*>(lparam)) : std::u16string_view(),
                 wparam != 0);
      break;
    case EM_FINDWORDBREAK: result = FindWordBreak(wparam, static_cast<LONG>(lparam)); break;
    case EM_GETTEXTRANGE:
      if (auto* tr = ptr(static_cast<TEXTRANGEW*>(nullptr))) result = GetTextRange(*tr);
      break;
    case EM_CANPASTE: result = CanPaste(static_cast<UINT>(wparam)); break;
    case EM_UNDO: result = Undo(); break;
    case EM_REDO: result = Redo(); break;
    case EM_CANUNDO: result = CanUndo(); break;
    case EM_CANREDO: result = CanRedo(); break;
    case WM_SETTEXT:
      TxSetText(reinterpret_cast<const char16_t*>(lparam));
      result = 1;
      break;
    case WM_GETTEXTLENGTH: result = story_.Length() - 1; break;
    case WM_GETTEXT:
      if (auto* buf = reinterpret_cast<char16_t*>(lparam); buf && wparam > 0) {
        // The buffer size in wparam includes the terminating null, so a buffer of 5 receives four
        // characters of a longer text.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(story_.Length() - 1), wparam - 1);
        std::copy_n(story_.Text().begin(), n, buf);
        buf[n] = 0;
        result = static_cast<LRESULT>(n);
      }
      break;
    case WM_PASTE: {
      VARIANT none;
      selection_.Paste(&none, 0);
      break;
    }
    case WM_COPY: CopySelection(); break;
    case WM_CUT: CutSelection(); break;
    case WM_KEYDOWN:
      result = OnKeyDown(static_cast<int>(wparam), static_cast<LONG>(lparam & 0xFFFF));
      // S_FALSE tells the host that the key was not used here, so it may handle it itself.
      if (!result) {
        if (plresult) *plresult = 0;
        return S_FALSE;
      }
      break;
    case WM_KEYUP: break;
    case WM_CHAR:
      result = OnChar(static_cast<char16_t>(wparam), static_cast<LONG>(lparam & 0xFFFF));
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: OnMouse(msg, wparam, lparam); break;
    case WM_SETFOCUS: OnFocus(true); break;
    case WM_KILLFOCUS: OnFocus(false); break;
    case WM_TIMER:
      if (wparam != kCaretTimer) {
        if (plresult) *plresult = 0;
        return S_FALSE;
      }
      OnCaretTimer();
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION: break;
    case WM_IME_ENDCOMPOSITION:
      // A composition still open at this point was not committed, so its pre-edit is taken out
      // again.
      if (composition_) ImeSetPreedit(u"", 0);
      break;
    default:
      if (plresult) *plresult = 0;
      return S_FALSE;
  }
  if (plresult) *plresult = result;
  return S_OK;
}

HRESULT TextServicesImpl::TxDraw(DWORD aspect, LONG, void*, void*, HDC dc, HDC, const base::Rect* bounds,
                                 const base::Rect*, base::Rect* update, BOOL (*)(DWORD), DWORD, LONG viewId) {
  if (!dc || !bounds) return E_INVALIDARG;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  View v = ViewOfContext(*this, dc, *bounds);
  if (!LayOut(v)) return E_FAIL;
  // Stored after the layout succeeded, so hit tests and caret positions refer to the rectangle
  // last drawn.
  view_ = v;
  TXTBACKSTYLE back = TXTBACK_TRANSPARENT;
  if (host_ && SUCCEEDED(host_->TxGetBackStyle(&back)) && back == TXTBACK_OPAQUE)
    dc->FillSolidRect(*bounds, host_->TxGetSysColor(COLOR_WINDOW));
  layout::DrawParams p;
  p.originX = v.dev.left;
  p.originY = v.dev.top;
  p.scaleX = v.sx;
  p.scaleY = v.sy;
  // The selection and the pre-edit mark belong to the active view, so a drawing for another view
  // shows neither.
  if (viewId == TXTVIEW_ACTIVE && !selectionHidden_) {
    p.selStart = sel_.cpMin;
    p.selEnd = sel_.cpMax;
  }
  if (host_) {
    p.highlight = host_->TxGetSysColor(COLOR_HIGHLIGHT);
    p.highlightText = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (composition_ && viewId == TXTVIEW_ACTIVE) {  // the pre-edit is shown underlined
    p.markStart = composition_->start;
    p.markEnd = composition_->start + composition_->length;
  }
  p.update = update;
  layout_.Draw(*dc, p);
  return S_OK;
}

HRESULT TextServicesImpl::OnTxSetCursor(DWORD, LONG, void*, void*, HDC, HDC, const base::Rect* client, int x,
                                        int y) {
  base::Point pt{x, y};
  if (!client || !client->Normalized().Contains(pt)) return S_FALSE;
  bool overSelection = false;
  // The rectangles are computed in the stored view, so the hit is judged against what was last
  // drawn.
  if (sel_.cpMin < sel_.cpMax && LayOut()) {
    std::vector<base::Rect> rects;
    TxGetSelectionRects(sel_, &rects);
    overSelection = std::any_of(rects.begin(), rects.end(), [&](const base::Rect& r) { return r.Contains(pt); });
  }
  if (host_) host_->TxSetCursor(nullptr, overSelection ? 0 : 1);
  return S_OK;
}

HRESULT TextServicesImpl::TxGetNaturalSize(DWORD, HDC dc, HDC, void*, DWORD, const base::Size* extent, LONG* width,
                                           LONG* height) {
  if (!width || !height) return E_INVALIDARG;
  int dpiX = dc ? dc->GetDeviceCaps(gfx::LOGPIXELSX) : 96;
  int dpiY = dc ? dc->GetDeviceCaps(gfx::LOGPIXELSY) : 96;
  // The two sizes are read as well as written: what comes in sets the rectangle and so the wrap
  // width, and the measured size goes out. The view is not stored, so measuring does not disturb
  // hit tests.
  base::Rect dev{0, 0, std::max<LONG>(*width, 0), std::max<LONG>(*height, 0)};
  View v = ViewFor(dev, dpiX, dpiY, extent ? std::optional<base::Size>(*extent) : std::nullopt);
  if (!LayOut(v)) return E_FAIL;
  *width = static_cast<LONG>(std::ceil(layout_.NaturalWidth() * v.sx - 1e-6));
  *height = static_cast<LONG>(std::ceil(layout_.Height() * v.sy - 1e-6));
  return S_OK;
}

HRESULT TextServicesImpl::TxGetDrawnRect(HDC dc, const base::Rect* bounds, base::Rect* drawn) {
  if (!bounds || !drawn) return E_INVALIDARG;
  View v = ViewOfContext(*this, dc, *bounds);
  if (!LayOut(v)) return E_FAIL;
  if (layout_.Lines().empty()) {
    *drawn = {};
    return S_OK;
  }
  base::Rect r = ToDevice(layout_.ContentBounds(), v);
  *drawn = dc ? dc->DPtoLP(r) : r;
  return S_OK;
}

}  // namespace
}  // namespace textsvc

HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk) {
  if (!ppUnk) return E_INVALIDARG;
  *ppUnk = nullptr;
  // The result is cleared before this test, so a caller that asks for aggregation gets a null
  // pointer along with the error.
  if (punkOuter) return CLASS_E_NOAGGREGATION;
  auto* services = com::MakeObject<textsvc::TextServicesImpl>(pITextHost);
  *ppUnk = services->Identity();
  return S_OK;
}
