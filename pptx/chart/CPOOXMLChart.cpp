/*
 * Carries chart data between the XML element classes and the chart model. On import, ImportChart
 * stores the target chart and runs the base reader, which calls back for the emptied chart and for
 * data sources made from the parsed values; the series are then copied into the data sheet. On
 * export, the base writer calls the Build methods, which flatten a series' sources into one list
 * and turn it into literals. Both directions use the drawing scope and root group made in the
 * constructor to translate formatting.
 */
#include "pptx/chart/CPOOXMLChart.h"

#include "drawingml/Group.h"
#include "platform/xml/generated/msox_chart.h"

namespace ch = msox::ooxml::dml::_2006::chart;

namespace msoxie {

namespace {

/// A value as the invariant text the reader parses back; throws for a value that has none.
std::u16string Text(const com::Variant& v) {
  // Throwing here ends the export at the first value that has no text form; Chart::Write catches
  // the error and reports it as a failed save.
  std::optional<std::u16string> s = chart::ValueText(v);
  if (!s) throw ChartValueError("a chart value cannot be written as text");
  return *s;
}

}  // namespace

CPOOXMLChart::CPOOXMLChart(ch::C_CT_ChartSpace* space, opc::Part* p, dgxio::ThemeProvider* context,
                           dgxio::AScope* parentScope)
    : COOXMLChart(space, p), context_(context) {
  // The scope is built over ioScope, which the base constructor has already created. Without a
  // parent scope group_ stays null, and the shape property helpers then neither read nor write
  // formatting.
  if (parentScope) dgxio::CScope::Create(scope_, parentScope, p, ioScope);
  if (scope_ && scope_->GetFactory()) group_ = scope_->GetFactory()->CreateRootGroup(scope_.get());
}

CPOOXMLChart::~CPOOXMLChart() {
  held_ = nullptr;
  // The scope was built over ioScope, which the base destructor releases after this body, so it
  // has to go first.
  scope_.reset();
}

chart::DataSourceRef CPOOXMLChart::CreateTextDataSource(std::int32_t kind, const std::u16string& text) {
  // Kind 0 passes a reference formula. Returning null for it makes ReadDataSource fall back to the
  // cached values, so imported series hold values and no formulas.
  if (kind != 1) return nullptr;
  auto source = std::make_shared<chart::DataSource>();
  source->SetValue(0, 0, com::Variant::Bstr(text));
  return source;
}

chart::DataSourceRef CPOOXMLChart::CreateValueDataSource(const std::vector<com::Variant>& values) {
  auto source = std::make_shared<chart::DataSource>();
  // The values fill column 0 from row 0 down. The first cell the source refuses ends the copy and
  // leaves a shorter source, without an error.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!source->SetValue(static_cast<std::int32_t>(i), 0, values[i])) break;
  return source;
}

chart::Chart* CPOOXMLChart::GetChart() {
  // Import calls this as its first step, so the reset empties the chart before series are added. A
  // further call during the read would wipe what had been read so far.
  if (held_) held_->Reset(0, 0);
  return held_;
}

std::vector<com::Variant> CPOOXMLChart::ReadDataSourceValues(const chart::DataSource& source) {
  std::vector<com::Variant> out;
  const std::int32_t rows = source.GetRowCount(), columns = source.GetColumnCount();
  out.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  // Columns form the outer loop: 2 rows by 2 columns come out as (0,0), (1,0), (0,1), (1,1). A
  // cell is pushed whatever GetValue finds, because callers use the place in the list as the point
  // index.
  for (std::int32_t j = 0; j < columns; ++j)
    for (std::int32_t i = 0; i < rows; ++i) {
      com::Variant v;
      source.GetValue(i, j, v);
      out.push_back(std::move(v));
    }
  return out;
}

std::unique_ptr<ch::C_CT_SerTx> CPOOXMLChart::BuildSeriesText(const chart::Series& s) {
  chart::DataSourceRef name = s.GetData(chart::kName);
  if (!name) return nullptr;
  com::Variant v;
  name->GetValue(0, 0, v);
  const std::u16string text = Text(v);
  auto tx = ioScope->Create<ch::C_CT_SerTx>();
  tx->ensure_v().set_text(text);
  return tx;
}

namespace {

template <typename Literal>
void FillLiteral(Literal& literal, const std::vector<com::Variant>& values) {
  literal.ensure_ptCount().set_val(static_cast<std::uint32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto& pt = literal.append_pt();
    pt.set_idx(static_cast<std::uint32_t>(i));
    pt.ensure_v().set_text(Text(values[i]));
  }
}

}  // namespace

std::unique_ptr<ch::C_CT_AxDataSource> CPOOXMLChart::BuildCategoryData(const chart::Series& s) {
  chart::DataSourceRef source = s.GetData(chart::kCategories);
  if (!source || source->GetRowCount() == 0 || source->GetColumnCount() == 0) return nullptr;
  const std::vector<com::Variant> values = ReadDataSourceValues(*source);
  if (values.empty()) return nullptr;
  auto e = ioScope->Create<ch::C_CT_AxDataSource>();
  // Categories that are all numbers (dates, X values) stay numbers.
  bool numbers = false;
  // Empty entries are passed over and the first entry of another type ends the scan: 1.0, empty,
  // 2.0 counts as numeric, while 1.0, "Q1" is written as text.
  for (const com::Variant& v : values) {
    if (v.empty()) continue;
    numbers = v.vt() == VT_R8 || v.vt() == VT_I4 || v.vt() == VT_I2;
    if (!numbers) break;
  }
  if (!numbers) {
    FillLiteral(e->ensure_strLit(), values);
    return e;
  }
  ch::C_CT_NumData& literal = e->ensure_numLit();
  literal.ensure_ptCount().set_val(static_cast<std::uint32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty()) continue;  // a missing point keeps its place in the count
    auto& pt = literal.append_pt();
    pt.set_idx(static_cast<std::uint32_t>(i));
    pt.ensure_v().set_text(Text(values[i]));
  }
  return e;
}

namespace {

// The values 3, empty, 5 give a ptCount of 3 and points with idx 0 and 2, from which PointCount
// works out three entries again.
std::unique_ptr<ch::C_CT_NumDataSource> NumberData(sbind::impl::IOSCOPE* io, const chart::DataSourceRef& source) {
  if (!source || source->GetRowCount() == 0 || source->GetColumnCount() == 0) return nullptr;
  const std::vector<com::Variant> values = CPOOXMLChart::ReadDataSourceValues(*source);
  if (values.empty()) return nullptr;
  auto e = io->Create<ch::C_CT_NumDataSource>();
  ch::C_CT_NumData& literal = e->ensure_numLit();
  literal.ensure_ptCount().set_val(static_cast<std::uint32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A missing point is left out; the point count keeps its place.
    if (values[i].empty()) continue;
    auto& pt = literal.append_pt();
    pt.set_idx(static_cast<std::uint32_t>(i));
    pt.ensure_v().set_text(Text(values[i]));
  }
  return e;
}

}  // namespace

std::unique_ptr<ch::C_CT_NumDataSource> CPOOXMLChart::BuildValueData(const chart::Series& s) {
  return NumberData(ioScope, s.GetData(chart::kValues));
}

std::unique_ptr<ch::C_CT_NumDataSource> CPOOXMLChart::BuildBubbleSizeData(const chart::Series& s) {
  return NumberData(ioScope, s.GetData(chart::kBubbleSizes));
}

bool CPOOXMLChart::Export(chart::Chart* c) {
  if (!c) return false;
  const bool result = COOXMLChart::Export(c);
  // Checked after the base writer has run, so a style number that the chart holds is kept.
  if (result && chartSpace && !chartSpace->get_style()) chartSpace->ensure_style().set_val(2);
  return result;
}

bool CPOOXMLChart::ImportChart(chart::Chart* c) {
  // Has to be set before Import, because the reader fetches its target through GetChart.
  held_ = c;
  if (!c) return false;
  const bool result = Import();
  FillDataSheet();
  // Cleared after the sheet has been filled, so that the import as a whole leaves the chart
  // unmodified.
  ClearChartModified();
  return result;
}

void CPOOXMLChart::FillDataSheet() {
  chart::Chart* c = held_;
  if (!c) return;
  const bool bubble = c->GetChartType() == chart::kBubble;
  chart::DataSheet* sheet = c->GetDataSheet();
  if (!sheet) return;
  // The lock spans the whole fill. A return added before the unlock at the end would leave the
  // sheet locked.
  sheet->SetUpdateLock(true);
  sheet->SetSeriesInColumns(true);
  sheet->SetShowHeaders(true);
  chart::SeriesCollection* all = c->GetSeriesCollection();
  if (all) {
    // With sizes, the first bubble series takes column 0 for X, 1 for name and Y and 2 for sizes,
    // and the next one starts at 3. In other charts column 0 holds the categories and the first
    // series gets column 1.
    std::int32_t column = bubble ? 0 : 1;
    const std::int32_t n = all->GetCount();
    for (std::int32_t i = 0; i < n && column < chart::DataSheet::kMaxColumns; ++i) {
      const chart::Series* s = all->GetItem(com::Variant::I4(i));
      if (s) {
        // A bubble series' X values take the column reserved before its Y values.
        const std::int32_t xColumn = bubble ? column++ : 0;
        // Outside bubble charts the target column is 0 for each series, so the categories of a
        // later series replace those of an earlier one cell by cell.
        if (chart::DataSourceRef cat = s->GetData(chart::kCategories)) {
          const std::vector<com::Variant> values = ReadDataSourceValues(*cat);
          const std::int32_t to = xColumn;
          for (std::size_t k = 0; k < values.size(); ++k)
            sheet->SetValue(to, static_cast<std::int32_t>(k + 1), values[k]);
        }
        if (chart::DataSourceRef name = s->GetData(chart::kName)) {
          com::Variant v;
          name->GetValue(0, 0, v);
          sheet->SetValue(column, 0, v);
        }
        if (chart::DataSourceRef values = s->GetData(chart::kValues)) {
          const std::vector<com::Variant> all = ReadDataSourceValues(*values);
          for (std::size_t k = 0; k < all.size(); ++k) sheet->SetValue(column, static_cast<std::int32_t>(k + 1), all[k]);
        }
        if (chart::DataSourceRef sizes = s->GetData(chart::kBubbleSizes)) {
          ++column;
          const std::vector<com::Variant> all = ReadDataSourceValues(*sizes);
          for (std::size_t k = 0; k < all.size(); ++k) sheet->SetValue(column, static_cast<std::int32_t>(k + 1), all[k]);
        }
      }
      ++column;
    }
  }
  sheet->SetUpdateLock(false);
}

}  // namespace msoxie
