/*
 * Turns embedded payloads and links into items that are plain data, and keeps one process-wide
 * table from class id to factory. Loading and linking fill an EmbeddedObject and move it into an
 * Item without consulting the table, so a class id found in a payload selects no code.
 * CreateNewItem alone looks a factory up, under the lock that RegisterNewItemClass also takes to
 * change the table.
 */
#include "platform/ole/ContainerItem.h"

#include <map>
#include <mutex>

#include "platform/storage/CompoundFile.h"

namespace ole {

namespace {

struct Registry {
  std::mutex lock;
  std::map<CLSID, NewItemFactory> factories;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

class Item final : public ContainerItem {
public:
  explicit Item(EmbeddedObject object) : ContainerItem(std::move(object)) {}
};

}  // namespace

std::unique_ptr<ContainerItem> ContainerItem::LoadFromPayload(std::u16string progId, std::vector<std::byte> bytes) {
  EmbeddedObject o;
  o.progId = std::move(progId);
  // Must run before the move below, which takes the bytes away.
  if (auto file = storage::CompoundFile::Open(bytes)) {
    o.compoundFile = true;
    o.classId = file->RootClassId();
  }
  o.bytes = std::move(bytes);
  return std::make_unique<Item>(std::move(o));
}

std::unique_ptr<ContainerItem> ContainerItem::CreateLink(std::u16string targetUri, std::u16string progId) {
  EmbeddedObject o;
  o.progId = std::move(progId);
  o.linkTarget = std::move(targetUri);
  return std::make_unique<Item>(std::move(o));
}

std::unique_ptr<ContainerItem> ContainerItem::CreateNewItem(const CLSID& classId) {
  // The factory is copied out and called after the lock is released, so it may itself register
  // classes or create items; the mutex is not recursive.
  NewItemFactory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.factories.find(classId);
    if (it == r.factories.end()) return nullptr;
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

std::unique_ptr<ContainerItem> ContainerItem::Clone() const { return std::make_unique<Item>(object_); }

std::u16string ContainerItem::GetUserType() const {
  return object_.userType.empty() ? object_.progId : object_.userType;
}

void RegisterNewItemClass(const CLSID& classId, NewItemFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  if (factory) r.factories[classId] = std::move(factory);
  else r.factories.erase(classId);
}

}  // namespace ole
