// The text services drawing into device contexts: positions at two zooms, the bullet and a tab stop
// on pixels, the selection highlight, the opaque back style, natural size, request-resize, hit
// testing by message and the cursor.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/layout/StoryLayout.h"
#include "platform/textsvc/layout/tests/FontFile.h"
#include "platform/textsvc/tests/TestHost.h"

namespace textsvc::layout {
namespace {

using test::LiberationSans;

// Fixed answers in place of a window: tests read pixels, so every colour the engine asks for must
// be known beforehand, and the cursor calls are kept in order for comparison.
class ZoomHost : public textsvc::test::TestHost {
public:
  HRESULT TxGetExtent(base::Size* s) override {
    *s = extent;
    return S_OK;
  }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
    *s = back;
    return S_OK;
  }
  // One pure colour per role lets a single pixel tell what painted it: blue is the highlight, red
  // the opaque background. Other indices give black, which FirstInk counts as ink.
  COLORREF TxGetSysColor(int index) override {
    if (index == COLOR_HIGHLIGHT) return RGB(0, 0, 255);
    if (index == COLOR_HIGHLIGHTTEXT) return RGB(255, 255, 0);
    if (index == COLOR_WINDOW) return RGB(255, 0, 0);
    return 0;
  }
  void TxSetCursor(HCURSOR, BOOL text) override { cursors.push_back(text); }
  // In hundredths of a millimetre: 15875 / 2540 is 6.25 inches, so 6.25 * 1440 = 9000 twips. The
  // extent stays the same while the bounds double, and that ratio is the zoom.
  base::Size extent{15875, 0};  // 9000 twips wide: 600 pixels at 96 dpi and 100 %
  TXTBACKSTYLE back = TXTBACK_TRANSPARENT;
  std::vector<BOOL> cursors;
};

// The host is declared before the pointer and so outlives it: the destructor body releases the
// engine first, and only then do the members go.
struct Services {
  ZoomHost host;
  ITextServices* ts = nullptr;
  Services() {
    IUnknown* unk = nullptr;
    CreateTextServices(nullptr, &host, &unk);
    // The query takes a second reference; releasing the first leaves `ts` holding the one that the
    // destructor gives back.
    com::QueryInterface(unk, &ts);
    unk->Release();
  }
  ~Services() { ts->Release(); }
  void Load(const char16_t* text) {
    ts->TxSetText(text);
    // The format goes to the selection, so the text must be there and wholly selected first (-1 is
    // the end). The selection is collapsed afterwards so that no highlight gets into the drawings.
    ts->ExSetSel({0, -1});
    CHARFORMAT2W cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR;
    // 240 twips are 12 points, or 16 pixels at 96 dpi; the expectations measure the font at the
    // same 240.
    cf.yHeight = 240;
    SetFace(cf, u"Liberation Sans");
    ts->SetCharFormat(SCF_SELECTION, cf);
    ts->ExSetSel({0, 0});
  }
};

// The context draws into the bitmap, so the bitmap is declared first: it is built before the
// context and destroyed after it.
struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Canvas(int w, int h) : bitmap(w, h), dc(gfx::Dc::ForBitmap(bitmap)) { dc->FillSolidRect({0, 0, w, h}, 0xFFFFFF); }
  // The first column in [x0, x1) with ink darker than mid grey in the rows [y0, y1).
  int FirstInk(int x0, int x1, int y0, int y1) const {
    // Columns are the outer loop, so the first hit is the leftmost ink whatever its row. Without
    // ink the result is -1, which misses the expected positions.
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y) {
        COLORREF c = bitmap.GetPixel(x, y);
        // The channel sum is compared with 384: a grey of 127 gives 381 and is ink, 128 gives 384
        // and is not. Pale antialiased edges are skipped, one reason for the pixel of tolerance in
        // the callers.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) return x;
      }
    return -1;
  }
};

HRESULT Draw(Services& s, gfx::Dc& dc, const base::Rect& bounds, LONG view = TXTVIEW_INACTIVE) {
  return s.ts->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, &dc, nullptr, &bounds, nullptr, nullptr, nullptr, 0, view);
}

// Expected positions are computed from the font's own metrics in twips and then scaled, so the
// same table serves both zooms.
TEST(TextServicesDraw, BulletTabsAndLineOriginsWithinAPixelAtTwoZooms) {
  ASSERT_TRUE(LiberationSans().ok());
  const auto& f = LiberationSans();
  for (int zoom : {1, 2}) {
    SCOPED_TRACE(zoom);
    Services s;
    s.Load(u"A\tLeft\tMid\tEnd\t12.5 one two three four five six seven eight nine ten eleven");
    PARAFORMAT2 pf;
    pf.dwMask = PFM_NUMBERING | PFM_OFFSET | PFM_TABSTOPS | PFM_LINESPACING;
    pf.wNumbering = PFN_BULLET;
    // The offset hangs the text: the bullet stands at 0, while the first line's text and the
    // wrapped lines start at 720.
    pf.dxOffset = 720;
    pf.cTabCount = 4;
    pf.rgxTabs[0] = 2880;
    // The low 24 bits hold the position and the bits above them the alignment: 1 centres, 2 aligns
    // right, 3 aligns on the decimal point.
    pf.rgxTabs[1] = 4320 | (1 << 24);
    pf.rgxTabs[2] = 5760 | (2 << 24);
    pf.rgxTabs[3] = 7200 | (3 << 24);
    // Rule 1 is one and a half lines, hence the factor 1.5 in the second line's expected top.
    pf.bLineSpacingRule = 1;
    s.ts->SetParaFormat(pf);

    // At zoom 1 this is 1/15, so the text offset of 720 twips lands on 10 + 48 = 58; at zoom 2 it
    // lands on 10 + 96 = 106.
    const double px = 96.0 / 1440 * zoom;  // device pixels per twip
    const base::Rect bounds{10, 20, 10 + 600 * zoom, 20 + 200 * zoom};
    Canvas c(20 + 600 * zoom, 40 + 200 * zoom);
    ASSERT_EQ(Draw(s, *c.dc, bounds), S_OK);

    auto devX = [&](double twips) { return 10 + twips * px; };
    // Each entry is the first character after a tab, apart from the first. Centred text starts
    // half its width before the stop, right-aligned text its whole width, and 12.5 only the width
    // of the digits before the point.
    struct Stop {
      LONG cp;
      double x;
    } stops[] = {{0, 720}, {2, 2880}, {7, 4320 - f.Width(u"Mid", 240) / 2}, {11, 5760 - f.Width(u"End", 240)},
                 {15, 7200 - f.Width(u"12", 240)}};
    // Positions come back in the pixels of the drawing above, offset and zoom included, so Draw
    // has to run first.
    for (const Stop& st : stops) EXPECT_NEAR(s.ts->PosFromChar(st.cp).x, devX(st.x), 1.0) << st.cp;

    const double single = f.Ascent(240) + f.Descent(240);  // ascent and descent, no line gap
    StoryLayout lines;  // where the second line starts
    // A separate layout at the host's 9000 twips finds the character where the text wraps, so the
    // test needs no fixed index for it.
    lines.Layout(s.ts->Story(), 9000);
    ASSERT_GE(lines.Lines().size(), 2u);
    base::Point second = s.ts->PosFromChar(lines.Lines()[1].start);
    EXPECT_NEAR(second.x, devX(720), 1.0);
    EXPECT_NEAR(second.y, 20 + 1.5 * single * px, 1.0);
    EXPECT_NEAR(s.ts->PosFromChar(0).y, 20, 1.0);

    // On pixels: the bullet and the stem of the L at their places on the first line.
    int top = 20 + static_cast<int>(0.5 * single * px), bottom = 20 + static_cast<int>(1.5 * single * px);
    EXPECT_NEAR(c.FirstInk(0, 60 * zoom, top, bottom), devX(f.LeftBearing(0x2022, 240)), 1.0);
    // The search starts five pixels before the stop, at 197 for zoom 1 (10 + 192 - 5), which keeps
    // the A and the bullet out of the window.
    int l0 = static_cast<int>(devX(2880)) - 5;
    EXPECT_NEAR(c.FirstInk(l0, l0 + 20 * zoom, top, bottom), devX(2880 + f.LeftBearing(u'L', 240)), 1.0);
  }
}

TEST(TextServicesDraw, SelectionShowsInTheActiveViewAndOpaqueBackFillsTheBounds) {
  Services s;
  s.Load(u"Left right");
  s.ts->ExSetSel({0, 4});
  const base::Rect bounds{0, 0, 600, 100};
  std::vector<base::Rect> rects;
  ASSERT_EQ(s.ts->TxGetSelectionRects({0, 4}, &rects), S_OK);
  ASSERT_EQ(rects.size(), 1u);
  // One row under the top of the rectangle there is background but no glyph, so the pixel shows
  // the highlight alone.
  base::Point probe{(rects[0].left + rects[0].right) / 2, rects[0].top + 1};  // above the letters
  {
    Canvas c(600, 100);
    Draw(s, *c.dc, bounds, TXTVIEW_INACTIVE);
    EXPECT_EQ(c.bitmap.GetPixel(probe.x, probe.y), 0xFFFFFFu);
  }
  {
    Canvas c(600, 100);
    Draw(s, *c.dc, bounds, TXTVIEW_ACTIVE);
    EXPECT_EQ(c.bitmap.GetPixel(probe.x, probe.y), RGB(0, 0, 255));
    // Forty pixels past the selection the same row is still white: the highlight ends with the
    // selected text.
    EXPECT_EQ(c.bitmap.GetPixel(rects[0].right + 40, probe.y), 0xFFFFFFu);
  }
  {
    s.host.back = TXTBACK_OPAQUE;
    Canvas c(700, 150);
    // The canvas is larger than the bounds on all sides. The point (600, 110) is inside them and
    // clear of the text, (660, 110) is beyond the right edge at 650, so the fill must stop at the
    // bounds.
    Draw(s, *c.dc, {50, 20, 650, 120});
    EXPECT_EQ(c.bitmap.GetPixel(600, 110), RGB(255, 0, 0));
    EXPECT_EQ(c.bitmap.GetPixel(660, 110), 0xFFFFFFu);
  }
}

TEST(TextServicesDraw, ThePreeditIsUnderlinedUntilItIsCommitted) {
  Services s;
  s.Load(u"ab cd");  // no descenders: below the baseline only an underline can have ink
  const base::Rect bounds{0, 0, 600, 100};
  s.ts->OnTxInPlaceActivate(&bounds);
  s.ts->ExSetSel({2, 2});
  s.ts->ImeSetPreedit(u"nim", 3);
  std::vector<base::Rect> pre, plain;
  // The three characters of the pre-edit went in at 2 and occupy 2 to 5 of the story; 0 to 2 is
  // the untouched text before them.
  ASSERT_EQ(s.ts->TxGetSelectionRects({2, 5}, &pre), S_OK);
  ASSERT_EQ(s.ts->TxGetSelectionRects({0, 2}, &plain), S_OK);
  ASSERT_EQ(pre.size(), 1u);
  ASSERT_EQ(plain.size(), 1u);
  const base::Rect r = pre[0];
  StoryLayout lines;  // the baseline: below it only an underline has ink
  lines.Layout(s.ts->Story(), 9000);
  ASSERT_EQ(lines.Lines().size(), 1u);
  // Rounded up so that the row the baseline cuts through, where letters may still have ink, is not
  // counted. The bounds start at 0, so no offset is added.
  const int below = static_cast<int>(std::ceil(lines.Lines()[0].baseline * 96.0 / 1440));
  auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; };
  // The rows of a solid line from the pre-edit's first column to its last.
  auto underlineRows = [&](const Canvas& c, const base::Rect& span) {
    int rows = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      bool solid = true;
      // One column is left out at either end, where the line's edge may be blended with white.
      // Rows through the letters fail at the gaps between the stems.
      for (int x = span.left + 1; x < span.right - 1 && solid; ++x) solid = dark(c.bitmap.GetPixel(x, y));
      rows += solid;
    }
    return rows;
  };
  auto inkBelow = [&](const Canvas& c, const base::Rect& span) {
    int ink = 0;
    for (int y = below; y < r.bottom; ++y)
      for (int x = span.left; x < span.right; ++x) ink += dark(c.bitmap.GetPixel(x, y));
    return ink;
  };
  {
    Canvas c(600, 100);
    ASSERT_EQ(Draw(s, *c.dc, bounds, TXTVIEW_ACTIVE), S_OK);
    EXPECT_GE(underlineRows(c, r), 1);  // at least a device pixel thick
    EXPECT_LE(underlineRows(c, r), 2);
    EXPECT_GT(inkBelow(c, r), 0);
    EXPECT_EQ(inkBelow(c, plain[0]), 0);  // the text around it is not underlined
  }
  // The same three letters are committed, so the rectangle measured before still covers them and
  // can be used again.
  s.ts->ImeCommit(u"nim");
  {
    Canvas c(600, 100);
    ASSERT_EQ(Draw(s, *c.dc, bounds, TXTVIEW_ACTIVE), S_OK);
    EXPECT_EQ(underlineRows(c, r), 0);  // committed text is plain
    EXPECT_EQ(inkBelow(c, r), 0);
  }
}

TEST(TextServicesDraw, NaturalSizeDrawnRectAndRequestResizeFollowTheContent) {
  const auto& f = LiberationSans();
  Services s;
  s.Load(u"one\rtwo");
  const double px = 96.0 / 1440, line = (f.Ascent(240) + f.Descent(240)) * px;
  LONG w = 600, h = 0;
  ASSERT_EQ(s.ts->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, nullptr, &w, &h),
            S_OK);
  // The sum is rounded up, not each line: with lines of 17.4 pixels two would take 35, not 36.
  EXPECT_EQ(h, static_cast<LONG>(std::ceil(2 * line)));
  EXPECT_NEAR(w, f.Width(u"one", 240) * px, 1.0);

  base::Rect drawn;
  // The bounds are 10000 pixels high, far more than two lines need, so the bottom shows that the
  // drawn rectangle follows the content.
  base::Rect bounds{30, 40, 630, 10040};
  ASSERT_EQ(s.ts->TxGetDrawnRect(nullptr, &bounds, &drawn), S_OK);
  EXPECT_EQ(drawn.left, 30);
  EXPECT_EQ(drawn.top, 40);
  EXPECT_EQ(drawn.bottom, 40 + static_cast<int>(std::ceil(2 * line)));

  // Growing by a paragraph asks for the new height in the view's pixels; the same height again
  // asks nothing.
  s.ts->SetEventMask(ENM_REQUESTRESIZE);
  base::Rect client{0, 0, 600, 50};
  s.ts->OnTxInPlaceActivate(&client);
  // Position 7 is the end of the text, so the replacement adds a third paragraph and selects
  // nothing to delete.
  s.ts->ExSetSel({7, 7});
  s.ts->ReplaceSel(u"\rthree", true);
  ASSERT_FALSE(s.host.resizes.empty());
  EXPECT_EQ(s.host.resizes.back(), (base::Rect{0, 0, 600, static_cast<int>(std::ceil(3 * line))}));
  std::size_t asked = s.host.resizes.size();
  // The letter extends the last line without wrapping it; the height stays at three lines and the
  // count of requests must too.
  s.ts->ReplaceSel(u"x", true);
  EXPECT_EQ(s.host.resizes.size(), asked);
}

TEST(TextServicesDraw, HitTestingByMessageCursorAndBadArguments) {
  Services s;
  s.Load(u"abc def");
  base::Rect client{100, 50, 700, 150};
  s.ts->OnTxInPlaceActivate(&client);
  base::Point atD = s.ts->PosFromChar(4);
  EXPECT_GT(atD.x, 100);
  EXPECT_EQ(atD.y, 50);
  // One pixel inside the left edge of the d, well within its nearer half, so the hit resolves to 4
  // and not to the next character.
  base::Point probe{atD.x + 1, atD.y + 5};
  LRESULT r = 0;
  ASSERT_EQ(s.ts->TxSendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&probe), &r), S_OK);
  EXPECT_EQ(r, 4);
  base::Point out;
  // In the rich edit form of this message the point goes in wParam and the character index in
  // lParam.
  s.ts->TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&out), 4, &r);
  EXPECT_EQ(out, atD);
  base::Rect caret;
  ASSERT_EQ(s.ts->TxGetCaretRect(4, &caret), S_OK);
  EXPECT_EQ(caret.left, atD.x);
  EXPECT_EQ(caret.Width(), 1);

  EXPECT_EQ(s.ts->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client, probe.x, probe.y),
            S_OK);
  s.ts->ExSetSel({0, 7});
  EXPECT_EQ(s.ts->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client, probe.x, probe.y),
            S_OK);
  EXPECT_EQ(s.host.cursors, (std::vector<BOOL>{1, 0}));  // the I-beam, then the arrow over the selection
  // The point (5, 5) lies outside the client rectangle, which starts at (100, 50), so the engine
  // declines to set a cursor.
  EXPECT_EQ(s.ts->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client, 5, 5), S_FALSE);

  base::Rect bounds{0, 0, 10, 10};
  // Neither a drawing context nor a target context is given, so there is nothing to draw into.
  EXPECT_EQ(s.ts->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, nullptr,
                         0, TXTVIEW_ACTIVE),
            E_INVALIDARG);
  LONG w = 10;
  EXPECT_EQ(s.ts->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, 0, nullptr, &w, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace textsvc::layout
