#include "geometry/PresetMaps.h"

#include <utility>

namespace dgxio::cnv {
namespace {

using Pair = std::pair<std::int32_t, std::int32_t>;

// (preset ordinal, editor shape type); later pairs with the same editor type win in the reverse map,
// so a line or lineInv read from a package is written back as straightConnector1.
constexpr Pair kConnectors[] = {
    {1, 32},  // line
    {2, 32},  // lineInv
    {96, 32},  // straightConnector1
    {97, 33},  // bentConnector2
    {98, 34},  // bentConnector3
    {99, 35},  // bentConnector4
    {100, 36},  // bentConnector5
    {101, 37},  // curvedConnector2
    {102, 38},  // curvedConnector3
    {103, 39},  // curvedConnector4
    {104, 40},  // curvedConnector5
};

// (editor shape type, preset ordinal).
constexpr Pair kPresets[] = {
{1, 5},  // rect
    {2, 26},  // roundRect
    {3, 35},  // ellipse
    {4, 6},  // diamond
    {5, 3},  // triangle
    {6, 4},  // rtTriangle
    {7, 7},  // parallelogram
    {9, 11},  // hexagon
    {10, 13},  // octagon
    {11, 131},  // plus
    {12, 17},  // star5
    {13, 44},  // rightArrow
    {15, 37},  // homePlate
    {16, 73},  // cube
    {17, 118},  // wedgeRoundRectCallout
    {20, 1},  // line
    {21, 34},  // plaque
    {22, 74},  // can
    {32, 96},  // straightConnector1
    {33, 97},  // bentConnector2
    {34, 98},  // bentConnector3
    {35, 99},  // bentConnector4
    {36, 100},  // bentConnector5
    {37, 101},  // curvedConnector2
    {38, 102},  // curvedConnector3
    {39, 103},  // curvedConnector4
    {40, 104},  // curvedConnector5
    {41, 105},  // callout1
    {42, 106},  // callout2
    {43, 107},  // callout3
    {44, 108},  // accentCallout1
    {45, 109},  // accentCallout2
    {46, 110},  // accentCallout3
    {47, 111},  // borderCallout1
    {48, 112},  // borderCallout2
    {49, 113},  // borderCallout3
    {50, 114},  // accentBorderCallout1
    {51, 115},  // accentBorderCallout2
    {52, 116},  // accentBorderCallout3
    {53, 122},  // ribbon
    {54, 123},  // ribbon2
    {55, 38},  // chevron
    {56, 10},  // pentagon
    {58, 20},  // star8
    {59, 23},  // star16
    {60, 25},  // star32
    {61, 117},  // wedgeRectCallout
    {62, 118},  // wedgeRoundRectCallout
    {63, 119},  // wedgeEllipseCallout
    {64, 129},  // wave
    {65, 82},  // foldedCorner
    {66, 45},  // leftArrow
    {67, 47},  // downArrow
    {68, 46},  // upArrow
    {69, 51},  // leftRightArrow
    {70, 52},  // upDownArrow
    {71, 80},  // irregularSeal1
    {72, 81},  // irregularSeal2
    {73, 75},  // lightningBolt
    {74, 76},  // heart
    {75, 5},  // rect: a frame without picture is a plain rectangle, not a band with a hole
    {77, 56},  // leftArrowCallout
    {78, 57},  // rightArrowCallout
    {79, 58},  // upArrowCallout
    {80, 59},  // downArrowCallout
    {81, 60},  // leftRightArrowCallout
    {82, 61},  // upDownArrowCallout
    {84, 83},  // bevel
    {85, 90},  // leftBracket
    {86, 91},  // rightBracket
    {87, 92},  // leftBrace
    {88, 93},  // rightBrace
    {92, 24},  // star24
    {94, 49},  // notchedRightArrow
    {96, 79},  // smileyFace
    {97, 127},  // verticalScroll
    {98, 128},  // horizontalScroll
    {102, 68},  // curvedRightArrow
    {103, 69},  // curvedLeftArrow
    {104, 70},  // curvedUpArrow
    {105, 71},  // curvedDownArrow
    {106, 120},  // cloudCallout
    {107, 124},  // ellipseRibbon
    {108, 125},  // ellipseRibbon2
    {109, 132},  // flowChartProcess
    {110, 133},  // flowChartDecision
    {111, 134},  // flowChartInputOutput
    {112, 135},  // flowChartPredefinedProcess
    {113, 136},  // flowChartInternalStorage
    {114, 137},  // flowChartDocument
    {115, 138},  // flowChartMultidocument
    {116, 139},  // flowChartTerminator
    {117, 140},  // flowChartPreparation
    {118, 141},  // flowChartManualInput
    {119, 142},  // flowChartManualOperation
    {120, 143},  // flowChartConnector
    {121, 144},  // flowChartPunchedCard
    {122, 145},  // flowChartPunchedTape
    {123, 146},  // flowChartSummingJunction
    {124, 147},  // flowChartOr
    {125, 148},  // flowChartCollate
    {126, 149},  // flowChartSort
    {127, 150},  // flowChartExtract
    {128, 151},  // flowChartMerge
    {129, 152},  // flowChartOfflineStorage
    {130, 153},  // flowChartOnlineStorage
    {131, 154},  // flowChartMagneticTape
    {132, 155},  // flowChartMagneticDisk
    {133, 156},  // flowChartMagneticDrum
    {134, 157},  // flowChartDisplay
    {135, 158},  // flowChartDelay
    {176, 159},  // flowChartAlternateProcess
    {177, 160},  // flowChartOffpageConnector
    {178, 105},  // callout1
    {179, 108},  // accentCallout1
    {180, 111},  // borderCallout1
    {181, 114},  // accentBorderCallout1
    {183, 77},  // sun
    {184, 78},  // moon
    {185, 94},  // bracketPair
    {186, 95},  // bracePair
    {187, 16},  // star4
    {188, 130},  // doubleWave
    {189, 161},  // actionButtonBlank
    {190, 162},  // actionButtonHome
    {191, 163},  // actionButtonHelp
    {192, 164},  // actionButtonInformation
    {193, 165},  // actionButtonForwardNext
    {194, 166},  // actionButtonBackPrevious
    {195, 167},  // actionButtonEnd
    {196, 168},  // actionButtonBeginning
    {197, 169},  // actionButtonReturn
    {198, 170},  // actionButtonDocument
    {199, 171},  // actionButtonSound
    {200, 172},  // actionButtonMovie
};

// (preset ordinal, editor shape type). Where two editor types share a preset one is read: 17 for the
// rounded wedge callout, 178 to 181 for the four callouts (which the adjust table then turns into 41,
// 44, 47 and 50). The frame preset has no editor type of its own.
constexpr Pair kShapeTypes[] = {
    {1, 20},  // line
    {3, 5},  // triangle
    {4, 6},  // rtTriangle
    {5, 1},  // rect
    {6, 4},  // diamond
    {7, 7},  // parallelogram
    {10, 56},  // pentagon
    {11, 9},  // hexagon
    {13, 10},  // octagon
    {16, 187},  // star4
    {17, 12},  // star5
    {20, 58},  // star8
    {23, 59},  // star16
    {24, 92},  // star24
    {25, 60},  // star32
    {26, 2},  // roundRect
    {34, 21},  // plaque
    {35, 3},  // ellipse
    {37, 15},  // homePlate
    {38, 55},  // chevron
    {44, 13},  // rightArrow
    {45, 66},  // leftArrow
    {46, 68},  // upArrow
    {47, 67},  // downArrow
    {49, 94},  // notchedRightArrow
    {51, 69},  // leftRightArrow
    {52, 70},  // upDownArrow
    {56, 77},  // leftArrowCallout
    {57, 78},  // rightArrowCallout
    {58, 79},  // upArrowCallout
    {59, 80},  // downArrowCallout
    {60, 81},  // leftRightArrowCallout
    {61, 82},  // upDownArrowCallout
    {68, 102},  // curvedRightArrow
    {69, 103},  // curvedLeftArrow
    {70, 104},  // curvedUpArrow
    {71, 105},  // curvedDownArrow
    {73, 16},  // cube
    {74, 22},  // can
    {75, 73},  // lightningBolt
    {76, 74},  // heart
    {77, 183},  // sun
    {78, 184},  // moon
    {79, 96},  // smileyFace
    {80, 71},  // irregularSeal1
    {81, 72},  // irregularSeal2
    {82, 65},  // foldedCorner
    {83, 84},  // bevel
    {90, 85},  // leftBracket
    {91, 86},  // rightBracket
    {92, 87},  // leftBrace
    {93, 88},  // rightBrace
    {94, 185},  // bracketPair
    {95, 186},  // bracePair
    {96, 32},  // straightConnector1
    {97, 33},  // bentConnector2
    {98, 34},  // bentConnector3
    {99, 35},  // bentConnector4
    {100, 36},  // bentConnector5
    {101, 37},  // curvedConnector2
    {102, 38},  // curvedConnector3
    {103, 39},  // curvedConnector4
    {104, 40},  // curvedConnector5
    {105, 178},  // callout1
    {106, 42},  // callout2
    {107, 43},  // callout3
    {108, 179},  // accentCallout1
    {109, 45},  // accentCallout2
    {110, 46},  // accentCallout3
    {111, 180},  // borderCallout1
    {112, 48},  // borderCallout2
    {113, 49},  // borderCallout3
    {114, 181},  // accentBorderCallout1
    {115, 51},  // accentBorderCallout2
    {116, 52},  // accentBorderCallout3
    {117, 61},  // wedgeRectCallout
    {118, 17},  // wedgeRoundRectCallout
    {119, 63},  // wedgeEllipseCallout
    {120, 106},  // cloudCallout
    {122, 53},  // ribbon
    {123, 54},  // ribbon2
    {124, 107},  // ellipseRibbon
    {125, 108},  // ellipseRibbon2
    {127, 97},  // verticalScroll
    {128, 98},  // horizontalScroll
    {129, 64},  // wave
    {130, 188},  // doubleWave
    {131, 11},  // plus
    {132, 109},  // flowChartProcess
    {133, 110},  // flowChartDecision
    {134, 111},  // flowChartInputOutput
    {135, 112},  // flowChartPredefinedProcess
    {136, 113},  // flowChartInternalStorage
    {137, 114},  // flowChartDocument
    {138, 115},  // flowChartMultidocument
    {139, 116},  // flowChartTerminator
    {140, 117},  // flowChartPreparation
    {141, 118},  // flowChartManualInput
    {142, 119},  // flowChartManualOperation
    {143, 120},  // flowChartConnector
    {144, 121},  // flowChartPunchedCard
    {145, 122},  // flowChartPunchedTape
    {146, 123},  // flowChartSummingJunction
    {147, 124},  // flowChartOr
    {148, 125},  // flowChartCollate
    {149, 126},  // flowChartSort
    {150, 127},  // flowChartExtract
    {151, 128},  // flowChartMerge
    {152, 129},  // flowChartOfflineStorage
    {153, 130},  // flowChartOnlineStorage
    {154, 131},  // flowChartMagneticTape
    {155, 132},  // flowChartMagneticDisk
    {156, 133},  // flowChartMagneticDrum
    {157, 134},  // flowChartDisplay
    {158, 135},  // flowChartDelay
    {159, 176},  // flowChartAlternateProcess
    {160, 177},  // flowChartOffpageConnector
    {161, 189},  // actionButtonBlank
    {162, 190},  // actionButtonHome
    {163, 191},  // actionButtonHelp
    {164, 192},  // actionButtonInformation
    {165, 193},  // actionButtonForwardNext
    {166, 194},  // actionButtonBackPrevious
    {167, 195},  // actionButtonEnd
    {168, 196},  // actionButtonBeginning
    {169, 197},  // actionButtonReturn
    {170, 198},  // actionButtonDocument
    {171, 199},  // actionButtonSound
    {172, 200},  // actionButtonMovie
};

template <std::size_t N>
std::map<std::int32_t, std::int32_t> MapOf(const Pair (&pairs)[N]) {
  std::map<std::int32_t, std::int32_t> map;
  for (const auto& [first, second] : pairs) map[first] = second;
  return map;
}

}  // namespace

const ConnectorMaps& theConnectors() {
  static const ConnectorMaps maps = [] {
    ConnectorMaps m;
    for (const auto& [preset, type] : kConnectors) {
      m.forward[preset] = type;
      m.reverse[type] = preset;
    }
    return m;
  }();
  return maps;
}

const std::map<std::int32_t, std::int32_t>& p2x::thePresets() {
  static const auto map = MapOf(kPresets);
  return map;
}

const std::map<std::int32_t, std::int32_t>& x2p::theShapeTypes() {
  static const auto map = MapOf(kShapeTypes);
  return map;
}

std::optional<std::int32_t> Lookup(const std::map<std::int32_t, std::int32_t>& map, std::int32_t key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace dgxio::cnv
