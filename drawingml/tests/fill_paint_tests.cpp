// A gradient read from DrawingML and painted by the drawing library's painter: the two must agree on
// which end of a linear shade takes which colour.
#include <gtest/gtest.h>

#include "drawingml/AttrSet.h"
#include "drawingml/fill/GradientFill.h"
#include "drawingml/tests/Support.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace {

using gfx::COLORREF;
using gfx::GetBValue;
using gfx::GetRValue;
using gfx::RGB;

// Follows one gradient from markup through the attribute set to pixels, so a swap made on one side
// only shows up here even when each side looks right alone.
TEST(FillPainting, LinearRedToBlueAtAngleZeroShowsRedLeftAndBlueRight) {
  dmltest::Run run;
  auto spPr = dmltest::Parse<a::C_CT_ShapeProperties>(
      run.io,
      "<a:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill><a:ln><a:noFill/></a:ln>"
      "</a:spPr>");
  auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
  holder->ReadFillChoice(spPr.get());

  // The classes must be registered before CreateInstance can find the shape's class.
  drawing::RegisterClasses();
  drawing::paint::RegisterClasses();
  IDrawing* shape = nullptr;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_ShapeDrawing, &shape), S_OK);
  shape->SetShapeType(1);
  shape->SetBounds(0, 0, 200, 100);
  dgxio::AttrSet attrs;
  ASSERT_EQ(attrs.Attach(nullptr), E_INVALIDARG);
  IAttributeSet* raw = nullptr;
  ASSERT_EQ(shape->GetAttributes(&raw), S_OK);
  ASSERT_EQ(attrs.Attach(raw), S_OK);
  // Gives back the reference from GetAttributes; attrs goes on using the object after Attach.
  raw->Release();
  holder->ApplyTo(&run.context, attrs, {});
  // Switches the outline off, so no line covers the pixels near the edges.
  attrs.get()->SetValue(drawing::prop::kLine, 0);

  gfx::Bitmap bitmap(200, 100);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  dc->FillSolidRect({0, 0, 200, 100}, RGB(255, 255, 255));
  IDrawingsDrawContext* context = drawing::paint::CreateDrawContext();
  context->SetDC(dc.get());
  // Both rectangles equal the shape's bounds, so one drawing unit is one pixel.
  ASSERT_EQ(context->SetViewport({0, 0, 200, 100}, {0, 0, 200, 100}), S_OK);
  context->UpdateTransform();
  ASSERT_EQ(drawing::paint::DrawTree(context, shape), S_OK);
  // The device context is detached before the draw context is released.
  context->SetDC(nullptr);

  // Both points lie under 2 % from an end of the shade, so the limits 230 and 25 leave room for
  // rounding.
  COLORREF left = bitmap.GetPixel(3, 50), right = bitmap.GetPixel(196, 50);
  EXPECT_GT(GetRValue(left), 230);
  EXPECT_LT(GetBValue(left), 25);
  EXPECT_GT(GetBValue(right), 230);
  EXPECT_LT(GetRValue(right), 25);
  context->Release();
  shape->Release();
}

}  // namespace
