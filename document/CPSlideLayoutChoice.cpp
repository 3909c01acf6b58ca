// The layout dialogs of the slides and of the document (a new layout for the selected slides, the
// master's title and body, and the layout of a slide added from the slide view), the common shape
// creation of slides and the show's face of normal slides.
#include <optional>

#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPSlideDialogs.h"
#include "objects/CPShowHost.h"

namespace slide_dialogs {
namespace {
IPSlideDialogs* gDialogs = nullptr;
}  // namespace

IPSlideDialogs* Install(IPSlideDialogs* dialogs) {
  IPSlideDialogs* old = gDialogs;
  gDialogs = dialogs;
  return old;
}

IPSlideDialogs* Current() { return gDialogs; }
}  // namespace slide_dialogs

void CPSlide::CreateShape(CPRef<CPSlideObject>& out, std::int32_t kind, const CPRectF* bounds) {
  out.reset();
  CPObjectFactory* factory = Factory();
  if (!factory) return;
  std::optional<base::DocumentLock::ChangeScope> change;
  if (CPDoc* doc = GetDocument()) change.emplace(doc->Lock());
  CPRef<CPSlideObject> o;
  factory->CreateShapeObject(o, ObjectSite(), kind, 0, -1);
  if (!o) return;
  if (bounds) o->SetBounds(*bounds);
  if (UpdateObjectMap(o, -1)) out = std::move(o);
}

void CPNormalSlide::ChooseLayout() {
  IPSlideDialogs* dialogs = slide_dialogs::Current();
  CPDoc* doc = GetDocument();
  if (!dialogs || !doc) return;
  std::int32_t selected = 0;
  if (!dialogs->RunNewSlideDialog(*doc, LayoutInEffect(), true, selected)) return;
  if (CPSelection* selection = doc->GetSelection()) selection->SetSlidesLayout(selected);
}

void CPMasterSlide::ChooseLayout() {
  IPSlideDialogs* dialogs = slide_dialogs::Current();
  if (!dialogs) return;
  bool title = IsPlaceholderShown(layout::kMasterTitlePh);
  bool body = IsPlaceholderShown(layout::kMasterBody);
  if (!dialogs->RunMasterLayoutDialog(*this, title, body)) return;
  ShowTitleAndBody(title, body);
}

CPSlide* CPDoc::InsertNewSlide() {
  CPSlide* current = selection_ ? selection_->GetCurrentSlide() : nullptr;
  // A slide not drawn yet still has its layout pending: that is the one it shows.
  const auto* normal = dynamic_cast<const CPNormalSlide*>(current);
  const std::int32_t currentLayout = normal ? normal->LayoutInEffect() : current ? current->GetLayoutKind() : -1;
  std::int32_t kind = 0;
  if (GlobalSettings().GetNewSlideDlg()) {
    IPSlideDialogs* dialogs = slide_dialogs::Current();
    if (!dialogs || !dialogs->RunNewSlideDialog(*this, current ? currentLayout : 0, false, kind)) return nullptr;
  } else {
    kind = current ? currentLayout : 2;
    if (kind == 2) kind = 3;  // a title slide is followed by title and body
  }
  // The first slide of an empty presentation is no undo step.
  const bool empty = GetSlideCount() == 0;
  if (empty) SuspendUndo();
  CPSlide* slide = NewSlide(kind, true, true);
  if (empty) ResumeUndo();
  return slide;
}

std::int32_t CPNormalSlide::GetWidth() {
  CPRectF r;
  return ShowHost() && GetSlideRect(r) ? show_host::DeviceWidth(ShowHost(), r) : 0;
}

std::int32_t CPNormalSlide::GetHeight() {
  CPRectF r;
  return ShowHost() && GetSlideRect(r) ? show_host::DeviceHeight(ShowHost(), r) : 0;
}

void CPNormalSlide::Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) {
  static_cast<IPSSObject*>(this)->Draw(context, x, y, value);
}
