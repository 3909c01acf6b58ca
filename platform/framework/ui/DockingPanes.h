#pragma once
// Docking panes of a frame window: panes docked by id on a side of a QMainWindow, attached beside one
// another as tabs, shown and closed by id, with the window each one holds made lazily (the manager
// tells its owner before a pane without a window is shown), and layouts: captured arrangements that
// can be applied again, copied, and kept in the application profile under a section name.
#include <QByteArray>
#include <QColor>
#include <QDockWidget>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace framework::ui {

namespace pane_direction {
constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;
}
/// The manager's notification (the toolkit's message number) and its code "a pane is about to be
/// shown and has no window".
constexpr std::uint32_t kDockingPaneNotify = 0x2AAD;
constexpr int kPaneAboutToShow = 1;

class CVLDockingPaneManager;

/// One pane: a dock widget with an id, a preferred size and, once attached, the window it shows.
class CVLDockingPane final : public QDockWidget {
public:
  CVLDockingPane(std::uint32_t id, const QRect& rect, CVLDockingPaneManager* manager, QWidget* parent);

  std::uint32_t GetID() const { return id_; }
  /// The window shown in the pane; null until one is attached.
  QWidget* GetChild() const { return child_; }
  /// Puts `window` into the pane (a window attached before is taken out, not deleted).
  void Attach(QWidget* window);
  /// Closed: taken off the frame by the user or the program.
  bool IsClosed() const;
  /// Hidden: docked but out of view (auto-hidden). Docked panes of this manager are never hidden.
  bool IsHidden() const { return false; }
  /// Shown: neither hidden nor closed (a pane behind another tab of its area counts as shown).
  bool IsShown() const { return !IsClosed() && !IsHidden(); }
  /// The preferred size the pane was made with.
  QSize PreferredSize() const { return preferred_; }

private:
  std::uint32_t id_;
  QSize preferred_;
  QPointer<QWidget> child_;
  QWidget* host_ = nullptr;
};

/// A pane arrangement: the frame's dock state and which panes existed when it was captured.
class CVLDockingPaneLayout {
public:
  explicit CVLDockingPaneLayout(CVLDockingPaneManager* manager) : manager_(manager) {}

  /// Takes the live arrangement of the manager's frame.
  void Capture();
  /// Puts this arrangement on the frame. False when it holds none or the frame refused it.
  bool Apply() const;
  void Copy(const CVLDockingPaneLayout& other);
  /// Reads the arrangement kept under `section`. False, leaving this layout as it was, when there is
  /// none, when it is damaged, or when it was kept for other panes or by another version.
  bool Load(std::u16string_view section);
  /// Keeps the arrangement under `section`; false when the profile refused it.
  bool Save(std::u16string_view section) const;
  bool IsValid() const { return !state_.isEmpty(); }
  /// The text kept in the profile.
  std::u16string Serialize() const;
  bool Deserialize(std::u16string_view text);

private:
  CVLDockingPaneManager* manager_;
  QByteArray state_;
  std::vector<std::uint32_t> panes_;
};

class CVLDockingPaneManager final : public QObject {
public:
  CVLDockingPaneManager();
  ~CVLDockingPaneManager() override;

  /// Puts the manager on `frame` (the left and right areas take the bottom corners). False when it
  /// has one already or the frame is null.
  bool InstallDockingPanes(QMainWindow* frame);
  QMainWindow* GetSite() const { return frame_; }
  /// Whether the manager has been installed on a frame that still exists.
  bool HasWindow() const { return !frame_.isNull(); }

  /// A new pane of `id` docked at `direction` of the frame (or beside `neighbour`'s area), closed
  /// panes and shown ones alike. Null without a frame or for an id in use.
  CVLDockingPane* CreatePane(std::uint32_t id, const QRect& rect, int direction, CVLDockingPane* neighbour = nullptr);
  /// Puts `pane` into `neighbour`'s area as a further tab.
  void AttachPane(CVLDockingPane* pane, CVLDockingPane* neighbour);
  CVLDockingPane* FindPane(std::uint32_t id) const;
  const std::vector<CVLDockingPane*>& GetPaneList() const { return panes_; }
  /// Shows a pane (telling the owner first when it has no window) and brings it to the front of its
  /// area; `activate` also gives its window the focus.
  void ShowPane(std::uint32_t id, bool activate = false);
  void ClosePane(std::uint32_t id);
  void CloseAllPanes();
  /// The first pane whose window holds the keyboard focus; null when none has it.
  CVLDockingPane* GetFocusedPane() const;
  /// The pane's icon: `bitmap` with every pixel of `mask` transparent.
  void SetIcon(std::uint32_t id, const QImage& bitmap, QColor mask);
  QIcon GetIcon(std::uint32_t id) const;
  /// Print preview: the panes shown go out of view, and come back after it.
  void OnSetPreviewMode(bool preview);

  // Options (look and behaviour of dragging).
  void SetShowContentsWhileDragging(bool on);
  void SetKeyboardNavigation(std::uint32_t flags) { keyboardNavigation_ = flags; }
  std::uint32_t KeyboardNavigation() const { return keyboardNavigation_; }

  /// The owner's notification handler: (code, pane) → result. Code kPaneAboutToShow comes before a
  /// pane that has no window is shown, so that the owner attaches one.
  std::function<int(int code, CVLDockingPane* pane)> notify;

  /// The dock state's version: layouts of other versions are refused.
  static constexpr int kStateVersion = 1;
  /// Tells the owner about a pane without a window that is being shown; the result of the handler.
  int NotifyAboutToShow(CVLDockingPane* pane);

private:
  QPointer<QMainWindow> frame_;
  std::vector<CVLDockingPane*> panes_;
  std::vector<std::uint32_t> hiddenForPreview_;
  std::uint32_t keyboardNavigation_ = 0;
  bool notifying_ = false;
};

}  // namespace framework::ui
