// The ribbon's controls in the real application: a main frame with its own handlers, a new document
// in its window and the slide view. The galleries, the zoom controls and the spelling command are
// pressed as a user would, and the document, the view and the panes are checked afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/MainFrameHandlers.h"
#include "app/RibbonShapes.h"
#include "app/SlidePane.h"
#include "app/tests/AppFixture.h"
#include "app/tests/TextBoxFixture.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPNormalSlide.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/base/Machine.h"
#include "platform/base/Resources.h"
#include "platform/framework/ui/SmallControls.h"
#include "platform/spell/Speller.h"
#include "platform/textsvc/TextServices.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"
#include "views/CPSlideView.h"
#include "views/CPTextEditWnd.h"
#include "views/CPTool.h"

namespace {

using framework::ui::CVLGallery;

// Fixed facts in place of the real machine's, so that sizes and units do not depend on where the
// tests run.
class Screen final : public base::IMachineFacts {
public:
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {1400, 900}; }
  base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }
};

// A normal slide can hold a layout that is chosen but still pending; a pending value above 0 wins
// over the stored kind. Other slides have only the stored kind. The slide must not be null.
std::int32_t LayoutOf(CPSlide* s) {
  auto* normal = dynamic_cast<CPNormalSlide*>(s);
  return normal && normal->PendingLayout() > 0 ? normal->PendingLayout() : s->GetLayoutKind();
}

/// A press on the item's own button where the gallery shows one, else the gallery's click.
void Press(CVLGallery* gallery, std::uint32_t item) {
  // A failed assertion leaves only this helper, so the calling row still goes on to its check.
  ASSERT_NE(gallery, nullptr);
  if (QToolButton* b = gallery->ItemButton(item))
    b->click();
  else
    ASSERT_TRUE(gallery->ClickItem(item));
}

// Starts the whole application for each test. Setup and teardown order matters: the window
// registration and the machine facts come before the application, and the application is gone
// before the facts are removed.
struct RibbonInFrame : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  CMainFrame* frame = nullptr;
  RibbonInFrame() {
    // InitInstance opens the new document that the tests work on, so its window types have to be
    // registered by then.
    vl::RegisterDocumentWindows();
    base::SetMachine(std::make_unique<Screen>());
    app = std::make_unique<CPApp>();
    // Empty arguments keep the test runner's own command line from being taken for files to open.
    app->SetArguments({});
    // A fatal assertion cannot be used in a constructor, so a failed start is only recorded here
    // and the frame is checked for null below.
    EXPECT_TRUE(app->InitInstance());
    frame = app->MainFrame();
    if (frame) {
      frame->resize(1400, 860);
      frame->show();
    }
    QApplication::processEvents();
  }
  ~RibbonInFrame() override {
    app.reset();
    base::SetMachine(nullptr);
  }
  // Doc, Selection and Current build on each other and pass null along, so a test can assert on
  // the last one without risking a crash in between.
  CPDoc* Doc() const { return app->Documents().empty() ? nullptr : dynamic_cast<CPDoc*>(app->Documents().front()); }
  CPSelection* Selection() const { return Doc() ? Doc()->GetSelection() : nullptr; }
  CPSlide* Current() const { return Selection() ? Selection()->GetCurrentSlide() : nullptr; }
  CPSlideView* View() const {
    // Hidden slide views are skipped; the first visible one below the frame is taken, or null if
    // there is none.
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CPSlideView*>(w); v && w->isVisible()) return v;
    return nullptr;
  }
  framework::ui::CVLRibbonBar* Bar() const { return frame->RibbonBar(); }
  /// The gallery that a ribbon button drops down.
  CVLGallery* MenuGallery(std::uint32_t button, std::uint32_t gallery) const {
    // The gallery sits in the button's menu and is found by its object name, the word Gallery
    // followed by its id. Null comes back if the control is no tool button or has no menu.
    auto* b = qobject_cast<QToolButton*>(Bar()->FindControl(button));
    return b && b->menu() ? b->menu()->findChild<CVLGallery*>(QStringLiteral("Gallery%1").arg(gallery)) : nullptr;
  }
  CVLGallery* StripGallery(std::uint32_t id) const { return dynamic_cast<CVLGallery*>(Bar()->FindControl(id)); }
  void ShowTab(std::uint32_t tab) {
    Bar()->SelectTab(Bar()->FindTab(tab));
    // Buttons take their state from this update, so it has to run after the tab is selected and
    // before anything on it is pressed.
    frame->UpdateVisibleBars();
    QApplication::processEvents();
  }
  void ClickControl(std::uint32_t id) {
    auto* b = qobject_cast<QToolButton*>(Bar()->FindControl(id));
    ASSERT_NE(b, nullptr) << id;
    // Qt ignores click on a disabled button, so a command that is not available shows up as a
    // missing effect in the checks that follow.
    b->click();
    QApplication::processEvents();
  }
};

// Each row presses one ribbon control over the new document's slide and checks what it did.
TEST_F(RibbonInFrame, GalleryItemsChangeTheSelectedSlidesAndArmTheTools) {
  CPDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(View(), nullptr);
  ASSERT_NE(Current(), nullptr);
  ASSERT_NE(Bar(), nullptr);
  // The pair 20 and 3 is what the view's tool must report as its create kind and extra once the
  // item is pressed.
  const ribbon_shapes::ShapeItem* curve = ribbon_shapes::FindItem(20, 3);
  ASSERT_NE(curve, nullptr);
  struct Row {
    const char* what;
    std::uint32_t tab;
    std::function<void()> press;
    std::function<void(const char*)> check;
  };
  // The row functions capture these by reference, and the loop fills them again just before each
  // press. The rows share one document, so a count is only meaningful against the state that the
  // previous row left.
  std::int32_t slidesBefore = 0, undoBefore = 0, layoutBefore = 0;
  const Row rows[] = {
      {"new-slide item 17284 adds a slide of layout 7, and the next plain insertion takes 7 too", ribbon_ids::kHomeTab,
       [&] { Press(MenuGallery(17294, ribbon_ids::kNewSlideGallery), 17284); },
       [&](const char* what) {
         EXPECT_EQ(doc->GetSlideCount(), slidesBefore + 1) << what;
         EXPECT_EQ(LayoutOf(Current()), 7) << what;
         // Pressing the button itself, not an item of its gallery, has to repeat the layout chosen
         // last. That makes two new slides in this row.
         ClickControl(17294);
         EXPECT_EQ(doc->GetSlideCount(), slidesBefore + 2) << what;
         EXPECT_EQ(LayoutOf(Current()), 7) << what;
       }},
      {"layout item 17281 gives the selected slide layout 6 in one undo step", ribbon_ids::kHomeTab,
       [&] { Press(MenuGallery(17308, ribbon_ids::kLayoutGallery), 17281); },
       [&](const char* what) {
         EXPECT_EQ(LayoutOf(Current()), 6) << what;
         // One more step than before the press, so the single Undo below must bring back the whole
         // earlier layout.
         EXPECT_EQ(doc->UndoHistory().UndoCount(), undoBefore + 1) << what;
         doc->Undo();
         EXPECT_EQ(LayoutOf(Current()), layoutBefore) << what << ": undone";
         doc->Redo();
         EXPECT_EQ(LayoutOf(Current()), 6) << what << ": redone";
       }},
      {"transition item 40445 sets effect 6 on the selected slide", ribbon_ids::kSlideShowTab,
       [&] { Press(StripGallery(ribbon_ids::kTransitionGallery), 40445); },
       [&](const char* what) {
         EXPECT_EQ(Current()->GetAnimationSettings().effect, 6) << what;
         EXPECT_EQ(doc->UndoHistory().UndoCount(), undoBefore + 1) << what;
       }},
      {"the curve item arms the view's curve tool and the gallery shows it armed", ribbon_ids::kHomeTab,
       [&] { Press(StripGallery(ribbon_shapes::kGallery), curve->id); },
       [&](const char* what) {
         EXPECT_EQ(View()->Tool().GetCreateKind(), 20) << what;
         EXPECT_EQ(View()->Tool().GetCreateExtra(), 3) << what;
         // The gallery learns which tool is armed from this update; without it CheckedItem would
         // still show the old state.
         frame->UpdateVisibleBars();
         EXPECT_EQ(StripGallery(ribbon_shapes::kGallery)->CheckedItem(), curve->id) << what;
       }},
  };
  for (const Row& row : rows) {
    ShowTab(row.tab);
    slidesBefore = doc->GetSlideCount();
    undoBefore = doc->UndoHistory().UndoCount();
    // Taken after the tab switch, so that only the press can account for a difference.
    layoutBefore = LayoutOf(Current());
    row.press();
    QApplication::processEvents();
    row.check(row.what);
  }
}

// The status bar's slider and text, the ribbon's zoom box and its zoom buttons all show one zoom.
TEST_F(RibbonInFrame, TheZoomControlsSetTheViewsZoomAndShowIt) {
  CPSlideView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Bar(), nullptr);
  ShowTab(ribbon_ids::kViewTab);
  auto* slider = qobject_cast<QSlider*>(frame->StatusBar()->Pane(frame_ids::kZoomSlider));
  auto* text = qobject_cast<QLabel*>(frame->StatusBar()->Pane(frame_ids::kZoomText));
  auto* box = dynamic_cast<framework::ui::CPZoomComboBox*>(Bar()->FindControl(ribbon_ids::kZoomBox));
  // The casts give null for a pane or control of another type, so this also checks what kind of
  // control each id leads to.
  ASSERT_TRUE(slider && text && box);
  struct Row {
    const char* what;
    std::function<void()> act;
    int percent;
  };
  // The rows build on each other: zoom in goes from the slider's 150 to 160, and zoom out returns
  // to 150. Reordering them changes the expected numbers.
  const Row rows[] = {
      {"the slider moved to 150", [&] { slider->setValue(150); }, 150},
      {"zoom in", [&] { ClickControl(42005); }, 160},
      {"zoom out", [&] { ClickControl(42006); }, 150},
      {"75% typed into the zoom box",
       [&] {
         // Setting the text does not commit it; the Return key that follows does.
         box->lineEdit()->setText(QStringLiteral("75%"));
         QTest::keyClick(box->lineEdit(), Qt::Key_Return);
         box->clearFocus();
       },
       75},
  };
  for (const Row& row : rows) {
    row.act();
    QApplication::processEvents();
    frame->UpdateVisibleBars();
    // Adding a half rounds to the nearest percent. A zoom stored slightly under 1.5 would
    // otherwise be cut down to 149.
    EXPECT_EQ(static_cast<int>(view->GetZoom() * 100 + 0.5f), row.percent) << row.what;
    // A zoom set by hand must end the fitting mode, or the view could replace it with its own.
    EXPECT_FALSE(view->IsFitting()) << row.what;
    EXPECT_EQ(text->text(), QStringLiteral("%1%").arg(row.percent)) << row.what;
    EXPECT_EQ(slider->value(), row.percent) << row.what;
    EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(row.percent)) << row.what;
  }
}

// Tools > Spelling over a text holding "Thsi": the spelling pane shows the word, the editor opens on
// the text with the word selected, and the end of the check is told with message 1634.
TEST_F(RibbonInFrame, ToolsSpellingSelectsTheWrongWordInTheEditorAndEndsWithItsMessage) {
  CSpeller& speller = spell::ApplicationSpeller();
  if (!speller.IsSpellDictionaryPresent(1)) GTEST_SKIP() << "no English dictionary";
  // The settings outlive this test, so the speller and the language are kept here and put back at
  // the end.
  ISpellerSettings* previous = GlobalSettings().GetSpeller();
  const std::int32_t previousLanguage = GlobalSettings().GetLanguage();
  GlobalSettings().SetSpeller(&speller);
  GlobalSettings().SetLanguage(1);
  speller.setPrimarySpellLanguage(1);
  // A user dictionary could contain one of the misspelt words and so accept it, which would make
  // the result depend on the machine.
  speller.setUseUserDictionary(false);
  CPDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  CPSlide* slide = Current();
  ASSERT_NE(slide, nullptr);
  // The text has two wrong words, so the check must stop twice before it can end.
  CPSlideObject* box = app_test::AddTextBox(doc, slide, CPRectF(40, 420, 500, 480), u"Thsi is wrnog");
  ASSERT_NE(box, nullptr);
  QApplication::processEvents();
  ShowTab(ribbon_ids::kToolsTab);
  ClickControl(42055);
  EXPECT_TRUE(frame->SpellPane()->isVisible());
  // The check is still in progress while the pane waits for the user's decision on the first word.
  ASSERT_TRUE(speller.isInSpell());
  EXPECT_EQ(frame->SpellPaneWidget()->ShownWord(), QStringLiteral("Thsi"));
  CPSlideView* view = View();
  ASSERT_NE(view, nullptr);
  CPTextEditWnd* editor = view->OwnTextEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->HasWindow()) << "the editor is open on the text";
  EXPECT_EQ(editor->Object(), box);
  const CHARRANGE selected = editor->Services()->ExGetSel();
  // The selection is a start and an end, while mid wants a length. For "Thsi" at the beginning of
  // the text that is 0 to 4, so four characters from 0.
  EXPECT_EQ(QString::fromStdU16String(editor->GetText()).mid(selected.cpMin, selected.cpMax - selected.cpMin),
            QStringLiteral("Thsi"));
  // The end message may not come before the last wrong word has been dealt with.
  EXPECT_TRUE(messages->shown.empty());
  // Ignoring a word moves the check on to the next wrong one. The second Ignore finds none left,
  // which ends the check and shows its single message.
  frame->SpellPaneWidget()->OnIgnore();
  QApplication::processEvents();
  EXPECT_EQ(frame->SpellPaneWidget()->ShownWord(), QStringLiteral("wrnog"));
  frame->SpellPaneWidget()->OnIgnore();
  QApplication::processEvents();
  EXPECT_FALSE(speller.isInSpell());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, base::LoadStringOrEmpty(slide_pane_ids::kEndOfCheck));
  GlobalSettings().SetSpeller(previous);
  GlobalSettings().SetLanguage(previousLanguage);
}

}  // namespace

namespace {

// Home's font buttons over a word selected in the open editor: the word's run takes the effect and
// the view shows it.
TEST_F(RibbonInFrame, HomeFontButtonsFormatTheWordSelectedInTheEditor) {
  CPDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  CPSlide* slide = Current();
  ASSERT_NE(slide, nullptr);
  CPSlideObject* box = app_test::AddTextBox(doc, slide, CPRectF(40, 420, 500, 500), u"Hello world");
  ASSERT_NE(box, nullptr);
  CPSlideView* view = View();
  ASSERT_NE(view, nullptr);
  // The whole slide in view, whatever size the frame's window came up at.
  view->SetZoom(view->GetFitZoom(), true);
  QApplication::processEvents();
  ShowTab(ribbon_ids::kHomeTab);
  const struct {
    std::uint32_t button;
    std::uint16_t effect;
  } rows[] = {{42007, textattr::kBold}, {42008, textattr::kItalic}, {42009, textattr::kUnderline}};
  // Pictures are compared step by step: each row's picture becomes the reference for the next, so
  // an earlier effect cannot pass for a later one.
  QImage before = view->grab().toImage();
  for (const auto& row : rows) {
    // The view answers this notice, code 4 with the object's address, by opening its editor. It is
    // sent again for each row because Escape closes the editor.
    doc->NotifyObservers(4, reinterpret_cast<std::uintptr_t>(box));  // edit the box's text
    CPTextEditWnd* editor = view->OwnTextEditor();
    ASSERT_TRUE(editor && editor->HasWindow()) << row.button;
    editor->SetSel(0, 4);  // "Hello"
    frame->UpdateVisibleBars();  // the buttons learn the selection's format
    ClickControl(row.button);
    // Closing the editor with Escape must keep the formatting, since the runs are read from the
    // object's text afterwards.
    QTest::keyClick(editor->Window(), Qt::Key_Escape);
    ASSERT_FALSE(editor->HasWindow());
    QApplication::processEvents();
    auto* body = dynamic_cast<CPText*>(box->GetText());
    ASSERT_NE(body, nullptr);
    bool word = false, rest = false;
    for (const CPCharRun& run : body->CharRuns()) {
      // Effects add up from row to row, so only the bit that belongs to this button is looked at.
      const bool on = (run.attr.effects & row.effect) != 0;
      // A single run has to reach from 0 to at least 5, the five letters of "Hello".
      word = word || (run.start <= 0 && run.end >= 5 && on);
      // "world" starts at position 6, so a run with the effect that ends after 6 has spilled into
      // it. A run that ends at 6 takes in only the space and is accepted.
      rest = rest || (run.end > 6 && on);
    }
    EXPECT_TRUE(word) << row.button << ": the word takes the effect";
    EXPECT_FALSE(rest) << row.button << ": the rest of the text keeps its own";
    const QImage after = view->grab().toImage();
    EXPECT_NE(after, before) << row.button << ": the view shows the change";
    before = after;
  }
}

// With both side panes shown, stacked on the right, each gets a fair part of the column whichever
// opened first.
TEST_F(RibbonInFrame, BothSidePanesShareTheColumn) {
  const char* orders[] = {"slide pane first", "spelling pane first"};
  for (int order = 0; order < 2; ++order) {
    // Both panes are hidden first, so that each order starts from the same state and the second
    // round does not inherit the sizes of the first.
    frame->SlidePane()->hide();
    frame->SpellPane()->hide();
    QApplication::processEvents();
    if (order == 0) {
      frame->ActivateSlidePane();
      // Lets the first pane take up the column on its own before the second one joins it.
      QApplication::processEvents();
      frame->ShowSidePane(frame->SpellPane());
    } else {
      frame->ShowSidePane(frame->SpellPane());
      QApplication::processEvents();
      frame->ActivateSlidePane();
    }
    QApplication::processEvents();
    const int slide = frame->SlidePane()->height(), spell = frame->SpellPane()->height();
    EXPECT_EQ(frame->dockWidgetArea(frame->SlidePane()), frame->dockWidgetArea(frame->SpellPane())) << orders[order];
    // Each pane needs more than two fifths of the height they share. With 700 pixels in total,
    // both have to be taller than 280.
    EXPECT_GT(slide, (slide + spell) * 2 / 5) << orders[order] << ": " << slide << " / " << spell;
    EXPECT_GT(spell, (slide + spell) * 2 / 5) << orders[order] << ": " << slide << " / " << spell;
    CPSlidePane* pane = frame->SlidePaneWidget();
    // The dialog is a child of the pane, so its geometry is in the pane's coordinates and can be
    // compared with the pane's own rectangle.
    EXPECT_EQ(pane->DesignDialog()->geometry(), pane->rect()) << orders[order] << ": the picker fills its pane";
  }
}

}  // namespace

#include "tests/support/TestPaths.h"

namespace {

// Pictures of the main window on each ribbon tab, with the contextual tab, with both side panes and
// in classic style, for checking by eye: written only when VL_SHOTS_DIR names a folder.
TEST_F(RibbonInFrame, ShotsOfTheMainWindow) {
  const QString folder = qEnvironmentVariable("VL_SHOTS_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "VL_SHOTS_DIR not set";
  VL_REQUIRE_SHARED(shared);
  QDir().mkpath(folder);
  // Leaves a maximized state, in which the size set next would not hold.
  frame->showNormal();
  frame->setGeometry(0, 0, 1600, 900);  // every tab's groups at their full width
  const std::filesystem::path deck = shared / "corpus" / "powerpoint" / "automizer__NestedTables.pptx";
  auto* doc = dynamic_cast<CPDoc*>(app->OpenOrActivate(deck.u16string()));
  ASSERT_NE(doc, nullptr);
  QApplication::processEvents();
  auto shoot = [&](const QString& name) {
    // What the first round changes can post further events and alter the bars again; the second
    // round handles these before the picture is taken.
    for (int i = 0; i < 2; ++i) {
      frame->UpdateVisibleBars();
      QApplication::processEvents();
    }
    EXPECT_TRUE(frame->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
  };
  for (std::uint32_t tab : {ribbon_ids::kHomeTab, ribbon_ids::kInsertTab, ribbon_ids::kSlideShowTab,
                            ribbon_ids::kToolsTab, ribbon_ids::kViewTab}) {
    Bar()->SelectTab(Bar()->FindTab(tab));
    shoot(QStringLiteral("ribbon-%1").arg(tab));
  }
  // An object selected: the drawing-format tab.
  CPSelection* selection = doc->GetSelection();
  CPSlide* slide = selection ? selection->GetCurrentSlide() : nullptr;
  ASSERT_NE(slide, nullptr);
  // Adopt takes over the reference that the call returned, so the collection is released when this
  // pointer goes out of scope.
  const auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->GetObjectsInDrawingOrder());
  ASSERT_TRUE(objects && objects->GetCount() > 0);
  // The last object in drawing order lies on top. Replacing the selection makes it the only one
  // selected.
  selection->SelectObject(objects->GetAt(objects->GetCount() - 1).get(), select_flags::kReplace);
  // The contextual tab appears only when the bars are updated after the selection has changed.
  frame->UpdateVisibleBars();
  EXPECT_TRUE(Bar()->IsTabVisible(Bar()->FindTab(ribbon_ids::kDrawingFormatTab)));
  Bar()->SelectTab(Bar()->FindTab(ribbon_ids::kDrawingFormatTab));
  shoot(QStringLiteral("ribbon-contextual-42164"));
  Bar()->SelectTab(Bar()->FindTab(ribbon_ids::kHomeTab));
  shoot(QStringLiteral("ribbon-home-with-object"));
  frame->ActivateSlidePane();
  frame->ShowSidePane(frame->SpellPane());
  shoot(QStringLiteral("side-panes"));
  frame->SlidePane()->hide();
  frame->SpellPane()->hide();
  frame->SetRibbonStyle(false);
  // Qt does not delete objects marked with deleteLater during a nested processEvents. Sending
  // these events by hand removes widgets that the style change discarded, so that they cannot
  // appear in the picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  shoot(QStringLiteral("classic"));
  // Puts the frame back into ribbon style after the last picture.
  frame->SetRibbonStyle(true);
}

}  // namespace
