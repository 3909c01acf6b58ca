/*
 * Ties each item to its task and to an owner that later deletes it, and gives part roots their
 * scope and XML access. Constructors do the handing over, so callers only need `new`. A part root
 * with an owner passes adopted items on; one without collects them and destroys them in its
 * destructor.
 */
#include "pptx/Item.h"

#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/Sbind.h"
#include "pptx/Exception.h"
#include "pptx/Task.h"

namespace msoxie {

namespace {
const vlo::deleter* ItemDeleter() { return &vlo::deleter_impl<Item, vlo::checked_deleter<Item>>::instance(); }
}  // namespace

Item::Item(Task* t) : task(t) { task->Adopt(this); }

Item::Item(Item* parent, ItemOwner* owner) : task(parent->GetTask()) {
  // Adopt runs while only the Item base exists, so an owner may store the pointer but not use the
  // derived class yet. With a null owner nothing records the item here, as for a free root, which
  // Release deletes.
  if (owner) owner->Adopt(this);
}

Item::~Item() = default;

sbind::impl::IOSCOPE* Item::GetIoScope() const { return task->GetIoScope(); }
CPDoc* Item::GetDocument() const { return task->GetDocument(); }
DocIOSite* Item::GetSite() const { return task->GetSite(); }
Presentation* Item::GetPresentation() const { return task->GetPresentation(); }
void Item::GetPackage(vlo::smart_pointer<opc::Package>& out) const {
  out = vlo::smart_pointer<opc::Package>(task->GetPackage());
}
void Item::GetColorManager(vlo::smart_pointer<dgxio::color::Manager>& out) const { task->GetColorManager(out); }

PItem::PItem(PartRoot* r) : Item(r, r), root(r) {}

PartRoot::PartRoot(Item* parent, ItemOwner* o, opc::Part* part) : Item(parent, o), owner(o) {
  if (!owner) ownIoScope = msox::create_ioscope();
  dgxio::CScope::Create(scope, task->GetRootScope(), part, ownIoScope);
}

PartRoot::~PartRoot() {
  if (ownIoScope) ownIoScope->Release();
  // Items may point at each other: none is deleted before all have been taken out of the set.
  auto items = std::move(adopted);
  // A moved-from map has unspecified content; clearing it makes AdoptedCount give 0 while the
  // items are destroyed.
  adopted.clear();
  // The map is ordered by pointer, not by creation, so no item's destructor may count on another
  // item still existing.
  for (auto& [item, deleter] : items) deleter->destroy(item);
  scope.reset();
}

sbind::impl::IOSCOPE* PartRoot::GetIoScope() const { return ownIoScope ? ownIoScope : task->GetIoScope(); }

void PartRoot::Release() {
  if (!owner) delete this;
}

void PartRoot::Adopt(Item* item) {
  if (!item) return;
  if (owner) {
    owner->Adopt(item);
    return;
  }
  // Reached only by a free root; emplace ignores a pointer already present, so destroy runs once
  // for it.
  adopted.emplace(item, ItemDeleter());
}

opc::Part* PartRoot::GetPart() const { return scope ? scope->GetPart() : nullptr; }

bool PartRoot::LoadXml(sbind::Element* element) {
  if (!element) return false;
  opc::Part* part = GetPart();
  if (!part) return false;
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
  return sbind::sax::load_element_here(GetIoScope(), nullptr, stream.get(), element);
}

void PartRoot::SaveXml(const sbind::Element* element) {
  if (!element) return;
  opc::Part* part = GetPart();
  if (!part) throw exception("a part to write has not been made");
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
  if (!sbind::sax::save_element(GetIoScope(), nullptr, nullptr, element, stream.get()))
    throw exception("the part " + stream->Name() + " could not be written");
}

}  // namespace msoxie
