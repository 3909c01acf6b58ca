// The exports end to end on corpus decks: the image export wizard run as the export command runs it,
// then the slide images saved with its results; the HTML writer over an opened deck. Pictures are
// compared with LibreOffice's rendering of the same slides through the oracle harness.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPRefCount.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "export/HtmlDocumentSource.h"
#include "export/ImageExportWizard.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/framework/ui/Frames.h"
#include "platform/html/HtmlWriter.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

namespace fs = std::filesystem;
using namespace ImageExportUI;

// A deck loaded into a fresh document for one test. Member order matters: the site takes the raw
// document pointer, so doc is declared before site and outlives it on destruction.
struct Opened {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  bool ok = false;
  explicit Opened(const fs::path& file) {
    // The class registrations and slide factories are in place before the load, which is handed
    // only the site, the file and a report and so cannot be given them itself.
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    msoxie::RunReport report;
    // A failed load is only recorded here. A constructor cannot end the test, so each test asserts
    // ok before it touches a slide.
    ok = msoxie::LoadPresentation(&site, file, &report);
  }
  // The index counts from zero while file names count from one: Slide(4) is the slide saved as
  // slide5. The range is not checked here, so callers establish the slide count first.
  CPSlide* Slide(int index) { return doc->Slides().GetAt(index).get(); }
};

// A temporary folder that lives as long as the object. The process id in its name keeps parallel
// test processes apart, but two of these alive in one process would share, and delete, the same
// folder.
struct Scratch {
  fs::path path;
  Scratch() {
    path = fs::temp_directory_path() / ("vl-export-corpus-" + std::to_string(::getpid()));
    // A process id can come round again, so remains of an earlier run are removed. Otherwise they
    // could satisfy or upset the checks on folder contents.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    // Entries cannot be removed from a folder without write permission, and one test sets a folder
    // to 0555, so permissions are opened before the tree is deleted.
    for (auto& e : fs::recursive_directory_iterator(path, ec)) fs::permissions(e.path(), fs::perms::all, ec);
    fs::remove_all(path, ec);
  }
};

// Directory iteration has no defined order, so the names are sorted to compare with a literal
// list. Comparing the whole list also catches files that should not be there.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The assertion returns from this helper only; the calling steps carry on after a null button.
void ClickRadio(QRadioButton* radio) {
  ASSERT_NE(radio, nullptr);
  // A radio button reacts only over its indicator and label, which may cover less than the
  // widget's width. Six pixels from the left at half height lands on the indicator in a
  // left-to-right layout.
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// The application object is a member, so it exists before SetUp runs and is destroyed after
// TearDown. Each test gets its own, because the framework builds a new fixture for each.
struct ExportTest : ::testing::Test {
  base::ScriptedMessageBoxHost* messages = nullptr;
  std::unique_ptr<framework::ui::CVLApp> app = std::make_unique<framework::ui::CVLApp>();
  void SetUp() override {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. The fixture
    // does not own the host after that.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    // The profile is cleared before and after each test, so that one set during a test does not
    // carry over to the next.
    base::SetAppProfile(nullptr);
  }
  void TearDown() override {
    base::SetMessageBoxHost(nullptr);
    base::SetAppProfile(nullptr);
  }
};

/// The wizard as the export command runs it on the current slide: preset, `steps` inside the modal
/// run, the result.
int RunWizard(CWizard& wizard, Opened& deck, int current, const std::function<void()>& steps) {
  PresetWizard(wizard, *deck.doc, *deck.Slide(current));
  // DoModal blocks until the dialog ends, so the steps have to be queued before it. A zero timer
  // fires once the modal event loop runs, and the captured references stay valid because this
  // function is still waiting in DoModal.
  QTimer::singleShot(0, &wizard, [&] {
    steps();
    // If the steps leave the wizard open, for example because Finish was refused, it is cancelled
    // here. The caller then sees a result other than ID_WIZFINISH instead of a test that hangs.
    if (wizard.isVisible()) wizard.EndDialog(framework::ui::IDCANCEL);
  });
  return wizard.DoModal();
}

// Four stages share one deck: a chosen list as PNG, the current slide with defaults, a folder that
// refuses writing, and the comparison with LibreOffice. The comparison is last because it may
// skip, which leaves the test at once.
TEST_F(ExportTest, ImageExportOfChosenSlides) {
  VL_REQUIRE_SHARED(shared);
  const fs::path file = shared / "corpus" / "powerpoint" / "powertools__TenSlides.pptx";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not in the corpus";
  Opened deck(file);
  ASSERT_TRUE(deck.ok);
  // The list below names slide 5 and the current slide is index 4, so fewer than five slides would
  // put both out of range.
  ASSERT_GE(deck.doc->GetSlideCount(), 5);
  Scratch dir;
  // Neither "new" nor "images" exists yet, so the export has to create both levels for the folder
  // listing below to work.
  const fs::path folder = dir.path / "new" / "images";

  CWizard wizard(QString::fromStdU16String(base::LoadStringOrEmpty(ids::kWizardCaption)), nullptr);
  const int result = RunWizard(wizard, deck, 4, [&] {
    qobject_cast<QLineEdit*>(wizard.m_outputPage.GetDlgItem(ids::kOutputFolder))
        ->setText(QString::fromStdString(folder.string()));
    ClickRadio(qobject_cast<QRadioButton*>(wizard.m_outputPage.GetDlgItem(ids::kListedSlides)));
    // A single number and a range, out of order: "5;2-3" must give slides 2, 3 and 5. The files
    // carry the slide's number in the deck, not its place in the list.
    qobject_cast<QLineEdit*>(wizard.m_outputPage.GetDlgItem(ids::kSlideList))->setText(QStringLiteral("5;2-3"));
    QTest::mouseClick(wizard.m_btnNext, Qt::LeftButton);
    auto* format = qobject_cast<QComboBox*>(wizard.m_imgPage.GetDlgItem(ids::kFormat));
    format->setCurrentIndex(1);  // PNG
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to make the page react as it would to a user.
    emit format->activated(1);
    ClickRadio(qobject_cast<QRadioButton*>(wizard.m_imgPage.GetDlgItem(ids::kSize640x480)));
    QTest::mouseClick(wizard.m_btnFinish, Qt::LeftButton);
  });
  ASSERT_EQ(result, CPWizardBase::ID_WIZFINISH);
  std::vector<std::u16string> failed;
  // Finish only closes the dialog; the pictures are written here from the choices the wizard still
  // holds. The current slide is passed both as an object, index 4, and as its number, 5.
  EXPECT_TRUE(SaveChosenSlides(wizard, *deck.doc, deck.Slide(4), 5, &failed));
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"slide2.png", "slide3.png", "slide5.png"}));
  for (const char* name : {"slide2.png", "slide3.png", "slide5.png"})
    EXPECT_EQ(vltest::RunCommand("identify -format '%m %wx%h' '" + (folder / name).string() + "'"), "PNG 640x480")
        << name;

  // The current slide with the defaults: slide5.jpg.
  CWizard defaults(QStringLiteral("Export"), nullptr);
  const fs::path current = dir.path / "current";
  // Finish is pressed on the first page without visiting the image page, so format and size stay
  // at their defaults.
  ASSERT_EQ(RunWizard(defaults, deck, 4,
                      [&] {
                        qobject_cast<QLineEdit*>(defaults.m_outputPage.GetDlgItem(ids::kOutputFolder))
                            ->setText(QString::fromStdString(current.string()));
                        ClickRadio(qobject_cast<QRadioButton*>(defaults.m_outputPage.GetDlgItem(ids::kCurrentSlide)));
                        QTest::mouseClick(defaults.m_btnFinish, Qt::LeftButton);
                      }),
            CPWizardBase::ID_WIZFINISH);
  EXPECT_TRUE(SaveChosenSlides(defaults, *deck.doc, deck.Slide(4), 5, nullptr));
  EXPECT_EQ(Names(current), std::vector<std::string>{"slide5.jpg"});

  // A read-only folder: every file is tried and the three are listed for the command's message.
  const fs::path locked = dir.path / "locked";
  // The folder must exist before its mode is set to 0555, which lets it be listed and entered but
  // not written. The parent gets 0755 so that another user can still reach it.
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  ::chmod(dir.path.c_str(), 0755);
  // The first wizard is used again with only its folder changed. Its slide list and PNG format
  // still hold, hence the same three names in the failure list.
  wizard.SetOutputFolder(base::Utf8ToUtf16(locked.string() + "/"));
  // The outcome comes back as text, empty when all is as expected, rather than through an
  // assertion. An assertion that left the test while the user was switched would keep the wrong
  // user for the rest of the process.
  auto attempt = [&]() -> std::string {
    std::vector<std::u16string> names;
    if (SaveChosenSlides(wizard, *deck.doc, deck.Slide(4), 5, &names)) return "the save succeeded";
    std::string listed;
    for (const auto& n : names) listed += fs::path(base::Utf16ToUtf8(n)).filename().string() + " ";
    return listed == "slide2.png slide3.png slide5.png " ? "" : "listed: " + listed;
  };
  if (::geteuid() == 0) {
    // The superuser writes anywhere: the save runs with the effective user "nobody" (in this process:
    // drawing in a forked child of a threaded process can hang).
    ASSERT_EQ(::setegid(65534), 0);
    // The group is switched first, while the process still has the superuser's rights; after
    // seteuid it could no longer change its group.
    ASSERT_EQ(::seteuid(65534), 0);
    const std::string outcome = attempt();
    // The way back runs in the opposite order: the saved user id allows the return to 0, and only
    // then may the group be restored. The outcome is checked after both.
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    EXPECT_EQ(outcome, "");
  } else {
    EXPECT_EQ(attempt(), "");
  }
  // A failed save must not leave empty or partial files behind.
  EXPECT_TRUE(fs::is_empty(locked));

  // The pictures against LibreOffice's rendering of the same slides at the same size.
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const oracles::Conversion pdf = oracles::Convert({file}, "pdf");
  if (pdf.files[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << "left out of the oracle budget";
  ASSERT_TRUE(pdf.files[0].ok()) << pdf.files[0].message;
  // The pages are rendered at the export's own size, so the two pictures can be compared without
  // scaling either.
  const std::vector<QImage> pages = oracles::RenderPdf(pdf.files[0].output, 640, 480);
  ASSERT_GE(pages.size(), 5u);
  // Pages count from zero, so slide 5 is compared with pages[4]. ExpectSimilar returns an empty
  // string for a match, otherwise a text that the failed expectation prints.
  for (int n : {2, 3, 5}) {
    const QImage ours(QString::fromStdString((folder / ("slide" + std::to_string(n) + ".png")).string()));
    EXPECT_EQ(oracles::ExpectSimilar(ours, pages[static_cast<std::size_t>(n - 1)], oracles::kTextThreshold,
                                     "image-export-slide" + std::to_string(n)),
              "");
  }
}

/// The wizard's defaults with the "Board" template, for an export of `deck` to `out`/index.html.
HtmlExportSettings BoardSettings(const fs::path& out, const fs::path& deck) {
  HtmlExportSettings s;
  // Defaults go in first; called later, they could overwrite the fields set below.
  SetWizardDefaults(s);
  const std::string templates = std::string(VL_TEMPLATE_DIR) + "/";
  s.templateRoot = base::Utf8ToUtf16(templates);
  s.templateFolder = base::Utf8ToUtf16(templates + "Board/");
  s.pageExtension = u"html";
  s.outputPath = base::Utf8ToUtf16((out / "index.html").string());
  s.documentPath = base::Utf8ToUtf16(deck.string());
  return s;
}

/// The words of a slide part's text runs, read with xmllint.
std::set<std::string> WordsOfSlidePart(const fs::path& package, int number) {
  // The part is picked by number, so the deck's parts must be numbered in slide order. Matching on
  // local-name finds the text elements whatever their namespace prefix.
  const std::string xml = vltest::RunCommand("unzip -p '" + package.string() + "' ppt/slides/slide" +
                                             std::to_string(number) + ".xml | xmllint --xpath \"//*[local-name()='t']/text()\" - 2>/dev/null");
  std::set<std::string> words;
  std::istringstream in(xml);
  // Only purely alphanumeric words are kept, since HTML may write others differently: "R&D" would
  // stand in the page as "R&amp;D" and is dropped. The unsigned char parameter matters because
  // isalnum is undefined for negative values.
  for (std::string w; in >> w;)
    if (std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isalnum(c); })) words.insert(w);
  return words;
}

TEST_F(ExportTest, HtmlExportOfACorpusDeck) {
  VL_REQUIRE_SHARED(shared);
  const fs::path file = shared / "corpus" / "powerpoint" / "powertools__TenSlides.pptx";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not in the corpus";
  Opened deck(file);
  ASSERT_TRUE(deck.ok);
  Scratch dir;
  const fs::path out = dir.path / "site";
  HtmlExportSettings s = BoardSettings(out, file);
  // The flag is added to the defaults, not put in their place. The word check below depends on the
  // slides' texts being on their pages.
  s.flags |= html_flags::kSlideText;
  s.imageFormat = 2;
  s.imageWidth = 640;
  s.imageHeight = 480;
  s.extraValue = 3;
  s.imageFolder = u"img";
  // The source is declared before the writer that is handed it, so it is destroyed after it.
  HtmlExportUI::CHtmlDocumentSource source(*deck.doc);
  auto writer = html::CreateHtmlWriter();
  writer->setSource(source);
  ASSERT_EQ(writer->exportHtml(s), 0) << base::Utf16ToUtf8(writer->lastResult().Message());

  const int count = deck.doc->GetSlideCount();
  // A missing page reads as empty text, so its words are reported as not found.
  for (int n = 1; n <= count; ++n) {
    std::ifstream in(out / ("slide" + std::to_string(n) + ".html"));
    std::stringstream page;
    page << in.rdbuf();
    for (const std::string& word : WordsOfSlidePart(file, n))
      EXPECT_NE(page.str().find(word), std::string::npos) << "slide " << n << ": " << word;
    EXPECT_EQ(vltest::RunCommand("identify -format '%m %wx%h' '" + (out / "img" / ("slide" + std::to_string(n) + ".png")).string() + "'"),
              "PNG 640x480");
  }
  // The markup check runs only where tidy is installed. Only its error lines count, not warnings,
  // and "|| true" covers grep's failure status when it finds none.
  if (vltest::RunCommand("command -v tidy").find("tidy") != std::string::npos) {
    for (const std::string& name : {std::string("index.html"), std::string("slide2.html")})
      EXPECT_EQ(vltest::RunCommand("tidy -errors -quiet '" + (out / name).string() + "' 2>&1 | grep Error: || true"), "")
          << name;
  }

  // A skip ends the test here, so everything that needs no LibreOffice has been checked by now.
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const oracles::Conversion pdf = oracles::Convert({file}, "pdf");
  if (pdf.files[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << "left out of the oracle budget";
  ASSERT_TRUE(pdf.files[0].ok()) << pdf.files[0].message;
  const std::vector<QImage> pages = oracles::RenderPdf(pdf.files[0].output, 640, 480);
  ASSERT_EQ(static_cast<int>(pages.size()), count);
  for (int n : {1, 2, 4}) {
    const QImage ours(QString::fromStdString((out / "img" / ("slide" + std::to_string(n) + ".png")).string()));
    EXPECT_EQ(oracles::ExpectSimilar(ours, pages[static_cast<std::size_t>(n - 1)], oracles::kTextThreshold,
                                     "html-export-slide" + std::to_string(n)),
              "");
  }
  // The thumbnails, scaled from the pictures, against LibreOffice's slides rendered at their size.
  const QImage thumb(QString::fromStdString((out / "img" / "thumb1.png").string()));
  // 640 x 480 divided by 6.4 gives 100 x 75, so the thumbnail keeps the picture's proportions.
  ASSERT_EQ(thumb.size(), QSize(100, 75));
  const std::vector<QImage> small = oracles::RenderPdf(pdf.files[0].output, 100, 75);
  ASSERT_EQ(static_cast<int>(small.size()), count);
  for (int n : {1, 2, 4}) {
    const QImage ours(QString::fromStdString((out / "img" / ("thumb" + std::to_string(n) + ".png")).string()));
    EXPECT_EQ(oracles::ExpectSimilar(ours, small[static_cast<std::size_t>(n - 1)], oracles::kTextThreshold,
                                     "html-export-thumb" + std::to_string(n)),
              "");
  }
}

// The shell prints the program's path, which contains its name, or nothing when it is absent. The
// name goes into the command unquoted, so it must be a plain word.
bool Installed(const char* program) {
  return vltest::RunCommand(std::string("command -v ") + program + " 2>/dev/null").find(program) != std::string::npos;
}

// A file that cannot be opened gives an empty string, which callers must tell apart from a page
// that merely lacks a text.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Where `picture` appears whole in `shot` (its top left corner), or (-1, -1): candidates are tried on
/// a grid of samples first, then every pixel of the best one is compared by the caller.
QPoint FindPicture(const QImage& shot, const QImage& picture) {
  const QImage a = shot.convertToFormat(QImage::Format_RGB32), b = picture.convertToFormat(QImage::Format_RGB32);
  // The steps divide the picture into 12 rows and 16 columns, so it must be at least 16 wide and
  // 12 high or a step would be zero. For 800 x 600 both steps are 50, which gives 192 samples.
  std::vector<QPoint> samples;
  for (int y = 4; y < b.height() - 4; y += b.height() / 12)
    for (int x = 4; x < b.width() - 4; x += b.width() / 16) samples.emplace_back(x, y);
  // Each channel may differ by up to 24, as two decoders need not give identical JPEG pixels: 200
  // against 224 matches, 225 does not.
  auto near = [](QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) <= 24 && std::abs(qGreen(p) - qGreen(q)) <= 24 && std::abs(qBlue(p) - qBlue(q)) <= 24;
  };
  QPoint best(-1, -1);
  // The starting limit decides what counts as found. With 192 samples it is 20, so a position with
  // 19 misses can still win and one with 20 cannot.
  std::size_t bestMisses = samples.size() / 10 + 1;
  // The bounds include positions flush with the right and bottom edges. A picture larger than the
  // shot gives no positions at all, and the result stays (-1, -1).
  for (int top = 0; top + b.height() <= a.height(); ++top)
    for (int left = 0; left + b.width() <= a.width(); ++left) {
      std::size_t misses = 0;
      for (const QPoint& s : samples) {
        misses += !near(a.pixel(left + s.x(), top + s.y()), b.pixel(s));
        // A position is dropped once it can no longer beat the best. An 800 x 600 picture in a
        // 1200 x 1000 shot has 401 x 401 positions, so most of the cost is saved here. On a tie
        // the earlier one, higher and then further left, is kept.
        if (misses >= bestMisses) break;
      }
      if (misses < bestMisses) {
        bestMisses = misses;
        best = QPoint(left, top);
      }
    }
  return best;
}

TEST_F(ExportTest, HtmlExportOfADeckWithAHiddenSlideInABrowser) {
  VL_REQUIRE_SHARED(shared);
  const fs::path file = shared / "corpus" / "pptxgenjs" / "pgj-masters-sections-notes.pptx";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not in the corpus";
  Opened deck(file);
  ASSERT_TRUE(deck.ok);
  const int count = deck.doc->GetSlideCount();
  // The hidden slides as the package says (show="0" on the slide element).
  std::set<int> hidden;
  // grep -c prints the number of matching lines with a newline, so exactly "0\n" means that the
  // slide is shown.
  for (int n = 1; n <= count; ++n)
    if (vltest::RunCommand("unzip -p '" + file.string() + "' ppt/slides/slide" + std::to_string(n) +
                           ".xml | grep -c 'show=\"0\"'") != "0\n")
      hidden.insert(n);
  // Without a hidden slide the checks on absent files would loop over nothing and pass.
  ASSERT_FALSE(hidden.empty());
  Scratch dir;
  const fs::path out = dir.path / "site";
  // The wizard's defaults (JPG pictures of 800 x 600 beside the pages, "Slide n of N"), with the
  // slides' texts on their pages.
  HtmlExportSettings s = BoardSettings(out, file);
  s.flags |= html_flags::kSlideText;
  HtmlExportUI::CHtmlDocumentSource source(*deck.doc);
  auto writer = html::CreateHtmlWriter();
  writer->setSource(source);
  ASSERT_EQ(writer->exportHtml(s), 0) << base::Utf16ToUtf8(writer->lastResult().Message());

  // The hidden slide has no page and no picture; the others keep their numbers and count among the
  // shown slides.
  const std::string start = ReadText(out / "index.html");
  for (int n : hidden) {
    EXPECT_FALSE(fs::exists(out / ("slide" + std::to_string(n) + ".html"))) << n;
    EXPECT_FALSE(fs::exists(out / ("slide" + std::to_string(n) + ".jpg"))) << n;
    EXPECT_FALSE(fs::exists(out / ("thumb" + std::to_string(n) + ".jpg"))) << n;
    EXPECT_EQ(start.find("slide" + std::to_string(n) + ".html"), std::string::npos) << n;
  }
  std::vector<int> shownSlides;
  for (int n = 1; n <= count; ++n)
    if (!hidden.count(n)) shownSlides.push_back(n);
  const int shown = static_cast<int>(shownSlides.size());
  int position = 0;
  for (int n : shownSlides) {
    // The position counts shown slides while the file name keeps the deck's number. With slide 2
    // of 4 hidden, slide3.html would have to say "Slide 2 of 3".
    ++position;
    const std::string page = ReadText(out / ("slide" + std::to_string(n) + ".html"));
    ASSERT_FALSE(page.empty()) << "slide " << n;
    for (const std::string& word : WordsOfSlidePart(file, n))
      EXPECT_NE(page.find(word), std::string::npos) << "slide " << n << ": " << word;
    EXPECT_NE(page.find("Slide " + std::to_string(position) + " of " + std::to_string(shown)), std::string::npos)
        << "slide " << n;
    EXPECT_EQ(vltest::RunCommand("identify -format '%m %wx%h' '" + (out / ("slide" + std::to_string(n) + ".jpg")).string() + "'"),
              "JPEG 800x600");
    EXPECT_EQ(vltest::RunCommand("identify -format '%m %wx%h' '" + (out / ("thumb" + std::to_string(n) + ".jpg")).string() + "'"),
              "JPEG 100x75");
  }
  // Next and previous go from shown slide to shown slide.
  for (std::size_t i = 0; i + 1 < shownSlides.size(); ++i) {
    // Each neighbouring pair is checked in both directions: with slide 2 hidden, slide1.html must
    // link to slide3.html and back. Writing the bound as i + 1 avoids an unsigned wrap when no
    // slide is shown.
    const std::string here = "slide" + std::to_string(shownSlides[i]) + ".html";
    const std::string next = "slide" + std::to_string(shownSlides[i + 1]) + ".html";
    EXPECT_NE(ReadText(out / here).find("href=\"" + next + "\""), std::string::npos) << here;
    EXPECT_NE(ReadText(out / next).find("href=\"" + here + "\""), std::string::npos) << next;
  }

  // Chromium shows the second slide page's picture at its place below the navigation.
  if (!Installed("chromium-headless-shell")) GTEST_SKIP() << "chromium-headless-shell is not installed";
  const fs::path shot = dir.path / "slide2-shot.png";
  // The window leaves room for the whole 800 x 600 picture, and the timeout stops a browser that
  // hangs. The command's outcome is judged by the screenshot alone, which cannot be a stale one
  // because the scratch folder started empty.
  vltest::RunCommand("timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --hide-scrollbars "
                     "--window-size=1200,1000 --screenshot='" + shot.string() + "' 'file://" +
                     (out / "slide2.html").string() + "' 2>/dev/null");
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull()) << "Chromium wrote no screenshot";
  const QImage picture(QString::fromStdString((out / "slide2.jpg").string()));
  ASSERT_EQ(picture.size(), QSize(800, 600));
  const QPoint at = FindPicture(image, picture);
  ASSERT_NE(at, QPoint(-1, -1)) << "the slide picture is not in the screenshot";
  EXPECT_GT(at.y(), 40) << "below the navigation and the slide line";
  // The search looked only at samples, so the area found is now cut out at the picture's size and
  // compared in full.
  EXPECT_EQ(oracles::ExpectSimilar(image.copy(QRect(at, picture.size())), picture, oracles::kShapeThreshold,
                                   "html-export-shot-slide2"),
            "");
}

}  // namespace
