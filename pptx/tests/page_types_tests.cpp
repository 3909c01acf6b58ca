// The page tables: slide layout types and editor layouts both ways, editor placeholder types.
#include <gtest/gtest.h>

#include <map>

#include "pptx/PageTypes.h"

namespace {

// The schema's slide layout types in enumeration order, so the tables can be read by name.
const char* const kLayoutTypes[] = {
    "title", "tx", "twoColTx", "tbl", "txAndChart", "chartAndTx", "dgm", "chart", "txAndClipArt",
    "clipArtAndTx", "titleOnly", "blank", "txAndObj", "objAndTx", "objOnly", "obj", "txAndMedia",
    "mediaAndTx", "objOverTx", "txOverObj", "txAndTwoObj", "twoObjAndTx", "twoObjOverTx", "fourObj",
    "vertTx", "clipArtAndVertTx", "vertTitleAndTx", "vertTitleAndTxOverChart", "twoObj", "objAndTwoObj",
    "twoObjAndObj", "cust", "secHead", "twoTxTwoObj", "objTx", "picTx"};

// Turns a table keyed by type number into one keyed by name, so a failed comparison prints names.
// Type numbers start at 1 and the array at 0, hence the minus one: 1 gives "title" and 36 gives
// "picTx". There is no bounds check, so the caller must first establish that every key lies in 1
// to 36.
std::map<std::string, std::int32_t> ByName(const std::map<std::int32_t, std::int32_t>& byIndex) {
  std::map<std::string, std::int32_t> out;
  for (auto [index, layout] : byIndex) out[kLayoutTypes[index - 1]] = layout;
  return out;
}

}  // namespace

TEST(PageTypes, LayoutTypeToEditorLayout) {
  // Several types share an editor layout: "tbl", "dgm" and "obj" all give 8. The table therefore
  // can't simply be inverted, and the way back has its own expectations in the next test.
  const std::map<std::string, std::int32_t> expect = {
      {"title", 2}, {"tx", 3}, {"twoColTx", 5}, {"tbl", 8}, {"txAndChart", 22}, {"chartAndTx", 14},
      {"dgm", 8}, {"chart", 28}, {"txAndClipArt", 13}, {"clipArtAndTx", 14}, {"titleOnly", 4},
      {"blank", 6}, {"txAndObj", 13}, {"objAndTx", 14}, {"objOnly", 7}, {"obj", 8}, {"txAndMedia", 13},
      {"mediaAndTx", 14}, {"objOverTx", 18}, {"txOverObj", 17}, {"txAndTwoObj", 15}, {"twoObjAndTx", 16},
      {"twoObjOverTx", 19}, {"fourObj", 12}, {"vertTx", 3}, {"clipArtAndVertTx", 14}, {"vertTitleAndTx", 3},
      {"vertTitleAndTxOverChart", 17}, {"twoObj", 9}, {"objAndTwoObj", 10}, {"twoObjAndObj", 11},
      {"cust", 3}, {"secHead", 2}, {"twoTxTwoObj", 9}, {"objTx", 14}, {"picTx", 14}};
  const auto& map = msoxie::LayoutTypeToEditorLayout();
  // The map is ordered, so its first and last keys bound all the others. These must stay ASSERTs
  // ahead of ByName, which would otherwise read outside the name array.
  ASSERT_EQ(map.begin()->first, 1);
  ASSERT_EQ(map.rbegin()->first, 36);
  // Whole maps are compared, so a missing or additional type fails as well as a wrong layout.
  EXPECT_EQ(ByName(map), expect);
}

TEST(PageTypes, EditorLayoutToLayoutType) {
  // One type is chosen for each editor layout: 8 goes back as "obj", never as "tbl" or "dgm".
  // Numbers such as 20, 21 and 23 to 27 have no entry, and one appearing in the table fails the
  // comparison.
  const std::map<std::int32_t, std::string> expect = {
      {2, "title"}, {3, "tx"}, {4, "titleOnly"}, {5, "twoColTx"}, {6, "blank"}, {7, "objOnly"},
      {8, "obj"}, {9, "twoObj"}, {10, "objAndTwoObj"}, {11, "twoObjAndObj"}, {12, "fourObj"},
      {13, "txAndObj"}, {14, "objAndTx"}, {15, "txAndTwoObj"}, {16, "twoObjAndTx"}, {17, "txOverObj"},
      {18, "objOverTx"}, {19, "twoObjOverTx"}, {22, "txAndChart"}, {28, "chart"}};
  std::map<std::int32_t, std::string> got;
  for (auto [layout, type] : msoxie::EditorLayoutToLayoutType()) {
    // The range is checked for each entry before its type is used as an array index.
    ASSERT_GE(type, 1);
    ASSERT_LE(type, 36);
    got[layout] = kLayoutTypes[type - 1];
  }
  EXPECT_EQ(got, expect);
  // Every editor layout written reads back to itself.
  for (auto [layout, type] : msoxie::EditorLayoutToLayoutType())
    EXPECT_EQ(msoxie::LayoutTypeToEditorLayout().at(type), layout) << layout;
}

TEST(PageTypes, PlaceholderTypeFromEditor) {
  // p:ph types: 1 title, 2 body, 3 ctrTitle, 4 subTitle, 5 dt, 6 sldNum, 7 ftr, 8 hdr, 9 obj,
  // 10 chart, 11 tbl, 12 clipArt, 13 dgm, 14 media, 15 sldImg.
  const std::map<std::int32_t, std::int32_t> expect = {
      {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 15},  {6, 2},   {7, 5},   {8, 6},   {9, 7},
      {10, 8},  {11, 15}, {12, 2},  {13, 1},  {14, 2},  {15, 3},  {16, 4},  {17, 1},  {18, 2},
      {19, 9},  {20, 10}, {21, 11}, {22, 12}, {23, 13}, {24, 14}};
  // The sweep runs past both ends of the mapped range, 1 to 24, so zero, negative and higher
  // values must give no type rather than a default.
  for (std::int32_t editor = -2; editor <= 40; ++editor) {
    SCOPED_TRACE(editor);
    const auto it = expect.find(editor);
    if (it == expect.end())
      EXPECT_EQ(msoxie::ConvertPlaceholderTypeFromEditor(editor), std::nullopt);
    else
      EXPECT_EQ(msoxie::ConvertPlaceholderTypeFromEditor(editor), it->second);
  }
  EXPECT_EQ(msoxie::ConvertPlaceholderTypeFromEditor(26), std::nullopt);  // the picture
  // The largest 32-bit value checks an input far beyond the sweep.
  EXPECT_EQ(msoxie::ConvertPlaceholderTypeFromEditor(0x7FFFFFFF), std::nullopt);
}
