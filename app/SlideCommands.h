#pragma once
// The selection's slide commands (IMP_commands_selection_slide): the layout of the selected slides,
// moving the current slide up or down, deleting the selected slides, the slide background, the
// colour scheme and saving the current slide as a picture; and the picture-size dialog of that
// command (CPImagePropertiesDlg).
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "app/CommandHandlers.h"
#include "app/LastImageSize.h"
#include "document/CPColorScheme.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/ui/Dialogs.h"

namespace slide_command_ids {
constexpr std::uint32_t ID_PREZ_SLIDELAYOUT = 17308, kRibbonCommand = 40359, ID_PREZ_SLIDEUP = 17299,
                        ID_PREZ_SLIDEDOWN = 17300, ID_PREZ_SAVESLIDETOIMAGE = 40254, ID_PREZ_SLIDEDELETE = 17301,
                        ID_PREZ_FORMAT_BACKGROUND = 17295, ID_PREZ_FORMAT_SLIDECOLORSCHEME = 40215;
/// The caption of the colour scheme sheet.
constexpr std::uint32_t kColorSchemeCaption = 17336;
/// The request of a layout chosen in the gallery (its body: the layout item's resource id).
constexpr std::uint32_t kLayoutChosen = 400;
}  // namespace slide_command_ids

namespace slide_commands {
/// Runs the colour scheme sheet: its caption, the master's scheme list (the sheet edits it in place)
/// and the scheme that applies now. Answers how the sheet closed (IDOK: apply to all, ID_APPLY_NOW:
/// apply to the selected slides, IDCANCEL) and puts the chosen scheme into `result`.
using ColorSchemeSheet = std::function<int(const std::u16string& caption, CPColorSchemes& list,
                                           const CPColorScheme& applying, CPColorScheme& result)>;
/// Installs the sheet (the shell installs the colour scheme sheet); answers the previous one. Without
/// one the colour scheme command changes nothing.
ColorSchemeSheet SetColorSchemeSheet(ColorSchemeSheet sheet);

/// The save dialog of the save-as-picture command: the chosen path, empty when cancelled. The
/// default is the framework's file dialog; tests install a script.
using SaveDialog = std::function<QString(framework::ui::FileDialogRequest& request)>;
SaveDialog SetSaveDialog(SaveDialog dialog);
}  // namespace slide_commands

/// The picture-size dialog of the save-as-picture command (template 17196).
class CPImagePropertiesDlg : public framework::ui::CXHelpDialog {
public:
  static constexpr std::uint32_t kTemplate = 17196;
  static constexpr int kSize640 = 55079, kSize800 = 55080, kSize1024 = 55081, kCustom = 55082, kWidth = 55083,
                       kHeight = 55084, kSlideSize = 55085;
  static constexpr std::int32_t kMaxSide = 10000;

  explicit CPImagePropertiesDlg(QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  std::int32_t m_nWidth = 0;
  std::int32_t m_nHeight = 0;
  std::int32_t m_nSlideWidth = 0;
  std::int32_t m_nSlideHeight = 0;
  /// The size chosen last in this process (shared with the image export).
  static inline std::int32_t& s_nLastWidth = LastImageSize::width;
  static inline std::int32_t& s_nLastHeight = LastImageSize::height;

  void OnSlideSize();
  void OnSize640();
  void OnSize800();
  void OnSize1024();
  void OnEditFocus();
  void ShowSize();

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Preset(std::int32_t width, std::int32_t height);
};

class IMP_commands_selection_slide : public CommandHandlerOf<CPSelection> {
public:
  using CommandHandlerOf::CommandHandlerOf;

  void OnUpdateSlideLayout(framework::CCmdUI* ui);
  void OnSlideLayoutChosen(std::int32_t* resourceId, std::int32_t* result);
  void OnUpdateAlwaysEnabled(framework::CCmdUI* ui) { ui->Enable(true); }
  void OnSlideUp() { MoveCurrent(-1); }
  void OnSlideDown() { MoveCurrent(1); }
  void OnUpdateSlideUpDown(framework::CCmdUI* ui);
  void OnSaveSlideToImage();
  void OnSlideDelete();
  void OnUpdateSlideDelete(framework::CCmdUI* ui);
  void OnFormatBackground();
  void OnSlideColorScheme();

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void MoveCurrent(std::int32_t steps);
  bool CanDelete() const;
};
