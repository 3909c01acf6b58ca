#pragma once
// The effects of a shape (a:effectLst) and the one effect carried over: the outer shadow
// (a:outerShdw) as the drawing library's shadow properties (colour, opacity, offsets, scale and
// skew, fShadow).
//
// Scale and skew in the attribute set: 16.16 fixed-point matrix entries. shadowScaleXToX (0x209)
// holds sx and shadowScaleYToY (0x20C) sy as ratios (1.0 = 100 %); shadowScaleXToY (0x20B) holds
// the tangent of the skew angle kx and shadowScaleYToX (0x20A) that of ky. Skew angles of 90
// degrees and more saturate.
#include <memory>
#include <vector>

#include "drawingml/fill/ShapeFill.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_OuterShadowEffect;
}

namespace dgxio {

class ConcreteEffect : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;
  virtual void Load(const sbind::Element* element) = 0;
  /// Adds the effect to an a:effectLst; true when the list then holds it.
  virtual bool AddToEffectList(sbind::Element* list) = 0;
  virtual void WriteThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set) = 0;
  virtual const sbind::Element* GetElement() const = 0;
};

class OuterShadow final : public ConcreteEffect {
public:
  using ConcreteEffect::ConcreteEffect;
  ~OuterShadow() override;

  /// Keeps the element (which must live as long as the item) and reads its colour.
  void LoadShadow(const msox::ooxml::dml::_2006::main::C_CT_OuterShadowEffect* shadow);

  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  /// Makes the element from the set's own fShadow 1, offsets, colour, scale and skew.
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  /// A copy of the element named a:outerShdw; null without one.
  std::unique_ptr<sbind::Element> SaveXml() override;
  void Load(const sbind::Element* element) override;
  bool AddToEffectList(sbind::Element* list) override;
  /// The fixed shadow of the built-in theme's effect styles 0x301-0x303.
  void WriteThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set) override;
  const sbind::Element* GetElement() const override;

  color::Value color;

private:
  const msox::ooxml::dml::_2006::main::C_CT_OuterShadowEffect* element_ = nullptr;
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_OuterShadowEffect> made_;
};

class ShapeEffect final : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;

  /// The effect choice of shape properties: an a:effectLst is read, an a:effectDag is not.
  void Load(const sbind::Element* element);
  /// The a:outerShdw of an a:effectLst; nothing else of it.
  void LoadEffectList(const sbind::Element* list);

  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  /// The a:effectLst; null when the item holds no effect.
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::unique_ptr<sbind::Element> SaveVml() override { return nullptr; }
  /// An a:effectStyle holding SaveXml's list.
  std::unique_ptr<sbind::Element> SaveEffectStyle();
  void ExtractThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set);

  std::vector<ConcreteEffect*> effects;
};

}  // namespace dgxio
