// The slide sorter in its two places in the real application's document window: the tabbed view's
// sorter tab (window id 0xE902, a zoomable grid) and the thumbnails pane (made when the pane first
// shows, fitted to the pane); Enter or a double click in the sorter tab opens the slide in the normal
// view, in the pane nothing happens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/gfx/Color.h"
#include "platform/base/Machine.h"
#include "views/CPSlideSorterView.h"
#include "views/CPTabbedView.h"

namespace {
namespace ids = child_frame_ids;

class Screen final : public base::IMachineFacts {
public:
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {1024, 768}; }
  base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }
};

struct SorterInFrame : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  SorterInFrame() {
    vl::RegisterDocumentWindows();
    base::SetMachine(std::make_unique<Screen>());
    app = std::make_unique<CPApp>();
    app->SetArguments({});
    EXPECT_TRUE(app->InitInstance());
    QApplication::processEvents();
  }
  ~SorterInFrame() override {
    app.reset();
    base::SetMachine(nullptr);
  }
  CChildFrame* Frame() const { return dynamic_cast<CChildFrame*>(app->MainFrame()->GetActiveChild()); }
  CPDoc* Doc() const { return dynamic_cast<CPDoc*>(app->Documents().front()); }
  CPTabbedView* Tabbed() const { return Frame() ? Frame()->GetTabbedView() : nullptr; }
  CPSlideSorterView* SorterTab() const {
    CPTabbedView* tabbed = Tabbed();
    if (!tabbed) return nullptr;
    const int tab = tabbed->FindTabByMode(view_mode::kSorter);
    return tab < 0 ? nullptr : dynamic_cast<CPSlideSorterView*>(tabbed->TabControl()->GetItemWindow(tab));
  }
};

TEST_F(SorterInFrame, TheSorterTabAndThePaneViewWithEnterAndDoubleClick) {
  ASSERT_NE(Frame(), nullptr);
  CPDoc* doc = Doc();
  ASSERT_NE(doc->NewSlide(6, true, true), nullptr);
  ASSERT_NE(doc->NewSlide(6, true, true), nullptr);
  ASSERT_EQ(doc->GetSlideCount(), 3);
  CPTabbedView* tabbed = Tabbed();
  ASSERT_NE(tabbed, nullptr);
  CPSlideSorterView* sorter = SorterTab();
  ASSERT_NE(sorter, nullptr) << "the sorter tab exists now";
  EXPECT_EQ(ViewWindowId(sorter), 0xE902u);
  EXPECT_EQ(tabbed->TabControl()->GetItemCount(), 4);
  EXPECT_FALSE(sorter->List()->IsFitToWidth());
  EXPECT_FLOAT_EQ(sorter->GetZoom(), 0.75f);
  EXPECT_EQ(sorter->List()->GetItemCount(), 3);

  // The pane's view: made when the pane first shows, in fit-to-width mode.
  Frame()->PaneManager().ShowPane(ids::kPaneSorter, true);
  QApplication::processEvents();
  auto* pane = dynamic_cast<CPSlideSorterView*>(Frame()->SorterPaneView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(ViewWindowId(pane), ids::kSorterViewId);
  EXPECT_TRUE(pane->List()->IsFitToWidth());
  EXPECT_EQ(pane->GetZoom(), -1.0f);
  EXPECT_EQ(pane->List()->GetItemCount(), 3);
  EXPECT_EQ(pane->List()->CellWidth(), pane->List()->ClientRect().width() - 20);

  // Enter in the sorter tab opens the selected slide in the normal view.
  tabbed->ViewSlideSorter();
  QApplication::processEvents();
  ASSERT_EQ(tabbed->GetViewMode(), view_mode::kSorter);
  sorter->List()->SelectOnly(2);
  QTest::keyClick(sorter->List(), Qt::Key_Return);
  EXPECT_EQ(tabbed->GetViewMode(), view_mode::kNormal);
  EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), doc->Slides().GetAt(2).get());

  // A double click does the same; in the pane both do nothing.
  tabbed->ViewSlideSorter();
  QApplication::processEvents();
  const QPoint at = sorter->List()->GetItemRect(1, framework::ui::LVIR_ICON).center();
  QTest::mouseClick(sorter->List()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(sorter->List()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(tabbed->GetViewMode(), view_mode::kNormal);
  EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), doc->Slides().GetAt(1).get());
  tabbed->ViewSlideSorter();
  QApplication::processEvents();
  pane->List()->SelectOnly(0);
  QTest::keyClick(pane->List(), Qt::Key_Return);
  const QPoint inPane = pane->List()->GetItemRect(0, framework::ui::LVIR_ICON).center();
  QTest::mouseDClick(pane->List()->viewport(), Qt::LeftButton, {}, inPane);
  EXPECT_EQ(tabbed->GetViewMode(), view_mode::kSorter);
}

// With VL_SORTER_SHOTS naming a folder: pictures of the sorter tab at zooms 0.33 and 1.0 and of the
// thumbnails pane beside a slide, for people to look at (nothing is checked).
TEST_F(SorterInFrame, Screenshots) {
  const char* folder = std::getenv("VL_SORTER_SHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "VL_SORTER_SHOTS not set";
  ASSERT_NE(Frame(), nullptr);
  CPDoc* doc = Doc();
  const gfx::COLORREF fills[] = {gfx::RGB(220, 40, 40), gfx::RGB(40, 120, 220), gfx::RGB(40, 170, 80), gfx::RGB(230, 170, 30)};
  for (int i = 0; i < 11; ++i) {
    CPSlide* slide = doc->NewSlide(6, true, true);
    ASSERT_NE(slide, nullptr);
    auto change = doc->ChangeScope();
    for (int k = 0; k <= i % 4; ++k) {
      const CPRectF r(60.0f + 150 * k, 200.0f + 20 * k, 200.0f + 150 * k, 420.0f - 10 * k);
      CPRef<CPSlideObject> o;
      slide->CreateObjectWithBounds(o, k % 2 ? 3 : 1, &r, 0);
      if (!o) continue;
      ComRef<IAttributeSet> a;
      o->ClientDrawing()->GetAttributes(a.Receive());
      a->SetValue(443, 1);
      a->SetValue(385, static_cast<std::int32_t>(fills[k]));
      slide->AppendObject(std::move(o));
    }
  }
  doc->Slides().GetAt(4)->GetAnimationSettings().SetHidden(1);
  app->MainFrame()->resize(1280, 800);
  Frame()->PaneManager().ShowPane(ids::kPaneSorter, true);
  QApplication::processEvents();
  CPTabbedView* tabbed = Tabbed();
  CPSlideSorterView* sorter = SorterTab();
  ASSERT_NE(sorter, nullptr);
  auto settle = [](CPSlideSorterView* v) {
    v->List()->WaitForWorker();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  tabbed->ViewSlideSorter();
  sorter->List()->SetHoldCount(0);
  for (auto [zoom, name] : {std::pair{0.33f, "sorter-033.png"}, {1.0f, "sorter-100.png"}}) {
    sorter->SetZoom(zoom, false);
    settle(sorter);
    app->MainFrame()->grab().save(QString::fromUtf8(folder) + "/" + name);
  }
  tabbed->ViewNormal();
  auto* pane = dynamic_cast<CPSlideSorterView*>(Frame()->SorterPaneView());
  ASSERT_NE(pane, nullptr);
  pane->List()->SetHoldCount(0);
  pane->List()->Refresh(true);
  settle(pane);
  app->MainFrame()->grab().save(QString::fromUtf8(folder) + "/pane-beside-slide.png");
}

}  // namespace
