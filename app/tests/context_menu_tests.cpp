/*
 * Exercises the context menu builder and the registry of menus and accelerators. The builder tests
 * register a two-item popup under a number of their own, load it, add commands, build at a
 * position and compare the resulting command row. The last test looks up the program's own
 * registrations and then feeds a faulty resource text to the parser.
 */
#include <gtest/gtest.h>

#include "app/CPContextMenuBuilder.h"
#include "app/tests/AppFixture.h"

namespace {

base::MenuResource TwoItems() {
  base::MenuResource menu;
  base::MenuItem popup;
  popup.items.push_back({100, u"Cut", {}, false});
  popup.items.push_back({101, u"Copy", {}, false});
  menu.items.push_back(popup);
  return menu;
}

// A separator becomes 0, so one comparison covers both the order of the commands and the
// separator's place.
std::vector<std::uint32_t> Commands(const base::MenuItem& popup) {
  std::vector<std::uint32_t> out;
  for (const base::MenuItem& i : popup.items) out.push_back(i.separator ? 0 : i.command);
  return out;
}

TEST(ContextMenu, ItemsAreUniqueSortedByCommandAndFollowedByOneSeparator) {
  base::RegisterMenu(990001, TwoItems());
  CPContextMenuBuilder menu;
  menu.LoadMenu(990001);
  ASSERT_TRUE(menu.HasMenu());
  CPContextMenuInfo& face = menu;  // what the contents fill
  // The higher command goes in first, so the ascending result shows sorting and not insertion
  // order.
  face.AddItem(42000, 17303);
  face.AddItem(40243, 17311);
  face.AddItem(40243, 17303);  // a second object adding the same command changes nothing
  EXPECT_EQ(menu.m_mapItems.size(), 2u);
  EXPECT_EQ(menu.m_mapItems.at(40243).second, 17311u);
  // Position 1 lies behind Cut: 100, then 40243 and 42000, the separator, then 101.
  menu.BuildMenu(1);
  EXPECT_EQ(Commands(*menu.FirstSubMenu()), (std::vector<std::uint32_t>{100, 40243, 42000, 0, 101}));
  EXPECT_EQ(menu.FirstSubMenu()->items[1].text, base::LoadStringOrEmpty(17311));
  menu.RemoveCommand(100);
  EXPECT_EQ(Commands(*menu.FirstSubMenu()), (std::vector<std::uint32_t>{40243, 42000, 0, 101}));
}

TEST(ContextMenu, AnEmptyMapInsertsOnlyTheSeparatorAndAMissingMenuStaysEmpty) {
  base::RegisterMenu(990002, TwoItems());
  CPContextMenuBuilder menu;
  menu.LoadMenu(990002);
  // Position 2 is the end of the popup, so the separator follows 101.
  menu.BuildMenu(2);
  EXPECT_EQ(Commands(*menu.FirstSubMenu()), (std::vector<std::uint32_t>{100, 101, 0}));
  CPContextMenuBuilder none;
  none.LoadMenu(990003);
  EXPECT_FALSE(none.HasMenu());
  none.AddItem(1, 2);
  none.BuildMenu(0);  // nothing to build into
  EXPECT_EQ(none.FirstSubMenu(), nullptr);
}

TEST(ContextMenu, TheProgramsMenusAndTablesAreRegistered) {
  app_test::Registrations registrations;
  const auto bar = base::FindMenu(17101);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->items.size(), 9u);
  EXPECT_TRUE(base::FindMenu(17296));
  const auto frame = base::FindAccelerators(18005);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->size(), 1u);
  EXPECT_EQ((*frame)[0].command, 40345u);
  EXPECT_EQ(base::FindAccelerators(17101)->size(), 15u);
  // Three separate lines are faulty and all must be named, so parsing has to go on after an error.
  std::string errors;
  vl::RegisterUiResourcesFrom("MENU 5\nITEM 1 x\nPOPUP p\nITEM zz y\nEND\nENDMENU\nACCEL 6\n0x41 META 1\nEND\n", &errors);
  EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 4"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 8"), std::string::npos) << errors;
}

}  // namespace
