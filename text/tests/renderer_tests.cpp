// The text renderer drawing text bodies into bitmaps through a paint context: placement by anchor
// and overflow, line positions against the metrics of the font file at two zooms, the caches written
// back into bodies without undo (and not at all off the user-interface thread), bullets of empty
// paragraphs, the size report, the device-space operations, the text objects' height measure, and
// word positions against LibreOffice's PDF of the same text box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Picture.h"
#include "platform/textsvc/layout/tests/FontFile.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"
#include "text/CPTextRenderer.h"

namespace {

using textsvc::layout::test::LiberationSans;

constexpr float kSize = 20.0f;  // points

/// A white bitmap showing the slide rectangle `slide` (points) at `scale` pixels per point.
struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  ComRef<IDrawingsDrawContext> context{drawing::paint::CreateDrawContext()};
  float left, top, scale;
  Canvas(float l, float t, float r, float b, float s)
      : bitmap(static_cast<int>(std::lround((r - l) * s)), static_cast<int>(std::lround((b - t) * s))),
        dc(gfx::Dc::ForBitmap(bitmap)), left(l), top(t), scale(s) {
    dc->FillSolidRect({0, 0, bitmap.Width(), bitmap.Height()}, gfx::RGB(255, 255, 255));
    context->SetDC(dc.get());
    EXPECT_EQ(context->SetViewport({0, 0, bitmap.Width(), bitmap.Height()}, {l, t, r, b}), S_OK);
    context->UpdateTransform();
  }
  bool Ink(int x, int y) const {
    const gfx::COLORREF c = bitmap.GetPixel(x, y);
    return gfx::GetRValue(c) + gfx::GetGValue(c) + gfx::GetBValue(c) < 3 * 160;
  }
  /// Rows holding ink, in bitmap rows.
  std::vector<int> InkRows(int x0 = 0, int x1 = -1) const {
    if (x1 < 0) x1 = bitmap.Width();
    std::vector<int> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (Ink(x, y)) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  /// Slide y of a bitmap row's top edge, and back.
  float SlideY(int row) const { return top + row / scale; }
  float Row(float slideY) const { return (slideY - top) * scale; }
  float Column(float slideX) const { return (slideX - left) * scale; }
  void SetMeasuring(int on) {
    IAttributeSet* set = nullptr;
    ASSERT_EQ(context->QueryInterface(IAttributeSet::kIID, reinterpret_cast<void**>(&set)), S_OK);
    set->SetValue(drawing::paint::kMeasureTextProperty, on);
    set->Release();
  }
};

/// Bands of consecutive rows: (first, last) of each.
std::vector<std::pair<int, int>> Bands(const std::vector<int>& rows) {
  std::vector<std::pair<int, int>> bands;
  for (int y : rows) {
    if (!bands.empty() && y == bands.back().second + 1)
      bands.back().second = y;
    else
      bands.emplace_back(y, y);
  }
  return bands;
}

struct RendererFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  CPTextRenderer renderer;

  RendererFixture() {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
    slide = doc->Slides().GetAt(0).get();
  }
  void SetUp() override {
    if (!LiberationSans().ok()) GTEST_SKIP() << "Liberation Sans is not installed";
  }

  int FontIndex(const char16_t* face) {
    CHARFORMAT2W cf;
    cf.dwMask = CFM_FACE;
    textsvc::SetFace(cf, face);
    return doc->FontTable()->FindOrAddFont(cf);
  }

  /// A text box of kind "other" with `text` in 20 pt Liberation Sans, left-aligned, no spacing; the
  /// undo history is cleared afterwards.
  CPSlideObject* AddBox(const CPRectF& bounds, std::u16string_view text, bool bullets = false) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 202, &bounds, 0);
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    EXPECT_TRUE(raw->EnsureText());
    CPText* body = Body(raw);
    body->m_xText.SetTextKind(CPText::kKindOther);
    body->AssignText(text);
    CPCharRun run;
    run.start = 0;
    run.end = body->GetLength() + 1;
    run.attr.mask = textattr::kCharFont | textattr::kCharSize | textattr::kCharColor;
    run.attr.font = static_cast<std::uint16_t>(FontIndex(u"Liberation Sans"));
    run.attr.size = static_cast<std::uint16_t>(kSize);
    run.attr.color = 0xFE000000;  // black
    body->SetCharRuns({run});
    CPParaRunList paras;
    for (auto [start, end] : body->GetParagraphRanges()) {
      CPParaRun p;
      p.start = start;
      p.end = end + 1;
      using namespace textattr;
      p.attr.mask = kParaLevel | kParaBulletFlags | kParaAlignment | kParaLineSpacing | kParaSpaceBefore |
                    kParaSpaceAfter | kParaLeftMargin | kParaIndent;
      p.attr.bulletFlags = bullets ? kBulletShown : 0;
      p.attr.lineSpacing = 100;
      p.attr.leftMargin = bullets ? 288 : 0;  // text half an inch in, the bullet at the margin
      paras.push_back(p);
    }
    if (paras.empty() || paras.back().end <= body->GetLength()) {
      CPParaRun last = paras.empty() ? CPParaRun{} : paras.back();
      last.start = paras.empty() ? 0 : paras.back().end;
      last.end = body->GetLength() + 1;
      paras.push_back(last);
    }
    body->SetParaRuns(paras);
    doc->UndoHistory().Clear();
    return raw;
  }
  static CPText* Body(CPSlideObject* o) { return dynamic_cast<CPText*>(o->GetText()); }
  void SetAnchor(CPSlideObject* o, std::int32_t anchor) {
    o->SetTextAnchor(anchor);
    doc->UndoHistory().Clear();
  }
  std::int32_t UndoCount() { return doc->UndoHistory().UndoCount(); }

  /// Single spacing of slide text: 1.2 times the size, the baseline the font's descent above the bottom.
  static double Pitch() { return 1.2 * kSize; }
  /// Baseline of line k for a text whose first line cell starts at `top` (points).
  static double Baseline(double top, int k) { return top + Pitch() - LiberationSans().Descent(kSize) + k * Pitch(); }
};

// ---- placement ------------------------------------------------------------------------------------

// Eight lines (about 184 points) in a 60-point box: anchor 0 overflows below, 2 above, 1 both ways,
// whatever clip the painter had; the painter's clip is back afterwards.
TEST_F(RendererFixture, OverflowingTextIsDrawnInFullOnTheSidesItsAnchorGives) {
  const CPRectF box{100, 200, 400, 260};
  CPSlideObject* o = AddBox(box, u"H\rH\rH\rH\rH\rH\rH\rH");
  struct Case {
    std::int32_t anchor;
    bool above, below;
  };
  for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
    SCOPED_TRACE(c.anchor);
    SetAnchor(o, c.anchor);
    Canvas canvas(0, 0, 500, 500, 1.0f);
    canvas.dc->IntersectClipRect(100, 200, 400, 260);  // the painter clips to the box
    base::Rect clipBefore;
    canvas.dc->GetClipBox(clipBefore);
    renderer.DrawObjectText(o, box, canvas.context.get());
    base::Rect clipAfter;
    canvas.dc->GetClipBox(clipAfter);
    EXPECT_EQ(clipAfter, clipBefore) << "the painter's clip is restored";
    const std::vector<int> rows = canvas.InkRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front() < 200, c.above) << "first ink row " << rows.front();
    EXPECT_EQ(rows.back() >= 260, c.below) << "last ink row " << rows.back();
    EXPECT_EQ(Bands(rows).size(), 8u) << "every line is drawn";
    if (c.anchor == 1) {
      EXPECT_NEAR((rows.front() + rows.back()) / 2.0, 230, Pitch()) << "centred on the box";
    }
  }
}

// The string operation with anchor 3 (and anything else unknown) places as with 0.
TEST_F(RendererFixture, UnknownAnchorsPlaceAtTheTop) {
  CPSlideObject* o = AddBox({0, 0, 10, 10}, u"");
  const CPRectF box{50, 50, 350, 250};
  auto draw = [&](std::int32_t anchor) {
    Canvas canvas(0, 0, 400, 300, 1.0f);
    renderer.DrawTextBuffer(canvas.context.get(), o, u"Prompt text", box, CPText::kKindOther, anchor);
    return canvas.InkRows();
  };
  const std::vector<int> top = draw(0);
  ASSERT_FALSE(top.empty());
  EXPECT_LT(top.front(), 100);
  EXPECT_EQ(draw(3), top);
  EXPECT_EQ(draw(7), top);
  EXPECT_EQ(draw(-1), top);
  const std::vector<int> bottom = draw(2);
  ASSERT_FALSE(bottom.empty());
  EXPECT_GT(bottom.front(), 150);
  EXPECT_LE(bottom.back(), 250);
}

// Three lines of 20 pt in a 100-point box: the baselines of "HHHH" (flat at the baseline) stand at
// top + line gap + ascent + k x line spacing, the top being the box's top (0), the box's top plus half
// the room left (1) or the box's bottom less the text's height (2); within a pixel at 100 % and 200 %.
TEST_F(RendererFixture, LinesStartWhereTheFontMetricsPutThemForEachAnchor) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* o = AddBox(box, u"HHHH\rHHHH\rHHHH");
  const double height = 3 * Pitch();
  for (float scale : {96.0f / 72, 2 * 96.0f / 72}) {
    for (std::int32_t anchor : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " anchor " << anchor);
      SetAnchor(o, anchor);
      Canvas canvas(50, 50, 450, 250, scale);
      renderer.DrawObjectText(o, box, canvas.context.get());
      const double top = anchor == 0 ? box.top : anchor == 1 ? box.top + (box.Height() - height) * 0.5 : box.bottom - height;
      const auto bands = Bands(canvas.InkRows());
      ASSERT_EQ(bands.size(), 3u);
      for (int k = 0; k < 3; ++k) {
        // The last inked row ends at the baseline.
        EXPECT_NEAR(bands[static_cast<std::size_t>(k)].second + 1, canvas.Row(static_cast<float>(Baseline(top, k))), 1.0)
            << "line " << k;
      }
      // The first glyph starts at the box's left edge plus its left side bearing.
      int first = -1;
      for (int x = 0; x < canvas.bitmap.Width() && first < 0; ++x)
        for (int y = 0; y < canvas.bitmap.Height(); ++y)
          if (canvas.Ink(x, y)) {
            first = x;
            break;
          }
      EXPECT_NEAR(first, canvas.Column(box.left + static_cast<float>(LiberationSans().LeftBearing(u'H', kSize))), 1.0);
    }
  }
}

// ---- caches written back ------------------------------------------------------------------------------

TEST_F(RendererFixture, DrawingCompletesTheBodysRepresentationsWithoutUndo) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* source = AddBox(box, u"First line\rSecond line");
  CPText* body = Body(source);
  ASSERT_FALSE(body->GetFlags() & CPText::kRtfValid);
  Canvas canvas(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(source, box, canvas.context.get());
  ASSERT_TRUE(body->GetFlags() & CPText::kRtfValid) << "text and runs give an RTF image";
  EXPECT_TRUE(body->GetFlags() & CPText::kTextValid);
  EXPECT_TRUE(body->GetFlags() & CPText::kRunsValid);
  const auto image = body->Bytes();
  const std::string rtf(reinterpret_cast<const char*>(image.data()), image.size());
  EXPECT_NE(rtf.find("Second line"), std::string::npos);

  // A body with only that image comes out with its text and runs.
  CPSlideObject* copy = AddBox(box, u"");
  CPText* only = Body(copy);
  only->SetRTF(rtf);
  ASSERT_EQ(only->GetFlags() & (CPText::kTextValid | CPText::kRunsValid), 0u);
  Canvas second(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(copy, box, second.context.get());
  EXPECT_TRUE(only->GetFlags() & CPText::kTextValid);
  EXPECT_TRUE(only->GetFlags() & CPText::kRunsValid);
  EXPECT_TRUE(only->GetFlags() & CPText::kRtfValid) << "the image it came from still holds";
  EXPECT_EQ(only->GetText(), u"First line\rSecond line");
  ASSERT_FALSE(only->CharRuns().empty());
  EXPECT_EQ(only->CharRuns().front().attr.size, 20);
  EXPECT_EQ(Bands(second.InkRows()), Bands(canvas.InkRows())) << "both draw alike";

  EXPECT_EQ(UndoCount(), 0) << "nothing recorded";
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 0);
}

TEST_F(RendererFixture, AnEditBetweenTwoRendersIsOneUndoStep) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* o = AddBox(box, u"Before");
  Canvas canvas(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(o, box, canvas.context.get());
  Body(o)->SetText(u"After the edit");
  renderer.DrawObjectText(o, box, canvas.context.get());
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 0);
  ASSERT_EQ(UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(Body(o)->GetText(), u"Before");
  EXPECT_EQ(UndoCount(), 0);
}

// Drawing on another thread (the thumbnail worker) reads the body and writes nothing into it.
TEST_F(RendererFixture, OffTheInterfaceThreadNothingIsWrittenBack) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* source = AddBox(box, u"Worker text");
  Canvas canvas(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(source, box, canvas.context.get());
  const auto image = Body(source)->Bytes();
  CPSlideObject* o = AddBox(box, u"");
  Body(o)->SetRTF(std::string(reinterpret_cast<const char*>(image.data()), image.size()));
  const std::uint32_t flags = Body(o)->GetFlags();
  bool drew = false;
  std::thread worker([&] {
    CPTextRenderer own;
    Canvas there(0, 0, 500, 300, 1.0f);
    there.SetMeasuring(1);
    own.DrawObjectText(o, box, there.context.get());
    drew = !there.InkRows().empty();
  });
  worker.join();
  EXPECT_TRUE(drew);
  EXPECT_EQ(Body(o)->GetFlags(), flags);
  EXPECT_TRUE(Body(o)->GetText().empty());
  EXPECT_EQ(Body(o)->m_measuredHeight, -1.0f);
}

// A body whose representations are all invalid draws nothing, not what the renderer held before.
TEST_F(RendererFixture, ABodyWithNothingValidDrawsNothing) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* first = AddBox(box, u"Earlier text");
  CPSlideObject* empty = AddBox(box, u"Stale");
  Body(empty)->ClearFlags(CPText::kTextValid | CPText::kRtfValid);
  Canvas canvas(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(first, box, canvas.context.get());
  Canvas second(0, 0, 500, 300, 1.0f);
  renderer.DrawObjectText(empty, box, second.context.get());
  EXPECT_TRUE(second.InkRows().empty());
  EXPECT_EQ(Body(empty)->GetText(), u"Stale");
}

// ---- bullets and the size report -------------------------------------------------------------------

// Bullets everywhere: the empty first and third paragraphs show none, the others do.
TEST_F(RendererFixture, EmptyParagraphsLoseTheirBullets) {
  const CPRectF box{100, 100, 400, 300};
  CPSlideObject* o = AddBox(box, u"\rItem\r\rItem", true);
  Canvas canvas(100, 100, 400, 300, 2.0f);
  renderer.DrawObjectText(o, box, canvas.context.get());
  // Bullets stand left of the text, which starts 36 points in.
  const int bulletColumns = static_cast<int>(canvas.Column(100 + 30));
  for (int k = 0; k < 4; ++k) {
    const int y0 = static_cast<int>(canvas.Row(static_cast<float>(100 + k * Pitch())));
    const int y1 = static_cast<int>(canvas.Row(static_cast<float>(100 + (k + 1) * Pitch())));
    bool ink = false;
    for (int y = y0; y < y1 && !ink; ++y)
      for (int x = 0; x < bulletColumns && !ink; ++x) ink = canvas.Ink(x, y);
    EXPECT_EQ(ink, k == 1 || k == 3) << "paragraph " << k;
  }
  // The body keeps its bullets: only what is drawn leaves them out.
  for (const CPParaRun& p : Body(o)->ParaRuns()) EXPECT_TRUE(p.attr.bulletFlags & textattr::kBulletShown);
}

TEST_F(RendererFixture, TheSizeIsStoredOnlyWhileTheContextAsksForIt) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* o = AddBox(box, u"HHHH\rHHHH\rHHHH");
  CPText* body = Body(o);
  for (int on : {0, 2}) {
    Canvas canvas(0, 0, 500, 300, 1.0f);
    canvas.SetMeasuring(on);
    renderer.DrawObjectText(o, box, canvas.context.get());
    EXPECT_EQ(body->m_measuredWidth, -1.0f) << on;
    EXPECT_EQ(body->m_measuredHeight, -1.0f) << on;
  }
  Canvas canvas(0, 0, 500, 300, 1.0f);
  canvas.SetMeasuring(1);
  renderer.DrawObjectText(o, box, canvas.context.get());
  EXPECT_NEAR(body->m_measuredHeight, 3 * Pitch(), 0.1);
  EXPECT_NEAR(body->m_measuredWidth, LiberationSans().Width(u"HHHH", kSize), 0.5);
  EXPECT_EQ(UndoCount(), 0);
}

// ---- device space and the height measure -------------------------------------------------------------

TEST_F(RendererFixture, DeviceSpaceOperationsDrawInTheMappedBox) {
  const CPRectF box{100, 100, 400, 200};
  CPSlideObject* o = AddBox(box, u"HHHH\rHHHH\rHHHH");
  SetAnchor(o, 2);
  Canvas canvas(0, 0, 500, 300, 2.0f);
  canvas.SetMeasuring(1);
  renderer.MeasureObjectText(o, box, canvas.context.get());
  auto bands = Bands(canvas.InkRows());
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_NEAR(bands[2].second + 1, canvas.Row(static_cast<float>(Baseline(box.bottom - 3 * Pitch(), 2))), 1.5);
  EXPECT_NEAR(Body(o)->m_measuredHeight, 3 * Pitch(), 0.5) << "in slide units";
  EXPECT_TRUE(Body(o)->GetFlags() & CPText::kRtfValid);

  Canvas nothing(0, 0, 500, 300, 2.0f);
  renderer.MeasureTextBuffer(nothing.context.get(), o, nullptr, box, CPText::kKindOther, 0);
  EXPECT_TRUE(nothing.InkRows().empty());
  Canvas prompt(0, 0, 500, 300, 2.0f);
  renderer.MeasureTextBuffer(prompt.context.get(), o, u"Prompt", box, CPText::kKindOther, 0);
  const auto rows = prompt.InkRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), canvas.Row(box.top));
  EXPECT_LT(rows.back(), canvas.Row(box.top + 2 * kSize));
}

// Text boxes take the laid-out height as the text part of their hit tests.
TEST_F(RendererFixture, TextObjectsHitTheirTextByTheMeasuredHeight) {
  CPSlideObject* o = AddBox({100, 100, 400, 300}, u"HHHH\rHHHH");
  const float width = 300 - 2 * 7.2f - 0.75f;
  EXPECT_NEAR(CPTextRenderer::MeasureTextHeight(o, width), 2 * Pitch(), 0.1);
  EXPECT_EQ(CPTextRenderer::MeasureTextHeight(o, 0), 0.0f);
  std::int32_t part = -1;
  o->Sink()->HitTestContent(200, 100 + 3.6f + 10, 0, &part);
  EXPECT_EQ(part, 2) << "on the text";
  part = -1;
  o->Sink()->HitTestContent(200, 250, 0, &part);
  EXPECT_EQ(part, 1) << "inside the box, below the text";
}

// ---- against LibreOffice -----------------------------------------------------------------------------

constexpr const char16_t* kOracleParagraphs[] = {u"The first line here", u"Second and third", u"Last little bit"};

std::string OracleOdp() {
  std::string paragraphs;
  for (const char16_t* p : kOracleParagraphs) {
    std::string utf8;
    for (const char16_t* c = p; *c; ++c) utf8 += static_cast<char>(*c);
    paragraphs += "<text:p text:style-name=\"P1\"><text:span text:style-name=\"T1\">" + utf8 + "</text:span></text:p>";
  }
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss"/>
 </office:font-face-decls>
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1">
   <style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm"
    fo:page-width="10in" fo:page-height="7.5in" style:print-orientation="landscape"/>
  </style:page-layout>
  <style:style style:name="gr1" style:family="graphic">
   <style:graphic-properties draw:stroke="none" draw:fill="none" draw:auto-grow-height="false" draw:auto-grow-width="false"
    draw:textarea-vertical-align="top" draw:textarea-horizontal-align="left" fo:wrap-option="wrap"
    fo:padding-top="0in" fo:padding-bottom="0in" fo:padding-left="0in" fo:padding-right="0in"/>
  </style:style>
  <style:style style:name="P1" style:family="paragraph">
   <style:paragraph-properties fo:text-align="start" fo:margin-left="0in" fo:margin-right="0in" fo:text-indent="0in"
    fo:margin-top="0in" fo:margin-bottom="0in" fo:line-height="100%"/>
  </style:style>
  <style:style style:name="T1" style:family="text">
   <style:text-properties style:font-name="Liberation Sans" fo:font-family="'Liberation Sans'" fo:font-size="20pt"
    fo:color="#000000"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="page1" draw:master-page-name="Default">
    <draw:frame draw:style-name="gr1" svg:x="2in" svg:y="1.5in" svg:width="5in" svg:height="2in">
     <draw:text-box>)" +
         paragraphs + R"(</draw:text-box>
    </draw:frame>
   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
)";
}

// The same text box here and in LibreOffice's PDF: every word starts (pen position: ink less the
// first glyph's left side bearing) within a point of LibreOffice's word box and stands on its
// baseline within a point (plus the line gaps above it, below). LibreOffice's boxes span 0.95 of the
// size above the baseline and 0.35 below.
TEST_F(RendererFixture, WordPositionsMatchLibreOfficeWithinOnePoint) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const oracles::Conversion c = oracles::Convert({oracles::WriteFixture(vltest::TempDir("renderer_lo"), "box.fodp", OracleOdp())}, "pdf");
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  std::vector<oracles::PdfPage> pages;
  const std::vector<oracles::Word> words = oracles::WordBoxes(c[0].output, &pages);
  ASSERT_FALSE(pages.empty());
  ASSERT_NEAR(pages[0].width, 720, 0.5);
  ASSERT_NEAR(pages[0].height, 540, 0.5);

  const CPRectF box{144, 108, 504, 252};
  std::u16string text;
  for (const char16_t* p : kOracleParagraphs) text += std::u16string(p) + u"\r";
  text.pop_back();
  CPSlideObject* o = AddBox(box, text);
  constexpr float kScale = 4.0f;
  Canvas canvas(144, 108, 504, 252, kScale);
  renderer.DrawObjectText(o, box, canvas.context.get());

  const auto lines = Bands(canvas.InkRows());
  ASSERT_EQ(lines.size(), 3u);
  std::size_t compared = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    // Our words: runs of inked columns in the line, split where a gap is wider than 0.7 of a space
    // (the gaps between letters stay under half of one).
    const int y0 = lines[k].first, y1 = lines[k].second + 1;
    std::vector<std::pair<int, int>> spans;
    const int gap = static_cast<int>(LiberationSans().Advance(u' ', kSize) * kScale * 0.7);
    for (int x = 0; x < canvas.bitmap.Width(); ++x) {
      bool ink = false;
      for (int y = y0; y < y1 && !ink; ++y) ink = canvas.Ink(x, y);
      if (!ink) continue;
      if (!spans.empty() && x - spans.back().second <= gap)
        spans.back().second = x;
      else
        spans.emplace_back(x, x);
    }
    std::vector<std::u16string> expected;
    std::u16string_view rest = kOracleParagraphs[k];
    for (std::size_t at; (at = rest.find(u' ')) != std::u16string_view::npos; rest.remove_prefix(at + 1))
      expected.emplace_back(rest.substr(0, at));
    expected.emplace_back(rest);
    ASSERT_EQ(spans.size(), expected.size()) << "line " << k;
    const double ourBaseline = canvas.SlideY(y1);  // none of these words reaches below its baseline
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string utf8(expected[i].begin(), expected[i].end());
      auto it = std::find_if(words.begin(), words.end(), [&](const oracles::Word& w) {
        return w.page == 1 && w.text == utf8 && std::abs(w.yMin - (ourBaseline - 0.95 * kSize)) < 10;
      });
      ASSERT_NE(it, words.end()) << utf8;
      const double ourStart = box.left + spans[i].first / kScale - LiberationSans().LeftBearing(expected[i][0], kSize);
      const double theirBaseline = it->yMax - 0.35 * kSize;
      EXPECT_NEAR(ourStart, it->xMin, 1.0) << utf8;
      // The fixture is an ODP page, whose lines LibreOffice sets by the font's ascent and descent;
      // slide text is set 1.2 times its size apart, its baseline the descent above the line's bottom
      // (as LibreOffice sets a package's text: SlideFixtures.LinesStandAsFarApartAsLibreOfficeSetsThem),
      // so line k stands k + 1 times the difference lower.
      const double extent = LiberationSans().Ascent(kSize) + LiberationSans().Descent(kSize);
      EXPECT_NEAR(ourBaseline, theirBaseline + static_cast<double>(k + 1) * (Pitch() - extent), 1.0) << utf8;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 10u);
}

}  // namespace
