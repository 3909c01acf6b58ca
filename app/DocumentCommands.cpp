/*
 * Runs the document's menu and ribbon commands. The message map routes each command id to a
 * handler, which typically fills a dialog from the document or the global settings, stops if the
 * user cancels, and only then writes the values back and notifies. Panes, export wizards, the HTML
 * writer and the URL opener come from process-wide slots that the shell fills beforehand; handlers
 * check the slots that may be empty. Both ways of inserting a slide meet in InsertSlide and share
 * the remembered layout kind.
 */
#include "app/DocumentCommands.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/CMainFrame.h"
#include "app/CPGridDlg.h"
#include "app/CPOptionsSheet.h"
#include "app/SlideDialogs.h"
#include "app/SlideLayoutChoices.h"
#include "document/CPColorScheme.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPNormalSlide.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPDocObserver.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/base/Folders.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/Frames.h"
#include "platform/spell/Speller.h"

using namespace document_command_ids;
using framework::ui::IDOK;

// ---- what the shell installs ----------------------------------------------------------------------

namespace document_frame {
namespace {
IPDocumentFrame* gFrame = nullptr;
}
IPDocumentFrame* Install(IPDocumentFrame* frame) { return std::exchange(gFrame, frame); }
IPDocumentFrame* Current() { return gFrame; }
}  // namespace document_frame

namespace document_commands {
namespace {
// Being a function-local static, the slot is constructed on first use, so it can be filled even
// while other globals are still being initialised. The two slots below work the same way.
ImageExportWizard& ImageWizard() {
  static ImageExportWizard wizard;
  return wizard;
}
HtmlExportParts& HtmlParts() {
  static HtmlExportParts parts;
  return parts;
}
UrlOpener& Opener() {
  static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}
CSpeller* gSpeller = nullptr;
}  // namespace

ImageExportWizard SetImageExportWizard(ImageExportWizard wizard) { return std::exchange(ImageWizard(), std::move(wizard)); }
HtmlExportParts SetHtmlExportParts(HtmlExportParts parts) { return std::exchange(HtmlParts(), std::move(parts)); }
UrlOpener SetUrlOpener(UrlOpener opener) {
  UrlOpener previous = std::exchange(Opener(), std::move(opener));
  // An empty opener brings the desktop default back, so this slot can be called without a test,
  // unlike the wizard slots, which may hold nothing.
  if (!Opener()) Opener() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return previous;
}
CSpeller* SetSpeller(CSpeller* speller) { return std::exchange(gSpeller, speller); }

QUrl FileUrlOf(const std::u16string& path) { return QUrl::fromLocalFile(QString::fromStdU16String(path)); }

}  // namespace document_commands

namespace {

std::u16string Str(std::uint32_t id) { return base::LoadStringOrEmpty(id); }

/// The summary counts of the presentation (read only).
class CPSummaryInfoDlg final : public framework::ui::CXHelpDialog {
public:
  // The numbers are copied into labels here, so the summary must be up to date before the dialog
  // is constructed; OnProperties sees to that.
  explicit CPSummaryInfoDlg(const CPSummaryInfo& info) : CXHelpDialog(kPropertiesTitle, nullptr) {
    const std::u16string title = Str(kPropertiesTitle);
    // The fixed English title stands in when the string resource yields nothing.
    setWindowTitle(title.empty() ? QStringLiteral("Properties") : QString::fromStdU16String(title));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    auto row = [form, this](const char* label, const QString& value) {
      auto* v = new QLabel(value, this);
      v->setTextInteractionFlags(Qt::TextSelectableByMouse);
      form->addRow(QString::fromUtf8(label), v);
    };
    row("Presentation format:", QString::fromStdU16String(info.presentationFormat));
    row("Slides:", QString::number(info.slides));
    row("Hidden slides:", QString::number(info.hiddenSlides));
    row("Notes:", QString::number(info.notes));
    row("Paragraphs:", QString::number(info.paragraphs));
    row("Words:", QString::number(info.words));
    row("Multimedia clips:", QString::number(info.multimediaClips));
    outer->addLayout(form);
    auto* ok = AddPushButton(IDOK, QStringLiteral("OK"));
    outer->addWidget(ok, 0, Qt::AlignRight);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
  }
};

/// The slide's layout kind, also while the slide has not laid out a layout it was just given.
std::int32_t LayoutOf(const CPSlide* slide) {
  // A pending kind counts only when above 0; otherwise the kind the slide already has is answered.
  // OnNewSlide needs this to recognise a title slide that was inserted a moment ago.
  if (auto* normal = dynamic_cast<const CPNormalSlide*>(slide); normal && normal->PendingLayout() > 0)
    return normal->PendingLayout();
  return slide->GetLayoutKind();
}

QWidget* MainFrameWindow() {
  auto* app = framework::ui::CVLApp::Get();
  // Null when there is no application object or its main frame is of another class; the options
  // sheet then gets no parent window.
  return app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
}

}  // namespace

// ---- the message map ------------------------------------------------------------------------------

const framework::MessageMap* IMP_commands_document::GetMessageMap() const {
  using C = IMP_commands_document;
  using namespace framework;
  // Built once, on the first call, and chained to the base class's map. The show and options
  // commands are registered as ranges of a single id because their handlers take the id as a
  // parameter to tell the variants apart.
  static const MessageMap map(CCmdTarget::GetMessageMap(), {
      Command<&C::OnExportHtml>(ID_PREZ_FILE_EXPORT_HTML),
      Command<&C::OnProperties>(kProperties),
      Command<&C::OnSpelling>(ID_CHECK_SPELLING),
      Command<&C::OnGrammar>(ID_CHECK_GRAMMAR),
      Command<&C::OnGridDialog>(ID_PREZ_VIEW_GRID),
      Command<&C::OnExportImage>(ID_PREZ_FILE_EXPORT_IMAGE),
      Command<&C::OnSetupShow>(ID_PREZ_SLIDESHOW_SETUPSHOW),
      Command<&C::OnPageSetup>(ID_FILE_PAGE_SETUP),
      CommandRange<&C::OnSlideShow>(ID_PREZ_SLIDESHOW_VIEW, ID_PREZ_SLIDESHOW_VIEW),
      Update<&C::OnUpdateSlideShow>(ID_PREZ_SLIDESHOW_VIEW),
      CommandRange<&C::OnSlideShow>(ID_PREZ_SLIDESHOW_VIEW_CURRENT, ID_PREZ_SLIDESHOW_VIEW_CURRENT),
      Update<&C::OnUpdateSlideShow>(ID_PREZ_SLIDESHOW_VIEW_CURRENT),
      Command<&C::OnShowGrid>(ID_SHOW_GRID),
      Command<&C::OnShowGuides>(ID_PREZ_VIEW_SHOW_GUIDES),
      Command<&C::OnSnapToGrid>(ID_SNAP_TO_GRID),
      Update<&C::OnUpdateShowGrid>(ID_SHOW_GRID),
      Update<&C::OnUpdateShowGuides>(ID_PREZ_VIEW_SHOW_GUIDES),
      Update<&C::OnUpdateSnapToGrid>(ID_SNAP_TO_GRID),
      CommandRange<&C::OnOptions>(ID_TOOLS_OPTIONS, ID_TOOLS_OPTIONS),
      CommandRange<&C::OnOptions>(kOptionsPage2, kOptionsPage2),
      CommandRange<&C::OnOptions>(kOptionsPage1, kOptionsPage1),
      // Inserting slides (the document's slide commands in the model go to slides by position).
      Command<&C::OnNewSlide>(ID_PREZ_INSERT_NEW_SLIDE),
      Update<&C::OnUpdateNewSlide>(ID_PREZ_INSERT_NEW_SLIDE),
      Notify<&C::OnNewSlideFromGallery>(ID_PREZ_INSERT_NEW_SLIDE, kGalleryItem),
      Update<&C::OnUpdateAlwaysEnabled>(kNewSlideGallery),
  });
  return &map;
}

// ---- the show ---------------------------------------------------------------------------------------

void IMP_commands_document::OnSlideShow(std::uint32_t id) {
  // Passes 1 to start from the current slide and 0 to start from the first.
  if (m_pOwner) m_pOwner->StartSlideShow(id == ID_PREZ_SLIDESHOW_VIEW_CURRENT ? 1 : 0);
}

void IMP_commands_document::OnUpdateSlideShow(framework::CCmdUI* ui) {
  CPSelection* selection = m_pOwner ? m_pOwner->GetSelection() : nullptr;
  ui->Enable(selection && selection->GetSlideCount() != 0);
}

// The dialog works on copies, so cancelling leaves the document untouched. The change scope is
// opened only after OK and lasts until the function returns, which puts all the setting writes and
// the modified flag inside it.
void IMP_commands_document::OnSetupShow() {
  if (!m_pOwner) return;
  CPSlideShowSettings& show = m_pOwner->Settings().ShowSettings();
  CPSlideSetupDlg dlg(nullptr);
  dlg.m_nSlideCount = m_pOwner->GetSlideCount();
  dlg.m_crPen = show.GetPenColor();
  dlg.m_bLoop = (show.GetFlags() & kShowLoop) ? 1 : 0;
  // The dialog asks about manual advance while the document stores the use of timings, so the
  // value is inverted here and inverted back after OK.
  dlg.m_bManualAdvance = (show.GetFlags() & kShowUseTimings) ? 0 : 1;
  dlg.m_bAllSlides = show.IsAllSlides() ? 1 : 0;
  // The range is read only when one is in force; with all slides chosen the dialog keeps its own
  // initial from and to values.
  if (!show.IsAllSlides()) show.GetRange(dlg.m_nFrom, dlg.m_nTo);
  if (dlg.DoModal() != IDOK) return;
  auto change = m_pOwner->ChangeScope();
  show.SetPenColor(dlg.m_crPen);
  show.SetFlag(kShowLoop, dlg.m_bLoop != 0);
  show.SetFlag(kShowUseTimings, dlg.m_bManualAdvance == 0);
  if (dlg.m_bAllSlides)
    show.SetAllSlides();
  else
    show.SetRange(dlg.m_nFrom, dlg.m_nTo);
  m_pOwner->SetModifiedFlag(true);
}

// ---- grid, guides and snapping ----------------------------------------------------------------------

void IMP_commands_document::OnShowGrid() {
  // Grid and guide display are global settings, so they toggle even without a document; only the
  // notification needs one.
  GlobalSettings().SetDisplayGrid(!GlobalSettings().GetDisplayGrid());
  if (m_pOwner) m_pOwner->NotifyObservers(hint::kGridChanged, 0);
}

void IMP_commands_document::OnShowGuides() {
  GlobalSettings().SetDisplayGuides(!GlobalSettings().GetDisplayGuides());
  if (m_pOwner) m_pOwner->NotifyObservers(hint::kGridChanged, 0);
}

void IMP_commands_document::OnSnapToGrid() {
  if (!m_pOwner) return;
  // Unlike the display of the grid, snapping is kept in the document's settings, so without a
  // document there is nothing to toggle.
  m_pOwner->Settings().SetSnapToGrid(!m_pOwner->Settings().GetSnapToGrid());
  m_pOwner->NotifyObservers(hint::kGridChanged, 0);
}

void IMP_commands_document::OnUpdateShowGrid(framework::CCmdUI* ui) { ui->SetCheck(GlobalSettings().GetDisplayGrid() ? 1 : 0); }
void IMP_commands_document::OnUpdateShowGuides(framework::CCmdUI* ui) {
  ui->SetCheck(GlobalSettings().GetDisplayGuides() ? 1 : 0);
}
void IMP_commands_document::OnUpdateSnapToGrid(framework::CCmdUI* ui) {
  ui->SetCheck(m_pOwner && m_pOwner->Settings().GetSnapToGrid() ? 1 : 0);
}

// Edits global and document settings in one dialog. Nothing is written unless it ends with OK, and
// observers then get a single grid hint for all five values.
void IMP_commands_document::OnGridDialog() {
  if (!m_pOwner) return;
  CPGridDlg dlg(nullptr);
  dlg.m_bDisplayGrid = GlobalSettings().GetDisplayGrid() ? 1 : 0;
  dlg.m_bDisplayGuides = GlobalSettings().GetDisplayGuides() ? 1 : 0;
  dlg.m_bSnapToGrid = m_pOwner->Settings().GetSnapToGrid() ? 1 : 0;
  dlg.m_bSnapToSlideSide = GlobalSettings().GetSnapObjectToSlideSide() ? 1 : 0;
  dlg.m_fSpacing = m_pOwner->Settings().GetGridSpacing();
  if (dlg.DoModal() != IDOK) return;
  // The display settings go to the profile at once; the snap flag and the spacing are the document's.
  GlobalSettings().SetDisplayGrid(dlg.m_bDisplayGrid != 0);
  GlobalSettings().SetDisplayGuides(dlg.m_bDisplayGuides != 0);
  GlobalSettings().SetSnapObjectToSlideSide(dlg.m_bSnapToSlideSide != 0);
  {
    // The inner block ends the change scope before the observers are told.
    auto change = m_pOwner->ChangeScope();
    m_pOwner->Settings().SetSnapToGrid(dlg.m_bSnapToGrid != 0);
    m_pOwner->Settings().SetGridSpacing(dlg.m_fSpacing);
  }
  m_pOwner->NotifyObservers(hint::kGridChanged, 0);
}

// ---- page set-up ----------------------------------------------------------------------------------

void IMP_commands_document::OnPageSetup() {
  if (!m_pOwner) return;
  CPPagaSetupDlg dlg(nullptr);
  // The dialog is handed the document itself, but the result is gathered in a separate record and
  // applied through one ChangePageSetup call.
  dlg.m_pDoc = m_pOwner;
  if (dlg.DoModal() != IDOK) return;
  CPPageSetup next;
  next.sizeIndex = dlg.m_nSizeId;
  next.orientation = dlg.m_nOrientation;
  next.width = dlg.m_nWidthPt;
  next.height = dlg.m_nHeightPt;
  // One undo step holding the old and the new values, the update command of the slides and masters,
  // every master drawn anew, then hint 0x201.
  m_pOwner->ChangePageSetup(next);
}

// ---- options and properties -------------------------------------------------------------------------

void IMP_commands_document::OnOptions(std::uint32_t id) {
  // Maps the command to the page that opens first: 40476 gives page 1, 43200 gives page 2, and the
  // general options command gives page 0.
  const int page = id == kOptionsPage1 ? 1 : id == kOptionsPage2 ? 2 : 0;
  const std::u16string title = Str(kOptionsTitle);
  CPOptionsPropertySheet sheet(QString::fromStdU16String(title), MainFrameWindow(), page, m_pOwner);
  // A driver installed for the frame's sheet runs this one too.
  options_sheet::Driver driver = options_sheet::SetDriver(nullptr);
  // The driver is read by swapping in null and is put back at once, so that it remains installed
  // for the next sheet.
  options_sheet::SetDriver(driver);
  int code = framework::ui::IDCANCEL;
  if (driver) {
    sheet.Build();
    code = driver(sheet);
  } else {
    code = sheet.DoModal();
  }
  // Either path ends in the same code, and the pages are applied only on OK.
  if (code == IDOK) sheet.ApplyAll();
}

void IMP_commands_document::OnProperties() {
  if (!m_pOwner) return;
  // The counts are recomputed first, because the dialog takes its values during construction and
  // does not refresh them.
  m_pOwner->UpdateSummaryInfo();
  CPSummaryInfoDlg dlg(m_pOwner->GetSummaryInfo());
  dlg.DoModal();
}

// ---- spelling and grammar ---------------------------------------------------------------------------

void IMP_commands_document::OnGrammar() {
  if (IPDocumentFrame* frame = document_frame::Current()) frame->ActivateGrammarPane();
}

// Works as a toggle: when a check is already running, the command ends it and starts no other.
// Otherwise the speller gets its pane and its text source, and doSpell runs only if beginSpell
// finds something to check.
void IMP_commands_document::OnSpelling() {
  CSpellUIProviderBase* pane = nullptr;
  if (IPDocumentFrame* frame = document_frame::Current()) pane = frame->ActivateSpellPane();
  CSpeller& speller = document_commands::gSpeller ? *document_commands::gSpeller : spell::ApplicationSpeller();
  if (speller.isInSpell()) {
    speller.endSpell();
    return;
  }
  CPSpellTextProvider* provider = CPSpellTextProvider::Create(m_pOwner);
  if (!provider) return;
  // Without a pane the speller keeps the UI provider it already had.
  if (pane) speller.setUIProvider(pane);
  speller.setTextProvider(provider);
  if (!speller.beginSpell()) {
    // Nothing to check: the check is complete, and does not run.
    base::DoMessageBox(kSpellingComplete);
    // Detaches the text source again, so the speller does not hold on to this document's text
    // after a check that never ran.
    speller.setTextProvider(nullptr);
    return;
  }
  speller.doSpell();
}

// ---- image export -----------------------------------------------------------------------------------

void IMP_commands_document::OnExportImage() {
  // Needs a current slide even when all slides are exported, because its size is what the wizard
  // is offered.
  CPSelection* selection = m_pOwner ? m_pOwner->GetSelection() : nullptr;
  CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr;
  auto& wizard = document_commands::ImageWizard();
  if (!current || !wizard) return;
  float w = 0, h = 0;
  current->GetSlideSize(w, h);
  // The casts drop any fraction of the slide size: 540.5 is offered as 540.
  document_commands::ImageExportRequest request{Str(kImageWizardTitle), static_cast<std::int32_t>(w),
                                                static_cast<std::int32_t>(h), m_pOwner->GetSlideCount()};
  document_commands::ImageExportChoice choice;
  if (wizard(request, choice) != kWizardFinish) return;
  // Holds a reference to the slide for the rest of the export, which uses it again for the
  // single-slide scope.
  CPRef<CPSlide> held(current);
  std::vector<std::u16string> failed;
  bool ok = true;
  base::WaitCursor().Begin();
  {
    CPSaveToImageManager renderer(choice.width, choice.height);
    switch (choice.scope) {
      case 0: ok = renderer.SaveAllSlides(m_pOwner, choice.folder, choice.baseName, choice.extension, &failed); break;
      case 1: {
        // Positions count from 0 and file names from 1: position 2 with folder "/out/", base name
        // "Slide" and extension ".png" gives "/out/Slide3.png".
        const std::u16string path = choice.folder + choice.baseName +
                                    QString::number(current->GetPosition() + 1).toStdU16String() + choice.extension;
        ok = renderer.SaveSlideToFile(current, path);
        if (!ok) failed.push_back(path);
        break;
      }
      case 2:
        ok = renderer.SaveSlidesByNumber(m_pOwner, choice.folder, choice.baseName, choice.extension, choice.slides,
                                         &failed);
        break;
      // An unknown scope writes nothing and counts as success, since ok is still true.
      default: break;
    }
  }
  m_pOwner->EndLongOperation();
  if (!ok) {
    std::u16string names;
    // Puts a line break between names but none before the first, so two failures read as two lines
    // in the message.
    for (const auto& f : failed) names += (names.empty() ? u"" : u"\n") + f;
    base::DoMessageBox(kImagesNotWritten, base::MessageButtons::Ok, base::MessageIcon::Error, {names});
  }
}

// ---- HTML export ------------------------------------------------------------------------------------

void IMP_commands_document::OnExportHtml() {
  // Goes through wizard, writer creation, output folder, run and result in that order. A missing
  // writer is reported before the folder is touched, so that failure leaves no empty folder
  // behind.
  auto& parts = document_commands::HtmlParts();
  if (!m_pOwner || !parts.wizard) return;
  HtmlExportSettings settings;
  InitSettings(settings);
  CPColorScheme scheme;
  // The wizard is given the effective colours of the first master; without masters it gets a
  // default-constructed scheme.
  if (!m_pOwner->Masters().IsEmpty())
    if (CPRef<CPSlide> master = m_pOwner->Masters().GetFirst()) scheme = master->GetEffectiveColorScheme();
  std::u16string displayName;
  m_pOwner->GetDisplayName(displayName);
  std::u16string subFolder;
  if (!parts.wizard(settings, scheme, Str(kHtmlWizardTitle), displayName, subFolder)) return;
  // These fields are set after the wizard returns, so they replace whatever it put there.
  settings.exportCode = 5;
  settings.documentPath = m_pOwner->GetPathName();
  // The built-in templates' folder; the chosen template's own folder is the wizard's.
  std::filesystem::path templates = base::ProgramDataFolder() / std::filesystem::path(subFolder);
  std::u16string folderText = templates.u16string();
  // Adds the closing slash only where it is lacking. An empty sub-folder already yields a path
  // that ends in one, and it must not be doubled.
  if (!folderText.empty() && folderText.back() != u'/') folderText += u'/';
  settings.templateRoot = folderText;

  std::unique_ptr<document_commands::IPHtmlExportWriter> writer;
  if (parts.createWriter) writer = parts.createWriter();
  if (!writer) {
    base::DoMessageBox(kHtmlWriterMissing, base::MessageButtons::Ok, base::MessageIcon::Error);
    return;
  }
  const std::u16string startPage = settings.outputPath.value_or(std::u16string());
  // The output folder is made before anything is written; one that cannot be made is named.
  const std::filesystem::path folder = std::filesystem::path(startPage).parent_path();
  std::error_code ec;
  // create_directories also answers false when the folder already exists, so its result is ignored
  // and the folder is tested again. A bare file name such as "index.html" has an empty parent and
  // fails here; the message then shows the start page instead of the folder.
  if (startPage.empty() || (!std::filesystem::is_directory(folder, ec) &&
                            (std::filesystem::create_directories(folder, ec), !std::filesystem::is_directory(folder, ec)))) {
    base::DoMessageBox(kFolderNotCreated, base::MessageButtons::Ok, base::MessageIcon::Error,
                       {folder.empty() ? startPage : folder.u16string()});
    return;
  }
  base::WaitCursor().Begin();
  writer->SetSource(m_pOwner);
  std::u16string error;
  const bool ok = writer->Run(settings, error);
  // The writer is destroyed before the long operation is ended and before any message appears, on
  // success and failure alike.
  writer.reset();
  m_pOwner->EndLongOperation();
  if (!ok) {
    base::DoMessageBox(kHtmlRunFailed, base::MessageButtons::Ok, base::MessageIcon::Error, {error});
    return;
  }
  // The start page is offered; it opens through the desktop as a file URL, never a command line.
  if (parts.showResult && parts.showResult(startPage)) document_commands::Opener()(document_commands::FileUrlOf(startPage));
}

// ---- new slides -------------------------------------------------------------------------------------

CPSlide* IMP_commands_document::InsertSlide(std::int32_t kind) {
  if (!m_pOwner) return nullptr;
  CPSlide* slide = m_pOwner->NewSlide(kind, true, true);
  // The pane opens only for a slide that was really made, and only when the setting asks for it
  // and a frame is installed.
  if (slide && GlobalSettings().GetShowSlidePane())
    if (IPDocumentFrame* frame = document_frame::Current()) frame->ActivateSlidePane();
  return slide;
}

// Chooses the kind from the current slide: none gives kind 2, a slide of kind 2 gives kind 3, and
// any other repeats the last kind. With 5 remembered and a current slide of kind 4, the new slide
// gets kind 5.
void IMP_commands_document::OnNewSlide() {
  CPSelection* selection = m_pOwner ? m_pOwner->GetSelection() : nullptr;
  CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr;
  std::int32_t kind = m_nLastKind;
  if (!current)
    kind = kFirstKind;
  else if (LayoutOf(current) == kFirstKind)
    kind = kKindAfterTitle;
  // Remembered before the insertion, so the choice stays even if no slide is made.
  m_nLastKind = kind;
  InsertSlide(kind);
}

// Disabled without a document and while the masters are current.
void IMP_commands_document::OnUpdateNewSlide(framework::CCmdUI* ui) { ui->Enable(m_pOwner && !m_pOwner->MastersCurrent()); }

void IMP_commands_document::OnNewSlideFromGallery(std::int32_t* item, std::int32_t* result) {
  // The picked kind also becomes the one OnNewSlide repeats next; a null item stores kind 0. The
  // result pointer is written unconditionally and must not be null.
  m_nLastKind = item ? SlideLayoutChoices::FindByResourceId(*item) : 0;
  *result = InsertSlide(m_nLastKind) ? 1 : 0;
}
