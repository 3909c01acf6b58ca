#include "export/CExportWizard.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "document/CPColorScheme.h"
#include "platform/base/Folders.h"
#include "platform/base/Paths.h"
#include "platform/base/UiServices.h"

namespace HtmlExportUI {

namespace fs = std::filesystem;

namespace {

std::u16string WithSeparator(std::u16string folder) {
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

}  // namespace

CExportWizard::CExportWizard(HtmlExportSettings* settings, const CPColorScheme* scheme, const QString& caption,
                             QWidget* parent, int firstPage, WizardPlaces places)
    : CPWizardBase(caption, parent, firstPage),
      m_pColorScheme(scheme),
      m_pSettings(settings ? settings : &m_ownSettings) {
  AddPage(&m_outputPage);
  AddPage(&m_designPage);
  AddPage(&m_templatePage);
  AddPage(&m_typePage);
  AddPage(&m_titlePage);
  AddPage(&m_imagePage);
  AddPage(&m_colorPage);

  m_templateFolder = std::u16string(u"HTMLTemplate/") + kLanguage + u"/";
  m_programFolder = places.programFolder.empty() ? base::ProgramDataFolder() : places.programFolder;

  HtmlExportSettings& d = m_defaultSettings;
  SetWizardDefaults(d);
  if (m_pColorScheme) {
    // As many entries as the scheme holds; a missing entry counts 0.
    std::vector<COLORREF> colours(static_cast<std::size_t>(std::max(m_pColorScheme->GetCount(), 8)), 0);
    std::int32_t count = 0;
    m_pColorScheme->GetColors(colours.data(), count);
    auto entry = [&](std::size_t i) { return i < static_cast<std::size_t>(count) ? colours[i] : 0u; };
    d.backgroundColor = entry(0);
    d.textColor = entry(1);
    d.accentColor = entry(5);
    d.linkColor = entry(6);
    d.followedLinkColor = entry(7);
  }
  d.templateRoot = BuiltInTemplateFolder();
  d.templateFolder = BuiltInTemplateFolder() + u"Board/";
  d.pageExtension = u"html";

  ResetSettings();

  m_designFilePath = places.designFile.empty() ? DesignFilePath() : places.designFile;
  m_designStore.Load(m_designFilePath);  // a missing or foreign file leaves the store empty

  askDesignName = [this](std::u16string& name) {
    CSaveDesign dialog(this);
    dialog.m_strName = name;
    if (dialog.DoModal() != framework::ui::IDOK) return false;
    name = dialog.m_strName;
    return true;
  };
}

CExportWizard::~CExportWizard() {
  // The caller's record is released here: it is used only between the run and the destruction.
  InitSettings(*m_pSettings);
  InitSettings(m_defaultSettings);
}

std::u16string CExportWizard::ProgramFolder() const { return WithSeparator(base::PathToText(m_programFolder)); }

std::u16string CExportWizard::BuiltInTemplateFolder() const { return ProgramFolder() + m_templateFolder; }

void CExportWizard::ResetSettings() {
  InitSettings(*m_pSettings);
  CopySettings(*m_pSettings, m_defaultSettings);
}

bool CExportWizard::IsDefaultSettings() const { return IsSameSettings(*m_pSettings, m_defaultSettings); }

bool CExportWizard::CheckRequiredSettings() {
  if (IsEmptySetting(m_pSettings->outputPath)) {
    SetActivePage(&m_outputPage);
    base::DoMessageBox(strings::kNoOutputPath, base::MessageButtons::Ok);
    return false;
  }
  if (IsEmptySetting(m_pSettings->templateFolder)) {
    SetActivePage(&m_templatePage);
    base::DoMessageBox(strings::kNoTemplateFolder, base::MessageButtons::Ok);
    return false;
  }
  return true;
}

bool CExportWizard::OnFinish() {
  // 1. The active page's values reach the record.
  framework::ui::CXHelpPropertyPage* page = GetActivePage();
  if (page) {
    if (!page->UpdateData(true)) return false;
    if (!page->OnKillActive()) return false;
  }
  // 2. The required settings.
  if (!CheckRequiredSettings()) return false;
  // 3. The output folder should exist; the writer makes it when the user goes on.
  const fs::path folder = base::RemoveFileSpec(base::TextToPath(UpToZero(*m_pSettings->outputPath)));
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    if (base::DoMessageBox(strings::kMissingOutputFolder, base::MessageButtons::YesNo, base::MessageIcon::Question,
                           {base::PathToText(folder)}) != base::MessageAnswer::Yes)
      return false;
  }
  // 4. Settings other than the defaults may be saved as a design.
  if (!IsDefaultSettings()) {
    std::u16string name;
    bool offer = true;
    if (m_designPage.m_bUseDefault == 0) {
      if (const HtmlExportSettings* design = m_designStore.GetDesign(m_designPage.m_strDesign)) {
        name = m_designPage.m_strDesign;
        offer = !IsSameSettings(*design, *m_pSettings);
      }
    }
    if (offer && askDesignName && askDesignName(name)) m_designStore.AddDesign(*m_pSettings, name);
  }
  // 5. The design file, whether or not a design was added or deleted; a failure is told and the
  // export goes on.
  if (!m_designStore.Save(m_designFilePath))
    base::DoMessageBox(strings::kDesignFileNotWritten, base::MessageButtons::Ok, base::MessageIcon::Warning,
                       {base::PathToText(m_designFilePath)});
  // 6. Done.
  EndDialog(ID_WIZFINISH);
  return true;
}

}  // namespace HtmlExportUI
