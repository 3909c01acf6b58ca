#pragma once
// One import or export run: the owner of every item made during it, the XML binding scope, the
// package, the document's site, the colour manager and the drawing model's root scope. The entry
// points make one task per run, keep one reference while it runs and release it, which deletes
// everything the run made.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/vlo.h"
#include "pptx/Item.h"

namespace dgxio {
class CCollector;
class CImages;
}  // namespace dgxio

namespace msoxie {

class PageFactory;

/// What a run leaves for the caller's message: why it failed, and the parts that did not read.
struct RunReport {
  std::string error;
  std::vector<std::string> warnings;
};

class Task : public vlo::I_ref_count, public ItemOwner {
public:
  /// A run over the site's document and the package; `pages` makes the page items (the registered
  /// factory when null). The site is the caller's.
  Task(DocIOSite* site, vlo::smart_pointer<opc::Package> package, PageFactory* pages = nullptr);
  ~Task() override;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  /// Keeps the item until the task goes; an item handed over twice is kept once.
  void Adopt(Item* item) override;

  /// Reads the package into the document: false without a main part, or when anything failed
  /// (the reason in the report).
  bool Import();
  /// Writes the document into the package and commits it. The status receives 0, the package's
  /// status, or E_FAIL when the run failed before the commit.
  bool Export(com::IoStatus* status);

  RootItem* GetRootItem() const { return rootItem_; }
  sbind::impl::IOSCOPE* GetIoScope() const { return ioScope_; }
  opc::Package* GetPackage() const { return package_.get(); }
  DocIOSite* GetSite() const { return site_; }
  CPDoc* GetDocument() const { return document_; }
  Presentation* GetPresentation() const { return presentation_; }
  void GetColorManager(vlo::smart_pointer<dgxio::color::Manager>& out) const;
  dgxio::CScope* GetRootScope() const { return rootScope_.get(); }
  PageFactory* GetPages() const { return pages_; }
  std::size_t ItemCount() const { return items_.size(); }
  const RunReport& Report() const { return report_; }

private:
  bool DoImport();
  bool DoExport(com::IoStatus* status);

  RootItem* rootItem_ = nullptr;
  std::map<Item*, const vlo::deleter*> items_;
  sbind::impl::IOSCOPE* ioScope_ = nullptr;
  vlo::smart_pointer<opc::Package> package_;
  DocIOSite* site_;
  CPDoc* document_;
  Presentation* presentation_ = nullptr;
  vlo::smart_pointer<dgxio::color::Manager> colors_;
  vlo::smart_pointer<dgxio::CCollector> collector_;
  vlo::smart_pointer<dgxio::CScope> rootScope_;
  PageFactory* pages_;
  RunReport report_;
};

/// One import run on the site and the package: the task made, run and released. `report`, when
/// given, receives the failure and the warnings.
bool RunImport(DocIOSite* site, vlo::smart_pointer<opc::Package> package, RunReport* report = nullptr,
               PageFactory* pages = nullptr);
/// One export run; `status` (may be null) receives the outcome's code.
bool RunExport(DocIOSite* site, vlo::smart_pointer<opc::Package> package, com::IoStatus* status,
               RunReport* report = nullptr, PageFactory* pages = nullptr);

}  // namespace msoxie
