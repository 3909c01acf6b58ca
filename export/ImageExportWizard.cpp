/*
 * Takes an image export from its default settings to the saved files. The caller presets the slide
 * size and count, runs the wizard and then hands the same object to SaveChosenSlides, which reads
 * the members the pages filled. Finishing pulls in the active page, validates, remembers size and
 * folder, makes the folder and closes, and a failure on the way leaves the wizard open. Validation
 * also fills the slide numbers and ends the folder with a slash, and saving relies on both.
 */
#include "export/ImageExportWizard.h"

#include <filesystem>
#include <system_error>

#include "app/LastImageSize.h"
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSaveToImageManager.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/framework/ui/Frames.h"

namespace ImageExportUI {

namespace fs = std::filesystem;

namespace {
constexpr char16_t kDefaultSaveDir[] = u"DefaultSaveDir";

/// The profile is the program's own only while its application object runs.
bool ProgramsOwnApplication() { return framework::ui::CVLApp::Get() != nullptr; }

void Message(std::uint32_t id, const std::vector<std::u16string>& inserts = {}) {
  base::DoMessageBox(id, base::MessageButtons::Ok, base::MessageIcon::Warning, inserts);
}
}  // namespace

bool CreateFolderPath(const std::u16string& path) {
  if (path.empty()) return true;
  const fs::path folder = base::TextToPath(path);
  std::error_code ec;
  // Every missing level is made; a root or an existing folder is no error, an existing file is.
  fs::create_directories(folder, ec);
  if (ec) return false;
  // Asked of the disk, since create_directories returns false for a folder that was already there.
  return fs::is_directory(folder, ec);
}

CWizard::CWizard(const QString& caption, QWidget* parent, int firstPage) : CPWizardBase(caption, parent, firstPage) {
  AddPage(&m_outputPage);
  AddPage(&m_imgPage);
}

CWizard::~CWizard() = default;

bool CWizard::OnInitDialog() {
  // The defaults come before the base makes the first page, whose exchange shows them.
  if (m_outputPage.m_strOutputFolder.empty())
    m_outputPage.m_strOutputFolder =
        ProgramsOwnApplication() ? base::AppProfile().GetString(u"", kDefaultSaveDir, u"") : std::u16string();
  // Only an empty member gets a default, so a name set by the caller before the run stays.
  if (m_outputPage.m_strBaseName.empty()) m_outputPage.m_strBaseName = u"slide";
  return CPWizardBase::OnInitDialog();
}

bool CWizard::ValidateSettings() {
  if (m_outputPage.m_strOutputFolder.empty() || m_outputPage.m_strBaseName.empty()) {
    SetActivePage(&m_outputPage);
    Message(ids::kMsgFolderOrNameMissing);
    return false;
  }
  // The list is parsed for the listed choice only. The empty text needs its own test because
  // ParseSlideList accepts it.
  if (m_outputPage.m_nSlideChoice == 2 &&
      (m_outputPage.m_strSlideList.empty() || !m_outputPage.ParseSlideList())) {
    SetActivePage(&m_outputPage);
    Message(ids::kMsgBadSlideList);
    return false;
  }
  if (m_imgPage.m_nWidth != 0 && m_imgPage.m_nHeight != 0) {
    std::u16string folder = m_outputPage.m_strOutputFolder;
    // Calling back() needs a non-empty folder, which the first check ensures. "out" becomes
    // "out/", so saving can join the parts without a separator.
    if (folder.back() != u'/') {
      folder += u'/';
      SetOutputFolder(folder);
    }
    return true;
  }
  SetActivePage(&m_imgPage);
  Message(ids::kMsgNoSize);
  return false;
}

void CWizard::OnWizardFinish() {
  // Texts typed on the open page are not in its members yet. If the exchange refuses one, nothing
  // is validated or remembered.
  if (framework::ui::CXHelpPropertyPage* page = GetActivePage(); page && !page->UpdateData(true)) return;
  if (!ValidateSettings()) return;
  // The size and the folder are remembered before the folder is made, and stay so when that fails.
  LastImageSize::width = m_imgPage.m_nWidth;
  LastImageSize::height = m_imgPage.m_nHeight;
  if (ProgramsOwnApplication()) base::AppProfile().WriteString(u"", kDefaultSaveDir, m_outputPage.m_strOutputFolder);
  if (!CreateFolderPath(m_outputPage.m_strOutputFolder)) {
    Message(ids::kMsgFolderNotMade, {m_outputPage.m_strOutputFolder});
    return;
  }
  EndDialog(ID_WIZFINISH);
}

void PresetWizard(CWizard& wizard, CPDoc& doc, CPSlide& currentSlide) {
  float width = 0, height = 0;
  currentSlide.GetSlideSize(width, height);
  // Has to happen before the image page is initialised, since that takes these values as the
  // slide's own size. The cast drops the fraction: 719.9 becomes 719.
  wizard.m_imgPage.m_nWidth = static_cast<std::int32_t>(width);
  wizard.m_imgPage.m_nHeight = static_cast<std::int32_t>(height);
  wizard.m_nSlideCount = doc.GetSlideCount();
}

bool SaveChosenSlides(const CWizard& wizard, CPDoc& doc, CPSlide* currentSlide, std::int32_t currentNumber,
                      std::vector<std::u16string>* failed) {
  CPSaveToImageManager manager(wizard.m_imgPage.m_nWidth, wizard.m_imgPage.m_nHeight);
  const std::u16string folder = wizard.GetOutputFolder(), name = wizard.GetBaseName(),
                       extension = wizard.GetExtension();
  switch (wizard.m_outputPage.m_nSlideChoice) {
    case 0:
      return manager.SaveAllSlides(&doc, folder, name, extension, failed);
    // Only this choice uses currentSlide and currentNumber. Folder "out/", name "slide", number 3
    // and ".jpg" give "out/slide3.jpg".
    case 1: {
      const std::u16string path = folder + name + base::Utf8ToUtf16(std::to_string(currentNumber)) + extension;
      if (manager.SaveSlideToFile(currentSlide, path)) return true;
      // The list is optional; without one the caller learns of the failure from the result alone.
      if (failed) failed->push_back(path);
      return false;
    }
    case 2:
      return manager.SaveSlidesByNumber(&doc, folder, name, extension, wizard.m_outputPage.m_slideNumbers, failed);
    default:
      // An unknown choice writes nothing and counts as success.
      return true;
  }
}

}  // namespace ImageExportUI
