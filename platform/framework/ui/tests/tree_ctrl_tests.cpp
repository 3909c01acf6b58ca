// The tree control: items and their walks, the selection notification, the begin-drag notification
// and the capture that hands mouse events to another window, and the insertion line as an overlay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <vector>

#include "platform/framework/ui/TreeCtrl.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {

using framework::ui::CVLTreeCtrl;
using framework::ui::HTREEITEM;

/// A window that records the mouse events it gets.
struct Recorder : QWidget {
  std::vector<std::pair<QEvent::Type, QPoint>> events;
  void mouseMoveEvent(QMouseEvent* e) override { events.push_back({e->type(), e->position().toPoint()}); }
  void mouseReleaseEvent(QMouseEvent* e) override { events.push_back({e->type(), e->position().toPoint()}); }
};

// The fixture every tree test runs on: a shown host window with a tree of five root items filling
// it. Tests address the items by zero-based position through Nth().
struct TreeTest : ::testing::Test {
  // The declaration order matters: members are destroyed in reverse, so the tree goes before the
  // host, and a QWidget deletes whatever children it still has when it is destroyed.
  QWidget host;
  CVLTreeCtrl tree;
  TreeTest() {
    host.resize(200, 300);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(tree.Create(CVLTreeCtrl::kShowSelAlways | 0x50000000, QRect(0, 0, 200, 300), &host, 18063));
    QPixmap a(16, 16), b(16, 16);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    tree.SetImageList({a, b});
    // The items are "Item 1" to "Item 5" with data 101 to 105, so Nth(2) is "Item 3" and carries
    // 103.
    for (int i = 1; i <= 5; ++i) tree.SetItemData(tree.InsertItem(QString("Item %1").arg(i), 0, 1), 100 + i);
    host.show();
    QApplication::processEvents();
  }
  // Walks siblings from the root item. Past the end the answer is null: Nth(5) takes five steps
  // and the fifth leaves the last item.
  HTREEITEM Nth(int n) {
    HTREEITEM item = tree.GetRootItem();
    while (n-- > 0 && item) item = tree.GetNextSiblingItem(item);
    return item;
  }
  // The middle of the full row, used as a position for mouse events sent to the viewport.
  QPoint Centre(int n) { return tree.GetItemRect(Nth(n), true).center(); }
};

TEST_F(TreeTest, ItemsKeepTextDataOrderAndRectangles) {
  EXPECT_EQ(tree.ControlId(), 18063u);
  EXPECT_EQ(tree.GetCount(), 5);
  std::vector<std::uintptr_t> data;
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) data.push_back(tree.GetItemData(i));
  EXPECT_EQ(data, (std::vector<std::uintptr_t>{101, 102, 103, 104, 105}));
  EXPECT_EQ(tree.GetItemText(Nth(2)), "Item 3");
  EXPECT_FALSE(tree.ItemHasChildren(Nth(0)));
  EXPECT_EQ(tree.GetChildItem(Nth(0)), nullptr);

  const QRect r0 = tree.GetItemRect(Nth(0), true), r1 = tree.GetItemRect(Nth(1), true);
  EXPECT_EQ(r0.left(), 0);
  EXPECT_EQ(r0.width(), tree.ClientRect().width()) << "a full row spans the client";
  EXPECT_LT(tree.GetItemRect(Nth(0), false).width(), r0.width());
  // QRect::bottom() is the last row inside the rectangle, so rows that touch differ by one.
  EXPECT_EQ(r1.top(), r0.bottom() + 1);
  EXPECT_EQ(tree.HitTest(r1.center()), Nth(1));
  EXPECT_EQ(tree.HitTest(QPoint(5, tree.ClientRect().bottom() - 2)), nullptr) << "below the last item";
  EXPECT_EQ(tree.HitTest(QPoint(-5, r1.center().y())), nullptr) << "outside the client";
  EXPECT_FALSE(tree.CreateDragImage(Nth(1)).isNull());

  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}

// Drives the selection in four ways in turn: by call, by click, by key and by a null item. The
// callback must then have seen exactly those four values in that order.
TEST_F(TreeTest, EveryCaretChangeIsNotifiedAndNullRemovesIt) {
  std::vector<HTREEITEM> seen;
  tree.onSelChanged = [&](HTREEITEM i) { seen.push_back(i); };
  tree.SelectItem(Nth(2));
  EXPECT_EQ(tree.GetSelectedItem(), Nth(2));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, Centre(4));
  EXPECT_EQ(tree.GetSelectedItem(), Nth(4));
  tree.setFocus();
  QTest::keyClick(&tree, Qt::Key_Up);
  EXPECT_EQ(tree.GetSelectedItem(), Nth(3));
  tree.SelectItem(nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_EQ(seen, (std::vector<HTREEITEM>{Nth(2), Nth(4), Nth(3), nullptr}));
}

TEST_F(TreeTest, ADragBeginsPastTheDistanceAndTheCaptureGetsTheMouse) {
  Recorder target;
  target.setParent(&host);
  target.setGeometry(0, 0, 200, 300);
  // The recorder lies under the tree, so what it records comes through the capture and not from
  // the pointer being over it.
  target.lower();
  std::vector<std::pair<HTREEITEM, QPoint>> drags;
  tree.onBeginDrag = [&](HTREEITEM i, const QPoint& p) {
    drags.push_back({i, p});
    // Taking the capture inside the callback sends the following mouse events to the recorder. The
    // move that began the drag is not among them, hence the two events expected below.
    tree.SetCapture(&target);
  };
  const QPoint from = Centre(3);
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(tree.viewport(), from + QPoint(1, 0));
  EXPECT_TRUE(drags.empty()) << "within the drag distance";
  QTest::mouseMove(tree.viewport(), Centre(1));
  // ASSERT stops the test here, since the next lines read drags[0].
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].first, Nth(3));
  EXPECT_EQ(drags[0].second, from) << "the point of the press";
  EXPECT_EQ(tree.GetSelectedItem(), Nth(3)) << "a held button does not move the caret";

  QTest::mouseMove(tree.viewport(), Centre(0));
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, Centre(0));
  ASSERT_EQ(target.events.size(), 2u);
  EXPECT_EQ(target.events[0].first, QEvent::MouseMove);
  EXPECT_EQ(target.events[0].second, target.mapFromGlobal(tree.viewport()->mapToGlobal(Centre(0))));
  EXPECT_EQ(target.events[1].first, QEvent::MouseButtonRelease);
  EXPECT_EQ(tree.GetSelectedItem(), Nth(3));
  tree.ReleaseCapture();
  EXPECT_EQ(tree.Capture(), nullptr);
}

TEST_F(TreeTest, TheInsertionLineIsPaintedOverTheItemsAndGoesWithTheRepaint) {
  // The last pixel row of the first item, where the line is drawn and looked for.
  const int y = tree.GetItemRect(Nth(1), true).top() - 1;
  auto lineShown = [&] {
    const QImage image = tree.viewport()->grab().toImage();
    int black = 0;
    for (int x = 0; x < image.width(); ++x) black += qGray(image.pixel(x, y)) < 40;
    // More than half of the row must be dark, so a few dark text pixels do not count as a line: an
    // image 200 wide needs 101 of them.
    return black > image.width() / 2;
  };
  EXPECT_FALSE(lineShown());
  tree.SetInsertionLine(QLine(0, y, tree.ClientRect().width(), y));
  EXPECT_TRUE(lineShown());
  tree.SetInsertionLine(std::nullopt);
  EXPECT_FALSE(lineShown());
}

TEST(DragImage, FollowsThePointerLessTheHotspot) {
  framework::ui::CVLDragImage drag;
  QPixmap image(30, 12);
  image.fill(Qt::gray);
  drag.BeginDrag(image, QPoint(-20, -5));
  EXPECT_TRUE(drag.Dragging());
  drag.DragEnter(QPoint(100, 100));
  EXPECT_TRUE(drag.Visible());
  // Position() is expected to answer the point passed in, with the (-20, -5) hotspot not applied
  // to it.
  EXPECT_EQ(drag.Position(), QPoint(100, 100));
  // Hiding leaves the drag running: it can be shown and moved again before DragLeave and EndDrag.
  drag.DragShowNolock(false);
  EXPECT_FALSE(drag.Visible());
  drag.DragShowNolock(true);
  drag.DragMove(QPoint(150, 120));
  EXPECT_EQ(drag.Position(), QPoint(150, 120));
  drag.DragLeave();
  EXPECT_FALSE(drag.Visible());
  drag.EndDrag();
  EXPECT_FALSE(drag.Dragging());
}

}  // namespace
