// The slide dialogs driven offscreen: the new-slide dialog and its thumbnails, the master layout,
// select-content, set-up, page set-up and zoom dialogs. With VL_DIALOG_SHOTS naming a folder, every
// dialog is written there as a picture at its default size (for looking at; nothing is compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <span>

#include "app/SlideCommands.h"
#include "app/SlideDialogs.h"
#include "app/SlideLayoutChoices.h"
#include "app/tests/SelectionFixture.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "document/DrawingUtils.h"

namespace {

using namespace slide_dialog_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

/// Runs `act` on the modal dialog of type T once it is open; closes it with Cancel if `act` did not.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  // The timer is queued before the dialog opens and fires in the dialog's own event loop. act is
  // captured by copy, as it runs after this function has returned.
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // The blocked DoModal would otherwise not return when act leaves the dialog open.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

/// Writes the dialog as a picture when VL_DIALOG_SHOTS names a folder.
void Shot(QWidget& w, const char* name) {
  // Does nothing unless the variable is set, so an ordinary run writes no files. The dialog is
  // shown and events are processed before the grab, so that the picture has the final layout.
  const QString folder = qEnvironmentVariable("VL_DIALOG_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  w.show();
  QApplication::processEvents();
  w.grab().save(QStringLiteral("%1/%2.png").arg(folder, QString::fromLatin1(name)));
  w.hide();
}

// Turns a colour with red in its lowest byte into Qt's order. 0xFF8080 gives red 0x80, green 0x80
// and blue 0xFF, a pale blue.
QRgb Bgr(std::uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Installs the real slide dialogs and a scripted message box host for the whole process, and
// clears both at the end. Document calls such as InsertNewSlide then open dialogs that WhenOpen
// can drive.
struct Dialogs : sel_test::SelectionTest {
  base::ScriptedMessageBoxHost* messages = nullptr;
  Dialogs() {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // Taken before the move empties the unique_ptr; the installed host owns the object until the
    // destructor clears it.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    vl::InstallSlideDialogs();
  }
  ~Dialogs() override {
    slide_dialogs::Install(nullptr);
    base::SetMessageBoxHost(nullptr);
  }
  // Gives null when the id is missing or the control is of another type.
  template <typename T>
  static T* Item(framework::ui::CXHelpDialog& d, int id) {
    return dynamic_cast<T*>(d.GetDlgItem(id));
  }
  static bool Checked(framework::ui::CXHelpDialog& d, int id) { return d.IsDlgButtonChecked(id) != 0; }
  // A missing label gives a marker text, so the comparison fails with a readable message instead
  // of a crash.
  static std::u16string LabelText(framework::ui::CXHelpDialog& d, int id) {
    auto* label = Item<QLabel>(d, id);
    return label ? label->text().toStdU16String() : u"(no label)";
  }
};

// ---- the layout table and its thumbnails -----------------------------------------------------------

TEST_F(Dialogs, TheLayoutTableAnswersItsFourLookUps) {
  // This look-up answers a layout, not a row: 17277 gives 28, which is what GetLayout returns for
  // row 19. FindByLayout goes the other way, from a layout to its row.
  EXPECT_EQ(SlideLayoutChoices::FindByResourceId(17357), 10);
  EXPECT_EQ(SlideLayoutChoices::FindByResourceId(17277), 28);
  // The unknown item's 0 is a layout number, while the 0 for layout 20 below is the first row, so
  // callers cannot tell that one from a real hit on row 0.
  EXPECT_EQ(SlideLayoutChoices::FindByResourceId(12345), 0) << "no such item";
  EXPECT_EQ(SlideLayoutChoices::FindByLayout(22), 18);
  EXPECT_EQ(SlideLayoutChoices::FindByLayout(20), 0) << "a layout the table does not offer";
  EXPECT_EQ(SlideLayoutChoices::GetLayout(19), 28);
  EXPECT_EQ(SlideLayoutChoices::GetCaption(0), u"Title Slide");
  for (std::int32_t row = 0; row < SlideLayoutChoices::kCount; ++row)
    EXPECT_FALSE(SlideLayoutChoices::GetCaption(row).empty()) << row;
}

/// A layout's boxes as fractions of the page, left, top, right, bottom.
struct ExpectedBoxes {
  std::int32_t layout;
  std::vector<std::array<double, 4>> boxes;
};

// Checks two things per layout: two opposite corners and an inner pixel of each box have the right
// colours, and nothing is drawn anywhere else. The second part is what catches an extra or
// misplaced box.
TEST_F(Dialogs, EachThumbnailShowsItsPlaceholderBoxesWhereTheMasterPutsThem) {
  const std::array<double, 4> title{0.05, 0.0375, 0.95, 0.155}, body{0.05, 0.185, 0.95, 0.895};
  // Two columns leave a gap of a tenth of the body's width: the left one ends at 0.455 and the
  // right one starts at 0.545. The rows split the same way, at 0.5045 and 0.5755.
  const double leftEnd = 0.55 * 0.05 + 0.45 * 0.95, rightStart = 0.45 * 0.05 + 0.55 * 0.95;
  const double topEnd = 0.55 * 0.185 + 0.45 * 0.895, bottomStart = 0.55 * 0.895 + 0.45 * 0.185;
  const std::vector<ExpectedBoxes> table = {
      {2, {{0.067, 0.305, 0.933, 0.525}, {0.15, 0.5675, 0.85, 0.83}}},
      {3, {title, body}},
      {4, {title}},
      {5, {title, {0.05, 0.185, leftEnd, 0.895}, {rightStart, 0.185, 0.95, 0.895}}},
      {6, {}},
      {7, {body}},
      {12, {title, {0.05, 0.185, leftEnd, topEnd}, {0.05, bottomStart, leftEnd, 0.895},
            {rightStart, 0.185, 0.95, topEnd}, {rightStart, bottomStart, 0.95, 0.895}}},
      {17, {title, {0.05, 0.185, 0.95, topEnd}, {0.05, bottomStart, 0.95, 0.895}}},
      {28, {title, body}},
  };
  const int w = SlideLayoutChoices::kThumbnailWidth, h = SlideLayoutChoices::kThumbnailHeight;
  for (const ExpectedBoxes& e : table) {
    const QImage picture = SlideLayoutChoices::DrawThumbnail(e.layout);
    ASSERT_EQ(picture.size(), QSize(59, 52));
    // A one-bit mask of the pixels that the expected boxes account for.
    QImage covered(picture.size(), QImage::Format_Mono);
    covered.fill(0);
    for (const auto& b : e.boxes) {
      // Edges are rounded, and right and bottom step back one to the last pixel inside. On 59 by
      // 52 pixels the title box runs from 3,2 to 55,7: 0.05 * 59 = 2.95 gives 3, and 0.95 * 59 =
      // 56.05 gives 56, less one.
      const int l = static_cast<int>(std::lround(b[0] * w)), t = static_cast<int>(std::lround(b[1] * h));
      const int r = static_cast<int>(std::lround(b[2] * w)) - 1, bt = static_cast<int>(std::lround(b[3] * h)) - 1;
      EXPECT_EQ(picture.pixel(l, t), Bgr(SlideLayoutChoices::kBoxOutline)) << e.layout << " corner " << l << "," << t;
      EXPECT_EQ(picture.pixel(r, bt), Bgr(SlideLayoutChoices::kBoxOutline)) << e.layout << " corner " << r << "," << bt;
      EXPECT_EQ(picture.pixel(l + 1, t + 1), Bgr(SlideLayoutChoices::kBoxFill)) << e.layout << " inside " << l << "," << t;
      // Covers one pixel more on each side, so a rounding difference at a box's edge is not
      // counted as stray. The bounds test below keeps this margin inside the image.
      for (int y = t - 1; y <= bt + 1; ++y)
        for (int x = l - 1; x <= r + 1; ++x)
          if (x >= 0 && y >= 0 && x < w && y < h) covered.setPixel(x, y, 1);
    }
    // Everywhere else the page shows (inside its one-pixel frame).
    int stray = 0;
    // Starts and ends one pixel in, because the page's frame is not in the page colour.
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x)
        if (!covered.pixelIndex(x, y) && picture.pixel(x, y) != Bgr(SlideLayoutChoices::kPageColor)) ++stray;
    EXPECT_EQ(stray, 0) << "layout " << e.layout << " draws outside its boxes";
  }
}

TEST_F(Dialogs, TheGridPaintsEachThumbnailAndFramesTheSelectedCell) {
  CPNewSlideDlg dlg(1, 7);  // layout mode on layout 7: row 5
  // Called directly, without DoModal, so the grid is filled and can be examined with no event loop
  // running.
  dlg.OnInitDialog();
  CPSlidesGrid& grid = dlg.Grid();
  EXPECT_EQ(grid.m_nSelectedCell, 5);
  EXPECT_EQ(grid.m_nLastCell, 19);
  EXPECT_EQ(grid.m_nColumns, 4);
  EXPECT_EQ(grid.m_nRows, 5);
  const QImage shown = grid.RenderContent();
  // The first, the selected and the last cell; selection must not change the picture inside the
  // frame.
  for (int row : {0, 5, 19}) {
    const QRect cell = grid.CellRect(row);
    // The picture begins after the cell's margin and one more pixel.
    const QPoint at = cell.topLeft() + QPoint(grid.m_nMarginLeft + 1, grid.m_nMarginTop + 1);
    const QImage picture = SlideLayoutChoices::DrawThumbnail(SlideLayoutChoices::GetLayout(row));
    // Images in different formats do not compare equal, so the expected picture is converted
    // first.
    EXPECT_EQ(shown.copy(QRect(at, picture.size())), picture.convertToFormat(shown.format())) << row;
  }
  EXPECT_EQ(shown.pixel(grid.CellRect(5).topLeft()), Bgr(0xFF8080)) << "the selected cell's frame";
  EXPECT_EQ(shown.pixel(grid.CellRect(4).topLeft()), qRgb(255, 255, 255));
}

TEST_F(Dialogs, TheGridLoadsItsPicturesOnceWhenItIsMade) {
  CPSlidesGrid grid;
  ASSERT_EQ(grid.Pictures().size(), 20u);
  for (const QImage& p : grid.Pictures()) EXPECT_FALSE(p.isNull());
  // Another picture registered under the first id afterwards is not seen by this grid's painting.
  QImage red(59, 52, QImage::Format_RGB32);
  red.fill(Qt::red);
  // Static, so that the bytes outlive the registration, which is given only a span over them.
  static QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  // Kept so that the shared picture can be put back for later tests.
  const auto original = base::FindImage(base::ImageKind::Bitmap, 17270);
  base::RegisterImage(base::ImageKind::Bitmap, 17270,
                      {std::span<const std::byte>(reinterpret_cast<const std::byte*>(png.constData()),
                                                  static_cast<std::size_t>(png.size())),
                       {}});
  // This grid has no dialog to lay it out, so the cell size and the 4 by 5 arrangement are set by
  // hand before painting.
  grid.m_nLastCell = 19;
  grid.m_nCellWidth = 59;
  grid.m_nCellHeight = 52;
  grid.m_nColumns = 4;
  grid.m_nRows = 5;
  const QImage shown = grid.RenderContent();
  // Restored before the check, so a failure cannot leave the red picture registered.
  base::RegisterImage(base::ImageKind::Bitmap, 17270, *original);
  EXPECT_NE(shown.pixel(grid.CellRect(0).center()), qRgb(255, 0, 0));
}

// ---- the new-slide dialog ------------------------------------------------------------------------

TEST_F(Dialogs, TheConstructorsPreselectTheirRows) {
  struct Case {
    bool layoutMode;
    std::int32_t layout;
    std::int32_t row;
  };
  // Layout 2 is the case where the two constructors differ: a new slide starts on row 1, the
  // bulleted list, while choosing a layout starts on row 0, layout 2 itself. Layout 99 is not in
  // the table and falls back to row 0 in both.
  for (const Case& c : std::vector<Case>{{false, 2, 1}, {true, 2, 0}, {false, 5, 3}, {true, 5, 3}, {false, 99, 0},
                                         {true, 99, 0}, {false, 28, 19}}) {
    // The argument types pick the constructor: two numbers open the dialog for choosing a layout,
    // a layout and a pointer open it for a new slide.
    std::unique_ptr<CPNewSlideDlg> dlg = c.layoutMode ? std::make_unique<CPNewSlideDlg>(1, c.layout)
                                                      : std::make_unique<CPNewSlideDlg>(c.layout, nullptr);
    EXPECT_EQ(dlg->m_nSelectedCell, c.row) << c.layoutMode << " " << c.layout;
    EXPECT_EQ(dlg->GetSelectedLayout(), SlideLayoutChoices::GetLayout(c.row));
  }
}

TEST_F(Dialogs, AClickShowsTheCaptionAndADoubleClickClosesWithThatLayout) {
  CPNewSlideDlg dlg(3, nullptr);
  WhenOpen<CPNewSlideDlg>([](CPNewSlideDlg& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Slide"));
    EXPECT_EQ(LabelText(d, kCaption), u"Bulleted List");
    EXPECT_TRUE(d.GetDlgItem(kDontShowAgain)->isVisible());
    EXPECT_FALSE(d.GetDlgItem(kGridPlace)->isVisible()) << "the grid took the placeholder's place";
    CPSlidesGrid& grid = d.Grid();
    EXPECT_EQ(d.focusWidget(), &grid) << "the grid has the focus";
    // Mouse events go to the viewport, the widget that shows the cells and in whose coordinates
    // the cell's centre is given here.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(3).center());
    EXPECT_EQ(LabelText(d, kCaption), u"Two Column Text");
    EXPECT_EQ(d.m_nSelectedCell, 3);
    // Four columns, so one row down from cell 3 is cell 7.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(d.m_nSelectedCell, 7) << "the arrow keys choose inside the grid";
    // Closes the dialog with OK before WhenOpen looks again, so its Cancel is not used. Row 18 is
    // layout 22.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(18).center());
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetSelectedLayout(), 22);
}

TEST_F(Dialogs, OnlyTheDialogThatShowsTheCheckBoxWritesTheSetting) {
  struct Case {
    bool layoutMode;
    bool before;
    bool tick;
    bool after;
  };
  // The new-slide dialog stores the opposite of the tick: ticked turns true into false, and
  // unticked turns false into true. The layout dialog, where the box is hidden, leaves either
  // value as it was.
  for (const Case& c : std::vector<Case>{{false, true, true, false}, {false, false, false, true},
                                         {true, false, false, false}, {true, true, false, true}}) {
    GlobalSettings().SetNewSlideDlg(c.before);
    std::unique_ptr<CPNewSlideDlg> dlg =
        c.layoutMode ? std::make_unique<CPNewSlideDlg>(1, 3) : std::make_unique<CPNewSlideDlg>(3, nullptr);
    const bool tick = c.tick;
    WhenOpen<CPNewSlideDlg>([tick](CPNewSlideDlg& d) {
      if (tick) d.CheckDlgButton(kDontShowAgain, 1);
      d.GetDlgItem(IDOK)->setFocus();
      dynamic_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
    });
    ASSERT_EQ(dlg->DoModal(), IDOK);
    EXPECT_EQ(GlobalSettings().GetNewSlideDlg(), c.after) << c.layoutMode << c.before << c.tick;
  }
  // The setting is global, so it goes back on for the tests that follow.
  GlobalSettings().SetNewSlideDlg(true);
}

TEST_F(Dialogs, InsertingASlideRunsTheInstalledDialogAndCancelAddsNothing) {
  GlobalSettings().SetNewSlideDlg(true);
  const std::int32_t before = doc->GetSlideCount();
  WhenOpen<CPNewSlideDlg>([](CPNewSlideDlg& d) {
    // Layout 6 is in row 4, so the dialog starts from the current slide's own layout.
    EXPECT_EQ(d.m_nSelectedCell, 4) << "the current slide is blank (layout 6)";
    EXPECT_EQ(d.m_nMode, 0);
    d.EndDialog(IDCANCEL);
  });
  // Cancel shows as a null result, and the slide count below confirms that nothing was inserted.
  EXPECT_EQ(doc->InsertNewSlide(), nullptr);
  EXPECT_EQ(doc->GetSlideCount(), before);
  WhenOpen<CPNewSlideDlg>([](CPNewSlideDlg& d) {
    d.Grid().SetSelectedCell(2, true);
    d.OnOK();
  });
  CPSlide* added = doc->InsertNewSlide();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(doc->GetSlideCount(), before + 1);
  EXPECT_EQ(static_cast<CPNormalSlide*>(added)->LayoutInEffect(), 4) << "row 2: title only";
}

TEST_F(Dialogs, ChoosingALayoutForTheSelectedSlidesKeepsTheSettingOff) {
  // Off beforehand, because a dialog that wrote its unticked box would turn the setting on and be
  // caught at the end.
  GlobalSettings().SetNewSlideDlg(false);
  WhenOpen<CPNewSlideDlg>([](CPNewSlideDlg& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Slide Layout"));
    EXPECT_EQ(LabelText(d, kLabel), u"Choose a layout for the selected slides:");
    EXPECT_FALSE(d.GetDlgItem(kDontShowAgain)->isVisible());
    // Row 1 is layout 3, the value the slide must have after ChooseLayout.
    d.Grid().SetSelectedCell(1, true);
    d.OnOK();
  });
  slide->ChooseLayout();
  EXPECT_FALSE(GlobalSettings().GetNewSlideDlg());
  EXPECT_EQ(static_cast<CPNormalSlide*>(slide)->LayoutInEffect(), 3);
  GlobalSettings().SetNewSlideDlg(true);
}

// ---- master layout and select content -------------------------------------------------------------

TEST_F(Dialogs, TheMasterLayoutDialogShowsAndReturnsBothBoxes) {
  WhenOpen<CPMasterLayoutDlg>([](CPMasterLayoutDlg& d) {
    EXPECT_TRUE(Checked(d, kMasterTitle));
    EXPECT_FALSE(Checked(d, kMasterText));
    d.CheckDlgButton(kMasterText, 1);
    d.OnOK();
  });
  // Passed by reference both ways: the values preset the boxes and receive the result. Only the
  // text box is changed, so the title must come back as it went in.
  bool title = true, body = false;
  vl::CPSlideDialogs dialogs;
  CPSlide* master = doc->Masters().GetAt(0).get();
  ASSERT_TRUE(dialogs.RunMasterLayoutDialog(*static_cast<CPMasterSlide*>(master), title, body));
  EXPECT_TRUE(title);
  EXPECT_TRUE(body);
}

TEST_F(Dialogs, SelectContentOffersThreeKindsAndADoubleClickConfirms) {
  CPSelectContentDlg dlg(nullptr);
  WhenOpen<CPSelectContentDlg>([](CPSelectContentDlg& d) {
    EXPECT_FALSE(d.GetDlgItem(kContentTextArt)->isVisible());
    EXPECT_FALSE(d.GetDlgItem(kPictureTextArt)->isEnabled());
    EXPECT_TRUE(Checked(d, kContentPicture));
    // The picture button works as a second handle for its radio button: the content number and
    // both check marks follow it.
    Item<QToolButton>(d, kPictureChart)->click();
    EXPECT_EQ(d.m_nContent, 1);
    EXPECT_TRUE(Checked(d, kContentChart));
    EXPECT_FALSE(Checked(d, kContentPicture));
    auto* object = Item<QRadioButton>(d, kContentObject);
    // The double-click both chooses this kind and confirms, so DoModal returns with content 2 and
    // no separate OK.
    QTest::mouseDClick(object, Qt::LeftButton, {}, object->rect().center());
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nContent, 2);
}

TEST_F(Dialogs, ThePlaceholdersSelectContentDialogOffersOnlyWhatMayBeChosen) {
  vl::CPSlideDialogs dialogs;
  // Adopt takes over the new document's first reference, so it is released when the test ends. It
  // hides the fixture's doc here.
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // Indexed by content number: entry 1 lets the chart be chosen and entry 2 blocks the object,
  // both its radio button and its picture.
  const bool enabled[4] = {true, true, false, false};
  std::int32_t content = -1;
  WhenOpen<CPSelectContentDlg>([](CPSelectContentDlg& d) {
    EXPECT_TRUE(d.GetDlgItem(kContentChart)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(kContentObject)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(kPictureObject)->isEnabled());
    Item<QToolButton>(d, kPictureChart)->click();
    d.OnOK();
  });
  EXPECT_TRUE(dialogs.RunSelectContentDialog(*doc, enabled, content));
  EXPECT_EQ(content, 1);
  WhenOpen<CPSelectContentDlg>([](CPSelectContentDlg& d) { d.OnCancel(); });
  // Reset after the first run, so that the -1 checked below shows Cancel wrote nothing.
  content = -1;
  EXPECT_FALSE(dialogs.RunSelectContentDialog(*doc, enabled, content));
  EXPECT_EQ(content, -1);
}

// ---- the slide show set-up dialog -----------------------------------------------------------------

TEST_F(Dialogs, TheSetUpDialogChecksItsRange) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    bool closes;
    std::int32_t fromAfter, toAfter;  // the up-downs when the dialog stays open, else the members
  };
  // Each row types a range over the starting 2 to 4 with five slides. From 5 to 3 sends the end to
  // 5, a zero brings 2 and 4 back, and an end of 9 is cut to 5; all three keep the dialog open.
  const std::vector<Case> table = {
      {u"5", u"3", false, -1, 5},  // from above to: the last slide goes to the count
      {u"0", u"3", false, 2, 4},  // a zero: the values before come back
      {u"2", u"9", false, 2, 5},  // beyond the last slide
      {u"2", u"4", true, 2, 4},
  };
  for (const Case& c : table) {
    CPSlideSetupDlg dlg(nullptr);
    dlg.m_nSlideCount = 5;
    dlg.m_bAllSlides = 0;
    dlg.m_nFrom = 2;
    dlg.m_nTo = 4;
    dlg.m_crPen = 0x0000FF;
    int result = -1;
    WhenOpen<CPSlideSetupDlg>([&](CPSlideSetupDlg& d) {
      EXPECT_TRUE(Checked(d, kRangeSlides));
      EXPECT_EQ(d.GetDlgItemText(kFromEdit), u"2");
      d.SetDlgItemText(kFromEdit, c.from);
      d.SetDlgItemText(kToEdit, c.to);
      d.OnOK();
      EXPECT_EQ(d.isVisible(), !c.closes) << std::u16string(c.from).size();
      // While the dialog is open the corrections are read from the up-downs; the members are read
      // once it has closed with OK. A fromAfter of -1 means the start is not checked for that row.
      if (!c.closes) {
        if (c.fromAfter >= 0) {
          EXPECT_EQ(d.FromSpin()->GetPos(), c.fromAfter);
        }
        EXPECT_EQ(d.ToSpin()->GetPos(), c.toAfter);
      }
    });
    result = dlg.DoModal();
    EXPECT_EQ(result == IDOK, c.closes);
    if (c.closes) {
      EXPECT_EQ(dlg.m_nFrom, c.fromAfter);
      EXPECT_EQ(dlg.m_nTo, c.toAfter);
      // The pen colour was not touched and must come through OK unchanged.
      EXPECT_EQ(dlg.m_crPen, 0x0000FFu);
    }
  }
}

TEST_F(Dialogs, TheSetUpDialogWithoutSlidesOrWithAllSlides) {
  // The slide count is still at its default, so there is no range to offer and only the all-slides
  // choice stays enabled.
  CPSlideSetupDlg none(nullptr);
  none.OnInitDialog();
  for (int id : {kFromSpin, kToSpin, kFromEdit, kToEdit, kToLabel, kRangeSlides})
    EXPECT_FALSE(none.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(none.GetDlgItem(kAllSlides)->isEnabled());

  CPSlideSetupDlg all(nullptr);
  all.m_nSlideCount = 7;
  all.m_bLoop = 1;
  all.OnInitDialog();
  EXPECT_TRUE(Checked(all, kAllSlides));
  EXPECT_TRUE(Checked(all, kTimings));
  EXPECT_TRUE(Checked(all, kLoop));
  // With all slides chosen the edits are blank, although m_nTo already holds the count of 7.
  EXPECT_EQ(all.GetDlgItemText(kFromEdit), u"");
  EXPECT_EQ(all.m_nTo, 7);
  // Stepping starts from the hidden 7, so the edit goes from blank to 6.
  all.ToSpin()->Step(-1);  // a step of an up-down chooses the range
  EXPECT_TRUE(Checked(all, kRangeSlides));
  EXPECT_FALSE(Checked(all, kAllSlides));
  EXPECT_EQ(all.m_bAllSlides, 0);
  EXPECT_EQ(all.GetDlgItemText(kToEdit), u"6");
  Item<QRadioButton>(all, kManual)->click();
  EXPECT_EQ(all.m_bManualAdvance, 1);
  // Going back to all slides blanks the edit again.
  Item<QRadioButton>(all, kAllSlides)->click();
  EXPECT_EQ(all.m_bAllSlides, 1);
  EXPECT_EQ(all.GetDlgItemText(kToEdit), u"");
}

// ---- the page set-up dialog -----------------------------------------------------------------------

struct PageSetup : Dialogs {
  CPPagaSetupDlg dlg{nullptr};
  // Sizes are in points, 72 to the inch, so 720 by 540 is 10 by 7.5 inches. The orientation
  // follows from the sides: 0 for landscape or square, 2 for portrait. A measurement system of 0
  // is metric.
  void Open(std::int32_t width, std::int32_t height, bool metric = false) {
    dlg.m_nMeasurementSystem = metric ? 0 : 1;
    CPPageSetup page = doc->PageSetup();
    page.sizeIndex = CPPageSetup::kCustomSize;
    page.orientation = width >= height ? 0 : 2;
    page.width = width;
    page.height = height;
    // The document is changed before OnInitDialog, which takes the page size from it.
    doc->ChangePageSetup(page);
    dlg.m_pDoc = doc.get();
    ASSERT_TRUE(dlg.OnInitDialog());
  }
  std::u16string Width() { return dlg.GetDlgItemText(kWidthEdit); }
  std::u16string Height() { return dlg.GetDlgItemText(kHeightEdit); }
  // Selects the old text and sends real key presses, so the dialog sees each character as it
  // arrives: typing 12 passes through 1 on the way.
  void Type(int id, const QString& text) {
    auto* edit = Item<QLineEdit>(dlg, id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(PageSetup, InInchesTenInchesStepUpToTenPointOne) {
  Open(720, 540);
  EXPECT_EQ(dlg.m_dWidth, 10.0);
  EXPECT_EQ(Width(), u"10.0");
  EXPECT_EQ(Height(), u"7.5");
  EXPECT_EQ(LabelText(dlg, kWidthUnit), u"in");
  // Two numberings are in play: this radio index is 1 for landscape and 0 for portrait, while
  // m_nOrientation uses 0 and 2.
  EXPECT_EQ(dlg.m_nOrientationRadio, 1);
  EXPECT_TRUE(Checked(dlg, kLandscape));
  EXPECT_EQ(dlg.ShownPicture(), kLandscapePicture);
  // The list position of the custom size; its size id is 8, as checked at the end.
  EXPECT_EQ(dlg.m_nPaperIndex, 10) << "the custom size";
  dynamic_cast<framework::ui::CVLUpDown*>(dlg.GetDlgItem(kWidthSpin))->Step(1);
  EXPECT_EQ(Width(), u"10.1");
  // 10.1 inches are 727.2 points, and the fraction is cut off.
  EXPECT_EQ(dlg.m_nWidthPt, 727);
  // The step must go on from the 10.1 kept in inches. The stored 727 points are only 10.097
  // inches, so working back from them would lose a little with each step.
  dlg.OnWidthStep(1);
  EXPECT_EQ(Width(), u"10.2") << "a second step goes on from 10.1";
  EXPECT_EQ(dlg.m_nSizeId, 8);
}

TEST_F(PageSetup, StepsNeverGoBelowOneInchOrTwoPointFiveFourCentimetres) {
  Open(72, 72);
  EXPECT_EQ(Width(), u"1.0");
  // Already at the minimum of 72 points, so the step down is held there.
  dlg.OnWidthStep(-1);
  EXPECT_EQ(dlg.m_nWidthPt, 72);
  EXPECT_EQ(Width(), u"1.0");
}

TEST_F(PageSetup, InCentimetresSizesAreShownAndSteppedInCentimetres) {
  Open(720, 540, true);
  EXPECT_EQ(Width(), u"25.4");
  // 540 points are 19.049999... cm in binary, whose hundredths digit is 4.
  EXPECT_EQ(Height(), u"19.0");
  EXPECT_EQ(LabelText(dlg, kHeightUnit), u"cm");
  dlg.OnHeightStep(-1);
  EXPECT_EQ(Height(), u"18.9");
  // 18.9 / 2.54 * 72 is 535.7, which becomes 535.
  EXPECT_EQ(dlg.m_nHeightPt, 535) << "18.9 cm in points, truncated";
  // One centimetre is under the minimum, and typing it is allowed; the step that follows lifts the
  // width to 2.54 cm, which is 72 points.
  Type(kWidthEdit, QStringLiteral("1"));
  dlg.OnWidthStep(-1);
  EXPECT_EQ(dlg.m_nWidthPt, 72);
  EXPECT_EQ(Width(), u"2.54");
}

TEST_F(PageSetup, ATypedHeightAboveTheWidthTurnsTheDialogToPortrait) {
  Open(720, 540);
  Type(kHeightEdit, QStringLiteral("12"));
  // 12 inches are 864 points, more than the width of 720, so the page turns to portrait while the
  // width stays as it is.
  EXPECT_EQ(dlg.m_nHeightPt, 864);
  EXPECT_EQ(dlg.m_nWidthPt, 720);
  EXPECT_EQ(dlg.m_nSizeId, 8);
  EXPECT_EQ(dlg.m_nOrientationRadio, 0);
  EXPECT_EQ(dlg.m_nOrientation, 2);
  EXPECT_TRUE(Checked(dlg, kPortrait));
  EXPECT_EQ(dlg.ShownPicture(), kPortraitPicture);
  EXPECT_EQ(Height(), u"12") << "what the user typed stays";
  Type(kHeightEdit, QStringLiteral("x"));
  EXPECT_EQ(dlg.m_nHeightPt, 864) << "text that is no number changes nothing";
}

TEST_F(PageSetup, APresetTakesItsSizeInTheOrientationAndTheRadiosTurn) {
  Open(720, 540);
  auto* list = Item<QComboBox>(dlg, kPaperList);
  // Ten presets and, at index 10, the custom size.
  ASSERT_EQ(list->count(), 11);
  EXPECT_EQ(list->itemText(2), QStringLiteral("Ledger paper (17 x 11 in)"));
  list->setCurrentIndex(2);
  // Changing the index in code does not send activated, which Qt keeps for the user's own choice,
  // so the test sends it.
  emit list->activated(2);
  EXPECT_EQ(dlg.m_nSizeId, 10);
  EXPECT_EQ(dlg.m_nWidthPt, drawing_utils::GetSlideSizePresetWidth(10));
  EXPECT_EQ(dlg.m_nHeightPt, drawing_utils::GetSlideSizePresetHeight(10));
  Item<QRadioButton>(dlg, kPortrait)->click();
  EXPECT_EQ(dlg.m_nOrientation, 2);
  EXPECT_EQ(dlg.m_nWidthPt, drawing_utils::GetSlideSizePresetHeight(10)) << "turning swaps the sizes";
  Item<QRadioButton>(dlg, kPortrait)->click();
  EXPECT_EQ(dlg.m_nOrientation, 2) << "a click on the checked orientation changes nothing";
  EXPECT_TRUE(Checked(dlg, kPortrait));
  // Unlike the radio buttons, the picture has no checked state to compare with, so a click on it
  // turns the page whatever the orientation is.
  Item<QToolButton>(dlg, kOrientationPicture)->click();
  EXPECT_EQ(dlg.m_nOrientation, 0) << "the picture always turns";
  EXPECT_TRUE(Checked(dlg, kLandscape));
}

// ---- the zoom dialog ------------------------------------------------------------------------------

TEST_F(Dialogs, TheZoomDialogChecksThePresetOfItsValue) {
  struct Case {
    std::int32_t zoom, fitZoom, fit;
    int checked;  // 0: none
  };
  // The fit choice needs both the flag and an equal value: 75 without the flag checks nothing, and
  // 400 with the flag but a fit zoom of 75 checks the 400 preset.
  for (const Case& c : std::vector<Case>{{66, 75, 0, kZoom66}, {75, 75, 1, kZoomFit}, {75, 75, 0, 0},
                                         {150, 75, 0, 0}, {400, 75, 1, kZoom400}}) {
    CPSlideZoomDlg dlg(nullptr);
    dlg.m_nZoom = c.zoom;
    dlg.m_nFitZoom = c.fitZoom;
    dlg.m_bFit = c.fit;
    dlg.OnInitDialog();
    // Relies on the preset ids being consecutive from kZoomFit to kZoom33. A checked value of 0
    // matches none of them, so no button may then be on.
    for (int id = kZoomFit; id <= kZoom33; ++id) EXPECT_EQ(Checked(dlg, id), id == c.checked) << c.zoom << " " << id;
    EXPECT_EQ(dlg.Spin()->GetPos(), c.zoom);
  }
}

TEST_F(Dialogs, TheZoomTextFollowsThePresetsAndTypingChecksTheMatch) {
  CPSlideZoomDlg dlg(nullptr);
  dlg.m_nZoom = 66;
  dlg.m_nFitZoom = 58;
  dlg.m_bFit = 0;
  dlg.OnInitDialog();
  dlg.show();
  auto* edit = Item<QLineEdit>(dlg, kZoomEdit);
  edit->selectAll();
  // Typing replaces 66 with a value that has no preset, so the earlier check mark must go.
  QTest::keyClicks(edit, QStringLiteral("150"));
  for (int id = kZoomFit; id <= kZoom33; ++id) EXPECT_FALSE(Checked(dlg, id)) << id;
  // Fit has no fixed number: it writes the fit zoom given above, 58, and sets the flag.
  Item<QRadioButton>(dlg, kZoomFit)->click();
  EXPECT_EQ(dlg.GetDlgItemText(kZoomEdit), u"58");
  EXPECT_EQ(dlg.m_bFit, 1);
  EXPECT_TRUE(Checked(dlg, kZoomFit));
  edit->selectAll();
  // A typed 50 finds its preset, and it also ends the fit mode.
  QTest::keyClicks(edit, QStringLiteral("50"));
  EXPECT_TRUE(Checked(dlg, kZoom50));
  EXPECT_EQ(dlg.m_bFit, 0);
  // Counts on from the typed 50, so the up-down must have followed the edit.
  dlg.Spin()->Step(1);
  EXPECT_EQ(dlg.GetDlgItemText(kZoomEdit), u"51");
  Item<QRadioButton>(dlg, kZoom200)->click();
  EXPECT_EQ(dlg.GetDlgItemText(kZoomEdit), u"200");
  EXPECT_TRUE(Checked(dlg, kZoom200));
  dlg.hide();
}

TEST_F(Dialogs, AZoomOutsideTenToFourHundredKeepsTheDialogOpen) {
  // One value below the range, one just above it and one that is no number; each must give a
  // single message.
  for (const char* text : {"5", "401", "abc"}) {
    CPSlideZoomDlg dlg(nullptr);
    messages->shown.clear();
    WhenOpen<CPSlideZoomDlg>([&](CPSlideZoomDlg& d) {
      d.SetDlgItemText(kZoomEdit, base::Utf8ToUtf16(text));
      d.OnOK();
      EXPECT_TRUE(d.isVisible()) << text;
    });
    // OK was refused, so the Cancel from WhenOpen is what ends the dialog.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(messages->shown.size(), 1u) << text;
  }
  CPSlideZoomDlg ok(nullptr);
  WhenOpen<CPSlideZoomDlg>([](CPSlideZoomDlg& d) {
    d.SetDlgItemText(kZoomEdit, u"120");
    d.OnOK();
  });
  EXPECT_EQ(ok.DoModal(), IDOK);
  EXPECT_EQ(ok.m_nZoom, 120);
}

// ---- pictures of every dialog ---------------------------------------------------------------------

TEST_F(Dialogs, EveryDialogCanBeShownAtItsDefaultSize) {
  {
    // Each dialog has its own block, so it is destroyed before the next one is made.
    CPNewSlideDlg d(2, nullptr);
    d.OnInitDialog();
    Shot(d, "new-slide");
  }
  {
    CPNewSlideDlg d(1, 12);
    d.OnInitDialog();
    Shot(d, "slide-layout");
  }
  {
    CPMasterLayoutDlg d(nullptr);
    d.m_bTitle = 1;
    d.OnInitDialog();
    Shot(d, "master-layout");
  }
  {
    CPSelectContentDlg d(nullptr);
    d.OnInitDialog();
    Shot(d, "select-content");
  }
  {
    CPSlideSetupDlg d(nullptr);
    // The range values are set before OnInitDialog, which copies members into the controls.
    d.m_nSlideCount = 12;
    d.m_bAllSlides = 0;
    d.m_nFrom = 2;
    d.m_nTo = 9;
    d.m_crPen = 0x0000FF;
    d.OnInitDialog();
    Shot(d, "set-up-show");
  }
  {
    CPPagaSetupDlg d(nullptr);
    // The dialog reads its page size from this document, so it is set before initialising.
    d.m_pDoc = doc.get();
    d.OnInitDialog();
    Shot(d, "page-setup");
  }
  {
    CPSlideZoomDlg d(nullptr);
    d.m_nZoom = 66;
    d.m_nFitZoom = 58;
    d.m_bFit = 0;
    d.OnInitDialog();
    Shot(d, "zoom");
  }
  {
    CPImagePropertiesDlg d(nullptr);
    // The slide size has to be given here because no save command runs to supply it.
    d.m_nSlideWidth = 720;
    d.m_nSlideHeight = 540;
    d.OnInitDialog();
    Shot(d, "picture-size");
  }
  // Nothing is compared: the test passes when all the dialogs can be built and initialised.
  SUCCEED();
}

}  // namespace
