/*
 * Answers whether a print job has anything to print: the scope asks the document, which walks the
 * slides until one reports itself printable, and the user gets a message if none does.
 */
#include "document/CPPrintScope.h"

#include <string>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"

bool CPPrintScope::HasPrintableSlides() { return doc_ ? doc_->HasPrintableSlides(*this) : false; }

bool CPPrintScope::CheckNotEmpty() {
  if (HasPrintableSlides()) return true;
  if (base::LoadString(kNothingToPrint)) {
    base::DoMessageBox(kNothingToPrint, base::MessageButtons::Ok, base::MessageIcon::Information);
  } else {
    // The language resources lack the text: the built-in one.
    base::DoMessageBox(u"VLPresent found nothing to print.", base::MessageButtons::Ok,
                       base::MessageIcon::Information);
  }
  return false;
}

bool CPDoc::HasPrintableSlides(CPPrintScope& scope) {
  CPSlideCollection* slides = nullptr;
  if (IPPrintSource* source = scope.Source()) slides = source->GetPrintSlides();
  // Only a null collection falls back to the normal slides; an empty one from the source means
  // nothing to print.
  if (!slides) slides = &Slides();
  if (!slides->IsEmpty()) {
    const CPSlideCollection& walked = *slides;
    CPSlideCollection::ConstIterator* it = walked.CreateIterator();
    for (; it && !it->IsDone(); it->Next()) {
      CPRef<CPSlide> slide = it->Current();
      // The return value just ends the walk; the answer is the mark left in the scope.
      if (slide && slide->CheckPrintable(scope)) break;
    }
    if (it) it->Release();
  }
  return scope.Found();
}

bool CPSlide::CheckPrintable(CPPrintScope& scope) {
  scope.SetFound();
  return true;
}
