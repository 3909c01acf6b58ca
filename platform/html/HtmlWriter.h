#pragma once
// The HTML writer: a presentation as a set of web pages, driven by the settings of an HTML export.
//
// The writer sees the presentation only through `IHtmlSource` (titles, texts, notes, hidden slides
// and a callback that writes a slide's picture), and fills the chosen template's page templates by
// plain placeholder substitution: "{{NAME}}" is replaced by the writer's value for NAME, once, and
// nothing in a replacement is looked at again. Every text from the document or the settings is
// escaped for HTML; the pages are UTF-8 with a document type, a language, a title and alt texts; links
// are relative; the writer writes no script and refers to nothing outside the output folder.
//
// Files are written only inside the output folder (the folder of `outputPath`), under names made from
// slide numbers: slide<n>.<pageExtension> beside the start page, the pictures slide<n>.<format> and the
// thumbnails thumb<n>.<format> in `imageFolder` (or beside the pages), and the shared style sheet and
// navigation pictures. Each file is written beside its target and renamed over it, the start page
// last, so a failed export leaves no half-written page over an earlier export's page.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlExportSettings.h"

namespace html {

/// What the writer reads of a presentation. Slides by 0-based position.
class IHtmlSource {
public:
  virtual ~IHtmlSource() = default;
  virtual int SlideCount() const = 0;
  /// The text of the slide's title placeholder; empty when it has none.
  virtual std::u16string SlideTitle(int index) const = 0;
  /// The slide's other texts in drawing order (the title left out). Paragraphs end with "\r", line
  /// breaks are "\v".
  virtual std::vector<std::u16string> SlideTexts(int index) const = 0;
  virtual std::u16string SlideNotes(int index) const = 0;
  virtual bool IsSlideHidden(int index) const = 0;
  /// The slide size in points (the aspect of the thumbnails).
  virtual void SlideSize(double& width, double& height) const = 0;
  /// The presentation's page background, text, accent, link and followed-link colours (0x00BBGGRR).
  virtual std::array<std::uint32_t, 5> SchemeColors() const = 0;
  /// Writes the slide's picture to `path` at width x height pixels in `format` (0 GIF, 1 JPEG, 2 PNG;
  /// the path's extension agrees). False with the reason when it could not be written.
  virtual bool WriteSlidePicture(int index, const std::filesystem::path& path, int width, int height,
                                 std::uint32_t format, std::string& reason) = 0;
  /// Writes the slide's thumbnail, asked right after its picture. This draws the slide again at the
  /// thumbnail's size; a source that keeps the picture it has just drawn scales that instead.
  virtual bool WriteSlideThumbnail(int index, const std::filesystem::path& path, int width, int height,
                                   std::uint32_t format, std::string& reason) {
    return WriteSlidePicture(index, path, width, height, format, reason);
  }
};

/// What failed.
enum class Failure {
  kNone,
  kSettings,  ///< a setting the writer refuses; nothing was written
  kTemplate,  ///< the template folder or one of its page templates cannot be read; nothing was written
  kFolder,    ///< a folder could not be made
  kFile,      ///< a page, a picture or a shared file could not be written
};

struct ExportResult {
  Failure failure = Failure::kNone;
  std::u16string what;                       ///< the user's message, naming the setting, folder or file
  std::string reason;                        ///< the system's or the encoder's words, when known
  std::vector<std::filesystem::path> written;  ///< the files written, in order
  bool ok() const { return failure == Failure::kNone; }
  /// The message for the user (empty after a success).
  std::u16string Message() const;
};

class IHtmlWriter {
public:
  virtual ~IHtmlWriter() = default;
  /// The presentation (borrowed for the writer's life).
  virtual void setSource(IHtmlSource& source) = 0;
  /// Runs the export: 0 after a success, non-zero after any failure (see lastResult).
  virtual int exportHtml(const HtmlExportSettings& settings) = 0;
  virtual const ExportResult& lastResult() const = 0;
};

std::unique_ptr<IHtmlWriter> CreateHtmlWriter();

// ---- helpers, public for the checks ------------------------------------------------------------------

/// The text as UTF-8 HTML text: & < > " ' escaped, characters HTML does not allow dropped, paragraph
/// marks and line breaks as "<br>" when `breaks` is set (else as spaces).
std::string EscapeHtml(std::u16string_view text, bool breaks = false);
/// Replaces every "{{NAME}}" by `values[NAME]` (empty when absent) in one pass.
std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& values);
/// True for one plain folder name: not empty, no separator, not "." or "..".
bool IsPlainFolderName(std::u16string_view name);
/// True for 1 to 10 ASCII letters and digits.
bool IsPageExtension(std::u16string_view extension);

/// The template files the writer fills, in the chosen template's folder.
inline constexpr const char* kStartTemplate = "start.tmpl";
inline constexpr const char* kSlideTemplate = "slide.tmpl";
/// The files a template may bring (copied when present) and those of the shared "common" folder.
inline constexpr const char* kTemplateStyle = "template.css";
inline constexpr const char* kCommonFiles[] = {"common.css", "first.svg", "previous.svg", "next.svg", "last.svg",
                                               "home.svg"};

}  // namespace html
