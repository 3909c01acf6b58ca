/*
 * Presets are reached here by name and by ordinal, and their definitions become custom geometries
 * on request. The name table feeds a lookup map, which a load uses to file each child of the
 * definitions document under its ordinal. The parsed elements stay with the helper as read-only
 * masters, and each request reads one of them again into a geometry owned by the caller's scope.
 * One helper serves the whole process, and a separate locked cache holds the adjust guides drawn
 * from it.
 */
#include "geometry/PresetDefinitions.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Resources.h"
#include "platform/base/Utf.h"
#include "platform/drawing/dml/PresetShapes.h"
#include "platform/xml/Stream.h"

namespace dgxio {

namespace {

// The preset names in the standard's order: the ordinal of a name is its position plus 1.
constexpr const char16_t* kNames[kPresetCount] = {
    u"line",
    u"lineInv",
    u"triangle",
    u"rtTriangle",
    u"rect",
    u"diamond",
    u"parallelogram",
    u"trapezoid",
    u"nonIsoscelesTrapezoid",
    u"pentagon",
    u"hexagon",
    u"heptagon",
    u"octagon",
    u"decagon",
    u"dodecagon",
    u"star4",
    u"star5",
    u"star6",
    u"star7",
    u"star8",
    u"star10",
    u"star12",
    u"star16",
    u"star24",
    u"star32",
    u"roundRect",
    u"round1Rect",
    u"round2SameRect",
    u"round2DiagRect",
    u"snipRoundRect",
    u"snip1Rect",
    u"snip2SameRect",
    u"snip2DiagRect",
    u"plaque",
    u"ellipse",
    u"teardrop",
    u"homePlate",
    u"chevron",
    u"pieWedge",
    u"pie",
    u"blockArc",
    u"donut",
    u"noSmoking",
    u"rightArrow",
    u"leftArrow",
    u"upArrow",
    u"downArrow",
    u"stripedRightArrow",
    u"notchedRightArrow",
    u"bentUpArrow",
    u"leftRightArrow",
    u"upDownArrow",
    u"leftUpArrow",
    u"leftRightUpArrow",
    u"quadArrow",
    u"leftArrowCallout",
    u"rightArrowCallout",
    u"upArrowCallout",
    u"downArrowCallout",
    u"leftRightArrowCallout",
    u"upDownArrowCallout",
    u"quadArrowCallout",
    u"bentArrow",
    u"uturnArrow",
    u"circularArrow",
    u"leftCircularArrow",
    u"leftRightCircularArrow",
    u"curvedRightArrow",
    u"curvedLeftArrow",
    u"curvedUpArrow",
    u"curvedDownArrow",
    u"swooshArrow",
    u"cube",
    u"can",
    u"lightningBolt",
    u"heart",
    u"sun",
    u"moon",
    u"smileyFace",
    u"irregularSeal1",
    u"irregularSeal2",
    u"foldedCorner",
    u"bevel",
    u"frame",
    u"halfFrame",
    u"corner",
    u"diagStripe",
    u"chord",
    u"arc",
    u"leftBracket",
    u"rightBracket",
    u"leftBrace",
    u"rightBrace",
    u"bracketPair",
    u"bracePair",
    u"straightConnector1",
    u"bentConnector2",
    u"bentConnector3",
    u"bentConnector4",
    u"bentConnector5",
    u"curvedConnector2",
    u"curvedConnector3",
    u"curvedConnector4",
    u"curvedConnector5",
    u"callout1",
    u"callout2",
    u"callout3",
    u"accentCallout1",
    u"accentCallout2",
    u"accentCallout3",
    u"borderCallout1",
    u"borderCallout2",
    u"borderCallout3",
    u"accentBorderCallout1",
    u"accentBorderCallout2",
    u"accentBorderCallout3",
    u"wedgeRectCallout",
    u"wedgeRoundRectCallout",
    u"wedgeEllipseCallout",
    u"cloudCallout",
    u"cloud",
    u"ribbon",
    u"ribbon2",
    u"ellipseRibbon",
    u"ellipseRibbon2",
    u"leftRightRibbon",
    u"verticalScroll",
    u"horizontalScroll",
    u"wave",
    u"doubleWave",
    u"plus",
    u"flowChartProcess",
    u"flowChartDecision",
    u"flowChartInputOutput",
    u"flowChartPredefinedProcess",
    u"flowChartInternalStorage",
    u"flowChartDocument",
    u"flowChartMultidocument",
    u"flowChartTerminator",
    u"flowChartPreparation",
    u"flowChartManualInput",
    u"flowChartManualOperation",
    u"flowChartConnector",
    u"flowChartPunchedCard",
    u"flowChartPunchedTape",
    u"flowChartSummingJunction",
    u"flowChartOr",
    u"flowChartCollate",
    u"flowChartSort",
    u"flowChartExtract",
    u"flowChartMerge",
    u"flowChartOfflineStorage",
    u"flowChartOnlineStorage",
    u"flowChartMagneticTape",
    u"flowChartMagneticDisk",
    u"flowChartMagneticDrum",
    u"flowChartDisplay",
    u"flowChartDelay",
    u"flowChartAlternateProcess",
    u"flowChartOffpageConnector",
    u"actionButtonBlank",
    u"actionButtonHome",
    u"actionButtonHelp",
    u"actionButtonInformation",
    u"actionButtonForwardNext",
    u"actionButtonBackPrevious",
    u"actionButtonEnd",
    u"actionButtonBeginning",
    u"actionButtonReturn",
    u"actionButtonDocument",
    u"actionButtonSound",
    u"actionButtonMovie",
    u"gear6",
    u"gear9",
    u"funnel",
    u"mathPlus",
    u"mathMinus",
    u"mathMultiply",
    u"mathDivide",
    u"mathEqual",
    u"mathNotEqual",
    u"cornerTabs",
    u"squareTabs",
    u"plaqueTabs",
    u"chartX",
    u"chartStar",
    u"chartPlus"
};

// Built on the first call and shared from then on. The keys are views of the literals in kNames,
// so no text is copied and they stay valid for the life of the process.
const std::map<std::u16string_view, std::int32_t>& Ordinals() {
  static const auto map = [] {
    std::map<std::u16string_view, std::int32_t> m;
    // The table must hold exactly kPresetCount names: an extra one does not compile, while a
    // missing one leaves a null pointer that cannot be made into a view. Position 4, "rect", gets
    // ordinal 5, the number PresetGeometry::SaveXml falls back on.
    for (std::int32_t i = 0; i < kPresetCount; ++i) m.emplace(kNames[i], i + 1);
    return m;
  }();
  return map;
}

}  // namespace

std::optional<std::int32_t> PresetOrdinalOf(std::u16string_view name) {
  const auto& map = Ordinals();
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Ordinal 0 and anything above kPresetCount give the empty view, which callers test to tell
// whether a number is a preset at all. Ordinal 1 reads kNames[0], "line".
std::u16string_view PresetNameOf(std::int32_t ordinal) {
  return ordinal >= 1 && ordinal <= kPresetCount ? std::u16string_view(kNames[ordinal - 1]) : std::u16string_view();
}

HELPER::HELPER() = default;
HELPER::~HELPER() = default;

bool HELPER::Load(std::span<const std::byte> bytes) {
  // The map goes first because its pointers refer to elements kept by the old binding scope, which
  // the next line lets go.
  definitions_.clear();
  io_ = vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope());
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(bytes, "SHAPES"));
  // This generic tree is only a source: it is freed on return, while the typed elements read from
  // it below live on in io_.
  std::unique_ptr<sbind::Element> root = sbind::sax::load_node_tree(io_.get(), nullptr, stream.get());
  if (!root) return false;
  for (std::size_t i = 0; i < root->node_count(); ++i) {
    const sbind::Element* child = root->node(i);
    // Text between the elements, such as line breaks, also counts as nodes.
    if (!child || child->is_text()) continue;
    auto ordinal = PresetOrdinalOf(base::Utf8ToUtf16(child->local_name()));
    if (!ordinal) continue;
    auto definition = io_->Create<a::C_CT_CustomGeometry2D>();
    // The typed element takes the child's own name, for example triangle, since the definitions
    // are not named custGeom.
    definition->SetQName(child->ns_uri(), child->prefix(), child->local_name());
    // A child that fails to load is dropped alone: the loop goes on, and an earlier definition
    // under the same name stays in place.
    if (!sbind::sax::load_node_as(io_.get(), *child, definition.get())) continue;
    // Keep takes over ownership, so the map holds plain pointers that are good only as long as io_
    // is.
    definitions_[*ordinal] = static_cast<const a::C_CT_CustomGeometry2D*>(io_->Keep(std::move(definition)));
  }
  return true;
}

// Two calls for one ordinal give two separate geometries. That matters because PresetGeometry
// changes the adjust formulas of the one it receives, and the shared definition must not change
// with it.
CustomGeometry* HELPER::CreateGeometry(CGScope& scope, std::int32_t ordinal) const {
  auto it = definitions_.find(ordinal);
  if (it == definitions_.end()) return nullptr;
  CustomGeometry* geometry = scope.New<CustomGeometry>();
  geometry->LoadXml(it->second);
  return geometry;
}

CustomGeometry* C_presetShapeDefinitions::Get(CGScope& scope, std::int32_t ordinal) {
  // Read once per process, on the first request; a missing or unreadable resource stays missing.
  static const std::unique_ptr<HELPER> helper = [] {
    auto h = std::make_unique<HELPER>();
    auto bytes = base::FindNamedResource("SCRIPTS", "SHAPES");
    // The resource may not be registered yet, so a failed lookup registers it and tries once more.
    if (!bytes) {
      drawing::dml::RegisterShapesResource();
      bytes = base::FindNamedResource("SCRIPTS", "SHAPES");
    }
    // The result of Load is not needed: a helper without definitions simply answers null to every
    // request.
    if (bytes) h->Load(*bytes);
    return h;
  }();
  return helper->CreateGeometry(scope, ordinal);
}

const std::vector<std::pair<std::u16string, std::u16string>>& C_presetShapeDefinitions::DefaultAdjustGuides(
    std::int32_t ordinal) {
  // Read through a scope of its own and kept: an import asks this for every mapped preset it reads,
  // and a definition per shape kept in the page's scope made large pages slow.
  static std::mutex mutex;
  // Entries are never erased and map nodes do not move on insertion, so the returned reference
  // stays valid after the lock is released.
  static std::map<std::int32_t, std::vector<std::pair<std::u16string, std::u16string>>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(ordinal);
  if (it != cache.end()) return it->second;
  std::vector<std::pair<std::u16string, std::u16string>> guides;
  {
    // The geometry dies with this scope at the end of the block, so names and formulas are copied
    // out before that.
    CGScope scope;
    if (CustomGeometry* definition = Get(scope, ordinal))
      for (const Guide* g : definition->adjustValues) guides.emplace_back(g->name, g->formula);
  }
  // An empty list is stored too, so a preset without a definition is looked up only once.
  return cache.emplace(ordinal, std::move(guides)).first->second;
}

}  // namespace dgxio
