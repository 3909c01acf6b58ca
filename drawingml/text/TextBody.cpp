/*
 * Holds a text body as paragraphs and runs, loads it from a:txBody and passes it to a sink as
 * format records and strings, or lets a source fill it. On the way out each paragraph stacks the
 * list style's layers and its own properties, and hands the resulting character set to its runs,
 * which lay their own over a copy. ImportText and BuildFromEditor each make a new context first,
 * since the paragraphs and runs resolve theme, colours and the font reference through it.
 */
#include "drawingml/text/TextBody.h"

#include "drawingml/Theme.h"
#include "drawingml/text/Font.h"
#include "platform/xml/generated/msox_dml.h"

namespace dgxio::tx {

namespace dml = msox::ooxml::dml::_2006::main;

const CHARFORMAT2W kEmptyCharFormat{};

namespace {

// The children of an element of one schema type, in document order. The binding's indexed
// accessors walk the children from the start on every call; one pass keeps long texts linear.
template <typename T, typename F>
void ForEachChildOfType(const sbind::Element* parent, F&& f) {
  // Type descriptors are compared by address, so only children of exactly type T reach the
  // callback, and that is what makes the static_cast valid.
  for (std::size_t i = 0, n = parent->node_count(); i < n; ++i) {
    const sbind::Element* child = parent->node(i);
    if (child && child->type() == &T::kType) f(static_cast<const T*>(child));
  }
}

std::u16string TextOf(const sbind::Element* t) { return t ? t->text() : std::u16string(); }

}  // namespace

// ---- context ----

Context::Context(AScope* scope, ThemeProvider* parentContext, const StyleRef* ref, AStyleSheet* sheet)
    : AItem(scope), parent(parentContext), styleSheet(sheet) {
  // The reference is copied, so the caller's may go away afterwards; parent and styleSheet are
  // kept as plain pointers and must outlive the use of this context.
  if (ref) fontRef = *ref;
}

void Context::GetColorScheme(vlo::smart_pointer<color::AScheme>& out) {
  if (parent) parent->GetColorScheme(out);
  else out.reset();
}

Theme* Context::GetTheme() { return parent ? parent->GetTheme() : nullptr; }

void Context::GetColorTranslator(vlo::smart_pointer<color::DG_color_translator>& out) {
  if (parent) parent->GetColorTranslator(out);
  else out.reset();
}

// ---- list styles ----

Style* Style::Clone() const {
  // Each property set is cloned as well, so merging into the copy leaves this style alone; empty
  // slots stay empty.
  auto* copy = new Style(scope);
  if (defPPr) copy->defPPr = defPPr->Clone();
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i]) copy->levels[i] = levels[i]->Clone();
  return copy;
}

void Style::MergeInto(Style* target) const {
  if (target) target->Merge(this);
}

void Style::Merge(const Style* other) {
  if (!other || other == this) return;
  // A set missing here is cloned rather than pointed to, because a later Merge into it would
  // otherwise alter the other style too.
  auto mergeOne = [](ParaPr*& mine, const ParaPr* theirs) {
    if (!theirs) return;
    if (mine) mine->Merge(theirs);
    else mine = theirs->Clone();
  };
  mergeOne(defPPr, other->defPPr);
  for (std::size_t i = 0; i < levels.size(); ++i) mergeOne(levels[i], other->levels[i]);
}

void Style::LoadXml(const dml::C_CT_TextListStyle* lstStyle) {
  if (!lstStyle) return;
  if (const dml::C_CT_TextParagraphProperties* def = lstStyle->get_defPPr()) {
    defPPr = new ParaPr(scope);
    defPPr->LoadXml(def);
  }
  const dml::C_CT_TextParagraphProperties* lvl[9] = {
      lstStyle->get_lvl1pPr(), lstStyle->get_lvl2pPr(), lstStyle->get_lvl3pPr(),
      lstStyle->get_lvl4pPr(), lstStyle->get_lvl5pPr(), lstStyle->get_lvl6pPr(),
      lstStyle->get_lvl7pPr(), lstStyle->get_lvl8pPr(), lstStyle->get_lvl9pPr()};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // All nine levels get a set even when the element is absent, since ParaPr::LoadXml ignores
    // null. Code after a load can therefore count on non-null levels, but not on a non-null
    // defPPr.
    levels[i] = new ParaPr(scope);
    levels[i]->LoadXml(lvl[i]);
  }
}

StyleSheet::StyleSheet(AScope* scope) : AItem(scope) {
  for (Style*& s : styles) s = new Style(scope);
}

Style* StyleSheet::GetStyle(int index) {
  if (index < 0 || index >= static_cast<int>(styles.size())) return nullptr;
  return styles[static_cast<std::size_t>(index)];
}

// ---- runs ----

Run::Run(Para* para) : AItem(para->GetScope()), owner(para), runPr(new CharPr(para->GetScope())) {}

void Run::LoadField(const dml::C_CT_TextField* fld) {
  if (!fld) return;
  runPr->LoadXml(fld->get_rPr());
  if (fld->has_t()) text = TextOf(fld->get_t());
}

void Run::LoadBreak(const dml::C_CT_TextLineBreak* br) {
  if (!br) return;
  runPr->LoadXml(br->get_rPr());
  // A line break travels as a run whose text is a single newline, so the sink needs no call of its
  // own for it.
  text.assign(1, u'\n');
}

void Run::LoadRun(const dml::C_CT_RegularTextRun* r) {
  if (!r) return;
  runPr->LoadXml(r->get_rPr());
  if (r->has_t()) text = TextOf(r->get_t());
}

void Run::LoadXml(const sbind::Element* child) {
  if (!child) return;
  if (child->type() == &dml::C_CT_TextLineBreak::kType)
    LoadBreak(static_cast<const dml::C_CT_TextLineBreak*>(child));
  else if (child->type() == &dml::C_CT_TextField::kType)
    LoadField(static_cast<const dml::C_CT_TextField*>(child));
  else if (child->type() == &dml::C_CT_RegularTextRun::kType)
    LoadRun(static_cast<const dml::C_CT_RegularTextRun*>(child));
}

void Run::ImportText(AContext* context, const CharPr* paraChars, ATextSink* sink) {
  CHARFORMAT2W cf;
  // The paragraph passes the same set to each of its runs, so the run's properties go onto a
  // clone; otherwise one run's size or font would carry over to the next.
  CharPr* c = paraChars ? paraChars->Clone() : new CharPr(scope);
  c->Merge(runPr);
  c->ToCharFormat(context, &cf);
  // The shape style's font is a fallback and has to come after ToCharFormat: it is used only if no
  // face was written by then. Index 1 means the theme's major fonts and 2 the minor ones; other
  // values supply none.
  if (const StyleRef* ref = context ? context->GetFontRef() : nullptr) {
    Theme* theme = context->GetTheme();
    Fonts* fonts = nullptr;
    if (theme && ref->IsSet()) {
      if (ref->idx == 1) fonts = theme->majorFonts;
      else if (ref->idx == 2) fonts = theme->minorFonts;
    }
    if (fonts && fonts->latin) fonts->latin->FillFaceIfMissing(theme, cf);
  }
  if (sink) sink->InsertText(&cf, text.c_str());
}

void Run::FromEditor(AContext* context, const CHARFORMAT2W* cf, const char16_t* chars) {
  // Despite its name, SetFill also takes over the size and face that the record's mask marks as
  // present.
  if (cf) runPr->SetFill(context, cf);
  text = chars ? std::u16string(chars) : std::u16string();
}

// ---- paragraphs ----

Para::Para(Body* body) : AItem(body->GetScope()), owner(body), paraPr(new ParaPr(body->GetScope())) {}

void Para::LoadXml(const dml::C_CT_TextParagraph* p) {
  if (!p) return;
  paraPr->LoadXml(p->get_pPr());
  for (std::size_t i = 0, n = p->node_count(); i < n; ++i) {
    const sbind::Element* child = p->node(i);
    if (!child) continue;
    const sbind::TypeInfo* t = child->type();
    // Other children, such as the paragraph properties, are skipped here because Run::LoadXml
    // would turn each into an empty run.
    if (t != &dml::C_CT_RegularTextRun::kType && t != &dml::C_CT_TextLineBreak::kType &&
        t != &dml::C_CT_TextField::kType)
      continue;
    auto* run = new Run(this);
    run->LoadXml(child);
    runs.push_back(run);
  }
}

void Para::ImportText(AContext* context, const Style* listStyle, ATextSink* sink) {
  PARAFORMAT2 pf;
  CHARFORMAT2W cf;
  // The merging goes into the new sets pp and cp, which keeps the stored properties unchanged and
  // lets the body be imported again.
  const Style* ls = listStyle ? listStyle->Clone() : new Style(scope);
  auto* pp = new ParaPr(scope);
  auto* cp = new CharPr(scope);
  // Later layers win. If defPPr has alignment 1, level 1 has 3 and the paragraph has none, the
  // result is 3. Merge accepts a null set, so a layer without default run properties is harmless.
  for (const ParaPr* layer : {static_cast<const ParaPr*>(ls->defPPr), static_cast<const ParaPr*>(ls->levels[0]),
                              static_cast<const ParaPr*>(paraPr)}) {
    if (!layer) continue;
    pp->Merge(layer);
    cp->Merge(layer->DefaultRunProperties());
  }
  // The mask bit is set only if some layer gave an alignment; GetAlignment reads the stored value
  // without checking that there is one.
  if (pp->Has(kPropAlignment)) {
    pf.dwMask |= PFM_ALIGNMENT;
    pf.wAlignment = static_cast<WORD>(pp->GetAlignment());
  }
  cp->ToCharFormat(context, &cf);
  if (CharPr* own = paraPr->DefaultRunProperties()) own->ToCharFormat(context, &cf);
  if (!sink) return;
  sink->BeginParagraph(&pf);
  // A paragraph without runs still sends an empty string, which gives the sink its character
  // format. This is the only use of cf, as runs build their own record from cp.
  if (runs.empty()) sink->InsertText(&cf, u"");
  else
    for (Run* run : runs) run->ImportText(context, cp, sink);
  sink->EndParagraph(&pf);
}

void Para::AppendRun(AContext* context, const CHARFORMAT2W* cf, const char16_t* text) {
  auto* run = new Run(this);
  run->FromEditor(context, cf, text);
  runs.push_back(run);
}

void Para::FromEditor(AContext* context, const PARAFORMAT2* pf, const CHARFORMAT2W* cf) {
  paraPr->FromParaFormat(context, pf, cf);
}

// ---- body ----

Body::Body(AScope* scope) : AItem(scope), styleSheet(new StyleSheet(scope)) {}

void Body::LoadXml(const dml::C_CT_TextBody* txBody) {
  if (!txBody) return;
  // A second load replaces the list style but appends its paragraphs to those already held.
  listStyle = new Style(scope);
  listStyle->LoadXml(txBody->get_lstStyle());
  ForEachChildOfType<dml::C_CT_TextParagraph>(txBody, [&](const dml::C_CT_TextParagraph* p) {
    auto* para = new Para(this);
    para->LoadXml(p);
    paragraphs.push_back(para);
  });
}

void Body::ImportText(ThemeProvider* parent, const StyleRef* fontRef, ATextSink* sink) {
  context = new Context(scope, parent, fontRef, styleSheet);
  for (Para* para : paragraphs) para->ImportText(context, listStyle, sink);
}

void Body::BuildFromEditor(ThemeProvider* parent, const StyleRef* fontRef, ATextSource* source) {
  // The context must exist before Build, because the source calls back into AppendParagraph and
  // AppendRun, which pass it on.
  context = new Context(scope, parent, fontRef, styleSheet);
  if (source) source->Build(this);
}

void Body::AppendParagraph(const PARAFORMAT2* pf) {
  auto* para = new Para(this);
  // The empty record has no mask bits set, so the paragraph gets a new default character set with
  // no colour, size or face taken from the editor.
  para->FromEditor(context, pf, &kEmptyCharFormat);
  paragraphs.push_back(para);
}

void Body::AppendRun(const CHARFORMAT2W* cf, const char16_t* text) {
  // A run before any paragraph has none to belong to; it gets one of its own.
  if (paragraphs.empty()) AppendParagraph(nullptr);
  paragraphs.back()->AppendRun(context, cf, text);
}

}  // namespace dgxio::tx
