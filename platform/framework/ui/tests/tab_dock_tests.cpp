/*
 * Checks a tab control whose tabs may share a window, and a docking pane manager that shows,
 * hides, saves and restores its panes. A click passes through OnItemClick, which the test's
 * subclass can refuse, and a changed selection arrives through selChanged. The pane fixture
 * answers the about-to-show notice by attaching an edit, so the notified ids tell when a pane
 * received its window. The layout tests capture a state, change the panes and apply the state
 * again, partly by way of the application profile.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "platform/base/Profile.h"
#include "platform/framework/ui/DockingPanes.h"
#include "platform/framework/ui/TabControl.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {
using framework::ui::CVLDockingPane;
using framework::ui::CVLDockingPaneLayout;
using framework::ui::CVLDockingPaneManager;
using framework::ui::CVLTabControl;

// ---- tab control ------------------------------------------------------------------------------------

/// Refuses clicks on tabs whose data is 9, as the show tab of the document window does.
class RefusingTabs final : public CVLTabControl {
public:
  RefusingTabs() : CVLTabControl(nullptr, 18060) {}
  void OnItemClick(int index) override {
    // Recorded before the decision, so refused clicks are listed too. The base call is what
    // selects the tab; without it the click has no effect.
    clicked.push_back(index);
    if (GetItemData(index) != 9) CVLTabControl::OnItemClick(index);
  }
  std::vector<int> clicked;
};

// Tabs 0 and 1 share one window, tab 2 has its own, and tab 3 has none and carries the data word 9
// that RefusingTabs refuses.
struct Tabs : ::testing::Test {
  RefusingTabs tabs;
  QWidget* shared = new QWidget;
  QWidget* other = new QWidget;
  std::vector<int> changes;
  Tabs() {
    tabs.resize(400, 300);
    tabs.selChanged = [this](CVLTabControl& t) { changes.push_back(t.GetSelectedItem()); };
    const QWidget* windows[] = {shared, shared, other, nullptr};
    const std::uint32_t data[] = {2, 3, 4, 9};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(tabs.InsertItem(i, QStringLiteral("Tab %1").arg(i), const_cast<QWidget*>(windows[i]), 0), i);
      tabs.SetItemData(i, data[i]);
    }
    tabs.show();
    // Click aims at tab rectangles and the tests ask isVisible, which is true only for widgets in
    // a shown window, so the fixture waits for the window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  }
  void Click(int index) {
    QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, {}, tabs.TabBar()->tabRect(index).center());
  }
};

TEST_F(Tabs, EachTabKeepsItsDataWordAndTheFirstDataIsFound) {
  EXPECT_EQ(tabs.GetItemCount(), 4);
  EXPECT_EQ(tabs.GetItemData(1), 3u);
  // An index without a tab answers 0, which cannot be told from a stored 0.
  EXPECT_EQ(tabs.GetItemData(7), 0u);
  EXPECT_EQ(tabs.FindItemByData(4), 2);
  EXPECT_EQ(tabs.FindItemByData(5), -1);
  tabs.SetItemData(3, 4);
  EXPECT_EQ(tabs.FindItemByData(4), 2) << "the first in tab order";
}

TEST_F(Tabs, TheProgramsSelectionIsReportedAsAClickIs) {
  EXPECT_TRUE(changes.empty()) << "inserting tabs reports nothing";
  tabs.SetSelectedItem(0);
  EXPECT_EQ(changes, (std::vector<int>{0})) << "the first selection of the tab made current on insertion";
  tabs.SetSelectedItem(2);
  Click(1);
  EXPECT_EQ(changes, (std::vector<int>{0, 2, 1}));
  // Selecting from code does not pass through OnItemClick, so the override sees the mouse click
  // alone and cannot refuse SetSelectedItem.
  EXPECT_EQ(tabs.clicked, (std::vector<int>{1}));
  tabs.SetSelectedItem(1);  // no change: nothing to report
  // No tab has this index, so the selection stays where it is and nothing is reported.
  tabs.SetSelectedItem(17);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(Tabs, AClickTheOverrideRefusesSelectsNothing) {
  tabs.SetSelectedItem(2);
  changes.clear();
  // Tab 3 holds 9, so the override keeps the click from the base and tab 2 stays selected with its
  // window in view.
  Click(3);
  EXPECT_EQ(tabs.clicked, (std::vector<int>{3}));
  EXPECT_EQ(tabs.GetSelectedItem(), 2);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(other->isVisible());
}

TEST_F(Tabs, OneWindowServesTwoTabsAndOnlyTheSelectedTabsWindowShows) {
  tabs.SetSelectedItem(0);
  EXPECT_TRUE(shared->isVisible());
  EXPECT_FALSE(other->isVisible());
  tabs.SetSelectedItem(1);
  EXPECT_TRUE(shared->isVisible()) << "the same window for the second tab";
  EXPECT_EQ(tabs.GetItemWindow(0), tabs.GetItemWindow(1));
  tabs.SetSelectedItem(2);
  EXPECT_FALSE(shared->isVisible());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(tabs.GetItemWindow(3), nullptr);
}

// ---- docking panes ----------------------------------------------------------------------------------

struct Panes : ::testing::Test {
  QMainWindow frame;
  CVLDockingPaneManager manager;
  CVLDockingPane* left = nullptr;
  CVLDockingPane* behind = nullptr;
  CVLDockingPane* bottom = nullptr;
  std::vector<std::uint32_t> notified;
  Panes() {
    // Done here and again in the destructor, as the profile is shared by the whole test program
    // and a layout saved in one test could otherwise turn up in another.
    base::SetAppProfile(nullptr);
    frame.setCentralWidget(new QWidget);
    frame.resize(1000, 700);
    EXPECT_TRUE(manager.InstallDockingPanes(&frame));
    EXPECT_FALSE(manager.InstallDockingPanes(&frame));
    // Set before the frame is shown, since the first notices come while the panes come into view.
    // Attaching a window here is what keeps the same pane from being announced again.
    manager.notify = [this](int code, CVLDockingPane* pane) {
      EXPECT_EQ(code, framework::ui::kPaneAboutToShow);
      notified.push_back(pane->GetID());
      auto* edit = new QLineEdit;
      edit->setObjectName(QStringLiteral("view%1").arg(pane->GetID()));
      pane->Attach(edit);
      return 1;
    };
    bottom = manager.CreatePane(3, QRect(0, 0, 200, 120), framework::ui::pane_direction::kBottom);
    left = manager.CreatePane(1, QRect(0, 0, 200, 120), framework::ui::pane_direction::kLeft);
    behind = manager.CreatePane(2, QRect(0, 0, 200, 120), framework::ui::pane_direction::kLeft);
    manager.AttachPane(behind, left);
    // Puts pane 1 in front of the tab group, so pane 2 stays out of view when the frame is first
    // shown and gets no window yet.
    left->raise();
  }
  ~Panes() override { base::SetAppProfile(nullptr); }
  void Show() {
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
  }
};

TEST_F(Panes, APaneIsMadeOnceAndRefusedForAnIdInUse) {
  EXPECT_EQ(manager.CreatePane(1, QRect(0, 0, 10, 10), 0), nullptr);
  EXPECT_EQ(manager.FindPane(2), behind);
  EXPECT_EQ(manager.GetPaneList().size(), 3u);
  EXPECT_EQ(frame.tabifiedDockWidgets(left), QList<QDockWidget*>{behind});
}

TEST_F(Panes, TheOwnerIsToldBeforeAPaneWithoutAWindowIsShownAndOnlyThen) {
  Show();
  // The front panes came into view: each got its window once; the pane behind the tab did not.
  std::sort(notified.begin(), notified.end());
  EXPECT_EQ(notified, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(behind->GetChild(), nullptr);
  EXPECT_TRUE(behind->IsShown()) << "a tab behind another is still shown";
  notified.clear();
  manager.ShowPane(2, true);
  EXPECT_EQ(notified, (std::vector<std::uint32_t>{2}));
  ASSERT_NE(behind->GetChild(), nullptr);
  // Closing hides the pane but keeps its window, which is why the next ShowPane adds no notice.
  manager.ClosePane(2);
  EXPECT_TRUE(behind->IsClosed());
  manager.ShowPane(2);
  EXPECT_EQ(notified.size(), 1u) << "a pane that has its window is shown without a notice";
}

TEST_F(Panes, TheFocusedPaneIsTheOneHoldingTheFocus) {
  Show();
  EXPECT_EQ(manager.GetFocusedPane(), nullptr);
  frame.activateWindow();
  // The window exists by now: it was attached when Show brought the bottom pane into view.
  bottom->GetChild()->setFocus();
  QApplication::processEvents();
  if (QApplication::focusWidget() != bottom->GetChild()) GTEST_SKIP() << "no keyboard focus on this platform";
  EXPECT_EQ(manager.GetFocusedPane(), bottom);
}

TEST_F(Panes, ALayoutBringsBackWhatItCaptured) {
  Show();
  CVLDockingPaneLayout all(&manager);
  all.Capture();
  manager.CloseAllPanes();
  // Captured with the panes closed, the opposite of `all`, so applying the two in turn has to show
  // the panes and then close them again.
  CVLDockingPaneLayout none(&manager);
  none.Capture();
  ASSERT_TRUE(all.Apply());
  QApplication::processEvents();
  EXPECT_TRUE(left->IsShown() && behind->IsShown() && bottom->IsShown());
  ASSERT_TRUE(none.Apply());
  EXPECT_TRUE(left->IsClosed() && behind->IsClosed() && bottom->IsClosed());
  CVLDockingPaneLayout copy(&manager);
  copy.Copy(all);
  ASSERT_TRUE(copy.Apply());
  EXPECT_TRUE(bottom->IsShown());
  EXPECT_FALSE(CVLDockingPaneLayout(&manager).Apply()) << "an empty layout applies nothing";
}

TEST_F(Panes, LayoutsGoThroughTheProfileAndDamagedOrForeignOnesAreRefused) {
  Show();
  manager.ClosePane(3);
  CVLDockingPaneLayout saved(&manager);
  saved.Capture();
  ASSERT_TRUE(saved.Save(u"en_NormalView"));
  // Opens the pane again after saving, so it can end up closed only if the loaded layout is really
  // applied.
  manager.ShowPane(3);
  CVLDockingPaneLayout loaded(&manager);
  ASSERT_TRUE(loaded.Load(u"en_NormalView"));
  ASSERT_TRUE(loaded.Apply());
  EXPECT_TRUE(bottom->IsClosed());
  EXPECT_FALSE(loaded.Load(u"fr_NormalView")) << "nothing kept under another language";

  const std::u16string good = saved.Serialize();
  // The text is a version word, the pane ids and the encoded state, separated by spaces. The part
  // after the last space is kept to build cases with a good state behind a wrong head.
  const std::u16string state = good.substr(good.rfind(u' ') + 1);
  // The id list has to agree with the manager's panes 1, 2 and 3: one id too few or too many is
  // refused even with a good state.
  const std::u16string cases[] = {
      u"",
      u"garbage",
      u"VLPANES1 1,2,3 !!!not-base64!!!",
      u"VLPANES1 1,2,3 AAAA",                  // decodes, but is no dock state
      u"VLPANES1 1,2 " + state,                // kept for other panes
      u"VLPANES1 1,2,3,4 " + state,
      u"VLPANES2 1,2,3 " + state,              // another version
      u"VLPANES1 1,x,3 " + state,
      good.substr(0, good.size() / 2),         // cut short
  };
  for (const std::u16string& text : cases) {
    // Written directly under the section and key that Load reads, as Save would never produce
    // these texts.
    base::AppProfile().WriteString(u"en_SortView", u"Layout", text);
    CVLDockingPaneLayout layout(&manager);
    EXPECT_FALSE(layout.Load(u"en_SortView")) << QString::fromStdU16String(text).left(40).toStdString();
    EXPECT_FALSE(layout.IsValid());
  }
  // The same place with the good text loads, which shows that the refusals came from the texts and
  // not from the way they were stored.
  base::AppProfile().WriteString(u"en_SortView", u"Layout", good);
  EXPECT_TRUE(CVLDockingPaneLayout(&manager).Load(u"en_SortView"));
}

TEST_F(Panes, PreviewHidesTheShownPanesAndBringsBackOnlyThem) {
  Show();
  // Closed before the preview starts, so leaving the preview must not open it: the manager has to
  // remember which panes it hid itself.
  manager.ClosePane(3);
  manager.OnSetPreviewMode(true);
  EXPECT_TRUE(left->IsClosed() && behind->IsClosed());
  manager.OnSetPreviewMode(false);
  EXPECT_TRUE(left->IsShown() && behind->IsShown());
  EXPECT_TRUE(bottom->IsClosed());
}

TEST_F(Panes, IconsLoseTheirMaskColour) {
  // RGB32 carries no transparency, so a clear pixel in the icon can only come from the mask
  // colour. The black pixel differs from the mask and has to stay opaque.
  QImage bitmap(16, 16, QImage::Format_RGB32);
  bitmap.fill(QColor(0xCA, 0xD9, 0xED));
  bitmap.setPixel(3, 3, qRgb(0, 0, 0));
  manager.SetIcon(1, bitmap, QColor(0xCA, 0xD9, 0xED));
  // Converted to plain ARGB32 because a pixmap may hand back another format, and the alpha and
  // colour are compared exactly.
  const QImage icon = manager.GetIcon(1).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(icon.pixel(3, 3), qRgba(0, 0, 0, 255));
}

}  // namespace
