// Opening, saving and closing a presentation file: the route by format, the messages of a refused or
// damaged file, saving in place and under a new name without ever losing the file that was there,
// the question before closing, and the summary counts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPAnimationSettings.h"
#include "document/CPDoc.h"
#include "document/CPPathParts.h"
#include "document/DocIOSite.h"
#include "document/IPAppServices.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "pptx/PackageIO.h"
#include "text/CPText.h"
#include "text/CPTextOperations.h"

namespace {

std::atomic<IPAppServices*> g_appServices{nullptr};
std::atomic<app_services::EndSpellingCheckHook> g_endSpelling{nullptr};

namespace ids {
constexpr std::uint32_t kDiskFull = 14604;
constexpr std::uint32_t kAskSave = 14974;
constexpr std::uint32_t kUnknownFormat = 15108;
constexpr std::uint32_t kDiskFullTemp = 17487;
constexpr std::uint32_t kPackageFailed = 19158;
constexpr std::uint32_t kReadOnly = 19162;
constexpr std::uint32_t kLocked = 19163;
// The reasons shown under 19158.
constexpr std::uint32_t kNotPackage = 19190;
constexpr std::uint32_t kEncrypted = 19191;
constexpr std::uint32_t kStrict = 19192;
constexpr std::uint32_t kNoPresentation = 19193;
constexpr std::uint32_t kDamaged = 19194;
constexpr std::uint32_t kUnreadable = 19195;
constexpr std::uint32_t kTooLarge = 19196;
constexpr std::uint32_t kSaveExtension = 19197;
constexpr std::uint32_t kNoPermission = 19198;
constexpr std::uint32_t kWriteFailed = 19199;
// After an open that left parts out.
constexpr std::uint32_t kPartsLeftOut = 19200;
}  // namespace ids

std::u16string LowerExtension(const std::filesystem::path& path) {
  return base::ToLowerAscii(CPPathParts(path).GetExtension());
}

bool IsPackageExtension(const std::u16string& lowerExt) {
  for (const char16_t* e : {u".pptx", u".pptm", u".ppsx", u".ppsm", u".potx", u".potm"})
    if (lowerExt == e) return true;
  return false;
}

/// The file's name with its extension, as the messages show it.
std::u16string FileNameOf(const std::filesystem::path& path) { return path.filename().u16string(); }

std::u16string Text(std::uint32_t id) {
  std::optional<std::u16string> s = base::LoadString(id);
  return s ? *s : base::FormatInt(id);
}

/// Why a package that the reader refused could not be read, for the message under 19158. Only asked
/// after a failure: the package's directory is read once more.
std::uint32_t RefusalReason(const std::filesystem::path& path, const std::string& runError) {
  auto pkg = opc::zip_package(path, opc::OpenMode::read);
  if (!pkg) return ids::kUnreadable;
  switch (pkg->open_error()) {
    case opc::OpenError::none: break;
    case opc::OpenError::not_found:
    case opc::OpenError::unreadable: return ids::kUnreadable;
    case opc::OpenError::encrypted:
    case opc::OpenError::encrypted_entries: return ids::kEncrypted;
    case opc::OpenError::not_zip:
    case opc::OpenError::no_content_types: return ids::kNotPackage;
    case opc::OpenError::truncated:
    case opc::OpenError::damaged:
    case opc::OpenError::split_archive:
    case opc::OpenError::overlapping_entries: return ids::kDamaged;
    case opc::OpenError::too_many_entries:
    case opc::OpenError::too_large:
    case opc::OpenError::compression_ratio:
    case opc::OpenError::expansion_ratio: return ids::kTooLarge;
    case opc::OpenError::no_main_part:
    case opc::OpenError::main_part_missing: break;
  }
  // The Strict form names its main part with a relationship type of its own namespace.
  const opc::Relationships& rels = pkg->relationships();
  for (std::size_t i = 0; i < rels.count(); ++i)
    if (const opc::Relationship* r = rels.item(i);
        r && r->type().str().find(u"purl.oclc.org/ooxml/officeDocument/relationships/officeDocument") !=
                 std::u16string::npos)
      return ids::kStrict;
  if (!pkg->valid()) return ids::kNoPresentation;
  if (runError.find("Strict") != std::string::npos) return ids::kStrict;
  return ids::kDamaged;
}

/// The part names (or messages) of the run's warnings, one a line, at most 20 (then "...").
std::u16string WarningList(const std::vector<std::string>& warnings) {
  std::u16string out;
  std::size_t shown = 0;
  for (const std::string& w : warnings) {
    if (shown == 20) {
      out += u"\n...";
      break;
    }
    if (!out.empty()) out += u'\n';
    out += base::Utf8ToUtf16(w);
    ++shown;
  }
  return out;
}

/// Whether the file carries no write permission at all (the read-only attribute of this system), or
/// the process may not write it for want of permission.
bool IsReadOnlyFile(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

/// Whether the existing file can be opened for writing (without changing it).
bool CanOpenForWriting(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

// ---- the shell's services -------------------------------------------------------------------------

IPAppServices* app_services::Install(IPAppServices* services) { return g_appServices.exchange(services); }
IPAppServices* app_services::Current() { return g_appServices.load(); }

int app_services::StandardDocFormat(const std::filesystem::path& path) {
  static const std::initializer_list<const char16_t*> kLists[] = {
      {u".ppt"}, {u".pps"}, {u".pptx"}, {u".ppsx", u".ppsm"}, {u".pptm", u".ppsm"}, {u".potx", u".potm"}};
  const std::u16string ext = LowerExtension(path);
  if (ext.empty()) return 0;
  for (int i = 0; i < 6; ++i)
    for (const char16_t* e : kLists[i])
      if (ext == e) return i + 1;
  return 0;
}

app_services::EndSpellingCheckHook app_services::SetEndSpellingCheckHook(EndSpellingCheckHook hook) {
  return g_endSpelling.exchange(hook);
}
app_services::EndSpellingCheckHook app_services::GetEndSpellingCheckHook() { return g_endSpelling.load(); }

int CPDoc::FormatOf(const std::filesystem::path& path) {
  IPAppServices* app = app_services::Current();
  return app ? app->GetDocFormatFromPath(path) : app_services::StandardDocFormat(path);
}

// ---- opening --------------------------------------------------------------------------------------

bool CPDoc::OnOpenDocument(const std::u16string& path) { return OpenFile(std::filesystem::path(path)); }

bool CPDoc::OpenFile(const std::filesystem::path& path) {
  pathBeingSaved_ = path.u16string();
  const int format = FormatOf(path);
  IPAppServices* app = app_services::Current();
  // The extension is compared without case: "DECK.PPTX" is a package as "deck.pptx" is.
  if (IsPackageExtension(LowerExtension(path))) {
    DocIOSite site(this);
    msoxie::RunReport report;
    if (!msoxie::LoadPresentation(&site, path, &report)) {
      base::DoMessageBox(ids::kPackageFailed, base::MessageButtons::Ok, base::MessageIcon::Error,
                         {FileNameOf(path), Text(RefusalReason(path, report.error))});
      return false;
    }
    if (!report.warnings.empty())
      base::DoMessageBox(ids::kPartsLeftOut, base::MessageButtons::Ok, base::MessageIcon::Warning,
                         {FileNameOf(path), WarningList(report.warnings)});
  } else if (format == 1 || format == 2) {
    // The binary formats, through their component when one is registered (CPDocImpEx.cpp).
    if (!OpenBinaryFile(path)) return false;
  } else {
    ReportSaveLoadException(path, E_FAIL, false, ids::kPackageFailed);
    return false;
  }
  if ((format == 2 || format == 4) && app && app->IsShowOnly()) StartSlideShow(0);
  NotifyObservers(kHintOpened, 0);
  return true;
}

// ---- saving ---------------------------------------------------------------------------------------

bool CPDoc::OnSaveDocument(const std::u16string& path) { return SaveFile(std::filesystem::path(path)); }

bool CPDoc::SaveFile(const std::filesystem::path& path) {
  pathBeingSaved_ = path.u16string();
  UpdateSummaryInfo();
  const int format = FormatOf(path);
  if (format >= 3 && format <= 6) {
    DocIOSite site(this);
    // A status the writer leaves alone tells that it does not write the extension at all.
    constexpr std::int32_t kUntouched = S_FALSE;
    com::IoStatus status{kUntouched};
    msoxie::RunReport report;
    if (!msoxie::SavePresentation(&site, path, &status, &report)) {
      std::u16string reason;
      if (status.code == kUntouched) {
        reason = Text(ids::kSaveExtension);
        status.code = E_FAIL;
      } else if (status.code == STG_E_ACCESSDENIED) {
        reason = Text(ids::kNoPermission);
      } else {
        reason = Text(ids::kWriteFailed);
        if (!report.error.empty()) reason += u" (" + base::Utf8ToUtf16(report.error) + u")";
      }
      ReportSaveLoadException(path, status.code >= 0 ? E_FAIL : status.code, true, ids::kPackageFailed, reason);
      return false;
    }
  } else if (format == 1 || format == 2) {
    if (!SaveBinaryFile(path)) return false;
  } else {
    ReportSaveLoadException(path, E_FAIL, true, ids::kPackageFailed, Text(ids::kSaveExtension));
    return false;
  }
  pathBeingSaved_ = path.u16string();
  NotifyObservers(kHintSaved, 0);
  return true;
}

void CPDoc::ReportSaveLoadException(const std::filesystem::path& path, HRESULT status, bool saving,
                                    std::uint32_t defaultId, const std::u16string& reason) {
  const int format = FormatOf(path);
  if (!saving) {
    // The readers of the known formats report their own failures.
    if (format >= 1 && format <= 6) return;
    base::DoMessageBox(ids::kUnknownFormat, base::MessageButtons::Ok, base::MessageIcon::Error, {FileNameOf(path)});
    return;
  }
  const bool mediumFull = status == STG_E_MEDIUMFULL;
  const bool diskFull = HRESULT_FACILITY(status) == FACILITY_WIN32 && HRESULT_CODE(status) == ERROR_DISK_FULL;
  if (mediumFull && LowerExtension(path) == u".tmp") {
    base::DoMessageBox(ids::kDiskFullTemp, base::MessageButtons::Ok, base::MessageIcon::Error);
    return;
  }
  if (mediumFull || diskFull) {
    base::DoMessageBox(ids::kDiskFull, base::MessageButtons::Ok, base::MessageIcon::Error);
    return;
  }
  base::DoMessageBox(defaultId, base::MessageButtons::Ok, base::MessageIcon::Error, {FileNameOf(path), reason});
}

bool CPDoc::DoSave(const std::filesystem::path* path, bool replace) {
  if (CPSelection* selection = GetSelection()) selection->CommitTextEdits();
  std::filesystem::path name;
  if (path) {
    name = *path;
  } else {
    name = std::filesystem::path(GetPathName());
    if (replace && name.empty()) {
      std::u16string title = GetTitle();
      const std::size_t cut = title.find_first_of(u" #%;/\\");
      if (cut != std::u16string::npos) title.resize(cut);
      IPAppServices* app = app_services::Current();
      const std::u16string ext = app ? app->GetDefaultExtension() : std::u16string();
      if (!ext.empty()) title += ext;
      name = std::filesystem::path(title);
    }
    IPAppServices* app = app_services::Current();
    int format = 0;
    if (!app || !app->DoPromptFileName(name, replace ? kTitleSaveAs : kTitleSaveCopy, kSaveDialogFlags, false, format))
      return false;
  }
  base::WaitCursorScope wait;
  // A copy leaves the document's own file without the changes: the document stays modified.
  const bool wasModified = IsModified();
  // A failed save leaves nothing to delete: the writer wrote only a file of its own beside the
  // target and removed it, so the file of that name is as it was.
  if (!SaveFile(name)) return false;
  if (replace) {
    SetPathName(name.u16string());
    if (IPAppServices* app = app_services::Current()) app->AddToRecentFileList(name);
    SetModifiedFlag(false);
  } else {
    SetModifiedFlag(wasModified);
  }
  return true;
}

bool CPDoc::DoFileSave() {
  const std::filesystem::path path(GetPathName());
  if (path.empty()) return DoSave(nullptr, true);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return DoSave(nullptr, true);
  // No storage is held open for a document, so the file itself decides.
  if (IsReadOnlyFile(path)) {
    base::DoMessageBox(ids::kReadOnly, base::MessageButtons::Ok, base::MessageIcon::Warning);
    return DoSave(nullptr, true);
  }
  if (!CanOpenForWriting(path)) {
    base::DoMessageBox(ids::kLocked, base::MessageButtons::Ok, base::MessageIcon::Warning);
    return DoSave(nullptr, true);
  }
  if (FormatOf(path) == 5) return DoSave(nullptr, true);
  return DoSave(&path, true);
}

// ---- closing --------------------------------------------------------------------------------------

bool CPDoc::AskSaveModified() {
  if (!IsModified()) {
    asking_ = false;
    return true;
  }
  if (asking_) return true;  // running, or the question was declined
  asking_ = true;
  if (GetPathName().empty()) {
    if (base::DoMessageBox(ids::kAskSave, base::MessageButtons::YesNo, base::MessageIcon::Question, {GetTitle()}) ==
        base::MessageAnswer::No)
      return true;  // the flag stays: the document is not asked again
  }
  if (!DoFileSave()) {
    // The save failed or was cancelled: the document stays open and modified.
    asking_ = false;
    return false;
  }
  SetModifiedFlag(false);
  asking_ = false;
  return true;
}

void CPDoc::OnCloseDocument() {
  if (app_services::EndSpellingCheckHook end = app_services::GetEndSpellingCheckHook()) end();
  NotifyObservers(kHintClosing, 0);
  // No server items: the document is never served embedded.
  framework::CVLDoc::OnCloseDocument();  // may delete the document
}

// ---- the summary ----------------------------------------------------------------------------------

namespace {

void CountText(const IPTextBody* body, CPSummaryInfo& s) {
  const auto* text = dynamic_cast<const CPText*>(body);
  if (!text) return;
  s.paragraphs += text->GetParagraphCount();
  text_ops::CPSpellWordList words(*text);
  s.words += words.GetWordCount();
}

void CountObjects(CPSlide* slide, CPSummaryInfo& s) {
  auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->GetObjectsInDrawingOrder());
  if (!objects) return;
  for (std::int32_t i = 0; i < objects->GetCount(); ++i)
    if (CPRef<CPSlideObject> o = objects->GetAt(i); o && o->GetText()) CountText(o->GetText(), s);
}

}  // namespace

void CPDoc::UpdateSummaryInfo() {
  CPSummaryInfo s;
  CPSlideCollection& slides = Slides();
  for (std::int32_t i = 0; i < slides.GetCount(); ++i) {
    CPSlide* slide = slides.GetAt(i).get();
    if (!slide) continue;
    if (slide->GetAnimationSettings().IsHidden()) ++s.hiddenSlides;
    CountObjects(slide, s);
    if (CPSlide* notes = slide->GetNotesSlide()) {
      ++s.notes;
      CountObjects(notes, s);
    }
  }
  s.slides = slides.GetCount();
  s.multimediaClips = 0;
  Settings().PageSetup().GetPageSizeName(s.presentationFormat);
  summary_ = std::move(s);
}
