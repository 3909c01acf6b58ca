// The outline view in a plain host window: the tree follows the document (rebuilds, the current
// slide, added slides, the master view), a selection in the tree makes its slide current elsewhere
// without coming back, drag and drop moves one slide (QTest), and keys and commands reach navigation
// and deletion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "views/CPNotesView.h"
#include "views/CPOutlineView.h"
#include "views/CPSlideView.h"

namespace {

using framework::ui::HTREEITEM;

/// Records every hint of the document with its sender.
struct HintLog final : IPDocObserver {
  // The second value depends on the hint: a slide's id for kCurrentSlide, a slide's address for
  // kSlideAdded.
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> hints;
  std::int32_t id = -1;
  IPSObserver* site = nullptr;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t p) override { hints.push_back({h, p}); }
  void SetSite(IPSObserver* s) override { site = s; }
  std::int32_t* GetIdSlot() override { return &id; }
  int Count(std::uint32_t h) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matches.
    for (auto& [code, p] : hints) n += code == h;
    return n;
  }
};

/// The view with the hints that reach it.
struct CountingOutline final : CPOutlineView {
  std::vector<std::uint32_t> seen;
  // Notes the code first and then passes the hint on; without the call to the base class the tree
  // would no longer follow the document.
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override {
    seen.push_back(code);
    CPOutlineView::OnDocNotify(code, data);
  }
};

// The unnamed namespace keeps this type local to its file, so another test file can use the same
// name.
struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
};

// Five slides with the first one current. Tests compare three things after an action: the tree's
// items, the document's order and current slide, and the hints in `log` and `view->seen`.
struct OutlineTest : ::testing::Test {
  Registrations registrations;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  // Kept in the order of creation and never rearranged, so index i stands for slide number i + 1
  // wherever the slide has moved. Order() depends on this.
  std::vector<CPSlide*> slides;
  QWidget host;
  CountingOutline* view = nullptr;
  HintLog log;

  OutlineTest() {
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    for (int i = 0; i < 5; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(6);
      // The pointer is taken before the reference is moved into the document, since `s` cannot be
      // relied on afterwards.
      slides.push_back(s.get());
      doc->InsertSlide(std::move(s), -1);
    }
    selection->SelectSlide(slides[0], select_flags::kReplace);
    host.resize(220, 400);
    view = new CountingOutline;
    framework::ui::CCreateContext context;
    context.document = doc.get();
    EXPECT_TRUE(view->Create(context, &host));
    view->setGeometry(0, 0, 200, 300);
    host.show();
    QApplication::processEvents();
    view->OnInitialUpdate();  // as the frame does
    // Added only after the view's first update, and `seen` is cleared next, so both records start
    // empty and hold only what the test causes.
    doc->AddObserver(&log);
    view->seen.clear();
  }
  // The document has to forget the log before the members are destroyed: `log` is declared after
  // `doc` and so goes first, which would leave the document with a dangling pointer.
  ~OutlineTest() override {
    doc->RemoveObserver(&log);
    delete view;
  }
  framework::ui::CVLTreeCtrl& Tree() { return view->Tree(); }
  // Walks n siblings on from the first item, so Nth(0) is the root item itself. Null when the tree
  // has too few items.
  HTREEITEM Nth(int n) {
    HTREEITEM item = Tree().GetRootItem();
    while (n-- > 0 && item) item = Tree().GetNextSiblingItem(item);
    return item;
  }
  // In the coordinates of the tree's viewport, which is the widget that gets the mouse events.
  QPoint Centre(int n) { return Tree().GetItemRect(Nth(n), true).center(); }
  std::vector<QString> Names() {
    std::vector<QString> names;
    for (HTREEITEM i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i)) names.push_back(Tree().GetItemText(i));
    return names;
  }
  // The slides' numbers (1-5 as first made) in document order.
  std::vector<int> Order() {
    std::vector<int> order;
    for (std::int32_t i = 0; i < doc->Slides().GetCount(); ++i) {
      CPSlide* s = doc->Slides().GetAt(i).get();
      order.push_back(static_cast<int>(std::find(slides.begin(), slides.end(), s) - slides.begin()) + 1);
    }
    return order;
  }
  // Drags the item at `from` over the tree to the client point `to` of the tree's viewport and drops.
  void Drag(int from, QPoint to) {
    QWidget* vp = Tree().viewport();
    const QPoint start = Centre(from);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
        // The pointer travels in four equal steps, as a drag begins only with movement while the
        // button is down. From y = 90 to y = 30 it passes 75, 60 and 45, and the last step ends
        // exactly on `to`.
        const int steps = 4;
    for (int k = 1; k <= steps; ++k) QTest::mouseMove(vp, start + (to - start) * k / steps);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
  }
};

TEST_F(OutlineTest, TheTreeListsTheSlidesByNameWithTheCurrentOneSelected) {
  EXPECT_EQ(Tree().ControlId(), outline_ids::kTree);
  EXPECT_EQ(Tree().Style(), 0x50000020u);
  EXPECT_EQ(Tree().ImageList().size(), 2u) << "bitmaps 17006 and 17007";
  ASSERT_EQ(Tree().GetCount(), 5);
  std::u16string name;
  slides[2]->GetDisplayName(name);
  EXPECT_EQ(Names()[2], QString::fromStdU16String(name));
  // The number in a default name is the slide's id, not its place in the document.
  EXPECT_EQ(Names()[0], QString("Slide %1").arg(slides[0]->GetId()));
  // The item carries the slide's id, which leads from a selected item back to its slide.
  EXPECT_EQ(Tree().GetItemData(Nth(3)), static_cast<std::uintptr_t>(slides[3]->GetId()));
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(0));
  EXPECT_EQ(Tree().geometry(), QRect(0, 0, 200, 300)) << "the tree fills the view";
}

TEST_F(OutlineTest, ASelectionInTheTreeMakesItsSlideCurrentAndDoesNotComeBack) {
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Centre(3));
  EXPECT_EQ(selection->GetCurrentSlide(), slides[3]);
  ASSERT_EQ(log.Count(hint::kCurrentSlide), 1) << "the others are told";
  EXPECT_EQ(log.hints.back().second, static_cast<std::uintptr_t>(slides[3]->GetId()));
  // `seen` was emptied at the end of the fixture's constructor, so one entry here would mean the
  // click had come back to the view.
  EXPECT_TRUE(view->seen.empty()) << "the view's own hint does not reach it";

  Tree().setFocus();
  QTest::keyClick(&Tree(), Qt::Key_Up);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[2]) << "the keyboard too";

  // A change of the current slide elsewhere moves the caret without an echo.
  log.hints.clear();
  selection->SelectSlide(slides[4], select_flags::kReplace);
  doc->NotifyObservers(hint::kCurrentSlide, static_cast<std::uintptr_t>(slides[4]->GetId()));
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(4));
  // The test sent this one itself; a view that answered the hint with its own would make it 2.
  EXPECT_EQ(log.Count(hint::kCurrentSlide), 1) << "only the hint itself";
}

TEST_F(OutlineTest, DragAndDropMovesOneSlide) {
  // Dropped on an item above its start, a slide goes before that item: slide 5 onto slide 2 gives
  // 1, 5, 2, 3, 4. Dropped on one below, it goes after it: slide 2 onto slide 5 gives 1, 3, 4, 5,
  // 2. Below the last item means the end, and outside the pane nothing moves.
  struct Case {
    int from;
    int onto;  // the item dropped on; -1 below the last item; -2 outside the pane
    std::vector<int> order;
  };
  for (const Case& c : {Case{4, 1, {1, 5, 2, 3, 4}}, Case{1, 4, {1, 3, 4, 5, 2}}, Case{1, -1, {1, 3, 4, 5, 2}},
                        Case{0, -1, {2, 3, 4, 5, 1}}, Case{2, -2, {1, 2, 3, 4, 5}}}) {
    // Back to 1..5.
    for (int i = 0; i < 5; ++i) slides[i]->MoveBy(i - slides[i]->GetPosition());
    ASSERT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Always in viewport coordinates. For -1 it lies 40 pixels under the last row, in the empty
    // part of the tree; for -2 it lies 50 pixels under the view's lower edge.
    QPoint to;
    if (c.onto >= 0)
      to = Centre(c.onto);
    else if (c.onto == -1)
      to = QPoint(20, Tree().GetItemRect(Nth(4), true).bottom() + 40);
    else
      to = Tree().viewport()->mapFrom(view, QPoint(100, view->height() + 50));
    Drag(c.from, to);
    EXPECT_EQ(Order(), c.order) << "from " << c.from << " onto " << c.onto;
    // The drag must be over after every case, including the drop outside that moves nothing.
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(view->DraggedSlide(), nullptr) << "the reference goes with the drag";
    EXPECT_FALSE(Tree().InsertionLine()) << "no line after the drop";
    EXPECT_FALSE(view->DragImage().Dragging());
  }
  // The names follow the slides: after a move the tree shows them in the new order.
  std::u16string name;
  doc->Slides().GetAt(4)->GetDisplayName(name);
  EXPECT_EQ(Names()[4], QString::fromStdU16String(name));
}

TEST_F(OutlineTest, TheInsertionLineShowsAboveOrBelowTheItemUnderThePointer) {
  QWidget* vp = Tree().viewport();
  const QPoint start = Centre(3);
  QTest::mousePress(vp, Qt::LeftButton, {}, start);
  // Twelve pixels upwards are enough movement for the press to become a drag.
  QTest::mouseMove(vp, start + QPoint(0, -12));
  ASSERT_TRUE(view->IsDragging());
  EXPECT_EQ(view->DraggedSlide(), slides[3]);
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(3)) << "the dragged item is selected";
  EXPECT_TRUE(view->DragImage().Visible());
  QTest::mouseMove(vp, Centre(1));
  const QRect row1 = Tree().GetItemRect(Nth(1), true);
  ASSERT_TRUE(Tree().InsertionLine());
  // The line is drawn where the slide would land: over item 1 the dragged fourth slide would go
  // before it, so the line is above that row.
  EXPECT_EQ(Tree().InsertionLine()->y1(), row1.top() - 1) << "above an item over the start";
  QTest::mouseMove(vp, Centre(4));
  const QRect row4 = Tree().GetItemRect(Nth(4), true);
  ASSERT_TRUE(Tree().InsertionLine());
  EXPECT_EQ(Tree().InsertionLine()->y1(), row4.bottom() + 2) << "below one under it";
  EXPECT_EQ(Tree().InsertionLine()->x1(), 0);
  // Painted over the items: the row is black at the line.
  const QImage image = vp->grab().toImage();
  // qGray runs from 0 for black to 255, so a value under 40 accepts a nearly black pixel.
  EXPECT_LT(qGray(image.pixel(row4.center().x(), row4.bottom() + 2)), 40);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, Centre(4));
  // Slide 4 was let go on the item below its start, so it comes after slide 5.
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 5, 4}));
}

TEST_F(OutlineTest, HintsRebuildSelectAndAppend) {
  // A slide added is appended and selected until the next rebuild, whatever its place.
  CPRef<CPSlide> added = doc->CreateNormalSlide(6);
  CPSlide* raw = added.get();
  // Inserted as the first slide on purpose, so its place in the document differs from the end of
  // the tree, where the hint puts its item.
  doc->InsertSlide(std::move(added), 0);
  // This hint carries the slide's address, not its id as kCurrentSlide does.
  doc->NotifyObservers(hint::kSlideAdded, reinterpret_cast<std::uintptr_t>(raw));
  ASSERT_EQ(Tree().GetCount(), 6);
  EXPECT_EQ(Tree().GetItemData(Nth(5)), static_cast<std::uintptr_t>(raw->GetId()));
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(5));
  EXPECT_EQ(log.Count(hint::kCurrentSlide), 0) << "the view's own change does not go to the document";
  doc->NotifyObservers(hint::kViewsRebuild, 0);
  EXPECT_EQ(Tree().GetItemData(Nth(0)), static_cast<std::uintptr_t>(raw->GetId()));

  // No current slide: no caret after a rebuild, and selecting the current slide changes nothing.
  selection->DeleteSlides(0);
  // A deletion makes another slide current while there is one, so the loop runs until the
  // selection has none left.
  while (CPSlide* s = selection->GetCurrentSlide()) {
    selection->DeleteSlides(0);
    (void)s;
  }
  doc->NotifyObservers(hint::kViewsRebuild, 0);
  EXPECT_EQ(Tree().GetCount(), 0);
  view->SelectCurrentSlide();
  EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
}

TEST_F(OutlineTest, TheMasterViewListsTheMastersNamedFromTheirString) {
  doc->ActivateMasters();
  ASSERT_EQ(Tree().GetCount(), doc->Masters().GetCount());
  const std::int32_t id = doc->Masters().GetAt(0)->GetId();
  // The top bit of the id is left out of the name: an id of 0x80000001 would read "Master 1".
  EXPECT_EQ(Names()[0], QString("Master %1").arg(static_cast<std::uint32_t>(id) & 0x7FFFFFFF));
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(0));
  doc->ActivateSlides();
  EXPECT_EQ(Tree().GetCount(), 5);
}

TEST_F(OutlineTest, KeysAndCommandsReachNavigationDuplicationAndDeletion) {
  Tree().setFocus();
  QTest::keyClick(&Tree(), Qt::Key_End);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[4]);
  EXPECT_EQ(Tree().GetSelectedItem(), Nth(4));
  // The page keys move by one slide, not by a screenful: from the fifth slide to the fourth.
  QTest::keyClick(&Tree(), Qt::Key_PageUp);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[3]);
  QTest::keyClick(&Tree(), Qt::Key_Home);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[0]);
  QTest::keyClick(&Tree(), Qt::Key_PageDown);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[1]);

  // The second slide is current at this point, so it is the one that goes.
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_EQ(doc->GetSlideCount(), 4);
  EXPECT_EQ(Tree().GetCount(), 4);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 4, 5}));

  framework::CCmdUI ui(outline_ids::kEditClear);
  EXPECT_TRUE(ui.DoUpdate(*view, true));
  EXPECT_TRUE(ui.Enabled());
  // The copy brings the count from 4 to 5, and the clear command then deletes one slide again.
  EXPECT_TRUE(view->OnCommand(outline_ids::kDuplicateSlide));
  EXPECT_EQ(doc->GetSlideCount(), 5);
  EXPECT_TRUE(view->OnCommand(outline_ids::kEditClear));
  EXPECT_EQ(doc->GetSlideCount(), 4);
}

TEST(PaneViewClasses, AreMadeByName) {
  // The classes have to be registered before FindRuntimeClass can find them by name.
  RegisterViewClasses();
  for (const char* name : {"CPOutlineView", "CPNotesView", "CPSlideView"}) {
    const framework::RuntimeClass* cls = framework::FindRuntimeClass(name);
    ASSERT_NE(cls, nullptr) << name;
    // Made from the name alone, with no document or parent window. The caller owns the object, and
    // the test deletes it through its CPView type.
    framework::CCmdTarget* made = cls->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CPView*>(made), nullptr) << name;
    delete dynamic_cast<CPView*>(made);
  }
}

}  // namespace
