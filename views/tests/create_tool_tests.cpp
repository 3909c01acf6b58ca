// The create tools driven through the slide view offscreen: the shape tool (click, threshold, Shift,
// Ctrl, snapping to the slide sides, Escape), the connector tool (sites while hovering, gluing,
// arrowheads, one registration per glued end), the line tool's styles, the curve tool's control
// points, and creation that fails.
#include "views/tests/ToolFixture.h"

#include <cmath>
#include <cstring>

#include "platform/drawing/Drawing.h"
#include "views/CPCreateStates.h"
#include "views/CPLineTools.h"

namespace {

using namespace tool_test;

/// A slide whose factory makes nothing.
class BarrenSlide final : public CPNormalSlide {
public:
  // Has the signature SetSlideClasses takes, so the document can make these in place of normal
  // slides.
  static CPSlide* Make() { return new BarrenSlide; }
  // Succeeds in form but hands back null, which sends callers down their path for a failed
  // creation.
  void CreateObject(CPRef<CPSlideObject>& out, std::int32_t, std::int32_t) override { out.reset(); }
};

// Both kinds of snapping start switched off, so the bounds of a new shape can be compared with the
// pointer's own position. Tests that examine snapping turn on the one they need.
struct CreateTest : ToolTest {
  CreateTest() {
    doc->Settings().SetSnapToGrid(false);
    GlobalSettings().SetSnapObjectToSlideSide(false);
  }
  // This setting outlives the test, unlike the document's own, so it is switched off again for
  // whatever runs next.
  ~CreateTest() override { GlobalSettings().SetSnapObjectToSlideSide(false); }
  // Compared before and after an action, since preparing the slide may already have left records.
  std::int32_t UndoCount() { return doc->UndoHistory().UndoCount(); }
  // The last object in drawing order, which after a creation is the newest; null on an empty
  // slide.
  CPSlideObject* Top() {
    auto all = Objects();
    return all.empty() ? nullptr : all.back();
  }
  // -1 covers a failed call as well as a property that is not set, so the tests read -1 on an
  // arrowhead property as no arrowhead.
  static std::int32_t Property(CPSlideObject* o, std::int32_t id) {
    ComRef<IAttributeSet> a;
    std::int32_t v = -1;
    if (o->ClientDrawing()->GetAttributes(a.Receive()) != S_OK || a->Lookup(id, 0, &v) != S_OK) return -1;
    return v;
  }
  /// The points of a drawing's outline, in slide units, each with its record kind (0 start, 1 line,
  /// 2 cubic).
  static std::vector<std::pair<CPPointF, int>> Path(CPSlideObject* o) {
    std::vector<std::pair<CPPointF, int>> out;
    ComRef<IDrawingPathData> data;
    std::vector<std::uint8_t> block;
    // Reads a block with a 40-byte header, whose first four bytes hold the count, followed by
    // records of 24 bytes: x and y as doubles, then the flags. A drawing without path data, or a
    // block shorter than the header, gives an empty list.
    if (FAILED(data.Attach(o->ClientDrawing())) || !data || data->GetPathData(&block) != S_OK || block.size() < 40)
      return out;
    std::int32_t count = 0;
    std::memcpy(&count, block.data(), 4);
    // The second condition stops after the last complete record, whatever the count says. A block
    // of 100 bytes yields two points: the second ends at 88, and a third would need 112.
    for (std::int32_t i = 0; i < count && 40 + 24 * (i + 1) <= static_cast<std::int32_t>(block.size()); ++i) {
      double x = 0, y = 0;
      std::uint32_t flags = 0;
      std::memcpy(&x, block.data() + 40 + 24 * i, 8);
      std::memcpy(&y, block.data() + 48 + 24 * i, 8);
      std::memcpy(&flags, block.data() + 56 + 24 * i, 4);
      // The kind is in the low four bits of the flags; the others are masked off.
      out.push_back({CPPointF{static_cast<float>(x), static_cast<float>(y)}, static_cast<int>(flags & 0xF)});
    }
    return out;
  }
  /// The index of the site of `sites` at the point, -1 when none is there.
  static std::int32_t SiteAt(CPSlideObject* o, float x, float y) {
    // Also -1 when the drawing offers no connection sites. A caller comparing with another index
    // that may be -1 has to rule that value out separately.
    ComRef<IConnectionSites> sites;
    std::int32_t n = 0;
    if (FAILED(sites.Attach(o->ClientDrawing())) || !sites || sites->GetCount(&n) != S_OK) return -1;
    for (std::int32_t i = 0; i < n; ++i) {
      float sx = 0, sy = 0;
      if (sites->GetSite(i, &sx, &sy) == S_OK && std::fabs(sx - x) < 0.01f && std::fabs(sy - y) < 0.01f) return i;
    }
    return -1;
  }
  static void ExpectPoint(const CPPointF& got, const CPPointF& want, const char* what) {
    // EXPECT rather than ASSERT, so in a loop over points each mismatch is reported.
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
  }
};

// ---- the shape tool ------------------------------------------------------------------------------

TEST_F(CreateTest, AClickWithTheTextBoxToolMakesA50PointBoxAtTheReleaseAndOpensItsEditor) {
  // Follows one click through to the end: a single object, selected and open in the editor, one
  // undo record, and the tool back in its select state without capture.
  slide = AddSlide();
  Open();
  RecordingEditor editor;
  // The view gets a pointer to a local, so the editor is closed and detached at the end of the
  // test, before it goes out of scope and before the fixture destroys the view.
  view->SetTextEdit(&editor);
  tool->StartCreate(202, CPNormalShape1::GetInstance(), 0);
  EXPECT_EQ(tool->GetCreateKind(), 202);
  QTest::keyClick(view.get(), Qt::Key_Escape);  // before the press: the tool stays armed
  EXPECT_EQ(tool->GetState(), CPNormalShape1::GetInstance());
  const std::int32_t undo = UndoCount();
  log.hints.clear();
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(200, 150));
  // The expected corner comes from the release the tool recorded, not from (200, 150), because Dev
  // drops the fraction of a pixel.
  const CPToolEvent at = tool->Left().release;
  ASSERT_EQ(Objects().size(), 1u);
  CPSlideObject* box = Top();
  const CPRectF b = box->GetBounds();
  EXPECT_FLOAT_EQ(b.left, at.x);
  EXPECT_FLOAT_EQ(b.top, at.y);
  EXPECT_FLOAT_EQ(b.right, at.x + 50);
  EXPECT_FLOAT_EQ(b.bottom, at.y + 50);
  EXPECT_EQ(editor.owner, box);
  EXPECT_TRUE(Selected(box));
  EXPECT_EQ(selection->GetObjectCount(), 1);
  EXPECT_TRUE(log.Saw(0x10000));
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->GetCreateKind(), 0);
  EXPECT_FALSE(tool->HasCapture());
  editor.EndEdit();
  box->Deactivate();
  view->SetTextEdit(nullptr);
}

TEST_F(CreateTest, ADragThatStaysWithinThePointInOneDirectionNeverDragsTheBox) {
  slide = AddSlide();
  Open();
  tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
  // The pointer moves 80 pixels across and none down. The distance along x alone does not start
  // the second stage, so the release is treated as a click and gives the 50 x 50 box at that
  // point.
  const QPoint from = Dev(100, 300), to = from + QPoint(80, 0);
  Drag(from, to, Qt::NoModifier, false);
  EXPECT_EQ(tool->GetState(), CPNormalShape1::GetInstance());
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
  const CPToolEvent at = tool->Left().release;
  ASSERT_EQ(Objects().size(), 1u);
  const CPRectF b = Top()->GetBounds();
  EXPECT_FLOAT_EQ(b.left, at.x);
  EXPECT_FLOAT_EQ(b.top, at.y);
  EXPECT_FLOAT_EQ(b.Width(), 50);
  EXPECT_FLOAT_EQ(b.Height(), 50);
}

TEST_F(CreateTest, ShiftKeepsTheShapeSquareCtrlCentresItOnThePressAndBothGiveACentredSquare) {
  slide = AddSlide();
  Open();
  // The pointer ends W right of and H below the press, W > H: by hand, the boxes are
  enum Kind { Plain, Square, Centred, CentredSquare };
  const std::pair<Qt::KeyboardModifiers, Kind> cases[] = {{Qt::NoModifier, Plain},
                                                          {Qt::ShiftModifier, Square},
                                                          {Qt::ControlModifier, Centred},
                                                          {Qt::ShiftModifier | Qt::ControlModifier, CentredSquare}};
  // The tool falls back to its select state after each shape, so it is armed again for each case.
  // The shapes stay on the slide, which is why four are counted at the end.
  for (const auto& [mods, kind] : cases) {
    tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
    const QPoint from = Dev(300, 200), to = from + QPoint(90, 40);
    QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
    // MoveTo carries the modifiers, which Drag's moves would leave out.
    for (int i = 1; i <= 4; ++i) MoveTo(from + (to - from) * i / 4, Qt::LeftButton, mods);
    ASSERT_EQ(tool->GetState(), CPNormalShape2::GetInstance());
    QTest::mouseRelease(view.get(), Qt::LeftButton, mods, to);
    // If a pixel were one slide unit, the press at (300, 200) and w = 90, h = 40 would give: plain
    // (300, 200) to (390, 240), square (300, 200) to (390, 290), centred (210, 160) to (390, 240),
    // centred square (210, 110) to (390, 290).
    const CPPointF s = SlidePoint(from), p = SlidePoint(to);
    const float w = p.x - s.x, h = p.y - s.y;
    // The expected squares take their side from w, which holds only while the horizontal distance
    // is the longer one.
    ASSERT_GT(w, h);
    CPRectF want;
    switch (kind) {
      case Plain: want = CPRectF(s.x, s.y, p.x, p.y); break;
      case Square: want = CPRectF(s.x, s.y, s.x + w, s.y + w); break;  // square towards the pointer
      case Centred: want = CPRectF(s.x - w, s.y - h, s.x + w, s.y + h); break;
      case CentredSquare: want = CPRectF(s.x - w, s.y - w, s.x + w, s.y + w); break;
    }
    const CPRectF b = Top()->GetBounds();
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_NEAR(b.left, want.left, 0.01);
    EXPECT_NEAR(b.top, want.top, 0.01);
    EXPECT_NEAR(b.right, want.right, 0.01);
    EXPECT_NEAR(b.bottom, want.bottom, 0.01);
  }
  EXPECT_EQ(Objects().size(), 4u);
}

TEST_F(CreateTest, WithSnappingToTheSlideSidesAPressNearAnEdgeStartsOnIt) {
  slide = AddSlide();
  Open();
  GlobalSettings().SetSnapObjectToSlideSide(true);  // within 10 points
  tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
  const QPoint from = Dev(4, 120), to = Dev(150, 220);
  // Makes sure the pressed pixel really lies within the snapping distance at this view size.
  ASSERT_LT(SlidePoint(from).x, 10);
  Drag(from, to);
  ASSERT_EQ(Objects().size(), 1u);
  const CPRectF b = Top()->GetBounds();
  // The axes snap separately: x is pulled to 0, while y, far from the top and bottom sides, stays
  // where it was pressed.
  EXPECT_FLOAT_EQ(b.left, 0);
  EXPECT_NEAR(b.top, SlidePoint(from).y, 0.01);
}

TEST_F(CreateTest, EscapeInTheSecondStageLeavesNoObjectAndNoUndoRecord) {
  slide = AddSlide();
  Open();
  tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
  const std::int32_t undo = UndoCount();
  // Left unreleased: the second stage has started and its object exists, so Escape has something
  // to take back.
  Drag(Dev(100, 100), Dev(200, 200), Qt::NoModifier, false);
  ASSERT_EQ(tool->GetState(), CPNormalShape2::GetInstance());
  ASSERT_NE(tool->GetCreatedObject(), nullptr);
  log.hints.clear();
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->GetCreatedObject(), nullptr);
  EXPECT_TRUE(log.Saw(0x10002));
  // The button comes up after the cancel, as it would under a user's hand. That late release must
  // make nothing and leave no undo record.
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(200, 200));
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_FALSE(tool->HasCapture());
}

// ---- the connector tool --------------------------------------------------------------------------

TEST_F(CreateTest, TheConnectorShowsSitesWhileHoveringGluesItsStartAndLeavesItsEndAtThePointer) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  tool->StartCreate(32, CPConnectorState1::GetInstance(), 2);
  // No button is down, so the sites have to appear from hovering over the box alone.
  MoveTo(Dev(150, 125));
  const QImage shown = Grab();
  ComRef<IConnectionSites> sites;
  ASSERT_TRUE(SUCCEEDED(sites.Attach(box->ClientDrawing())) && sites);
  std::int32_t n = 0;
  sites->GetCount(&n);
  // The middles of the four sides: (100, 125), (200, 125), (150, 100) and (150, 150).
  ASSERT_EQ(n, 4);
  for (std::int32_t i = 0; i < n; ++i) {
    float x = 0, y = 0;
    sites->GetSite(i, &x, &y);
    // A marker is centred on each site, so its exact pixel is pure blue, a colour found in neither
    // the box nor the background.
    EXPECT_EQ(shown.pixel(Dev(x, y)), qRgb(0, 0, 255)) << i;
  }
  EXPECT_EQ(view->GetTool()->OnSetCursor(150, 125, 0x200), tool_cursor::kSites);
  EXPECT_EQ(view->GetTool()->OnSetCursor(500, 400, 0x200), tool_cursor::kCrosshair);

  // The press near the right side glues the start to the middle of that side; the end stays over
  // empty space.
  const QPoint to = Dev(420, 320);
  // (196, 126) is about 4 units from the site at (200, 125) and over 50 from those at the top and
  // bottom, so there is no doubt which site is meant.
  Drag(Dev(196, 126), to);
  ASSERT_EQ(Objects().size(), 2u);
  CPSlideObject* line = Top();
  ComRef<IConnector> connector;
  ASSERT_TRUE(SUCCEEDED(connector.Attach(line->ClientDrawing())) && connector);
  std::int32_t connected = 0, site = -1;
  // Index 0 is the connector's start and 1 its end.
  connector->IsConnected(0, &connected);
  connector->GetConnectedSite(0, &site);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(site, SiteAt(box, 200, 125));
  // `site` starts at -1 and SiteAt answers -1 when it finds nothing, so the comparison above would
  // also hold if both had failed. This excludes that.
  EXPECT_GE(site, 0);
  connector->IsConnected(1, &connected);
  EXPECT_EQ(connected, 0);
  float x = 0, y = 0;
  connector->GetEndPoint(1, &x, &y);
  // The free end goes through the document's snapping, so the expected point does too; with the
  // grid off in this fixture the two should hardly differ.
  const CPPointF end = doc->SnapPoint(SlidePoint(to));
  EXPECT_NEAR(x, end.x, 0.01);
  EXPECT_NEAR(y, end.y, 0.01);
  // Extra 2: arrowheads at both ends.
  EXPECT_EQ(Property(line, 464), 1);
  EXPECT_EQ(Property(line, 465), 1);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());

  // Extra 3: none.
  tool->StartCreate(32, CPConnectorState1::GetInstance(), 3);
  // Both ends are over empty space, away from the box, so this connector is about the arrowheads
  // only.
  Drag(Dev(400, 100), Dev(500, 200));
  ASSERT_EQ(Objects().size(), 3u);
  EXPECT_EQ(Property(Top(), 464), -1);
  EXPECT_EQ(Property(Top(), 465), -1);
}

TEST_F(CreateTest, AConnectorEndMovedAboutAShapeKeepsOneRegistration) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  // The number of registrations is read from the concrete drawing class, hence the cast from the
  // interface.
  auto* shape = dynamic_cast<drawing::ShapeDrawing*>(box->ClientDrawing());
  ASSERT_NE(shape, nullptr);
  tool->StartCreate(33, CPConnectorState1::GetInstance(), 0);
  // Starts over empty space, so the start is not glued and each registration counted on the box
  // comes from the moving end.
  const QPoint from = Dev(400, 300);
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
  // Over the box, near each of its four sites in turn, 100 moves.
  const QPoint near[4] = {Dev(104, 125), Dev(196, 125), Dev(150, 103), Dev(150, 147)};
  for (int i = 0; i < 100; ++i) {
    // Five moves near each site, then the next: i = 0 to 4 use near[0], 5 to 9 near[1], and 20
    // returns to near[0]. i % 2 shifts the pointer by a pixel so that neighbouring moves differ.
    // The last, i = 99, is near[3], the bottom site.
    MoveTo(near[(i / 5) % 4] + QPoint(i % 2, 0), Qt::LeftButton);
    // At most one rather than exactly one, because the first move only starts the second stage and
    // need not have glued the end yet. More than one would mean that an old registration stayed
    // when the end took another site.
    ASSERT_LE(shape->ConnectionCount(), 1u) << i;
  }
  EXPECT_EQ(shape->ConnectionCount(), 1u);
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, near[3]);
  EXPECT_EQ(shape->ConnectionCount(), 1u);
  ComRef<IConnector> connector;
  ASSERT_TRUE(SUCCEEDED(connector.Attach(Top()->ClientDrawing())) && connector);
  std::int32_t site = -1;
  connector->GetConnectedSite(1, &site);
  EXPECT_EQ(site, SiteAt(box, 150, 150));  // the bottom
  // Moving the end off the shape lets the registration go.
  tool->StartCreate(33, CPConnectorState1::GetInstance(), 0);
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(400, 350));
  MoveTo(Dev(300, 350), Qt::LeftButton);  // the first move only starts the second stage
  MoveTo(near[0], Qt::LeftButton);
  // One from the finished connector and one from the end now being moved.
  EXPECT_EQ(shape->ConnectionCount(), 2u);
  MoveTo(Dev(300, 350), Qt::LeftButton);
  EXPECT_EQ(shape->ConnectionCount(), 1u);
  // Escape abandons the second connector, leaving the box and the first one as the two objects.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(300, 350));
  EXPECT_EQ(Objects().size(), 2u);
}

// ---- the line tool -------------------------------------------------------------------------------

TEST_F(CreateTest, Style1DrawsFromTheSnappedPressToTheSnappedReleaseWithTheEndArrowhead) {
  // Overrides the constructor's setting. It belongs to this test's document and goes with it, so
  // nothing has to be restored.
  doc->Settings().SetSnapToGrid(true);
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPLineState1::GetInstance(), 1);
  const QPoint from = Dev(101, 103), to = Dev(303, 207);
  Drag(from, to, Qt::NoModifier, false);
  // The drag is not released yet, so the second stage and its feedback can still be examined.
  auto* stage = dynamic_cast<CPLineState2*>(tool->GetState());
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->Feedback().Items().size(), 1u);  // the rubber line alone
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_EQ(Objects().size(), 1u);
  const CPPointF a = doc->SnapPoint(SlidePoint(from)), b = doc->SnapPoint(SlidePoint(to));
  // Guards the test itself: if the press already lay on the grid, a snapped and an unsnapped start
  // would look the same.
  ASSERT_NE(a.x, SlidePoint(from).x);  // the grid moved it
  const CPRectF r = Top()->GetBounds();
  EXPECT_NEAR(r.left, a.x, 0.01);
  EXPECT_NEAR(r.top, a.y, 0.01);
  EXPECT_NEAR(r.right, b.x, 0.01);
  EXPECT_NEAR(r.bottom, b.y, 0.01);
  // 465 belongs to the end of the line and 464 to its start, where no arrowhead was set.
  EXPECT_EQ(Property(Top(), 465), 1);
  EXPECT_EQ(Property(Top(), 464), -1);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
}

TEST_F(CreateTest, ClickMoveClickMakesAStraightLineWithoutARubberLineBetweenTheClicks) {
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPLineState1::GetInstance(), 0);
  const QPoint first = Dev(100, 300), second = Dev(400, 200);
  // Press and release at the same place do not finish the line; the tool goes to its second stage
  // and waits for another click.
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, first);
  auto* stage = dynamic_cast<CPLineState2*>(tool->GetState());
  ASSERT_NE(stage, nullptr);
  // Moves without a button.
  for (int i = 1; i <= 4; ++i) MoveTo(first + (second - first) * i / 4);
  EXPECT_TRUE(stage->Feedback().Empty());
  EXPECT_TRUE(Objects().empty());
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, second);
  ASSERT_EQ(Objects().size(), 1u);
  const CPRectF r = Top()->GetBounds();
  // The line rises from y = 300 to y = 200, and its bounds keep that direction: top holds the
  // start and is larger than bottom. Code that expects ordered sides must sort them first.
  ExpectPoint(CPPointF{r.left, r.top}, SlidePoint(first), "start");
  ExpectPoint(CPPointF{r.right, r.bottom}, SlidePoint(second), "end");
  EXPECT_EQ(Property(Top(), 465), -1);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
}

TEST_F(CreateTest, APolylineFollowsItsClicksAndEndsWithTheDoubleClickPoint) {
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPLineState1::GetInstance(), 4);
  const QPoint a = Dev(100, 100), b = Dev(300, 120), c = Dev(250, 300);
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, a);
  auto* stage = dynamic_cast<CPLineState2*>(tool->GetState());
  ASSERT_NE(stage, nullptr);
  MoveTo(b);
  // The rubber segment runs from the last fixed point to the pointer.
  const auto dev = [&](QPoint p) {
    // Feedback items are compared for equality, so the expected ones must be rounded the same way:
    // the slide point is cut to whole units, 300.6 to 300, and only then turned into device
    // pixels. Dev or the original pixel could be off by one.
    base::Point d{static_cast<int>(SlidePoint(p).x), static_cast<int>(SlidePoint(p).y)};
    view->SlideToDevice(d);
    return d;
  };
  ASSERT_EQ(stage->Feedback().Items().size(), 1u);
  EXPECT_EQ(stage->Feedback().Items()[0], gfx::FeedbackItem::Line(dev(a), dev(b)));
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, b);
  MoveTo(c);
  ASSERT_EQ(stage->Feedback().Items().size(), 2u);  // the fixed segment and the rubber one
  EXPECT_EQ(stage->Feedback().Items()[1], gfx::FeedbackItem::Line(dev(b), dev(c)));
  EXPECT_TRUE(Objects().empty());
  // Taken with two points already fixed: nothing is recorded until the polyline is finished, and
  // then there is a single record for the whole of it.
  const std::int32_t undo = UndoCount();
  DoubleClick(c);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(UndoCount(), undo + 1);
  const auto path = Path(Top());
  // The last point appears twice. The double click's first click fixes c like any other click, and
  // ending the polyline adds the same place again.
  const CPPointF want[] = {SlidePoint(a), SlidePoint(b), SlidePoint(c), SlidePoint(c)};
  ASSERT_EQ(path.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    ExpectPoint(path[i].first, want[i], "polyline point");
    // The first record starts the path; the others are straight segments.
    EXPECT_EQ(path[i].second, i == 0 ? 0 : 1);
  }
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_FALSE(tool->HasCapture());

  // Escape abandons a polyline.
  tool->StartCreate(20, CPLineState1::GetInstance(), 4);
  // Two fixed points are abandoned here. The object and undo counts stay those of the finished
  // polyline above.
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, a);
  MoveTo(b);
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, b);
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(Objects().size(), 1u);
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_FALSE(tool->HasCapture());
}

TEST_F(CreateTest, AFreehandLinePassesThroughEveryCollectedPoint) {
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPLineState1::GetInstance(), 5);
  const QPoint from = Dev(100, 100);
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
  std::vector<QPoint> trail;
  // The heights are 3 * i * i modulo 70: 3, 12, 27, 48, then 75 wraps to 5. The jagged trail makes
  // a point that was smoothed away or left out show up.
  for (int i = 1; i <= 12; ++i) trail.push_back(from + QPoint(i * 15, (i * i * 3) % 70));
  for (const QPoint& p : trail) MoveTo(p, Qt::LeftButton);
  auto* stage = dynamic_cast<CPLineState2*>(tool->GetState());
  ASSERT_NE(stage, nullptr);
  // Copied, because the release ends the stage that owns the points.
  std::vector<CPPointF> collected = stage->Points();
  // Twelve moves give twelve points: the first move only starts the second stage, and the press
  // takes its place in the list.
  EXPECT_EQ(collected.size(), trail.size());  // the press, then every move after the first
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, trail.back());
  // The release adds a point of its own, at the same place as the last move, so the path has
  // thirteen.
  collected.push_back(SlidePoint(trail.back()));
  ASSERT_EQ(Objects().size(), 1u);
  const auto path = Path(Top());
  ASSERT_EQ(path.size(), collected.size());
  ExpectPoint(collected[0], SlidePoint(from), "the press");
  for (std::size_t i = 0; i < path.size(); ++i) ExpectPoint(path[i].first, collected[i], "freehand point");
}

TEST_F(CreateTest, ALineWhoseCreationFailsLeavesTheSelectStateAndNothingOnTheSlide) {
  // Must come before AddSlide, which makes the slide through the registered factory. The master
  // was made in the fixture's constructor and is not affected.
  doc->SetSlideClasses(&BarrenSlide::Make, &CPMasterSlide::Make);
  slide = AddSlide();
  // Confirms that the failing factory is in use; with a normal slide the checks below would mean
  // something else.
  ASSERT_NE(dynamic_cast<BarrenSlide*>(slide), nullptr);
  Open();
  const std::int32_t undo = UndoCount();
  // These styles end with the release, so one drag covers each. The polyline ends with a double
  // click and is tried separately below.
  for (std::int32_t style : {0, 2, 5}) {
    tool->StartCreate(20, CPLineState1::GetInstance(), style);
    Drag(Dev(100, 100), Dev(300, 200));
    EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance()) << style;
    // No button may remain noted as pressed, or the next round would begin in the middle of a
    // drag.
    EXPECT_EQ(tool->pressedButton, 0) << style;
  }
  tool->StartCreate(20, CPLineState1::GetInstance(), 4);
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(100, 100));
  MoveTo(Dev(200, 200));
  DoubleClick(Dev(200, 200));
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  // The shape tool gives up at the press.
  tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
  // Creation fails at the press, yet the moves and the release of the same drag still arrive. They
  // must find the tool in a state where they create nothing.
  Drag(Dev(100, 100), Dev(300, 200));
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_TRUE(Objects().empty());
  // One count covers all the failed attempts: none of them may leave an undo record behind.
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_FALSE(tool->HasCapture());
}

// ---- the curve tool ------------------------------------------------------------------------------

TEST_F(CreateTest, TheCurvesControlPointsComeFromThePressesAndDragsWithMirroredHandles) {
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPCurveState1::GetInstance(), 3);
  const QPoint start = Dev(100, 300), handle0 = Dev(150, 220);
  const QPoint anchor1 = Dev(300, 300), drag1 = Dev(360, 360);
  const QPoint anchor2 = Dev(500, 250);
  // The press sets the start anchor, the drag pulls out its handle, and the release keeps the tool
  // in the second stage, waiting for the next anchor.
  Drag(start, handle0);  // the first handle of the start anchor
  auto* stage = dynamic_cast<CPCurveState2*>(tool->GetState());
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->Phase(), 4);
  MoveTo(anchor1);
  EXPECT_FALSE(stage->Feedback().Empty());  // the segment previewed to the pointer
  Drag(anchor1, drag1);
  // The start and the three points of one cubic segment: two control points and the anchor.
  ASSERT_EQ(stage->Points().size(), 4u);
  EXPECT_FALSE(stage->DottedLines().empty() && stage->Feedback().Empty());
  MoveTo(anchor2);
  DoubleClick(anchor2);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());

  const CPPointF s = SlidePoint(start), h0 = SlidePoint(handle0), a1 = SlidePoint(anchor1), d1 = SlidePoint(drag1),
                 a2 = SlidePoint(anchor2);
  // The dragged handle reflected through its anchor, so the curve passes the anchor without a
  // corner. With the anchor at (300, 300) and the handle at (360, 360) the mirror is (240, 240).
  const CPPointF mirrored{2 * a1.x - d1.x, 2 * a1.y - d1.y};
  // start; (first handle, dragged handle, anchor 1); (its mirror, anchor 2, anchor 2): the double
  // click's first click committed a segment ending where it was.
  const CPPointF want[] = {s, h0, d1, a1, mirrored, a2, a2};
  const auto path = Path(Top());
  // One start point and two segments of three points each.
  ASSERT_EQ(path.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    ExpectPoint(path[i].first, want[i], "curve point");
    // Control points carry the cubic kind as well as the anchors, so only the first record
    // differs.
    EXPECT_EQ(path[i].second, i == 0 ? 0 : 2);
  }
}

TEST_F(CreateTest, EscapeInTheCurvesSecondStageLeavesNoObject) {
  slide = AddSlide();
  Open();
  tool->StartCreate(20, CPCurveState1::GetInstance(), 3);
  const std::int32_t undo = UndoCount();
  Drag(Dev(100, 300), Dev(150, 220));
  // One full segment exists by now, but no double click has ended the curve, so it is still the
  // tool's and not yet an object on the slide.
  Drag(Dev(300, 300), Dev(360, 360));
  ASSERT_NE(dynamic_cast<CPCurveState2*>(tool->GetState()), nullptr);
  log.hints.clear();
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  // The same hint as when Escape cancels the shape tool's second stage.
  EXPECT_TRUE(log.Saw(0x10002));
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(UndoCount(), undo);
}

}  // namespace
