// Pixel tests of the paint context and the shape painter. Drawings are painted at one device pixel per
// point onto white bitmaps; every expected pixel below is worked out by hand from the geometry.
#include <gtest/gtest.h>

#include "platform/gfx/emf/MetafileReader.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"

#include <cmath>
#include <functional>
#include <memory>

#include <QBuffer>
#include <QImage>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/GeometrySource.h"
#include "platform/drawing/ImageSource.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/drawing/paint/GradientConvention.h"
#include "platform/drawing/paint/Painter.h"
#include "platform/drawing/tests/Support.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/Picture.h"

namespace {

using drawtest::Ref;
using gfx::COLORREF;
using gfx::RGB;
namespace pp = drawing::paint;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = 0;

std::int32_t Fixed(double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); }

bool Near(COLORREF got, COLORREF want, int tolerance) {
  return std::abs(gfx::GetRValue(got) - gfx::GetRValue(want)) <= tolerance &&
         std::abs(gfx::GetGValue(got) - gfx::GetGValue(want)) <= tolerance &&
         std::abs(gfx::GetBValue(got) - gfx::GetBValue(want)) <= tolerance;
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "(%d,%d,%d)", gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c));
  return text;
}

#define EXPECT_PIXEL(canvas, x, y, want, tol) \
  EXPECT_TRUE(Near((canvas).At(x, y), want, tol)) << "at " << (x) << "," << (y) << ": " << Hex((canvas).At(x, y))

/// A white bitmap with a paint context bound to it at one pixel per point.
struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Ref<IDrawingsDrawContext> context;
  Canvas(int w, int h) : bitmap(w, h), dc(gfx::Dc::ForBitmap(bitmap)), context(pp::CreateDrawContext()) {
    dc->FillSolidRect({0, 0, w, h}, kWhite);
    context->SetDC(dc.get());
    EXPECT_EQ(context->SetViewport({0, 0, w, h}, {0, 0, float(w), float(h)}), S_OK);
    context->UpdateTransform();
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  void Paint(IDrawing* d) { ASSERT_EQ(pp::DrawTree(context.p, d), S_OK); }
};

Ref<IAttributeSet> Attrs(IDrawing* d) {
  Ref<IAttributeSet> set;
  d->GetAttributes(set.out());
  return set;
}

/// A filled shape without a line.
Ref<IDrawing> Filled(std::int32_t type, float l, float t, float r, float b, COLORREF fill) {
  auto d = drawtest::Shape(type, l, t, r, b);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(fill));
  a->SetValue(drawing::prop::kLine, 0);
  return d;
}

Ref<IDrawing> Line(float x1, float y1, float x2, float y2, float width) {
  auto d = drawtest::Shape(20, x1, y1, x2, y2);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(width));
  a->SetValue(drawing::prop::kLineColor, 0);
  return d;
}

/// A shade from red (fillColor) to blue (fillBackColor) on a box at the origin.
Ref<IDrawing> RedToBlue(std::int32_t shapeType, float w, float h, std::int32_t fillType, double angle) {
  auto d = Filled(shapeType, 0, 0, w, h, kRed);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kFillType, fillType);
  a->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(kBlue));
  a->SetValue(395, Fixed(angle));
  return d;
}

TEST(PaintContext, ViewportTransformHostAndOwnSet) {
  auto context = Ref<IDrawingsDrawContext>(pp::CreateDrawContext());
  pp::Matrix3 m;
  ASSERT_EQ(context->SetViewport({10, 20, 970, 560}, {0, 0, 720, 405}), S_OK);
  context->UpdateTransform();
  context->GetTransform(&m);
  EXPECT_FLOAT_EQ(m[0], 960.0f / 720);
  EXPECT_FLOAT_EQ(m[4], 540.0f / 405);
  EXPECT_FLOAT_EQ(m[6], 10);
  EXPECT_FLOAT_EQ(m[7], 20);
  float x = 0, y = 0;
  m.Map(720, 405, &x, &y);
  EXPECT_FLOAT_EQ(x, 970);
  EXPECT_FLOAT_EQ(y, 560);

  // A slide rectangle that is empty, reversed or not finite is refused and the viewport stays.
  EXPECT_EQ(context->SetViewport({0, 0, 100, 100}, {0, 0, 0, 405}), E_INVALIDARG);
  EXPECT_EQ(context->SetViewport({0, 0, 100, 100}, {720, 0, 0, 405}), E_INVALIDARG);
  EXPECT_EQ(context->SetViewport({0, 0, 100, 100}, {0, 0, NAN, 405}), E_INVALIDARG);
  EXPECT_EQ(context->SetViewport({0, 0, 0, 100}, {0, 0, 720, 405}), E_INVALIDARG);
  context->UpdateTransform();
  pp::Matrix3 again;
  context->GetTransform(&again);
  EXPECT_EQ(again, m);

  int host = 0;
  context->SetHost(&host);
  EXPECT_EQ(context->GetHost(), &host);

  // The context's own set is one object however often it is asked for.
  Ref<IAttributeSet> set, same;
  ASSERT_EQ(context->QueryInterface(IAttributeSet::kIID, reinterpret_cast<void**>(set.out())), S_OK);
  set->SetValue(pp::kMeasureTextProperty, 1);
  ASSERT_EQ(context->QueryInterface(IAttributeSet::kIID, reinterpret_cast<void**>(same.out())), S_OK);
  std::int32_t v = 0;
  EXPECT_EQ(same->Lookup(pp::kMeasureTextProperty, 1, &v), S_OK);
  EXPECT_EQ(v, 1);

  // Without a bound context there is no output, but a reference context for measuring text.
  EXPECT_EQ(context->GetDrawDC(pp::kOutputDC), nullptr);
  EXPECT_NE(context->GetDrawDC(pp::kReferenceDC), nullptr);
  auto shape = Filled(1, 0, 0, 10, 10, kRed);
  EXPECT_EQ(context->DrawShape(shape.p), S_FALSE);
}

TEST(PaintShape, SolidFillWithOpacityUnderItsLine) {
  Canvas c(100, 80);
  auto d = drawtest::Shape(1, 20, 20, 80, 60);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(kRed));
  a->SetValue(386, Fixed(0.5));
  a->SetValue(drawing::prop::kLineColor, 0);
  a->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(4));
  c.Paint(d.p);
  EXPECT_PIXEL(c, 50, 40, RGB(255, 128, 128), 3);  // half red over white
  EXPECT_PIXEL(c, 20, 40, kBlack, 0);              // the line straddles the edge: x 18 .. 22
  EXPECT_PIXEL(c, 17, 40, kWhite, 0);
  EXPECT_PIXEL(c, 50, 10, kWhite, 0);

  // No fill (fFilled 0) and no line (fLine 0) leave the bitmap untouched.
  Canvas empty(100, 80);
  a->SetValue(drawing::prop::kFilled, 0);
  a->SetValue(drawing::prop::kLine, 0);
  empty.Paint(d.p);
  EXPECT_PIXEL(empty, 50, 40, kWhite, 0);
  EXPECT_PIXEL(empty, 20, 40, kWhite, 0);
}

TEST(GradientConvention, StartDirectionFollowsTheFold) {
  struct Case { double angle, direction; };
  const Case cases[] = {{0, 90}, {45, 45}, {90, 0}, {180, -90}, {270, 0}, {300, -30}, {-90, 0}, {720, 90}};
  for (const auto& k : cases) EXPECT_DOUBLE_EQ(pp::LinearShadeStartDirection(k.angle), k.direction) << k.angle;
}

TEST(PaintShape, LinearShadePutsFillColorWhereTheConventionSays) {
  // Red fillColor, blue fillBackColor on a 100 x 100 square, the angle kept true (fillType 4).
  struct Case {
    double angle;
    int redX, redY, blueX, blueY;
  };
  const Case cases[] = {
      {0, 50, 97, 50, 2},     // red at the bottom
      {45, 95, 95, 4, 4},     // bottom right
      {90, 97, 50, 2, 50},    // right
      {270, 97, 50, 2, 50},   // folds onto 90
      {300, 84, 30, 15, 69},  // 30 degrees above the x axis, to the right
  };
  for (const auto& k : cases) {
    Canvas c(100, 100);
    auto d = RedToBlue(1, 100, 100, 4, k.angle);
    c.Paint(d.p);
    COLORREF red = c.At(k.redX, k.redY), blue = c.At(k.blueX, k.blueY);
    EXPECT_GT(gfx::GetRValue(red), 200) << k.angle << " " << Hex(red);
    EXPECT_LT(gfx::GetBValue(red), 55) << k.angle << " " << Hex(red);
    EXPECT_GT(gfx::GetBValue(blue), 200) << k.angle << " " << Hex(blue);
    EXPECT_LT(gfx::GetRValue(blue), 55) << k.angle << " " << Hex(blue);
    if (k.angle == 0) {
      // Row 75 (centre 75.5) lies 24.5 % of the way from the red bottom to the blue top.
      EXPECT_PIXEL(c, 50, 75, RGB(193, 0, 62), 3);
    }
  }
}

TEST(PaintShape, ScaledShadeStretchesWithTheBoxAndFocusMirrors) {
  // fillType 7 lays 45 degrees out in the unit square: on a 200 x 100 box the shade runs corner to
  // corner, so (150, 25) lies on the middle line.
  Canvas c(200, 100);
  auto d = RedToBlue(1, 200, 100, 7, 45);
  c.Paint(d.p);
  EXPECT_PIXEL(c, 150, 25, RGB(128, 0, 128), 4);
  EXPECT_PIXEL(c, 50, 75, RGB(128, 0, 128), 4);

  // Focus 50 at angle 90: red at both sides, blue in the middle.
  Canvas m(100, 100);
  auto e = RedToBlue(1, 100, 100, 4, 90);
  Attrs(e.p)->SetValue(396, 50);
  m.Paint(e.p);
  EXPECT_PIXEL(m, 1, 50, kRed, 8);
  EXPECT_PIXEL(m, 98, 50, kRed, 8);
  EXPECT_PIXEL(m, 49, 50, kBlue, 8);
  EXPECT_PIXEL(m, 24, 50, RGB(128, 0, 128), 6);  // a quarter of the way: half between
}

TEST(PaintShape, PathAndRectangularShadesRunFromTheEdgeToTheCentre) {
  struct Case {
    const char* what;
    std::int32_t type, shapeType, focus;
    COLORREF centre, edge;
  };
  const Case cases[] = {
      {"rectangular, focus 100", 5, 1, 100, kRed, kBlue},
      {"rectangular, focus 0", 5, 1, 0, kBlue, kRed},
      {"radial on an ellipse", 6, 3, 100, kRed, kBlue},
  };
  for (const auto& k : cases) {
    Canvas c(100, 100);
    auto d = Filled(k.shapeType, 0, 0, 100, 100, kRed);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kFillType, k.type);
    a->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(kBlue));
    a->SetValue(396, k.focus);
    c.Paint(d.p);
    EXPECT_PIXEL(c, 50, 50, k.centre, 12) << k.what;
    EXPECT_PIXEL(c, 3, 50, k.edge, 24) << k.what;
    EXPECT_PIXEL(c, 25, 50, RGB(128, 0, 128), 16) << k.what;  // half way from the edge to the centre
    if (k.shapeType == 3) {
      EXPECT_PIXEL(c, 3, 3, kWhite, 0) << k.what;  // outside the ellipse
    }
  }
}

TEST(PaintShape, ShadesOfMoreThanTwoColoursShowEveryStop) {
  namespace prop = drawing::prop;
  using Stops = std::vector<prop::ShadeStop>;
  const std::u16string three = prop::EncodeShadeStops({{kRed, 0}, {kBlue, 1}, {kGreen, 0.5}});  // sorted on the way
  EXPECT_EQ(prop::DecodeShadeStops(three).size(), 3u);
  EXPECT_EQ(prop::DecodeShadeStops(three.substr(0, 10)).size(), 0u) << "a cut string is no stop list";
  EXPECT_EQ(prop::DecodeShadeStops(prop::EncodeShadeStops(Stops{{kRed, 0}})).size(), 0u) << "one stop is no shade";

  // Linear at angle 0: the fill colour (red) at the bottom, the back colour (blue) at the top, green
  // half way.
  {
    Canvas c(100, 100);
    auto d = RedToBlue(1, 100, 100, 4, 0);
    Attrs(d.p)->SetString(prop::kFillShadeColors, three);
    c.Paint(d.p);
    EXPECT_PIXEL(c, 50, 49, kGreen, 12);
    EXPECT_PIXEL(c, 50, 98, kRed, 12);
    EXPECT_PIXEL(c, 50, 1, kBlue, 12);
    EXPECT_PIXEL(c, 50, 74, RGB(128, 128, 0), 12);  // between red and green
  }
  // A fill whose colours changed since keeps its two-colour shade.
  {
    Canvas c(100, 100);
    auto d = RedToBlue(1, 100, 100, 4, 0);
    Attrs(d.p)->SetString(prop::kFillShadeColors, prop::EncodeShadeStops({{kBlack, 0}, {kGreen, 0.5}, {kBlue, 1}}));
    c.Paint(d.p);
    EXPECT_PIXEL(c, 50, 49, RGB(128, 0, 128), 12);
  }
  // A path shade with focus 100: the fill colour in the centre, the back colour at the edge.
  {
    Canvas c(100, 100);
    auto d = RedToBlue(1, 100, 100, 5, 0);
    auto a = Attrs(d.p);
    a->SetValue(396, 100);
    a->SetString(prop::kFillShadeColors, three);
    c.Paint(d.p);
    EXPECT_PIXEL(c, 50, 50, kRed, 16);
    EXPECT_PIXEL(c, 25, 50, kGreen, 24);  // half way from the edge to the centre
    EXPECT_PIXEL(c, 2, 50, kBlue, 24);
  }
}

TEST(PaintShape, PatternFillKeepsDevicePixels) {
  Canvas c(64, 64);
  auto d = Filled(1, 0, 0, 64, 64, kRed);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kFillType, 1);
  a->SetValue(390, 5);
  a->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(kBlue));
  c.Paint(d.p);
  const auto bits = drawing::PatternBits(5);
  int checked = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = 16; x < 24; ++x) {
      bool set = bits[y % 8] & (0x80 >> (x % 8));
      EXPECT_EQ(c.At(x, y), set ? kRed : kBlue) << x << "," << y;
      ++checked;
    }
  EXPECT_EQ(checked, 64);
}

/// A right triangle with its right angle at the frame's top-left corner, for type 100.
class TriangleSource final : public drawing::IGeometrySource {
public:
  std::optional<drawing::geom::Geometry> Build(std::int32_t type, const drawing::AdjustValues&,
                                               const drawing::geom::RectF& f, std::uint32_t) override {
    if (type != 100) return std::nullopt;
    using drawing::geom::SegmentKind;
    drawing::geom::SubPath sub;
    auto seg = [](SegmentKind k, double x, double y) {
      drawing::geom::Segment s;
      s.kind = k;
      s.p[0] = {x, y};
      return s;
    };
    sub.segments = {seg(SegmentKind::MoveTo, f.left, f.top), seg(SegmentKind::LineTo, f.right, f.top),
                    seg(SegmentKind::LineTo, f.left, f.bottom), seg(SegmentKind::Close, 0, 0)};
    drawing::geom::Geometry g;
    g.outline.paths.push_back(sub);
    return g;
  }
};

TEST(PaintShape, RotationAndFlipAboutTheCentre) {
  auto source = std::make_shared<TriangleSource>();
  drawing::RegisterGeometrySource(source);
  Canvas c(300, 250);
  // Frame (100, 100) - (200, 150) flipped horizontally: the right angle moves to the top-right
  // corner. Turned 30 degrees clockwise about (150, 125): a corner at (dx, dy) from the centre goes to
  // (dx cos 30 - dy sin 30, dx sin 30 + dy cos 30).
  auto d = Filled(100, 200, 100, 100, 150, kGreen);
  d->SetRotation(30);
  c.Paint(d.p);
  drawing::UnregisterGeometrySource(source.get());
  struct P { double x, y; };
  const P topRight{205.80, 128.35}, bottomRight{180.80, 171.65}, topLeft{119.20, 78.35};
  const P bottomLeft{94.20, 121.65};  // the corner the flipped triangle leaves out
  const P centroid{(topRight.x + bottomRight.x + topLeft.x) / 3, (topRight.y + bottomRight.y + topLeft.y) / 3};
  auto toward = [](P from, P to, double by) {
    double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    return P{from.x + dx / len * by, from.y + dy / len * by};
  };
  for (P corner : {topRight, bottomRight, topLeft}) {
    P in = toward(corner, centroid, 10);
    EXPECT_PIXEL(c, int(in.x), int(in.y), kGreen, 0);
    P out = toward(corner, centroid, -3);
    EXPECT_PIXEL(c, int(out.x), int(out.y), kWhite, 0);
  }
  P empty = toward(bottomLeft, {150, 125}, 10);
  EXPECT_PIXEL(c, int(empty.x), int(empty.y), kWhite, 0);
}

std::vector<std::byte> HalvesPng(int w, int h, COLORREF left, COLORREF right) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = x < w / 2 ? left : right;
      image.setPixel(x, y, qRgb(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)));
    }
  image.setDotsPerMeterX(2835);  // 72 pixels per inch: one pixel per point
  image.setDotsPerMeterY(2835);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto* p = reinterpret_cast<const std::byte*>(data.constData());
  return {p, p + data.size()};
}

struct PictureScene {
  Ref<IImageSource> store;
  std::int32_t halves = 0;
  PictureScene() {
    drawing::RegisterClasses();
    EXPECT_EQ(com::CreateInstance(drawing::CLSID_ImageSource, store.out()), S_OK);
    EXPECT_EQ(store->AddPictureData(HalvesPng(40, 20, kRed, kBlue), 0, &halves), S_OK);
  }
};

TEST(PaintPicture, FramesCropAndFillsStretchOrTile) {
  PictureScene scene;
  struct Case {
    const char* what;
    std::function<void(IAttributeSet*)> set;
    std::int32_t type;
    std::vector<std::pair<int, COLORREF>> row;  // x on row y = 20, expected colour
  };
  const std::int32_t id = scene.halves;
  const Case cases[] = {
      {"frame", [&](IAttributeSet* a) { a->SetValue(260, id); }, 75, {{10, kRed}, {70, kBlue}}},
      {"frame cropped from the left", [&](IAttributeSet* a) { a->SetValue(260, id), a->SetValue(258, Fixed(0.5)); },
       75, {{5, kBlue}, {40, kBlue}, {75, kBlue}}},
      {"frame cropped top and right", [&](IAttributeSet* a) {
         a->SetValue(260, id), a->SetValue(259, Fixed(0.5)), a->SetValue(256, Fixed(0.25)); },
       75, {{5, kRed}, {75, kRed}}},
      {"frame flipped", [&](IAttributeSet* a) { a->SetValue(260, id); }, -75, {{10, kBlue}, {70, kRed}}},
      {"stretched fill", [&](IAttributeSet* a) {
         a->SetValue(drawing::prop::kFillType, 3), a->SetValue(390, id); }, 1, {{10, kRed}, {70, kBlue}}},
      // Tiles of 40 x 20 points from the frame's corner: red, blue, red, blue every 20 points.
      {"tiled fill", [&](IAttributeSet* a) {
         a->SetValue(drawing::prop::kFillType, 2), a->SetValue(390, id); }, 1,
       {{10, kRed}, {30, kBlue}, {50, kRed}, {70, kBlue}}},
  };
  for (const auto& k : cases) {
    Canvas c(80, 40);
    const bool flipped = k.type < 0;
    auto d = flipped ? drawtest::Shape(75, 80, 0, 0, 40) : drawtest::Shape(k.type, 0, 0, 80, 40);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kLine, 0);
    k.set(a.p);
    c.context->SetPictureSource(scene.store.p);
    c.Paint(d.p);
    for (auto [x, want] : k.row) EXPECT_PIXEL(c, x, 20, want, 2) << k.what;
  }
}

TEST(PaintPicture, APictureInAnEllipseShowsInsideItOnly) {
  PictureScene scene;
  Canvas c(80, 40);
  auto d = drawtest::Shape(3, 0, 0, 80, 40);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kLine, 0);
  a->SetValue(260, scene.halves);
  c.context->SetPictureSource(scene.store.p);
  c.Paint(d.p);
  EXPECT_PIXEL(c, 20, 20, kRed, 2);
  EXPECT_PIXEL(c, 60, 20, kBlue, 2);
  EXPECT_PIXEL(c, 1, 1, kWhite, 2) << "the corner lies outside the ellipse";
  EXPECT_PIXEL(c, 78, 38, kWhite, 2);
}

TEST(PaintPicture, TheSameBytesUnderManyIdsPaintWithTheirOwnColours) {
  // A deck often holds one picture once per slide: equal bytes share their decoding, but a
  // recoloured copy keeps its own colours.
  PictureScene scene;
  pp::ClearPaintCaches();
  std::int32_t same = 0, recoloured = 0;
  ASSERT_EQ(scene.store->AddPictureData(HalvesPng(40, 20, kRed, kBlue), 0, &same), S_OK);
  ASSERT_EQ(scene.store->AddPictureData(HalvesPng(40, 20, kRed, kBlue), 0, &recoloured), S_OK);
  Ref<IUnknown> entry;
  std::int32_t kind = 0;
  ASSERT_EQ(scene.store->GetEntry(recoloured, &kind, entry.out()), S_OK);
  Ref<IPictureEditor> editor;
  ASSERT_EQ(entry->QueryInterface(IPictureEditor::kIID, reinterpret_cast<void**>(editor.out())), S_OK);
  ASSERT_EQ(editor->ReplaceColor(kRed, kGreen), S_OK);
  auto paint = [&](std::int32_t id) {
    auto c = std::make_unique<Canvas>(80, 40);
    auto d = drawtest::Shape(75, 0, 0, 80, 40);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kLine, 0);
    a->SetValue(260, id);
    c->context->SetPictureSource(scene.store.p);
    c->Paint(d.p);
    return c;
  };
  for (std::int32_t id : {scene.halves, same, recoloured, same}) {
    auto c = paint(id);
    EXPECT_PIXEL(*c, 10, 20, id == recoloured ? kGreen : kRed, 2) << id;
    EXPECT_PIXEL(*c, 70, 20, kBlue, 2) << id;
  }
}

TEST(PaintPicture, MetafilesAndUnknownPicturesShowTheirFrameOnly) {
  PictureScene scene;
  std::vector<std::byte> emf(88, std::byte{0});
  auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) emf[at + i] = std::byte(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le32(0, 1), le32(4, 88), le32(32, 2000), le32(36, 1000), le32(40, 0x464D4520), le32(44, 0x10000);
  le32(48, 88), le32(52, 1);
  std::int32_t emfId = 0;
  ASSERT_EQ(scene.store->AddPictureData(emf, 0, &emfId), S_OK);
  for (std::int32_t id : {emfId, 987654}) {
    Canvas c(80, 40);
    auto d = drawtest::Shape(75, 10, 10, 70, 30);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kLine, 0);
    a->SetValue(260, id);
    c.context->SetPictureSource(scene.store.p);
    c.Paint(d.p);
    EXPECT_PIXEL(c, 40, 20, kWhite, 0) << id;
    if (id == emfId)
      EXPECT_PIXEL(c, 40, 10, RGB(128, 128, 128), 40) << "the frame";
    else
      EXPECT_PIXEL(c, 40, 10, kWhite, 0) << "nothing for an unknown id";
  }
}

TEST(PaintPicture, MetafilesPlayIntoTheirFrame) {
  // A metafile filling the left half of its frame red: the picture frame shows red on the left and
  // leaves the right half to what lies below.
  PictureScene scene;
  emftest::Emf e(1000, 1000);
  e.Rec(gfx::emf::emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, 0x0000FF, 0}).Rec(gfx::emf::emr::SELECTOBJECT, {1});
  e.Rec(gfx::emf::emr::SELECTOBJECT, {0x80000000 | gfx::NULL_PEN});
  emftest::Bytes emf = e.Rec(gfx::emf::emr::RECTANGLE, {0, 0, 50, 100}).Finish();
  std::int32_t id = 0;
  ASSERT_EQ(scene.store->AddPictureData(emf, 0, &id), S_OK);
  Canvas c(100, 100);
  auto d = drawtest::Shape(75, 0, 0, 100, 100);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kLine, 0);
  a->SetValue(260, id);
  c.context->SetPictureSource(scene.store.p);
  c.Paint(d.p);
  EXPECT_PIXEL(c, 20, 50, kRed, 40);
  EXPECT_PIXEL(c, 80, 50, kWhite, 0);
}

TEST(PaintLine, DashesLeaveGapsAtTheirLengths) {
  // A 4-point line from x = 10 with flat caps: dash and gap lengths are multiples of the width.
  struct Case {
    std::int32_t dashing;
    std::vector<int> ink, gap;
  };
  const Case cases[] = {
      {6, {12, 24, 40, 52}, {28, 36, 56, 64}},  // 16 on, 12 off
      {2, {11, 13, 19, 21}, {15, 17, 23, 25}},  // 4 on, 4 off
      {8, {12, 24, 39, 40}, {28, 36, 44, 52}},  // 16 on, 12 off, 4 on, 12 off
      {0, {12, 28, 36, 100}, {}},
  };
  for (const auto& k : cases) {
    Canvas c(120, 60);
    auto d = Line(10, 30, 110, 30, 4);
    Attrs(d.p)->SetValue(462, k.dashing);
    c.Paint(d.p);
    for (int x : k.ink) EXPECT_PIXEL(c, x, 30, kBlack, 0) << "dashing " << k.dashing;
    for (int x : k.gap) EXPECT_PIXEL(c, x, 30, kWhite, 0) << "dashing " << k.dashing;
    EXPECT_PIXEL(c, 12, 33, kWhite, 0) << "line is 4 points wide";
  }
}

TEST(PaintLine, CompoundLinesLeaveTheirGaps) {
  // A double line 12 points wide: two bands of 4 with a gap of 4 between them.
  Canvas c(120, 60);
  auto d = Line(10, 30, 110, 30, 12);
  Attrs(d.p)->SetValue(461, 1);
  c.Paint(d.p);
  EXPECT_PIXEL(c, 50, 25, kBlack, 0);
  EXPECT_PIXEL(c, 50, 30, kWhite, 0);
  EXPECT_PIXEL(c, 50, 34, kBlack, 0);
  EXPECT_PIXEL(c, 50, 37, kWhite, 0);
}

TEST(PaintLine, ArrowheadsPointAlongTheLine) {
  // A 4-point line; medium heads are 12 points long and 12 wide. Points are given along the line
  // (from the end, outward positive) and across it; each line direction maps them onto pixels.
  struct Check {
    double along, across;
    bool ink;
  };
  struct Case {
    std::int32_t kind;
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {1, {{-9, 3.5, true}, {-11.5, 3.5, true}, {-1, 3, false}, {2, 0, false}}},          // triangle: wide behind, sharp at the tip
      {2, {{-9, 3.5, true}, {-1, 3, false}, {-11.5, 3.5, false}}},  // stealth: the notch is open
      {3, {{3, 0, true}, {0, 4.5, true}, {8, 0, false}}},          // diamond: centred on the end
      {4, {{4, 0, true}, {0, 4.5, true}, {8, 0, false}}},          // oval
      {5, {{-6, 3, true}, {-9, 0.5, true}, {6, 0, false}}},        // open: two strokes
  };
  struct Direction {
    const char* what;
    float x1, y1, x2, y2;
    std::function<std::pair<int, int>(double, double)> at;
  };
  const Direction directions[] = {
      {"left to right", 20, 50, 120, 50, [](double a, double c) { return std::pair{int(std::floor(120 + a)), int(std::floor(50 + c))}; }},
      {"right to left", 120, 50, 20, 50, [](double a, double c) { return std::pair{int(std::floor(20 - a)), int(std::floor(50 + c))}; }},
      {"downward", 70, 5, 70, 95, [](double a, double c) { return std::pair{int(std::floor(70 + c)), int(std::floor(95 + a))}; }},
  };
  for (const auto& dir : directions)
    for (const auto& k : cases) {
      Canvas c(140, 110);
      auto d = Line(dir.x1, dir.y1, dir.x2, dir.y2, 4);
      Attrs(d.p)->SetValue(465, k.kind);
      c.Paint(d.p);
      for (const auto& ch : k.checks) {
        auto [x, y] = dir.at(ch.along, ch.across);
        EXPECT_PIXEL(c, x, y, ch.ink ? kBlack : kWhite, ch.ink ? 60 : 60)
            << dir.what << " kind " << k.kind << " along " << ch.along << " across " << ch.across;
      }
      // Nothing at the start: no start head was asked for.
      auto [sx, sy] = dir.at(-100 + 4, 4.5);
      EXPECT_PIXEL(c, sx, sy, kWhite, 0) << dir.what << " kind " << k.kind;
    }
}

TEST(PaintShape, ShadowSitsAtItsOffset) {
  Canvas c(100, 100);
  auto d = Filled(1, 20, 20, 60, 60, kRed);
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kShadow, 1);
  a->SetValue(drawing::prop::kShadowColor, static_cast<std::int32_t>(RGB(128, 128, 128)));
  a->SetValue(517, drawing::prop::FloatBits(10));
  a->SetValue(518, drawing::prop::FloatBits(10));
  c.Paint(d.p);
  EXPECT_PIXEL(c, 40, 40, kRed, 0);
  EXPECT_PIXEL(c, 65, 65, RGB(128, 128, 128), 0);
  EXPECT_PIXEL(c, 62, 35, RGB(128, 128, 128), 0);
  EXPECT_PIXEL(c, 62, 25, kWhite, 0);
  EXPECT_PIXEL(c, 15, 15, kWhite, 0);
  EXPECT_PIXEL(c, 71, 50, kWhite, 0);

  // Half-opaque shadow of a rotated shape still moves by the offset on the slide.
  Canvas r(100, 100);
  auto e = Filled(1, 20, 20, 60, 60, kRed);
  auto b = Attrs(e.p);
  b->SetValue(drawing::prop::kShadow, 1);
  b->SetValue(drawing::prop::kShadowColor, 0);
  b->SetValue(516, Fixed(0.5));
  b->SetValue(517, drawing::prop::FloatBits(30));
  b->SetValue(518, drawing::prop::FloatBits(0));
  e->SetRotation(90);  // a square turned a quarter: the same square
  r.Paint(e.p);
  EXPECT_PIXEL(r, 75, 40, RGB(128, 128, 128), 2);
  EXPECT_PIXEL(r, 40, 75, kWhite, 0);
}

/// A sink that answers scheme colours from a small table and paints a black mark in phase 1.
class SchemeSink final : public IClientObjectSink {
public:
  std::vector<std::string> calls;
  std::optional<std::pair<float, float>> mark;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = (iid == IID_IUnknown || iid == IClientObjectSink::kIID) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT ContentNotify0(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify1(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify2() override { return E_NOTIMPL; }
  HRESULT GetContentFlags(std::int32_t* flags) override {
    *flags = 10;
    return S_OK;
  }
  HRESULT ContentNotify4(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify5() override { return E_NOTIMPL; }
  HRESULT OnBoundsChanged() override { return S_OK; }
  HRESULT OnAttributeEvent(std::int32_t, IAttributeSet*) override { return S_OK; }
  HRESULT HitTestContent(float, float, float, std::int32_t* part) override {
    *part = 0;
    return S_OK;
  }
  HRESULT ResolveColor(std::int32_t, std::int32_t id, std::uint32_t value, std::uint32_t* out) override {
    if (!out) return E_INVALIDARG;
    calls.push_back("colour " + std::to_string(id));
    if ((value >> 24) != 0x08) return E_FAIL;
    const std::uint32_t table[] = {kWhite, kBlack, kGreen, kBlue};
    *out = table[(value & 0xFFFF) % 4];
    return S_OK;
  }
  HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t) override {
    calls.push_back("paint " + std::to_string(phase));
    if (!mark || phase != 1 || !context) return S_OK;
    pp::Matrix3 m;
    context->GetTransform(&m);
    float x = 0, y = 0;
    m.Map(mark->first, mark->second, &x, &y);
    gfx::Dc* dc = context->GetDrawDC(pp::kOutputDC);
    if (dc) dc->FillSolidRect({int(x) - 2, int(y) - 2, int(x) + 2, int(y) + 2}, kBlack);
    context->ReleaseDrawDC(dc);
    return S_OK;
  }
};

TEST(PaintGroup, MembersInOrderTurnedWithTheGroupAndTheirContentOnTop) {
  drawing::RegisterClasses();
  auto group = drawtest::Make(drawing::CLSID_GroupDrawing);
  auto red = Filled(1, 20, 20, 60, 60, 0x08000002);  // scheme entry 2: green, through the group's sink
  auto blue = Filled(1, 40, 40, 80, 80, kBlue);
  auto members = group.As<IDrawingGroup>();
  members->Insert(red.p, -1);
  members->Insert(blue.p, -1);
  SchemeSink groupSink, blueSink;
  group->SetSink(&groupSink);
  blueSink.mark = std::pair{70.0f, 70.0f};
  blue->SetSink(&blueSink);

  Canvas c(100, 100);
  c.Paint(group.p);
  EXPECT_PIXEL(c, 30, 30, kGreen, 0);
  EXPECT_PIXEL(c, 50, 50, kBlue, 0);   // the later member on top
  EXPECT_PIXEL(c, 70, 70, kBlack, 0);  // the content painted over its shape
  EXPECT_EQ(blueSink.calls.back(), "paint 1");
  EXPECT_EQ(groupSink.calls.back(), "paint 1");

  // Turned 180 degrees about the group's centre (50, 50): the members swap corners.
  blue->SetSink(nullptr);
  group->SetRotation(180);
  Canvas t(100, 100);
  t.Paint(group.p);
  EXPECT_PIXEL(t, 70, 70, kGreen, 0);
  EXPECT_PIXEL(t, 30, 30, kBlue, 0);
  EXPECT_PIXEL(t, 50, 50, kBlue, 0);
  group->SetSink(nullptr);
}

TEST(PaintContext, BackgroundFillsTheSlideRectangle) {
  gfx::Bitmap bitmap(80, 80);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  dc->FillSolidRect({0, 0, 80, 80}, kWhite);
  Ref<IDrawingsDrawContext> context(pp::CreateDrawContext());
  context->SetDC(dc.get());
  ASSERT_EQ(context->SetViewport({10, 10, 60, 60}, {0, 0, 720, 720}), S_OK);
  context->UpdateTransform();
  Ref<IAttributeSet> set(drawing::NewAttributeSet());
  set->SetValue(drawing::prop::kFillColor, 0x08000003);
  SchemeSink sink;
  ASSERT_EQ(context->DrawBackground(set.p, &sink), S_OK);
  EXPECT_EQ(bitmap.GetPixel(30, 30), kBlue);
  EXPECT_EQ(bitmap.GetPixel(5, 5), kWhite);
  EXPECT_EQ(bitmap.GetPixel(61, 30), kWhite);

  // Without a resolver, scheme entries come from the selected palette.
  gfx::Palette palette{{kWhite, kBlack, kRed, kGreen}};
  context->SetPalette(&palette, 1);
  ASSERT_EQ(context->DrawBackground(set.p, nullptr), S_OK);
  EXPECT_EQ(bitmap.GetPixel(30, 30), kGreen);
  EXPECT_EQ(context->EndBackground(), S_OK);
  EXPECT_EQ(context->DrawBackground(nullptr, nullptr), E_INVALIDARG);
}

TEST(PaintContext, RecordedPictureReplaysLikeDirectDrawing) {
  auto build = [] {
    auto d = drawtest::Shape(3, 10, 10, 90, 60);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kFillType, 4);
    a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(kRed));
    a->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(kBlue));
    a->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(3));
    a->SetValue(drawing::prop::kLineColor, 0);
    d->SetRotation(20);
    return d;
  };
  Canvas direct(100, 70);
  auto d = build();
  direct.Paint(d.p);

  Ref<IDrawingsDrawContext> context(pp::CreateDrawContext());
  context->SetDC(pp::RecordPictureDC());
  context->SetViewport({0, 0, 100, 70}, {0, 0, 100, 70});
  context->UpdateTransform();
  EXPECT_NE(context->GetDrawDC(pp::kRecordedPictureDC), nullptr);
  ASSERT_EQ(pp::DrawTree(context.p, d.p), S_OK);
  std::unique_ptr<gfx::Picture> picture;
  ASSERT_EQ(context->TakePicture(&picture), S_OK);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->IsEmpty());
  EXPECT_EQ(context->TakePicture(&picture), E_FAIL);

  gfx::Bitmap replay(100, 70);
  auto dc = gfx::Dc::ForBitmap(replay);
  dc->FillSolidRect({0, 0, 100, 70}, kWhite);
  ASSERT_TRUE(picture->Play(*dc));
  // Pixel for pixel the same, and the picture's bounds hold all of its ink.
  const base::Rect bounds = picture->Bounds();
  int ink = 0, different = 0, outside = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inked = direct.At(x, y) != kWhite;
      ink += inked;
      different += replay.GetPixel(x, y) != direct.At(x, y);
      outside += inked && (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom);
    }
  EXPECT_GT(ink, 3000);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(outside, 0);

  // Played into a rectangle twice the size of its bounds, it scales about them.
  gfx::Bitmap twice(2 * bounds.Width(), 2 * bounds.Height());
  auto big = gfx::Dc::ForBitmap(twice);
  big->FillSolidRect({0, 0, twice.Width(), twice.Height()}, kWhite);
  ASSERT_TRUE(picture->Play(*big, {0, 0, twice.Width(), twice.Height()}));
  for (auto [x, y] : {std::pair{50, 35}, {30, 30}, {70, 40}})
    EXPECT_PIXEL(direct, x, y, twice.GetPixel(2 * (x - bounds.left) + 1, 2 * (y - bounds.top) + 1), 16);
}

/// Paints `scene` through a recording and replays it: the painter's own rasterisation throughout.
std::unique_ptr<gfx::Bitmap> PaintRecorded(IDrawing* scene, int w, int h) {
  Ref<IDrawingsDrawContext> context(pp::CreateDrawContext());
  context->SetDC(pp::RecordPictureDC());
  context->SetViewport({0, 0, w, h}, {0, 0, float(w) / 2, float(h) / 2});
  context->UpdateTransform();
  EXPECT_EQ(pp::DrawTree(context.p, scene), S_OK);
  std::unique_ptr<gfx::Picture> picture;
  EXPECT_EQ(context->TakePicture(&picture), S_OK);
  auto out = std::make_unique<gfx::Bitmap>(w, h);
  auto dc = gfx::Dc::ForBitmap(*out);
  dc->FillSolidRect({0, 0, w, h}, kWhite);
  if (picture) picture->Play(*dc);
  return out;
}

TEST(PaintShape, RepaintsMatchThePaintersOwnPixelsAndFollowGeometry) {
  // Overlapping ellipses, turned rectangles, shadows and lines with heads at two device pixels per
  // point.
  drawing::RegisterClasses();
  auto group = drawtest::Make(drawing::CLSID_GroupDrawing);
  auto members = group.As<IDrawingGroup>();
  std::vector<Ref<IDrawing>> shapes;
  for (int i = 0; i < 12; ++i) {
    const float l = 3.3f + 7.1f * i, t = 2.7f + 4.9f * (i % 5);
    auto d = drawtest::Shape(i % 3 == 0 ? 3 : (i % 3 == 1 ? 1 : 20), l, t, l + 23.4f, t + 17.9f);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(RGB(40 * i % 256, 255 - 20 * i, 90)));
    a->SetValue(drawing::prop::kLineColor, static_cast<std::int32_t>(RGB(10 * i, 0, 200 - 10 * i)));
    a->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(0.4f + 0.9f * (i % 4)));
    if (i % 4 == 1) d->SetRotation(17.0f * i);
    if (i % 5 == 2) {
      a->SetValue(drawing::prop::kShadow, 1);
      a->SetValue(517, drawing::prop::FloatBits(1.5f));
    }
    a->SetValue(465, i % 3 == 2 ? 1 + i % 5 : 0);
    members->Insert(d.p, -1);
    shapes.push_back(std::move(d));
  }
  Canvas c(220, 100);
  c.context->SetViewport({0, 0, 220, 100}, {0, 0, 110, 50});
  c.context->UpdateTransform();
  auto countDifferent = [&](const gfx::Bitmap& want) {
    int different = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 220; ++x) different += c.At(x, y) != want.GetPixel(x, y);
    return different;
  };
  const auto expected = PaintRecorded(group.p, 220, 100);
  // The first paint notes the outlines, the second keeps their coverage, the third reuses it.
  for (int pass = 0; pass < 3; ++pass) {
    c.dc->FillSolidRect({0, 0, 220, 100}, kWhite);
    c.Paint(group.p);
    EXPECT_EQ(countDifferent(*expected), 0) << "pass " << pass;
  }
  // Moved and turned shapes paint where they are now.
  shapes[0]->SetBounds(50, 20, 80, 45);
  shapes[4]->SetRotation(33);
  c.dc->FillSolidRect({0, 0, 220, 100}, kWhite);
  c.Paint(group.p);
  EXPECT_EQ(countDifferent(*PaintRecorded(group.p, 220, 100)), 0);
}

TEST(PaintShape, OutOfRangeValuesPaintSafely) {
  PictureScene scene;
  struct Case {
    const char* what;
    std::int32_t id, value;
  };
  const Case cases[] = {
      {"line width not a number", drawing::prop::kLineWidth, 0x7FC00000},
      {"line width huge", drawing::prop::kLineWidth, drawing::prop::FloatBits(1e30f)},
      {"dash kind", 462, 99},
      {"compound kind", 461, -4},
      {"arrow kind", 464, 77},
      {"arrow size", 466, 1 << 30},
      {"fill type", drawing::prop::kFillType, 99},
      {"pattern number", 390, 500},
      {"crop", 258, 0x7FFFFFFF},
      {"negative crop", 257, -0x7FFFFFFF},
      {"opacity", 386, -5 * 65536},
      {"focus", 396, 1 << 30},
      {"focus rectangle", 397, 0x7FFFFFFF},
      {"picture id", 260, 12345},
      {"shadow offset", 517, 0x7F800000},
      {"miter", 460, -1},
  };
  for (const auto& k : cases) {
    for (std::int32_t fillType : {0, 1, 3, 5, 7}) {
      Canvas c(60, 60);
      auto d = drawtest::Shape(75, 10, 10, 50, 50);
      auto a = Attrs(d.p);
      a->SetValue(drawing::prop::kFillType, fillType);
      a->SetValue(390, scene.halves);
      a->SetValue(260, scene.halves);
      a->SetValue(drawing::prop::kShadow, 1);
      a->SetValue(464, 1);
      a->SetValue(k.id, k.value);
      c.context->SetPictureSource(scene.store.p);
      EXPECT_EQ(c.context->DrawShape(d.p), S_OK) << k.what;
    }
  }
  // An unknown fill type fills solid.
  Canvas c(60, 60);
  auto d = Filled(1, 10, 10, 50, 50, kRed);
  Attrs(d.p)->SetValue(drawing::prop::kFillType, 99);
  c.Paint(d.p);
  EXPECT_PIXEL(c, 30, 30, kRed, 0);
}

TEST(PaintShape, ShadesOfAFillColourAtTheStandardFactors) {
  // Worked out by hand in hue, saturation and lightness: darken keeps 60 % of the lightness,
  // darkenLess 80 %; lighten goes 40 % of the way to white, lightenLess 20 %.
  using drawing::geom::PathFill;
  struct Case {
    COLORREF colour;
    PathFill fill;
    COLORREF shaded;
  };
  const Case cases[] = {
      {RGB(100, 100, 100), PathFill::Darken, RGB(60, 60, 60)},
      {RGB(100, 100, 100), PathFill::DarkenLess, RGB(80, 80, 80)},
      {RGB(100, 100, 100), PathFill::Lighten, RGB(162, 162, 162)},   // 100 + 0.4 * 155
      {RGB(100, 100, 100), PathFill::LightenLess, RGB(131, 131, 131)},  // 100 + 0.2 * 155
      {kRed, PathFill::Darken, RGB(153, 0, 0)},        // lightness 0.5 -> 0.3
      {kRed, PathFill::DarkenLess, RGB(204, 0, 0)},    // 0.5 -> 0.4
      {kRed, PathFill::Lighten, RGB(255, 102, 102)},   // 0.5 -> 0.7
      {kRed, PathFill::LightenLess, RGB(255, 51, 51)}, // 0.5 -> 0.6
      {kRed, PathFill::Normal, kRed},
  };
  for (const auto& k : cases) EXPECT_EQ(Hex(pp::ShadeColor(k.colour, k.fill)), Hex(k.shaded)) << int(k.fill);
}

/// A free form holding the given figures (points, each closed), each with a path fill code and stroke.
struct Figure {
  std::vector<std::pair<float, float>> points;
  std::int32_t fill;
  bool stroke;
  bool withPrevious = false;  // a further figure of the previous one's path
};
Ref<IDrawing> FreeForm(const std::vector<Figure>& figures) {
  auto d = drawtest::Make(drawing::CLSID_LineDrawing);
  auto curve = d.As<ICurve>();
  curve->NewOutline();
  for (const Figure& f : figures) {
    Ref<ISubpath> sub;
    curve->BeginSubpath(f.points[0].first, f.points[0].second, sub.out());
    for (std::size_t i = 1; i < f.points.size(); ++i) {
      PathPointF pt{f.points[i].first, f.points[i].second};
      sub->AddLines(&pt, 1);
    }
    sub->Close(1);
    sub->SetStyle(f.fill, f.stroke ? 1 : 0, f.withPrevious ? 1 : 0);
  }
  return d;
}

TEST(PaintShape, EachPathFillsAndStrokesByItsOwnFlags) {
  // Two overlapping squares filled on their own (no even-odd hole where they meet), the second
  // darker; a third, open figure stroked only; the first square without its line.
  Canvas c(100, 100);
  auto d = FreeForm({{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 3, false},
                     {{{30, 30}, {70, 30}, {70, 70}, {30, 70}}, 6, true},
                     {{{80, 10}, {90, 10}, {90, 90}}, 2, true}});
  auto a = Attrs(d.p);
  a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(RGB(100, 100, 100)));
  a->SetValue(drawing::prop::kLineColor, static_cast<std::int32_t>(kBlack));
  a->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(2));
  c.Paint(d.p);
  EXPECT_PIXEL(c, 20, 20, RGB(100, 100, 100), 0);  // the first square
  EXPECT_PIXEL(c, 40, 40, RGB(60, 60, 60), 0);     // overlap: the darker square on top, no hole
  EXPECT_PIXEL(c, 60, 60, RGB(60, 60, 60), 0);
  EXPECT_PIXEL(c, 10, 30, RGB(100, 100, 100), 0);  // no line on the first square's edge
  EXPECT_PIXEL(c, 70, 50, kBlack, 0);              // the second square's line
  EXPECT_PIXEL(c, 90, 50, kBlack, 0);              // the open figure is stroked ...
  EXPECT_PIXEL(c, 86, 30, kWhite, 0);              // ... and not filled
  EXPECT_EQ(drawtest::Hit(d.p, 40, 40, 0), drawing::kHitInterior);  // the overlap is inside both

  // Figures of one path fill together by the even-odd rule: the inner square is a hole.
  Canvas h(100, 100);
  auto ring = FreeForm({{{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, 3, false},
                        {{{30, 30}, {70, 30}, {70, 70}, {30, 70}}, 3, false, true}});
  Attrs(ring.p)->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(kRed));
  h.Paint(ring.p);
  EXPECT_PIXEL(h, 20, 20, kRed, 0);
  EXPECT_PIXEL(h, 50, 50, kWhite, 0);
  EXPECT_EQ(drawtest::Hit(ring.p, 50, 50, 0), drawing::kHitNone);  // the hole is not
}

TEST(PaintShape, PathGradientsRadiateAsTheirKindSays) {
  // Red at the focus (the centre), blue at the edge. A circle reaches blue on the circle through the
  // corners, so the middle of an edge is only part of the way; the rectangle reaches it on the edge.
  auto paint = [](std::int32_t kind, Canvas& c) {
    auto d = Filled(1, 0, 0, 100, 100, kRed);
    auto a = Attrs(d.p);
    a->SetValue(drawing::prop::kFillType, 6);
    a->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(kBlue));
    a->SetValue(396, 100);
    a->SetValue(drawing::prop::kFillShadePath, kind);
    c.Paint(d.p);
  };
  Canvas circle(100, 100), rect(100, 100);
  paint(drawing::prop::kShadePathCircle, circle);
  paint(drawing::prop::kShadePathRect, rect);
  EXPECT_PIXEL(circle, 50, 50, kRed, 8);
  EXPECT_PIXEL(circle, 1, 1, kBlue, 16);
  // 50 from the centre of a radius of 70.7: 29 % of the way still red.
  const int redAtEdge = gfx::GetRValue(circle.At(0, 50));
  EXPECT_NEAR(redAtEdge, 0.293 * 255, 14);
  // Equal distances from the centre give equal colours on a circle, not on the rectangle's rings.
  EXPECT_PIXEL(circle, 50 + 30, 50 + 30, circle.At(50 + 42, 50), 6);
  EXPECT_PIXEL(rect, 50, 50, kRed, 12);
  EXPECT_PIXEL(rect, 2, 50, kBlue, 24);
  EXPECT_PIXEL(rect, 2, 2, kBlue, 24);
  // Without a kind, fill type 6 keeps the outline-following VML shade.
  Canvas vml(100, 100);
  paint(0, vml);
  EXPECT_PIXEL(vml, 2, 50, kBlue, 24);
}

TEST(PaintLine, CappedDotsStayDots) {
  // A round-dot line 4 points wide: dots of the width one width apart (the caps count in the dash).
  for (std::int32_t cap : {0, 1}) {
    Canvas c(120, 60);
    auto d = Line(10, 30, 110, 30, 4);
    auto a = Attrs(d.p);
    a->SetValue(462, 2);    // sysDot: 1 on, 1 off
    a->SetValue(471, cap);  // round, square
    c.Paint(d.p);
    // Dots centred at 10, 18, 26 ... (period 8), the gaps between them white.
    for (int x : {18, 26, 34, 42}) EXPECT_PIXEL(c, x, 30, kBlack, 40) << "cap " << cap;
    for (int x : {22, 30, 38, 46}) EXPECT_PIXEL(c, x, 30, kWhite, 40) << "cap " << cap;
  }
  EXPECT_EQ(pp::DashesForCap(2, Qt::FlatCap), (QList<qreal>{1, 1}));
  const auto round = pp::DashesForCap(8, Qt::RoundCap);  // 4 3 1 3 with the caps taken out
  ASSERT_EQ(round.size(), 4);
  EXPECT_DOUBLE_EQ(round[0], 3);
  EXPECT_DOUBLE_EQ(round[1], 4);
  EXPECT_NEAR(round[2], 0, 0.01);
  EXPECT_DOUBLE_EQ(round[3], 4);
}

TEST(PaintLine, ThinLinesThinOutWithTheZoom) {
  // A line of half a device pixel covers its pixel row about half, not fully.
  Canvas c(60, 60);
  auto d = Line(5, 30.5f, 55, 30.5f, 0.5f);
  c.Paint(d.p);
  const int grey = gfx::GetRValue(c.At(30, 30));
  EXPECT_GT(grey, 90);
  EXPECT_LT(grey, 170);
}

}  // namespace
