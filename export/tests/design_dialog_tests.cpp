// The design page against a stand-in wizard, the save-design dialog and the view-design dialog,
// driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CPWizardBase.h"
#include "export/DesignPage.h"
#include "export/DesignStore.h"
#include "export/HtmlExportStrings.h"
#include "export/ViewDesign.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {

using namespace HtmlExportUI;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Expected texts come from the string resources instead of being spelled out, so a reworded
// caption changes both sides of a comparison together.
QString S(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

/// The wizard's defaults for a colour scheme whose entries 0, 1, 5, 6 and 7 are these.
HtmlExportSettings WizardDefaults() {
  // Fields not set below keep the record's initial state. The tests rely on the titles, the output
  // path and the picture folder being null here.
  HtmlExportSettings d;
  // With 0x80 alone, item 22 of the view dialog shows "on" and items 9 and 10 show "off". The bit
  // 0x1 is clear, so item 8 shows its fixed text whatever typeChoice holds.
  d.flags = 0x80;
  d.imageFormat = 1;
  d.extraValue = 1;
  d.extraWidth = 100;
  d.extraHeight = 100;
  d.colorChoice = 0;
  d.imageWidth = 800;
  d.imageHeight = 600;
  d.intervalSeconds = 5;
  d.backgroundColor = 0x00FFFFFF;
  d.textColor = 0x00000000;
  d.accentColor = 0x00CC9900;
  d.linkColor = 0x00FF0000;
  d.followedLinkColor = 0x00800080;
  d.templateRoot = u"/opt/vlpresent/HTMLTemplate/en/";
  d.templateFolder = u"/opt/vlpresent/HTMLTemplate/en/Board/";
  d.pageExtension = u"html";
  return d;
}

// The second page exists so that a test can leave the design page and come back to it. It adds
// nothing but a caption.
class BlankPage : public framework::ui::CXHelpPropertyPage {
public:
  BlankPage() : CXHelpPropertyPage(300) { SetCaption(QStringLiteral("Next")); }
};

/// A wizard with the design page and one page after it, holding the export wizard's defaults.
class StandInWizard : public CPWizardBase, public IExportWizardSite {
public:
  // The defaults must be filled before ResetSettings copies them. The order of the AddPage calls
  // gives the design page index 0 and the blank page index 1, the numbers that back() and next()
  // use.
  StandInWizard() : CPWizardBase(QStringLiteral("HTML Export"), nullptr) {
    defaults_ = WizardDefaults();
    ResetSettings();
    AddPage(&designPage);
    AddPage(&next);
  }
  // Handing out a reference lets a test act as the other pages: what it writes here is what the
  // design page finds, and what the page writes is what the test reads.
  HtmlExportSettings& CurrentSettings() override { return settings_; }
  const HtmlExportSettings& DefaultSettings() const override { return defaults_; }
  CDesignStore& DesignStore() override { return store; }
  // Replaces the whole record, including the output path and the picture folder, which are null in
  // the defaults. A caller that wants to keep the output page's values has to hold them itself.
  void ResetSettings() override {
    InitSettings(settings_);
    CopySettings(settings_, defaults_);
  }
  /// Shows the sheet on its first page without a modal loop.
  void Start() {
    // No modal loop runs here, so the initialisation is called by hand. The wait matters because
    // the simulated clicks need a window that is on screen and laid out.
    OnInitDialog();
    show();
    QApplication::setActiveWindow(this);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
  }

  CDesignStore store;
  CDesignPage designPage;
  BlankPage next;

private:
  HtmlExportSettings settings_;
  HtmlExportSettings defaults_;
};

// Extension, picture folder and flags vary so that a test can tell from the current settings which
// design was applied. The title "Designed" is absent from the defaults and so shows that a design
// was applied at all.
HtmlExportSettings Design(std::u16string extension, std::u16string folder, std::uint32_t flags) {
  HtmlExportSettings d = WizardDefaults();
  d.flags = flags;
  d.pageExtension = std::move(extension);
  d.imageFolder = std::move(folder);
  d.titleText1 = u"Designed";
  // A path that must not reach the wizard's current settings: choosing a design leaves the output
  // path alone.
  d.outputPath = u"/design/own/index.html";
  return d;
}

// Everything is public because the cases in EdgeCasesOfThePage reach the fixture through a plain
// DesignPageTest&, and a derived test class may not use protected members that way.
class DesignPageTest : public ::testing::Test {
public:
  void SetUp() override {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The raw pointer is taken before ownership moves to the message box service. It stays valid
    // until TearDown replaces the host.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    wizard = std::make_unique<StandInWizard>();
  }
  void TearDown() override {
    // The wizard goes first, so that it is destroyed while the scripted host is still installed.
    wizard.reset();
    base::SetMessageBoxHost(nullptr);
  }

  CDesignPage& page() { return wizard->designPage; }
  QListWidget* list() { return qobject_cast<QListWidget*>(page().GetDlgItem(ids::kDesignList)); }
  QRadioButton* radio(int id) { return qobject_cast<QRadioButton*>(page().GetDlgItem(id)); }
  QPushButton* button(int id) { return qobject_cast<QPushButton*>(page().GetDlgItem(id)); }
  // Reads the names from the list box, while stored() reads them from the store. Comparing the two
  // shows that a deletion hit the same entry in both.
  std::vector<std::u16string> listed() {
    std::vector<std::u16string> names;
    for (int i = 0; i < list()->count(); ++i) names.push_back(list()->item(i)->text().toStdU16String());
    return names;
  }
  std::vector<std::u16string> stored() {
    std::vector<std::u16string> names;
    for (int i = 0; i < wizard->store.GetCount(); ++i) names.push_back(wizard->store.GetName(i));
    return names;
  }
  std::u16string selected() {
    // A negative row means no selection. It becomes a text of its own, so a failing comparison
    // says so instead of indexing the list with -1.
    const int row = framework::ui::lists::GetCurSel(list());
    return row < 0 ? u"(none)" : list()->item(row)->text().toStdU16String();
  }
  /// A click on the row, as the user makes it.
  void clickRow(int row) {
    // ASSERT leaves only this helper, not the calling test. The row is scrolled into view first
    // because visualItemRect is relative to the viewport, and the click goes to the viewport
    // because that is the widget receiving an item view's mouse events.
    QListWidgetItem* item = list()->item(row);
    ASSERT_NE(item, nullptr);
    list()->scrollToItem(item);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
  }
  // A disabled button ignores the click, so a test that wants the page's reaction has to enable
  // the button first.
  void click(int id) { QTest::mouseClick(page().GetDlgItem(id), Qt::LeftButton); }
  /// The output page's own values, as they stand when the design page is reached.
  void setOutputPageValues() {
    // These differ from the defaults ("html", no folder) and from the designs ("php" or "asp",
    // "Blue-pics"), so each value found later shows where it came from.
    HtmlExportSettings& s = wizard->CurrentSettings();
    s.outputPath = u"/home/user/out/index.html";
    s.pageExtension = u"htm";
    s.imageFolder = u"pics";
  }
  // The settings are checked after this page change because leaving the design page is what
  // applies the choice. A refused change fails here.
  void next() { ASSERT_TRUE(wizard->SetActivePage(1)); }
  void back() { ASSERT_TRUE(wizard->SetActivePage(0)); }
  int messagesOf(std::uint32_t id) {
    // Compares whole texts, which works for messages that have no placeholder filled in.
    int n = 0;
    for (const auto& m : messages->shown) n += m.text == base::LoadStringOrEmpty(id);
    return n;
  }

  // Not owned; the message box service holds the host.
  base::ScriptedMessageBoxHost* messages = nullptr;
  std::unique_ptr<StandInWizard> wizard;
};

// Runs a table of cases, each on a wizard of its own. A case names the designs to store beforehand
// and a function that works the page and checks it.
TEST_F(DesignPageTest, EdgeCasesOfThePage) {
  struct Case {
    const char* what;
    std::vector<std::u16string> designs;  // added in this order
    std::function<void(DesignPageTest&)> run;
  };
  const std::vector<Case> cases = {
      {"an empty store: the defaults, and the output page's values stay", {},
       [](DesignPageTest& t) {
         EXPECT_EQ(t.list()->count(), 0);
         EXPECT_TRUE(t.radio(ids::kDefaultDesignRadio)->isChecked());
         EXPECT_FALSE(t.radio(ids::kSavedDesignRadio)->isEnabled());
         EXPECT_FALSE(t.button(ids::kDeleteDesign)->isEnabled());
         t.setOutputPageValues();
         // The title stands for a value from a later page. Going on with the default choice must
         // reset it, while the three values of the output page survive.
         t.wizard->CurrentSettings().titleText1 = u"set on a later page";
         t.next();
         const HtmlExportSettings& s = t.wizard->CurrentSettings();
         EXPECT_FALSE(s.titleText1.has_value());
         EXPECT_EQ(s.flags, 0x80u);
         EXPECT_EQ(*s.outputPath, u"/home/user/out/index.html");
         EXPECT_EQ(*s.pageExtension, u"htm");
         EXPECT_EQ(*s.imageFolder, u"pics");
       }},
      {"a design chosen and Next: everything but the output path is the design's", {u"Red", u"Blue"},
       [](DesignPageTest& t) {
         EXPECT_TRUE(t.radio(ids::kSavedDesignRadio)->isEnabled());
         EXPECT_EQ(t.listed(), (std::vector<std::u16string>{u"Red", u"Blue"}));  // the store's order
         t.setOutputPageValues();
         // Clicking a row is enough to choose a saved design: the radio buttons and the delete
         // button follow without a click of their own.
         t.clickRow(1);
         EXPECT_TRUE(t.radio(ids::kSavedDesignRadio)->isChecked());
         EXPECT_FALSE(t.radio(ids::kDefaultDesignRadio)->isChecked());
         EXPECT_TRUE(t.button(ids::kDeleteDesign)->isEnabled());
         t.next();
         const HtmlExportSettings& s = t.wizard->CurrentSettings();
         // IsSameSettings ignores the output path, so the match holds although the two paths
         // differ; the path is checked separately below.
         EXPECT_TRUE(IsSameSettings(s, *t.wizard->store.GetDesign(u"Blue")));
         EXPECT_EQ(*s.outputPath, u"/home/user/out/index.html");
         // Unlike the default choice, a design brings its own extension and folder: "htm" became
         // "php" and "pics" became "Blue-pics".
         EXPECT_EQ(*s.pageExtension, u"php");
         EXPECT_EQ(*s.imageFolder, u"Blue-pics");
         // Returning shows the same choice again.
         t.back();
         EXPECT_TRUE(t.radio(ids::kSavedDesignRadio)->isChecked());
         EXPECT_TRUE(t.button(ids::kDeleteDesign)->isEnabled());
         EXPECT_EQ(t.selected(), u"Blue");
         // Back to the defaults: the output page's extension and folder are not brought back.
         t.click(ids::kDefaultDesignRadio);
         EXPECT_FALSE(t.button(ids::kDeleteDesign)->isEnabled());
         t.next();
         // The default choice keeps whatever extension and folder are current. By now these are
         // Blue's, so the expected record is the defaults with "php" and "Blue-pics" put in.
         EXPECT_TRUE(IsSameSettings(t.wizard->CurrentSettings(), [] {
           HtmlExportSettings d = WizardDefaults();
           d.pageExtension = u"php";
           d.imageFolder = u"Blue-pics";
           return d;
         }()));
       }},
      {"the saved-design radio with nothing selected leaves the settings", {u"Blue"},
       [](DesignPageTest& t) {
         // The two titles tell the outcomes apart. Had the defaults been applied, "mine" would be
         // gone; had Blue been applied, titleText1 would be "Designed".
         t.wizard->CurrentSettings().titleText2 = u"mine";
         t.click(ids::kSavedDesignRadio);
         // The delete button follows the radio button, not the selection, so it can be pressed
         // with no row selected.
         EXPECT_TRUE(t.button(ids::kDeleteDesign)->isEnabled());
         EXPECT_EQ(t.page().m_bUseDefault, 0);
         t.next();
         EXPECT_EQ(*t.wizard->CurrentSettings().titleText2, u"mine");
         EXPECT_FALSE(t.wizard->CurrentSettings().titleText1.has_value());
       }},
      {"deleting the last remaining design goes back to the defaults", {u"Blue"},
       [](DesignPageTest& t) {
         t.clickRow(0);
         t.click(ids::kDeleteDesign);
         EXPECT_EQ(t.list()->count(), 0);
         EXPECT_EQ(t.wizard->store.GetCount(), 0);
         EXPECT_TRUE(t.radio(ids::kDefaultDesignRadio)->isChecked());
         EXPECT_FALSE(t.radio(ids::kSavedDesignRadio)->isChecked());
         EXPECT_FALSE(t.radio(ids::kSavedDesignRadio)->isEnabled());
         EXPECT_FALSE(t.button(ids::kDeleteDesign)->isEnabled());
         // The page's own data must follow its controls; otherwise leaving the page could still
         // act on the deleted name.
         EXPECT_EQ(t.page().m_bUseDefault, 1);
         EXPECT_TRUE(t.page().m_strDesign.empty());
       }},
      {"deleting the last entry selects the one before; a middle one, the one after", {u"A", u"B", u"C", u"D"},
       [](DesignPageTest& t) {
         // Rows 0-3 are A, B, C, D. Deleting row 3 leaves no row there, so row 2, "C", is
         // selected. Deleting row 1, "B", moves "C" up into row 1, where it is selected. Deleting
         // that again removes the last row and selects "A".
         t.clickRow(3);
         t.click(ids::kDeleteDesign);
         EXPECT_EQ(t.listed(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
         EXPECT_EQ(t.stored(), t.listed());
         EXPECT_EQ(t.selected(), u"C");
         t.clickRow(1);
         t.click(ids::kDeleteDesign);
         EXPECT_EQ(t.listed(), (std::vector<std::u16string>{u"A", u"C"}));
         EXPECT_EQ(t.stored(), t.listed());
         EXPECT_EQ(t.selected(), u"C");
         // The entries still name their designs: deleting the selection removes "C".
         t.click(ids::kDeleteDesign);
         EXPECT_EQ(t.stored(), std::vector<std::u16string>{u"A"});
         EXPECT_EQ(t.selected(), u"A");
         // Each deletion left a selection behind, so the next press of the button found a design
         // and no message came up.
         EXPECT_EQ(t.messagesOf(strings::kSelectDesignFirst), 0);
       }},
      {"delete and view with nothing selected show the message and change nothing", {u"Blue"},
       [](DesignPageTest& t) {
         t.click(ids::kSavedDesignRadio);  // enables delete
         t.click(ids::kDeleteDesign);
         t.click(ids::kViewDesign);
         // One message for each of the two clicks. The view button opened no dialog either: its
         // modal loop would have waited here, as no timer is set to close it.
         EXPECT_EQ(t.messagesOf(strings::kSelectDesignFirst), 2);
         EXPECT_EQ(t.wizard->store.GetCount(), 1);
         EXPECT_EQ(t.list()->count(), 1);
       }},
      {"Blue and blue stay two designs", {u"Blue", u"blue"},
       [](DesignPageTest& t) {
         // The loop below gives "blue" the extension "asp" and other names "php", so the extension
         // shows which of the two designs was picked.
         t.clickRow(1);
         t.next();
         EXPECT_EQ(*t.wizard->CurrentSettings().pageExtension, u"asp");  // blue's own
         t.back();
         EXPECT_EQ(t.selected(), u"blue");
         t.click(ids::kDeleteDesign);
         EXPECT_EQ(t.listed(), std::vector<std::u16string>{u"Blue"});
         EXPECT_EQ(t.stored(), std::vector<std::u16string>{u"Blue"});
         EXPECT_EQ(*t.wizard->store.GetDesign(u"Blue")->pageExtension, u"php");
       }},
  };
  // GoogleTest calls SetUp once for the whole test, so each case rebuilds the fixture itself.
  // TearDown comes first to destroy the previous wizard while its message host is still installed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // The designs go into the store before Start, so they are there when the sheet is initialised.
    // Their flags 0x8F differ from the default 0x80.
    for (const std::u16string& name : c.designs)
      wizard->store.AddDesign(Design(name == u"blue" ? u"asp" : u"php", name + u"-pics", 0x8F), name);
    wizard->Start();
    // An ASSERT here ends the whole test, while one inside a case's function ends only that
    // function and the loop goes on.
    ASSERT_EQ(wizard->GetActiveIndex(), 0);
    c.run(*this);
  }
}

// Two names that differ only in case make sure that the selected row decides which design is
// shown, not a lookup without case.
TEST_F(DesignPageTest, ViewShowsTheSelectedDesign) {
  wizard->store.AddDesign(Design(u"php", u"img", 0x80), u"Blue");
  wizard->store.AddDesign(Design(u"asp", u"", 0x80), u"blue");
  wizard->Start();
  clickRow(1);
  QString first;
  // The click on the view button blocks in the dialog's modal loop. The timer is set beforehand
  // and fires inside that loop, where it reads the first item while the dialog exists and then
  // closes it.
  QTimer::singleShot(0, [&] {
    auto* view = dynamic_cast<CViewDesign*>(QApplication::activeModalWidget());
    ASSERT_NE(view, nullptr);
    first = view->Tree()->topLevelItem(0)->text(0);
    view->EndDialog(IDOK);
  });
  click(ids::kViewDesign);
  EXPECT_EQ(first, S(strings::kDesignName) + QStringLiteral("blue"));
  EXPECT_TRUE(messages->shown.empty());
}

// ---- the save-design dialog --------------------------------------------------------------------------

TEST(SaveDesign, OkIsOnlyEnabledWithAName) {
  CSaveDesign dialog(nullptr);
  // The controls are fetched before DoModal, so the dialog has to create them in its constructor.
  auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK));
  auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(ids::kSaveDesignName));
  ASSERT_TRUE(ok && edit);
  int result = 0;
  // Runs once DoModal has started its loop. The last click closes the dialog and lets DoModal
  // return.
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(ok->isEnabled());
    // Return would normally press the OK button; while that is disabled the dialog must stay open.
    QTest::keyClick(edit, Qt::Key_Return);  // nothing happens without a name
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(edit, QStringLiteral(" My design"));
    EXPECT_TRUE(ok->isEnabled());
    // Clearing the text from code sends no key events, so the button has to follow the text
    // itself.
    edit->clear();
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edit, QStringLiteral(" Blue "));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  result = dialog.DoModal();
  EXPECT_EQ(result, IDOK);
  // The dialog does not trim the name; both blanks arrive with the caller.
  EXPECT_EQ(dialog.m_strName, u" Blue ");  // as typed
}

TEST(SaveDesign, AGivenNameEnablesOk) {
  CSaveDesign dialog(nullptr);
  // A name set before DoModal must appear in the edit box and enable OK without any typing.
  dialog.m_strName = u"Blue";
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(ids::kSaveDesignName), u"Blue");
    dialog.OnCancel();
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// ---- the view-design dialog --------------------------------------------------------------------------

/// The items in insertion order (depth first).
std::vector<QTreeWidgetItem*> Items(QTreeWidget* tree) {
  std::vector<QTreeWidgetItem*> items;
  // A std::function, because the lambda calls itself. Each item is added before its children,
  // which yields the numbering 1-29 that the tests use.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    items.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
  return items;
}

/// The texts of items 1-29 (index 0 unused) of `design` as the dialog shows them.
std::vector<QString> ViewTexts(const HtmlExportSettings* design, std::vector<QTreeWidgetItem*>* shape = nullptr,
                               QTreeWidgetItem** current = nullptr) {
  // The tree and its items live only as long as this local dialog, so the timer copies the texts
  // out before the dialog closes.
  CViewDesign view(design, u"My design", nullptr);
  // The blank first entry makes an index equal to the item number. A full design therefore gives
  // 30 entries and a null design gives 1.
  std::vector<QString> texts{QString()};
  QTimer::singleShot(0, [&] {
    for (QTreeWidgetItem* item : Items(view.Tree())) texts.push_back(item->text(0));
    if (shape) *shape = Items(view.Tree());
    // The pointer is compared with the first item while the tree lives. After the return it refers
    // to a destroyed item and must not be followed.
    if (current) *current = view.Tree()->currentItem();
    if (shape) {
      // Check the expansion while the tree lives.
      const std::vector<int> parents{2, 4, 7, 9, 13, 20, 23, 26};
      // The list starts at 0 and the item numbers at 1, so index 1 is item 2, the first parent.
      // The check works both ways: the listed items must have children and no other item may.
      for (std::size_t i = 0; i < shape->size(); ++i) {
        const int item = static_cast<int>(i) + 1;
        const bool isParent = std::find(parents.begin(), parents.end(), item) != parents.end();
        EXPECT_EQ((*shape)[i]->childCount() > 0, isParent) << "item " << item;
        if (isParent) {
          EXPECT_TRUE((*shape)[i]->isExpanded()) << "item " << item;
        }
      }
      if (current) {
        EXPECT_EQ(*current, view.Tree()->topLevelItem(0));
      }
      // The dialog is about to take the items with it, so no pointers to them are handed back.
      shape->clear();
    }
    view.EndDialog(IDOK);
  });
  view.DoModal();
  return texts;
}

// Takes the defaults with a picture folder and a second title added, so that items 4, 5 and 15
// have something to show, then checks most captions with their values.
TEST(ViewDesign, TheTreeHasTheItemsInOrderExpandedWithItemOneCurrent) {
  HtmlExportSettings d = WizardDefaults();
  d.imageFolder = u"img";
  d.titleText2 = u"Ann Author";
  std::vector<QTreeWidgetItem*> shape;
  QTreeWidgetItem* current = nullptr;
  const std::vector<QString> t = ViewTexts(&d, &shape, &current);
  // An ASSERT, since the lines below index up to 29.
  ASSERT_EQ(t.size(), 30u);
  const QString on = S(strings::kOn), off = S(strings::kOff);
  EXPECT_EQ(t[1], S(17433) + QStringLiteral("My design"));
  EXPECT_EQ(t[2], S(17465));
  EXPECT_EQ(t[3], S(17434) + QStringLiteral("html"));
  // Shows "on" because the picture folder is not empty; the next test has the same item for an
  // empty folder.
  EXPECT_EQ(t[4], S(17435) + on);
  EXPECT_EQ(t[5], S(17436) + QStringLiteral("img"));
  EXPECT_EQ(t[6], S(17439) + QStringLiteral("/opt/vlpresent/HTMLTemplate/en/Board/"));
  EXPECT_EQ(t[8], S(17440) + S(17343));
  EXPECT_EQ(t[9], S(17444) + off);
  EXPECT_EQ(t[10], S(17445) + off);
  // The interval of 5 goes through FormatIntervalCaption, which puts it inside the caption instead
  // of after it.
  EXPECT_EQ(t[11], QStringLiteral("Interval: 5 seconds"));
  EXPECT_EQ(t[15], S(17450) + QStringLiteral("Ann Author"));
  EXPECT_EQ(t[22], S(17456) + on);  // 0x80
  // Image format 1 is shown as "JPG" and 2 as "PNG"; 3 lies outside the list and leaves the
  // caption alone.
  EXPECT_EQ(t[24], S(17458) + QStringLiteral("JPG"));
  EXPECT_EQ(t[25], S(17459) + QStringLiteral("800 x 600"));
  EXPECT_EQ(t[27], S(17461) + QStringLiteral("100 x 100"));
  EXPECT_EQ(t[28], S(17467) + QStringLiteral("1"));
  EXPECT_EQ(t[29], S(17381) + QStringLiteral(": ") + S(17462));
}

// Each case changes the defaults in one respect and checks the one item that shows it. A number
// outside its list must leave out the value's text and keep the caption.
TEST(ViewDesign, ValueFormsAndValuesOutsideTheirLists) {
  struct Case {
    const char* what;
    void (*change)(HtmlExportSettings&);
    int item;
    QString text;
  };
  // Flags are added to the default 0x80: 0x1 gives 0x81 and 0x104 gives 0x184. In the first group,
  // type 2 adds its text after 17441, while type 9 has none and the item ends there. The -5 shows
  // that the extra width is signed.
  const Case cases[] = {
      {"no picture folder", [](HtmlExportSettings& d) { d.imageFolder = u""; }, 4, S(17435) + S(17438)},
      {"no picture folder: its caption alone", [](HtmlExportSettings& d) { d.imageFolder.reset(); }, 5, S(17436)},
      {"0x1 clear whatever the type", [](HtmlExportSettings& d) { d.typeChoice = 2; }, 8, S(17440) + S(17343)},
      {"0x1 set, type 2", [](HtmlExportSettings& d) { d.flags |= 0x1; d.typeChoice = 2; }, 8, S(17440) + S(17441) + S(17431)},
      {"0x1 set, type outside the list", [](HtmlExportSettings& d) { d.flags |= 0x1; d.typeChoice = 9; }, 8, S(17440) + S(17441)},
      {"format outside the list", [](HtmlExportSettings& d) { d.imageFormat = 3; }, 24, S(17458)},
      {"PNG", [](HtmlExportSettings& d) { d.imageFormat = 2; }, 24, S(17458) + QStringLiteral("PNG")},
      {"colour choice 3", [](HtmlExportSettings& d) { d.colorChoice = 3; }, 29, S(17381) + QStringLiteral(": ")},
      {"colour choice 2", [](HtmlExportSettings& d) { d.colorChoice = 2; }, 29, S(17381) + QStringLiteral(": ") + S(17464)},
      {"a negative pair", [](HtmlExportSettings& d) { d.extraWidth = -5; }, 27, S(17461) + QStringLiteral("-5 x 100")},
      {"title block with the date", [](HtmlExportSettings& d) { d.flags |= 0x104; }, 13, S(17447) + S(17437)},
      {"the date", [](HtmlExportSettings& d) { d.flags |= 0x104; }, 18, S(17452) + S(17437)},
  };
  for (const Case& c : cases) {
    HtmlExportSettings d = WizardDefaults();
    c.change(d);
    const std::vector<QString> t = ViewTexts(&d);
    ASSERT_EQ(t.size(), 30u) << c.what;
    EXPECT_EQ(t[static_cast<std::size_t>(c.item)], c.text) << c.what;
  }
}

// Only the blank entry at index 0 remains, so the tree has no items.
TEST(ViewDesign, ANullDesignGivesAnEmptyTree) { EXPECT_EQ(ViewTexts(nullptr).size(), 1u); }

// The pattern is interpreted as text and not handed to printf, so directives that have no argument
// here, such as %s and %n, must come through unchanged.
TEST(ViewDesign, TheIntervalCaptionReplacesOnlyItsIntegerPlaceholder) {
  EXPECT_EQ(FormatIntervalCaption(u"%s after %d s", 5), u"%s after 5 s");
  EXPECT_EQ(FormatIntervalCaption(u"%s", 5), u"%s");
  // Only the first integer placeholder takes the value; the second %d stays as written.
  EXPECT_EQ(FormatIntervalCaption(u"%d and %d, %n %x", 7), u"7 and %d, %n %x");
  // The width 3 pads 42 to " 42", which gives two blanks after "every". The "%%" becomes one
  // percent sign.
  EXPECT_EQ(FormatIntervalCaption(u"every %3d s (100%%)", 42), u"every  42 s (100%)");
  // With the flag 0 and the width 2, 4 becomes "04". The later placeholder keeps its own flag and
  // width as text.
  EXPECT_EQ(FormatIntervalCaption(u"%02u:%-3i|", 4), u"04:%-3i|");
  // The length letter is accepted and dropped. 4000000000 is above 2147483647, the largest signed
  // 32-bit number, so a signed conversion would print a negative one.
  EXPECT_EQ(FormatIntervalCaption(u"%ld s", 4000000000u), u"4000000000 s");
  EXPECT_EQ(FormatIntervalCaption(u"trailing %", 1), u"trailing %");
}

// Follows the third size preset through saving, loading and display. Its height is 764, not the
// 768 usual with a width of 1024.
TEST(ViewDesign, A1024By764DesignKeeps764ThroughTheFile) {
  CDesignStore store;
  HtmlExportSettings d = WizardDefaults();
  d.imageWidth = html_presets::kWidths[2];
  d.imageHeight = html_presets::kHeights[2];
  store.AddDesign(d, u"Large");
  // mkdtemp writes the final name over the X's, so it needs a buffer that can be changed.
  std::string pattern = (std::filesystem::temp_directory_path() / "vl-view-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  ASSERT_TRUE(store.Save(dir / "vldesign.dat"));
  CDesignStore loaded;
  ASSERT_TRUE(loaded.Load(dir / "vldesign.dat"));
  // The folder can go before the checks because the loaded store keeps the designs in memory.
  std::filesystem::remove_all(dir);
  ASSERT_NE(loaded.GetDesign(u"Large"), nullptr);
  EXPECT_EQ(loaded.GetDesign(u"Large")->imageHeight, 764u);
  EXPECT_EQ(ViewTexts(loaded.GetDesign(u"Large"))[25], S(17459) + QStringLiteral("1024 x 764"));
}

}  // namespace
