/*
 * Builds table style lists and text styles, and keeps the one registered page factory that lookups
 * return.
 */
#include "pptx/Pages.h"

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include "document/CPSlide.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;

// Allocates anew on each call; nothing here keeps or frees the result.
table::TableStyleList* PageFactory::CreateTableStyleList(Presentation* p, opc::Part* part) {
  return new table::TableStyleList(p, part);
}
TextStyles* PageFactory::CreateTextStyles(Presentation* p) { return new TextStyles(p); }

namespace {

// Not owned: replacing it deletes nothing. Null means DefaultPages() serves.
PageFactory* registered = nullptr;

}  // namespace

// The result may be null; passing it back still restores the earlier state.
PageFactory* SetPageFactory(PageFactory* factory) {
  PageFactory* previous = registered;
  registered = factory;
  return previous;
}

PageFactory* GetPageFactory() { return registered ? registered : &DefaultPages(); }

}  // namespace msoxie
