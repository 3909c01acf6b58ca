/*
 * Settles a layout's parent at the end of an import, keeps a used layout in the document and
 * shares its open command for placeholder types 1 and 2.
 */
#include "document/CPTempMasterSlide.h"

#include "document/CPUpdateCommand.h"

bool CPTempMasterSlide::EndImport() {
  IPSSlide* site = GetSite();
  CPSlide* found = site ? site->FindMaster(parentId_) : nullptr;
  // The id is compared again, so a master with another id is never taken as the parent.
  parent_ = found && found->GetId() == parentId_ ? found : nullptr;
  if (!CPMasterSlide::EndImport()) return false;
  // Counted only after the base import succeeds, so a failed one leaves the parent's count alone.
  if (parent_) parent_->IncrementUseCount();
  return true;
}

void CPTempMasterSlide::RemoveFromDocument(std::uint32_t) {
  if (UseCount() != 0) return;
  if (IPSSlide* site = GetSite()) site->Remove(this);
}

CPUpdateCommand* CPTempMasterSlide::GetUpdateCommand(std::int32_t, CPSlideObject* object) {
  if (!object || (object->GetPlaceholderType() != 1 && object->GetPlaceholderType() != 2) || !open_) return nullptr;
  open_->AddRefCount();
  return open_.get();
}
