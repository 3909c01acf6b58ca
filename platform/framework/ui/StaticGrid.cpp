/*
 * Shows a vertically scrolling grid of equally sized cells, numbered row by row from 0, with at
 * most one selected. Pitch gives the cell size from which CellRect and ContentSize derive the
 * layout, and painting, hit testing and scrolling all build on these in content coordinates,
 * shifted by the scroll bar's value. Mouse and keyboard input ends in SetSelectedCell, which
 * scrolls, repaints and reports through Notify. After the layout fields change, Refresh must run
 * to bring selection, scroll range and size hint back in line.
 */
#include "platform/framework/ui/StaticGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace framework::ui {

CStaticGrid::CStaticGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::ClickFocus);
  // paintEvent fills the whole viewport itself.
  viewport()->setAutoFillBackground(false);
}

CStaticGrid::~CStaticGrid() = default;

bool CStaticGrid::Create(const QString& title, std::uint32_t style, const QRect& rect, QWidget* parent,
                         std::uint32_t id) {
  // Without a parent nothing is changed.
  if (!parent) return false;
  setParent(parent);
  setWindowTitle(title);
  id_ = id;
  setObjectName(QStringLiteral("Item%1").arg(id));
  setFrameShape((style & window_style::kBorder) ? QFrame::Box : QFrame::NoFrame);
  if (style & window_style::kBorder) setFrameShadow(QFrame::Plain);
  setFocusPolicy((style & window_style::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  setGeometry(rect);
  Refresh();
  // Reparenting hides a widget, so visibility is set here, once frame, geometry and scroll range
  // are in place.
  setVisible((style & window_style::kVisible) != 0);
  return true;
}

// A cell's full extent: content, margins and 2 more pixels each way, without the spacing between
// cells. A width of 10 with side margins of 3 gives 18. Negative settings count as 0.
QSize CStaticGrid::Pitch() const {
  const int w = std::max(0, m_nCellWidth) + std::max(0, m_nMarginLeft) + std::max(0, m_nMarginRight) + 2;
  const int h = std::max(0, m_nCellHeight) + std::max(0, m_nMarginTop) + std::max(0, m_nMarginBottom) + 2;
  return {w, h};
}

std::int32_t CStaticGrid::RowCount() const {
  const int columns = std::max(1, m_nColumns);
  const int cells = std::max(0, m_nLastCell + 1);
  // Rounds up and keeps at least the configured rows: 10 cells in 4 columns need (10 + 3) / 4 = 3
  // rows.
  return std::max(std::max(0, m_nRows), (cells + columns - 1) / columns);
}

QSize CStaticGrid::ContentSize() const {
  const QSize p = Pitch();
  const int columns = std::max(1, m_nColumns), rows = RowCount();
  // Spacing lies between cells and not at the outer edges: 3 columns of 18 with spacing 2 are 54 +
  // 4 = 58 wide. Zero rows give height 0.
  return {columns * p.width() + (columns - 1) * std::max(0, m_nSpacingX),
          rows * p.height() + std::max(0, rows - 1) * std::max(0, m_nSpacingY)};
}

// The result ignores scrolling, and there is no upper bound check. In 4 columns, cell 9 stands in
// row 2, column 1. A negative index gives a null rectangle, which EnsureVisible relies on.
QRect CStaticGrid::CellRect(std::int32_t cell) const {
  if (cell < 0) return {};
  const int columns = std::max(1, m_nColumns);
  const QSize p = Pitch();
  const int column = cell % columns, row = cell / columns;
  return {column * (p.width() + std::max(0, m_nSpacingX)), row * (p.height() + std::max(0, m_nSpacingY)), p.width(),
          p.height()};
}

std::int32_t CStaticGrid::HitTest(const QPoint& viewportPoint) const {
  const QPoint at = viewportPoint + QPoint(0, verticalScrollBar()->value());
  const int cells = RowCount() * std::max(1, m_nColumns);
  // Points in the spacing hit nothing, nor do the places after the last cell, although these are
  // painted.
  for (int i = 0; i < cells && i <= m_nLastCell; ++i)
    if (CellRect(i).contains(at)) return i;
  return -1;
}

void CStaticGrid::Refresh() {
  // A selection that no longer exists is dropped without a notification.
  if (m_nSelectedCell < -1 || m_nSelectedCell > m_nLastCell) m_nSelectedCell = -1;
  UpdateScrollRange();
  updateGeometry();
  viewport()->update();
}

void CStaticGrid::UpdateScrollRange() {
  // Content 300 high in a viewport of 200 gives a range of 0 to 100; content that fits gives 0 to
  // 0.
  const int overflow = ContentSize().height() - viewport()->height();
  verticalScrollBar()->setRange(0, std::max(0, overflow));
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
  verticalScrollBar()->setSingleStep(std::max(1, Pitch().height() / 2));
}

void CStaticGrid::EnsureVisible(std::int32_t cell) {
  const QRect r = CellRect(cell);
  if (r.isNull()) return;
  QScrollBar* bar = verticalScrollBar();
  const int top = bar->value(), height = viewport()->height();
  if (r.top() < top)
    bar->setValue(r.top());
  else if (r.bottom() >= top + height)
    bar->setValue(r.bottom() + 1 - height);
}

// Cell -1 clears the selection; anything else outside the cells is refused and changes nothing.
// Selecting the current cell again succeeds and scrolls to it, but sends no notification.
bool CStaticGrid::SetSelectedCell(std::int32_t cell, bool notify) {
  if (cell < -1 || cell > m_nLastCell) return false;
  const bool changed = cell != m_nSelectedCell;
  m_nSelectedCell = cell;
  EnsureVisible(cell);
  viewport()->update();
  // Sent last, so a handler that asks for the selection finds the new one.
  if (changed && notify) Notify(kSelChange, cell);
  return true;
}

std::int32_t CStaticGrid::Notify(std::uint32_t notice, std::int32_t cell) {
  // Without a handler the answer is 0.
  return onNotify ? onNotify(notice, cell) : 0;
}

void CStaticGrid::DrawCell(QPainter& dc, std::int32_t index, const QRect& rect) {
  dc.fillRect(rect, Qt::white);
  if (index == m_nSelectedCell) {
    dc.setPen(QColor(0x80, 0x80, 0xFF));
    dc.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk to stay inside the cell.
    dc.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

QImage CStaticGrid::RenderContent() {
  // A grid without rows has height 0, and a painter cannot work on an empty image.
  const QSize size = ContentSize().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const int cells = RowCount() * std::max(1, m_nColumns);
  // Draws each cell whatever the scroll position, without the focus line that paintEvent adds.
  for (int i = 0; i < cells; ++i) {
    p.save();
    DrawCell(p, i, CellRect(i));
    p.restore();
  }
  return image;
}

void CStaticGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  const int top = verticalScrollBar()->value();
  // Cells are drawn at their content positions: scrolled by 40, a cell at 60 appears at 20. The
  // visible area is moved the opposite way for the comparison below.
  p.translate(0, -top);
  const QRect visible = viewport()->rect().translated(0, top);
  const int cells = RowCount() * std::max(1, m_nColumns);
  for (int i = 0; i < cells; ++i) {
    const QRect r = CellRect(i);
    if (!r.intersects(visible)) continue;
    // Keeps pen, brush and other painter changes of one cell from reaching the next.
    p.save();
    DrawCell(p, i, r);
    p.restore();
  }
  if (hasFocus() && m_nSelectedCell >= 0) {
    // The focus shows as a dotted line just inside the selected cell.
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(CellRect(m_nSelectedCell).adjusted(1, 1, -2, -2));
  }
}

void CStaticGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  const std::int32_t cell = HitTest(event->position().toPoint());
  // A click beside the cells keeps the current selection.
  if (cell >= 0) SetSelectedCell(cell, true);
  event->accept();
}

void CStaticGrid::OnLButtonDblClk(const QPoint& viewportPoint) {
  const std::int32_t cell = HitTest(viewportPoint);
  if (cell < 0) return;
  // Selecting first means a selection change is reported before the double click. The double click
  // is reported even when the cell was already selected.
  SetSelectedCell(cell, true);
  Notify(kDblClk, cell);
}

void CStaticGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  OnLButtonDblClk(event->position().toPoint());
  event->accept();
}

void CStaticGrid::keyPressEvent(QKeyEvent* event) {
  const int columns = std::max(1, m_nColumns);
  const int last = m_nLastCell;
  // With no cells there is nothing to move to, so the base class gets the key.
  if (last < 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const int current = m_nSelectedCell;
  int next = current;
  switch (event->key()) {
    case Qt::Key_Left: next = current < 0 ? 0 : std::max(0, current - 1); break;
    case Qt::Key_Right: next = current < 0 ? 0 : std::min(last, current + 1); break;
    // Up and Down keep the column and stay put where no cell lies beyond: with 10 cells in 4
    // columns, Down from 7 would reach 11 and is ignored. Left and Right run on across row ends.
    // Without a selection, an arrow key picks cell 0.
    case Qt::Key_Up: next = current < 0 ? 0 : (current - columns >= 0 ? current - columns : current); break;
    case Qt::Key_Down: next = current < 0 ? 0 : (current + columns <= last ? current + columns : current); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = last; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  SetSelectedCell(next, true);
  event->accept();
}

void CStaticGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The scroll range depends on the viewport's height, so it is recomputed on each resize.
  UpdateScrollRange();
}

QSize CStaticGrid::sizeHint() const {
  const int frame = 2 * frameWidth();
  // Asks for room for the whole content plus the frame on both sides, so that no scrolling is
  // needed at this size.
  return ContentSize() + QSize(frame, frame);
}

}  // namespace framework::ui
