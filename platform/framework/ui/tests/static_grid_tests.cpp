// The thumbnail grid: its cell geometry, the notices of a click, a double click and the keys, the
// cells that can be chosen, and scrolling the selection into view.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/framework/ui/StaticGrid.h"

namespace {

using framework::ui::CStaticGrid;
namespace ws = framework::ui::window_style;

/// A grid that paints each cell in a colour of its own and records the notices it sends.
class Grid final : public CStaticGrid {
public:
  Grid() {
    onNotify = [this](std::uint32_t notice, std::int32_t cell) {
      notices.emplace_back(notice, cell);
      return 1;
    };
  }
  std::vector<std::pair<std::uint32_t, std::int32_t>> notices;
  std::vector<std::int32_t> painted;

protected:
  void DrawCell(QPainter& dc, std::int32_t index, const QRect& rect) override {
    painted.push_back(index);
    // The index goes into the red channel, so a rendered pixel tells which cell was painted there.
    // This works for indices up to 255.
    dc.fillRect(rect, QColor(index, 0, 0));
  }
};

// Cells 0 to 19 in five rows of four, with cell 1 selected. The fields are set before Create runs
// in Make, so a test can still change them in between.
struct GridTest : ::testing::Test {
  QWidget parent;
  QPushButton other{QStringLiteral("Other"), &parent};  // somewhere the focus could go
  Grid grid;
  GridTest() {
    parent.resize(400, 400);
    other.move(300, 350);
    grid.m_nLastCell = 19;
    grid.m_nCellWidth = 59;
    grid.m_nCellHeight = 52;
    grid.m_nMarginLeft = grid.m_nMarginTop = grid.m_nMarginRight = grid.m_nMarginBottom = 3;
    grid.m_nColumns = 4;
    grid.m_nRows = 5;
    grid.m_nSelectedCell = 1;
  }
  // Height 0 gives a grid that fits its cells exactly, 4 * 67 = 268 by 5 * 60 = 300. Another
  // height cuts the rows and adds 30 to the width, room for a scroll bar.
  void Make(int height = 0) {
    const QRect full(QPoint(0, 0), QSize(4 * 67, 5 * 60));
    ASSERT_TRUE(grid.Create({}, ws::kChild | ws::kVisible | ws::kTabStop, height ? QRect(0, 0, full.width() + 30, height) : full,
                            &parent));
    parent.show();
    parent.activateWindow();
    // Keyboard focus needs an active window, and the key tests check that the grid keeps the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    grid.setFocus();
  }
  // CellRect counts from the top of the content while mouse positions count from the top of the
  // viewport, so the scrolled distance is taken off.
  QPoint CentreOf(int cell) { return grid.CellRect(cell).center() - QPoint(0, grid.verticalScrollBar()->value()); }
};

TEST_F(GridTest, CellsHoldTheirContentInsideTheMarginsAndAFrame) {
  Make();
  EXPECT_EQ(grid.CellRect(0), QRect(0, 0, 67, 60)) << "59 + 3 + 3 + 2 by 52 + 3 + 3 + 2";
  EXPECT_EQ(grid.CellRect(5), QRect(67, 60, 67, 60)) << "row 1, column 1";
  grid.m_nSpacingX = grid.m_nSpacingY = 4;
  // Called after the fields change on a live grid. Cell 5 then moves by one gap each way, to 67 +
  // 4 = 71 and 60 + 4 = 64.
  grid.Refresh();
  EXPECT_EQ(grid.CellRect(5), QRect(71, 64, 67, 60));
  EXPECT_EQ(grid.RowCount(), 5);
  // m_nRows does not limit the rows: the cells up to m_nLastCell still get theirs, (19 + 1) / 4 =
  // 5.
  grid.m_nRows = 2;
  EXPECT_EQ(grid.RowCount(), 5) << "twenty cells need five rows of four";
  EXPECT_EQ(grid.ControlId(), 10023u);
  EXPECT_EQ(grid.focusPolicy(), Qt::StrongFocus) << "a tab stop";
}

TEST_F(GridTest, EveryCellOfTheRowsIsPaintedAndOnlyCellsUpToTheLastCanBeChosen) {
  grid.m_nLastCell = 17;  // two cells of the last row stay empty
  Make();
  // Drops what was painted while the window came up, so the count below belongs to RenderContent
  // alone.
  grid.painted.clear();
  const QImage shown = grid.RenderContent();
  EXPECT_EQ(grid.painted.size(), 20u) << "the painter decides what an empty cell shows";
  EXPECT_EQ(qRed(shown.pixel(grid.CellRect(13).center())), 13);
  EXPECT_EQ(grid.HitTest(CentreOf(17)), 17);
  EXPECT_EQ(grid.HitTest(CentreOf(18)), -1);
  EXPECT_EQ(grid.HitTest(QPoint(4 * 67 + 5, 5)), -1) << "right of the columns";
  // An index past the last cell is refused, whereas -1 is a valid value that clears the selection.
  EXPECT_FALSE(grid.SetSelectedCell(18));
  EXPECT_TRUE(grid.SetSelectedCell(-1)) << "no selection";
  EXPECT_EQ(grid.GetSelectedCell(), -1);
  EXPECT_TRUE(grid.notices.empty()) << "setting the selection tells nobody";
}

TEST_F(GridTest, AClickSelectsAndADoubleClickTellsTheOwnerTheCell) {
  Make();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(6));
  EXPECT_EQ(grid.GetSelectedCell(), 6);
  ASSERT_EQ(grid.notices.size(), 1u);
  EXPECT_EQ(grid.notices[0], std::make_pair(CStaticGrid::kSelChange, 6));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(6));
  EXPECT_EQ(grid.notices.size(), 1u) << "the same cell again changes nothing";
  grid.notices.clear();
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(9));
  // The press of the double click also moves the selection and may report that first, so the test
  // looks at the last notice and not at the count.
  ASSERT_FALSE(grid.notices.empty());
  EXPECT_EQ(grid.notices.back(), std::make_pair(CStaticGrid::kDblClk, 9));
  EXPECT_EQ(grid.GetSelectedCell(), 9);
}

TEST_F(GridTest, ArrowKeysMoveTheSelectionInsideTheGrid) {
  Make();
  struct Step {
    Qt::Key key;
    int expected;
  };
  // Starts from cell 1 in rows of four: Right gives 2, Down 2 + 4 = 6, Left 5 and Up 1. A step
  // over an edge leaves the cell as it is and does not wrap into the next row.
  const std::vector<Step> steps = {{Qt::Key_Right, 2}, {Qt::Key_Down, 6},  {Qt::Key_Left, 5},   {Qt::Key_Up, 1},
                                   {Qt::Key_Up, 1},    {Qt::Key_End, 19},  {Qt::Key_Right, 19}, {Qt::Key_Down, 19},
                                   {Qt::Key_Home, 0},  {Qt::Key_Left, 0}};
  for (const Step& s : steps) {
    QTest::keyClick(&grid, s.key);
    EXPECT_EQ(grid.GetSelectedCell(), s.expected) << QTest::toString(s.key);
  }
  EXPECT_TRUE(grid.hasFocus()) << "the keys never moved the focus";
  std::vector<std::int32_t> told;
  for (auto& [notice, cell] : grid.notices)
    if (notice == CStaticGrid::kSelChange) told.push_back(cell);
  // Ten keys give six notices; the four that met an edge changed nothing and told nothing.
  EXPECT_EQ(told, (std::vector<std::int32_t>{2, 6, 5, 1, 19, 0})) << "each change once";
}

TEST_F(GridTest, TheSelectionScrollsIntoViewWhenTheRowsDoNotFit) {
  // 130 pixels hold two rows of 60 and part of a third, so three of the five rows cannot be fully
  // seen.
  Make(130);
  EXPECT_GT(grid.verticalScrollBar()->maximum(), 0);
  QTest::keyClick(&grid, Qt::Key_End);
  const int top = grid.verticalScrollBar()->value();
  // Both sides are in content coordinates: cell 19 begins at 4 * 60 = 240 and must lie in the
  // strip that starts at the scroll value.
  EXPECT_GE(grid.CellRect(19).top(), top);
  EXPECT_LE(grid.CellRect(19).bottom(), top + grid.viewport()->height());
  EXPECT_EQ(grid.HitTest(CentreOf(19)), 19) << "hit tests follow the scrolling";
}

}  // namespace
