// The image and HTML exports end to end from the document's commands, with the real wizards driven
// offscreen, the real slide pictures and the real HTML writer; only the desktop's URL opener is
// recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/DocumentCommands.h"
#include "app/ExportServices.h"
#include "app/LastImageSize.h"
#include "app/tests/SelectionFixture.h"
#include "export/HtmlDialogs.h"
#include "export/HtmlExportStrings.h"
#include "export/ImageExportWizard.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"

namespace {

using namespace document_command_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Runs the real export commands on a document of five slides and checks what lands in a temporary
// folder. A command opens its wizard modally and returns once that closes, so a test first arms
// WhenShown, whose timer fires inside the dialog's event loop and works the controls, and then
// calls OnCommand. The constructor installs recorders for message boxes and opened URLs next to
// the real export parts. These hooks are shared by the whole process, so the destructor takes them
// out again.
struct ExportEndToEnd : sel_test::SelectionTest {
  // Borrowed: SetMessageBoxHost takes ownership of the host, so this pointer is good only while
  // that host stays installed.
  base::ScriptedMessageBoxHost* messages = nullptr;
  QTemporaryDir dir;
  // In document order from index 0, so slides[4] is the slide whose picture is numbered 5.
  std::vector<CPSlide*> slides;
  std::vector<QUrl> opened;
  std::vector<std::unique_ptr<QTimer>> timers;

  ExportEndToEnd() {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    // The last size outlives a test, so it is zeroed here to keep one test's choice from reaching
    // the next wizard.
    LastImageSize::width = LastImageSize::height = 0;
    slides.push_back(slide);
    for (int i = 0; i < 4; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(12);
      // The pointer is taken before the move in the insertion below leaves s empty.
      slides.push_back(s.get());
      doc->InsertSlide(std::move(s), -1);
    }
    // Building the slides leaves no undo steps behind for a test to start with.
    doc->UndoHistory().Clear();
    // The program's own parts, with the HTML templates of the build tree and a design file of the test.
    HtmlExportUI::WizardPlaces places;
    places.programFolder = std::filesystem::path(VL_BINARY_DIR);
    // Lies inside the temporary folder, so whatever is put there disappears with dir.
    places.designFile = std::filesystem::path(dir.path().toStdU16String()) / "design" / "vldesign.dat";
    vl::InstallExportServices(places);
    // The lambda captures this, which is why the destructor must replace the opener before the
    // fixture is gone. Returning true reports the page as opened.
    document_commands::SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~ExportEndToEnd() override {
    // A timer whose dialog never came is still running, and its callback may refer to locals of
    // the finished test, so the timers go before anything else.
    timers.clear();
    document_commands::SetImageExportWizard(nullptr);
    document_commands::SetHtmlExportParts({});
    document_commands::SetUrlOpener(nullptr);
    base::SetMessageBoxHost(nullptr);
  }

  /// Acts once on the next modal dialog of type T (polled, as the command opens it later); a dialog
  /// still open afterwards is cancelled.
  template <typename T>
  void WhenShown(std::function<void(T&)> act) {
    // Several watchers can wait at once: each polls every 5 ms and passes over a modal dialog that
    // is not its T, so the wizard's watcher and the result dialog's can both be armed before the
    // command starts.
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    raw->setInterval(5);
    QObject::connect(raw, &QTimer::timeout, [raw, act] {
      auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dlg || !dlg->isVisible()) return;
      // Stopped before acting, because act may open a message box or otherwise run events, and
      // another tick would then act on the same dialog twice.
      raw->stop();
      act(*dlg);
      // Without this a dialog that act failed to close would keep OnCommand from returning and
      // hang the test.
      if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
    });
    raw->start();
    // Kept by the fixture, as the timer has to outlive this call and tick during the later
    // OnCommand.
    timers.push_back(std::move(timer));
  }
  static void SetText(framework::ui::CXHelpDialog& page, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(id));
    // A failed ASSERT leaves this helper only; the failure is recorded, but the calling test goes
    // on.
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
  }
  static void Click(framework::ui::CXHelpDialog& page, int id) {
    auto* radio = qobject_cast<QRadioButton*>(page.GetDlgItem(id));
    ASSERT_NE(radio, nullptr) << id;
    // Aims at the round indicator near the left edge, since a radio button stretched beyond its
    // label may ignore a click at its centre.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  }
  static QStringList Files(const QString& folder, const QString& filter = QStringLiteral("*")) {
    // Gives bare names sorted by name, without subfolders; a folder that does not exist gives an
    // empty list.
    return QDir(folder).entryList({filter}, QDir::Files, QDir::Name);
  }
  /// "FORMAT WIDTH HEIGHT" as ImageMagick reads the file; empty without ImageMagick.
  static QString Identify(const QString& file) {
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty()) return {};
    QProcess p;
    p.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file});
    // Not empty on purpose: the caller skips its check on an empty answer, whereas this text fails
    // the comparison.
    if (!p.waitForFinished(20000)) return QStringLiteral("(timed out)");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
};

// ---- image export ---------------------------------------------------------------------------------

using ImageExportEndToEnd = ExportEndToEnd;

TEST_F(ImageExportEndToEnd, TheWizardsChoiceWritesExactlyTheChosenSlidesInItsFormatAndSize) {
  namespace ids = ImageExportUI::ids;
  const QString folder = dir.path() + QStringLiteral("/pictures");
  struct Case {
    const char* name;
    CPSlide* current;
    int scopeRadio;
    QString list;
    int format;  // the format list's entry (1 PNG; -1 the wizard's own choice, JPEG)
    int sizeRadio;
    QStringList files;
    QString identified;
  } cases[] = {
      {"the current slide", slides[4], ids::kCurrentSlide, {}, 1, ids::kSize640x480, {QStringLiteral("pic5.png")},
       QStringLiteral("PNG 640 480")},
      {"listed slides", slides[0], ids::kListedSlides, QStringLiteral("2; 3;5"), -1, ids::kSize800x600,
       {QStringLiteral("pic2.jpg"), QStringLiteral("pic3.jpg"), QStringLiteral("pic5.jpg")},
       QStringLiteral("JPEG 800 600")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's pictures so that the listing shows this row's alone. The wizard
    // therefore meets a missing folder each time, and the empty message list below shows that it
    // asks nothing about it.
    QDir(folder).removeRecursively();
    // Decides what the current-slide choice exports: with slides[4] selected the one file is
    // pic5.png. The list row selects slides[0] and still gets 2, 3 and 5, so there the selection
    // plays no part.
    selection->SelectSlide(c.current, select_flags::kReplace);
    bool finished = false;
    WhenShown<ImageExportUI::CWizard>([&](ImageExportUI::CWizard& w) {
      EXPECT_EQ(w.windowTitle().toStdU16String(), base::LoadStringOrEmpty(kImageWizardTitle));
      EXPECT_EQ(w.m_nSlideCount, 5);
      SetText(w.m_outputPage, ids::kOutputFolder, folder);
      SetText(w.m_outputPage, ids::kBaseName, QStringLiteral("pic"));
      Click(w.m_outputPage, c.scopeRadio);
      if (!c.list.isEmpty()) SetText(w.m_outputPage, ids::kSlideList, c.list);
      QTest::mouseClick(w.m_btnNext, Qt::LeftButton);
      if (c.format >= 0) {
        auto* combo = qobject_cast<QComboBox*>(w.m_imgPage.GetDlgItem(ids::kFormat));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(c.format);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is
        // emitted by hand.
        emit combo->activated(c.format);
      }
      Click(w.m_imgPage, c.sizeRadio);
      QTest::mouseClick(w.m_btnFinish, Qt::LeftButton);
      // Read before WhenShown cancels a dialog left open, so true means that Finish itself closed
      // the wizard.
      finished = !w.isVisible();
    });
    EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE));
    EXPECT_TRUE(finished);
    EXPECT_EQ(Files(folder), c.files);
    for (const QString& f : Files(folder)) {
      const QString seen = Identify(folder + QStringLiteral("/") + f);
      if (!seen.isEmpty()) EXPECT_EQ(seen, c.identified) << f.toStdString();
    }
    EXPECT_TRUE(messages->shown.empty());
  }
}

TEST_F(ImageExportEndToEnd, CancelWritesNothing) {
  namespace ids = ImageExportUI::ids;
  const QString folder = dir.path() + QStringLiteral("/pictures");
  WhenShown<ImageExportUI::CWizard>([&](ImageExportUI::CWizard& w) {
    // A folder is entered first, so that its absence afterwards shows Cancel at work and not an
    // empty field.
    SetText(w.m_outputPage, ids::kOutputFolder, folder);
    QTest::mouseClick(w.Button(IDCANCEL), Qt::LeftButton);
  });
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(Files(dir.path()).isEmpty());
  EXPECT_TRUE(messages->shown.empty());
}

// ---- HTML export ----------------------------------------------------------------------------------

struct HtmlExportEndToEnd : ExportEndToEnd {
  /// Runs the command: the wizard gets `startPage` and finishes with everything else as it proposes
  /// (the question about the missing folder answered Yes); the result dialog is answered `answer`.
  void Export(const QString& startPage, int answer, bool* resultShown = nullptr) {
    // Queued ahead because the question comes up while OnCommand is running.
    messages->answers.push_back(base::MessageAnswer::Yes);
    WhenShown<HtmlExportUI::CExportWizard>([startPage](HtmlExportUI::CExportWizard& w) {
      EXPECT_EQ(w.GetActivePage(), &w.m_outputPage);
      SetText(w.m_outputPage, HtmlExportUI::ids::kOutputPath, startPage);
      QTest::mouseClick(w.m_btnFinish, Qt::LeftButton);
    });
    WhenShown<HtmlExportUI::CShowHtmlDlg>([answer, resultShown](HtmlExportUI::CShowHtmlDlg& d) {
      if (resultShown) *resultShown = true;
      // Closes the dialog with the given answer, so the cancel in WhenShown finds nothing left to
      // do.
      d.EndDialog(answer);
    });
    EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_HTML));
  }
};

TEST_F(HtmlExportEndToEnd, TheDefaultsWriteTheStartPageAndOnePicturePerShownSlideAndOKOpensIt) {
  // Pictures keep the slide's own number: hiding the third of five leaves 1, 2, 4 and 5, with no
  // renumbering.
  slides[2]->GetAnimationSettings().SetHidden(1);
  // The second name holds a space, a semicolon, a dollar sign and both kinds of quote, which must
  // come through unchanged in the file path and in the opened URL.
  for (const QString& name : {QStringLiteral("new site"), QStringLiteral("a;b $HOME 'q' \"d\"")}) {
    SCOPED_TRACE(name.toStdString());
    opened.clear();
    messages->shown.clear();
    const QString folder = dir.path() + QStringLiteral("/") + name;
    const QString start = folder + QStringLiteral("/index.html");
    // The question that Export answers with Yes depends on the folder being absent.
    ASSERT_FALSE(QFileInfo::exists(folder));
    Export(start, IDOK);
    EXPECT_TRUE(QFileInfo::exists(start));
    EXPECT_EQ(Files(folder, QStringLiteral("slide*.jpg")),
              (QStringList{QStringLiteral("slide1.jpg"), QStringLiteral("slide2.jpg"), QStringLiteral("slide4.jpg"),
                           QStringLiteral("slide5.jpg")}))
        << "the hidden third slide has no picture";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), start);
    // The one message was the wizard's question about the missing folder.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].buttons, base::MessageButtons::YesNo);
  }
  // Cancel on the result dialog opens nothing.
  opened.clear();
  Export(dir.path() + QStringLiteral("/again/index.html"), IDCANCEL);
  EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/again/index.html")));
  EXPECT_TRUE(opened.empty());
}

TEST_F(HtmlExportEndToEnd, AFolderThatCannotBeMadeIsNamedAndNothingIsOffered) {
  // A plain file stands where the parent folder would have to be, so creating blocked/site below
  // it must fail even after the Yes.
  std::ofstream((dir.path() + QStringLiteral("/blocked")).toStdString()) << "a file";
  const QString folder = dir.path() + QStringLiteral("/blocked/site");
  bool resultShown = false;
  Export(folder + QStringLiteral("/index.html"), IDOK, &resultShown);
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_EQ(messages->shown[0].buttons, base::MessageButtons::YesNo);
  // Looks for the folder's path only, so the wording of the message may change.
  EXPECT_NE(messages->shown[1].text.find(folder.toStdU16String()), std::u16string::npos)
      << QString::fromStdU16String(messages->shown[1].text).toStdString();
  EXPECT_FALSE(resultShown);
  EXPECT_TRUE(opened.empty());
}

TEST_F(HtmlExportEndToEnd, CancelWritesNothing) {
  const QString folder = dir.path() + QStringLiteral("/site");
  WhenShown<HtmlExportUI::CExportWizard>([folder](HtmlExportUI::CExportWizard& w) {
    SetText(w.m_outputPage, HtmlExportUI::ids::kOutputPath, folder + QStringLiteral("/index.html"));
    QTest::mouseClick(w.Button(IDCANCEL), Qt::LeftButton);
  });
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_HTML));
  EXPECT_FALSE(QFileInfo::exists(folder));
  // The question about the missing folder belongs to finishing; cancelling does not raise it.
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_TRUE(opened.empty());
}

}  // namespace
