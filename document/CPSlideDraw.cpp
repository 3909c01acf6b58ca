// Drawing slides into a paint context: masters on their own, slide layouts, and normal slides over
// their masters.
//
// Locks, in their one order: the document lock (for change on the UI thread, where a draw may
// synchronise the slide; for reading on any other thread, where it changes nothing), then the
// normal-slide drawing lock, then the master drawing lock.
#include <algorithm>
#include <cmath>
#include <optional>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPTempMasterSlide.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/base/Locks.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/Picture.h"
#include "text/CPText.h"
#include "text/CPTextOperations.h"

namespace {

/// Palette modes of the paint context (no effect on true-colour painting).
constexpr std::int32_t kPaletteForeground = 1;
constexpr std::int32_t kPaletteRealize = 3;

/// The document lock held for a whole draw.
class DrawScope {
public:
  explicit DrawScope(CPDoc* doc) {
    if (!doc) return;
    if (doc->OnUiThread())
      change_.emplace(doc->Lock());
    else
      read_.emplace(doc->Lock());
  }

private:
  std::optional<base::DocumentLock::ChangeScope> change_;
  std::optional<base::DocumentLock::ReadScope> read_;
};

void SelectPalette(IDrawingsDrawContext* target, const CPColorScheme& scheme, std::int32_t mode) {
  gfx::Palette palette;
  for (const CPPaletteEntry& e : scheme.CreatePalette()) palette.colors.push_back(gfx::RGB(e.red, e.green, e.blue));
  target->SetPalette(&palette, mode);
}

/// Every drawing of the group, bottom to top; `draw` decides for each.
template <class F>
void ForEachDrawing(IDrawingGroup* group, F&& draw) {
  if (!group) return;
  std::int32_t count = 0;
  group->GetCount(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    ComRef<IDrawing> d;
    if (group->GetItem(i, d.Receive()) == S_OK && d) draw(d.get());
  }
}

void DrawAll(IDrawingGroup* group, IDrawingsDrawContext* target) {
  ForEachDrawing(group, [target](IDrawing* d) { d->Draw(target); });
}

/// Resolves the colours of one slide's background set through another slide's colours (a master's
/// background drawn under a slide with a scheme of its own).
class BackgroundColours final : public IClientObjectSink {
public:
  BackgroundColours(const CPSlide* colours, IAttributeSet* set) : colours_(const_cast<CPSlide*>(colours)), set_(set) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }  // lives on the stack of the draw
  ULONG Release() override { return 1; }
  HRESULT ContentNotify0(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify1(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify2() override { return E_NOTIMPL; }
  HRESULT GetContentFlags(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT ContentNotify4(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify5() override { return E_NOTIMPL; }
  HRESULT OnBoundsChanged() override { return E_NOTIMPL; }
  HRESULT OnAttributeEvent(std::int32_t, IAttributeSet*) override { return E_NOTIMPL; }
  HRESULT HitTestContent(float, float, float, std::int32_t*) override { return E_NOTIMPL; }
  HRESULT ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t color, std::uint32_t* out) override {
    if (!out) return E_INVALIDARG;
    if (id == 0) id = 385;
    *out = mode == 0 ? colours_->ResolveColor(color, id, set_) : colours_->ToSchemeReference(color, id, 0);
    return S_OK;
  }
  HRESULT Paint(std::int32_t, IDrawingsDrawContext*, std::int32_t) override { return S_OK; }

private:
  CPSlide* colours_;
  IAttributeSet* set_;
};

/// Draws `slide` into `box` (points of the page being drawn), fitted with its proportions kept and
/// centred, clipped to the picture. The slide draws into a paint context of its own on the same device
/// context, with the host and pictures of the page's painting.
void DrawSlidePicture(CPSlide* slide, CPRectF box, IDrawingsDrawContext* target, CPDoc* doc) {
  float w = 0, h = 0;
  slide->GetSlideSize(w, h);
  if ((w <= 0 || h <= 0) && doc) {
    w = static_cast<float>(doc->PageSetup().width);
    h = static_cast<float>(doc->PageSetup().height);
  }
  box.Normalize();
  if (!(w > 0 && h > 0) || !(box.Width() > 0 && box.Height() > 0)) return;
  const float k = std::min(box.Width() / w, box.Height() / h);
  const float left = box.left + (box.Width() - w * k) * 0.5f, top = box.top + (box.Height() - h * k) * 0.5f;
  drawing::paint::Matrix3 m;
  if (target->GetTransform(&m) != S_OK) return;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  m.Map(left, top, &x0, &y0);
  m.Map(left + w * k, top + h * k, &x1, &y1);
  CPRectF deviceF(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  base::Rect device;
  CPRectF(std::round(deviceF.left), std::round(deviceF.top), std::round(deviceF.right), std::round(deviceF.bottom))
      .ToRect(device);
  if (device.Width() <= 0 || device.Height() <= 0) return;

  gfx::Dc* dc = target->GetDrawDC(drawing::paint::kOutputDC);
  if (!dc) dc = target->GetDrawDC(drawing::paint::kRecordedPictureDC);
  if (!dc) return;
  // The painter's class, by its id: the model does not link the painter itself.
  ComRef<IDrawingsDrawContext> inner;
  com::CreateInstance(drawing::paint::CLSID_DrawContext, inner.Receive());
  if (inner && inner->SetDC(dc) == S_OK && inner->SetViewport(device, {0, 0, w, h}) == S_OK) {
    inner->UpdateTransform();
    inner->SetHost(target->GetHost());
    if (doc) {
      ComRef<IImageSource> pictures(doc->GetImageSource());
      inner->SetPictureSource(pictures.get());
    }
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(device.left, device.top, device.right, device.bottom);
    slide->Draw(inner.get());
    dc->RestoreDC(saved);
    inner->SetDC(nullptr);
  }
  target->ReleaseDrawDC(dc);
}

}  // namespace

// ---- notes pages and the notes master ----

void CPNotesSlide::DrawAsMaster(IDrawingsDrawContext* target, std::uint32_t flags, const CPSlide* coloursOf) {
  if (!target || !(flags & draw_flags::kMaster)) return;
  auto lock = base::SlideDrawLocks::Process().LockMaster();
  if (flags & draw_flags::kScheme) SelectPalette(target, GetOwnColorScheme(), kPaletteForeground);
  if (flags & draw_flags::kBackground) {
    if (IAttributeSet* bg = GetBackgroundAttributes()) {
      BackgroundColours colours(coloursOf ? coloursOf : this, bg);
      target->DrawBackground(bg, &colours);
    }
    target->EndBackground();
  }
  if (!(flags & draw_flags::kObjects)) return;
  // The master's own objects; its placeholders are the page's to draw.
  ForEachDrawing(DrawingGroup(), [&](IDrawing* d) {
    CPRef<CPSlideObject> o;
    FindSlideObject(o, d);
    const std::int32_t type = o ? o->GetPlaceholderType() : 0;
    if (type == 0 || type == -1) d->Draw(target);
  });
}

void CPNotesSlide::Draw(IDrawingsDrawContext* target) {
  if (!target) return;
  ComRef<IDrawingsDrawContext> hold = Retain(target);
  CPDoc* doc = GetDocument();
  DrawScope scope(doc);
  auto drawOwnBackground = [&] {
    if (IAttributeSet* bg = GetBackgroundAttributes()) target->DrawBackground(bg, Sink());
    target->EndBackground();
  };
  if (master_) {
    std::uint32_t flags = draw_flags::kMaster;
    if (FollowsMasterBackground()) flags |= draw_flags::kBackground;
    if (FollowsMasterScheme()) flags |= draw_flags::kScheme;
    if (FollowsMasterObjects()) flags |= draw_flags::kObjects;
    if (!FollowsMasterScheme()) SelectPalette(target, GetEffectiveColorScheme(), kPaletteForeground);
    if (!FollowsMasterBackground()) drawOwnBackground();
    master_->DrawAsMaster(target, flags, this);
  } else {
    SelectPalette(target, GetOwnColorScheme(), kPaletteForeground);
    drawOwnBackground();
  }

  // The page's drawings, bottom to top: the slide picture shows the page's slide, an empty notes body
  // with notes shows them through the painter's text renderer.
  IPDrawingOperationHost* host = DrawingHostOf(target);
  CPTextDraw* text = host ? host->GetTextDraw() : nullptr;
  ForEachDrawing(DrawingGroup(), [&](IDrawing* d) {
    CPRef<CPSlideObject> o;
    FindSlideObject(o, d);
    const std::int32_t type = o ? o->GetPlaceholderType() : 0;
    if (CPSlide* shown = GetPageOf(); type == kSlidePicture && shown && o->IsPlaceholder()) {
      DrawSlidePicture(shown, o->GetBounds(), target, doc);
      return;
    }
    if (type == kNotesBody && o->IsPlaceholder()) {
      auto* notes = dynamic_cast<CPText*>(o->GetText());
      if (notes && !notes->GetText().empty()) {
        CPRectF box = o->GetBounds();
        box.Normalize();
        if (text) text->DrawObjectText(o.get(), box, target);
        return;
      }
    }
    d->Draw(target);
  });
}

// ---- masters and layouts ----

void CPMasterSlide::DrawOwn(IDrawingsDrawContext* target) {
  Synchronize();
  if (IAttributeSet* bg = GetBackgroundAttributes()) target->DrawBackground(bg, Sink());
  SelectPalette(target, GetOwnColorScheme(), kPaletteForeground);
  target->EndBackground();
  DrawAll(DrawingGroup(), target);
}

void CPMasterSlide::Draw(IDrawingsDrawContext* target) {
  if (!target) return;
  ComRef<IDrawingsDrawContext> hold = Retain(target);
  DrawScope scope(GetDocument());
  auto lock = base::SlideDrawLocks::Process().LockMaster();
  DrawOwn(target);
}

void CPTempMasterSlide::Draw(IDrawingsDrawContext* target) {
  if (!target) return;
  ComRef<IDrawingsDrawContext> hold = Retain(target);
  DrawScope scope(GetDocument());
  DrawOwn(target);
}

void CPMasterSlide::SetDrawHeaderFooter(const CPHeaderFooterSettings* settings) {
  drawHeaderFooter_ = settings ? std::make_unique<CPHeaderFooterSettings>(*settings) : nullptr;
}

void CPMasterSlide::DrawAsMaster(IDrawingsDrawContext* target, std::uint32_t flags, const CPSlide* coloursOf) {
  if (!target) return;
  CPDoc* doc = GetDocument();
  auto lock = base::SlideDrawLocks::Process().LockMaster();
  Synchronize();
  if (!(flags & draw_flags::kMaster)) return;
  if (flags & draw_flags::kScheme) SelectPalette(target, GetOwnColorScheme(), kPaletteForeground);
  if (flags & draw_flags::kBackground) {
    // A layout that follows its master's background shows the master's (a few steps at most: a
    // chain of pages that loops ends where it started).
    const CPSlide* page = this;
    for (int step = 0; step < 8 && page->FollowsMasterBackground(); ++step) {
      const CPSlide* up = page->GetMaster();
      if (!up || up == this || up == page) break;
      page = up;
    }
    if (IAttributeSet* bg = page->GetBackgroundAttributes()) {
      BackgroundColours colours(coloursOf ? coloursOf : this, bg);
      target->DrawBackground(bg, &colours);
    }
    target->EndBackground();
  }
  if (!(flags & draw_flags::kObjects)) return;

  // The objects that are no placeholders: a layout that follows its master's objects shows the
  // master's first, then its own. Placeholders are not drawn under slides.
  auto drawDecoration = [&](CPSlide* page) {
    ForEachDrawing(page->DrawingGroup(), [&](IDrawing* d) {
      CPRef<CPSlideObject> o;
      page->FindSlideObject(o, d);
      const std::int32_t type = o ? o->GetPlaceholderType() : 0;
      if (type == 0 || type == -1) d->Draw(target);
    });
  };
  if (CPSlide* parent = GetMaster(); parent && parent != this && (GetFlags() & kFollowObjects)) drawDecoration(parent);
  drawDecoration(this);

  // The footer area with the texts of the slide's header/footer record. The texts go into the
  // placeholders' bodies on the UI thread only: elsewhere they show what was put there last.
  const CPHeaderFooterSettings* hf = drawHeaderFooter_ ? drawHeaderFooter_.get() : nullptr;
  if (!hf && doc) hf = doc->GetHeaderFooter(CPHeaderFooterSettings::kSlides);
  if (!hf) return;
  const bool mayChange = !doc || doc->OnUiThread();
  ForEachDrawing(DrawingGroup(), [&](IDrawing* d) {
    CPRef<CPSlideObject> o;
    FindSlideObject(o, d);
    if (!o) return;
    bool shown = false;
    switch (o->GetPlaceholderType()) {
      case layout::kMasterFooter: shown = hf->HasFooter(); break;
      case layout::kMasterHeader: shown = hf->HasHeader(); break;
      case layout::kMasterDate: shown = hf->HasDate(); break;
      default: return;  // the slide number is not drawn under slides
    }
    if (!shown || !o->GetText()) return;
    if (mayChange)
      if (auto* text = dynamic_cast<CPText*>(o->GetText()))
        text_ops::InsertFieldText(*text, FooterAreaText(*hf, o->GetPlaceholderType()));
    d->Draw(target);
  });
}

// ---- normal slides ----

void CPNormalSlide::Draw(IDrawingsDrawContext* target) {
  if (!target) return;
  ComRef<IDrawingsDrawContext> hold = Retain(target);
  CPDoc* doc = GetDocument();
  DrawScope scope(doc);
  auto lock = base::SlideDrawLocks::Process().LockNormalSlide();
  Synchronize();
  const bool ownColours = !(FollowsMasterBackground() && FollowsMasterScheme());
  if (ownColours) SelectPalette(target, GetEffectiveColorScheme(), kPaletteRealize);
  auto drawOwnBackground = [&] {
    if (IAttributeSet* bg = GetBackgroundAttributes()) target->DrawBackground(bg, Sink());
    target->EndBackground();
  };
  if (!master_) {
    if (!FollowsMasterBackground()) drawOwnBackground();
  } else {
    std::uint32_t flags = draw_flags::kMaster;
    if (FollowsMasterBackground()) flags |= draw_flags::kBackground;
    if (FollowsMasterScheme()) flags |= draw_flags::kScheme;
    if (FollowsMasterObjects()) flags |= draw_flags::kObjects;
    if (ownColours) SelectPalette(target, GetEffectiveColorScheme(), kPaletteForeground);
    if (!FollowsMasterBackground()) drawOwnBackground();
    if (auto* master = dynamic_cast<CPMasterSlide*>(master_)) {
      const CPHeaderFooterSettings* hf = headerFooter_.get();
      if (!hf && doc) hf = doc->GetHeaderFooter(CPHeaderFooterSettings::kSlides);
      master->SetDrawHeaderFooter(hf);
    }
    master_->DrawAsMaster(target, flags, this);
  }
  DrawAll(DrawingGroup(), target);
}
