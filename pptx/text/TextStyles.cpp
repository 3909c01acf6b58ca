#include "pptx/text/TextStyles.h"

#include "drawingml/AttrSet.h"  // before any use of the attribute-set holder

#include "document/CPDoc.h"
#include "drawingml/colour/Color.h"
#include "objects/CPTextStyle.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/Pages.h"
#include "pptx/text/TextAttrSet.h"
#include "pptx/text/TextParaProperties.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

/// The deepest level a saved list style carries (a:lvl5pPr).
constexpr std::int32_t kLastWrittenLevel = 4;

using LevelGetter = mdml::C_CT_TextParagraphProperties* (mdml::C_CT_TextListStyle::*)() const;
constexpr LevelGetter kLevelGetters[9] = {
    &mdml::C_CT_TextListStyle::get_lvl1pPr, &mdml::C_CT_TextListStyle::get_lvl2pPr,
    &mdml::C_CT_TextListStyle::get_lvl3pPr, &mdml::C_CT_TextListStyle::get_lvl4pPr,
    &mdml::C_CT_TextListStyle::get_lvl5pPr, &mdml::C_CT_TextListStyle::get_lvl6pPr,
    &mdml::C_CT_TextListStyle::get_lvl7pPr, &mdml::C_CT_TextListStyle::get_lvl8pPr,
    &mdml::C_CT_TextListStyle::get_lvl9pPr,
};

using LevelSetter = void (mdml::C_CT_TextListStyle::*)(std::unique_ptr<mdml::C_CT_TextParagraphProperties>);
constexpr LevelSetter kLevelSetters[kLastWrittenLevel + 1] = {
    &mdml::C_CT_TextListStyle::set_lvl1pPr, &mdml::C_CT_TextListStyle::set_lvl2pPr,
    &mdml::C_CT_TextListStyle::set_lvl3pPr, &mdml::C_CT_TextListStyle::set_lvl4pPr,
    &mdml::C_CT_TextListStyle::set_lvl5pPr,
};

}  // namespace

TextStyles::TextStyles(PartRoot* r) : PItem(r) {}

void TextStyles::Load(const mdml::C_CT_TextListStyle* e) {
  element = e;
  if (!e) return;
  for (std::int32_t level = 0; level < 9; ++level) {
    const mdml::C_CT_TextParagraphProperties* pPr = (e->*kLevelGetters[level])();
    if (!pPr) continue;
    auto* item = new TextParaProperties(root);
    item->Load(pPr);
    levels[level] = item;
  }
}

void TextStyles::ApplyTo(CPTextStyle* target, dgxio::AShapePropsContext* context, bool startFromEffective) {
  if (!target) return;
  for (const auto& [level, item] : levels) {
    TextAttrSet set;
    if (startFromEffective) {
      target->GetEffectiveCharAttr(level, set.chars);
      target->GetEffectiveParaAttr(level, set.paras);
      SetDefaultTextSize(set.chars);
      // As with the size, a level that states no alignment is left-aligned (the DrawingML default),
      // not as the built-in style would have it (its titles are centred).
      set.paras.mask |= textattr::kParaAlignment;
      set.paras.alignment = 0;
    }
    item->ApplyTo(context, nullptr, set);
    target->MergeLevelParaAttr(level, set.paras);
    // The record merge carries no ANSI font: the level keeps its own unless the list style gives one.
    CPCharAttr before;
    const bool had = target->GetLevelCharAttr(level, before) && before.Has(textattr::kCharAnsiFont);
    target->MergeLevelCharAttr(level, set.chars);
    CPCharAttr merged;
    if ((set.chars.Has(textattr::kCharAnsiFont) || had) && target->GetLevelCharAttr(level, merged)) {
      merged.mask |= textattr::kCharAnsiFont;
      merged.ansiFont = set.chars.Has(textattr::kCharAnsiFont) ? set.chars.ansiFont : before.ansiFont;
      target->SetLevelCharAttr(level, merged);
    }
  }
}

void TextStyles::ExtractFrom(CPTextStyle* source, dgxio::AShapePropsContext* context) {
  if (!source) return;
  // The style a file is read into starts as the built-in style of its type: what the source holds
  // only because it is built in, and no element can say, is left for that start to give again.
  CPDoc* doc = source->GetDocument();
  CPTextStyle* builtIn = doc ? CPTextStyle::Create(doc, nullptr, source->GetTextType(), doc->FontTable()) : nullptr;
  const std::int32_t count = source->LevelCount();
  for (std::int32_t level = 0; level < count; ++level) {
    TextAttrSet set;
    source->GetLevelCharAttr(level, set.chars);
    source->GetLevelParaAttr(level, set.paras);
    // A level that states nothing of its own (one made only because a deeper level was set) is left
    // out: written as an empty a:lvlNpPr it would read back as a level of 18 points.
    if (!set.chars.mask && !set.chars.effectMask && !(set.paras.mask & ~textattr::kParaLevel)) continue;
    TextAttrSet given, start;
    if (builtIn && level < builtIn->LevelCount()) {
      builtIn->GetLevelCharAttr(level, given.chars);
      builtIn->GetLevelParaAttr(level, given.paras);
    }
    // What a level read back starts from (the built-in style's effective attributes there).
    if (builtIn) {
      builtIn->GetEffectiveCharAttr(level, start.chars);
      builtIn->GetEffectiveParaAttr(level, start.paras);
    }
    // A built-in level without characters of its own: written, it would read back with every
    // character attribute of the levels above it (a level read from a file starts from them).
    if (builtIn && !set.chars.mask && !set.chars.effectMask && !given.chars.mask && !given.chars.effectMask &&
        set.paras == given.paras)
      continue;
    // The built-in colours that refer to the page's scheme (the text colour, a bullet following the
    // text) are no explicit colour: written as the black they resolve to they would come back so.
    auto builtInColour = [](bool has, std::uint32_t colour, bool hasGiven, std::uint32_t givenColour) {
      return has && hasGiven && colour == givenColour && (colour >> 24) != 0xFE;
    };
    if (builtInColour(set.chars.Has(textattr::kCharColor), set.chars.color, start.chars.Has(textattr::kCharColor),
                      start.chars.color))
      set.chars.mask &= ~textattr::kCharColor;
    if (builtInColour(set.paras.Has(textattr::kParaBulletColor), set.paras.bulletColor,
                      start.paras.Has(textattr::kParaBulletColor), start.paras.bulletColor))
      set.paras.mask &= ~textattr::kParaBulletColor;
    // A written level without sz reads back at 18 points: a level that takes its size from the
    // levels before it is written with the size it shows.
    if (!(set.chars.mask & textattr::kCharSize)) {
      CPCharAttr effective;
      source->GetEffectiveCharAttr(level, effective);
      if (effective.mask & textattr::kCharSize) {
        set.chars.mask |= textattr::kCharSize;
        set.chars.size = effective.size;
      }
    }
    // Likewise a level read back without algn is left-aligned: one that takes its alignment from the
    // levels before it is written with the alignment it shows.
    if (!(set.paras.mask & textattr::kParaAlignment)) {
      CPParaAttr effective;
      source->GetEffectiveParaAttr(level, effective);
      if (effective.mask & textattr::kParaAlignment) {
        set.paras.mask |= textattr::kParaAlignment;
        set.paras.alignment = effective.alignment;
      }
    }
    auto* item = new TextParaProperties(root);
    item->ExtractFrom(context, set);
    levels[level] = item;
  }
  if (builtIn) builtIn->ExternalRelease();
}

std::unique_ptr<mdml::C_CT_TextListStyle> TextStyles::Save() {
  auto e = GetIoScope()->Create<mdml::C_CT_TextListStyle>();
  for (const auto& [level, item] : levels) {
    if (level < 0 || level > kLastWrittenLevel) continue;
    (e.get()->*kLevelSetters[level])(item->Save());
  }
  return e;
}

void TextStyles::FillFrom(CPTextStyle* style, Master* master) {
  ExtractFrom(style, dynamic_cast<dgxio::AShapePropsContext*>(master));
}

std::unique_ptr<mdml::C_CT_TextListStyle> TextStyles::Build() { return Save(); }

}  // namespace msoxie
