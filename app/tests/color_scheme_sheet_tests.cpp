/*
 * Checks a colour scheme sheet with two pages: a grid of stored schemes and a custom page of
 * colour swatches. Most tests build the sheet directly, act on its buttons, cells or swatches,
 * then compare page state with the scheme list; closing leaves the result in the sheet's scheme.
 * Two tests instead start a modal run with a driver, a callback that receives the sheet and whose
 * locals are captured by reference. The driver and the current swatch outlive a single call, so
 * the order of setting, using and resetting them matters.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/CPColorSchemeSheet.h"
#include "app/SlideCommands.h"
#include "app/tests/AppFixture.h"
#include "platform/base/Resources.h"

namespace {

using framework::ui::CPColorButton;
using framework::ui::ID_APPLY_NOW;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Fills the entries in steps of 0x10 so that neighbouring entries differ: base 0x102030 gives
// 0x102030, 0x102040, and 0x102070 for entry 4.
CPColorScheme SchemeOf(std::uint32_t base) {
  CPColorScheme s;
  for (int i = 0; i < scheme::kEntries; ++i) s.SetColor(i, base + static_cast<std::uint32_t>(i) * 0x10);
  return s;
}

// Scheme i starts at 0x102030 times i + 1, so the schemes start at 0x102030, 0x204060, 0x306090
// and so on. They must differ, because the sheet finds the applying scheme by comparing it with
// the list.
CPColorSchemes ListOf(int count) {
  CPColorSchemes list;
  for (int i = 0; i < count; ++i) list.Add(std::make_unique<CPColorScheme>(SchemeOf(0x102030u * (i + 1))));
  return list;
}

std::vector<std::uint32_t> Colours(const CPColorSchemeCustomPage& page) {
  std::vector<std::uint32_t> out;
  for (const auto& b : page.m_buttons) out.push_back(b.GetColor());
  return out;
}

// The message recorder used by the delete test comes from the base fixture.
struct ColorSchemeSheet : app_test::ShellTest {};

TEST_F(ColorSchemeSheet, ButtonsReadApplyToAllApplyCancelAndAStandardSchemeOpensTheStandardPage) {
  CPColorSchemes list = ListOf(4);
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(2), nullptr);
  sheet.Build();
  EXPECT_EQ(sheet.GetActivePage(), &sheet.m_standard);
  EXPECT_EQ(sheet.m_bCustom, 0);
  EXPECT_EQ(sheet.m_standard.m_nSelected, 2);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nSelectedCell, 2);
  // The last cell equals the scheme count: schemes take cells 0 to 3 and cell 4 lies one beyond.
  // Rows count schemes only, three to a row, so four need two rows.
  EXPECT_EQ(sheet.m_standard.m_grid.m_nLastCell, 4);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nRows, 2);
  QStringList row;
  QHBoxLayout* layout = sheet.ButtonRow();
  // Spacers have no widget, so the cast gives null and they are skipped. isHidden reports only an
  // explicit hide, so it works here although the sheet has not been shown.
  for (int i = 0; i < layout->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()); b && !b->isHidden()) row << b->text();
  EXPECT_EQ(row, (QStringList{QString::fromStdU16String(base::LoadStringOrEmpty(17315)),
                              QString::fromStdU16String(base::LoadStringOrEmpty(17484)), QStringLiteral("Cancel")}));
  EXPECT_TRUE(sheet.Button(ID_APPLY_NOW)->isEnabled());
}

TEST_F(ColorSchemeSheet, AnApplyingSchemeOutsideTheListOpensTheCustomPageWithItsColours) {
  CPColorSchemes list = ListOf(3);
  // Differs from the three stored schemes, which is what makes the sheet open on the custom page
  // and enables the add button.
  const CPColorScheme own = SchemeOf(0x0A0B0C);
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, own, nullptr);
  sheet.Build();
  EXPECT_EQ(sheet.m_bCustom, 1);
  ASSERT_EQ(sheet.GetActivePage(), &sheet.m_custom);
  for (int i = 0; i < scheme::kEntries; ++i) EXPECT_EQ(sheet.m_custom.m_buttons[i].GetColor(), own.GetColor(i)) << i;
  EXPECT_TRUE(sheet.m_custom.AddButton()->isEnabled());
  // The preview picture carries the colours in its table.
  EXPECT_EQ(sheet.m_custom.m_picture.color(scheme::kFill) & 0xFFFFFF, framework::ui::ColorFromRef(own.GetColor(4)).rgb() & 0xFFFFFF);
  // The standard page shows no selection until a cell is chosen.
  sheet.SetActivePage(&sheet.m_standard);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nSelectedCell, -1);
}

TEST_F(ColorSchemeSheet, DeletingKeepsOneSchemeAndMovesTheSelectionOffTheEnd) {
  {
    CPColorSchemes list = ListOf(1);
    CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(0), nullptr);
    sheet.Build();
    // With one scheme left, the click removes nothing and shows a message instead.
    sheet.m_standard.DeleteButton()->click();
    EXPECT_EQ(list.GetCount(), 1);
    // Asserted, not just expected, because the next line indexes the first message.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, base::LoadStringOrEmpty(17316));
    EXPECT_EQ(sheet.m_standard.m_nSelected, 0);
  }
  CPColorSchemes list = ListOf(4);
  // Copied before the delete, so the final comparison does not depend on what the list holds
  // afterwards.
  const CPColorScheme third = *list.GetAt(2);
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(3), nullptr);
  sheet.Build();
  sheet.m_standard.DeleteButton()->click();  // the last of four
  EXPECT_EQ(list.GetCount(), 3);
  // Index 3 no longer exists, so the selection drops to 2, the new last scheme. Three schemes fit
  // in one row.
  EXPECT_EQ(sheet.m_standard.m_nSelected, 2);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nSelectedCell, 2);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nRows, 1);
  sheet.Close(IDOK);
  EXPECT_TRUE(sheet.m_scheme == third);
}

TEST_F(ColorSchemeSheet, CellsSelectDoubleClickAppliesToTheSelectionAndTheCellBeyondSelectsTheLast) {
  CPColorSchemes list = ListOf(5);
  CPColorScheme result;
  color_scheme_sheet::SetDriver([&](CPColorSchemeSheet& sheet) {
    CPSchemeGrid& grid = sheet.m_standard.m_grid;
    // The cell rectangles used for clicks below need a laid-out, visible grid.
    sheet.resize(sheet.sizeHint());
    sheet.show();
    // Cell 5 is one beyond the last scheme: it selects scheme 4.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(5).center());
    EXPECT_EQ(sheet.m_standard.m_nSelected, 4);
    EXPECT_EQ(grid.m_nSelectedCell, 4);
    // Up moves back by one row of three: cell 4 becomes cell 1.
    QTest::keyClick(&grid, Qt::Key_Up);  // arrows move the selection
    EXPECT_EQ(sheet.m_standard.m_nSelected, 1);
    // The selected cell is painted: its frame blue, its picture in the scheme's background.
    const QImage shot = grid.RenderContent();
    const QRect cell = grid.CellRect(1);
    // Colour values hold red in the low byte, so 0xFF8080 has blue 0xFF with red and green 0x80.
    // The sample lies one pixel inside the cell's corner, where the frame is drawn.
    EXPECT_EQ(shot.pixelColor(cell.topLeft() + QPoint(1, 1)), framework::ui::ColorFromRef(0xFF8080));
    EXPECT_EQ(shot.pixelColor(grid.CellRect(2).topLeft() + QPoint(1, 1)), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(cell.center() + QPoint(0, 8)), framework::ui::ColorFromRef(list.GetAt(1)->GetColor(0)));
    // The double click both selects scheme 3 and closes the sheet with the apply code, which the
    // driver then returns.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(3).center());
    EXPECT_EQ(sheet.m_standard.m_nSelected, 3);
    return sheet.ClosedWith();
  });
  const int code = color_scheme_sheet::Run(QStringLiteral("Color Scheme"), list, *list.GetAt(0), nullptr, result);
  // The driver captures this test's locals by reference, so it must be removed before they go out
  // of scope.
  color_scheme_sheet::SetDriver(nullptr);
  EXPECT_EQ(code, ID_APPLY_NOW);
  EXPECT_TRUE(result == *list.GetAt(3));
}

TEST_F(ColorSchemeSheet, DraggingWithTheButtonHeldMovesTheDottedFrameAlong) {
  CPColorSchemes list = ListOf(2);
  // This scheme is not in the list, so the sheet opens on the custom page and the swatches are
  // visible without a page switch.
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, SchemeOf(7), nullptr);
  sheet.Build();
  sheet.resize(sheet.sizeHint());
  sheet.show();
  auto& b = sheet.m_custom.m_buttons;
  EXPECT_EQ(CPColorButton::Current(), &b[0]);
  QTest::mousePress(&b[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(CPColorButton::Current(), &b[2]);
  EXPECT_TRUE(CPColorButton::MouseHeld());
  // The press holds the pointer: moves reach the pressed swatch wherever the pointer is.
  for (int target : {3, 5, 4}) {
    // Expresses a point over the target swatch in the pressed swatch's coordinates, since that is
    // the widget receiving the event.
    const QPoint at = b[2].mapFromGlobal(b[target].mapToGlobal(QPoint(5, 5)));
    // A move has no button of its own; the held left button appears only in the second button
    // argument.
    QMouseEvent move(QEvent::MouseMove, at, b[2].mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&b[2], &move);
    EXPECT_EQ(CPColorButton::Current(), &b[target]) << target;
  }
  QTest::mouseRelease(&b[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(CPColorButton::MouseHeld());
  // Without the button held a move changes nothing.
  QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), b[6].mapToGlobal(QPoint(5, 5)), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(&b[6], &move);
  EXPECT_EQ(CPColorButton::Current(), &b[4]);
  // The current swatch has the dotted black frame.
  const QImage shot = b[4].grab().toImage();
  bool black = false;
  // The frame is dotted, so a single pixel could fall in a gap; one black pixel anywhere in the
  // top row is enough.
  for (int x = 0; x < shot.width(); ++x) black = black || shot.pixelColor(x, 0) == QColor(Qt::black);
  EXPECT_TRUE(black);
}

TEST_F(ColorSchemeSheet, ChangingAColourFeedsTheSchemeThePreviewAndAddAndTheAddButtonNeverTouchesASwatch) {
  CPColorSchemes list = ListOf(3);
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(1), nullptr);
  sheet.Build();
  sheet.SetActivePage(&sheet.m_custom);
  CPColorSchemeCustomPage& page = sheet.m_custom;
  EXPECT_FALSE(page.AddButton()->isEnabled());
  const std::vector<std::uint32_t> before = Colours(page);
  EXPECT_EQ(before[0], list.GetAt(1)->GetColor(0));
  // The swatches have ids of their own: the ids of the preview and the add button name those.
  EXPECT_EQ(page.GetDlgItem(color_scheme_ids::kAddScheme), page.AddButton());
  EXPECT_EQ(page.GetDlgItem(color_scheme_ids::kPreview), &page.m_preview);
  for (const auto& b : page.m_buttons) {
    EXPECT_NE(b.Id(), color_scheme_ids::kPreview);
    EXPECT_NE(b.Id(), color_scheme_ids::kAddScheme);
  }
  // Enabling and then disabling by id leaves the add button as it was, so a change in a swatch
  // could only come from an id clash.
  page.EnableDlgItem(color_scheme_ids::kAddScheme, true);
  page.EnableDlgItem(color_scheme_ids::kAddScheme, false);
  EXPECT_EQ(Colours(page), before);
  for (const auto& b : page.m_buttons) EXPECT_TRUE(b.isEnabled());

  // The change button acts on the current swatch, so this one is made current first.
  page.m_buttons[4].MakeCurrent();
  // Stands in for the colour dialog: it writes the choice through the reference and returns true
  // for accepted.
  page.chooseColor = [](std::uint32_t& c, QWidget*) {
    c = 0x00336699;
    return true;
  };
  page.ChangeButton()->click();
  EXPECT_EQ(page.m_buttons[4].GetColor(), 0x00336699u);
  EXPECT_EQ(page.m_scheme.GetColor(4), 0x00336699u);
  EXPECT_EQ(QColor(page.m_picture.color(4)), framework::ui::ColorFromRef(0x00336699));
  // The edited scheme no longer equals a stored one, so it can be added.
  EXPECT_TRUE(page.AddButton()->isEnabled());
  // A double click on a swatch runs its own colour dialog and tells the page.
  page.m_buttons[6].chooseColor = [](std::uint32_t& c, QWidget*) {
    c = 0x00112233;
    return true;
  };
  QTest::mouseDClick(&page.m_buttons[6], Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(page.m_scheme.GetColor(6), 0x00112233u);

  page.AddButton()->click();
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_TRUE(*list.GetAt(3) == page.m_scheme);
  EXPECT_FALSE(page.AddButton()->isEnabled());
  // Qt ignores click() on a disabled button, so it is enabled by force to reach the duplicate
  // check behind it.
  page.AddButton()->setEnabled(true);
  page.AddButton()->click();  // the same scheme is not added twice
  EXPECT_EQ(list.GetCount(), 4);
  // Back on the standard page the new scheme has its cell.
  sheet.SetActivePage(&sheet.m_standard);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nLastCell, 4);
  EXPECT_EQ(sheet.m_standard.m_grid.m_nRows, 2);
  // Back on the custom page the swatches start again from the standard page's choice.
  sheet.SetActivePage(&sheet.m_custom);
  // The selection is still scheme 1, not the added one, and the page reloads from it, dropping the
  // earlier edits.
  EXPECT_TRUE(page.m_scheme == *list.GetAt(1));
  EXPECT_EQ(page.m_buttons[4].GetColor(), list.GetAt(1)->GetColor(4));
  page.m_buttons[4].MakeCurrent();
  // The replaced colour chooser is still in place, so this gives 0x00336699 again.
  page.ChangeButton()->click();
  sheet.Close(IDOK);  // closing from the custom page gives the composed scheme
  EXPECT_EQ(sheet.m_scheme.GetColor(4), 0x00336699u);
}

TEST_F(ColorSchemeSheet, ApplyFromTheStandardPageAfterTheCustomPageTakesTheSchemeAtTheSelection) {
  CPColorSchemes list = ListOf(3);
  CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(2), nullptr);
  // Queued before DoModal blocks, the callback runs inside the dialog's event loop. Its click on
  // apply is what ends the loop.
  QTimer::singleShot(0, &sheet, [&] {
    sheet.SetActivePage(&sheet.m_custom);
    sheet.SetActivePage(&sheet.m_standard);
    sheet.Button(ID_APPLY_NOW)->click();
  });
  EXPECT_EQ(sheet.DoModal(), ID_APPLY_NOW);
  // Visiting the custom page without editing leaves the selection at 2.
  EXPECT_TRUE(sheet.m_scheme == *list.GetAt(2));
}

}  // namespace

namespace {

TEST_F(ColorSchemeSheet, TheColourSchemeCommandRunsTheInstalledSheet) {
  color_scheme_sheet::Install();
  // Setting null hands back the handler just installed and leaves none registered after the test.
  slide_commands::ColorSchemeSheet installed = slide_commands::SetColorSchemeSheet(nullptr);
  ASSERT_TRUE(installed);
  CPColorSchemes list = ListOf(3);
  QString caption;
  color_scheme_sheet::SetDriver([&](CPColorSchemeSheet& sheet) {
    caption = sheet.windowTitle();
    sheet.m_standard.m_grid.SetSelectedCell(1, true);
    sheet.Close(IDOK);
    return sheet.ClosedWith();
  });
  CPColorScheme result;
  // Scheme 0 goes in and scheme 1 comes out, so the result follows the grid selection and not the
  // scheme passed in.
  EXPECT_EQ(installed(u"Color Scheme", list, *list.GetAt(0), result), IDOK);
  color_scheme_sheet::SetDriver(nullptr);
  EXPECT_EQ(caption, QStringLiteral("Color Scheme"));
  EXPECT_TRUE(result == *list.GetAt(1));
}

}  // namespace
