// Coverage-guided fuzzing of what a paste reads from another program: the drawing exchange stream,
// RTF, UTF-16 and 8-bit text and pictures. The first byte chooses the format, the rest is its
// content; each input is pasted onto a fresh slide and the paste undone. Build with -DVL_FUZZ=ON
// and clang; run as `clipboard_fuzzer corpus_dir`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/IPClipboard.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "text/CPText.h"

namespace {

class FuzzSlide : public CPSlide {
public:
  static CPSlide* Make() { return new FuzzSlide; }
  std::int32_t RemoveObject(CPSlideObject* o) override { return DetachObject(o); }
  bool AddObject(CPSlideObject* o, std::int32_t position) override {
    UpdateObjectMap(CPRef<CPSlideObject>(o), position);
    return true;
  }
  void GetSlideSize(float& w, float& h) const override { w = 720, h = 540; }
  bool GetSlideRect(CPRectF& out) const override {
    out = CPRectF(0, 0, 720, 540);
    return true;
  }
};

clipboard::Format FormatOf(std::uint8_t choice) {
  switch (choice % 6) {
    case 0: return clipboard::DrawingFormat();
    case 1: return clipboard::RtfFormat();
    case 2: return CF_UNICODETEXT;
    case 3: return CF_TEXT;
    case 4: return clipboard::PngFormat();
    default: return clipboard::GifFormat();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);  // fonts and pictures need it
  drawing::RegisterClasses();
  drawing::presets::RegisterPresetGeometry();
  RegisterTextBodyClass();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  clipboard::MemoryClipboard clip;
  clipboard::Items items;
  items.emplace_back(FormatOf(data[0]), std::vector<std::byte>(bytes + 1, bytes + size));
  clip.SetData(items);
  clipboard::IPClipboard* previous = clipboard::Install(&clip);
  {
    CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
    CPSelection selection{doc.get()};
    doc->SetSlideClasses(&FuzzSlide::Make, &FuzzSlide::Make);
    doc->SetSelection(&selection);
    auto s = doc->CreateSlide();
    CPSlide* slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    selection.SelectSlide(slide, 0x4);
    doc->UndoHistory().Clear();
    std::unique_ptr<CPClipboardIO> io;
    if (CPClipboardIO::Create(doc.get(), slide, io) == S_OK && io) {
      CPUndoCommandData* bracket = slide->OpenEditRecord(slide, slide_undo::kPasteBracket);
      io->Paste();
      if (bracket) bracket->Commit();
      doc->Undo();
    }
    doc->UndoHistory().Clear();
    doc->SetSelection(nullptr);
  }
  clipboard::Install(previous);
  return 0;
}
