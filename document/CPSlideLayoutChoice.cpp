// The layout dialogs of the slides and of the document: a new layout for the selected slides, the
// master's title and body, and the layout of a slide added from the slide view.
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPSlideDialogs.h"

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

void CPNormalSlide::ChooseLayout() {
  IPSlideDialogs* dialogs = slide_dialogs::Current();
  CPDoc* doc = GetDocument();
  if (!dialogs || !doc) return;
  std::int32_t selected = 0;
  if (!dialogs->RunNewSlideDialog(*doc, GetLayoutKind(), true, selected)) return;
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
  std::int32_t kind = 0;
  if (GlobalSettings().GetNewSlideDlg()) {
    IPSlideDialogs* dialogs = slide_dialogs::Current();
    if (!dialogs || !dialogs->RunNewSlideDialog(*this, current ? current->GetLayoutKind() : 0, false, kind))
      return nullptr;
  } else {
    kind = current ? current->GetLayoutKind() : 2;
    if (kind == 2) kind = 3;  // a title slide is followed by title and body
  }
  // The first slide of an empty presentation is no undo step.
  const bool empty = GetSlideCount() == 0;
  if (empty) SuspendUndo();
  CPSlide* slide = NewSlide(kind, true, true);
  if (empty) ResumeUndo();
  return slide;
}
