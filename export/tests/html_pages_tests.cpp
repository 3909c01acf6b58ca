// The HTML wizard's content pages and their dialogs, inside the wizard, driven offscreen: the output
// page with the advanced-settings dialog, the show-page dialog with a stand-in desktop opener, the
// template page and its preview, the type, title and image pages, and the colour page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "export/HtmlDialogs.h"
#include "export/HtmlPageControls.h"
#include "export/tests/HtmlWizardFixture.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"

namespace {

using namespace html_wizard_test;
using namespace HtmlExportUI;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Gives null when the control is not a T, so the type named by the caller must match the control
// behind the id.
template <class T>
T* Item(framework::ui::CXHelpDialog& d, int id) {
  return qobject_cast<T*>(d.GetDlgItem(id));
}

/// Runs `body` on the dialog of type D that the next modal run shows, then lets it finish.
template <class D>
void OnNextModal(std::function<void(D&)> body) {
  // The timer fires in the event loop of the modal run, so this must be called before the action
  // that opens the dialog. The body is copied because the parameter is gone by then. The body has
  // to close the dialog itself, or the modal run does not return.
  QTimer::singleShot(0, [body] {
    auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
    // Stops this callback only; the test that queued it carries on.
    ASSERT_NE(d, nullptr);
    body(*d);
  });
}

// ---- the output page --------------------------------------------------------------------------------

class OutputPageTest : public WizardTest {
public:
  COutputOption& page() { return wizard->m_outputPage; }
  QLineEdit* path() { return Item<QLineEdit>(page(), ids::kOutputPath); }
};

TEST_F(OutputPageTest, TheProposedPath) {
  const std::u16string docs = Folder(base::DocumentsFolder());
  const std::u16string t = U(root);
  struct Case {
    const char* what;
    // Null leaves the profile value unwritten, while an empty text writes an empty value. Both
    // must lead to the documents folder.
    const char16_t* lastSaveDir;  // null: absent
    std::u16string documentName;
    std::u16string expected;
  };
  // A proposal is the last save folder, then the document's file name without its last extension,
  // then index.html. An absent, empty or "./" folder is replaced by the documents folder. With
  // "/w" and "/x/Annual.report.final" only ".final" is cut, giving "/w/Annual.report/index.html".
  // A name without a dot is used whole.
  const std::vector<Case> cases = {
      {"absent", nullptr, u"", docs + u"index.html"},
      {"empty", u"", u"", docs + u"index.html"},
      {"./", u"./", u"", docs + u"index.html"},
      {"without a final /", u"/srv/web", u"", u"/srv/web/index.html"},
      {"with a final /", u"/srv/web/", u"", u"/srv/web/index.html"},
      {"a saved presentation", nullptr, t + u"/talks/Q3 review.pptx", docs + u"Q3 review/index.html"},
      {"the folder and the presentation", u"", t + u"/talks/Q3 review.pptx", docs + u"Q3 review/index.html"},
      {"only the last dot cuts", u"/w", u"/x/Annual.report.final", u"/w/Annual.report/index.html"},
      {"an unsaved presentation", u"/w", u"Presentation1", u"/w/Presentation1/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh profile for each case keeps the folder written by one case out of the next, which
    // matters most where the value must be absent.
    base::SetAppProfile(base::MakeMemoryProfile());
    if (c.lastSaveDir) base::AppProfile().WriteString(u"", u"LastSaveDir", c.lastSaveDir);
    // The wizard is made without being started, so the document name can still be set before Start
    // fills the output page.
    Make(0, false);
    wizard->m_documentName = c.documentName;
    wizard->Start();
    EXPECT_EQ(path()->text().toStdU16String(), c.expected);
  }
  // The documents folder of a proposal is not created; the profile value is never written.
  base::SetAppProfile(base::MakeMemoryProfile());
  base::AppProfile().WriteString(u"", u"LastSaveDir", t + u"/web");
  Make(0, false);
  wizard->m_documentName = t + u"/talks/Q3 review.pptx";
  wizard->Start();
  EXPECT_EQ(path()->text().toStdU16String(), t + u"/web/Q3 review/index.html");
  ASSERT_TRUE(Go(&wizard->m_designPage));
  EXPECT_EQ(*settings.outputPath, t + u"/web/Q3 review/index.html");
  // Neither showing the proposal nor storing it in the record may create the folder on disk.
  EXPECT_FALSE(fs::exists(root / "web"));
  EXPECT_EQ(base::AppProfile().GetString(u"", u"LastSaveDir", u"?"), t + u"/web");
  // A proposal longer than the edit's typing limit is shown and stored whole.
  const std::u16string deep = u"/srv/" + std::u16string(600, u'd');
  // With "/index.html" added the path has 616 characters, well over the 255 that can be typed.
  // Truncation in the edit would show up in the text and in the stored path.
  base::AppProfile().WriteString(u"", u"LastSaveDir", deep);
  Make();
  EXPECT_EQ(path()->text().toStdU16String(), deep + u"/index.html");
  ASSERT_TRUE(Go(&wizard->m_designPage));
  EXPECT_EQ(*settings.outputPath, deep + u"/index.html");
}

TEST_F(OutputPageTest, ReturningToThePageAndTheStoredValues) {
  Make(0, false);
  // The two empty values are treated differently: an empty extension becomes html, while an empty
  // image folder stays empty, since that means no separate folder.
  settings.pageExtension = u"";
  settings.imageFolder = u"";
  wizard->m_documentName = u"Talk";
  wizard->Start();
  EXPECT_EQ(page().m_strExtension, u"html");
  EXPECT_TRUE(page().m_strImageFolder.empty());
  const std::u16string proposed = path()->text().toStdU16String();
  // Cleared and left: proposed again on return.
  path()->clear();
  ASSERT_TRUE(Go(&wizard->m_designPage));
  // The cleared path is stored as an empty text. On return the page treats that like no path and
  // makes its proposal again.
  EXPECT_EQ(*settings.outputPath, u"");
  EXPECT_EQ(*settings.pageExtension, u"html");
  ASSERT_TRUE(Go(&page()));
  EXPECT_EQ(path()->text().toStdU16String(), proposed);
  // Edited and left: the edit is shown on return.
  path()->setText(QStringLiteral("/srv/Mine/Start.HTM"));
  ASSERT_TRUE(Go(&wizard->m_designPage));
  ASSERT_TRUE(Go(&page()));
  EXPECT_EQ(path()->text(), QStringLiteral("/srv/Mine/Start.HTM"));
  // Typing stops at 255 characters.
  path()->clear();
  // The characters are sent as key events because the limit concerns typing; a proposal set by the
  // page may be longer. Of 300 characters the first 255 are kept.
  QTest::keyClicks(path(), QString(300, QLatin1Char('a')));
  EXPECT_EQ(path()->text().size(), 255);
}

TEST_F(OutputPageTest, Browse) {
  Make();
  framework::ui::FileDialogRequest seen;
  QString answer;
  int calls = 0;
  page().showFileDialog = [&](framework::ui::FileDialogRequest& r, QWidget*) {
    seen = r;
    ++calls;
    return answer;
  };
  // "./" starts the dialog at no folder; the dialog proposes index.html with the four filters.
  path()->setText(QStringLiteral("./"));
  answer = QStringLiteral("Web/Index.HTML");
  QTest::mouseClick(page().GetDlgItem(ids::kBrowseOutput), Qt::LeftButton);
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(seen.open);
  EXPECT_TRUE(seen.folder.isEmpty());
  EXPECT_EQ(seen.fileName, QStringLiteral("index.html"));
  EXPECT_EQ(seen.filterIndex, 1);
  // Each parsed entry is the description followed by its patterns in brackets. The first filter
  // holds two patterns, and the semicolon between them becomes a space there.
  EXPECT_EQ(framework::ui::ParseFilter(seen.filter),
            (QStringList{QStringLiteral("*.html;*.htm (*.html *.htm)"), QStringLiteral("Html(*.html) (*.html)"),
                         QStringLiteral("htm(*.htm) (*.htm)"), QStringLiteral("All Files (*.*) (*.*)")}));
  EXPECT_TRUE(seen.filter.endsWith(QStringLiteral("|*.*||")));
  // The chosen path is kept as chosen.
  EXPECT_EQ(path()->text(), QStringLiteral("Web/Index.HTML"));
  ASSERT_TRUE(Go(&wizard->m_designPage));
  // The relative path is stored without being made absolute, and its capitals are kept.
  EXPECT_EQ(*settings.outputPath, u"Web/Index.HTML");
  // A typed path starts the dialog there; Cancel keeps it.
  ASSERT_TRUE(Go(&page()));
  path()->setText(QStringLiteral("/typed/here/index.html"));
  answer.clear();
  QTest::mouseClick(page().GetDlgItem(ids::kBrowseOutput), Qt::LeftButton);
  // The whole typed path is handed over as the starting place, file name included.
  EXPECT_EQ(seen.folder, QStringLiteral("/typed/here/index.html"));
  EXPECT_EQ(path()->text(), QStringLiteral("/typed/here/index.html"));
  ASSERT_TRUE(Go(&wizard->m_designPage));
  EXPECT_EQ(*settings.outputPath, u"/typed/here/index.html");
}

TEST_F(OutputPageTest, AdvancedSettings) {
  struct Case {
    const char* what;
    std::u16string folder;  // the page's folder before
    // Each function must end by pressing OK or calling OnCancel, because the click that opened the
    // dialog returns only when the dialog closes.
    std::function<void(CAdvanceSetting&)> run;
    std::u16string extension, folderAfter;  // the page's values after
  };
  auto edit = [](CAdvanceSetting& d, int id) { return Item<QLineEdit>(d, id); };
  auto ok = [](CAdvanceSetting& d) { return d.GetDlgItem(IDOK); };
  const std::vector<Case> cases = {
      {"no folder: img proposed, disabled; OK leaves no folder", u"",
       [&](CAdvanceSetting& d) {
         // "img" is only a suggestion shown in a disabled edit. Pressing OK with the box clear
         // must not turn it into a real folder.
         EXPECT_EQ(edit(d, ids::kImageFolder)->text(), QStringLiteral("img"));
         EXPECT_FALSE(edit(d, ids::kImageFolder)->isEnabled());
         EXPECT_FALSE(Item<QCheckBox>(d, ids::kImageFolderCheck)->isChecked());
         EXPECT_TRUE(ok(d)->isEnabled());
         QTest::mouseClick(ok(d), Qt::LeftButton);
       },
       u"htm", u""},
      {"a folder: shown, enabled; switched on and cleared gives none", u"pics",
       [&](CAdvanceSetting& d) {
         EXPECT_EQ(edit(d, ids::kImageFolder)->text(), QStringLiteral("pics"));
         EXPECT_TRUE(edit(d, ids::kImageFolder)->isEnabled());
         // The box stays checked here, yet an empty name still results in no folder.
         edit(d, ids::kImageFolder)->clear();
         QTest::mouseClick(ok(d), Qt::LeftButton);
       },
       u"htm", u""},
      {"switched off after typing a name: none", u"",
       [&](CAdvanceSetting& d) {
         QTest::mouseClick(Item<QCheckBox>(d, ids::kImageFolderCheck), Qt::LeftButton);
         EXPECT_TRUE(edit(d, ids::kImageFolder)->isEnabled());
         edit(d, ids::kImageFolder)->setText(QStringLiteral("Fotos"));
         // Clearing the box discards the typed name on OK, although the edit still contains it.
         QTest::mouseClick(Item<QCheckBox>(d, ids::kImageFolderCheck), Qt::LeftButton);
         EXPECT_FALSE(edit(d, ids::kImageFolder)->isEnabled());
         QTest::mouseClick(ok(d), Qt::LeftButton);
       },
       u"htm", u""},
      {"switched on with a typed name: kept as typed", u"",
       [&](CAdvanceSetting& d) {
         QTest::mouseClick(Item<QCheckBox>(d, ids::kImageFolderCheck), Qt::LeftButton);
         edit(d, ids::kImageFolder)->setText(QStringLiteral("Fotos"));
         QTest::mouseClick(ok(d), Qt::LeftButton);
       },
       u"htm", u"Fotos"},
      {"no extension disables OK, one character enables it; ten at most", u"",
       [&](CAdvanceSetting& d) {
         QLineEdit* e = edit(d, ids::kExtension);
         e->selectAll();
         // Deleting and typing go through key events, so the OK button is checked as the user
         // would see it change, after each edit.
         QTest::keyClick(e, Qt::Key_Delete);
         EXPECT_FALSE(ok(d)->isEnabled());
         QTest::keyClicks(e, QStringLiteral("x"));
         EXPECT_TRUE(ok(d)->isEnabled());
         e->clear();
         // Eleven letters are typed and the last is refused, so the extension ends at "j".
         QTest::keyClicks(e, QStringLiteral("abcdefghijk"));
         EXPECT_EQ(e->text(), QStringLiteral("abcdefghij"));
         QTest::mouseClick(ok(d), Qt::LeftButton);
       },
       u"abcdefghij", u""},
      {"Cancel changes nothing", u"pics",
       [&](CAdvanceSetting& d) {
         edit(d, ids::kExtension)->setText(QStringLiteral("php"));
         QTest::mouseClick(Item<QCheckBox>(d, ids::kImageFolderCheck), Qt::LeftButton);
         d.OnCancel();
       },
       u"htm", u"pics"},
  };
  // One wizard serves all the cases, so the loop sets both page fields before each dialog.
  // Otherwise a case would start from the values its predecessor left.
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page().m_strExtension = u"htm";
    page().m_strImageFolder = c.folder;
    // Queued before the click, since the click does not return while the dialog is open.
    OnNextModal<CAdvanceSetting>(c.run);
    QTest::mouseClick(page().GetDlgItem(ids::kAdvanced), Qt::LeftButton);
    EXPECT_EQ(page().m_strExtension, c.extension);
    EXPECT_EQ(page().m_strImageFolder, c.folderAfter);
  }
  // The page's values reach the record when it is left.
  page().m_strExtension = u"php";
  page().m_strImageFolder = u"Fotos";
  // Until now the values lived only in the page's fields. Leaving the page copies them into the
  // record.
  ASSERT_TRUE(Go(&wizard->m_designPage));
  EXPECT_EQ(*settings.pageExtension, u"php");
  EXPECT_EQ(*settings.imageFolder, u"Fotos");
}

// ---- the show-page dialog ---------------------------------------------------------------------------

TEST(ShowHtmlDlg, OpensTheEditedPathAsOneFileUrl) {
  const fs::path root = vltest::TempDir("show-html");
  const fs::path record = root / "opened.txt";
  const fs::path bin = root / "bin";
  // A stand-in desktop opener first on PATH: it writes each argument on a line of its own.
  WriteFile(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.string() +
                                  "'; done\nprintf 'END\\n' >> '" + record.string() + "'\n");
  // The script must be executable, or the search along PATH would pass it over.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + oldPath);
  // The folder name holds a semicolon, a space, a dollar sign and quotes, all of which a shell
  // would interpret. If the path went through a shell unquoted, it would not arrive as one
  // argument.
  const fs::path page = root / "a;b $c \"d\"" / "index.html";
  WriteFile(page, "<html></html>");

  // The opener runs as its own process and may write after the call has returned, so the file is
  // polled every 20 ms. An empty result means that no complete record appeared in time.
  auto readRecord = [&](int waitMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
      std::ifstream in(record);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("END\n") != std::string::npos) return text;
      QTest::qWait(20);
    }
    return std::string();
  };

  // Cancel opens nothing.
  OnNextModal<CShowHtmlDlg>([&](CShowHtmlDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(ids::kShownPath), u"/elsewhere/index.html");
    d.OnCancel();
  });
  EXPECT_FALSE(OfferProducedPage(u"/elsewhere/index.html", nullptr));
  // Nothing can signal that a program was not started, so this waits the full 400 ms before
  // accepting the empty record.
  EXPECT_EQ(readRecord(400), "");

  // OK opens the path as edited.
  OnNextModal<CShowHtmlDlg>([&](CShowHtmlDlg& d) {
    Item<QLineEdit>(d, ids::kShownPath)->setText(QString::fromStdString(page.string()));
    QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
  });
  EXPECT_TRUE(OfferProducedPage(u"/elsewhere/index.html", nullptr));
  const std::string text = readRecord(5000);
  qputenv("PATH", oldPath);
  ASSERT_FALSE(text.empty()) << "the opener was not started";
  // Takes the first line as the argument. A second argument would put another line before END and
  // break the comparison that follows.
  const std::string arg = text.substr(0, text.find('\n'));
  EXPECT_EQ(text, arg + "\nEND\n") << "exactly one argument";
  const QUrl url(QString::fromStdString(arg));
  EXPECT_TRUE(url.isLocalFile());
  // Converting back to a local path undoes the URL's escapes, so the comparison covers every
  // special character in the folder name.
  EXPECT_EQ(url.toLocalFile().toStdString(), page.string());
}

// ---- the template page ------------------------------------------------------------------------------

class TemplatePageTest : public WizardTest {
public:
  void SetUp() override {
    WizardTest::SetUp();
    // The names are chosen for the matching rules: Board2 begins with the name of the built-in
    // Board, so a selection by prefix would go wrong.
    user = root / "templates";
    MakeTemplate(user / "Blue", "Blue sample");
    MakeTemplate(user / "common", "user common");
    MakeTemplate(user / "Board2", "Board2 sample");
  }
  CTemplatePage& page() { return wizard->m_templatePage; }
  QComboBox* list() { return Item<QComboBox>(page(), ids::kTemplateList); }
  QLineEdit* folder() { return Item<QLineEdit>(page(), ids::kTemplateFolder); }
  // A star marks entries whose item data is 1, which are those from the user's folder. "Board" and
  // "Board*" are thus two different templates with the same name.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int i = 0; i < list()->count(); ++i)
      names.push_back(list()->itemText(i).toStdString() + (list()->itemData(i).toInt() == 1 ? "*" : ""));
    return names;
  }
  std::string selected() { return list()->currentIndex() < 0 ? "(none)" : list()->currentText().toStdString(); }
  std::string preview() { return page().m_pPreview->toPlainText().toStdString(); }
  /// The folder edit typed and left.
  void typeFolder(const QString& text) {
    folder()->setText(text);
    // Setting the text in code moves no focus, so the handler that rebuilds the list is called
    // directly.
    page().OnKillFocusFolder();
  }
  /// Starts on the template page with `stored` as the record's template folder (null: the default).
  void Open(const std::u16string* stored) {
    Make(0, false);
    // The stored folder goes in between Make and Start, before any page reads the record. An empty
    // text would be stored as such, while null keeps the default.
    if (stored) settings.templateFolder = *stored;
    wizard->Start();
    ASSERT_TRUE(Go(&page()));
  }
  fs::path user;
};

TEST_F(TemplatePageTest, ListsSelectionAndStoring) {
  const std::u16string t = U(root);
  struct Case {
    const char* what;
    std::optional<std::u16string> stored;
    std::function<void(TemplatePageTest&)> run;
  };
  const std::vector<Case> cases = {
      {"the defaults: the built-in templates once, Board selected and previewed", std::nullopt,
       [&](TemplatePageTest& p) {
         // The record holds the full path of the template, but the edit shows only the folder that
         // contains it. The template's own name appears as the selection in the list.
         EXPECT_EQ(p.folder()->text().toStdU16String(), Folder(p.builtIn));
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain"}));
         EXPECT_EQ(p.selected(), "Board");
         EXPECT_NE(p.preview().find("Board sample"), std::string::npos);
         EXPECT_EQ(p.page().m_linkSample->Target(), Folder(p.builtIn) + u"Board/slidetempl.html");
         ASSERT_TRUE(p.Go(&p.wizard->m_typePage));
         EXPECT_EQ(*p.settings.templateFolder, Folder(p.builtIn) + u"Board/");
       }},
      {"the built-in folder without its final / is not listed twice", std::nullopt,
       [&](TemplatePageTest& p) {
         p.typeFolder(QString::fromStdU16String(U(p.builtIn)));
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain"}));
         // The same folder is reached through "..". Comparing the texts would list the built-in
         // templates a second time, so the folders themselves have to be compared.
         p.typeFolder(QString::fromStdU16String(U(p.program / "HTMLTemplate" / ".." / "HTMLTemplate" / "en")));
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain"}));
       }},
      {"the user's folder adds its templates, common too", std::nullopt,
       [&](TemplatePageTest& p) {
         p.typeFolder(QString::fromStdU16String(U(p.user)));
         // The built-in templates come first and the user's follow, so adding a folder does not
         // shift the entries already listed.
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain", "Blue*", "Board2*", "common*"}));
         EXPECT_EQ(p.selected(), "Board");  // still the built-in one
       }},
      {"a missing user's folder adds nothing", std::nullopt,
       [&](TemplatePageTest& p) {
         p.typeFolder(QString::fromStdU16String(U(p.root / "missing")));
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain"}));
       }},
      {"a stored name matching nothing selects the first entry", t + u"/templates/Nothing/",
       [&](TemplatePageTest& p) {
         // When no entry matches, the first one is selected. Leaving the page then stores it, so
         // the unknown template does not stay in the record.
         EXPECT_EQ(p.selected(), "Board");
         ASSERT_TRUE(p.Go(&p.wizard->m_typePage));
         EXPECT_EQ(*p.settings.templateFolder, Folder(p.builtIn) + u"Board/");
       }},
      {"a stored user's template loads as its folder and name", t + u"/templates/Blue/",
       [&](TemplatePageTest& p) {
         // The stored path is split into the containing folder, with its final slash, and the last
         // name.
         EXPECT_EQ(p.page().m_strUserFolder, t + u"/templates/");
         EXPECT_EQ(p.page().m_strTemplateName, u"Blue");
         EXPECT_EQ(p.selected(), "Blue");
         EXPECT_NE(p.preview().find("Blue sample"), std::string::npos);
         ASSERT_TRUE(p.Go(&p.wizard->m_typePage));
         EXPECT_EQ(*p.settings.templateFolder, t + u"/templates/Blue/");
       }},
      {"names keep their case: blue is not Blue", t + u"/templates/blue/",
       [&](TemplatePageTest& p) { EXPECT_EQ(p.selected(), "Board"); }},
      {"clearing the folder empties the list and stores no template", std::nullopt,
       [&](TemplatePageTest& p) {
         p.typeFolder(QString());
         // An empty folder removes the built-in templates from the list too.
         EXPECT_EQ(p.list()->count(), 0);
         EXPECT_NE(p.preview().find("No preview"), std::string::npos);
         ASSERT_TRUE(p.Go(&p.wizard->m_typePage));
         // The field must hold an empty text and not be absent. On return the list is still empty,
         // so the page does not put the default folder back.
         ASSERT_TRUE(p.settings.templateFolder.has_value());
         EXPECT_EQ(*p.settings.templateFolder, u"");
         ASSERT_TRUE(p.Go(&p.page()));
         EXPECT_EQ(p.list()->count(), 0);
       }},
      {"a folder chosen without a final / previews at once and is stored with one", std::nullopt,
       [&](TemplatePageTest& p) {
         // This template has the same name as a built-in one, so the selection, the preview and
         // the stored path must tell the two apart by folder.
         MakeTemplate(p.root / "mine" / "Board", "My own Board");
         QString start;
         p.page().browseForFolder = [&](const QString& s, QWidget*) {
           start = s;
           return QString::fromStdU16String(U(p.root / "mine"));
         };
         QTest::mouseClick(p.page().GetDlgItem(ids::kBrowseTemplateFolder), Qt::LeftButton);
         EXPECT_EQ(start.toStdU16String(), Folder(p.builtIn));
         EXPECT_EQ(p.folder()->text().toStdU16String(), U(p.root / "mine"));
         EXPECT_EQ(p.listed(), (std::vector<std::string>{"Board", "Plain", "Board*"}));
         // Index 0 is the built-in Board. With equal names the entry from the chosen folder wins.
         EXPECT_EQ(p.list()->currentIndex(), 2);  // the chosen folder's Board
         EXPECT_NE(p.preview().find("My own Board"), std::string::npos);
         ASSERT_TRUE(p.Go(&p.wizard->m_typePage));
         EXPECT_EQ(*p.settings.templateFolder, Folder(p.root / "mine") + u"Board/");
         // Cancel in the folder dialog keeps the folder.
         ASSERT_TRUE(p.Go(&p.page()));
         p.page().browseForFolder = [](const QString&, QWidget*) { return QString(); };
         QTest::mouseClick(p.page().GetDlgItem(ids::kBrowseTemplateFolder), Qt::LeftButton);
         // The folder now ends in a slash because the page took it from the stored template path
         // on return. The empty answer from the dialog leaves it untouched.
         EXPECT_EQ(p.folder()->text().toStdU16String(), Folder(p.root / "mine"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pointer refers to the text inside the case, which outlives the call. A case without a
    // stored folder passes null and keeps the default.
    Open(c.stored ? &*c.stored : nullptr);
    c.run(*this);
  }
}

TEST_F(TemplatePageTest, AStoredNameSelectsTheEntryOfThatWholeName) {
  // Board2 listed before Board: the built-in folder holds Board2, the user's Board.
  fs::remove_all(builtIn);
  // Board2 is at index 0 and Board at index 1. Searching the list for an entry that merely begins
  // with "Board" would stop at the wrong one, so the whole name has to match.
  MakeTemplate(builtIn / "Board2", "Board2 sample");
  MakeTemplate(root / "u2" / "Board", "Board of u2");
  const std::u16string stored = Folder(root / "u2") + u"Board/";
  Open(&stored);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Board2", "Board*"}));
  EXPECT_EQ(selected(), "Board");
  EXPECT_EQ(list()->currentIndex(), 1);
  EXPECT_NE(preview().find("Board of u2"), std::string::npos);
  ASSERT_TRUE(Go(&wizard->m_typePage));
  EXPECT_EQ(*settings.templateFolder, stored);
}

TEST(TemplatePath, SplitRules) {
  struct Case {
    std::u16string path, folder, name;
  };
  // A final slash is ignored, then the path is cut after the last slash that remains, which stays
  // with the folder. "/t/templates/Blue/" and the same path without its final slash both give
  // "/t/templates/" and "Blue", and "/Blue/" leaves just "/" as the folder.
  for (const Case& c : std::vector<Case>{{u"/t/templates/Blue/", u"/t/templates/", u"Blue"},
                                         {u"/t/templates/Blue", u"/t/templates/", u"Blue"},
                                         {u"/Blue/", u"/", u"Blue"},
                                         {u"Blue/", u"B", u"lue"},
                                         {u"", u"", u""}}) {
    std::u16string folder, name;
    SplitTemplatePath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << base::Utf16ToUtf8(c.path);
    EXPECT_EQ(name, c.name) << base::Utf16ToUtf8(c.path);
  }
}

TEST_F(TemplatePageTest, ThePreviewReadsNothingOutsideItsFolderAndNothingRemote) {
  // A server on 127.0.0.1 that counts the connections it is offered.
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  // The port stays zero from the initialisation, so the system picks a free one and parallel runs
  // do not collide. getsockname reads the number back after bind.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 8), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Without this, accept would block when no connection is waiting, which is the expected outcome.
  fcntl(server, F_SETFL, O_NONBLOCK);
  // Accepts and closes whatever is waiting until accept fails. The system queues connections for a
  // listening socket by itself, so attempts made earlier are counted here as well.
  auto connections = [server] {
    int n = 0;
    for (int c; (c = accept(server, nullptr, nullptr)) >= 0; ++n) close(c);
    return n;
  };
  // The port is kept in network byte order and has to be converted before it goes into the page's
  // URLs.
  const std::string port = std::to_string(ntohs(address.sin_port));
  const fs::path safe = root / "safe";
  // Red marks the picture the preview may show and green the one it must not, so counting colours
  // in a screenshot is enough to tell them apart.
  QImage red(40, 40, QImage::Format_RGB32), green(40, 40, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  green.fill(qRgb(0, 255, 0));
  fs::create_directories(safe / "Evil");
  ASSERT_TRUE(red.save(QString::fromStdString((safe / "Evil" / "inside.png").string())));
  ASSERT_TRUE(green.save(QString::fromStdString((safe / "secret.png").string())));
  // The page tries each route in turn: a remote stylesheet, a remote picture, a script, and the
  // outside picture both through ".." and by its full file URL. Only the heading and inside.png
  // should have an effect.
  WriteFile(safe / "Evil" / "slidetempl.html",
            "<html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:" + port +
                "/style.css\"></head><body>"
                "<h1>HEADING</h1><p><img src=\"inside.png\" width=\"40\" height=\"40\"></p>"
                "<script>document.write('SCRIPTRAN');</script>"
                "<p><img src=\"http://127.0.0.1:" + port + "/remote.png\" width=\"40\" height=\"40\"></p>"
                "<p><img src=\"../secret.png\" width=\"40\" height=\"40\"></p>"
                "<p><img src=\"file://" + (safe / "secret.png").string() + "\" width=\"40\" height=\"40\"></p>"
                "</body></html>");
  const std::u16string stored = Folder(safe) + u"Evil/";
  Open(&stored);
  ASSERT_EQ(selected(), "Evil");
  CHtmlPreviewWnd* view = page().m_pPreview;
  view->resize(400, 400);
  // Gives the view time to lay out and paint at its new size before the picture is taken.
  QTest::qWait(200);
  const QImage shot = view->viewport()->grab().toImage();
  int reds = 0, greens = 0, darks = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y);
      // Each comparison adds 0 or 1. The limits are ranges and not exact colours, so slight
      // changes in painting do not matter.
      reds += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
      greens += qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
      darks += qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
    }
  // Shown at full size the picture covers 40 x 40 = 1600 pixels, so 1000 leaves room for clipping
  // at the edges.
  EXPECT_GT(reds, 1000) << "the picture inside the folder is shown";
  EXPECT_EQ(greens, 0) << "the picture outside the folder is not shown";
  EXPECT_GT(darks, 30) << "the heading is shown";
  EXPECT_NE(view->toPlainText().indexOf(QStringLiteral("HEADING")), -1);
  EXPECT_EQ(view->toPlainText().indexOf(QStringLiteral("SCRIPTRAN")), -1) << "the script is not run";
  // A late request gets another 100 ms to arrive before the connections are counted.
  QTest::qWait(100);
  EXPECT_EQ(connections(), 0) << "the server got a request";
  close(server);
  // The link opens the page with the desktop's opener.
  std::u16string opened;
  // Replaces the desktop's opener, so no browser starts and the path handed over can be checked.
  page().m_linkSample->open = [&](const std::u16string& p) {
    opened = p;
    return true;
  };
  QTest::mouseClick(page().m_linkSample, Qt::LeftButton);
  EXPECT_EQ(opened, stored + u"slidetempl.html");
}

// ---- the type, title and image pages -----------------------------------------------------------------

class TypePagesTest : public WizardTest {
public:
  QLineEdit* edit(framework::ui::CXHelpDialog& d, int id) { return Item<QLineEdit>(d, id); }
  bool checked(framework::ui::CXHelpDialog& d, int id) { return d.IsDlgButtonChecked(id) != 0; }
  bool enabled(framework::ui::CXHelpDialog& d, int id) { return d.GetDlgItem(id)->isEnabled(); }
  // Works on the button itself, without needing the page's layout. As usual in Qt, clicking a
  // disabled button does nothing.
  void click(framework::ui::CXHelpDialog& d, int id) { qobject_cast<QAbstractButton*>(d.GetDlgItem(id))->click(); }
  CTypePage& type() { return wizard->m_typePage; }
  CTitlePage& title() { return wizard->m_titlePage; }
  CImagePage& image() { return wizard->m_imagePage; }
  QString time() { return edit(type(), ids::kIntervalEdit)->text(); }
  CUpDownArrows* arrows() { return dynamic_cast<CUpDownArrows*>(type().GetDlgItem(ids::kIntervalSpin)); }
  /// Leaves the active page for the colour page.
  void leave() { ASSERT_TRUE(Go(&wizard->m_colorPage)); }
};

TEST_F(TypePagesTest, EdgeCases) {
  struct Case {
    const char* what;
    // Left empty when the case starts from the defaults. Otherwise it changes the record before
    // Start, so that the pages load the altered values.
    std::function<void(HtmlExportSettings&)> stored;  // applied before the start
    std::function<void(TypePagesTest&)> run;
  };
  const std::vector<Case> cases = {
      {"defaults of the type page", {},
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         EXPECT_TRUE(t.checked(t.type(), ids::kListChoiceOff));
         EXPECT_FALSE(t.checked(t.type(), ids::kListChoiceOn));
         EXPECT_FALSE(t.enabled(t.type(), ids::kTypeList));
         EXPECT_FALSE(t.enabled(t.type(), ids::kTypeListLabel));
         // The edit is blank while the box is clear, although the record holds 5 seconds. Checking
         // the box reveals that value as 00:05.
         EXPECT_EQ(t.time(), QString());
         EXPECT_EQ(Item<QComboBox>(t.type(), ids::kTypeList)->count(), 4);
         t.click(t.type(), ids::kIntervalCheck);
         EXPECT_EQ(t.time(), QStringLiteral("00:05"));
         t.click(t.type(), ids::kListChoiceOn);
         EXPECT_TRUE(t.enabled(t.type(), ids::kTypeList));
         Item<QComboBox>(t.type(), ids::kTypeList)->setCurrentIndex(3);
         t.leave();
         // The interval box adds 0x2 and the list choice adds 0x1 to the default 0x80, giving
         // 0x83.
         EXPECT_EQ(t.settings.flags, 0x80u | 0x2u | 0x1u);
         EXPECT_EQ(t.settings.typeChoice, 3u);
         EXPECT_EQ(t.settings.intervalSeconds, 5u);
       }},
      {"the arrows with the box clear check it and change the time by a second", {},
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         t.arrows()->Up()->click();
         EXPECT_TRUE(t.checked(t.type(), ids::kIntervalCheck));
         // The step starts from the stored 5 seconds although the edit was blank: one up gives 6,
         // and two down from there give 4.
         EXPECT_EQ(t.time(), QStringLiteral("00:06"));
         t.arrows()->Down()->click();
         t.arrows()->Down()->click();
         EXPECT_EQ(t.time(), QStringLiteral("00:04"));
         t.leave();
         EXPECT_EQ(t.settings.intervalSeconds, 4u);
         EXPECT_TRUE(t.settings.flags & 0x2u);
       }},
      {"a second off 00:00 leaves 00:00", [](HtmlExportSettings& s) { s.intervalSeconds = 0, s.flags |= 0x2; },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         EXPECT_EQ(t.time(), QStringLiteral("00:00"));
         // The time stops at zero. Since the stored value is unsigned, going below would wrap to a
         // huge number.
         t.arrows()->Down()->click();
         EXPECT_EQ(t.time(), QStringLiteral("00:00"));
         t.arrows()->Up()->click();
         EXPECT_EQ(t.time(), QStringLiteral("00:01"));
       }},
      {"clearing the box empties the edit and keeps the time", [](HtmlExportSettings& s) { s.intervalSeconds = 42, s.flags |= 0x2; },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         EXPECT_EQ(t.time(), QStringLiteral("00:42"));
         t.click(t.type(), ids::kIntervalCheck);
         EXPECT_EQ(t.time(), QString());
         // Passing through the empty edit keeps the time too.
         t.edit(t.type(), ids::kIntervalEdit)->setFocus();
         t.type().GetDlgItem(ids::kLoopCheck)->setFocus();
         t.leave();
         EXPECT_EQ(t.settings.intervalSeconds, 42u);
         EXPECT_FALSE(t.settings.flags & 0x2u);
       }},
      {"a typed time counts", [](HtmlExportSettings& s) { s.flags |= 0x2; },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         QLineEdit* e = t.edit(t.type(), ids::kIntervalEdit);
         e->clear();
         // The stray letter does not spoil the entry: it counts as 2:30, which is 2 * 60 + 30 =
         // 150 seconds.
         QTest::keyClicks(e, QStringLiteral("2:3x0"));
         t.leave();
         EXPECT_EQ(t.settings.intervalSeconds, 150u);
       }},
      {"3700 seconds replaced by 300 shows 05:00; 3600 and more show hours", [](HtmlExportSettings& s) { s.intervalSeconds = 3700, s.flags |= 0x2; },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.type()));
         // 3700 seconds are one hour, one minute and 40 seconds.
         EXPECT_EQ(t.time(), QStringLiteral("01:01:40"));
         t.leave();
         // The record is changed while another page is active. The type page must read it again on
         // return, and the display must drop the hours it showed before.
         t.settings.intervalSeconds = 300;
         ASSERT_TRUE(t.Go(&t.type()));
         EXPECT_EQ(t.time(), QStringLiteral("05:00"));
         t.leave();
         t.settings.intervalSeconds = 3600;
         ASSERT_TRUE(t.Go(&t.type()));
         // 3600 is the first value shown with hours.
         EXPECT_EQ(t.time(), QStringLiteral("01:00:00"));
       }},
      {"defaults of the title page; the texts are kept while the group is off",
       [](HtmlExportSettings& s) {
         s.titleText1 = u"T1", s.titleText2 = u"T2", s.titleText3 = u"t3@example.org", s.titleText4 = u"T4";
       },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.title()));
         for (int id : {ids::kTitleTextsCheck, ids::kDateCheck, ids::kFileNameCheck})
           EXPECT_FALSE(t.checked(t.title(), id)) << id;
         EXPECT_TRUE(t.checked(t.title(), ids::kSlideCounterCheck));
         // The four title texts have consecutive ids, so adding 3 to the first reaches the fourth.
         // The date and file name boxes are in the same group and are disabled with it.
         for (int id : {ids::kTitleLabel1, ids::kTitleLabel2, ids::kTitleLabel3, ids::kTitleLabel4, ids::kTitleText1,
                        ids::kTitleText1 + 3, ids::kDateCheck, ids::kFileNameCheck})
           EXPECT_FALSE(t.enabled(t.title(), id)) << id;
         // The fifth text does not belong to the group and can be edited while the group is off.
         EXPECT_TRUE(t.enabled(t.title(), ids::kTitleText5));
         t.click(t.title(), ids::kTitleTextsCheck);
         EXPECT_TRUE(t.enabled(t.title(), ids::kTitleText1 + 2));
         t.click(t.title(), ids::kDateCheck);
         t.edit(t.title(), ids::kTitleText5)->setText(QStringLiteral("Line"));
         t.leave();
         EXPECT_EQ(t.settings.flags, 0x80u | 0x4u | 0x100u);
         EXPECT_EQ(*t.settings.titleText5, u"Line");
         ASSERT_TRUE(t.Go(&t.title()));
         t.click(t.title(), ids::kTitleTextsCheck);
         EXPECT_FALSE(t.enabled(t.title(), ids::kTitleText1));
         EXPECT_EQ(t.edit(t.title(), ids::kTitleText1)->text(), QStringLiteral("T1"));
         t.leave();
         // Switching the group off removes 0x4 but keeps the date's 0x100, so the choice returns
         // when the group is switched on again.
         EXPECT_EQ(t.settings.flags, 0x80u | 0x100u);
         EXPECT_EQ(*t.settings.titleText1, u"T1");
         EXPECT_EQ(*t.settings.titleText3, u"t3@example.org");
         EXPECT_EQ(*t.settings.titleText4, u"T4");
       }},
      {"defaults of the image page", {},
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.image()));
         EXPECT_TRUE(t.checked(t.image(), ids::kFormatJpg));
         EXPECT_FALSE(t.checked(t.image(), ids::kFormatGif) || t.checked(t.image(), ids::kFormatPng));
         EXPECT_TRUE(t.checked(t.image(), ids::kSize800));
         // With a fixed size chosen the two edits only display its values; the custom choice makes
         // them editable.
         EXPECT_FALSE(t.enabled(t.image(), ids::kWidthEdit));
         EXPECT_FALSE(t.enabled(t.image(), ids::kHeightEdit));
         EXPECT_EQ(t.edit(t.image(), ids::kWidthEdit)->text(), QStringLiteral("800"));
         EXPECT_EQ(t.edit(t.image(), ids::kHeightEdit)->text(), QStringLiteral("600"));
         EXPECT_EQ(t.edit(t.image(), ids::kThumbWidth)->text(), QStringLiteral("100"));
         EXPECT_EQ(t.edit(t.image(), ids::kColumns)->text(), QStringLiteral("1"));
         t.click(t.image(), ids::kFormatPng);
         EXPECT_FALSE(t.checked(t.image(), ids::kFormatJpg));
         t.click(t.image(), ids::kSize1024);
         // The height comes from the fixed size itself. The next case depends on the pair being
         // 1024 x 764, because 1024 x 768 must then count as custom.
         EXPECT_EQ(t.edit(t.image(), ids::kHeightEdit)->text(), QStringLiteral("764"));
         t.leave();
         EXPECT_EQ(t.settings.imageFormat, 2u);
         EXPECT_EQ(t.settings.imageWidth, 1024u);
         EXPECT_EQ(t.settings.imageHeight, 764u);
       }},
      {"custom 1024 x 768 is stored and shown as custom", {},
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.image()));
         t.click(t.image(), ids::kSizeCustom);
         EXPECT_TRUE(t.enabled(t.image(), ids::kWidthEdit));
         QLineEdit* w = t.edit(t.image(), ids::kWidthEdit);
         QLineEdit* h = t.edit(t.image(), ids::kHeightEdit);
         // Selecting the old number first lets the typed digits replace it instead of being added
         // to it.
         w->selectAll();
         QTest::keyClicks(w, QStringLiteral("1024"));
         h->selectAll();
         QTest::keyClicks(h, QStringLiteral("768"));
         t.leave();
         EXPECT_EQ(t.settings.imageWidth, 1024u);
         EXPECT_EQ(t.settings.imageHeight, 768u);
         ASSERT_TRUE(t.Go(&t.image()));
         // The page decides from both stored numbers. The width alone would match the fixed 1024
         // size, but the height of 768 differs from its 764.
         EXPECT_TRUE(t.checked(t.image(), ids::kSizeCustom));
         EXPECT_FALSE(t.checked(t.image(), ids::kSize1024));
         EXPECT_TRUE(t.enabled(t.image(), ids::kWidthEdit));
         EXPECT_EQ(h->text(), QStringLiteral("768"));
         // Widths as the C library reads them.
         w->setText(QStringLiteral(" -12abc"));
         // The field follows each change of the edit without leaving the page. Reading stops at
         // the first character that does not fit, values too large stop at the 32-bit maximum, and
         // text without a number gives 0.
         EXPECT_EQ(t.image().m_nImageWidth, -12);
         w->setText(QStringLiteral("99999999999"));
         EXPECT_EQ(t.image().m_nImageWidth, std::numeric_limits<std::int32_t>::max());
         w->setText(QStringLiteral("px"));
         EXPECT_EQ(t.image().m_nImageWidth, 0);
       }},
      {"a stored format 3 shows no radio and stays 3", [](HtmlExportSettings& s) { s.imageFormat = 3; },
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.image()));
         for (int id : {ids::kFormatGif, ids::kFormatJpg, ids::kFormatPng}) EXPECT_FALSE(t.checked(t.image(), id)) << id;
         // With no radio checked, leaving the page must not write a format, or the unknown value
         // would be replaced.
         t.leave();
         EXPECT_EQ(t.settings.imageFormat, 3u);
       }},
      {"a number that is no integer is refused with the framework's message", {},
       [](TypePagesTest& t) {
         ASSERT_TRUE(t.Go(&t.image()));
         t.edit(t.image(), ids::kThumbWidth)->setText(QStringLiteral("120"));
         // Unlike the picture width, this field must be an integer throughout: "9x" is refused
         // rather than read as 9.
         t.edit(t.image(), ids::kThumbHeight)->setText(QStringLiteral("9x"));
         t.edit(t.image(), ids::kColumns)->setText(QStringLiteral("4"));
         EXPECT_FALSE(t.Go(&t.wizard->m_colorPage));
         EXPECT_EQ(t.wizard->GetActivePage(), &t.image());
         EXPECT_EQ(t.MessagesOf(framework::ui::ddx_strings::kParseInt), 1);
         // The values are taken one after another and written as they are read. Width 120 is
         // stored, the height fails, and the columns after it keep their 1 although 4 was typed.
         EXPECT_EQ(t.settings.extraWidth, 120);  // pulled before the refused one
         EXPECT_EQ(t.settings.extraHeight, 100);
         EXPECT_EQ(t.settings.extraValue, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wizard is new for each case but the message list is shared, so it is cleared to keep the
    // counts per case.
    messages->shown.clear();
    Make(0, false);
    if (c.stored) c.stored(settings);
    wizard->Start();
    c.run(*this);
  }
}

TEST(ReadDecimal, AsTheCLibraryReadsIt) {
  // Leading blanks and one sign are accepted, then digits up to the first other character. In "-
  // 5" no digit follows the sign, so the result is 0. Numbers out of range stop at the nearest
  // 32-bit limit. The smallest value is written as a subtraction because 2147483648 does not fit
  // an int.
  const std::pair<std::u16string, std::int32_t> cases[] = {
      {u"800", 800},   {u" -12abc", -12}, {u"+7", 7},    {u"\t 42 ", 42},
      {u"", 0},        {u"abc", 0},       {u"- 5", 0},   {u"99999999999", 2147483647},
      {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1}, {u"-99999999999", -2147483647 - 1}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadDecimal(text), value) << base::Utf16ToUtf8(text);
}

// ---- the colour page --------------------------------------------------------------------------------

class ColorPageTest : public WizardTest {
public:
  CColorSchemePage& page() { return wizard->m_colorPage; }
  framework::ui::CPColorButton* button(int i) { return page().m_btnColors[static_cast<std::size_t>(i)]; }
  std::vector<std::uint32_t> buttons() {
    std::vector<std::uint32_t> c;
    for (int i = 0; i < 5; ++i) c.push_back(button(i)->GetColor());
    return c;
  }
  // The preview is an indexed picture, so its colours can be read from the colour table without
  // looking at pixels.
  std::vector<QRgb> table() {
    const QList<QRgb> t = page().m_hPreviewBitmap.colorTable();
    return std::vector<QRgb>(t.begin(), t.end());
  }
  bool checked(int id) { return page().IsDlgButtonChecked(id) != 0; }
  // Listed in the order of the five buttons, so the result can be compared directly with
  // buttons().
  std::vector<std::uint32_t> stored() {
    return {settings.backgroundColor, settings.textColor, settings.accentColor, settings.linkColor,
            settings.followedLinkColor};
  }
  /// Starts and opens the colour page; the colour dialog answers `answer` and records its input.
  void Open(std::function<void(HtmlExportSettings&)> stored = {}) {
    Make(0, false);
    if (stored) stored(settings);
    wizard->Start();
    ASSERT_TRUE(Go(&page()));
    // `answer` is read when the dialog runs, so a test can change it between clicks; no value
    // plays Cancel. The colour is recorded before it is replaced, which shows what the page passed
    // in.
    page().chooseColor = [this](std::uint32_t& c, QWidget*) {
      asked.push_back(c);
      if (!answer) return false;
      c = *answer;
      return true;
    };
  }
  std::optional<std::uint32_t> answer;
  std::vector<std::uint32_t> asked;
};

TEST_F(ColorPageTest, TheDefaultsAndTheChoices) {
  Open();
  // The five buttons take entries 0, 1, 5, 6 and 7 of the scheme, so a button's index and its
  // scheme index differ from the third button on.
  const std::vector<std::uint32_t> scheme5{kScheme[0], kScheme[1], kScheme[5], kScheme[6], kScheme[7]};
  EXPECT_EQ(buttons(), scheme5);
  EXPECT_TRUE(checked(ids::kColorChoice0));
  EXPECT_EQ(page().m_hPreviewBitmap.format(), QImage::Format_Indexed8);
  EXPECT_EQ(page().m_hPreviewBitmap.size(), QSize(103, 75));
  // Checked with an assertion because the loop reads the table by index. Of its eight entries the
  // first five follow the buttons.
  ASSERT_EQ(table().size(), 8u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(framework::ui::RefFromColor(QColor(table()[static_cast<std::size_t>(i)])), scheme5[static_cast<std::size_t>(i)]) << i;
  // The buttons stand in a column, the first one where the placeholder is, ids 55036-55040.
  QWidget* place = page().GetDlgItem(ids::kColorButtonPlace);
  // The placeholder's position is relative to its own parent, so it is converted to the page's
  // coordinates before the buttons are compared with it.
  const QPoint at = place->parentWidget()->mapTo(&page(), place->pos());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(page().GetDlgItem(ids::kFirstColorButton + i), button(i));
    EXPECT_EQ(button(i)->geometry().topLeft(), at + QPoint(0, i * place->height())) << i;
  }
  EXPECT_EQ(framework::ui::CPColorButton::Current(), button(0));
  // Choice 1 keeps the colours.
  QTest::mouseClick(page().GetDlgItem(ids::kColorChoice1), Qt::LeftButton);
  // The choice reaches the record at once, without leaving the page.
  EXPECT_EQ(settings.colorChoice, 1u);
  EXPECT_FALSE(checked(ids::kColorChoice0));
  EXPECT_EQ(stored(), scheme5);
  // The same colour picked changes nothing.
  answer = kScheme[0];
  // OK with an unchanged colour must not count as an edit, so the choice stays at 1 and does not
  // move to 2.
  QTest::mouseClick(page().GetDlgItem(ids::kPickColor), Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<std::uint32_t>{kScheme[0]});
  EXPECT_EQ(settings.colorChoice, 1u);
  EXPECT_TRUE(checked(ids::kColorChoice1));
  EXPECT_EQ(stored(), scheme5);
}

TEST_F(ColorPageTest, ANewColourChangesOnlyItsEntry) {
  Open();
  const std::vector<QRgb> before = table();
  QTest::mouseClick(button(2), Qt::LeftButton);  // makes it current
  EXPECT_EQ(framework::ui::CPColorButton::Current(), button(2));
  answer = 0x00123456;
  // The pick button works on the current swatch, here the third, which stands for the accent
  // colour.
  QTest::mouseClick(page().GetDlgItem(ids::kPickColor), Qt::LeftButton);
  const std::vector<QRgb> after = table();
  // The number keeps red in its lowest byte, so 0x00123456 means red 0x56, green 0x34 and blue
  // 0x12. The other seven entries must stay as they were.
  for (int i = 0; i < 8; ++i) {
    if (i == 2)
      EXPECT_EQ(after[2], qRgb(0x56, 0x34, 0x12));
    else
      EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
  }
  // A colour that really changed moves the choice to 2 and stores the new value straight away.
  EXPECT_TRUE(checked(ids::kColorChoice2));
  EXPECT_FALSE(checked(ids::kColorChoice0));
  EXPECT_EQ(settings.colorChoice, 2u);
  EXPECT_EQ(stored(), (std::vector<std::uint32_t>{kScheme[0], kScheme[1], 0x00123456, kScheme[6], kScheme[7]}));
  // The preview shows the new entry.
  const QImage shot = page().m_preview->grab().toImage();
  bool found = false;
  // Looks for one pixel of exactly this colour. The changed table alone would not prove that the
  // widget was repainted with it.
  for (int y = 0; y < shot.height() && !found; ++y)
    for (int x = 0; x < shot.width() && !found; ++x) found = shot.pixel(x, y) == qRgb(0x56, 0x34, 0x12);
  EXPECT_TRUE(found);
  // A double click on a swatch runs the dialog for that swatch.
  answer = 0x00ABCDEF;
  // No single click comes first, so the double click itself must make this swatch the one being
  // edited. The accent colour set earlier stays in place.
  QTest::mouseDClick(button(4), Qt::LeftButton);
  EXPECT_EQ(settings.followedLinkColor, 0x00ABCDEFu);
  EXPECT_EQ(table()[4], qRgb(0xEF, 0xCD, 0xAB));
  EXPECT_EQ(settings.accentColor, 0x00123456u);
  // Coming back rebuilds the preview from the record.
  ASSERT_TRUE(Go(&wizard->m_outputPage));
  // Changed while another page is active, so the new table entry can only come from reading the
  // record again. By the same byte order 0x00010203 is red 3, green 2 and blue 1.
  settings.backgroundColor = 0x00010203;
  ASSERT_TRUE(Go(&page()));
  EXPECT_EQ(table()[0], qRgb(3, 2, 1));
}

TEST_F(ColorPageTest, AStoredChoiceOfThreeChecksNoRadio) {
  Open([](HtmlExportSettings& s) { s.colorChoice = 3; });
  for (int id : {ids::kColorChoice0, ids::kColorChoice1, ids::kColorChoice2}) EXPECT_FALSE(checked(id)) << id;
  ASSERT_TRUE(Go(&wizard->m_outputPage));
  // Showing and leaving the page with no radio checked must keep the stored value and not fall
  // back to one of the three choices.
  EXPECT_EQ(settings.colorChoice, 3u);
}

TEST_F(ColorPageTest, ThePickButtonEditsTheSwatchMadeCurrentLast) {
  Open();
  QTest::mouseClick(button(3), Qt::LeftButton);
  // Moving the focus to a radio button must not change which swatch is current, or the pick button
  // would lose its target.
  page().GetDlgItem(ids::kColorChoice1)->setFocus();
  answer = 0x00000077;
  QTest::mouseClick(page().GetDlgItem(ids::kPickColor), Qt::LeftButton);
  // The dialog received the fourth button's colour, which is entry 6 of the scheme, so the earlier
  // click still decides.
  EXPECT_EQ(asked, std::vector<std::uint32_t>{kScheme[6]});
  EXPECT_EQ(settings.linkColor, 0x00000077u);
  // Cancel in the dialog changes nothing.
  answer.reset();
  QTest::mouseClick(page().GetDlgItem(ids::kPickColor), Qt::LeftButton);
  EXPECT_EQ(settings.linkColor, 0x00000077u);
}

}  // namespace
