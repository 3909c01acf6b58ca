#include "pptx/table/Table.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/fill/ShapeFill.h"
#include "objects/CPSlideObject.h"
#include "objects/CPContentKinds.h"
#include "objects/CPTextStyle.h"
#include "objects/ComRef.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/Presentation.h"
#include "pptx/table/TableStyle.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"

namespace msoxie::table {

namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

/// A length of the file in points; negative lengths are 0 and huge ones are held at a size no page
/// reaches, so that sums over thousands of lines stay finite.
double LengthToPoints(std::int64_t emu) {
  constexpr double kMaxPoints = 1.0e7;
  const double points = static_cast<double>(emu) * (1.0 / 12700.0);
  return std::clamp(points, 0.0, kMaxPoints);
}

/// A cell margin of the file in points: 0 for a negative one, at most a page's size.
double MarginToPoints(std::optional<std::int64_t> emu, double fallback) {
  if (!emu) return fallback;
  return std::clamp(static_cast<double>(*emu) * (1.0 / 12700.0), 0.0, 4000.0);
}

/// A span as read: at least 1.
std::int32_t Span(std::optional<std::int32_t> v) { return v && *v > 1 ? *v : 1; }

}  // namespace

void FrameToMembers(CPSlideObject* group) {
  ComRef<IDrawingGroup> g;
  IDrawing* drawing = group ? group->ClientDrawing() : nullptr;
  if (!drawing || g.Attach(drawing) != S_OK || !g) return;
  std::int32_t count = 0;
  if (FAILED(g->GetCount(&count)) || count <= 0) return;
  CPSlide* page = group->GetSlide();
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (std::int32_t i = 0; i < count; ++i) {
    ComRef<IDrawing> member;
    if (g->GetItem(i, member.Receive()) != S_OK || !member) continue;
    CPRef<CPSlideObject> found;
    if (page) page->FindObjectByDrawing(found, member.get());
    if (!found) continue;
    const CPRectF mb = found->GetBounds();
    l = std::fmin(l, std::fmin(mb.left, mb.right));
    t = std::fmin(t, std::fmin(mb.top, mb.bottom));
    r = std::fmax(r, std::fmax(mb.left, mb.right));
    b = std::fmax(b, std::fmax(mb.top, mb.bottom));
  }
  if (l <= r && t <= b)
    group->SetBounds(CPRectF(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)));
}

// ---- rows and columns ----

TableLine::TableLine(Table* t, std::int32_t i) : PItem(t->GetRoot()), table(t), index(i) {}

void TableCol::Load(const mdml::C_CT_TableCol* element) {
  if (!element) return;
  if (auto w = element->get_w()) size = LengthToPoints(*w);
}

void TableCol::ApplyStyleToCells() {
  if (!part) return;
  const std::size_t n = table->GetRowCount();
  const std::size_t from = table->firstRow ? 1 : 0;
  const std::size_t to = table->lastRow && n > 0 ? n - 1 : n;
  // Through the rows' own cells: a row shorter than the grid does not repeat its last cell.
  for (std::size_t r = from; r < to; ++r) {
    TableRow* row = table->rows[r];
    if (static_cast<std::size_t>(index) < row->cells.size()) row->cells[static_cast<std::size_t>(index)]->parts.push_back(part);
  }
}

void TableRow::Load(const mdml::C_CT_TableRow* element) {
  if (!element) return;
  if (auto h = element->get_h()) size = LengthToPoints(*h);
  const std::size_t count = element->count_tc();
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto* cell = new TableCell(this, index, static_cast<std::int32_t>(i));
    cells.push_back(cell);
    cell->Load(element->item_tc(i));
  }
}

void TableRow::ApplyStyleToCells() {
  if (!part) return;
  const std::size_t m = table->GetGridWidth();
  const std::size_t from = table->firstCol ? 1 : 0;
  const std::size_t to = table->lastCol && m > 0 ? m - 1 : m;
  // Through the cells themselves: a row shorter than the grid does not repeat its last cell.
  for (std::size_t c = from; c < to && c < cells.size(); ++c) cells[c]->parts.push_back(part);
}

void TableRow::BuildCells(AShapeBuilder* builder) {
  for (TableCell* cell : cells)
    if (cell) cell->Build(builder);
}

// ---- shapes ----

TableShape::TableShape(Table* t, TableGroup* g) : AShape(t->GetRoot(), t->GetContext()), table(t), group(g) {
  if (g) g->AddChild(this);
}

TableGroup::TableGroup(Table* t, TableGroup* g) : TableShape(t, g) {}

TableGroup::~TableGroup() {
  if (editorGroup) editorGroup->Release();
}

void TableGroup::Build(AShapeBuilder* builder) {
  if (!builder || editorObject || children.empty()) return;
  const double empty[4] = {0, 0, 0, 0};
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 203, empty);
  if (!made) return;
  ComRef<IDrawingGroup> g;
  IDrawing* drawing = made->ClientDrawing();
  if (!drawing || g.Attach(drawing) != S_OK || !g) return;
  editorObject = made;
  editorGroup = g.get();
  editorGroup->AddRef();
  for (TableShape* child : children) {
    if (!child) continue;
    child->Build(builder);
    CPSlideObject* object = child->GetEditorObject();
    IDrawing* d = object ? object->ClientDrawing() : nullptr;
    if (!d || editorGroup->Insert(d, -1) != S_OK) continue;
    builder->DetachShape(child);  // a member: in the page's map, not among its top-level objects
  }
  editorObject->SetClientRotation(0.0f);
}

void TableGroup::ReleaseObject() {
  if (editorGroup) {
    editorGroup->Release();
    editorGroup = nullptr;
  }
  TableShape::ReleaseObject();
}

void TableBorder::Build(AShapeBuilder* builder) {
  if (!builder || editorObject || table->pageFull) return;
  const double bounds[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 20, bounds);
  if (!made) {
    table->pageFull = true;
    return;
  }
  editorObject = made;
  if (IAttributeSet* own = editorObject->GetProperties()) {
    ownAttributes.ApplyTo(own);
    own->Release();
  }
}

// ---- cells ----

TableCell::TableCell(TableRow* row, std::int32_t r, std::int32_t c)
    : TableShape(row->table, row->table->cellsGroup), rowIndex(r), columnIndex(c) {
  if (dgxio::CScope* scope = root ? root->GetScope() : nullptr) fill = scope->GetFactory()->CreateShapeFill(scope);
}

void TableCell::Load(const mdml::C_CT_TableCell* element) {
  if (!element) {
    origin = this;
    return;
  }
  gridSpan = Span(element->get_gridSpan());
  rowSpan = Span(element->get_rowSpan());
  hMerge = element->get_hMerge().value_or(0) != 0;
  vMerge = element->get_vMerge().value_or(0) != 0;
  if (!hMerge && !vMerge) origin = this;
  else table->ResolveMergeOrigin(this);
  if (const mdml::C_CT_TableCellProperties* tcPr = element->get_tcPr()) {
    if (fill) fill->ReadFillChoice(tcPr);
    borders = new TableCellBorderStyle(root);
    borders->LoadCellProperties(tcPr);
    anchor.Set(tcPr->get_anchor(), tcPr->get_anchorCtr());
    marginLeft = MarginToPoints(tcPr->get_marL(), marginLeft);
    marginRight = MarginToPoints(tcPr->get_marR(), marginRight);
    marginTop = MarginToPoints(tcPr->get_marT(), marginTop);
    marginBottom = MarginToPoints(tcPr->get_marB(), marginBottom);
  }
  if (const mdml::C_CT_TextBody* txBody = element->get_txBody()) {
    body = new TextBody(root);
    body->Load(txBody);
  }
}

void TableCell::Build(AShapeBuilder* builder) {
  if (!builder || editorObject || IsCovered() || table->pageFull) return;
  const double bounds[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 202, bounds);
  if (!made) {
    table->pageFull = true;
    return;
  }
  editorObject = made;

  dgxio::AttrSet& bag = ownAttributes;
  bag.Set(dgxio::pid::kFilled, 0);
  bag.Set(dgxio::pid::kLine, 0);
  // The cell's margins are the text box's insets (points, held as the float's bits).
  namespace prop = drawing::prop;
  const auto inset = [](double points) { return prop::FloatBits(static_cast<float>(points)); };
  bag.Set(prop::kTextLeft, inset(marginLeft));
  bag.Set(prop::kTextTop, inset(marginTop));
  bag.Set(prop::kTextRight, inset(marginRight));
  bag.Set(prop::kTextBottom, inset(marginBottom));
  CPCharAttr character;
  dgxio::color::Value textColor;
  AShapeContext* ctx = table->GetContext();
  for (TablePartStyle* part : parts) {
    if (!part) continue;
    part->ApplyCellProperties(ctx, bag);
    textColor = part->GetTextColor(ctx, textColor);
    if (const TableTextStyle* text = part->textStyle) {
      auto setEffect = [&character](std::uint16_t bit, bool on) {
        character.mask |= bit;
        character.effectMask |= bit;
        if (on) character.effects |= bit;
        else character.effects &= static_cast<std::uint16_t>(~bit);
      };
      if (text->bold) setEffect(textattr::kBold, *text->bold);
      if (text->italic) setEffect(textattr::kItalic, *text->italic);
    }
  }
  if (fill && fill->fill) fill->ApplyTo(ctx, bag, dgxio::color::Value());

  if (body) {
    CPDoc* doc = editorObject->GetDocument();
    CPTextStyle* style = doc ? CPTextStyle::Create(doc, nullptr, -1, doc->FontTable()) : nullptr;
    if (style) style->SetLevelCharAttr(0, character);
    editorObject->EnsureText();
    if (auto* text = dynamic_cast<CPText*>(editorObject->GetText())) {
      const dgxio::StyleRef fontRef = dgxio::StyleRef::StyleRefWithColor(textColor);
      body->ApplyTo(text, ctx, &fontRef, &bag, style);
      // The style's bold and italic under what each run states itself (a paragraph without a:pPr
      // does not take the level's attributes).
      if (character.effectMask) {
        CPCharRunList runs = text->CharRuns();
        for (CPCharRun& run : runs) {
          const std::uint16_t free = static_cast<std::uint16_t>(character.effectMask & ~run.attr.effectMask);
          run.attr.mask |= free;
          run.attr.effectMask |= free;
          run.attr.effects = static_cast<std::uint16_t>((run.attr.effects & ~free) | (character.effects & free));
        }
        text->SetCharRuns(runs);
      }
    }
    anchor.ApplyTo(&bag);
    if (style) style->ExternalRelease();
  }
  if (IAttributeSet* own = editorObject->GetProperties()) {
    bag.ApplyTo(own);
    own->Release();
  }
}

// ---- the table ----

Table::Table(Graphic* owner, AShapeContainer* c, AShapeContext* ctx, dgxio::Graphic* g)
    : ConcreteGraphic(owner, c, ctx, g),
      tableGroup(new TableGroup(this, nullptr)),
      cellsGroup(new TableGroup(this, tableGroup)),
      bordersGroup(new TableGroup(this, tableGroup)) {}

void Table::LoadContent(const sbind::Element* child) {
  if (loaded) return;
  const auto* tbl = sbind::cast<mdml::C_CT_Table>(child);
  if (!tbl) return;
  LoadProperties(tbl->get_tblPr());
  if (const mdml::C_CT_TableGrid* grid = tbl->get_tblGrid()) {
    const std::size_t count = grid->count_gridCol();
    columns.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto* col = new TableCol(this, static_cast<std::int32_t>(i));
      columns.push_back(col);
      col->Load(grid->item_gridCol(i));
    }
  }
  const std::size_t count = tbl->count_tr();
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto* row = new TableRow(this, static_cast<std::int32_t>(i));
    rows.push_back(row);
    row->Load(tbl->item_tr(i));
  }
  loaded = true;
}

void Table::LoadProperties(const mdml::C_CT_TableProperties* tblPr) {
  if (!tblPr) return;
  if (const sbind::Element* id = tblPr->get_tableStyleId()) {
    Presentation* presentation = GetPresentation();
    TableStyleList* list = presentation ? presentation->GetTableStyles() : nullptr;
    style = list ? list->Find(id->text()) : nullptr;
  } else if (const mdml::C_CT_TableStyle* inlineStyle = tblPr->get_tableStyle()) {
    style = new TableStyle(root);
    style->Load(inlineStyle);
  }
  if (auto v = tblPr->get_bandCol()) bandCol = *v != 0;
  if (auto v = tblPr->get_bandRow()) bandRow = *v != 0;
  if (auto v = tblPr->get_firstRow()) firstRow = *v != 0;
  if (auto v = tblPr->get_firstCol()) firstCol = *v != 0;
  if (auto v = tblPr->get_lastRow()) lastRow = *v != 0;
  if (auto v = tblPr->get_lastCol()) lastCol = *v != 0;
}

TableRow* Table::GetRow(std::size_t index) const {
  if (rows.empty()) return nullptr;
  return rows[std::min(index, rows.size() - 1)];
}

TableCol* Table::GetColumn(std::size_t index) const {
  if (columns.empty()) return nullptr;
  return columns[std::min(index, columns.size() - 1)];
}

TableCell* Table::GetCell(std::size_t row, std::size_t column) const {
  TableRow* r = GetRow(row);
  if (!r || r->cells.empty()) return nullptr;
  return r->cells[std::min(column, r->cells.size() - 1)];
}

std::size_t Table::GetGridWidth() const {
  std::size_t width = columns.size();
  for (const TableRow* r : rows) width = std::max(width, r->cells.size());
  return width;
}

void Table::ResolveMergeOrigin(TableCell* cell) {
  if (!cell) return;
  const std::int64_t r = static_cast<std::int64_t>(cell->rowIndex) - (cell->vMerge ? 1 : 0);
  const std::int64_t c = static_cast<std::int64_t>(cell->columnIndex) - (cell->hMerge ? 1 : 0);
  // A merge flag in the first row or column has no cell to merge into: the cell stands for itself.
  TableCell* next = r < 0 || c < 0 ? nullptr : GetCell(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
  // The cells above and to the left are read already, so their origins are known (and are cells
  // no merge covers): one step gives the end of the walk.
  cell->origin = next && next != cell && next->origin ? next->origin : cell;
}

void Table::DistributeStyle() {
  if (!style) return;
  for (TableRow* row : rows)
    for (TableCell* cell : row->cells) cell->parts.push_back(style->wholeTbl);
  const std::size_t n = rows.size(), m = columns.size();
  if (bandRow) {
    const std::size_t to = lastRow ? n - 1 : n;
    bool first = true;
    for (std::size_t i = firstRow ? 1 : 0; i < to; ++i, first = !first) rows[i]->part = first ? style->band1H : style->band2H;
  }
  if (bandCol && m > 0) {
    const std::size_t to = lastCol ? m - 1 : m;
    bool first = true;
    for (std::size_t j = firstCol ? 1 : 0; j < to; ++j, first = !first)
      columns[j]->part = first ? style->band1V : style->band2V;
  }
  if (firstRow) rows.front()->part = style->firstRow;
  if (lastRow) rows.back()->part = style->lastRow;
  if (firstCol && m > 0) columns.front()->part = style->firstCol;
  if (lastCol && m > 0) columns.back()->part = style->lastCol;
  for (TableRow* row : rows) row->ApplyStyleToCells();
  for (TableCol* col : columns) col->ApplyStyleToCells();
}

void Table::LayOutGrid() {
  const dgxio::RectD f = frame.value_or(dgxio::RectD{});
  const double left = std::isfinite(f.x1) ? f.x1 : 0.0, top = std::isfinite(f.y1) ? f.y1 : 0.0;
  const std::size_t m = GetGridWidth();
  std::vector<double> widths(m, kDefaultLineSize);
  for (std::size_t j = 0; j < m && j < columns.size(); ++j) widths[j] = columns[j]->GetSize();
  double y = top;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double h = rows[i]->GetSize();
    double x = left;
    for (std::size_t j = 0; j < m; ++j) {
      const double w = widths[j];
      if (TableCell* cell = GetCell(i, j)) cell->gridRect = cell->rect = dgxio::RectD{x, y, x + w, y + h};
      x += w;
    }
    y += h;
  }
  // Merged text boxes reach to the grid cell their spans end at, held within the table.
  for (TableRow* row : rows)
    for (TableCell* cell : row->cells) {
      if (cell->rowSpan <= 1 && cell->gridSpan <= 1) continue;
      const std::size_t lastRowIndex = static_cast<std::size_t>(cell->rowIndex) + static_cast<std::size_t>(cell->rowSpan) - 1;
      const std::size_t lastColumn = static_cast<std::size_t>(cell->columnIndex) + static_cast<std::size_t>(cell->gridSpan) - 1;
      if (TableCell* end = GetCell(std::min(lastRowIndex, rows.size() - 1), std::min(lastColumn, m ? m - 1 : 0))) {
        cell->rect.x2 = std::max(cell->rect.x2, end->gridRect.x2);
        cell->rect.y2 = std::max(cell->rect.y2, end->gridRect.y2);
      }
    }
}

namespace {

/// The height a cell's built text box needs for its text: the cell's top and bottom margins and
/// the laid-out text's height (0 when the box has no text or the layout is not available). The
/// text box's line, which is off, takes no room, as in other programs' tables.
double NeededHeight(const TableCell& cell) {
  CPSlideObject* object = cell.GetEditorObject();
  if (!object || !object->GetText()) return 0.0;
  auto* text = dynamic_cast<CPTextObject*>(object->CurrentContent());
  if (!text) text = dynamic_cast<CPTextObject*>(object->TextContent());
  if (!text) return 0.0;
  const CPRectF area = text->TextArea(), laid = text->AnchoredTextRect();
  const double measured = static_cast<double>(laid.bottom) - laid.top;
  // Without a measured layout the text rectangle is the text area itself: nothing to grow for.
  if (!(measured > 0) || (laid.top == area.top && laid.bottom == area.bottom)) return 0.0;
  return cell.marginTop + cell.marginBottom + measured;
}

}  // namespace

void Table::GrowRowsToText() {
  const std::size_t n = rows.size();
  std::vector<double> heights(n);
  for (std::size_t i = 0; i < n; ++i) heights[i] = rows[i]->GetSize();
  std::vector<std::pair<TableCell*, double>> spanning;
  bool grew = false;
  for (std::size_t i = 0; i < n; ++i)
    for (TableCell* cell : rows[i]->cells) {
      if (cell->IsCovered()) continue;
      const double need = NeededHeight(*cell);
      if (!(need > 0)) continue;
      if (cell->rowSpan > 1 && i + 1 < n) {
        spanning.emplace_back(cell, need);
      } else if (rows[i]->size && need > heights[i]) {  // a row without a height keeps the default
        heights[i] = need;
        grew = true;
      }
    }
  // A merged box's missing height goes to the last row it spans, after the rows' own growth.
  std::stable_sort(spanning.begin(), spanning.end(), [](const auto& a, const auto& b) {
    return a.first->rowIndex + a.first->rowSpan < b.first->rowIndex + b.first->rowSpan;
  });
  for (const auto& [cell, need] : spanning) {
    const std::size_t first = static_cast<std::size_t>(cell->rowIndex);
    const std::size_t last = std::min(n - 1, first + static_cast<std::size_t>(cell->rowSpan) - 1);
    double sum = 0;
    for (std::size_t k = first; k <= last; ++k) sum += heights[k];
    if (need > sum && rows[last]->size) {
      heights[last] += need - sum;
      grew = true;
    }
  }
  if (!grew) return;
  for (std::size_t i = 0; i < n; ++i) rows[i]->size = heights[i];
  LayOutGrid();
  for (TableRow* row : rows)
    for (TableCell* cell : row->cells)
      if (CPSlideObject* object = cell->IsCovered() ? nullptr : cell->GetEditorObject())
        object->SetBounds(CPRectF(static_cast<float>(cell->rect.x1), static_cast<float>(cell->rect.y1),
                                  static_cast<float>(cell->rect.x2), static_cast<float>(cell->rect.y2)));
}

void Table::AddCellBorder(TableCell* cell, int side, dgxio::AttrSet& bag) {
  if (!cell) return;
  if (cell->IsCovered()) cell = cell->origin;
  AShapeContext* ctx = GetContext();
  for (TablePartStyle* part : cell->parts)
    if (dgxio::ThemeableOutline* line = part ? part->GetBorderLine(side) : nullptr)
      line->ApplyTo(ctx, bag, dgxio::color::Value());
  if (dgxio::ThemeableOutline* line = cell->borders ? cell->borders->GetLine(side) : nullptr)
    line->ApplyTo(ctx, bag, dgxio::color::Value());
}

void Table::MakeSegment(double x1, double y1, double x2, double y2, dgxio::AttrSet& bag) {
  std::uint8_t on = 0;
  if (!bag.GetByte(dgxio::pid::kLine, true, on) || on == 0) return;
  auto* border = new TableBorder(this, bordersGroup);
  border->rect = dgxio::RectD{x1, y1, x2, y2};
  bag.ApplyToPtr(border->GetOwnAttributes());
}

namespace {

/// The segments of one grid line, gathered into runs: a segment whose line equals the run's and that
/// starts where the run ends (or inside it) lengthens the run; any other segment, or a gap, ends it
/// and the run becomes one border line.
class LineRuns {
public:
  using Emit = std::function<void(double, double, double, double, dgxio::AttrSet&)>;
  /// `emit` makes the line of a finished run: (x1, y1, x2, y2, its lines).
  explicit LineRuns(Emit emit) : emit_(std::move(emit)) {
    if (FAILED(bag_.CreateInstance())) bag_.Release();
  }

  /// A segment of a horizontal grid line at y = `at` (or a vertical one at x = `at`) from `from` to
  /// `to` along it, with the lines in `bag`; segments come in order along their grid line.
  void Add(bool horizontal, double at, double from, double to, const dgxio::AttrSet& bag) {
    std::uint8_t on = 0;
    if (!bag_ || !bag.GetByte(dgxio::pid::kLine, true, on) || on == 0) {
      Flush();
      return;
    }
    key_.clear();
    for (auto& entry : drawing::AttributeSet::EntriesOf(bag.get())) key_.push_back(std::move(entry));
    std::sort(key_.begin(), key_.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    if (open_ && horizontal == horizontal_ && SameKey()) {
      // On the same line, starting at or before the run's end: the run goes on.
      const double eps = 1e-6 * (1.0 + std::fabs(to_) + std::fabs(at_));
      if (std::fabs(at - at_) <= eps && from >= from_ - eps && from <= to_ + eps) {
        to_ = std::fmax(to_, to);
        return;
      }
    }
    Flush();
    open_ = true;
    horizontal_ = horizontal;
    at_ = at, from_ = from, to_ = to;
    runKey_.swap(key_);
    bag_.Reset();
    bag.ApplyTo(bag_.get());
  }
  /// Ends the open run (a gap along the grid line, or its end).
  void Flush() {
    if (!open_) return;
    open_ = false;
    if (horizontal_) emit_(from_, at_, to_, at_, bag_);
    else emit_(at_, from_, at_, to_, bag_);
  }

private:
  bool SameKey() const {
    if (key_.size() != runKey_.size()) return false;
    for (std::size_t i = 0; i < key_.size(); ++i)
      if (key_[i].id != runKey_[i].id || key_[i].value != runKey_[i].value) return false;
    return true;
  }

  Emit emit_;
  dgxio::AttrSet bag_;
  std::vector<drawing::AttributeSet::Entry> key_, runKey_;
  bool open_ = false, horizontal_ = false;
  double at_ = 0, from_ = 0, to_ = 0;
};

}  // namespace

void Table::BuildBorders() {
  dgxio::AttrSet bag;
  if (FAILED(bag.CreateInstance())) return;
  LineRuns runs([this](double x1, double y1, double x2, double y2, dgxio::AttrSet& b) { MakeSegment(x1, y1, x2, y2, b); });
  const std::size_t n = rows.size(), m = GetGridWidth();
  using Side = TableCellBorderStyle;
  // The outer sides.
  for (std::size_t i = 0; i < n; ++i)
    if (TableCell* cell = GetCell(i, 0)) {
      bag.Reset();
      AddCellBorder(cell, Side::kLeft, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(false, g.x1, g.y1, g.y2, bag);
    }
  runs.Flush();
  for (std::size_t i = 0; i < n; ++i)
    if (TableCell* cell = GetCell(i, m ? m - 1 : 0)) {
      bag.Reset();
      AddCellBorder(cell, Side::kRight, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(false, g.x2, g.y1, g.y2, bag);
    }
  runs.Flush();
  for (std::size_t j = 0; j < m; ++j)
    if (TableCell* cell = GetCell(0, j)) {
      bag.Reset();
      AddCellBorder(cell, Side::kTop, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(true, g.y1, g.x1, g.x2, bag);
    }
  runs.Flush();
  for (std::size_t j = 0; j < m; ++j)
    if (TableCell* cell = GetCell(n - 1, j)) {
      bag.Reset();
      AddCellBorder(cell, Side::kBottom, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(true, g.y2, g.x1, g.x2, bag);
    }
  runs.Flush();
  // The inner lines, between cells of different merge origins.
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      TableCell* cell = GetCell(i, j);
      TableCell* above = GetCell(i - 1, j);
      if (!cell || !above || above->origin == cell->origin) {
        runs.Flush();
        continue;
      }
      bag.Reset();
      AddCellBorder(above, Side::kBottom, bag);
      AddCellBorder(cell, Side::kTop, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(true, g.y1, g.x1, g.x2, bag);
    }
    runs.Flush();
  }
  for (std::size_t j = 1; j < m; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      TableCell* cell = GetCell(i, j);
      TableCell* before = GetCell(i, j - 1);
      if (!cell || !before || before->origin == cell->origin) {
        runs.Flush();
        continue;
      }
      bag.Reset();
      AddCellBorder(before, Side::kRight, bag);
      AddCellBorder(cell, Side::kLeft, bag);
      const dgxio::RectD& g = cell->gridRect;
      runs.Add(false, g.x1, g.y1, g.y2, bag);
    }
    runs.Flush();
  }
}

void Table::Read(AShapeBuilder* builder) {
  if (!builder || editorObject) return;
  // A table without rows, or with a row without cells, cannot be laid out: it builds nothing.
  if (rows.empty()) return;
  for (const TableRow* row : rows)
    if (row->cells.empty()) return;
  DistributeStyle();
  LayOutGrid();
  for (TableRow* row : rows) row->BuildCells(builder);
  GrowRowsToText();
  BuildBorders();
  tableGroup->Build(builder);
  CPSlideObject* object = tableGroup->GetEditorObject();
  if (!object) return;
  // The groups take their members' union as their rectangle: nothing moves.
  if (CPSlideObject* cells = cellsGroup->GetEditorObject()) FrameToMembers(cells);
  if (CPSlideObject* lines = bordersGroup->GetEditorObject()) FrameToMembers(lines);
  FrameToMembers(object);
  editorObject = CPRef<CPSlideObject>(object);
  // The members stay where the grid put them: the group takes their union as its rectangle (the
  // frame's own size does not enter the grid), and a table is never turned.
  TakeEditorObject(0.0f);
  if (container) container->Add(this, builder);
}

void Table::ReleaseEditorObjects() {
  tableGroup->ReleaseObject();
  cellsGroup->ReleaseObject();
  bordersGroup->ReleaseObject();
  for (TableShape* child : cellsGroup->children)
    if (child) child->ReleaseObject();
  for (TableShape* child : bordersGroup->children)
    if (child) child->ReleaseObject();
  ConcreteGraphic::ReleaseEditorObjects();
}

}  // namespace msoxie::table
