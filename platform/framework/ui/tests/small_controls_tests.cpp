/*
 * Checks small edit and combo controls by giving them text and comparing the value they read from
 * it: zoom factors, durations in seconds and lengths in points. The tests also go the other way,
 * from a value to the text shown. Lambdas supply what the controls ask for, such as the zoom list
 * and the chosen colour, so no dialog has to open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "platform/base/Resources.h"
#include "platform/framework/ui/ColorControls.h"
#include "platform/framework/ui/SmallControls.h"

namespace {

using namespace framework::ui;

TEST(ZoomComboBox, TypedTextGivesTheFactorHeldInsideTheLoadedRange) {
  CPZoomComboBox box;
  EXPECT_EQ(QString::fromStdU16String(box.FitText()), QStringLiteral("Fit"));  // the last field of 17337
  // Before the list was ever opened no range applies.
  struct Case {
    const char* text;
    float zoom;
  };
  // "Fit" reads as -1 and unreadable text as 0, which keeps both apart from a real factor. With no
  // range loaded, 1000 percent stays 10.0.
  for (const Case& c : {Case{"150", 1.5f}, Case{"150%", 1.5f}, Case{"1000", 10.0f}, Case{"Fit", -1.0f},
                        Case{"abc", 0.0f}, Case{"", 0.0f}}) {
    box.setEditText(QString::fromLatin1(c.text));
    EXPECT_FLOAT_EQ(box.GetZoom(), c.zoom) << c.text;
  }
  // One entry stands on each line. The range comes from the percentages, here 25 to 400; "Fit"
  // counts as an entry but not towards the range.
  box.zoomList = [] { return std::optional<std::u16string>(u"25%\n50%\n100%\n400%\nFit"); };
  box.setEditText(QStringLiteral("77%"));
  // Opening the popup loads the list from zoomList. 77% is in no entry, so it would be lost if
  // filling the list replaced the edit text.
  box.OnSetPopup(true);
  EXPECT_EQ(box.count(), 5);
  EXPECT_EQ(box.currentText(), QStringLiteral("77%"));  // the typed text stays
  EXPECT_EQ(box.MinPercent(), 25);
  EXPECT_EQ(box.MaxPercent(), 400);
  // Now 1000 is held at 4.0 and 5 raised to 0.25. "fit" is not recognised, as the case of "Fit"
  // matters, and a number too large for 32 bits ends at the maximum instead of wrapping.
  for (const Case& c : {Case{"1000", 4.0f}, Case{"5", 0.25f}, Case{"150", 1.5f}, Case{"Fit", -1.0f},
                        Case{"fit", 0.0f}, Case{"99999999999", 4.0f}}) {
    box.setEditText(QString::fromLatin1(c.text));
    EXPECT_FLOAT_EQ(box.GetZoom(), c.zoom) << c.text;
  }
}

TEST(ZoomComboBox, SetZoomSelectsTheEntryOrShowsThePercentageAndCloneCopies) {
  CPZoomComboBox box;
  box.zoomList = [] { return std::optional<std::u16string>(u"25%\n50%\n75%\n100%\nFit"); };
  box.OnSetPopup(true);
  // 75.5 percent selects the entry 75%, not a typed 76%.
  box.SetZoom(0.755f);
  EXPECT_EQ(box.currentText(), QStringLiteral("75%"));
  EXPECT_EQ(box.currentIndex(), 2);
  // 137 is above the list's maximum of 100 and is still shown: SetZoom does not hold its value to
  // the range as GetZoom does.
  box.SetZoom(1.37f);
  EXPECT_EQ(box.currentText(), QStringLiteral("137%"));
  box.SetZoom(655.355f);  // 65535 percent clears the box
  EXPECT_EQ(box.currentText(), QString());
  box.SetZoom(0.5f);
  // The caller owns the clone. The range is copied too, so 300 typed into the copy reads as 1.0.
  std::unique_ptr<CPZoomComboBox> copy(box.Clone());
  EXPECT_EQ(copy->count(), 5);
  EXPECT_EQ(copy->currentText(), QStringLiteral("50%"));
  EXPECT_EQ(copy->MaxPercent(), 100);
  copy->setEditText(QStringLiteral("300"));
  EXPECT_FLOAT_EQ(copy->GetZoom(), 1.0f);
  // Without a source the list stays as it is.
  CPZoomComboBox lone;
  lone.OnSetPopup(true);
  EXPECT_EQ(lone.count(), 0);
}

TEST(MinuteEdit, ParsesFormatsAndClampsDurations) {
  struct Case {
    const char* text;
    std::uint32_t seconds;
    const char* shown;
  };
  CPMinuteEdit edit;
  // Fields count from the right as seconds, minutes and hours; a field that is no number counts as
  // 0, and 61 seconds carry into 01:01. Totals that do not fit stop at 4294967295 seconds, which
  // is 1193046 hours, 28 minutes and 15 seconds.
  for (const Case& c : {Case{"5:30", 330, "05:30"}, Case{"1:02:03", 3723, "01:02:03"}, Case{"90", 90, "01:30"},
                        Case{"", 0, "00:00"}, Case{"x:7", 7, "00:07"}, Case{"0:61", 61, "01:01"},
                        Case{"99999999999", 0xFFFFFFFFu, "1193046:28:15"},
                        Case{"1:99999999999:0", 0xFFFFFFFFu, "1193046:28:15"},
                        Case{"4294967295:0:0", 0xFFFFFFFFu, "1193046:28:15"}}) {
    edit.setText(QString::fromLatin1(c.text));
    edit.ReformatText();
    EXPECT_EQ(edit.GetTotalSeconds(), c.seconds) << c.text;
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.text;
    EXPECT_EQ(CPMinuteEdit::ParseTime(QString::fromLatin1(c.text).toStdU16String()), c.seconds) << c.text;
  }
  EXPECT_EQ(CPMinuteEdit::FormatSeconds(3723), u"01:02:03");
  EXPECT_EQ(CPMinuteEdit::FormatSeconds(59), u"00:59");
  // After showing an hour, a time without hours shows without them.
  edit.SetTotalSeconds(3600);
  // SetTotalSeconds sets the value, and UpdateText(true) writes it into the edit; with false the
  // edit is emptied.
  edit.UpdateText(true);
  EXPECT_EQ(edit.text(), QStringLiteral("01:00:00"));
  edit.setText(QStringLiteral("10:00"));
  edit.ReformatText();
  EXPECT_EQ(edit.text(), QStringLiteral("10:00"));
  edit.UpdateText(false);
  EXPECT_EQ(edit.text(), QString());
}

TEST(MinuteEdit, StepsCarryAndBorrowAndStopAtTheEnds) {
  CPMinuteEdit edit;
  edit.SetTotalSeconds(0);
  // The total is unsigned, so a step below 0 would wrap to the largest value; it stays at 0
  // instead. The upper end holds in the same way.
  edit.Decrement();
  EXPECT_EQ(edit.GetTotalSeconds(), 0u);
  EXPECT_EQ(edit.Hours() + edit.Minutes() + edit.Seconds(), 0);
  edit.SetTotalSeconds(3600);
  edit.Decrement();
  EXPECT_EQ(edit.GetTotalSeconds(), 3599u);
  EXPECT_EQ(edit.Minutes(), 59);
  EXPECT_EQ(edit.Seconds(), 59);
  edit.Increment();
  EXPECT_EQ(edit.Hours(), 1);
  EXPECT_EQ(edit.Minutes(), 0);
  edit.SetTotalSeconds(CPMinuteEdit::kMaxSeconds);
  edit.Increment();
  EXPECT_EQ(edit.GetTotalSeconds(), CPMinuteEdit::kMaxSeconds);
}

TEST(MinuteEdit, OnlyDigitsColonAndBackspaceAreTypedAndLeavingReformats) {
  QWidget window;
  auto* edit = new CPMinuteEdit(&window);
  auto* other = new QPushButton(&window);
  window.show();
  edit->setFocus();
  // The letters, minus, space and dot are dropped as they are typed, which leaves "1:30".
  QTest::keyClicks(edit, QStringLiteral("1a:-3 0.x"));
  EXPECT_EQ(edit->text(), QStringLiteral("1:30"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("1:3"));
  // Text put in another way (a paste) is read when the edit is left.
  edit->setText(QStringLiteral("2:5 apples"));
  other->setFocus();
  QApplication::processEvents();
  // If the edit has no focus here, the event is sent by hand, as a window that never became active
  // gets no real focus change. A second FocusOut does no harm: "02:05" reads as 125 again.
  if (!edit->hasFocus()) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
  }
  EXPECT_EQ(edit->text(), QStringLiteral("02:05"));
  EXPECT_EQ(edit->GetTotalSeconds(), 125u);
}

TEST(MetricEdit, ReadsLengthsWithUnitsAndTheGridComboUsesOne) {
  using VLComCtrl::CMetricEdit;
  struct Case {
    const char* text;
    std::optional<double> points;
  };
  // A bare number takes the unit passed in, here points. An inch is 72 points, a comma works as
  // the decimal sign, and an unknown unit gives no value at all.
  for (const Case& c : {Case{"12", 12.0}, Case{" 2.5 pt", 2.5}, Case{"1in", 72.0}, Case{"2.54 cm", 72.0},
                        Case{"25,4mm", 72.0}, Case{"abc", std::nullopt}, Case{"3 km", std::nullopt},
                        Case{"", std::nullopt}}) {
    const std::optional<double> v = CMetricEdit::ParsePoints(QString::fromLatin1(c.text), CMetricEdit::Unit::Point);
    // Stops the test on a mismatch, so *c.points below is read only when it holds a value.
    ASSERT_EQ(v.has_value(), c.points.has_value()) << c.text;
    if (v) {
      EXPECT_NEAR(*v, *c.points, 1e-9) << c.text;
    }
  }
  CPGridCombo combo;
  ASSERT_NE(combo.m_edit, nullptr);
  EXPECT_EQ(combo.lineEdit(), combo.m_edit);
  combo.setEditText(QStringLiteral("7.5"));
  EXPECT_DOUBLE_EQ(combo.m_edit->GetPoints().value_or(0), 7.5);
  combo.m_edit->SetDefaultUnit(CMetricEdit::Unit::Inch);
  // 36 points are 36 / 72 = 0.5 inch, shown with two decimals.
  combo.m_edit->SetPoints(36);
  EXPECT_EQ(combo.currentText(), QStringLiteral("0.50"));
}

TEST(ColourPicker, ShowsTheColourAndTakesTheChosenOne) {
  QPushButton button;
  VLComCtrl::CColourPicker picker;
  // Stands in for the colour dialog: it writes the choice through the reference and returns true
  // to accept it.
  picker.chooseColor = [](std::uint32_t& c, QWidget*) {
    c = 0x0000FF00;
    return true;
  };
  std::uint32_t told = 0;
  picker.onChanged = [&](std::uint32_t c) { told = c; };
  picker.SubclassButton(&button);
  picker.SetColour(0x00123456);
  EXPECT_EQ(button.property("vlRgb").toUInt(), 0x00123456u);
  button.click();
  EXPECT_EQ(picker.GetColour(), 0x0000FF00u);
  EXPECT_EQ(told, 0x0000FF00u);
  // The red byte is the lowest: 0x00336699 is red 0x99, green 0x66 and blue 0x33.
  EXPECT_EQ(ColorFromRef(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(RefFromColor(QColor(0x99, 0x66, 0x33)), 0x00336699u);
}

}  // namespace
