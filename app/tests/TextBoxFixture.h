#pragma once
// A text box put on a slide of an open document, as the frame tests start their edits from.
#include <string_view>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "text/CPText.h"

namespace app_test {

/// A text box (shape type 202) of `bounds` holding `text`, appended to `slide` in one change of `doc`;
/// null when the object or its text could not be made.
inline CPSlideObject* AddTextBox(CPDoc* doc, CPSlide* slide, const CPRectF& bounds, std::u16string_view text) {
  auto change = doc->ChangeScope();
  CPRef<CPSlideObject> o;
  slide->CreateObjectWithBounds(o, 202, &bounds, 0);
  if (!o) return nullptr;
  CPSlideObject* box = o.get();
  slide->AppendObject(std::move(o));
  if (!box->EnsureText()) return nullptr;
  auto* body = dynamic_cast<CPText*>(box->GetText());
  if (!body) return nullptr;
  body->AssignText(text);
  return box;
}

}  // namespace app_test
