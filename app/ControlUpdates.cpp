/*
 * Carries the state that command handlers set over to the Qt widgets on the bars. The combo and
 * edit states hold their widget in a QPointer, which turns null once the widget is destroyed, so
 * late updates do nothing. The status bar state looks up its pane by id on each call and ignores
 * one that is missing or of another widget class.
 */
#include "app/ControlUpdates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "platform/framework/ui/Bars.h"

CPComboCmdUI::CPComboCmdUI(std::uint32_t id, QComboBox* box) : CCmdUI(id, box), box_(box) {}

void CPComboCmdUI::Enable(bool on) {
  CCmdUI::Enable(on);
  if (box_) box_->setEnabled(on);
}

bool CPComboCmdUI::IsDroppedDown() const { return box_ && box_->view() && box_->view()->isVisible(); }

void CPComboCmdUI::SetCurSel(int index) {
  if (!box_) return;
  const QSignalBlocker block(box_.data());
  // The blocker keeps this from emitting currentIndexChanged as a user's choice would. An index
  // outside the list, such as 5 with five items, becomes -1.
  box_->setCurrentIndex(index >= 0 && index < box_->count() ? index : -1);
}

CPEditCmdUI::CPEditCmdUI(std::uint32_t id, QLineEdit* edit) : CCmdUI(id, edit), edit_(edit) {}

void CPEditCmdUI::Enable(bool on) {
  CCmdUI::Enable(on);
  if (edit_) edit_->setEnabled(on);
}

void CPEditCmdUI::SetText(std::u16string_view text) {
  CCmdUI::SetText(text);
  if (edit_) edit_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

bool CPEditCmdUI::HasFocus() const { return edit_ && edit_->hasFocus(); }

CPStatusBarCmdUI::CPStatusBarCmdUI(std::uint32_t id, framework::ui::CVLStatusBar* bar) : CCmdUI(id, bar), bar_(bar) {}

void CPStatusBarCmdUI::UpdatePositionByZoom(std::uint32_t sliderId, std::int32_t percent) {
  auto* slider = bar_ ? qobject_cast<QSlider*>(bar_->Pane(sliderId)) : nullptr;
  if (!slider) return;
  const QSignalBlocker block(slider);
  slider->setValue(percent);
}

void CPStatusBarCmdUI::SetPaneText(std::uint32_t paneId, std::u16string_view text) {
  if (auto* label = bar_ ? qobject_cast<QLabel*>(bar_->Pane(paneId)) : nullptr)
    label->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}
