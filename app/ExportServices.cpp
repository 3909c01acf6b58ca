/*
 * Supplies the document commands with the dialogs and the writer they use for export.
 * InstallExportServices only registers functions and a lambda; the wizards and the writer come to
 * life when a command calls them. Both wizard functions copy the request in, run the modal loop
 * and copy the answers out only if the user did not back out. The HTML writer is used in a fixed
 * order: create it, give it a document with SetSource, then call Run.
 */
#include "app/ExportServices.h"

#include <QString>

#include <utility>

#include "app/CPWizardBase.h"
#include "export/HtmlDialogs.h"
#include "export/HtmlDocumentSource.h"
#include "export/ImageExportWizard.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/html/HtmlWriter.h"

namespace vl {

namespace {

/// The writer and the source it reads. The source outlives the writer that borrows it.
class HtmlExportWriter final : public document_commands::IPHtmlExportWriter {
public:
  explicit HtmlExportWriter(std::unique_ptr<html::IHtmlWriter> writer) : writer_(std::move(writer)) {}
  // Members are destroyed in reverse order of declaration, so the writer would go first anyway;
  // the explicit reset keeps that so even if the fields are reordered.
  ~HtmlExportWriter() override { writer_.reset(); }

  void SetSource(CPDoc* document) override {
    if (!document) return;
    auto source = std::make_unique<HtmlExportUI::CHtmlDocumentSource>(*document);
    // The writer is pointed at the new source before the assignment below frees the old one, so a
    // second call never leaves it reading a destroyed source.
    writer_->setSource(*source);
    source_ = std::move(source);
  }

  // Without a source this returns false and leaves `error` as it was; only a nonzero result from
  // the writer fills in a message.
  bool Run(const HtmlExportSettings& settings, std::u16string& error) override {
    if (!source_) return false;
    if (writer_->exportHtml(settings) == 0) return true;
    error = writer_->lastResult().Message();
    return false;
  }

private:
  std::unique_ptr<HtmlExportUI::CHtmlDocumentSource> source_;
  std::unique_ptr<html::IHtmlWriter> writer_;
};

}  // namespace

int RunImageExportWizard(const document_commands::ImageExportRequest& request,
                         document_commands::ImageExportChoice& choice) {
  ImageExportUI::CWizard wizard(QString::fromStdU16String(request.title), nullptr);
  wizard.m_imgPage.m_nWidth = request.slideWidth;
  wizard.m_imgPage.m_nHeight = request.slideHeight;
  wizard.m_nSlideCount = request.slideCount;
  const int result = wizard.DoModal();
  // Any result other than Finish leaves `choice` untouched, so the caller must check the result
  // before reading it.
  if (result != CPWizardBase::ID_WIZFINISH) return result;
  choice.width = wizard.m_imgPage.m_nWidth;
  choice.height = wizard.m_imgPage.m_nHeight;
  choice.scope = wizard.m_outputPage.m_nSlideChoice;
  choice.folder = wizard.GetOutputFolder();
  choice.baseName = wizard.GetBaseName();
  choice.extension = wizard.GetExtension();
  choice.slides = wizard.m_outputPage.m_slideNumbers;
  return result;
}

bool RunHtmlExportWizard(HtmlExportSettings& settings, const CPColorScheme& scheme, const std::u16string& title,
                         const std::u16string& displayName, std::u16string& templateSubFolder,
                         const HtmlExportUI::WizardPlaces& places) {
  // The wizard releases the record it edits when it ends: it edits its own, copied out on success.
  HtmlExportSettings record;
  InitSettings(record);
  HtmlExportUI::CExportWizard wizard(&record, &scheme, QString::fromStdU16String(title), nullptr, 0, places);
  wizard.m_documentName = displayName;
  if (wizard.DoModal() == framework::ui::IDCANCEL) return false;
  // Reached only after the cancel check, so a cancelled wizard leaves the caller's settings and
  // template sub-folder unchanged.
  InitSettings(settings);
  CopySettings(settings, record);
  templateSubFolder = wizard.GetTemplateFolder();
  return true;
}

std::unique_ptr<document_commands::IPHtmlExportWriter> CreateHtmlExportWriter() {
  std::unique_ptr<html::IHtmlWriter> writer = html::CreateHtmlWriter();
  if (!writer) return nullptr;
  return std::make_unique<HtmlExportWriter>(std::move(writer));
}

bool ShowHtmlExportResult(const std::u16string& startPage) {
  HtmlExportUI::CShowHtmlDlg dialog(nullptr);
  dialog.m_strPath = startPage;
  return dialog.DoModal() == framework::ui::IDOK;
}

void InstallExportServices(HtmlExportUI::WizardPlaces places) {
  document_commands::SetImageExportWizard(&RunImageExportWizard);
  document_commands::HtmlExportParts parts;
  // `places` is captured by value because the lambda is kept after this function has returned.
  parts.wizard = [places](HtmlExportSettings& settings, const CPColorScheme& scheme, const std::u16string& title,
                          const std::u16string& displayName, std::u16string& subFolder) {
    return RunHtmlExportWizard(settings, scheme, title, displayName, subFolder, places);
  };
  parts.createWriter = &CreateHtmlExportWriter;
  parts.showResult = &ShowHtmlExportResult;
  document_commands::SetHtmlExportParts(std::move(parts));
}

}  // namespace vl
