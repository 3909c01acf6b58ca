#pragma once
// Fonts of DrawingML: one font (a:latin, a:ea, a:cs, a:sym, or a theme collection's a:font) with its
// theme reference ("+mn-lt" and the others), converted to and from the text engine's character
// format; one theme font collection (a:majorFont, a:minorFont) with the built-in collection that
// every saved theme carries.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "drawingml/Item.h"
#include "platform/textsvc/RichEditTypes.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextFont;
class C_CT_SupplementalFont;
class C_CT_FontCollection;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class Theme;

inline constexpr DWORD kCfmFace = 0x20000000;
inline constexpr DWORD kCfmCharset = 0x08000000;
/// Characters of a face name that fit the record (the last of its 32 places is the terminator).
inline constexpr std::size_t kMaxFaceChars = LF_FACESIZE - 1;

class Font : public AItem {
public:
  explicit Font(AScope* scope) : AItem(scope) {}
  virtual ~Font() = default;

  /// The typeface of a theme collection's a:font.
  virtual void LoadSupplemental(const msox::ooxml::dml::_2006::main::C_CT_SupplementalFont* font);
  /// Typeface, charset and pitch and family of a text font element, and its theme reference.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TextFont* font);
  /// Writes the font (a theme reference resolved through `theme`) into the record.
  virtual void ToCharFormat(Theme* theme, CHARFORMAT2W& cf) const;
  /// Clears the record, sets its size, then ToCharFormat.
  virtual void InitCharFormat(Theme* theme, CHARFORMAT2W& cf) const;
  /// ToCharFormat only when the record has no face yet.
  virtual void FillFaceIfMissing(Theme* theme, CHARFORMAT2W& cf) const;
  /// Face, charset and pitch and family from the record; the theme reference stays.
  virtual void FromCharFormat(const CHARFORMAT2W& cf);

  /// The theme reference index 0-5 of a typeface ("+mn-lt" is 0 ... "+mj-cs" is 5), if it is one.
  static std::optional<std::int32_t> ThemeReferenceOf(std::u16string_view typeface);

  std::optional<std::int32_t> themeRef;
  std::u16string typeface;
  std::optional<std::uint8_t> charset;
  std::optional<std::uint8_t> pitchFamily;
};

/// Writes the record's face and pitch onto a text font element when the record has a face.
void WriteTypefaceFromCharFormat(msox::ooxml::dml::_2006::main::C_CT_TextFont* font, const CHARFORMAT2W& cf);

class Fonts : public AItem {
public:
  explicit Fonts(AScope* scope) : AItem(scope) {}
  virtual ~Fonts() = default;

  /// Reads a:latin, a:ea, a:cs and the a:font entries of a collection (nothing for null).
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_FontCollection* collection);
  virtual void Unused() {}
  /// A new collection element with the built-in fonts, whatever this collection holds.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_FontCollection> WriteDefault();

  Font* latin = nullptr;
  Font* ea = nullptr;
  Font* cs = nullptr;
  std::map<std::u16string, Font*> supplemental;
};

}  // namespace dgxio
