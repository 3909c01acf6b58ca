// The list-view control in icon mode: the grid (positions at the spacing, columns wrapping at the
// client width, icon and label rectangles, origin, top index and items per page after scrolling,
// the view rectangle, the hit test on the icon), the states with their notifications, selection by
// clicks, ensure visible, sorting, the custom-draw stages and the mouse-leave notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include "platform/framework/ui/ListCtrl.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {

using namespace framework::ui;

// A list of twelve items labelled "1" to "12" with data words 100 to 111. Label and data both name
// the item's first position, so a test can still recognise an item after it has moved.
struct ListTest : ::testing::Test {
  QWidget host;
  CVLListCtrl* list = new CVLListCtrl;
  std::vector<std::tuple<int, std::uint32_t, std::uint32_t>> changes;

  ListTest() {
    host.resize(400, 300);
    // Checked with EXPECT, because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(list->Create(0, QRect(0, 0, 320, 200), &host, 18061));
    list->SetImageList(100, 75);
    // A cell is 110 by 105. The icon takes 100 by 75 of it, which leaves a gap of 10 across and 30
    // below for the label.
    list->SetIconSpacing(100 + 10, 75 + 30);
    for (int i = 0; i < 12; ++i) {
      list->InsertItem(i, QString::number(i + 1), i);
      list->SetItemData(i, static_cast<std::uintptr_t>(100 + i));
    }
    // Set after the items are inserted, so `changes` does not record notices from filling the
    // list.
    list->onItemChanged = [this](int i, std::uint32_t o, std::uint32_t n) { changes.emplace_back(i, o, n); };
    host.show();
    QApplication::processEvents();
  }
  int Width() const { return list->ClientRect().width(); }
};

TEST_F(ListTest, ItemsSitOnTheGridAtTheSpacing) {
  const int cols = Width() / 110;
  // The positions below need item 1 in the first row; with a single column it would open the
  // second, so the test stops here.
  ASSERT_GE(cols, 2);
  EXPECT_EQ(list->ColumnCount(), cols);
  // The icon is centred across its cell: (110 - 100) / 2 = 5 for column 0, and 5 + 110 = 115 for
  // column 1.
  EXPECT_EQ(list->GetItemPosition(0), QPoint(5, CVLListCtrl::kMarginY));
  EXPECT_EQ(list->GetItemPosition(1), QPoint(115, CVLListCtrl::kMarginY));
  EXPECT_EQ(list->GetItemPosition(cols), QPoint(5, CVLListCtrl::kMarginY + 105));
  EXPECT_EQ(list->GetItemRect(1, LVIR_ICON), QRect(115, 2, 100, 75));
  // The label starts right under the icon, at 2 + 75 = 77, and the bounds cover both.
  EXPECT_EQ(list->GetItemRect(1, LVIR_LABEL), QRect(115, 77, 100, list->LabelHeight()));
  EXPECT_EQ(list->GetItemRect(1, LVIR_BOUNDS), QRect(115, 2, 100, 75 + list->LabelHeight()));
  std::uint32_t flags = 0;
  EXPECT_EQ(list->HitTest(QPoint(120, 10), &flags), 1);
  EXPECT_EQ(flags, LVHT_ONITEMICON);
  EXPECT_EQ(list->HitTest(QPoint(120, 80), &flags), 1);
  EXPECT_EQ(flags, LVHT_ONITEMLABEL);
  // Item 0 covers x 5 to 104 and item 1 starts at 115, so x 110 belongs to neither.
  EXPECT_EQ(list->HitTest(QPoint(110, 10), &flags), -1);  // the gap between two cells
  EXPECT_EQ(flags, LVHT_NOWHERE);
  const QRect view = list->GetViewRect();
  EXPECT_EQ(view.top(), 2);
  EXPECT_EQ(view.bottom(), list->GetItemRect(11, LVIR_BOUNDS).bottom());
}

TEST_F(ListTest, ScrollingMovesTheOriginTopIndexAndRectangles) {
  EXPECT_EQ(list->GetTopIndex(), 0);
  const int cols = list->ColumnCount();
  // One row of 105 and 10 pixels more. The second row is now cut at the top, with its icon at 2 +
  // 105 - 115 = -8, and still counts as the top row.
  list->verticalScrollBar()->setValue(105 + 10);
  EXPECT_EQ(list->GetOrigin(), QPoint(0, 115));
  EXPECT_EQ(list->GetTopIndex(), cols);
  EXPECT_EQ(list->GetItemRect(cols, LVIR_ICON).topLeft(), QPoint(5, 2 + 105 - 115));
  EXPECT_GE(list->GetCountPerPage(), 2 * cols);
  // Ensure visible scrolls a partly shown item fully into view; partly visible is enough only when asked.
  list->verticalScrollBar()->setValue(50);
  // At origin 50 item 0 starts at 2 - 50 = -48. Its lower part still shows, so nothing moves when
  // a part is enough, and the call with false has to scroll.
  EXPECT_TRUE(list->EnsureVisible(0, true));
  EXPECT_EQ(list->GetOrigin().y(), 50);
  EXPECT_TRUE(list->EnsureVisible(0, false));
  EXPECT_TRUE(list->ClientRect().contains(list->GetItemRect(0, LVIR_BOUNDS)));
  EXPECT_TRUE(list->EnsureVisible(11, false));
  EXPECT_TRUE(list->ClientRect().contains(list->GetItemRect(11, LVIR_BOUNDS)));
}

TEST_F(ListTest, ClicksSelectAndNotifyOldAndNewStates) {
  // With two columns items 2 and 3 share a row, which the Left key at the end of the test relies
  // on.
  ASSERT_EQ(list->ColumnCount(), 2);
  // Item rectangles are in client coordinates, so the mouse events go to the viewport and not to
  // the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(0, LVIR_ICON).center());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_tuple(0, 0u, LVIS_SELECTED));
  changes.clear();
  // Another item: the old one is deselected first.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(3, LVIR_ICON).center());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], std::make_tuple(0, LVIS_SELECTED, 0u));
  EXPECT_EQ(changes[1], std::make_tuple(3, 0u, LVIS_SELECTED));
  // Ctrl toggles one item and leaves the others alone: this click adds 2 to the selected 3, and
  // the same click further down takes 2 away again.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->GetItemRect(2, LVIR_ICON).center());
  EXPECT_EQ(list->GetSelectedCount(), 2);
  std::vector<int> selected;
  // The search begins after the given index, so -1 starts at item 0, and a result of -1 ends the
  // loop. Items come in index order, which is why 2 precedes 3 although it was clicked later.
  for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) selected.push_back(i);
  EXPECT_EQ(selected, (std::vector<int>{2, 3}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->GetItemRect(2, LVIR_ICON).center());
  EXPECT_EQ(list->GetSelectedCount(), 1);
  int activated = -1;
  list->onItemActivate = [&](int i) { activated = i; };
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(3, LVIR_ICON).center());
  EXPECT_EQ(activated, 3);
  // Reset so that the next 3 can only come from the Return key, not from the double click.
  activated = -1;
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(activated, 3);
  // An arrow key selects the neighbour alone.
  QTest::keyClick(list, Qt::Key_Left);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list->GetSelectedCount(), 1);
}

TEST_F(ListTest, ADragOfASelectedItemBeginsAfterTheDragDistance) {
  int began = -1;
  list->onBeginDrag = [&](int i, const QPoint&) { began = i; };
  const QPoint start = list->GetItemRect(3, LVIR_ICON).center();
  // No item is selected beforehand, so the press itself has to make item 3 ready to be dragged.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
  // A move event names no button of its own but lists the left one as held. The 30 pixels exceed
  // Qt's default drag distance of 10.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 0)), list->viewport()->mapToGlobal(QPointF(start + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  EXPECT_EQ(began, 3);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(30, 0));
}

TEST_F(ListTest, SortKeepsStatesWithTheirItems) {
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // The comparison receives the data words, not the indices. Larger words go first, so 111 lands
  // at 0 and item 1, with data 101, moves to 11 - 1 = 10 and takes its selection along.
  list->SortItems([](std::uintptr_t a, std::uintptr_t b) { return a > b ? -1 : a < b ? 1 : 0; });  // reversed
  EXPECT_EQ(list->GetItemData(0), 111u);
  EXPECT_EQ(list->GetItemText(10), QString("2"));
  EXPECT_EQ(list->GetItemState(10, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(list->GetItemText(0, 1), QString("1"));  // "12" cut to one character
}

TEST_F(ListTest, CustomDrawStagesAndSkippingTheDefault) {
  std::vector<std::pair<std::uint32_t, int>> stages;
  list->onCustomDraw = [&](const ListCustomDraw& cd) -> std::uint32_t {
    stages.push_back({cd.stage, cd.item});
    // The answer to the first stage asks for the later ones: a call for each item drawn and one at
    // the end. Stages for the whole control carry item -1.
    if (cd.stage == custom_draw::kPrePaint) return custom_draw::kNotifyItemDraw | custom_draw::kNotifyPostPaint;
    if (cd.stage == custom_draw::kItemPrePaint) {
      cd.painter->fillRect(list->GetItemRect(cd.item, LVIR_ICON), Qt::red);
      // Keeps the default drawing from covering the red just painted.
      return custom_draw::kSkipDefault;
    }
    return 0;
  };
  const QImage image = list->RenderClient();
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages.front(), std::make_pair(custom_draw::kPrePaint, -1));
  EXPECT_EQ(stages[1], std::make_pair(custom_draw::kItemPrePaint, 0));
  EXPECT_EQ(stages.back(), std::make_pair(custom_draw::kPostPaint, -1));
  EXPECT_EQ(image.pixelColor(list->GetItemRect(0, LVIR_ICON).center()), QColor(Qt::red));
  // This pixel lies left of and above the first icon, which starts at (5, 2), so it shows the
  // background.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

TEST_F(ListTest, TheLeaveNoticeComesOnceWhenAskedFor) {
  int leaves = 0;
  list->onMouseLeave = [&] { ++leaves; };
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list->viewport(), &leave);
  EXPECT_EQ(leaves, 0);
  // Arms a single notice. The first Leave came before it and was silent, the next one reports and
  // disarms, and the last is silent again.
  list->TrackMouseLeave();
  QApplication::sendEvent(list->viewport(), &leave);
  QApplication::sendEvent(list->viewport(), &leave);
  EXPECT_EQ(leaves, 1);
  EXPECT_FALSE(list->MouseLeaveTracked());
  EXPECT_FALSE(list->CreateDragImage(0).isNull());
}

}  // namespace
