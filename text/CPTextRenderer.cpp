#include "text/CPTextRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "document/CPDoc.h"
#include "objects/CPContentKinds.h"
#include "objects/CPRectF.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/Placement.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Layer.h"
#include "platform/gfx/Picture.h"
#include "platform/textsvc/TextServices.h"
#include "text/CPRich_Ctrl_Helper.h"
#include "text/CPText.h"

namespace {

// HIMETRIC per point: centimetres per point in single precision, times 1000.
const float kCentimetresPerPoint = 2.54f * (1.0f / 72.0f);
double HimetricPerPoint() { return static_cast<double>(kCentimetresPerPoint) * 1000.0; }

// The layout area is this many points tall, so that nothing is cut at the bottom.
constexpr int kLayoutHeight = 10000;
// Slide-space layout is measured in twentieths of a point, finer than any device the text lands on.
constexpr int kFine = 20;

constexpr DWORD kPropertyBits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION | TXTBIT_SAVESELECTION |
                                TXTBIT_AUTOWORDSEL | TXTBIT_WORDWRAP;  // 0x4E3
constexpr DWORD kScrollBars = 0x003020C0;
// The shape property that says how a body wraps (0 at the box's width, 2 not at all).
constexpr std::int32_t kWrapProperty = 133;
constexpr std::int32_t kWrapNone = 2;
constexpr DWORD kMaxLength = 1000000;

int Truncate(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483520.0, 2147483520.0));
}
int Round(double v) { return Truncate(std::floor(v + 0.5)); }

CPText* BodyOf(CPSlideObject* o) { return o ? dynamic_cast<CPText*>(o->GetText()) : nullptr; }

// Write-back into a body happens only where its document lives.
bool MayWriteBack(CPSlideObject* o) {
  CPDoc* doc = o ? o->GetDocument() : nullptr;
  return !doc || doc->OnUiThread();
}

// What the engine laid out: the box of its lines (left, top, width, height) in layout units.
struct Laid {
  double left = 0, top = 0, width = 0, height = 0;
};

}  // namespace

// ---- the host of the text services ---------------------------------------------------------------

struct CPTextRenderer::Impl final : NSRichEdit::ITextHost {
  Impl() {
    defaultChar.dwMask = 0xE000003F;
    defaultChar.dwEffects = 0;
    defaultChar.yHeight = 880;
    defaultChar.yOffset = 0;
    defaultChar.crTextColor = 0;
    textsvc::SetFace(defaultChar, u"Arial Unicode MS");
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(CreateTextServices(nullptr, this, &unknown)) && unknown) {
      object = unknown;
      if (FAILED(com::QueryInterface(object, &services))) services = nullptr;
    }
    if (services) {
      services->OnTxPropertyBitsChange(kPropertyBits, kPropertyBits);
      services->SetLineHeight(textsvc::layout::LineHeight::kFontSize);  // slide text's single spacing
      LRESULT ignored = 0;
      services->TxSendMessage(EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY, &ignored);
    }
    bridge = std::make_unique<CPRich_Ctrl_Helper>(services);
  }
  ~Impl() {
    bridge.reset();
    if (object) object->Release();
    if (services) services->Release();
  }

  // IUnknown: the services do not count their host; the counts are kept for callers that do.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != NSRichEdit::ITextHost::kIID) return E_NOINTERFACE;
    *out = static_cast<NSRichEdit::ITextHost*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return refs > 0 ? --refs : 0; }

  HDC TxGetDC() override { return nullptr; }
  int TxReleaseDC(HDC) override { return 0; }
  BOOL TxShowScrollBar(int, BOOL) override { return 1; }
  BOOL TxEnableScrollBar(int, int) override { return 1; }
  BOOL TxSetScrollRange(int, LONG, int, BOOL) override { return 1; }
  BOOL TxSetScrollPos(int, int, BOOL) override { return 1; }
  void TxInvalidateRect(const base::Rect*, BOOL) override {}
  void TxViewChange(BOOL) override {}
  BOOL TxCreateCaret(HBITMAP, int, int) override { return 0; }
  BOOL TxShowCaret(BOOL) override { return 0; }
  BOOL TxSetCaretPos(int, int) override { return 0; }
  BOOL TxSetTimer(UINT, UINT) override { return 0; }
  void TxKillTimer(UINT) override {}
  void TxScrollWindowEx(int, int, const base::Rect*, const base::Rect*, HRGN, base::Rect*, UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR, BOOL) override {}
  // The renderer has no window: points stay where they are, relative to the layout rectangle.
  BOOL TxScreenToClient(base::Point* p) override {
    if (!p) return 0;
    p->x -= layoutRect.left;
    p->y -= layoutRect.top;
    return 1;
  }
  BOOL TxClientToScreen(base::Point* p) override {
    if (!p) return 0;
    p->x += layoutRect.left;
    p->y += layoutRect.top;
    return 1;
  }
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  // Every drawing passes its bounds; the client rectangle is the current layout rectangle.
  HRESULT TxGetClientRect(base::Rect* r) override {
    if (r) *r = layoutRect;
    return S_OK;
  }
  HRESULT TxGetViewInset(base::Rect* r) override {
    if (r) *r = {};
    return S_OK;
  }
  HRESULT TxGetCharFormat(const CHARFORMATW** cf) override {
    if (cf) *cf = &defaultChar;
    return S_OK;
  }
  HRESULT TxGetParaFormat(const PARAFORMAT** pf) override {
    if (pf) *pf = &defaultPara;
    return S_OK;
  }
  COLORREF TxGetSysColor(int index) override { return gfx::GetSysColor(index); }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
    if (s) *s = TXTBACK_TRANSPARENT;
    return S_OK;
  }
  HRESULT TxGetMaxLength(DWORD* n) override {
    if (n) *n = kMaxLength;
    return S_OK;
  }
  HRESULT TxGetScrollBars(DWORD* bars) override {
    if (bars) *bars = kScrollBars;
    return S_OK;
  }
  HRESULT TxGetPasswordChar(char16_t* c) override {
    if (c) *c = u'*';
    return S_OK;
  }
  HRESULT TxGetAcceleratorPos(LONG* p) override {
    if (p) *p = -1;
    return S_OK;
  }
  HRESULT TxGetExtent(base::Size* s) override {
    if (s) *s = extent;
    return S_OK;
  }
  HRESULT OnTxCharFormatChange(const CHARFORMATW* cf) override {
    if (cf) std::memcpy(&defaultChar, cf, sizeof(CHARFORMATW));
    defaultChar.cbSize = sizeof(CHARFORMATW);
    return S_OK;
  }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override {
    if (bits) *bits = mask & kPropertyBits;
    return S_OK;
  }
  HRESULT TxNotify(DWORD, void*) override { return S_OK; }
  HIMC TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(HIMC) override {}
  HRESULT TxGetSelectionBarWidth(LONG* w) override {
    if (w) *w = 0;
    return S_OK;
  }

  // ---- loading ----

  void Clear() {
    if (services) services->TxSetText(u"");
  }

  /// Loads the object's body. `drawing`: the read-back of runs and the RTF write-back of a full draw.
  /// False when nothing of the body could be loaded (the services are then empty).
  /// A body whose shape says it does not wrap (property 133 = 2, a:bodyPr wrap="none").
  static bool WrapsNot(CPSlideObject* o) {
    ComRef<IAttributeSet> set(o ? o->GetProperties() : nullptr);
    std::int32_t wrap = 0;
    return set && set->Lookup(kWrapProperty, 1, &wrap) == S_OK && wrap == kWrapNone;
  }
  /// Lines break at the layout width, or only at paragraph ends and line breaks.
  void SetWrap(bool on) {
    if (services) services->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, on ? TXTBIT_WORDWRAP : 0);
  }

  bool LoadObject(CPSlideObject* o, bool drawing, bool writeBack) {
    SetWrap(!WrapsNot(o));
    bridge->Attach(o);
    CPText* body = BodyOf(o);
    if (!body || !services) {
      Clear();
      return false;
    }
    const std::uint32_t flags = body->GetFlags();
    bool fromRtf = false;
    bool loaded = false;
    if ((flags & CPText::kRtfValid) && bridge->StreamInFromText()) {
      fromRtf = true;
      loaded = true;
    } else if (flags & CPText::kTextValid) {
      loaded = bridge->SetPlainTextFromModel();
      if (loaded) bridge->ApplyTextFormats();
    }
    if (!loaded) {
      // Neither representation is there: draw nothing rather than what the last body left behind,
      // and never write that into this body.
      Clear();
      return false;
    }
    if (!writeBack) return true;
    if (drawing && !(flags & CPText::kRunsValid)) {
      CPCharRunList chars;
      CPParaRunList paragraphs;
      CPLangRunList languages;
      bridge->ReadCharRuns(chars);
      bridge->ReadParaRuns(paragraphs);
      bridge->ReadLangRuns(languages);
      body->StoreDerivedRuns(std::move(chars), std::move(paragraphs), std::move(languages));
    }
    if (!(flags & CPText::kTextValid)) {
      std::u16string text;
      bridge->GetText(text);
      body->StoreDerivedText(text);
    }
    // Loaded from text and runs, the services hold exactly the body: that is its image.
    if (drawing && !fromRtf && !(body->GetFlags() & CPText::kRtfValid)) bridge->StreamOutToText();
    return true;
  }

  /// Loads a string in the formats of a text kind of the object's slide.
  void LoadString(CPSlideObject* o, std::u16string_view text, std::int32_t textType, bool attach) {
    SetWrap(true);
    if (attach) bridge->Attach(o);
    if (bridge->SetPlainText(text.data(), static_cast<std::int32_t>(text.size())))
      bridge->ApplyStyleDefaults(textType);
  }

  /// Bullets and numbers of empty paragraphs are not drawn; the first paragraph counts too.
  void RemoveEmptyBullets() {
    if (!services) return;
    LONG p = -1;
    for (;;) {
      FINDTEXTW find;
      find.chrg = {p + 1, -1};
      find.lpstrText = u"\r";
      LRESULT at = -1;
      services->TxSendMessage(EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&find), &at);
      if (at < 0 || at <= p) break;
      if (at == p + 1) {
        CHARRANGE one{static_cast<LONG>(at), static_cast<LONG>(at + 1)};
        LRESULT ignored = 0;
        services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one), &ignored);
        PARAFORMAT2 pf;
        pf.dwMask = PFM_NUMBERING;
        services->TxSendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf), &ignored);
        if (pf.wNumbering != 0) {
          PARAFORMAT2 none;
          none.dwMask = PFM_NUMBERING;
          none.wNumbering = 0;
          services->TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&none), &ignored);
        }
      }
      p = static_cast<LONG>(at);
    }
  }

  // ---- layout ----

  /// The box of the laid-out lines in the units of `bounds` (whose origin is the layout's), for a
  /// context (null: the bounds are device pixels).
  Laid Measure(gfx::Dc* dc, const base::Rect& bounds, double unit) {
    Laid out;
    if (!services) return out;
    base::Rect drawn{};
    if (FAILED(services->TxGetDrawnRect(dc, &bounds, &drawn))) return out;
    if (drawn.right <= drawn.left && drawn.bottom <= drawn.top) return out;
    out.left = (drawn.left - bounds.left) / unit;
    out.top = (drawn.top - bounds.top) / unit;
    out.width = (drawn.right - drawn.left) / unit;
    out.height = (drawn.bottom - drawn.top) / unit;
    return out;
  }

  /// The laid-out box in points for a slide-space box of `width` points.
  Laid MeasureSlideSpace(float width) {
    const double w = std::fabs(static_cast<double>(width));
    extent.cx = Truncate(w * HimetricPerPoint());
    extent.cy = Truncate(kLayoutHeight * HimetricPerPoint());
    const base::Rect fine{0, 0, Round(w * kFine), kLayoutHeight * kFine};
    return Measure(nullptr, fine, kFine);
  }

  /// Draws the laid-out text with its layout origin at (x, y) slide points, `width` points wide. The
  /// text of a turned shape (`place`: the slide-space transform its look is painted with) is drawn
  /// into a layer that covers its lines (`top` to `bottom` points below y) and composed through it.
  void DrawSlideSpace(IDrawingsDrawContext* context, double x, double y, double width,
                      const drawing::paint::Matrix3& place = {}, double top = 0, double bottom = 0) {
    gfx::Dc* dc = context->GetDrawDC(drawing::paint::kOutputDC);
    if (!dc) return;
    drawing::paint::Matrix3 m;
    context->GetTransform(&m);
    auto map = [&](double px, double py, int* ox, int* oy) {
      *ox = Round(px * m[0] + py * m[3] + m[6]);
      *oy = Round(px * m[1] + py * m[4] + m[7]);
    };
    base::Rect bounds;
    map(x, y, &bounds.left, &bounds.top);
    map(x + width, y + kLayoutHeight, &bounds.right, &bounds.bottom);
    layoutRect = bounds;
    // The device transform that turns the text: back to the slide, the shape's placement, to the
    // device again (row vectors: inverse(m) * place * m).
    const double det = static_cast<double>(m[0]) * m[4] - static_cast<double>(m[1]) * m[3];
    if (!(place == drawing::paint::Matrix3{}) && bottom > top && std::isfinite(det) && det != 0) {
      const drawing::paint::Matrix3 inverse = drawing::paint::Matrix3::Affine(
          static_cast<float>(m[4] / det), static_cast<float>(-m[1] / det), static_cast<float>(-m[3] / det),
          static_cast<float>(m[0] / det), static_cast<float>((m[3] * m[7] - m[4] * m[6]) / det),
          static_cast<float>((m[1] * m[6] - m[0] * m[7]) / det));
      const drawing::paint::Matrix3 turn = inverse.Then(place).Then(m);
      // The layer holds the lines with room for what reaches past their boxes (italics, accents).
      int l = 0, t = 0, r = 0, b = 0;
      map(x, y + top, &l, &t);
      map(x + width, y + bottom, &r, &b);
      const int pad = 8 + (b - t) / 8;
      gfx::TurnedLayer layer(*dc, base::Rect{l - pad, t - pad, r + pad, b + pad});
      layer.Turn(turn[0], turn[1], turn[3], turn[4], turn[6], turn[7]);
      if (gfx::Dc* into = layer.GetDC()) {
        const base::Point at = layer.Origin();
        base::Rect shifted{bounds.left - at.x, bounds.top - at.y, bounds.right - at.x, bounds.bottom - at.y};
        layoutRect = shifted;
        services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, into, nullptr, &shifted, nullptr, nullptr, nullptr, 0,
                         TXTVIEW_INACTIVE);
        layoutRect = bounds;
        layer.Compose(turn[0], turn[1], turn[3], turn[4], turn[6], turn[7]);
        context->ReleaseDrawDC(dc);
        return;
      }
    }
    // The painter's clip, pens and transform come back as they were; the box does not clip.
    const int saved = dc->SaveDC();
    dc->SelectClipRgn(nullptr);
    services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr, nullptr, 0,
                     TXTVIEW_INACTIVE);
    dc->RestoreDC(saved);
    context->ReleaseDrawDC(dc);
  }

  /// Stores the size in the body while the context's property asks for it.
  static void ReportSize(CPSlideObject* o, IDrawingsDrawContext* context, double width, double height) {
    CPText* body = BodyOf(o);
    if (!body || !context) return;
    IAttributeSet* set = nullptr;
    if (FAILED(context->QueryInterface(IAttributeSet::kIID, reinterpret_cast<void**>(&set))) || !set) return;
    std::int32_t value = 0;
    if (set->Lookup(drawing::paint::kMeasureTextProperty, 1, &value) == S_OK && value == 1)
      body->StoreMeasuredSize(static_cast<float>(width), static_cast<float>(height));
    set->Release();
  }

  // Slide-space placement of the laid-out box `laid` in the caller's box `r`.
  struct Placement {
    double left, top, width, height;
  };
  static Placement Place(const CPRectF& r, const Laid& laid, double t0, std::int32_t anchor) {
    Placement p{r.left + laid.left, t0, laid.width, laid.height};
    switch (anchor) {
      case 1: p.top = t0 + ((r.bottom - t0) - laid.height) * 0.5; break;
      case 2: p.top = r.bottom - laid.height; break;
      default: p.top = t0; break;
    }
    return p;
  }

  CHARFORMATW defaultChar;
  PARAFORMAT defaultPara;
  base::Size extent{};
  base::Rect layoutRect{};
  CPRectF box;
  ITextServices* services = nullptr;
  IUnknown* object = nullptr;
  std::unique_ptr<CPRich_Ctrl_Helper> bridge;
  std::atomic<ULONG> refs{0};
};

// ---- the operations ------------------------------------------------------------------------------

CPTextRenderer::CPTextRenderer() : impl_(std::make_unique<Impl>()) {}
CPTextRenderer::~CPTextRenderer() = default;

std::unique_ptr<gfx::Picture> CPTextRenderer::DrawObjectText(CPSlideObject* object, const CPRectF& r,
                                                             IDrawingsDrawContext* context) {
  Impl& s = *impl_;
  if (!object || !context || !s.services) return nullptr;
  const bool writeBack = MayWriteBack(object);
  if (!s.LoadObject(object, true, writeBack)) return nullptr;
  s.RemoveEmptyBullets();
  s.box = CPRectF(0, 0, std::fabs(r.right - r.left), std::fabs(r.bottom - r.top));
  Laid laid = s.MeasureSlideSpace(s.box.right);
  // A body that does not wrap: when its lines fit the box they stand as a wrapping body's would;
  // wider, they reach out of it on the sides their alignment says (centred text on both).
  double shift = 0;
  if (Impl::WrapsNot(object)) {
    if (laid.left + laid.width <= s.box.right + 0.01) {
      s.SetWrap(true);
      laid = s.MeasureSlideSpace(s.box.right);
    } else {
      const CPText* body = BodyOf(object);
      const CPParaRunList* paras = body ? &body->ParaRuns() : nullptr;
      const std::uint16_t align = paras && !paras->empty() && ((*paras)[0].attr.mask & textattr::kParaAlignment)
                                      ? (*paras)[0].attr.alignment
                                      : 0;
      const double spare = s.box.right - laid.width;
      if (align == 1) shift = spare / 2 - laid.left;
      else if (align == 2) shift = spare - laid.left;
    }
  }
  if (writeBack) Impl::ReportSize(object, context, laid.width, laid.height);
  const Impl::Placement p = Impl::Place(r, laid, r.top + laid.top, object->GetTextAnchor());
  // A turned shape, or a shape in a turned group, turns its text with it.
  s.DrawSlideSpace(context, p.left - laid.left + shift, p.top - laid.top, s.box.right,
                   drawing::PlacementOf(object->ClientDrawing()), laid.top, laid.top + laid.height);
  s.SetWrap(true);
  return nullptr;
}

std::unique_ptr<gfx::Picture> CPTextRenderer::DrawTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object,
                                                             std::u16string_view text, const CPRectF& r,
                                                             std::int32_t textType, std::int32_t anchor) {
  Impl& s = *impl_;
  if (!context || !s.services) return nullptr;
  s.LoadString(object, text, textType, true);
  s.box = CPRectF(0, 0, std::fabs(r.right - r.left), std::fabs(r.bottom - r.top));
  const Laid laid = s.MeasureSlideSpace(s.box.right);
  const Impl::Placement p = Impl::Place(r, laid, r.top, anchor);
  s.DrawSlideSpace(context, p.left - laid.left, p.top - laid.top, s.box.right);
  return nullptr;
}

void CPTextRenderer::MeasureObjectText(CPSlideObject* object, const CPRectF& r, IDrawingsDrawContext* context) {
  Impl& s = *impl_;
  if (!object || !context || !s.services) return;
  const bool writeBack = MayWriteBack(object);
  s.box = r;
  drawing::paint::Matrix3 t;
  context->GetTransform(&t);
  const double m = t[0] != 0 ? t[0] : 1.0;
  CPRectF mapped;
  t.Map(r.left, r.top, &mapped.left, &mapped.top);
  t.Map(r.right, r.bottom, &mapped.right, &mapped.bottom);
  mapped.ToRect(s.layoutRect);
  s.extent.cx = Truncate(std::fabs(r.right - r.left) * HimetricPerPoint());
  s.extent.cy = Truncate(HimetricPerPoint() / m * kLayoutHeight);
  const bool loaded = s.LoadObject(object, false, writeBack);
  gfx::Dc* dc = context->GetDrawDC(drawing::paint::kReferenceDC);
  if (!dc) return;
  const base::Rect L = s.layoutRect;
  const base::Rect area{L.left, L.top, L.right, L.top + kLayoutHeight};
  const Laid laid = s.Measure(dc, area, 1.0);
  const int bh = Truncate(laid.height);
  if (writeBack && loaded) Impl::ReportSize(object, context, laid.width / m, laid.height / m);
  int top = L.top;
  switch (object->GetTextAnchor()) {
    case 1: top = L.top + ((L.bottom - L.top) - bh) / 2; break;
    case 2: top = L.bottom - bh; break;
    default: break;
  }
  const base::Rect place{L.left, top, L.right, top + kLayoutHeight};
  const int saved = dc->SaveDC();
  s.services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &place, nullptr, nullptr, nullptr, 0,
                     TXTVIEW_INACTIVE);
  dc->RestoreDC(saved);
  context->ReleaseDrawDC(dc);
  CPText* body = BodyOf(object);
  if (writeBack && loaded && body && !(body->GetFlags() & CPText::kRtfValid)) s.bridge->StreamOutToText();
}

void CPTextRenderer::MeasureTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object, const char16_t* text,
                                       const CPRectF& r, std::int32_t textType, std::int32_t anchor) {
  Impl& s = *impl_;
  if (!context || !s.services) return;
  s.box = r;
  drawing::paint::Matrix3 t;
  context->GetTransform(&t);
  const double m = t[0] != 0 ? t[0] : 1.0;
  auto project = [&](float x, float y, float* ox, float* oy) {
    const double w = x * t[2] + y * t[5] + t[8];
    const double d = w != 0 ? w : 1.0;
    *ox = static_cast<float>((x * t[0] + y * t[3] + t[6]) / d);
    *oy = static_cast<float>((x * t[1] + y * t[4] + t[7]) / d);
  };
  CPRectF mapped;
  project(r.left, r.top, &mapped.left, &mapped.top);
  project(r.right, r.bottom, &mapped.right, &mapped.bottom);
  mapped.ToRect(s.layoutRect);
  s.extent.cx = Truncate(std::fabs(r.right - r.left) * HimetricPerPoint());
  s.extent.cy = Truncate(std::fabs(r.bottom - r.top) * HimetricPerPoint());
  if (!text) return;
  s.LoadString(object, text, textType, false);
  s.extent.cy = Truncate(HimetricPerPoint() / m * kLayoutHeight);
  gfx::Dc* dc = context->GetDrawDC(drawing::paint::kReferenceDC);
  if (!dc) return;
  const base::Rect L = s.layoutRect;
  const base::Rect area{L.left, L.top, L.right, L.top + kLayoutHeight};
  const int bh = Truncate(s.Measure(dc, area, 1.0).height);
  int top = L.top;
  switch (anchor) {
    case 1: top = L.top + ((L.bottom - L.top) - bh) / 2; break;
    case 2: top = L.bottom - bh; break;
    default: break;
  }
  const base::Rect place{L.left, top, L.right, top + kLayoutHeight};
  const int saved = dc->SaveDC();
  s.services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &place, nullptr, nullptr, nullptr, 0,
                     TXTVIEW_INACTIVE);
  dc->RestoreDC(saved);
  context->ReleaseDrawDC(dc);
}

// ---- the text objects' height measure ----------------------------------------------------------------

float CPTextRenderer::MeasureTextHeight(CPSlideObject* object, float width) {
  if (!object || !BodyOf(object) || !(width > 0) || !std::isfinite(width)) return 0.0f;
  // One engine for the process, kept to its end: its layouts hold fonts that must not be released
  // after the application has gone.
  static Impl* const measurer = new Impl;
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  if (!measurer->services || !measurer->LoadObject(object, false, false)) return 0.0f;
  return static_cast<float>(measurer->MeasureSlideSpace(width).height);
}

void CPTextRenderer::InstallTextHeightMeasure() { CPTextObject::SetTextHeightMeasure(&CPTextRenderer::MeasureTextHeight); }
