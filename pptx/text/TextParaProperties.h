#pragma once
// The paragraph formatting of one DrawingML paragraph-properties element (a:pPr of a paragraph, or a
// level a:lvl1pPr to a:lvl9pPr of a list style) carried to and from the editor's paragraph record,
// with the element's default run properties (a:defRPr) and the bullet's font and colour.
//
// Lengths become master units (576 per inch) and saturate at the 16-bit range of the record; the
// first-line indent is kept as a position measured like the left margin. Written bullet sizes stay
// within 25 % to 400 %.
#include <memory>

#include "drawingml/colour/Color.h"
#include "pptx/Item.h"
#include "pptx/text/TextAttrSet.h"

class CPTextStyle;

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextParagraphProperties;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {
class AShapePropsContext;
class Font;
struct StyleRef;
}  // namespace dgxio

namespace msoxie {

class TextCharProperties;

class TextParaProperties : public PItem {
public:
  /// Cleared attributes, no default run properties, no bullet font or colour.
  explicit TextParaProperties(PartRoot* root);
  ~TextParaProperties() override;

  virtual void ExtractFrom(dgxio::AShapePropsContext* context, const TextAttrSet& attributes);
  /// Always a new element.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TextParagraphProperties> Save();

  /// Clears the attributes and the follow-the-text and colour-given flags.
  void Reset();
  /// Reads an element; null gives level 0 and nothing else.
  void Load(const msox::ooxml::dml::_2006::main::C_CT_TextParagraphProperties* element);
  /// Merges the item into `target`: paragraph fields, then the default run properties into the
  /// character record, then the bullet's colour, size and font.
  void ApplyTo(dgxio::AShapePropsContext* context, const dgxio::StyleRef* fontRef, TextAttrSet& target);

  const TextAttrSet& Attributes() const { return attributes; }

  TextAttrSet attributes;
  TextCharProperties* defaultRunProperties = nullptr;
  bool bulletColorFollowsText = false;
  bool bulletSizeFollowsText = false;
  bool bulletFontFollowsText = false;
  dgxio::Font* bulletFont = nullptr;
  dgxio::color::Value bulletColor;
  bool bulletColorGiven = false;
};

/// Size flag on, 18 points: the size a master style level has when its list style gives none.
void SetDefaultTextSize(CPCharAttr& attr);
/// For the centred text types (5 centred body, 6 centred title) and a non-null style: every level
/// loses its alignment, and its bullet is turned off (the bullet's mask bit stays as it was).
/// Other types are left alone.
void ClearCentredStyleLevels(CPTextStyle* style, std::int32_t textType);

}  // namespace msoxie
