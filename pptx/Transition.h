#pragma once
// A page's slide transition: the p:transition element read into an editor page's transition
// settings, and the settings of an editor slide written back as a p:transition.
//
// The editor knows 31 effects (0-29, and 30 for a random pick each time); the file knows 21
// transition elements with their directions. Reading maps what it can and leaves the effect alone
// for the rest (comb, fade, pull, push, randomBar, wedge, wheel); writing never uses checker or the
// elements without an editor effect, and leaves out attributes equal to their schema defaults.
#include <cstdint>
#include <memory>
#include <optional>

#include "pptx/Item.h"

class CPSlide;
class CPAnimationSettings;

namespace msox::ooxml::pml::_2006::main {
class C_CT_SlideTransition;
}  // namespace msox::ooxml::pml::_2006::main

namespace msoxie {

class Transition : public PItem {
public:
  using Element = msox::ooxml::pml::_2006::main::C_CT_SlideTransition;

  explicit Transition(PartRoot* root);
  ~Transition() override;

  /// Import: binds the item to the page's p:transition (null: the page has none). The element
  /// belongs to the page's tree and must outlive ApplyTo.
  void SetElement(const Element* e) { element = e; }
  const Element* GetElement() const { return element; }

  /// Import: the hidden flag (not `shown`) and what the element says into the page's settings.
  /// Nothing for a null page.
  virtual void ApplyTo(CPSlide* page, bool shown);
  /// Export: takes a copy of the page's settings; shown is the page's not-hidden.
  virtual void ExtractFrom(CPSlide* page);
  /// Export: a new p:transition from the settings copy; null before ExtractFrom.
  virtual std::unique_ptr<Element> Save();
  /// The slide is shown in the slide show: the slide's `show` attribute.
  bool IsShown() const { return shown; }

  /// The editor effect number of the element's transition child; none without a child, or for a
  /// child (or direction) that has no editor effect.
  static std::optional<std::int32_t> ReadEffect(const Element& e);
  /// Adds the child for an editor effect number; no child for a number outside 0..30.
  static void WriteEffect(Element& e, std::int32_t effect);

private:
  const Element* element = nullptr;
  std::unique_ptr<CPAnimationSettings> settings;
  bool shown = true;
};

}  // namespace msoxie
