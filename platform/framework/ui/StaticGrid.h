#pragma once
// The thumbnail grid: a window of equal cells in rows and columns, each painted by the derived
// class's DrawCell, one of them selected. The owner sets the public values (the last cell index,
// the cell's content size, the margins around it inside the cell, the spacing between cells, the
// columns, the rows and the selected cell) before Create or before Refresh. A click selects a cell
// and tells the owner (kSelChange with the cell), a double click tells it kDblClk with the cell,
// and the arrow keys, Home and End move the selection when the grid has the focus. Rows that do not
// fit the window scroll vertically.
//
// Cells 0 .. m_nLastCell can be chosen; DrawCell is asked for every cell of the rows and columns
// (those beyond the last cell too, so that a painter can leave them empty).
#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;

namespace framework::ui {

/// Window styles the controls take at creation.
namespace window_style {
constexpr std::uint32_t kChild = 0x40000000, kVisible = 0x10000000, kBorder = 0x00800000, kTabStop = 0x00010000;
}  // namespace window_style

class CStaticGrid : public QAbstractScrollArea {
public:
  /// The notices to the owner: the selection changed, a cell was double-clicked (the cell with each).
  static constexpr std::uint32_t kSelChange = 0x7EF, kDblClk = 0x7FF;
  static constexpr std::uint32_t kDefaultId = 10023;

  explicit CStaticGrid(QWidget* parent = nullptr);
  ~CStaticGrid() override;

  // The public values.
  std::int32_t m_nLastCell = -1;     // the index of the last cell that can be chosen
  std::int32_t m_nCellWidth = 0;     // the content of a cell, in pixels
  std::int32_t m_nCellHeight = 0;
  std::int32_t m_nMarginLeft = 2, m_nMarginTop = 2, m_nMarginRight = 2, m_nMarginBottom = 2;
  std::int32_t m_nSpacingX = 0, m_nSpacingY = 0;  // between neighbouring cells
  std::int32_t m_nColumns = 1;
  std::int32_t m_nRows = 1;
  std::int32_t m_nSelectedCell = -1;  // -1: none

  /// Creates the grid over `rect` of `parent` (styles of window_style; the border draws a frame, the
  /// tab stop takes the focus by tab). False without a parent.
  bool Create(const QString& title, std::uint32_t style, const QRect& rect, QWidget* parent,
              std::uint32_t id = kDefaultId);
  std::uint32_t ControlId() const { return id_; }
  /// Takes the public values again (sizes, scroll range) and repaints.
  void Refresh();

  std::int32_t GetSelectedCell() const { return m_nSelectedCell; }
  /// Selects a cell (-1 for none; any other index outside 0 .. last is refused) and scrolls it into
  /// view; the owner is told only when `notify` is set and the selection changed.
  bool SetSelectedCell(std::int32_t cell, bool notify = false);
  /// The number of rows laid out: the rows asked for, or more when the cells need them.
  std::int32_t RowCount() const;
  /// A cell's rectangle in the grid's content (before scrolling): the margins, a one-pixel frame
  /// and the content.
  QRect CellRect(std::int32_t cell) const;
  /// The cell under a point of the viewport, or -1 (outside the cells, or beyond the last cell).
  std::int32_t HitTest(const QPoint& viewportPoint) const;
  /// The whole content as painted (white, then every cell), for readers of pixels.
  QImage RenderContent();

  /// Who hears the notices: answers what the owner's handler answers. Unset, they go nowhere.
  std::function<std::int32_t(std::uint32_t notice, std::int32_t cell)> onNotify;

protected:
  /// Paints one cell into `rect` (the cell rectangle). The base fills it white and frames the
  /// selected cell.
  virtual void DrawCell(QPainter& dc, std::int32_t index, const QRect& rect);
  /// A double click: selects the cell under the point and tells the owner kDblClk with it.
  virtual void OnLButtonDblClk(const QPoint& viewportPoint);
  std::int32_t Notify(std::uint32_t notice, std::int32_t cell);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QSize sizeHint() const override;

private:
  QSize Pitch() const;
  QSize ContentSize() const;
  void UpdateScrollRange();
  void EnsureVisible(std::int32_t cell);
  std::uint32_t id_ = kDefaultId;
};

}  // namespace framework::ui
