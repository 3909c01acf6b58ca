#include "pptx/text/TextBody.h"

#include <algorithm>
#include <cmath>

#include "drawingml/TokenMap.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/text/TextAttrSet.h"
#include "pptx/text/TextCharProperties.h"
#include "pptx/text/TextParaProperties.h"
#include "pptx/text/TextStyles.h"
#include "text/CPText.h"
#include "objects/CPTextStyle.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

// ST_TextAnchoringType tokens: t, ctr, b, just, dist.
constexpr int kAnchorTop = 1;
constexpr int kAnchorCentre = 2;
constexpr int kAnchorBottom = 3;

constexpr char16_t kLineBreak = u'\v';
constexpr char16_t kParagraphMark = u'\r';

std::int32_t Length(const std::u16string& s) {
  return static_cast<std::int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
}

std::u16string TextOf(const sbind::Element* t) { return t ? t->text() : std::u16string(); }

/// Whether runs are in text order, each one well formed, none reaching past the next one's end: the
/// form the cursors below walk in one pass.
template <typename Run>
bool Ordered(const std::vector<Run>& runs) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].start > runs[i].end) return false;
    if (i > 0 && (runs[i].start < runs[i - 1].start || runs[i].end < runs[i - 1].end)) return false;
  }
  return true;
}

/// The lookups of the export, CPText::FindParaRun and CPText::GetCharRunsInRange, for ranges asked in
/// text order: a cursor per run list moves forward only, so that cutting a text of n paragraphs and
/// r runs takes n + r steps rather than n x r. Runs out of order fall back to the text's own lookups.
class RunCursor {
public:
  explicit RunCursor(const CPText& t)
      : text(t), chars(t.CharRuns()), paras(t.ParaRuns()), ordered(Ordered(chars) && Ordered(paras)) {}

  /// As CPText::FindParaRun.
  void FindParaRun(CPParaRun& out, std::int32_t start, std::int32_t end) {
    if (!ordered || paras.empty()) return text.FindParaRun(out, start, end);
    Rewind(start, end);
    out.attr.Clear();
    // Runs ending before `end` hold neither this range nor any later one.
    while (para < paras.size() && paras[para].end < end) ++para;
    if (para == paras.size() || paras[para].start > start) return;
    out = paras[para];
    out.start = start;
    out.end = end;
  }

  /// As CPText::GetCharRunsInRange, case for case.
  CPCharRunList CharRunsInRange(std::int32_t start, std::int32_t end) {
    if (!ordered) return text.GetCharRunsInRange(start, end);
    Rewind(start, end);
    CPCharRunList out;
    // Runs ending before `start` meet neither this range nor any later one.
    while (charAt < chars.size() && chars[charAt].end < start) ++charAt;
    for (std::size_t i = charAt; i < chars.size(); ++i) {
      const CPCharRun& r = chars[i];
      if (r.start > end) break;  // so does every later run
      if (r.start <= start && end <= r.end) {
        out.push_back({start, end, r.attr});
        break;
      }
      if (r.start <= start && start < r.end) {
        out.push_back({start, r.end, r.attr});
      } else if (start < r.start && r.end <= end) {
        out.push_back(r);
      } else if (r.start > start && r.start < end && end <= r.end) {
        out.push_back({r.start, end, r.attr});
        break;
      }
    }
    return out;
  }

private:
  /// A range before the last one asked starts the walks again.
  void Rewind(std::int32_t start, std::int32_t end) {
    if (start < lastStart || end < lastEnd) charAt = para = 0;
    lastStart = start;
    lastEnd = end;
  }

  const CPText& text;
  const CPCharRunList& chars;
  const CPParaRunList& paras;
  const bool ordered;
  std::size_t charAt = 0;
  std::size_t para = 0;
  std::int32_t lastStart = 0;
  std::int32_t lastEnd = 0;
};

}  // namespace

// ---- anchoring ----

void Anchor::Set(std::optional<int> a, std::optional<std::uint8_t> centred) {
  if (!a) return;
  std::int32_t v = 0;
  if (*a == kAnchorCentre) v = 1;
  else if (*a == kAnchorBottom) v = 2;
  if (centred.value_or(0) != 0) v += 3;
  value = v;
}

void Anchor::ApplyTo(dgxio::AttrSet* set) const {
  if (set && *set && value != -1) set->Set(kPropertyAnchorText, value);
}

void Anchor::ExtractFrom(dgxio::AttrSet* set) {
  if (!set || !*set) return;
  std::int32_t v = 0;
  if (set->Get(kPropertyAnchorText, false, v)) value = v;
}

void Anchor::Save(mdml::C_CT_TextBodyProperties& bodyPr) const {
  int token = 0;
  bool centred = false;
  switch (value) {
    case 0: case 6: token = kAnchorTop; break;
    case 1: token = kAnchorCentre; break;
    case 2: case 7: token = kAnchorBottom; break;
    case 3: case 8: token = kAnchorTop; centred = true; break;
    case 4: token = kAnchorCentre; centred = true; break;
    case 5: case 9: token = kAnchorBottom; centred = true; break;
    default: return;
  }
  bodyPr.set_anchor(token);
  bodyPr.set_anchorCtr(centred);
}

// ---- insets ----

namespace {

constexpr double kEmuPerPoint = 12700.0;
// ST_Coordinate32: what a file may hold.
constexpr std::int64_t kMaxInsetEmu = INT32_MAX;

}  // namespace

void TextInsets::Load(const mdml::C_CT_TextBodyProperties& bodyPr) {
  const std::optional<std::int64_t> given[4] = {bodyPr.get_lIns(), bodyPr.get_tIns(), bodyPr.get_rIns(),
                                                bodyPr.get_bIns()};
  for (int i = 0; i < 4; ++i)
    if (given[i]) emu[i] = std::clamp<std::int64_t>(*given[i], -kMaxInsetEmu, kMaxInsetEmu);
  if (const std::optional<int> w = bodyPr.get_wrap()) {
    static const int none = dgxio::EnumToken(mdml::C_CT_TextBodyProperties::kType, "wrap", "none");
    wrap = *w == none ? kWrapNone : kWrapSquare;
  }
}

void TextInsets::ApplyTo(dgxio::AttrSet* set) const {
  if (!set || !*set) return;
  for (int i = 0; i < 4; ++i)
    if (emu[i]) set->Set(kPropertyFirst + i, drawing::prop::FloatBits(static_cast<float>(static_cast<double>(*emu[i]) / kEmuPerPoint)));
  if (wrap) set->Set(kPropertyWrap, *wrap);
}

void TextInsets::ExtractFrom(dgxio::AttrSet* set) {
  if (!set || !*set) return;
  for (int i = 0; i < 4; ++i) {
    std::int32_t bits = 0;
    // All bits set is the sets' "no value".
    if (!set->Get(kPropertyFirst + i, false, bits) || bits == -1) continue;
    const double points = drawing::prop::BitsFloat(bits);
    if (!std::isfinite(points)) continue;
    emu[i] = std::clamp<std::int64_t>(std::llround(std::clamp(points * kEmuPerPoint, -1.0e12, 1.0e12)), -kMaxInsetEmu,
                                      kMaxInsetEmu);
  }
  std::int32_t w = 0;
  if (set->Get(kPropertyWrap, false, w) && (w == kWrapSquare || w == kWrapNone)) wrap = w;
}

void TextInsets::Save(mdml::C_CT_TextBodyProperties& bodyPr) const {
  if (emu[0]) bodyPr.set_lIns(*emu[0]);
  if (emu[1]) bodyPr.set_tIns(*emu[1]);
  if (emu[2]) bodyPr.set_rIns(*emu[2]);
  if (emu[3]) bodyPr.set_bIns(*emu[3]);
  if (wrap)
    bodyPr.set_wrap(dgxio::EnumToken(mdml::C_CT_TextBodyProperties::kType, "wrap", *wrap == kWrapNone ? "none" : "square"));
}

// ---- the body ----

TextBody::TextBody(PartRoot* r) : PItem(r) {}
TextBody::~TextBody() = default;

std::u16string TextBody::GetText() const {
  std::size_t n = 0;
  for (const auto& p : pieces) n += p.size();
  std::u16string out;
  out.reserve(n);
  for (const auto& p : pieces) out += p;
  return out;
}

void TextBody::Load(const mdml::C_CT_TextBody* e) {
  element = e;
  if (!e) return;
  if (const auto* list = e->get_lstStyle()) {
    listStyle = new TextStyles(root);
    listStyle->Load(list);
  }
  if (const auto* bodyPr = e->get_bodyPr()) {
    anchor.Set(bodyPr->get_anchor(), bodyPr->get_anchorCtr());
    insets.Load(*bodyPr);
    switch (bodyPr->kind_TextAutofit()) {
      case mdml::C_CT_TextBodyProperties::kTextAutofit_noAutofit: autofitKind = kNoAutofit; break;
      case mdml::C_CT_TextBodyProperties::kTextAutofit_normAutofit:
        autofitKind = kShrinkOnOverflow;
        fontScale = static_cast<float>(bodyPr->get_normAutofit()->get_fontScale().value_or(1.0));
        break;
      case mdml::C_CT_TextBodyProperties::kTextAutofit_spAutoFit: autofitKind = kResizeShape; break;
      default: break;
    }
  }
  // One pass over the children throughout: the indexed accessors would make long bodies quadratic.
  std::vector<const mdml::C_CT_TextParagraph*> paras;
  for (std::size_t i = 0; i < e->node_count(); ++i)
    if (const auto* p = sbind::cast<mdml::C_CT_TextParagraph>(e->node(i))) paras.push_back(p);
  std::int32_t position = 0;
  const std::size_t count = paras.size();
  for (std::size_t i = 0; i < count; ++i) {
    const mdml::C_CT_TextParagraph* p = paras[i];
    const bool last = i + 1 == count;
    const std::int32_t start = position;
    std::int32_t length = 0;
    for (std::size_t j = 0; j < p->node_count(); ++j) {
      const sbind::Element* child = p->node(j);
      const mdml::C_CT_TextCharacterProperties* rPr = nullptr;
      std::u16string text;
      if (const auto* r = sbind::cast<mdml::C_CT_RegularTextRun>(child)) {
        rPr = r->get_rPr();
        text = TextOf(r->get_t());
      } else if (const auto* br = sbind::cast<mdml::C_CT_TextLineBreak>(child)) {
        rPr = br->get_rPr();
        text.assign(1, kLineBreak);
      } else if (const auto* fld = sbind::cast<mdml::C_CT_TextField>(child)) {
        rPr = fld->get_rPr();
        text = TextOf(fld->get_t());
      } else {
        continue;
      }
      auto* item = new TextCharProperties(root);
      item->Load(rPr);
      const std::int32_t n = Length(text);
      runs.push_back({position, position + n, item, {}});
      pieces.push_back(std::move(text));
      position += n;
      length += n;
    }
    if (const auto* end = p->get_endParaRPr()) {
      auto* item = new TextCharProperties(root);
      item->Load(end);
      runs.push_back({position, position + 1, item, {}});
      position += 1;
    } else if (!last) {
      // The separator takes the attributes of the run before it.
      if (!runs.empty()) runs.back().end += 1;
      position += 1;
    }
    if (!last) pieces.emplace_back(1, kParagraphMark);
    auto* props = new TextParaProperties(root);
    props->Load(p->get_pPr());
    paragraphs.push_back({start, start + length + 1, props});
    position = start + length + 1;
  }
}

void TextBody::ApplyTo(CPText* target, dgxio::AShapePropsContext* context, const dgxio::StyleRef* fontRef,
                       dgxio::AttrSet* set, CPTextStyle* inherited) {
  if (!target) return;
  if (set) {
    anchor.ApplyTo(set);
    insets.ApplyTo(set);
  }
  target->SetTextFromString(GetText());
  if (autofitKind == kNoAutofit) target->ClearAutoFitScale();
  else if (autofitKind == kShrinkOnOverflow) target->SetAutoFitScale(fontScale);

  CPParaRunList paraRuns;
  CPCharRunList levelRuns;
  paraRuns.reserve(paragraphs.size());
  levelRuns.reserve(paragraphs.size());
  // What every position takes over its level, as each run does: the font reference's colour (a
  // shape style's or a table style's text colour). Positions no run covers (a paragraph without
  // runs or mark, a separator) get it too.
  auto* blank = new TextCharProperties(root);  // an item of the run
  for (const TextBodyParagraph& p : paragraphs) {
    TextAttrSet attrs;
    if (p.properties) p.properties->ApplyTo(context, fontRef, attrs);
    // A paragraph without a:pPr is at level 0.
    if (!attrs.paras.Has(textattr::kParaLevel)) {
      attrs.paras.mask |= textattr::kParaLevel;
      attrs.paras.level = 0;
    }
    CPParaRun paraRun{p.start, p.end, attrs.paras};
    CPCharRun charRun{p.start, p.end, CPCharAttr()};
    if (inherited) {
      CPParaAttr level;
      if (inherited->GetLevelParaAttr(attrs.paras.level, level)) MergeParaAttr(level, attrs.paras, paraRun.attr);
      CPCharAttr chars;
      if (inherited->GetLevelCharAttr(attrs.paras.level, chars)) charRun.attr = chars;
    }
    const std::uint16_t ansiFont = charRun.attr.ansiFont;
    const bool hasAnsiFont = charRun.attr.Has(textattr::kCharAnsiFont);
    blank->ApplyTo(context, fontRef, charRun.attr);
    if (hasAnsiFont && !blank->referenceFontApplied) {
      charRun.attr.mask |= textattr::kCharAnsiFont;
      charRun.attr.ansiFont = ansiFont;
    }
    paraRuns.push_back(paraRun);
    levelRuns.push_back(charRun);
  }

  // Each run's own attributes, laid over the level's character runs it covers: the runs cut the
  // level runs at their ends, in one pass (runs and level runs are both in text order).
  std::vector<CPCharAttr> own(runs.size());
  for (std::size_t k = 0; k < runs.size(); ++k)
    if (runs[k].properties) runs[k].properties->ApplyTo(context, fontRef, own[k]);
  CPCharRunList charRuns;
  charRuns.reserve(levelRuns.size() + 2 * runs.size());
  std::size_t k = 0;
  for (const CPCharRun& base : levelRuns) {
    std::int32_t at = base.start;
    while (at < base.end) {
      while (k < runs.size() && (runs[k].end <= at || runs[k].start >= runs[k].end)) ++k;
      if (k == runs.size() || runs[k].start >= base.end) {
        charRuns.push_back({at, base.end, base.attr});
        break;
      }
      if (runs[k].start > at) {
        charRuns.push_back({at, runs[k].start, base.attr});
        at = runs[k].start;
      }
      const std::int32_t end = std::min(runs[k].end, base.end);
      CPCharRun piece{at, end, base.attr};
      MergeCharAttr(piece.attr, own[k], piece.attr);
      // The record merge carries no ANSI font: the run's own, else the level's.
      for (const CPCharAttr* from : {static_cast<const CPCharAttr*>(&own[k]), &base.attr})
        if (from->Has(textattr::kCharAnsiFont)) {
          piece.attr.mask |= textattr::kCharAnsiFont;
          piece.attr.ansiFont = from->ansiFont;
          break;
        }
      charRuns.push_back(piece);
      at = end;
    }
  }
  target->SetCharRuns(charRuns);
  target->SetParaRuns(paraRuns);
}

void TextBody::ApplyListStyle(dgxio::AShapePropsContext* context, CPTextStyle* target) {
  if (context && target && listStyle) listStyle->ApplyTo(target, context, false);
}

void TextBody::SetListStyleFrom(CPTextStyle* from, dgxio::AShapePropsContext* context) {
  listStyle = new TextStyles(root);
  listStyle->ExtractFrom(from, context);
}

void TextBody::ExtractFrom(dgxio::AShapePropsContext* context, CPText* text, dgxio::AttrSet* set) {
  source = text;
  if (!text) return;
  if (set) {
    anchor.ExtractFrom(set);
    insets.ExtractFrom(set);
  }
  fontScale = text->GetAutoFitScale();
  autofitKind = text->HasAutoFitScale() ? kShrinkOnOverflow : kNoAutofit;

  const std::u16string& all = text->GetText();
  const std::int32_t length = text->GetLength();
  auto ranges = text->GetParagraphRanges();
  // A text without a paragraph mark is one paragraph, whatever its runs say; ranges stay inside it.
  // So is an empty text that has a paragraph run (an empty placeholder read from a file): its
  // paragraph's properties and mark are written, without a run.
  if (ranges.empty() && (length > 0 || !text->ParaRuns().empty())) ranges.emplace_back(0, length);
  auto textOf = [&](std::int32_t start, std::int32_t end) {
    if (start >= end) return std::u16string();
    return all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  };
  RunCursor cursor(*text);
  for (auto [start, end] : ranges) {
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    CPParaRun found;
    cursor.FindParaRun(found, start, end);
    TextAttrSet paraAttrs;
    paraAttrs.paras = found.attr;
    auto* props = new TextParaProperties(root);
    props->ExtractFrom(context, paraAttrs);
    paragraphs.push_back({start, end, props});

    const CPCharRunList clipped = cursor.CharRunsInRange(start, end);
    // The mark: the character run at `end` (the U+000D, or the end of the text for the last
    // paragraph, which the runs of an editor text reach).
    const CPCharRunList mark = cursor.CharRunsInRange(end, end + 1);
    if (!mark.empty() && mark.front().start == end && mark.front().end > end) {
      TextAttrSet markAttrs;
      markAttrs.chars = mark.front().attr;
      auto* item = new TextCharProperties(root);
      item->ExtractFrom(context, markAttrs);
      paragraphs.back().endMark = item;
    }
    if (length == 0) continue;
    if (clipped.empty()) {
      auto* item = new TextCharProperties(root);
      item->ExtractFrom(context, TextAttrSet());
      runs.push_back({start, end, item, textOf(start, end)});
      continue;
    }
    for (const CPCharRun& r : clipped) {
      const std::int32_t s = std::clamp(r.start, start, end);
      const std::int32_t e = std::clamp(r.end, s, end);
      TextAttrSet charAttrs;
      charAttrs.chars = r.attr;
      auto* item = new TextCharProperties(root);
      item->ExtractFrom(context, charAttrs);
      runs.push_back({s, e, item, textOf(s, e)});
    }
  }
}

std::unique_ptr<mdml::C_CT_TextBody> TextBody::Save() {
  auto e = GetIoScope()->Create<mdml::C_CT_TextBody>();
  mdml::C_CT_TextBodyProperties& bodyPr = e->ensure_bodyPr();
  anchor.Save(bodyPr);
  insets.Save(bodyPr);
  // A file holds font scales of 1 % to 100 %.
  if (autofitKind == kShrinkOnOverflow)
    bodyPr.ensure_normAutofit().set_fontScale(std::isnan(fontScale) ? 1.0 : std::clamp<double>(fontScale, 0.01, 1.0));
  else if (autofitKind == kResizeShape) bodyPr.ensure_spAutoFit();
  else bodyPr.ensure_noAutofit();
  if (listStyle) e->set_lstStyle(listStyle->Save());

  if (paragraphs.empty()) {
    e->append_p().ensure_endParaRPr().set_lang(u"en-US");
    return e;
  }
  TextCharProperties* endMark = runs.empty() ? nullptr : runs.back().properties;
  std::size_t k = 0;
  for (const TextBodyParagraph& para : paragraphs) {
    const bool lastParagraph = &para == &paragraphs.back();
    mdml::C_CT_TextParagraph& p = e->append_p();
    if (para.properties) p.set_pPr(para.properties->Save());
    // Runs are in text order and paragraphs do not overlap: one pass finds each paragraph's runs.
    while (k < runs.size() && runs[k].start < para.start) ++k;
    for (; k < runs.size() && runs[k].start <= para.end; ++k) {
      const TextBodyRun& run = runs[k];
      if (run.end > para.end) continue;
      auto writeRun = [&](std::u16string_view text) {
        mdml::C_CT_RegularTextRun& r = p.append_r();
        if (run.properties)
          if (auto rPr = run.properties->Save()) r.set_rPr(std::move(rPr));
        r.ensure_t().set_text(text);
      };
      auto writeBreak = [&] {
        mdml::C_CT_TextLineBreak& br = p.append_br();
        if (run.properties)
          if (auto rPr = run.properties->Save()) br.set_rPr(std::move(rPr));
      };
      std::u16string_view rest(run.text);
      if (rest.find(kLineBreak) == std::u16string_view::npos) {
        writeRun(rest);
        continue;
      }
      for (std::size_t br = rest.find(kLineBreak); br != std::u16string_view::npos; br = rest.find(kLineBreak)) {
        writeRun(rest.substr(0, br));
        writeBreak();
        rest.remove_prefix(br + 1);
      }
      if (!rest.empty()) writeRun(rest);
    }
    // A text whose runs stop short of its end has no mark of its own there: the last paragraph then
    // writes none (read back, an a:endParaRPr would make one).
    if (lastParagraph && !para.endMark && !runs.empty() && source && source->GetLength() > 0) continue;
    TextCharProperties* mark = para.endMark ? para.endMark : endMark;
    if (!mark) p.ensure_endParaRPr().set_lang(u"en-US");
    else if (auto end = mark->Save()) p.set_endParaRPr(std::move(end));
  }
  return e;
}

}  // namespace msoxie
