/*
 * Collects commands in a map and then splices them into a loaded menu. LoadMenu must come before
 * BuildMenu, which does nothing without a first sub-menu. The map is not cleared afterwards, so a
 * second BuildMenu inserts the same entries again.
 */
#include "app/CPContextMenuBuilder.h"

#include <algorithm>

void CPContextMenuBuilder::LoadMenu(std::uint32_t id) { m_menu = base::FindMenu(id); }

void CPContextMenuBuilder::AddItem(std::uint32_t command, std::uint32_t stringId) {
  m_mapItems.try_emplace(command, command, stringId);
}

base::MenuItem* CPContextMenuBuilder::FirstSubMenu() {
  if (!m_menu || m_menu->items.empty()) return nullptr;
  return &m_menu->items.front();
}

void CPContextMenuBuilder::BuildMenu(int position) {
  base::MenuItem* sub = FirstSubMenu();
  if (!sub) return;
  // Out-of-range positions are clamped: in a sub-menu of 4 items, 9 appends and -1 inserts at the
  // front. The separator follows even when no entries were added.
  auto at = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(sub->items.size())));
  for (const auto& [key, entry] : m_mapItems) {
    base::MenuItem item;
    item.command = entry.first;
    item.text = base::LoadStringOrEmpty(entry.second);
    sub->items.insert(sub->items.begin() + static_cast<std::ptrdiff_t>(at++), std::move(item));
  }
  base::MenuItem separator;
  separator.separator = true;
  sub->items.insert(sub->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(separator));
}

void CPContextMenuBuilder::RemoveCommand(std::uint32_t command) {
  base::MenuItem* sub = FirstSubMenu();
  if (!sub) return;
  auto it = std::find_if(sub->items.begin(), sub->items.end(),
                         [command](const base::MenuItem& i) { return !i.separator && i.command == command; });
  if (it != sub->items.end()) sub->items.erase(it);
}
