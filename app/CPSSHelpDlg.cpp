/*
 * Builds the help rows by joining two resources of the slide show: the accelerator table gives the
 * keys and the context menu gives the wording. Rows walks the menu and asks KeysOf for each
 * command's keys, and Caption cleans the menu text. The constructor lays the result out as a
 * two-column grid above an OK button. A command appears only if it has both a menu item and a key
 * that Qt can name.
 */
#include "app/CPSSHelpDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

#include "platform/base/Resources.h"
#include "platform/framework/ui/CommandUi.h"
#include "show/CPSlideShowWnd.h"

namespace {

constexpr std::uint32_t kTitleText = 17188, kNumberKeys = 17189, kNumberText = 17190;

// Cuts the text at the tab, which starts the shortcut part, and drops the mnemonic marks.
// "&Next\tN" becomes "Next", and "A && B" becomes "A & B" because the character after a mark is
// copied unchecked. A mark at the very end has nothing to skip to and is kept.
std::u16string Caption(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

std::u16string KeysOf(const std::vector<base::Accelerator>& table, std::uint32_t command) {
  std::u16string keys;
  for (const base::Accelerator& a : table) {
    if (a.command != command) continue;
    int combo = framework::ui::QtKeyOfVirtualKey(a.key);
    // A key without a Qt equivalent is left out; if that was the command's only key, the string
    // stays empty and Rows drops the command.
    if (combo == 0) continue;
    if (a.modifiers & base::kAccelShift) combo |= Qt::SHIFT;
    if (a.modifiers & base::kAccelControl) combo |= Qt::CTRL;
    if (a.modifiers & base::kAccelAlt) combo |= Qt::ALT;
    if (!keys.empty()) keys += u", ";
    keys += QKeySequence(combo).toString(QKeySequence::NativeText).toStdU16String();
  }
  return keys;
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> CPSSHelpDlg::Rows() {
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  // A missing table counts as an empty one, so no menu row finds a key and at most the
  // slide-number row remains.
  const std::vector<base::Accelerator> table =
      base::FindAccelerators(CPSlideShowWnd::kAccelerators).value_or(std::vector<base::Accelerator>{});
  std::optional<base::MenuResource> menu = base::FindMenu(CPSlideShowWnd::kMenu);
  if (menu && !menu->items.empty()) {
    // A std::function, because the lambda has to call itself for submenus. Their items are
    // flattened into the same list in menu order.
    std::function<void(const std::vector<base::MenuItem>&)> add = [&](const std::vector<base::MenuItem>& items) {
      for (const base::MenuItem& item : items) {
        if (!item.items.empty()) {
          add(item.items);
          continue;
        }
        if (item.separator || item.command == 0) continue;
        const std::u16string keys = KeysOf(table, item.command);
        if (keys.empty()) continue;
        // The pause command takes its wording from a string resource, not from its menu item.
        std::u16string text = item.command == CPSlideShowWnd::ID_SS_PAUSE
                                  ? base::LoadStringOrEmpty(CPSlideShowWnd::kPauseText)
                                  : item.text;
        rows.emplace_back(keys, Caption(text));
      }
    };
    // The menu resource wraps the popup: its first top-level item holds the entries that are
    // shown.
    add(menu->items.front().items);
  }
  const std::u16string numberKeys = base::LoadStringOrEmpty(kNumberKeys);
  if (!numberKeys.empty()) rows.emplace_back(numberKeys, base::LoadStringOrEmpty(kNumberText));
  return rows;
}

CPSSHelpDlg::CPSSHelpDlg(QWidget* parent) : CXHelpDialog(kTemplate, parent) {
  setWindowTitle(QString::fromStdU16String(base::LoadStringOrEmpty(kTitleText)));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  int row = 0;
  for (const auto& [keys, text] : Rows()) {
    auto* k = new QLabel(QString::fromStdU16String(keys), this);
    // Plain text keeps QLabel from guessing the format and reading a key name or caption as rich
    // text.
    k->setTextFormat(Qt::PlainText);
    auto* t = new QLabel(QString::fromStdU16String(text), this);
    t->setTextFormat(Qt::PlainText);
    grid->addWidget(k, row, 0);
    grid->addWidget(t, row, 1);
    ++row;
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(AddPushButton(framework::ui::IDOK, QStringLiteral("OK"), this));
  layout->addLayout(buttons);
}
