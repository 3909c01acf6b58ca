#pragma once
// The text body of a shape, a table cell or a diagram shape (CT_TextBody) carried between the XML and
// the editor's text model (CPText).
//
// Import: Load flattens the paragraphs into one text (paragraphs separated by U+000D, a:br as U+000B,
// a:fld as its text) with run records and paragraph records whose properties are the items of the
// character and paragraph properties; ApplyTo gives a CPText that text, its autofit scale, one
// paragraph run and one character run per paragraph (from the inherited style's level) and the runs'
// own attributes laid on top; the anchoring goes into the object's attribute set.
//
// Export: ExtractFrom cuts a CPText into paragraph and run records; Save writes them as a:p, a:r and
// a:br, with a:bodyPr (anchoring and autofit) and a:lstStyle when the body holds a list style. A line
// break carries the properties of the run it breaks and each paragraph's a:endParaRPr those of its
// own mark (the last run's when no run reaches the mark), so that reading the body again gives the
// same runs: a bare a:br read back as a run of no properties of its own, and one end mark for every
// paragraph changed the marks of all paragraphs but the last (an empty line's size among them).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawingml/AttrSet.h"
#include "pptx/Item.h"

class CPText;
class CPTextStyle;

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextBody;
class C_CT_TextBodyProperties;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {
class AShapePropsContext;
struct StyleRef;
}  // namespace dgxio

namespace msoxie {

class TextCharProperties;
class TextParaProperties;
class TextStyles;

/// The text anchoring of a body: MS-ODRAW property 135 (0 top, 1 middle, 2 bottom, 3 to 5 the same
/// centred, 6 to 9 the baseline forms); -1 while unset.
class Anchor {
public:
  static constexpr std::int32_t kPropertyAnchorText = 135;

  virtual ~Anchor() = default;
  /// From a:bodyPr's `anchor` token and `anchorCtr`; nothing without `anchor`.
  void Set(std::optional<int> anchor, std::optional<std::uint8_t> anchorCtr);
  /// Property 135 into the set when the anchoring is set; nothing for a null set.
  void ApplyTo(dgxio::AttrSet* set) const;
  /// Property 135 of the set itself (no inheritance); unchanged when absent or for a null set.
  void ExtractFrom(dgxio::AttrSet* set);
  /// `anchor` and `anchorCtr` onto the body properties; nothing for an unset or unknown value.
  void Save(msox::ooxml::dml::_2006::main::C_CT_TextBodyProperties& bodyPr) const;

  std::int32_t value = -1;
};

/// The text insets of a body (a:bodyPr lIns, tIns, rIns, bIns, in EMU): MS-ODRAW properties 129 to 132
/// of the object, lengths in points carried as float bits. Each side is unset until the file or the
/// object gives it; the defaults are 0.1 inch left and right and 0.05 inch top and bottom. With them
/// the wrapping (a:bodyPr wrap): property 133, 0 square (the default), 2 none.
class TextInsets {
public:
  static constexpr std::int32_t kPropertyFirst = 129;  // left, top, right, bottom
  static constexpr std::int32_t kPropertyWrap = 133;
  static constexpr std::int32_t kWrapSquare = 0, kWrapNone = 2;

  /// From a:bodyPr; a side the element does not give stays unset.
  void Load(const msox::ooxml::dml::_2006::main::C_CT_TextBodyProperties& bodyPr);
  /// The set sides into the set; nothing for a null set.
  void ApplyTo(dgxio::AttrSet* set) const;
  /// The sides the set itself holds (no inheritance) as whole EMU; a value that is no finite
  /// length leaves its side unset.
  void ExtractFrom(dgxio::AttrSet* set);
  /// The set sides onto the body properties (a side the object states is written even when it is the
  /// default: a placeholder may state the default over an inset its layout changes).
  void Save(msox::ooxml::dml::_2006::main::C_CT_TextBodyProperties& bodyPr) const;

  std::optional<std::int64_t> emu[4];
  std::optional<std::int32_t> wrap;
};

struct TextBodyRun {
  std::int32_t start = 0;
  std::int32_t end = 0;  // exclusive
  TextCharProperties* properties = nullptr;
  std::u16string text;   // export only
};

struct TextBodyParagraph {
  std::int32_t start = 0;
  std::int32_t end = 0;  // exclusive
  TextParaProperties* properties = nullptr;
  /// Export only: the properties of the paragraph's mark (the character run at `end`), written as its
  /// a:endParaRPr; null when no run reaches the mark.
  TextCharProperties* endMark = nullptr;
};

class TextBody : public PItem {
public:
  static constexpr std::int32_t kNoAutofit = 0;
  static constexpr std::int32_t kShrinkOnOverflow = 1;
  static constexpr std::int32_t kResizeShape = 2;

  explicit TextBody(PartRoot* root);
  ~TextBody() override;

  /// Reads the list style, the anchoring and autofit of a:bodyPr and the paragraphs; nothing for null.
  void Load(const msox::ooxml::dml::_2006::main::C_CT_TextBody* element);
  /// The body into the text, see above. Nothing for a null text; `set` and `inherited` may be null.
  void ApplyTo(CPText* target, dgxio::AShapePropsContext* context, const dgxio::StyleRef* fontRef,
               dgxio::AttrSet* set, CPTextStyle* inherited);
  /// Merges the body's own list style into a style of the inheritance chain (without the default
  /// size); nothing unless the context, the target and a list style are all there.
  void ApplyListStyle(dgxio::AShapePropsContext* context, CPTextStyle* target);
  /// A new list style taken from `source` (an empty one for null), written as a:lstStyle.
  void SetListStyleFrom(CPTextStyle* source, dgxio::AShapePropsContext* context);

  /// Takes the text's paragraphs and runs, anchoring and autofit; a null text leaves the body empty.
  void ExtractFrom(dgxio::AShapePropsContext* context, CPText* source, dgxio::AttrSet* set);
  /// A new text body element.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TextBody> Save();

  /// The concatenation of the text pieces.
  std::u16string GetText() const;

  const msox::ooxml::dml::_2006::main::C_CT_TextBody* element = nullptr;
  std::vector<std::u16string> pieces;
  std::vector<TextBodyRun> runs;
  std::vector<TextBodyParagraph> paragraphs;
  TextStyles* listStyle = nullptr;
  Anchor anchor;
  TextInsets insets;
  std::int32_t autofitKind = kNoAutofit;
  float fontScale = 1.0f;
  CPText* source = nullptr;
};

}  // namespace msoxie
