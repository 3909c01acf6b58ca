// Imported shapes painted here against LibreOffice's rendering of the same package, cell by cell: a
// grid of presets (shaded, multi-path, wide and callout ones among them), a preset pattern, a circle
// path gradient and a round-dot line. The package is written as XML text by the oracle harness; our
// side reads each a:prstGeom through the import route and paints the object with the fill and line the
// markup gives (set as the DrawingML reader sets them).
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/PresetGeometry.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"

using namespace dgxio;

namespace {

constexpr double kPixelsPerPoint = 2.0;
constexpr int kSlideW = 720, kSlideH = 540;  // points
constexpr double kEmu = 12700.0;

// The colours of the markup (0xRRGGBB) and as the attribute set holds them (COLORREF).
constexpr std::uint32_t kFill = 0x4472C4, kLine = 0x203864, kBack = 0xFFD966, kNear = 0x5B9BD5;
constexpr std::int32_t Ref(std::uint32_t rgb) {
  return static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

struct Cell {
  std::string name;     // for messages
  std::string prst;     // the preset
  double x, y, w, h;    // frame in points
  std::string fillXml;  // the a:spPr fill
  std::string lineXml;  // the a:ln
  std::function<void(IAttributeSet*)> look;  // the same look as attributes
};

std::string Hex(std::uint32_t rgb) {
  char t[8];
  std::snprintf(t, sizeof t, "%06X", rgb);
  return t;
}

std::string SolidXml(std::uint32_t rgb) { return "<a:solidFill><a:srgbClr val=\"" + Hex(rgb) + "\"/></a:solidFill>"; }

void SolidLook(IAttributeSet* set, double width) {
  set->SetValue(drawing::prop::kFillColor, Ref(kFill));
  set->SetValue(drawing::prop::kLineColor, Ref(kLine));
  set->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(static_cast<float>(width)));
}

std::string ShapeXml(const Cell& c, int id) {
  auto emu = [](double pt) { return std::to_string(std::llround(pt * kEmu)); };
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + c.name +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + emu(c.x) + "\" y=\"" + emu(c.y) +
         "\"/><a:ext cx=\"" + emu(c.w) + "\" cy=\"" + emu(c.h) + "\"/></a:xfrm><a:prstGeom prst=\"" + c.prst +
         "\"><a:avLst/></a:prstGeom>" + c.fillXml + c.lineXml + "</p:spPr></p:sp>";
}

std::vector<Cell> Cells() {
  const char* presets[] = {"leftRightRibbon", "arc", "chartPlus", "chartX", "chartStar", "can", "cube",
                           "smileyFace", "actionButtonHome", "callout3", "accentCallout3", "rightArrow",
                           "leftRightArrow", "upDownArrow", "cloudCallout", "wedgeRoundRectCallout", "blockArc",
                           "chord", "mathEqual", "bevel", "curvedRightArrow", "donut", "star5", "heart", "moon",
                           "wave", "roundRect", "triangle", "flowChartMagneticDisk", "sun"};
  std::vector<Cell> cells;
  const double cw = 120, ch = 90;
  int i = 0;
  auto place = [&](Cell c) {
    const int col = i % 6, row = i / 6;
    ++i;
    c.x += col * cw + 10;
    c.y += row * ch + 10;
    cells.push_back(std::move(c));
  };
  const std::string line = "<a:ln w=\"12700\">" + SolidXml(kLine) + "</a:ln>";
  for (const char* p : presets) {
    Cell c{p, p, 0, 0, 100, 70, SolidXml(kFill), line, [](IAttributeSet* s) { SolidLook(s, 1); }};
    if (std::string(p) == "rightArrow") c.y = 15, c.h = 40;  // wide: the head as the preset draws it
    if (std::string(p) == "callout3" || std::string(p) == "accentCallout3") c.x = 30, c.w = 70, c.y = 10, c.h = 40;
    place(std::move(c));
  }
  // A preset pattern. LibreOffice draws preset patterns as hatches of hairlines (its own stand-in:
  // 1.4-point spacing for narHorz), so only the pattern's density can agree: two close colours keep
  // the comparison to that, the lines one device pixel each way.
  place({"pattern narHorz", "rect", 0, 0, 100, 70,
         "<a:pattFill prst=\"narHorz\"><a:fgClr><a:srgbClr val=\"" + Hex(kFill) + "\"/></a:fgClr><a:bgClr><a:srgbClr val=\"" +
             Hex(kNear) + "\"/></a:bgClr></a:pattFill>",
         "<a:ln><a:noFill/></a:ln>", [](IAttributeSet* s) {
           s->SetValue(drawing::prop::kFillType, 1);
           s->SetValue(390, 27);  // narHorz
           s->SetValue(drawing::prop::kFillColor, Ref(kFill));
           s->SetValue(drawing::prop::kFillBackColor, Ref(kNear));
           s->SetValue(drawing::prop::kLine, 0);
         }});
  // A circle path gradient: yellow at the centre, blue at the edge.
  place({"circle gradient", "rect", 0, 0, 100, 70,
         "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"" + Hex(kBack) +
             "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + Hex(kFill) +
             "\"/></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" "
             "b=\"50000\"/></a:path></a:gradFill>",
         "<a:ln><a:noFill/></a:ln>", [](IAttributeSet* s) {
           s->SetValue(drawing::prop::kFillType, 6);
           s->SetValue(drawing::prop::kFillColor, Ref(kBack));
           s->SetValue(drawing::prop::kFillBackColor, Ref(kFill));
           s->SetValue(396, 100);
           for (int id = 397; id <= 400; ++id) s->SetValue(id, 32768);
           s->SetValue(drawing::prop::kFillShadePath, drawing::prop::kShadePathCircle);
           s->SetValue(drawing::prop::kLine, 0);
         }});
  // A round-dot line, 4 points wide.
  place({"round dot line", "line", 0, 30, 100, 0, "",
         "<a:ln w=\"50800\" cap=\"rnd\">" + SolidXml(kLine) + "<a:prstDash val=\"sysDot\"/></a:ln>",
         [](IAttributeSet* s) {
           s->SetValue(drawing::prop::kLineColor, Ref(kLine));
           s->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(4));
           s->SetValue(462, 2);  // sysDot
           s->SetValue(471, 0);  // round caps
         }});
  return cells;
}

// Our rendering of the slide: each cell imported and painted at kPixelsPerPoint.
QImage PaintOurs(const std::vector<Cell>& cells) {
  drawing::presets::RegisterPresetGeometry();
  geotest::RegisterLibrary();
  const int w = static_cast<int>(kSlideW * kPixelsPerPoint), h = static_cast<int>(kSlideH * kPixelsPerPoint);
  gfx::Bitmap bitmap(w, h);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  dc->FillSolidRect({0, 0, w, h}, 0xFFFFFF);
  vlo::T_com_ptr_0<IDrawingsDrawContext> context(drawing::paint::CreateDrawContext());
  context->SetDC(dc.get());
  context->SetViewport({0, 0, w, h}, {0, 0, float(kSlideW), float(kSlideH)});
  context->UpdateTransform();
  for (const Cell& c : cells) {
    CGScope scope;
    geotest::Xml<a::C_CT_PresetGeometry2D> xml("<a:prstGeom prst=\"" + c.prst + "\"><a:avLst/></a:prstGeom>");
    auto* item = scope.New<PresetGeometry>();
    item->LoadXml(xml.root());
    vlo::T_com_ptr_0<IDrawing> d;
    const RectD frame{c.x, c.y, c.x + c.w, c.y + c.h};
    if (item->HasShapeType() && !item->HasCustomGeometry()) {
      d = geotest::MakeDrawing(drawing::CLSID_ShapeDrawing);
      d->SetShapeType(item->GetShapeType());
      vlo::T_com_ptr_0<IAttributeSet> set;
      d->GetAttributes(set.Receive());
      item->ApplyTo(set.get());
      d->SetBounds(float(frame.x1), float(frame.y1), float(frame.x2), float(frame.y2));
    } else {
      d = geotest::FreeForm();
      item->Build(d.get(), frame);
    }
    vlo::T_com_ptr_0<IAttributeSet> set;
    d->GetAttributes(set.Receive());
    c.look(set.get());
    EXPECT_EQ(drawing::paint::DrawTree(context.get(), d.get()), S_OK) << c.name;
  }
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const gfx::COLORREF px = bitmap.GetPixel(x, y);
      image.setPixel(x, y, qRgb(gfx::GetRValue(px), gfx::GetGValue(px), gfx::GetBValue(px)));
    }
  return image;
}

}  // namespace

TEST(DrawingFidelity, PresetsPatternGradientAndDotsPaintAsLibreOfficeDoes) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const std::vector<Cell> cells = Cells();
  oracles::DeckSpec deck;
  std::string shapes;
  for (std::size_t i = 0; i < cells.size(); ++i) shapes += ShapeXml(cells[i], static_cast<int>(i) + 2);
  deck.slides.push_back(shapes);
  const auto folder = vltest::TempDir("drawing_fidelity");
  const auto package = folder / "shapes.pptx";
  std::string error;
  ASSERT_TRUE(oracles::WritePresentation(package, deck, &error)) << error;
  const oracles::Conversion conversion = oracles::Convert({package}, "pdf");
  ASSERT_EQ(conversion.files.size(), 1u);
  if (conversion[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << conversion.note;
  ASSERT_TRUE(conversion[0].ok()) << conversion[0].message;
  const auto pages = oracles::RenderPdf(conversion[0].output, static_cast<int>(kSlideW * kPixelsPerPoint),
                                        static_cast<int>(kSlideH * kPixelsPerPoint), 1, 1);
  ASSERT_EQ(pages.size(), 1u);
  const QImage theirs = oracles::OnWhite(pages[0]).convertToFormat(QImage::Format_RGB32);
  const QImage ours = PaintOurs(cells);
  ASSERT_EQ(theirs.size(), ours.size());
  for (const Cell& c : cells) {
    // The cell around the shape, with room for its line.
    const int col = static_cast<int>(c.x / 120), row = static_cast<int>(c.y / 90);
    const QRect cell(static_cast<int>(col * 120 * kPixelsPerPoint), static_cast<int>(row * 90 * kPixelsPerPoint),
                     static_cast<int>(120 * kPixelsPerPoint), static_cast<int>(90 * kPixelsPerPoint));
    std::printf("%-24s %5.2f %%\n", c.name.c_str(), 100 * oracles::Compare(ours.copy(cell), theirs.copy(cell)).fraction);
    EXPECT_EQ(oracles::ExpectSimilar(ours.copy(cell), theirs.copy(cell), oracles::kShapeThreshold,
                                     "drawing-" + c.name),
              "")
        << c.name;
  }
}
