/*
 * Builds the pages that edit a chart and the modal sheet that holds them. The sheet clones the
 * object's chart, and the pages work on that clone: Load copies chart values into the controls
 * when a page becomes active, and Store writes differences back when it is left. To find
 * differences, pages compare their controls with what they loaded or with the data sheet itself.
 * The real object changes when Commit hands the clone to ApplyChartEdit.
 */
#include "app/ChartPropertyPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/CPChartGrid.h"
#include "platform/base/Resources.h"
#include "platform/chart/Chart.h"

namespace vl {
namespace {

namespace cc = chart_controls;

// Formatting property ids of the chart parts.
constexpr std::int32_t kFillColor = 0x181, kFilled = 0x1BB, kLineColor = 0x1C0, kLineWidth = 0x1CB, kLined = 0x1FC;

QString ToQt(const std::u16string& s) { return QString::fromStdU16String(s); }
QString Str(std::uint32_t id) { return ToQt(base::LoadStringOrEmpty(id)); }

// A null part answers the fallback, so the formatting controls load a missing part as if none of
// its properties were set.
std::int32_t WordOf(const chart::Component* part, std::int32_t id, std::int32_t fallback) {
  return part ? part->Word(id, fallback) : fallback;
}

/// A button that shows a colour and lets the user choose another; the colour is kept in the
/// property "vlRgb" (0x00BBGGRR), so that scripts can choose one too.
class ColorButton final : public QPushButton {
public:
  explicit ColorButton(QWidget* parent) : QPushButton(parent) {
    setMinimumWidth(90);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
      std::uint32_t c = Rgb();
      if (framework::ui::ChooseColor(c, window())) SetRgb(c);
    });
  }
  // The low byte is red: 0x0000FF becomes QColor(255, 0, 0) and reads #FF0000. Rgb reads back the
  // property; the text and the style sheet are just display.
  void SetRgb(std::uint32_t rgb) {
    const std::uint32_t v = rgb & 0xFFFFFF;
    setProperty("vlRgb", QVariant::fromValue<quint32>(v));
    const QColor c(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    setText(c.name(QColor::HexRgb).toUpper());
    setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                      .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
  }
  std::uint32_t Rgb() const { return property("vlRgb").value<quint32>() & 0xFFFFFF; }
};

/// A fill or a line of a part: automatic (the chart's own), none, or a colour; a line also has a
/// width in points. Only what the user changed is written back.
class FormattingControls {
public:
  FormattingControls(QFormLayout* form, QWidget* owner, bool line) : line_(line) {
    mode_ = new QComboBox(owner);
    mode_->setObjectName(QString::fromLatin1(line ? cc::kLineMode : cc::kFillMode));
    mode_->addItems({QStringLiteral("Automatic"), QStringLiteral("None"), QStringLiteral("Colour")});
    colour_ = new ColorButton(owner);
    colour_->setObjectName(QString::fromLatin1(line ? cc::kLineColor : cc::kFillColor));
    form->addRow(line ? QStringLiteral("Line:") : QStringLiteral("Fill:"), mode_);
    form->addRow(QStringLiteral("Colour:"), colour_);
    if (line) {
      width_ = new QDoubleSpinBox(owner);
      width_->setObjectName(QString::fromLatin1(cc::kLineWidth));
      width_->setRange(0.0, 100.0);
      width_->setSingleStep(0.25);
      width_->setDecimals(2);
      form->addRow(QStringLiteral("Width (pt):"), width_);
    }
    // Both lambdas hold this object's address, so the controls must stay where they were built; a
    // copied or moved instance would leave the lambdas on the old one.
    QObject::connect(mode_, &QComboBox::currentIndexChanged, owner, [this](int m) { colour_->setEnabled(m == 2); });
    QObject::connect(colour_, &QPushButton::clicked, owner, [this] { mode_->setCurrentIndex(2); });
  }

  void Load(const chart::Component* part) {
    const std::int32_t on = WordOf(part, line_ ? kLined : kFilled, -1);
    const std::int32_t colour = WordOf(part, line_ ? kLineColor : kFillColor, -1);
    const bool plain = colour != -1 && (static_cast<std::uint32_t>(colour) & 0xFF000000u) == 0;
    // -1 stands for a property that is not set. A flag of 0 gives None, even with a colour
    // present; a flag of 1, or a colour without a flag, gives Colour; neither gives Automatic.
    loadedMode_ = on == 0 ? 1 : (on == 1 || colour != -1) ? 2 : 0;
    // A colour with a non-zero high byte, such as 0x08000001, is shown as the default white fill
    // or black line. Store compares with that shown colour, so the original value stays until the
    // user picks another mode or colour.
    loadedColour_ = plain ? static_cast<std::uint32_t>(colour) : (line_ ? 0x000000u : 0xFFFFFFu);
    mode_->setCurrentIndex(loadedMode_);
    colour_->SetRgb(loadedColour_);
    // Set directly because the combo box signals index changes alone: loading Automatic into a new
    // box, already at index 0, would leave the button enabled.
    colour_->setEnabled(loadedMode_ == 2);
    if (width_) {
      // The width is a float kept as its bit pattern: 0x3F400000 is 0.75. A missing, non-finite or
      // out-of-range value falls back to 0.75 points.
      const std::int32_t bits = WordOf(part, kLineWidth, -1);
      float points = 0.75f;
      if (bits != -1) std::memcpy(&points, &bits, sizeof points);
      if (!std::isfinite(points) || points < 0 || points > 100) points = 0.75f;
      loadedWidth_ = points;
      width_->setValue(points);
    }
  }

  /// True when something was written into the part.
  bool Store(chart::Component* part) {
    IAttributeSet* set = part ? part->Attributes() : nullptr;
    if (!set) return false;
    bool changed = false;
    const int mode = mode_->currentIndex();
    const std::uint32_t colour = colour_->Rgb();
    const std::int32_t onId = line_ ? kLined : kFilled, colourId = line_ ? kLineColor : kFillColor;
    if (mode != loadedMode_ || (mode == 2 && colour != loadedColour_)) {
      changed = true;
      if (mode == 0) {
        // Automatic means absence, so both entries must go: a colour left behind would load as
        // Colour again. None can leave the colour in place, because Load tests for a flag of 0
        // first.
        set->Remove(onId);
        set->Remove(colourId);
      } else if (mode == 1) {
        set->SetValue(onId, 0);
      } else {
        set->SetValue(onId, 1);
        set->SetValue(colourId, static_cast<std::int32_t>(colour));
      }
      // What was written becomes the new reference, so a second Store without further edits
      // reports no change.
      loadedMode_ = mode;
      loadedColour_ = colour;
    }
    // The width is judged apart from the mode, so it is stored for an Automatic line too. The
    // tolerance lets a loaded 0.1f, about 0.1000000015 as a double, equal the box's 0.1.
    if (width_ && std::abs(width_->value() - loadedWidth_) > 1e-6) {
      const float points = static_cast<float>(width_->value());
      std::int32_t bits = 0;
      std::memcpy(&bits, &points, sizeof bits);
      set->SetValue(kLineWidth, bits);
      loadedWidth_ = width_->value();
      changed = true;
    }
    return changed;
  }

private:
  bool line_;
  QComboBox* mode_ = nullptr;
  ColorButton* colour_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  int loadedMode_ = 0;
  std::uint32_t loadedColour_ = 0;
  double loadedWidth_ = 0;
};

/// A page whose controls sit in a form inside a group box.
class FormChartPage : public ChartPage {
public:
  // Derived pages use Box and Form in their member initialisers, which works because this base
  // constructor has built both by then. The stretch keeps the box at the top.
  FormChartPage(const GUID& id, chart::PartRef part, const QString& caption) : ChartPage(id, part, caption) {
    auto* outer = new QVBoxLayout(this);
    box_ = new QGroupBox(caption, this);
    form_ = new QFormLayout(box_);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addWidget(box_);
    outer->addStretch(1);
  }

protected:
  QWidget* Box() const { return box_; }
  QFormLayout* Form() const { return form_; }

private:
  QGroupBox* box_;
  QFormLayout* form_;
};

// ---- the type page ----

QStringList SubtypeNames(std::int32_t type) {
  // A name's position is the subtype number TypePage stores, so the order matters. For columns and
  // bars it is shape * 3 + group: 7 gives shapes[2] and groups[1], "Stacked, 3-D cylinder".
  switch (type) {
    case chart::kColumn:
    case chart::kBar: {
      QStringList out;
      const char* shapes[] = {"", "3-D box", "3-D cylinder", "3-D cone", "3-D pyramid"};
      const char* groups[] = {"Clustered", "Stacked", "100% stacked"};
      for (int i = 0; i < 15; ++i) {
        QString name = QString::fromLatin1(groups[i % 3]);
        if (i >= 3) name += QStringLiteral(", ") + QString::fromLatin1(shapes[i / 3]);
        out << name;
      }
      return out;
    }
    case chart::kLine:
      return {QStringLiteral("Standard"), QStringLiteral("Stacked"), QStringLiteral("100% stacked"),
              QStringLiteral("With markers"), QStringLiteral("Stacked with markers")};
    case chart::kArea: return {QStringLiteral("Standard"), QStringLiteral("Stacked"), QStringLiteral("100% stacked")};
    case chart::kPie:
    case chart::kDoughnut: return {QStringLiteral("Standard"), QStringLiteral("Exploded")};
    case chart::kScatter:
      return {QStringLiteral("Markers"), QStringLiteral("Lines"), QStringLiteral("Lines and markers")};
    default: return {QStringLiteral("Standard")};
  }
}

class TypePage final : public FormChartPage {
public:
  TypePage(chart::PartRef part, const QString& caption) : FormChartPage(chart::pages::kType, part, caption) {
    type_ = new QComboBox(Box());
    type_->setObjectName(QString::fromLatin1(cc::kType));
    // The index is stored directly as the chart type, so the entries must follow the type numbers
    // 0 to 7.
    type_->addItems({QStringLiteral("Column"), QStringLiteral("Bar"), QStringLiteral("Line"), QStringLiteral("Pie"),
                     QStringLiteral("Area"), QStringLiteral("Scatter"), QStringLiteral("Doughnut"),
                     QStringLiteral("Bubble")});
    subtype_ = new QComboBox(Box());
    subtype_->setObjectName(QString::fromLatin1(cc::kSubtype));
    Form()->addRow(QStringLiteral("Chart type:"), type_);
    Form()->addRow(QStringLiteral("Subtype:"), subtype_);
    QObject::connect(type_, &QComboBox::currentIndexChanged, this, [this](int t) { FillSubtypes(t, 0); });
  }

protected:
  void Load(chart::Chart& c) override {
    const std::int32_t t = std::clamp(c.GetChartType(), 0, 7);
    loaded_ = {t, c.GetChartSubType()};
    // Without the block, setting the type would run the handler that fills the list with subtype
    // 0; FillSubtypes below fills it once with the chart's own subtype.
    const QSignalBlocker block(type_);
    type_->setCurrentIndex(t);
    FillSubtypes(t, c.GetChartSubType());
  }
  bool Store(chart::Chart& c) override {
    const std::pair<std::int32_t, std::int32_t> now{type_->currentIndex(), std::max(0, subtype_->currentIndex())};
    if (now == loaded_) return false;
    c.SetChartType(now.first, now.second);
    loaded_ = now;
    return true;
  }

private:
  void FillSubtypes(int type, std::int32_t selected) {
    subtype_->clear();
    subtype_->addItems(SubtypeNames(type));
    // A subtype outside the list selects the first entry: 4 for a pie, which has two names,
    // becomes 0.
    subtype_->setCurrentIndex(selected >= 0 && selected < subtype_->count() ? selected : 0);
  }
  QComboBox* type_;
  QComboBox* subtype_;
  std::pair<std::int32_t, std::int32_t> loaded_{-1, -1};
};

// ---- title, areas, series ----

class TitlePage final : public FormChartPage {
public:
  TitlePage(chart::PartRef part, const QString& caption)
      : FormChartPage(chart::pages::kTitle, part, caption), fill_(Form(), Box(), false), line_(Form(), Box(), true) {
    text_ = new QLineEdit(Box());
    text_->setObjectName(QString::fromLatin1(cc::kTitleText));
    // fill_ and line_ have added their rows before this body runs, so the text row is inserted at
    // 0 to stand first.
    Form()->insertRow(0, QStringLiteral("Title text:"), text_);
  }

protected:
  void Load(chart::Chart& c) override {
    loaded_ = ToQt(c.GetTitle()->GetText().value_or(u""));
    text_->setText(loaded_);
    fill_.Load(c.GetTitle());
    line_.Load(c.GetTitle());
  }
  bool Store(chart::Chart& c) override {
    bool changed = false;
    if (text_->text() != loaded_) {
      loaded_ = text_->text();
      // An emptied box is stored as no text at all, not as an empty string.
      c.GetTitle()->SetText(loaded_.isEmpty() ? std::nullopt : std::optional(loaded_.toStdU16String()));
      changed = true;
    }
    // Store stands left of || so that it runs even after an earlier change; the other way round, a
    // new title text would skip the fill.
    changed = fill_.Store(c.GetTitle()) || changed;
    return line_.Store(c.GetTitle()) || changed;
  }

private:
  QLineEdit* text_;
  QString loaded_;
  FormattingControls fill_, line_;
};

/// Fill and line of a part (areas, legend), or only one of them (a series' fill or line page).
class FormattingPage final : public FormChartPage {
public:
  FormattingPage(const GUID& id, chart::PartRef part, const QString& caption, bool fill, bool line)
      : FormChartPage(id, part, caption) {
    // emplace builds the controls in place, as their address-holding lambdas need. A group that is
    // not wanted stays empty, and Load and Store pass over it.
    if (fill) fill_.emplace(Form(), Box(), false);
    if (line) line_.emplace(Form(), Box(), true);
  }

protected:
  void Load(chart::Chart& c) override {
    // The part is resolved anew in each Load and Store, so the page keeps no pointer into the
    // working chart between calls. A null part loads as Automatic and stores nothing.
    const chart::Component* part = chart::Resolve(c, Part());
    if (fill_) fill_->Load(part);
    if (line_) line_->Load(part);
  }
  bool Store(chart::Chart& c) override {
    chart::Component* part = chart::Resolve(c, Part());
    bool changed = false;
    if (fill_) changed = fill_->Store(part) || changed;
    if (line_) changed = line_->Store(part) || changed;
    return changed;
  }

private:
  std::optional<FormattingControls> fill_, line_;
};

// ---- axes ----

class AxisPage final : public FormChartPage {
public:
  AxisPage(chart::PartRef part, const QString& caption) : FormChartPage(chart::pages::kAxis, part, caption) {
    major_ = new QCheckBox(QStringLiteral("Major gridlines"), Box());
    major_->setObjectName(QString::fromLatin1(cc::kMajorGrid));
    minor_ = new QCheckBox(QStringLiteral("Minor gridlines"), Box());
    minor_->setObjectName(QString::fromLatin1(cc::kMinorGrid));
    Form()->addRow(major_);
    Form()->addRow(minor_);
    majorTick_ = Ticks(cc::kMajorTick, QStringLiteral("Major tick marks:"));
    minorTick_ = Ticks(cc::kMinorTick, QStringLiteral("Minor tick marks:"));
  }

protected:
  void Load(chart::Chart& c) override {
    const chart::Axis* axis = AxisOf(c);
    if (!axis) return;
    loaded_ = {axis->GetMajorGridlines(), axis->GetMinorGridlines(), axis->GetMajorTickMark(), axis->GetMinorTickMark()};
    major_->setChecked(loaded_.major);
    minor_->setChecked(loaded_.minor);
    // Positions count from 1 and the box from 0: position 3 selects index 2, "None". Store adds
    // the 1 back.
    majorTick_->setCurrentIndex(std::clamp(loaded_.majorTick, 1, 4) - 1);
    minorTick_->setCurrentIndex(std::clamp(loaded_.minorTick, 1, 4) - 1);
  }
  bool Store(chart::Chart& c) override {
    chart::Axis* axis = AxisOf(c);
    if (!axis) return false;
    const State now{major_->isChecked(), minor_->isChecked(), majorTick_->currentIndex() + 1,
                    minorTick_->currentIndex() + 1};
    // One difference is enough to write all four settings, the others with the values their
    // controls show.
    if (now == loaded_) return false;
    axis->SetMajorGridlines(now.major);
    axis->SetMinorGridlines(now.minor);
    axis->SetMajorTickMark(now.majorTick);
    axis->SetMinorTickMark(now.minorTick);
    loaded_ = now;
    return true;
  }

private:
  struct State {
    bool major = false, minor = false;
    std::int32_t majorTick = 0, minorTick = 0;
    bool operator==(const State&) const = default;
  };
  chart::Axis* AxisOf(chart::Chart& c) const {
    return Part().kind == chart::PartKind::ValueAxis ? c.GetValueAxis() : c.GetCategoryAxis();
  }
  QComboBox* Ticks(const char* name, const QString& label) {
    auto* box = new QComboBox(Box());
    box->setObjectName(QString::fromLatin1(name));
    // In the order of the tick-mark positions 1 to 4.
    box->addItems({QStringLiteral("Cross"), QStringLiteral("Inside"), QStringLiteral("None"), QStringLiteral("Outside")});
    Form()->addRow(label, box);
    return box;
  }
  QCheckBox* major_;
  QCheckBox* minor_;
  QComboBox* majorTick_;
  QComboBox* minorTick_;
  State loaded_;
};

// ---- the data sheet's layout, shared with the chart ----

class DataLayoutPage final : public FormChartPage {
public:
  DataLayoutPage(chart::PartRef part, const QString& caption)
      : FormChartPage(chart::pages::kDataLayout, part, caption) {
    columns_ = new QCheckBox(QStringLiteral("Series in columns"), Box());
    columns_->setObjectName(QString::fromLatin1(cc::kInColumns));
    headers_ = new QCheckBox(QStringLiteral("First row and column hold the names"), Box());
    headers_->setObjectName(QString::fromLatin1(cc::kHeaders));
    Form()->addRow(columns_);
    Form()->addRow(headers_);
  }

protected:
  void Load(chart::Chart& c) override {
    loaded_ = {c.GetDataSheet()->GetSeriesInColumns(), c.GetDataSheet()->GetShowHeaders()};
    columns_->setChecked(loaded_.first);
    headers_->setChecked(loaded_.second);
  }
  bool Store(chart::Chart& c) override {
    const std::pair<bool, bool> now{columns_->isChecked(), headers_->isChecked()};
    if (now == loaded_) return false;
    // Both settings are written before the one ApplyDataSheet call, so the series are not derived
    // from a half-changed layout.
    c.GetDataSheet()->SetSeriesInColumns(now.first);
    c.GetDataSheet()->SetShowHeaders(now.second);
    c.ApplyDataSheet();  // the series follow the sheet's new layout
    loaded_ = now;
    return true;
  }

private:
  QCheckBox* columns_;
  QCheckBox* headers_;
  std::pair<bool, bool> loaded_;
};

/// A cell's text: numbers in the invariant form, texts as they are, empty cells empty.
QString CellText(const com::Variant& v) {
  if (v.empty()) return {};
  return ToQt(chart::ValueText(v).value_or(u""));
}

/// A typed cell: empty, a number ("." or the user's decimal separator), else text.
com::Variant CellValue(const QString& typed) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return com::Variant();
  const std::string narrow = text.toStdString();
  double d = 0;
  // from_chars ignores the locale, so "1.234" is 1.234 even where the point groups thousands. It
  // must consume the whole text: "12 kg" stops after 12 and is not taken as a number.
  const auto r = std::from_chars(narrow.data(), narrow.data() + narrow.size(), d);
  if (r.ec == std::errc() && r.ptr == narrow.data() + narrow.size() && std::isfinite(d)) return com::Variant::R8(d);
  bool ok = false;
  // The second try reads the user's own form: "1,5" stops from_chars at the comma, and a German
  // locale makes it 1.5. Infinities and NaN fail the finite tests and end as text.
  const double local = QLocale().toDouble(text, &ok);
  if (ok && std::isfinite(local)) return com::Variant::R8(local);
  return com::Variant::Bstr(typed.toStdU16String());
}

}  // namespace

// ---- pages ----

ChartPage::ChartPage(const GUID& classId, chart::PartRef part, const QString& caption)
    : CXHelpPropertyPage(1246), classId_(classId), part_(part) {
  SetCaption(caption);
  setWindowTitle(caption);
}

// Null when the page's sheet is no ChartEditHost; OnSetActive and OnKillActive then skip Load and
// Store.
ChartEditHost* ChartPage::Host() const { return dynamic_cast<ChartEditHost*>(Sheet()); }

// Loading at each activation shows what other pages have meanwhile written into the working chart.
bool ChartPage::OnSetActive() {
  if (ChartEditHost* h = Host(); h && h->WorkingChart()) Load(*h->WorkingChart());
  return true;
}

// The edits go into the working chart, and the host is told only if Store changed something. The
// answer is true in either case, so leaving the page is not refused here.
bool ChartPage::OnKillActive() {
  ChartEditHost* h = Host();
  if (h && h->WorkingChart() && Store(*h->WorkingChart())) h->MarkChanged();
  return true;
}

ChartDataPage::ChartDataPage(chart::PartRef part, const QString& caption)
    : ChartPage(chart::pages::kData, part, caption) {
  auto* outer = new QVBoxLayout(this);
  table_ = new QTableWidget(this);
  table_->setObjectName(QString::fromLatin1(cc::kDataTable));
  table_->horizontalHeader()->setDefaultSectionSize(80);
  table_->setMinimumSize(420, 220);
  outer->addWidget(table_);
}

void ChartDataPage::Load(chart::Chart& c) {
  const chart::DataSheet& sheet = *c.GetDataSheet();
  // One empty row and column past the data, so that the sheet can grow; the view is bounded, the
  // sheet may be larger.
  constexpr int kMaxShown = 4096;
  // Ten data rows show as 11, and an empty sheet shows 4. Store walks the table's cells, so sheet
  // cells beyond the bounded view keep their values.
  const int rows = std::min(kMaxShown, std::max(4, sheet.GetRowCount() + 1));
  const int columns = std::min(256, std::max(4, sheet.GetColumnCount() + 1));
  const QSignalBlocker block(table_);
  table_->clear();
  table_->setRowCount(rows);
  table_->setColumnCount(columns);
  for (int col = 0; col < columns; ++col) {
    for (int row = 0; row < rows; ++row) {
      // The data sheet is addressed by column then row, the table by row then column. Empty cells
      // get no item, which Store reads as empty text.
      const com::Variant v = sheet.GetValue(col, row);
      if (v.empty()) continue;
      table_->setItem(row, col, new QTableWidgetItem(CellText(v)));
    }
  }
}

bool ChartDataPage::Store(chart::Chart& c) {
  chart::DataSheet& sheet = *c.GetDataSheet();
  bool changed = false;
  for (int col = 0; col < table_->columnCount(); ++col) {
    for (int row = 0; row < table_->rowCount(); ++row) {
      const QTableWidgetItem* item = table_->item(row, col);
      const QString now = item ? item->text() : QString();
      const com::Variant was = sheet.GetValue(col, row);
      // Comparing texts keeps an unedited cell from being parsed again: a text cell holding "12"
      // would otherwise turn into the number 12.
      if (now == CellText(was)) continue;
      // Spaces typed into an empty cell are no edit, while clearing a filled cell goes on and
      // stores an empty value.
      if (now.trimmed().isEmpty() && was.empty()) continue;
      changed = sheet.SetValue(col, row, CellValue(now)) || changed;
    }
  }
  if (changed) c.ApplyDataSheet();  // the series follow the sheet
  return changed;
}

// Answers null for a page class without an editor here, and the sheet leaves that entry out. The
// two flags of FormattingPage choose fill and line: an area gets both, a series page one.
std::unique_ptr<ChartPage> MakeChartPage(const chart::SheetPage& e) {
  const QString t = ToQt(e.title);
  namespace p = chart::pages;
  if (e.page == p::kData) return std::make_unique<ChartDataPage>(e.part, t);
  if (e.page == p::kType) return std::make_unique<TypePage>(e.part, t);
  if (e.page == p::kTitle) return std::make_unique<TitlePage>(e.part, t);
  if (e.page == p::kAxis) return std::make_unique<AxisPage>(e.part, t);
  if (e.page == p::kArea) return std::make_unique<FormattingPage>(e.page, e.part, t, true, true);
  if (e.page == p::kDataLayout) return std::make_unique<DataLayoutPage>(e.part, t);
  if (e.page == p::kSeriesFill) return std::make_unique<FormattingPage>(e.page, e.part, t, true, false);
  if (e.page == p::kSeriesLine) return std::make_unique<FormattingPage>(e.page, e.part, t, false, true);
  return nullptr;
}

// ---- the tree property sheet ----

namespace {
QWidget* ParentOf(void* parent) {
  // The pointer must have been a QWidget* when it became void*, because this cast does not adjust
  // addresses between base classes. The active window used otherwise may itself be null.
  if (parent) return static_cast<QWidget*>(parent);
  return QApplication::activeWindow();
}
}  // namespace

CPChartPropertySheet::CPChartPropertySheet(CPChartObject& object, QWidget* parent)
    : CTreePropSheet(Str(chart_strings::kPropertySheetCaption), parent), object_(object) {
  setObjectName(QStringLiteral("ChartPropertySheet"));
  // The pages edit this clone, so closing the sheet without applying leaves the object as it was.
  // Without a chart the sheet gets no pages.
  if (chart::Chart* c = object.GetChart()) working_ = c->Clone();
  if (!working_) return;
  for (const chart::SheetPage& e : chart::PropertySheetPages(*working_)) {
    std::unique_ptr<ChartPage> page = MakeChartPage(e);
    if (!page) continue;
    // The sheet is given a plain pointer; pages_ owns the page and must keep it while the sheet
    // uses it.
    AddPage(page.get());
    pages_.push_back(std::move(page));
  }
  // The tree as wide as its longest title ("Category Axis", "Series 10 - Line").
  if (auto* tree = findChild<QTreeWidget*>(QStringLiteral("PageTree"))) {
    int widest = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      widest = std::max(widest, tree->fontMetrics().horizontalAdvance(tree->topLevelItem(i)->text(0)));
    // A widest title of 150 pixels, an indentation of 20 and a frame of 1 give 150 + 20 + 2 + 24 =
    // 196; 320 is the ceiling.
    tree->setMinimumWidth(std::min(320, widest + tree->indentation() + 2 * tree->frameWidth() + 24));
  }
}

CPChartPropertySheet::~CPChartPropertySheet() = default;

ChartPage* CPChartPropertySheet::PageAt(int i) const {
  return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(i)].get() : nullptr;
}

void CPChartPropertySheet::Commit() {
  if (!changed_ || !working_) return;
  object_.ApplyChartEdit(*working_);
  // With the flag cleared, OK straight after Apply does not apply the same edit again.
  changed_ = false;
}

void CPChartPropertySheet::OnOK() {
  // The active page's latest edits are still in its controls, so it must store them before Commit
  // looks at changed_. A page that answers false keeps the sheet open.
  if (framework::ui::CXHelpPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
  Commit();
  EndDialog(framework::ui::IDOK);
}

void CPChartPropertySheet::OnApply() {
  Commit();
  // The pages show what the chart now holds.
  if (framework::ui::CXHelpPropertyPage* p = GetActivePage()) p->OnSetActive();
}

// ---- installation ----

bool CPChartSheets::ShowChartPropertySheet(CPChartObject& object, void* parent) {
  if (!object.GetChart()) return false;
  CPChartPropertySheet sheet(object, ParentOf(parent));
  // True for OK alone: changes already committed by Apply stay in the object even when the answer
  // is false.
  return sheet.DoModal() == framework::ui::IDOK;
}

bool CPChartSheets::ShowChartDataSheet(CPChartObject& object, void* parent) {
  if (!object.GetChart()) return false;
  CPChartGrid grid(chart_strings::kDataSheetCaption, object, ParentOf(parent), 0);
  return grid.DoModal() == framework::ui::IDOK;
}

namespace {
// One object can serve every chart, since the chart object and parent come with each call. Its
// static lifetime keeps the installed pointer valid while the program runs.
CPChartSheets gChartSheets;
}

void InstallChartSheets() { chart_sheets::Install(&gChartSheets); }

void UninstallChartSheets() {
  // Takes out its own registration alone, so sheets that others have installed since then stay in
  // place.
  if (chart_sheets::Current() == &gChartSheets) chart_sheets::Install(nullptr);
}

}  // namespace vl
