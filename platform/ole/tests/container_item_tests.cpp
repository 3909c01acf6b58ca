/*
 * Checks that items stay plain data: payload bytes come back unchanged, no program id alters an
 * item's behaviour, and only a registered factory makes new items. Compound files are built in
 * memory, loaded through LoadFromPayload and compared with the bytes they came from. The tests
 * share the process-wide factory table, so the one that registers a class also removes it.
 */
#include <gtest/gtest.h>

#include "platform/ole/ContainerItem.h"
#include "platform/storage/tests/CfbBuilder.h"

using ole::ContainerItem;

namespace {
constexpr CLSID kSheet = com::MakeGuid("{00020820-0000-0000-C000-000000000046}");
constexpr CLSID kChart = com::MakeGuid("{12345678-0000-4000-8000-00000000C4A7}");
}  // namespace

TEST(ContainerItem, KeepsPayloadsByteForByteAndReadsTheClassOfCompoundFiles) {
  const std::vector<std::byte> cfb = cfbtest::Builder({{u"Workbook", cfbtest::Pattern(300, 4)}}, kSheet).Write();
  auto item = ContainerItem::LoadFromPayload(u"Excel.Sheet.8", cfb);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->Object().compoundFile);
  EXPECT_EQ(item->GetClassID(), kSheet);
  EXPECT_EQ(item->GetProgId(), u"Excel.Sheet.8");
  EXPECT_EQ(item->GetType(), ole::ItemType::Embedded);
  EXPECT_EQ(item->SaveToBytes(), cfb);

  // A payload that is no compound file (an embedded package, or anything else) is kept as it is.
  const std::vector<std::byte> zip = cfbtest::Bytes("PK\x03\x04 not a compound file");
  auto other = ContainerItem::LoadFromPayload(u"Package", zip);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->Object().compoundFile);
  EXPECT_EQ(other->GetClassID(), GUID_NULL);
  EXPECT_EQ(other->SaveToBytes(), zip);
  // Damaged compound files too.
  std::vector<std::byte> broken = cfb;
  cfbtest::Builder::Put16(broken.data() + 30, 30);
  // Only the kept bytes are compared; whether the altered file still parses is left open.
  EXPECT_EQ(ContainerItem::LoadFromPayload(u"Excel.Sheet.8", broken)->SaveToBytes(), broken);
}

TEST(ContainerItem, IsInertWhateverItsProgramId) {
  // Items are always loaded, never active, and ask nothing of a server.
  for (const char16_t* progId : {u"Excel.Sheet.8", u"Package", u"Shell.Explorer.1", u"", u"cmd.exe /c x"}) {
    auto item = ContainerItem::LoadFromPayload(progId, {});
    EXPECT_EQ(item->GetItemState(), ole::ItemState::Loaded);
    EXPECT_TRUE(item->IsBlank());
    EXPECT_EQ(item->GetMiscStatus(), 0u);
    EXPECT_FALSE(item->IsChart());
    // No user type was set, so GetUserType falls back to the program id, and the empty id gives an
    // empty string.
    EXPECT_EQ(item->GetUserType(), progId);
  }
  // Only a class that a component registered makes a new item; a file's class ids never do.
  EXPECT_FALSE(ContainerItem::CreateNewItem(kSheet));
  EXPECT_FALSE(ContainerItem::CreateNewItem(GUID_NULL));
  // Both factories below capture this local by reference while the table outlives the test, so
  // each registration has to be removed before the function returns.
  int made = 0;
  ole::RegisterNewItemClass(kChart, [&] {
    ++made;
    return ContainerItem::LoadFromPayload(u"chart", {});
  });
  EXPECT_TRUE(ContainerItem::CreateNewItem(kChart));
  EXPECT_EQ(made, 1);
  // An empty factory erases the entry, so the next lookup finds nothing and gives null.
  ole::RegisterNewItemClass(kChart, nullptr);
  EXPECT_FALSE(ContainerItem::CreateNewItem(kChart));
  // Loading a payload whose root names the registered class still makes an inert item.
  ole::RegisterNewItemClass(kChart, [&] {
    ++made;
    return nullptr;
  });
  auto loaded = ContainerItem::LoadFromPayload(u"x", cfbtest::Builder({{u"S", cfbtest::Bytes("s")}}, kChart).Write());
  EXPECT_EQ(loaded->GetClassID(), kChart);
  // The second factory would have raised the count to 2, so a count still at 1 shows that loading
  // did not call it.
  EXPECT_EQ(made, 1);
  ole::RegisterNewItemClass(kChart, nullptr);
}

TEST(ContainerItem, LinksKeepTheirWholeTargetAndClonesTheirOwnBytes) {
  const std::u16string target = u"file:///C:/data/My%20Book.xls!Sheet1!R1C1:R3C3";
  auto link = ContainerItem::CreateLink(target, u"Excel.Sheet.8");
  EXPECT_EQ(link->GetType(), ole::ItemType::Link);
  EXPECT_EQ(link->GetSourceDisplayName(), target);
  EXPECT_TRUE(link->SaveToBytes().empty());

  auto item = ContainerItem::LoadFromPayload(u"Package", cfbtest::Bytes("payload"));
  // In HIMETRIC units, 2540 by 1270 is 25.4 by 12.7 mm, or 1 by 0.5 inch.
  item->SetExtent(2540, 1270);
  item->Object().userType = u"Packager Shell Object";
  auto copy = item->Clone();
  // Changes one byte in the copy alone; if the two items shared a buffer, the original would read
  // "Payload" as well.
  copy->Object().bytes[0] = std::byte{'P'};
  EXPECT_EQ(item->SaveToBytes(), cfbtest::Bytes("payload"));
  EXPECT_EQ(copy->SaveToBytes(), cfbtest::Bytes("Payload"));
  std::int32_t x = 0, y = 0;
  copy->GetExtent(x, y);
  EXPECT_EQ(x, 2540);
  EXPECT_EQ(y, 1270);
  EXPECT_EQ(copy->GetUserType(), u"Packager Shell Object");
}
