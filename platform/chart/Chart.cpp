/*
 * Implements the chart model on top of a growing table of variants. The data sheet wraps one such
 * table with its arguments in (column, row) order, and ApplyDataSheet cuts it into one-column
 * sources that the series hold through shared pointers. Formatting lives apart from the data, in a
 * reference-counted attribute set owned by each part. Copying a chart duplicates the sources as
 * well, so the two charts share no cells afterwards.
 */
#include "platform/chart/Chart.h"

#include <charconv>
#include <cmath>

#include "platform/drawing/AttributeSet.h"

namespace chart {

// ---- data sources ----

bool DataSource::GetValue(std::int32_t row, std::int32_t column, com::Variant& out) const {
  // Clearing first makes a refused read and an unset cell both leave an empty value. Columns may
  // be shorter than the table: if column 0 has five rows and column 1 two, reading (3, 1) returns
  // true with an empty value.
  out.Clear();
  if (row < 0 || column < 0 || row >= rows_ || static_cast<std::size_t>(column) >= columns_.size()) return false;
  const std::vector<com::Variant>& c = columns_[static_cast<std::size_t>(column)];
  if (static_cast<std::size_t>(row) < c.size()) out = c[static_cast<std::size_t>(row)];
  return true;
}

bool DataSource::SetValue(std::int32_t row, std::int32_t column, const com::Variant& value) {
  if (row < 0 || column < 0) return false;
  const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
  // The growth is worked out before anything is resized, so a refused call leaves the table as it
  // was. With one column of two cells, setting (4, 2) gives two new columns and five new cells,
  // and 2 + 5 + 2 = 9 is compared with the limit; cells_ then becomes 7.
  const std::size_t newColumns = c >= columns_.size() ? c + 1 - columns_.size() : 0;
  const std::size_t have = c < columns_.size() ? columns_[c].size() : 0;
  const std::size_t grow = r >= have ? r + 1 - have : 0;
  if (cells_ + grow + newColumns > kMaxCells) return false;
  if (c >= columns_.size()) columns_.resize(c + 1);
  std::vector<com::Variant>& cells = columns_[c];
  if (r >= cells.size()) {
    cells.resize(r + 1);
    cells_ += grow;
  }
  cells[r] = value;
  // Cannot overflow, because a row index near the integer limit has already failed the cell limit.
  rows_ = std::max(rows_, row + 1);
  return true;
}

std::vector<com::Variant> DataSource::Values() const {
  std::vector<com::Variant> out;
  out.reserve(static_cast<std::size_t>(rows_) * columns_.size());
  for (const auto& c : columns_) {
    out.insert(out.end(), c.begin(), c.end());
    // Pads short columns so that cell (r, c) lands at c * rows_ + r. The subtraction cannot wrap,
    // since SetValue keeps rows_ at least as long as the longest column.
    out.resize(out.size() + (static_cast<std::size_t>(rows_) - c.size()));
  }
  return out;
}

std::optional<double> DataSource::Number(const com::Variant& v) {
  switch (v.vt()) {
    case VT_R8: return std::isfinite(v.r8()) ? std::optional<double>(v.r8()) : std::nullopt;
    case VT_I4: return v.i4();
    case VT_I2: return v.i2();
    case VT_BOOL: return v.boolVal() ? 1.0 : 0.0;
    case VT_BSTR: {
      std::string narrow;
      for (char16_t c : v.bstr()) {
        // A number has only ASCII characters here, and from_chars reads plain char.
        if (c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
      }
      // from_chars does not skip leading white space itself; a blank text counts as no number.
      std::size_t at = narrow.find_first_not_of(" \t\r\n");
      if (at == std::string::npos) return std::nullopt;
      double d = 0;
      // Parsing ignores the locale and stops at the first character that does not fit, so "12 kg"
      // and "12,5" both read as 12.
      auto r = std::from_chars(narrow.data() + at, narrow.data() + narrow.size(), d);
      // The finite check is needed because from_chars also accepts "inf" and "nan".
      if (r.ec != std::errc() || !std::isfinite(d)) return std::nullopt;
      return d;
    }
    default: return std::nullopt;
  }
}

std::optional<std::u16string> ValueText(const com::Variant& v) { return v.ToString(); }

// ---- parts ----

Component::Component() : attributes_(drawing::NewAttributeSet()) {}

// Gives back the part's own reference; callers of GetAttributes hold theirs separately and must
// release them.
Component::~Component() {
  if (attributes_) attributes_->Release();
}

HRESULT Component::GetAttributes(IAttributeSet** out) const {
  if (!out) return E_INVALIDARG;
  *out = attributes_;
  if (!attributes_) return E_FAIL;
  attributes_->AddRef();
  return S_OK;
}

std::int32_t Component::Word(std::int32_t id, std::int32_t fallback) const {
  std::int32_t v = 0;
  // Any result other than S_OK, other success codes included, yields the fallback.
  return attributes_ && attributes_->Lookup(id, 0, &v) == S_OK ? v : fallback;
}

void Component::CopyFormattingFrom(const Component& other) {
  if (!attributes_ || !other.attributes_) return;
  text_ = other.text_;
  // Cleared first so that properties the source lacks do not survive. The source must therefore be
  // a different part.
  attributes_->Clear();
  attributes_->CopyFrom(other.attributes_, 0);
}

void Component::ClearFormatting() {
  text_ = TextStyle{};
  if (attributes_) attributes_->Clear();
}

void Series::SetData(std::int32_t kind, DataSourceRef source) {
  if (kind < 0 || kind >= kDataKinds) return;
  data_[kind] = std::move(source);
}

DataSourceRef Series::GetData(std::int32_t kind) const {
  return kind >= 0 && kind < kDataKinds ? data_[kind] : nullptr;
}

// A name is the single cell (0, 0) of its source, the form SheetCell builds.
std::optional<std::u16string> Series::Name() const {
  if (!data_[kName]) return std::nullopt;
  com::Variant v;
  if (!data_[kName]->GetValue(0, 0, v) || v.empty()) return std::nullopt;
  return ValueText(v);
}

Series* SeriesCollection::GetItem(const com::Variant& index) const {
  std::int64_t i = -1;
  // Other variant types leave the index at -1 and so end in null.
  if (index.vt() == VT_I4) i = index.i4();
  else if (index.vt() == VT_I2) i = index.i2();
  if (i < 0 || static_cast<std::size_t>(i) >= series_.size()) return nullptr;
  return series_[static_cast<std::size_t>(i)].get();
}

Series* SeriesCollection::Add() {
  if (series_.size() >= kMaxSeries) return nullptr;
  // Each series has its own allocation, so pointers handed out earlier stay valid while the vector
  // grows, until the collection is cleared.
  series_.push_back(std::make_unique<Series>());
  return series_.back().get();
}

// ---- the data sheet ----

bool DataSheet::SetValue(std::int32_t column, std::int32_t row, const com::Variant& value) {
  if (column < 0 || row < 0 || column >= kMaxColumns || row >= kMaxRows) return false;
  // The grid takes the row first, the reverse of this method's order.
  if (!grid_.SetValue(row, column, value)) return false;
  rows_ = grid_.GetRowCount();
  columns_ = grid_.GetColumnCount();
  return true;
}

com::Variant DataSheet::GetValue(std::int32_t column, std::int32_t row) const {
  com::Variant v;
  grid_.GetValue(row, column, v);
  return v;
}

// The header, orientation and lock flags are kept.
void DataSheet::Clear() {
  grid_ = DataSource();
  rows_ = columns_ = 0;
}

// ---- the chart ----

Chart::Chart() { categoryAxis_.SetMajorGridlines(false); }
Chart::~Chart() = default;

void Chart::SetChartType(std::int32_t type, std::int32_t subtype) {
  type_ = type;
  subtype_ = subtype;
  modified_ = true;
}

void Chart::Reset(std::int32_t, std::int32_t) {
  series_.Clear();
  sheet_.Clear();
  title_.SetText(std::nullopt);
  // The casts give the list one common pointer type.
  for (Component* c : {static_cast<Component*>(&title_), &legend_, &chartArea_, &plotArea_,
                       static_cast<Component*>(&valueAxis_), static_cast<Component*>(&categoryAxis_)})
    c->ClearFormatting();
  valueAxis_.ResetSettings();
  categoryAxis_.ResetSettings();
  // Resetting the settings turns major gridlines on, while a new chart has them off on the
  // category axis, as in the constructor.
  categoryAxis_.SetMajorGridlines(false);
  settings_ = ChartSettings{};
  modified_ = true;
}

namespace {

// A column (or row) of the sheet from `first` on, as a one-column source; null when every cell
// is empty.
DataSourceRef SheetLine(const DataSheet& sheet, bool column, std::int32_t index, std::int32_t first) {
  auto source = std::make_shared<DataSource>();
  bool any = false;
  // A column line runs over the rows, and a row line over the columns.
  const std::int32_t end = column ? sheet.GetRowCount() : sheet.GetColumnCount();
  for (std::int32_t k = first; k < end; ++k) {
    com::Variant v = column ? sheet.GetValue(index, k) : sheet.GetValue(k, index);
    any = any || !v.empty();
    // Empty cells are stored too, so points keep their position against the categories. With one
    // header line, sheet row 3 becomes source row 2.
    source->SetValue(k - first, 0, v);
  }
  return any ? source : nullptr;
}

DataSourceRef SheetCell(const DataSheet& sheet, std::int32_t column, std::int32_t row) {
  com::Variant v = sheet.GetValue(column, row);
  if (v.empty()) return nullptr;
  auto source = std::make_shared<DataSource>();
  source->SetValue(0, 0, v);
  return source;
}

}  // namespace

void Chart::ApplyDataSheet() {
  sheet_.SetUpdateLock(false);
  // The formatting of the series there were stays with the series at the same place.
  std::vector<std::unique_ptr<Series>> old = std::move(series_.series_);
  // A moved-from vector has no promised content, so it is emptied explicitly before series are
  // added.
  series_.series_.clear();
  const bool cols = sheet_.GetSeriesInColumns();
  const std::int32_t head = sheet_.GetShowHeaders() ? 1 : 0;
  auto add = [&]() -> Series* {
    Series* s = series_.Add();
    // The new series is already counted, so its place is the size minus one: the second one added
    // takes its formatting from old[1]. Places count added series, not sheet lines, so skipping an
    // empty line shifts the later ones.
    if (s && old.size() >= series_.series_.size()) {
      if (Series* was = old[series_.series_.size() - 1].get()) s->CopyFormattingFrom(*was);
    }
    return s;
  };
  if (type_ == kBubble) {
    // Three columns a series: X values, Y values (with the name on top), sizes.
    for (std::int32_t c = 0; c + 1 < sheet_.GetColumnCount(); c += 3) {
      // Only the Y column decides whether a series exists. With five columns, the second group
      // starts at 3 and its sizes would be in column 5, outside the sheet, so that kind is set to
      // null.
      DataSourceRef y = SheetLine(sheet_, true, c + 1, head);
      if (!y) continue;
      Series* s = add();
      if (!s) break;
      if (head) s->SetData(kName, SheetCell(sheet_, c + 1, 0));
      s->SetData(kValues, y);
      s->SetData(kCategories, SheetLine(sheet_, true, c, head));
      s->SetData(kBubbleSizes, SheetLine(sheet_, true, c + 2, head));
    }
  } else {
    const std::int32_t lines = cols ? sheet_.GetColumnCount() : sheet_.GetRowCount();
    // All series point to this one source, so a change made through one of them shows in every
    // other.
    DataSourceRef categories = head ? SheetLine(sheet_, cols, 0, head) : nullptr;
    // Starting at the header count keeps the category line from becoming a series.
    for (std::int32_t i = head; i < lines; ++i) {
      DataSourceRef values = SheetLine(sheet_, cols, i, head);
      if (!values) continue;
      Series* s = add();
      if (!s) break;
      if (head) s->SetData(kName, cols ? SheetCell(sheet_, i, 0) : SheetCell(sheet_, 0, i));
      s->SetData(kValues, values);
      if (categories) s->SetData(kCategories, categories);
    }
  }
  modified_ = true;
}

std::unique_ptr<Chart> Chart::Clone() const {
  auto copy = std::make_unique<Chart>();
  copy->CopyFrom(*this);
  // CopyFrom marks its target as modified, so a fresh clone has to be cleared afterwards.
  copy->modified_ = false;
  return copy;
}

void Chart::CopyFrom(const Chart& other) {
  // Copying onto itself would clear the series before they could be read.
  if (&other == this) return;
  type_ = other.type_;
  subtype_ = other.subtype_;
  title_.SetText(other.title_.GetText());
  title_.CopyFormattingFrom(other.title_);
  legend_.CopyFormattingFrom(other.legend_);
  chartArea_.CopyFormattingFrom(other.chartArea_);
  plotArea_.CopyFormattingFrom(other.plotArea_);
  for (auto [to, from] : {std::pair{&valueAxis_, &other.valueAxis_}, std::pair{&categoryAxis_, &other.categoryAxis_}}) {
    to->Settings() = from->Settings();
    to->CopyFormattingFrom(*from);
  }
  // Series pointers taken from this chart earlier end here, although the chart object itself
  // stays.
  series_.Clear();
  for (const auto& s : other.series_.series_) {
    Series* t = series_.Add();
    if (!t) break;
    t->CopyFormattingFrom(*s);
    t->Settings() = s->Settings();
    for (std::int32_t k = 0; k < kDataKinds; ++k)
      if (DataSourceRef d = s->GetData(k)) t->SetData(k, std::make_shared<DataSource>(*d));
  }
  // A plain value copy that brings the cells along with the sheet's flags, the update lock among
  // them.
  sheet_ = other.sheet_;
  settings_ = other.settings_;
  language_ = other.language_;
  modified_ = true;
}

}  // namespace chart
