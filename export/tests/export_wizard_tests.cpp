// The HTML export wizard: its pages in order, its defaults, the design file it loads, and Finish with
// its checks, the offer to save a design and the design file; driven offscreen without the writer.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "export/HtmlExportStrings.h"
#include "export/tests/HtmlWizardFixture.h"

namespace {

using namespace html_wizard_test;
using namespace HtmlExportUI;

// Reads the file unformatted, so two copies compare byte for byte. A file that cannot be opened
// gives an empty vector, not an error, so a comparison means something only when the file is known
// to exist.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportWizardTest : public WizardTest {
public:
  void SetUp() override {
    WizardTest::SetUp();
    // This folder really exists, so an output path inside it passes Finish without the question
    // about a missing folder.
    out = root / "out";
    fs::create_directories(out);
  }
  QLineEdit* outputEdit() { return qobject_cast<QLineEdit*>(wizard->m_outputPage.GetDlgItem(ids::kOutputPath)); }
  // Goes to the output page before typing, because that page fills its own edit when it is
  // entered. The text stays in the edit until the page is left or Finish takes it. A failed ASSERT
  // here returns from this helper only, and the calling test goes on.
  void setOutput(const fs::path& p) {
    ASSERT_TRUE(Go(&wizard->m_outputPage));
    outputEdit()->setText(QString::fromStdString(p.string()));
  }
  /// A design: the defaults with a title block.
  HtmlExportSettings Design(const std::u16string& title) {
    HtmlExportSettings d;
    // Starts from the wizard's defaults, so a wizard must exist before this is called. Flag 0x4
    // switches the title texts on, and the first text equals the design's name, which lets a test
    // see which design reached the record.
    CopySettings(d, wizard->DefaultSettings());
    d.flags |= 0x4;
    d.titleText1 = title;
    return d;
  }
  void saveDesigns(const std::vector<std::u16string>& names) {
    // This wizard serves only to supply the default settings. Designs are loaded when a wizard is
    // constructed, so a test has to call Make again after this to get one that knows the saved
    // designs.
    Make(0, false);
    CDesignStore store;
    for (const auto& n : names) store.AddDesign(Design(n), n);
    ASSERT_TRUE(store.Save(designFile));
  }
  void chooseDesign(const QString& name) {
    ASSERT_TRUE(Go(&wizard->m_designPage));
    auto* list = qobject_cast<QListWidget*>(wizard->m_designPage.GetDlgItem(ids::kDesignList));
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    // Selecting an entry in the list must by itself switch the page away from the default
    // settings.
    ASSERT_EQ(wizard->m_designPage.m_bUseDefault, 0);
  }
  /// The save-design dialog's stand-in: records the names it was given, answers `designName`
  /// (nothing: Cancel).
  void scriptDesignDialog() {
    // The hook belongs to the wizard object, so it has to be set again after each Make. It reads
    // designName when called, which lets a case choose the answer after the hook is in place.
    wizard->askDesignName = [this](std::u16string& name) {
      // Recorded before the name is overwritten, so `asked` holds what the wizard proposed and not
      // what was answered.
      asked.push_back(name);
      if (!designName) return false;
      name = *designName;
      return true;
    };
  }
  fs::path out;
  std::optional<std::u16string> designName;
  std::vector<std::u16string> asked;
};

TEST_F(ExportWizardTest, PagesDefaultsAndTheDesignFile) {
  saveDesigns({u"Saved"});
  Make(0, false);
  EXPECT_EQ(wizard->m_designStore.GetCount(), 1);  // loaded at construction
  EXPECT_EQ(wizard->GetTemplateFolder(), u"HTMLTemplate/en/");
  EXPECT_EQ(wizard->DesignFilePathUsed(), designFile);
  // The caller's record holds the defaults.
  EXPECT_EQ(settings.flags, 0x80u);
  EXPECT_EQ(settings.imageFormat, 1u);
  EXPECT_EQ(settings.imageWidth, 800u);
  EXPECT_EQ(settings.imageHeight, 600u);
  EXPECT_EQ(settings.extraWidth, 100);
  EXPECT_EQ(settings.extraHeight, 100);
  EXPECT_EQ(settings.extraValue, 1);
  EXPECT_EQ(settings.intervalSeconds, 5u);
  EXPECT_EQ(settings.colorChoice, 0u);
  EXPECT_EQ(settings.typeChoice, 0u);
  EXPECT_EQ(settings.exportCode, 0u);
  EXPECT_EQ(settings.backgroundColor, kScheme[0]);
  EXPECT_EQ(settings.textColor, kScheme[1]);
  EXPECT_EQ(settings.accentColor, kScheme[5]);
  EXPECT_EQ(settings.linkColor, kScheme[6]);
  EXPECT_EQ(settings.followedLinkColor, kScheme[7]);
  EXPECT_EQ(*settings.templateRoot, Folder(builtIn));
  EXPECT_EQ(*settings.templateFolder, Folder(builtIn) + u"Board/");
  EXPECT_EQ(*settings.pageExtension, u"html");
  // Before the wizard is started no path has been proposed, so the field has no value at all,
  // which differs from an empty text.
  EXPECT_FALSE(settings.outputPath.has_value());
  EXPECT_TRUE(wizard->IsDefaultSettings());
  // Seven pages in order; Next walks them, Back is off on the first and Next on the last.
  const std::vector<framework::ui::CXHelpPropertyPage*> order{
      &wizard->m_outputPage, &wizard->m_designPage, &wizard->m_templatePage, &wizard->m_typePage,
      &wizard->m_titlePage,  &wizard->m_imagePage,  &wizard->m_colorPage};
  // An assertion, because the loop below indexes seven pages.
  ASSERT_EQ(wizard->GetPageCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(wizard->GetPage(i), order[static_cast<std::size_t>(i)]) << i;
  wizard->Start();
  EXPECT_FALSE(wizard->m_btnBack->isEnabled());
  for (int i = 1; i < 7; ++i) {
    wizard->m_btnNext->click();
    EXPECT_EQ(wizard->GetActiveIndex(), i);
  }
  EXPECT_FALSE(wizard->m_btnNext->isEnabled());
  EXPECT_TRUE(wizard->m_btnBack->isEnabled());
  // Visiting every page changes nothing but the proposed output path.
  settings.outputPath.reset();
  // Leaving the output page stored its proposed path, so that field is reset before the
  // comparison. Any other difference would come from a page that altered its values merely by
  // being shown.
  EXPECT_TRUE(wizard->IsDefaultSettings());
  // The wizard releases the caller's record.
  wizard.reset();
  // Destroying the wizard clears the record although the fixture owns it. Results must therefore
  // be read while the wizard still exists.
  EXPECT_FALSE(settings.templateFolder.has_value());
  EXPECT_EQ(settings.flags, 0u);
}

TEST_F(ExportWizardTest, Finish) {
  struct Case {
    const char* what;
    std::vector<std::u16string> designs;  // in the design file before the wizard opens
    // The fixture comes in as an argument, so the functions capture nothing and always work on the
    // wizard made for their own case.
    std::function<void(ExportWizardTest&)> run;
  };
  const std::vector<Case> cases = {
      {"only the output path set: no design offered, the design file still written", {u"Saved"},
       [](ExportWizardTest& t) {
         // The wizard already holds the design in memory. With the file gone, finding one design
         // in it afterwards proves that Finish wrote the store.
         fs::remove(t.designFile);
         t.setOutput(t.out / "index.html");
         EXPECT_TRUE(t.wizard->OnFinish());
         EXPECT_TRUE(t.asked.empty());
         EXPECT_FALSE(t.wizard->isVisible());
         CDesignStore again;
         ASSERT_TRUE(again.Load(t.designFile));
         EXPECT_EQ(again.GetCount(), 1);
         EXPECT_EQ(*t.settings.outputPath, base::PathToText(t.out / "index.html"));
         EXPECT_TRUE(t.messages->shown.empty());
       }},
      {"a chosen design left unchanged (another output path): no dialog", {u"Red", u"Blue"},
       [](ExportWizardTest& t) {
         t.setOutput(t.out / "index.html");
         t.chooseDesign(QStringLiteral("Blue"));
         // Leaving the design page puts the chosen design into the record, which the title text
         // then shows.
         ASSERT_TRUE(t.Go(&t.wizard->m_templatePage));
         EXPECT_EQ(*t.settings.titleText1, u"Blue");
         EXPECT_TRUE(t.wizard->OnFinish());
         EXPECT_TRUE(t.asked.empty());
       }},
      {"a chosen design changed: the dialog with its name, OK replaces it", {u"Red", u"Blue"},
       [](ExportWizardTest& t) {
         t.designName = u"Blue";
         t.setOutput(t.out / "index.html");
         t.chooseDesign(QStringLiteral("Blue"));
         ASSERT_TRUE(t.Go(&t.wizard->m_titlePage));
         // The new text exists only in the edit when Finish runs, so Finish must take the active
         // page's values before it compares them with the design.
         qobject_cast<QLineEdit*>(t.wizard->m_titlePage.GetDlgItem(ids::kTitleText5))->setText(QStringLiteral("Changed"));
         EXPECT_TRUE(t.wizard->OnFinish());  // on the title page: its values count
         EXPECT_EQ(t.asked, std::vector<std::u16string>{u"Blue"});
         CDesignStore again;
         ASSERT_TRUE(again.Load(t.designFile));
         // Answering with the existing name overwrites that entry: two designs stay two, and Blue
         // carries the new text.
         EXPECT_EQ(again.GetCount(), 2);
         EXPECT_EQ(*again.GetDesign(u"Blue")->titleText5, u"Changed");
       }},
      {"new settings: the dialog with no name; Cancel there saves none and finishes", {},
       [](ExportWizardTest& t) {
         t.setOutput(t.out / "index.html");
         ASSERT_TRUE(t.Go(&t.wizard->m_imagePage));
         QTest::mouseClick(t.wizard->m_imagePage.GetDlgItem(ids::kFormatPng), Qt::LeftButton);
         EXPECT_TRUE(t.wizard->OnFinish());
         // The dialog ran once and was offered an empty name. Because designName is unset it
         // answers Cancel, which skips the saving but does not stop Finish.
         EXPECT_EQ(t.asked, std::vector<std::u16string>{u""});
         EXPECT_EQ(t.wizard->m_designStore.GetCount(), 0);
         EXPECT_EQ(t.settings.imageFormat, 2u);
       }},
      {"an empty output path on another page: the output page and its message", {},
       [](ExportWizardTest& t) {
         t.setOutput("");
         // An empty path does not hold the user on the output page. It is checked at Finish, which
         // then has to lead back there from another page.
         ASSERT_TRUE(t.Go(&t.wizard->m_colorPage));
         EXPECT_FALSE(t.wizard->OnFinish());
         EXPECT_EQ(t.wizard->GetActivePage(), &t.wizard->m_outputPage);
         EXPECT_EQ(t.MessagesOf(strings::kNoOutputPath), 1);
         EXPECT_TRUE(t.wizard->isVisible());
         EXPECT_FALSE(fs::exists(t.designFile));
       }},
      {"an empty template folder: the template page and its message", {},
       [](ExportWizardTest& t) {
         t.setOutput(t.out / "index.html");
         ASSERT_TRUE(t.Go(&t.wizard->m_templatePage));
         qobject_cast<QLineEdit*>(t.wizard->m_templatePage.GetDlgItem(ids::kTemplateFolder))->clear();
         // Clearing the edit in code moves no focus, so the handler for leaving the field is
         // called directly.
         t.wizard->m_templatePage.OnKillFocusFolder();
         ASSERT_TRUE(t.Go(&t.wizard->m_typePage));
         EXPECT_FALSE(t.wizard->OnFinish());
         EXPECT_EQ(t.wizard->GetActivePage(), &t.wizard->m_templatePage);
         EXPECT_EQ(t.MessagesOf(strings::kNoTemplateFolder), 1);
         EXPECT_EQ(t.MessagesOf(strings::kNoOutputPath), 0);
       }},
      {"an output path without a folder asks; No stays, Yes finishes", {},
       [](ExportWizardTest& t) {
         t.setOutput("index.html");
         t.messages->answers = {base::MessageAnswer::No};
         EXPECT_FALSE(t.wizard->OnFinish());
         EXPECT_EQ(t.MessagesOf(strings::kMissingOutputFolder), 1);
         EXPECT_EQ(t.messages->shown.back().buttons, base::MessageButtons::YesNo);
         EXPECT_TRUE(t.wizard->isVisible());
         EXPECT_FALSE(fs::exists(t.designFile));
         // The refused Finish left the wizard open, so the same one is used again, now with a full
         // path whose folder does not exist.
         t.setOutput(t.root / "missing" / "index.html");
         t.messages->answers = {base::MessageAnswer::Yes};
         EXPECT_TRUE(t.wizard->OnFinish());
         EXPECT_NE(t.messages->shown.back().text.find(base::PathToText(t.root / "missing")), std::u16string::npos);
         EXPECT_FALSE(fs::exists(t.root / "missing"));  // the wizard does not make it
       }},
      {"Cancel after deleting designs leaves the design file as it was", {u"A", u"B"},
       [](ExportWizardTest& t) {
         // Deleting changes only the store in memory, from two designs to one. The bytes taken
         // here show that Cancel does not write that store back.
         const std::vector<std::uint8_t> before = Bytes(t.designFile);
         t.chooseDesign(QStringLiteral("A"));
         QTest::mouseClick(t.wizard->m_designPage.GetDlgItem(ids::kDeleteDesign), Qt::LeftButton);
         EXPECT_EQ(t.wizard->m_designStore.GetCount(), 1);
         t.wizard->Button(framework::ui::IDCANCEL)->click();
         EXPECT_FALSE(t.wizard->isVisible());
         EXPECT_EQ(Bytes(t.designFile), before);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(designFile);
    // The order matters: the old file goes first, the designs are saved through a temporary
    // wizard, and only then does Make build the wizard under test. The scripted dialog follows
    // because it is attached to that wizard.
    if (!c.designs.empty()) saveDesigns(c.designs);
    messages->shown.clear();
    messages->answers.clear();
    asked.clear();
    designName.reset();
    Make();
    scriptDesignDialog();
    c.run(*this);
  }
}

TEST_F(ExportWizardTest, AModalRunAnswersFinishOrCancel) {
  Make(0, false);
  // DoModal blocks until the wizard closes, so the click is queued beforehand and runs inside the
  // modal event loop.
  QTimer::singleShot(0, [this] {
    setOutput(out / "index.html");
    wizard->m_btnFinish->click();
  });
  EXPECT_EQ(wizard->DoModal(), CPWizardBase::ID_WIZFINISH);
  EXPECT_TRUE(fs::exists(designFile));
  // Removed so that the last check can tell whether the cancelled run wrote a file.
  fs::remove(designFile);
  Make(0, false);
  QTimer::singleShot(0, [this] { wizard->Button(framework::ui::IDCANCEL)->click(); });
  EXPECT_EQ(wizard->DoModal(), framework::ui::IDCANCEL);
  EXPECT_FALSE(fs::exists(designFile));
}

TEST_F(ExportWizardTest, ADesignFileThatCannotBeWrittenIsToldAndFinishGoesOn) {
  // A plain file stands where the path needs a folder, so writing fails whatever rights the user
  // has. The path is set before Make because the wizard takes it at construction.
  WriteFile(root / "plain-file", "not a folder");
  designFile = root / "plain-file" / "vldesign.dat";
  Make();
  setOutput(out / "index.html");
  EXPECT_TRUE(wizard->OnFinish());
  EXPECT_EQ(MessagesOf(strings::kDesignFileNotWritten), 1);
  EXPECT_FALSE(wizard->isVisible());
}

}  // namespace
