// The fuzz target's seeds (fuzz/seeds) are written by this file: small pictures holding the EMF+
// records, the WMF region and blit records and the EMF bitmap and text records, so that fuzzing
// starts from every record kind the player knows. The test plays each seed and checks that the
// committed files are the ones made here; VL_WRITE_METAFILE_SEEDS=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Data;
using emftest::EmfPlus;

namespace {

// First word of the EMF+ objects built below, including brushes nested in pens and images nested
// in brushes.
constexpr std::uint32_t kVersion = 0xDBC01002;

// Takes 64-bit values so that one list can mix negative numbers and words above 0x7FFFFFFF without
// narrowing errors. The cast keeps the low 32 bits: -20 is stored as 0xFFFFFFEC.
Bytes Words(std::initializer_list<std::int64_t> values) {
  Bytes b;
  for (std::int64_t v : values) emftest::Put32(b, static_cast<std::uint32_t>(v));
  return b;
}

// Rounds the length up to a multiple of four with zero bytes: 39 becomes 40, while 40 stays.
Bytes Padded(Bytes b) {
  b.resize((b.size() + 3) & ~std::size_t{3});
  return b;
}

// The point count comes from types alone, so xy must hold two floats for each type or the type
// bytes land in the wrong place. Type 0 starts a figure, 1 ends a line, 3 is a Bezier point, and
// adding 0x80 closes the figure.
Bytes Path(std::initializer_list<float> xy, std::initializer_list<int> types) {
  Data d;
  d.U(kVersion).U(std::uint32_t(types.size())).U(0);
  for (float v : xy) d.F(v);
  Bytes b = d;
  for (int t : types) b.push_back(std::byte(t));
  return Padded(b);
}

// Two pixels of four bytes give the stride of 8. The four pixels are opaque red, half transparent
// green, opaque blue and fully clear.
Bytes SmallBitmap() {
  return Data().U(kVersion).U(1).U(2).U(2).U(8).U(0x0026200A).U(0).U(0xFFFF0000).U(0x8000FF00).U(0xFF0000FF).U(0x00000000);
}

Bytes Solid(std::uint32_t argb) { return Data().U(kVersion).U(0).U(argb); }

// Wraps the records in separate EMF comments: header first, then the picture, then the end record.
// Plain EMF records from gdi go before the end record, so they still belong to the EMF+ picture.
// Pass dual when those records are an alternative form of the picture.
Bytes Finish(EmfPlus plus, bool dual, const std::function<void(emftest::Emf&)>& gdi = {}) {
  EmfPlus end;
  end.Rec(0x4002, 0);
  emftest::Emf e(1000, 1000, 16);
  EmfPlus head;
  head.Rec(0x4001, dual ? 1 : 0, EmfPlus::Header(96));
  e.Raw(emr::GDICOMMENT, head.Comment()).Raw(emr::GDICOMMENT, plus.Comment());
  // Calling an empty std::function throws, and the default argument is empty.
  if (gdi) gdi(e);
  e.Raw(emr::GDICOMMENT, end.Comment());
  return e.Finish();
}

// EMF+ shapes, paths, pens with dashes, caps, compound lines and line ends.
Bytes PlusShapes() {
  EmfPlus p;
  p.Rec(0x4030, 2, Data().F(1)).Rec(0x401E, 1).Rec(0x4024, 2);
  // In an object record the high byte of the flags gives the kind and the low byte the slot, so
  // this is path 1, used by the fill and draw path records below. Its last three points form one
  // closing Bezier.
  p.Rec(0x4008, 0x0300 | 1, Path({10, 10, 60, 10, 60, 60, 20, 50, 30, 40, 10, 30}, {0, 1, 1, 3, 3, 0x83}));
  Data cap = Data().U(kVersion).U(1).Fs({3, 4, 1}).U(1).U(0).U(0).U(0).F(10).F(1).Fs({0, 0, 0, 0});
  // Turned into bytes first because the pen writes the cap's length ahead of the cap itself.
  Bytes capBytes = cap;
  // The flag bits say which optional fields follow, and the fields stand in ascending bit order:
  // start cap, end cap, join, line style, dash cap, four dash lengths, custom end cap. A field
  // added without its bit, or out of order, makes a reader misread the rest, including the brush
  // at the end.
  p.Rec(0x4008, 0x0200 | 2,
        Data()
            .U(kVersion).U(0).U(0x0002 | 0x0004 | 0x0008 | 0x0020 | 0x0040 | 0x0100 | 0x1000).U(2).F(3)
            .U(0x14).U(0xFF).U(2).U(5).U(2).U(4).Fs({2, 1, 1, 1}).U(std::uint32_t(capBytes.size())).Raw(capBytes)
            .Raw(Solid(0xFF203040)));
  // Compound line: the fractions 0 to 0.3 and 0.6 to 1 of the width 6 are inked, giving stripes
  // 1.8 and 2.4 wide with a gap of 1.8 between them.
  p.Rec(0x4008, 0x0200 | 3, Data().U(kVersion).U(0).U(0x0400 | 0x0001).U(0).F(6).Fs({1, 0, 0, 1, 0, 0}).U(4)
                                .Fs({0, 0.3f, 0.6f, 1}).Raw(Solid(0xFF00A000)));
  // Flag 0x8000 means that the first data word is a colour; without it, fill records read that
  // word as a brush slot.
  p.Rec(0x400A, 0x8000, Data().U(0x80FF0000).U(2).Fs({5, 5, 20, 20, 50, 50, 30, 30}));
  Bytes rects16;
  for (int v : {10, 70, 20, 20}) emftest::Put16(rects16, std::uint32_t(v));
  // Flag 0x4000 selects 16-bit integer coordinates, hence Put16 for the rectangle instead of
  // floats.
  p.Rec(0x400B, 0x4000 | 2, Data().U(1).Raw(rects16));
  p.Rec(0x400C, 0x8800, Data().U(0xFF0000FF).U(4).Raw(emftest::ToBytes({10, 10, 0x80, 40, 0, 0x7F, 0x50, 10, 0})));
  p.Rec(0x400D, 0x2000 | 2, Data().U(3).Fs({70, 10, 90, 30, 70, 50}));
  p.Rec(0x400E, 0x8000, Data().U(0xFF808000).Fs({60, 60, 30, 20}));
  p.Rec(0x400F, 3, Data().Fs({60, 60, 30, 20}));
  p.Rec(0x4010, 0x8000, Data().U(0xFF00FFFF).Fs({30, 120}).Fs({20, 60, 30, 30}));
  p.Rec(0x4011, 2, Data().Fs({-45, 270}).Fs({20, 60, 30, 30}));
  // The sweep of 400 degrees runs past a full turn.
  p.Rec(0x4012, 2, Data().Fs({0, 400}).Fs({5, 5, 90, 40}));
  p.Rec(0x4014, 0x8000 | 1, Data().U(0xFF4040FF));
  // Here the low byte of the flags names the path, so the pen, slot 3, has to travel in the data.
  p.Rec(0x4015, 1, Data().U(3));
  p.Rec(0x4016, 0xA000, Data().U(0xFFFF8000).F(0.5f).U(4).Fs({50, 50, 80, 60, 70, 90, 40, 80}));
  p.Rec(0x4017, 2, Data().F(1).U(3).Fs({10, 80, 30, 95, 5, 95}));
  // Offset 1 and two segments draw only from (30, 20) through (50, 10) to (70, 30); the first
  // point merely shapes the curve.
  p.Rec(0x4018, 2, Data().F(0.5f).U(1).U(2).U(4).Fs({10, 10, 30, 20, 50, 10, 70, 30}));
  p.Rec(0x4019, 3, Data().U(4).Fs({10, 90, 30, 60, 60, 99, 90, 90}));
  return Finish(p, false);
}

// EMF+ brushes of every kind, images (bitmap and metafile), regions and clipping.
Bytes PlusBrushesAndImages() {
  EmfPlus p;
  p.Rec(0x4030, 6, Data().F(0.5f)).Rec(0x4023, 0).Rec(0x4021, 5);
  p.Rec(0x4008, 0x0100 | 1, Data().U(kVersion).U(1).U(4).U(0xFF000000).U(0xFFFFFFFF));
  // The blend factors make the colour wholly blue halfway along, then return it to one fifth blue
  // at the end.
  p.Rec(0x4008, 0x0100 | 2, Data().U(kVersion).U(4).U(0x02 | 0x08).U(0).Fs({0, 0, 50, 20}).U(0xFFFF0000).U(0xFF0000FF)
                                .U(0).U(0).Fs({0.7f, 0.7f, -0.7f, 0.7f, 5, 5}).U(3).Fs({0, 0.5f, 1}).Fs({0, 1, 0.2f}));
  // The boundary path is built twice, once for its byte count and once for its data, so both calls
  // must keep the same arguments. It takes 12 + 32 + 4 = 48 bytes.
  p.Rec(0x4008, 0x0100 | 3,
        Data().U(kVersion).U(3).U(0x01 | 0x04 | 0x40).U(0).U(0xFFFFFF00).Fs({50, 50}).U(2).U(0xFF00FF00).U(0xFF0000FF)
            .U(std::uint32_t(Path({20, 20, 80, 20, 80, 80, 20, 80}, {0, 1, 1, 0x81}).size()))
            .Raw(Path({20, 20, 80, 20, 80, 80, 20, 80}, {0, 1, 1, 0x81}))
            .U(2).Fs({0, 1}).U(0xFF000000).U(0xFFFFFFFF).U(2).Fs({0.2f, 0.3f}));
  p.Rec(0x4008, 0x0100 | 4, Data().U(kVersion).U(2).U(0x02).U(0).Fs({2, 0, 0, 2, 0, 0}).Raw(SmallBitmap()));
  p.Rec(0x4008, 0x0500 | 5, SmallBitmap());
  // A complete EMF of its own, embedded with its length as image 6 and played inside the outer
  // picture.
  Bytes inner = emftest::Emf(1000, 1000)
                    .Rec(emr::CREATEBRUSHINDIRECT, {1, 0, 0x00FF00, 0})
                    .Rec(emr::SELECTOBJECT, {1})
                    .Rec(emr::ELLIPSE, {0, 0, 100, 100})
                    .Finish();
  p.Rec(0x4008, 0x0500 | 6, Data().U(kVersion).U(2).U(3).U(std::uint32_t(inner.size())).Raw(inner));
  // A region: (rect AND path) XOR rect.
  p.Rec(0x4008, 0x0400 | 7,
        Data().U(kVersion).U(4).U(3).U(1).U(0x10000000).Fs({0, 0, 60, 60}).U(0x10000001)
            .U(std::uint32_t(Path({10, 10, 90, 50, 10, 90}, {0, 1, 0x81}).size()))
            .Raw(Path({10, 10, 90, 50, 10, 90}, {0, 1, 0x81}))
            .U(0x10000000).Fs({40, 40, 50, 50}));
  p.Rec(0x4008, 0x0300 | 8, Path({0, 0, 100, 0, 50, 100}, {0, 1, 0x81}));
  p.Rec(0x400A, 1, Data().U(1).U(1).Fs({0, 0, 100, 100}));
  p.Rec(0x400A, 2, Data().U(2).U(1).Fs({0, 0, 100, 50}));
  p.Rec(0x400A, 3, Data().U(3).U(1).Fs({10, 10, 90, 90}));
  p.Rec(0x400A, 4, Data().U(4).U(1).Fs({0, 50, 100, 50}));
  // Region 7 is stored in prefix order, an operator before its two operands. Its count of 4 leaves
  // out the root: one inner operator and three shapes.
  p.Rec(0x4013, 0x8000 | 7, Data().U(0x800000FF));
  // Bits 8 to 11 hold the combine mode: 1 intersects here, 4 excludes and 3 xors in the clip
  // records below. The reset in between lets the exclusion start from an unclipped surface.
  p.Rec(0x4034, 0x0100 | 7);
  p.Rec(0x401A, 5, Data().U(0).U(2).Fs({0, 0, 2, 2}).Fs({10, 10, 40, 40}));
  p.Rec(0x4031, 0);
  p.Rec(0x4033, 0x0400 | 8);
  p.Rec(0x4035, 0, Data().Fs({5, 5}));
  // The points are the image's top left, top right and bottom left corners: (50, 0), (100, 50) and
  // (0, 50) turn it by 45 degrees.
  p.Rec(0x401B, 6, Data().U(0).U(2).Fs({0, 0, 100, 100}).U(3).Fs({50, 0, 100, 50, 0, 50}));
  p.Rec(0x4032, 0x0300, Data().Fs({20, 20, 30, 30}));
  p.Rec(0x4009, 0, Data().U(0x40FFFFFF));
  return Finish(p, true, [](emftest::Emf& e) { e.Rec(emr::RECTANGLE, {0, 0, 50, 50}); });
}

// EMF+ text, string formats, transforms, the state stack, containers and a GetDC section.
Bytes PlusTextAndState() {
  EmfPlus p;
  p.Rec(0x4030, 3, Data().F(1)).Rec(0x401F, 4);
  // 15 is the length of the face name in UTF-16 units and must change with the name.
  p.Rec(0x4008, 0x0600 | 1, Data().U(kVersion).F(12).U(3).U(3).U(0).U(15).Text(u"Liberation Sans"));
  p.Rec(0x4008, 0x0700 | 2, Data().U(kVersion).U(0x1000).U(0).U(1).U(1).U(0).U(0).F(0).U(0).F(0).F(0).F(1).U(0).U(0).U(0));
  p.Rec(0x4008, 0x0800 | 3, Data().U(kVersion).U(0).U(4).U(0).U(0).U(0));
  p.Rec(0x4025, 0, Data().U(1));
  p.Rec(0x402A, 0, Data().Fs({1, 0.2f, -0.2f, 1, 5, 5}));
  p.Rec(0x401C, 0x8000 | 1, Data().U(0xFF000080).U(2).U(11).Fs({5, 5, 60, 30}).Text(u"Hello World"));
  p.Rec(0x4026, 0, Data().U(1));
  // Maps a 100 by 50 source onto 40 by 20, a scale of 0.4 on both axes. The index 2 is what the
  // matching end record below names.
  p.Rec(0x4027, 0x0200, Data().Fs({10, 40, 40, 20}).Fs({0, 0, 100, 50}).U(2));
  p.Rec(0x402D, 0x2000, Data().Fs({3, 4}));
  p.Rec(0x402E, 0, Data().Fs({1.5f, 0.5f}));
  p.Rec(0x402F, 0x2000, Data().F(30));
  p.Rec(0x402C, 0, Data().Fs({1, 0, 0, 1, 2, 2}));
  // The six bytes of characters are followed at once by the positions and the matrix, so only the
  // whole is padded: 16 + 6 + 24 + 24 = 70 bytes become 72.
  Bytes driver = Data().U(0xFF800000).U(1 | 4).U(1).U(3);
  for (char16_t c : std::u16string(u"Abc")) emftest::Put16(driver, c);
  emftest::Append(driver, Data().Fs({10, 30, 20, 30, 30, 30}).Fs({1, 0, 0, 1, 0, 0}).bytes());
  p.Rec(0x4036, 0x8000 | 1, Padded(driver));
  p.Rec(0x4029, 0, Data().U(2));
  p.Rec(0x4028, 0, Data().U(3));
  p.Rec(0x402B, 0);
  p.Rec(0x401D, 0, Data().U(1).U(1));
  p.Rec(0x4029, 0, Data().U(3));
  // Must stay the last EMF+ record here: it hands drawing to the plain EMF records that follow.
  p.Rec(0x4004, 0);
  return Finish(p, false, [](emftest::Emf& e) {
    e.Rec(emr::CREATEBRUSHINDIRECT, {1, 0, 0x0000FF, 0}).Rec(emr::SELECTOBJECT, {1}).Rec(emr::RECTANGLE, {60, 60, 90, 90});
  });
}

// EMF records with alpha bitmaps, PNG data, masks, raster operations and short and glyph text.
Bytes EmfBitmapsAndText() {
  emftest::Emf e(1000, 1000, 8);
  Bytes masked = emftest::InfoHeader(2, -1, 32, BI_BITFIELDS);
  emftest::Append(masked, Words({0xFF0000, 0xFF00, 0xFF}));
  const Bytes bits = Words({0x00000000, 0xFFFF0000});
  // Offsets count from the start of the record: 8 bytes of type and size plus 25 words make 108.
  // The header with its masks takes 52 bytes, so the pixels begin at 160. A word added here moves
  // both offsets.
  Bytes blend = Words({0, 0, 99, 99, 0, 0, 50, 50, 0x01FF0000, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 108,
                       std::int64_t(masked.size()), 108 + std::int64_t(masked.size()), 8, 2, 1});
  emftest::Append(blend, masked), emftest::Append(blend, bits);
  e.Raw(emr::ALPHABLEND, blend);
  const Bytes srcInfo = emftest::InfoHeader(2, -1, 24), srcBits = emftest::ToBytes({0, 0, 255, 255, 0, 0, 0, 0});
  const Bytes maskInfo = emftest::InfoHeader(2, -1, 1, 0, {0x000000, 0xFFFFFF}), maskBits = emftest::ToBytes({0x80, 0, 0, 0});
  // Thirty words put the first block at 128; the others follow at 168, 176 and 224. The raster
  // code copies the source where the mask is 1 and keeps the destination where it is 0.
  Bytes mask = Words({0, 0, 99, 99, 50, 0, 50, 50, 0xAACC0020, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 128, 40,
                      168, 8, 0, 0, 0, 176, 48, 224, 4});
  // This order has to match the offsets written above.
  for (const Bytes& part : {srcInfo, srcBits, maskInfo, maskBits}) emftest::Append(mask, part);
  e.Raw(emr::MASKBLT, mask);
  Bytes blit = Words({0, 0, 99, 99, 0, 50, 50, 50, 0x00220326, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 100, 40,
                      140, 8});
  emftest::Append(blit, srcInfo), emftest::Append(blit, srcBits);
  e.Raw(emr::BITBLT, blit);
  Bytes font = Words({1, -20, 0, 0, 0, 400, 0, 0, 0});
  // Cuts the nine words to the handle and the 28 bytes that precede the face name; the later
  // resize fills the name field to its fixed 64 bytes.
  font.resize(4 + 28);
  for (char16_t ch : std::u16string(u"Liberation Sans")) emftest::Put16(font, ch);
  font.resize(4 + 92, std::byte{0});
  e.Raw(emr::EXTCREATEFONTINDIRECTW, font).Rec(emr::SELECTOBJECT, {1});
  // Option 0x100 leaves out the rectangle and 0x200 stores characters as single bytes, so the text
  // follows directly.
  Bytes small = Words({10, 60, 3, 0x300, 1, 0, 0});
  for (char c : std::string("Abc")) small.push_back(std::byte(c));
  e.Raw(emr::SMALLTEXTOUT, Padded(small));
  // Option 0x10 marks the two 16-bit values as glyph indices. They start at 8 + 17 * 4 = 76 and
  // take four bytes, which puts the spacing array at 80.
  Bytes glyphs = Words({0, 0, 0, 0, 1, 0, 0, 10, 90, 2, 76, 0x10, 0, 0, 0, 0, 80});
  emftest::Put16(glyphs, 43), emftest::Put16(glyphs, 72);
  emftest::Append(glyphs, Words({12, 12}));
  e.Raw(emr::EXTTEXTOUTW, glyphs);
  Bytes ansi = Words({0, 0, 0, 0, 1, 0, 0, 50, 90, 2, 76, 0, 0, 0, 0, 0, 0});
  emftest::Append(ansi, emftest::ToBytes({0xC0, 0xE1, 0, 0}));
  e.Raw(emr::EXTTEXTOUTA, ansi);
  return e.Finish();
}

// WMF region records: create, fill, frame, paint, invert, select as the clip and offset.
Bytes WmfRegions() {
  emftest::Wmf w(true, 100, 100, 1000);
  w.Rec(meta::SETWINDOWORG, {0, 0}).Rec(meta::SETWINDOWEXT, {100, 100});
  w.Rec(meta::CREATEBRUSHINDIRECT, {0, 0x00FF, 0, 0});
  // Two scans: rows 10 to 40 span columns 10 to 40, and rows 40 to 60 span 20 to 80. The edge
  // count 2 stands both before and after each pair. The region becomes object 1, after brush 0.
  w.Rec(meta::CREATEREGION, {0, 6, 0, 0, 42, 2, 2, 0, 0, 100, 100, 2, 10, 40, 10, 40, 2, 2, 40, 60, 20, 80, 2});
  w.Rec(meta::FILLREGION, {1, 0}).Rec(meta::FRAMEREGION, {1, 0, 3, 3});
  // PAINTREGION uses the selected brush, so brush 0 is selected first.
  w.Rec(meta::SELECTOBJECT, {0}).Rec(meta::PAINTREGION, {1}).Rec(meta::INVERTREGION, {1});
  w.Rec(meta::SELECTCLIPREGION, {1}).Rec(meta::OFFSETCLIPRGN, {5, 5});
  w.Rec(meta::RECTANGLE, {90, 90, 0, 0});
  // No object 9 exists, yet the test still expects the picture to play to completion.
  w.Rec(meta::SELECTCLIPREGION, {9});
  return w.Finish();
}

// WMF old-style blits, a pattern brush, DRAWTEXT, text spacing and a Cyrillic font.
Bytes WmfBlitsAndText() {
  emftest::Wmf w(false);
  w.Rec(meta::SETWINDOWORG, {0, 0}).Rec(meta::SETWINDOWEXT, {100, 100});
  Bytes stretch;
  // The raster code is split low word first, 0x00CC0020. Two 24-bit pixels fill a row of 6 bytes,
  // already a whole number of 16-bit words.
  for (int v : {0x0020, 0x00CC, 2, 2, 0, 0, 50, 50, 0, 0, 0, 2, 2, 6}) emftest::Put16(stretch, std::uint32_t(v));
  stretch.push_back(std::byte{1}), stretch.push_back(std::byte{24});
  emftest::Append(stretch, emftest::ToBytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));
  w.Raw(meta::STRETCHBLT, stretch);
  Bytes blit;
  // Eight one-bit pixels need one byte, but rows are padded to 16 bits, hence the row size of 2.
  for (int v : {0x0046, 0x0066, 0, 0, 1, 8, 50, 50, 0, 8, 1, 2}) emftest::Put16(blit, std::uint32_t(v));
  blit.push_back(std::byte{1}), blit.push_back(std::byte{1});
  emftest::Append(blit, emftest::ToBytes({0xA5, 0}));
  w.Raw(meta::BITBLT, blit);
  Bytes pattern;
  for (int v : {0, 8, 8, 2}) emftest::Put16(pattern, std::uint32_t(v));
  pattern.push_back(std::byte{1}), pattern.push_back(std::byte{1});
  // The pixel rows start at byte 32, well past the 10 bytes written so far.
  pattern.resize(32, std::byte{0});
  for (int row = 0; row < 8; ++row) pattern.push_back(std::byte(row % 2 ? 0xFF : 0x00)), pattern.push_back(std::byte{0});
  w.Raw(meta::CREATEPATTERNBRUSH, pattern).Rec(meta::SELECTOBJECT, {0});
  w.Rec(meta::PATBLT, {0x0021, 0x00F0, 20, 20, 60, 60}).Rec(meta::PATBLT, {0x0049, 0x005A, 20, 20, 70, 70});
  // The character set, 204 for Cyrillic, is the high byte of its word.
  std::vector<int> font = {-10, 0, 0, 0, 400, 0, 204 << 8, 0, 0};
  const char face[] = "Liberation Sans";
  // Packs two characters to a word, low byte first; sizeof includes the terminating zero.
  for (std::size_t i = 0; i < sizeof face; i += 2) font.push_back(face[i] | (i + 1 < sizeof face ? face[i + 1] << 8 : 0));
  Bytes fb;
  for (int v : font) emftest::Put16(fb, std::uint32_t(v & 0xFFFF));
  w.Raw(meta::CREATEFONTINDIRECT, fb).Rec(meta::SELECTOBJECT, {1});
  w.Rec(meta::SETTEXTCHAREXTRA, {2}).Rec(meta::SETTEXTJUSTIFICATION, {1, 10});
  // The count 3 covers two Cyrillic bytes and the space; 'x' only fills the last word. The space
  // is the one break that receives the 10 extra units set above.
  w.Rec(meta::TEXTOUT, {3, 0xE1C0, ' ' | ('x' << 8), 20, 10});
  Bytes draw;
  for (int v : {0x0001, 10, 60, 90, 90, 4}) emftest::Put16(draw, std::uint32_t(v));
  emftest::Append(draw, emftest::ToBytes({'T', 'e', 'x', 't'}));
  w.Raw(meta::DRAWTEXT, draw);
  return w.Finish();
}

// The keys are the file names in the seeds directory. Rewriting does not delete anything, so a
// renamed seed leaves its old file behind.
std::map<std::string, Bytes> Seeds() {
  return {{"emfplus-shapes.emf", PlusShapes()},       {"emfplus-brushes-images.emf", PlusBrushesAndImages()},
          {"emfplus-text-state.emf", PlusTextAndState()}, {"emf-bitmaps-text.emf", EmfBitmapsAndText()},
          {"wmf-regions.wmf", WmfRegions()},          {"wmf-blits-text.wmf", WmfBlitsAndText()}};
}

}  // namespace

TEST(MetafileSeeds, PlayAndMatchTheCommittedFiles) {
  const std::filesystem::path dir = vltest::SourceDir() / "platform/gfx/emf/fuzz/seeds";
  // Only the variable's presence counts, so even an empty value or 0 turns writing on.
  const bool write = std::getenv("VL_WRITE_METAFILE_SEEDS") != nullptr;
  for (const auto& [name, bytes] : Seeds()) {
    emftest::Canvas c(100, 100);
    PlayResult r = c.Play(bytes, {0, 0, 100, 100});
    EXPECT_TRUE(r.complete) << name << ": " << r.message;
    // Catches a seed that plays through but draws nothing.
    EXPECT_GT(c.Ink(0, 0, 100, 100), 0) << name;
    EXPECT_LT(bytes.size(), 4096u) << name;
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      continue;
    }
    // A missing file reads as empty and so fails the size comparison.
    std::ifstream in(dir / name, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(committed.size(), bytes.size()) << name << " differs from its generator; VL_WRITE_METAFILE_SEEDS=1 rewrites it";
    // The sizes are compared first so that memcmp cannot read past the shorter buffer.
    EXPECT_TRUE(committed.size() == bytes.size() && std::memcmp(committed.data(), bytes.data(), bytes.size()) == 0) << name;
  }
}
