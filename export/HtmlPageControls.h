#pragma once
// Small controls of the HTML wizard's pages: radio buttons that a program may also clear all at once,
// and the up-down arrows beside the interval edit.
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace HtmlExportUI {

/// A radio button that a click never clears; its group is kept exclusive by MakeRadioGroup, so that
/// the page can also show none checked.
class CClassicRadio final : public QRadioButton {
public:
  CClassicRadio(const QString& text, QWidget* parent);

protected:
  void nextCheckState() override;
};

void MakeRadioGroup(const std::vector<QRadioButton*>& group);

/// Up and down arrows. A press offers its step first: the up arrow a negative one, the down arrow a
/// positive one (the classic control's default range runs from 100 down to 0).
class CUpDownArrows : public QWidget {
public:
  explicit CUpDownArrows(QWidget* parent = nullptr);
  /// The position-about-to-change notice with its proposed change.
  std::function<void(int delta)> onDeltaPos;
  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }

private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace HtmlExportUI
