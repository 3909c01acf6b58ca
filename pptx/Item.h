#pragma once
// The item tree of one import or export run. Every object the package reader and writer makes during
// a run is an item: it knows its run (the task) and hands itself, when it is made, to an owner that
// finally deletes it. Items never delete one another; the task is the owner of last resort, and a
// free part root (one made without an owner) keeps its own items until it is released.
//
//   auto* root = new SomePartRoot(presentation, task, part);   // owned: the task deletes it
//   auto* item = new SomePItem(root);                          // ends with the task as well
#include <cstddef>
#include <map>

#include "platform/com/vlo.h"

class CPDoc;
class DocIOSite;

namespace opc {
class Package;
class Part;
}  // namespace opc
namespace sbind {
class Element;
namespace impl {
class IOSCOPE;
}
}  // namespace sbind
namespace dgxio {
class CScope;
namespace color {
class Manager;
}
}  // namespace dgxio

namespace msoxie {

class Item;
class Presentation;
class Task;

/// Whoever keeps items until it is destroyed.
class ItemOwner {
public:
  /// Takes the item; an item handed over twice is kept once.
  virtual void Adopt(Item* item) = 0;

protected:
  ~ItemOwner() = default;
};

class Item {
public:
  /// An item of the task, adopted by it (the task's root item).
  explicit Item(Task* task);
  /// An item of the parent's task, handed to `owner` when one is given.
  Item(Item* parent, ItemOwner* owner);
  virtual ~Item();
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  /// The XML binding scope the item reads and writes with: the task's.
  virtual sbind::impl::IOSCOPE* GetIoScope() const;

  Task* GetTask() const { return task; }
  CPDoc* GetDocument() const;
  DocIOSite* GetSite() const;
  /// The run's presentation item; null before the run has made it.
  Presentation* GetPresentation() const;
  /// The package, with a reference for the caller.
  void GetPackage(vlo::smart_pointer<opc::Package>& out) const;
  /// The run's colour manager, with a reference for the caller.
  void GetColorManager(vlo::smart_pointer<dgxio::color::Manager>& out) const;

  /// Set by a part loader once it has loaded; a loader that finds it set returns at once.
  bool loaded = false;

protected:
  Task* task;
};

class PartRoot;

/// An item that lives inside one part: handed to its part root when made.
class PItem : public Item {
public:
  explicit PItem(PartRoot* root);
  PartRoot* GetRoot() const { return root; }

protected:
  PartRoot* root;
};

/// An item bound to one package part, with the part's drawing-model scope and the calls that read
/// and write the part's XML. An owned root passes the items it adopts on to its owner; a free root
/// keeps them itself, has an XML binding scope of its own and is deleted by Release.
class PartRoot : public Item, public ItemOwner {
public:
  PartRoot(Item* parent, ItemOwner* owner, opc::Part* part);
  ~PartRoot() override;

  sbind::impl::IOSCOPE* GetIoScope() const override;
  /// Deletes a free root and every item it adopted; nothing for an owned root.
  virtual void Release();
  void Adopt(Item* item) override;

  opc::Part* GetPart() const;
  /// The drawing-model scope bound to the part (a child of the run's root scope).
  dgxio::CScope* GetScope() const { return scope.get(); }
  bool IsFree() const { return owner == nullptr; }
  /// How many items a free root keeps.
  std::size_t AdoptedCount() const { return adopted.size(); }

  /// Reads the part's XML into the element; false for a null element (the part is not touched),
  /// a root without a part, or a part that does not parse (the element keeps what was read, and
  /// the failure is listed in the binding scope).
  bool LoadXml(sbind::Element* element);
  /// Writes the element as the part's XML; nothing for a null element. Throws msoxie::exception
  /// when there is no part or the write fails.
  void SaveXml(const sbind::Element* element);

protected:
  ItemOwner* owner;
  sbind::impl::IOSCOPE* ownIoScope = nullptr;
  vlo::smart_pointer<dgxio::CScope> scope;
  std::map<Item*, const vlo::deleter*> adopted;
};

/// The root of a run's item tree: stands for no part.
class RootItem final : public Item {
public:
  explicit RootItem(Task* task) : Item(task) {}
};

}  // namespace msoxie
