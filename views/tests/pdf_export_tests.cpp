// The PDF export (45080 and 45182) read back with independent readers: poppler for pages, sizes,
// fonts, texts, encryption and permissions; mutool for the XPS copy; fake programs first on the PATH
// for what reaches Ghostscript, the mail program and the URL opener.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <unistd.h>

#include "views/PdfExport.h"
#include "views/tests/PrintFixture.h"

namespace {

using namespace printtest;
using pdf_export::CPPdfExportDialog;

/// A fake program that writes its arguments (one a line) and environment into files beside it; a fake
/// gs also writes its -sOutputFile.
void FakeProgram(const fs::path& folder, const std::string& name) {
  // The fakes are found through PATH, and their records land in this same folder, because the
  // script takes its place from `$0`.
  fs::create_directories(folder);
  const fs::path script = folder / name;
  // The unnamed stream is destroyed at the end of this statement, so the script is written and
  // closed before anything runs it. The script empties its .args file first, so a second run keeps
  // only the last call's arguments, and the file exists even for a call without arguments. It
  // calls `dirname` and `env` by name, so a PATH that leads to a fake must keep the system's
  // folders behind it.
  std::ofstream(script) << "#!/bin/sh\n"
                           "here=$(dirname \"$0\")\n"
                           ": > \"$here/" << name << ".args\"\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/" << name << ".args\"; done\n"
                           "env > \"$here/" << name << ".env\"\n"
                           "for a in \"$@\"; do case \"$a\" in -sOutputFile=*) printf 'xps' > \"${a#-sOutputFile=}\";; esac; done\n"
                           "exit 0\n";
  // Replaces the mode the stream gave the file. Without the owner's execute bit the fake could not
  // be started.
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A file that cannot be opened gives an empty list, the same as an empty file. The newline after
// the last line adds no empty entry.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The null check matters because a std::string must not be built from a null pointer. The result
// is a copy, so it stays good after PATH is changed.
std::string CurrentPath() { return std::getenv("PATH") ? std::getenv("PATH") : ""; }

// Sets PATH for the whole process until the end of the block, and child programs started meanwhile
// inherit it. `saved` is initialised before the constructor's body runs, so it holds the value
// from before the change; the destructor also restores it when a failed ASSERT leaves the block
// early.
struct PathScope {
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  explicit PathScope(const std::string& path) { setenv("PATH", path.c_str(), 1); }
  ~PathScope() { setenv("PATH", saved.c_str(), 1); }
};

struct ExportTest : PrintFixture {
  // The driver and both hooks outlive a single test, and some tests store lambdas that refer to
  // their own local variables. Clearing them here keeps a later test from calling into variables
  // that are gone.
  ~ExportTest() override {
    CPPdfExportDialog::Driver() = nullptr;
    pdf_export::PageHook() = nullptr;
    pdf_export::OpenUrlHook() = nullptr;
  }
  /// The export dialog answers OK with the file and the choices set by `choose`.
  void Export(const fs::path& out, const std::function<void(CPPdfExportDialog&)>& choose = {},
              std::uint32_t command = 45080) {
    // The file and the choices are captured by value because the driver stays installed after
    // Export returns, until the next one replaces it or the fixture is destroyed.
    CPPdfExportDialog::Driver() = [out, choose](CPPdfExportDialog& d) {
      d.FileEdit()->setText(QString::fromStdString(out.string()));
      // Cleared before `choose` runs, since 45182 opens the dialog with mail chosen. A test that
      // wants mail sets it again in `choose`; the other way round this line would undo its choice.
      d.SendMail()->setChecked(false);
      if (choose) choose(d);
      d.accept();
      return d.result();
    };
    // The tests look at the output file and the message boxes as soon as this returns, so they
    // rely on the export running to its end inside the command.
    view->OnCommand(command);
  }
  // Directory iteration has no fixed order, so the names are sorted to let two listings be
  // compared with ==. Only this folder's own names are listed: a change inside a subfolder, or to
  // a file's contents, does not show.
  std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---- names and paper ----------------------------------------------------------------------------

TEST(PdfExportNames, TheTitleIsCutThenItsTenCharactersReplaced) {
  // The last row fixes the order of the two steps: the title is cut to 31 characters first, which
  // keeps the space after "the" and drops the final dot, so no underscore appears. The fourth row
  // holds the ten replaced characters, each giving one underscore.
  const struct {
    std::u16string title, proposed;
  } cases[] = {
      {u"Q3 results.pptx", u"Q3 results_pptx"},
      {u"plan:2024", u"plan_2024"},
      {u"a.b*c", u"a_b_c"},
      {u"/\\:*?\"><|.", u"__________"},
      {u"A forty character title of the quarter.", u"A forty character title of the "},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_export::ProposedName(c.title), c.proposed);
  // Forty characters go in and 31 come out.
  EXPECT_EQ(pdf_export::CutTitle(u"0123456789012345678901234567890123456789").size(), 31u);
  // Only the extension of the last path component counts: the dot in the folder `a.b` stays, and a
  // name without an extension gets .xps added.
  EXPECT_EQ(pdf_export::XpsPathFor("/t/a.b/deck.pdf"), "/t/a.b/deck.xps");
  EXPECT_EQ(pdf_export::XpsPathFor("/t/a.b/deck"), "/t/a.b/deck.xps");
}

TEST(PdfExportNames, ThePaperIsTheSlideInTenthsOfAMillimetreGivenPortrait) {
  // 540 pt is 540 × 254 / 72 = 1905 tenths of a millimetre in exact arithmetic. The expected 1904
  // pins what the float calculation yields, so a different rounding or order of operations shows
  // up here. The shorter side is the width for both decks, and only the orientation tells them
  // apart: 2 for landscape, 1 for portrait.
  const pdf_export::Paper landscape = pdf_export::PaperFor(720, 540, 0);
  EXPECT_EQ(landscape.orientation, 2);
  EXPECT_EQ(landscape.width, 1904);   // 540 pt, exchanged
  EXPECT_EQ(landscape.height, 2540);  // 720 pt (the float product is 2540 exactly)
  const pdf_export::Paper portrait = pdf_export::PaperFor(540, 720, 2);
  EXPECT_EQ(portrait.orientation, 1);
  EXPECT_EQ(portrait.width, 1904);
  EXPECT_EQ(portrait.height, 2540);
  // The layout must turn the portrait paper back into a landscape page. The lost tenth makes the
  // height 190.4 mm, about 539.7 pt, which the half point of tolerance takes in.
  const QSizeF points = pdf_export::PageLayoutFor(landscape).fullRect(QPageLayout::Point).size();
  EXPECT_NEAR(points.width(), 720, 0.5);
  EXPECT_NEAR(points.height(), 540, 0.5);
}

// ---- the export read back -------------------------------------------------------------------------

TEST_F(ExportTest, PagesSizesFontsAndTextsForLandscapeAndPortraitDecks) {
  for (bool portrait : {false, true}) {
    Open(3, portrait);
    const fs::path out = dir / (portrait ? "portrait.pdf" : "landscape.pdf");
    Export(out);
    SCOPED_TRACE(out.string());
    ASSERT_EQ(PdfPages(out), 3);
    const auto [w, h] = PdfPageSize(out);
    EXPECT_NEAR(w, portrait ? 540 : 720, 0.5);
    EXPECT_NEAR(h, portrait ? 720 : 540, 0.5);
    const std::string fonts = vltest::RunCommand("pdffonts " + Q(out));
    int listed = 0;
    std::istringstream rows(fonts);
    for (std::string row; std::getline(rows, row);) {
      // Skips pdffonts' heading, the dashes beneath it and blank lines, leaving one row per font.
      if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0 || row.empty()) continue;
      ++listed;
      // name type encoding emb sub uni object ID: "emb" is the column after the encoding.
      EXPECT_NE(row.find(" yes "), std::string::npos) << row;
    }
    // Without this, a pdffonts run that listed nothing would pass, as the loop would have had no
    // row to check.
    EXPECT_GT(listed, 0) << fonts;
    for (int p = 1; p <= 3; ++p) EXPECT_NE(PageText(out, p).find(Words(p)), std::string::npos) << p;
    EXPECT_TRUE(boxes->shown.empty());
    // The first deck's view is destroyed before the next pass opens another deck in the same
    // fixture.
    view.reset();
  }
}

TEST_F(ExportTest, SendPdfOpensWithMailChosenAndClearedItIsThePlainExport) {
  Open(1);
  FakeProgram(dir / "bin", "xdg-email");
  std::vector<bool> mailChosen;
  // This driver only looks at the mail box and rejects the dialog, so neither command exports
  // anything. Export installs its own driver further down.
  CPPdfExportDialog::Driver() = [&](CPPdfExportDialog& d) {
    mailChosen.push_back(d.SendMail()->isChecked());
    return static_cast<int>(QDialog::Rejected);
  };
  view->OnCommand(45080);
  view->OnCommand(45182);
  EXPECT_EQ(mailChosen, (std::vector<bool>{false, true}));
  {
    // The fake stands before the real mail program, so a call made by mistake would leave an .args
    // file instead of opening a mail.
    PathScope path((dir / "bin").string() + ":" + CurrentPath());
    Export(dir / "cleared.pdf", [](CPPdfExportDialog& d) { d.SendMail()->setChecked(false); }, 45182);
  }
  EXPECT_TRUE(fs::exists(dir / "cleared.pdf"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "xdg-email.args")) << "no mail without the choice";
}

TEST_F(ExportTest, ProtectionEncryptsWithThePermissionsAndNoOtherProgramSeesThePassword) {
  Open(2);
  const fs::path bin = dir / "bin";
  FakeProgram(bin, "gs");
  FakeProgram(bin, "xdg-email");
  const fs::path out = dir / "protected.pdf";
  {
    PathScope path(bin.string() + ":" + CurrentPath());
    // The two permissions get opposite values, so an export that swapped them or treated both
    // alike would fail the checks on `print:no` and `copy:yes`. The two passwords differ so that
    // each can be used and searched for separately.
    Export(out, [](CPPdfExportDialog& d) {
      d.Protect()->setChecked(true);
      d.UserPassword()->setText("open-sesame-41");
      d.OwnerPassword()->setText("owner-secret-97");
      d.AllowPrint()->setChecked(false);
      d.AllowCopy()->setChecked(true);
      d.AlsoXps()->setChecked(true);
      d.SendMail()->setChecked(true);
    });
  }
  EXPECT_TRUE(boxes->shown.empty()) << (boxes->shown.empty() ? "" : std::string(boxes->shown[0].text.begin(), boxes->shown[0].text.end()));
  ASSERT_TRUE(fs::exists(out));
  const std::string info = vltest::RunCommand("pdfinfo -upw open-sesame-41 " + Q(out));
  const auto encrypted = info.find("Encrypted:");
  ASSERT_NE(encrypted, std::string::npos) << info;
  // Checks that the first word after "Encrypted:" is "yes". Both sides count from just behind the
  // ten characters of the label: the left is where "yes" starts, the right is where the first
  // non-space stands. With six spaces between, both are 6; with "no" the left is npos and the
  // comparison fails.
  EXPECT_EQ(info.substr(encrypted + 10, info.find('\n', encrypted) - encrypted - 10).find("yes"),
            info.substr(encrypted + 10).find_first_not_of(' '))
      << info;
  EXPECT_EQ(PageText(out, 1).find(Words(1)), std::string::npos) << "no text without the password";
  EXPECT_NE(PageText(out, 2, "-upw open-sesame-41").find(Words(2)), std::string::npos);
  const std::string owner = vltest::RunCommand("pdfinfo -opw owner-secret-97 " + Q(out));
  EXPECT_NE(owner.find("print:no"), std::string::npos) << owner;
  EXPECT_NE(owner.find("copy:yes"), std::string::npos) << owner;
  EXPECT_NE(owner.find("AES-256"), std::string::npos) << owner;
  // The environment is searched as well as the arguments, since a password could reach a child
  // program either way. The records must exist first, because a search in a missing one would
  // prove nothing. Only the beginning of each password is searched for, so a shortened one is
  // found too.
  for (const char* file : {"gs.args", "gs.env", "xdg-email.args", "xdg-email.env"}) {
    ASSERT_TRUE(fs::exists(bin / file)) << file;
    const std::string recorded = ReadAll(bin / file);
    EXPECT_EQ(recorded.find("open-sesame"), std::string::npos) << file;
    EXPECT_EQ(recorded.find("owner-secret"), std::string::npos) << file;
  }
  // Comparing the whole list shows that the path arrives as a single argument and that nothing
  // else is passed.
  EXPECT_EQ(Lines(bin / "xdg-email.args"), (std::vector<std::string>{"--attach", out.string()}));
  const auto gsArgs = Lines(bin / "gs.args");
  EXPECT_NE(std::find(gsArgs.begin(), gsArgs.end(), "-sDEVICE=xpswrite"), gsArgs.end());
  EXPECT_NE(std::find(gsArgs.begin(), gsArgs.end(), "-dSAFER"), gsArgs.end());
  // The fake gs writes just three bytes to the file it is told to, so this shows that the copy
  // reaches its place beside the PDF, not that it is a valid XPS.
  EXPECT_TRUE(fs::exists(dir / "protected.xps"));
}

/// Two pages of text written with Qt's PDF writer, as another program's file.
void TwoPagePdf(const fs::path& file) {
  // The painter is declared after the writer and so is destroyed first, which ends the painting
  // while the writer still exists. The file is complete only once this function has returned.
  QPdfWriter writer(QString::fromStdString(file.string()));
  QPainter painter(&writer);
  QFont font("Liberation Sans");
  font.setPointSize(24);
  painter.setFont(font);
  // The writer's default resolution is 1200 dots an inch, so 1000 units are 60 pt from the left
  // and the top.
  painter.drawText(QPointF(1000, 1000), "Earlier first");
  writer.newPage();
  painter.drawText(QPointF(1000, 1000), "Earlier second");
}

TEST_F(ExportTest, AppendingPutsTheNewPagesAfterTheOldAndRefusesAFileThatIsNoPdf) {
  Open(3);
  const fs::path out = dir / "appended.pdf";
  TwoPagePdf(out);
  ASSERT_EQ(PdfPages(out), 2);
  // Two old pages and three new ones make five; slide p is then page p + 2.
  Export(out, [](CPPdfExportDialog& d) { d.Append()->setChecked(true); });
  ASSERT_EQ(PdfPages(out), 5);
  EXPECT_NE(PageText(out, 1).find("Earlier first"), std::string::npos);
  EXPECT_NE(PageText(out, 2).find("Earlier second"), std::string::npos);
  for (int p = 1; p <= 3; ++p) EXPECT_NE(PageText(out, p + 2).find(Words(p)), std::string::npos) << p;

  // The name ends in .pdf but the content is plain text, so the refusal has to come from reading
  // the file.
  const fs::path text = dir / "notes.pdf";
  std::ofstream(text) << "these are notes, not a PDF\n";
  const std::string before = ReadAll(text);
  // Taken before the export, so that a temporary file left beside the target would show as an
  // extra name.
  const auto entries = Entries(dir);
  Export(text, [](CPPdfExportDialog& d) { d.Append()->setChecked(true); });
  EXPECT_EQ(ReadAll(text), before);
  EXPECT_EQ(Entries(dir), entries);
  // The boxes gather over the whole test, so a count of one also shows that the successful append
  // above raised none.
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"holds no PDF"), std::u16string::npos);
}

TEST_F(ExportTest, TheXpsCopyHasThePdfsPagesAndLooksTheSame) {
  if (!vltest::HaveProgram("gs") || !vltest::HaveProgram("mutool")) GTEST_SKIP() << "gs or mutool missing";
  Open(2);
  // The space in both names tests that the path reaches Ghostscript in one piece.
  const fs::path out = dir / "with copy.pdf", xps = dir / "with copy.xps";
  Export(out, [](CPPdfExportDialog& d) { d.AlsoXps()->setChecked(true); });
  EXPECT_TRUE(boxes->shown.empty());
  ASSERT_TRUE(fs::exists(out));
  ASSERT_TRUE(fs::exists(xps));
  // mutool's trace of the XPS pages: one <page mediabox="l t r b"> a page, in points.
  const std::string trace = vltest::RunCommand("mutool draw -q -F trace -o - " + Q(xps) + " 2>/dev/null");
  int count = 0;
  for (std::size_t at = trace.find("<page mediabox=\""); at != std::string::npos;
       at = trace.find("<page mediabox=\"", at + 1)) {
    ++count;
    double l = 0, t = 0, r = 0, b = 0;
    // `<page mediabox="` is 16 characters long, so the scan starts at the first number; it needs
    // all four to work out the page's size.
    ASSERT_EQ(std::sscanf(trace.c_str() + at + 16, "%lf %lf %lf %lf", &l, &t, &r, &b), 4);
    EXPECT_NEAR(r - l, 720, 1);
    EXPECT_NEAR(b - t, 540, 1);
  }
  EXPECT_EQ(count, 2);
  const fs::path png = dir / "xps1.png";
  vltest::RunCommand("mutool draw -q -o " + Q(png) + " -w 1280 " + Q(xps) + " 1 2>/dev/null");
  QImage fromXps(QString::fromStdString(png.string()));
  ASSERT_FALSE(fromXps.isNull());
  // The height comes from the XPS picture, so both images have the same size even if the two
  // renderers round it differently.
  const auto fromPdf = oracles::RenderPdf(out, 1280, fromXps.height(), 1, 1);
  ASSERT_EQ(fromPdf.size(), 1u);
  EXPECT_EQ(oracles::ExpectSimilar(fromXps, fromPdf[0], oracles::kTextThreshold, "export-xps-page1"), "");
}

TEST_F(ExportTest, WithoutGhostscriptOrMailTheMessageNamesThePackageAndThePdfStays) {
  Open(1);
  // This folder becomes the whole PATH, with nothing behind it, so programs installed on the test
  // machine are not found either.
  const fs::path empty = dir / "empty-bin";
  fs::create_directories(empty);
  const fs::path out = dir / "alone.pdf";
  {
    PathScope path(empty.string());
    Export(out, [](CPPdfExportDialog& d) {
      d.AlsoXps()->setChecked(true);
      d.SendMail()->setChecked(true);
    });
  }
  EXPECT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir / "alone.xps"));
  // The order is part of the check: the mail program's message comes before Ghostscript's. The
  // count is asserted first because both entries are then indexed.
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_NE(boxes->shown[0].text.find(u"xdg-utils"), std::u16string::npos);
  EXPECT_NE(boxes->shown[1].text.find(u"ghostscript"), std::u16string::npos);
}

TEST_F(ExportTest, MailAndOpenGetTheExactPathInAFolderOfShellCharacters) {
  Open(1);
  // A shell would split this name at the semicolon and the space, expand the `$` and strip the
  // quotes. The path arrives unchanged only if it is passed as one argument.
  const fs::path folder = dir / "a;b $c \"d\"";
  fs::create_directories(folder);
  const fs::path bin = dir / "bin";
  FakeProgram(bin, "xdg-email");
  std::vector<QUrl> opened;
  // The hook takes the place of the real opener and answers true, as if the file had been opened.
  pdf_export::OpenUrlHook() = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  const fs::path out = folder / "deck.pdf";
  {
    PathScope path(bin.string() + ":" + CurrentPath());
    Export(out, [](CPPdfExportDialog& d) {
      d.SendMail()->setChecked(true);
      d.OpenAfter()->setChecked(true);
    });
  }
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(Lines(bin / "xdg-email.args"), (std::vector<std::string>{"--attach", out.string()}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  // A URL holds such characters percent-encoded, so the comparison is made after turning it back
  // into a local path.
  EXPECT_EQ(opened[0].toLocalFile().toStdString(), out.string());
}

TEST_F(ExportTest, AFailedWriteOrPageLeavesTheExistingFileAndNoTemporaryFile) {
  Open(3);
  // A file standing where the folder should be, and a folder standing where the file should be: the
  // rename cannot take place whoever runs the test.
  const fs::path blocker = dir / "blocker";
  std::ofstream(blocker) << "a file";
  const fs::path inFolder = dir / "in-folder.pdf";
  // With an entry inside, the folder can be neither replaced by a file nor deleted by a plain
  // remove.
  fs::create_directories(inFolder / "kept");
  std::vector<fs::path> targets = {blocker / "out.pdf", inFolder};
  fs::path readOnly;
  if (geteuid() != 0) {  // permissions bind everybody but the superuser
    readOnly = dir / "read-only";
    fs::create_directories(readOnly);
    std::ofstream(readOnly / "old.pdf") << "old bytes";
    // Without write permission no entry can be created, renamed or replaced here, while read and
    // execute still let the checks below list the folder and read the old file.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    targets.push_back(readOnly / "old.pdf");
  }
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    boxes->shown.clear();
    // Taken anew for each target. It covers only the top folder, which is why the insides of
    // `in-folder.pdf` and `read-only` are looked at after the loop.
    const auto entries = Entries(dir);
    Export(target);
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(Entries(dir), entries);
  }
  EXPECT_TRUE(fs::is_directory(inFolder / "kept"));
  if (!readOnly.empty()) {
    EXPECT_EQ(ReadAll(readOnly / "old.pdf"), "old bytes");
    EXPECT_EQ(Entries(readOnly), (std::vector<std::string>{"old.pdf"}));
    // Write permission comes back because the folder's entries cannot be deleted without it.
    fs::permissions(readOnly, fs::perms::owner_all);
  }

  // A page that fails ends the export at once: nothing is placed, the earlier file stays.
  const fs::path earlier = dir / "earlier.pdf";
  std::ofstream(earlier) << "earlier bytes";
  std::vector<int> pages;
  // The hook gets page numbers from 1, and false makes that page fail. Of the three pages the
  // second fails, so the list must end at 2.
  pdf_export::PageHook() = [&pages](int page) {
    pages.push_back(page);
    return page != 2;
  };
  boxes->shown.clear();
  const auto entries = Entries(dir);
  Export(earlier);
  EXPECT_EQ(pages, (std::vector<int>{1, 2})) << "no page after the failed one";
  EXPECT_EQ(ReadAll(earlier), "earlier bytes");
  EXPECT_EQ(Entries(dir), entries);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"could not be written"), std::u16string::npos);
}

// ---- corpus decks against independent readers -------------------------------------------------------

/// The slide parts of a package in presentation order (presentation.xml's list through its relationships).
std::vector<std::string> SlidePartsInOrder(const fs::path& package) {
  // A sldId element has two attributes with the local name `id`: its own plain one and the
  // relationship's. Only the latter is in a namespace, so the namespace test picks the
  // relationship ids, in the order of the slide list.
  const std::string ids = vltest::RunCommand(
      "unzip -p " + Q(package) + " ppt/presentation.xml | xmllint --xpath "
      "\"//*[local-name()='sldId']/@*[local-name()='id' and namespace-uri()!='']\" - 2>/dev/null");
  std::vector<std::string> parts;
  // Walks from one opening quote to the next. In ` r:id="rId2" r:id="rId3"` the first quote is at
  // 6 and its partner at 11, giving the four characters rId2; the search then goes on from 12 and
  // finds the quote before rId3.
  for (std::size_t at = ids.find('"'); at != std::string::npos; at = ids.find('"', ids.find('"', at + 1) + 1)) {
    const std::string rid = ids.substr(at + 1, ids.find('"', at + 1) - at - 1);
    std::string target = vltest::RunCommand(
        "unzip -p " + Q(package) + " ppt/_rels/presentation.xml.rels | xmllint --xpath \"string(//*[@Id='" + rid +
        "']/@Target)\" - 2>/dev/null");
    while (!target.empty() && std::isspace(static_cast<unsigned char>(target.back()))) target.pop_back();
    // A target may be absolute or relative to ppt/. `/ppt/slides/slide1.xml` loses five
    // characters, and both forms end as `ppt/slides/slide1.xml`, the name without a leading slash
    // that unzip expects.
    if (target.rfind("/ppt/", 0) == 0) target = target.substr(5);
    parts.push_back("ppt/" + target);
  }
  return parts;
}

/// The texts of a slide part (its a:t elements, in document order).
std::vector<std::string> SlideTexts(const fs::path& package, const std::string& part) {
  // Each a:t is read on its own (xmllint runs text nodes together).
  const std::string count = vltest::RunCommand("unzip -p " + Q(package) + " " + part +
                                               " | xmllint --xpath \"count(//*[local-name()='t'])\" - 2>/dev/null");
  std::vector<std::string> texts;
  // No output, as when the part cannot be read, counts as no texts.
  const int n = count.empty() ? 0 : std::atoi(count.c_str());
  // XPath counts from 1. The parentheses in the expression make the index run over the whole
  // slide; without them it would count within each parent element.
  for (int i = 1; i <= n; ++i)
    texts.push_back(vltest::RunCommand("unzip -p " + Q(package) + " " + part +
                                       " | xmllint --xpath \"string((//*[local-name()='t'])[" + std::to_string(i) +
                                       "])\" - 2>/dev/null"));
  return texts;
}

/// The words of a text, whitespace dropped and the Latin ligatures spelled out.
// Whether some installed font has every letter of the text (fontconfig asked once per letter); a
// letter no font has is drawn as the missing-glyph box, which the PDF's text map cannot name.
bool SomeFontHasEveryLetter(const std::string& text) {
  // Kept between calls, so a letter costs one fc-list process in the whole run.
  static std::map<char32_t, bool> known;
  for (char32_t c : QString::fromStdString(text).toUcs4()) {
    // Letters below U+0300, which include the accented Latin ones, are taken as present without
    // asking.
    if (c < 0x300) continue;
    auto it = known.find(c);
    if (it == known.end()) {
      char query[64];
      std::snprintf(query, sizeof query, "fc-list ':charset=%x' family", static_cast<unsigned>(c));
      // fc-list prints the matching families, so empty output means that no installed font has the
      // letter.
      it = known.emplace(c, !vltest::RunCommand(query).empty()).first;
    }
    if (!it->second) return false;
  }
  return true;
}

std::string Squeezed(std::string text) {
  // The five sequences are U+FB00 to U+FB04 in UTF-8. Readers may report either the ligature or
  // its letters, and may break lines elsewhere than the package does, so both sides are brought to
  // one form: "ﬁnal plan" becomes "finalplan".
  for (const auto& [ligature, letters] : std::initializer_list<std::pair<std::string, std::string>>{
           {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"},
           {"\xEF\xAC\x84", "ffl"}})
    for (std::size_t at = text.find(ligature); at != std::string::npos; at = text.find(ligature, at))
      text.replace(at, ligature.size(), letters);
  std::string out;
  // The cast is needed because isspace is undefined for negative values, which the bytes of a
  // UTF-8 letter can be where char is signed.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

TEST_F(ExportTest, CorpusDecksAgainstPopplerAndLibreOffice) {
  VL_REQUIRE_SHARED(shared);
  struct Deck {
    const char* file;
    bool pixels;              // compared with LibreOffice's PDF
    // The keys are page numbers counted from 1.
    std::map<int, double> higher;  // pages with a higher figure than the text threshold, and why below
  };
  // Pages 2 and 4 of the shapes deck hold rotated shapes, whose text LibreOffice turns otherwise (the
  // slide-image checks carry the same figures); the text deck's runs with character spacing, highlights
  // and vertical text are not in the text model, so only its texts are compared.
  const Deck decks[] = {
      {"pptxgenjs/pgj-preset-shapes.pptx", true, {{2, 0.09}, {4, 0.08}}},
      {"pptxgenjs/pgj-text.pptx", false, {}},
  };
  // Texts the PDF holds otherwise than the package, and why.
  const std::map<std::pair<std::string, std::string>, const char*> otherwise = {
      {{"pgj-preset-shapes.pptx", "Custom geometry (custGeom)"},
       "the font's \"ti\" ligature glyph has no Unicode value in the PDF's text map: readers drop the two letters"},
      {{"pgj-text.pptx", "Rotated 30 degrees"}, "turned text is drawn through an image layer, not as PDF text"},
      {{"pgj-text.pptx", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
       "right-to-left text comes out in visual order with presentation forms"},
      {{"pgj-text.pptx", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}, "right-to-left text comes out in visual order"},
  };
  for (const Deck& d : decks) {
    const fs::path package = shared / "corpus" / d.file;
    SCOPED_TRACE(package.string());
    OpenFile(package);
    const int slides = doc->GetSlideCount();
    const fs::path out = dir / (package.stem().string() + ".pdf");
    Export(out);
    ASSERT_TRUE(fs::exists(out));
    ASSERT_EQ(PdfPages(out), slides);
    const auto [w, h] = PdfPageSize(out);
    EXPECT_NEAR(w, doc->PageSetup().width, 0.5);
    EXPECT_NEAR(h, doc->PageSetup().height, 0.5);
    const std::string fonts = vltest::RunCommand("pdffonts " + Q(out));
    std::istringstream rows(fonts);
    for (std::string row; std::getline(rows, row);) {
      if (!row.empty() && row.rfind("name", 0) != 0 && row.rfind("----", 0) != 0) {
        EXPECT_NE(row.find(" yes "), std::string::npos) << row;
      }
    }

    const auto parts = SlidePartsInOrder(package);
    // Asserted because the loop below indexes `parts` by slide number.
    ASSERT_EQ(static_cast<int>(parts.size()), slides);
    int compared = 0;
    for (int p = 1; p <= slides; ++p) {
      // In drawing order (-raw): boxes side by side are not interleaved line by line.
      const std::string page = Squeezed(PageText(out, p, "-raw"));
      // Each search starts behind the last match, so the texts must come in the package's order
      // and a repeated text needs its own occurrence. A text of 5 bytes found at 10 moves this to
      // 15; a missing one leaves it where it was.
      std::size_t from = 0;
      for (const std::string& text : SlideTexts(package, parts[static_cast<std::size_t>(p - 1)])) {
        // Counted before the exceptions are sorted out, so it tells that texts were read, not how
        // many were searched for.
        ++compared;
        const std::string words = Squeezed(text);
        if (words.empty()) continue;
        // The table's text has to match only the beginning of the slide's text, and the file name
        // must match in full.
        bool known = false;
        for (const auto& [key, why] : otherwise)
          known |= key.first == package.filename().string() && text.rfind(key.second, 0) == 0;
        if (known || !SomeFontHasEveryLetter(text)) continue;
        const std::size_t at = page.find(words, from);
        EXPECT_NE(at, std::string::npos) << "page " << p << ": \"" << text << "\" after " << from << " in " << page;
        if (at != std::string::npos) from = at + words.size();
      }
    }
    EXPECT_GT(compared, 0) << "the package's texts were read";

    if (!d.pixels) continue;
    // Goes on to the next deck instead of skipping the test, since the sizes, fonts and texts have
    // been checked by now.
    if (auto why = oracles::LibreOfficeUnavailable()) {
      std::printf("LibreOffice comparison skipped: %s\n", why->c_str());
      continue;
    }
    const oracles::Conversion c = oracles::Convert({package}, "pdf");
    // Has to come before the check on ok(): a conversion that was left out is passed over, while
    // one that was tried and failed fails the test.
    if (c[0].status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(c[0].ok()) << c[0].message;
    const auto ours = oracles::RenderPdf(out, 1280), theirs = oracles::RenderPdf(c[0].output, 1280);
    // The loop runs over our pages and uses the same index for theirs, so the counts must agree
    // first.
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t p = 0; p < ours.size(); ++p) {
      // `p` counts from 0 and the keys from 1: the second page has p = 1, finds key 2 and is
      // compared with 0.09 in the shapes deck. A page without an entry gets the usual text
      // threshold.
      const auto higher = d.higher.find(static_cast<int>(p + 1));
      const double threshold = higher == d.higher.end() ? oracles::kTextThreshold : higher->second;
      EXPECT_EQ(oracles::ExpectSimilar(ours[p], theirs[p], threshold,
                                       "pdf-export-" + package.stem().string() + "-" + std::to_string(p + 1)),
                "");
    }
  }
}

}  // namespace
