#pragma once
// The character formatting of one DrawingML run-properties element (a:rPr of a run, break or field,
// a:endParaRPr, a:defRPr) carried to and from the editor's character record.
//
// Import: Load (element into the item), then ApplyTo (item merged into a CPCharAttr, colours resolved
// against the context's scheme, fonts through its theme into the document's font table). Export:
// ExtractFrom (editor attributes into the item), then Save (item into a new element).
//
// Carried: bold, italic, underline, strike-through (effect values under their effect mask, so that an
// explicit "off" survives), size in whole points, baseline offset in whole percent, the run fill as the
// text colour, and the Latin, East Asian and symbol typefaces.
#include <memory>

#include "pptx/Item.h"
#include "pptx/text/TextAttrSet.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextCharacterProperties;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {
class AShapePropsContext;
class Font;
class ShapeFill;
struct StyleRef;
}  // namespace dgxio

namespace msoxie {

class TextCharProperties : public PItem {
public:
  /// An empty item: a fill of the root's drawing scope, cleared attributes, no fonts.
  explicit TextCharProperties(PartRoot* root);
  ~TextCharProperties() override;

  /// Reads an element; null leaves the item as it is.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TextCharacterProperties* element);
  /// Merges the item into `target`: its own fields, then the font reference's colour and theme font
  /// (may be null), then the run fill's colour, then the Latin and East Asian fonts. `context` may be null (no
  /// scheme, no theme).
  virtual void ApplyTo(dgxio::AShapePropsContext* context, const dgxio::StyleRef* fontRef, CPCharAttr& target);
  /// Takes the editor's attributes; the colour becomes a solid run fill translated by the context.
  virtual void ExtractFrom(dgxio::AShapePropsContext* context, const TextAttrSet& attributes);
  /// A new element, or null when the item says nothing (no mask bit and no effect).
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TextCharacterProperties> Save();

  const TextAttrSet& Attributes() const { return attributes; }

  dgxio::ShapeFill* fill = nullptr;
  TextAttrSet attributes;
  dgxio::Font* latin = nullptr;
  dgxio::Font* complexScript = nullptr;
  dgxio::Font* eastAsian = nullptr;
  dgxio::Font* symbol = nullptr;
  /// The theme font a font reference names (made when first needed).
  dgxio::Font* referenceFont = nullptr;
  /// Whether the last ApplyTo set the font reference's theme font.
  bool referenceFontApplied = false;
};

/// The font table index of a font item's face against the context's theme ("+mj-lt" and the other
/// theme references resolved), or 0xFFFF when it names no face. Shared with the paragraph item's
/// bullet font.
std::uint16_t FontIndexOf(Item* item, const dgxio::Font* font, dgxio::AShapePropsContext* context);

}  // namespace msoxie
