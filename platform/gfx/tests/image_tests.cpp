// Bitmaps and colour tables, the off-screen image, recorded pictures and the feedback overlay.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/Overlay.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/tests/GfxTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using base::Point;
using base::Rect;
using namespace gfx;
using namespace gfxtest;

std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened yields no characters, so the result is an empty
  // vector and not an error.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

TEST(IndexedBitmap, ColourTableIsRewrittenAndShowsInCopies) {
  const COLORREF scheme[8] = {kWhite, kBlack, kRed, kBlue, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};
  Bitmap b = Bitmap::Indexed(4, 1, scheme);
  ASSERT_TRUE(b.IsIndexed());
  ASSERT_EQ(b.ColorCount(), 8);
  // The pixel stores the number 2, not a colour. The later checks rely on that: rewriting entry 2
  // recolours this pixel without touching it.
  ASSERT_TRUE(b.SetPixelIndex(1, 0, 2));
  EXPECT_EQ(b.GetPixel(1, 0), kRed);

  RGBQUAD entries[8];
  EXPECT_EQ(b.GetColorTable(0, entries), 8);
  EXPECT_EQ(entries[2], (RGBQUAD{0, 0, 255, 0})) << "stored blue, green, red";
  // Writing entries 0-4 keeps 5-7; the reserved byte is kept as written.
  const RGBQUAD five[5] = {{1, 1, 1, 7}, {2, 2, 2, 0}, {0, 255, 0, 9}, {3, 3, 3, 0}, {4, 4, 4, 0}};
  EXPECT_EQ(b.SetColorTable(0, five), 5);
  EXPECT_EQ(b.GetColorTable(0, entries), 8);
  EXPECT_EQ(entries[2], (RGBQUAD{0, 255, 0, 9}));
  // Entry 5 lies beyond the five that were written, so it still holds the colour from the original
  // scheme.
  EXPECT_EQ(entries[5], ToRgbQuad(RGB(4, 5, 6)));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(0, 255, 0));
  // Starting at 6 in a table of eight leaves room for entries 6 and 7, so two of the five are
  // taken. A start at 8 leaves no room and writes none.
  EXPECT_EQ(b.SetColorTable(6, five), 2) << "clipped to the table";
  EXPECT_EQ(b.SetColorTable(8, five), 0);

  EXPECT_TRUE(b.SetColorTableEntry(7, RGB(200, 100, 50)));
  for (int bad : {-1, 8, 100}) EXPECT_FALSE(b.SetColorTableEntry(bad, 0)) << bad;
  EXPECT_FALSE(b.SetPixelIndex(0, 0, 8));

  // Blitting shows the current table; no context draws into an indexed bitmap.
  EXPECT_EQ(Dc::ForBitmap(b), nullptr);
  Canvas c(4, 1);
  c.dc->BitBlt(0, 0, 4, 1, b, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(1, 0), RGB(0, 255, 0));
  // Pixel (0, 0) was never set and shows entry 0, which the rewrite changed to (1, 1, 1).
  EXPECT_EQ(c.At(0, 0), RGB(1, 1, 1));
}

TEST(BitmapFiles, SaveRoundTripsAndBadInputIsRefused) {
  const auto dir = vltest::TempDir("gfx-save");
  Canvas c(8, 6);
  // The fill covers columns 2 to 4 and rows 2 to 3, so (3, 3) must come back red and (1, 1) white.
  c.dc->FillSolidRect({2, 2, 5, 4}, kRed);
  c.dc.reset();
  ASSERT_EQ(c.bitmap.Save(dir / "a.png"), S_OK);
  const Bitmap back = Bitmap::Decode(ReadFile(dir / "a.png"));
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back.Width(), 8);
  EXPECT_EQ(back.GetPixel(3, 3), kRed);
  EXPECT_EQ(back.GetPixel(1, 1), kWhite);

  EXPECT_EQ(c.bitmap.Save(dir / "a.unknownformat"), E_INVALIDARG);
  // Only the sign is checked: a negative HRESULT means failure, and the exact code for a folder
  // that does not exist is left open. An unknown extension, in contrast, has a fixed code.
  EXPECT_LT(c.bitmap.Save(dir / "missing-folder" / "a.png"), 0);

  std::vector<std::byte> png = ReadFile(dir / "a.png");
  const std::vector<std::byte> garbage(64, std::byte{0x5A});
  EXPECT_TRUE(Bitmap::Decode(garbage).IsNull());
  // Twenty bytes hold the PNG signature and the start of the header chunk but no pixel data, so a
  // decoder that checked only the signature would fail here.
  EXPECT_TRUE(Bitmap::Decode(std::span<const std::byte>(png.data(), 20)).IsNull()) << "truncated";
  EXPECT_TRUE(Bitmap::Decode({}).IsNull());
  // The constructor reports an unusable size through IsNull, both for a zero side and for one of
  // 40000.
  EXPECT_TRUE(Bitmap(0, 5).IsNull());
  EXPECT_TRUE(Bitmap(40000, 5).IsNull());
}

TEST(OffscreenImage, LendsOneContextFillsAndDrawsStretched) {
  OffscreenImage image(4, 2);
  EXPECT_EQ(image.Fill(0xFFFFFFFFu), S_OK);
  EXPECT_EQ(image.GetPixel(3, 1), kWhite) << "-1 fills white";
  Dc* dc = image.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(image.GetDC(), nullptr) << "one context at a time";
  EXPECT_EQ(image.SetSize(8, 8), E_UNEXPECTED) << "not while a context is lent";
  // The borrower narrows the clip to one pixel and moves the origin. A fill that went through
  // these settings would miss (3, 1), and one that reset them for good would fail the origin check
  // below.
  dc->IntersectClipRect(0, 0, 1, 1);
  dc->SetViewportOrg(2, 0);
  EXPECT_EQ(image.Fill(kBlue), S_OK);
  EXPECT_EQ(image.GetPixel(3, 1), kBlue) << "a fill covers the image whatever the borrower set";
  EXPECT_EQ(dc->GetViewportOrg(), (Point{2, 0}));
  // The clip and origin must be cleared before the red fill, which would otherwise be shifted and
  // cut to a single pixel.
  dc->SelectClipRgn(nullptr);
  dc->SetViewportOrg(0, 0);
  image.Fill(kWhite);
  dc->FillSolidRect({0, 0, 2, 2}, kRed);
  Canvas other(4, 2);
  // Handing back a foreign context is refused and leaves the loan open, so the real release that
  // follows still succeeds.
  EXPECT_EQ(image.ReleaseDC(other.dc.get()), E_INVALIDARG);
  EXPECT_EQ(image.ReleaseDC(dc), S_OK);
  EXPECT_EQ(image.GetPixel(1, 1), kRed);

  // x, y, width, height with -1 source sizes: the whole image, here stretched twice.
  Canvas c(12, 6);
  EXPECT_EQ(image.Draw(*c.dc, 2, 1, 8, 4, 0, 0, -1, -1), S_OK);
  // The 4 x 2 image doubles to 8 x 4 at (2, 1). Its red columns 0 and 1 land on 2 to 5 and its
  // white ones on 6 to 9, so the row read from x = 1 starts with one dot and then four marks.
  EXPECT_EQ(Row(c.bitmap, 2, 1, 10, kRed), ".####.....");
  EXPECT_EQ(c.At(6, 2), kWhite);
  EXPECT_EQ(c.At(11, 2), kWhite);
  EXPECT_EQ(image.Draw(*c.dc, 0, 0, 1, 1, 9, 0, -1, -1), E_INVALIDARG) << "source outside the image";

  PixelRows rows = image.GetBitmap();
  ASSERT_NE(rows.bits, nullptr);
  // Four pixels of four bytes each make 16 bytes a row.
  EXPECT_EQ(rows.stride, 16);
  EXPECT_EQ(rows.bits[2], 0xFF) << "red of pixel (0, 0), stored blue, green, red, 0xFF";
  EXPECT_EQ(rows.bits[0], 0x00);
  image.ReleaseBitmap();

  EXPECT_EQ(image.SetSize(0, 5), E_INVALIDARG);
  // Resizing works again because the context and the pixel rows have both been given back.
  EXPECT_EQ(image.SetSize(20, 10), S_OK);
  EXPECT_EQ(image.GetWidth(), 20);
  const auto dir = vltest::TempDir("gfx-offscreen");
  EXPECT_EQ(image.SaveToFile(dir / "slide.jpg"), S_OK);
  EXPECT_LT(image.SaveToFile(dir / "slide.nothing"), 0);
}

// A scene with lines, dashes, fills, an ellipse, a clip and text.
void DrawScene(Dc& dc) {
  dc.SelectPen(StockPen(BLACK_PEN));
  dc.SelectBrush(Brush::Solid(kRed));
  dc.Rectangle(10, 10, 60, 40);
  dc.SelectPen(Pen::Create(PS_DASH, 1, kBlue));
  const Point pts[] = {{12, 45}, {70, 45}, {70, 70}, {20, 70}};
  dc.Polyline(pts);
  dc.SelectPen(Pen::Create(PS_SOLID, 3, RGB(0, 128, 0)));
  dc.SelectBrush(Brush::Hatched(HS_CROSS, kBlack));
  dc.Ellipse(30, 20, 75, 60);
  // The save and restore pair confines the elliptical clip to the yellow fill. The text is drawn
  // at y = 48, below the ellipse's bottom of 45, so a clip that leaked out would remove it.
  dc.SaveDC();
  const Region clip = Region::Ellipse({15, 15, 45, 45});
  dc.SelectClipRgn(&clip);
  dc.FillSolidRect({0, 0, 100, 100}, RGB(255, 255, 0));
  dc.RestoreDC(-1);
  dc.SelectFont(MakeFont(-14, FW_BOLD, false, false, false, u"Liberation Sans"));
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(14, 48, u"Ag");
}

TEST(Picture, ReplaysToTheSamePixelsAsDirectDrawing) {
  Canvas direct(100, 100);
  DrawScene(*direct.dc);

  PictureRecorder recorder(direct.dc.get());
  DrawScene(recorder.GetDc());
  std::unique_ptr<Picture> picture = recorder.Close();
  ASSERT_NE(picture, nullptr);
  // The first Close hands the picture over to the caller, so a second one has nothing to give and
  // returns null.
  EXPECT_EQ(recorder.Close(), nullptr);

  // The lower limits on right and bottom come from the ellipse, which ends at 75 and has a pen
  // three wide, and from the polyline at y = 70. The upper limits allow three pixels more. The 100
  // x 100 fill may count only as far as its clip lets it through, or the right edge would be 100.
  const Rect bounds = picture->Bounds();
  EXPECT_LE(bounds.left, 10);
  EXPECT_LE(bounds.top, 10);
  EXPECT_GE(bounds.right, 76);
  EXPECT_GE(bounds.bottom, 71);
  EXPECT_LE(bounds.right, 79);
  EXPECT_LE(bounds.bottom, 74);

  // The copy outlives the original and plays the same.
  std::unique_ptr<Picture> copy = picture->Copy();
  picture.reset();
  Canvas replay(100, 100);
  ASSERT_TRUE(copy->Play(*replay.dc));
  int different = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) different += replay.At(x, y) != direct.At(x, y);
  EXPECT_EQ(different, 0);
}

TEST(Picture, BoundsAreWhatWasDrawnAndPlayMapsThemOntoTheRectangle) {
  // A picture of exactly w x h with a one-pixel frame, as slide pictures are made.
  PictureRecorder frame;
  frame.GetDc().SelectBrush(StockBrush(NULL_BRUSH));
  frame.GetDc().SelectPen(StockPen(BLACK_PEN));
  // The right and bottom of Rectangle are exclusive, so the frame's last column is 31 and its last
  // row 23, and the bounds equal the arguments.
  frame.GetDc().Rectangle(0, 0, 32, 24);
  EXPECT_EQ(frame.Close()->Bounds(), (Rect{0, 0, 32, 24}));

  PictureRecorder rec;
  rec.GetDc().FillSolidRect({10, 20, 20, 30}, kBlack);
  rec.GetDc().FillSolidRect({20, 30, 30, 40}, kRed);
  const auto picture = rec.Close();
  ASSERT_EQ(picture->Bounds(), (Rect{10, 20, 30, 40}));

  Canvas c(100, 100);
  // The bounds are 20 x 20 and the target 40 x 40. The black square maps to 40 to 60 on both axes
  // and the red one to 60 to 80, which gives each row below a run of 20 marks.
  ASSERT_TRUE(picture->Play(*c.dc, Rect{40, 40, 80, 80}));  // twice the size
  EXPECT_EQ(Row(c.bitmap, 45, 38, 81), "..####################......................");
  EXPECT_EQ(Row(c.bitmap, 65, 38, 81, kRed), "......................####################..");

  // Playing respects the target's clip.
  Canvas k(100, 100);
  k.dc->IntersectClipRect(0, 0, 50, 100);
  picture->Play(*k.dc, Rect{40, 40, 80, 80});
  EXPECT_EQ(k.At(45, 45), kBlack);
  // The red square would cover this pixel, but it lies right of the clip edge at 50.
  EXPECT_EQ(k.At(65, 65), kWhite);

  PictureRecorder empty;
  // Closing a recorder that drew nothing still gives a picture object, and playing it counts as
  // success.
  const auto nothing = empty.Close();
  EXPECT_TRUE(nothing->IsEmpty());
  EXPECT_TRUE(nothing->Play(*c.dc, Rect{0, 0, 10, 10}));
}

TEST(Feedback, HandlesAndSiteDotsHaveTheirFixedBoxes) {
  Canvas c(20, 20);
  c.dc->SelectPen(StockPen(NULL_PEN));
  DrawHandleCircle(*c.dc, {10, 10}, kRed);
  EXPECT_EQ(c.At(10, 10), kRed);
  // (x - 3, y - 3, x + 4, y + 4): the circle spans columns 7 .. 9+3 without its pen.
  EXPECT_EQ(Row(c.bitmap, 10, 5, 14, kRed), "..######..");
  EXPECT_EQ(c.dc->GetBrush().color, 0xFFFFFFu) << "the brush is put back";
  Canvas s(20, 20);
  s.dc->SelectBrush(StockBrush(BLACK_BRUSH));
  DrawSiteDot(*s.dc, {10, 10});
  // The box runs from 8 to 13 with the right edge exclusive, so the outline fills columns 8 to 12.
  // The handle above loses one more column because it has no pen.
  EXPECT_EQ(Row(s.bitmap, 10, 6, 13), "..#####.") << "(x - 2 .. x + 3) with the pen";
}

TEST(Feedback, OverlayTogglesLikeInvertingDrawsAndPaintsOverThePicture) {
  Overlay overlay;
  const FeedbackItem band = FeedbackItem::FocusRect({2, 2, 12, 8});
  const FeedbackItem line = FeedbackItem::Line({0, 10}, {20, 10});
  EXPECT_TRUE(overlay.Toggle(band));
  EXPECT_TRUE(overlay.Toggle(line));
  // Toggle returns true when the item is now shown and false when it was removed. An equal item is
  // found by value, so the caller needs no handle to erase it.
  EXPECT_FALSE(overlay.Toggle(band)) << "drawing the same band again erases it";
  ASSERT_EQ(overlay.Items().size(), 1u);
  overlay.Toggle(band);
  // The bounds reach one pixel beyond the shapes: the top is one above the band's 2, and the other
  // three sides are one outside the line from (0, 10) to (20, 10).
  EXPECT_EQ(overlay.Bounds(), (Rect{-1, 1, 21, 11}));

  Canvas c(24, 14);
  // Red under the left five columns and white elsewhere show that the overlay inverts what is
  // there: red turns cyan and white turns black.
  c.dc->FillSolidRect({0, 0, 5, 14}, kRed);
  c.dc->SetViewportOrg(3, 3);  // the overlay paints in device units whatever the mapping
  overlay.Paint(*c.dc);
  EXPECT_EQ(c.dc->GetViewportOrg(), (Point{3, 3}));
  EXPECT_EQ(Row(c.bitmap, 2, 5, 11), ".#.#.#.") << "every other border pixel inverted";
  // Along the border the pixels whose x + y is even are inverted, such as (2, 2), (6, 2) and (11,
  // 3), so the pattern carries on around the corner. Column 11 is the band's last, as its right
  // edge of 12 is exclusive.
  EXPECT_EQ(Column(c.bitmap, 11, 2, 7), ".#.#.#");
  EXPECT_EQ(c.At(2, 2), RGB(0, 255, 255)) << "inverted red";
  EXPECT_EQ(c.At(3, 2), kRed);
  EXPECT_EQ(c.At(6, 5), kWhite) << "the inside is untouched";
  EXPECT_EQ(Row(c.bitmap, 10, 5, 20), "###############.") << "a black not-xor pen inverts, last pixel left out";
  EXPECT_EQ(c.At(1, 10), RGB(0, 255, 255));

  overlay.Clear();
  EXPECT_TRUE(overlay.Empty());
  // With no items the bounds are the zero rectangle, without the one-pixel margin.
  EXPECT_EQ(overlay.Bounds(), Rect{});
}

}  // namespace
