/*
 * Ties a presentation's slides, masters, settings, undo history and views together. Slides reach
 * the document through one of two sites, one for normal slides and one for masters, which insert,
 * remove and move them in the matching collection. A model change takes the document lock through
 * a scope object, alters the data, queues an update command where pages must adapt, and then tells
 * the observers. Slides catch up later by applying the queued commands from the index they had
 * reached. Undo replays records with recording suspended, and the document is itself the provider
 * of the page setup records.
 */
#include "document/CPDoc.h"

#include "document/CPGlobalSettings.h"
#include "document/DrawingUtils.h"
#include "document/IPAppServices.h"
#include "platform/base/UiServices.h"
#include "platform/framework/RuntimeClass.h"

CPDoc::CPDoc() {
  slides_ = CPRefPtr<CPSlideCollection>(new CPSlideCollection);
  masters_ = CPRefPtr<CPSlideCollection>(new CPSlideCollection);
  // A borrowed pointer that refers to one of the two collections above; switching between slides
  // and masters only redirects it.
  current_ = slides_.get();
  block_ = CPRefPtr<CPUpdateCommandBlock>(new CPUpdateCommandBlock);
  documentCommands_ = framework::CreateHandler("IMP_commands_document", this);
  // A part of the drawing library that cannot be made leaves its member null: slide creation and the
  // picture operations then fail.
  if (provider_.CreateInstance(drawing::CLSID_DrawingProvider) != S_OK) provider_.Release();
  if (images_.CreateInstance(drawing::CLSID_ImageSource) != S_OK) images_.Release();
}

IAttributeSet* CPDoc::GetDefaultAttributes() const {
  IAttributeSet* set = nullptr;
  settings_.GetDefaultAttributes(&set);
  if (set) set->Release();  // the settings keep theirs for as long as the document lives
  return set;
}


IImageSource* CPDoc::GetImageSource() const {
  // The caller receives its own reference and has to release it; the document's member keeps the
  // store alive independently.
  if (images_) images_->AddRef();
  return images_.get();
}

std::int32_t CPDoc::AddPictureFile(const std::filesystem::path& path) {
  if (path.empty() || !images_) return -1;
  std::int32_t id = -1;
  if (images_->AddPicture(path, 0, &id) != S_OK || id == 0 || id == -1) return -1;
  float w = 0, h = 0;
  // A picture whose information cannot be read comes back as 0 by 0, so the test below refuses it
  // as well as one with a single empty side.
  GetPictureSize(id, w, h);
  if (w <= 0 || h <= 0) return -1;
  return id;
}

void CPDoc::GetPictureSize(std::int32_t id, float& width, float& height) const {
  width = height = 0;
  if (!images_) return;
  PictureInfo info;
  if (images_->GetInfo(id, &info) != S_OK) return;
  width = static_cast<float>(info.width);
  height = static_cast<float>(info.height);
}

std::int32_t CPDoc::XSlideSite::AddPicture(const std::filesystem::path& path, float& width, float& height) {
  width = height = 0;
  const std::int32_t id = doc_->AddPictureFile(path);
  if (id != -1) doc_->GetPictureSize(id, width, height);
  return id;
}

CPDoc::~CPDoc() {
  // A running show ends while the document is still whole.
  showWindow_.reset();
  // Slides go before the history: records of the history hold slides, slides hold nothing of it.
  if (ownSelection_) ownSelection_->Clear();
  scratch_.reset();
  notesMaster_.reset();
  slides_.reset();
  masters_.reset();
  // Cleared here, while the document is still whole, because page setup records name it as their
  // provider.
  undo_.Clear();
}

const framework::MessageMap* CPDoc::GetMessageMap() const {
  // Built once on the first call and shared by every document. The base class map is passed in as
  // the parent, and both duplicate commands lead to the same handlers.
  static const framework::MessageMap map(framework::CCmdTarget::GetMessageMap(),
                                         {
                                             framework::Command<&CPDoc::OnEditUndo>(ID_EDIT_UNDO),
                                             framework::Update<&CPDoc::OnUpdateEditUndo>(ID_EDIT_UNDO),
                                             framework::Command<&CPDoc::OnEditRedo>(ID_EDIT_REDO),
                                             framework::Update<&CPDoc::OnUpdateEditRedo>(ID_EDIT_REDO),
                                             framework::Command<&CPDoc::OnDuplicateSlide>(ID_PREZ_DUPLICATE_SLIDE),
                                             framework::Command<&CPDoc::OnDuplicateSlide>(ID_DUPLICATE_SLIDE_2),
                                             framework::Update<&CPDoc::OnUpdateDuplicateSlide>(ID_PREZ_DUPLICATE_SLIDE),
                                             framework::Update<&CPDoc::OnUpdateDuplicateSlide>(ID_DUPLICATE_SLIDE_2),
                                         });
  return &map;
}

bool CPDoc::OnCmdMsg(framework::CmdMsg& msg) {
  // The order decides who wins a command: the selection, the shell's handler, the slide commands,
  // then the document's own map. The first one to answer true ends the routing.
  if (selection_ && selection_->OnCmdMsg(msg)) return true;
  if (documentCommands_->OnCmdMsg(msg) || slideCommands_.OnCmdMsg(msg)) return true;
  return CVLDoc::OnCmdMsg(msg);
}

const framework::MessageMap* IMP_commands_document_slides::GetMessageMap() const {
  static const framework::MessageMap map(
      framework::CCmdTarget::GetMessageMap(),
      {framework::CommandRange<&IMP_commands_document_slides::OnGoToSlide>(ID_GOTO_PREVIOUS_SLIDE, ID_GOTO_LAST_SLIDE)});
  return &map;
}

void IMP_commands_document_slides::OnGoToSlide(std::uint32_t id) {
  switch (id) {
    case ID_GOTO_PREVIOUS_SLIDE: document_->GoToPreviousSlide(); break;
    case ID_GOTO_NEXT_SLIDE: document_->GoToNextSlide(); break;
    case ID_GOTO_FIRST_SLIDE: document_->GoToFirstSlide(); break;
    // The message map sends only 40249 to 40252 here, so the default case stands for 40252, the
    // last slide.
    default: document_->GoToLastSlide(); break;
  }
}

// ---- undo -----------------------------------------------------------------------------------------

void CPDoc::Replay(bool redo, bool plain, std::uint32_t value) {
  auto change = ChangeScope();
  // While recording is suspended AddUndoData returns null, so changes made by the replayed records
  // do not add new records to the history being walked.
  SuspendUndo();
  // A plain replay clears the selection beforehand, so it holds no object that the replay is about
  // to take away. A replay in a context keeps it and prunes it afterwards instead.
  if (plain && selection_) selection_->ClearObjectSelection(select_flags::kNotify);
  CPUndoRedoContext ctx(value);
  if (redo)
    undo_.Redo(ctx);
  else
    undo_.Undo(ctx);
  if (!plain && selection_) selection_->DropVanishedObjects();
  // Pairs with SuspendUndo above. An early return between the two would leave recording switched
  // off.
  ResumeUndo();
}

void CPDoc::UndoInContext(std::uint32_t value) { Replay(false, false, value); }
void CPDoc::Undo() { Replay(false, true, 0); }
void CPDoc::RedoInContext(std::uint32_t value) { Replay(true, false, value); }
void CPDoc::Redo() { Replay(true, true, 0); }

CPUndoCommandData* CPDoc::AddUndoData(IPUndoCommandProvider* provider, void* reserved, std::uint32_t code,
                                      std::uint32_t flags) {
  CPUndoCommandData* record = undo_.AddData(provider, reserved, code, flags);
  // Only a record that was really made marks the document modified; with recording suspended this
  // call leaves the flag alone.
  if (record) SetModifiedFlag(true);
  return record;
}

// Other codes, such as the bracket 0x401, have nothing to restore here and still count as handled.
bool CPDoc::Undo(CPUndoRedoContext&, CPUndoCommandData& record) {
  if (record.GetCode() == kUndoPageSetup) ApplyPageRecord(record, false);
  return true;
}

bool CPDoc::Redo(CPUndoRedoContext&, CPUndoCommandData& record) {
  if (record.GetCode() == kUndoPageSetup) ApplyPageRecord(record, true);
  return true;
}

// The record holds the page setup twice, each time as size index, orientation, width and height in
// 32-bit integers: the old values in bytes 0 to 15, the new ones in bytes 16 to 31. Undo reads
// from the start, redo skips the first 16 bytes. The order must match the write lambda in
// ChangePageSetup.
void CPDoc::ApplyPageRecord(CPUndoCommandData& r, bool redo) {
  CPPageSetupSettings& page = settings_.PageSetup();
  // Taken before the settings change, since the update matrix needs both the old and the new page.
  const CPRectF oldRect = PageSetup().PageRect();
  if (redo && !r.Skip(16)) return;
  const auto index = r.ReadInt32();
  const auto orientation = r.ReadInt32();
  const auto width = r.ReadInt32();
  const auto height = r.ReadInt32();
  if (!index || !orientation) return;  // a short record changes nothing
  page.SetPageSize(*index);
  page.SetOrientation(*orientation);
  // Only a custom size uses the recorded sides; a preset brings its own, so missing sides matter
  // for a custom size alone.
  if (page.GetPageSize() == CPPageSetup::kCustomSize && width && height) {
    page.SetWidth(*width);
    page.SetHeight(*height);
  }
  // Queued before the hint goes out, so that a page synchronised in answer to the hint finds the
  // command waiting.
  QueuePageUpdate(oldRect, PageSetup().PageRect());
  NotifyObservers(hint::kPageSetup, 0);
}

void CPDoc::QueuePageUpdate(const CPRectF& oldRect, const CPRectF& newRect) {
  auto command = CPRefPtr<CPUpdateCommand>::Adopt(
      CreateUpdateCommand(update_scope::kNormalSlides | update_scope::kMasters));
  // There is no command when the document has neither slides nor masters, and then no page has to
  // adapt to the new rectangle.
  if (!command) return;
  auto matrix = CPRefPtr<CPUpdateData_Matrix>::Adopt(CPUpdateData_Matrix::Create(oldRect, newRect));
  command->SetData(update_key::kPageMatrix, matrix.get());
  AddUpdateCommand(command.get());
}

void CPDoc::ChangePageSetup(const CPPageSetup& next) {
  auto change = ChangeScope();
  CPPageSetupSettings& page = settings_.PageSetup();
  const CPPageSetup old = PageSetup();
  // Null while undo is suspended. The change is still applied then, only without a record.
  CPUndoCommandData* r = AddUndoData(this, nullptr, kUndoPageSetup, 1);
  auto write = [r](const CPPageSetup& p) {
    r->WriteInt32(p.sizeIndex);
    r->WriteInt32(p.orientation);
    r->WriteInt32(p.width);
    r->WriteInt32(p.height);
  };
  // The old values must go in first and before any setter runs, because undo reads the front half
  // of the record.
  if (r) write(old);
  page.SetOrientation(next.orientation);
  if (next.sizeIndex == CPPageSetup::kCustomSize) {
    page.SetHeight(next.height);
    page.SetWidth(next.width);
  } else {
    page.SetPageSize(next.sizeIndex);
  }
  if (r) {
    // Read back instead of copied from `next`: for a preset the width and height in `next` are not
    // used, and recording them would store sides the page does not have.
    write(PageSetup());  // the values as applied
    r->Commit();
  }
  // Queued ahead of the masters' synchronisation below, so the command with the page matrix is
  // already in the block when they run.
  QueuePageUpdate(old.PageRect(), PageSetup().PageRect());
  // Every master lays itself out again for the new page before the views hear of it.
  for (std::int32_t i = 0; i < masters_->GetCount(); ++i)
    if (CPRef<CPSlide> master = masters_->GetAt(i)) master->Synchronize();
  NotifyObservers(hint::kPageSetup, 0);
}

void CPDoc::EndLongOperation() { base::WaitCursor().End(); }

const CPHeaderFooterSettings* CPDoc::GetHeaderFooter(std::int32_t kind) const {
  if (kind == CPHeaderFooterSettings::kSlides) return slidesHeaderFooter_.get();
  if (kind == CPHeaderFooterSettings::kNotes) return notesHeaderFooter_.get();
  return nullptr;
}

void CPDoc::SetHeaderFooter(std::int32_t kind, const CPHeaderFooterSettings* settings) {
  std::unique_ptr<CPHeaderFooterSettings>* slot = kind == CPHeaderFooterSettings::kSlides  ? &slidesHeaderFooter_
                                                  : kind == CPHeaderFooterSettings::kNotes ? &notesHeaderFooter_
                                                                                           : nullptr;
  // An unknown kind leaves before the document lock is taken.
  if (!slot) return;
  auto change = ChangeScope();
  *slot = settings ? std::make_unique<CPHeaderFooterSettings>(*settings) : nullptr;
}

// ---- observers ------------------------------------------------------------------------------------

void CPDoc::GetDisplayName(std::u16string& out) const {
  // During a save the target path takes precedence over the document's present one; a document
  // without a path shows its title.
  if (!pathBeingSaved_.empty())
    out = pathBeingSaved_;
  else if (!GetPathName().empty())
    out = GetPathName();
  else
    out = GetTitle();
}

void CPDoc::NotifyObservers(std::uint32_t h, std::uintptr_t parameter) { xSObserver_.Notify(nullptr, h, parameter); }
void CPDoc::AddObserver(IPDocObserver* o) { xSObserver_.Add(o); }
void CPDoc::RemoveObserver(IPDocObserver* o) { xSObserver_.RemoveObserver(o); }

void CPDoc::XSObserver::Add(IPDocObserver* o) {
  if (!o) return;
  // Ids start at 1 and each new one is higher than the last, so the ordered map walks observers in
  // registration order. The id is also written into the observer, which is how RemoveObserver
  // finds the entry again.
  const std::int32_t id = ++lastId_;
  *o->GetIdSlot() = id;
  o->SetSite(this);
  observers_[id] = o;
}

void CPDoc::XSObserver::RemoveObserver(IPDocObserver* o) {
  if (!o) return;
  observers_.erase(*o->GetIdSlot());
}

void CPDoc::XSObserver::Notify(void* sender, std::uint32_t h, std::uintptr_t parameter) {
  // Walk by id so that an observer removed (or added) during the broadcast is handled safely: a
  // removed one gets nothing more of this hint, one added during it starts with the next hint.
  const std::int32_t last = lastId_;
  for (auto it = observers_.begin(); it != observers_.end();) {
    const std::int32_t id = it->first;
    if (id > last) break;
    it->second->OnDocEvent(sender, h, parameter);
    // Looks the position up afresh, because the call may have erased the entry the iterator stood
    // on. With ids 1, 2 and 3, if observer 2 removes itself the walk goes on at 3; if it adds
    // observer 4, the test against `last` stops before it.
    it = observers_.upper_bound(id);
  }
}

IPObjectActivationHost* CPDoc::XSObserver::FirstActivationHost() const {
  for (const auto& [id, observer] : observers_)
    if (IPObjectActivationHost* host = observer->GetActivationHost()) return host;
  return nullptr;
}

IPObjectActivationHost* CPDoc::GetActivationHost() const { return xSObserver_.FirstActivationHost(); }

void CPDoc::XSObserver::NotifyAndSelect(void* sender, std::uint32_t h, std::uintptr_t parameter) {
  // Here the parameter is a slide id, looked up in the current collection. The slide is selected
  // before the broadcast, so observers already find the new selection; an unknown id is still
  // broadcast.
  if (h == hint::kCurrentSlide) {
    if (CPRef<CPSlide> s = doc_->Current().Find(static_cast<std::int32_t>(parameter))) s->Select(4);
  }
  Notify(sender, h, parameter);
}

// ---- update commands ------------------------------------------------------------------------------

CPUpdateCommand* CPDoc::CreateUpdateCommand(std::uint32_t scope) {
  std::int32_t count = 0;
  if (scope & update_scope::kNormalSlides) count += slides_->GetCount();
  if (scope & update_scope::kMasters) count += masters_->GetCount();
  // With 5 slides and 2 masters in scope the count is 7. ApplyPendingUpdates calls Applied once
  // for each slide that takes the command, so a count of 0 would mean a command nobody applies.
  if (count == 0) return nullptr;
  return CPUpdateCommand::Create(count, scope);
}

bool CPDoc::AddUpdateCommand(CPUpdateCommand* command) {
  if (!command) return false;
  block_->Append(command);
  return true;
}

std::int32_t CPDoc::ApplyPendingUpdates(CPSlide* slide, std::int32_t i) {
  if (!slide || std::this_thread::get_id() != uiThread_) return i;
  auto change = ChangeScope();
  // A slide that has reached index 3 in a block whose last command is 4 applies 3 and 4 and gets 5
  // back, the place to start from next time. At is asked again each round, so a command appended
  // during the loop is applied too.
  for (CPUpdateCommand* c = block_->At(i); c; c = block_->At(i)) {
    slide->ApplyUpdateCommand(c);
    c->Applied();
    ++i;
  }
  return i;
}

// ---- slides ---------------------------------------------------------------------------------------

std::int32_t CPDoc::NextSlideId() { return ++lastSlideId_; }

// Master ids carry the top bit and are negative as signed numbers: the first is 0x80000001. Slide
// ids count up from 1, which keeps the two ranges apart. The mask keeps the counter itself out of
// the top bit.
std::int32_t CPDoc::NextMasterId() {
  lastMasterId_ = (lastMasterId_ + 1) & 0x7FFFFFFF;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lastMasterId_) | 0x80000000u);
}

CPRef<CPSlide> CPDoc::MakeSlide(SlideClass cls, IPSSlide* site, std::int32_t id, bool suspendUndo, CPSlide* master,
                                bool import, std::uint32_t flags) {
  if (!cls) return {};
  if (suspendUndo) SuspendUndo();
  auto slide = CPRef<CPSlide>::Adopt(cls());
  ComRef<IDrawing> drawing;
  // A slide cannot exist without a drawing, so a missing provider, a failed call and a null result
  // all discard it.
  if (slide && (!provider_ || provider_->CreateGroupDrawing(drawing.Receive()) != S_OK || !drawing)) slide.reset();
  if (slide) {
    if (import) slide->SetFlags(flags & (CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground));
    if (master) slide->SetMaster(master);
    slide->SetSite(site);
    slide->SetDrawing(drawing.get());
    slide->SetId(id);
    if (import)
      slide->SetFactory(std::make_unique<CPImportObjectFactory>());
    else
      slide->SetFactory(std::make_unique<CPNormalObjectFactory>());
    // A new slide starts behind the commands already queued; those describe changes made before it
    // existed and must not be applied to it.
    slide->SetUpdateIndex(block_->NextIndex());
    if (!(import ? slide->InitForImport() : slide->Init())) slide.reset();
    // The background defaults an initialisation writes are no background of the page's own: the
    // follow flags of an import hold over what the drawing's change event made of them.
    if (slide && import)
      slide->SetFlags(flags & (CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground));
  }
  // Failures above reset the slide instead of returning, so that this line is reached and
  // recording resumes.
  if (suspendUndo) ResumeUndo();
  return slide;
}

CPRef<CPSlide> CPDoc::CreateSlide() {
  auto change = ChangeScope();
  // The id is used up even when creation fails. Recording is suspended while the slide is built;
  // InsertSlide records its arrival later as a single step.
  return MakeSlide(normalClass_, &xNormalSite_, NextSlideId(), true, masters_->GetFirst().get());
}

CPRef<CPSlide> CPDoc::CreateMasterSlide() {
  auto change = ChangeScope();
  return MakeSlide(masterClass_, &xMasterSite_, NextMasterId(), false);
}

CPSlide* CPDoc::CreateDefaultMaster() {
  auto master = CreateMasterSlide();
  if (!master) return nullptr;
  // Kept before the move empties `master`; the collection owns the slide from then on and the
  // returned pointer is borrowed.
  CPSlide* raw = master.get();
  masters_->Add(std::move(master));
  return raw;
}

bool CPDoc::InsertSlide(CPRef<CPSlide> slide, std::int32_t position) {
  if (!slide) return false;
  auto change = ChangeScope();
  CPSlide* raw = slide.get();
  // The site answers 0 for success, not a position, and a negative position appends. The insertion
  // is recorded only after it has succeeded, so undo has no record of a slide that was refused.
  if (xNormalSite_.Insert(raw, position) != 0) return false;
  raw->RecordInsertion();
  return true;
}

void CPDoc::ActivateMasters() {
  if (MastersCurrent() || masters_->IsEmpty()) return;
  // Switched before Select, so that anything running during the selection already sees the masters
  // as the current collection.
  current_ = masters_.get();
  masters_->GetFirst()->Select(4);
  NotifyObservers(hint::kViewsRebuild, 0);
}

void CPDoc::ActivateSlides() {
  if (!MastersCurrent()) return;
  current_ = slides_.get();
  // Going back works with no slides left: the collection is switched and the views rebuilt, only
  // the selection is omitted.
  if (!slides_->IsEmpty()) slides_->GetFirst()->Select(4);
  NotifyObservers(hint::kViewsRebuild, 0);
}

// ---- the two slide sites --------------------------------------------------------------------------

bool CPDoc::XSlideSite::Activate(CPSlide*) {
  CPSlideCollection* want = masters_ ? doc_->masters_.get() : doc_->slides_.get();
  const bool switched = doc_->current_ != want;
  doc_->current_ = want;
  // True only when a normal slide's activation moved the document away from the masters; the
  // master site answers false even when it switched.
  return masters_ ? false : switched;
}

std::int32_t CPDoc::XSlideSite::PositionOf(const CPSlide* slide) {
  if (!slide) return -1;
  const std::int32_t pos = Own().GetIndex(slide->GetId());
  // The id alone is not enough: a notes page shares the id of its slide, so the lookup finds the
  // slide and the pointer comparison turns the notes page away.
  return pos >= 0 && Own().GetAt(pos).get() == slide ? pos : -1;
}

std::int32_t CPDoc::XSlideSite::Remove(CPSlide* slide) {
  auto change = doc_->ChangeScope();
  const std::int32_t pos = PositionOf(slide);
  if (pos < 0) return -1;  // not this collection's slide (a notes page shares its slide's id)
  CPRef<CPSlide> keep(slide);  // the collection may have held the last reference
  slide->SetRemoved(true);
  Own().Remove(keep);
  // For a normal slide this is its former position, which a later Insert can use to put it back.
  // For a master the answer is -1 even though it was removed.
  return masters_ ? -1 : pos;
}

std::int32_t CPDoc::XSlideSite::Insert(CPSlide* slide, std::int32_t position) {
  if (!slide) return -1;
  auto change = doc_->ChangeScope();
  CPRef<CPSlide> ref(slide);
  // Masters are appended whatever position is asked for.
  const std::int32_t r = (masters_ || position < 0) ? Own().Add(ref) : Own().Insert(position, ref);
  if (r < 0) return -1;
  slide->SetRemoved(false);
  return 0;
}

std::int32_t CPDoc::XSlideSite::IndexOf(const CPSlide* slide) { return PositionOf(slide); }

std::int32_t CPDoc::XSlideSite::Move(CPSlide* slide, std::int32_t n) {
  if (masters_ || !slide) return -1;
  auto change = doc_->ChangeScope();
  std::int32_t p = PositionOf(slide);
  if (p < 0) return -1;
  const std::int32_t count = Own().GetCount();
  const std::int32_t step = n > 0 ? 1 : -1;
  // Moves by swapping neighbours, so the other slides keep their order among themselves. Of 5
  // slides, the one at position 1 moved by 10 passes 2 and 3, stops at 4 and 4 is returned. With n
  // = 0 nothing moves and the present position comes back.
  for (std::int32_t k = n > 0 ? n : -n; k > 0; --k) {
    const std::int32_t q = p + step;
    if (q < 0 || q >= count) break;
    Own().SwapAt(p, q);
    p = q;
  }
  return p;
}

CPSlide* CPDoc::XSlideSite::FindMaster(std::int32_t id) {
  // An id that no longer matches falls back to the first master, and to null when there are none.
  // The pointer is borrowed from the collection.
  if (CPRef<CPSlide> m = doc_->masters_->Find(id)) return m.get();
  return doc_->masters_->GetFirst().get();
}

std::int32_t CPDoc::XSlideSite::ProcessUpdates(CPSlide* slide, std::int32_t first) {
  return doc_->ApplyPendingUpdates(slide, first);
}

CPRef<CPSlide> CPDoc::XSlideSite::CreateSlide() { return masters_ ? CPRef<CPSlide>() : doc_->CreateSlide(); }

bool CPDoc::HoldsSlide(const CPSlide* slide) const {
  if (!slide) return false;
  if (slide == notesMaster_.get()) return true;
  for (const CPSlideCollection* c : {slides_.get(), masters_.get()})
    if (c->Find(slide->GetId()).get() == slide) return true;
  // A notes page has the id of its slide.
  CPRef<CPSlide> owner = slides_->Find(slide->GetId());
  return owner && owner->GetNotesSlide() == slide;
}

CPFontTable* CPDoc::FontTable() {
  // A failed creation leaves the member null, so the next call tries again.
  if (!fonts_) fonts_ = CPRef<CPFontTable>::Adopt(CPFontTable::Create());
  return fonts_.get();
}

CPPointF CPDoc::SnapPoint(const CPPointF& p) const {
  const CPGlobalSettings& global = GlobalSettings();
  CPEdgeSnap edges;
  edges.on = global.GetSnapObjectToSlideSide();
  edges.distance = global.GetDistanceToSlideSide();
  float x = p.x, y = p.y;
  settings_.SnapPoint(x, y, edges);
  return {x, y};
}

// ---- the slide show --------------------------------------------------------------------------------

namespace slide_show {
namespace {
// One factory for the whole program. While it is null StartSlideShow opens nothing.
WindowFactory g_windowFactory = nullptr;
}
WindowFactory SetWindowFactory(WindowFactory factory) {
  // The previous factory is handed back so that a caller can put it in place again later.
  WindowFactory previous = g_windowFactory;
  g_windowFactory = factory;
  return previous;
}
WindowFactory GetWindowFactory() { return g_windowFactory; }
}  // namespace slide_show

void CPDoc::StartSlideShow(std::int32_t start) {
  if (GetSlideCount() == 0) return;
  // The old window goes before the factory is consulted, so an earlier show ends even when no new
  // one can be made.
  showWindow_.reset();
  const slide_show::WindowFactory factory = slide_show::GetWindowFactory();
  if (!factory) return;
  showWindow_ = factory();
  if (!showWindow_) return;
  if (CPSelection* selection = GetSelection()) {
    // Text still being edited must reach the slides first, or the show would run without it.
    selection->CommitTextEdits();
    selection->ClearObjectSelection(0xF0000000);
  }
  // Any value other than 0 means the current slide. When Create fails the window object is kept
  // but not shown.
  if (showWindow_->Create(this, start != 0)) showWindow_->Show();
}

void CPDoc::OnSlideShowEnded() {
  IPAppServices* app = app_services::Current();
  if (!app || !app->IsShowOnly()) return;
  std::u16string ext = std::filesystem::path(GetPathName()).extension().u16string();
  // Lowers ASCII letters only, which is enough for the two extensions compared below: "Talk.PPSX"
  // gives ".ppsx".
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (ext == u".ppsx" || ext == u".ppsm") app->PostQuit(0);
}
