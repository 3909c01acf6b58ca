// A page's legacy VML drawing part: read with the page on import, made on export only when an
// embedded object asks for its companion.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include "drawingml/VmlDrawing.h"
#include "pptx/PageContext.h"

namespace msoxie {

namespace {

/// The page's side of the export form: the part is the page's "vmlDrawing" part with its relationship.
class PageDrawingInitializer final : public dgxio::AAuto, public dgxio::ADrawingInitializer {
public:
  explicit PageDrawingInitializer(SlideCommon* page) : page_(page) {}
  opc::Part* CreateDrawingPart(dgxio::DrawingPart*) override { return page_->CreateDrawingPart(); }

private:
  SlideCommon* page_;
};

}  // namespace

dgxio::DrawingPart* SlideCommon::GetDrawingPart() {
  if (drawingPart) return drawingPart;
  dgxio::CScope* scope = page ? page->GetScope() : nullptr;
  if (!scope) return nullptr;
  if (vmlDrawingPart) {
    drawingPart = dgxio::CreateDrawingPartForPart(scope, vmlDrawingPart);
    drawingPart->LoadVml();
  } else {
    auto* initializer = new PageDrawingInitializer(this);
    scope->Collect(initializer);
    drawingPart = dgxio::CreateDrawingPart(scope, initializer);
  }
  return drawingPart;
}

void SlideCommon::SaveDrawingPart() {
  if (drawingPart && !vmlDrawingPart) drawingPart->SaveVml();
}

}  // namespace msoxie
