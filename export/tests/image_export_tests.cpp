// The image export wizard and its two pages, driven offscreen: the slide list, the size and format
// choices, Finish with its checks, the folder and the remembered values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LastImageSize.h"
#include "export/ImageExportWizard.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/framework/ui/Frames.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {

using namespace ImageExportUI;
namespace fs = std::filesystem;

// Gives a braced list a vector type. `EXPECT_EQ` can't deduce one from bare braces, and the call's
// parentheses keep the commas from splitting the macro's arguments.
std::vector<std::int32_t> N(std::initializer_list<std::int32_t> v) { return v; }

// ---- the slide list ---------------------------------------------------------------------------------

TEST(ImageExportSlideList, ParsesNumbersAndRangesWithinTheSlideCount) {
  struct Case {
    // `numbers` is the list expected after the parse whether it succeeded or not; a refused text
    // must leave it empty.
    std::u16string text;
    bool ok;
    std::vector<std::int32_t> numbers;
  };
  // "3;1;2-4;3" expands to 3, 1, 2, 3, 4, 3 and comes out sorted and without repeats as 1 to 4.
  // Blank items are skipped, so ";;;" succeeds with no numbers. A repeated dash counts as one, and
  // a third number is ignored: "2-4-9" gives 2 to 4 although 9 is above the count. Ranges must
  // rise and both ends must lie in 1 to 6. Numbers too big for 32 bits must be refused, not
  // wrapped into range.
  const std::vector<Case> cases = {
      {u"3;1;2-4;3", true, N({1, 2, 3, 4})},
      {u"2 ; 4", true, N({2, 4})},
      {u";;5;;", true, N({5})},
      {u";;;", true, {}},
      {u"   ", true, {}},
      {u"2--4", true, N({2, 3, 4})},
      {u"2-4-9", true, N({2, 3, 4})},
      {u"6", true, N({6})},
      {u"5-3", false, {}},
      {u"4-7", false, {}},
      {u"7", false, {}},
      {u"-3", false, {}},
      {u"1,3", false, {}},
      {u"1a", false, {}},
      {u"0;2", false, {}},
      {u"0-2", false, {}},
      {u"-", false, {}},
      {u"99999999999", false, {}},
      {u"1-99999999999", false, {}},
      {u"2;1a", false, {}},  // a failure after good items leaves the list empty too
  };
  CWizard wizard(QStringLiteral("Export"), nullptr);
  // The page takes its upper limit from the wizard that holds it, which is why "6" passes and "7"
  // fails below.
  wizard.m_nSlideCount = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(base::Utf16ToUtf8(c.text));
    // Stale numbers go in first, so the comparison also proves that each parse replaces the old
    // list, on failure as well as on success.
    wizard.m_outputPage.m_slideNumbers = {9, 9};
    wizard.m_outputPage.m_strSlideList = c.text;
    EXPECT_EQ(wizard.m_outputPage.ParseSlideList(), c.ok);
    EXPECT_EQ(wizard.m_outputPage.m_slideNumbers, c.numbers);
  }
}

// Without a wizard the slide count is 0, so even 1 is out of range. A list of separators alone
// holds no number to check and still passes.
TEST(ImageExportSlideList, OutsideAWizardNoNumberIsAccepted) {
  COutputPage page;
  EXPECT_EQ(page.GetSlideCount(), 0);
  page.m_strSlideList = u"1";
  EXPECT_FALSE(page.ParseSlideList());
  page.m_strSlideList = u";";
  EXPECT_TRUE(page.ParseSlideList());
}

// `IsSlideListItem` judges only the form of an item: "12-4" passes here, while a falling range is
// refused later by `ParseSlideList`. `RemoveDuplicateNumbers` keeps the first of equal numbers in
// the order given, so 3, 1, 3, 2, 1 becomes 3, 1, 2 and is not sorted.
TEST(ImageExportSlideList, ItemsDuplicatesAndFormatStrings) {
  EXPECT_TRUE(IsSlideListItem(u""));
  EXPECT_TRUE(IsSlideListItem(u"12-4"));
  EXPECT_FALSE(IsSlideListItem(u"1 2"));
  EXPECT_FALSE(IsSlideListItem(u"+1"));
  std::vector<std::int32_t> numbers = {3, 1, 3, 2, 1};
  RemoveDuplicateNumbers(numbers);
  EXPECT_EQ(numbers, N({3, 1, 2}));

  std::u16string name, extensions;
  // Empty fields are skipped, the first two filled ones become name and extensions, and a further
  // one is dropped.
  SplitFormatString(u"|PNG||*.png|ignored", name, extensions);
  EXPECT_EQ(name, u"PNG");
  EXPECT_EQ(extensions, u"*.png");
  // The same variables are used again to show that a missing second field clears `extensions`
  // instead of leaving "*.png" from the call before.
  SplitFormatString(u"No separator", name, extensions);
  EXPECT_EQ(name, u"No separator");
  EXPECT_EQ(extensions, u"");
}

// ---- the pages and the wizard ---------------------------------------------------------------------------

class ImageExportTest : public ::testing::Test {
public:
  // Starts each test with a scripted message host, no profile and no remembered size.
  // `LastImageSize` is static, so without the reset here and in `TearDown` one test's size would
  // choose the radio in the next.
  void SetUp() override {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The plain pointer must be taken before the move hands the host over; afterwards the local
    // `unique_ptr` is null.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    base::SetAppProfile(nullptr);
    LastImageSize::width = 0;
    LastImageSize::height = 0;
  }
  void TearDown() override {
    base::SetMessageBoxHost(nullptr);
    base::SetAppProfile(nullptr);
    LastImageSize::width = 0;
    LastImageSize::height = 0;
  }

  /// The messages shown so far, by string id (0 for a text that is no known message).
  std::vector<std::uint32_t> shownIds() const {
    std::vector<std::uint32_t> out;
    for (const auto& m : messages->shown) {
      std::uint32_t id = 0;
      for (std::uint32_t candidate : {17469u, 17470u, 17471u})
        if (m.text == base::LoadStringOrEmpty(candidate)) id = candidate;
      // Only the first ten characters are compared, so the rest of the shown text may differ from
      // the stored string. The three messages above must match in full.
      if (m.text.find(base::LoadStringOrEmpty(17472).substr(0, 10)) == 0) id = 17472;
      out.push_back(id);
    }
    return out;
  }

  /// A page shown as the sheet shows it, without a sheet.
  static void Open(framework::ui::CXHelpPropertyPage& page) {
    // The controls are filled before the page appears, so a test's values for the slide size must
    // be set before `Open` is called.
    page.OnInitDialog();
    page.show();
    // Qt gives keyboard focus only within the active window, so the page is activated before a
    // test clicks into its edits.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }

  // Not owned: the host belongs to the message box service from `SetUp` until `TearDown` takes it
  // out.
  base::ScriptedMessageBoxHost* messages = nullptr;
};

// The result is null when the page has no such control or it is of another type. Most callers use
// it unchecked, so a wrong id crashes the test instead of failing it.
QRadioButton* Radio(framework::ui::CXHelpDialog& d, int id) { return qobject_cast<QRadioButton*>(d.GetDlgItem(id)); }
QLineEdit* Edit(framework::ui::CXHelpDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }
/// A click on the radio's button (a radio wider than its text takes clicks only there).
void ClickRadio(QRadioButton* radio) {
  ASSERT_NE(radio, nullptr);
  // `QTest` clicks the middle of a widget unless told otherwise, so the point is given: 6 pixels
  // from the left edge, at half height.
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}
QComboBox* Combo(framework::ui::CXHelpDialog& d) { return qobject_cast<QComboBox*>(d.GetDlgItem(ids::kFormat)); }

/// The shown extension radios' texts.
QStringList ShownExtensions(CImgPage& page) {
  // The check below uses `isHidden` because `isVisible` would also be false for a radio whose page
  // is not on screen.
  QStringList out;
  for (int i = 0; i < ids::kExtensionCount; ++i)
    if (QRadioButton* r = Radio(page, ids::kExtension1 + i); !r->isHidden()) out << r->text();
  return out;
}

// Chooses a format as a user would. Setting the index from code doesn't emit `activated`, which Qt
// keeps for user choices, so it is emitted by hand, after the index so that a handler finds the
// new one in place.
void ChooseFormat(CImgPage& page, int index) {
  QComboBox* combo = Combo(page);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

TEST_F(ImageExportTest, TheSizeRadioFollowsTheLastSize) {
  struct Case {
    std::int32_t lastWidth, lastHeight;
    int radio;
    std::int32_t width, height;
  };
  // 0 x 0 stands for no remembered size and falls back to the slide's 960 x 720. Width and height
  // must both match a preset: 1024 x 768 checks its radio, while 1024 x 600 counts as custom.
  const Case cases[] = {
      {0, 0, ids::kSlideSize, 960, 720},        {800, 600, ids::kSize800x600, 800, 600},
      {640, 480, ids::kSize640x480, 640, 480},  {1024, 768, ids::kSize1024x768, 1024, 768},
      {1024, 600, ids::kCustomSize, 1024, 600}, {960, 720, ids::kSlideSize, 960, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lastWidth << " x " << c.lastHeight);
    LastImageSize::width = c.lastWidth;
    LastImageSize::height = c.lastHeight;
    CImgPage page;
    // The caller hands over the slide size in `m_nWidth` and `m_nHeight` before the dialog is set
    // up. `OnInitDialog` saves it in `m_nSlideWidth` and then puts the chosen size in its place:
    // with 800 x 600 remembered, `m_nWidth` goes from 960 to 800 while `m_nSlideWidth` stays 960.
    page.m_nWidth = 960;
    page.m_nHeight = 720;
    page.OnInitDialog();
    for (int id : {ids::kSlideSize, ids::kSize640x480, ids::kSize800x600, ids::kSize1024x768, ids::kCustomSize})
      EXPECT_EQ(Radio(page, id)->isChecked(), id == c.radio) << id;
    EXPECT_EQ(Edit(page, ids::kWidth)->text(), QString::number(c.width));
    EXPECT_EQ(Edit(page, ids::kHeight)->text(), QString::number(c.height));
    EXPECT_EQ(page.m_nWidth, c.width);
    EXPECT_EQ(page.m_nSlideWidth, 960);
  }
}

TEST_F(ImageExportTest, SizeRadiosAndTheCustomSizeEdits) {
  CImgPage page;
  page.m_nWidth = 720;
  page.m_nHeight = 540;
  Open(page);
  ClickRadio(Radio(page, ids::kSize1024x768));
  EXPECT_EQ(Edit(page, ids::kWidth)->text(), QStringLiteral("1024"));
  // The slide-size radio brings back the size the page was opened with, 540 high, after the preset
  // had replaced it.
  ClickRadio(Radio(page, ids::kSlideSize));
  EXPECT_EQ(Edit(page, ids::kHeight)->text(), QStringLiteral("540"));
  // Clicking into a size edit checks the custom radio before anything is typed.
  QTest::mouseClick(Edit(page, ids::kWidth), Qt::LeftButton);
  EXPECT_TRUE(Radio(page, ids::kCustomSize)->isChecked());
  EXPECT_FALSE(Radio(page, ids::kSlideSize)->isChecked());
  // Switching to the custom radio changes no number; the 720 set by the slide-size radio is where
  // the user starts typing.
  EXPECT_EQ(page.m_nWidth, 720);

  // Sizes are whole numbers from 0 to 10000, refused with the exchange's own message.
  Edit(page, ids::kWidth)->setText(QStringLiteral("0"));
  EXPECT_TRUE(page.UpdateData(true));
  EXPECT_EQ(page.m_nWidth, 0);
  Edit(page, ids::kWidth)->setText(QStringLiteral("10001"));
  EXPECT_FALSE(page.UpdateData(true));
  Edit(page, ids::kWidth)->setText(QStringLiteral("12px"));
  EXPECT_FALSE(page.UpdateData(true));
  // One message each for 10001 and "12px"; the accepted 0 showed none.
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_NE(messages->shown[0].text.find(u"10000"), std::u16string::npos);
  EXPECT_EQ(messages->shown[1].text, base::LoadStringOrEmpty(framework::ui::ddx_strings::kParseInt));
}

TEST_F(ImageExportTest, FormatsAndTheirExtensions) {
  CImgPage page;
  page.m_nWidth = 720;
  page.m_nHeight = 540;
  Open(page);
  QComboBox* combo = Combo(page);
  ASSERT_EQ(combo->count(), 13);
  // `m_formatExtensions` runs parallel to the combo box, so a format's index picks both its name
  // and its patterns.
  ASSERT_EQ(page.m_formatExtensions.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    std::u16string name, extensions;
    SplitFormatString(base::LoadStringOrEmpty(kFormatStrings[i]), name, extensions);
    EXPECT_EQ(combo->itemText(i).toStdU16String(), name);
  }
  // The third format with its first extension.
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(page.m_nFormat, 2);
  EXPECT_EQ(page.m_strExtension, u".jpg");
  EXPECT_EQ(ShownExtensions(page), (QStringList{".jpg", ".jpeg", ".jpe", ".jfif"}));
  EXPECT_TRUE(Radio(page, ids::kExtension1)->isChecked());

  ClickRadio(Radio(page, ids::kExtension1 + 1));
  EXPECT_EQ(page.m_strExtension, u".jpeg");
  ChooseFormat(page, 4);  // TIFF: its first extension, whatever was chosen before
  EXPECT_EQ(page.m_strExtension, u".tif");
  EXPECT_EQ(ShownExtensions(page), (QStringList{".tif", ".tiff"}));
  EXPECT_TRUE(Radio(page, ids::kExtension1)->isChecked());

  // Five patterns show four radios; a list without patterns shows none and keeps the extension.
  page.m_formatExtensions[5] = u"*.a;*.b;;*.c;*.d;*.e";
  ChooseFormat(page, 5);
  EXPECT_EQ(ShownExtensions(page), (QStringList{".a", ".b", ".c", ".d"}));
  std::u16string name;
  // The page's own entry is passed as the output, so the missing second field empties the patterns
  // of format 6.
  SplitFormatString(u"A format without patterns", name, page.m_formatExtensions[6]);
  ChooseFormat(page, 6);
  EXPECT_TRUE(ShownExtensions(page).isEmpty());
  // Still ".a" from format 5, as there was no first pattern to replace it.
  EXPECT_EQ(page.m_strExtension, u".a");
}

/// Runs the wizard modally; `steps` run inside it, then the wizard is cancelled if still open.
int RunWizard(CWizard& wizard, const std::function<void()>& steps) {
  // `DoModal` blocks, so the steps are queued first and run once its event loop turns. Capturing
  // by reference is sound because this function doesn't return before the loop ends.
  QTimer::singleShot(0, &wizard, [&] {
    steps();
    // Without this click a wizard left open would keep `DoModal` from returning. It also runs
    // after a failed `ASSERT` in `steps`, which leaves only the lambda. After an accepted Finish
    // the wizard is hidden, so the result stays `ID_WIZFINISH`.
    if (wizard.isVisible()) QTest::mouseClick(wizard.Button(framework::ui::IDCANCEL), Qt::LeftButton);
  });
  return wizard.DoModal();
}

/// A wizard as the export command makes it for a 6-slide deck of 960 x 720 points.
std::unique_ptr<CWizard> CommandsWizard() {
  auto w = std::make_unique<CWizard>(QString::fromStdU16String(base::LoadStringOrEmpty(ids::kWizardCaption)), nullptr);
  w->m_imgPage.m_nWidth = 960;
  w->m_imgPage.m_nHeight = 720;
  w->m_nSlideCount = 6;
  return w;
}

class ImageExportWizardTest : public ImageExportTest {
public:
  void SetUp() override {
    ImageExportTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("vl-image-wizard-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    oldCwd = fs::current_path();
    // Relative output folders such as "out/images" resolve against the current directory, so this
    // makes them land in the test's own folder.
    fs::current_path(dir);
    app = std::make_unique<framework::ui::CVLApp>();
    // Must follow the base `SetUp`, which clears the profile.
    base::SetAppProfile(base::MakeIniProfile(dir / "profile.ini"));
  }
  void TearDown() override {
    app.reset();
    // The test folder is left before it is deleted, and the error code form keeps a failed removal
    // from throwing.
    fs::current_path(oldCwd);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ImageExportTest::TearDown();
  }
  // The fallback "(none)" tells a value that was never written from one that was stored.
  std::u16string saveDir() { return base::AppProfile().GetString(u"", u"DefaultSaveDir", u"(none)"); }
  // Looks on the active page only, so a test must switch to the page that holds the control first.
  static void SetText(CWizard& w, int id, const QString& text) {
    QLineEdit* edit = Edit(*w.GetActivePage(), id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
  }
  static void Finish(CWizard& w) { QTest::mouseClick(w.m_btnFinish, Qt::LeftButton); }

  fs::path dir, oldCwd;
  std::unique_ptr<framework::ui::CVLApp> app;
};

TEST_F(ImageExportWizardTest, ButtonsOfTheWizardBase) {
  auto w = CommandsWizard();
  RunWizard(*w, [&] {
    EXPECT_EQ(w->GetActivePage(), &w->m_outputPage);
    EXPECT_FALSE(w->m_btnBack->isEnabled());
    EXPECT_TRUE(w->m_btnNext->isEnabled());
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    ASSERT_NE(tree, nullptr);
    // The tree lists the pages in wizard order; choosing an item must update Back and Next just as
    // the buttons do.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(w->GetActivePage(), &w->m_imgPage);
    EXPECT_FALSE(w->m_btnNext->isEnabled());
    EXPECT_TRUE(w->m_btnBack->isEnabled());
    QTest::mouseClick(w->m_btnBack, Qt::LeftButton);
    EXPECT_EQ(w->GetActivePage(), &w->m_outputPage);
  });
}

// Finish checks the folder first (17469), then the slide list (17470), then the size (17471). It
// stops at the first failure and brings up the page to correct. The steps break all three, then
// mend them one at a time.
TEST_F(ImageExportWizardTest, OnlyTheFirstFailedCheckIsShown) {
  auto w = CommandsWizard();
  // Written before the wizard opens, because the output page fills its folder edit from the
  // profile at the start.
  base::AppProfile().WriteString(u"", u"DefaultSaveDir", u"/somewhere/");
  const int result = RunWizard(*w, [&] {
    EXPECT_EQ(Edit(w->m_outputPage, ids::kOutputFolder)->text(), QStringLiteral("/somewhere/"));
    EXPECT_EQ(Edit(w->m_outputPage, ids::kBaseName)->text(), QStringLiteral("slide"));
    EXPECT_FALSE(Edit(w->m_outputPage, ids::kSlideList)->isEnabled());
    SetText(*w, ids::kOutputFolder, {});
    SetText(*w, ids::kBaseName, {});
    ClickRadio(Radio(w->m_outputPage, ids::kListedSlides));
    EXPECT_TRUE(Edit(w->m_outputPage, ids::kSlideList)->isEnabled());
    QTest::mouseClick(w->m_btnNext, Qt::LeftButton);
    SetText(*w, ids::kWidth, QStringLiteral("0"));  // a zero width passes the page
    Finish(*w);
    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{17469}));
    EXPECT_EQ(w->GetActivePage(), &w->m_outputPage);

    SetText(*w, ids::kOutputFolder, QStringLiteral("out"));
    SetText(*w, ids::kBaseName, QStringLiteral("pic"));
    // 9 is above the deck's 6 slides, so with the folder mended the list is now the first check to
    // fail.
    SetText(*w, ids::kSlideList, QStringLiteral("2;9"));
    Finish(*w);
    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{17469, 17470}));
    // With the list valid, the width of 0 typed earlier is reached at last, and the wizard moves
    // to the image page.
    SetText(*w, ids::kSlideList, QStringLiteral("2;4"));
    Finish(*w);
    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{17469, 17470, 17471}));
    EXPECT_EQ(w->GetActivePage(), &w->m_imgPage);
    // Each refused Finish left the profile, the size and the disk alone; Cancel follows.
    EXPECT_EQ(saveDir(), u"/somewhere/");
    EXPECT_EQ(LastImageSize::width, 0);
    EXPECT_FALSE(fs::exists(dir / "out"));
  });
  EXPECT_EQ(result, framework::ui::IDCANCEL);
  EXPECT_EQ(saveDir(), u"/somewhere/");
  EXPECT_EQ(LastImageSize::width, 0);
  EXPECT_EQ(LastImageSize::height, 0);
}

TEST_F(ImageExportWizardTest, ARelativeFolderIsMadeAndHandedBackWithItsSlash) {
  auto w = CommandsWizard();
  const int result = RunWizard(*w, [&] {
    EXPECT_TRUE(Edit(w->m_outputPage, ids::kOutputFolder)->text().isEmpty());  // no DefaultSaveDir yet
    SetText(*w, ids::kOutputFolder, QStringLiteral("out/images"));
    ClickRadio(Radio(w->m_outputPage, ids::kListedSlides));
    // The space is allowed, and the listed slides come back in rising order: 2, 3, 5.
    SetText(*w, ids::kSlideList, QStringLiteral("5; 2-3"));
    QTest::mouseClick(w->m_btnNext, Qt::LeftButton);
    ChooseFormat(w->m_imgPage, 1);
    ClickRadio(Radio(w->m_imgPage, ids::kSize640x480));
    Finish(*w);
  });
  ASSERT_EQ(result, CPWizardBase::ID_WIZFINISH);
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_EQ(w->GetOutputFolder(), u"out/images/");
  EXPECT_TRUE(fs::is_directory(dir / "out" / "images"));
  EXPECT_EQ(w->GetBaseName(), u"slide");
  EXPECT_EQ(w->GetExtension(), u".png");
  EXPECT_EQ(w->m_outputPage.m_nSlideChoice, 2);
  EXPECT_EQ(w->m_outputPage.m_slideNumbers, N({2, 3, 5}));
  EXPECT_EQ(w->m_imgPage.m_nWidth, 640);
  EXPECT_EQ(w->m_imgPage.m_nHeight, 480);
  EXPECT_EQ(LastImageSize::width, 640);
  EXPECT_EQ(LastImageSize::height, 480);
  EXPECT_EQ(saveDir(), u"out/images/");

  // A later start of the program reads the same profile file: the next wizard opens on that folder,
  // and on the size chosen last.
  base::SetAppProfile(base::MakeIniProfile(dir / "profile.ini"));
  auto next = CommandsWizard();
  RunWizard(*next, [&] {
    EXPECT_EQ(Edit(next->m_outputPage, ids::kOutputFolder)->text(), QStringLiteral("out/images/"));
    QTest::mouseClick(next->m_btnNext, Qt::LeftButton);
    EXPECT_TRUE(Radio(next->m_imgPage, ids::kSize640x480)->isChecked());
  });
}

// The blocks share one folder and one set of remembered values. The plain file `out` made in the
// first is used again by the `CreateFolderPath` check at the end.
TEST_F(ImageExportWizardTest, FolderCases) {
  {
    SCOPED_TRACE("a file in place of a level: the message, the wizard stays, the values are remembered");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the wizard runs.
    std::ofstream(dir / "out") << "a file";
    auto w = CommandsWizard();
    const int result = RunWizard(*w, [&] {
      SetText(*w, ids::kOutputFolder, QStringLiteral("out/images"));
      QTest::mouseClick(w->m_btnNext, Qt::LeftButton);
      ClickRadio(Radio(w->m_imgPage, ids::kSize800x600));
      Finish(*w);
      EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{17472}));
      EXPECT_TRUE(w->isVisible());
      // Size and folder are stored before the folder is made, so they outlast the failure, unlike
      // after a failed check.
      EXPECT_EQ(LastImageSize::width, 800);
      EXPECT_EQ(saveDir(), u"out/images/");
    });
    EXPECT_EQ(result, framework::ui::IDCANCEL);
    EXPECT_TRUE(fs::is_regular_file(dir / "out"));
  }
  {
    SCOPED_TRACE("the root: nothing to make, and it passes");
    // The host collects messages for the whole test, so the 17472 from the block above must be
    // cleared before this one expects none.
    messages->shown.clear();
    auto w = CommandsWizard();
    const int result = RunWizard(*w, [&] {
      SetText(*w, ids::kOutputFolder, QStringLiteral("/"));
      Finish(*w);
    });
    EXPECT_EQ(result, CPWizardBase::ID_WIZFINISH);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(w->GetOutputFolder(), u"/");
  }
  {
    SCOPED_TRACE("finished on the output page: the caller's size and .jpg");
    auto w = CommandsWizard();
    const fs::path absolute = dir / "a" / "b";
    const int result = RunWizard(*w, [&] {
      SetText(*w, ids::kOutputFolder, QString::fromStdString(absolute.string() + "/"));
      Finish(*w);
    });
    EXPECT_EQ(result, CPWizardBase::ID_WIZFINISH);
    // The folder already ended in a slash, so no second one is added.
    EXPECT_EQ(w->GetOutputFolder(), base::Utf8ToUtf16(absolute.string() + "/"));
    EXPECT_TRUE(fs::is_directory(absolute));
    EXPECT_EQ(w->GetExtension(), u".jpg");
    // No step opens the image page here, so its size is still what `CommandsWizard` put in.
    EXPECT_EQ(w->m_imgPage.m_nWidth, 960);
    EXPECT_EQ(w->m_imgPage.m_nHeight, 720);
    EXPECT_EQ(w->m_outputPage.m_nSlideChoice, 0);
  }
  // A folder can't be made below `out`, which is a plain file.
  EXPECT_FALSE(CreateFolderPath(base::Utf8ToUtf16((dir / "out" / "x").string())));
  EXPECT_TRUE(CreateFolderPath(base::Utf8ToUtf16((dir / "a").string())));  // exists: no error
}

TEST_F(ImageExportWizardTest, AMissingSavedFolderLeavesTheFolderEmpty) {
  auto w = CommandsWizard();
  RunWizard(*w, [&] {
    EXPECT_TRUE(Edit(w->m_outputPage, ids::kOutputFolder)->text().isEmpty());
    Finish(*w);
    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{17469}));
  });
  // A refused Finish stores nothing, so the fallback comes back.
  EXPECT_EQ(saveDir(), u"(none)");
}

TEST_F(ImageExportWizardTest, WithoutTheProgramsApplicationTheProfileIsNotUsed) {
  base::AppProfile().WriteString(u"", u"DefaultSaveDir", u"/kept/");
  // The profile itself stays set and `saveDir` can still read it; only the application object is
  // gone. The wizard must then neither read the saved folder nor overwrite it, yet still finish
  // and make the new one.
  app.reset();
  auto w = CommandsWizard();
  const int result = RunWizard(*w, [&] {
    EXPECT_TRUE(Edit(w->m_outputPage, ids::kOutputFolder)->text().isEmpty());
    SetText(*w, ids::kOutputFolder, QStringLiteral("made"));
    Finish(*w);
  });
  EXPECT_EQ(result, CPWizardBase::ID_WIZFINISH);
  EXPECT_EQ(saveDir(), u"/kept/");
  EXPECT_TRUE(fs::is_directory(dir / "made"));
}

TEST_F(ImageExportWizardTest, TheFolderChooserStartsAtTheFolder) {
  fs::create_directories(dir / "pick" / "here");
  auto w = CommandsWizard();
  RunWizard(*w, [&] {
    SetText(*w, ids::kOutputFolder, QString::fromStdString((dir / "pick").string()));
    QString title, start;
    // Queued before the click because the click doesn't return until the chooser closes. The timer
    // fires inside the chooser's own event loop, notes its title and folder and rejects it; the
    // checks follow once the click is back.
    QTimer::singleShot(50, [&] {
      QWidget* chooser = QApplication::activeModalWidget();
      ASSERT_NE(chooser, nullptr);
      title = chooser->windowTitle();
      if (auto* d = qobject_cast<QFileDialog*>(chooser)) {
        start = d->directory().absolutePath();
        d->reject();
      }
    });
    QTest::mouseClick(w->m_outputPage.GetDlgItem(ids::kBrowse), Qt::LeftButton);
    EXPECT_EQ(title.toStdU16String(), base::LoadStringOrEmpty(ids::kBrowseTitle));
    EXPECT_EQ(start.toStdString(), (dir / "pick").string());
    // Cancelled: the folder stays.
    EXPECT_EQ(w->m_outputPage.m_strOutputFolder, base::Utf8ToUtf16((dir / "pick").string()));
  });
}

}  // namespace
