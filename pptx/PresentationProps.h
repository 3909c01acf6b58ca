#pragma once
// The presentation-properties part (p:presentationPr): the slide-show settings of p:showPr carried
// to and from the document's show settings. Nothing else of the part is read or written.
#include <memory>

#include "pptx/Item.h"

namespace msox::ooxml::pml::_2006::main {
class C_CT_PresentationProperties;
class C_CT_ShowProperties;
}  // namespace msox::ooxml::pml::_2006::main

namespace msoxie {

class SlideShowProperties;

class PresentationProps : public PartRoot {
public:
  /// Bound to the presProps part, or to none (then Load reads nothing).
  PresentationProps(Presentation* presentation, opc::Part* part);
  ~PresentationProps() override;

  /// Import: reads the part; makes the show properties when it has p:showPr.
  virtual void Load();
  /// Import: applies the show properties to the document.
  virtual void FinishLoad();
  /// Export: makes the show properties.
  virtual void Collect();
  /// Export: writes p:presentationPr with the p:showPr built from the document.
  virtual void Save();

  SlideShowProperties* showProperties = nullptr;

private:
  std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_PresentationProperties> element_;
};

class SlideShowProperties : public PItem {
public:
  explicit SlideShowProperties(PartRoot* root) : PItem(root) {}
  virtual void SetElement(const msox::ooxml::pml::_2006::main::C_CT_ShowProperties* element) { showPr = element; }
  /// The show type, range, loop, narration, animation, timings and pen colour into the document's
  /// show settings.
  virtual void Apply();
  /// A new p:showPr from the document's show settings.
  virtual std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_ShowProperties> Build();

  const msox::ooxml::pml::_2006::main::C_CT_ShowProperties* showPr = nullptr;
};

}  // namespace msoxie
