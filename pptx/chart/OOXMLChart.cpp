#include "pptx/chart/OOXMLChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "platform/xml/generated/msox_chart.h"
#include "platform/xml/generated/msox_dml.h"

namespace ch = msox::ooxml::dml::_2006::chart;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

// Enumeration positions (1-based, schema order).
constexpr int kBarDirBar = 1;
constexpr int kGroupingPercent = 1, kGroupingStandard = 2, kGroupingStacked = 3;
constexpr int kBarGroupingPercent = 1, kBarGroupingClustered = 2, kBarGroupingStandard = 3, kBarGroupingStacked = 4;
constexpr int kShapeCone = 1, kShapeConeToMax = 2, kShapeBox = 3, kShapeCylinder = 4, kShapePyramid = 5,
              kShapePyramidToMax = 6;
constexpr int kScatterLine = 2, kScatterLineMarker = 3, kScatterMarker = 4;
constexpr int kOrientationMinMax = 2;
constexpr int kAxPosBottom = 1, kAxPosLeft = 2;
constexpr int kCrossesAutoZero = 1;
constexpr int kLegendRight = 4;

int GroupingValue(const ch::C_CT_Grouping* g) {
  if (!g || !g->get_val()) return 0;
  switch (*g->get_val()) {
    case kGroupingPercent: return 2;
    case kGroupingStacked: return 1;
    default: return 0;
  }
}

int BarGroupingValue(const ch::C_CT_BarGrouping* g) {
  if (!g) return 0;
  // The schema default of an element without val is "clustered".
  switch (g->get_val().value_or(kBarGroupingClustered)) {
    case kBarGroupingPercent: return 2;
    case kBarGroupingStacked: return 1;
    default: return 0;
  }
}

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

int BarType(const ch::C_CT_BarDir* d) { return d && d->get_val() && *d->get_val() == kBarDirBar ? 1 : 0; }

bool BoolVal(const ch::C_CT_Boolean* b) { return b && b->get_val().value_or(1) != 0; }

template <typename Plot>
int ExplosionValue(const Plot* plot) {
  for (std::size_t i = 0; i < plot->count_ser(); ++i) {
    const auto* s = plot->item_ser(i);
    if (s && s->get_explosion() && s->get_explosion()->get_val().value_or(0) > 0) return 1;
  }
  return 0;
}

// The series place of a c:ser: its c:order when it names one of the plot's n series, else its
// position among them.
template <typename Ser>
std::size_t SeriesPlace(const Ser* s, std::size_t position, std::size_t n) {
  const ch::C_CT_UnsignedInt* order = s->get_order();
  const std::uint32_t k = order ? order->get_val().value_or(0) : 0;
  return k < n ? k : position;
}

// The chosen child of a choice element: its first typed child.
const sbind::Element* Chosen(const sbind::Element* e) {
  if (!e) return nullptr;
  for (std::size_t i = 0; i < e->node_count(); ++i)
    if (const sbind::Element* c = e->node(i); c && !c->is_text()) return c;
  return nullptr;
}

// Name, values, categories and formatting of the c:ser children of a category plot.
template <typename Plot>
void ReadSeriesList(const Plot* plot, chart::Chart* chart, COOXMLChart& reader, dgxio::ThemeProvider* context,
                    dgxio::Group* group) {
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
    if (const ch::C_CT_NumDataSource* val = s->get_val())
      if (auto d = reader.ReadDataSource(Chosen(val))) target->SetData(chart::kValues, d);
    if (const ch::C_CT_AxDataSource* cat = s->get_cat())
      if (auto d = reader.ReadDataSource(Chosen(cat))) target->SetData(chart::kCategories, d);
    if (const mdml::C_CT_ShapeProperties* spPr = s->get_spPr())
      ReadChartShapeProperties(group, target, spPr, context);
  }
}

template <typename Ser>
void WriteSeriesElements(COOXMLChart& writer, Ser& e, const chart::Series& s, std::size_t i) {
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
    if (auto val = writer.BuildValueData(*s)) e.set_val(std::move(val));
    if (formatting)
      if (auto spPr = WriteChartShapeProperties(writer.GetShapeGroup(), s, writer.GetShapeContext()))
        e.set_spPr(std::move(spPr));
  }
}

template <typename Plot>
void WriteAxisIds(Plot& plot) {
  plot.append_axId().set_val(1);
  plot.append_axId().set_val(2);
}

template <typename Axis>
void WriteAxisCommon(Axis& axis, std::uint32_t id, std::uint32_t cross, int position) {
  axis.ensure_axId().set_val(id);
  axis.ensure_scaling().ensure_orientation().set_val(kOrientationMinMax);
  axis.ensure_axPos().set_val(position);
  axis.ensure_crossAx().set_val(cross);
  axis.ensure_crosses().set_val(kCrossesAutoZero);
}

}  // namespace

// ---- construction ----

COOXMLChart::COOXMLChart(ch::C_CT_ChartSpace* space, opc::Part* p)
    : chartSpace(space), part(p), ioScope(msox::create_ioscope()) {}

COOXMLChart::~COOXMLChart() {
  if (ioScope) ioScope->Release();
}

bool COOXMLChart::ClearChartModified() {
  if (chart) chart->ClearModified();
  return false;
}

// ---- numbers and data ----

double COOXMLChart::ReadNumber(const std::u16string& text) {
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
  const auto r = std::from_chars(begin, end, value);
  if (r.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

namespace {

// The entries a cache or literal declares, bounded by the points present.
template <typename Data>
std::uint32_t PointCount(const Data* data) {
  std::uint64_t largest = 0;
  bool any = false;
  for (std::size_t i = 0; i < data->count_pt(); ++i)
    if (const auto* pt = data->item_pt(i); pt && pt->get_idx()) {
      largest = std::max<std::uint64_t>(largest, *pt->get_idx());
      any = true;
    }
  std::uint64_t n = any ? largest + 1 : 0;
  if (const ch::C_CT_UnsignedInt* declared = data->get_ptCount())
    if (auto v = declared->get_val()) n = std::min<std::uint64_t>(n, *v);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, COOXMLChart::kMaxPoints));
}

}  // namespace

chart::DataSourceRef COOXMLChart::ReadStrData(const ch::C_CT_StrData* data) {
  if (!data) return nullptr;
  std::vector<com::Variant> values(PointCount(data));
  for (std::size_t i = 0; i < data->count_pt(); ++i) {
    const ch::C_CT_StrVal* pt = data->item_pt(i);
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
    values[*pt->get_idx()] = com::Variant::R8(ReadNumber(pt->get_v() ? pt->get_v()->text() : std::u16string()));
  }
  return CreateValueDataSource(values);
}

chart::DataSourceRef COOXMLChart::ReadDataSource(const sbind::Element* element) {
  if (!element) return nullptr;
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
  if (sbind::cast<ch::C_CT_MultiLvlStrRef>(element)) return nullptr;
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
  if (target && spPr) ReadChartShapeProperties(GetShapeGroup(), target, spPr, GetShapeContext());
}

bool COOXMLChart::Import() {
  chart = GetChart();
  if (!chartSpace || !chart) return false;
  const bool result = ReadChart(chartSpace->get_chart());
  ApplyShapeProperties(chart->GetChartArea(), chartSpace->get_spPr());
  chart->ClearModified();
  return result;
}

bool COOXMLChart::ReadChart(const ch::C_CT_Chart* element) {
  if (!element) return false;
  ReadTitle(element->get_title());
  if (!ReadPlotArea(element->get_plotArea())) return false;
  ReadLegend(element->get_legend());
  return true;
}

std::u16string COOXMLChart::RichTextToString(const mdml::C_CT_TextBody* rich) {
  std::u16string out;
  if (!rich) return out;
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
}

bool COOXMLChart::ReadPlotArea(const ch::C_CT_PlotArea* element) {
  if (!element) return false;
  bool result = false;
  for (std::size_t i = 0; i < element->count_choice0(); ++i)
    if (ReadPlot(element->item_choice0(i))) result = true;
  for (std::size_t i = 0; i < element->count_choice1(); ++i) ReadAxis(element->item_choice1(i));
  ApplyShapeProperties(chart->GetPlotArea(), element->get_spPr());
  return result;
}

bool COOXMLChart::ReadPlot(const sbind::Element* plot) {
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
    if constexpr (requires { s->get_bubbleSize(); }) {
      if (bubble)
        if (const ch::C_CT_NumDataSource* sizes = s->get_bubbleSize())
          if (auto d = reader.ReadDataSource(Chosen(sizes))) target->SetData(chart::kBubbleSizes, d);
    }
    if (const mdml::C_CT_ShapeProperties* spPr = s->get_spPr())
      ReadChartShapeProperties(reader.GetShapeGroup(), target, spPr, reader.GetShapeContext());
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
  auto read = [&](const auto* e, chart::Axis* axis) {
    if (!axis) return;
    ApplyShapeProperties(axis, e->get_spPr());
    axis->SetMajorGridlines(e->get_majorGridlines() != nullptr);
    if (const ch::C_CT_TickMark* t = e->get_majorTickMark(); t && t->get_val()) axis->SetMajorTickMark(*t->get_val());
    axis->SetMinorGridlines(e->get_minorGridlines() != nullptr);
    if (const ch::C_CT_TickMark* t = e->get_minorTickMark(); t && t->get_val()) axis->SetMinorTickMark(*t->get_val());
  };
  if (const auto* v = sbind::cast<ch::C_CT_ValAx>(element)) read(v, chart->GetValueAxis());
  else if (const auto* c = sbind::cast<ch::C_CT_CatAx>(element)) read(c, chart->GetCategoryAxis());
}

void COOXMLChart::ReadLegend(const ch::C_CT_Legend* element) {
  if (element) ApplyShapeProperties(chart->GetLegend(), element->get_spPr());
}

// ---- export ----

bool COOXMLChart::Export(chart::Chart* c) {
  chart = c;
  if (!chart || !chartSpace) return false;
  chart->ClearModified();
  ch::C_CT_Chart& element = chartSpace->ensure_chart();
  ch::C_CT_PlotArea& plotArea = element.ensure_plotArea();
  plotArea.ensure_layout();
  WriteTitle(element);
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetChartArea(), GetShapeContext()))
    chartSpace->set_spPr(std::move(spPr));
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetPlotArea(), GetShapeContext()))
    plotArea.set_spPr(std::move(spPr));
  return WritePlot(plotArea);
}

void COOXMLChart::WriteTitle(ch::C_CT_Chart& element) {
  chart::Title* title = chart->GetTitle();
  if (!title || !title->GetText()) return;
  ch::C_CT_Title& t = element.ensure_title();
  mdml::C_CT_TextBody& rich = t.ensure_tx().ensure_rich();
  rich.ensure_bodyPr();
  rich.ensure_lstStyle();
  mdml::C_CT_TextParagraph& p = rich.append_p();
  p.ensure_pPr().ensure_defRPr();
  p.append_r().ensure_t().set_text(*title->GetText());
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), title, GetShapeContext())) t.set_spPr(std::move(spPr));
  t.ensure_overlay().set_val(false);
}

bool COOXMLChart::WritePlot(ch::C_CT_PlotArea& plotArea) {
  const std::int32_t type = chart->GetChartType();
  const std::int32_t sub = std::max(0, chart->GetChartSubType());
  if (type < 0 || type > 7) return false;
  chart::SeriesCollection* all = chart->GetSeriesCollection();
  bool axes = true;
  switch (type) {
    case chart::kColumn:
    case chart::kBar:
      if (sub <= 2) {
        ch::C_CT_BarChart& p = plotArea.append_barChart();
        p.ensure_barDir().set_val(type == chart::kBar ? kBarDirBar : 2);
        static constexpr int kGrouping[3] = {kBarGroupingClustered, kBarGroupingStacked, kBarGroupingPercent};
        p.ensure_grouping().set_val(kGrouping[sub % 3]);
        WriteSeriesList<ch::C_CT_BarChart, ch::C_CT_BarSer>(*this, p, all, true);
        WriteAxisIds(p);
      } else {
        ch::C_CT_Bar3DChart& p = plotArea.append_bar3DChart();
        p.ensure_barDir().set_val(type == chart::kBar ? kBarDirBar : 2);
        static constexpr int kGrouping[3] = {kBarGroupingClustered, kBarGroupingStacked, kBarGroupingPercent};
        p.ensure_grouping().set_val(kGrouping[sub % 3]);
        static constexpr int kShapes[5] = {0, kShapeBox, kShapeCylinder, kShapeCone, kShapePyramid};
        const int shape = sub / 3;
        if (shape >= 1 && shape <= 4) p.ensure_shape().set_val(kShapes[shape]);
        else p.ensure_shape();
        WriteSeriesList<ch::C_CT_Bar3DChart, ch::C_CT_BarSer>(*this, p, all, true);
        WriteAxisIds(p);
      }
      break;
    case chart::kLine: {
      ch::C_CT_LineChart& p = plotArea.append_lineChart();
      static constexpr int kGrouping[3] = {kGroupingStandard, kGroupingStacked, kGroupingPercent};
      p.ensure_grouping().set_val(kGrouping[sub % 3]);
      WriteSeriesList<ch::C_CT_LineChart, ch::C_CT_LineSer>(*this, p, all, true);
      if (sub > 2) p.ensure_marker().set_val(true);
      WriteAxisIds(p);
      break;
    }
    case chart::kPie: {
      ch::C_CT_PieChart& p = plotArea.append_pieChart();
      p.ensure_varyColors().set_val(true);
      WriteSeriesList<ch::C_CT_PieChart, ch::C_CT_PieSer>(*this, p, all, false);
      p.ensure_firstSliceAng().set_val(0);
      if (sub == 1)
        for (std::size_t i = 0; i < p.count_ser(); ++i) p.item_ser(i)->ensure_explosion().set_val(25);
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
      p.ensure_varyColors().set_val(true);
      WriteSeriesList<ch::C_CT_DoughnutChart, ch::C_CT_PieSer>(*this, p, all, false);
      p.ensure_firstSliceAng().set_val(0);
      p.ensure_holeSize().set_val(0.5);  // 50 %
      if (sub == 1)
        for (std::size_t i = 0; i < p.count_ser(); ++i) p.item_ser(i)->ensure_explosion().set_val(25);
      axes = false;
      break;
    }
    case chart::kScatter:
    case chart::kBubble: {
      const bool bubble = type == chart::kBubble;
      auto writeXY = [&](auto& p, auto tag) {
        using Ser = typename decltype(tag)::type;
        if (!all) return;
        for (std::int32_t i = 0; i < all->GetCount(); ++i) {
          const chart::Series* s = all->GetItem(com::Variant::I4(i));
          if (!s) continue;
          Ser& e = p.append_ser();
          WriteSeriesElements(*this, e, *s, static_cast<std::size_t>(i));
          if (auto x = BuildCategoryData(*s)) e.set_xVal(std::move(x));
          if (auto y = BuildValueData(*s)) e.set_yVal(std::move(y));
          if constexpr (std::is_same_v<Ser, ch::C_CT_BubbleSer>)
            if (auto sizes = BuildBubbleSizeData(*s)) e.set_bubbleSize(std::move(sizes));
          if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), s, GetShapeContext())) e.set_spPr(std::move(spPr));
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
      ch::C_CT_ValAx& x = plotArea.append_valAx();
      WriteAxisCommon(x, 1, 2, kAxPosBottom);
      if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetCategoryAxis(), GetShapeContext()))
        x.set_spPr(std::move(spPr));
    } else {
      ch::C_CT_CatAx& cat = plotArea.append_catAx();
      WriteAxisCommon(cat, 1, 2, kAxPosBottom);
      if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetCategoryAxis(), GetShapeContext()))
        cat.set_spPr(std::move(spPr));
    }
    ch::C_CT_ValAx& val = plotArea.append_valAx();
    WriteAxisCommon(val, 2, 1, kAxPosLeft);
    if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetValueAxis(), GetShapeContext()))
      val.set_spPr(std::move(spPr));
  }
  ch::C_CT_Legend& legend = chartSpace->ensure_chart().ensure_legend();
  legend.ensure_legendPos().set_val(kLegendRight);
  legend.ensure_layout();
  legend.ensure_overlay().set_val(false);
  if (auto spPr = WriteChartShapeProperties(GetShapeGroup(), chart->GetLegend(), GetShapeContext()))
    legend.set_spPr(std::move(spPr));
  return true;
}

// ---- the property blocks ----

void ReadChartShapeProperties(dgxio::Group* group, chart::Component* target, const mdml::C_CT_ShapeProperties* spPr,
                              dgxio::ThemeProvider* context) {
  if (!group || !spPr) return;
  dgxio::Shape* scratch = group->AddShape();
  if (!scratch) return;
  scratch->LoadShapeProperties(spPr);
  dgxio::AttrSet bag;
  if (FAILED(bag.CreateInstance())) return;
  scratch->ApplyTo(context, bag);
  if (target && target->Attributes()) bag.ApplyTo(target->Attributes());
}

std::unique_ptr<mdml::C_CT_ShapeProperties> WriteChartShapeProperties(dgxio::Group* group, const chart::Component* part,
                                                                      dgxio::ThemeProvider* context) {
  if (!group || !part || !part->Attributes()) return nullptr;
  // A part without formatting of its own writes none (its look comes from the chart's style).
  IAttributeSetEnum* ids = nullptr;
  if (SUCCEEDED(part->Attributes()->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&ids))) && ids) {
    std::int32_t first = 0;
    ULONG fetched = 0;
    const bool empty = ids->Next(1, &first, &fetched) != S_OK || fetched == 0;
    ids->Release();
    if (empty) return nullptr;
  }
  dgxio::AttrSet bag;
  if (FAILED(bag.CreateInstance())) return nullptr;
  bag.CopyFrom(part->Attributes());
  dgxio::Shape* scratch = group->AddShape();
  if (!scratch) return nullptr;
  scratch->ExtractFrom(context, bag);
  return scratch->SaveShapeProperties();
}
