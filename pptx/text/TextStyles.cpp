#include "pptx/text/TextStyles.h"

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
    }
    item->ApplyTo(context, nullptr, set);
    target->MergeLevelParaAttr(level, set.paras);
    target->MergeLevelCharAttr(level, set.chars);
  }
}

void TextStyles::ExtractFrom(CPTextStyle* source, dgxio::AShapePropsContext* context) {
  if (!source) return;
  const std::int32_t count = source->LevelCount();
  for (std::int32_t level = 0; level < count; ++level) {
    TextAttrSet set;
    source->GetLevelCharAttr(level, set.chars);
    source->GetLevelParaAttr(level, set.paras);
    // A level that states nothing of its own (one made only because a deeper level was set) is left
    // out: written as an empty a:lvlNpPr it would read back as a level of 18 points.
    if (!set.chars.mask && !set.chars.effectMask && !(set.paras.mask & ~textattr::kParaLevel)) continue;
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
    auto* item = new TextParaProperties(root);
    item->ExtractFrom(context, set);
    levels[level] = item;
  }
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
