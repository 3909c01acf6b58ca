/*
 * Keeps paragraph and character properties as maps from property id to value, where an id that is
 * missing means "not set", so that layers can be merged before anything is written. ParaPr and
 * CharPr are thin faces over an implementation object that does the storing, cloning and merging.
 * XML or editor records fill the sets, and ToCharFormat writes the merged result, working out the
 * text colour on its first call and keeping it. Clones share default run properties and fills by
 * pointer, so code that changes one replaces the pointer instead.
 */
#include "drawingml/text/TextProperties.h"

#include "drawingml/AttrSet.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/colour/Color.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/text/Font.h"
#include "drawingml/text/TextBody.h"
#include "platform/xml/generated/msox_dml.h"

namespace dgxio::tx {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

using Long = Simple<std::int32_t>;
using FontValue = Simple<Font*>;

// Tokens of ST_TextAlignType: l, ctr, r, just, justLow, dist, thaiDist.
constexpr int kAlgnCtr = 2;
constexpr int kAlgnR = 3;

}  // namespace

// Every value of the other set wins and ids found only here remain: size 240 with alignment 3,
// overlaid by size 360, gives size 360 with alignment 3. Values are cloned so that the two sets
// never share one.
void BasePropsImpl::LayOver(const BasePropsImpl& other) {
  if (&other == this) return;
  auto hint = props_.begin();
  for (const auto& [id, value] : other.props_) {
    hint = props_.lower_bound(id);
    if (hint != props_.end() && hint->first == id) {
      if (hint->second.get() != value.get()) hint->second = value->Clone();
    } else {
      // lower_bound has already found the place where the id belongs, so the insertion needs no
      // second search.
      hint = props_.emplace_hint(hint, id, value->Clone());
    }
  }
}

void BasePropsImpl::CopyFrom(const BasePropsImpl& other) {
  // The set is emptied first, so it must not be given itself. The source is walked in id order,
  // which makes the end the right hint each time.
  props_.clear();
  for (const auto& [id, value] : other.props_) props_.emplace_hint(props_.end(), id, value->Clone());
}

void BasePr::IMPL::MergeProperties(const IMPL* other) {
  if (other) LayOver(*other);
}

void BasePr::SetAlignment(std::int32_t v) { impl->Put(kPropAlignment, Long(v)); }
// Widened so that both overloads store the same type; GetAlignment reads the value back through an
// int32 pointer.
void BasePr::SetAlignment(std::uint16_t v) { impl->Put(kPropAlignment, Long(static_cast<std::int32_t>(v))); }
void BasePr::SetSize(std::int32_t v) { impl->Put(kPropSize, Long(v)); }
// The set stores the pointer, not the font, and the pointer may be null.
void BasePr::SetLatinFont(Font* font) { impl->Put(kPropLatinFont, FontValue(font)); }
// The getters dereference the stored value directly, so callers check Has first.
std::int32_t BasePr::GetAlignment() const { return *static_cast<std::int32_t*>(impl->At(kPropAlignment).Get()); }
std::int32_t BasePr::GetSize() const { return *static_cast<std::int32_t*>(impl->At(kPropSize).Get()); }
Font* BasePr::GetLatinFont() const { return *static_cast<Font**>(impl->At(kPropLatinFont).Get()); }

// ---- paragraph sets ----

BasePr::IMPL* ParaPr::IMPLPPr::Clone() const {
  auto* copy = new IMPLPPr(scope);
  copy->CopyFrom(*this);
  // Shared, not cloned; Merge makes a copy before it changes anything.
  copy->defRunPr = defRunPr;
  return copy;
}

void ParaPr::IMPLPPr::MergeProperties(const IMPL* other) { IMPL::MergeProperties(other); }

void ParaPr::IMPLPPr::Merge(const IMPLPPr* other) {
  if (!other) return;
  if (other->defRunPr) {
    // Clones share their default run properties; a merge works on a copy of its own so that it
    // never changes another set.
    CharPr* merged = defRunPr ? defRunPr->Clone() : other->defRunPr->Clone();
    if (defRunPr) merged->Merge(other->defRunPr);
    // If only the other set has default run properties, this one gets a clone of them; if both
    // have, the other's are laid over a clone of its own.
    defRunPr = merged;
  }
  MergeProperties(other);
}

ParaPr::ParaPr(AScope* scope) : ParaPr(scope, new IMPLPPr(scope)) {}

// impl and implP point to one object: the base class's setters go through the first and this class
// through the second, so they must be changed together.
ParaPr::ParaPr(AScope* scope, IMPLPPr* p) : BasePr(scope), implP(p) { impl = p; }

ParaPr* ParaPr::Clone() const { return new ParaPr(scope, static_cast<IMPLPPr*>(implP->Clone())); }

void ParaPr::MergeInto(ParaPr* target) const {
  if (target) target->Merge(this);
}

void ParaPr::Merge(const ParaPr* other) {
  if (other) implP->Merge(other->implP);
}

void ParaPr::LoadXml(const dml::C_CT_TextParagraphProperties* pPr) {
  if (!pPr) return;
  if (std::optional<int> algn = pPr->get_algn()) {
    // The result is the record's alignment code, in which 1 is left, 2 right and 3 centre. The
    // schema orders them differently, so token 2 (ctr) becomes 3 and token 3 (r) becomes 2; every
    // other token gives 1.
    std::int32_t code = 1;
    if (*algn == kAlgnCtr) code = 3;
    else if (*algn == kAlgnR) code = 2;
    SetAlignment(code);
  }
}

void ParaPr::FromParaFormat(AContext* context, const PARAFORMAT2* pf, const CHARFORMAT2W* cf) {
  // A new set takes the place of the old one, which clones may still be using.
  implP->defRunPr = new CharPr(implP->GetScope());
  if (cf) implP->defRunPr->SetFill(context, cf);
  // Without the mask bit wAlignment carries no meaning, and the alignment stays as it was.
  if (pf && (pf->dwMask & PFM_ALIGNMENT)) SetAlignment(static_cast<std::uint16_t>(pf->wAlignment));
}

// ---- character sets ----

CharPr::IMPLCPr::IMPLCPr(AScope* scope) : IMPL(scope) {
  // A scope's factory may supply its own kind of fill; with no scope or no factory a plain
  // ShapeFill is made.
  AFactory* factory = scope ? scope->GetFactory() : nullptr;
  fill = factory ? factory->CreateShapeFill(scope) : new ShapeFill(scope);
}

BasePr::IMPL* CharPr::IMPLCPr::Clone() const {
  // The NoFill tag avoids making a fill that the shared pointer below would replace at once. The
  // resolved colour is copied too, so a clone of a resolved set does not work it out again.
  auto* copy = new IMPLCPr(scope, NoFill{});
  copy->CopyFrom(*this);
  copy->fill = fill;
  copy->colorResolved = colorResolved;
  copy->color = color;
  copy->colorAbsent = colorAbsent;
  return copy;
}

void CharPr::IMPLCPr::MergeProperties(const IMPL* other) { IMPL::MergeProperties(other); }

void CharPr::IMPLCPr::LoadXml(const dml::C_CT_TextCharacterProperties* rPr) {
  if (!rPr) return;
  if (fill) fill->ReadFillChoice(rPr);
  // The schema gives hundredths of a point and the record wants twentieths, hence the division by
  // 5: 1800 (18 pt) becomes 360.
  if (std::optional<std::int32_t> sz = rPr->get_sz()) Put(kPropSize, Long(*sz / 5));
  if (const dml::C_CT_TextFont* latin = rPr->get_latin()) {
    AFactory* factory = scope ? scope->GetFactory() : nullptr;
    Font* font = factory ? factory->CreateFont(scope) : new Font(scope);
    font->Load(latin);
    Put(kPropLatinFont, FontValue(font));
  }
}

void CharPr::IMPLCPr::ToCharFormat(AContext* context, CHARFORMAT2W* cf) {
  if (!cf) return;
  if (!colorResolved) {
    // Set before the work, so this runs once even when no colour is found. Later calls reuse the
    // result, even with a different context.
    colorResolved = true;
    if (context) {
      const StyleRef* ref = context->GetFontRef();
      if (ref && ref->color) {
        vlo::smart_pointer<color::AScheme> scheme;
        context->GetColorScheme(scheme);
        color::RGBA rgba;
        ref->color->Resolve(rgba, scheme.get());
        color = ToColorRef(rgba);
        colorAbsent = false;
      }
    }
    // The fill comes after the style reference so that its colour, if it yields one, replaces the
    // reference's.
    if (fill) {
      AttrSet set;
      if (set.CreateInstance() >= 0 && set) {
        fill->ApplyTo(context, set, color::Value());
        std::uint32_t c = 0;
        if (set.Get(pid::kFillColor, true, c)) {
          color = c;
          colorAbsent = false;
        }
      }
    }
  }
  // An absent colour leaves the record's own in place; Para::ImportText relies on this when it
  // writes two sets into one record.
  if (!colorAbsent) {
    cf->dwMask |= CFM_COLOR;
    cf->crTextColor = color;
  }
  if (Has(kPropSize)) {
    cf->dwMask |= CFM_SIZE;
    cf->yHeight = *static_cast<std::int32_t*>(At(kPropSize).Get());
  }
  if (Has(kPropLatinFont)) {
    // Having the property does not mean having a font, since SetLatinFont can store null.
    if (Font* font = *static_cast<Font**>(At(kPropLatinFont).Get()))
      font->ToCharFormat(context ? context->GetTheme() : nullptr, *cf);
  }
}

CharPr::CharPr(AScope* scope) : CharPr(scope, new IMPLCPr(scope)) {}

CharPr::CharPr(AScope* scope, IMPLCPr* c) : BasePr(scope), implC(c) { impl = c; }

CharPr* CharPr::Clone() const { return new CharPr(scope, static_cast<IMPLCPr*>(implC->Clone())); }

void CharPr::MergeInto(CharPr* target) const {
  if (target) target->Merge(this);
}

void CharPr::Merge(const CharPr* other) {
  if (other) implC->MergeProperties(other->implC);
}

void CharPr::LoadXml(const dml::C_CT_TextCharacterProperties* rPr) { implC->LoadXml(rPr); }

void CharPr::ToCharFormat(AContext* context, CHARFORMAT2W* cf) { implC->ToCharFormat(context, cf); }

void CharPr::SetFill(AContext* context, const CHARFORMAT2W* cf) {
  if (!cf) return;
  if (cf->dwMask & CFM_COLOR) {
    AttrSet set;
    if (set.CreateInstance() >= 0 && set) {
      // The colour is put into an attribute set as fill type 0 and read back by ExtractFrom, so an
      // editor colour becomes an ordinary fill. If the set cannot be created, the old fill stays.
      set.Set(pid::kFillType, 0);
      set.Set(pid::kFillColor, static_cast<std::int32_t>(cf->crTextColor));
      AFactory* factory = scope ? scope->GetFactory() : nullptr;
      ShapeFill* made = factory ? factory->CreateShapeFill(scope) : new ShapeFill(scope);
      made->ExtractFrom(context, set);
      // A new fill is put in place rather than the old one changed, because clones may hold the
      // same object.
      implC->fill = made;
    }
  }
  if (cf->dwMask & CFM_SIZE) SetSize(static_cast<std::int32_t>(cf->yHeight));
  if (cf->dwMask & CFM_FACE) {
    AFactory* factory = scope ? scope->GetFactory() : nullptr;
    Font* font = factory ? factory->CreateFont(scope) : new Font(scope);
    font->FromCharFormat(*cf);
    SetLatinFont(font);
  }
}

}  // namespace dgxio::tx
