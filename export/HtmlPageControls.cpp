/*
 * Builds radio buttons whose exclusivity is kept by signal handlers instead of by Qt, so that code
 * can clear a whole group, and a pair of arrows that report steps of -1 and 1 to a callback.
 */
#include "export/HtmlPageControls.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace HtmlExportUI {

CClassicRadio::CClassicRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setAutoExclusive(false);
}

void CClassicRadio::nextCheckState() {
  if (!isChecked()) setChecked(true);
}

void MakeRadioGroup(const std::vector<QRadioButton*>& group) {
  for (QRadioButton* b : group) {
    b->setAutoExclusive(false);
    QObject::connect(b, &QAbstractButton::toggled, b, [b, group](bool on) {
      // Clearing the others raises toggled again with false; returning here ends that chain.
      if (!on) return;
      for (QRadioButton* other : group)
        if (other != b) other->setChecked(false);
    });
  }
}

CUpDownArrows::CUpDownArrows(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // Holding an arrow down repeats its click, so onDeltaPos runs once for each repeat.
    b->setAutoRepeat(true);
    b->setFixedSize(18, 12);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  QObject::connect(up_, &QToolButton::clicked, this, [this] {
    if (onDeltaPos) onDeltaPos(-1);
  });
  QObject::connect(down_, &QToolButton::clicked, this, [this] {
    if (onDeltaPos) onDeltaPos(1);
  });
}

}  // namespace HtmlExportUI
