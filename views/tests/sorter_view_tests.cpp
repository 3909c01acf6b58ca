// The slide sorter view as a host of its list: the zoom steps in and out, the commands it enables and
// disables in the grid and in the pane, select-all, the status text, and the release of the list's hold
// on the open and new-document hints.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/base/Resources.h"
#include "views/CPSlideSorterView.h"
#include "views/tests/ThumbnailFixture.h"

namespace {

using namespace thumbnail_test;

TEST(SorterZoomSteps, InAndOut) {
  struct Case {
    float from, in, out;
  } cases[] = {
      {0.5f, 0.66f, 0.33f}, {0.6f, 0.66f, 0.5f}, {0.75f, 1.0f, 0.66f}, {1.0f, 1.0f, 0.75f}, {0.25f, 0.33f, 0.25f},
      // Below the first step zoom in gives the first step; at or above 1.0 it stays.
      {0.2f, 0.25f, 0.25f}, {0.3f, 0.33f, 0.25f}, {1.5f, 1.5f, 0.25f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CPSlideSorterView::ZoomInFrom(c.from), c.in) << c.from;
    EXPECT_FLOAT_EQ(CPSlideSorterView::ZoomOutFrom(c.from), c.out) << c.from;
  }
}

// A view inside a plain host widget, over a deck whose first slide is already selected when the
// view is created. Derived fixtures choose between the grid and the pane through the constructor's
// flag.
struct SorterTest : ::testing::Test {
  Registrations registrations;
  Deck deck;
  QWidget host;
  CPSlideSorterView* view = new CPSlideSorterView;
  explicit SorterTest(bool pane = false) {
    deck.selection->SelectSlide(deck.slides[0], select_flags::kReplace);
    host.resize(640, 480);
    framework::ui::CCreateContext context;
    context.document = deck.doc.get();
    EXPECT_TRUE(view->Create(context, &host));
    // The pane mode is set after Create and before the first layout, so the view is shown for the
    // first time already fitted.
    if (pane) view->SetFitToPane(true);
    view->setGeometry(0, 0, 640, 480);
    host.show();
    QApplication::processEvents();
  }
  // Members are destroyed after this body has run, so the view goes while the host and the deck
  // still exist.
  ~SorterTest() override { delete view; }
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*view, true);
    return ui.Enabled();
  }
  bool Run(std::uint32_t id) {
    return view->OnCommand(id);
  }
};

TEST_F(SorterTest, ZoomCommandsStepTheListsZoom) {
  ASSERT_NE(view->List(), nullptr);
  EXPECT_EQ(view->List()->geometry(), QRect(0, 0, 640, 480));
  EXPECT_FLOAT_EQ(view->GetZoom(), 0.75f);
  EXPECT_TRUE(Enabled(sorter_ids::ID_ZOOM_IN));
  EXPECT_TRUE(Enabled(sorter_ids::ID_ZOOM_OUT));
  // SetZoom also takes values between the steps, and setting the start afresh keeps one row's
  // result out of the next.
  for (auto [from, in] : {std::pair{0.5f, 0.66f}, {0.6f, 0.66f}, {0.75f, 1.0f}, {1.0f, 1.0f}, {0.2f, 0.25f}}) {
    view->SetZoom(from, false);
    EXPECT_TRUE(Run(sorter_ids::ID_ZOOM_IN));
    EXPECT_FLOAT_EQ(view->GetZoom(), in) << from;
  }
  for (auto [from, out] : {std::pair{0.5f, 0.33f}, {0.6f, 0.5f}, {0.25f, 0.25f}, {1.0f, 0.75f}, {0.2f, 0.25f}}) {
    view->SetZoom(from, false);
    EXPECT_TRUE(Run(sorter_ids::ID_ZOOM_OUT));
    EXPECT_FLOAT_EQ(view->GetZoom(), out) << from;
  }
  view->List()->WaitForWorker();
  EXPECT_EQ(view->GetZoomList(), base::LoadStringOrEmpty(sorter_ids::kZoomList));
  EXPECT_FALSE(view->GetZoomList().empty());
}

TEST_F(SorterTest, EditCommandsAreDisabledAndSelectAllSelectsEverySlide) {
  for (std::uint32_t id : {sorter_ids::ID_EDIT_COPY, sorter_ids::ID_EDIT_CUT, sorter_ids::ID_EDIT_PASTE,
                           sorter_ids::ID_EDIT_PASTE_SPECIAL})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Run(sorter_ids::ID_EDIT_SELECT_ALL));
  EXPECT_EQ(view->List()->GetSelectedCount(), 6);
  // The list's selection must reach the document's selection too, six slides in both.
  EXPECT_EQ(deck.selection->GetSlideCount(), 6);
  framework::CCmdUI status(sorter_ids::kStatusPane);
  EXPECT_TRUE(status.DoUpdate(*view, true));
  EXPECT_EQ(status.Text().value_or(u""), base::LoadStringOrEmpty(sorter_ids::kCaption));
}

TEST_F(SorterTest, TheOpenAndNewHintsReleaseTheHold) {
  CPListCtrl* list = view->List();
  EXPECT_EQ(list->HoldCount(), 1) << "held from the start";
  list->Refresh(true);
  list->WaitForWorker();
  EXPECT_EQ(list->HoldCount(), 2);
  // Counted once the worker is idle, so the difference below is just what the released hold lets
  // through: six renders, one for each slide.
  const int before = list->RenderCount();
  deck.doc->NotifyObservers(hint::kNewDocument, 0);
  // The hint drops the count from 2 straight to 0, not by one. A second hint at 0 leaves it there.
  EXPECT_EQ(list->HoldCount(), 0);
  list->WaitForWorker();
  EXPECT_EQ(list->RenderCount(), before + 6);
  deck.doc->NotifyObservers(hint::kDocumentOpened, 0);
  EXPECT_EQ(list->HoldCount(), 0);
}

struct PaneSorterTest : SorterTest {
  PaneSorterTest() : SorterTest(true) {}
};

TEST_F(PaneSorterTest, ThePaneHasNoZoomAndLeavesTheStatusText) {
  EXPECT_TRUE(view->List()->IsFitToWidth());
  EXPECT_EQ(view->GetZoom(), -1.0f);
  EXPECT_FALSE(Enabled(sorter_ids::ID_ZOOM_IN));
  EXPECT_FALSE(Enabled(sorter_ids::ID_ZOOM_OUT));
  // The view answers -1 for its zoom in the pane, so the list's own zoom is what can show that the
  // command changed nothing.
  const float zoom = view->List()->GetZoom();
  Run(sorter_ids::ID_ZOOM_IN);
  EXPECT_EQ(view->List()->GetZoom(), zoom);
  framework::CCmdUI status(sorter_ids::kStatusPane);
  // False means that the view did not handle the update, and the text stays unset.
  EXPECT_FALSE(status.DoUpdate(*view, false));
  EXPECT_FALSE(status.Text().has_value());
  // Enter in the pane asks to open, which does nothing here (no tabbed view above).
  QTest::keyClick(view->List(), Qt::Key_Return);
}

}  // namespace
