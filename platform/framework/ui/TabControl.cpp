/*
 * Couples a strip of tabs with a stack of windows, where items_ holds one entry per tab in strip
 * order. A left press goes to OnItemClick, whose default calls SetSelectedItem; the strip's
 * currentChanged signal then switches the visible window and after that reports through
 * OnSelChange. While InsertItem runs, inserting_ holds that report back, and as long as nothing
 * has been reported, reportedOnce_ lets selecting the already current tab count as a change.
 */
#include "platform/framework/ui/TabControl.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "platform/framework/ui/CommandUi.h"

namespace framework::ui {

CVLTabBar::CVLTabBar(CVLTabControl* owner) : QTabBar(owner), owner_(owner) {
  setFocusPolicy(Qt::NoFocus);
  setDrawBase(true);
  setExpanding(false);
  setIconSize(QSize(16, 16));
  setUsesScrollButtons(true);
}

// The base class is not called: it would select the tab itself and leave an override of
// OnItemClick no way to refuse.
void CVLTabBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int index = tabAt(event->position().toPoint());
  event->accept();
  if (index >= 0) owner_->OnItemClick(index);
}

void CVLTabBar::keyPressEvent(QKeyEvent* event) { event->ignore(); }

// Passed on to the parent widget; the base class would step through the tabs without asking
// OnItemClick.
void CVLTabBar::wheelEvent(QWheelEvent* event) { event->ignore(); }

CVLTabControl::CVLTabControl(QWidget* parent, std::uint32_t id) : QWidget(parent), id_(id) {
  SetCommandId(this, id);
  setObjectName(QStringLiteral("TabControl%1").arg(id));
  setAutoFillBackground(true);  // the strip beside the tabs shows the window colour
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new CVLTabBar(this);
  stack_ = new QStackedWidget(this);
  // The page shown when there is no tab, or when the selected tab's window is null or already
  // destroyed.
  empty_ = new QWidget(stack_);
  stack_->addWidget(empty_);
  layout->addWidget(bar_);
  layout->addWidget(stack_, 1);
  QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int) {
    ShowSelectedWindow();
    if (!inserting_) {
      reportedOnce_ = true;
      OnSelChange();
    }
  });
}

CVLTabControl::~CVLTabControl() = default;

void CVLTabControl::SetIcon(std::uint32_t id, const QIcon& icon) {
  icons_[id] = icon;
  for (int i = 0; i < GetItemCount(); ++i)
    if (items_[static_cast<std::size_t>(i)].iconId == id) bar_->setTabIcon(i, icon);
}

int CVLTabControl::InsertItem(int index, const QString& caption, QWidget* window, std::uint32_t iconId) {
  index = std::clamp(index, 0, GetItemCount());
  if (window && stack_->indexOf(window) < 0) stack_->addWidget(window);
  Item item;
  item.window = window;
  item.iconId = iconId;
  // The entry must exist before insertTab, which emits currentChanged at once for the first tab;
  // the handler then already looks up items_[0].
  items_.insert(items_.begin() + index, item);
  inserting_ = true;
  const auto icon = icons_.find(iconId);
  const int made = bar_->insertTab(index, icon != icons_.end() ? icon->second : QIcon(), caption);
  inserting_ = false;
  if (made != index) {  // the strip refused it
    items_.erase(items_.begin() + index);
    return -1;
  }
  // A tab put at or before the selected one shifts it: with tab 0 selected, inserting at 0 makes 1
  // current, and its window stays the one shown.
  ShowSelectedWindow();
  return made;
}

int CVLTabControl::GetItemCount() const { return static_cast<int>(items_.size()); }

std::uint32_t CVLTabControl::GetItemData(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

void CVLTabControl::SetItemData(int index, std::uint32_t data) {
  if (index >= 0 && index < GetItemCount()) items_[static_cast<std::size_t>(index)].data = data;
}

QWidget* CVLTabControl::GetItemWindow(int index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)].window;
}

QString CVLTabControl::GetItemCaption(int index) const { return bar_->tabText(index); }

int CVLTabControl::GetSelectedItem() const { return items_.empty() ? -1 : bar_->currentIndex(); }

void CVLTabControl::SetSelectedItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  if (bar_->currentIndex() != index) {
    bar_->setCurrentIndex(index);  // reported by the strip's change signal
    return;
  }
  // The strip made its first tab current when it was inserted, without a report: selecting it now is
  // the change the owner hears of, as with any other selection.
  if (!reportedOnce_) {
    // Set before the report, so a handler that selects this tab again does not start a second one.
    reportedOnce_ = true;
    ShowSelectedWindow();
    OnSelChange();
  }
}

int CVLTabControl::FindItemByData(std::uint32_t data) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (items_[static_cast<std::size_t>(i)].data == data) return i;
  return -1;
}

void CVLTabControl::OnItemClick(int index) { SetSelectedItem(index); }

void CVLTabControl::OnSelChange() {
  if (selChanged) selChanged(*this);
}

void CVLTabControl::ResetHotTracking() {
  // A made-up leave event clears the hover state; sendEvent delivers it before returning, so it
  // may live on the stack.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar_, &leave);
}

void CVLTabControl::ShowSelectedWindow() {
  QWidget* window = GetItemWindow(GetSelectedItem());
  stack_->setCurrentWidget(window ? window : empty_);
}

}  // namespace framework::ui
