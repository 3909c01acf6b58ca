// The slide view's commands through the view's route: zoom in and out with the view's limits, the
// zoom dialog, the slider, the status bar's zoom panes, Select All and the drawing tools armed from
// the toolbar and the shape gallery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <functional>

#include "app/ControlUpdates.h"
#include "app/SlideDialogs.h"
#include "app/SlideViewCommands.h"
#include "app/tests/SelectionFixture.h"
#include "document/IPDocObserver.h"
#include "platform/framework/ui/Bars.h"
#include "views/CPCreateStates.h"
#include "views/CPLineTools.h"
#include "views/CPTool.h"

namespace {

using namespace slide_view_commands;
using framework::ui::IDCANCEL;

// Keeps the hint of each document event in order of arrival, so a test can compare the whole
// sequence and notice a repeated or extra one as well as a missing one. The object must be taken
// off the document before it goes out of scope.
struct HintCount final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  std::int32_t id = -1;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
};

// The view is opened in the constructor, so each test starts with one ready and sends its commands
// straight to it instead of going through a main window.
struct SlideViewCommands : sel_test::SelectionTest {
  SlideViewCommands() { OpenView(); }
  // The zoom is a float, so its product with 100 can land a hair below the whole number. Rounding
  // keeps 1.37 at 137 where a plain cast might give 136.
  int Percent() { return static_cast<int>(std::lround(view->GetZoom() * 100)); }
  // Runs the view's update handler for the id on a fresh CCmdUI and reads back what it left there.
  // The command itself is not carried out.
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*view, true);
    return ui.Enabled();
  }
  int Checked(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*view, true);
    return ui.Checked();
  }
  // Sends the record a gallery click would send and expects the view to take it with result 1.
  // That holds for a pick that arms nothing too, so callers have to look at the tool to see what a
  // pick did.
  void Pick(std::int32_t kind, std::int32_t extra) {
    CPShapeGalleryNotify record{{0, kShapeGallery, kShapePicked}, kind, extra};
    std::int32_t result = 0;
    framework::CmdMsg msg = framework::CmdMsg::Notify(kShapeGallery, kShapePicked, record, result);
    EXPECT_TRUE(view->OnCmdMsg(msg));
    EXPECT_EQ(result, 1);
  }
};

// The second argument of SetZoom turns fitting on or off, and the test passes through the fitting
// state first to show that the flag is really tracked. Starting from 100, a step gives 110 or 90.
TEST_F(SlideViewCommands, ZoomStepsByATenthWithFitOffAndStopsAtTheViewsLimits) {
  view->SetZoom(1.0f, false);
  view->SetZoom(1.0f, true);
  ASSERT_TRUE(view->IsFitting());
  view->SetZoom(1.0f, false);
  ASSERT_EQ(Percent(), 100);
  EXPECT_TRUE(view->OnCommand(ID_ZOOM_IN));
  EXPECT_EQ(Percent(), 110);
  EXPECT_FALSE(view->IsFitting());
  view->SetZoom(1.0f, false);
  EXPECT_TRUE(view->OnCommand(ID_ZOOM_OUT));
  EXPECT_EQ(Percent(), 90);
  // The next two blocks start exactly on a limit, 400 and 10 percent, where a further step has to
  // leave the zoom unchanged.
  view->SetZoom(4.0f, false);
  view->OnCommand(ID_ZOOM_IN);
  EXPECT_EQ(Percent(), 400);
  view->SetZoom(0.1f, false);
  view->OnCommand(ID_ZOOM_OUT);
  EXPECT_EQ(Percent(), 10);
  EXPECT_TRUE(view->OnCommand(ID_PREZ_VIEW_FIT_TO_SCREEN));
  EXPECT_TRUE(view->IsFitting());

  // The slider's position is the zoom in percent.
  std::int32_t percent = 250, result = 0;
  framework::CmdMsg msg = framework::CmdMsg::Notify(kZoomSlider, kZoomSliderMoved, percent, result);
  EXPECT_TRUE(view->OnCmdMsg(msg));
  EXPECT_EQ(Percent(), 250);
  EXPECT_FALSE(view->IsFitting());
}

// Has to be called before the command that opens the dialog, because that command does not return
// until the dialog closes. The zero timer fires inside the dialog's own event loop, where the
// dialog is the active modal widget and can be cast to T.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // When act has already closed the dialog, for instance through OnOK, a second EndDialog could
    // replace its result with a cancel. When act left it open, this closes it so that the test
    // does not hang.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

TEST_F(SlideViewCommands, TheZoomDialogOpensAtTheZoomAndItsOkSetsTheChosenOne) {
  view->SetZoom(0.75f, false);
  // Cut off, not rounded as in Percent(), to match the dialog's figure: a fit zoom of 0.879 is
  // expected as 87, not 88.
  const int fit = static_cast<int>(view->GetFitZoom() * 100);
  WhenOpen<CPSlideZoomDlg>([fit](CPSlideZoomDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(slide_dialog_ids::kZoomEdit), u"75");
    EXPECT_EQ(d.m_nFitZoom, fit);
    EXPECT_EQ(d.m_bFit, 0);
    d.SetDlgItemText(slide_dialog_ids::kZoomEdit, u"150");
    d.OnOK();
  });
  EXPECT_TRUE(view->OnCommand(ID_PREZ_VIEW_ZOOM));
  EXPECT_EQ(Percent(), 150);
  EXPECT_FALSE(view->IsFitting());
}

TEST_F(SlideViewCommands, TheStatusBarShowsTheZoomAsAPercentageAndTheSliderFollows) {
  framework::ui::CVLStatusBar bar(nullptr);
  bar.SetupZoom(ID_PREZ_VIEW_ZOOM, kZoomSlider, 10, 400, nullptr);
  view->SetZoom(1.37f, false);
  // One update pass over the view fills both the text pane and the slider, from the same zoom of
  // 1.37.
  CPStatusBarCmdUI panes(kZoomSlider, &bar);
  panes.DoUpdate(*view, true);
  EXPECT_TRUE(panes.Enabled());
  EXPECT_EQ(qobject_cast<QLabel*>(bar.Pane(ID_PREZ_VIEW_ZOOM))->text(), QStringLiteral("137%"));
  EXPECT_EQ(qobject_cast<QSlider*>(bar.Pane(kZoomSlider))->value(), 137);
  EXPECT_EQ(Percent(), 137) << "moving the slider from here sends no zoom back";

  framework::CCmdUI position(kSlidePosition);
  position.DoUpdate(*view, true);
  ASSERT_TRUE(position.Text().has_value());
  EXPECT_EQ(*position.Text(), view->StatusText());
}

TEST_F(SlideViewCommands, SelectAllIsDisabledOnAnEmptySlideAndSelectsEveryObjectWithOneRepaint) {
  EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL));
  AddBox({10, 10, 100, 100}, sel_test::kRed, false);
  AddBox({200, 10, 300, 100}, sel_test::kGreen, false);
  AddBox({10, 200, 100, 300}, sel_test::kBlue, true);
  EXPECT_TRUE(Enabled(ID_EDIT_SELECT_ALL));
  // Joins the document only after the boxes are in place, so the list holds nothing but the hints
  // of the Select All command.
  HintCount hints;
  doc->AddObserver(&hints);
  EXPECT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
  EXPECT_EQ(selection->GetObjectCount(), 3);
  EXPECT_EQ(hints.hints, (std::vector<std::uint32_t>{hint::kObjectSelection}));
  doc->RemoveObserver(&hints);
}

TEST_F(SlideViewCommands, ToolsAreArmedFromTheGalleryAndTheButtonsShowWhichIsArmed) {
  CPTool& tool = view->Tool();
  EXPECT_EQ(Checked(ID_SELECT), 1) << "no create tool at first";
  EXPECT_EQ(Checked(ID_INSERT_TEXTBOX), 0);
  EXPECT_TRUE(Enabled(ID_INSERT_TEXTBOX));
  EXPECT_TRUE(view->OnCommand(ID_INSERT_TEXTBOX));
  EXPECT_EQ(tool.GetCreateKind(), kTextBoxKind);
  EXPECT_EQ(Checked(ID_INSERT_TEXTBOX), 1);
  EXPECT_EQ(Checked(ID_SELECT), 0);

  Pick(20, 3);
  EXPECT_EQ(tool.GetCreateKind(), 20);
  EXPECT_EQ(tool.GetState(), CPCurveState1::GetInstance()) << "the curve item arms the curve tool";
  // The curve tool is still armed from the pick before, and finding it unchanged is what proves
  // that this pick was ignored. The order of the two picks matters.
  Pick(20, 6);
  EXPECT_EQ(tool.GetState(), CPCurveState1::GetInstance()) << "a line item with extra 6 arms nothing";
  Pick(20, 1);
  EXPECT_EQ(tool.GetState(), CPLineState1::GetInstance());
  EXPECT_EQ(tool.GetCreateExtra(), 1);
  Pick(33, 2);
  EXPECT_EQ(tool.GetState(), CPConnectorState1::GetInstance());
  // The extra of 9 is dropped for this kind: the tool ends with an extra of 0.
  Pick(5, 9);
  EXPECT_EQ(tool.GetState(), CPNormalShape1::GetInstance());
  EXPECT_EQ(tool.GetCreateExtra(), 0);

  // The view answers by writing into the record. The kind of 5 comes from the last pick above, so
  // a pick added in between changes the expected values.
  CPShapeGalleryNotify query{{0, kShapeGallery, kToolQuery}};
  std::int32_t result = 0;
  framework::CmdMsg msg = framework::CmdMsg::Notify(kShapeGallery, kToolQuery, query, result);
  EXPECT_TRUE(view->OnCmdMsg(msg));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(query.kind, 5);
  EXPECT_EQ(query.header.control, static_cast<std::uint32_t>(-1));
  EXPECT_EQ(query.flags[2], 1);

  EXPECT_TRUE(view->OnCommand(ID_SELECT));
  EXPECT_EQ(Checked(ID_SELECT), 1);
  EXPECT_TRUE(view->OnCommand(ID_INSERT_FX));
  EXPECT_EQ(Checked(ID_INSERT_FX), 1);

  // Comes last because it takes away the selected slide, which the gallery and the buttons checked
  // before need in order to be enabled.
  selection->SelectSlide(slide, select_flags::kRemove);
  EXPECT_FALSE(Enabled(kShapeGallery)) << "no slide selected: no tool from the gallery";
  EXPECT_FALSE(Enabled(ID_INSERT_FX));
}

}  // namespace
