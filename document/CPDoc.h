#pragma once
// The presentation document: its slide collections and ids, the sites its slides hold, the observer
// registry, the undo history and the queue of update commands. Every model change takes the
// document lock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "document/CPDocSettings.h"
#include "document/CPHeaderFooterSettings.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/CPUndo.h"
#include "document/CPUpdateCommand.h"
#include "document/IVLPPTImpEx.h"
#include "document/IPSlideShowWindow.h"
#include "document/TOrderIdCollection.h"
#include "text/CPFontTable.h"
#include "objects/CPTextStyle.h"
#include "platform/base/Locks.h"
#include "platform/com/HResult.h"
#include "platform/framework/VLDoc.h"

namespace gfx {
class Picture;
}

using CPSlideCollection = TOrderIdCollection<CPRef<CPSlide>>;
using CPSlideIterator = CPSlideCollection::Iterator;

/// The four values of the page setup that the page-setup command applies and its undo record keeps
/// (size index into the preset table, orientation 2 = portrait, width and height in points). The page
/// setup itself lives in the document settings; this is a copy of its values.
struct CPPageSetup {
  static constexpr std::int32_t kCustomSize = CPPageSetupSettings::kCustomSize;
  std::int32_t sizeIndex = 12;
  std::int32_t orientation = 0;
  std::int32_t width = 720;
  std::int32_t height = 540;
  static CPPageSetup From(const CPPageSetupSettings& s) {
    return {s.GetPageSize(), s.GetOrientation(), s.GetWidth(), s.GetHeight()};
  }
  CPRectF PageRect() const { return CPRectF(0, 0, static_cast<float>(width), static_cast<float>(height)); }
};

class CPDoc;
class CPSrvrItem;
class CPPrintScope;

/// The counts the shell's summary command shows (no package part carries them).
struct CPSummaryInfo {
  std::int32_t slides = 0;
  std::int32_t notes = 0;
  std::int32_t paragraphs = 0;
  std::int32_t words = 0;
  std::int32_t hiddenSlides = 0;
  std::int32_t multimediaClips = 0;  // always 0
  /// The name of the page setup's size ("On-screen show (10 x 7.5 in)").
  std::u16string presentationFormat;
};

/// The slide commands of the document: going to the previous, next, first and last slide. (The
/// document's other handler, IMP_commands_document, is a class of the application shell made by
/// run-time class; without the shell it is an empty handler.)
class IMP_commands_document_slides : public IMP_commands_base {
public:
  static constexpr std::uint32_t ID_GOTO_PREVIOUS_SLIDE = 40249, ID_GOTO_NEXT_SLIDE = 40250,
                                 ID_GOTO_FIRST_SLIDE = 40251, ID_GOTO_LAST_SLIDE = 40252;
  IMP_commands_document_slides() : document_(nullptr) {}
  explicit IMP_commands_document_slides(CPDoc* document) : document_(document) {}

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void OnGoToSlide(std::uint32_t id);
  CPDoc* document_;
};

class CPDoc : public framework::CVLDoc, public IPUndoCommandProvider {
public:
  using CPUndoImpl = ::CPUndoImpl;
  /// The runtime class of a slide kind: makes a default-constructed slide with one reference.
  using SlideClass = CPSlide* (*)();

  static constexpr std::uint32_t kUndoBracket = 0x401;
  static constexpr std::uint32_t kUndoPageSetup = 0x402;
  static constexpr std::uint32_t ID_EDIT_UNDO = 57643;
  static constexpr std::uint32_t ID_EDIT_REDO = 57644;

  CPDoc();
  ~CPDoc() override;

  // Undo and redo.
  virtual void UndoInContext(std::uint32_t value);
  virtual void Undo();
  virtual void RedoInContext(std::uint32_t value);
  virtual void Redo();
  /// A new record (borrowed) or null while recording is suspended; a record marks the document modified.
  virtual CPUndoCommandData* AddUndoData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                                         std::uint32_t flags);
  virtual void SuspendUndo() { undo_.Suspend(); }
  virtual void ResumeUndo() { undo_.Resume(); }
  CPUndoImpl& UndoHistory() { return undo_; }

  virtual void GetDisplayName(std::u16string& out) const;
  /// The selection first, then the document's own map.
  bool OnCmdMsg(framework::CmdMsg& msg) override;
  virtual void NotifyObservers(std::uint32_t hint, std::uintptr_t parameter);
  virtual void AddObserver(IPDocObserver* observer);
  virtual void RemoveObserver(IPDocObserver* observer);

  // Update commands.
  /// Null when the scope holds no slide.
  CPUpdateCommand* CreateUpdateCommand(std::uint32_t scope);
  bool AddUpdateCommand(CPUpdateCommand* command);
  /// Hands each command from `index` on to the slide; the index after the last one applied. Only the
  /// document's own (UI) thread synchronises: elsewhere nothing is applied and the index comes back.
  std::int32_t ApplyPendingUpdates(CPSlide* slide, std::int32_t index);
  CPUpdateCommandBlock& UpdateBlock() { return *block_; }

  // Slides and ids.
  std::int32_t NextSlideId();
  std::int32_t NextMasterId();
  std::int32_t GetSlideCount() const { return slides_->GetCount(); }
  CPSlideCollection& Slides() { return *slides_; }
  CPSlideCollection& Masters() { return *masters_; }
  CPSlideCollection& Current() { return *current_; }
  bool MastersCurrent() const { return current_ == masters_.get(); }
  CPSlideIterator* GetSlideIterator() { return slides_->CreateIterator(); }
  CPSlideIterator* GetMasterIterator() { return masters_->CreateIterator(); }
  CPSlideIterator* GetCurrentIterator() { return current_->CreateIterator(); }
  CPSlideIterator* GetCurrentReverseIterator() { return current_->CreateReverseIterator(); }
  void ActivateMasters();
  void ActivateSlides();

  /// The runtime classes of normal slides and masters (registered by the slide kinds).
  void SetSlideClasses(SlideClass normal, SlideClass master) {
    normalClass_ = normal;
    masterClass_ = master;
  }
  /// A new normal slide on the normal site, not yet in a collection (null when it cannot be made).
  CPRef<CPSlide> CreateSlide();
  CPRef<CPSlide> CreateMasterSlide();
  /// The default master: made and added to the master collection.
  CPSlide* CreateDefaultMaster();
  /// Puts a slide into the normal slides at a position and records the insertion.
  bool InsertSlide(CPRef<CPSlide> slide, std::int32_t position);

  IPSSlide* NormalSite() { return &xNormalSite_; }
  IPSSlide* MasterSite() { return &xMasterSite_; }
  IPSObserver* ObserverRegistry() { return &xSObserver_; }

  // The drawing side: the provider of slide drawings, the picture store, the default attributes.
  IDrawingProvider* DrawingProvider() const { return provider_.get(); }
  /// The picture store with a reference for the caller; null when it could not be made.
  IImageSource* GetImageSource() const;
  /// The first normal slide as a new recorded picture of a third of the slide's size in pixels (each
  /// side truncated), owned by the caller; false without normal slides or when it cannot be drawn.
  /// Built on CPSaveToImageManager (objects/CPSaveToImageManager.cpp).
  bool GetFirstSlideMetafile(std::unique_ptr<gfx::Picture>* out);
  /// The picture's id, or -1 for an empty path or a refused picture (also one of size 0 by 0).
  std::int32_t AddPictureFile(const std::filesystem::path& path);
  /// The natural size in points; (0, 0) when the store cannot tell.
  void GetPictureSize(std::int32_t id, float& width, float& height) const;
  /// The default attributes of new objects (borrowed; null when the set could not be made).
  IAttributeSet* GetDefaultAttributes() const;
  /// Snapping of tracking points: the slide sides (when the application setting asks for it), then
  /// the document's grid.
  virtual CPPointF SnapPoint(const CPPointF& p) const;
  /// Whether the scope's slides (its print source's own collection, else the normal slides) have
  /// anything to print: each is asked in order until one answers; the scope's found flag.
  virtual bool HasPrintableSlides(CPPrintScope& scope);
  /// The selection (borrowed, null until one is installed).
  CPSelection* GetSelection() const { return selection_; }
  /// The selection in use; the document's own one is made when none was installed.
  CPSelection* EnsureSelection();
  void SetSelection(CPSelection* selection) { selection_ = selection; }

  // A new presentation and the slide commands.
  /// One master, one title slide (selected), the default text style; hints 0x10001, 0x100, 0x204.
  bool OnNewDocument() override;
  void InitNewPresentation();
  CPTextStyle* GetDefaultTextStyle() const { return defaultStyle_.get(); }
  /// The notes master when the document has one (never made here); null otherwise.
  CPSlide* FindNotesMaster() const { return notesMaster_.get(); }
  /// A normal slide following the first master (made first when there is none), with its transition
  /// settings and the layout; not yet in the collection.
  CPRef<CPSlide> CreateNormalSlide(std::int32_t layoutKind);
  /// Inserts a new slide after the current one (at the end without one), recorded for undo.
  CPSlide* InsertSlide(std::int32_t layoutKind);
  virtual CPSlide* NewSlide(std::int32_t layoutKind, bool select, bool notify);
  /// The slide view's add: the current slide's layout (a title slide is followed by title and body).
  CPSlide* InsertNewSlide();
  /// The notes master, made on first use with the next slide id. `import` makes it for an import
  /// (import factory, InitForImport and the follow-master `flags`).
  CPSlide* GetNotesMaster(std::uint32_t flags = 0, bool import = false);
  /// The slide's notes page, made when it has none (null when it cannot be made); it has the slide's id
  /// and site and follows the notes master. `flags` and `import` as for GetNotesMaster.
  CPSlide* CreateNotesPage(CPSlide* slide, std::uint32_t flags = 0, bool import = false);
  // Imports. Pages made for an import name their master (a slide's master or layout, a layout's
  // parent) by id until FinishImport resolves it; they take the follow-master `flags` (bit 0 objects,
  // bit 1 scheme, bit 2 background) and the import object factory.
  /// A master (parent id -1) or a slide layout of the parent, not yet in a collection; null when it
  /// cannot be made.
  CPRef<CPSlide> CreateImportMaster(std::int32_t parentId, std::uint32_t flags);
  /// A normal slide following the master or layout of `masterId` (-1: the first master, once the
  /// import ends), not yet in a collection; the default master is made first when there is none.
  CPRef<CPSlide> CreateImportSlide(std::int32_t masterId, std::uint32_t flags);
  /// CreateImportMaster, then added at the end of the master collection (borrowed; null on failure).
  CPSlide* AddImportMaster(std::int32_t parentId, std::uint32_t flags);
  /// CreateImportSlide, then added at the end of the normal slides (borrowed; null on failure).
  CPSlide* AddImportSlide(std::int32_t masterId, std::uint32_t flags);
  /// Ends the import of the notes master (its answer not looked at), of every master and layout and
  /// then of every normal slide, in display order; false at the first page that cannot end it (the
  /// pages after it are left). Then removes every master and layout that nothing uses.
  virtual bool FinishImport();
  /// Drops the default text style (an import brings the presentation's own).
  void ReleaseDefaultTextStyle() { defaultStyle_.reset(); }
  /// A new default text style (text type 4, other) in place of the one held.
  void CreateDefaultTextStyle();

  /// The activation host of the first registered observer that has one (a slide editing view).
  IPObjectActivationHost* GetActivationHost() const;
  /// Whether the slide is one of the document's: a normal slide, master or layout in its collection,
  /// the notes master, or the notes page of a normal slide in the collection.
  bool HoldsSlide(const CPSlide* slide) const;
  void OnDuplicateSlide();
  void OnUpdateDuplicateSlide(framework::CCmdUI* ui) { ui->Enable(!MastersCurrent()); }
  void GoToPreviousSlide() { GoToStep(-1); }
  void GoToNextSlide() { GoToStep(1); }
  void GoToFirstSlide() { GoToEnd(false); }
  void GoToLastSlide() { GoToEnd(true); }
  static constexpr std::uint32_t ID_PREZ_DUPLICATE_SLIDE = 40207, ID_DUPLICATE_SLIDE_2 = 40200;

  /// The settings that travel with the presentation: page setup, show settings, defaults, grid.
  CPDocSettings& Settings() { return settings_; }
  const CPDocSettings& Settings() const { return settings_; }
  /// The current values of the page setup (a copy; change them with ChangePageSetup).
  CPPageSetup PageSetup() const { return CPPageSetup::From(settings_.PageSetup()); }
  /// The document's font table (made on first use; null only when it cannot be made).
  CPFontTable* FontTable();
  /// The page-setup change with its undo record, update command and hint. A custom size takes the
  /// width and height; any other index the preset's size in the orientation.
  void ChangePageSetup(const CPPageSetup& next);

  /// The header/footer record of the slides (CPHeaderFooterSettings::kSlides) or of the notes pages
  /// (kNotes); null while none was given. Other kinds have none.
  const CPHeaderFooterSettings* GetHeaderFooter(std::int32_t kind) const;
  /// Keeps a copy (null removes it); other kinds are ignored.
  void SetHeaderFooter(std::int32_t kind, const CPHeaderFooterSettings* settings);

  // Opening, saving and closing a file (CPDocFile.cpp). The route follows the path's format index
  // (IPAppServices): the package formats go through the package reader and writer; the binary ones,
  // for which no component is installed, are refused with a message and change nothing.
  static constexpr std::uint32_t kHintOpened = 0x200, kHintSaved = 0x202, kHintClosing = 0x203;
  /// Dialog titles of Save As and Save a Copy, and the flags of the save dialog.
  static constexpr std::uint32_t kTitleSaveAs = 0xF001, kTitleSaveCopy = 0xF004, kSaveDialogFlags = 0x8806;
  bool OnOpenDocument(const std::u16string& path) override;
  bool OnSaveDocument(const std::u16string& path) override;
  /// Opens the file into this document; false (after the message) when it cannot be opened.
  virtual bool OpenFile(const std::filesystem::path& path);
  /// Writes the document to the path; false (after the message) when it could not be written, the
  /// file that was there left as it was.
  virtual bool SaveFile(const std::filesystem::path& path);
  /// Saves to `path`, or (null) to a name asked for with the save dialog; `replace` makes the name the
  /// document's own (Save As) rather than a copy's.
  virtual bool DoSave(const std::filesystem::path* path, bool replace);
  /// Save: in place when the file may be written, else (after saying why) through Save As.
  virtual bool DoFileSave();
  bool SaveToPath(const std::filesystem::path& path, bool copy) { return DoSave(&path, !copy); }
  bool SaveCopyToPath(const std::filesystem::path& path) { return DoSave(&path, false); }
  /// The message of a failed open or save: `status` is the failure's code (0 when there is none),
  /// `reason` the text shown under the default message.
  virtual void ReportSaveLoadException(const std::filesystem::path& path, HRESULT status, bool saving,
                                       std::uint32_t defaultId, const std::u16string& reason = {});
  void OnCloseDocument() override;
  /// Starts the slide show: from the first slide (0) or from the current slide (1). Nothing without
  /// normal slides or without a show window factory; a show window that still exists is replaced.
  virtual void StartSlideShow(std::int32_t start);
  /// The show window's last step: a show file opened only to be shown ends the program with exit code 0.
  virtual void OnSlideShowEnded();
  /// The window of the last show started (it may have ended), or null.
  IPSlideShowWindow* GetSlideShowWindow() const { return showWindow_.get(); }
  /// The document is never served embedded: no item.
  CPSrvrItem* OnGetEmbeddedItem() { return nullptr; }
  /// Counts slides, notes, paragraphs, words and hidden slides, and names the page size.
  void UpdateSummaryInfo();
  /// Ends the wait cursor of a long operation (the one the shell installs).
  void EndLongOperation();
  const CPSummaryInfo& GetSummaryInfo() const { return summary_; }
  /// The path's format index: the installed services', else the standard lists.
  static int FormatOf(const std::filesystem::path& path);

  base::DocumentLock& Lock() { return lock_; }
  /// Whether the caller runs on the document's own (UI) thread, the only one that changes the model.
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }
  /// A model change: the document lock for change (UI thread, nesting allowed).
  base::DocumentLock::ChangeScope ChangeScope() { return base::DocumentLock::ChangeScope(lock_); }

  // The document's own undo provider (codes 0x401 and 0x402). Its records live in the document's own
  // history, so they hold no reference on it: a counted one would keep the document alive forever.
  void AddRef() override {}
  void Release() override {}
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData&) override { return true; }

  // The binary formats (CPDocImpEx.cpp): the faces the components reach the document through, and
  // the document's side of their open and save. The components are created by class id; the
  // program registers none, so these run only where one was registered (the tests).
  using XPPTImpEx = CPDocImpExFace;
  using XDGCImpEx = CPDocDGCImpExFace;
  XPPTImpEx m_xPPTImpEx{this};
  XDGCImpEx m_xDGCImpEx{this};
  /// The slide the import writes what is to be neither shown nor saved into: a normal slide in no
  /// collection, made on first use (borrowed; null when it cannot be made).
  CPSlide* GetScratchSlide();
  /// Empties the document for an import: the default text style and every slide go, a new empty
  /// default style is made, undo recording suspended meanwhile.
  void PrepareBinaryImport();
  /// Reads the presentation from the file's storage through the import server. The failing HRESULT
  /// (REGDB_E_CLASSNOTREG when no server is registered), S_OK when read.
  HRESULT LoadFromStorage(const storage::CompoundFile& root);
  /// Writes the presentation through the export server into the sink; the failing HRESULT, or S_OK.
  HRESULT SaveToStorage(IVLStorageSink* root);
  /// Opening an existing empty file of the binary format: a new presentation written into it at once.
  bool CreateNewFileInPlace(const std::filesystem::path& path);
  /// The binary road of OpenFile and SaveFile; false after the message.
  bool OpenBinaryFile(const std::filesystem::path& path);
  bool SaveBinaryFile(const std::filesystem::path& path);

protected:
  const framework::MessageMap* GetMessageMap() const override;
  const framework::InterfaceMap* GetInterfaceMap() const override;
  /// Closing a modified document: a never-saved one is asked first; false keeps it open.
  bool AskSaveModified() override;

private:
  void GoToStep(std::int32_t step);
  void GoToEnd(bool last);
  void OnEditUndo() { Undo(); }
  void OnEditRedo() { Redo(); }
  void OnUpdateEditUndo(framework::CCmdUI* ui) { ui->Enable(undo_.CanUndo()); }
  void OnUpdateEditRedo(framework::CCmdUI* ui) { ui->Enable(undo_.CanRedo()); }
  /// Undo or redo with recording suspended. A plain replay clears the object selection first; one in
  /// a context keeps it, less the objects the replay takes off their slide.
  void Replay(bool redo, bool plain, std::uint32_t value);
  void ApplyPageRecord(CPUndoCommandData& record, bool redo);
  void QueuePageUpdate(const CPRectF& oldRect, const CPRectF& newRect);
  /// Steps shared by every slide creation: the drawing, site, master, id, factory and update position,
  /// then Init (or, for an import, the follow flags and InitForImport).
  CPRef<CPSlide> MakeSlide(SlideClass cls, IPSSlide* site, std::int32_t id, bool suspendUndo, CPSlide* master = nullptr,
                           bool import = false, std::uint32_t flags = 0);

  class XSlideSite : public IPSSlide {
  public:
    XSlideSite(CPDoc* doc, bool masters) : doc_(doc), masters_(masters) {}
    CPDoc* GetDocument() override { return doc_; }
    CPSelection* GetSelection() override { return doc_->selection_; }
    std::int32_t AddPicture(const std::filesystem::path& path, float& width, float& height) override;
    bool Activate(CPSlide* slide) override;
    std::int32_t Remove(CPSlide* slide) override;
    std::int32_t Insert(CPSlide* slide, std::int32_t position) override;
    std::int32_t IndexOf(const CPSlide* slide) override;
    std::int32_t Move(CPSlide* slide, std::int32_t steps) override;
    CPSlide* FindMaster(std::int32_t masterId) override;
    std::int32_t ProcessUpdates(CPSlide* slide, std::int32_t firstIndex) override;
    CPRef<CPSlide> CreateSlide() override;
    bool CreateNotesPage(CPSlide* slide, std::uint32_t flags, bool import) override {
      return doc_->CreateNotesPage(slide, flags, import) != nullptr;
    }
    IPObjectActivationHost* GetActivationHost() override { return doc_->GetActivationHost(); }

  private:
    CPSlideCollection& Own() { return masters_ ? *doc_->masters_ : *doc_->slides_; }
    /// The slide's position when this very slide is in the site's collection (not merely its id), else -1.
    std::int32_t PositionOf(const CPSlide* slide);
    CPDoc* doc_;
    bool masters_;
  };

  class XSObserver : public IPSObserver {
  public:
    explicit XSObserver(CPDoc* doc) : doc_(doc) {}
    CPDoc* GetDocument() override { return doc_; }
    CPSelection* GetSelection() override { return doc_->selection_; }
    void RemoveObserver(IPDocObserver* observer) override;
    void Notify(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void NotifyAndSelect(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void Add(IPDocObserver* observer);
    IPObjectActivationHost* FirstActivationHost() const;

  private:
    CPDoc* doc_;
    std::int32_t lastId_ = 0;
    std::map<std::int32_t, IPDocObserver*> observers_;
  };

  base::DocumentLock lock_;
  ComRef<IDrawingProvider> provider_;
  ComRef<IImageSource> images_;
  CPSelection* selection_ = nullptr;
  CPRefPtr<CPUpdateCommandBlock> block_;
  std::unique_ptr<CPSelection> ownSelection_;  // outlives the history, whose records may hold it
  CPRef<CPTextStyle> defaultStyle_;
  CPRef<CPSlide> notesMaster_;
  CPUndoImpl undo_;
  std::u16string pathBeingSaved_;
  bool asking_ = false;  // AskSaveModified runs, or its question was declined
  CPSummaryInfo summary_;
  XSlideSite xNormalSite_{this, false};
  XSlideSite xMasterSite_{this, true};
  XSObserver xSObserver_{this};
  CPRefPtr<CPSlideCollection> slides_;
  CPRefPtr<CPSlideCollection> masters_;
  CPSlideCollection* current_ = nullptr;
  SlideClass normalClass_ = nullptr;
  SlideClass masterClass_ = nullptr;
  std::int32_t lastSlideId_ = 0;
  std::int32_t lastMasterId_ = 0;
  CPDocSettings settings_;
  std::unique_ptr<CPHeaderFooterSettings> slidesHeaderFooter_, notesHeaderFooter_;
  CPRef<CPFontTable> fonts_;
  std::thread::id uiThread_ = std::this_thread::get_id();
  std::unique_ptr<IMP_commands_base> documentCommands_;
  IMP_commands_document_slides slideCommands_{this};
  std::unique_ptr<IPSlideShowWindow> showWindow_;
  CPRef<CPSlide> scratch_;  // the import's scratch slide
};
