// A dashed line and an outer shadow read from DrawingML and painted by the drawing library's
// painter: the dashes and gaps have the lengths of the dash kind, and the shadow lies where dist and
// dir put it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawingml/AttrSet.h"
#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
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
using gfx::GetGValue;
using gfx::GetRValue;

constexpr int kScale = 2;  // device pixels per point
constexpr int kWidth = 160, kHeight = 120;  // points
constexpr double kLeft = 20, kTop = 20, kRight = 120, kBottom = 80;

// The rectangle painted with the properties of `spPr` (its fill, line and effects).
gfx::Bitmap Paint(const std::string& spPrXml) {
  dmltest::Run run;
  auto spPr = dmltest::Parse<a::C_CT_ShapeProperties>(run.io, spPrXml);
  auto* fill = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
  fill->ReadFillChoice(spPr.get());
  auto* outline = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
  outline->LoadLine(spPr->get_ln());
  auto* effect = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
  effect->Load(spPr->get_effectLst());

  drawing::RegisterClasses();
  drawing::paint::RegisterClasses();
  IDrawing* shape = nullptr;
  EXPECT_EQ(com::CreateInstance(drawing::CLSID_ShapeDrawing, &shape), S_OK);
  shape->SetShapeType(1);
  shape->SetBounds(kLeft, kTop, kRight, kBottom);
  dgxio::AttrSet attrs;
  IAttributeSet* raw = nullptr;
  EXPECT_EQ(shape->GetAttributes(&raw), S_OK);
  EXPECT_EQ(attrs.Attach(raw), S_OK);
  raw->Release();
  fill->ApplyTo(&run.context, attrs, {});
  outline->ApplyTo(&run.context, attrs, {});
  effect->ApplyTo(&run.context, attrs, {});

  gfx::Bitmap bitmap(kWidth * kScale, kHeight * kScale);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  dc->FillSolidRect({0, 0, kWidth * kScale, kHeight * kScale}, gfx::RGB(255, 255, 255));
  IDrawingsDrawContext* context = drawing::paint::CreateDrawContext();
  context->SetDC(dc.get());
  EXPECT_EQ(context->SetViewport({0, 0, kWidth * kScale, kHeight * kScale}, {0, 0, kWidth, kHeight}), S_OK);
  context->UpdateTransform();
  EXPECT_EQ(drawing::paint::DrawTree(context, shape), S_OK);
  context->SetDC(nullptr);
  context->Release();
  shape->Release();
  return bitmap;
}

bool IsBlue(COLORREF c) { return GetBValue(c) > 160 && GetRValue(c) < 90 && GetGValue(c) < 90; }
bool IsBlack(COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }

const char* kFill = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
const char* kLine = "<a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>";
const char* kShadow = "<a:effectLst><a:outerShdw dist=\"127000\" dir=\"2700000\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
                      "</a:effectLst>";

TEST(OutlinePainting, DashesOfFourByThreeLineWidthsAndAShadowTenPointsDownRight) {
  gfx::Bitmap with = Paint(std::string("<a:spPr>") + kFill + kLine + kShadow + "</a:spPr>");

  // Along the top edge, one point above it (inside the 4-point line, outside the fill and the
  // shadow): "dash" is 4 line widths on and 3 off, 16 and 12 points. Runs that touch a corner are
  // left out, since the pattern's phase there depends on where the outline starts.
  const int y = static_cast<int>((kTop - 1) * kScale);
  std::vector<std::pair<bool, int>> runs;
  for (int x = static_cast<int>((kLeft + 3) * kScale); x < (kRight - 3) * kScale; ++x) {
    COLORREF c = with.GetPixel(x, y);
    bool on = IsBlue(c);
    if (runs.empty() || runs.back().first != on) runs.emplace_back(on, 0);
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5u);
  int dashes = 0, gaps = 0;
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    const double points = static_cast<double>(runs[i].second) / kScale;
    if (runs[i].first) {
      EXPECT_NEAR(points, 16, 1.0) << "dash " << i;
      ++dashes;
    } else {
      EXPECT_NEAR(points, 12, 1.0) << "gap " << i;
      ++gaps;
    }
  }
  EXPECT_GE(dashes, 1);
  EXPECT_GE(gaps, 1);

  // The shadow: the shape painted without it, its silhouette moved by 10/sqrt(2) points in x and y
  // (y grows downward) and left where the shape does not cover it, gives the black pixels expected.
  gfx::Bitmap without = Paint(std::string("<a:spPr>") + kFill + kLine + "</a:spPr>");
  const double offset = 10 / std::sqrt(2.0) * kScale;
  const int dx = static_cast<int>(std::lround(offset));
  long expected = 0, mismatched = 0, stray = 0;
  for (int py = 0; py < kHeight * kScale; ++py)
    for (int px = 0; px < kWidth * kScale; ++px) {
      const bool covered = !IsWhite(without.GetPixel(px, py));
      const int sx = px - dx, sy = py - dx;
      const bool moved = sx >= 0 && sy >= 0 && !IsWhite(without.GetPixel(sx, sy));
      const bool expectBlack = moved && !covered;
      const bool black = IsBlack(with.GetPixel(px, py));
      expected += expectBlack;
      mismatched += expectBlack != black;
      if (!moved && !covered && !IsWhite(with.GetPixel(px, py))) ++stray;
    }
  ASSERT_GT(expected, 1000);
  // Edges of the moved silhouette are antialiased and the offset is rounded to a whole pixel.
  EXPECT_LT(static_cast<double>(mismatched) / expected, 0.08) << mismatched << " of " << expected;
  EXPECT_LT(static_cast<double>(stray) / expected, 0.08) << stray << " of " << expected;
  // Far from the edges: a pixel deep inside the shadow's strip below the shape, and one outside it.
  EXPECT_TRUE(IsBlack(with.GetPixel(static_cast<int>((kLeft + 50) * kScale), static_cast<int>((kBottom + 5.5) * kScale + 0.5))));
  EXPECT_TRUE(IsWhite(with.GetPixel(static_cast<int>((kLeft + 50) * kScale), static_cast<int>((kBottom + 10) * kScale))));
}

}  // namespace
