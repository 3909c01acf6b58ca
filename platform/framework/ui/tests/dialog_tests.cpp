/*
 * Drives small test dialogs and a property sheet, then compares their members, controls and
 * message texts with what is expected. UpdateData(false) runs a dialog's DoDataExchange to fill
 * the controls and UpdateData(true) runs the same function to read them, so the order of its lines
 * decides what a failed check leaves changed. Message boxes in the fixture tests go to a scripted
 * host that records their texts. The sheet test makes its checks from a timer, because DoModal
 * does not return until EndDialog is called.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/base/UiServices.h"
#include "platform/framework/ui/Dialogs.h"

namespace {

using namespace framework::ui;

class MessageCapture : public ::testing::Test {
protected:
  void SetUp() override {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. It only
    // observes the host and must not be used once TearDown has replaced it.
    host_ = host.get();
    base::SetMessageBoxHost(std::move(host));
  }
  void TearDown() override { base::SetMessageBoxHost(nullptr); }
  base::ScriptedMessageBoxHost* host_ = nullptr;
};

// Three members in order: a name of at most 5 characters, a count in 0..10000, a percentage in 10..400.
class ThreeFields : public CXHelpDialog {
public:
  ThreeFields() : CXHelpDialog(100, nullptr) {
    SetDlgItem(1001, new QLineEdit(this));
    SetDlgItem(1002, new QLineEdit(this));
    SetDlgItem(1003, new QLineEdit(this));
  }
  std::u16string name = u"abc";
  int count = 5;
  int percent = 100;

protected:
  // Both directions run these lines, and each check comes right after the exchange of its own
  // member. With 20000 in control 1002 the second check fails, so name and count are already
  // written while percent is never reached.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1001, name);
    DDV_MaxChars(pDX, name, 5);
    DDX_Text(pDX, 1002, count);
    DDV_MinMaxInt(pDX, count, 0, 10000);
    DDX_Text(pDX, 1003, percent);
    DDV_MinMaxInt(pDX, percent, 10, 400);
  }
};

using DataExchange = MessageCapture;

TEST_F(DataExchange, AnOutOfRangeIntegerStopsTheExchangeAtItsControl) {
  ThreeFields d;
  d.show();
  d.UpdateData(false);
  EXPECT_EQ(static_cast<QLineEdit*>(d.GetDlgItem(1001))->maxLength(), 5) << "loading sets the edit's limit";
  d.SetDlgItemText(1001, u"xyz");
  d.SetDlgItemText(1002, u"20000");
  d.SetDlgItemText(1003, u"50");
  // QApplication::focusWidget() answers for the active window, so the dialog is activated before
  // the failed check moves the focus to control 1002.
  QApplication::setActiveWindow(&d);
  EXPECT_FALSE(d.UpdateData(true));
  ASSERT_EQ(host_->shown.size(), 1u);
  EXPECT_EQ(host_->shown[0].text, u"Please enter an integer between 0 and 10000.");
  EXPECT_EQ(d.name, u"xyz") << "an earlier member keeps its new value";
  EXPECT_EQ(d.count, 20000) << "the value was exchanged before it was checked";
  EXPECT_EQ(d.percent, 100) << "later members are not exchanged";
  EXPECT_EQ(QApplication::focusWidget(), d.GetDlgItem(1002));

  // Text that is no number fails in the conversion, before the range check, and so gives the other
  // message.
  d.SetDlgItemText(1002, u"x12");
  EXPECT_FALSE(d.UpdateData(true));
  EXPECT_EQ(host_->shown.back().text, u"Please enter an integer.");

  d.SetDlgItemText(1002, u"7");
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.percent, 50);
}

TEST_F(DataExchange, ATextOverItsMaximumIsRefused) {
  ThreeFields d;
  d.UpdateData(false);
  // The limit of the edit holds typing; a text put there by other means is still checked.
  static_cast<QLineEdit*>(d.GetDlgItem(1001))->setMaxLength(100);
  // With the limit still at 5 the edit would cut this to "toolo" and the check would pass.
  d.SetDlgItemText(1001, u"toolong");
  EXPECT_FALSE(d.UpdateData(true));
  EXPECT_EQ(host_->shown.back().text, u"Enter no more than 5 characters.");
  EXPECT_EQ(d.name, u"toolong");
  EXPECT_EQ(d.count, 5);
}

class ComboDialog : public CXHelpDialog {
public:
  ComboDialog() : CXHelpDialog(101, nullptr) {
    auto* c = new QComboBox(this);
    c->setEditable(true);
    // "Arial" stands before "Arial Black", so the prefix "arI" fits both and the test can tell
    // that the first one wins.
    c->addItems({QStringLiteral("Times New Roman"), QStringLiteral("Arial"), QStringLiteral("Arial Black")});
    SetDlgItem(1, c);
  }
  std::u16string font;

protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_CBString(pDX, 1, font); }
};

TEST(DataExchangeLists, ComboStringSelectsTheFirstEntryThatBeginsWithTheTextIgnoringCase) {
  ComboDialog d;
  auto* combo = static_cast<QComboBox*>(d.GetDlgItem(1));
  d.font = u"arI";
  d.UpdateData(false);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Arial"));
  d.font = u"Courier";
  d.UpdateData(false);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Courier")) << "no entry begins with it: the text is set";
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.font, u"Courier");

  // FindStringExact: whole text, without case, after `start`, wrapping.
  EXPECT_EQ(lists::FindStringExact(combo, 0, u"times new roman"), 0) << "entry 0 is tried last";
  // A start of -1 makes entry 0 the first one tried. "Aria" is only the beginning of an entry, so
  // the exact search answers -1.
  EXPECT_EQ(lists::FindStringExact(combo, -1, u"ARIAL"), 1);
  EXPECT_EQ(lists::FindStringExact(combo, -1, u"Aria"), -1);
}

// A page that refuses to be left while `stay` is set, counting how often it was made.
class Page : public CXHelpPropertyPage {
public:
  explicit Page(const QString& caption) : CXHelpPropertyPage(200) { SetCaption(caption); }
  bool stay = false;
  int made = 0;
  int activated = 0;
  bool OnInitDialog() override {
    ++made;
    return CXHelpPropertyPage::OnInitDialog();
  }
  bool OnSetActive() override {
    ++activated;
    return true;
  }
  // `stay` is tested first, so a refusing page does not reach the base's OnKillActive.
  bool OnKillActive() override { return !stay && CXHelpPropertyPage::OnKillActive(); }
};

TEST(PropertySheets, LaterPagesAreMadeWhenFirstShownAndARefusingPageStaysActive) {
  for (bool tree : {false, true}) {
    CXHelpPropertySheet sheet(QStringLiteral("Sheet"), nullptr, 0, tree);
    Page one(QStringLiteral("One")), two(QStringLiteral("Two"));
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    // Queued before DoModal, which blocks, and run by its event loop. The lambda has to reach
    // EndDialog or DoModal would not return.
    QTimer::singleShot(0, &sheet, [&] {
      EXPECT_EQ(one.made, 1);
      EXPECT_EQ(two.made, 0) << "the second page waits until it is shown";
      EXPECT_TRUE(sheet.SetActivePage(1));
      EXPECT_EQ(two.made, 1);
      EXPECT_EQ(two.activated, 1);
      EXPECT_TRUE(sheet.SetActivePage(0));
      EXPECT_EQ(one.made, 1) << "made once";
      one.stay = true;
      EXPECT_FALSE(sheet.SetActivePage(1));
      EXPECT_EQ(sheet.GetActiveIndex(), 0);
      EXPECT_EQ(sheet.GetActivePage(), &one);
      sheet.EndDialog(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK) << tree;
  }
}

}  // namespace
