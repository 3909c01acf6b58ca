// Interactive editing of the text services: keys, characters, the mouse, input-method composition,
// the engine's undo, notifications and the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <map>

#include "platform/textsvc/Clipboard.h"
#include "platform/textsvc/TextServices.h"
#include "platform/textsvc/tests/TestHost.h"

using namespace textsvc;
using textsvc::test::Engine;

namespace {

// The application comes from tests/support/QtGuiApp.cpp, made before the tests and ended after them.
QGuiApplication& App() { return *qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

// An engine with a view (400 x 300 pixels) and a keyboard whose Shift and Control the test holds.
struct Editing : Engine {
  // The key query captures this and reads the flags when a message arrives, so an Editing must
  // stay at the address it was built at.
  explicit Editing(std::u16string_view text) {
    App();
    ts->TxSetText(std::u16string(text).c_str());
    const base::Rect client{0, 0, 400, 300};
    ts->OnTxInPlaceActivate(&client);
    ts->SetKeyStateQuery([this](int vk) { return (vk == VK_SHIFT && shift) || (vk == VK_CONTROL && ctrl); });
  }
  // The modifiers are held just for this one message and both cleared after it, so they can't leak
  // into the next step. No key-up is sent.
  void Key(int vk, bool s = false, bool c = false) {
    shift = s, ctrl = c;
    ts->TxSendMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), 1, nullptr);
    shift = ctrl = false;
  }
  // Sends the character alone, with no key-down before it. The repeat count travels in the
  // message's last number.
  void Char(char16_t ch, LONG repeat = 1, bool s = false, bool c = false) {
    shift = s, ctrl = c;
    ts->TxSendMessage(WM_CHAR, ch, repeat, nullptr);
    shift = ctrl = false;
  }
  void Caret(LONG p) { Select(p, p); }
  bool shift = false, ctrl = false;
};

}  // namespace

// Rows written from the usual desktop behaviour of a rich-text control, not from the engine.
TEST(TextEditing, KeySequencesMoveCaretSelectAndDelete) {
  // The first line takes positions 0 to 10 and its mark is at 11. The second starts at 12, and 12
  // + 11 = 23 is the end, before the final mark.
  constexpr char16_t kText[] = u"Hello world\rSecond line";
  // The key operations go out as WM_KEYDOWN and the character ones as WM_CHAR, so Backspace is the
  // character 0x08 while Delete is a key.
  enum Op { kKey, kShiftKey, kCtrlKey, kShiftCtrlKey, kChar, kShiftChar, kCtrlChar };
  struct Step {
    Op op;
    int code;
  };
  // A start caret, the steps, then the selection and text expected after the last step. The text
  // is written without its final mark, which the check adds.
  struct Row {
    const char* name;
    LONG caret;
    std::vector<Step> steps;
    CHARRANGE sel;
    const char16_t* text;
  };
  // Word moves pass the space after a word, so Control and Right goes from 0 to 6, but the next
  // one stops at the mark, 11, and not at 12. Shift keeps the anchor: from 3, two steps right and
  // one left move the other end 4, 5, 4 and give {3, 4}. Both lines fit in the view, so the page
  // keys reach the ends of the text. Select all gives {0, 23}, which leaves the final mark out.
  const std::vector<Row> rows = {
      {"ctrl right", 0, {{kCtrlKey, VK_RIGHT}}, {6, 6}, kText},
      {"ctrl right twice stops before the mark", 0, {{kCtrlKey, VK_RIGHT}, {kCtrlKey, VK_RIGHT}}, {11, 11}, kText},
      {"shift end", 6, {{kShiftKey, VK_END}}, {6, 11}, kText},
      {"ctrl end", 0, {{kCtrlKey, VK_END}}, {23, 23}, kText},
      {"ctrl home", 17, {{kCtrlKey, VK_HOME}}, {0, 0}, kText},
      {"home on the second line", 17, {{kKey, VK_HOME}}, {12, 12}, kText},
      {"end on the first line", 2, {{kKey, VK_END}}, {11, 11}, kText},
      {"ctrl backspace", 23, {{kCtrlChar, 0x08}}, {19, 19}, u"Hello world\rSecond "},
      {"shift ctrl left", 11, {{kShiftCtrlKey, VK_LEFT}}, {6, 11}, kText},
      {"shift right then shift left shrinks", 3, {{kShiftKey, VK_RIGHT}, {kShiftKey, VK_RIGHT}, {kShiftKey, VK_LEFT}},
       {3, 4}, kText},
      {"shift left extends backwards", 3, {{kShiftKey, VK_LEFT}, {kShiftKey, VK_LEFT}}, {1, 3}, kText},
      {"left collapses a selection to its start", 3, {{kShiftKey, VK_RIGHT}, {kShiftKey, VK_RIGHT}, {kKey, VK_LEFT}},
       {3, 3}, kText},
      {"right at the end stays", 23, {{kKey, VK_RIGHT}}, {23, 23}, kText},
      {"left at the start stays", 0, {{kKey, VK_LEFT}}, {0, 0}, kText},
      {"down keeps the column", 2, {{kKey, VK_DOWN}}, {14, 14}, kText},
      {"up from the second line", 14, {{kKey, VK_UP}}, {2, 2}, kText},
      {"shift down selects", 0, {{kShiftKey, VK_DOWN}}, {0, 12}, kText},
      {"ctrl down to the next paragraph", 3, {{kCtrlKey, VK_DOWN}}, {12, 12}, kText},
      {"page down to the last line", 2, {{kKey, VK_NEXT}}, {23, 23}, kText},
      {"page up to the start", 20, {{kKey, VK_PRIOR}}, {0, 0}, kText},
      {"backspace", 5, {{kChar, 0x08}}, {4, 4}, u"Hell world\rSecond line"},
      {"backspace at 0 does nothing", 0, {{kChar, 0x08}}, {0, 0}, kText},
      {"delete", 5, {{kKey, VK_DELETE}}, {5, 5}, u"Helloworld\rSecond line"},
      {"ctrl delete removes the word and its space", 0, {{kCtrlKey, VK_DELETE}}, {0, 0}, u"world\rSecond line"},
      {"delete joins paragraphs", 11, {{kKey, VK_DELETE}}, {11, 11}, u"Hello worldSecond line"},
      {"delete at the end keeps the mark", 23, {{kKey, VK_DELETE}}, {23, 23}, kText},
      {"enter ends a paragraph", 5, {{kChar, u'\r'}}, {6, 6}, u"Hello\r world\rSecond line"},
      {"shift enter breaks the line", 5, {{kShiftChar, u'\r'}}, {6, 6}, u"Hello\x0B world\rSecond line"},
      {"tab", 0, {{kChar, u'\t'}}, {1, 1}, u"\tHello world\rSecond line"},
      {"typing replaces the selection", 0, {{kShiftCtrlKey, VK_RIGHT}, {kChar, u'X'}}, {1, 1},
       u"Xworld\rSecond line"},
      {"a control character types nothing", 0, {{kCtrlChar, 0x01}}, {0, 0}, kText},
      {"ctrl a selects all", 4, {{kCtrlKey, 'A'}}, {0, 23}, kText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh engine for each row, so no text, selection or undo state passes from one row to the
    // next.
    Editing e(kText);
    e.Caret(row.caret);
    for (const Step& s : row.steps) {
      switch (s.op) {
        case kKey: e.Key(s.code); break;
        case kShiftKey: e.Key(s.code, true); break;
        case kCtrlKey: e.Key(s.code, false, true); break;
        case kShiftCtrlKey: e.Key(s.code, true, true); break;
        case kChar: e.Char(static_cast<char16_t>(s.code)); break;
        case kShiftChar: e.Char(static_cast<char16_t>(s.code), 1, true); break;
        case kCtrlChar: e.Char(static_cast<char16_t>(s.code), 1, false, true); break;
      }
    }
    // The range is given start first whichever way it was extended: Shift and Left twice from 3
    // gives {1, 3}.
    EXPECT_EQ(e.ts->ExGetSel(), row.sel);
    // The added mark also checks that Delete at the very end has not removed it.
    EXPECT_EQ(e.Text(), std::u16string(row.text) + u"\r");
  }
}

TEST(TextEditing, TypingTakesTheRepeatCountAndIsCutAtTheMaximumLength) {
  Editing e(u"ab");
  e.Caret(1);
  // Three characters go in at 1, so the caret ends at 1 + 3 = 4.
  e.Char(u'x', 3);
  EXPECT_EQ(e.Text(), u"axxxb\r");
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{4, 4}));

  // The text has five characters, not counting the final mark, so a limit of 7 leaves room for two
  // of the five typed.
  e.host.maxLength = 7;
  e.Char(u'y', 5);
  EXPECT_EQ(e.Text(), u"axxxyyb\r");
  // Plain text pasted past the maximum is cut there; a rich paste that would pass it is refused.
  e.host.maxLength = 9;
  // Three characters as UTF-16, low byte first. Seven are in the text and the limit is 9, so "12"
  // fits and "3" is cut.
  auto* data = MakeDataObject({{CF_UNICODETEXT, {std::byte{'1'}, std::byte{0}, std::byte{'2'}, std::byte{0},
                                                 std::byte{'3'}, std::byte{0}}}});
  ITextSelection* sel = nullptr;
  // The document's selection is the one that typing moved, so the paste lands at 6, behind the
  // second y, without being placed there.
  e.doc->GetSelection(&sel);
  VARIANT v = VARIANT::Unknown(data);
  EXPECT_EQ(sel->Paste(&v, CF_UNICODETEXT), S_OK);
  EXPECT_EQ(e.Text(), u"axxxyy12b\r");
  data->Release();
  const std::string rtf = "{\\rtf1 {\\b ab}}";
  // The id of a named format is found by registering the name; registering it again gives the same
  // id, which is why the paste below can repeat the call.
  auto* rich = MakeDataObject(
      {{RegisterClipboardFormat(u"Rich Text Format"),
        std::vector<std::byte>(reinterpret_cast<const std::byte*>(rtf.data()),
                               reinterpret_cast<const std::byte*>(rtf.data()) + rtf.size())}});
  VARIANT rv = VARIANT::Unknown(rich);
  // The text already stands at its limit of 9, and the two letters would make 11. The paste must
  // fail as a whole, with no part of it inserted; the exact error code is left open.
  EXPECT_NE(sel->Paste(&rv, static_cast<LONG>(RegisterClipboardFormat(u"Rich Text Format"))), S_OK);
  EXPECT_EQ(e.Text(), u"axxxyy12b\r");
  rich->Release();
  sel->Release();
}

TEST(TextEditing, MouseSelectsByPressDragShiftClickAndDoubleClick) {
  Editing e(u"Hello world again");
  // Points from the layout's own positions: the middle of the line, at the left edges of characters.
  auto at = [&](LONG cp) {
    // One pixel right of the edge falls in the left half of the character, so the hit gives cp and
    // not cp + 1. The height comes from the caret's rectangle, so the point is inside the line
    // whatever the font.
    base::Point p = e.ts->PosFromChar(cp);
    base::Rect caret;
    e.ts->TxGetCaretRect(cp, &caret);
    return MakePointParam(p.x + 1, (caret.top + caret.bottom) / 2);  // just right of the edge
  };
  // The press puts the anchor at 2, and the move with the button held drags the other end to 8.
  e.ts->TxSendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2), nullptr);
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{2, 2}));
  e.ts->TxSendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(8), nullptr);
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{2, 8}));
  e.ts->TxSendMessage(WM_LBUTTONUP, 0, at(8), nullptr);
  e.ts->TxSendMessage(WM_MOUSEMOVE, 0, at(10), nullptr);  // after the release, moving selects nothing
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{2, 8}));
  // Shift comes with the message's own flags here, not from the key query. The anchor from the
  // first press is kept, so the range grows from {2, 8} to {2, 14}.
  e.ts->TxSendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(14), nullptr);
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{2, 14}));
  e.ts->TxSendMessage(WM_LBUTTONUP, 0, at(14), nullptr);
  // The word takes 6 to 10 and its space is at 11, so the range ends at 12. The last word has no
  // space, and its range ends at 17, before the final mark.
  e.ts->TxSendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(8), nullptr);  // the word with its space
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{6, 12}));
  e.ts->TxSendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(15), nullptr);  // the last word
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{12, 17}));
}

TEST(TextEditing, PreeditIsShownAndCommittedAsOneChange) {
  Editing e(u"ab");
  // The host is told of changes only if the mask asks for them, so the check for exactly one
  // EN_CHANGE depends on this line.
  e.ts->SetEventMask(ENM_CHANGE);
  e.Caret(1);
  e.ts->TxSendMessage(WM_IME_STARTCOMPOSITION, 0, 0, nullptr);
  e.ts->ImeSetPreedit(u"n", 1);
  // Each preedit replaces the one before: the text becomes "anib", not "annib". It starts at 1 and
  // the caret is 2 into it, which gives 3.
  e.ts->ImeSetPreedit(u"ni", 2);
  EXPECT_TRUE(e.ts->ImeComposing());
  EXPECT_EQ(e.Text(), u"anib\r");  // shown in place
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{3, 3}));
  e.Char(u'z');  // keys belong to the input method meanwhile
  EXPECT_EQ(e.Text(), u"anib\r");
  // The text has already changed on screen, but the host must hear nothing until the composition
  // is committed.
  EXPECT_TRUE(e.host.notes.empty());
  // The committed character takes the place of both preedit letters, so the caret goes from 3 back
  // to 1 + 1 = 2.
  e.ts->ImeCommit(u"\u4F60");
  e.ts->TxSendMessage(WM_IME_ENDCOMPOSITION, 0, 0, nullptr);
  EXPECT_FALSE(e.ts->ImeComposing());
  EXPECT_EQ(e.Text(), u"a\u4F60b\r");
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{2, 2}));
  EXPECT_EQ(e.host.notes, std::vector<DWORD>{EN_CHANGE});
  // One step goes straight back to the text before the composition, and no further step is left,
  // so the preedit stages were not recorded.
  EXPECT_EQ(e.ts->Undo(), 1);
  EXPECT_EQ(e.Text(), u"ab\r");
  EXPECT_FALSE(e.ts->CanUndo());

  // An abandoned composition leaves the text and the selection as they were.
  e.Select(0, 1);
  // The preedit stands in place of the selected "a". Ending without a commit must bring back both
  // the letter and the range {0, 1}.
  e.ts->ImeSetPreedit(u"xy", 2);
  EXPECT_EQ(e.Text(), u"xyb\r");
  e.ts->TxSendMessage(WM_IME_ENDCOMPOSITION, 0, 0, nullptr);
  EXPECT_EQ(e.Text(), u"ab\r");
  EXPECT_EQ(e.ts->ExGetSel(), (CHARRANGE{0, 1}));
}

TEST(TextEditing, UndoLimitNotificationsAndSavedState) {
  {
    Editing e(u"");
    // A limit of 0 keeps no steps at all, so the typed character can't be undone.
    e.ts->SetUndoLimit(0);
    e.Char(u'a');
    EXPECT_FALSE(e.ts->CanUndo());
  }
  Editing e(u"");
  e.ts->SetUndoLimit(100);
  e.ts->SetEventMask(ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE);
  // Sets the flag to a known state first, so that tomFalse further down can only come from the
  // typing.
  e.doc->SetSaved(tomTrue);
  // One edit more than the undo limit of 100. The letters run through the alphabet again and
  // again, and the first is "a".
  for (int i = 0; i < 101; ++i) e.Char(static_cast<char16_t>(u'a' + i % 26));
  LONG saved = 0;
  e.doc->GetSaved(&saved);
  EXPECT_EQ(saved, tomFalse);
  std::size_t changes = 0, sels = 0;
  // Each comparison adds 0 or 1, so one pass counts both codes.
  for (DWORD n : e.host.notes) changes += n == EN_CHANGE, sels += n == EN_SELCHANGE;
  EXPECT_EQ(changes, 101u);  // one per edit
  EXPECT_EQ(sels, 101u);
  // Each typed character is a step of its own. Of the 101 steps the oldest was dropped, so 100 can
  // be undone and the first letter stays.
  int undone = 0;
  while (e.ts->Undo()) ++undone;
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(e.Text(), u"a\r");  // the first step fell off

  // A new line asks for the new height; loading reports no change.
  e.host.notes.clear();
  e.host.resizes.clear();
  e.ts->TxSetText(u"line");
  EXPECT_EQ(std::count(e.host.notes.begin(), e.host.notes.end(), EN_CHANGE), 0);
  // Loading may send no resize request; the height then counts as 0, and the check below still
  // holds.
  const int before = e.host.resizes.empty() ? 0 : e.host.resizes.back().Height();
  e.Caret(4);
  e.Char(u'\r');
  // Stops the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(e.host.resizes.empty());
  EXPECT_GT(e.host.resizes.back().Height(), before);
  base::Rect last, first;
  e.ts->TxGetCaretRect(5, &last);
  e.ts->TxGetCaretRect(0, &first);
  // Position 5 is the empty line after the new mark. From the top of the first line's caret to the
  // bottom of that one is the whole height of the text, and the request must match it exactly.
  EXPECT_EQ(e.host.resizes.back().Height(), last.bottom - first.top);
}

TEST(TextEditing, CopyAndCutWriteRtfAndUnicodeText) {
  Editing e(u"bold\rplain");
  e.Select(0, 4);
  CHARFORMAT2W cf;
  // The mask limits the change to bold; the other properties of the four letters stay as they are.
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  e.ts->SetCharFormat(SCF_SELECTION, cf);
  ClipboardItems got;
  // Takes the place of the desktop's clipboard for this engine, so the test can look at the items.
  // Returning true reports that they were written.
  e.ts->SetClipboardWriter([&](const ClipboardItems& items) {
    got = items;
    return true;
  });
  // Covers "ld", the mark at 4 and "pl", so it holds both bold and plain text across two
  // paragraphs.
  e.Select(2, 7);
  e.ts->TxSendMessage(WM_COPY, 0, 0, nullptr);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, RegisterClipboardFormat(u"Rich Text Format"));
  EXPECT_EQ(got[1].first, CF_UNICODETEXT);
  std::u16string plain;
  // Joins two bytes into a character, low byte first: 0x6C and 0x00 give "l". The shift binds
  // tighter than the bitwise or. The expected text shows that the one-character mark is written as
  // "\r\n" and that no zero character follows the text.
  for (std::size_t i = 0; i + 1 < got[1].second.size(); i += 2)
    plain.push_back(static_cast<char16_t>(std::to_integer<unsigned>(got[1].second[i]) |
                                          std::to_integer<unsigned>(got[1].second[i + 1]) << 8));
  EXPECT_EQ(plain, u"ld\r\npl");
  // What was copied pastes back with its formats.
  auto* data = MakeDataObject(got);
  // A new engine, so the bold found below can only have come through the pasted RTF.
  Editing f(u"");
  ITextSelection* sel = nullptr;
  f.doc->GetSelection(&sel);
  VARIANT v = VARIANT::Unknown(data);
  EXPECT_EQ(sel->Paste(&v, static_cast<LONG>(got[0].first)), S_OK);
  EXPECT_EQ(f.Text(), u"ld\rpl\r");
  f.Select(0, 2);
  CHARFORMAT2W back;
  // Names the property being asked about before the call fills in the rest.
  back.dwMask = CFM_BOLD;
  f.ts->GetCharFormat(SCF_SELECTION, back);
  EXPECT_TRUE(back.dwEffects & CFE_BOLD);
  sel->Release();
  data->Release();

  // The selection in this engine is still 2 to 7, so the cut leaves "bo" and "ain".
  e.ts->TxSendMessage(WM_CUT, 0, 0, nullptr);
  EXPECT_EQ(e.Text(), u"boain\r");
  e.Caret(1);
  // Emptied first, or the items of the last cut would look like something newly written.
  got.clear();
  e.ts->TxSendMessage(WM_CUT, 0, 0, nullptr);  // nothing selected: nothing written, nothing cut
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(e.Text(), u"boain\r");
}

TEST(TextEditing, CaretFollowsFocusSelectionAndTimer) {
  // Notes what the services ask of the caret and answers 1 where the plain host answers 0. Engine
  // holds a plain host by value, so this test creates and releases its services itself.
  struct CaretHost : textsvc::test::TestHost {
    BOOL TxCreateCaret(HBITMAP, int w, int h) override { width = w, height = h; return 1; }
    BOOL TxShowCaret(BOOL show) override { shown = show != 0; ++shows; return 1; }
    BOOL TxSetCaretPos(int px, int py) override { x = px, y = py; return 1; }
    BOOL TxSetTimer(UINT id, UINT ms) override { timer = id, interval = ms; return 1; }
    void TxKillTimer(UINT id) override { killed = id; }
    void TxSetCursor(HCURSOR, BOOL text) override { textCursor = text != 0; }
    int width = 0, height = 0, x = -1, y = -1, shows = 0;
    bool shown = false, textCursor = false;
    UINT timer = 0, interval = 0, killed = 0;
  } host;
  App();
  IUnknown* unk = nullptr;
  // The host is declared before the services and they are released at the end of the test, so the
  // pointer passed here stays good throughout.
  CreateTextServices(nullptr, &host, &unk);
  ITextServices* ts = nullptr;
  com::QueryInterface(unk, &ts);
  unk->Release();
  ts->TxSetText(u"abc");
  const base::Rect client{10, 20, 410, 320};
  ts->OnTxInPlaceActivate(&client);
  // Gaining the focus creates the caret, places it, shows it and starts the blink timer, all
  // checked below.
  ts->TxSendMessage(WM_SETFOCUS, 0, 0, nullptr);
  EXPECT_EQ(host.timer, ITextServices::kCaretTimer);
  EXPECT_EQ(host.interval, ITextServices::kCaretBlinkMs);
  EXPECT_TRUE(host.shown);
  EXPECT_EQ(host.width, 1);
  base::Rect r;
  ts->TxGetCaretRect(0, &r);
  EXPECT_EQ(host.x, r.left);
  EXPECT_EQ(host.y, r.top);
  EXPECT_EQ(host.height, r.Height());
  ts->TxSendMessage(WM_KEYDOWN, VK_END, 1, nullptr);
  ts->TxGetCaretRect(3, &r);
  EXPECT_EQ(host.x, r.left);
  // The test sends the ticks itself and waits for none. Each one turns the caret over, from shown
  // to hidden and back.
  ts->TxSendMessage(WM_TIMER, ITextServices::kCaretTimer, 0, nullptr);
  EXPECT_FALSE(host.shown);  // blinks
  ts->TxSendMessage(WM_TIMER, ITextServices::kCaretTimer, 0, nullptr);
  EXPECT_TRUE(host.shown);
  ts->ExSetSel({0, 2});
  ts->TxSendMessage(WM_KEYUP, 0, 0, nullptr);
  // S_FALSE says the message was not handled, since 99 is not the id of the caret timer.
  EXPECT_EQ(ts->TxSendMessage(WM_TIMER, 99, 0, nullptr), S_FALSE);
  // Losing the focus must hide the caret and stop the same timer that gaining it started.
  ts->TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
  EXPECT_FALSE(host.shown);
  EXPECT_EQ(host.killed, ITextServices::kCaretTimer);
  // The cursor: the I-beam over text, the arrow over the selection.
  ts->ExSetSel({0, 3});
  std::vector<base::Rect> rects;
  ts->TxGetSelectionRects({0, 3}, &rects);
  // Guards rects[0] below, which would be undefined on an empty list.
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(ts->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client,
                              rects[0].left + 1, rects[0].top + 1), S_OK);
  EXPECT_FALSE(host.textCursor);
  // This point is inside the client area but away from the selection, and the text cursor is
  // expected there.
  EXPECT_EQ(ts->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &client, 300, 300), S_OK);
  EXPECT_TRUE(host.textCursor);
  ts->Release();
}

TEST(TextClipboard, FormatTableAndSystemClipboardRoundTrip) {
  App();
  struct Row {
    UINT format;
    const char* mime;
  };
  // Formats may share a MIME type, as the two text formats and the two bitmap formats do. The
  // registered ids are known only at run time.
  const std::vector<Row> rows = {
      {CF_UNICODETEXT, "text/plain;charset=utf-8"},
      {CF_TEXT, "text/plain;charset=utf-8"},
      {RegisterClipboardFormat(u"Rich Text Format"), "text/rtf"},
      {RegisterClipboardFormat(u"HTML Format"), "text/html"},
      {CF_BITMAP, "image/bmp"},
      {CF_DIB, "image/bmp"},
      {CF_METAFILEPICT, "image/x-wmf"},
      {CF_ENHMETAFILE, "image/x-emf"},
      {RegisterClipboardFormat(u"PNG"), "image/png"},
      {RegisterClipboardFormat(u"GIF"), "image/gif"},
      {RegisterClipboardFormat(u"JFIF"), "image/jpeg"},
      {RegisterClipboardFormat(u"Office Drawing Shape Format"), "application/x-vlpresent-drawing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mime);
    const auto types = MimeTypesOfFormat(row.format);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), row.mime);
  }
  // A format added to the table fails here until this list has a row for it.
  EXPECT_EQ(ClipboardFormatTable().size(), rows.size());
  // Through the desktop's clipboard and back.
  const std::string rtf = "{\\rtf1 x}";
  auto bytes = [](std::string_view s) {
    return std::vector<std::byte>(reinterpret_cast<const std::byte*>(s.data()),
                                  reinterpret_cast<const std::byte*>(s.data()) + s.size());
  };
  ASSERT_TRUE(PutOnSystemClipboard({{CF_UNICODETEXT, {std::byte{'h'}, std::byte{0}, std::byte{'i'}, std::byte{0}}},
                                    {RegisterClipboardFormat(u"Rich Text Format"), bytes(rtf)}}));
  // The clipboard owns this object, so the test must not delete it.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  // The text went in as UTF-16, four bytes, and comes out as the two bytes of UTF-8 its MIME type
  // promises.
  EXPECT_EQ(mime->data("text/plain;charset=utf-8"), QByteArray("hi"));
  EXPECT_EQ(mime->data("text/rtf"), QByteArray(rtf.c_str()));
  IDataObject* sys = SystemClipboard();
  ASSERT_TRUE(sys);
  std::vector<std::byte> back;
  // RTF is passed through byte for byte, unlike the text above.
  EXPECT_EQ(sys->GetData(RegisterClipboardFormat(u"Rich Text Format"), back), S_OK);
  EXPECT_EQ(back, bytes(rtf));
  sys->Release();
}

#include <QProcess>
#include <QStandardPaths>

#include "tests/support/PrivateDisplay.h"

#include <filesystem>

// Every format of the table through the X clipboard of a display of its own, read back by xclip.
TEST(TextClipboard, EveryFormatRoundTripsThroughAnXDisplay) {
  App();
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
    GTEST_SKIP() << "Xvfb or xclip is not installed";
  const QString probe = QStringLiteral(VL_CLIPBOARD_PROBE);
  QProcess xvfb;
  const QString display = vltest::StartPrivateDisplay(xvfb);
  ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
  QProcess run;
  // Starts from the whole environment because the probe needs the search path to find xclip. The
  // platform is set to xcb so that Qt talks to this X display.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  run.setProcessEnvironment(env);
  QString out;
  // Each failed run is followed by a pause of 250 ms, so 20 tries add 5 seconds of waiting. Output
  // is taken only from a run that ended with 0; otherwise it stays empty and the check below
  // fails.
  for (int attempt = 0; attempt < 20; ++attempt) {  // until the display takes connections
    run.start(probe, {});
    run.waitForFinished(60000);
    if (run.exitCode() == 0) {
      out = QString::fromUtf8(run.readAllStandardOutput());
      break;
    }
    QThread::msleep(250);
  }
  // Ended before the check, so a failure doesn't leave the display running.
  xvfb.terminate();
  xvfb.waitForFinished(5000);
  ASSERT_FALSE(out.isEmpty()) << run.readAllStandardError().toStdString();
  std::map<std::string, std::string> got;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    // Splits at the first tab: "image/png", a tab and "payload image/png" become a key and its
    // value. A type printed twice keeps the later line.
    const int tab = line.indexOf('\t');
    got[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
  }
  for (const ClipboardFormatRow& row : ClipboardFormatTable()) {
    SCOPED_TRACE(row.mimeTypes.front());
    // The probe skips CF_TEXT and puts the Unicode text for both, so both rows are checked against
    // that one payload.
    if (row.format == CF_TEXT || row.format == CF_UNICODETEXT) {
      EXPECT_EQ(got["text/plain;charset=utf-8"], "payload text/plain;charset=utf-8");
      continue;
    }
    // The probe builds each payload from the first MIME type of its row, so that is the one to
    // compare.
    const std::string& first = row.mimeTypes.front();
    // Formats that share a MIME type (the two bitmap formats) hold the bytes of the last one put.
    EXPECT_EQ(got[first].rfind("payload ", 0), 0u) << got[first];
    if (first != "image/bmp") {
      EXPECT_EQ(got[first], "payload " + first);
    }
  }
}
