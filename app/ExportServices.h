#pragma once
// The export commands' outside parts, installed at start-up: the image export wizard, the HTML export
// wizard, the HTML writer over the document and the dialog that offers the written start page.
#include <memory>
#include <string>

#include "app/DocumentCommands.h"
#include "export/CExportWizard.h"

namespace vl {

/// Installs the image wizard and the three HTML export parts into the document commands. `places`
/// tells the HTML wizard where its templates and design file are (empty: the program's own).
void InstallExportServices(HtmlExportUI::WizardPlaces places = {});

/// Runs ImageExportUI::CWizard on the request; after Finish the choice holds what the wizard chose.
/// Answers the wizard's result.
int RunImageExportWizard(const document_commands::ImageExportRequest& request,
                         document_commands::ImageExportChoice& choice);

/// Runs HtmlExportUI::CExportWizard; unless cancelled, `settings` receives the wizard's record (the
/// output path is the start page's full path) and `templateSubFolder` its template sub-folder.
bool RunHtmlExportWizard(HtmlExportSettings& settings, const CPColorScheme& scheme, const std::u16string& title,
                         const std::u16string& displayName, std::u16string& templateSubFolder,
                         const HtmlExportUI::WizardPlaces& places = {});

/// The HTML writer reading the document through its document source; null when it cannot be made.
std::unique_ptr<document_commands::IPHtmlExportWriter> CreateHtmlExportWriter();

/// The show-result dialog on the start page; true when the user pressed OK.
bool ShowHtmlExportResult(const std::u16string& startPage);

}  // namespace vl
