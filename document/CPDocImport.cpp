// The document's side of an import: pages made in import mode, added to their collections, and the
// end of the import that resolves their masters and drops the masters and layouts nothing uses.
#include <vector>

#include "document/CPDoc.h"
#include "document/CPNormalSlide.h"
#include "document/CPTempMasterSlide.h"

CPRef<CPSlide> CPDoc::CreateImportMaster(std::int32_t parentId, std::uint32_t flags) {
  auto change = ChangeScope();
  const bool layout = parentId != -1;
  CPRef<CPSlide> slide =
      MakeSlide(layout ? &CPTempMasterSlide::Make : masterClass_, &xMasterSite_, NextMasterId(), false, nullptr, true, flags);
  if (layout)
    if (auto* temp = dynamic_cast<CPTempMasterSlide*>(slide.get())) temp->SetParentId(parentId);
  return slide;
}

CPRef<CPSlide> CPDoc::CreateImportSlide(std::int32_t masterId, std::uint32_t flags) {
  auto change = ChangeScope();
  if (masters_->IsEmpty() && !CreateDefaultMaster()) return {};
  CPRef<CPSlide> slide = MakeSlide(normalClass_, &xNormalSite_, NextSlideId(), true, nullptr, true, flags);
  if (auto* normal = dynamic_cast<CPNormalSlide*>(slide.get())) normal->SetMasterId(masterId);
  return slide;
}

CPSlide* CPDoc::AddImportMaster(std::int32_t parentId, std::uint32_t flags) {
  auto change = ChangeScope();
  CPRef<CPSlide> slide = CreateImportMaster(parentId, flags);
  if (!slide) return nullptr;
  CPSlide* raw = slide.get();
  return xMasterSite_.Insert(raw, -1) == 0 ? raw : nullptr;
}

CPSlide* CPDoc::AddImportSlide(std::int32_t masterId, std::uint32_t flags) {
  auto change = ChangeScope();
  CPRef<CPSlide> slide = CreateImportSlide(masterId, flags);
  if (!slide) return nullptr;
  CPSlide* raw = slide.get();
  return xNormalSite_.Insert(raw, -1) == 0 ? raw : nullptr;
}

bool CPDoc::FinishImport() {
  auto change = ChangeScope();
  if (notesMaster_) notesMaster_->EndImport();
  // Ending an import changes no collection, but a snapshot keeps the walk independent of that.
  for (CPSlideCollection* collection : {masters_.get(), slides_.get()}) {
    std::vector<CPRef<CPSlide>> pages;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i) pages.push_back(collection->GetAt(i));
    for (const CPRef<CPSlide>& page : pages)
      if (!page->EndImport()) return false;
  }
  std::vector<CPRef<CPSlide>> unused;
  for (std::int32_t i = 0; i < masters_->GetCount(); ++i)
    if (CPRef<CPSlide> master = masters_->GetAt(i); master->UseCount() == 0) unused.push_back(master);
  for (const CPRef<CPSlide>& master : unused) xMasterSite_.Remove(master.get());
  return true;
}
