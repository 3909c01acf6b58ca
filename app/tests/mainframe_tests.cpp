/*
 * Starts the whole application for each test and checks the main frame through what it sends out
 * and what its bars show. FrameRec is registered under the name of the frame's usual command
 * handler, so it is created with the frame and records the commands, colour previews, schemes and
 * character formats that arrive. The registration must precede Start. Tests then send keys, hover
 * events or combo box entries and read the records through FrameRec::last.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/CPRequests.h"
#include "app/CommandHandlers.h"
#include "app/tests/AppFixture.h"
#include "platform/framework/RuntimeClass.h"

namespace {

// The main frame's own handler, recording what reaches it.
class FrameRec : public IMP_commands_base {
public:
  // The framework creates the recorder, so tests have no other way to reach it; set by the
  // constructor that takes the frame.
  static FrameRec* last;
  FrameRec() = default;
  explicit FrameRec(CMainFrame*) { last = this; }
  ~FrameRec() override {
    // The check keeps an older recorder, destroyed late, from clearing the pointer to a newer one.
    if (last == this) last = nullptr;
  }
  std::vector<std::uint32_t> commands;
  std::vector<std::int32_t> previews;
  std::vector<IAttributeSet*> schemes;
  bool enableBold = false;
  void OnCommand(std::uint32_t id) { commands.push_back(id); }
  void OnUpdateBold(framework::CCmdUI* ui) {
    // While the flag is false ui stays untouched, which the update pass treats like a command
    // without a handler.
    if (enableBold) ui->Enable(true);
  }
  void OnPreview(std::int32_t* colour, std::int32_t* result) {
    previews.push_back(*colour);
    *result = 1;
  }
  // Keeps the pointer without looking behind it, which lets a test send a made-up address.
  void OnScheme(CPSchemeColorsRequest* r, std::int32_t* result) {
    schemes.push_back(r->colors);
    *result = 1;
  }
  // Copies, since a request's format belongs to its sender and may be gone when the test looks.
  std::vector<CHARFORMAT2W> formats;
  void OnSetCharFormat(CPCharFormatRequest* r, std::int32_t* result) {
    formats.push_back(r->format);
    *result = 1;
  }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    // Built once and chained to the base class's map, so whatever is not listed here is looked up
    // there. The range 60000 to 60010 takes in the ids 60001 to 60005 that the accelerator test
    // makes up.
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Command<&FrameRec::OnCommand>(frame_ids::ID_PREZ_SLIDESHOW_VIEW_CURRENT),
        framework::CommandRange<&FrameRec::OnCommand>(60000, 60010),
        framework::Update<&FrameRec::OnUpdateBold>(42010),
        framework::Notify<&FrameRec::OnPreview>(42010, 1225),
        framework::Notify<&FrameRec::OnScheme>(1002, 1127),
        framework::Notify<&FrameRec::OnSetCharFormat>(request_ids::kFormat, request_ids::kSetCharFormat),
    });
    return &map;
  }
};
FrameRec* FrameRec::last = nullptr;

// Puts the recorder in place of the usual handler for the length of one test; Start is separate so
// that a test can first change accelerators or the profile.
struct MainFrame : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  CMainFrame* frame = nullptr;
  MainFrame() {
    framework::RegisterHandlerClass<FrameRec, CMainFrame>("IMP_commands_mainframe");
  }
  // Its ASSERTs return from Start alone, so after a failure the test body still runs on.
  void Start() {
    app = std::make_unique<CPApp>();
    ASSERT_TRUE(app->InitInstance());
    frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(FrameRec::last, nullptr);
  }
  ~MainFrame() override {
    // The application ends before the name is registered anew, then the usual handler is put back
    // for later tests in the same process.
    app.reset();
    framework::RegisterHandlerClass<IMP_commands_mainframe, CMainFrame>("IMP_commands_mainframe");
  }
};

TEST_F(MainFrame, ShiftF5StartsTheShowFromTheCurrentSlide) {
  Start();
  // Key presses are matched against shortcuts in the active window, so the frame has to be that
  // one.
  QApplication::setActiveWindow(frame);
  QTest::keyClick(frame->MdiArea(), Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(FrameRec::last->commands, (std::vector<std::uint32_t>{40345}));
}

TEST_F(MainFrame, DeleteCtrlAAndAReachTheFocusedWidgetAlthoughAcceleratorsNameThem) {
  // A frame table that names all of them.
  const auto saved = base::FindAccelerators(frame_ids::kAccelerators);
  // Virtual-key codes: Delete, Ctrl+A, plain A, the keypad's 1, and Ctrl+B. The first four are
  // keys an edit field needs itself; the last is there to show that translation still works.
  base::RegisterAccelerators(frame_ids::kAccelerators, {{0x2E, 0, 60001}, {0x41, base::kAccelControl, 60002},
                                                        {0x41, 0, 60003}, {0x61, 0, 60004}, {0x42, base::kAccelControl, 60005}});
  Start();
  // Can be restored at once because the frame has taken its table during Start; the Ctrl+B check
  // at the end relies on that.
  base::RegisterAccelerators(frame_ids::kAccelerators, *saved);
  auto* edit = new QLineEdit(frame);
  frame->setCentralWidget(edit);
  frame->show();
  QApplication::setActiveWindow(frame);
  edit->setFocus();
  // Traced: "ab" is typed, Ctrl+A selects it, Delete empties the field, then "a" and the keypad's
  // 1 give "a1". Had an accelerator taken one of these keys, the text would differ and a command
  // would be recorded.
  QTest::keyClicks(edit, QStringLiteral("ab"));
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QStringLiteral("a"));
  QTest::keyClick(edit, Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("a1")) << "typed, selected all, deleted, typed again";
  EXPECT_TRUE(FrameRec::last->commands.empty());
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(FrameRec::last->commands, (std::vector<std::uint32_t>{60005})) << "other keys still translate";
}

TEST_F(MainFrame, TheSavedPositionIsRestoredAndAnUnusableOneGivesMaximised) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char16_t* saved;
    bool maximised;
  };
  // The numbers are left, top, width, height and show state. With the same rectangle, state 1
  // gives a normal window and 3 a maximised one; no entry, unreadable text, a width of -5 and a
  // place far off the screen all end up maximised.
  const Case cases[] = {
      {u"", true},
      {u"20 30 400 300 1", false},
      {u"20 30 400 300 3", true},
      {u"garbage", true},
      {u"20 30 -5 300 1", true},
      {u"90000 90000 400 300 1", true},
  };
  for (const Case& c : cases) {
    // The close further down saves a position, so the profile is dropped before each row to keep
    // the last one from leaking in.
    base::SetAppProfile(nullptr);
    // Written before Start, as the frame reads its position while it comes up.
    if (*c.saved) base::AppProfile().WriteString(u"MainFrame", u"WindowPos", c.saved);
    Start();
    EXPECT_EQ(frame->isMaximized(), c.maximised) << QString::fromStdU16String(c.saved).toStdString();
    if (!c.maximised) {
      EXPECT_EQ(frame->geometry().size(), QSize(400, 300));
    }
    frame->close();  // saves where it is
    const QString back = QString::fromStdU16String(base::AppProfile().GetString(u"MainFrame", u"WindowPos", u""));
    // Whatever the row began with, even unreadable text, closing must leave a complete entry of
    // five numbers.
    EXPECT_EQ(back.split(QLatin1Char(' ')).size(), 5);
    // Needed before the next Start, which would otherwise construct a second CPApp while the first
    // still exists.
    app.reset();
  }
  (void)screen;
}

TEST_F(MainFrame, TheMiniToolbarIs275WideWithItsControlsInOrder) {
  Start();
  framework::ui::CVLToolBar* bar = frame->MiniToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->BarId(), 17167u);
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("MiniBar"));
  EXPECT_EQ(bar->width(), 275);
  std::vector<std::uint32_t> ids;
  for (QWidget* w : bar->Controls()) ids.push_back(framework::ui::CommandIdOf(w));
  // Other tests here pick controls by their place in this order: 0 the face box, 1 the size box,
  // 12 the colour button 42010. A control inserted earlier shifts those indices.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{42307, 42308, 42039, 42040, 42017, 42016, 42007, 42008, 42009, 42015, 42014,
                                              42013, 42010, 42096, 42097}));
  EXPECT_EQ(bar->Controls()[0]->width(), 150);
  EXPECT_EQ(bar->Controls()[1]->width(), 35);
  EXPECT_TRUE(static_cast<QComboBox*>(bar->Controls()[0])->isEditable());
  EXPECT_EQ(static_cast<QToolButton*>(bar->Controls()[12])->popupMode(), QToolButton::MenuButtonPopup);
}

// The mini toolbar's font boxes go to the text commands as the ribbon's do: a face or a size picked
// from the list or typed and entered becomes one character-format request, on either bar.
TEST_F(MainFrame, TheMiniToolbarsFontBoxesSendTheFaceOrSizePickedOrTyped) {
  Start();
  auto* face = qobject_cast<QComboBox*>(frame->MiniToolBar()->Controls()[0]);
  auto* size = qobject_cast<QComboBox*>(frame->MiniToolBar()->Controls()[1]);
  // The size row picks entry 2 and reads its text, so the list must reach that far.
  ASSERT_TRUE(face && size && size->count() > 3);
  ASSERT_GT(face->count(), 0) << "the faces are listed";
  // The ribbon's size box alike.
  auto* ribbonSize = frame->RibbonBar() ? qobject_cast<QComboBox*>(frame->RibbonBar()->FindControl(42308)) : nullptr;
  ASSERT_NE(ribbonSize, nullptr);
  struct Row {
    const char* what;
    QComboBox* combo;
    QString typed;  // empty: the third entry is picked from the list
    std::uint32_t mask;
    // Twentieths of a point: 13 points make 260, 14 make 280 and 18 make 360. Face rows leave it
    // at 0 and do not check it.
    std::int32_t twips;
  };
  const Row rows[] = {
      {"a size picked", size, QString(), CFM_SIZE, size->itemText(2).toInt() * 20},
      {"a size typed", size, QStringLiteral("13"), CFM_SIZE, 260},
      {"a listed size typed", size, QStringLiteral("14"), CFM_SIZE, 280},
      {"a face picked", face, QString(), CFM_FACE, 0},
      {"a face typed", face, face->itemText(0), CFM_FACE, 0},
      {"a listed face typed in lower case", face, face->itemText(1).toLower(), CFM_FACE, 0},
      {"a size typed on the ribbon", ribbonSize, QStringLiteral("13"), CFM_SIZE, 260},
      {"a listed size typed on the ribbon", ribbonSize, QStringLiteral("18"), CFM_SIZE, 360},
  };
  for (const Row& row : rows) {
    FrameRec::last->formats.clear();
    row.combo->setEnabled(true);  // as over a text that answers (the update passes ask nobody here)
    if (row.typed.isEmpty()) {
      row.combo->setCurrentIndex(2);
      emit row.combo->activated(2);  // as a pick from the open list
    } else {
      // Setting the text alone commits nothing; Return stands for the user's entering it.
      row.combo->lineEdit()->setText(row.typed);
      QTest::keyClick(row.combo->lineEdit(), Qt::Key_Return);
    }
    QApplication::processEvents();
    // Exactly one: typing an entry that is also in the list could count both as a pick and as an
    // edit, and must not send twice.
    ASSERT_EQ(FrameRec::last->formats.size(), 1u) << row.what;
    const CHARFORMAT2W& cf = FrameRec::last->formats[0];
    // Equality, not a bit test: a request that set a further bit would change more of the text
    // than the box stands for.
    EXPECT_EQ(cf.dwMask, row.mask) << row.what;
    // A face is compared with what the box shows afterwards, so the lower-case row does not fix
    // the spelling, only that box and request agree.
    if (row.mask == CFM_SIZE)
      EXPECT_EQ(cf.yHeight, row.twips) << row.what;
    else
      EXPECT_EQ(QString::fromStdU16String(std::u16string(cf.szFaceName)), row.combo->currentText()) << row.what;
  }
}

TEST_F(MainFrame, AnUpdatePassDisablesACommandNobodyAnswersUntilAnUpdateHandlerEnablesIt) {
  Start();
  QWidget* bold = frame->MiniToolBar()->Controls()[12];  // the font colour: the text commands leave it
  // The recorder's update handler is already on the route, but with enableBold false it gives no
  // answer, so the button goes grey. The second pass differs in that flag alone.
  framework::ui::UpdateBar(frame->MiniToolBar(), frame->CommandRoute());
  EXPECT_FALSE(bold->isEnabled());
  FrameRec::last->enableBold = true;
  framework::ui::UpdateBar(frame->MiniToolBar(), frame->CommandRoute());
  EXPECT_TRUE(bold->isEnabled());
}

TEST_F(MainFrame, HoveringTheColourPopupPreviewsEachColourAndLeavingEndsThePreview) {
  Start();
  auto* popup = frame->MiniToolBar()->findChild<framework::ui::CVLColorPopup*>(QStringLiteral("ColorPopup42010"));
  ASSERT_NE(popup, nullptr);
  const auto& cells = popup->Cells();
  // An ASSERT, because the loop indexes the first three cells.
  ASSERT_GE(cells.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    QEvent enter(QEvent::Enter);
    // Events go straight to the cells, so the test needs neither an open popup nor a real pointer.
    QApplication::sendEvent(cells[static_cast<std::size_t>(i)], &enter);
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(popup, &leave);
  const auto& palette = framework::ui::CVLColorPopup::Palette();
  // One preview per cell in palette order, then a single -1 that ends the preview when the pointer
  // leaves the popup.
  EXPECT_EQ(FrameRec::last->previews,
            (std::vector<std::int32_t>{static_cast<std::int32_t>(palette[0]), static_cast<std::int32_t>(palette[1]),
                                       static_cast<std::int32_t>(palette[2]), -1}));
}

TEST_F(MainFrame, TheFrameTakesTheSchemeColoursAndSendsThemAlongItsRoute) {
  Start();
  // Install hands back the previous target, so passing null is how the test reads it; the target
  // is put back right after the comparison.
  IPSchemeColorsTarget* installed = scheme_colors::Install(nullptr);
  EXPECT_EQ(installed, static_cast<IPSchemeColorsTarget*>(frame));
  scheme_colors::Install(installed);
  // Never dereferenced: it only has to arrive at the recorder as the same address.
  auto* marker = reinterpret_cast<IAttributeSet*>(0x1234);
  frame->OnSchemeColors(marker);
  EXPECT_EQ(FrameRec::last->schemes, (std::vector<IAttributeSet*>{marker}));
}

TEST_F(MainFrame, TheMenuBarHoldsFileToHelpAndTheStatusBarItsPanes) {
  Start();
  QStringList titles;
  // Ampersands mark the mnemonic letters and are removed from a copy of the text, so the menus
  // keep theirs.
  for (QAction* a : frame->menuBar()->actions()) titles << a->text().remove(QLatin1Char('&'));
  EXPECT_EQ(titles.front(), QStringLiteral("File"));
  EXPECT_EQ(titles.back(), QStringLiteral("Help"));
  framework::ui::CVLStatusBar* status = frame->StatusBar();
  EXPECT_EQ(status->Indicators(), (std::vector<std::uint32_t>{0, 17310, 59137, 59138, 59139}));
  // Pane looks a control up by its id; 42389 and 40206 are not among the indicators above, so they
  // are checked separately.
  auto* slider = qobject_cast<QSlider*>(status->Pane(42389));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 10);
  EXPECT_EQ(slider->maximum(), 400);
  EXPECT_NE(status->Pane(40206), nullptr);
}

}  // namespace
