#pragma once
// The HTML export wizard: seven pages (output, design, template, page structure, title block,
// pictures, colours) over the caller's settings record, the defaults, the saved designs and, at
// Finish, the checks, the offer to save the settings as a design and the design file.
#include <QString>

#include <filesystem>
#include <string>

#include "app/CPWizardBase.h"
#include "export/DesignPage.h"
#include "export/DesignStore.h"
#include "export/HtmlColorPage.h"
#include "platform/html/HtmlExportSettings.h"
#include "export/HtmlOutputPage.h"
#include "export/HtmlPageIds.h"
#include "export/HtmlTemplatePage.h"
#include "export/HtmlTypePages.h"

class CPColorScheme;

namespace HtmlExportUI {

/// Where the wizard finds its files; empty members take the program's own places.
struct WizardPlaces {
  /// The program's data folder (base::ProgramDataFolder()).
  std::filesystem::path programFolder;
  /// The design file (DesignFilePath()).
  std::filesystem::path designFile;
};

class CExportWizard : public CPWizardBase, public IExportWizardSite, public IHtmlWizardContext {
public:
  /// The user-interface language whose templates are used (only English ships).
  static constexpr char16_t kLanguage[] = u"en";

  CExportWizard(HtmlExportSettings* settings, const CPColorScheme* scheme, const QString& caption,
                QWidget* parent, int firstPage = 0, WizardPlaces places = {});
  ~CExportWizard() override;

  /// "HTMLTemplate/<language>/", relative to the program's data folder.
  std::u16string GetTemplateFolder() const { return m_templateFolder; }
  std::u16string GetDocumentName() const override { return m_documentName; }
  std::u16string BuiltInTemplateFolder() const override;
  /// The program's data folder, ending with "/".
  std::u16string ProgramFolder() const;
  const std::filesystem::path& DesignFilePathUsed() const { return m_designFilePath; }

  HtmlExportSettings& CurrentSettings() override { return *m_pSettings; }
  const HtmlExportSettings& DefaultSettings() const override { return m_defaultSettings; }
  CDesignStore& DesignStore() override { return m_designStore; }
  void ResetSettings() override;
  bool IsDefaultSettings() const;
  /// Both the output path and the template folder set; else the page to mend is activated and its
  /// message shown.
  bool CheckRequiredSettings();
  /// Finish: the active page's values, the checks, the design offer, the design file; the sheet ends
  /// with 55141. False when the wizard stays open.
  bool OnFinish();

  /// The save-design dialog of Finish (CSaveDesign run modally by default): the name in and out;
  /// false when cancelled.
  std::function<bool(std::u16string& name)> askDesignName;

  /// The presentation's display name; set by the export command before the wizard runs.
  std::u16string m_documentName;

  CDesignStore m_designStore;
  COutputOption m_outputPage;
  CDesignPage m_designPage;
  CTypePage m_typePage;
  CTitlePage m_titlePage;
  CImagePage m_imagePage;
  CColorSchemePage m_colorPage;
  CTemplatePage m_templatePage;

protected:
  void OnWizardFinish() override { OnFinish(); }

private:
  const CPColorScheme* m_pColorScheme;
  HtmlExportSettings* m_pSettings;
  HtmlExportSettings m_ownSettings;  // stands in when the caller gives no record
  HtmlExportSettings m_defaultSettings;
  std::filesystem::path m_designFilePath;
  std::u16string m_templateFolder;
  std::filesystem::path m_programFolder;
};

}  // namespace HtmlExportUI
