/*
 * Builds the widgets of the frame's bars and turns what the user does on them into commands or
 * requests for a sink. A click or a picked entry calls the sink's ExecuteCommand with the
 * control's id, while continuous input, such as dragging the zoom slider or hovering over a
 * colour, goes as a request through the sink's CommandRoute. The widgets carry their command ids
 * as a property, which lets the update pass find them later. Without a sink the controls are still
 * built, but they report nothing.
 */
#include "platform/framework/ui/Bars.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "platform/base/Resources.h"

namespace framework::ui {

CVLStatusBar::CVLStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  SetCommandId(this, 59393);
}

void CVLStatusBar::SetIndicators(const std::vector<std::uint32_t>& ids) {
  // The map also holds the text and slider that SetupZoom added, so they go too; SetupZoom has to
  // be called after this, not before. The loop deletes the widgets while the map still lists them,
  // hence the clear right after it.
  for (auto& [id, w] : panes_) {
    removeWidget(w);
    delete w;
  }
  panes_.clear();
  indicators_ = ids;
  for (std::uint32_t id : ids) {
    if (id == status_panes::kSeparator) continue;  // the message area
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Pane%1").arg(id));
    SetCommandId(label, id);
    // Lock-key panes stay blank: Qt does not tell the state of the lock keys.
    const bool lockKey = id == status_panes::kCapsLock || id == status_panes::kNumLock || id == status_panes::kScrollLock;
    if (!lockKey) label->setText(QString::fromStdU16String(base::LoadStringOrEmpty(id)));
    addPermanentWidget(label);
    panes_[id] = label;
  }
}

// Finds indicator labels as well as the two zoom panes. The separator has no widget, so its id
// gives null like an unknown one.
QWidget* CVLStatusBar::Pane(std::uint32_t id) const {
  auto it = panes_.find(id);
  return it == panes_.end() ? nullptr : it->second;
}

void CVLStatusBar::SetupZoom(std::uint32_t command, std::uint32_t sliderId, int low, int high, ICommandSink* sink) {
  auto* text = new QLabel(QStringLiteral("100%"), this);
  text->setObjectName(QStringLiteral("Pane%1").arg(command));
  SetCommandId(text, command);
  addPermanentWidget(text);
  panes_[command] = text;
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(QStringLiteral("Pane%1").arg(sliderId));
  slider->setRange(low, high);
  // The start value is set before the connection below is made, so building the bar sends no zoom
  // request.
  slider->setValue(100);
  slider->setFixedWidth(120);
  SetCommandId(slider, sliderId);
  addPermanentWidget(slider);
  panes_[sliderId] = slider;
  if (sink)
    QObject::connect(slider, &QSlider::valueChanged, slider, [sink, sliderId](int value) {
      std::int32_t percent = value;
      SendRequest(sink->CommandRoute(), sliderId, status_panes::kZoomSliderNotify, percent);
    });
}

// ---- colour popup ---------------------------------------------------------------------------------

namespace {
/// One colour of the popup, painted by hand (style sheets on every cell make the frame slow to build).
class ColorCell final : public QToolButton {
public:
  ColorCell(std::uint32_t c, QWidget* parent) : QToolButton(parent), colour_(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) {
    setFixedSize(18, 18);
    setAutoRaise(true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // In the 18 x 18 cell the fill covers pixels 2 to 15. drawRect reaches one pixel past its
    // width, so the outline runs from 1 to 16 and just encloses the fill.
    p.fillRect(rect().adjusted(2, 2, -2, -2), colour_);
    p.setPen(underMouse() ? Qt::black : Qt::gray);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }

private:
  QColor colour_;
};
}  // namespace

const std::vector<std::uint32_t>& CVLColorPopup::Palette() {
  // 0x00BBGGRR: black, greys, white, then the common hues in two rows.
  static const std::vector<std::uint32_t> colours = {
      0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x0000FF, 0x0080FF,
      0x00FFFF, 0x00FF00, 0x008000, 0x808000, 0xFF0000, 0x800000, 0x800080, 0xFF00FF,
  };
  return colours;
}

CVLColorPopup::CVLColorPopup(std::uint32_t controlId, ICommandSink* sink, QWidget* parent)
    : QWidget(parent), id_(controlId), sink_(sink) {
  setObjectName(QStringLiteral("ColorPopup%1").arg(controlId));
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  grid->setSpacing(2);
  grid->setContentsMargins(4, 4, 4, 4);
  int i = 0;
  for (std::uint32_t c : Palette()) {
    auto* cell = new ColorCell(c, this);
    // The colour travels with the cell as a property, which is how eventFilter knows what to
    // preview without searching cells_.
    cell->setProperty("vlColor", QVariant::fromValue(static_cast<quint32>(c)));
    cell->installEventFilter(this);
    QObject::connect(cell, &QToolButton::clicked, this, [this, c] {
      // The order matters: chosen_ is set first so that the command's handler can read it through
      // Chosen(), and previewing_ is reset so that leaving the popup afterwards does not send -1
      // over the choice.
      chosen_ = static_cast<std::int32_t>(c);
      previewing_ = -1;
      if (sink_) sink_->ExecuteCommand(id_);
      if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->close();
    });
    // Eight cells to a row: index 9 lands in row 1, column 1.
    grid->addWidget(cell, i / 8, i % 8);
    cells_.push_back(cell);
    ++i;
  }
}

void CVLColorPopup::Preview(std::int32_t colour) {
  if (!sink_) return;
  previewing_ = colour;
  std::int32_t value = colour;
  SendRequest(sink_->CommandRoute(), id_, 1225, value);
}

bool CVLColorPopup::eventFilter(QObject* watched, QEvent* event) {
  // Only entering a cell is handled. Moving from one cell to the next therefore sends the new
  // colour directly, with no -1 in between; that comes from leaveEvent of the whole popup.
  if (event->type() == QEvent::Enter) {
    const QVariant c = watched->property("vlColor");
    if (c.isValid()) Preview(static_cast<std::int32_t>(c.value<quint32>()));
  }
  return QWidget::eventFilter(watched, event);
}

void CVLColorPopup::leaveEvent(QEvent* event) {
  if (previewing_ != -1) Preview(-1);
  QWidget::leaveEvent(event);
}

// ---- toolbars -------------------------------------------------------------------------------------

CVLToolBar::CVLToolBar(std::uint32_t id, const QString& title, ICommandSink* sink, QWidget* parent)
    : QToolBar(title, parent), id_(id), sink_(sink) {
  setObjectName(title);
  SetCommandId(this, id);
}

QComboBox* CVLToolBar::AddComboBox(std::uint32_t id, int width, bool editable) {
  auto* combo = new QComboBox(this);
  SetCommandId(combo, id);
  combo->setEditable(editable);
  if (editable && combo->completer()) combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
  combo->setFixedWidth(width);
  addWidget(combo);
  controls_.push_back(combo);
  // Qt emits activated for a choice by the user, not for an index set in code, so filling or
  // updating the box sends no command.
  if (sink_) QObject::connect(combo, &QComboBox::activated, combo, [this, id](int) { sink_->ExecuteCommand(id); });
  return combo;
}

QToolButton* CVLToolBar::AddButton(std::uint32_t id, const QString& text) {
  auto* button = new QToolButton(this);
  SetCommandId(button, id);
  button->setText(text);
  button->setToolTip(text);
  button->setAutoRaise(true);
  addWidget(button);
  controls_.push_back(button);
  if (sink_) QObject::connect(button, &QToolButton::clicked, button, [this, id] { sink_->ExecuteCommand(id); });
  return button;
}

QToolButton* CVLToolBar::AddColorSplitButton(std::uint32_t id, const QString& text) {
  QToolButton* button = AddButton(id, text);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(button);
  auto* action = new QWidgetAction(menu);
  // The popup gets the button's own id, so a click on the button's face and a choice of colour
  // send the same command. The menu is passed as parent because the popup closes its parent menu
  // after a choice.
  action->setDefaultWidget(new CVLColorPopup(id, sink_, menu));
  menu->addAction(action);
  button->setMenu(menu);
  return button;
}

}  // namespace framework::ui
