#include "pptx/PageTypes.h"

#include <iterator>

namespace msoxie {

const std::map<std::int32_t, std::int32_t>& LayoutTypeToEditorLayout() {
  static const std::map<std::int32_t, std::int32_t> kMap = {
      {1, 2},    // title
      {2, 3},    // tx
      {3, 5},    // twoColTx
      {4, 8},    // tbl
      {5, 22},   // txAndChart
      {6, 14},   // chartAndTx
      {7, 8},    // dgm
      {8, 28},   // chart
      {9, 13},   // txAndClipArt
      {10, 14},  // clipArtAndTx
      {11, 4},   // titleOnly
      {12, 6},   // blank
      {13, 13},  // txAndObj
      {14, 14},  // objAndTx
      {15, 7},   // objOnly
      {16, 8},   // obj
      {17, 13},  // txAndMedia
      {18, 14},  // mediaAndTx
      {19, 18},  // objOverTx
      {20, 17},  // txOverObj
      {21, 15},  // txAndTwoObj
      {22, 16},  // twoObjAndTx
      {23, 19},  // twoObjOverTx
      {24, 12},  // fourObj
      {25, 3},   // vertTx
      {26, 14},  // clipArtAndVertTx
      {27, 3},   // vertTitleAndTx
      {28, 17},  // vertTitleAndTxOverChart
      {29, 9},   // twoObj
      {30, 10},  // objAndTwoObj
      {31, 11},  // twoObjAndObj
      {32, 3},   // cust
      {33, 2},   // secHead
      {34, 9},   // twoTxTwoObj
      {35, 14},  // objTx
      {36, 14},  // picTx
  };
  return kMap;
}

const std::map<std::int32_t, std::int32_t>& EditorLayoutToLayoutType() {
  static const std::map<std::int32_t, std::int32_t> kMap = {
      {2, 1},    // centred title, subtitle: title
      {3, 2},    // title, body: tx
      {4, 11},   // title: titleOnly
      {5, 3},    // title, two bodies: twoColTx
      {6, 12},   // none: blank
      {7, 15},   // one object: objOnly
      {8, 16},   // title, object: obj
      {9, 29},   // title, two objects side by side: twoObj
      {10, 30},  // title, object beside two stacked objects: objAndTwoObj
      {11, 31},  // title, two stacked objects beside an object: twoObjAndObj
      {12, 24},  // title, four objects: fourObj
      {13, 13},  // title, body beside object: txAndObj
      {14, 14},  // title, object beside body: objAndTx
      {15, 21},  // title, body beside two stacked objects: txAndTwoObj
      {16, 22},  // title, two stacked objects beside body: twoObjAndTx
      {17, 20},  // title, body over object: txOverObj
      {18, 19},  // title, object over body: objOverTx
      {19, 23},  // title, two objects over body: twoObjOverTx
      {22, 5},   // title, body beside chart: txAndChart
      {28, 8},   // title, chart: chart
  };
  return kMap;
}

std::optional<std::int32_t> ConvertPlaceholderTypeFromEditor(std::int32_t editorType) {
  // p:ph types: 1 title, 2 body, 3 ctrTitle, 4 subTitle, 5 dt, 6 sldNum, 7 ftr, 8 hdr, 9 obj,
  // 10 chart, 11 tbl, 12 clipArt, 13 dgm, 14 media, 15 sldImg.
  static constexpr std::int32_t kTypes[] = {
      0,               // none
      1, 2, 3, 4,      // master title, body, centred title, subtitle
      15, 2,           // master notes slide image, notes body
      5, 6, 7, 8,      // master date, slide number, footer, header
      15, 2,           // notes slide image, notes body
      1, 2, 3, 4,      // title, body, centred title, subtitle
      1, 2,            // vertical title, vertical body
      9, 10, 11, 12,   // object, graph, table, clip art
      13, 14,          // organisation chart, media
  };
  if (editorType <= 0 || editorType >= static_cast<std::int32_t>(std::size(kTypes))) return std::nullopt;
  return kTypes[editorType];
}

}  // namespace msoxie
