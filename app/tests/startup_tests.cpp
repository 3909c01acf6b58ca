/*
 * Checks how the program starts, opens and closes documents, keeps its settings and registers
 * itself with the desktop. The application tests run CPApp inside the test process. Those that
 * need documents first register small classes under the names the application looks up, start it
 * with InitInstance, and afterwards put the class table back, since it is shared by all tests of
 * the process. The last two desktop tests instead run the built program or an installed copy as a
 * child process and read the files it leaves in temporary folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/Desktop.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "platform/framework/RuntimeClass.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up in the callers
// as a failed search for its expected text.
std::string ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

TEST(Start, TheArgumentsChooseTheRoad) {
  struct Case {
    std::vector<std::u16string> args;
    StartKind kind;
  };
  // The register switch counts only as the first argument and only in lower case, while file
  // extensions match in any case. A leading option is passed over to reach the file name, yet
  // "/tmp/talk.ppsx" is a file although it starts with a slash. An extension needs its dot: "pps"
  // alone is an ordinary start.
  const Case cases[] = {
      {{}, StartKind::Normal},
      {{u"/registeronly"}, StartKind::RegisterOnly},
      {{u"/RegisterOnly"}, StartKind::Normal},
      {{u"a.pptx", u"/registeronly"}, StartKind::Normal},
      {{u"TALK.PPSX"}, StartKind::ShowOnly},
      {{u"a.ppsm"}, StartKind::ShowOnly},
      {{u"/nologo", u"dir/talk.ppsx"}, StartKind::ShowOnly},
      {{u"a.pptx"}, StartKind::Normal},
      {{u"a.ppt"}, StartKind::Normal},
      {{u"b.PPS"}, StartKind::NoShowComponent},
      {{u"pps"}, StartKind::Normal},
      {{u"/tmp/talk.ppsx"}, StartKind::ShowOnly},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyStart(c.args), c.kind) << (c.args.empty() ? "" : QString::fromStdU16String(c.args[0]).toStdString());
}

// Makes no application and registers no window classes, so a test can start CPApp without document
// windows, or twice in a row.
struct Formats : app_test::ShellTest {};

TEST_F(Formats, PathsMapToTheirFormatWhateverTheCase) {
  // Only what follows the last dot of the last path component counts: "two.dots.pptx" gives 3,
  // while "dir.pptx/file" gives 0 because the dot belongs to the folder. Several extensions share
  // a number, such as .ppsx and .ppsm with 4, and 0 means no known format.
  const std::pair<std::u16string, int> cases[] = {
      {u"a.ppt", 1},       {u"a.pps", 2},        {u"a.pptx", 3},       {u"TALK.PPTX", 3}, {u"a.ppsx", 4},
      {u"a.pptm", 5},      {u"a.ppsm", 4},       {u"a.potx", 6},       {u"a.POTM", 6},    {u"noextension", 0},
      {u"two.dots.pptx", 3}, {u"a..ppt", 1},     {u"dir.pptx/file", 0}, {u"a.txt", 0},    {u"", 0},
  };
  for (const auto& [path, format] : cases)
    EXPECT_EQ(CPApp::GetDocFormatFromPath(path), format) << QString::fromStdU16String(path).toStdString();
}

TEST_F(Formats, TheSaveFilterListsFormatsOneToFourAndTheOpenFilterAllSevenThenAllFiles) {
  std::u16string ext;
  const QString save = QString::fromStdU16String(CPApp::BuildFilter(false, &ext));
  EXPECT_EQ(ext, u"ppt");
  // Each entry is a label and a pattern, each followed by a bar, and one more bar closes the list:
  // four entries give 9 bars.
  EXPECT_EQ(save.count(QLatin1Char('|')), 2 * 4 + 1);
  for (const char* e : {"*.ppt|", "*.pps|", "*.pptx|", "*.ppsx;*.ppsm|"}) EXPECT_TRUE(save.contains(QLatin1String(e))) << e;
  EXPECT_FALSE(save.contains(QLatin1String("pptm")));
  EXPECT_FALSE(save.contains(QLatin1String("potx")));

  const QString open = QString::fromStdU16String(CPApp::BuildFilter(true, &ext));
  EXPECT_EQ(ext, u"pptx") << "the combined entry comes first";
  const QStringList parts = open.split(QLatin1Char('|'));
  // Eight entries, the combined one first and All Files last, make 16 parts. The double bar at the
  // end adds two empty ones, so the split gives 18.
  ASSERT_EQ(parts.size(), 2 * 8 + 2);
  EXPECT_EQ(parts[1], QStringLiteral("*.pptx;*.pptm;*.ppsx;*.ppsm;*.potx;*.potm;*.ppt;*.pps"));
  EXPECT_EQ(parts[14], QStringLiteral("All Files (*.*)"));
  EXPECT_EQ(parts[15], QStringLiteral("*.*"));
  EXPECT_TRUE(open.endsWith(QLatin1String("||")));

  CPApp app;
  // The same list goes through all three calls without being cleared, and the sizes 4, 7 and 6
  // show that each call replaces its contents.
  std::vector<CPApp::DocFormatItem> list;
  EXPECT_TRUE(app.GetSaveFormats(list));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_TRUE(app.GetOpenFormats(list));
  EXPECT_EQ(list.size(), 7u);
  EXPECT_TRUE(app.GetTypeFormats(list));
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[2].extensions, u".pptx");
}

// A document window of the tests' own.
class PlainView : public framework::ui::CVLView {};
class PlainFrame : public framework::ui::CVLChildFrame {};
// Opens any path without reading it, so the tests can name files that do not exist. The
// application creates the documents by class name, so the tests steer and observe them through
// static members.
class AskingDoc : public CPDoc {
public:
  static std::vector<AskingDoc*> asked;
  // What the save question answers for every document. Only Cancel refuses the close. The fixture
  // clears the list of asked documents but not this value, so a test that depends on it has to set
  // it.
  static base::MessageAnswer answer;
  std::u16string name;
  bool OnOpenDocument(const std::u16string&) override { return true; }

protected:
  bool AskSaveModified() override {
    asked.push_back(this);
    return answer != base::MessageAnswer::Cancel;
  }
};
std::vector<AskingDoc*> AskingDoc::asked;
base::MessageAnswer AskingDoc::answer = base::MessageAnswer::No;

// Puts the test classes in place of the real document and window classes for the length of one
// test. InitInstance is left to the test, which can still change a registration before the
// document named in the arguments is created.
struct Documents : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  Documents() {
    framework::RegisterClassOf<AskingDoc>("CPDoc");
    framework::RegisterClassOf<PlainFrame>("CChildFrame");
    framework::RegisterClassOf<PlainView>("CPTabbedView");
    app = std::make_unique<CPApp>();
    app->SetArguments({u"/nologo", u"/tmp/one.pptx"});
    AskingDoc::asked.clear();
  }
  ~Documents() override {
    // The application goes first, so that its documents and windows are gone before their classes
    // are replaced. CPDoc gets its real class back, but the two window names are removed, because
    // other tests count on there being no document windows.
    app.reset();
    framework::RegisterClassOf<CPDoc>("CPDoc");
    framework::UnregisterRuntimeClass("CChildFrame");
    framework::UnregisterRuntimeClass("CPTabbedView");
  }
};

TEST_F(Documents, AnOpenDocumentIsActivatedNotReopenedAndTheOpenPromptOffersTheFormats) {
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(app->Documents().size(), 1u) << "the file named on the command line";
  framework::CVLDoc* first = app->Documents().front();
  EXPECT_EQ(first->GetPathName(), u"/tmp/one.pptx");

  framework::ui::FileDialogRequest seen;
  app->fileDialog = [&](framework::ui::FileDialogRequest& r) {
    // The request belongs to the caller of the hook, so a copy is kept for the checks after the
    // command has returned.
    seen = r;
    return QStringLiteral("/tmp/one.pptx");
  };
  app->OnCommand(app_ids::ID_FILE_OPEN);
  EXPECT_TRUE(seen.open);
  EXPECT_EQ(seen.title, QStringLiteral("Open"));
  EXPECT_TRUE(seen.filter.endsWith(QLatin1String("All Files (*.*)|*.*||")));
  EXPECT_EQ(app->Documents().size(), 1u) << "already open: activated";

  // The path differs from the open one only in the case of its letters, which is enough to make it
  // another document.
  app->fileDialog = [](framework::ui::FileDialogRequest&) { return QStringLiteral("/tmp/ONE.pptx"); };
  app->OnCommand(app_ids::ID_FILE_OPEN);
  EXPECT_EQ(app->Documents().size(), 2u) << "the display name is compared with case";

  std::u16string name = u"/old/name.pptx";
  int format = -1;
  app->fileDialog = [](framework::ui::FileDialogRequest& r) {
    EXPECT_EQ(r.fileName, QStringLiteral("name")) << "saving proposes the name alone";
    return QString();
  };
  EXPECT_FALSE(app->DoPromptFileName(name, 17312, 0, false, format));
  EXPECT_EQ(name, u"/old/name.pptx") << "a cancelled dialog keeps the name";
  // The format follows from the extension of the chosen path, in any case: .PPSX turns the -1 into
  // 4.
  app->fileDialog = [](framework::ui::FileDialogRequest&) { return QStringLiteral("/new/Talk.PPSX"); };
  EXPECT_TRUE(app->DoPromptFileName(name, 17312, 0, false, format));
  EXPECT_EQ(name, u"/new/Talk.PPSX");
  EXPECT_EQ(format, 4);
}

TEST_F(Documents, CloseAllStopsAtTheFirstCancelledPrompt) {
  ASSERT_TRUE(app->InitInstance());
  for (const char16_t* p : {u"/tmp/two.pptx", u"/tmp/three.pptx"}) ASSERT_NE(app->OpenDocumentFile(p), nullptr);
  // A copy taken before anything closes, so the order can be compared afterwards. By then docs[0]
  // is only an old address and must not be followed.
  std::vector<framework::CVLDoc*> docs = app->Documents();
  ASSERT_EQ(docs.size(), 3u);
  for (framework::CVLDoc* d : docs) d->SetModifiedFlag(true);
  docs[0]->SetModifiedFlag(false);  // not modified: closes without a question
  AskingDoc::answer = base::MessageAnswer::Cancel;
  app->OnWindowCloseAll();
  // One question in all: docs[0] was unmodified and closed without asking, docs[1] was asked and
  // cancelled, and docs[2] was never reached although it is modified too.
  ASSERT_EQ(AskingDoc::asked.size(), 1u);
  EXPECT_EQ(static_cast<framework::CVLDoc*>(AskingDoc::asked[0]), docs[1]);
  EXPECT_EQ(app->Documents(), (std::vector<framework::CVLDoc*>{docs[1], docs[2]}))
      << "the one before the cancelled prompt closed, the others stay";
}

TEST_F(Documents, ANamedFileThatCannotBeOpenedGetsAMessageAndTheProgramStaysUp) {
  class Refusing : public CPDoc {
  public:
    bool OnOpenDocument(const std::u16string&) override { return false; }
  };
  // Takes the place of AskingDoc under the same name. It has to happen before InitInstance, which
  // opens the file from the arguments, and the fixture's destructor restores CPDoc.
  framework::RegisterClassOf<Refusing>("CPDoc");
  ASSERT_TRUE(app->InitInstance());
  EXPECT_TRUE(app->Documents().empty());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].text.find(u"/tmp/one.pptx"), std::u16string::npos);
  EXPECT_NE(app->MainFrame(), nullptr);
}

// Uses the fixture that registers no window classes. It would fail if an earlier test left its own
// window classes registered.
TEST_F(Formats, WithoutDocumentWindowsNewAndOpenSaySoAndTheStartNeedsNone) {
  CPApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(messages->shown.empty()) << "the start makes no document without windows";
  app.OnCommand(app_ids::ID_FILE_NEW);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, base::LoadStringOrEmpty(framework::ui::framework_strings::kNoDocumentWindow));
  app.ExitInstance();
}

TEST_F(Formats, SettingsWrittenAtExitReachTheNextStart) {
  QTemporaryDir dir;
  const std::filesystem::path ini = dir.filePath(QStringLiteral("vlpresent.ini")).toStdString();
  // Sends the settings to a file in the temporary folder, so the test neither reads nor changes
  // the user's own.
  base::SetAppProfile(base::MakeIniProfile(ini));
  {
    CPApp app;
    ASSERT_TRUE(app.InitInstance());
    GlobalSettings().SetStatusBar(false);
    app.ExitInstance();
  }
  // Read through a new profile object with a default of 1, so the 0 can only come from the file
  // and not from a value still held in memory.
  EXPECT_EQ(base::MakeIniProfile(ini)->GetInt(u"Options", u"StatusBar", 1), 0) << "in the file";
  // The next process reads the file afresh.
  base::SetAppProfile(base::MakeIniProfile(ini));
  {
    CPApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(GlobalSettings().GetStatusBar());
    // The frame need not be on screen here. isVisibleTo tells whether the bar would show if the
    // frame did, which isVisible could not answer.
    EXPECT_FALSE(app.MainFrame()->StatusBar()->isVisibleTo(app.MainFrame())) << "\"StatusBar\" 0 hides the bar";
    // The settings object outlives each CPApp, so the bar is switched on again for the tests that
    // follow.
    GlobalSettings().SetStatusBar(true);
    app.ExitInstance();
  }
}

// The same type stands in both sections with another program. Only the line under Added
// Associations may gain an entry, placed after the existing one, so the user's default and order
// of preference stay. Adding a second time has to give back identical text.
TEST(Desktop, AssociationsAreAddedOnceAndOtherLinesStay) {
  const std::string before =
      "[Default Applications]\n"
      "application/vnd.openxmlformats-officedocument.presentationml.presentation=other.desktop\n"
      "\n[Added Associations]\n"
      "application/vnd.openxmlformats-officedocument.presentationml.presentation=other.desktop;\n"
      "text/plain=editor.desktop;\n";
  const std::string once = vl::AddAssociations(before, "vlpresent.desktop", vl::PackageMimeTypes());
  EXPECT_EQ(vl::AddAssociations(once, "vlpresent.desktop", vl::PackageMimeTypes()), once);
  EXPECT_NE(once.find("presentationml.presentation=other.desktop\n"), std::string::npos) << "defaults untouched";
  EXPECT_NE(once.find("presentationml.presentation=other.desktop;vlpresent.desktop;\n"), std::string::npos);
  EXPECT_NE(once.find("text/plain=editor.desktop;\n"), std::string::npos);
  for (const std::string& t : vl::PackageMimeTypes()) EXPECT_NE(once.find(t), std::string::npos) << t;
}

QString Program() { return QStringLiteral(VL_BINARY_DIR "/vlpresent"); }

TEST(Desktop, RegisterOnlyWritesTheEntryTypesAndAssociationsIntoTheUsersFolders) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data")), config = dir.filePath(QStringLiteral("config"));
  // The folder for the settings must exist before the test can write its list there. The data
  // folder is left for the program to create.
  QDir().mkpath(config);
  const std::string other = "[Added Associations]\ntext/plain=editor.desktop;\n"
                            "application/vnd.ms-powerpoint.template.macroEnabled.12=other.desktop;\n";
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts and reads it.
    std::ofstream(config.toStdString() + "/mimeapps.list") << other;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child process gets its own data and configuration folders, which keeps the registration
  // out of the real user's desktop.
  env.insert(QStringLiteral("XDG_DATA_HOME"), data);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The second run meets the files of the first and must not add anything to them.
  for (int run = 0; run < 2; ++run) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program(), {QStringLiteral("/registeronly")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << "the registration was written; the start is refused without a window";
  }
  const QString entry = data + QStringLiteral("/applications/vlpresent.desktop");
  EXPECT_EQ(QDir(data + QStringLiteral("/applications")).entryList({QStringLiteral("*.desktop")}).size(), 1);
  const std::string text = ReadAll(entry);
  // The path is in quotes so that one with spaces still works, and %F lets the desktop pass
  // several files at once.
  EXPECT_NE(text.find("Exec=\"" + Program().toStdString() + "\" %F"), std::string::npos) << text;
  // The validator is a separate tool that may not be installed; without it this check is passed
  // over and the others still run.
  if (QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")); !validate.isEmpty()) {
    QProcess v;
    v.start(validate, {entry});
    ASSERT_TRUE(v.waitForFinished(30000));
    EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString();
  }
  // This is the database that desktops look up extensions in, so the check covers the finished
  // result and not only the package description it is built from.
  const std::string globs = ReadAll(data + QStringLiteral("/mime/globs2"));
  for (const char* e : {"*.pptx", "*.pptm", "*.ppsx", "*.ppsm", "*.potx", "*.potm"})
    EXPECT_NE(globs.find(e), std::string::npos) << e;
  EXPECT_TRUE(QFile::exists(data + QStringLiteral("/icons/hicolor/scalable/apps/vlpresent.svg")));
  const std::string list = ReadAll(config + QStringLiteral("/mimeapps.list"));
  EXPECT_NE(list.find("text/plain=editor.desktop;\n"), std::string::npos);
  EXPECT_NE(list.find("macroEnabled.12=other.desktop;vlpresent.desktop;\n"), std::string::npos) << list;
  // Counts each mention of the entry in the whole list. The search goes on one character after
  // each hit, so it always ends. Had the second run added its entries again, the count would be 12
  // instead of 6.
  std::size_t count = 0;
  for (std::size_t at = list.find("vlpresent.desktop"); at != std::string::npos; at = list.find("vlpresent.desktop", at + 1))
    ++count;
  EXPECT_EQ(count, 6u) << "one entry per type after two runs";
}

TEST(Desktop, InstallingIntoAPrefixGivesTheSameFilesAndAProgramThatFindsItsData) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("prefix"));
  QProcess install;
  install.start(QStringLiteral(VL_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(VL_BINARY_DIR), QStringLiteral("--prefix"), prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  for (const char* f : {"/bin/vlpresent", "/share/applications/vlpresent.desktop", "/share/mime/packages/vlpresent.xml",
                        "/share/icons/hicolor/scalable/apps/vlpresent.svg", "/share/vlpresent/vlpresent-mime.xml"})
    EXPECT_TRUE(QFile::exists(prefix + QLatin1String(f))) << f;
  const std::string entry = ReadAll(prefix + QStringLiteral("/share/applications/vlpresent.desktop"));
  // The entry has to name the program under the chosen prefix, not the one in the build folder
  // that the install was run from.
  EXPECT_NE(entry.find("Exec=\"" + prefix.toStdString() + "/bin/vlpresent\" %F"), std::string::npos) << entry;
  QProcess version;
  version.start(prefix + QStringLiteral("/bin/vlpresent"), {QStringLiteral("--version")});
  ASSERT_TRUE(version.waitForFinished(30000));
  EXPECT_EQ(version.exitCode(), 0);
  const std::string out = version.readAllStandardOutput().toStdString();
  EXPECT_NE(out.find("VLPresent "), std::string::npos);
  // The temporary folder may be reached through a symbolic link, so the prefix is resolved before
  // it is compared with the path the program prints.
  EXPECT_NE(out.find("data: " + QDir(prefix).canonicalPath().toStdString() + "/share/vlpresent"), std::string::npos) << out;
}

}  // namespace
