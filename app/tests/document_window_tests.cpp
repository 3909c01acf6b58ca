/*
 * Runs the whole application against recording classes and checks its document windows. The
 * fixture registers the classes, starts the program with one document, and lets tests click tabs
 * or send commands to the main window, then read view modes, pane visibility and command checks.
 * Classes are looked up by name when windows are built, so replacements have to be registered
 * before Start. Pane arrangements are stored when the window goes, so tests of stored layouts
 * destroy the application before they look at the profile. The last tests cover the services that
 * the shell offers to documents and slides.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DocumentCommands.h"
#include "app/SlidePane.h"
#include "app/CPApp.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPSlide.h"
#include "document/IPAppServices.h"
#include "document/IPInsertServices.h"
#include "objects/CPSelection.h"
#include "platform/base/Machine.h"
#include "platform/framework/RuntimeClass.h"
#include "views/CPSlideView.h"
#include "views/CPTabbedView.h"
#include "views/CPView.h"
#include "tests/support/TestPaths.h"

namespace {
namespace ids = child_frame_ids;
using framework::ui::CVLDockingPane;

// The recording views and the slide view both take this command, so it shows which of them the
// route reaches first.
constexpr std::uint32_t kCancelTool = 40259;

// The document of these tests: the program's slide kinds; it records the shows it is asked to start
// and can start without slides or masters.
int gShowStarts = 0;
// Global because the application makes the document from its registered class, which leaves a test
// no object to set up beforehand. The fixture's constructor resets these values for each test.
std::int32_t gShowFrom = -1;
bool gEmptyDocuments = false;

// Registered under the name CPDoc, so the application makes this class in place of the usual one.
// It notes the slide a show should start from and runs no show.
class RecordingDoc : public CPDoc {
public:
  RecordingDoc() { SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make); }
  void StartSlideShow(std::int32_t start) override {
    ++gShowStarts;
    gShowFrom = start;
  }
  // Returning true without calling the base reports success for a document with neither slides nor
  // masters, so its window still opens.
  bool OnNewDocument() override { return gEmptyDocuments ? true : CPDoc::OnNewDocument(); }
};

// Stand-ins for the pane and sorter views that come with other parts of the program.
std::vector<std::string> gLog;

// Logs its first update and the tool command under the name it was given. The three classes below
// share this code, and the name in the log tells them apart.
class StandInView : public CPView {
public:
  explicit StandInView(std::string name) : name_(std::move(name)) {}
  void OnInitialUpdate() override { gLog.push_back(name_ + " initial update"); }
  void OnCancel() { gLog.push_back(name_ + " command"); }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    // Chained to the map of CPView, so commands other than this one are still handled as in a
    // usual view. Being static, the map is built once and serves the three derived classes.
    static const framework::MessageMap map(CPView::GetMessageMap(),
                                           {framework::Command<&StandInView::OnCancel>(kCancelTool)});
    return &map;
  }

private:
  std::string name_;
};
// The registry makes views by class name without arguments, hence a class with a default
// constructor for each pane.
struct OutlineStandIn final : StandInView {
  OutlineStandIn() : StandInView("outline") {}
};
struct NotesStandIn final : StandInView {
  NotesStandIn() : StandInView("notes") {}
};
struct SorterStandIn final : StandInView, IPFitToPaneView {
  SorterStandIn() : StandInView("sorter") {}
  // Logs whether the view was asked to fit its pane, which tells the thumbnails pane from the
  // sorter's own tab.
  void SetFitToPane(bool fit) override { gLog.push_back(fit ? "sorter fit" : "sorter unfit"); }
};

// Fixed facts about the machine, so pane widths and the small-screen rule do not depend on where
// the tests run.
class Screen final : public base::IMachineFacts {
public:
  Screen(int w, int h) : w_(w), h_(h) {}
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {w_, h_}; }
  base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }

private:
  int w_, h_;
};

struct DocWindow : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  QTemporaryDir folder;

  // The order matters: the program's window classes are registered first, then the sorter view is
  // taken out and the document class is replaced. The other way round, the program's registration
  // would put its own classes back.
  DocWindow() {
    vl::RegisterDocumentWindows();
    // The program registers its sorter view; these tests bring their own stand-in where they want one.
    framework::UnregisterRuntimeClass("CPSlideSorterView");
    framework::RegisterClassOf<RecordingDoc>("CPDoc");
    gShowStarts = 0;
    gShowFrom = -1;
    gEmptyDocuments = false;
    gLog.clear();
    // At 768 pixels this height lies above the small-screen limit of 600, so tests start with the
    // normal arrangement.
    base::SetMachine(std::make_unique<Screen>(1024, 768));
  }
  ~DocWindow() override {
    // The application goes first, while its classes and the machine facts are still in place,
    // because closing its windows still uses them.
    app.reset();
    for (const char* name : {"CPOutlineView", "CPNotesView", "CPSlideSorterView"}) framework::UnregisterRuntimeClass(name);
    base::SetMachine(nullptr);
  }
  /// The profile in a file of the test's own folder (the layouts outlive the application).
  void UseProfileFile() { base::SetAppProfile(base::MakeIniProfile((folder.path() + "/vlpresent.ini").toStdString())); }
  // Call this before Start: the tabs are laid out from the classes known at that moment, and with
  // a sorter view there are four instead of three.
  static void WithPaneViews() {
    framework::RegisterClassOf<OutlineStandIn>("CPOutlineView");
    framework::RegisterClassOf<NotesStandIn>("CPNotesView");
    framework::RegisterClassOf<SorterStandIn>("CPSlideSorterView");
  }
  // InitInstance opens one new document by itself. The events are then processed so that the
  // window is shown and the views of visible panes are made before a test looks at them.
  void Start() {
    app = std::make_unique<CPApp>();
    // The empty list keeps the test program's own command line away from the application.
    app->SetArguments({});
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->Documents().size(), 1u);
    QApplication::processEvents();
  }
  void Restart() {
    app.reset();
    Start();
  }
  // Null while there is no application, no main window or no active document window, so Tabbed can
  // pass the absence on.
  CChildFrame* Frame() const {
    return app && app->MainFrame() ? dynamic_cast<CChildFrame*>(app->MainFrame()->GetActiveChild()) : nullptr;
  }
  CPTabbedView* Tabbed() const { return Frame() ? Frame()->GetTabbedView() : nullptr; }
  CPDoc* Doc() const { return dynamic_cast<CPDoc*>(app->Documents().front()); }
  CVLDockingPane* Pane(std::uint32_t id) const { return Frame()->PaneManager().FindPane(id); }
  bool Shown(std::uint32_t id) const { return Pane(id) && Pane(id)->IsShown(); }
  // Sends an update request through the main window, as a menu does before it opens, and returns
  // the check mark: 1 for set, 0 for clear.
  int Check(std::uint32_t id) const {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*app->MainFrame(), false);
    return ui.Checked();
  }
  // Clicks the middle of the tab with the mouse instead of calling the view, so the tab control's
  // own handling is tested too.
  void ClickTab(int index) {
    QTabBar* bar = Tabbed()->TabControl()->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
};

// ---- the tabbed view --------------------------------------------------------------------------------

TEST_F(DocWindow, TheTabsWithoutASorterViewAreNormalMasterAndShow) {
  Start();
  CPTabbedView* t = Tabbed();
  ASSERT_NE(t, nullptr);
  auto* tabs = t->TabControl();
  ASSERT_EQ(tabs->GetItemCount(), 3) << "the sorter's tab is left out while it has no view";
  EXPECT_EQ(tabs->GetItemCaption(0), QStringLiteral("Normal"));
  EXPECT_EQ(tabs->GetItemCaption(1), QStringLiteral("Slide Master"));
  EXPECT_EQ(tabs->GetItemCaption(2), QStringLiteral("Slide Show"));
  // Normal and Slide Master share one window; what differs is whether the document's slides or its
  // masters are current.
  EXPECT_EQ(tabs->GetItemWindow(0), tabs->GetItemWindow(1));
  EXPECT_EQ(tabs->GetSelectedItem(), 0);
  EXPECT_EQ(t->GetViewMode(), view_mode::kNormal);
  auto* slides = dynamic_cast<CPSlideView*>(Frame()->GetActiveView());
  ASSERT_NE(slides, nullptr) << "the slide view is the frame's active view";
  EXPECT_EQ(ViewWindowId(slides), 0xE900u);
  EXPECT_EQ(tabs->Id(), 18060u);
  EXPECT_EQ(t->FindTabByMode(view_mode::kShow), 2);
  // A mode without a tab gives -1; the sorter's is among these while its view is not registered.
  for (std::uint32_t mode : {0u, 1u, 4u, 6u, 7u}) EXPECT_EQ(t->FindTabByMode(mode), -1) << mode;
  EXPECT_FALSE(tabs->GetItemWindow(0)->property("vlWindowId").isNull());
}

TEST_F(DocWindow, TheShowTabStartsTheShowFromTheCurrentSlideAndIsNeverSelected) {
  Start();
  // Goes to the master tab first, so that returning to the previous tab can be told from falling
  // back to tab 0.
  ClickTab(1);
  ASSERT_EQ(Tabbed()->GetViewMode(), view_mode::kMaster);
  ClickTab(2);
  EXPECT_EQ(gShowStarts, 1);
  // The show begins at slide 1 even though the master view is in front.
  EXPECT_EQ(gShowFrom, 1);
  EXPECT_EQ(Tabbed()->TabControl()->GetSelectedItem(), 1) << "the previous tab stays selected";
  EXPECT_EQ(Tabbed()->GetViewMode(), view_mode::kMaster);
  EXPECT_EQ(Frame()->ViewMode(), view_mode::kMaster);
}

TEST_F(DocWindow, WithoutMastersTheMasterTabKeepsTheNormalSlidesYetAppliesTheMasterLayout) {
  // Has to be set before Start, since the new document is made while the application starts.
  gEmptyDocuments = true;
  Start();
  // The pane must be visible beforehand; otherwise its absence below would prove nothing about the
  // master layout.
  ASSERT_TRUE(Shown(ids::kPaneSorter));
  ClickTab(1);
  // There are no masters to switch to, so the document stays on its slides while the tab and the
  // frame both report the master mode.
  EXPECT_FALSE(Doc()->MastersCurrent());
  EXPECT_EQ(Tabbed()->GetViewMode(), view_mode::kMaster);
  EXPECT_EQ(Frame()->ViewMode(), view_mode::kMaster);
  EXPECT_NE(dynamic_cast<CPSlideView*>(Frame()->GetActiveView()), nullptr);
  EXPECT_FALSE(Shown(ids::kPaneSorter) || Shown(ids::kPaneOutline) || Shown(ids::kPaneNotes));
}

TEST_F(DocWindow, TheViewCommandsSwitchModesAndTheirChecksFollow) {
  WithPaneViews();
  Start();
  CPTabbedView* t = Tabbed();
  // With a sorter view the tabs are Normal, Slide Master, the sorter and Slide Show, so the sorter
  // sits at index 2 and the show moves to 3.
  ASSERT_EQ(t->TabControl()->GetItemCount(), 4);
  EXPECT_EQ(ViewWindowId(t->TabControl()->GetItemWindow(2)), 0xE902u);
  EXPECT_EQ(Check(40201), 1);
  EXPECT_TRUE(app->MainFrame()->ExecuteCommand(40203));
  EXPECT_TRUE(Doc()->MastersCurrent());
  EXPECT_EQ(Check(40203), 1);
  // The view commands behave like radio buttons: setting one check clears the other.
  EXPECT_EQ(Check(40201), 0);
  EXPECT_TRUE(app->MainFrame()->ExecuteCommand(40253));
  // Going to the sorter from the master view has to bring the document back to its slides.
  EXPECT_FALSE(Doc()->MastersCurrent());
  EXPECT_EQ(t->GetViewMode(), view_mode::kSorter);
  EXPECT_EQ(Frame()->GetActiveView(), t->TabControl()->GetItemWindow(2));
  EXPECT_EQ(Check(40253), 1);
  EXPECT_FALSE(Shown(ids::kPaneSorter) || Shown(ids::kPaneOutline) || Shown(ids::kPaneNotes));
  // Again while shown: nothing changes.
  framework::ui::CVLView* active = Frame()->GetActiveView();
  t->ViewSlideSorter();
  EXPECT_EQ(t->GetViewMode(), view_mode::kSorter);
  EXPECT_EQ(Frame()->GetActiveView(), active);
  EXPECT_FALSE(Doc()->MastersCurrent());
  t->ViewNormal();
  EXPECT_EQ(Frame()->ViewMode(), view_mode::kNormal);
  EXPECT_TRUE(Shown(ids::kPaneSorter) && Shown(ids::kPaneNotes));
}

// ---- the child frame and its panes ------------------------------------------------------------------

TEST_F(DocWindow, AFirstStartShowsThumbnailsAndOutlineOnTheLeftAndNotesBelow) {
  Start();
  CChildFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsSmallScreen());
  EXPECT_TRUE(f->SubWindow()->isMaximized());
  EXPECT_EQ(f->dockWidgetArea(Pane(ids::kPaneSorter)), Qt::LeftDockWidgetArea);
  // Qt lists the other docks of a tab group and leaves out the one asked about, so the outline
  // alone is expected.
  EXPECT_EQ(f->tabifiedDockWidgets(Pane(ids::kPaneSorter)), QList<QDockWidget*>{Pane(ids::kPaneOutline)});
  EXPECT_EQ(f->dockWidgetArea(Pane(ids::kPaneNotes)), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(Shown(ids::kPaneSorter) && Shown(ids::kPaneOutline) && Shown(ids::kPaneNotes));
  // The thumbnails are the front tab of the left area, 200 pixels wide.
  EXPECT_FALSE(Pane(ids::kPaneSorter)->visibleRegion().isEmpty());
  // IsShown is true for both tabbed panes, so the empty visible region is what tells the one
  // behind from the one in front.
  EXPECT_TRUE(Pane(ids::kPaneOutline)->visibleRegion().isEmpty());
  EXPECT_EQ(Pane(ids::kPaneSorter)->width(), ids::kPaneWidth);
  EXPECT_EQ(Pane(ids::kPaneSorter)->windowTitle(), QStringLiteral("Slides"));
  EXPECT_FALSE(f->PaneManager().GetIcon(ids::kPaneNotes).isNull());
  EXPECT_EQ(Check(40256), 1);
  EXPECT_EQ(Check(40257), 1);
  EXPECT_EQ(Check(40258), 1);
  // The master view has no pane.
  app->MainFrame()->ExecuteCommand(40203);
  EXPECT_FALSE(Shown(ids::kPaneSorter) || Shown(ids::kPaneOutline) || Shown(ids::kPaneNotes));
  EXPECT_EQ(Check(40258), 0);
}

TEST_F(DocWindow, ASmallScreenNarrowsTheLeftAreaAndStartsWithoutNotes) {
  struct Case {
    int height;
    int width;
    bool notes;
  };
  // The two heights sit on either side of the limit: 600 still counts as small and starts narrow
  // without notes, 601 gets the full width and the notes.
  for (const Case c : {Case{600, ids::kSmallPaneWidth, false}, Case{601, ids::kPaneWidth, true}}) {
    // The old window goes before the profile is exchanged, because it stores its arrangement on
    // closing and would otherwise spoil the next first start.
    app.reset();
    base::SetMachine(std::make_unique<Screen>(1024, c.height));
    base::SetAppProfile(nullptr);  // a first start
    Start();
    EXPECT_EQ(Frame()->IsSmallScreen(), c.height <= 600);
    EXPECT_EQ(Pane(ids::kPaneSorter)->width(), c.width) << c.height;
    EXPECT_EQ(Shown(ids::kPaneNotes), c.notes) << c.height;
    EXPECT_TRUE(Shown(ids::kPaneSorter)) << c.height;
  }
}

TEST_F(DocWindow, EachModesArrangementComesBackFromTheProfile) {
  WithPaneViews();
  UseProfileFile();
  Start();
  app->MainFrame()->ExecuteCommand(40258);  // normal view: no notes
  EXPECT_FALSE(Shown(ids::kPaneNotes));
  // The outline is switched on in sorter mode only, so the checks can tell whether each mode keeps
  // an arrangement of its own.
  app->MainFrame()->ExecuteCommand(40253);
  app->MainFrame()->ExecuteCommand(40257);  // sorter: the outline
  EXPECT_TRUE(Shown(ids::kPaneOutline));
  app->MainFrame()->ExecuteCommand(40201);
  // Back in normal mode the notes are still hidden, so the change made there survived the visit to
  // the sorter.
  EXPECT_FALSE(Shown(ids::kPaneNotes));
  EXPECT_TRUE(Shown(ids::kPaneSorter));
  app.reset();  // the window goes: its arrangements are kept

  UseProfileFile();  // as a second process reads the file
  Start();
  // These values differ from the defaults, in which the notes are shown, so they can only come
  // from the file.
  EXPECT_FALSE(Shown(ids::kPaneNotes));
  EXPECT_TRUE(Shown(ids::kPaneSorter));
  app->MainFrame()->ExecuteCommand(40253);
  EXPECT_TRUE(Shown(ids::kPaneOutline));
  EXPECT_FALSE(Shown(ids::kPaneSorter) || Shown(ids::kPaneNotes));
  app->MainFrame()->ExecuteCommand(40203);
  EXPECT_FALSE(Shown(ids::kPaneSorter) || Shown(ids::kPaneOutline) || Shown(ids::kPaneNotes));
}

TEST_F(DocWindow, LayoutsOfAnotherLanguageOrDamagedOnesGiveTheDefaults) {
  UseProfileFile();
  Start();
  app->MainFrame()->ExecuteCommand(40258);
  EXPECT_FALSE(Shown(ids::kPaneNotes));
  app.reset();
  // Each view mode has its own section, headed by the language. All three are written, although
  // this run never left the normal view.
  EXPECT_NE(base::AppProfile().GetString(u"en_NormalView", u"Layout", u""), u"");
  EXPECT_NE(base::AppProfile().GetString(u"en_MasterView", u"Layout", u""), u"");
  EXPECT_NE(base::AppProfile().GetString(u"en_SortView", u"Layout", u""), u"");

  // Start cannot be used here: the language has to be set between making the application and
  // InitInstance, which already arranges the panes.
  app = std::make_unique<CPApp>();
  app->SetActiveLanguageText(u"fr");
  app->SetArguments({});
  ASSERT_TRUE(app->InitInstance());
  EXPECT_TRUE(Shown(ids::kPaneNotes)) << "nothing kept under this language: the defaults";
  app.reset();

  // Written while no application runs, so no closing window can replace the damaged value before
  // the next start reads it.
  base::AppProfile().WriteString(u"en_NormalView", u"Layout", u"VLPANES1 17164,17165,17166 bm90IGEgc3RhdGU=");
  // Emptied so that only boxes shown by the start below are counted.
  messages->shown.clear();
  Start();
  EXPECT_TRUE(Shown(ids::kPaneNotes) && Shown(ids::kPaneSorter));
  EXPECT_TRUE(messages->shown.empty()) << "no message";
}

TEST_F(DocWindow, TogglingAPaneTwiceRestoresItAndItsCheckFollows) {
  Start();
  EXPECT_EQ(Check(40258), 1);
  app->MainFrame()->ExecuteCommand(40258);
  // The pane can still be found by its number: closing hides it and does not destroy it, so the
  // second toggle can bring it back to the same area.
  EXPECT_TRUE(Pane(ids::kPaneNotes)->IsClosed());
  EXPECT_EQ(Check(40258), 0);
  app->MainFrame()->ExecuteCommand(40258);
  EXPECT_TRUE(Shown(ids::kPaneNotes));
  EXPECT_EQ(Check(40258), 1);
  EXPECT_EQ(Frame()->dockWidgetArea(Pane(ids::kPaneNotes)), Qt::BottomDockWidgetArea);
}

TEST_F(DocWindow, PaneViewsAreMadeOnFirstShowOnceAndKept) {
  WithPaneViews();
  Start();
  // Shown at the start: the thumbnails (fitted to the pane) and the notes; the outline is behind.
  ASSERT_NE(Frame()->SorterPaneView(), nullptr);
  ASSERT_NE(Frame()->NotesPaneView(), nullptr);
  // The outline is tabbed behind the thumbnails and has not come into view yet, so no view was
  // made for it.
  EXPECT_EQ(Frame()->OutlinePaneView(), nullptr);
  EXPECT_EQ(ViewWindowId(Frame()->SorterPaneView()), ids::kSorterViewId);
  EXPECT_EQ(ViewWindowId(Frame()->NotesPaneView()), ids::kNotesViewId);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "sorter fit"), 1);
  // Made as the window came into view, after the document was loaded: one initial update.
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "notes initial update"), 1);
  // Bringing the pane to the front is what makes its view.
  Frame()->PaneManager().ShowPane(ids::kPaneOutline, true);
  ASSERT_NE(Frame()->OutlinePaneView(), nullptr);
  EXPECT_EQ(ViewWindowId(Frame()->OutlinePaneView()), ids::kOutlineViewId);
  EXPECT_EQ(Pane(ids::kPaneOutline)->GetChild(), Frame()->OutlinePaneView());
  // Kept to compare by address: after a close and a reopen, the same object has to be in the pane.
  framework::ui::CVLView* outline = Frame()->OutlinePaneView();
  app->MainFrame()->ExecuteCommand(40257);
  app->MainFrame()->ExecuteCommand(40257);
  EXPECT_EQ(Frame()->OutlinePaneView(), outline) << "closing a pane keeps its view";
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "outline initial update"), 1) << "made after the loading: once";
  EXPECT_EQ(outline->GetDocument(), Doc());
}

TEST_F(DocWindow, ACommandOfTheFocusedPaneViewAndTheSlideViewGoesToThePaneView) {
  WithPaneViews();
  Start();
  app->MainFrame()->activateWindow();
  // Keyboard focus needs an active window, which some platforms do not grant, so the test is
  // skipped there.
  if (!QTest::qWaitForWindowActive(app->MainFrame())) GTEST_SKIP() << "no active window on this platform";
  Frame()->PaneManager().ShowPane(ids::kPaneOutline, true);
  QApplication::processEvents();
  ASSERT_EQ(Frame()->GetFocusedPane(), Pane(ids::kPaneOutline));
  // Notes the targets that are asked while commands run, in order, so the first entry is the one
  // with precedence.
  framework::RouteRecorder trace;
  EXPECT_TRUE(app->MainFrame()->OnCommand(kCancelTool));
  EXPECT_EQ(gLog.back(), "outline command");
  ASSERT_FALSE(trace.targets.empty());
  EXPECT_EQ(trace.targets.front(), Frame()->OutlinePaneView());
  // Without the pane's focus, the slide view takes it.
  Frame()->GetActiveView()->setFocus();
  QApplication::processEvents();
  // Emptied first, so an empty log after the command shows that the slide view took it and no
  // recording view did.
  gLog.clear();
  EXPECT_TRUE(app->MainFrame()->OnCommand(kCancelTool));
  EXPECT_TRUE(gLog.empty());
}

TEST_F(DocWindow, TheRealOutlineViewInItsPaneTakesTheCommandsBeforeTheSlideView) {
  Start();
  app->MainFrame()->activateWindow();
  if (!QTest::qWaitForWindowActive(app->MainFrame())) GTEST_SKIP() << "no active window on this platform";
  Frame()->PaneManager().ShowPane(ids::kPaneOutline, true);
  QApplication::processEvents();
  framework::ui::CVLView* outline = Frame()->OutlinePaneView();
  if (!outline) GTEST_SKIP() << "the outline view is not part of this build";
  ASSERT_EQ(Frame()->GetFocusedPane(), Pane(ids::kPaneOutline));
  // The go-to command: the outline and the document (behind the slide view) both take it.
  framework::RouteRecorder trace;
  app->MainFrame()->OnCommand(40251);
  ASSERT_FALSE(trace.targets.empty());
  EXPECT_EQ(trace.targets.front(), static_cast<framework::CCmdTarget*>(outline));
  // Checks the whole route and not only its first entry: with the outline focused, the slide view
  // must not appear in it.
  for (const framework::CCmdTarget* t : trace.targets)
    EXPECT_NE(t, static_cast<framework::CCmdTarget*>(Frame()->GetActiveView())) << "the slide view is not asked";
  EXPECT_NE(Frame()->NotesPaneView(), nullptr) << "the notes pane shows its view";
}

TEST_F(DocWindow, TheSidePanesFollowTheActiveDocument) {
  Start();
  CPDoc* doc = Doc();
  EXPECT_EQ(app->MainFrame()->SlidePaneDocument(), doc);
  EXPECT_EQ(app->MainFrame()->SpellPaneDocument(), doc);
  // The document's commands reach the frame's panes.
  ASSERT_NE(document_frame::Current(), nullptr);
  // The cast turns the pane's widget into its provider base, so both sides of the comparison are
  // pointers to the same interface.
  EXPECT_EQ(document_frame::Current()->ActivateSpellPane(),
            static_cast<CSpellUIProviderBase*>(app->MainFrame()->SpellPaneWidget()));
  // Asks whether the pane would be visible if the main window were, so the result does not depend
  // on the window being on screen.
  EXPECT_TRUE(app->MainFrame()->SpellPane()->isVisibleTo(app->MainFrame()));
  document_frame::Current()->ActivateSlidePane();
  EXPECT_TRUE(app->MainFrame()->SlidePane()->isVisibleTo(app->MainFrame()));
  // The second document's window becomes the active one, and the slide pane has to move on to it.
  app->OnFileNew();
  QApplication::processEvents();
  ASSERT_EQ(app->Documents().size(), 2u);
  EXPECT_EQ(app->MainFrame()->SlidePaneDocument(), app->Documents().back());
  app->OnWindowCloseAll();
  QApplication::processEvents();
  // With no document left, both panes have to let go of theirs instead of keeping a pointer to a
  // closed one.
  EXPECT_EQ(app->MainFrame()->SlidePaneDocument(), nullptr);
  EXPECT_EQ(app->MainFrame()->SpellPaneDocument(), nullptr);
}

TEST_F(DocWindow, ClosingTheWindowClosesItsDocument) {
  Start();
  // Closes the window as a user would; the events processed afterwards finish the removal of its
  // document.
  Frame()->SubWindow()->close();
  QApplication::processEvents();
  EXPECT_TRUE(app->Documents().empty());
}

// ---- the services the document and the slides ask of the shell ----------------------------------------

TEST_F(DocWindow, TheShellAnswersTheDocumentsQuestions) {
  Start();
  IPAppServices* services = app_services::Current();
  ASSERT_NE(services, nullptr);
  // The extension decides, in any case of letters: PPSM and ppsx both give 4, pptm gives 5.
  EXPECT_EQ(services->GetDocFormatFromPath("talk.PPSM"), 4);
  EXPECT_EQ(services->GetDocFormatFromPath("talk.ppsx"), 4);
  EXPECT_EQ(services->GetDocFormatFromPath("a.pptm"), 5);
  EXPECT_FALSE(services->IsShowOnly());
  // Answers in place of the file dialog. The request's open flag is false because this prompt asks
  // for a name to save under.
  app->fileDialog = [](framework::ui::FileDialogRequest& r) {
    EXPECT_FALSE(r.open);
    return QStringLiteral("/tmp/out.ppsx");
  };
  std::filesystem::path name = "proposed.pptx";
  int format = 0;
  // The path and the format are both read back from the arguments: the chosen .ppsx replaces the
  // proposed name and gives format 4.
  ASSERT_TRUE(services->DoPromptFileName(name, 0xF001, 0, false, format));
  EXPECT_EQ(name, std::filesystem::path("/tmp/out.ppsx"));
  EXPECT_EQ(format, 4);
  // An empty path is how the dialog reports a cancel.
  app->fileDialog = [](framework::ui::FileDialogRequest&) { return QString(); };
  EXPECT_FALSE(services->DoPromptFileName(name, 0xF001, 0, false, format));
  EXPECT_EQ(name, std::filesystem::path("/tmp/out.ppsx")) << "a cancelled prompt keeps the name";
  app.reset();
  // The application withdraws its services when it goes, so no later caller finds a pointer to a
  // destroyed shell.
  EXPECT_EQ(app_services::Current(), nullptr);
}

TEST_F(DocWindow, OpenAndDroppedFilesOpenDocumentsIntoWindows) {
  VL_REQUIRE_SHARED(shared);
  const auto file = shared / "corpus" / "powerpoint" / "python-pptx__minimal.pptx";
  const auto other = shared / "corpus" / "powerpoint" / "openxml-sdk__O12Typical.pptx";
  Start();
  app->fileDialog = [&](framework::ui::FileDialogRequest& r) {
    EXPECT_TRUE(r.open);
    return QString::fromStdString(file.string());
  };
  app->MainFrame()->ExecuteCommand(app_ids::ID_FILE_OPEN);
  QApplication::processEvents();
  ASSERT_EQ(app->Documents().size(), 2u);
  EXPECT_NE(dynamic_cast<CChildFrame*>(app->MainFrame()->GetActiveChild()), nullptr);
  // The new window has to be active and belong to the document just opened, not to the one from
  // the start.
  EXPECT_EQ(app->MainFrame()->GetActiveChild()->GetActiveDocument(), app->Documents().back());

  QMimeData data;
  // One local file and one web address are dropped together; only the file may come through.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.string())), QUrl(QStringLiteral("https://example.org/x.pptx"))});
  const std::vector<std::u16string> dropped = CMainFrame::DroppedFiles(&data);
  ASSERT_EQ(dropped, (std::vector<std::u16string>{other.u16string()})) << "the local file only";
  app->OpenDroppedFiles(dropped);
  QApplication::processEvents();
  ASSERT_EQ(app->Documents().size(), 3u);
  EXPECT_EQ(app->Documents().back()->GetPathName(), other.u16string());
  // The one warning allowed names graphic frames left out (the deck's tables, diagrams and charts
  // are read).
  for (const auto& box : messages->shown) {
    const std::string text(box.text.begin(), box.text.end());
    // Applies to each box that was shown; with no box at all the loop has nothing to check, which
    // is accepted too.
    EXPECT_NE(text.find("graphic frames"), std::string::npos) << text;
  }
}

TEST_F(DocWindow, InsertPictureAsksThePictureChooserAndPutsThePictureOnTheSlide) {
  Start();
  IPInsertServices* ui = insert_services::Current();
  ASSERT_NE(ui, nullptr);
  CPSlide* slide = Doc()->GetSelection()->GetCurrentSlide();
  ASSERT_NE(slide, nullptr);
  // The host for activating an object on a slide is the slide view in which that slide is shown.
  EXPECT_EQ(ui->GetActivationHost(*slide), dynamic_cast<CPSlideView*>(Frame()->GetActiveView()));
  CPInsertedItem item;
  EXPECT_EQ(ui->RunInsertObjectDialog(*Doc(), {}, item), InsertDialogResult::Cancelled);

  const QString png = folder.path() + "/red.png";
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  // A real image file is written, so the insertion has something it can read.
  ASSERT_TRUE(red.save(png));
  QString filter;
  app->fileDialog = [&](framework::ui::FileDialogRequest& r) {
    filter = r.filter;
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.title, QStringLiteral("Insert Picture"));
    return png;
  };
  // The slide may already hold objects, so the checks compare with this count instead of with
  // fixed numbers.
  const std::size_t before = slide->ObjectCount();
  app->MainFrame()->ExecuteCommand(insert_commands::kInsertPicture);
  // The filter is a text of entries parted by bars. It has to offer several picture kinds and end
  // with the entry for all files, closed by two bars.
  EXPECT_TRUE(filter.contains("*.png") && filter.contains("*.jpg") && filter.contains("*.emf") &&
              filter.contains("*.tif") && filter.endsWith("|*.*||"))
      << filter.toStdString();
  EXPECT_EQ(slide->ObjectCount(), before + 1);
  app->fileDialog = [](framework::ui::FileDialogRequest&) { return QString(); };
  // The second run returns an empty path, and the count must stay at one more than before.
  app->MainFrame()->ExecuteCommand(insert_commands::kInsertPicture);
  EXPECT_EQ(slide->ObjectCount(), before + 1) << "cancelled: nothing inserted";
}

}  // namespace
