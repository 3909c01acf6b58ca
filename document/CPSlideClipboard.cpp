// The slide's clipboard commands: each makes a clipboard operation for the command and drops it.
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "objects/CPClipboardIO.h"
#include "platform/framework/CmdTarget.h"

namespace {

std::unique_ptr<CPClipboardIO> MakeIo(CPSlide& slide) {
  std::unique_ptr<CPClipboardIO> io;
  CPClipboardIO::Create(slide.GetDocument(), &slide, io);
  return io;
}

// The records a paste writes join the one this bracket keeps open: one undo removes the paste.
template <typename F>
void Bracketed(CPSlide& slide, F&& paste) {
  auto io = MakeIo(slide);
  if (!io) return;
  CPDoc* doc = slide.GetDocument();
  auto change = doc->ChangeScope();
  CPUndoCommandData* bracket = slide.OpenEditRecord(&slide, slide_undo::kPasteBracket);
  paste(*io);
  if (bracket) bracket->Commit();
}

}  // namespace

void CPSlide::OnEditPaste() {
  Bracketed(*this, [](CPClipboardIO& io) { io.Paste(); });
}

void CPSlide::OnEditPasteSpecial() {
  Bracketed(*this, [](CPClipboardIO& io) { io.PasteSpecial(); });
}

void CPSlide::OnEditCopy() {
  if (auto io = MakeIo(*this)) io->Copy();
}

void CPSlide::OnEditCut() {
  if (auto io = MakeIo(*this)) {
    auto change = GetDocument()->ChangeScope();
    io->Cut();
  }
}

void CPSlide::OnUpdateEditPaste(framework::CCmdUI* ui) {
  if (!ui) return;
  auto io = MakeIo(*this);
  ui->Enable(io && io->CanPaste());
}

void CPSlide::OnUpdateEditCopy(framework::CCmdUI* ui) {
  if (!ui) return;
  auto io = MakeIo(*this);
  ui->Enable(io && io->CanCopy());
}
