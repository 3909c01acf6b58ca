/*
 * Holds a theme's colour scheme, fonts and lists of fill, line, effect and background fill styles,
 * and moves them between the theme part and the drawing properties. Load lays the part's content
 * over the defaults set up by the constructor, while ExtractFrom rebuilds the lists from two
 * property sets. Save writes the current colours and up to three background fills, but takes the
 * other format styles from a built-in text and not from the lists. WrittenLineStyles parses that
 * same text, so that style references can be matched against what the file will contain.
 */
#include "drawingml/Theme.h"

#include <algorithm>
#include <array>
#include <string>

#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/text/Font.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/generated/msox_all.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

/// The built-in format scheme without its background fill styles.
constexpr std::string_view kDefaultFormatScheme =
    R"(<a:fmtScheme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
    R"(<a:fillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="35000"><a:schemeClr val="phClr"><a:tint val="37000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:tint val="15000"/><a:satMod val="350000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="51000"/><a:satMod val="130000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="80000"><a:schemeClr val="phClr"><a:tint val="93000"/><a:satMod val="130000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:tint val="94000"/><a:satMod val="135000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill>)"
    R"(</a:fillStyleLst>)"
    R"(<a:lnStyleLst>)"
    R"(<a:ln w="9525" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr">)"
    R"(<a:shade val="95000"/><a:satMod val="105000"/></a:schemeClr></a:solidFill><a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="25400" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="38100" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:prstDash val="solid"/></a:ln>)"
    R"(</a:lnStyleLst>)"
    R"(<a:effectStyleLst>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="20000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst>)"
    R"(<a:scene3d><a:camera prst="orthographicFront"><a:rot lat="0" lon="0" rev="0"/></a:camera>)"
    R"(<a:lightRig rig="threePt" dir="t"><a:rot lat="0" lon="0" rev="1200000"/></a:lightRig></a:scene3d>)"
    R"(<a:sp3d><a:bevelT w="63500" h="25400"/></a:sp3d></a:effectStyle>)"
    R"(</a:effectStyleLst>)"
    R"(</a:fmtScheme>)";

/// The colour scheme's children with their scheme entries, in the order they are read.
struct SchemeSlot {
  // The child's name in the colour scheme, which SchemeChild compares as text.
  const char* name;
  std::int32_t entry;
};
// Load walks this table, so a colour child missing from it would not be read. The names have to
// agree with the tests in SchemeChild.
constexpr std::array<SchemeSlot, 12> kReadOrder{{
    {"dk1", color::kDk1}, {"lt1", color::kLt1}, {"dk2", color::kDk2}, {"lt2", color::kLt2},
    {"accent1", color::kAccent1}, {"accent2", color::kAccent2}, {"accent3", color::kAccent3},
    {"accent4", color::kAccent4}, {"accent5", color::kAccent5}, {"accent6", color::kAccent6},
    {"hlink", color::kHlink}, {"folHlink", color::kFolHlink},
}};

const a::C_CT_Color* SchemeChild(const a::C_CT_ColorScheme* s, std::string_view name) {
  if (name == "dk1") return s->get_dk1();
  if (name == "lt1") return s->get_lt1();
  if (name == "dk2") return s->get_dk2();
  if (name == "lt2") return s->get_lt2();
  if (name == "accent1") return s->get_accent1();
  if (name == "accent2") return s->get_accent2();
  if (name == "accent3") return s->get_accent3();
  if (name == "accent4") return s->get_accent4();
  if (name == "accent5") return s->get_accent5();
  if (name == "accent6") return s->get_accent6();
  if (name == "hlink") return s->get_hlink();
  // The last name is not tested: anything not matched above yields folHlink, so callers should
  // pass names from kReadOrder.
  return s->get_folHlink();
}

a::C_CT_Color& EnsureSchemeChild(a::C_CT_ColorScheme& s, std::int32_t entry) {
  switch (entry) {
    case color::kAccent1: return s.ensure_accent1();
    case color::kAccent2: return s.ensure_accent2();
    case color::kAccent3: return s.ensure_accent3();
    case color::kAccent4: return s.ensure_accent4();
    case color::kAccent5: return s.ensure_accent5();
    case color::kAccent6: return s.ensure_accent6();
    case color::kHlink: return s.ensure_hlink();
    case color::kFolHlink: return s.ensure_folHlink();
    case color::kDk1: return s.ensure_dk1();
    case color::kLt1: return s.ensure_lt1();
    case color::kDk2: return s.ensure_dk2();
    // lt2 has no case of its own and is served by the default, so a new entry added without a case
    // would overwrite the lt2 colour.
    default: return s.ensure_lt2();
  }
}

template <typename T>
T* Clamped(const std::vector<T*>& list, std::uint32_t idx) {
  // An empty list would give std::clamp an upper bound below its lower one. For three items, index
  // 0 gives the first, 2 the second and 9 the third.
  if (list.empty()) return nullptr;
  std::size_t pos = std::clamp<std::size_t>(idx, 1, list.size());
  return list[pos - 1];
}

}  // namespace

// The scope is created before the theme because the theme and its styles are built on it. With a
// parent that has a collector, the part registers itself there.
ThemePart::ThemePart(AScope* parent, opc::Part* part) {
  CScope::Create(scope_, parent, part, nullptr);
  if (parent)
    if (ACollector* c = parent->GetCollector()) c->Collect(this);
  theme_ = new Theme(scope_.get());
}

// Leaves a usable theme even before Load: a fresh colour scheme, both font sets and one blank
// style in every list.
Theme::Theme(AScope* s) : AItem(s) {
  vlo::smart_pointer<color::Scheme> fresh;
  GetColorManager()->NewScheme(fresh);
  scheme_ = fresh;
  majorFonts = new Fonts(scope);
  minorFonts = new Fonts(scope);
  RefillEmptyLists();
}

Theme::~Theme() = default;

// Guarantees at least one item per list, so the clamped lookups return a style for any index. Load
// calls it again at the end, since a list element without usable children leaves its list empty.
void Theme::RefillEmptyLists() {
  if (fillStyles.empty()) fillStyles.push_back(new ShapeFill(scope));
  if (lineStyles.empty()) lineStyles.push_back(new ShapeOutline(scope));
  if (effectStyles.empty()) effectStyles.push_back(new ShapeEffect(scope));
  if (bgFillStyles.empty()) bgFillStyles.push_back(new ShapeFill(scope));
}

ShapeFill* Theme::GetFillStyle(std::uint32_t idx) const { return Clamped(fillStyles, idx); }
ShapeFill* Theme::GetBgFillStyle(std::uint32_t idx) const { return Clamped(bgFillStyles, idx); }

// Replaces just what the part contains. A missing colour, font set or style list keeps its current
// content, so a partly readable theme still works with the defaults.
void Theme::Load() {
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  loaded_ = NewElement<a::C_CT_OfficeStyleSheet>(scope);
  if (opc::Part* part = scope ? scope->GetPart() : nullptr) {
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
    // A part that does not parse keeps what was read; the io scope lists the failure for the
    // open's warnings.
    if (stream) sbind::sax::load_element_here(io, nullptr, stream.get(), loaded_.get());
  }
  const a::C_CT_BaseStyles* elements = loaded_->get_themeElements();
  if (elements) {
    if (const a::C_CT_ColorScheme* clr = elements->get_clrScheme()) {
      // The scheme may have been replaced by the translator's in ExtractFrom. If it is not a
      // color::Scheme, the cast gives null and the part's colours are skipped.
      auto* target = dynamic_cast<color::Scheme*>(scheme_.get());
      XML_color reader(GetColorManager());
      for (const SchemeSlot& slot : kReadOrder) {
        const a::C_CT_Color* child = SchemeChild(clr, slot.name);
        if (!child || !target) continue;
        color::Value value;
        reader.LoadChoice(value, child);
        // A child without a readable colour is not stored, so the entry stays as the scheme had
        // it.
        if (value) target->SetValue(slot.entry, value);
      }
    }
    if (const a::C_CT_StyleMatrix* fmt = elements->get_fmtScheme()) {
      auto readFills = [&](const sbind::Element* list, std::vector<ShapeFill*>& into) {
        // Cleared even if the list element turns out to hold nothing, so the part's list replaces
        // the old one instead of adding to it.
        into.clear();
        for (std::size_t i = 0; i < list->node_count(); ++i) {
          const sbind::Element* child = list->node(i);
          // Nodes without a name and the extension list are skipped because they would shift the
          // positions: a reference with index 3 has to reach the third real fill.
          if (!child || child->local_name().empty()) continue;
          if (child->local_name() == "extLst") continue;
          ShapeFill* fill = new ShapeFill(scope);
          fill->ReadFillElement(child);
          into.push_back(fill);
        }
      };
      if (const auto* list = fmt->get_fillStyleLst()) readFills(list, fillStyles);
      if (const auto* list = fmt->get_bgFillStyleLst()) readFills(list, bgFillStyles);
      if (const auto* list = fmt->get_lnStyleLst()) {
        lineStyles.clear();
        for (std::size_t i = 0; i < list->count_ln(); ++i) {
          ShapeOutline* line = new ShapeOutline(scope);
          // LoadLine leaves the width in points, the unit ApplyTo needs when a shape refers to
          // this style.
          line->LoadLine(list->item_ln(i));
          lineStyles.push_back(line);
        }
      }
      if (const auto* list = fmt->get_effectStyleLst()) {
        effectStyles.clear();
        for (std::size_t i = 0; i < list->count_effectStyle(); ++i) {
          ShapeEffect* effect = new ShapeEffect(scope);
          // An item without an effect list still adds a blank effect, so the styles after it keep
          // their index.
          if (const a::C_CT_EffectStyleItem* item = list->item_effectStyle(i))
            if (const auto* effects = item->get_effectLst()) effect->LoadEffectList(effects);
          effectStyles.push_back(effect);
        }
      }
    }
    if (const a::C_CT_FontScheme* fonts = elements->get_fontScheme()) {
      if (const auto* major = fonts->get_majorFont()) majorFonts->Load(major);
      if (const auto* minor = fonts->get_minorFont()) minorFonts->Load(minor);
    }
  }
  RefillEmptyLists();
}

// Sets the theme up from drawing properties for export. The styles extract with this theme as
// their context, so the translator and scheme are put in place before the lists are built.
void Theme::ExtractFrom(vlo::smart_pointer<color::DG_color_translator> translator, AttrSet& styles,
                        AttrSet& background) {
  translator_ = std::move(translator);
  if (translator_) {
    vlo::smart_pointer<color::AScheme> s;
    translator_->GetScheme(s);
    // The translator's scheme is taken only if there is one; otherwise the theme keeps the scheme
    // it has.
    if (s) scheme_ = s;
  }
  fillStyles.clear();
  lineStyles.clear();
  effectStyles.clear();
  bgFillStyles.clear();
  // The lists are filled with exactly three blank styles each, which the loops below rely on when
  // they index 0 to 2 without a check.
  for (int i = 0; i < 3; ++i) {
    fillStyles.push_back(new ShapeFill(scope));
    lineStyles.push_back(new ShapeOutline(scope));
    effectStyles.push_back(new ShapeEffect(scope));
    bgFillStyles.push_back(new ShapeFill(scope));
  }
  ThemeProvider* context = this;
  for (int i = 0; i < 3; ++i) fillStyles[i]->ExtractThemeStyle(1 + i, context, styles);
  for (int i = 0; i < 3; ++i) bgFillStyles[i]->ExtractThemeStyle(0x201 + i, context, background);
  for (int i = 0; i < 3; ++i) lineStyles[i]->ExtractThemeStyle(0x101 + i, context, styles);
  for (int i = 0; i < 3; ++i) effectStyles[i]->ExtractThemeStyle(0x301 + i, context, styles);
  majorFonts = new Fonts(scope);
  minorFonts = new Fonts(scope);
}

// Parses the built-in text into the caller's element. The text has no background fill list, so
// Save adds that list afterwards. A parse failure throws, because the text is fixed and does not
// depend on any input.
void Theme::WriteDefaultFormatScheme(a::C_CT_StyleMatrix* fmtScheme) {
  if (!fmtScheme) return;
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(kDefaultFormatScheme, "fmtScheme.xml"));
  if (!sbind::sax::load_element_here(io, nullptr, stream.get(), fmtScheme))
    throw sbind::exception("the built-in format scheme does not parse");
}

// Builds the list on the first call and returns the same one afterwards, with writtenScheme_ as
// the mark that this is done. The lines come from the text Save writes, not from lineStyles, so
// position i here is index i + 1 in the written file. They pass through LoadLine and hold points,
// which makes them fit for ApplyTo; the lines from ExtractFrom hold EMU.
const std::vector<ShapeOutline*>& Theme::WrittenLineStyles() {
  if (writtenScheme_) return writtenLineStyles_;
  writtenScheme_ = NewElement<a::C_CT_StyleMatrix>(scope);
  WriteDefaultFormatScheme(writtenScheme_.get());
  if (const auto* list = writtenScheme_->get_lnStyleLst())
    for (std::size_t i = 0; i < list->count_ln(); ++i) {
      ShapeOutline* line = new ShapeOutline(scope);
      line->LoadLine(list->item_ln(i));
      writtenLineStyles_.push_back(line);
    }
  return writtenLineStyles_;
}

// Builds the whole theme as an element tree, writes it to memory and then replaces the part's
// content. Apart from the background fills, the style lists are not consulted, so changes to
// fillStyles, lineStyles or effectStyles do not reach the file.
void Theme::Save() {
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  auto theme = NewElement<a::C_CT_OfficeStyleSheet>(scope);
  a::C_CT_BaseStyles& elements = theme->ensure_themeElements();

  a::C_CT_ColorScheme& clr = elements.ensure_clrScheme();
  clr.set_name(u"Office");
  // Holds the same twelve entries as kReadOrder in another order. An entry left out here would be
  // missing from the written scheme.
  static constexpr std::array<std::int32_t, 12> kWriteOrder{
      color::kAccent1, color::kAccent2, color::kAccent3, color::kAccent4, color::kAccent5, color::kAccent6,
      color::kHlink,   color::kFolHlink, color::kDk1,    color::kLt1,     color::kDk2,     color::kLt2};
  for (std::int32_t entry : kWriteOrder) {
    color::Value value;
    if (scheme_) scheme_->GetValue(value, entry);
    if (!value) {
      // An entry the scheme does not set is written as the colour it resolves to, so that every
      // slot holds a colour.
      color::RGBA rgb{0, 0, 0, 1};
      if (scheme_) scheme_->GetColor(rgb, entry);
      GetColorManager()->NewRGB(value, &rgb);
    }
    a::C_CT_Color& child = EnsureSchemeChild(clr, entry);
    if (auto c = XML_color::Save(io, value)) child.adopt_node(std::move(c));
  }

  a::C_CT_FontScheme& fonts = elements.ensure_fontScheme();
  fonts.set_name(u"Office");
  fonts.set_majorFont(majorFonts->WriteDefault());
  fonts.set_minorFont(minorFonts->WriteDefault());

  a::C_CT_StyleMatrix& fmt = elements.ensure_fmtScheme();
  fmt.set_name(u"Office");
  WriteDefaultFormatScheme(&fmt);
  a::C_CT_BackgroundFillStyleList& bg = fmt.ensure_bgFillStyleLst();
  // At most three background fills are written, so further ones read from a part are dropped. One
  // that yields no element is skipped.
  for (std::size_t i = 0; i < bgFillStyles.size() && i < 3; ++i)
    if (auto e = bgFillStyles[i]->SaveXml()) bg.adopt_node(std::move(e));

  theme->ensure_objectDefaults();
  theme->ensure_extraClrSchemeLst();
  SetElementQName(theme.get(), kDmlNamespace, "dml", "theme");

  // Written to memory first, so that a failed write leaves the part as it was.
  auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  // A failure throws here, before the part has been touched.
  if (!sbind::sax::save_element(io, nullptr, nullptr, theme.get(), out.get()))
    throw sbind::exception("the theme could not be written");
  opc::Part* part = scope ? scope->GetPart() : nullptr;
  if (!part) throw sbind::exception("the theme has no package part to be written to");
  // Writing leaves the position at the end of the stream, so it is set back for the copy to begin
  // with the first byte.
  out->Seek(0);
  opc::ReplaceContent(part, *out);
}

}  // namespace dgxio
