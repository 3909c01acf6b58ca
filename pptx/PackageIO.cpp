#include "pptx/PackageIO.h"

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "document/CPPathParts.h"
#include "document/DocIOSite.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"

namespace msoxie {

namespace {

std::u16string LowerExtension(const std::filesystem::path& path) {
  std::u16string ext = CPPathParts(path).GetExtension();
  for (auto& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}

}  // namespace

bool LoadPresentation(DocIOSite* site, const std::filesystem::path& path, RunReport* report) {
  if (!site || !site->GetDocument()) return false;
  CPDoc* doc = site->GetDocument();
  auto pkg = opc::zip_package(path, opc::OpenMode::read);
  if (!pkg) return false;
  // A package that opened but names no presentation part is still read: the document is reset,
  // and the run finds nothing to import. Anything else that did not open leaves the document alone.
  const bool noMain = pkg->open_error() == opc::OpenError::no_main_part ||
                      pkg->open_error() == opc::OpenError::main_part_missing;
  if (!pkg->valid() && !noMain) {
    if (report) report->error = base::Utf16ToUtf8(pkg->error_message());
    return false;
  }
  doc->SuspendUndo();
  doc->InitNewPresentation();
  bool ok = false;
  if (pkg->valid()) {
    ok = RunImport(site, pkg, report);
  } else if (report) {
    report->error = base::Utf16ToUtf8(pkg->error_message());
  }
  doc->ResumeUndo();
  doc->SetModifiedFlag(false);
  return ok;
}

bool SavePresentation(DocIOSite* site, const std::filesystem::path& path, com::IoStatus* status, RunReport* report) {
  if (!site || !site->GetDocument()) return false;
  const std::u16string ext = LowerExtension(path);
  if (ext != u".pptx" && ext != u".ppsx" && ext != u".potx") {
    if (report) report->error = "presentations are saved only as .pptx, .ppsx or .potx";
    return false;
  }
  auto pkg = opc::zip_package(path, opc::OpenMode::create);
  if (!pkg) return false;
  bool ok = RunExport(site, pkg, status, report);
  if (ok) site->GetDocument()->SetModifiedFlag(false);
  return ok;
}

}  // namespace msoxie
