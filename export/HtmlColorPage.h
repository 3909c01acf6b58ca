#pragma once
// The colour page of the HTML export wizard: five colour swatches (background, text, accent, link,
// visited link), the choice between the template's colours, the presentation's scheme and these
// five, and a preview picture whose colour table follows the swatches.
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/framework/ui/ColorControls.h"
#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// Picture 17014: 103 x 75 pixels with an 8-entry colour table; entries 0 to 4 stand for the five
/// colours in record order (a page's background, its text, the navigation bar, a link, a visited
/// link), 5 to 7 for the frame, a slide picture and its shade.
QImage HtmlPreviewPicture();

class CColorSchemePage : public framework::ui::CXHelpPropertyPage {
public:
  static constexpr int kColors = 5;
  CColorSchemePage();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnColorChoice(int choice);
  void OnPickColor();
  void OnColorButtonChanged(std::uint32_t colour);

  int m_nColorChoice = 0;
  std::array<framework::ui::CPColorButton*, kColors> m_btnColors{};
  framework::ui::CPColorSchemePreview* m_preview = nullptr;
  QImage m_hPreviewBitmap;

  /// The colour dialog of the pick button and of the swatches (the framework's by default).
  std::function<bool(std::uint32_t& colour, QWidget* parent)> chooseColor;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ExchangeSettings(bool load);
  void UpdateChoiceRadios();
  void SetPreviewEntry(int index, std::uint32_t colour);
  void PlaceButtons();
};

}  // namespace HtmlExportUI
