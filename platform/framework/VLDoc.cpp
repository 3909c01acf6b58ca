/*
 * Gives a document its default life cycle: starting or opening empties it and clears the modified
 * flag, while closing tells the views, empties it and then tells the owner. Views are plain
 * pointers, each listed once, and the document never deletes them.
 */
#include "platform/framework/VLDoc.h"

#include <algorithm>

namespace framework {

CVLDoc::~CVLDoc() = default;

bool CVLDoc::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool CVLDoc::OnOpenDocument(const std::u16string& path) {
  DeleteContents();
  SetModifiedFlag(false);
  return false;  // the base reads nothing
}

bool CVLDoc::OnSaveDocument(const std::u16string&) { return false; }

// The flag stops a second entry when a callback closes the document again; it is reset only when
// there is no owner to tell.
void CVLDoc::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  // A view may leave the list while it goes; walk a copy.
  const std::vector<IVLDocView*> views = views_;
  // A view that an earlier callback removed is skipped, since it may already be destroyed.
  for (IVLDocView* v : views)
    if (std::find(views_.begin(), views_.end(), v) != views_.end()) v->OnDocumentClosing();
  views_.clear();
  DeleteContents();
  if (IVLDocOwner* owner = owner_) {
    // Cleared before the call, because no member may be touched after it.
    owner_ = nullptr;
    owner->OnDocumentClosed(this);  // may delete this
    return;
  }
  closing_ = false;
}

bool CVLDoc::SaveModified() { return !IsModified() || AskSaveModified(); }

void CVLDoc::AddView(IVLDocView* view) {
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CVLDoc::RemoveView(IVLDocView* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

void CVLDoc::UpdateAllViews(IVLDocView* sender, std::uintptr_t hint) {
  const std::vector<IVLDocView*> views = views_;
  for (IVLDocView* v : views)
    if (v != sender) v->OnDocUpdate(sender, hint);
}

}  // namespace framework
