#pragma once
// The grid and guides dialog: display the grid and the guides, snap to the grid and to the slide's
// sides, and the grid spacing in points (at least 3, picked from the list or typed).
#include <cstdint>

#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/SmallControls.h"

namespace grid_ids {
constexpr std::uint32_t kTemplate = 17189, kUnitText = 16600;
constexpr int kDisplayGrid = 55151, kDisplayGuides = 55152, kSpacing = 55154, kSnapToGrid = 55156, kUnit = 55157,
              kSnapToSlideSide = 55158;
constexpr float kMinSpacing = 3.0f;
}  // namespace grid_ids

class CPGridDlg : public framework::ui::CXHelpDialog {
public:
  explicit CPGridDlg(QWidget* parent);
  bool OnInitDialog() override;
  /// The spacing is read first: below 3 (or no number) it becomes 3.00 and the dialog stays open.
  void OnOK() override;

  int m_bDisplayGrid = 0;
  int m_bDisplayGuides = 0;
  int m_bSnapToGrid = 0;
  int m_bSnapToSlideSide = 0;
  float m_fSpacing = 0.0f;
  framework::ui::CPGridCombo m_combo;

  /// The leading number of a text as the class library reads it ("12.5pt" is 12.5); 0 without one.
  static double ReadNumber(const QString& text);

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};
