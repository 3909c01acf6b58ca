#pragma once
// The widget side of the command layer: actions and controls that carry their command id, the update
// pass that applies each command's state to them, menus built from menu resources, popup tracking,
// accelerator tables and the keys the frames never translate.
#include <QAction>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/framework/CmdTarget.h"

class QMenuBar;

namespace framework::ui {

/// The property that holds an action's or a control's command id.
inline constexpr char kCommandIdProperty[] = "vlCommandId";

void SetCommandId(QObject* object, std::uint32_t id);
/// 0 when the object carries none.
std::uint32_t CommandIdOf(const QObject* object);

/// Where the commands of actions and controls go: the route's first target (a frame) and the pass that
/// follows every command.
class ICommandSink {
public:
  virtual ~ICommandSink() = default;
  /// The target a command and its update start at.
  virtual CCmdTarget& CommandRoute() = 0;
  /// A command chosen in a menu, on a bar or by a key: routed, then the visible bars are updated.
  virtual bool ExecuteCommand(std::uint32_t id);
};

/// An action for a command: triggering it sends the id to the sink.
QAction* CreateCommandAction(QObject* parent, std::uint32_t id, const QString& text, ICommandSink* sink);

/// The update state applied to an action (enabled, checked, text). `Source()` is the action.
class ActionCmdUI final : public CCmdUI {
public:
  explicit ActionCmdUI(QAction* action);
  void Enable(bool on = true) override;
  void SetCheck(int check = 1) override;
  void SetText(std::u16string_view text) override;

private:
  QAction* action_;
};

/// The same for a control widget (buttons, combo boxes ...). `Source()` is the widget.
class WidgetCmdUI final : public CCmdUI {
public:
  explicit WidgetCmdUI(QWidget* widget);
  void Enable(bool on = true) override;
  void SetCheck(int check = 1) override;

private:
  QWidget* widget_;
};

/// The update pass: every action with a command id asks the route for its state; a command that no
/// update handler enables is enabled exactly when some target handles it.
void UpdateActions(const QList<QAction*>& actions, CCmdTarget& route);
/// The same for a bar: its actions and the controls inside it that carry an id.
void UpdateBar(QWidget* bar, CCmdTarget& route);

/// A menu from a menu resource's popup. Items with a command id become command actions for the sink;
/// before the menu opens, its items are updated through the sink's route.
QMenu* BuildMenu(const base::MenuItem& popup, QWidget* parent, ICommandSink* sink);
/// Fills a menu bar with the resource's popups (File ... Help).
void FillMenuBar(QMenuBar* bar, const base::MenuResource& menu, ICommandSink* sink);

/// Popup tracking: shows `popup` at `at` (global position) after an update pass. With `returnCommand`
/// the chosen command is returned and not sent; otherwise it goes to the sink and is returned too.
/// 0 when the menu was dismissed.
std::uint32_t TrackPopupMenu(const base::MenuItem& popup, const QPoint& at, ICommandSink& sink, bool returnCommand);

/// The Qt key of a virtual-key code of the tables (0x41 'A', 0x74 F5, 0x2E Delete ...); 0 when unknown.
int QtKeyOfVirtualKey(std::uint32_t vk, bool* keypad = nullptr);

/// An accelerator table by resource id, matched against key presses.
class AcceleratorTable {
public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::vector<base::Accelerator> entries) : entries_(std::move(entries)) {}
  /// The registered table `id`; empty when nobody registered it.
  static AcceleratorTable Load(std::uint32_t id);
  /// The command of a key press, or 0.
  std::uint32_t Translate(const QKeyEvent& key) const;
  /// The shortcut text of a command ("Ctrl+N"), empty when the table has none.
  QString ShortcutText(std::uint32_t command) const;
  bool Empty() const { return entries_.empty(); }

private:
  std::vector<base::Accelerator> entries_;
};

/// The keys that the frames never translate into commands: Delete, A and keypad 1 (the key codes 46,
/// 65 and 97), and the characters ".", "A" and "a"; the focused widget gets them as they are.
bool IsUntranslatedKey(const QKeyEvent& key);

}  // namespace framework::ui
