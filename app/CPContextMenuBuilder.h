#pragma once
// The context-menu builder: a menu loaded from the resources plus the commands the objects under the
// pointer add, unique and in ascending command id, inserted at a position of its first sub-menu and
// followed by one separator. It never shows the menu (the caller tracks it).
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "objects/CPBaseObject.h"
#include "platform/base/Resources.h"

class CPContextMenuBuilder final : public CPContextMenuInfo {
public:
  CPContextMenuBuilder() = default;
  virtual ~CPContextMenuBuilder() = default;

  /// Loads menu `id`; a missing resource leaves no menu.
  void LoadMenu(std::uint32_t id);
  /// Adds (command, string id) unless the command is there already.
  void AddItem(std::uint32_t command, std::uint32_t stringId) override;
  /// Inserts the entries at `position` of the first sub-menu, then one separator.
  void BuildMenu(int position);
  /// Deletes the item of that command from the first sub-menu.
  void RemoveCommand(std::uint32_t command);

  /// The first sub-menu (to show or to edit); null without a menu.
  base::MenuItem* FirstSubMenu();
  bool HasMenu() const { return m_menu.has_value(); }

  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_mapItems;
  std::optional<base::MenuResource> m_menu;
};
