/*
 * Runs one import or export of a presentation package from start to end. RunImport and RunExport
 * make a reference-counted Task, call its Import or Export, copy the report out and release the
 * task. Import finds the main part through the package's office document relationship and loads
 * the presentation from it; Export creates the main part, lets the presentation save itself into
 * the package, then commits. Both wrap an inner method so that an exception ends as an error text
 * in the report and a false result.
 */
#include "pptx/Task.h"

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "document/DocIOSite.h"
#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"
#include "drawingml/fill/Images.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/xml/Sbind.h"
#include "pptx/Exception.h"
#include "pptx/Pages.h"
#include "pptx/Presentation.h"

namespace msoxie {

exception::~exception() = default;

namespace {

const opc::URI& OfficeDocumentType() {
  static const opc::URI type(package::kRelOfficeDocument);
  return type;
}

/// The main content type by the package's file extension; the plain presentation one for any other.
const char16_t* MainTypeOf(const opc::Package& pkg) {
  // The extension keeps its leading dot and only A to Z are lowered, so "Deck.PPTX" is looked up
  // as ".pptx" whatever the locale.
  std::u16string ext = pkg.path().extension().u16string();
  for (auto& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return package::MainContentType(ext);
}

}  // namespace

Task::Task(DocIOSite* site, vlo::smart_pointer<opc::Package> package, PageFactory* pages)
    : ioScope_(msox::create_ioscope()),
      package_(std::move(package)),
      site_(site),
      document_(site ? site->GetDocument() : nullptr),
      colors_(dgxio::color::Manager::Create()),
      pages_(pages ? pages : GetPageFactory()) {
  rootItem_ = new RootItem(this);
  collector_ = vlo::smart_pointer<dgxio::CCollector>::adopt(vlo::FINAL_ref_count<dgxio::CCollector>::Create());
  // The image source comes with a reference, given back below once the image collection is made.
  // Without a document the collection gets a null store.
  IImageSource* store = document_ ? document_->GetImageSource() : nullptr;
  auto images = vlo::smart_pointer<dgxio::CImages>::adopt(
      vlo::FINAL_ref_count<dgxio::CImages>::Create(std::u16string(u"/ppt/media/img"), store));
  if (store) store->Release();
  dgxio::CScope::CreateRoot(rootScope_, nullptr, ioScope_, images.get());
}

Task::~Task() {
  if (ioScope_) ioScope_->Release();
  ioScope_ = nullptr;
  rootScope_.reset();
  collector_.reset();
  colors_.reset();
  package_.reset();
  // Items last. They may point at each other, so the set is emptied before any is deleted.
  auto items = std::move(items_);
  // A moved-from map has no guaranteed contents. Clearing it means an item's destructor that
  // reaches items_ finds it empty while the local map is walked.
  items_.clear();
  for (auto& [item, deleter] : items) deleter->destroy(item);
}

void Task::GetColorManager(vlo::smart_pointer<dgxio::color::Manager>& out) const { out = colors_; }

// The item pointer is the map key, so a second emplace of the same item changes nothing and the
// item is destroyed once.
void Task::Adopt(Item* item) {
  if (item) items_.emplace(item, &vlo::deleter_impl<Item, vlo::checked_deleter<Item>>::instance());
}

bool Task::Import() {
  try {
    return DoImport();
  } catch (const std::exception& e) {
    report_.error = e.what();
  } catch (...) {
    report_.error = "the package could not be read";
  }
  return false;
}

bool Task::DoImport() {
  if (!package_) return false;
  opc::Relationship* main = package_->relationships().first_of_type(OfficeDocumentType());
  if (!main || !main->target_part()) {
    report_.error = "the package has no presentation part";
    return false;
  }
  presentation_ = new Presentation(rootItem_, main->target_part());
  presentation_->Load();
  presentation_->FinishLoad();
  // Failures gathered in the XML scope do not fail the import. Each becomes a warning, prefixed by
  // its source if it has one: "a.xml" and "bad" give "a.xml: bad".
  for (const auto& failure : ioScope_->failures())
    report_.warnings.push_back(failure.source.empty() ? failure.message : failure.source + ": " + failure.message);
  return true;
}

bool Task::Export(com::IoStatus* status) {
  if (status) status->code = 0;
  try {
    return DoExport(status);
  } catch (const std::exception& e) {
    report_.error = e.what();
  } catch (...) {
    report_.error = "the package could not be written";
  }
  // Reached only after an exception. A commit that fails returns through DoExport above and keeps
  // the package's own code.
  if (status) status->code = E_FAIL;
  return false;
}

bool Task::DoExport(com::IoStatus* status) {
  if (!package_) throw exception("no package to write");
  opc::Part* main = package_->create_part(u"/ppt/presentation.xml", MainTypeOf(*package_));
  if (!main) throw exception("the presentation part could not be made");
  package_->add_default_content_type(u"png", u"image/png");
  package_->add_default_content_type(u"xml", u"application/xml");
  package_->add_default_content_type(u"rels", u"application/vnd.openxmlformats-package.relationships+xml");
  package_->relationships().add(main, OfficeDocumentType());
  presentation_ = new Presentation(rootItem_, main);
  presentation_->Save();
  presentation_->SaveMainPart();
  // The commit follows all parts and relationships made above; the code and message read after it
  // describe its outcome.
  bool ok = package_->commit();
  if (status) status->code = package_->status();
  if (!ok) report_.error = base::Utf16ToUtf8(package_->status_message());
  return ok;
}

bool RunImport(DocIOSite* site, vlo::smart_pointer<opc::Package> package, RunReport* report, PageFactory* pages) {
  auto* task = new vlo::FINAL_ref_count<Task>(site, package, pages);
  task->AddRef();
  bool ok = task->Import();
  if (report) *report = task->Report();
  // The report lives inside the task, so it has to be copied before this release, which ends the
  // task.
  task->Release();
  package.reset();
  return ok;
}

bool RunExport(DocIOSite* site, vlo::smart_pointer<opc::Package> package, com::IoStatus* status, RunReport* report,
               PageFactory* pages) {
  auto* task = new vlo::FINAL_ref_count<Task>(site, package, pages);
  task->AddRef();
  bool ok = task->Export(status);
  if (report) *report = task->Report();
  task->Release();
  package.reset();
  return ok;
}

}  // namespace msoxie
