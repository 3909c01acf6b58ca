// The outline and notes views in their places: the real application opens a presentation into its
// document window, whose child frame makes the pane views by class name when their panes first show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "document/CPNotesSlide.h"
#include "objects/CPSelection.h"
#include "platform/base/Machine.h"
#include "views/CPNotesView.h"
#include "views/CPOutlineView.h"
#include "views/CPSlideView.h"

namespace {
namespace ids = child_frame_ids;

class Screen final : public base::IMachineFacts {
public:
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {1024, 768}; }
  base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }
};

struct PanesInFrame : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  PanesInFrame() {
    vl::RegisterDocumentWindows();
    base::SetMachine(std::make_unique<Screen>());
    app = std::make_unique<CPApp>();
    app->SetArguments({});
    EXPECT_TRUE(app->InitInstance());
    QApplication::processEvents();
  }
  ~PanesInFrame() override {
    app.reset();
    base::SetMachine(nullptr);
  }
  CChildFrame* Frame() const { return dynamic_cast<CChildFrame*>(app->MainFrame()->GetActiveChild()); }
  CPDoc* Doc() const { return dynamic_cast<CPDoc*>(app->Documents().front()); }
  template <typename View>
  View* PaneView(std::uint32_t id) {
    framework::ui::CVLDockingPane* pane = Frame()->PaneManager().FindPane(id);
    return pane ? dynamic_cast<View*>(pane->GetChild()) : nullptr;
  }
};

TEST_F(PanesInFrame, TheFrameMakesBothViewsAndTheyFollowTheDocument) {
  ASSERT_NE(Frame(), nullptr);
  CPDoc* doc = Doc();
  ASSERT_EQ(doc->GetSlideCount(), 1);
  // The notes pane shows from the start; the outline, a tab behind the thumbnails, when selected.
  auto* notes = PaneView<CPNotesView>(ids::kPaneNotes);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->Control().GetWindowText(), notes->Placeholder());
  Frame()->PaneManager().ShowPane(ids::kPaneOutline, true);
  QApplication::processEvents();
  auto* outline = PaneView<CPOutlineView>(ids::kPaneOutline);
  ASSERT_NE(outline, nullptr) << "made by class name when its pane first shows";
  EXPECT_EQ(outline->Tree().GetCount(), 1);

  ASSERT_NE(doc->NewSlide(6, true, true), nullptr);
  ASSERT_NE(doc->NewSlide(6, true, true), nullptr);
  EXPECT_EQ(outline->Tree().GetCount(), 3);
  CPSlide* first = doc->Slides().GetAt(0).get();

  // Notes typed for the first slide are stored when the outline makes another slide current, and
  // the slide view follows.
  outline->Tree().SelectItem(outline->Tree().GetRootItem());
  ASSERT_EQ(doc->GetSelection()->GetCurrentSlide(), first);
  notes->Control().setFocus();
  QApplication::processEvents();
  QTest::keyClicks(&notes->Control(), "in place");
  framework::ui::HTREEITEM second = outline->Tree().GetNextSiblingItem(outline->Tree().GetRootItem());
  outline->Tree().SelectItem(second);
  CPSlide* current = doc->GetSelection()->GetCurrentSlide();
  EXPECT_EQ(current, doc->Slides().GetAt(1).get());
  auto* page = dynamic_cast<CPNotesSlide*>(first->GetNotesSlide());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetNotesText(), nullptr);
  EXPECT_EQ(*page->GetNotesText(), u"in place");
  EXPECT_EQ(notes->ShownSlide(), current);
}

TEST_F(PanesInFrame, ACommandGoesToTheFocusedPaneViewFirst) {
  auto* notes = PaneView<CPNotesView>(ids::kPaneNotes);
  ASSERT_NE(notes, nullptr);
  notes->Control().setFocus();
  QApplication::processEvents();
  QTest::keyClicks(&notes->Control(), "undo me");
  ASSERT_EQ(notes->Control().GetWindowText(), u"undo me");
  // Undo is the document's too; the focused notes view takes it.
  EXPECT_TRUE(app->MainFrame()->ExecuteCommand(notes_ids::kUndo));
  EXPECT_NE(notes->Control().GetWindowText(), u"undo me");
}

}  // namespace
