/*
 * Connects Qt actions, widgets, menus and key presses to numeric commands. An id is stored on the
 * object as a property; triggering the object sends that id to the sink, and the update pass reads
 * the same id to ask the route for the command's state and apply it. Menus are built recursively
 * from resource items and refreshed just before they open. Accelerator tables map key events to
 * ids by translating virtual-key codes to Qt keys.
 */
#include "platform/framework/ui/CommandUi.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

namespace framework::ui {

void SetCommandId(QObject* object, std::uint32_t id) {
  if (object) object->setProperty(kCommandIdProperty, QVariant::fromValue(static_cast<quint32>(id)));
}

// Zero stands for "no command", which is why the update loops and TrackPopupMenu skip it; it
// cannot serve as a real id.
std::uint32_t CommandIdOf(const QObject* object) {
  if (!object) return 0;
  const QVariant v = object->property(kCommandIdProperty);
  return v.isValid() ? v.value<quint32>() : 0;
}

// This default only routes the command. A sink that wants its bars updated afterwards has to
// override it.
bool ICommandSink::ExecuteCommand(std::uint32_t id) { return CommandRoute().OnCommand(id); }

QAction* CreateCommandAction(QObject* parent, std::uint32_t id, const QString& text, ICommandSink* sink) {
  auto* action = new QAction(text, parent);
  SetCommandId(action, id);
  // The connection keeps a bare pointer to the sink, so the sink must live as long as the action
  // can be triggered.
  if (sink) QObject::connect(action, &QAction::triggered, action, [sink, id] { sink->ExecuteCommand(id); });
  return action;
}

ActionCmdUI::ActionCmdUI(QAction* action) : CCmdUI(CommandIdOf(action), action), action_(action) {}

void ActionCmdUI::Enable(bool on) {
  CCmdUI::Enable(on);
  action_->setEnabled(on);
}

void ActionCmdUI::SetCheck(int check) {
  CCmdUI::SetCheck(check);
  // An action becomes checkable the first time it is to be checked and stays so. A plain command
  // that gets 0 is left alone and gains no check mark. Any non-zero state, 2 included, shows as
  // checked.
  if (check != 0) action_->setCheckable(true);
  if (action_->isCheckable()) action_->setChecked(check != 0);
}

void ActionCmdUI::SetText(std::u16string_view text) {
  CCmdUI::SetText(text);
  // A string view need not end in a zero, so the length is passed along.
  action_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

WidgetCmdUI::WidgetCmdUI(QWidget* widget) : CCmdUI(CommandIdOf(widget), widget), widget_(widget) {}

void WidgetCmdUI::Enable(bool on) {
  CCmdUI::Enable(on);
  widget_->setEnabled(on);
}

void WidgetCmdUI::SetCheck(int check) {
  CCmdUI::SetCheck(check);
  // Only buttons can show a check; for other widgets the state goes no further than the base
  // class.
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
    if (check != 0) b->setCheckable(true);
    if (b->isCheckable()) b->setChecked(check != 0);
  }
}

void UpdateActions(const QList<QAction*>& actions, CCmdTarget& route) {
  for (QAction* a : actions) {
    // An action that opens a submenu is no command itself; the submenu's own actions are updated
    // when it opens.
    if (a->isSeparator() || a->menu()) continue;
    if (CommandIdOf(a) == 0) continue;
    ActionCmdUI ui(a);
    ui.DoUpdate(route, true);
  }
}

void UpdateBar(QWidget* bar, CCmdTarget& route) {
  if (!bar) return;
  UpdateActions(bar->actions(), route);
  // Widgets placed on a toolbar are listed there as actions without an id, which UpdateActions
  // passes over. The widgets themselves are found here, at any depth, and so are the labelled
  // panes of a status bar.
  for (QWidget* w : bar->findChildren<QWidget*>()) {
    if (CommandIdOf(w) == 0) continue;
    WidgetCmdUI ui(w);
    ui.DoUpdate(route, true);
  }
}

namespace {

void FillMenu(QMenu* menu, const base::MenuItem& popup, ICommandSink* sink) {
  for (const base::MenuItem& item : popup.items) {
    const QString text = QString::fromStdU16String(item.text);
    if (item.separator) {
      menu->addSeparator();
    } else if (!item.items.empty()) {
      QMenu* sub = menu->addMenu(text);
      FillMenu(sub, item, sink);
      if (sink) QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, sink] { UpdateActions(sub->actions(), sink->CommandRoute()); });
    } else {
      // "Text\tShortcut": the part after the tab is shown as the shortcut text.
      const int tab = text.indexOf(QLatin1Char('\t'));
      QAction* a = CreateCommandAction(menu, item.command, tab < 0 ? text : text.left(tab), sink);
      if (tab >= 0) a->setShortcut(QKeySequence(text.mid(tab + 1)));
      a->setShortcutContext(Qt::WidgetShortcut);  // keys go through the frame's accelerators, not Qt's
      menu->addAction(a);
    }
  }
}

}  // namespace

QMenu* BuildMenu(const base::MenuItem& popup, QWidget* parent, ICommandSink* sink) {
  auto* menu = new QMenu(QString::fromStdU16String(popup.text), parent);
  FillMenu(menu, popup, sink);
  if (sink) QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, sink] { UpdateActions(menu->actions(), sink->CommandRoute()); });
  return menu;
}

void FillMenuBar(QMenuBar* bar, const base::MenuResource& resource, ICommandSink* sink) {
  for (const base::MenuItem& popup : resource.items) bar->addMenu(BuildMenu(popup, bar, sink));
}

std::uint32_t TrackPopupMenu(const base::MenuItem& popup, const QPoint& at, ICommandSink& sink, bool returnCommand) {
  QMenu menu;
  // With no sink there are no aboutToShow connections either, so the update pass is run by hand
  // before the menu is shown.
  FillMenu(&menu, popup, nullptr);  // no sink: the choice is routed below (or returned)
  UpdateActions(menu.actions(), sink.CommandRoute());
  QAction* chosen = menu.exec(at);
  // The chosen action belongs to the local menu, so its id is taken while the menu still exists. A
  // dismissed menu gives no action and the id 0.
  const std::uint32_t id = chosen ? CommandIdOf(chosen) : 0;
  if (id != 0 && !returnCommand) sink.ExecuteCommand(id);
  return id;
}

int QtKeyOfVirtualKey(std::uint32_t vk, bool* keypad) {
  if (keypad) *keypad = false;
  // Qt uses the same ASCII values for these keys, so the code passes through unchanged.
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return static_cast<int>(vk);  // digits, letters
  if (vk >= 0x60 && vk <= 0x69) {
    if (keypad) *keypad = true;
    // 0x61 becomes Key_1, just like 0x31; only the keypad flag tells the two apart.
    return Qt::Key_0 + static_cast<int>(vk - 0x60);
  }
  // The function keys are consecutive in both sets: 0x74 is 4 past 0x70 and gives F5, and 0x87
  // gives F24.
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + static_cast<int>(vk - 0x70);
  switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0xBC: return Qt::Key_Comma;   // the comma and full-stop keys of the main keyboard
    case 0xBE: return Qt::Key_Period;
    default: return 0;
  }
}

AcceleratorTable AcceleratorTable::Load(std::uint32_t id) {
  auto table = base::FindAccelerators(id);
  return table ? AcceleratorTable(std::move(*table)) : AcceleratorTable();
}

namespace {
std::uint32_t ModifiersOf(Qt::KeyboardModifiers m) {
  std::uint32_t out = 0;
  if (m & Qt::ShiftModifier) out |= base::kAccelShift;
  if (m & Qt::ControlModifier) out |= base::kAccelControl;
  if (m & Qt::AltModifier) out |= base::kAccelAlt;
  return out;
}
}  // namespace

std::uint32_t AcceleratorTable::Translate(const QKeyEvent& key) const {
  const std::uint32_t mods = ModifiersOf(key.modifiers());
  const bool onKeypad = key.modifiers() & Qt::KeypadModifier;
  for (const base::Accelerator& a : entries_) {
    bool keypad = false;
    const int qtKey = QtKeyOfVirtualKey(a.key, &keypad);
    // The modifiers must match exactly, so Ctrl+Shift+N does not fire an entry for Ctrl+N. The
    // keypad flag must agree as well, and the first matching entry wins.
    if (qtKey != 0 && qtKey == key.key() && keypad == onKeypad && a.modifiers == mods) return a.command;
  }
  return 0;
}

QString AcceleratorTable::ShortcutText(std::uint32_t command) const {
  for (const base::Accelerator& a : entries_) {
    if (a.command != command) continue;
    int combo = QtKeyOfVirtualKey(a.key);
    // A key with no Qt counterpart cannot be displayed, so the search goes on to another entry for
    // the same command.
    if (combo == 0) continue;
    if (a.modifiers & base::kAccelShift) combo |= Qt::SHIFT;
    if (a.modifiers & base::kAccelControl) combo |= Qt::CTRL;
    if (a.modifiers & base::kAccelAlt) combo |= Qt::ALT;
    return QKeySequence(combo).toString(QKeySequence::NativeText);
  }
  return {};
}

// Modifiers are not looked at for Delete and A, so Ctrl+A counts too. Translate does not ask this
// itself; a caller has to check before translating. The text test adds keys that yield one of the
// characters under another key code.
bool IsUntranslatedKey(const QKeyEvent& key) {
  const int k = key.key();
  if (k == Qt::Key_Delete || k == Qt::Key_A) return true;
  if (k == Qt::Key_1 && (key.modifiers() & Qt::KeypadModifier)) return true;
  const QString text = key.text();
  return text == QLatin1String(".") || text == QLatin1String("A") || text == QLatin1String("a");
}

}  // namespace framework::ui
