// A body's runs loaded into the text services, streamed out as the body's RTF image and streamed into
// fresh services come back as they went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CPRefCount.h"
#include "platform/textsvc/tests/TestHost.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

using namespace textattr;

namespace {

// The cookie carries the buffer's address as an integer, and the count actually moved goes out
// through `done`, which may be less than `cb`. Returning 0 tells the services to go on; a nonzero
// result would abort the stream.
DWORD ReadBuffer(std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) {
  *done = static_cast<LONG>(reinterpret_cast<IPTextBuffer*>(cookie)->Read(buf, static_cast<std::size_t>(cb)));
  return 0;
}
DWORD WriteBuffer(std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) {
  *done = static_cast<LONG>(reinterpret_cast<IPTextBuffer*>(cookie)->Write(buf, static_cast<std::size_t>(cb)));
  return 0;
}

/// One stream bracket between the services and a buffer: mode 2 writes the buffer, 1 reads it.
void Stream(ITextServices* ts, IPTextBuffer& buffer, int mode) {
  // Begin answers with the mode it opened, so anything else fails the check. A failed ASSERT
  // leaves only this helper, not the test that called it.
  ASSERT_EQ(buffer.Begin(mode), mode);
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&buffer);
  es.pfnCallback = mode == 2 ? &WriteBuffer : &ReadBuffer;
  if (mode == 2)
    ts->StreamOut(SF_RTF, es);
  else
    ts->StreamIn(SF_RTF, es);
  ASSERT_TRUE(buffer.End(mode));
}

// effectMask names all three effects whatever `effects` holds, so an `effects` of 0 states "not
// bold, not italic, not underlined" instead of leaving them open.
CPCharAttr Char(std::uint16_t font, std::uint16_t size, std::uint32_t color, std::uint16_t effects) {
  CPCharAttr a;
  a.mask = kCharFont | kCharSize | kCharColor;
  a.font = font;
  a.size = size;
  a.color = color;
  a.effectMask = kBold | kItalic | kUnderline;
  a.effects = effects;
  return a;
}

CPParaAttr Para(std::uint16_t alignment, std::int16_t lineSpacing) {
  CPParaAttr a;
  a.mask = kParaLevel | kParaAlignment | kParaLineSpacing;
  a.alignment = alignment;
  a.lineSpacing = lineSpacing;
  return a;
}

}  // namespace

TEST(TextStream, ThreeParagraphsWithMixedRunsComeBackAsTheyWent) {
  CPRef<CPFontTable> fonts = CPRef<CPFontTable>::Adopt(CPFontTable::Create());
  CHARFORMAT2W face;
  std::u16string_view names[] = {u"Liberation Sans", u"Liberation Serif"};
  for (auto name : names) {
    std::fill(std::begin(face.szFaceName), std::end(face.szFaceName), u'\0');
    std::copy(name.begin(), name.end(), face.szFaceName);
    // The runs below refer to fonts by slot number, so registration order matters: the sans face
    // has to land in slot 0 and the serif face in slot 1.
    fonts->FindOrAddFont(face);
  }

  CPRef<CPText> body = CPRef<CPText>::Adopt(CPText::CreateObject());
  const std::u16string text = u"Title line\rSecond paragraph\rEnd";  // 10 + 1 + 16 + 1 + 3 units
  body->AssignText(text);
  // The text has 31 units but the last run ends at 32, because runs also cover the final paragraph
  // mark. The cut at 18 falls inside the second paragraph, so one paragraph holds two formats.
  body->SetCharRuns({{0, 10, Char(0, 32, 0x00202080, kBold)},
                     {10, 18, Char(1, 20, 0x00000000, kItalic)},
                     {18, 28, Char(0, 20, 0x00008000, kUnderline | kItalic)},
                     {28, 32, Char(1, 14, 0x00FF0000, 0)}});
  body->SetParaRuns({{0, 11, Para(1, 100)}, {11, 28, Para(0, 150)}, {28, 32, Para(2, 80)}});

  // Load the body the way the bridge does: plain text, then every run as a format.
  textsvc::test::Engine first;
  first.ts->TxSetText(body->GetText().c_str());
  for (const CPCharRun& r : body->CharRuns()) {
    CHARFORMAT2W cf;
    CPCharAttr::ToCharFormat(r.attr, cf);
    // The run's record knows its font only as a slot number; the face name the services need comes
    // from the font table.
    fonts->FillCharFormatFace(r.attr.font, cf);
    first.Select(r.start, r.end);
    ASSERT_NE(first.ts->SetCharFormat(SCF_SELECTION, cf), 0);
  }
  for (const CPParaRun& r : body->ParaRuns()) {
    PARAFORMAT2 pf;
    CPParaAttr::ToParaFormat(r.attr, pf);
    // Stopping one short keeps the selection off the closing mark: the first run, 0 to 11, selects
    // 0 to 10, which is enough to format its paragraph without touching the next.
    first.Select(r.start, r.end - 1);
    ASSERT_NE(first.ts->SetParaFormat(pf), 0);
  }
  Stream(first.ts, *body, 2);
  ASSERT_GT(body->Size(), 0u);
  // A copy is kept for the byte comparison at the end, since the same buffer is opened again for
  // reading.
  const std::vector<std::byte> image(body->Bytes().begin(), body->Bytes().end());

  textsvc::test::Engine second;
  Stream(second.ts, *body, 1);
  EXPECT_EQ(second.Text(), text + u"\r");

  // Every run reads back with its own attributes and its own font.
  for (const CPCharRun& r : body->CharRuns()) {
    SCOPED_TRACE(r.start);
    // The last run ends at 32, past the text, so it is cut to 31 and the selection stays on "End".
    second.Select(r.start, std::min(r.end, body->GetLength()));
    CHARFORMAT2W cf;
    cf.dwMask = CFM_ALL2;
    second.ts->GetCharFormat(SCF_SELECTION, cf);
    const CPCharAttr back(cf);
    EXPECT_EQ(back.size, r.attr.size);
    EXPECT_EQ(back.color, r.attr.color);
    // Masking drops effects the run says nothing about, while the last run, whose effects are 0,
    // still proves that all three came back off.
    EXPECT_EQ(back.effects & r.attr.effectMask, r.attr.effects);
    EXPECT_EQ(fonts->FindOrAddFont(cf), r.attr.font);
  }
  for (const CPParaRun& r : body->ParaRuns()) {
    SCOPED_TRACE(r.start);
    second.Select(r.start, r.end - 1);
    PARAFORMAT2 pf;
    pf.dwMask = PFM_ALL2;
    second.ts->GetParaFormat(pf);
    const CPParaAttr back(pf);
    EXPECT_EQ(back.alignment, r.attr.alignment);
    EXPECT_EQ(back.lineSpacing, r.attr.lineSpacing);
  }
  // The lookups above add a face they do not find, so a count still at 2 shows that both names
  // survived the round trip.
  EXPECT_EQ(fonts->SlotCount(), 2u);

  // And the image written from the second services is the same image.
  CPTextBufferImpl again;
  Stream(second.ts, again, 2);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), again.Bytes().begin(), again.Bytes().end()));
}
