#pragma once
// One list style (a:CT_TextListStyle: p:titleStyle, p:bodyStyle, p:otherStyle, p:notesStyle of the
// masters, a:lstStyle of a text body, p:defaultTextStyle of the presentation) carried between the
// element and an editor text style (CPTextStyle, a character and a paragraph record per level).
//
// Import: Load (a:lvl1pPr to a:lvl9pPr into levels 0 to 8), then ApplyTo (levels merged into an
// editor style). Export: ExtractFrom (the editor style's own levels), then Save (levels 0 to 4 as
// a:lvl1pPr to a:lvl5pPr; deeper levels and a:defPPr are not written).
#include <cstdint>
#include <map>
#include <memory>

#include "pptx/Item.h"

class CPTextStyle;

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextListStyle;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {
class AShapePropsContext;
}  // namespace dgxio

namespace msoxie {

class Master;
class TextParaProperties;

class TextStyles : public PItem {
public:
  explicit TextStyles(PartRoot* root);

  /// Reads the levels of a list-style element (null reads nothing).
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* element);
  /// Merges every level into the target, in ascending order. With `startFromEffective`, each level
  /// starts from the target's effective attributes of that level with an 18-point size, so that a
  /// level whose list style gives no size gets 18 points. Nothing for a null target.
  virtual void ApplyTo(CPTextStyle* target, dgxio::AShapePropsContext* context, bool startFromEffective);
  /// Takes the source's own levels 0 to its level count - 1, each one that states something of its
  /// own; nothing for a null source.
  virtual void ExtractFrom(CPTextStyle* source, dgxio::AShapePropsContext* context);
  /// A new list-style element with a:lvl1pPr to a:lvl5pPr for the levels 0 to 4 the item holds; the
  /// caller names it.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TextListStyle> Save();

  /// ExtractFrom in the context of a master page (its theme and colours when it answers them).
  virtual void FillFrom(CPTextStyle* style, Master* context);
  /// Save.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TextListStyle> Build();

  const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* Element() const { return element; }
  const std::map<std::int32_t, TextParaProperties*>& Levels() const { return levels; }

protected:
  const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* element = nullptr;
  std::map<std::int32_t, TextParaProperties*> levels;
};

}  // namespace msoxie
