/*
 * Reads a c:chartSpace tree into the chart model and writes the model back into one. Import
 * fetches the chart, settles text defaults and palette, then reads title, plots, axes, layout and
 * legend; plots come before axes because the chart type and axis ids they leave behind decide
 * which axes count. Export builds the same parts from the model and links its two axes by the ids
 * 1 and 2. Series values pass through overridable methods that make data sources or build
 * literals, while fills and lines are translated by scratch shapes in the drawing group.
 */
#include "pptx/chart/OOXMLChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/Theme.h"
#include "drawingml/text/Font.h"
#include "drawingml/colour/XmlColor.h"
#include "platform/xml/generated/msox_chart.h"
#include "platform/xml/generated/msox_dml.h"

namespace ch = msox::ooxml::dml::_2006::chart;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

// Enumeration positions (1-based, schema order).
constexpr int kBarDirBar = 1;
// The same grouping has different numbers in the two schema types: stacked is 3 for lines and
// areas but 4 for bars, so the two sets must not be mixed up.
constexpr int kGroupingPercent = 1, kGroupingStandard = 2, kGroupingStacked = 3;
constexpr int kBarGroupingPercent = 1, kBarGroupingClustered = 2, kBarGroupingStandard = 3, kBarGroupingStacked = 4;
constexpr int kShapeCone = 1, kShapeConeToMax = 2, kShapeBox = 3, kShapeCylinder = 4, kShapePyramid = 5,
              kShapePyramidToMax = 6;
constexpr int kScatterLine = 2, kScatterLineMarker = 3, kScatterMarker = 4;
constexpr int kOrientationMinMax = 2;
constexpr int kAxPosBottom = 1, kAxPosLeft = 2, kAxPosTop = 4;
constexpr int kCrossesAutoZero = 1;
constexpr int kLegendRight = 4;
constexpr int kTickLabelsNextTo = 3, kTickLabelsNone = 4;
constexpr int kTickMarkFirst = 1, kTickMarkLast = 4;
constexpr int kCrossBetween = 1, kCrossMidCategory = 2;
constexpr int kLayoutModeFactor = 2;
constexpr int kLayoutInner = 1;
constexpr int kLayoutModeEdge = 1;

// ---- settings that the drawing of a chart follows ----

// The COLORREF of the colour choice under `parent` (a:solidFill), resolved with the page's scheme.
std::optional<std::uint32_t> SolidColor(const sbind::Element* parent, dgxio::ThemeProvider* context) {
  // No parent, or one from which no colour can be loaded, gives no value, and callers then keep
  // the setting they had. Scheme colours resolve against the context's scheme, which stays null
  // without a context.
  if (!parent) return std::nullopt;
  dgxio::XML_color reader(dgxio::color::Manager::Create());
  dgxio::color::Value value;
  reader.LoadChoice(value, parent);
  if (!value) return std::nullopt;
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  if (context) context->GetColorScheme(scheme);
  dgxio::color::RGBA c{0, 0, 0, 1};
  value->Resolve(c, scheme.get());
  return dgxio::ToColorRef(c);
}

// A typeface name, the theme's fonts ("+mn-lt", "+mj-lt") resolved.
std::u16string ThemeFace(const std::u16string& name, dgxio::ThemeProvider* context) {
  // Other names pass through unchanged. A theme reference that cannot be resolved gives an empty
  // face and not the raw "+mn-lt", so that callers see it as no face at all.
  if (name != u"+mn-lt" && name != u"+mj-lt") return name;
  dgxio::Theme* theme = context ? context->GetTheme() : nullptr;
  dgxio::Fonts* fonts = theme ? (name == u"+mn-lt" ? theme->minorFonts : theme->majorFonts) : nullptr;
  return fonts && fonts->latin ? fonts->latin->typeface : std::u16string();
}

// Size, colour, weight and face of a run's properties over `into`.
void ReadRunProperties(const mdml::C_CT_TextCharacterProperties* r, chart::TextStyle& into,
                       dgxio::ThemeProvider* context) {
  // Properties that are absent leave `into` as it was. TextStyleOf relies on this when it lays a
  // run's properties over those of the paragraph.
  if (!r) return;
  // The attribute counts hundredths of a point, so 1800 becomes 18.0. A size outside 1 to 4000
  // points is ignored.
  if (auto sz = r->get_sz(); sz && *sz >= 100 && *sz <= 400000) into.size = *sz / 100.0;
  if (auto b = r->get_b()) into.bold = *b != 0;
  if (auto c = SolidColor(r->get_solidFill(), context)) into.color = c;
  if (const auto* latin = r->get_latin())
    if (auto face = latin->get_typeface(); face && !face->empty()) into.face = ThemeFace(*face, context);
}

// The text style of a text body: its first paragraph's default run properties, then its first
// run's (a title's rich text carries them on the run).
chart::TextStyle TextStyleOf(const mdml::C_CT_TextBody* body, dgxio::ThemeProvider* context, bool runs) {
  chart::TextStyle style;
  if (!body || body->count_p() == 0) return style;
  const mdml::C_CT_TextParagraph* p = body->item_p(0);
  if (!p) return style;
  if (const auto* pPr = p->get_pPr()) ReadRunProperties(pPr->get_defRPr(), style, context);
  if (runs)
    for (std::size_t k = 0; k < p->count_TextRun(); ++k)
      if (p->kind_TextRun(k) == mdml::C_CT_TextParagraph::kTextRun_r)
        if (const auto* r = sbind::cast<mdml::C_CT_RegularTextRun>(p->item_TextRun(k))) {
          // The first regular run ends the search, so a title with mixed formatting takes the look
          // of its beginning.
          ReadRunProperties(r->get_rPr(), style, context);
          break;
        }
  return style;
}

chart::NumberFormat NumberFormatOf(const ch::C_CT_NumFmt* f) {
  chart::NumberFormat out;
  if (!f) return out;
  // A missing code becomes an empty string, which HasNumberFormat later takes as no format, so
  // that sourceLinked alone is not written back.
  out.code = f->get_formatCode().value_or(std::u16string());
  out.sourceLinked = f->get_sourceLinked().value_or(0) != 0;
  return out;
}

// The automatic colours of series (or points) for a chart style: the six accents of the scheme for
// the colourful styles, shades of one accent or of grey for the others; a second round of six is
// darker, a third lighter.
std::vector<std::uint32_t> AutomaticColors(dgxio::ThemeProvider* context, std::int32_t style) {
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  if (context) context->GetColorScheme(scheme);
  // Without a scheme there are no accents to derive from, and the palette stays empty.
  if (!scheme) return {};
  if (style > 100) style -= 100;  // the 2007 extension's numbering
  // Numbers outside 1 to 48 fall back to style 2, which uses the six accents.
  if (style < 1 || style > 48) style = 2;
  // The styles repeat in rows of eight: 1 gives kind 0, 2 and 10 give kind 1, 3 gives kind 2 for
  // the first accent and 8 gives kind 7 for the sixth.
  const std::int32_t kind = (style - 1) % 8;  // 0 greys, 1 accents, 2..7 one accent
  auto colorAt = [&](std::int32_t index) {
    dgxio::color::RGBA c{0, 0, 0, 1};
    scheme->GetColor(c, index);
    return c;
  };
  // Moves the three channels the share f of the way to `toward`: 0.5 with f = 0.4 becomes 0.3
  // toward 0 and 0.7 toward 1. Alpha is left alone.
  auto mix = [](dgxio::color::RGBA c, float toward, float f) {
    c.r += (toward - c.r) * f;
    c.g += (toward - c.g) * f;
    c.b += (toward - c.b) * f;
    return c;
  };
  std::vector<std::uint32_t> out;
  if (kind == 1) {
    // Places 0 to 5 get the plain accents, 6 to 11 the same six darkened and 12 to 17 the same six
    // lightened.
    for (int round = 0; round < 3; ++round)
      for (int k = 0; k < 6; ++k) {
        dgxio::color::RGBA c = colorAt(dgxio::color::kAccent1 + k);
        if (round == 1) c = mix(c, 0, 0.4f);
        if (round == 2) c = mix(c, 1, 0.4f);
        out.push_back(dgxio::ToColorRef(c));
      }
    return out;
  }
  // Greys have equal channels and read the same in COLORREF and RGB order, so they need no
  // conversion.
  if (kind == 0) return {0x666666, 0xB3B3B3, 0x8C8C8C, 0x4D4D4D, 0xD9D9D9, 0x737373};
  // One accent: the accent itself first, then darker and lighter by turns.
  const dgxio::color::RGBA base = colorAt(dgxio::color::kAccent1 + (kind - 2));
  // The sign picks the direction: -0.25 mixes a quarter toward black, 0.25 a quarter toward white,
  // and the leading 0 keeps the accent itself.
  static constexpr float kSteps[6] = {0, -0.25f, 0.25f, -0.5f, 0.5f, -0.7f};
  for (float f : kSteps) out.push_back(dgxio::ToColorRef(f < 0 ? mix(base, 0, -f) : mix(base, 1, f)));
  return out;
}

// Gives the grouping part of the model's subtype: 0 standard, 1 stacked, 2 percent. The kGrouping
// tables in WritePlot turn it back, so a change here needs the same change there.
int GroupingValue(const ch::C_CT_Grouping* g) {
  if (!g || !g->get_val()) return 0;
  switch (*g->get_val()) {
    case kGroupingPercent: return 2;
    case kGroupingStacked: return 1;
    default: return 0;
  }
}

// Clustered and standard both give 0, and WritePlot writes 0 back as clustered.
int BarGroupingValue(const ch::C_CT_BarGrouping* g) {
  if (!g) return 0;
  // The schema default of an element without val is "clustered".
  switch (g->get_val().value_or(kBarGroupingClustered)) {
    case kBarGroupingPercent: return 2;
    case kBarGroupingStacked: return 1;
    default: return 0;
  }
}

// The offset is three times a shape number, so grouping and shape fit into one subtype. A stacked
// cylinder is 1 + 6 = 7, which WritePlot takes apart as 7 % 3 = 1 and 7 / 3 = 2. The two ToMax
// forms share the offset of the plain cone and pyramid and are written back as those.
int ShapeOffset(const ch::C_CT_Shape* s) {
  if (!s) return 0;
  switch (s->get_val().value_or(kShapeBox)) {
    case kShapeBox: return 3;
    case kShapeCylinder: return 6;
    case kShapeCone: case kShapeConeToMax: return 9;
    case kShapePyramid: case kShapePyramidToMax: return 12;
    default: return 0;
  }
}

// A missing element or a missing val counts as upright columns.
int BarType(const ch::C_CT_BarDir* d) { return d && d->get_val() && *d->get_val() == kBarDirBar ? 1 : 0; }

// An element without val means true, the schema default, while a missing element means false.
// Where a missing element has another meaning the caller tests for it first, as ReadChart does
// with autoTitleDeleted.
bool BoolVal(const ch::C_CT_Boolean* b) { return b && b->get_val().value_or(1) != 0; }

template <typename Plot>
int ExplosionValue(const Plot* plot) {
  // The first series with a positive explosion settles the answer; 1 is the exploded subtype of
  // pies and doughnuts.
  for (std::size_t i = 0; i < plot->count_ser(); ++i) {
    const auto* s = plot->item_ser(i);
    if (s && s->get_explosion() && s->get_explosion()->get_val().value_or(0) > 0) return 1;
  }
  return 0;
}

// How far exploded slices stand out, in radii (the largest c:explosion of the plot's series).
template <typename Plot>
double ExplosionShare(const Plot* plot) {
  std::uint32_t most = 0;
  for (std::size_t i = 0; i < plot->count_ser(); ++i)
    if (const auto* s = plot->item_ser(i); s && s->get_explosion()) most = std::max(most, s->get_explosion()->get_val().value_or(0));
  // An explosion of 25 gives 0.25. The cap of 400 matches the limit of 4.0 that WritePlot applies
  // when it writes the share back.
  return std::min<std::uint32_t>(most, 400) / 100.0;
}

// The series place of a c:ser: its c:order when it names one of the plot's n series, else its
// position among them.
template <typename Ser>
std::size_t SeriesPlace(const Ser* s, std::size_t position, std::size_t n) {
  const ch::C_CT_UnsignedInt* order = s->get_order();
  // c:order counts through the whole chart. In a combined chart the second plot may hold two
  // series with orders 3 and 4; neither is below n = 2, so they take places 0 and 1 by position.
  const std::uint32_t k = order ? order->get_val().value_or(0) : 0;
  return k < n ? k : position;
}

// The chosen child of a choice element: its first typed child.
const sbind::Element* Chosen(const sbind::Element* e) {
  if (!e) return nullptr;
  // Text nodes are passed over because white space can stand before the typed child. An empty
  // choice gives null, which ReadDataSource accepts.
  for (std::size_t i = 0; i < e->node_count(); ++i)
    if (const sbind::Element* c = e->node(i); c && !c->is_text()) return c;
  return nullptr;
}

// Fills of single points (c:dPt), the data labels (c:dLbls) and the values' format code of a c:ser.
template <typename Ser>
void ReadSeriesSettings(const Ser* s, chart::Series* target, dgxio::ThemeProvider* context, dgxio::Group* group) {
  chart::SeriesSettings& settings = target->Settings();
  // Series elements differ in the children they have. The requires tests drop a block at compile
  // time for a series type without the getter, so one template serves all plots.
  if constexpr (requires { s->count_dPt(); }) {
    for (std::size_t i = 0; i < s->count_dPt() && i < COOXMLChart::kMaxPoints; ++i) {
      const ch::C_CT_DPt* pt = s->item_dPt(i);
      if (!pt || !pt->get_idx() || !pt->get_spPr()) continue;
      // The point's formatting goes into a scratch component, so the attributes of the series
      // itself stay untouched while the colour is taken out.
      chart::Component scratch;
      ReadChartShapeProperties(group, &scratch, pt->get_spPr(), context);
      const std::int32_t fill = scratch.Word(0x181, -1);
      // The colour is kept when its word is present, has a clear high byte, which leaves a plain
      // 24-bit colour, and word 0x1BB is not zero. The mask on the index below keeps the map key
      // from becoming negative; WriteSeriesSettings passes over negative keys.
      if (fill != -1 && !(static_cast<std::uint32_t>(fill) & 0xFF000000u) && scratch.Word(0x1BB, 1) != 0)
        settings.pointFills[static_cast<std::int32_t>(pt->get_idx()->get_val().value_or(0) & 0x7FFFFFFF)] =
            static_cast<std::uint32_t>(fill);
    }
  }
  if constexpr (requires { s->get_dLbls(); }) {
    // A label block marked as deleted leaves the label settings as they were.
    if (const ch::C_CT_DLbls* labels = s->get_dLbls(); labels && !BoolVal(labels->get_delete_())) {
      chart::DataLabels& l = settings.labels;
      l.value = labels->get_showVal() && BoolVal(labels->get_showVal());
      l.percent = labels->get_showPercent() && BoolVal(labels->get_showPercent());
      l.category = labels->get_showCatName() && BoolVal(labels->get_showCatName());
      l.seriesName = labels->get_showSerName() && BoolVal(labels->get_showSerName());
      l.format = NumberFormatOf(labels->get_numFmt());
      l.text = TextStyleOf(labels->get_txPr(), context, false);
      // The labels of single points say what the points show (the first stands for all).
      if (labels->count_dLbl() > 0)
        if (const ch::C_CT_DLbl* one = labels->item_dLbl(0)) {
          // The four flags of the single label replace those of the whole list, absent ones
          // becoming false. Number format and text replace theirs just when the label has its own.
          l.value = one->get_showVal() && BoolVal(one->get_showVal());
          l.percent = one->get_showPercent() && BoolVal(one->get_showPercent());
          l.category = one->get_showCatName() && BoolVal(one->get_showCatName());
          l.seriesName = one->get_showSerName() && BoolVal(one->get_showSerName());
          if (one->get_numFmt()) l.format = NumberFormatOf(one->get_numFmt());
          if (one->get_txPr()) l.text = TextStyleOf(one->get_txPr(), context, false);
        }
    }
  }
  if constexpr (requires { s->get_smooth(); }) settings.smooth = s->get_smooth() && BoolVal(s->get_smooth());
  if constexpr (requires { s->get_marker(); }) {
    if (const ch::C_CT_Marker* m = s->get_marker()) {
      chart::Marker& marker = settings.marker;
      // ST_MarkerStyle: circle, dash, diamond, dot, none, picture, plus, square, star, triangle, x, auto.
      if (const ch::C_CT_MarkerStyle* symbol = m->get_symbol()) {
        // A symbol without val counts as automatic. Dot is merged into circle, and symbols without
        // a case of their own, such as dash, plus or star, become kOther.
        switch (symbol->get_val().value_or(12)) {
          case 1: case 4: marker.symbol = chart::Marker::kCircle; break;
          case 3: marker.symbol = chart::Marker::kDiamond; break;
          case 5: marker.symbol = chart::Marker::kNone; break;
          case 8: marker.symbol = chart::Marker::kSquare; break;
          case 10: marker.symbol = chart::Marker::kTriangle; break;
          case 12: marker.symbol = chart::Marker::kAutomatic; break;
          default: marker.symbol = chart::Marker::kOther; break;
        }
      }
      // Sizes are held to 2 to 72. An element without val means 5, the size that
      // WriteSeriesSettings treats as the default and leaves out.
      if (const ch::C_CT_MarkerSize* size = m->get_size())
        marker.size = std::clamp(size->get_val().value_or(5), 2, 72);
      if (m->get_spPr()) {
        chart::Component scratch;
        ReadChartShapeProperties(group, &scratch, m->get_spPr(), context);
        const std::int32_t fill = scratch.Word(0x181, -1);
        if (fill != -1 && !(static_cast<std::uint32_t>(fill) & 0xFF000000u)) marker.fill = static_cast<std::uint32_t>(fill);
      }
    }
  }
  // Category plots keep their values in c:val and XY plots in c:yVal; the two tests pick whichever
  // the series type has. The format code then comes from the cache of a reference or from the
  // literal.
  const ch::C_CT_NumDataSource* values = nullptr;
  if constexpr (requires { s->get_val(); }) values = s->get_val();
  if constexpr (requires { s->get_yVal(); }) values = s->get_yVal();
  if (values) {
    const ch::C_CT_NumData* data = values->get_numRef() ? values->get_numRef()->get_numCache() : values->get_numLit();
    if (data && data->get_formatCode()) settings.valueFormat = data->get_formatCode()->text();
  }
}

// Name, values, categories and formatting of the c:ser children of a category plot.
template <typename Plot>
void ReadSeriesList(const Plot* plot, chart::Chart* chart, COOXMLChart& reader, dgxio::ThemeProvider* context,
                    dgxio::Group* group) {
  const std::size_t n = plot->count_ser();
  if (n == 0) return;
  std::vector<chart::Series*> made;
  // One model series is appended for each c:ser, so the series of a second plot follow those of
  // the first. `made` holds this plot's series alone, and places in it count from 0.
  reader.AddSeries(n, chart, made);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* s = plot->item_ser(i);
    if (!s) continue;
    chart::Series* target = made[SeriesPlace(s, i, n)];
    // A null entry has no series to fill, and its c:ser is dropped.
    if (!target) continue;
    if (const ch::C_CT_SerTx* tx = s->get_tx())
      if (auto d = reader.ReadDataSource(Chosen(tx))) target->SetData(chart::kName, d);
    if (const ch::C_CT_NumDataSource* val = s->get_val())
      if (auto d = reader.ReadDataSource(Chosen(val))) target->SetData(chart::kValues, d);
    if (const ch::C_CT_AxDataSource* cat = s->get_cat())
      if (auto d = reader.ReadDataSource(Chosen(cat))) target->SetData(chart::kCategories, d);
    if (const mdml::C_CT_ShapeProperties* spPr = s->get_spPr())
      ReadChartShapeProperties(group, target, spPr, context);
    ReadSeriesSettings(s, target, context, group);
  }
}

// ---- settings written back where the reader takes them from ----

std::uint32_t RgbOf(std::uint32_t colorRef) {
  // COLORREF keeps red in the low byte, srgbClr in the high one: 0x332211 becomes 0x112233. The
  // top byte is dropped.
  return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

// Bold counts as soon as it was given, even as false, so that an explicit false is written back
// too.
bool HasTextStyle(const chart::TextStyle& s) { return s.size > 0 || s.bold || s.color || !s.face.empty(); }

void WriteRunStyle(mdml::C_CT_TextCharacterProperties& r, const chart::TextStyle& s) {
  // Rounds to hundredths of a point within the range ReadRunProperties accepts: 10.5 gives 1050,
  // and 0.2 is raised to 100.
  if (s.size > 0) r.set_sz(static_cast<std::int32_t>(std::clamp(std::lround(s.size * 100), 100L, 400000L)));
  if (s.bold) r.set_b(*s.bold);
  if (s.color) r.ensure_solidFill().ensure_srgbClr().set_val(RgbOf(*s.color));
  if (!s.face.empty()) r.ensure_latin().set_typeface(s.face);
}

// A text body whose one paragraph carries the style as its default run properties.
void WriteTextProperties(mdml::C_CT_TextBody& body, const chart::TextStyle& s) {
  body.ensure_bodyPr();
  body.ensure_lstStyle();
  // An existing first paragraph is reused, so applying a style again does not add a second one.
  mdml::C_CT_TextParagraph& p = body.count_p() > 0 ? *body.item_p(0) : body.append_p();
  WriteRunStyle(p.ensure_pPr().ensure_defRPr(), s);
}

void WriteNumberFormat(ch::C_CT_NumFmt& f, const chart::NumberFormat& format) {
  // Both callers in this unit test HasNumberFormat first; the fallback to General covers a format
  // passed without that test.
  f.set_formatCode(format.code.empty() ? std::u16string_view(u"General") : std::u16string_view(format.code));
  f.set_sourceLinked(format.sourceLinked);
}

bool HasNumberFormat(const chart::NumberFormat& f) { return !f.code.empty(); }

// The spPr of a single colour as a fill (line == false) or a line of `width` points.
std::unique_ptr<mdml::C_CT_ShapeProperties> ColorProperties(COOXMLChart& writer, std::optional<std::uint32_t> color,
                                                            bool line, std::optional<double> width = std::nullopt) {
  // The colour is set on an otherwise empty component and goes through the writer for whole parts,
  // so it takes the same form as other formatting. With neither colour nor width the component
  // stays empty, and that writer returns null for it.
  chart::Component scratch;
  if (!scratch.Attributes()) return nullptr;
  if (line) {
    if (color) scratch.Attributes()->SetValue(0x1C0, static_cast<std::int32_t>(*color));
    if (width) {
      const float points = static_cast<float>(*width);
      std::int32_t word = 0;
      // Attributes are 32-bit integer words, so the bits of the float are stored unchanged.
      // ReadAxis copies them back the same way.
      std::memcpy(&word, &points, sizeof word);
      scratch.Attributes()->SetValue(0x1CB, word);
    }
  } else if (color) {
    scratch.Attributes()->SetValue(0x181, static_cast<std::int32_t>(*color));
  }
  return WriteChartShapeProperties(writer.GetShapeGroup(), &scratch, writer.GetShapeContext());
}

// A title of `text` in `style` (a chart's or an axis').
void WriteTitleText(ch::C_CT_Title& t, const std::u16string& text, const chart::TextStyle& style) {
  mdml::C_CT_TextBody& rich = t.ensure_tx().ensure_rich();
  rich.ensure_bodyPr();
  rich.ensure_lstStyle();
  // The paragraph is appended without a look at existing ones, so the title's rich text must still
  // be empty; a second call on the same title would add a second paragraph.
  mdml::C_CT_TextParagraph& p = rich.append_p();
  WriteRunStyle(p.ensure_pPr().ensure_defRPr(), style);
  auto& run = p.append_r();
  // The style goes on the run as well as on the paragraph's default, because TextStyleOf lets the
  // run win when a title is read back.
  if (HasTextStyle(style)) WriteRunStyle(run.ensure_rPr(), style);
  run.ensure_t().set_text(text);
  t.ensure_overlay().set_val(false);
}

template <typename Ser>
void WriteSeriesSettings(COOXMLChart& writer, Ser& e, const chart::Series& s) {
  const chart::SeriesSettings& settings = s.Settings();
  // Points that the map does not name get no c:dPt and follow the series.
  for (const auto& [index, color] : settings.pointFills) {
    if (index < 0) continue;
    ch::C_CT_DPt& point = e.append_dPt();
    point.ensure_idx().set_val(static_cast<std::uint32_t>(index));
    if (auto spPr = ColorProperties(writer, color, false)) point.set_spPr(std::move(spPr));
  }
  const chart::DataLabels& l = settings.labels;
  // A single flag, a format or a text style is enough to write the block. The flags are then
  // written in full, false ones included, so that nothing depends on a default.
  if (l.value || l.percent || l.category || l.seriesName || HasNumberFormat(l.format) || HasTextStyle(l.text)) {
    ch::C_CT_DLbls& labels = e.ensure_dLbls();
    if (HasNumberFormat(l.format)) WriteNumberFormat(labels.ensure_numFmt(), l.format);
    if (HasTextStyle(l.text)) WriteTextProperties(labels.ensure_txPr(), l.text);
    labels.ensure_showLegendKey().set_val(false);
    labels.ensure_showVal().set_val(l.value);
    labels.ensure_showCatName().set_val(l.category);
    labels.ensure_showSerName().set_val(l.seriesName);
    labels.ensure_showPercent().set_val(l.percent);
    labels.ensure_showBubbleSize().set_val(false);
  }
  // Dropped at compile time for series types that have no marker element.
  if constexpr (requires { e.ensure_marker().ensure_symbol(); }) {
    const chart::Marker& m = settings.marker;
    // A marker with automatic symbol, size 5 and no fill equals the default and writes nothing.
    if (m.symbol != chart::Marker::kAutomatic || m.size != 5 || m.fill) {
      ch::C_CT_Marker& marker = e.ensure_marker();
      // ST_MarkerStyle: circle 1, diamond 3, none 5, square 8, triangle 10, x 11.
      static constexpr int kSymbols[] = {0, 5, 1, 8, 3, 10, 11};
      // The model's symbol value is the index into kSymbols, so the table must follow the order of
      // the Marker enumeration. Automatic gets no symbol element, and kOther, which stands for the
      // shapes the model does not tell apart, is written as x.
      if (m.symbol > chart::Marker::kAutomatic && m.symbol <= chart::Marker::kOther)
        marker.ensure_symbol().set_val(kSymbols[m.symbol]);
      if (m.size != 5)
        marker.ensure_size().set_val(static_cast<std::int32_t>(std::clamp(std::lround(m.size), 2L, 72L)));
      if (m.fill)
        if (auto spPr = ColorProperties(writer, m.fill, false)) marker.set_spPr(std::move(spPr));
    }
  }
  // Written in both states for the series types that have it, so a curve that is not smoothed says
  // so.
  if constexpr (requires { e.ensure_smooth(); }) e.ensure_smooth().set_val(settings.smooth);
}

// The format code of a series' values, kept with their literal.
void WriteValueFormat(ch::C_CT_NumDataSource* data, const chart::Series& s) {
  // The code has its place inside the literal. BuildValueData returns null for a series without
  // values, and then there is nothing to attach it to.
  if (!data || s.Settings().valueFormat.empty()) return;
  if (ch::C_CT_NumData* literal = data->get_numLit()) literal->ensure_formatCode().set_text(s.Settings().valueFormat);
}

template <typename Ser>
void WriteSeriesElements(COOXMLChart& writer, Ser& e, const chart::Series& s, std::size_t i) {
  // Both numbers are the series' place in the collection, which keeps them unique within the chart
  // and lets SeriesPlace restore the order on reading.
  e.ensure_idx().set_val(static_cast<std::uint32_t>(i));
  e.ensure_order().set_val(static_cast<std::uint32_t>(i));
  if (auto tx = writer.BuildSeriesText(s)) e.set_tx(std::move(tx));
}

template <typename Plot, typename Ser>
void WriteSeriesList(COOXMLChart& writer, Plot& plot, chart::SeriesCollection* all, bool formatting) {
  if (!all) return;
  const std::int32_t count = all->GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const chart::Series* s = all->GetItem(com::Variant::I4(i));
    if (!s) continue;
    Ser& e = plot.append_ser();
    WriteSeriesElements(writer, e, *s, static_cast<std::size_t>(i));
    if (auto cat = writer.BuildCategoryData(*s)) e.set_cat(std::move(cat));
    if (auto val = writer.BuildValueData(*s)) {
      // The format goes in before the move, since `val` is empty afterwards.
      WriteValueFormat(val.get(), *s);
      e.set_val(std::move(val));
    }
    // Pie and doughnut charts pass false and leave out the series' own spPr; the colours of their
    // slices come from varyColors and the c:dPt entries.
    if (formatting)
      if (auto spPr = WriteChartShapeProperties(writer.GetShapeGroup(), s, writer.GetShapeContext()))
        e.set_spPr(std::move(spPr));
    WriteSeriesSettings(writer, e, *s);
  }
}

template <typename Plot>
void WriteAxisIds(Plot& plot) {
  // These ids must match the ones WritePlot passes to WriteAxisCommon: 1 for the category or X
  // axis, 2 for the value axis. A plot whose ids match no axis would lose its axes.
  plot.append_axId().set_val(1);
  plot.append_axId().set_val(2);
}

template <typename Axis>
void WriteAxisCommon(Axis& axis, std::uint32_t id, std::uint32_t cross, int position) {
  // `cross` is the id of the other axis of the pair. WritePlot passes 1, 2 for the first axis and
  // 2, 1 for the second, so the two point at each other.
  axis.ensure_axId().set_val(id);
  axis.ensure_scaling().ensure_orientation().set_val(kOrientationMinMax);
  axis.ensure_axPos().set_val(position);
  axis.ensure_crossAx().set_val(cross);
  axis.ensure_crosses().set_val(kCrossesAutoZero);
}

// What an axis of the model holds, on its element.
template <typename Axis>
void WriteAxisSettings(COOXMLChart& writer, Axis& e, const chart::Axis& axis) {
  const chart::AxisSettings& s = axis.Settings();
  // WriteAxisCommon has already put the orientation into this element, and the bounds are added to
  // it.
  ch::C_CT_Scaling& scaling = e.ensure_scaling();
  // A bound that is unset or not finite is left out, which keeps that end of the scale automatic.
  if (s.minimum && std::isfinite(*s.minimum)) scaling.ensure_min().set_val(*s.minimum);
  if (s.maximum && std::isfinite(*s.maximum)) scaling.ensure_max().set_val(*s.maximum);
  e.ensure_delete_().set_val(s.deleted);
  if (axis.GetMajorGridlines()) {
    ch::C_CT_ChartLines& grid = e.ensure_majorGridlines();
    // Gridlines without a colour or width of their own are written as a bare element, which is
    // enough to switch them on.
    if (s.gridColor || s.gridWidth)
      if (auto spPr = ColorProperties(writer, s.gridColor, true, s.gridWidth)) grid.set_spPr(std::move(spPr));
  }
  if (axis.GetMinorGridlines()) e.ensure_minorGridlines();
  // An empty title is treated like none, as ReadAxis does.
  if (s.title && !s.title->empty()) WriteTitleText(e.ensure_title(), *s.title, s.titleStyle);
  if (HasNumberFormat(s.format)) WriteNumberFormat(e.ensure_numFmt(), s.format);
  // Tick marks are kept as schema numbers, 1 to 4. A number outside that range writes no element,
  // since the enumeration has no name for it.
  if (s.majorTick >= kTickMarkFirst && s.majorTick <= kTickMarkLast) e.ensure_majorTickMark().set_val(s.majorTick);
  if (s.minorTick >= kTickMarkFirst && s.minorTick <= kTickMarkLast) e.ensure_minorTickMark().set_val(s.minorTick);
  // The model knows whether labels are shown, not where, so a high or low position that was read
  // is written as next to the axis.
  e.ensure_tickLblPos().set_val(s.labels ? kTickLabelsNextTo : kTickLabelsNone);
  if (HasTextStyle(axis.GetTextStyle())) WriteTextProperties(e.ensure_txPr(), axis.GetTextStyle());
}

template <typename Plot>
void WriteBarSpacing(Plot& p, const chart::ChartSettings& s) {
  // Spacing equal to that of a fresh ChartSettings is left out. The gap is a share of the bar
  // width: 1.5 stands for 150 percent, and 5.0 is the upper limit here and in ReadPlot.
  const chart::ChartSettings defaults;
  if (s.gapWidth != defaults.gapWidth && std::isfinite(s.gapWidth)) p.ensure_gapWidth().set_val(std::clamp(s.gapWidth, 0.0, 5.0));
  // The 3-D bar element has no overlap, so this part is compiled for the flat one. Dividing by
  // 1000 undoes the scaling in ReadPlot: 0.5 becomes 0.0005, the stored form of the plain number
  // 50.
  if constexpr (requires { p.ensure_overlap(); })
    if (s.overlap != defaults.overlap && std::isfinite(s.overlap))  // written as a plain number, -100 to 100
      p.ensure_overlap().set_val(std::clamp(s.overlap, -1.0, 1.0) / 1000);
}

void WriteVaryColors(sbind::Element* plot, bool on) {
  // Reports whether the plot had the type tried, so the chain of || below stops at the first
  // match.
  auto set = [&](auto* p) {
    if (!p) return false;
    p->ensure_varyColors().set_val(on);
    return true;
  };
  set(sbind::cast<ch::C_CT_BarChart>(plot)) || set(sbind::cast<ch::C_CT_Bar3DChart>(plot)) ||
      set(sbind::cast<ch::C_CT_LineChart>(plot)) || set(sbind::cast<ch::C_CT_AreaChart>(plot)) ||
      set(sbind::cast<ch::C_CT_PieChart>(plot)) || set(sbind::cast<ch::C_CT_Pie3DChart>(plot)) ||
      set(sbind::cast<ch::C_CT_DoughnutChart>(plot)) || set(sbind::cast<ch::C_CT_ScatterChart>(plot)) ||
      set(sbind::cast<ch::C_CT_BubbleChart>(plot));
}

// The crossing and unit of a value axis.
void WriteValueAxisScale(ch::C_CT_ValAx& e, const chart::Axis& axis) {
  const chart::AxisSettings& s = axis.Settings();
  // Crossing between categories leaves half a category of room beside the axis; crossing at mid
  // category puts the first point on the axis itself.
  e.ensure_crossBetween().set_val(s.betweenCategories ? kCrossBetween : kCrossMidCategory);
  // A step of zero or less could not divide the scale, so it is not written, and ReadAxis ignores
  // one in the same way.
  if (s.majorUnit && std::isfinite(*s.majorUnit) && *s.majorUnit > 0) e.ensure_majorUnit().set_val(*s.majorUnit);
}

}  // namespace

// ---- construction ----

COOXMLChart::COOXMLChart(ch::C_CT_ChartSpace* space, opc::Part* p)
    : chartSpace(space), part(p), ioScope(msox::create_ioscope()) {}

COOXMLChart::~COOXMLChart() {
  // The constructor created the scope. It is released here, after the destructor of a derived
  // class has let go of what it built on it.
  if (ioScope) ioScope->Release();
}

// The result is false in both cases and says nothing about the flag.
bool COOXMLChart::ClearChartModified() {
  if (chart) chart->ClearModified();
  return false;
}

// ---- numbers and data ----

double COOXMLChart::ReadNumber(const std::u16string& text) {
  // The number is copied to narrow characters for from_chars. Leading blanks are skipped, and the
  // copy ends at the first character outside ASCII or after 400 characters.
  std::string narrow;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  for (; i < text.size() && narrow.size() < 400; ++i) {
    const char16_t c = text[i];
    if (c > 0x7F) break;
    narrow.push_back(static_cast<char>(c));
  }
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (begin != end && *begin == '+') ++begin;  // the C conversion takes a leading plus
  double value = 0;
  // from_chars does not depend on the locale, so a system with a decimal comma reads the same
  // values. Text after the number is ignored and "12 kg" gives 12, while "#N/A", an empty string
  // and an overflow such as 1e999 give 0.
  const auto r = std::from_chars(begin, end, value);
  if (r.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

namespace {

// The entries a cache or literal declares, bounded by the points present.
template <typename Data>
std::uint32_t PointCount(const Data* data) {
  // Held in 64 bits so that adding 1 to the index 0xFFFFFFFF does not wrap round to 0.
  std::uint64_t largest = 0;
  bool any = false;
  for (std::size_t i = 0; i < data->count_pt(); ++i)
    if (const auto* pt = data->item_pt(i); pt && pt->get_idx()) {
      largest = std::max<std::uint64_t>(largest, *pt->get_idx());
      any = true;
    }
  std::uint64_t n = any ? largest + 1 : 0;
  // The declared count can lower the result but not raise it. Points at 0, 2 and 7 with a ptCount
  // of 5 give 5; points up to 2 with a ptCount of 1000 give 3, so a large declared count alone
  // reserves no memory. Without indexed points the result is 0.
  if (const ch::C_CT_UnsignedInt* declared = data->get_ptCount())
    if (auto v = declared->get_val()) n = std::min<std::uint64_t>(n, *v);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, COOXMLChart::kMaxPoints));
}

}  // namespace

chart::DataSourceRef COOXMLChart::ReadStrData(const ch::C_CT_StrData* data) {
  if (!data) return nullptr;
  // Slots that no point fills stay empty variants, so a gap in the cache keeps its place.
  std::vector<com::Variant> values(PointCount(data));
  for (std::size_t i = 0; i < data->count_pt(); ++i) {
    const ch::C_CT_StrVal* pt = data->item_pt(i);
    // A point without an index or with one beyond the count is passed over, which also keeps the
    // assignment below inside the vector. Of two points with the same index the later one stays.
    if (!pt || !pt->get_idx() || *pt->get_idx() >= values.size()) continue;
    values[*pt->get_idx()] = com::Variant::Bstr(pt->get_v() ? pt->get_v()->text() : std::u16string());
  }
  return CreateValueDataSource(values);
}

chart::DataSourceRef COOXMLChart::ReadNumData(const ch::C_CT_NumData* data) {
  if (!data) return nullptr;
  std::vector<com::Variant> values(PointCount(data));
  for (std::size_t i = 0; i < data->count_pt(); ++i) {
    const ch::C_CT_NumVal* pt = data->item_pt(i);
    if (!pt || !pt->get_idx() || *pt->get_idx() >= values.size()) continue;
    // A point without c:v is read as 0, in contrast to a missing point, whose slot stays empty.
    values[*pt->get_idx()] = com::Variant::R8(ReadNumber(pt->get_v() ? pt->get_v()->text() : std::u16string()));
  }
  return CreateValueDataSource(values);
}

chart::DataSourceRef COOXMLChart::ReadDataSource(const sbind::Element* element) {
  if (!element) return nullptr;
  // A derived class is offered the formula first, as kind 0. CPOOXMLChart returns null for it, so
  // the cached values are read; a reference without a cache then gives no source.
  if (const auto* ref = sbind::cast<ch::C_CT_StrRef>(element)) {
    if (ref->get_f())
      if (auto d = CreateTextDataSource(0, ref->get_f()->text())) return d;
    return ReadStrData(ref->get_strCache());
  }
  if (const auto* ref = sbind::cast<ch::C_CT_NumRef>(element)) {
    if (ref->get_f())
      if (auto d = CreateTextDataSource(0, ref->get_f()->text())) return d;
    return ReadNumData(ref->get_numCache());
  }
  if (const auto* lit = sbind::cast<ch::C_CT_StrData>(element)) return ReadStrData(lit);
  if (const auto* lit = sbind::cast<ch::C_CT_NumData>(element)) return ReadNumData(lit);
  if (const auto* ref = sbind::cast<ch::C_CT_MultiLvlStrRef>(element)) {
    // The innermost level (the first c:lvl) names the categories.
    const ch::C_CT_MultiLvlStrData* cache = ref->get_multiLvlStrCache();
    if (!cache || cache->count_lvl() == 0 || !cache->item_lvl(0)) return nullptr;
    const ch::C_CT_Lvl* level = cache->item_lvl(0);
    // Counted by the rule of PointCount, which cannot be used here because ptCount sits on the
    // cache while the points sit on the level.
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < level->count_pt(); ++i)
      if (const auto* pt = level->item_pt(i); pt && pt->get_idx()) n = std::max<std::uint64_t>(n, *pt->get_idx() + 1ull);
    if (const ch::C_CT_UnsignedInt* declared = cache->get_ptCount())
      if (auto v = declared->get_val()) n = std::min<std::uint64_t>(n, *v);
    std::vector<com::Variant> values(static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxPoints)));
    for (std::size_t i = 0; i < level->count_pt(); ++i) {
      const ch::C_CT_StrVal* pt = level->item_pt(i);
      if (!pt || !pt->get_idx() || *pt->get_idx() >= values.size()) continue;
      values[*pt->get_idx()] = com::Variant::Bstr(pt->get_v() ? pt->get_v()->text() : std::u16string());
    }
    return CreateValueDataSource(values);
  }
  // A series name given directly as c:v ends up here. Kind 1 marks plain text, the kind
  // CPOOXMLChart makes a source from.
  if (element->type() == &sbind::kTextType || element->HasLocalName("v")) {
    const std::u16string text = element->text();
    return CreateTextDataSource(1, text);
  }
  return nullptr;
}

void COOXMLChart::AddSeries(std::size_t n, chart::Chart* c, std::vector<chart::Series*>& out) {
  if (!c || n == 0) return;
  chart::SeriesCollection* all = c->GetSeriesCollection();
  if (!all) return;
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(all->Add());
}

// ---- import ----

void COOXMLChart::ApplyShapeProperties(chart::Component* target, const mdml::C_CT_ShapeProperties* spPr) {
  // Null is accepted for both arguments, so callers can pass optional elements straight in.
  if (target && spPr) ReadChartShapeProperties(GetShapeGroup(), target, spPr, GetShapeContext());
}

bool COOXMLChart::Import() {
  // In CPOOXMLChart this call empties the model, so it has to come before the settings and series
  // below are stored.
  chart = GetChart();
  if (!chartSpace || !chart) return false;
  // The flags and the id list belong to one run. Values left from an earlier import would make
  // ReadAxis pass over axes.
  seenValueAxis = seenCategoryAxis = false;
  plotAxes.clear();
  chart::ChartSettings& settings = chart->Settings();
  const chart::TextStyle text = TextStyleOf(chartSpace->get_txPr(), GetShapeContext(), false);
  // textSizeGiven records that the part itself named a size; Export lets textSize override the
  // chart area's size just under that flag.
  if (text.size > 0) settings.textSize = text.size, settings.textSizeGiven = true;
  chart->GetChartArea()->SetTextStyle(text);
  // Text without a face of its own is in the theme's body font.
  settings.face = !text.face.empty() ? text.face : ThemeFace(u"+mn-lt", GetShapeContext());
  const ch::C_CT_Style* style = chartSpace->get_style();
  // The remainder turns 102 into 2, so extension numbers and plain ones lead to the same palette.
  // Without c:style the palette is that of style 2, while settings.style keeps its default.
  const std::int32_t styleNumber = style ? style->get_val().value_or(2) % 100 : 2;
  if (style) settings.style = styleNumber;
  settings.palette = AutomaticColors(GetShapeContext(), styleNumber);
  // The third row of chart styles fills bars and areas with a shade from top to bottom.
  settings.shadedFills = styleNumber >= 17 && styleNumber <= 24;
  const bool result = ReadChart(chartSpace->get_chart());
  ApplyShapeProperties(chart->GetChartArea(), chartSpace->get_spPr());
  // Comes last, because the steps above change the chart and reading a part should not count as an
  // edit.
  chart->ClearModified();
  return result;
}

bool COOXMLChart::ReadChart(const ch::C_CT_Chart* element) {
  if (!element) return false;
  ReadTitle(element->get_title());
  // A missing plot area gives false, so get_plotArea() can be used without a test further down.
  // When no plot is recognised the method ends here, before layout and legend are read.
  if (!ReadPlotArea(element->get_plotArea())) return false;
  // A chart of one series whose automatic title is not deleted shows the series' name as its title.
  const bool autoTitleDeleted = !element->get_autoTitleDeleted() || BoolVal(element->get_autoTitleDeleted());
  const auto& text = chart->GetTitle()->GetText();
  // Has to follow ReadPlotArea, which adds the series that are counted here. A missing
  // autoTitleDeleted was taken as deleted above, so the name steps in when the element is present
  // and false.
  if (!autoTitleDeleted && (!text || text->empty()) && chart->series().GetCount() == 1)
    if (const chart::Series* only = chart->series().At(0))
      if (auto name = only->Name(); name && !name->empty()) chart->GetTitle()->SetText(*name);
  if (const ch::C_CT_Layout* layout = element->get_plotArea()->get_layout())
    if (const ch::C_CT_ManualLayout* m = layout->get_manualLayout()) {
      // A missing or non-finite number becomes -1, which the range test below rejects, so a layout
      // that lacks one of its four numbers is dropped as a whole.
      auto value = [](const ch::C_CT_Double* d) { return d && d->get_val() && std::isfinite(*d->get_val()) ? *d->get_val() : -1.0; };
      auto edge = [](const ch::C_CT_LayoutMode* mode) { return mode && mode->get_val().value_or(2) == kLayoutModeEdge; };
      chart::FractionRect r;
      r.x = value(m->get_x()), r.y = value(m->get_y()), r.w = value(m->get_w()), r.h = value(m->get_h());
      // A width or height given as the far edge is made a size.
      if (edge(m->get_wMode())) r.w -= r.x;
      // In edge mode y = 0.2 with h = 0.9 means a box that ends at 0.9, so its height becomes 0.7.
      // Width works the same way.
      if (edge(m->get_hMode())) r.h -= r.y;
      r.inner = m->get_layoutTarget() && m->get_layoutTarget()->get_val().value_or(2) == kLayoutInner;
      // The box has to lie within the chart, with 0.001 to spare for rounding in the file.
      // Otherwise plotLayout stays unset and the layout is automatic.
      if (r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 1.001 && r.y + r.h <= 1.001)
        chart->Settings().plotLayout = r;
    }
  ReadLegend(element->get_legend());
  return true;
}

std::u16string COOXMLChart::RichTextToString(const mdml::C_CT_TextBody* rich) {
  std::u16string out;
  if (!rich) return out;
  // Paragraphs are joined by a line feed. Line breaks and fields within a paragraph add nothing,
  // since regular runs alone are collected.
  for (std::size_t i = 0; i < rich->count_p(); ++i) {
    if (i > 0) out.push_back(u'\n');
    const mdml::C_CT_TextParagraph* p = rich->item_p(i);
    if (!p) continue;
    for (std::size_t k = 0; k < p->count_TextRun(); ++k) {
      if (p->kind_TextRun(k) != mdml::C_CT_TextParagraph::kTextRun_r) continue;
      const auto* r = sbind::cast<mdml::C_CT_RegularTextRun>(p->item_TextRun(k));
      if (r && r->get_t()) out += r->get_t()->text();
    }
  }
  return out;
}

void COOXMLChart::ReadTitle(const ch::C_CT_Title* element) {
  if (!element) return;
  chart::Title* title = chart->GetTitle();
  if (!title) return;
  if (const ch::C_CT_Tx* tx = element->get_tx()) {
    if (const mdml::C_CT_TextBody* rich = tx->get_rich()) {
      title->SetText(RichTextToString(rich));
    } else if (const ch::C_CT_StrRef* ref = tx->get_strRef()) {
      // The cached text is what the title shows; the reference formula only without a cache.
      if (const ch::C_CT_StrData* cache = ref->get_strCache()) {
        std::u16string text;
        for (std::size_t i = 0; i < cache->count_pt(); ++i)
          if (const ch::C_CT_StrVal* pt = cache->item_pt(i); pt && pt->get_v()) text += pt->get_v()->text();
        title->SetText(text);
      } else if (ref->get_f()) {
        title->SetText(ref->get_f()->text());
      }
    }
  }
  ApplyShapeProperties(title, element->get_spPr());
  chart::TextStyle style = TextStyleOf(element->get_txPr(), GetShapeContext(), false);
  if (const ch::C_CT_Tx* tx = element->get_tx(); tx && tx->get_rich()) {
    // The rich text overrides txPr piece by piece, so a rich text that names just a colour keeps
    // the size given in txPr.
    const chart::TextStyle rich = TextStyleOf(tx->get_rich(), GetShapeContext(), true);
    if (rich.size > 0) style.size = rich.size;
    if (rich.color) style.color = rich.color;
    if (rich.bold) style.bold = rich.bold;
    if (!rich.face.empty()) style.face = rich.face;
  }
  title->SetTextStyle(style);
}

bool COOXMLChart::ReadPlotArea(const ch::C_CT_PlotArea* element) {
  if (!element) return false;
  bool result = false;
  // The plots have to be read first, because ReadAxis needs the chart type and the id list they
  // set. One recognised plot is enough for success.
  for (std::size_t i = 0; i < element->count_choice0(); ++i)
    if (ReadPlot(element->item_choice0(i))) result = true;
  for (std::size_t i = 0; i < element->count_choice1(); ++i) ReadAxis(element->item_choice1(i));
  // A kept plot on a secondary scale often has a deleted category axis of its own; the categories
  // then show on the primary plot's, which is read instead.
  if (chart->categoryAxis().Settings().deleted)
    for (std::size_t i = 0; i < element->count_choice1(); ++i) {
      const sbind::Element* axis = element->item_choice1(i);
      const ch::C_CT_Boolean* deleted = nullptr;
      if (const auto* c = sbind::cast<ch::C_CT_CatAx>(axis)) deleted = c->get_delete_();
      else if (const auto* d = sbind::cast<ch::C_CT_DateAx>(axis)) deleted = d->get_delete_();
      else continue;
      if (deleted && BoolVal(deleted)) continue;
      const std::vector<std::uint32_t> kept = std::move(plotAxes);
      // With an empty id list ReadAxis accepts the axis of another plot; the list is put back
      // afterwards. The seen flag is cleared as well, or the axis would be passed over as already
      // read.
      plotAxes.clear();
      // What the deleted axis had set is wiped, deleted flag included, so that none of it mixes
      // with the replacement.
      chart->GetCategoryAxis()->ClearFormatting();
      chart->GetCategoryAxis()->ResetSettings();
      seenCategoryAxis = false;
      ReadAxis(axis);
      plotAxes = kept;
      break;
    }
  ApplyShapeProperties(chart->GetPlotArea(), element->get_spPr());
  return result;
}

bool COOXMLChart::ReadPlot(const sbind::Element* plot) {
  // A plot of an unknown kind ends here and leaves the axis ids of the plot before it in place.
  if (!ReadPlotKind(plot)) return false;
  // The chart draws the axes of the plot whose type it keeps (the last one read).
  plotAxes.clear();
  // The ids are found by walking the child nodes, because the plot arrives as a plain element
  // whose concrete type differs from call to call.
  for (std::size_t i = 0; i < plot->node_count(); ++i)
    if (const sbind::Element* c = plot->node(i); c && !c->is_text() && c->HasLocalName("axId"))
      if (const auto* id = sbind::cast<ch::C_CT_UnsignedInt>(c); id && id->get_val()) plotAxes.push_back(*id->get_val());
  // Generic, so that both bar elements share it; the overlap part drops out for the 3-D one, which
  // has no such child.
  auto bars = [&](const auto* p) {
    if (const auto* gap = p->get_gapWidth(); gap && gap->get_val() && std::isfinite(*gap->get_val()))
      chart->Settings().gapWidth = std::clamp(*gap->get_val(), 0.0, 5.0);
    if constexpr (requires { p->get_overlap(); })
      if (const auto* overlap = p->get_overlap(); overlap && overlap->get_val() && std::isfinite(*overlap->get_val())) {
        // A plain number (-100 to 100) arrives in thousandths of a percent, a "%" value as a fraction.
        double v = *overlap->get_val();
        // The plain number 50 arrives as 0.0005 and becomes 0.5, while "50%" arrives as 0.5 and
        // stays. The limit lies slightly above 0.001 so that 100 is still recognised after
        // rounding.
        if (std::abs(v) <= 0.0010001) v *= 1000;
        chart->Settings().overlap = std::clamp(v, -1.0, 1.0);
      }
  };
  if (const auto* p = sbind::cast<ch::C_CT_BarChart>(plot)) bars(p);
  else if (const auto* p3 = sbind::cast<ch::C_CT_Bar3DChart>(plot)) bars(p3);
  double explosion = 0;
  if (const auto* p = sbind::cast<ch::C_CT_PieChart>(plot)) explosion = ExplosionShare(p);
  else if (const auto* p2 = sbind::cast<ch::C_CT_Pie3DChart>(plot)) explosion = ExplosionShare(p2);
  else if (const auto* p3 = sbind::cast<ch::C_CT_DoughnutChart>(plot)) explosion = ExplosionShare(p3);
  // Zero is not stored, so the default share remains, which WritePlot recognises and writes as 25.
  if (explosion > 0) chart->Settings().explosion = explosion;
  // Set anew for each recognised plot, so the last one decides, as it does for the chart type.
  chart->Settings().tilted = sbind::cast<ch::C_CT_Pie3DChart>(plot) != nullptr;
  // The first plot's rule colours the chart.
  if (!chart->Settings().varyColors) {
    const sbind::Element* vary = nullptr;
    for (std::size_t i = 0; i < plot->node_count(); ++i)
      if (const sbind::Element* c = plot->node(i); c && !c->is_text() && c->HasLocalName("varyColors")) vary = c;
    // The setting stays unset while no plot has had the element, so a later plot can still supply
    // it.
    if (const auto* b = sbind::cast<ch::C_CT_Boolean>(vary)) chart->Settings().varyColors = BoolVal(b);
  }
  return true;
}

// Each branch for a known kind adds the plot's series and then sets type and subtype. With several
// plots the series therefore add up while the type of the last plot stays. The 3-D line and area
// elements lead to the same types as the flat ones. An unknown kind returns false and leaves the
// chart unchanged.
bool COOXMLChart::ReadPlotKind(const sbind::Element* plot) {
  dgxio::ThemeProvider* context = GetShapeContext();
  dgxio::Group* group = GetShapeGroup();
  if (const auto* p = sbind::cast<ch::C_CT_BarChart>(plot)) {
    const int type = BarType(p->get_barDir()), sub = BarGroupingValue(p->get_grouping());
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(type, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_Bar3DChart>(plot)) {
    const int type = BarType(p->get_barDir()), sub = BarGroupingValue(p->get_grouping()) + ShapeOffset(p->get_shape());
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(type, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_LineChart>(plot)) {
    int sub = GroupingValue(p->get_grouping());
    // Markers add 3 to the subtype. A stacked line with markers becomes 1 + 3 = 4, which WritePlot
    // reads as grouping 4 % 3 = 1 with markers, because 4 is above 2. Percent lines stay at 2 with
    // or without markers.
    if (p->get_marker() && BoolVal(p->get_marker()) && sub != 2) sub += 3;
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kLine, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_Line3DChart>(plot)) {
    const int sub = GroupingValue(p->get_grouping());
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kLine, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_StockChart>(plot)) {
    // A stock chart is kept as plain standard lines, one for each of its series.
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kLine, 0);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_AreaChart>(plot)) {
    const int sub = GroupingValue(p->get_grouping());
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kArea, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_Area3DChart>(plot)) {
    const int sub = GroupingValue(p->get_grouping());
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kArea, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_PieChart>(plot)) {
    const int sub = ExplosionValue(p);
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kPie, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_Pie3DChart>(plot)) {
    const int sub = ExplosionValue(p);
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kPie, sub);
    return true;
  }
  // A pie with a second, split-off plot is kept as an ordinary pie.
  if (const auto* p = sbind::cast<ch::C_CT_OfPieChart>(plot)) {
    const int sub = ExplosionValue(p);
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kPie, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_DoughnutChart>(plot)) {
    const int sub = ExplosionValue(p);
    ReadSeriesList(p, chart, *this, context, group);
    chart->SetChartType(chart::kDoughnut, sub);
    return true;
  }
  if (const auto* p = sbind::cast<ch::C_CT_ScatterChart>(plot)) return ReadScatterPlot(p);
  if (const auto* p = sbind::cast<ch::C_CT_BubbleChart>(plot)) return ReadBubblePlot(p);
  return false;
}

namespace {

template <typename Plot>
void ReadXYSeries(const Plot* plot, chart::Chart* chart, COOXMLChart& reader, bool bubble) {
  // Follows the same course as ReadSeriesList with other children: Y values go into kValues and X
  // values into kCategories, which is where FillDataSheet and the XY writer look for them.
  const std::size_t n = plot->count_ser();
  if (n == 0) return;
  std::vector<chart::Series*> made;
  reader.AddSeries(n, chart, made);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* s = plot->item_ser(i);
    if (!s) continue;
    chart::Series* target = made[SeriesPlace(s, i, n)];
    if (!target) continue;
    if (const ch::C_CT_SerTx* tx = s->get_tx())
      if (auto d = reader.ReadDataSource(Chosen(tx))) target->SetData(chart::kName, d);
    if (const ch::C_CT_NumDataSource* y = s->get_yVal())
      if (auto d = reader.ReadDataSource(Chosen(y))) target->SetData(chart::kValues, d);
    if (const ch::C_CT_AxDataSource* x = s->get_xVal())
      if (auto d = reader.ReadDataSource(Chosen(x))) target->SetData(chart::kCategories, d);
    // Scatter series have no bubble sizes, so the getter is tested at compile time; the flag then
    // decides whether the sizes are taken.
    if constexpr (requires { s->get_bubbleSize(); }) {
      if (bubble)
        if (const ch::C_CT_NumDataSource* sizes = s->get_bubbleSize())
          if (auto d = reader.ReadDataSource(Chosen(sizes))) target->SetData(chart::kBubbleSizes, d);
    }
    if (const mdml::C_CT_ShapeProperties* spPr = s->get_spPr())
      ReadChartShapeProperties(reader.GetShapeGroup(), target, spPr, reader.GetShapeContext());
    ReadSeriesSettings(s, target, reader.GetShapeContext(), reader.GetShapeGroup());
  }
}

}  // namespace

bool COOXMLChart::ReadScatterPlot(const ch::C_CT_ScatterChart* element) {
  ReadXYSeries(element, chart, *this, false);
  chart->SetChartType(chart::kScatter, 0);
  return true;
}

bool COOXMLChart::ReadBubblePlot(const ch::C_CT_BubbleChart* element) {
  ReadXYSeries(element, chart, *this, true);
  chart->SetChartType(chart::kBubble, 0);
  return true;
}

void COOXMLChart::ReadAxis(const sbind::Element* element) {
  if (!element) return;
  // An axis whose id is not among those of the kept plot is ignored. An axis without an id passes,
  // as does each axis when the plot named no ids.
  if (!plotAxes.empty()) {
    std::optional<std::uint32_t> id;
    for (std::size_t i = 0; i < element->node_count() && !id; ++i)
      if (const sbind::Element* c = element->node(i); c && !c->is_text() && c->HasLocalName("axId"))
        if (const auto* v = sbind::cast<ch::C_CT_UnsignedInt>(c)) id = v->get_val();
    if (id && std::find(plotAxes.begin(), plotAxes.end(), *id) == plotAxes.end()) return;
  }
  // One generic lambda serves value, category and date axes, since they share these getter names.
  // The requires tests cover the children that not all three have.
  auto read = [&](const auto* e, chart::Axis* axis) {
    if (!axis) return;
    ApplyShapeProperties(axis, e->get_spPr());
    axis->SetMajorGridlines(e->get_majorGridlines() != nullptr);
    if (const ch::C_CT_TickMark* t = e->get_majorTickMark(); t && t->get_val()) axis->SetMajorTickMark(*t->get_val());
    axis->SetMinorGridlines(e->get_minorGridlines() != nullptr);
    if (const ch::C_CT_TickMark* t = e->get_minorTickMark(); t && t->get_val()) axis->SetMinorTickMark(*t->get_val());
    chart::AxisSettings& settings = axis->Settings();
    settings.deleted = e->get_delete_() && BoolVal(e->get_delete_());
    if (const ch::C_CT_TickLblPos* pos = e->get_tickLblPos()) settings.labels = pos->get_val().value_or(0) != kTickLabelsNone;
    settings.format = NumberFormatOf(e->get_numFmt());
    if (const ch::C_CT_Scaling* scaling = e->get_scaling()) {
      auto finite = [](const ch::C_CT_Double* d) -> std::optional<double> {
        if (!d || !d->get_val() || !std::isfinite(*d->get_val())) return std::nullopt;
        return *d->get_val();
      };
      // When c:scaling is present both ends are set anew, and a missing or non-finite bound
      // becomes unset, which means automatic.
      settings.minimum = finite(scaling->get_min());
      settings.maximum = finite(scaling->get_max());
    }
    if constexpr (requires { e->get_crossBetween(); })
      if (const ch::C_CT_CrossBetween* between = e->get_crossBetween())
        settings.betweenCategories = between->get_val().value_or(1) != kCrossMidCategory;
    if constexpr (requires { e->get_majorUnit(); })
      if (const ch::C_CT_AxisUnit* unit = e->get_majorUnit())
        if (auto u = unit->get_val(); u && std::isfinite(*u) && *u > 0) settings.majorUnit = *u;
    if (const ch::C_CT_ChartLines* grid = e->get_majorGridlines(); grid && grid->get_spPr()) {
      chart::Component scratch;
      ApplyShapeProperties(&scratch, grid->get_spPr());
      // The default of -1 marks a word that was not set. The colour, besides, is taken just when
      // its high byte is clear.
      const std::int32_t color = scratch.Word(0x1C0, -1), width = scratch.Word(0x1CB, -1);
      // Gridlines without a line draw nothing.
      if (scratch.Word(0x1FC, 1) == 0) axis->SetMajorGridlines(false);
      if (color != -1 && !(static_cast<std::uint32_t>(color) & 0xFF000000u))
        settings.gridColor = static_cast<std::uint32_t>(color);
      if (width != -1) {
        float points = 0;
        // Copies the float's bits out of the integer word, the reverse of ColorProperties. The
        // range test then rejects negative, non-finite and very large widths.
        std::memcpy(&points, &width, sizeof points);
        if (std::isfinite(points) && points >= 0 && points < 200) settings.gridWidth = points;
      }
    }
    axis->SetTextStyle(TextStyleOf(e->get_txPr(), GetShapeContext(), false));
    if (const ch::C_CT_Title* title = e->get_title()) {
      chart::TextStyle style = TextStyleOf(title->get_txPr(), GetShapeContext(), false);
      if (const ch::C_CT_Tx* tx = title->get_tx(); tx && tx->get_rich()) {
        settings.title = RichTextToString(tx->get_rich());
        const chart::TextStyle rich = TextStyleOf(tx->get_rich(), GetShapeContext(), true);
        if (rich.size > 0) style.size = rich.size;
        if (rich.color) style.color = rich.color;
        if (rich.bold) style.bold = rich.bold;
        if (!rich.face.empty()) style.face = rich.face;
      } else if (tx && tx->get_strRef() && tx->get_strRef()->get_strCache()) {
        // The cached points are joined without a separator. Without a cache the axis title stays
        // unset, whereas ReadTitle falls back to the formula for the chart's title.
        std::u16string text;
        const ch::C_CT_StrData* cache = tx->get_strRef()->get_strCache();
        for (std::size_t i = 0; i < cache->count_pt(); ++i)
          if (const ch::C_CT_StrVal* pt = cache->item_pt(i); pt && pt->get_v()) text += pt->get_v()->text();
        settings.title = text;
      }
      // An empty text is stored as no title, so the optional alone tells whether the axis has one.
      if (settings.title && settings.title->empty()) settings.title.reset();
      settings.titleStyle = style;
    }
  };
  if (const auto* v = sbind::cast<ch::C_CT_ValAx>(element)) {
    // Scatter and bubble charts cross two value axes: the one along the bottom (or top) is the X
    // axis. Of a second value axis (a secondary scale) only the first is read.
    const int position = v->get_axPos() ? v->get_axPos()->get_val().value_or(0) : 0;
    const std::int32_t type = chart->GetChartType();
    // An X axis in a scatter or bubble chart is kept in the model's category axis; a value axis on
    // the left or right goes to the value axis. The chart type is known here because the plots
    // were read before.
    const bool x = (type == chart::kScatter || type == chart::kBubble) && (position == kAxPosBottom || position == kAxPosTop);
    // The reference picks the flag that is both tested and set, so the X axis and the value axis
    // are each read once.
    bool& seen = x ? seenCategoryAxis : seenValueAxis;
    if (!seen) read(v, x ? chart->GetCategoryAxis() : chart->GetValueAxis());
    seen = true;
  } else if (const auto* c = sbind::cast<ch::C_CT_CatAx>(element)) {
    if (!seenCategoryAxis) read(c, chart->GetCategoryAxis());
    seenCategoryAxis = true;
  } else if (const auto* d = sbind::cast<ch::C_CT_DateAx>(element)) {
    if (!seenCategoryAxis) read(d, chart->GetCategoryAxis());
    seenCategoryAxis = true;
  }
}

void COOXMLChart::ReadLegend(const ch::C_CT_Legend* element) {
  chart::ChartSettings& settings = chart->Settings();
  // The presence of the element alone switches the legend on; position and formatting are read
  // afterwards and keep their defaults where absent.
  settings.legend = element != nullptr;
  if (!element) return;
  ApplyShapeProperties(chart->GetLegend(), element->get_spPr());
  if (const ch::C_CT_LegendPos* pos = element->get_legendPos())
    settings.legendPosition = std::clamp<std::int32_t>(pos->get_val().value_or(chart::kLegendRight), 1, 5);
  chart->GetLegend()->SetTextStyle(TextStyleOf(element->get_txPr(), GetShapeContext(), false));
}

// ---- export ----

bool COOXMLChart::Export(chart::Chart* c) {
  chart = c;
  if (!chart || !chartSpace) return false;
  chart->ClearModified();
  ch::C_CT_Chart& element = chartSpace->ensure_chart();
  ch::C_CT_PlotArea& plotArea = element.ensure_plotArea();
  ch::C_CT_Layout& layout = plotArea.ensure_layout();
  const chart::ChartSettings& settings = chart->Settings();
  // The modes of width and height are left out, so both stand for sizes, which is how ReadChart
  // takes them unless they are marked as edges.
  if (const std::optional<chart::FractionRect>& r = settings.plotLayout) {
    ch::C_CT_ManualLayout& m = layout.ensure_manualLayout();
    if (r->inner) m.ensure_layoutTarget().set_val(kLayoutInner);
    m.ensure_xMode().set_val(kLayoutModeEdge);
    m.ensure_yMode().set_val(kLayoutModeEdge);
    m.ensure_x().set_val(r->x);
    m.ensure_y().set_val(r->y);
    m.ensure_w().set_val(r->w);
    m.ensure_h().set_val(r->h);
  }
  // The chart's own text: its size and face, and the style whose colours it takes.
  chart::TextStyle text = chart->GetChartArea()->GetTextStyle();
  // A size named by the part wins over the one in the chart area's text style.
  if (settings.textSizeGiven && settings.textSize > 0) text.size = settings.textSize;
  // The face the chart is drawn in is named, so that a reader with other defaults draws the same.
  if (text.face.empty()) text.face = settings.face;
  if (HasTextStyle(text)) WriteTextProperties(chartSpace->ensure_txPr(), text);
  // A number outside 1 to 48 is not written, and CPOOXMLChart::Export then adds style 2.
  if (settings.style >= 1 && settings.style <= 48) chartSpace->ensure_style().set_val(settings.style);
  WriteTitle(element);
  // Null means that the part has no formatting of its own, and the element is then left out.
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetChartArea(), GetShapeContext()))
    chartSpace->set_spPr(std::move(spPr));
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetPlotArea(), GetShapeContext()))
    plotArea.set_spPr(std::move(spPr));
  return WritePlot(plotArea);
}

void COOXMLChart::WriteTitle(ch::C_CT_Chart& element) {
  chart::Title* title = chart->GetTitle();
  // Without a title of its own the chart shows none (not one made from a series name).
  if (!title || !title->GetText()) {
    // Set to true so that a chart with a single series does not get the series name as its title
    // when it is read again.
    element.ensure_autoTitleDeleted().set_val(true);
    return;
  }
  ch::C_CT_Title& t = element.ensure_title();
  WriteTitleText(t, *title->GetText(), title->GetTextStyle());
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), title, GetShapeContext())) t.set_spPr(std::move(spPr));
  element.ensure_autoTitleDeleted().set_val(false);
}

bool COOXMLChart::WritePlot(ch::C_CT_PlotArea& plotArea) {
  const std::int32_t type = chart->GetChartType();
  // A negative subtype would give a negative remainder and index the grouping tables outside their
  // range.
  const std::int32_t sub = std::max(0, chart->GetChartSubType());
  if (type < 0 || type > 7) return false;
  chart::SeriesCollection* all = chart->GetSeriesCollection();
  bool axes = true;
  // Exploded slices stand out by the chart's share, a quarter of the radius unless it has one of its own.
  const double share = chart->Settings().explosion;
  // A share of 0.4 is written as 40 and one above 4.0 as 400. The default share, like one that is
  // zero, negative or not finite, gives 25.
  const std::uint32_t explosion =
      share == chart::ChartSettings{}.explosion || !std::isfinite(share) || share <= 0
          ? 25u
          : static_cast<std::uint32_t>(std::lround(std::min(share, 4.0) * 100));
  switch (type) {
    case chart::kColumn:
    case chart::kBar:
      // Subtypes 0 to 2 are flat bars. From 3 upwards they carry a shape, as ShapeOffset adds at
      // least 3 for a shape it knows.
      if (sub <= 2) {
        ch::C_CT_BarChart& p = plotArea.append_barChart();
        p.ensure_barDir().set_val(type == chart::kBar ? kBarDirBar : 2);
        static constexpr int kGrouping[3] = {kBarGroupingClustered, kBarGroupingStacked, kBarGroupingPercent};
        p.ensure_grouping().set_val(kGrouping[sub % 3]);
        WriteSeriesList<ch::C_CT_BarChart, ch::C_CT_BarSer>(*this, p, all, true);
        WriteBarSpacing(p, chart->Settings());
        WriteAxisIds(p);
      } else {
        ch::C_CT_Bar3DChart& p = plotArea.append_bar3DChart();
        p.ensure_barDir().set_val(type == chart::kBar ? kBarDirBar : 2);
        static constexpr int kGrouping[3] = {kBarGroupingClustered, kBarGroupingStacked, kBarGroupingPercent};
        p.ensure_grouping().set_val(kGrouping[sub % 3]);
        static constexpr int kShapes[5] = {0, kShapeBox, kShapeCylinder, kShapeCone, kShapePyramid};
        // The quotient is the shape number: 13 is a stacked pyramid, with 13 / 3 = 4 and 13 % 3 =
        // 1. For a number above 4 the element is written without val, which ShapeOffset reads as a
        // box.
        const int shape = sub / 3;
        if (shape >= 1 && shape <= 4) p.ensure_shape().set_val(kShapes[shape]);
        else p.ensure_shape();
        WriteSeriesList<ch::C_CT_Bar3DChart, ch::C_CT_BarSer>(*this, p, all, true);
        WriteBarSpacing(p, chart->Settings());
        WriteAxisIds(p);
      }
      break;
    case chart::kLine: {
      ch::C_CT_LineChart& p = plotArea.append_lineChart();
      static constexpr int kGrouping[3] = {kGroupingStandard, kGroupingStacked, kGroupingPercent};
      // The remainder takes off the 3 that markers add, so 1 and 4 are both stacked.
      p.ensure_grouping().set_val(kGrouping[sub % 3]);
      WriteSeriesList<ch::C_CT_LineChart, ch::C_CT_LineSer>(*this, p, all, true);
      if (sub > 2) p.ensure_marker().set_val(true);
      WriteAxisIds(p);
      break;
    }
    case chart::kPie: {
      // Shared by the flat and the tilted pie, which are different element types with the same
      // series type.
      auto pie = [&](auto& p) {
        p.ensure_varyColors().set_val(true);
        WriteSeriesList<std::remove_reference_t<decltype(p)>, ch::C_CT_PieSer>(*this, p, all, false);
        // The model holds one share for the whole chart, so each series gets the same explosion.
        if (sub == 1)
          for (std::size_t i = 0; i < p.count_ser(); ++i) p.item_ser(i)->ensure_explosion().set_val(explosion);
      };
      // The view angles belong to c:chart and not to the plot, so they are set through chartSpace,
      // on the chart element that Export has already made.
      if (chart->Settings().tilted) {
        // A pie seen from above at an angle.
        ch::C_CT_View3D& view = chartSpace->ensure_chart().ensure_view3D();
        view.ensure_rotX().set_val(30);
        view.ensure_rAngAx().set_val(false);
        pie(plotArea.append_pie3DChart());
      } else {
        ch::C_CT_PieChart& p = plotArea.append_pieChart();
        pie(p);
        p.ensure_firstSliceAng().set_val(0);
      }
      // Pies have no axes, so the block after the switch is skipped.
      axes = false;
      break;
    }
    case chart::kArea: {
      ch::C_CT_AreaChart& p = plotArea.append_areaChart();
      static constexpr int kGrouping[3] = {kGroupingStandard, kGroupingStacked, kGroupingPercent};
      p.ensure_grouping().set_val(kGrouping[sub % 3]);
      WriteSeriesList<ch::C_CT_AreaChart, ch::C_CT_AreaSer>(*this, p, all, true);
      WriteAxisIds(p);
      break;
    }
    case chart::kDoughnut: {
      ch::C_CT_DoughnutChart& p = plotArea.append_doughnutChart();
      // A starting value; WriteVaryColors replaces it at the end when the chart holds a rule of
      // its own.
      p.ensure_varyColors().set_val(true);
      WriteSeriesList<ch::C_CT_DoughnutChart, ch::C_CT_PieSer>(*this, p, all, false);
      p.ensure_firstSliceAng().set_val(0);
      p.ensure_holeSize().set_val(0.5);  // 50 %
      if (sub == 1)
        for (std::size_t i = 0; i < p.count_ser(); ++i) p.item_ser(i)->ensure_explosion().set_val(explosion);
      axes = false;
      break;
    }
    case chart::kScatter:
    case chart::kBubble: {
      const bool bubble = type == chart::kBubble;
      // The tag carries the series element type into the lambda, because scatter and bubble plots
      // hold different ones and the bubble sizes depend on it.
      auto writeXY = [&](auto& p, auto tag) {
        using Ser = typename decltype(tag)::type;
        if (!all) return;
        for (std::int32_t i = 0; i < all->GetCount(); ++i) {
          const chart::Series* s = all->GetItem(com::Variant::I4(i));
          if (!s) continue;
          Ser& e = p.append_ser();
          WriteSeriesElements(*this, e, *s, static_cast<std::size_t>(i));
          // The model keeps X values as categories, as ReadXYSeries stored them.
          if (auto x = BuildCategoryData(*s)) e.set_xVal(std::move(x));
          if (auto y = BuildValueData(*s)) {
            WriteValueFormat(y.get(), *s);
            e.set_yVal(std::move(y));
          }
          if constexpr (std::is_same_v<Ser, ch::C_CT_BubbleSer>)
            if (auto sizes = BuildBubbleSizeData(*s)) e.set_bubbleSize(std::move(sizes));
          if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), s, GetShapeContext())) e.set_spPr(std::move(spPr));
          WriteSeriesSettings(*this, e, *s);
        }
      };
      if (bubble) {
        ch::C_CT_BubbleChart& p = plotArea.append_bubbleChart();
        writeXY(p, std::type_identity<ch::C_CT_BubbleSer>{});
        WriteAxisIds(p);
      } else {
        ch::C_CT_ScatterChart& p = plotArea.append_scatterChart();
        // Subtypes without a style of their own are written as markers only: the element is required.
        p.ensure_scatterStyle().set_val(sub == 1 ? kScatterLine : sub == 2 ? kScatterLineMarker : kScatterMarker);
        p.ensure_varyColors().set_val(false);
        writeXY(p, std::type_identity<ch::C_CT_ScatterSer>{});
        WriteAxisIds(p);
      }
      break;
    }
    default: return false;
  }
  if (axes) {
    // Scatter and bubble charts cross two value axes; the others a category and a value axis.
    if (type == chart::kScatter || type == chart::kBubble) {
      // The X axis is a value axis here, built from the model's category axis. ReadAxis recognises
      // it again by its place at the bottom together with the chart type.
      ch::C_CT_ValAx& x = plotArea.append_valAx();
      WriteAxisCommon(x, 1, 2, kAxPosBottom);
      WriteAxisSettings(*this, x, chart->categoryAxis());
      WriteValueAxisScale(x, chart->categoryAxis());
      if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetCategoryAxis(), GetShapeContext()))
        x.set_spPr(std::move(spPr));
    } else {
      // A date axis that was read also ends up here as a category axis, since the model holds both
      // in the same place.
      ch::C_CT_CatAx& cat = plotArea.append_catAx();
      WriteAxisCommon(cat, 1, 2, kAxPosBottom);
      WriteAxisSettings(*this, cat, chart->categoryAxis());
      if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetCategoryAxis(), GetShapeContext()))
        cat.set_spPr(std::move(spPr));
    }
    // Written for both arrangements, with id 2 on the left and crossing axis 1, the counterpart of
    // whichever axis was written before.
    ch::C_CT_ValAx& val = plotArea.append_valAx();
    WriteAxisCommon(val, 2, 1, kAxPosLeft);
    WriteAxisSettings(*this, val, chart->valueAxis());
    WriteValueAxisScale(val, chart->valueAxis());
    if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetValueAxis(), GetShapeContext()))
      val.set_spPr(std::move(spPr));
  }
  const chart::ChartSettings& settings = chart->Settings();
  if (settings.legend) {
    ch::C_CT_Legend& legend = chartSpace->ensure_chart().ensure_legend();
    // A position outside the model's range is pulled to the nearer end, so the element gets a
    // number its enumeration knows.
    legend.ensure_legendPos().set_val(std::clamp<std::int32_t>(settings.legendPosition, chart::kLegendBottom, chart::kLegendTop));
    legend.ensure_layout();
    legend.ensure_overlay().set_val(false);
    if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetLegend(), GetShapeContext()))
      legend.set_spPr(std::move(spPr));
    if (HasTextStyle(chart->legend().GetTextStyle())) WriteTextProperties(legend.ensure_txPr(), chart->legend().GetTextStyle());
  }
  // The colouring rule, where the chart has one of its own.
  if (settings.varyColors)
    for (std::size_t i = 0; i < plotArea.count_choice0(); ++i)
      if (sbind::Element* plot = plotArea.item_choice0(i)) WriteVaryColors(plot, *settings.varyColors);
  return true;
}

// ---- the property blocks ----

void ReadChartShapeProperties(dgxio::Group* group, chart::Component* target, const mdml::C_CT_ShapeProperties* spPr,
                              dgxio::ThemeProvider* context) {
  // A shape added to the group serves as translator: it loads the spPr, resolves it with the theme
  // into an attribute bag, and the bag is applied to the target. Without a group no formatting is
  // read and the target keeps what it had.
  if (!group || !spPr) return;
  dgxio::Shape* scratch = group->AddShape();
  if (!scratch) return;
  scratch->LoadShapeProperties(spPr);
  dgxio::AttrSet bag;
  if (FAILED(bag.CreateInstance())) return;
  scratch->ApplyTo(context, bag);
  // The target is touched in this last step alone, so a failure before it leaves the attributes as
  // they were.
  if (target && target->Attributes()) bag.ApplyTo(target->Attributes());
}

std::unique_ptr<mdml::C_CT_ShapeProperties> WriteChartShapeProperties(dgxio::Group* group, const chart::Component* part,
                                                                      dgxio::ThemeProvider* context) {
  if (!group || !part || !part->Attributes()) return nullptr;
  // A part without formatting of its own writes none (its look comes from the chart's style).
  IAttributeSetEnum* ids = nullptr;
  // Asking for a single id is enough to learn whether anything is set. If no enumerator is to be
  // had, the part is treated as formatted and written.
  if (SUCCEEDED(part->Attributes()->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&ids))) && ids) {
    std::int32_t first = 0;
    ULONG fetched = 0;
    const bool empty = ids->Next(1, &first, &fetched) != S_OK || fetched == 0;
    // Released before the return for the empty case, so that path does not leak the enumerator.
    ids->Release();
    if (empty) return nullptr;
  }
  dgxio::AttrSet bag;
  if (FAILED(bag.CreateInstance())) return nullptr;
  // The attributes are copied, so the shape extracts from the bag and the part's own set stays
  // unchanged. From here on the path is the reverse of reading: bag to shape, shape to spPr.
  bag.CopyFrom(part->Attributes());
  dgxio::Shape* scratch = group->AddShape();
  if (!scratch) return nullptr;
  scratch->ExtractFrom(context, bag);
  return scratch->SaveShapeProperties();
}
