// The thumbnail list: cell sizes in zoom and fit-to-width mode, the spacing, the zoom's limits, the
// items and their numbers, the drawing of thumbnails, frames and labels (pixels computed from the cell
// geometry by hand), and what the user does with the mouse and keys (QTest).
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

#include "views/tests/ThumbnailFixture.h"

namespace {

using namespace thumbnail_test;
using framework::ui::LVIR_ICON;
using framework::ui::LVIR_LABEL;
using framework::ui::LVIS_SELECTED;

TEST(ThumbnailLayout, CellSizesFromTheSlideSize) {
  struct Case {
    int w, h, client;
    bool fit;
    float zoom;
    int cw, ch;
  } cases[] = {
      {720, 540, 0, false, 0.75f, 190, 137}, {720, 540, 0, false, 1.0f, 220, 160}, {720, 540, 0, false, 0.2f, 124, 88},
      {720, 540, 120, true, 0.75f, 100, 75}, {960, 540, 220, true, 0.75f, 200, 112},
      // No slide size, or an absurd one, gives empty cells.
      {0, 540, 120, true, 0.75f, 0, 0},      {720, 0, 0, false, 0.75f, 0, 0},       {2000000, 540, 0, false, 1.0f, 0, 0},
      {-720, 540, 120, true, 0.75f, 0, 0},   {720, 540, 15, true, 0.75f, 0, 0},
  };
  for (const Case& c : cases) {
    const CPListCtrl::CellSize s = CPListCtrl::ComputeCellSize(c.w, c.h, c.client, c.fit, c.zoom);
    EXPECT_EQ(s.width, c.cw) << c.w << "x" << c.h << " client " << c.client << " zoom " << c.zoom;
    EXPECT_EQ(s.height, c.ch) << c.w << "x" << c.h << " client " << c.client << " zoom " << c.zoom;
  }
}

struct ListTest : ::testing::Test {
  Registrations registrations;
  Deck deck;
  std::unique_ptr<ListOnDeck> on;
  CPListCtrl* list = nullptr;
  ListTest() {
    deck.AddRect(deck.slides[0], CPRectF(360, 270, 540, 405), gfx::RGB(255, 0, 0));
    on = std::make_unique<ListOnDeck>(deck.doc.get());
    list = on->list;
  }
  QImage Picture() { return list->RenderClient(); }
};

TEST_F(ListTest, ZoomStoresItsLimitsAndNaNChangesNothing) {
  EXPECT_EQ(list->CellWidth(), 190);
  EXPECT_EQ(list->CellHeight(), 137);
  EXPECT_EQ(list->ImageWidth(), 180);
  EXPECT_EQ(list->ImageHeight(), 127);
  for (auto [in, stored] : {std::pair{0.1f, 0.2f}, {1.5f, 1.0f}, {0.2f, 0.2f}, {1.0f, 1.0f}, {0.5f, 0.5f}}) {
    list->SetZoom(in);
    EXPECT_FLOAT_EQ(list->GetZoom(), stored) << in;
  }
  list->SetZoom(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(list->GetZoom(), 0.5f);
  list->SetZoom(1.0f);
  list->WaitForWorker();
  EXPECT_EQ(list->CellWidth(), 220);
  EXPECT_EQ(list->CellHeight(), 160);
  EXPECT_TRUE(list->RedrawOn());
}

TEST_F(ListTest, SpacingSpreadsTheColumnsOrKeepsTheGaps) {
  // The client width is the list's; cells of 190 and default gaps of 14 give a pitch of 204.
  struct Case {
    int width, gapX;
  } cases[] = {
      {640, 14 + (640 - 3 * 204) / 3},  // three columns, a rest of 28 spread over them
      {150, 20},                        // no complete column: the gaps stay
      {204 + 195, 20},                  // a rest of a whole cell or more: the gaps stay
      {408, 14},                        // no rest
  };
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const Case& c : cases) {
    on->host.resize(c.width + 50, 480);
    list->resize(c.width, 480);
    QApplication::processEvents();
    ASSERT_EQ(list->ClientRect().width(), c.width);
    list->SetItemSpacing(20, 30);
    list->AdjustSpacing();
    EXPECT_EQ(list->GapX(), c.gapX) << c.width;
    EXPECT_EQ(list->GapY(), 30);
    EXPECT_EQ(list->IconSpacing(), QSize(190 + c.gapX, 137 + 30));
  }
}

TEST(ThumbnailLayout, AResizeBringsTheSelectedSlideFullyBackIntoView) {
  // The pane (one fitted column) and the sorter grid: the selected slide is in view, the cells then
  // move or grow with the width, and the slide is whole in the client again.
  Registrations registrations;
  struct Case {
    bool fit;
    QSize from, to;
    int item;
  } cases[] = {
      {true, {160, 300}, {300, 300}, 4},   // wider cells: the item moves far down
      {true, {300, 300}, {140, 300}, 1},   // narrower cells: it moves up past the top
      {false, {660, 320}, {240, 320}, 5},  // three columns become one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Deck deck(12);
    ListOnDeck on(deck.doc.get(), c.from, c.fit);
    CPListCtrl* list = on.list;
    deck.selection->SelectSlide(deck.slides[static_cast<std::size_t>(c.item)], select_flags::kReplace);
    QApplication::processEvents();
    list->SelectOnly(c.item);
    ASSERT_TRUE(list->ClientRect().contains(list->GetItemRect(c.item, framework::ui::LVIR_BOUNDS)));
    on.host.resize(c.to);
    list->resize(c.to);
    QApplication::processEvents();
    list->WaitForWorker();
    ASSERT_EQ(list->GetNextItem(-1, framework::ui::LVNI_SELECTED), c.item);
    const QRect cell = list->GetItemRect(c.item, framework::ui::LVIR_BOUNDS);
    EXPECT_TRUE(list->ClientRect().contains(cell)) << cell.top() << ".." << cell.bottom() << " in "
                                                    << list->ClientRect().height();
  }
}

TEST_F(ListTest, ItemsFollowTheCollectionAndNumberThemselves) {
  ASSERT_EQ(list->GetItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list->GetItemData(i), static_cast<std::uintptr_t>(deck.slides[i]->GetId()));
    EXPECT_EQ(list->GetItemImage(i), i);
    EXPECT_TRUE(list->HasThumbnail(deck.slides[i]->GetId())) << "rendered at creation";
  }
  EXPECT_EQ(list->GetSelectedCount(), 1);
  EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), LVIS_SELECTED) << "no current slide: item 0";
  // The current slide's item is selected after a rebuild.
  deck.selection->SelectSlide(deck.slides[3], select_flags::kReplace);
  list->RebuildItems();
  EXPECT_EQ(list->GetNextItem(-1, framework::ui::LVNI_SELECTED), 3);
}

TEST_F(ListTest, ThumbnailsShowTheSlidesWhereTheCellGeometrySaysSo) {
  const QImage image = Picture();
  // Cell of item 0 at its position; the image 5 pixels in; 720 x 540 points onto 180 x 127 pixels.
  const QPoint cell = list->GetItemPosition(0) - list->GetOrigin();
  const int ix = cell.x() + 5, iy = cell.y() + 5;
  const double sx = 180.0 / 720, sy = 127.0 / 540;
  auto at = [&](double px, double py) { return image.pixelColor(ix + static_cast<int>(px * sx), iy + static_cast<int>(py * sy)); };
  EXPECT_TRUE(Near(at(450, 337), QColor(255, 0, 0))) << at(450, 337).name().toStdString();
  EXPECT_TRUE(Near(at(100, 100), Colour(Background(0)))) << at(100, 100).name().toStdString();
  EXPECT_TRUE(Near(at(600, 480), Colour(Background(0))));
  EXPECT_TRUE(Near(at(370, 280), QColor(255, 0, 0)));
  EXPECT_TRUE(Near(at(350, 260), Colour(Background(0))));
  // The second slide in the second cell, without the rectangle.
  const QPoint cell1 = list->GetItemPosition(1) - list->GetOrigin();
  EXPECT_EQ(cell1.x() - cell.x(), 190 + list->GapX());
  EXPECT_TRUE(Near(image.pixelColor(cell1.x() + 5 + 112, cell1.y() + 5 + 79), Colour(Background(1))));
  // The 1-pixel black image frame two pixels outside the image; the cell's edge is not framed.
  EXPECT_EQ(image.pixelColor(ix - 2, iy + 40), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(ix + 180 + 1, iy + 40), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(ix + 40, iy + 127 + 1), QColor(Qt::black));
  EXPECT_NE(image.pixelColor(ix - 1, iy + 40), QColor(Qt::black));
}

TEST_F(ListTest, LabelsNumberTheItemsAndMarkHiddenSlides) {
  // The fourth item's number reads "4": the same text drawn by hand into the same box.
  const QImage image = Picture();
  const QRect box = list->NumberRect(3);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_EQ(box.right(), list->ImageRect(3).right());
  QImage expected(box.size(), QImage::Format_RGB32);
  expected.fill(image.pixelColor(box.topLeft()));
  {
    QPainter p(&expected);
    p.setFont(list->font());
    p.setPen(list->palette().text().color());
    p.drawText(QRect(QPoint(0, 0), box.size()), Qt::AlignCenter | Qt::TextSingleLine, "4");
  }
  EXPECT_EQ(image.copy(box), expected);

  // A hidden slide's label is framed in grey and struck through from the top-left corner.
  const QRect hiddenBox = list->NumberRect(2);
  const QPoint diagonal(hiddenBox.left() + hiddenBox.width() / 6, hiddenBox.top() + hiddenBox.height() / 6);
  const QColor before = image.pixelColor(hiddenBox.left() + 1, hiddenBox.center().y());
  deck.slides[2]->GetAnimationSettings().SetHidden(1);
  const QImage hidden = Picture();
  const QColor grey = QColor::fromRgb(gfx::GetRValue(gfx::GetSysColor(17)), gfx::GetGValue(gfx::GetSysColor(17)),
                                      gfx::GetBValue(gfx::GetSysColor(17)));
  EXPECT_NE(before, grey);
  EXPECT_EQ(hidden.pixelColor(hiddenBox.left() + 1, hiddenBox.center().y()), grey);
  EXPECT_EQ(hidden.pixelColor(hiddenBox.center().x(), hiddenBox.top() + 1), grey);
  EXPECT_EQ(hidden.pixelColor(diagonal), grey);
  EXPECT_NE(image.pixelColor(diagonal), grey);
  EXPECT_EQ(image.copy(box), hidden.copy(box)) << "other labels unchanged";
}

TEST_F(ListTest, SelectedAndHotFrames) {
  const QColor highlight = QColor::fromRgb(gfx::GetRValue(gfx::GetSysColor(13)), gfx::GetGValue(gfx::GetSysColor(13)),
                                           gfx::GetBValue(gfx::GetSysColor(13)));
  auto frameAt = [&](const QImage& image, int item) {
    const QRect cell = list->GetItemRect(item, LVIR_ICON);
    const int y = cell.top() + 40;
    return std::array<bool, 3>{image.pixelColor(cell.left() - 1, y) == highlight, image.pixelColor(cell.left(), y) == highlight,
                               image.pixelColor(cell.left() + 1, y) == highlight};
  };
  // Item 0 selected: the thick frame; item 1 neither.
  QImage image = Picture();
  EXPECT_EQ(frameAt(image, 0), (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(frameAt(image, 1), (std::array<bool, 3>{false, false, false}));
  // The mouse over item 1's cell makes it hot (thin frame); over item 0 selected and hot stays thick.
  QTest::mouseMove(list->viewport(), list->GetItemRect(1, LVIR_ICON).center());
  EXPECT_EQ(list->HotItem(), 1);
  image = Picture();
  EXPECT_EQ(frameAt(image, 1), (std::array<bool, 3>{false, true, false}));
  QTest::mouseMove(list->viewport(), list->GetItemRect(0, LVIR_ICON).center());
  EXPECT_EQ(list->HotItem(), 0);
  EXPECT_EQ(frameAt(Picture(), 0), (std::array<bool, 3>{true, true, true}));
  // Over the label the item is not hot; leaving the window clears the hot item.
  QTest::mouseMove(list->viewport(), list->GetItemRect(0, LVIR_LABEL).center());
  EXPECT_EQ(list->HotItem(), -1);
  QTest::mouseMove(list->viewport(), list->GetItemRect(2, LVIR_ICON).center());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list->viewport(), &leave);
  EXPECT_EQ(list->HotItem(), -1);
}

TEST_F(ListTest, TheMappingAndTheHostAreTheLists) {
  EXPECT_EQ(list->GetTargetKind(), 1);
  EXPECT_EQ(list->GetCoordsMapping(), static_cast<IPCoordsMapping*>(list));
  CPTextDraw* renderer = list->GetTextDraw();
  EXPECT_NE(renderer, nullptr);
  EXPECT_EQ(list->GetTextDraw(), renderer) << "one renderer kept";
  base::Point p{720, 540};
  list->SlideToDevice(p);
  EXPECT_EQ(p.x, 180);
  EXPECT_EQ(p.y, 127);
  list->DeviceToSlide(p);
  EXPECT_NEAR(p.x, 720, 1);
  CPPointF f{360, 270}, out;
  list->SlideToDevice(f, out);
  EXPECT_FLOAT_EQ(out.x, 90);
}

// ---- interaction -------------------------------------------------------------------------------

struct InteractionTest : ListTest {
  std::vector<int> Selected() const {
    std::vector<int> numbers;
    CPSelection::SlideCollection* s = deck.selection->GetSelectedSlides();
    for (std::int32_t i = 0; i < s->GetCount(); ++i)
      numbers.push_back(static_cast<int>(std::find(deck.slides.begin(), deck.slides.end(), s->GetAt(i).get()) - deck.slides.begin()) + 1);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  void Click(int item, Qt::KeyboardModifiers m = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, m, list->GetItemRect(item, LVIR_ICON).center());
  }
  void Move(const QPoint& p, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), list->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
  }
  /// Selects items (0-based), then drags from the first to the client point and releases there.
  void DragTo(std::vector<int> items, const QPoint& to) {
    Click(items[0]);
    for (std::size_t i = 1; i < items.size(); ++i) Click(items[i], Qt::ControlModifier);
    const QPoint start = list->GetItemRect(items[0], LVIR_ICON).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    Move(start + QPoint(12, 0), Qt::LeftButton);
    ASSERT_TRUE(list->IsDragging());
    Move(to, Qt::LeftButton);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
  }
};

TEST_F(InteractionTest, ClicksReplaceAddAndRemoveButNeverTheLast) {
  deck.selection->SelectSlide(deck.slides[0], select_flags::kReplace);
  Click(2);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  Click(4, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 5}));
  Click(4, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  Click(2, Qt::ControlModifier);  // the last selected slide stays selected in the document
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  EXPECT_TRUE(list->PendingReplace());
  Click(5, Qt::ControlModifier);  // and the next selection replaces it
  EXPECT_EQ(Selected(), (std::vector<int>{6}));
  // The document's selection comes back into the list without echoing.
  deck.selection->SelectSlide(deck.slides[1], select_flags::kReplace | select_flags::kNotify);
  EXPECT_EQ(list->GetNextItem(-1, framework::ui::LVNI_SELECTED), 1);
  EXPECT_EQ(list->GetSelectedCount(), 1);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

TEST_F(InteractionTest, DropsMoveTheSelectedSlidesTogether) {
  // Slides 2 and 4 dropped at index 5 (between slides 5 and 6), through the pointer.
  const int columns = list->ColumnCount();
  ASSERT_GE(columns, 2);
  // The slot after item 4 is the right half of item 4's cell shifted by half a gap.
  const QRect bounds4 = list->GetItemRect(4, framework::ui::LVIR_BOUNDS);
  const QPoint after4 = bounds4.center() + QPoint(list->GapX() / 2, 0);
  ASSERT_EQ(list->HitTestInsertion(after4, list), 5);
  DragTo({1, 3}, after4);
  EXPECT_FALSE(list->IsDragging());
  EXPECT_EQ(deck.Order(), (std::vector<int>{1, 3, 5, 2, 4, 6}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->GetItemData(i), static_cast<std::uintptr_t>(deck.doc->Slides().GetAt(i)->GetId()));
  EXPECT_EQ(list->GetSelectedCount(), 2);
  // Undoing restores the order.
  deck.doc->Undo();
  deck.doc->Undo();
  EXPECT_EQ(deck.Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(InteractionTest, DropBeforeTheFirstAndBelowEverything) {
  list->RebuildItems();
  list->SelectOnly(1);
  list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  list->SetDropIndex(0);
  list->DropSelection();
  EXPECT_EQ(deck.Order(), (std::vector<int>{2, 4, 1, 3, 5, 6}));
  // Below every item there is no slot: -1, and the drop appends.
  const QPoint below(10, list->GetViewRect().bottom() + 5);
  EXPECT_EQ(list->HitTestInsertion(below, list), -1);
  list->RebuildItems();
  list->SelectOnly(0);
  list->SetDropIndex(-1);
  list->DropSelection();
  EXPECT_EQ(deck.Order(), (std::vector<int>{4, 1, 3, 5, 6, 2}));
  // The strip left of a row's first item inserts before it.
  EXPECT_EQ(list->HitTestInsertion(QPoint(1, list->GetItemRect(0, LVIR_ICON).center().y()), list), 0);
}

TEST_F(InteractionTest, ARightClickDuringADragCancelsIt) {
  Click(1);
  const QPoint start = list->GetItemRect(1, LVIR_ICON).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
  Move(start + QPoint(12, 0), Qt::LeftButton);
  ASSERT_TRUE(list->IsDragging());
  Move(list->GetItemRect(4, framework::ui::LVIR_BOUNDS).center() + QPoint(list->GapX() / 2, 0), Qt::LeftButton);
  EXPECT_EQ(list->DropIndex(), 5);
  QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, start);
  EXPECT_FALSE(list->IsDragging());
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start);
  EXPECT_EQ(deck.Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(list->InsertionMark(), QRect(QPoint(-1, -1), QPoint(-1, -1)));
}

TEST_F(InteractionTest, TheInsertionMarkIsPaintedOverTheItems) {
  Click(1);
  const QImage clean = Picture();
  const QPoint start = list->GetItemRect(1, LVIR_ICON).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
  Move(start + QPoint(12, 0), Qt::LeftButton);
  Move(list->GetItemRect(4, framework::ui::LVIR_BOUNDS).center() + QPoint(list->GapX() / 2, 0), Qt::LeftButton);
  const QImage marked = Picture();
  // After item 4 (drop index 5): a vertical line at the cell's right edge between top + 2b and bottom - 2b.
  const QRect icon = list->GetItemRect(4, LVIR_ICON);
  const int x = icon.right() + 1;
  EXPECT_EQ(list->InsertionMark(), QRect(QPoint(x, icon.top() + 10), QPoint(x, icon.bottom() + 1 - 10)));
  EXPECT_EQ(marked.pixelColor(x, icon.center().y()), QColor(Qt::black));
  EXPECT_NE(clean.pixelColor(x, icon.center().y()), QColor(Qt::black));
  QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, start);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start);
  EXPECT_NE(Picture().pixelColor(x, icon.center().y()), QColor(Qt::black)) << "gone with a repaint";
}

TEST_F(InteractionTest, DeleteDeletesTheSelectedSlides) {
  Click(1);
  Click(2, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(deck.Order(), (std::vector<int>{1, 4, 5, 6}));
  EXPECT_EQ(list->GetItemCount(), 4);
}

TEST_F(InteractionTest, TheContextMenuOfThePaneLacksOpen) {
  std::vector<std::uint32_t> commands;
  CPListCtrl::SetPopupTracker([&](const base::MenuItem& popup, const QPoint&) {
    commands.clear();
    for (const base::MenuItem& item : popup.items) commands.push_back(item.command);
  });
  const QPoint at = list->GetItemRect(2, LVIR_ICON).center();
  QContextMenuEvent grid(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &grid);
  EXPECT_EQ(list->GetNextItem(-1, framework::ui::LVNI_SELECTED), 2) << "the item under the cursor is selected";
  EXPECT_NE(std::find(commands.begin(), commands.end(), thumbnail_ids::kOpenInNormalView), commands.end());
  list->SetFitToWidth();
  QContextMenuEvent pane(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &pane);
  EXPECT_FALSE(commands.empty());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), thumbnail_ids::kOpenInNormalView), commands.end());
  CPListCtrl::SetPopupTracker(nullptr);
}

TEST(TwoLists, ADropOverAnotherPresentationsListChangesNeitherOrder) {
  Registrations registrations;
  Deck a, b;
  QWidget host;
  host.resize(900, 480);
  auto make = [&](Deck& deck, QRect r, bool fit) {
    auto* list = new CPListCtrl;
    framework::ui::CCreateContext context;
    context.document = deck.doc.get();
    EXPECT_TRUE(list->Create(0x50000000, r, &host, thumbnail_ids::kList, context));
    if (fit) list->SetFitToWidth();
    list->Initialize();
    return list;
  };
  CPListCtrl* pane = make(a, QRect(0, 0, 160, 480), true);
  CPListCtrl* sorter = make(b, QRect(200, 0, 680, 480), false);
  host.show();
  QApplication::processEvents();
  ASSERT_EQ(pane->GetItemCount(), 6);
  const QPoint start = pane->GetItemRect(1, LVIR_ICON).center();
  QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, start);
  QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, start);
  auto move = [&](QPoint client) {
    QMouseEvent e(QEvent::MouseMove, QPointF(client), pane->viewport()->mapToGlobal(QPointF(client)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &e);
  };
  move(start + QPoint(0, 12));
  ASSERT_TRUE(pane->IsDragging());
  // Over the other list: a slot is computed (the hand cursor), but the drop is refused.
  const QPoint overSorter = pane->viewport()->mapFromGlobal(sorter->viewport()->mapToGlobal(
      sorter->GetItemRect(3, framework::ui::LVIR_BOUNDS).center() + QPoint(sorter->GapX() / 2, 0)));
  ASSERT_EQ(QApplication::widgetAt(pane->viewport()->mapToGlobal(overSorter)), sorter->viewport());
  move(overSorter);
  QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, overSorter);
  EXPECT_FALSE(pane->IsDragging());
  EXPECT_EQ(a.Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(b.Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  delete pane;
  delete sorter;
}

}  // namespace
