/*
 * Connects the clipboard of the slide objects to the desktop through three hooks: an adapter over
 * the system clipboard, a picture renderer and a paste-special chooser. Installing stores the
 * hooks found in place in one file-level record, and uninstalling puts them back from it, so the
 * two calls belong in pairs. The renderer measures the objects, draws them into a bitmap and
 * encodes that as PNG. The chooser runs a modal dialog and hands back a format.
 */
#include "app/ClipboardServices.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/CPSlide.h"
#include "objects/CPDrawingsClipboardIO.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/base/Resources.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/Clipboard.h"

namespace vl {

namespace {

// Keeps no data of its own: both overrides forward to the text services, so each call sees the
// system clipboard as it is at that moment.
class SystemClipboard final : public clipboard::DataObjectClipboard {
protected:
  IDataObject* Data() override { return textsvc::SystemClipboard(); }
  bool Put(const clipboard::Items& items) override { return textsvc::PutOnSystemClipboard(items); }
};

// The single adapter is built on first use and keeps its address, which UninstallClipboardServices
// compares with the current clipboard.
SystemClipboard& Adapter() {
  static SystemClipboard adapter;
  return adapter;
}

// The hooks that were in place before installation. They have meaning only while installed is
// true.
struct Previous {
  bool installed = false;
  clipboard::IPClipboard* clip = nullptr;
  clipboard::PictureRenderer renderer = nullptr;
  clipboard::PasteSpecialChooser chooser = nullptr;
} previous;

std::vector<std::byte> Render(CPSlide& slide, const std::vector<CPSlideObject*>& objects) {
  return RenderObjectsPng(slide, objects);
}

QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

}  // namespace

void InstallClipboardServices() {
  // A second pass would save this file's own hooks as the previous ones, and uninstalling would
  // then restore those.
  if (previous.installed) return;
  previous.installed = true;
  previous.clip = clipboard::Install(&Adapter());
  previous.renderer = clipboard::InstallPictureRenderer(&Render);
  previous.chooser = clipboard::InstallPasteSpecialChooser(&ChoosePasteSpecial);
}

void UninstallClipboardServices() {
  if (!previous.installed) return;
  previous.installed = false;
  // If another clipboard was installed on top in the meantime, it stays. The renderer and the
  // chooser are put back without such a test.
  if (clipboard::Current() == &Adapter()) clipboard::Install(previous.clip);
  clipboard::InstallPictureRenderer(previous.renderer);
  clipboard::InstallPasteSpecialChooser(previous.chooser);
}

// Works in two passes over the objects: the first joins their outer bounds, the second draws them
// into a bitmap of that area. Failure at any checked step gives an empty vector. The slide itself
// isn't used.
std::vector<std::byte> RenderObjectsPng(CPSlide&, const std::vector<CPSlideObject*>& objects) {
  float l = 0, t = 0, r = 0, b = 0;
  bool any = false;
  for (CPSlideObject* o : objects) {
    IDrawing* d = o ? o->ClientDrawing() : nullptr;
    float ol, ot, orr, ob;
    if (!d || d->GetOuterBounds(&ol, &ot, &orr, &ob) != S_OK) continue;
    // The first bounds seed the union. Starting from the zeros instead would stretch an object
    // lying between 100 and 200 back to 0.
    if (!any) l = ol, t = ot, r = orr, b = ob, any = true;
    l = std::min(l, ol), t = std::min(t, ot), r = std::max(r, orr), b = std::max(b, ob);
  }
  // Written as negated comparisons so that NaN bounds are turned away along with empty ones.
  if (!any || !(r > l) || !(b > t)) return {};
  constexpr float kPixelsPerPoint = 2;
  constexpr int kMaxSide = 8192;
  // Rounded up so that a partly covered last pixel is kept: a width of 100.3 points gives 200.6,
  // hence 201 pixels. A side longer than 4096 points stops at 8192 pixels.
  const int w = std::clamp(static_cast<int>(std::ceil((r - l) * kPixelsPerPoint)), 1, kMaxSide);
  const int h = std::clamp(static_cast<int>(std::ceil((b - t) * kPixelsPerPoint)), 1, kMaxSide);
  gfx::Bitmap bitmap(w, h);
  gfx::PixelRows rows = bitmap.Rows();
  if (!rows.bits) return {};
  // Filling every byte with 0xFF gives white. It goes row by row because the stride may differ
  // from 4 * w.
  for (int y = 0; y < h; ++y) std::memset(rows.bits + static_cast<std::ptrdiff_t>(y) * rows.stride, 0xFF, 4 * w);
  {
    auto dc = gfx::Dc::ForBitmap(bitmap);
    if (!dc) return {};
    ComRef<IDrawingsDrawContext> context(drawing::paint::CreateDrawContext());
    if (!context || context->SetDC(dc.get()) != S_OK) return {};
    if (context->SetViewport(base::Rect{0, 0, w, h}, drawing::paint::SlideRect{l, t, r, b}) != S_OK) return {};
    context->UpdateTransform();
    // Drawn in list order, so later objects cover earlier ones.
    for (CPSlideObject* o : objects)
      if (IDrawing* d = o ? o->ClientDrawing() : nullptr) drawing::paint::DrawTree(context.get(), d);
    // The context lets go of the device context before the block destroys both. The pixels are
    // read only after that.
    context->SetDC(nullptr);
  }
  rows = bitmap.Rows();
  // QImage wraps these pixels without copying them, so the bitmap must live until the save is
  // done. Format_RGB32 ignores the fourth byte, which makes the picture opaque.
  QImage image(rows.bits, w, h, rows.stride, QImage::Format_RGB32);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  const auto* p = reinterpret_cast<const std::byte*>(png.constData());
  return {p, p + png.size()};
}

// With no entries it answers 0 without showing a dialog.
clipboard::Format ChoosePasteSpecial(const std::vector<PasteSpecialEntry>& entries) {
  if (entries.empty()) return 0;
  QDialog dialog;
  dialog.setWindowTitle(Str(14996));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Str(14997), &dialog));
  auto* list = new QListWidget(&dialog);
  for (const PasteSpecialEntry& e : entries) list->addItem(Str(e.nameString));
  layout->addWidget(list);
  auto* result = new QLabel(&dialog);
  result->setWordWrap(true);
  layout->addWidget(result);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // Connected before row 0 is selected below, so that the first entry's result text is already
  // there when the dialog opens. The row is -1 when nothing is selected, hence the range test.
  QObject::connect(list, &QListWidget::currentRowChanged, result, [&](int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < entries.size())
      result->setText(Str(14998).arg(Str(entries[static_cast<std::size_t>(row)].resultString)));
  });
  list->setCurrentRow(0);
  if (dialog.exec() != QDialog::Accepted) return 0;
  const int row = list->currentRow();
  // Rows were added in the order of the entries, so the row number is the index into them.
  return row >= 0 && static_cast<std::size_t>(row) < entries.size() ? entries[static_cast<std::size_t>(row)].format : 0;
}

}  // namespace vl
