#include "document/DocIOSite.h"

#include <vector>

#include "document/CPDoc.h"

namespace {

std::int32_t IdOf(const CPSlide* page) { return page ? page->GetId() : -1; }

}  // namespace

DocIOSite::DocIOSite(CPDoc* document) : document_(document) {}
DocIOSite::~DocIOSite() = default;

bool DocIOSite::BeginImport() {
  if (!document_) return false;
  CPDoc& doc = *document_;
  auto change = doc.ChangeScope();
  firstMasterId_ = -1;
  doc.SuspendUndo();
  doc.ReleaseDefaultTextStyle();
  // Each page decides whether it leaves: normal slides do, masters stay, layouts leave when unused.
  // A page that left is no longer selected.
  for (CPSlideCollection* collection : {&doc.Slides(), &doc.Masters()}) {
    std::vector<CPRef<CPSlide>> pages;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i) pages.push_back(collection->GetAt(i));
    for (const CPRef<CPSlide>& page : pages) {
      page->RemoveFromDocument(0);
      if (CPSelection* selection = doc.GetSelection(); selection && page->IsRemoved())
        selection->DropSlide(page.get(), nullptr);
    }
  }
  doc.ResumeUndo();
  doc.CreateDefaultTextStyle();
  return true;
}

CPSlide* DocIOSite::CreateMaster(CPSlide* parent, std::uint32_t flags) {
  if (!document_) return nullptr;
  CPSlide* made = document_->AddImportMaster(IdOf(parent), flags);
  if (made && !parent && firstMasterId_ == -1) firstMasterId_ = made->GetId();
  return made;
}

CPSlide* DocIOSite::GetNotesMaster(std::uint32_t flags) {
  return document_ ? document_->GetNotesMaster(flags, true) : nullptr;
}

CPSlide* DocIOSite::CreateSlide(CPSlide* layout, std::uint32_t flags) {
  if (!document_) return nullptr;
  // A slide without a layout goes on the package's first master rather than on the editor's default
  // master, which would otherwise stay in the presentation for that slide alone.
  return document_->AddImportSlide(layout ? layout->GetId() : firstMasterId_, flags);
}

CPSlide* DocIOSite::GetNotesPage(CPSlide* slide, std::uint32_t flags) {
  if (!slide) return nullptr;
  if (CPSlide* page = slide->GetNotesSlide()) return page;
  IPSSlide* site = slide->GetSite();
  if (!site || !site->CreateNotesPage(slide, flags, true)) return nullptr;
  return slide->GetNotesSlide();
}

bool DocIOSite::EndImport() {
  if (!document_) return false;
  CPDoc& doc = *document_;
  auto change = doc.ChangeScope();
  if (!doc.FinishImport()) return false;
  if (doc.GetSlideCount() > 0) {
    doc.EnsureSelection();
    doc.Slides().GetFirst()->Select(select_flags::kReplace);
  }
  return true;
}
