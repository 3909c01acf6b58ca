#include "pptx/Pages.h"

#include "document/CPSlide.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;

Layout::Layout(Master* m, opc::Part* part) : PartRoot(m, m->GetTask(), part), master(m) {}

Master::Master(Presentation* p, opc::Part* part, std::uint32_t masterId)
    : PartRoot(p, p->GetTask(), part), id(masterId) {}
Master::Master(Presentation* p, CPSlide* editor, opc::Part* part)
    : PartRoot(p, p->GetTask(), part),
      id(editor ? static_cast<std::uint32_t>(editor->GetId()) : 0),
      editorMaster(editor) {}

NotesMaster::NotesMaster(Presentation* p, opc::Part* part) : PartRoot(p, p->GetTask(), part) {}
NotesMaster::NotesMaster(Presentation* p, CPSlide* editor, opc::Part* part)
    : PartRoot(p, p->GetTask(), part), editorPage(editor) {}

Slide::Slide(Presentation* p, Master* m, Layout* l, opc::Part* part)
    : PartRoot(p, p->GetTask(), part), master(m), layout(l) {}
Slide::Slide(Presentation* p, Master* m, CPSlide* editor, opc::Part* part)
    : PartRoot(p, p->GetTask(), part), master(m), editorSlide(editor) {}

namespace table {

TableStyleList::TableStyleList(Presentation* p, opc::Part* part) : PartRoot(p, p->GetTask(), part) {}
TableStyleList::~TableStyleList() = default;

void TableStyleList::Load() {
  if (loaded || !GetPart()) return;
  loaded = true;
  element_ = GetIoScope()->Create<mdml::C_CT_TableStyleList>();
  LoadXml(element_.get());
}

}  // namespace table

table::TableStyleList* PageFactory::CreateTableStyleList(Presentation* p, opc::Part* part) {
  return new table::TableStyleList(p, part);
}
TextStyles* PageFactory::CreateTextStyles(Presentation* p) { return new TextStyles(p); }

namespace {

/// Until the pages are registered: no page items.
class NoPages final : public PageFactory {
public:
  Master* CreateMaster(Presentation*, opc::Part*, std::uint32_t) override { return nullptr; }
  Master* CreateMaster(Presentation*, CPSlide*, opc::Part*) override { return nullptr; }
  NotesMaster* CreateNotesMaster(Presentation*, opc::Part*) override { return nullptr; }
  NotesMaster* CreateNotesMaster(Presentation*, CPSlide*, opc::Part*) override { return nullptr; }
  Slide* CreateSlide(Presentation*, Master*, Layout*, opc::Part*) override { return nullptr; }
  Slide* CreateSlide(Presentation*, Master*, CPSlide*, opc::Part*) override { return nullptr; }
};

NoPages& Fallback() {
  static NoPages one;
  return one;
}
PageFactory* registered = nullptr;

}  // namespace

PageFactory* SetPageFactory(PageFactory* factory) {
  PageFactory* previous = registered;
  registered = factory;
  return previous;
}

PageFactory* GetPageFactory() { return registered ? registered : &Fallback(); }

}  // namespace msoxie
