/*
 * Turns a presentation, reached through an IHtmlSource, into a folder of HTML pages and pictures.
 * exportHtml checks the settings and reads the templates before it creates anything; it then lists
 * the shown slides, makes the folders, copies the shared files and writes pictures, slide pages
 * and start page. Const piece methods each return an HTML fragment, and FillTemplate puts the
 * fragments into the template text by name. The steps share the writer's fields, so Check,
 * ReadTemplates and the list of shown slides must come before any piece is built. The first step
 * that fails records its reason through Refuse and ends the export with 1; files already written
 * stay in the result's list.
 */
#include "platform/html/HtmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/Paths.h"
#include "platform/base/Resources.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf.h"

namespace html {

namespace fs = std::filesystem;

namespace {

namespace strings {
constexpr std::uint32_t kBadImageFolder = 17901;
constexpr std::uint32_t kBadPageExtension = 17902;
constexpr std::uint32_t kBadSize = 17903;
constexpr std::uint32_t kBadOutputPath = 17904;
constexpr std::uint32_t kBadTemplate = 17905;
constexpr std::uint32_t kFolderNotMade = 17906;
// Formatted with two inserts: %1 is the file's name, %2 the folder it should have gone into.
constexpr std::uint32_t kFileNotWritten = 17907;
// Takes the slide's number as %1; it stands in for a title that is blank.
constexpr std::uint32_t kSlideN = 17908;
constexpr std::uint32_t kStartPage = 17909;
constexpr std::uint32_t kFirst = 17910;
constexpr std::uint32_t kPrevious = 17911;
constexpr std::uint32_t kNext = 17912;
constexpr std::uint32_t kLast = 17913;
constexpr std::uint32_t kSlides = 17914;
constexpr std::uint32_t kNotes = 17915;
constexpr std::uint32_t kPresentation = 17916;
// Takes the position among the shown slides as %1 and their count as %2.
constexpr std::uint32_t kSlideNOfM = 17917;
constexpr std::uint32_t kBadFormat = 17918;
}  // namespace strings

// Upper limit in pixels for each side of the slide pictures and of the thumbnail box; the lower
// limit is 1.
constexpr int kMaxSide = 10000;

std::u16string Str(std::uint32_t id) { return base::LoadStringOrEmpty(id); }

/// The string with "%1", "%2" ... replaced by the inserts; any other "%" stays as it is.
std::u16string Format(std::uint32_t id, const std::vector<std::u16string>& inserts) {
  const std::u16string text = Str(id);
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only one digit is read, so "%12" is insert 1 followed by the character "2". A number without
    // an insert vanishes: "%3" with two inserts yields nothing. Inserted text goes straight to the
    // output and is not searched for "%" again, so a file name holding "%1" comes out unchanged.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - u'1');
      if (n < inserts.size()) out += inserts[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string Number(long long n) { return base::Utf8ToUtf16(std::to_string(n)); }
std::u16string PathText(const fs::path& p) { return base::Utf8ToUtf16(p.string()); }
std::string Utf8(std::u16string_view s) { return base::Utf16ToUtf8(s); }
// Null and empty settings both come out as an empty string, so the callers need a single test for
// "not given".
std::u16string Value(const HtmlExportSettings::String& s) { return s ? std::u16string(UpToZero(*s)) : std::u16string(); }

/// A file name as a relative URL: unreserved characters as they are, every other byte percent-encoded.
std::string UrlOf(const std::string& relative) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The loop variable must be unsigned: with a signed char a byte above 127 would give a negative
  // index into the hex digits. A two-byte UTF-8 character such as C3 A9 becomes "%C3%A9". The
  // slash is kept so that the image folder's prefix remains a path.
  for (unsigned char c : relative) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The lowest byte is red, the reverse of CSS order, so the bytes are taken from the bottom up:
// 0x00FF8000 gives "#0080ff". The buffer holds exactly "#", six digits and the closing zero.
std::string CssColor(std::uint32_t bgr) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buffer;
}

bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // For an empty file this sets the fail bit of the string stream, not of the input, so an empty
  // file still counts as read and gives an empty string. The caller's string is replaced only on
  // success.
  s << in.rdbuf();
  if (in.bad()) return false;
  out = s.str();
  return true;
}

/// One shown slide: its position in the document and its number (position + 1).
struct Shown {
  int index;
  // Counts hidden slides too, and names the slide's files. The index is what the source's methods
  // are called with.
  int number;
};

// Can be used for several exports in turn: each call resets the result and rebuilds the fields it
// needs. The source is held as a plain pointer, so it must outlive every export made with it.
class Writer final : public IHtmlWriter {
public:
  void setSource(IHtmlSource& source) override { source_ = &source; }
  int exportHtml(const HtmlExportSettings& settings) override;
  const ExportResult& lastResult() const override { return result_; }

private:
  // Returns false in every case, so that a failing bool step can record the failure and leave in
  // one statement. The lower-level cause, where there is one, is put in result_.reason by the
  // caller beforehand.
  bool Refuse(Failure failure, std::u16string what) {
    result_.failure = failure;
    result_.what = std::move(what);
    return false;
  }
  bool Check(const HtmlExportSettings& s);
  bool ReadTemplates(const HtmlExportSettings& s);
  bool MakeFolder(const fs::path& folder);
  /// Writes `bytes` beside `target`, then renames it over the target.
  bool WriteFile(const fs::path& target, std::string_view bytes);
  bool WritePicture(const Shown& slide, const fs::path& target, int width, int height, bool thumbnail = false);
  bool CopyShared();

  // The pieces of the pages.
  std::string PageTitle(const Shown& slide) const;
  // With slide 2 hidden the pages are slide1 and slide3: the names follow the document's numbering
  // and leave gaps. Links must therefore be built from entries of shown_, not by adding 1 to a
  // number.
  std::string SlidePageName(const Shown& slide) const { return "slide" + std::to_string(slide.number) + "." + extension_; }
  std::string PictureUrl(const std::string& name) const { return UrlOf(imagePrefix_ + name); }
  std::string PictureName(const Shown& slide) const { return "slide" + std::to_string(slide.number) + pictureExt_; }
  std::string ThumbName(const Shown& slide) const { return "thumb" + std::to_string(slide.number) + pictureExt_; }
  std::string Head(const std::string& title, const std::string& refresh) const;
  std::string Navigation(std::size_t position) const;
  std::string SlideLine(std::size_t position) const;
  std::string TitleColumn(std::size_t position) const;
  std::string Picture(const Shown& slide) const;
  std::string Notes(const Shown& slide) const;
  std::string Texts(const Shown& slide) const;
  std::string TitleBlock() const;
  std::string Index() const;
  std::map<std::string, std::string> CommonValues(const std::string& title, const std::string& refresh) const;
  /// The thumbnail box with the slide fitted inside, its aspect kept.
  void ThumbSize(int& width, int& height) const;

  IHtmlSource* source_ = nullptr;
  ExportResult result_;
  // Points at the caller's settings and is meant for use only while exportHtml runs; the piece
  // methods read through it.
  const HtmlExportSettings* settings_ = nullptr;
  std::uint32_t flags_ = 0;
  // Page structure 0 to 3: 1 adds the notes, 2 adds the column of titles, 3 puts all slides on the
  // start page and writes no slide pages.
  int structure_ = 0;
  fs::path outputFolder_, startPage_, imageFolder_;
  // imagePrefix_ is either empty or the image folder's name with a slash, so it can be put before
  // a picture name without a test. pictureExt_ includes its dot, extension_ does not.
  std::string startName_, extension_, pictureExt_, imagePrefix_;
  std::string startTemplate_, slideTemplate_;
  fs::path templateFolder_, commonFolder_;
  std::vector<Shown> shown_;
};

// Validates the settings and derives the paths, names and extensions the later steps use. It
// touches no file, so settings refused here leave the disk as it was.
bool Writer::Check(const HtmlExportSettings& s) {
  const std::u16string output = Value(s.outputPath);
  startPage_ = base::TextToPath(output);
  if (output.empty() || output.back() == u'/' || !startPage_.has_filename() || startPage_.filename() == "." ||
      startPage_.filename() == "..")
    return Refuse(Failure::kSettings, Format(strings::kBadOutputPath, {output}));
  startName_ = startPage_.filename().string();
  outputFolder_ = startPage_.parent_path();
  // A bare file name such as "index.html" has an empty parent path; "." stands for the current
  // folder, since an empty path cannot be created as a folder.
  if (outputFolder_.empty()) outputFolder_ = ".";

  const std::u16string images = Value(s.imageFolder);
  if (!images.empty() && !IsPlainFolderName(images))
    return Refuse(Failure::kSettings, Format(strings::kBadImageFolder, {images}));
  imageFolder_ = images.empty() ? outputFolder_ : outputFolder_ / base::TextToPath(images);
  imagePrefix_ = images.empty() ? std::string() : Utf8(images) + "/";

  std::u16string extension = Value(s.pageExtension);
  // The default is filled in before the check, because IsPageExtension refuses an empty extension.
  if (extension.empty()) extension = u"html";
  if (!IsPageExtension(extension)) return Refuse(Failure::kSettings, Format(strings::kBadPageExtension, {extension}));
  extension_ = Utf8(extension);

  auto side = [](long long v) { return v >= 1 && v <= kMaxSide; };
  // The picture sides are unsigned; read as signed, a value of 2^31 or more turns negative and
  // fails the lower limit. The sizes can be passed on as int from here on, and ThumbSize can
  // divide by the box height because zero is refused.
  if (!side(static_cast<std::int32_t>(s.imageWidth)) || !side(static_cast<std::int32_t>(s.imageHeight)) ||
      !side(s.extraWidth) || !side(s.extraHeight))
    return Refuse(Failure::kSettings, Str(strings::kBadSize));
  static const char* kExtensions[] = {".gif", ".jpg", ".png"};
  // Must come before the table lookup below, which has entries for formats 0 to 2 only.
  if (s.imageFormat > 2) return Refuse(Failure::kSettings, Str(strings::kBadFormat));
  pictureExt_ = kExtensions[s.imageFormat];
  return true;
}

// Loads both templates into memory before any output folder is made. Both are required, even for
// structure 3, which fills only the start template.
bool Writer::ReadTemplates(const HtmlExportSettings& s) {
  templateFolder_ = base::TextToPath(Value(s.templateFolder));
  if (templateFolder_.empty() || !ReadFile(templateFolder_ / kStartTemplate, startTemplate_) ||
      !ReadFile(templateFolder_ / kSlideTemplate, slideTemplate_))
    return Refuse(Failure::kTemplate, Format(strings::kBadTemplate, {PathText(templateFolder_)}));
  // The shared files: "common" beside the template, else in the built-in templates' folder.
  fs::path folder = templateFolder_;
  // A path ending in a separator has no file name, and its parent is the same folder without the
  // separator. Stripping it first makes the next step go up a real level: "/t/blue/" becomes
  // "/t/blue", and the shared folder "/t/common".
  if (!folder.has_filename()) folder = folder.parent_path();
  commonFolder_ = folder.parent_path() / "common";
  std::error_code ec;
  if (!fs::is_directory(commonFolder_, ec) && !Value(s.templateRoot).empty())
    commonFolder_ = base::TextToPath(Value(s.templateRoot)) / "common";
  return true;
}

bool Writer::MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The return value of create_directories is ignored because it is false for a folder that
  // already exists. Success means that there was no error and that a folder is really there.
  if (!ec && fs::is_directory(folder, ec)) return true;
  result_.reason = ec ? ec.message() : "not a folder";
  return Refuse(Failure::kFolder, Format(strings::kFolderNotMade, {PathText(folder)}));
}

bool Writer::WriteFile(const fs::path& target, std::string_view bytes) {
  base::SafeFileWriter file(target);
  if (file.IsOpen() && file.Write(bytes) && file.Commit()) {
    // Entered only after the commit, so the list names finished files in the order they were
    // written, also after an export that failed halfway.
    result_.written.push_back(target);
    return true;
  }
  result_.reason = file.Error().message();
  return Refuse(Failure::kFile, Format(strings::kFileNotWritten,
                                       {PathText(target.filename()), PathText(target.parent_path())}));
}

// The picture is made under a temporary name in the target's own folder, which keeps the rename
// within one file system. An existing picture is replaced only when the new one is complete.
bool Writer::WritePicture(const Shown& slide, const fs::path& target, int width, int height, bool thumbnail) {
  // pictureExt_ starts with a dot, which is cut off for CreateUniqueFile.
  const std::u16string ext = base::Utf8ToUtf16(pictureExt_.substr(1));
  std::optional<base::TempFile> temp = base::CreateUniqueFile(target.parent_path(), ".vl-picture-", 1, ext);
  auto failed = [&](std::string reason) {
    result_.reason = std::move(reason);
    return Refuse(Failure::kFile, Format(strings::kFileNotWritten,
                                         {PathText(target.filename()), PathText(target.parent_path())}));
  };
  // The empty file only holds the name: the source writes the picture over it (no flush of it needed).
  if (!temp) return failed("the temporary file could not be made");
  std::string reason;
  const bool written =
      thumbnail ? source_->WriteSlideThumbnail(slide.index, temp->Path(), width, height, settings_->imageFormat, reason)
                : source_->WriteSlidePicture(slide.index, temp->Path(), width, height, settings_->imageFormat, reason);
  if (!written) return failed(reason);
  std::error_code ec;
  fs::rename(temp->Path(), target, ec);
  if (ec) return failed(ec.message());
  // Reached only after a successful rename; the early returns above leave without calling Keep.
  temp->Keep();
  result_.written.push_back(target);
  return true;
}

// Copies the shared files and the template's style sheet next to the pages, where Head links to
// them by bare name. A file that cannot be read is passed over, but one that cannot be written
// ends the export.
bool Writer::CopyShared() {
  std::vector<std::pair<fs::path, fs::path>> files;
  for (const char* name : kCommonFiles) files.emplace_back(commonFolder_ / name, outputFolder_ / name);
  files.emplace_back(templateFolder_ / kTemplateStyle, outputFolder_ / kTemplateStyle);
  for (const auto& [from, to] : files) {
    std::string bytes;
    if (!ReadFile(from, bytes)) continue;  // a template may do without
    if (!WriteFile(to, bytes)) return false;
  }
  return true;
}

// ---- the pieces -------------------------------------------------------------------------------------

std::string Writer::PageTitle(const Shown& slide) const {
  const std::u16string title = source_->SlideTitle(slide.index);
  bool blank = std::all_of(title.begin(), title.end(), [](char16_t c) { return c <= u' '; });
  return EscapeHtml(blank ? Format(strings::kSlideN, {Number(slide.number)}) : title);
}

// Expects `title` to be escaped already. An empty `refresh` leaves the page without automatic
// advance. The order of the style sheets matters: of two equally specific rules the later wins, so
// template.css can override common.css.
std::string Writer::Head(const std::string& title, const std::string& refresh) const {
  std::string head = "<meta charset=\"utf-8\">\n<title>" + title + "</title>\n";
  if (!refresh.empty()) head += "<meta http-equiv=\"refresh\" content=\"" + refresh + "\">\n";
  head += "<link rel=\"stylesheet\" href=\"common.css\">\n";
  if (fs::exists(templateFolder_ / kTemplateStyle)) head += "<link rel=\"stylesheet\" href=\"template.css\">\n";
  // Order used below: background, text, navigation bar, link, visited link. The scheme's colours
  // are read in the same order as the five from the settings.
  std::array<std::uint32_t, 5> colours{};
  bool own = false;
  if (settings_->colorChoice == 1) {
    colours = source_->SchemeColors();
    own = true;
  } else if (settings_->colorChoice == 2) {
    colours = {settings_->backgroundColor, settings_->textColor, settings_->accentColor, settings_->linkColor,
               settings_->followedLinkColor};
    own = true;
  }
  // The chosen colours win over the template's own rules, whatever their selectors.
  if (own)
    head += "<style>\nbody { background: " + CssColor(colours[0]) + " !important; color: " + CssColor(colours[1]) +
            " !important; }\n.navigation { background: " + CssColor(colours[2]) +
            " !important; }\na:link { color: " + CssColor(colours[3]) + " !important; }\na:visited { color: " +
            CssColor(colours[4]) + " !important; }\n</style>\n";
  return head;
}

// Needs at least one shown slide, because `last` would otherwise wrap round to a huge number; the
// loop over shown_ in exportHtml guarantees it. `position` counts shown slides, so the neighbours
// skip hidden ones.
std::string Writer::Navigation(std::size_t position) const {
  struct Link {
    const char* picture;
    std::uint32_t text;
    std::string target;
  };
  const std::size_t last = shown_.size() - 1;
  const std::vector<Link> links = {
      {"home.svg", strings::kStartPage, UrlOf(startName_)},
      {"first.svg", strings::kFirst, position > 0 ? UrlOf(SlidePageName(shown_[0])) : std::string()},
      {"previous.svg", strings::kPrevious, position > 0 ? UrlOf(SlidePageName(shown_[position - 1])) : std::string()},
      {"next.svg", strings::kNext, position < last ? UrlOf(SlidePageName(shown_[position + 1])) : std::string()},
      {"last.svg", strings::kLast, position < last ? UrlOf(SlidePageName(shown_[last])) : std::string()},
  };
  std::string out = "<nav class=\"navigation\">\n";
  for (const Link& l : links) {
    const std::string alt = EscapeHtml(Str(l.text));
    const std::string img = "<img src=\"" + std::string(l.picture) + "\" width=\"32\" height=\"32\" alt=\"" + alt + "\">";
    // An empty target marks a link that leads nowhere, such as "previous" on the first page. Its
    // picture is still drawn, so the bar keeps its layout from page to page.
    if (l.target.empty())
      out += "<span class=\"off\">" + img + "</span>\n";
    else
      out += "<a href=\"" + l.target + "\" title=\"" + alt + "\">" + img + "</a>\n";
  }
  return out + "</nav>";
}

std::string Writer::SlideLine(std::size_t position) const {
  const std::u16string line = Value(settings_->titleText5);
  const bool counter = (flags_ & html_flags::kSlideCounter) != 0;
  if (line.empty() && !counter) return {};
  std::string out = "<p class=\"slide-line\">";
  if (!line.empty()) out += "<span class=\"line-text\">" + EscapeHtml(line) + "</span>";
  if (!line.empty() && counter) out += " ";
  // Counts shown slides rather than document numbers: with slide 2 of 4 hidden, the page slide3
  // reads 2 of 3.
  if (counter)
    out += "<span class=\"counter\">" +
           EscapeHtml(Format(strings::kSlideNOfM, {Number(static_cast<long long>(position) + 1),
                                                   Number(static_cast<long long>(shown_.size()))})) +
           "</span>";
  return out + "</p>";
}

std::string Writer::TitleColumn(std::size_t position) const {
  if (structure_ != 2) return {};
  std::string out = "<aside class=\"title-column\">\n<h2>" + EscapeHtml(Str(strings::kSlides)) + "</h2>\n<ol>\n";
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const std::string title = PageTitle(shown_[i]);
    // The page's own entry is plain text, since a link to itself would be useless.
    if (i == position)
      out += "<li class=\"current\">" + title + "</li>\n";
    else
      out += "<li><a href=\"" + UrlOf(SlidePageName(shown_[i])) + "\">" + title + "</a></li>\n";
  }
  return out + "</ol>\n</aside>";
}

std::string Writer::Picture(const Shown& slide) const {
  return "<img class=\"slide-picture\" src=\"" + PictureUrl(PictureName(slide)) + "\" width=\"" +
         std::to_string(settings_->imageWidth) + "\" height=\"" + std::to_string(settings_->imageHeight) +
         "\" alt=\"" + PageTitle(slide) + "\">";
}

/// Paragraphs of a text as <p> elements (paragraph marks and line feeds end them, line breaks stay).
std::string Paragraphs(const std::u16string& text, const char* cls) {
  std::string out;
  std::u16string paragraph;
  auto flush = [&] {
    if (!std::all_of(paragraph.begin(), paragraph.end(), [](char16_t c) { return c <= u' '; }))
      out += std::string("<p") + (cls ? std::string(" class=\"") + cls + "\"" : std::string()) + ">" +
             EscapeHtml(paragraph, true) + "</p>\n";
    paragraph.clear();
  };
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n')
      flush();
    else
      paragraph += c;
  }
  // The last paragraph has no end mark of its own and would be lost without this call.
  flush();
  return out;
}

std::string Writer::Notes(const Shown& slide) const {
  if (structure_ != 1) return {};
  const std::string body = Paragraphs(source_->SlideNotes(slide.index), nullptr);
  // Without any visible notes the whole section is left out, heading included.
  if (body.empty()) return {};
  return "<section class=\"notes\">\n<h2>" + EscapeHtml(Str(strings::kNotes)) + "</h2>\n" + body + "</section>";
}

std::string Writer::Texts(const Shown& slide) const {
  if (!(flags_ & html_flags::kSlideText)) return {};
  std::string out;
  const std::u16string title = source_->SlideTitle(slide.index);
  // Unlike PageTitle, a blank title is simply left out here; the numbered substitute would not be
  // a text of the slide.
  if (!std::all_of(title.begin(), title.end(), [](char16_t c) { return c <= u' '; }))
    out += "<h2>" + EscapeHtml(title, true) + "</h2>\n";
  for (const std::u16string& text : source_->SlideTexts(slide.index)) out += Paragraphs(text, nullptr);
  if (out.empty()) return {};
  return "<section class=\"slide-texts\">\n" + out + "</section>";
}

std::string Writer::TitleBlock() const {
  if (!(flags_ & html_flags::kTitlePage)) return {};
  std::string out = "<header class=\"title-block\">\n";
  const std::pair<const HtmlExportSettings::String*, const char*> lines[] = {
      {&settings_->titleText1, "title"},
      {&settings_->titleText2, "author"},
      {&settings_->titleText3, "email"},
      {&settings_->titleText4, "information"}};
  // Each filled line becomes an element whose class is the name in the table; the title alone
  // becomes a heading. Empty lines leave no element behind.
  for (const auto& [text, cls] : lines) {
    const std::u16string v = Value(*text);
    if (v.empty()) continue;
    if (std::string(cls) == "title")
      out += "<h1>" + EscapeHtml(v) + "</h1>\n";
    else
      out += "<p class=\"" + std::string(cls) + "\">" + EscapeHtml(v) + "</p>\n";
  }
  if (flags_ & html_flags::kExportDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    out += "<p class=\"date\"><time datetime=\"" + std::string(buffer) + "\">" + buffer + "</time></p>\n";
  }
  if (flags_ & html_flags::kFileName) {
    const fs::path document = base::TextToPath(Value(settings_->documentPath));
    // Only the file name is published, not the folders of the presentation's path.
    if (!document.filename().empty())
      out += "<p class=\"file-name\">" + EscapeHtml(base::Utf8ToUtf16(document.filename().string())) + "</p>\n";
  }
  return out + "</header>";
}

std::string Writer::Index() const {
  // Structure 3 has neither slide pages to link to nor thumbnails to show.
  if (structure_ == 3 || shown_.empty()) return {};
  int tw = 0, th = 0;
  ThumbSize(tw, th);
  // Zero or a negative number counts as one column; a step of 0 would keep the row loop from ever
  // ending. Five slides in two columns give rows of two, two and one cells.
  const std::size_t columns = static_cast<std::size_t>(std::max(1, settings_->extraValue));
  std::string out = "<table class=\"index\">\n";
  for (std::size_t i = 0; i < shown_.size(); i += columns) {
    out += "<tr>\n";
    for (std::size_t j = i; j < i + columns && j < shown_.size(); ++j) {
      const std::string page = UrlOf(SlidePageName(shown_[j]));
      const std::string title = PageTitle(shown_[j]);
      out += "<td><a href=\"" + page + "\"><img src=\"" + PictureUrl(ThumbName(shown_[j])) + "\" width=\"" +
             std::to_string(tw) + "\" height=\"" + std::to_string(th) + "\" alt=\"" + title +
             "\"></a><br><a href=\"" + page + "\">" + title + "</a></td>\n";
    }
    out += "</tr>\n";
  }
  return out + "</table>";
}

// Starts from the full box and shrinks one side. A slide of 10 x 7.5 in a box of 100 x 100 is
// wider than the box, so the height becomes 75; one of 7.5 x 10 gets the width 75. A very long
// slide keeps at least one pixel, and if the source gives no usable size the whole box is used.
// exportHtml and Index both call it, so the files and the sizes in the HTML agree.
void Writer::ThumbSize(int& tw, int& th) const {
  double w = 0, h = 0;
  source_->SlideSize(w, h);
  tw = settings_->extraWidth;
  th = settings_->extraHeight;
  if (w > 0 && h > 0) {
    if (w / h > static_cast<double>(tw) / th)
      th = std::max(1, static_cast<int>(tw * h / w + 0.5));
    else
      tw = std::max(1, static_cast<int>(th * w / h + 0.5));
  }
}

std::map<std::string, std::string> Writer::CommonValues(const std::string& title, const std::string& refresh) const {
  // Values that both templates can use. `title` must be escaped by the caller, because
  // FillTemplate inserts it unchanged.
  return {{"LANG", "en"}, {"HEAD", Head(title, refresh)}, {"PAGE_TITLE", title}};
}

// ---- the export -------------------------------------------------------------------------------------

int Writer::exportHtml(const HtmlExportSettings& settings) {
  result_ = ExportResult{};
  settings_ = &settings;
  if (!source_) {
    Refuse(Failure::kSettings, u"no presentation");
    return 1;
  }
  if (!Check(settings) || !ReadTemplates(settings)) return 1;
  flags_ = settings.flags;
  // Without the flag, or with a choice above 3, the structure falls back to 0.
  structure_ = (flags_ & html_flags::kTypeChoice) && settings.typeChoice <= 3 ? static_cast<int>(settings.typeChoice) : 0;
  shown_.clear();
  // With slide 2 of 4 hidden the list is {0, 1}, {2, 3}, {3, 4}. If every slide is hidden it stays
  // empty and only the shared files and the start page are written.
  for (int i = 0; i < source_->SlideCount(); ++i)
    if (!source_->IsSlideHidden(i)) shown_.push_back({i, i + 1});

  if (!MakeFolder(outputFolder_) || !MakeFolder(imageFolder_) || !CopyShared()) return 1;

  // Pictures first, then the slide pages, the start page last.
  for (const Shown& slide : shown_) {
    if (!WritePicture(slide, imageFolder_ / PictureName(slide), static_cast<int>(settings.imageWidth),
                      static_cast<int>(settings.imageHeight)))
      return 1;
    if (structure_ != 3) {
      // The index on the start page shows these thumbnails, so they are made for every structure
      // that has an index.
      int tw = 0, th = 0;
      ThumbSize(tw, th);
      if (!WritePicture(slide, imageFolder_ / ThumbName(slide), tw, th, true)) return 1;
    }
  }

  const bool advance = (flags_ & html_flags::kAutoAdvance) != 0;
  if (structure_ != 3) {
    for (std::size_t i = 0; i < shown_.size(); ++i) {
      std::string refresh;
      // The last page goes on only with kLoop; the remainder then leads back to the first, as with
      // three slides (2 + 1) % 3 = 0. A single slide with kLoop reloads itself.
      if (advance && (i + 1 < shown_.size() || (flags_ & html_flags::kLoop)))
        refresh = std::to_string(settings.intervalSeconds) + "; url=" +
                  UrlOf(SlidePageName(shown_[(i + 1) % shown_.size()]));
      const std::string title = PageTitle(shown_[i]);
      std::map<std::string, std::string> v = CommonValues(title, refresh);
      v["NAVIGATION"] = Navigation(i);
      v["SLIDE_LINE"] = SlideLine(i);
      v["TITLE_COLUMN"] = TitleColumn(i);
      v["PICTURE"] = Picture(shown_[i]);
      v["NOTES"] = Notes(shown_[i]);
      v["TEXTS"] = Texts(shown_[i]);
      if (!WriteFile(outputFolder_ / SlidePageName(shown_[i]), FillTemplate(slideTemplate_, v))) return 1;
    }
  }

  // The start page's title comes from the title setting if a title block is wanted, else from the
  // presentation's file name without extension, else from a fixed text. It is escaped once, when
  // it is passed to CommonValues.
  std::u16string startTitle = (flags_ & html_flags::kTitlePage) ? Value(settings.titleText1) : std::u16string();
  if (startTitle.empty()) {
    const fs::path document = base::TextToPath(Value(settings.documentPath));
    startTitle = document.stem().empty() ? Str(strings::kPresentation) : base::Utf8ToUtf16(document.stem().string());
  }
  std::map<std::string, std::string> v = CommonValues(EscapeHtml(startTitle), {});
  v["TITLE_BLOCK"] = TitleBlock();
  v["INDEX"] = Index();
  if (structure_ == 3) {
    std::string all;
    // Everything goes onto the one page, each slide in a section with its own id. Pieces that do
    // not apply come back empty and leave only a line break.
    for (std::size_t i = 0; i < shown_.size(); ++i)
      all += "<section class=\"slide\" id=\"slide" + std::to_string(shown_[i].number) + "\">\n" + SlideLine(i) +
             "\n" + Picture(shown_[i]) + "\n" + Texts(shown_[i]) + "\n</section>\n";
    v["SLIDES"] = all;
  } else if (!shown_.empty()) {
    v["SLIDES"] = "<p class=\"begin\"><a href=\"" + UrlOf(SlidePageName(shown_[0])) + "\">" +
                  EscapeHtml(Str(strings::kFirst)) + "</a></p>";
  }
  // Written last, so a start page from this export appears only once the pages and pictures it
  // links to are in place.
  if (!WriteFile(startPage_, FillTemplate(startTemplate_, v))) return 1;
  return 0;
}

}  // namespace

// ---- public helpers ---------------------------------------------------------------------------------

std::u16string ExportResult::Message() const { return ok() ? std::u16string() : what; }

std::unique_ptr<IHtmlWriter> CreateHtmlWriter() { return std::make_unique<Writer>(); }

// Works in two passes. The first, on UTF-16, drops control characters and halves of surrogate
// pairs and reduces line ends to one marker; the second, on UTF-8, replaces the special
// characters. Both kinds of quotation mark are replaced, so the result fits into quoted attributes
// as well as text.
std::string EscapeHtml(std::u16string_view text, bool breaks) {
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\v' || c == u'\n') {
      // The vertical tab serves as the marker for a break and becomes "<br>" in the second pass.
      // It is free for this because one in the input is itself a line break and is converted here
      // too. Without `breaks` a space keeps the words apart.
      kept += breaks ? u'\v' : u' ';
    } else if (c == u'\t') {
      kept += u' ';
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF) {
      continue;  // control characters and noncharacters have no place in an HTML page
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      // A valid pair is copied whole and the index moves past its second half. A first half with
      // no partner adds nothing.
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        kept += c;
        kept += text[++i];
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      continue;  // a lone half of a pair
    } else {
      kept += c;
    }
  }
  const std::string utf8 = base::Utf16ToUtf8(kept);
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\v': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

// Replaces each "{{NAME}}" in a single pass. Inserted values are not searched again, so slide text
// that contains "{{NOTES}}" appears as typed. A well-formed name without a value is removed, which
// is how pieces that are not set disappear.
std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open + 2);
    // An opening mark that is never closed ends the search, and the rest of the text is copied
    // unchanged below.
    if (close == std::string_view::npos) break;
    const std::string name(text.substr(open + 2, close - open - 2));
    const bool isName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    // Only the two braces are copied and the search goes on right behind them, so a real
    // placeholder inside the rejected stretch is still found: "{{ {{LANG}}" gives "{{ en".
    // Lower-case names are no placeholders and stay as text.
    if (!isName) {
      out.append(text.substr(at, open + 2 - at));
      at = open + 2;
      continue;
    }
    out.append(text.substr(at, open - at));
    if (auto it = values.find(name); it != values.end()) out += it->second;
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

// Accepts a single path component only. Separators and the two dot names are refused, so the image
// folder is a direct child of the output folder and its name can be used in URLs with one slash
// added.
bool IsPlainFolderName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'/' || c == u'\\' || c < 0x20; });
}

// One to ten ASCII letters or digits. A dot is refused, because the page names add their own:
// "html" passes, ".html" does not.
bool IsPageExtension(std::u16string_view extension) {
  if (extension.empty() || extension.size() > 10) return false;
  return std::all_of(extension.begin(), extension.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  });
}

}  // namespace html
