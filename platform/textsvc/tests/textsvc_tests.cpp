/*
 * Drives the text services object through its public calls and checks what can be seen from
 * outside: text, formats, the story's paragraphs, the host's recorded notes and resizes. Most
 * tests follow one path: build an Engine, load text, select, edit or format, then read back. The
 * selection is shared state inside the Engine, so a call that works on it depends on the last
 * Select, and the Read helper moves it as well. Positions count UTF-16 units from 0, and the final
 * paragraph mark takes a position of its own. Loops over cases build a new Engine for each row, so
 * no format or undo entry carries over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/base/Utf.h"

#include "platform/textsvc/TextServices.h"
#include "platform/textsvc/tests/TestHost.h"

using namespace textsvc;
using textsvc::test::Engine;

namespace {

// Only the mask and effects are filled in. A caller that adds CFM_SIZE or CFM_FACE to the mask
// must set those fields itself before applying the format.
CHARFORMAT2W Cf(DWORD mask, DWORD effects = 0) {
  CHARFORMAT2W cf;
  cf.dwMask = mask;
  cf.dwEffects = effects;
  return cf;
}

// Leaves the selection at a..b, so a test that goes on editing must select again. The mask goes in
// as the question and comes back as the answer: a bit is cleared when that property differs within
// the range.
CHARFORMAT2W Read(Engine& e, LONG a, LONG b, DWORD mask = 0xE800000F) {
  e.Select(a, b);
  CHARFORMAT2W cf;
  cf.dwMask = mask;
  e.ts->GetCharFormat(SCF_SELECTION, cf);
  return cf;
}

// The boundaries a caller collects by moving a range's end one unit at a time.
std::vector<LONG> Boundaries(Engine& e, LONG unit) {
  ITextRange* r = nullptr;
  e.doc->Range(0, 0, &r);
  std::vector<LONG> out{0};
  LONG prev = 0, end = 0;
  r->MoveEnd(unit, 1, nullptr);
  r->GetEnd(&end);
  // An end that no longer moves marks the end of the story and stops the loop. For words in "Hello
  // world" the ends are 6, 11 and 12, and the next move stays at 12.
  while (end != prev) {
    out.push_back(end);
    prev = end;
    // Collapses the range onto the boundary just found, so the next MoveEnd starts from there with
    // an empty range.
    r->SetStart(end);
    r->SetEnd(end);
    r->MoveEnd(unit, 1, nullptr);
    r->GetEnd(&end);
  }
  r->Release();
  return out;
}

}  // namespace

TEST(TextServices, TextHasFinalMarkAndDefaultFormatOfHost) {
  Engine e;
  e.ts->TxSetText(u"Title\nBody\r\nEnd");
  // Both \n and \r\n become a single \r, and a last \r is added after "End", which gives the three
  // paragraphs checked below.
  EXPECT_EQ(e.Text(), u"Title\rBody\rEnd\r");
  CHARFORMAT2W cf = Read(e, 0, -1);
  // This test sets neither height nor face, so 880 and Arial are the defaults the Engine starts
  // with.
  EXPECT_EQ(cf.yHeight, 880);
  EXPECT_EQ(FaceOf(cf), u"Arial");
  EXPECT_TRUE(e.ts->Story().Valid());
  EXPECT_EQ(e.ts->Story().Paragraphs().size(), 3u);
}

TEST(TextServices, MixedFormatsClearTheirMaskBitsAndBoldChangesOnlyBold) {
  Engine e;
  e.ts->TxSetText(u"abcdefgh");
  CHARFORMAT2W big = Cf(CFM_SIZE | CFM_FACE);
  big.yHeight = 480;
  SetFace(big, u"Liberation Serif");
  // Formats only the second half, so position 4 becomes a format boundary that the later range
  // 2..6 straddles.
  e.Select(4, 8);
  e.ts->SetCharFormat(SCF_SELECTION, big);

  CHARFORMAT2W mixed = Read(e, 2, 6);
  EXPECT_FALSE(mixed.dwMask & CFM_SIZE);
  EXPECT_FALSE(mixed.dwMask & CFM_FACE);
  EXPECT_TRUE(mixed.dwMask & CFM_BOLD);
  EXPECT_TRUE(mixed.dwMask & CFM_COLOR);

  e.Select(2, 6);
  // Only CFM_BOLD is in the mask, so the size and face on either side of position 4 must survive:
  // 880 before it, 480 after it.
  e.ts->SetCharFormat(SCF_SELECTION, Cf(CFM_BOLD, CFE_BOLD));
  CHARFORMAT2W left = Read(e, 2, 4), right = Read(e, 4, 6), outside = Read(e, 0, 2);
  EXPECT_TRUE(left.dwEffects & CFE_BOLD);
  EXPECT_TRUE(right.dwEffects & CFE_BOLD);
  EXPECT_FALSE(outside.dwEffects & CFE_BOLD);
  EXPECT_EQ(left.yHeight, 880);
  EXPECT_EQ(right.yHeight, 480);
  EXPECT_EQ(FaceOf(right), u"Liberation Serif");
  // Bold is uniform now, the size still is not.
  CHARFORMAT2W both = Read(e, 2, 6);
  EXPECT_TRUE(both.dwMask & CFM_BOLD);
  EXPECT_TRUE(both.dwEffects & CFE_BOLD);
  EXPECT_FALSE(both.dwMask & CFM_SIZE);
  EXPECT_TRUE(e.ts->Story().Valid());
}

TEST(TextServices, ParagraphFormatSetsEveryTouchedParagraph) {
  Engine e;
  e.ts->TxSetText(u"one\rtwo\rthree\rfour");
  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT | PFM_SPACEAFTER;
  pf.wAlignment = PFA_CENTER;
  pf.dySpaceAfter = 120;
  // "two" with its mark covers 4..8 and "three" covers 8..14. A paragraph format applies to whole
  // paragraphs, so both are centred although each is only partly selected.
  e.Select(5, 9);  // from inside "two" into "three"
  e.ts->SetParaFormat(pf);
  std::vector<WORD> align;
  for (const Paragraph& p : e.ts->Story().Paragraphs()) align.push_back(e.ts->Story().ParaFormat(p.format).alignment);
  EXPECT_EQ(align, (std::vector<WORD>{PFA_LEFT, PFA_CENTER, PFA_CENTER, PFA_LEFT}));

  PARAFORMAT2 read;
  read.dwMask = 0x8000003F;
  // Covers the left-aligned "one" as well as centred text, so the alignment bit must be cleared,
  // while the start indent is the same throughout and keeps its bit.
  e.Select(0, 9);
  e.ts->GetParaFormat(read);
  EXPECT_FALSE(read.dwMask & PFM_ALIGNMENT);
  EXPECT_TRUE(read.dwMask & PFM_STARTINDENT);
  e.Select(4, 4);  // a caret reads its own paragraph
  // The previous call cleared bits in this mask, so it has to be filled again or the alignment
  // would not be asked for.
  read.dwMask = PFM_ALL2;
  e.ts->GetParaFormat(read);
  EXPECT_TRUE(read.dwMask & PFM_ALIGNMENT);
  EXPECT_EQ(read.wAlignment, PFA_CENTER);
  EXPECT_EQ(read.dySpaceAfter, 120);
}

TEST(TextServices, BoundariesOfRunsParagraphFormatsAndWords) {
  // The last three lists are what Boundaries should return for each unit, starting at 0 and ending
  // just past the final mark.
  struct Case {
    const char16_t* text;
    std::vector<std::pair<LONG, LONG>> bold;     // ranges made bold
    std::vector<std::pair<LONG, LONG>> centred;  // ranges whose paragraphs are centred
    std::vector<LONG> runs, paraRuns, words;
  };
  // In "a, b\rc" the words end at 1, 3, 4, 5, 6 and 7: a comma takes the space after it, and each
  // paragraph mark is a word of its own. Leading spaces also form one unit, as "  lead" shows with
  // 2. In "x\ry\rz" two paragraphs are centred by separate calls, yet they give one run 2..6,
  // because neighbours with equal formats count as one.
  const std::vector<Case> cases = {
      {u"", {}, {}, {0, 1}, {0, 1}, {0, 1}},
      {u"Hello world", {}, {}, {0, 12}, {0, 12}, {0, 6, 11, 12}},
      {u"Hello world", {{6, 11}}, {}, {0, 6, 11, 12}, {0, 12}, {0, 6, 11, 12}},
      {u"a, b\rc", {{0, 1}}, {{5, 5}}, {0, 1, 7}, {0, 5, 7}, {0, 1, 3, 4, 5, 6, 7}},
      {u"x\ry\rz", {}, {{2, 2}, {4, 4}}, {0, 6}, {0, 2, 6}, {0, 1, 2, 3, 4, 5, 6}},
      {u"  lead", {}, {}, {0, 7}, {0, 7}, {0, 2, 6, 7}},
  };
  for (const Case& c : cases) {
    Engine e;
    e.ts->TxSetText(c.text);
    for (auto [a, b] : c.bold) {
      e.Select(a, b);
      e.ts->SetCharFormat(SCF_SELECTION, Cf(CFM_BOLD, CFE_BOLD));
    }
    // An empty range such as {5, 5} is enough here, since a caret stands for its whole paragraph.
    for (auto [a, b] : c.centred) {
      PARAFORMAT2 pf;
      pf.dwMask = PFM_ALIGNMENT;
      pf.wAlignment = PFA_CENTER;
      e.Select(a, b);
      e.ts->SetParaFormat(pf);
    }
    std::string name = base::Utf16ToUtf8(c.text);
    EXPECT_EQ(Boundaries(e, tomCharFormat), c.runs) << name;
    EXPECT_EQ(Boundaries(e, tomParaFormat), c.paraRuns) << name;
    EXPECT_EQ(Boundaries(e, tomWord), c.words) << name;
  }
}

TEST(TextServices, FindTextAndWordBreaks) {
  Engine e;
  e.ts->TxSetText(u"one two\rthree");
  // The marks sit at 7 and at 13, the final one. A cpMax of -1 searches to the end of the story.
  FINDTEXTW f{{5, -1}, u"\r"};
  EXPECT_EQ(e.ts->FindText(FR_DOWN, f), 7);
  f.chrg = {13, -1};
  EXPECT_EQ(e.ts->FindText(FR_DOWN, f), 13);  // the final mark
  // Without FR_DOWN the search runs backwards from the first number to the second, so from 5 down
  // to 0 there is no mark to find.
  f.chrg = {5, 0};
  EXPECT_EQ(e.ts->FindText(0, f), -1);
  f.chrg = {10, 0};
  EXPECT_EQ(e.ts->FindText(0, f), 7);
  f.chrg = {7, 0};
  EXPECT_EQ(e.ts->FindText(0, f), -1);  // a mark right at the start point is not before it
  // Case is ignored unless FR_MATCHCASE is given, so "THREE" matches at 8 in the first call and
  // nowhere in the second.
  FINDTEXTW word{{0, -1}, u"THREE"};
  EXPECT_EQ(e.ts->FindText(FR_DOWN, word), 8);
  EXPECT_EQ(e.ts->FindText(FR_DOWN | FR_MATCHCASE, word), -1);

  // Moving right skips the space after a word, so 1 goes to 4, but stops at a paragraph mark, so 5
  // goes to 7. The mark is stepped over separately, from 7 to 8, and moving left from 0 stays at
  // 0.
  struct Break { WPARAM code; LONG from, to; };
  for (Break b : std::vector<Break>{{WB_MOVEWORDLEFT, 5, 4}, {WB_MOVEWORDRIGHT, 5, 7}, {WB_MOVEWORDRIGHT, 1, 4},
                                    {WB_MOVEWORDLEFT, 4, 0}, {WB_MOVEWORDLEFT, 0, 0}, {WB_MOVEWORDRIGHT, 7, 8}})
    EXPECT_EQ(e.ts->FindWordBreak(b.code, b.from), b.to) << b.code << " from " << b.from;

  // Must hold the text plus a terminator. The three units of "two" need four places, and the
  // returned count of 3 leaves the terminator out.
  char16_t buffer[6];
  TEXTRANGEW tr{{4, 7}, buffer};
  EXPECT_EQ(e.ts->GetTextRange(tr), 3);
  EXPECT_EQ(std::u16string(buffer), u"two");
}

TEST(TextServices, ChangeNotificationsAfterEachChangeNoneWhileLoading) {
  Engine e;
  // Set before loading, so the empty list below shows that loading is silent rather than that
  // notifications were off.
  e.ts->SetEventMask(ENM_CHANGE);
  e.ts->TxSetText(u"abc");
  std::string rtf = textsvc::test::StreamOutRtf(e.ts);
  textsvc::test::StreamInRtf(e.ts, rtf);
  EXPECT_TRUE(e.host.notes.empty());

  e.Select(1, 2);
  e.ts->ReplaceSel(u"X", true);
  e.ts->SetCharFormat(SCF_SELECTION, Cf(CFM_ITALIC, CFE_ITALIC));  // a caret: only the next typing
  EXPECT_EQ(e.host.notes.size(), 1u);
  // Selects a real character this time, so the italic changes the text and counts. With the
  // paragraph format and the undo, that adds three notes to the first one.
  e.Select(1, 2);
  e.ts->SetCharFormat(SCF_SELECTION, Cf(CFM_ITALIC, CFE_ITALIC));
  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  e.ts->SetParaFormat(pf);
  e.ts->Undo();
  EXPECT_EQ(e.host.notes, (std::vector<DWORD>(4, EN_CHANGE)));
  e.ts->ExSetSel({0, 1});  // selecting is no change
  EXPECT_EQ(e.host.notes.size(), 4u);

  e.ts->SetEventMask(0);
  e.ts->ReplaceSel(u"Y", true);
  EXPECT_EQ(e.host.notes.size(), 4u);
}

TEST(TextServices, RequestResizeWhenTheMeasuredHeightChanges) {
  Engine e;
  // Fixes the height at 20 per paragraph, so it changes only with the paragraph count. "a" and
  // "ab" measure 20 and "ab\rc" measures 40, hence two requests for three changes of text.
  e.ts->SetMeasure([](const TextStory& s) {
    return base::Rect{0, 0, 100, 20 * static_cast<int>(s.Paragraphs().size())};
  });
  e.ts->SetEventMask(ENM_REQUESTRESIZE);
  e.ts->TxSetText(u"a");
  e.Select(1, 1);
  e.ts->ReplaceSel(u"b", true);   // same height
  e.ts->ReplaceSel(u"\rc", true);  // one more line
  // Asserts rather than expects, because the lines below index into the list.
  ASSERT_EQ(e.host.resizes.size(), 2u);
  EXPECT_EQ(e.host.resizes[0].Height(), 20);
  EXPECT_EQ(e.host.resizes[1].Height(), 40);
}

TEST(TextServices, UndoLimitRepliesAndSavedState) {
  Engine e;
  // The reply is the limit now in force. With a limit of 0 the edit below leaves nothing to undo.
  EXPECT_EQ(e.ts->SetUndoLimit(0), 0);
  e.ts->TxSetText(u"abc");
  e.Select(0, 3);
  e.ts->ReplaceSel(u"xyz", true);
  EXPECT_FALSE(e.ts->CanUndo());
  LRESULT r = 0;
  e.ts->TxSendMessage(EM_SETUNDOLIMIT, 100, 0, &r);
  EXPECT_EQ(r, 100);

  e.doc->SetSaved(tomTrue);
  LONG saved = 0;
  e.doc->GetSaved(&saved);
  EXPECT_EQ(saved, tomTrue);
  // Any edit after SetSaved must turn the saved state back to tomFalse. Undoing it brings back the
  // selection 0..1 along with the text.
  e.Select(0, 1);
  e.ts->ReplaceSel(u"Q", true);
  e.doc->GetSaved(&saved);
  EXPECT_EQ(saved, tomFalse);
  EXPECT_EQ(e.Text(), u"Qyz\r");
  EXPECT_EQ(e.ts->Undo(), 1);
  EXPECT_EQ(e.Text(), u"xyz\r");
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{0, 1}));
  EXPECT_EQ(e.ts->Redo(), 1);
  EXPECT_EQ(e.Text(), u"Qyz\r");
  e.ts->ReplaceSel(u"-", false);  // not undoable
  EXPECT_FALSE(e.ts->CanRedo());
}

TEST(TextServices, EditsKeepTheModelConsistent) {
  // Replaces a..b in text by with, then expects result and that number of paragraphs. For example,
  // 1..4 of "ab\rcd" removes "b", the mark and "c", which joins the two paragraphs into "ad".
  struct Case { const char16_t* text; LONG a, b; const char16_t* with; const char16_t* result; std::size_t paras; };
  const std::vector<Case> cases = {
      {u"ab\rcd", 1, 4, u"", u"ad\r", 1},           // across a paragraph mark
      {u"ab", 1, 1, u"\r\n", u"a\rb\r", 2},          // splits
      {u"ab", 0, -1, u"x", u"x\r", 1},               // the final mark survives select-all
      {u"ab\r", 3, 3, u"z", u"ab\rz\r", 2},          // in the empty last paragraph
      {u"", 0, 0, u"1\n2\r3", u"1\r2\r3\r", 3},
  };
  for (const Case& c : cases) {
    Engine e;
    e.ts->TxSetText(c.text);
    // Makes everything bold first, so the new text has a format to take over. In the row that
    // starts empty, the final mark is the only character that can carry it.
    e.Select(0, -1);
    e.ts->SetCharFormat(SCF_SELECTION, Cf(CFM_BOLD, CFE_BOLD));
    e.Select(c.a, c.b);
    e.ts->ReplaceSel(c.with, true);
    EXPECT_EQ(e.Text(), c.result);
    EXPECT_EQ(e.ts->Story().Paragraphs().size(), c.paras);
    EXPECT_TRUE(e.ts->Story().Valid());
    EXPECT_TRUE(Read(e, 0, 1).dwEffects & CFE_BOLD) << "inserted text takes the format around it";
  }
}

TEST(TextServices, RangesFollowEditsAndMessagesDispatch) {
  Engine e;
  e.ts->TxSetText(u"hello world");
  ITextRange* r = nullptr;
  // Covers "world". Three characters inserted at 0 must move both ends by 3, to 9 and 14, without
  // changing the text inside.
  e.doc->Range(6, 11, &r);
  e.Select(0, 0);
  e.ts->ReplaceSel(u">> ", true);
  LONG s = 0, end = 0;
  r->GetStart(&s);
  r->GetEnd(&end);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(end, 14);
  BSTR t;
  r->GetText(&t);
  EXPECT_EQ(t.Text(), u"world");
  r->Release();

  // The same operations by message number.
  CHARRANGE all{0, -1};
  LRESULT res = 0;
  // The return value says whether the message was handled, while the outcome of the operation
  // itself arrives in res.
  EXPECT_EQ(e.ts->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), &res), S_OK);
  CHARFORMAT2W cf = Cf(CFM_UNDERLINE, CFE_UNDERLINE);
  e.ts->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf), &res);
  EXPECT_EQ(res, 1);
  // The shorter structure goes through the same message as CHARFORMAT2W. Both bits stay set
  // because underline and size are uniform over the whole text.
  CHARFORMATW small;
  small.dwMask = CFM_UNDERLINE | CFM_SIZE;
  e.ts->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small), &res);
  EXPECT_EQ(small.dwMask, CFM_UNDERLINE | CFM_SIZE);
  EXPECT_TRUE(small.dwEffects & CFE_UNDERLINE);
  CHARFORMATW bad;
  // A size that fits no known structure is still a handled message, so S_OK comes back, but res is
  // 0 because nothing was applied. An unknown message gives S_FALSE instead.
  bad.cbSize = 7;
  EXPECT_EQ(e.ts->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bad), &res), S_OK);
  EXPECT_EQ(res, 0);
  EXPECT_EQ(e.ts->TxSendMessage(0x0205 /* a right-button message */, 0, 0, &res), S_FALSE);
}

namespace {

// Clipboard data in a few formats, with the bytes as given.
class TestData : public com::Object<IDataObject> {
public:
  // Raw bytes by format id. No terminator is added, so a reader has to go by the length.
  std::map<UINT, std::string> items;
  HRESULT QueryGetData(UINT f) override { return items.count(f) ? S_OK : S_FALSE; }
  HRESULT GetData(UINT f, std::vector<std::byte>& out) override {
    auto it = items.find(f);
    if (it == items.end()) return E_FAIL;
    out.resize(it->second.size());
    std::memcpy(out.data(), it->second.data(), out.size());
    return S_OK;
  }
};

std::string Utf16Bytes(std::u16string_view s) {
  std::string b;
  // Writes the low byte first, so u"ab" becomes 61 00 62 00. The comma keeps both appends inside
  // the loop, which has no braces.
  for (char16_t c : s) b += static_cast<char>(c & 0xFF), b += static_cast<char>(c >> 8);
  return b;
}

// Tries the formats in the caller's order, as the bridge does; the first that pastes wins.
bool PasteInOrder(Engine& e, IDataObject* data, const std::vector<UINT>& order) {
  ITextSelection* sel = nullptr;
  e.doc->GetSelection(&sel);
  VARIANT v = VARIANT::Unknown(data);
  bool ok = false;
  // Compares with S_OK exactly, because S_FALSE, the answer for a format that is absent, is also a
  // success code. A format that is present but refused by Paste falls through to the next one.
  for (UINT f : order)
    if (data->QueryGetData(f) == S_OK && sel->Paste(&v, static_cast<LONG>(f)) == S_OK) {
      ok = true;
      break;
    }
  sel->Release();
  return ok;
}

}  // namespace

TEST(TextServices, PasteTakesTheFirstFormatOfTheCallersOrder) {
  const UINT html = RegisterClipboardFormat(u"HTML Format");
  const UINT rtf = RegisterClipboardFormat(u"Rich Text Format");
  const UINT rtfUtf8 = RegisterClipboardFormat(u"RTF in UTF8");
  // Registering a name again must give the same id, since these ids serve both as keys in the data
  // and as the formats asked for.
  EXPECT_EQ(RegisterClipboardFormat(u"HTML Format"), html);
  auto* data = com::MakeObject<TestData>();
  data->items[rtf] = "{\\rtf1 {\\b rich}}";
  data->items[CF_UNICODETEXT] = Utf16Bytes(u"unicode");  // no terminator
  data->items[rtfUtf8] = "{\\rtf1 utf8}";

  // The data holds no HTML, so this order reaches RTF first and pastes "rich", while the order
  // below begins with plain Unicode text and pastes "unicode".
  const std::vector<UINT> editor = {html, rtf, CF_UNICODETEXT, rtfUtf8, CF_TEXT};
  const std::vector<UINT> notes = {CF_UNICODETEXT, rtf, html, rtfUtf8, CF_TEXT};
  {
    Engine e;
    EXPECT_TRUE(PasteInOrder(e, data, editor));
    EXPECT_EQ(e.Text(), u"rich\r");
    EXPECT_TRUE(Read(e, 0, 4).dwEffects & CFE_BOLD);
  }
  {
    Engine e;
    EXPECT_TRUE(PasteInOrder(e, data, notes));
    EXPECT_EQ(e.Text(), u"unicode\r");
  }
  {
    // A zero inside a payload ends it; a broken RTF payload makes way for the next format.
    Engine e;
    data->items[rtf] = "not rtf";
    // Two zero bytes make one zero code unit, so the text ends after "ab" and "cd" must not
    // appear.
    data->items[CF_UNICODETEXT] = Utf16Bytes(u"ab") + std::string(2, '\0') + Utf16Bytes(u"cd");
    EXPECT_TRUE(PasteInOrder(e, data, editor));
    EXPECT_EQ(e.Text(), u"ab\r");
  }
  data->Release();
}

#include <QGuiApplication>

TEST(TextServices, HtmlPasteKeepsTextAndFormatsAndLoadsNothing) {
  // QGuiApplication keeps references to argc and argv, so they are static and outlive this
  // function. The application is created only if none exists yet, and it is kept until the process
  // ends.
  static int argc = 1;
  static char arg0[] = "textsvc_tests";
  static char* argv[] = {arg0, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  const UINT html = RegisterClipboardFormat(u"HTML Format");
  auto* data = com::MakeObject<TestData>();
  std::string fragment =
      "<html><body><p><b>Bold</b> <span style=\"color:#00ff00\">green</span>"
      "<img src=\"file:///etc/hostname\"></p><ul><li>item</li></ul></body></html>";
  // The offsets count bytes from the start of the header. EndHTML comes to 105 + 139 = 244 here.
  // EndFragment is 0, which lies before StartFragment, and the whole text is still expected.
  std::string header = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:" + std::to_string(105 + fragment.size()) +
                       "\r\nStartFragment:0000000105\r\nEndFragment:0000000000\r\n";
  // Pads with spaces so that the markup begins exactly at byte 105, as the header says. The header
  // text must stay shorter than that, or resize would cut it.
  header.resize(105, ' ');
  data->items[html] = header + fragment;
  Engine e;
  EXPECT_TRUE(PasteInOrder(e, data, {html, CF_UNICODETEXT}));
  // The image leaves no character behind, and the list item becomes a paragraph of its own, whose
  // bullet is a paragraph format rather than text.
  EXPECT_EQ(e.Text(), u"Bold green\ritem\r");
  EXPECT_TRUE(Read(e, 0, 4).dwEffects & CFE_BOLD);
  EXPECT_FALSE(Read(e, 5, 10).dwEffects & CFE_BOLD);
  EXPECT_EQ(Read(e, 5, 10).crTextColor, RGB(0, 255, 0));
  const TextStory& s = e.ts->Story();
  EXPECT_EQ(s.ParaFormat(s.Paragraphs()[1].format).numbering, PFN_BULLET);
  data->Release();
}

// Formats no text uses any more are released: a new content takes the place of the old one's,
// and editing that keeps making new formats does not grow the tables without bound. What the text
// and its undo use stays.
TEST(TextServices, FormatsNoTextUsesAreReleased) {
  Engine e;
  std::string many = "{\\rtf1";
  // Each group has its own font size, which makes 3000 distinct formats that are all in use at
  // once.
  for (int i = 1; i <= 3000; ++i) many += "{\\fs" + std::to_string(i) + " x}";
  test::StreamInRtf(e.ts, many + "}");
  EXPECT_GE(e.ts->Story().formats().chars.Size(), 3000u);
  // Replaces the whole content by a plain "a" and a bold "b", so the thousands of earlier formats
  // are no longer needed.
  test::StreamInRtf(e.ts, "{\\rtf1 a{\\b b}}");
  EXPECT_LE(e.ts->Story().formats().chars.Size(), 3u);
  EXPECT_TRUE(e.ts->Story().CharFormat(e.ts->Story().CharFormatAt(1)).effects & CFE_BOLD);

  e.ts->TxSetText(u"colours");
  // Only the last three changes can be undone, so formats used by older ones may go. Those the
  // three entries refer to must stay, or the undo loop below could not restore the same RTF.
  e.ts->SetUndoLimit(3);
  CHARFORMAT2W cf;
  cf.dwMask = CFM_COLOR;
  std::vector<std::string> before;  // the content before each of the last three changes
  // Each pass uses a new colour, so 20000 formats are made on seven characters. The bound of 5000
  // below fails if unused ones pile up.
  for (int i = 0; i < 20000; ++i) {
    if (i >= 19997) before.push_back(test::StreamOutRtf(e.ts));
    cf.crTextColor = static_cast<COLORREF>(i);
    e.Select(i % 7, i % 7 + 1);
    e.ts->SetCharFormat(SCF_SELECTION, cf);
  }
  EXPECT_LT(e.ts->Story().formats().chars.Size(), 5000u);
  EXPECT_TRUE(e.ts->Story().Valid());
  // 19999 is 7 times 2857, so the last change landed on position 0.
  EXPECT_EQ(e.ts->Story().CharFormat(e.ts->Story().CharFormatAt(19999 % 7)).color, 19999u);
  for (int back = 0; back < 3; ++back) {
    ASSERT_TRUE(e.ts->Undo());
    // Undo runs from newest to oldest, so the first step must match before[2] and the last
    // before[0].
    EXPECT_EQ(test::StreamOutRtf(e.ts), before[2 - back]) << back;
  }
}

TEST(TextServices, StreamInHonoursTheMaximumLength) {
  Engine e;
  // The final mark is not counted. "abc" leaves room for two more characters, so "defgh" is cut to
  // "de" and the rest of the stream is dropped. Position 4 is the "e", which must still be bold.
  e.host.maxLength = 5;
  test::StreamInRtf(e.ts, "{\\rtf1 abc{\\b defgh}\\par ij}");
  EXPECT_EQ(e.Text(), u"abcde\r");
  EXPECT_TRUE(e.ts->Story().Valid());
  EXPECT_TRUE(e.ts->Story().CharFormat(e.ts->Story().CharFormatAt(4)).effects & CFE_BOLD);
  // Into the selection, a piece that does not fit is refused whole.
  e.Select(5, 5);
  test::StreamInRtf(e.ts, "{\\rtf1 x}", SF_RTF | SFF_SELECTION);
  EXPECT_EQ(e.Text(), u"abcde\r");
}
