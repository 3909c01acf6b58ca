// Slides drawn through the paint context into bitmaps: masters on their own, normal slides over their
// masters, slide layouts, the footer area, and drawing on a second thread while the slides change.
// The slide (720 x 540 points) is shown at one pixel per 10 points on a 72 x 54 bitmap.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/IPSchemeColors.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSelection.h"
#include "objects/CPShowHost.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Picture.h"
#include "text/CPText.h"

namespace {

using gfx::COLORREF;
using gfx::RGB;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0),
                   kYellow = RGB(255, 255, 0), kGrey = RGB(128, 128, 128), kWhite = RGB(255, 255, 255);

/// A white bitmap with a paint context showing the whole slide.
struct Canvas {
  gfx::Bitmap bitmap{72, 54};
  std::unique_ptr<gfx::Dc> dc = gfx::Dc::ForBitmap(bitmap);
  ComRef<IDrawingsDrawContext> context{drawing::paint::CreateDrawContext()};
  Canvas() {
    dc->FillSolidRect({0, 0, 72, 54}, kWhite);
    context->SetDC(dc.get());
    EXPECT_EQ(context->SetViewport({0, 0, 72, 54}, {0, 0, 720, 540}), S_OK);
    context->UpdateTransform();
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
};

bool Near(COLORREF got, COLORREF want, int tolerance) {
  auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  return close(gfx::GetRValue(got), gfx::GetRValue(want)) && close(gfx::GetGValue(got), gfx::GetGValue(want)) &&
         close(gfx::GetBValue(got), gfx::GetBValue(want));
}

#define EXPECT_PIXEL(canvas, x, y, want, tol) \
  EXPECT_TRUE(Near((canvas).At(x, y), want, tol)) << "at " << (x) << "," << (y) << ": " << std::hex << (canvas).At(x, y)

/// Eight colours with a chosen background (0) and fill (4) colour.
CPColorScheme Scheme(COLORREF background, COLORREF fill) {
  CPColorScheme s;
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) s.SetColor(i, kGrey);
  s.SetColor(scheme::kBackground, background);
  s.SetColor(scheme::kFill, fill);
  return s;
}

IAttributeSet* NewSet() {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  return set;
}

/// A top-to-bottom shade from the scheme's fill colour (top) to its background colour (bottom).
IAttributeSet* ShadeBackground() {
  IAttributeSet* set = NewSet();
  set->SetValue(443, 1);
  set->SetValue(384, 4);                                          // linear shade, angle 0
  set->SetValue(385, static_cast<std::int32_t>(scheme::Ref(0)));  // fillColor at the bottom
  set->SetValue(387, static_cast<std::int32_t>(scheme::Ref(4)));  // fillBackColor at the top
  return set;
}

IAttributeSet* SolidBackground(COLORREF c) {
  IAttributeSet* set = NewSet();
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

/// A filled rectangle without a line on the slide.
CPSlideObject* AddBox(CPSlide* slide, const CPRectF& r, COLORREF fill) {
  auto change = slide->GetDocument()->ChangeScope();
  CPRef<CPSlideObject> o;
  slide->CreateObjectWithBounds(o, 1, &r, 0);
  if (!o) return nullptr;
  ComRef<IAttributeSet> a;
  o->ClientDrawing()->GetAttributes(a.Receive());
  a->SetValue(443, 1);
  a->SetValue(384, 0);
  a->SetValue(385, static_cast<std::int32_t>(fill));
  a->SetValue(508, 0);
  CPSlideObject* raw = o.get();
  slide->AppendObject(std::move(o));
  return raw;
}

struct DrawFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPMasterSlide* master = nullptr;

  DrawFixture() {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    master = dynamic_cast<CPMasterSlide*>(doc->CreateDefaultMaster());
    master->SetColorScheme(Scheme(kRed, kBlue), false);
    master->SetBackground(ShadeBackground());
  }
  CPNormalSlide* AddSlide(std::int32_t layout = 6) {
    CPRef<CPSlide> s = doc->CreateNormalSlide(layout);
    auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
    doc->InsertSlide(std::move(s), -1);
    return raw;
  }
  /// Red at the bottom, blue at the top, as the master's shade in its own scheme.
  static void ExpectMasterShade(const Canvas& c) {
    EXPECT_GT(gfx::GetRValue(c.At(36, 52)), 200);
    EXPECT_LT(gfx::GetBValue(c.At(36, 52)), 55);
    EXPECT_GT(gfx::GetBValue(c.At(36, 1)), 200);
    EXPECT_LT(gfx::GetRValue(c.At(36, 1)), 55);
  }
};

TEST_F(DrawFixture, NormalSlideShowsItsMastersShadeUnderItsOwnObjects) {
  CPNormalSlide* slide = AddSlide();
  AddBox(master, CPRectF(0, 0, 100, 100), kYellow);    // a master object: shown on every slide
  AddBox(slide, CPRectF(300, 200, 400, 300), kGreen);  // the slide's own, on top
  Canvas c;
  slide->Draw(c.context.get());
  ExpectMasterShade(c);
  EXPECT_PIXEL(c, 26, 27, RGB(128, 0, 128), 12);  // half way down the shade
  EXPECT_PIXEL(c, 5, 5, kYellow, 0);
  EXPECT_PIXEL(c, 35, 25, kGreen, 0);

  Canvas m;  // the master on its own: the same shade and its object, without the slide's
  master->Draw(m.context.get());
  ExpectMasterShade(m);
  EXPECT_PIXEL(m, 5, 5, kYellow, 0);
  EXPECT_PIXEL(m, 35, 25, RGB(128, 0, 128), 12);
}

TEST_F(DrawFixture, BackgroundFollowsTheSlidesSchemeAndItsOwnBackground) {
  CPNormalSlide* own = AddSlide();
  ASSERT_EQ(own->GetFlags(), CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground);
  own->SetColorScheme(Scheme(kGreen, kYellow), false);  // the master's shade in the slide's colours
  own->SetFlags(CPSlide::kFollowObjects | CPSlide::kFollowBackground);
  Canvas a;
  own->Draw(a.context.get());
  EXPECT_PIXEL(a, 36, 53, kGreen, 10);
  EXPECT_PIXEL(a, 36, 0, kYellow, 10);

  CPNormalSlide* plain = AddSlide();
  plain->SetBackground(SolidBackground(kGrey));
  ASSERT_FALSE(plain->FollowsMasterBackground());
  AddBox(master, CPRectF(0, 0, 100, 100), kYellow);
  Canvas b;
  plain->Draw(b.context.get());
  EXPECT_PIXEL(b, 36, 52, kGrey, 0);
  EXPECT_PIXEL(b, 36, 1, kGrey, 0);
  EXPECT_PIXEL(b, 5, 5, kYellow, 0);  // still the master's objects

  plain->SetFlags(plain->GetFlags() & ~CPSlide::kFollowObjects);
  Canvas d;
  plain->Draw(d.context.get());
  EXPECT_PIXEL(d, 5, 5, kGrey, 0);
}

TEST_F(DrawFixture, SlideOnALayoutShowsTheLayoutAndItsParentsObjectsOnlyWhenTheLayoutFollowsThem) {
  AddBox(master, CPRectF(0, 0, 100, 100), kYellow);
  auto layoutRef = CPRef<CPSlide>::Adopt(CPTempMasterSlide::Make());
  auto* layout = dynamic_cast<CPTempMasterSlide*>(layoutRef.get());
  ComRef<IDrawing> drawing;
  ASSERT_EQ(doc->DrawingProvider()->CreateGroupDrawing(drawing.Receive()), S_OK);
  layout->SetSite(doc->MasterSite());
  layout->SetDrawing(drawing.get());
  layout->SetId(doc->NextMasterId());
  layout->SetFactory(std::make_unique<CPNormalObjectFactory>());
  ASSERT_TRUE(layout->Init());
  layout->SetMaster(master);
  doc->Masters().Add(layoutRef);
  layout->SetBackground(SolidBackground(kGreen));
  AddBox(layout, CPRectF(620, 0, 720, 100), kBlue);

  CPNormalSlide* slide = AddSlide();
  slide->SetMaster(layout);
  // A layout that does not follow its master's objects shows its own only.
  layout->SetFlags(layout->GetFlags() & ~CPSlide::kFollowObjects);
  Canvas c;
  slide->Draw(c.context.get());
  EXPECT_PIXEL(c, 36, 40, kGreen, 0);
  EXPECT_PIXEL(c, 5, 5, kGreen, 0);  // the parent's object is not drawn
  EXPECT_PIXEL(c, 67, 5, kBlue, 0);
  // One that follows them shows the master's objects under its own (the slide stands on the
  // layout, so the master's decoration reaches it through the layout).
  layout->SetFlags(layout->GetFlags() | CPSlide::kFollowObjects);
  Canvas f;
  slide->Draw(f.context.get());
  EXPECT_PIXEL(f, 5, 5, kYellow, 0);
  EXPECT_PIXEL(f, 67, 5, kBlue, 0);
  EXPECT_PIXEL(f, 36, 40, kGreen, 0);

  Canvas l;  // the layout on its own
  layout->Draw(l.context.get());
  EXPECT_PIXEL(l, 36, 40, kGreen, 0);
  EXPECT_PIXEL(l, 67, 5, kBlue, 0);

  // A layout that follows its master's background shows the master's shade (in the colours of the
  // page that draws it) under the slide, not its own green.
  layout->SetFlags(layout->GetFlags() | CPSlide::kFollowBackground);
  Canvas m;
  slide->Draw(m.context.get());
  const COLORREF top = m.At(36, 1), bottom = m.At(36, 52);
  EXPECT_GT(std::abs(int(gfx::GetBValue(top)) - int(gfx::GetBValue(bottom))) +
                std::abs(int(gfx::GetGValue(top)) - int(gfx::GetGValue(bottom))),
            100)
      << "a shade from top to bottom";
  EXPECT_GT(std::abs(int(gfx::GetGValue(m.At(36, 40))) - int(gfx::GetGValue(kGreen))) +
                std::abs(int(gfx::GetRValue(m.At(36, 40))) - int(gfx::GetRValue(kGreen))),
            60)
      << "not the layout's own green";
  EXPECT_PIXEL(m, 67, 5, kBlue, 0);
}

TEST_F(DrawFixture, FooterAreaShowsTheRecordsTextsOnlyWhenDrawnOnTheUiThread) {
  CPNormalSlide* slide = AddSlide();
  CPRef<CPSlideObject> made;
  const CPRectF box(36, 500, 250, 530);
  master->CreateObjectWithBounds(made, 1, &box, 0);
  ASSERT_TRUE(made);
  master->AddPlaceholder(made, layout::kMasterFooter);
  master->AppendObject(made);
  CPSlideObject* footer = master->GetPlaceholder(layout::kMasterFooter);
  ASSERT_EQ(footer, made.get());
  auto* text = dynamic_cast<CPText*>(footer->GetText());
  ASSERT_NE(text, nullptr);
  text->SetText(u"*");
  text->SetFieldPosition(0);

  CPHeaderFooterSettings hf;
  hf.SetFlags(CPHeaderFooterSettings::kHasFooter);
  hf.SetFooterText(u"Quarterly");
  doc->SetHeaderFooter(CPHeaderFooterSettings::kSlides, &hf);
  Canvas a;
  slide->Draw(a.context.get());
  EXPECT_NE(text->GetText().find(u"Quarterly"), std::u16string::npos) << std::string(text->GetText().begin(), text->GetText().end());

  // The slide's own record wins; a draw on another thread leaves the text as it is.
  CPHeaderFooterSettings own = hf;
  own.SetFooterText(u"Annual");
  slide->SetHeaderFooter(&own);
  const std::u16string before = text->GetText();
  std::thread([&] {
    Canvas b;
    slide->Draw(b.context.get());
  }).join();
  EXPECT_EQ(text->GetText(), before);
}

TEST_F(DrawFixture, DrawingElsewhereChangesNothingWhileTheUiThreadEdits) {
  CPNormalSlide* slide = AddSlide();
  slide->SetLayout(3);  // pending: only the UI thread applies it
  std::thread([&] {
    Canvas c;
    slide->Draw(c.context.get());
  }).join();
  EXPECT_EQ(slide->PendingLayout(), 3);
  EXPECT_EQ(slide->GetPlaceholder(13), nullptr);
  Canvas ui;
  slide->Draw(ui.context.get());
  EXPECT_EQ(slide->PendingLayout(), 0);
  EXPECT_NE(slide->GetPlaceholder(13), nullptr);

  // A thumbnail worker draws the slide and its master again and again while the UI thread changes the
  // layout, draws and moves the master: the locks keep them apart and in one order.
  std::atomic<bool> stop{false};
  std::atomic<int> drawn{0};
  std::thread worker([&] {
    Canvas c;
    while (!stop.load()) {
      slide->Draw(c.context.get());
      master->Draw(c.context.get());
      ++drawn;
    }
  });
  for (int i = 0; i < 40; ++i) {
    slide->SetLayout(i % 2 ? 3 : 5);
    if (i % 3 == 0) slide->Synchronize();
    Canvas c;
    slide->Draw(c.context.get());
    AddBox(slide, CPRectF(10.0f * i, 10, 10.0f * i + 5, 20), kBlue);
  }
  while (drawn.load() < 3) std::this_thread::yield();
  stop = true;
  worker.join();
  slide->Synchronize();
  EXPECT_EQ(slide->PendingLayout(), 0);
  EXPECT_EQ(slide->GetLayoutKind(), 3);
}

struct HalfMapping : IPCoordsMapping {
  void SlideToDevice(const CPPointF& in, CPPointF& out) override { out = {in.x / 2, in.y / 2}; }
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.right / 2, in.top / 2, in.left / 2, in.bottom / 2);  // mirrored
  }
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.right * 2, in.top * 2, in.left * 2, in.bottom * 2);
  }
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override { out = {in.x * 2, in.y * 2}; }
} g_half;
IPCoordsMapping* ResolveHalf(CPSlideShowWnd*) { return &g_half; }

TEST_F(DrawFixture, ShapesGoOnTopAndTheShowMeasuresTheSlide) {
  CPNormalSlide* slide = AddSlide();
  const CPRectF r(100, 100, 200, 150);
  CPRef<CPSlideObject> shape;
  slide->CreateShape(shape, 1, &r);
  ASSERT_TRUE(shape);
  EXPECT_LE(shape->GetPlaceholderType(), 0);  // no placeholder
  EXPECT_EQ(shape->GetBounds(), r);
  EXPECT_EQ(slide->GetObjectById(shape->GetClientId()), shape.get());
  CPDrawingGroupIterator it;
  slide->GetReverseDrawingIterator(it);
  EXPECT_EQ(it.GetCurrentObject(), shape.get());  // at the top of the drawing order

  CPSSObject* face = slide->GetSlideShowObject();
  EXPECT_EQ(face->GetWidth(), 0);  // not shown
  const auto previous = show_host::SetMappingResolver(&ResolveHalf);
  slide->SetShowState(reinterpret_cast<CPSlideShowWnd*>(0x10));
  EXPECT_EQ(face->GetWidth(), 360);
  EXPECT_EQ(face->GetHeight(), 270);
  slide->ClearShowState(nullptr);
  EXPECT_EQ(face->GetHeight(), 0);
  show_host::SetMappingResolver(previous);
}

struct FrameColours : IPSchemeColorsTarget {
  std::vector<std::int32_t> got;
  void OnSchemeColors(IAttributeSet* colors) override {
    for (std::int32_t id : {385, 448, 513}) {
      std::int32_t v = -1;
      colors->Lookup(id, 0, &v);
      got.push_back(v);
    }
  }
};

TEST_F(DrawFixture, CurrentSlidesSchemeColoursReachTheMainFrame) {
  CPNormalSlide* slide = AddSlide();
  CPColorScheme s = Scheme(kRed, kBlue);
  s.SetColor(scheme::kText, kGreen);
  s.SetColor(scheme::kShadow, kYellow);
  master->SetColorScheme(s, false);
  scheme_colors::Notify(slide);  // no target: nothing to do
  FrameColours frame;
  IPSchemeColorsTarget* previous = scheme_colors::Install(&frame);
  scheme_colors::Notify(nullptr);
  EXPECT_TRUE(frame.got.empty());
  scheme_colors::Notify(slide);  // the slide follows its master's scheme
  const std::vector<std::int32_t> expected{std::int32_t(kBlue), std::int32_t(kGreen), std::int32_t(kYellow)};
  EXPECT_EQ(frame.got, expected);
  // Selecting a slide tells the frame too.
  frame.got.clear();
  doc->EnsureSelection()->SelectSlide(slide, select_flags::kReplace);
  EXPECT_EQ(frame.got, expected);
  scheme_colors::Install(previous);
}

/// A stand-in for the text engine's renderer: one black cell of 10 x 12 points per character of the
/// object's text, from the top-left corner of the box it is given.
struct BarTextDraw final : CPTextDraw {
  std::unique_ptr<gfx::Picture> DrawObjectText(CPSlideObject* o, const CPRectF& box,
                                               IDrawingsDrawContext* context) override {
    auto* text = o ? dynamic_cast<CPText*>(o->GetText()) : nullptr;
    gfx::Dc* dc = context->GetDrawDC(drawing::paint::kOutputDC);
    if (!text || !dc) return nullptr;
    drawing::paint::Matrix3 m;
    context->GetTransform(&m);
    float l = 0, t = 0, r = 0, b = 0;
    m.Map(box.left, box.top, &l, &t);
    m.Map(box.left + 10.0f * static_cast<float>(text->GetText().size()), box.top + 12, &r, &b);
    dc->FillSolidRect({int(l), int(t), int(r), int(b)}, RGB(0, 0, 0));
    context->ReleaseDrawDC(dc);
    boxes.push_back(box);
    return nullptr;
  }
  std::unique_ptr<gfx::Picture> DrawTextBuffer(IDrawingsDrawContext*, CPSlideObject*, std::u16string_view,
                                               const CPRectF&, std::int32_t, std::int32_t) override {
    return nullptr;
  }
  std::vector<CPRectF> boxes;
};

struct PrintHost final : IPDrawingOperationHost {
  CPTextDraw* GetTextDraw() override { return &text; }
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  std::int32_t GetTargetKind() override { return draw_target::kPrint; }
  BarTextDraw text;
};

/// A notes page (540 x 720 points) at one pixel per point.
struct NotesCanvas {
  gfx::Bitmap bitmap{540, 720};
  std::unique_ptr<gfx::Dc> dc = gfx::Dc::ForBitmap(bitmap);
  ComRef<IDrawingsDrawContext> context{drawing::paint::CreateDrawContext()};
  PrintHost host;
  explicit NotesCanvas() {
    dc->FillSolidRect({0, 0, 540, 720}, kGrey);
    context->SetDC(dc.get());
    EXPECT_EQ(context->SetViewport({0, 0, 540, 720}, {0, 0, 540, 720}), S_OK);
    context->UpdateTransform();
    context->SetHost(static_cast<IPDrawingOperationHost*>(&host));
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
};

TEST_F(DrawFixture, NotesPageShowsItsSlideAndItsNotesWhereItsPlaceholdersAre) {
  master->SetBackground(SolidBackground(kBlue));
  CPNormalSlide* first = AddSlide();
  CPNormalSlide* second = AddSlide();
  AddBox(first, CPRectF(360, 270, 720, 540), kYellow);  // the bottom right quarter of slide 1
  AddBox(second, CPRectF(0, 0, 360, 270), kGreen);      // the top left quarter of slide 2
  auto* page = dynamic_cast<CPNotesSlide*>(second->GetNotesPage(true));
  ASSERT_NE(page, nullptr);
  page->SetNotesText(u"Notes");
  std::uint32_t paper = 0;
  ASSERT_TRUE(doc->GetNotesMaster()->GetSchemeColor(scheme::kBackground, paper));

  NotesCanvas c;
  page->Draw(c.context.get());
  // The slide picture (90, 54, 450, 324) shows slide 2 at half its size: its green quarter covers
  // (90, 54) to (270, 189), the master's blue the rest.
  EXPECT_PIXEL(c, 92, 56, kGreen, 8);
  EXPECT_PIXEL(c, 180, 120, kGreen, 8);
  EXPECT_PIXEL(c, 268, 187, kGreen, 8);
  EXPECT_PIXEL(c, 272, 120, kBlue, 8);
  EXPECT_PIXEL(c, 400, 250, kBlue, 8);
  EXPECT_PIXEL(c, 448, 322, kBlue, 8);
  // Outside the picture: the notes master's paper.
  EXPECT_PIXEL(c, 88, 52, paper, 8);
  EXPECT_PIXEL(c, 452, 200, paper, 8);
  EXPECT_PIXEL(c, 270, 333, paper, 8);
  EXPECT_PIXEL(c, 20, 700, paper, 8);
  // The notes text from the top left of the body (54, 342): five cells of 10 points.
  ASSERT_EQ(c.host.text.boxes.size(), 1u);
  EXPECT_EQ(c.host.text.boxes[0], CPNotesSlide::BodyRect());
  EXPECT_PIXEL(c, 56, 344, RGB(0, 0, 0), 8);
  EXPECT_PIXEL(c, 102, 352, RGB(0, 0, 0), 8);
  EXPECT_PIXEL(c, 106, 348, paper, 8);
  EXPECT_PIXEL(c, 56, 356, paper, 8);

  // The first slide's notes page shows the first slide: its yellow quarter, no green.
  NotesCanvas d;
  first->GetNotesPage(true)->Draw(d.context.get());
  EXPECT_PIXEL(d, 400, 250, kYellow, 8);
  EXPECT_PIXEL(d, 180, 120, kBlue, 8);
  EXPECT_TRUE(d.host.text.boxes.empty());  // no notes: nothing to write
}

}  // namespace
