#pragma once
// The theme: its colour scheme, major and minor font collections and the four style lists of the
// format scheme, read from a theme part, filled from the document before a save and written with the
// built-in font and format schemes. The theme part item owns the scope bound to the package part.
#include <cstdint>
#include <memory>
#include <vector>

#include "drawingml/AttrSet.h"
#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_OfficeStyleSheet;
class C_CT_StyleMatrix;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class Fonts;
class ShapeFill;
class ShapeOutline;
class ShapeEffect;
class Theme;

/// Base of the part items: the scope made for the part.
class APart : public AAuto {
public:
  ~APart() override = default;

protected:
  vlo::smart_pointer<CScope> scope_;
};

class ThemePart : public APart {
public:
  /// A scope of its own below `parent`, bound to `part`, with the theme on it; nothing is read yet.
  ThemePart(AScope* parent, opc::Part* part);
  Theme* GetTheme() const { return theme_; }
  AScope* GetPartScope() const { return scope_.get(); }

private:
  Theme* theme_ = nullptr;
};

class Theme : public AItem, public AShapePropsContext {
public:
  explicit Theme(AScope* scope);
  virtual ~Theme();

  /// Writes the built-in fill, line and effect style lists into an a:fmtScheme.
  virtual void WriteDefaultFormatScheme(msox::ooxml::dml::_2006::main::C_CT_StyleMatrix* fmtScheme);
  /// Reads the theme from the scope's package part. A part that does not parse keeps what was read
  /// and the defaults elsewhere; the failure is in the io scope's list.
  virtual void Load();
  /// Takes the translator and its scheme, and three entries per style list from the two sets.
  virtual void ExtractFrom(vlo::smart_pointer<color::DG_color_translator> translator, AttrSet& styles,
                           AttrSet& background);
  /// Writes the theme into the scope's package part; a failed write throws sbind::exception.
  virtual void Save();
  /// The line styles a written theme holds (those of the built-in format scheme), read as a file's
  /// are: what a line reference of a saved shape resolves to when the file is opened again.
  const std::vector<ShapeOutline*>& WrittenLineStyles();

  /// The fill style at a 1-based index clamped into the list (0 gives the first, too large the last).
  ShapeFill* GetFillStyle(std::uint32_t idx) const;
  ShapeFill* GetBgFillStyle(std::uint32_t idx) const;

  void GetColorScheme(vlo::smart_pointer<color::AScheme>& out) override { out = scheme_; }
  Theme* GetTheme() override { return this; }
  void GetColorTranslator(vlo::smart_pointer<color::DG_color_translator>& out) override { out = translator_; }
  bool Flag() const override { return false; }

  std::vector<ShapeFill*> fillStyles;
  std::vector<ShapeFill*> bgFillStyles;
  std::vector<ShapeOutline*> lineStyles;
  std::vector<ShapeEffect*> effectStyles;
  Fonts* majorFonts = nullptr;
  Fonts* minorFonts = nullptr;

private:
  void RefillEmptyLists();

  vlo::smart_pointer<color::AScheme> scheme_;
  vlo::smart_pointer<color::DG_color_translator> translator_;
  /// The element read by Load: the style items keep pointers into it.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_OfficeStyleSheet> loaded_;
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_StyleMatrix> writtenScheme_;
  std::vector<ShapeOutline*> writtenLineStyles_;
};

}  // namespace dgxio
