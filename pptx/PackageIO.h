#pragma once
// The doors between the document and the package reader and writer.
//
//   DocIOSite site(doc);
//   msoxie::RunReport report;
//   if (!msoxie::LoadPresentation(&site, path, &report)) show(report.error);
//   com::IoStatus status;
//   if (!msoxie::SavePresentation(&site, path, &status, &report)) show(status.code, report.error);
#include <filesystem>

#include "platform/com/HResult.h"
#include "pptx/Task.h"

namespace msoxie {

/// Reads the package at the path into the site's document: the document is reset to an empty
/// presentation first (unless the file is no package at all), undo recording is suspended for the
/// whole import and the document ends unmodified. False when the package cannot be read; the
/// report gets why, and the parts that could not be read.
bool LoadPresentation(DocIOSite* site, const std::filesystem::path& path, RunReport* report = nullptr);

/// Writes the site's document as a package at the path, for the extensions ".pptx", ".ppsx" and
/// ".potx" in any case. The file reaches the path only when everything was written: a failed save
/// leaves the file that was there as it was. On success the document's modified flag is cleared.
/// `status` (may be null) receives 0 or the failure's code; it is not touched for an extension that
/// cannot be saved.
bool SavePresentation(DocIOSite* site, const std::filesystem::path& path, com::IoStatus* status,
                      RunReport* report = nullptr);

}  // namespace msoxie
