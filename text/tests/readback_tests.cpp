// Reading the text services back into a body's runs, stripped of what the master styles say, and
// formatting a whole body without the text services.
#include "text/tests/BridgeFixture.h"

using namespace textattr;

namespace {

using ReadBack = BridgeFixture;

// Builds an attribute that gives one effect and turns it on: effectMask says which effects are
// given, effects holds their values, so a bit set in the mask alone means the effect is off.
CPCharAttr Effect(std::uint16_t bit) {
  CPCharAttr a;
  a.effectMask = bit;
  a.effects = bit;
  return a;
}

// Attaching a body does not fill the rich edit; the other tests call Load for that. Reading back
// in this state has to leave the body alone, or the empty lists would wipe its runs.
TEST_F(ReadBack, AnEmptyRichEditReadsNothingAndLeavesTheRuns) {
  CPText* body = Attached(CPText::kKindBody, u"abc");
  body->SetCharRuns({{0, 4, SizeAttr(20)}});
  body->SetParaRuns({{0, 4, LevelAttr(0)}});
  EXPECT_EQ(bridge.GetTextLength(), 0);
  std::u16string text = u"stale";
  bridge.GetText(text);
  EXPECT_EQ(text, u"");
  CPCharRunList chars;
  CPParaRunList paras;
  CPLangRunList langs;
  bridge.ReadCharRuns(chars);
  bridge.ReadParaRuns(paras);
  bridge.ReadLangRuns(langs);
  EXPECT_TRUE(chars.empty() && paras.empty() && langs.empty());

  const CPCharRunList before = body->CharRuns();
  doc->UndoHistory().Clear();
  bridge.ReadBackFormats();
  EXPECT_EQ(body->CharRuns(), before);
  EXPECT_EQ(UndoCount(), 0);
}

// The master gives level 0 a size, a colour and bullets, while the body itself says no more than
// bold on its first five characters. Loading merges the two, and the read-back has to take the
// master's part out again. Otherwise the body would keep copies of those values and stop following
// its style.
TEST_F(ReadBack, InheritedSizeColourAndBulletsDoNotLeakIntoTheBody) {
  CPTextStyle* style = master->GetTextStyle(CPText::kKindBody);
  CPCharAttr master0;
  master0.mask = kCharSize | kCharColor;
  master0.size = 30;
  master0.color = 0x08000001;
  style->MergeLevelCharAttr(0, master0);
  CPParaAttr bullets;
  bullets.mask = kParaBulletFlags;
  bullets.bulletFlags = kBulletShown;
  style->MergeLevelParaAttr(0, bullets);

  CPText* body = Attached(CPText::kKindBody, u"Hello world");
  // The runs end at 12 although the text has 11 units: the closing paragraph end counts as a
  // position, as it does in GetTextLength below.
  const CPCharRunList own = {{0, 5, Effect(kBold)}, {5, 12, CPCharAttr()}};
  body->SetParaRuns({{0, 12, LevelAttr(0)}});
  body->SetCharRuns(own);
  Load();

  // The rich edit shows the master's formats under the body's own.
  const CHARFORMAT2W bold = CharAt(0, 5);
  // yHeight is in twips, 20 to the point, so the master's 30 points give 600.
  EXPECT_EQ(bold.yHeight, 600);
  EXPECT_EQ(bold.crTextColor, Scheme(1));
  EXPECT_EQ(FaceOf(bold), u"Arial");
  EXPECT_TRUE(bold.dwEffects & CFE_BOLD);
  EXPECT_EQ(ParaAt(0, 11).wNumbering, PFN_BULLET);

  std::u16string text;
  bridge.GetText(text);
  EXPECT_EQ(text, u"Hello world");
  EXPECT_EQ(bridge.GetTextLength(), 12);

  doc->UndoHistory().Clear();
  bridge.ReadBackFormats();
  ASSERT_EQ(body->CharRuns().size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(body->CharRuns()[i].start, own[i].start);
    EXPECT_EQ(body->CharRuns()[i].end, own[i].end);
    EXPECT_EQ(Said(body->CharRuns()[i].attr), own[i].attr) << "only the run's own bold";
  }
  ASSERT_EQ(body->ParaRuns().size(), 1u);
  const CPParaRun& p = body->ParaRuns()[0];
  EXPECT_EQ(p.start, 0);
  EXPECT_EQ(p.end, 12);
  EXPECT_EQ(p.attr.level, 0);
  EXPECT_EQ(p.attr.mask, kParaLevel | kParaBulletChar) << "the bullet character is always kept";
  // Languages are read word by word.
  ASSERT_EQ(body->LangRuns().size(), 3u);
  // "world" stands at 6 to 11; the runs around it are for the word before it and the closing
  // paragraph end.
  EXPECT_EQ(body->LangRuns()[1].start, 6);
  EXPECT_EQ(body->LangRuns()[1].end, 11);
  EXPECT_EQ(body->LangRuns()[1].attr.mask, kLangSpelling | kLangId);
  EXPECT_TRUE(body->GetFlags() & CPText::kRunsValid);
  // The runs have just been replaced, so an RTF image made before them must not count as current.
  EXPECT_FALSE(body->GetFlags() & CPText::kRtfValid);
  EXPECT_GE(UndoCount(), 1) << "the read-back is recorded";
}

// With a single paragraph ReadParaRuns drops what the style of its level already says; with
// several it keeps the inherited parts. The same paragraph can therefore read back with a
// different mask, depending on how many the body holds.
TEST_F(ReadBack, OneParagraphIsStrippedSeveralKeepEverything) {
  CPParaAttr centred = LevelAttr(0);
  centred.mask |= kParaAlignment;
  centred.alignment = 1;
  CPText* one = Attached(CPText::kKindBody, u"One");
  one->SetParaRuns({{0, 4, centred}});
  one->SetCharRuns({{0, 4, CPCharAttr()}});
  Load();
  CPParaRunList paras;
  bridge.ReadParaRuns(paras);
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_EQ(paras[0].end, 4);
  EXPECT_EQ(paras[0].attr.mask, kParaLevel | kParaBulletChar | kParaAlignment);
  EXPECT_EQ(paras[0].attr.alignment, 1);

  CPParaAttr right = LevelAttr(0);
  right.mask |= kParaAlignment;
  right.alignment = 2;
  CPText* three = Attached(CPText::kKindBody, u"A\rB\rC");
  three->SetParaRuns({{0, 2, centred}, {2, 4, LevelAttr(1)}, {4, 6, right}});
  three->SetCharRuns({{0, 6, CPCharAttr()}});
  Load();
  bridge.ReadParaRuns(paras);
  // `paras` still held the run of the first body, so a count of 3 also shows that the reader
  // replaces the list and does not append to it.
  ASSERT_EQ(paras.size(), 3u);
  const std::uint16_t levels[] = {0, 1, 0};
  const std::uint16_t alignments[] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each paragraph is one letter and its end, two positions, so they lie at 0 to 2, 2 to 4 and 4
    // to 6, the last one including the closing paragraph end.
    EXPECT_EQ(paras[i].start, 2 * i);
    EXPECT_EQ(paras[i].end, 2 * i + 2);
    EXPECT_TRUE(paras[i].attr.Has(kParaBulletFlags)) << "the inherited bullets are not removed here";
    EXPECT_EQ(paras[i].attr.level, levels[i]);
    EXPECT_EQ(paras[i].attr.alignment, alignments[i]);
  }
}

// The inherited character format is looked up by level, and the level by the paragraph's start
// indent. When the indent fits no level, there is nothing to compare with, so the font and size
// that were stripped before now stay in the run.
TEST_F(ReadBack, AnIndentOfNoLevelComparesWithAnEmptyRecord) {
  CPText* body = Attached(CPText::kKindBody, u"Wide");
  body->SetParaRuns({{0, 5, LevelAttr(0)}});
  body->SetCharRuns({{0, 5, CPCharAttr()}});
  Load();
  CPCharRunList chars;
  bridge.ReadCharRuns(chars);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].attr.mask, 0u) << "at level 0 everything is inherited";

  PARAFORMAT2 pf;
  pf.dwMask = PFM_STARTINDENT;
  pf.dxStartIndent = 3000;  // 1200 master units: no level of the body style
  // Formats the text services directly, past the bridge, so the body's own paragraph run still
  // says level 0 while the rich edit shows another indent.
  engine.ts->ExSetSel({0, 5});
  engine.ts->SetParaFormat(pf);
  ASSERT_EQ(bridge.FindLevelForIndent(3000), -1);
  bridge.ReadCharRuns(chars);
  ASSERT_EQ(chars.size(), 1u);
  const CPCharAttr& a = chars[0].attr;
  EXPECT_EQ(a.mask, kCharFont | kCharSize);
  EXPECT_EQ(a.size, 32);
  // The record comparison keeps the effects that the empty reference does not set.
  EXPECT_EQ(a.effectMask, kBold | kItalic | kUnderline | kStrike);
  EXPECT_EQ(a.effects, 0);
}

TEST_F(ReadBack, TabStopsOfTheRichEditAreNotStored) {
  CPText* body = Attached(CPText::kKindNotes, u"a\tb");
  body->SetParaRuns({{0, 4, LevelAttr(0)}});
  body->SetCharRuns({{0, 4, CPCharAttr()}});
  Load();
  PARAFORMAT2 pf;
  // Without stops in the rich edit the checks below would pass on a paragraph that never had any,
  // so two are set there first.
  pf.dwMask = PFM_TABSTOPS;
  pf.cTabCount = 2;
  pf.rgxTabs[0] = 720;
  pf.rgxTabs[1] = 1440;
  engine.ts->ExSetSel({0, 4});
  engine.ts->SetParaFormat(pf);
  CPParaRunList paras;
  bridge.ReadParaRuns(paras);
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_FALSE(paras[0].attr.Has(kParaTabs));
  EXPECT_EQ(paras[0].attr.tabs[0], 0u);
}

TEST_F(ReadBack, LanguagesGoInAndComeBackByWord) {
  CPText* body = Attached(CPText::kKindBody, u"Hi you");
  body->SetParaRuns({{0, 7, LevelAttr(0)}});
  body->SetCharRuns({{0, 7, CPCharAttr()}});
  CPLangAttr french;
  french.mask = kLangId;
  french.language = 0x040C;
  CPLangAttr ignored;  // no language id: not sent
  ignored.mask = kLangSpelling;
  body->SetLangRuns({{0, 3, ignored}, {3, 6, french}});
  Load();
  CPLangRunList langs;
  bridge.ReadLangRuns(langs);
  ASSERT_EQ(langs.size(), 3u);
  // The pieces are "Hi " (0 to 3), "you" (3 to 6) and the closing paragraph end. The first comes
  // back as 0 because its run carried no language id.
  const std::uint16_t expected[] = {0, 0x040C, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(langs[i].attr.language, expected[i]) << i;
  EXPECT_EQ(langs[1].start, 3);
  EXPECT_EQ(langs[1].end, 6);
}

TEST_F(ReadBack, WholeBodyCharacterFormat) {
  CPText* body = Attached(CPText::kKindBody, u"abc");
  CPRich_Ctrl_Helper whole(nullptr);  // a selected object formats its body without a rich edit
  whole.Attach(bridge.AttachedObject());

  CHARFORMAT2W same;
  same.dwMask = CFM_SIZE;
  same.yHeight = 32 * 20;
  // The call succeeds although it stores nothing: what the style already gives is removed before
  // anything is written, so neither a run nor an undo record comes about.
  EXPECT_TRUE(whole.ApplyCharFormatToText(same));
  EXPECT_TRUE(body->CharRuns().empty()) << "the style says it already";
  EXPECT_EQ(UndoCount(), 0);

  CHARFORMAT2W bigger = same;
  bigger.yHeight = 40 * 20;
  EXPECT_TRUE(whole.ApplyCharFormatToText(bigger));
  ASSERT_EQ(body->CharRuns().size(), 1u);
  // The run made for a body without runs covers the text alone, 0 to 3 for "abc", and leaves out
  // the closing paragraph end that the other runs here include.
  EXPECT_EQ(body->CharRuns()[0], (CPCharRun{0, 3, SizeAttr(40)}));
  EXPECT_EQ(UndoCount(), 1);

  // Over runs: each takes the format, one record per run, the inherited parts removed.
  CPCharAttr bold = Effect(kBold), italic = Effect(kItalic);
  body->SetCharRuns({{0, 2, bold}, {2, 4, italic}});
  doc->UndoHistory().Clear();
  CHARFORMAT2W back = same;  // the style's size again
  CHARFORMAT2W colour;
  colour.dwMask = CFM_COLOR;
  colour.crTextColor = RGB(200, 0, 0);
  EXPECT_TRUE(whole.ApplyCharFormatToText(colour));
  EXPECT_EQ(UndoCount(), 2);
  ASSERT_EQ(body->CharRuns().size(), 2u);
  for (const CPCharRun& r : body->CharRuns()) {
    EXPECT_EQ(r.attr.mask, kCharColor);
    // A plain RGB colour is stored with 0xFE in its top byte, which sets it apart from the
    // master's scheme colour further up, with 0x08 there.
    EXPECT_EQ(r.attr.color, 0xFE000000u | RGB(200, 0, 0));
  }
  EXPECT_EQ(body->CharRuns()[0].attr.effects, kBold);
  EXPECT_EQ(body->CharRuns()[1].attr.effects, kItalic);
  EXPECT_TRUE(whole.ApplyCharFormatToText(back));
  // Giving the style's own size to existing runs leaves them without a size instead of with a copy
  // of 32.
  EXPECT_FALSE(body->CharRuns()[0].attr.Has(kCharSize));

  CPRich_Ctrl_Helper detached(nullptr);
  EXPECT_FALSE(detached.ApplyCharFormatToText(same));
  CHARFORMAT2W out;
  EXPECT_FALSE(detached.GetTextCharFormat(out));
  PARAFORMAT2 pf;
  EXPECT_FALSE(detached.ApplyParaFormatToText(pf));
}

// GetTextCharFormat starts from the inherited format and lays over it what the runs have in
// common. Both runs say size 20, so that replaces the style's 32. Bold is in the first alone and
// italic in the second alone, so both effects show the style's value. Their mask bits are set all
// the same: these say that a value is given, not that the effect is on.
TEST_F(ReadBack, SharedCharacterFormatSitsOnTheInheritedOne) {
  CPText* body = Attached(CPText::kKindBody, u"abcd");
  CHARFORMAT2W cf;
  ASSERT_TRUE(bridge.GetTextCharFormat(cf));
  EXPECT_EQ(cf.yHeight, 32 * 20) << "no runs: the style's format";

  CPCharAttr boldBig = Effect(kBold), italicBig = Effect(kItalic);
  boldBig.mask = italicBig.mask = kCharSize;
  boldBig.size = italicBig.size = 20;
  body->SetCharRuns({{0, 2, boldBig}, {2, 5, italicBig}});
  ASSERT_TRUE(bridge.GetTextCharFormat(cf));
  EXPECT_TRUE(cf.dwMask & CFM_SIZE);
  EXPECT_EQ(cf.yHeight, 20 * 20);
  EXPECT_TRUE(cf.dwMask & CFM_BOLD);
  EXPECT_TRUE(cf.dwMask & CFM_ITALIC);
  EXPECT_FALSE(cf.dwEffects & (CFE_BOLD | CFE_ITALIC)) << "as the style gives them: neither";
  EXPECT_EQ(FaceOf(cf), u"Arial");
  EXPECT_EQ(cf.crTextColor, Scheme(1));
}

TEST_F(ReadBack, WholeBodyParagraphFormat) {
  CPText* body = Attached(CPText::kKindBody, u"ab\rcd");
  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT;
  pf.wAlignment = PFA_CENTER;
  pf.dxStartIndent = 720;  // the body style's level 1
  EXPECT_TRUE(bridge.ApplyParaFormatToText(pf));
  ASSERT_EQ(body->ParaRuns().size(), 1u);
  const CPParaRun& added = body->ParaRuns()[0];
  EXPECT_EQ(added.end, 5);
  // The start indent selects the level: 720 twips are 288 master units, at the 2.5 twips per unit
  // that also make 3000 into 1200.
  EXPECT_EQ(added.attr.level, 1);
  // The body numbers alignments in its own way: PFA_CENTER, which is 3, is stored as 1, so the
  // values cannot be passed through unconverted.
  EXPECT_EQ(added.attr.alignment, 1);
  EXPECT_EQ(UndoCount(), 1);

  body->SetParaRuns({{0, 3, LevelAttr(0)}, {3, 6, LevelAttr(0)}});
  doc->UndoHistory().Clear();
  // The structure still holds the indent of 720, but the mask no longer names it, so this call is
  // about alignment alone.
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  EXPECT_TRUE(bridge.ApplyParaFormatToText(pf));
  // Two runs change in one undo record here, whereas the character format above made one record
  // for each run.
  EXPECT_EQ(UndoCount(), 1);
  for (const CPParaRun& r : body->ParaRuns()) EXPECT_EQ(r.attr.alignment, 2);
}

}  // namespace
