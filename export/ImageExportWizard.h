#pragma once
// The image export wizard: where and how slide images are written. It writes no image: after a run
// that returned ID_WIZFINISH the export command reads the folder (ending with "/", every level of it
// made), the base name, the extension with its dot, the slide choice, the slide numbers and the size,
// and saves each slide as folder + base name + its 1-based number + extension.
//
// Finish validates, remembers the size in `LastImageSize` and the folder in the profile
// ("DefaultSaveDir" at the top level), then makes the folder; a folder that cannot be made keeps the
// wizard open with the remembered values in place.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CPWizardBase.h"
#include "export/ImageExportPages.h"

class CPDoc;
class CPSlide;

namespace ImageExportUI {

/// Makes every missing level of a folder (relative folders from the current folder). False when a
/// level cannot be made or an existing file stands in its place.
bool CreateFolderPath(const std::u16string& path);

class CWizard : public CPWizardBase {
public:
  CWizard(const QString& caption, QWidget* parent, int firstPage = 0);
  ~CWizard() override;

  std::u16string GetOutputFolder() const { return m_outputPage.m_strOutputFolder; }
  std::u16string GetBaseName() const { return m_outputPage.m_strBaseName; }
  std::u16string GetExtension() const { return m_imgPage.m_strExtension; }
  void SetOutputFolder(const std::u16string& folder) { m_outputPage.m_strOutputFolder = folder; }

  /// The checks of Finish, each failure showing its message on the page to mend.
  bool ValidateSettings();

  COutputPage m_outputPage;
  CImgPage m_imgPage;
  /// The document's slide count: the highest number the slide list accepts. Set by the caller.
  std::int32_t m_nSlideCount = 0;

protected:
  bool OnInitDialog() override;
  void OnWizardFinish() override;
};

/// What the export command does around the wizard: before the run, the current slide's size in
/// points truncated to pixels and the slide count.
void PresetWizard(CWizard& wizard, CPDoc& doc, CPSlide& currentSlide);

/// After a run that returned ID_WIZFINISH: the chosen slides saved as the wizard says. False when any
/// file could not be written; their names are appended to `failed` for the command's message.
/// `currentNumber` is the current slide's 1-based position.
bool SaveChosenSlides(const CWizard& wizard, CPDoc& doc, CPSlide* currentSlide, std::int32_t currentNumber,
                      std::vector<std::u16string>* failed);

}  // namespace ImageExportUI
