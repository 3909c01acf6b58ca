#pragma once
// The document's commands (IMP_commands_document): exporting HTML pages and slide pictures, the
// document properties, spelling and grammar, the grid and guides with snapping, page set-up, the
// show's set-up and start, the options sheet and inserting new slides (the last layout kind used is
// kept here). What these commands need of the main frame (its side panes) goes through
// IPDocumentFrame, which the shell installs; the wizards, the HTML writer and the desktop's URL
// opener are installed the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandHandlers.h"
#include "platform/html/HtmlExportSettings.h"
#include "platform/framework/CmdTarget.h"

class CPColorScheme;
class CPSlide;
class CSpeller;
class CSpellUIProviderBase;
class QUrl;

namespace document_command_ids {
constexpr std::uint32_t ID_PREZ_FILE_EXPORT_HTML = 40255, kProperties = 42068, ID_CHECK_SPELLING = 42055,
                        ID_CHECK_GRAMMAR = 42053, ID_PREZ_VIEW_GRID = 40263, ID_PREZ_FILE_EXPORT_IMAGE = 40264,
                        ID_PREZ_SLIDESHOW_SETUPSHOW = 40212, ID_FILE_PAGE_SETUP = 57605, ID_SHOW_GRID = 42024,
                        ID_PREZ_VIEW_SHOW_GUIDES = 40388, ID_SNAP_TO_GRID = 42028, ID_TOOLS_OPTIONS = 42187,
                        kOptionsPage2 = 43200, kOptionsPage1 = 40476;
constexpr std::uint32_t ID_PREZ_INSERT_NEW_SLIDE = 17294, kNewSlideGallery = 40366, kGalleryItem = 400;
/// Titles and messages.
constexpr std::uint32_t kOptionsTitle = 17312, kHtmlWizardTitle = 17422, kImageWizardTitle = 17423,
                        kSpellingComplete = 1634, kFolderNotCreated = 17560, kHtmlWriterMissing = 17561,
                        kHtmlRunFailed = 17562, kImagesNotWritten = 17563, kPropertiesTitle = 17564;
/// Show-setting flags the set-up dialog edits.
constexpr std::uint32_t kShowUseTimings = 0x1, kShowLoop = 0x80;
/// The image export wizard's finish result.
constexpr int kWizardFinish = 55141;
/// The layout kinds of a new slide: with no current slide, after a slide of kind 2, at the start.
constexpr std::int32_t kFirstKind = 2, kKindAfterTitle = 3;
}  // namespace document_command_ids

/// What the document's commands ask of the main frame. The shell installs it; without one the panes
/// are simply not shown (the commands still run).
class IPDocumentFrame {
public:
  virtual ~IPDocumentFrame() = default;
  /// Shows the slide pane (the layouts of the selected slides).
  virtual void ActivateSlidePane() = 0;
  virtual void ActivateGrammarPane() = 0;
  /// Shows the spelling pane; answers the pane the speller reports wrong words to (null: none).
  virtual CSpellUIProviderBase* ActivateSpellPane() = 0;
};

namespace document_frame {
/// Installs the frame (not owned; null removes it); answers the previous one.
IPDocumentFrame* Install(IPDocumentFrame* frame);
IPDocumentFrame* Current();
}  // namespace document_frame

namespace document_commands {

/// What the image export wizard was given and what it answers.
struct ImageExportRequest {
  std::u16string title;
  std::int32_t slideWidth = 0;
  std::int32_t slideHeight = 0;
  std::int32_t slideCount = 0;
};
struct ImageExportChoice {
  std::int32_t width = 0;
  std::int32_t height = 0;
  /// 0 every slide, 1 the current slide, 2 the listed slides.
  std::int32_t scope = 0;
  std::u16string folder;     // ends with its separator: names are plain concatenations
  std::u16string baseName;
  std::u16string extension;  // with its dot
  std::vector<std::int32_t> slides;  // 1-based, for scope 2
};
/// Runs the image export wizard; answers its result (kWizardFinish when it finished).
using ImageExportWizard = std::function<int(const ImageExportRequest& request, ImageExportChoice& choice)>;
ImageExportWizard SetImageExportWizard(ImageExportWizard wizard);

/// The HTML writer as the export command drives it.
class IPHtmlExportWriter {
public:
  virtual ~IPHtmlExportWriter() = default;
  /// The presentation the pages are made from.
  virtual void SetSource(CPDoc* document) = 0;
  /// Writes the pages; false with the reason in `error` when it did not succeed.
  virtual bool Run(const HtmlExportSettings& settings, std::u16string& error) = 0;
};

/// The HTML export's outside parts: the wizard (false when cancelled; it fills the record and names
/// the template sub-folder), the writer's creation (null when it cannot be made) and the show-result
/// dialog over the start page (true when the user asked to open it).
struct HtmlExportParts {
  std::function<bool(HtmlExportSettings& settings, const CPColorScheme& scheme, const std::u16string& title,
                     const std::u16string& displayName, std::u16string& templateSubFolder)>
      wizard;
  std::function<std::unique_ptr<IPHtmlExportWriter>()> createWriter;
  std::function<bool(const std::u16string& startPage)> showResult;
};
HtmlExportParts SetHtmlExportParts(HtmlExportParts parts);

/// Opens a URL with the desktop (QDesktopServices::openUrl by default).
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);

/// The speller of the spelling command (null: the application's).
CSpeller* SetSpeller(CSpeller* speller);

/// The file URL of a local path, whatever characters the path holds.
QUrl FileUrlOf(const std::u16string& path);

}  // namespace document_commands

class IMP_commands_document : public CommandHandlerOf<CPDoc> {
public:
  using CommandHandlerOf::CommandHandlerOf;
  /// The show from the first slide and from the current slide.
  static constexpr std::uint32_t ID_PREZ_SLIDESHOW_VIEW = 40202, ID_PREZ_SLIDESHOW_VIEW_CURRENT = 40345;

  /// The layout kind of the last inserted slide.
  std::int32_t LastKind() const { return m_nLastKind; }

  void OnExportHtml();
  void OnProperties();
  void OnSpelling();
  void OnGrammar();
  void OnGridDialog();
  void OnExportImage();
  void OnSetupShow();
  void OnPageSetup();
  void OnSlideShow(std::uint32_t id);
  void OnUpdateSlideShow(framework::CCmdUI* ui);
  void OnShowGrid();
  void OnShowGuides();
  void OnSnapToGrid();
  void OnUpdateShowGrid(framework::CCmdUI* ui);
  void OnUpdateShowGuides(framework::CCmdUI* ui);
  void OnUpdateSnapToGrid(framework::CCmdUI* ui);
  void OnOptions(std::uint32_t id);
  void OnNewSlide();
  void OnUpdateNewSlide(framework::CCmdUI* ui);
  /// The new-slide gallery's item (its resource id); answers 1 when a slide was made.
  void OnNewSlideFromGallery(std::int32_t* item, std::int32_t* result);
  void OnUpdateAlwaysEnabled(framework::CCmdUI* ui) { ui->Enable(true); }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  /// Inserts a slide of the kind, announced and selected; the slide pane opens when the setting asks.
  CPSlide* InsertSlide(std::int32_t kind);
  std::int32_t m_nLastKind = document_command_ids::kKindAfterTitle;
};
