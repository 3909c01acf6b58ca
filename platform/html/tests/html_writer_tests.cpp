// The HTML writer over a presentation of its own (texts, notes, hidden slides, pictures drawn here):
// the pages it produces with the project's templates, what each setting means in them, the settings it
// refuses, and its failures. Pages are checked by tidy and by headless Chromium's DOM where those
// programs are installed.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/base/Utf.h"
#include "platform/html/HtmlWriter.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using html::Failure;

struct Slide {
  std::u16string title;
  std::vector<std::u16string> texts;
  std::u16string notes;
  bool hidden = false;
  QColor colour = Qt::blue;
};

/// A presentation held in the test; pictures are a colour with the slide number's stripes.
class Deck : public html::IHtmlSource {
public:
  std::vector<Slide> slides;
  std::array<std::uint32_t, 5> scheme = {0x00F0E0D0, 0x00102030, 0x000000FF, 0x00FF0000, 0x00800080};
  int failPictureOf = -1;  ///< a slide whose picture cannot be written
  std::vector<std::tuple<int, int, int>> pictures;  ///< index, width, height as asked

  int SlideCount() const override { return static_cast<int>(slides.size()); }
  std::u16string SlideTitle(int i) const override { return slides[i].title; }
  std::vector<std::u16string> SlideTexts(int i) const override { return slides[i].texts; }
  std::u16string SlideNotes(int i) const override { return slides[i].notes; }
  bool IsSlideHidden(int i) const override { return slides[i].hidden; }
  void SlideSize(double& w, double& h) const override {
    w = 720;
    h = 540;
  }
  std::array<std::uint32_t, 5> SchemeColors() const override { return scheme; }
  bool WriteSlidePicture(int i, const fs::path& path, int width, int height, std::uint32_t format,
                         std::string& reason) override {
    pictures.emplace_back(i, width, height);
    if (i == failPictureOf) {
      reason = "refused by the test";
      return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(slides[i].colour);
    const char* kind = format == 2 ? "PNG" : "JPEG";
    return image.save(QString::fromStdString(path.string()), kind);
  }
};

Deck Hostile() {
  Deck d;
  d.slides = {
      {u"Tom & Jerry <b>\"quoted\"</b>", {u"<script>alert(1)</script>\rsecond & last", u"it's"}, u"Notes of one\rline two"},
      {u"Hidden one", {u"never shown"}, u"", true, Qt::red},
      {u"", {u"Untitled body"}, u"", false, Qt::green},
      {u"Fourth {{PAGE_TITLE}}", {u"\u00e9t\u00e9 \U0001F600"}, u"", false, Qt::yellow},
  };
  return d;
}

HtmlExportSettings Defaults(const fs::path& out) {
  HtmlExportSettings s;
  SetWizardDefaults(s);
  s.templateRoot = base::Utf8ToUtf16(std::string(VL_TEMPLATE_DIR) + "/");
  s.templateFolder = base::Utf8ToUtf16(std::string(VL_TEMPLATE_DIR) + "/Board/");
  s.pageExtension = u"html";
  s.imageFolder = u"img";
  s.outputPath = base::Utf8ToUtf16((out / "index.html").string());
  s.documentPath = u"/home/user/talk & more.pptx";
  return s;
}

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("vl-html-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::all, ec);
    for (auto& e : fs::recursive_directory_iterator(path, ec)) fs::permissions(e.path(), fs::perms::all, ec);
    fs::remove_all(path, ec);
  }
  static inline int counter = 0;
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Every file under the folder, relative, sorted.
std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Pages(const fs::path& folder) {
  std::vector<std::string> out;
  for (const std::string& f : Files(folder))
    if (f.size() > 5 && f.substr(f.size() - 5) == ".html") out.push_back(f);
  return out;
}

bool Installed(const char* program) {
  return vltest::RunCommand(std::string("command -v ") + program + " 2>/dev/null").find(program) != std::string::npos;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

/// The DOM Chromium builds of a page (empty when Chromium is not installed).
std::string ChromiumDom(const fs::path& page) {
  return vltest::RunCommand("timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --dump-dom 'file://" +
                            page.string() + "' 2>/dev/null");
}

/// The links and sources of a page's markup.
std::vector<std::string> References(const std::string& markup) {
  std::vector<std::string> out;
  static const std::regex ref(R"re((?:href|src)="([^"]*)")re");
  for (auto it = std::sregex_iterator(markup.begin(), markup.end(), ref); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string Unescaped(std::string url) {
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (url.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else {
      out += url[i];
    }
  }
  return out;
}

/// What is wrong with the pages of an export: scripts, references outside the folder or to missing
/// files, tidy's errors, and with `browser` Chromium's view of them (about a second a page).
std::string CheckPages(const fs::path& folder, bool browser = false) {
  std::ostringstream problems;
  const bool tidy = Installed("tidy"), chromium = browser && Installed("chromium-headless-shell");
  const fs::path root = fs::canonical(folder);
  for (const std::string& name : Pages(folder)) {
    const fs::path page = folder / name;
    const std::string markup = Read(page);
    if (markup.find("<script") != std::string::npos) problems << name << ": a script element\n";
    if (markup.rfind("<!DOCTYPE html>", 0) != 0) problems << name << ": no document type\n";
    if (markup.find("<html lang=\"en\">") == std::string::npos) problems << name << ": no language\n";
    std::string dom = markup;
    if (chromium) {
      dom = ChromiumDom(page);
      if (dom.find("<body") == std::string::npos) problems << name << ": Chromium gave no DOM\n";
      if (dom.find("<script") != std::string::npos) problems << name << ": a script element in Chromium's DOM\n";
    }
    for (const std::string& ref : References(dom)) {
      if (ref.find(':') != std::string::npos || ref.empty() || ref[0] == '/') {
        problems << name << ": a reference that is not relative: " << ref << "\n";
        continue;
      }
      std::error_code ec;
      const fs::path target = fs::weakly_canonical(page.parent_path() / Unescaped(ref), ec);
      const std::string t = target.string(), r = root.string() + "/";
      if (t.compare(0, r.size(), r) != 0 || !fs::is_regular_file(target))
        problems << name << ": " << ref << " is no file of the export\n";
    }
    if (tidy) {
      const std::string errors = vltest::RunCommand("tidy -errors -quiet " + Quoted(page) + " 2>&1");
      if (errors.find("Error:") != std::string::npos) problems << name << ": tidy: " << errors << "\n";
    }
  }
  return problems.str();
}

// ---- helpers ------------------------------------------------------------------------------------------

TEST(HtmlWriterHelpers, EscapingSubstitutionAndNames) {
  EXPECT_EQ(html::EscapeHtml(u"<a href=\"x\">Tom & 'Jerry'</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
  EXPECT_EQ(html::EscapeHtml(u"one\rtwo\vthree", true), "one<br>two<br>three");
  EXPECT_EQ(html::EscapeHtml(u"one\rtwo"), "one two");
  EXPECT_EQ(html::EscapeHtml(std::u16string(u"a\u0001b\u0000c\uFFFE", 6)), "abc");
  EXPECT_EQ(html::EscapeHtml(std::u16string(1, char16_t(0xD800)) + u"x"), "x");  // a lone half of a pair
  EXPECT_EQ(html::EscapeHtml(u"\u00e9"), "\xc3\xa9");

  const std::map<std::string, std::string> values = {{"A", "{{B}}"}, {"B", "b"}};
  EXPECT_EQ(html::FillTemplate("x{{A}}y{{B}}z{{C}}", values), "x{{B}}ybz");  // one pass; unknown names empty
  EXPECT_EQ(html::FillTemplate("{{ not a name }} {{A", values), "{{ not a name }} {{A");

  for (const char16_t* good : {u"img", u"pictures 2", u".hidden"}) EXPECT_TRUE(html::IsPlainFolderName(good));
  for (const char16_t* bad : {u"", u".", u"..", u"../x", u"a/b", u"a\\b", u"/abs"}) EXPECT_FALSE(html::IsPlainFolderName(bad));
  for (const char16_t* good : {u"html", u"htm", u"X1"}) EXPECT_TRUE(html::IsPageExtension(good));
  for (const char16_t* bad : {u"", u"htm/../x", u"h.tml", u"h tml", u"abcdefghijk", u"\u00e9"})
    EXPECT_FALSE(html::IsPageExtension(bad));
}

// ---- the produced pages -------------------------------------------------------------------------------

TEST(HtmlWriter, TheDefaultExport) {
  TempDir dir;
  const fs::path out = dir.path / "new" / "talk";
  Deck deck = Hostile();
  auto writer = html::CreateHtmlWriter();
  writer->setSource(deck);
  ASSERT_EQ(writer->exportHtml(Defaults(out)), 0) << base::Utf16ToUtf8(writer->lastResult().Message());
  EXPECT_TRUE(writer->lastResult().ok());
  EXPECT_EQ(Files(out), (std::vector<std::string>{"common.css", "first.svg", "home.svg", "img/slide1.jpg",
                                                  "img/slide3.jpg", "img/slide4.jpg", "img/thumb1.jpg",
                                                  "img/thumb3.jpg", "img/thumb4.jpg", "index.html", "last.svg",
                                                  "next.svg", "previous.svg", "slide1.html", "slide3.html",
                                                  "slide4.html", "template.css"}));
  EXPECT_EQ(CheckPages(out, true), "");

  // Pictures in the format and size asked, thumbnails with the slide's aspect inside 100 x 100.
  for (const char* name : {"img/slide1.jpg", "img/thumb3.jpg"}) {
    QImageReader reader(QString::fromStdString((out / name).string()));
    EXPECT_EQ(reader.format(), "jpeg") << name;
    EXPECT_EQ(reader.size(), std::string(name).find("thumb") != std::string::npos ? QSize(100, 75) : QSize(800, 600)) << name;
  }

  const std::string first = Read(out / "slide1.html");
  EXPECT_NE(first.find("<title>Tom &amp; Jerry &lt;b&gt;&quot;quoted&quot;&lt;/b&gt;</title>"), std::string::npos);
  EXPECT_NE(first.find("alt=\"Tom &amp; Jerry"), std::string::npos);
  EXPECT_NE(first.find("Slide 1 of 3"), std::string::npos);
  EXPECT_NE(Read(out / "slide4.html").find("Slide 3 of 3"), std::string::npos);
  EXPECT_NE(Read(out / "slide4.html").find("Fourth {{PAGE_TITLE}}"), std::string::npos);
  EXPECT_NE(Read(out / "slide3.html").find("<title>Slide 3</title>"), std::string::npos);
  // Without the option bits: no texts, no notes, no refresh, no title block.
  EXPECT_EQ(first.find("alert"), std::string::npos);
  EXPECT_EQ(first.find("Notes of one"), std::string::npos);
  EXPECT_EQ(first.find("refresh"), std::string::npos);
  EXPECT_EQ(Read(out / "index.html").find("title-block"), std::string::npos);
  // The navigation: the next page of slide 1 is slide 3 (slide 2 is hidden).
  EXPECT_NE(first.find("href=\"slide3.html\" title=\"Next slide\""), std::string::npos);

}

TEST(HtmlWriter, EachSettingAsItsMeaningSays) {
  struct Row {
    const char* what;
    std::function<void(HtmlExportSettings&)> set;
    std::function<void(const fs::path& out, Deck& deck)> check;
  };
  const std::vector<Row> rows = {
      {"structure 1: the notes under the picture",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kTypeChoice, s.typeChoice = 1; },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "slide1.html");
         EXPECT_NE(page.find("<p>Notes of one</p>\n<p>line two</p>"), std::string::npos);
         EXPECT_LT(page.find("slide-picture"), page.find("Notes of one"));
       }},
      {"structure 2: a column of every slide's title",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kTypeChoice, s.typeChoice = 2; },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "slide3.html");
         EXPECT_NE(page.find("<li><a href=\"slide1.html\">Tom &amp; Jerry"), std::string::npos);
         EXPECT_NE(page.find("<li class=\"current\">Slide 3</li>"), std::string::npos);
         EXPECT_NE(page.find("<li><a href=\"slide4.html\">Fourth"), std::string::npos);
         EXPECT_EQ(page.find("Hidden one"), std::string::npos);
       }},
      {"structure 3: all slides on the start page, no slide pages",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kTypeChoice, s.typeChoice = 3; },
       [](const fs::path& out, Deck&) {
         EXPECT_EQ(Pages(out), std::vector<std::string>{"index.html"});
         const std::string page = Read(out / "index.html");
         EXPECT_NE(page.find("src=\"img/slide1.jpg\""), std::string::npos);
         EXPECT_NE(page.find("src=\"img/slide4.jpg\""), std::string::npos);
         EXPECT_FALSE(fs::exists(out / "img" / "thumb1.jpg"));
       }},
      {"0x1 clear: structure 0 whatever typeChoice says",
       [](HtmlExportSettings& s) { s.typeChoice = 3; },
       [](const fs::path& out, Deck&) { EXPECT_TRUE(fs::exists(out / "slide1.html")); }},
      {"0x8: the title and the texts in drawing order",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kSlideText; },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "slide1.html");
         const std::size_t title = page.find("<h2>Tom &amp; Jerry"), script = page.find("&lt;script&gt;alert(1)"),
                           second = page.find("<p>second &amp; last</p>"), last = page.find("<p>it&#39;s</p>");
         EXPECT_NE(title, std::string::npos);
         EXPECT_LT(title, script);
         EXPECT_LT(script, second);
         EXPECT_LT(second, last);
         EXPECT_NE(last, std::string::npos);
         EXPECT_NE(Read(out / "slide4.html").find("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"), std::string::npos);
       }},
      {"0x2: on to the next page after the interval, none from the last",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kAutoAdvance, s.intervalSeconds = 7; },
       [](const fs::path& out, Deck&) {
         EXPECT_NE(Read(out / "slide1.html").find("<meta http-equiv=\"refresh\" content=\"7; url=slide3.html\">"),
                   std::string::npos);
         EXPECT_EQ(Read(out / "slide4.html").find("refresh"), std::string::npos);
       }},
      {"0x2 and 0x40: the last page goes on to the first",
       [](HtmlExportSettings& s) { s.flags |= html_flags::kAutoAdvance | html_flags::kLoop; },
       [](const fs::path& out, Deck&) {
         EXPECT_NE(Read(out / "slide4.html").find("content=\"5; url=slide1.html\""), std::string::npos);
       }},
      {"0x4, 0x100, 0x200: the title block with the date and the file name",
       [](HtmlExportSettings& s) {
         s.flags |= html_flags::kTitlePage | html_flags::kExportDate | html_flags::kFileName;
         s.titleText1 = u"My <talk>";
         s.titleText2 = u"A. Author";
         s.titleText3 = u"a@example.org";
         s.titleText4 = u"More & more";
       },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "index.html");
         EXPECT_NE(page.find("<title>My &lt;talk&gt;</title>"), std::string::npos);
         EXPECT_NE(page.find("<h1>My &lt;talk&gt;</h1>"), std::string::npos);
         EXPECT_NE(page.find(">A. Author<"), std::string::npos);
         EXPECT_NE(page.find(">a@example.org<"), std::string::npos);  // as text, no mail link
         EXPECT_EQ(page.find("mailto"), std::string::npos);
         EXPECT_NE(page.find(">More &amp; more<"), std::string::npos);
         EXPECT_NE(page.find("<time datetime=\""), std::string::npos);
         EXPECT_NE(page.find(">talk &amp; more.pptx<"), std::string::npos);
       }},
      {"titleText5 without 0x80: the line without the counter",
       [](HtmlExportSettings& s) { s.flags = 0, s.titleText5 = u"Line & co"; },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "slide1.html");
         EXPECT_NE(page.find("Line &amp; co"), std::string::npos);
         EXPECT_EQ(page.find("Slide 1 of"), std::string::npos);
       }},
      {"PNG at 640 x 480, thumbnails of 120 x 40 in 2 columns, pictures beside the pages",
       [](HtmlExportSettings& s) {
         s.imageFormat = 2, s.imageWidth = 640, s.imageHeight = 480;
         s.extraWidth = 120, s.extraHeight = 40, s.extraValue = 2;
         s.imageFolder = u"";
         s.pageExtension = u"htm";
       },
       [](const fs::path& out, Deck& deck) {
         EXPECT_TRUE(fs::exists(out / "slide1.png"));
         EXPECT_TRUE(fs::exists(out / "slide4.htm"));
         EXPECT_EQ(QImageReader(QString::fromStdString((out / "slide3.png").string())).size(), QSize(640, 480));
         EXPECT_EQ(QImageReader(QString::fromStdString((out / "thumb3.png").string())).size(), QSize(53, 40));
         const std::string page = Read(out / "index.html");
         EXPECT_NE(page.find("width=\"53\" height=\"40\""), std::string::npos);
         // Two cells in the first row, one in the second.
         const std::size_t second = page.find("</tr>");
         EXPECT_NE(page.find("thumb3.png"), std::string::npos);
         EXPECT_LT(page.find("thumb3.png"), second);
         EXPECT_GT(page.find("thumb4.png"), second);
       }},
      {"colour choice 2: the record's five colours",
       [](HtmlExportSettings& s) {
         s.colorChoice = 2;
         s.backgroundColor = 0x00336699, s.textColor = 0x00010203, s.accentColor = 0x00AABBCC;
         s.linkColor = 0x00112233, s.followedLinkColor = 0x00445566;
       },
       [](const fs::path& out, Deck&) {
         const std::string page = Read(out / "slide1.html");
         for (const char* c : {"body { background: #996633 !important; color: #030201 !important; }",
                               ".navigation { background: #ccbbaa !important; }", "a:link { color: #332211 !important; }",
                               "a:visited { color: #665544 !important; }"})
           EXPECT_NE(page.find(c), std::string::npos) << c;
       }},
      {"colour choice 1: the presentation's scheme",
       [](HtmlExportSettings& s) { s.colorChoice = 1; },
       [](const fs::path& out, Deck&) {
         EXPECT_NE(Read(out / "index.html").find("body { background: #d0e0f0 !important; color: #302010 !important; }"), std::string::npos);
       }},
      {"the second template", [](HtmlExportSettings& s) {
         s.templateFolder = base::Utf8ToUtf16(std::string(VL_TEMPLATE_DIR) + "/Plain/");
       },
       [](const fs::path& out, Deck&) { EXPECT_NE(Read(out / "slide1.html").find("class=\"plain"), std::string::npos); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fs::path out = dir.path / "out";
    Deck deck = Hostile();
    HtmlExportSettings s = Defaults(out);
    row.set(s);
    auto writer = html::CreateHtmlWriter();
    writer->setSource(deck);
    ASSERT_EQ(writer->exportHtml(s), 0) << base::Utf16ToUtf8(writer->lastResult().Message());
    row.check(out, deck);
    EXPECT_EQ(CheckPages(out), "");
  }
}

TEST(HtmlWriter, EverythingOnInABrowser) {
  TempDir dir;
  const fs::path out = dir.path / "all";
  Deck deck = Hostile();
  HtmlExportSettings s = Defaults(out);
  s.flags = 0x80 | html_flags::kTypeChoice | html_flags::kAutoAdvance | html_flags::kLoop | html_flags::kTitlePage |
            html_flags::kSlideText | html_flags::kExportDate | html_flags::kFileName;
  s.typeChoice = 2;
  s.titleText1 = u"<script>alert(1)</script>";
  s.titleText3 = u"a@example.org";
  s.titleText5 = u"\"quoted\" & <i>line</i>";
  s.colorChoice = 2;
  auto writer = html::CreateHtmlWriter();
  writer->setSource(deck);
  ASSERT_EQ(writer->exportHtml(s), 0) << base::Utf16ToUtf8(writer->lastResult().Message());
  EXPECT_EQ(CheckPages(out), "");
  if (!Installed("chromium-headless-shell")) GTEST_SKIP() << "chromium-headless-shell is not installed";
  // The hostile texts are text in the browser's DOM, and it holds no script element.
  const std::string first = ChromiumDom(out / "slide1.html");
  EXPECT_NE(first.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << first;
  EXPECT_EQ(first.find("<script"), std::string::npos);
  const std::string start = ChromiumDom(out / "index.html");
  EXPECT_EQ(start.find("<script"), std::string::npos);
  EXPECT_NE(start.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"), std::string::npos) << start;
  const std::string page = ChromiumDom(out / "slide4.html");
  EXPECT_NE(page.find("content=\"5; url=slide1.html\""), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;i&gt;line&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(page.find("Slide 3 of 3"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"slide3.html\">Slide 3</a>"), std::string::npos);
}

TEST(HtmlWriter, AScreenshotShowsThePictureAndTheChosenBackground) {
  if (!Installed("chromium-headless-shell")) GTEST_SKIP() << "chromium-headless-shell is not installed";
  TempDir dir;
  const fs::path out = dir.path / "shot";
  Deck deck = Hostile();
  HtmlExportSettings s = Defaults(out);
  s.imageFormat = 2;  // PNG keeps the picture's green exact
  s.colorChoice = 2;
  s.backgroundColor = 0x00336699;
  auto writer = html::CreateHtmlWriter();
  writer->setSource(deck);
  ASSERT_EQ(writer->exportHtml(s), 0);
  // The second slide page is slide 3's (slide 2 is hidden); its picture is plain green.
  const fs::path shot = dir.path / "shot.png";
  vltest::RunCommand("timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --hide-scrollbars "
                     "--window-size=1200,1000 --screenshot='" + shot.string() + "' 'file://" +
                     (out / "slide3.html").string() + "' 2>/dev/null");
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  QRect green;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 250 && c.red() < 5 && c.blue() < 5) green |= QRect(x, y, 1, 1);
    }
  EXPECT_EQ(green.size(), QSize(800, 600));
  EXPECT_GT(green.top(), 40);  // below the navigation bar and the slide line
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0x99, 0x66, 0x33));
}

// ---- refusals and failures ----------------------------------------------------------------------------

TEST(HtmlWriter, SettingsThatWouldWriteOutsideAreRefused) {
  struct Row {
    const char* what;
    std::function<void(HtmlExportSettings&)> set;
    Failure failure;
  };
  const std::vector<Row> rows = {
      {"image folder ../x", [](HtmlExportSettings& s) { s.imageFolder = u"../x"; }, Failure::kSettings},
      {"image folder a/b", [](HtmlExportSettings& s) { s.imageFolder = u"a/b"; }, Failure::kSettings},
      {"image folder ..", [](HtmlExportSettings& s) { s.imageFolder = u".."; }, Failure::kSettings},
      {"page extension htm/../x", [](HtmlExportSettings& s) { s.pageExtension = u"htm/../x"; }, Failure::kSettings},
      {"picture width -12", [](HtmlExportSettings& s) { s.imageWidth = static_cast<std::uint32_t>(-12); },
       Failure::kSettings},
      {"picture height 10001", [](HtmlExportSettings& s) { s.imageHeight = 10001; }, Failure::kSettings},
      {"thumbnail width 0", [](HtmlExportSettings& s) { s.extraWidth = 0; }, Failure::kSettings},
      {"picture format 3", [](HtmlExportSettings& s) { s.imageFormat = 3; }, Failure::kSettings},
      {"an output path naming a folder", [](HtmlExportSettings& s) { *s.outputPath += u"/"; }, Failure::kSettings},
      {"a template folder without page templates", [](HtmlExportSettings& s) { s.templateFolder = u"/nonexistent/"; },
       Failure::kTemplate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fs::path out = dir.path / "out";
    Deck deck = Hostile();
    HtmlExportSettings s = Defaults(out);
    row.set(s);
    auto writer = html::CreateHtmlWriter();
    writer->setSource(deck);
    EXPECT_NE(writer->exportHtml(s), 0);
    EXPECT_EQ(writer->lastResult().failure, row.failure);
    EXPECT_FALSE(writer->lastResult().Message().empty());
    EXPECT_TRUE(writer->lastResult().written.empty());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Files(dir.path), std::vector<std::string>{});
    EXPECT_TRUE(deck.pictures.empty());
  }
}

TEST(HtmlWriter, FailuresNameWhatFailedAndLeaveTheEarlierExport) {
  TempDir dir;
  const fs::path out = dir.path / "out";
  Deck deck = Hostile();
  auto writer = html::CreateHtmlWriter();
  writer->setSource(deck);
  ASSERT_EQ(writer->exportHtml(Defaults(out)), 0);
  const std::string start = Read(out / "index.html"), page = Read(out / "slide1.html");
  const std::vector<std::string> files = Files(out);

  // A picture that cannot be written: the answer names it, the earlier pages stay, nothing half-made.
  deck.failPictureOf = 2;
  deck.slides[0].title = u"Changed";
  EXPECT_NE(writer->exportHtml(Defaults(out)), 0);
  EXPECT_EQ(writer->lastResult().failure, Failure::kFile);
  EXPECT_NE(writer->lastResult().Message().find(u"slide3.jpg"), std::u16string::npos);
  EXPECT_EQ(writer->lastResult().reason, "refused by the test");
  EXPECT_EQ(Read(out / "index.html"), start);
  EXPECT_EQ(Read(out / "slide1.html"), page);
  EXPECT_EQ(Files(out), files);

  // An output folder that cannot be made (a file stands in its place).
  std::ofstream(dir.path / "file") << "x";
  HtmlExportSettings s = Defaults(dir.path / "file" / "out");
  EXPECT_NE(writer->exportHtml(s), 0);
  EXPECT_EQ(writer->lastResult().failure, Failure::kFolder);
  EXPECT_NE(writer->lastResult().Message().find(base::Utf8ToUtf16((dir.path / "file" / "out").string())),
            std::u16string::npos);

  // A read-only output folder.
  const fs::path locked = dir.path / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  ::chmod(dir.path.c_str(), 0755);
  deck.failPictureOf = -1;
  auto attempt = [&]() -> std::string {
    if (writer->exportHtml(Defaults(locked)) == 0) return "the export succeeded";
    if (writer->lastResult().failure == Failure::kNone) return "no failure";
    if (writer->lastResult().Message().find(base::Utf8ToUtf16(locked.string())) == std::u16string::npos)
      return "the message does not name the folder: " + base::Utf16ToUtf8(writer->lastResult().Message());
    return "";
  };
  if (::geteuid() == 0) {
    // The superuser writes anywhere: the export runs with the effective user "nobody".
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    const std::string outcome = attempt();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    EXPECT_EQ(outcome, "");
  } else {
    EXPECT_EQ(attempt(), "");
  }
  EXPECT_EQ(Files(locked), std::vector<std::string>{});
}

}  // namespace
