#pragma once
// The tab control: a strip of tabs over the windows they show. Each tab has a caption, a 16 x 16
// icon registered under an id, a 32-bit data word and the window it shows (or none); one window may
// be shown by several tabs. A click on a tab goes through OnItemClick, which a derived control may
// override to refuse the selection; every change of the selected tab, a click's or the program's
// (SetSelectedItem), is reported through OnSelChange and the selChanged callback.
#include <QIcon>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QStackedWidget;

namespace framework::ui {

class CVLTabControl;

/// The strip itself: presses, keys and the wheel become OnItemClick of the control instead of
/// selecting a tab directly.
class CVLTabBar final : public QTabBar {
public:
  explicit CVLTabBar(CVLTabControl* owner);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  CVLTabControl* owner_;
};

class CVLTabControl : public QWidget {
public:
  /// Appearance: the tab strip along the top; the windows fill the rest.
  CVLTabControl(QWidget* parent, std::uint32_t id);
  ~CVLTabControl() override;

  std::uint32_t Id() const { return id_; }

  /// Registers an icon under `id` for the tabs that name it.
  void SetIcon(std::uint32_t id, const QIcon& icon);
  /// Inserts a tab at `index` (clamped to 0..count) showing `window` (null: none). Answers the new
  /// tab's index, or -1 when it could not be inserted. The window becomes a child of the control.
  /// The first tab inserted becomes the selected one without a change notification.
  int InsertItem(int index, const QString& caption, QWidget* window, std::uint32_t iconId);
  int GetItemCount() const;
  /// The data word of a tab (0 for an index out of range).
  std::uint32_t GetItemData(int index) const;
  void SetItemData(int index, std::uint32_t data);
  QWidget* GetItemWindow(int index) const;
  QString GetItemCaption(int index) const;
  /// -1 without tabs.
  int GetSelectedItem() const;
  /// Selects a tab; a change is reported exactly as a click's. An index out of range does nothing.
  void SetSelectedItem(int index);
  /// The first tab, in tab order, whose data word equals `data`; -1 when none.
  int FindItemByData(std::uint32_t data) const;

  /// A tab was clicked: the default selects it.
  virtual void OnItemClick(int index);
  /// The selected tab changed (after the windows were switched). Calls selChanged in the base.
  virtual void OnSelChange();
  /// Forgets the tab under the pointer (the strip's hover state).
  void ResetHotTracking();

  std::function<void(CVLTabControl&)> selChanged;
  CVLTabBar* TabBar() const { return bar_; }

private:
  struct Item {
    QPointer<QWidget> window;
    std::uint32_t data = 0;
    std::uint32_t iconId = 0;
  };
  void ShowSelectedWindow();

  std::uint32_t id_;
  CVLTabBar* bar_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  std::vector<Item> items_;
  std::map<std::uint32_t, QIcon> icons_;
  bool inserting_ = false;
  bool reportedOnce_ = false;
};

}  // namespace framework::ui
