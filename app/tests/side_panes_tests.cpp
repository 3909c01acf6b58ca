// The side panes: the layout picker of the slide pane and the spelling pane.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/SlideLayoutChoices.h"
#include "app/SlidePane.h"
#include "app/tests/SelectionFixture.h"
#include "platform/base/UiServices.h"

namespace {

// The pane starts without a document. As a member of the derived fixture it is destroyed before
// the base's document, so it never outlives the document it was attached to.
struct SlidePane : sel_test::SelectionTest {
  CPSlidePane pane;
  CPSlideDesignDlg& Dlg() { return *pane.DesignDialog(); }
  // Keeps a raw pointer because the reference is moved into the document. The slide is selected
  // with kNotify so that the pane can hear of the change.
  void SelectNewSlide(std::int32_t layout) {
    CPRef<CPSlide> s = doc->CreateNormalSlide(layout);
    CPSlide* raw = s.get();
    doc->InsertSlide(std::move(s), -1);
    selection->SelectSlide(raw, select_flags::kReplace | select_flags::kNotify);
  }
};

TEST_F(SlidePane, TheGridFollowsTheSelectedSlidesLayout) {
  ASSERT_NE(Dlg().Grid(), nullptr);
  EXPECT_EQ(Dlg().Grid()->m_nColumns, 3);
  EXPECT_EQ(Dlg().Grid()->m_nRows, 7);
  EXPECT_FALSE(Dlg().Grid()->isEnabled()) << "disabled until a document is attached";
  pane.SetDocument(doc.get());
  EXPECT_TRUE(Dlg().Grid()->isEnabled());
  SelectNewSlide(7);
  // Layout 7 sits in cell 5: cells are numbered by their place in the choices and not by layout
  // number.
  EXPECT_EQ(Dlg().Grid()->GetSelectedCell(), 5);
  EXPECT_EQ(Dlg().CaptionLabel()->text().toStdU16String(), SlideLayoutChoices::GetCaption(5));
  SelectNewSlide(1);  // a layout without a row
  EXPECT_EQ(Dlg().Grid()->GetSelectedCell(), 0);
  pane.ClearDocument();
  SelectNewSlide(7);
  // Had the pane still followed the selection, layout 7 would have moved the cell to 5 again.
  EXPECT_EQ(Dlg().Grid()->GetSelectedCell(), 0) << "detached: no longer follows";
}

TEST_F(SlidePane, AClickAppliesTheLayoutToTheSelectedSlidesInOneStep) {
  pane.SetDocument(doc.get());
  // Drops whatever setting up has recorded, so the count of 1 below belongs to the click alone.
  doc->UndoHistory().Clear();
  // OnLayoutChosen takes the row in the choices, so the layout number has to be translated first.
  const std::int32_t row = SlideLayoutChoices::FindByLayout(7);
  EXPECT_EQ(Dlg().OnLayoutChosen(row), 1);
  EXPECT_EQ(static_cast<CPNormalSlide*>(slide)->PendingLayout(), 7);
  EXPECT_EQ(doc->UndoHistory().UndoCount(), 1);
  EXPECT_EQ(Dlg().CaptionLabel()->text().toStdU16String(), SlideLayoutChoices::GetCaption(row));
}

TEST_F(SlidePane, WithoutADocumentAClickOnlyChangesTheCaption) {
  const std::int32_t before = static_cast<CPNormalSlide*>(slide)->PendingLayout();
  EXPECT_EQ(Dlg().OnLayoutChosen(3), 1);
  EXPECT_EQ(static_cast<CPNormalSlide*>(slide)->PendingLayout(), before);
  EXPECT_EQ(Dlg().CaptionLabel()->text().toStdU16String(), SlideLayoutChoices::GetCaption(3));
}

TEST_F(SlidePane, ResizingKeepsTheCheckBoxAtTheBottomAndArrowsMoveInTheGrid) {
  pane.resize(230, 480);
  pane.show();
  // Showing and resizing take effect through events, so these must be handled before positions are
  // measured.
  QApplication::processEvents();
  const int gap = Dlg().height() - Dlg().ShowPaneCheck()->geometry().bottom();
  pane.resize(300, 700);
  QApplication::processEvents();
  EXPECT_EQ(Dlg().geometry(), pane.rect()) << "the picker fills the pane";
  EXPECT_EQ(Dlg().height() - Dlg().ShowPaneCheck()->geometry().bottom(), gap);
  EXPECT_GT(Dlg().ShowPaneCheck()->width(), 214) << "stretches across";
  EXPECT_GT(Dlg().Grid()->height(), 396);
  pane.SetDocument(doc.get());
  Dlg().Grid()->SetSelectedCell(0);
  Dlg().Grid()->setFocus();
  QTest::keyClick(Dlg().Grid(), Qt::Key_Right);
  QTest::keyClick(Dlg().Grid(), Qt::Key_Down);
  // In a grid of three columns, Right goes from 0 to 1 and Down adds 3, which gives 4.
  EXPECT_EQ(Dlg().Grid()->GetSelectedCell(), 4);
  // Without an active window Qt may report no focus widget at all, so that counts as well.
  EXPECT_TRUE(Dlg().Grid()->hasFocus() || !QApplication::focusWidget());
}

}  // namespace

#include "document/CPGlobalSettings.h"
#include "platform/spell/Speller.h"
#include "tests/spelling/SpellDoc.h"

namespace {

TEST(SpellPane, ACheckStopsAtTheWrongWordAndEndsWithTheMessage) {
  auto host = std::make_unique<base::ScriptedMessageBoxHost>();
  // The host is moved into the global setting, so this pointer is valid only until the host is
  // replaced.
  base::ScriptedMessageBoxHost* messages = host.get();
  base::SetMessageBoxHost(std::move(host));
  {
    CSpeller speller;
    if (!speller.IsSpellDictionaryPresent(1)) {
      // The skip leaves the test at once, so the host has to be removed here too.
      base::SetMessageBoxHost(nullptr);
      GTEST_SKIP() << "no English dictionary";
    }
    // The global settings will point at a speller local to this block, so the old values are saved
    // here and put back before it is destroyed.
    ISpellerSettings* previous = GlobalSettings().GetSpeller();
    const std::int32_t previousLanguage = GlobalSettings().GetLanguage();
    GlobalSettings().SetSpeller(&speller);
    GlobalSettings().SetLanguage(1);
    // Words stored in a user's own dictionary could otherwise change the result.
    speller.setUseUserDictionary(false);
    spelldoc::Deck deck;
    deck.AddText(0, u"This is Thsi text");
    CPSpellPane pane(&speller);
    pane.SetDocument(deck.doc.get());
    speller.setTextProvider(CPSpellTextProvider::Create(deck.doc.get()));
    ASSERT_TRUE(speller.beginSpell());
    // Returns at the first wrong word and leaves the check waiting for the user's choice in the
    // pane.
    speller.doSpell();
    ASSERT_TRUE(speller.IsWaiting());
    EXPECT_EQ(pane.ShownWord(), QStringLiteral("Thsi"));
    EXPECT_TRUE(messages->shown.empty());
    // Ignoring resumes the check; no wrong word follows, so it runs to the end and shows its one
    // message.
    pane.OnIgnore();
    EXPECT_FALSE(speller.isInSpell());
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, base::LoadStringOrEmpty(slide_pane_ids::kEndOfCheck));
    GlobalSettings().SetSpeller(previous);
    GlobalSettings().SetLanguage(previousLanguage);
  }
  base::SetMessageBoxHost(nullptr);
}

}  // namespace
