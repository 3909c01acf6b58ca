#pragma once
// The records of the bar controls' notifications and the update states of the controls that show a
// choice. A bar control (combo box, edit box, gallery, the status bar's zoom panes) sends its
// notification as a request with one of these records and updates itself through one of these
// update states, so that the command handlers set a selection, a checked item or a text without
// knowing the widget that shows it.
#include <QPointer>

#include <cstdint>
#include <string>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"

#include <QComboBox>
#include <QLineEdit>

namespace framework::ui {
class CVLStatusBar;
}

namespace control_notify {
/// The control-execute notification (a choice made in a combo box, text entered in an edit box, an
/// item picked in a gallery).
constexpr std::uint32_t kExecute = 100;
/// The spin buttons of an edit box: one step up or down.
constexpr std::uint32_t kSpinUp = 4104, kSpinDown = 4105;
}  // namespace control_notify

/// The record of the control-execute notification: the header, then the control that sent it.
struct CPControlNotify {
  framework::NotifyHeader header;
  QWidget* control = nullptr;
};

/// The record of a spin notification: the header, the edit box the spin belongs to, the step.
struct CPSpinNotify {
  framework::NotifyHeader header;
  QWidget* control = nullptr;
  std::int32_t delta = 0;
};

/// The update state of a combo box: the selection follows the command's value unless the list is open.
class CPComboCmdUI : public framework::CCmdUI {
public:
  CPComboCmdUI(std::uint32_t id, QComboBox* box);
  void Enable(bool on = true) override;
  bool IsDroppedDown() const;
  /// -1 selects nothing.
  void SetCurSel(int index);
  QComboBox* Box() const { return box_; }

private:
  QPointer<QComboBox> box_;
};

/// The update state of an edit box on a bar: its text, which the handlers leave alone while it has
/// the focus.
class CPEditCmdUI : public framework::CCmdUI {
public:
  CPEditCmdUI(std::uint32_t id, QLineEdit* edit);
  void Enable(bool on = true) override;
  void SetText(std::u16string_view text) override;
  bool HasFocus() const;

private:
  QPointer<QLineEdit> edit_;
};

/// The update state of a gallery: which item is shown checked (-1 none). The gallery control
/// implements it.
class CPGalleryCmdUI : public framework::CCmdUI {
public:
  using CCmdUI::CCmdUI;
  virtual void SetCheckedItem(std::int32_t itemId) = 0;
};

/// The update state of the main frame's status bar for its zoom panes: the zoom text pane and the
/// zoom slider, both set from one zoom percentage.
class CPStatusBarCmdUI : public framework::CCmdUI {
public:
  CPStatusBarCmdUI(std::uint32_t id, framework::ui::CVLStatusBar* bar);
  /// The slider pane `sliderId` moves to the percentage (without sending a zoom of its own).
  virtual void UpdatePositionByZoom(std::uint32_t sliderId, std::int32_t percent);
  virtual void SetPaneText(std::uint32_t paneId, std::u16string_view text);
  framework::ui::CVLStatusBar* Bar() const { return bar_; }

private:
  framework::ui::CVLStatusBar* bar_;
};
