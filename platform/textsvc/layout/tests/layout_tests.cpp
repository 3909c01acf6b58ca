// Layout rules checked against metrics read from the font files themselves (Liberation Sans and
// Serif), in twips.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/layout/StoryLayout.h"
#include "platform/textsvc/layout/tests/FontFile.h"

namespace textsvc::layout {
namespace {

using test::LiberationSans;
using test::LiberationSerif;

constexpr double kTol = 1.0;  // twips; a pixel at 100 % is 15

CharProps Font(const char16_t* face, LONG twips) {
  CharProps p;
  p.face = face;
  p.height = twips;
  return p;
}

// A story of one text in one character and paragraph format.
struct Story {
  TextStory story;
  Story(std::u16string_view text, const CharProps& cp, const ParaProps& pp) {
    story.SetText(text, story.formats().chars.Intern(cp), story.formats().paras.Intern(pp));
  }
  void Chars(LONG a, LONG b, const std::function<void(CharProps&)>& f) {
    story.ApplyCharFormat(a, b, [&](const CharProps& p) {
      CharProps q = p;
      f(q);
      return q;
    });
  }
};

void RequireFonts() {
  ASSERT_TRUE(LiberationSans().ok()) << "fonts-liberation is needed";
  ASSERT_TRUE(LiberationSerif().ok()) << "fonts-liberation is needed";
}

TEST(StoryLayout, HangingBulletTabsOfEachAlignmentAndOneAndAHalfSpacing) {
  RequireFonts();
  const auto& f = LiberationSans();
  ParaProps pp;
  pp.numbering = PFN_BULLET;
  pp.offset = 720;  // half an inch
  pp.tabCount = 4;
  pp.tabs[0] = 2880;
  pp.tabs[1] = 4320 | (1 << 24);
  pp.tabs[2] = 5760 | (2 << 24);
  pp.tabs[3] = 7200 | (3 << 24);
  pp.lineSpacingRule = 1;
  const std::u16string text = u"A\tLeft\tMid\tEnd\t12.5 one two three four five six seven eight nine ten eleven";
  Story s(text, Font(u"Liberation Sans", 240), pp);
  StoryLayout l;
  l.Layout(s.story, 9000);

  ASSERT_GE(l.Lines().size(), 2u);
  ASSERT_EQ(l.Bullets().size(), 1u);
  EXPECT_NEAR(l.Bullets()[0].left, 0, kTol);
  EXPECT_NEAR(l.XOfPosition(0), 720, kTol);                                   // after the bullet
  EXPECT_NEAR(l.XOfPosition(2), 2880, kTol);                                  // left stop
  EXPECT_NEAR(l.XOfPosition(7), 4320 - f.Width(u"Mid", 240) / 2, kTol);       // centre stop
  EXPECT_NEAR(l.XOfPosition(11), 5760 - f.Width(u"End", 240), kTol);          // right stop
  EXPECT_NEAR(l.XOfPosition(15), 7200 - f.Width(u"12", 240), kTol);           // decimal stop
  EXPECT_NEAR(l.XOfPosition(17), 7200, kTol);                                 // ... at the point
  EXPECT_NEAR(l.XOfPosition(l.Lines()[1].start), 720, kTol);                  // hanging line

  const double single = f.Ascent(240) + f.Descent(240);  // ascent and descent, no line gap
  EXPECT_NEAR(l.Lines()[0].top, 0, kTol);
  EXPECT_NEAR(l.Lines()[0].height, 1.5 * single, kTol);
  EXPECT_NEAR(l.Lines()[0].baseline, 1.5 * single - f.Descent(240), kTol);
  EXPECT_NEAR(l.Lines()[1].top, 1.5 * single, kTol);
  EXPECT_NEAR(l.Bullets()[0].baseline, l.Lines()[0].baseline, 1e-9);
}

TEST(StoryLayout, StopsThatDoNotFitStartAtThePenAndDefaultsFollowTheLastStop) {
  RequireFonts();
  const auto& f = LiberationSans();
  ParaProps pp;
  pp.tabCount = 1;
  pp.tabs[0] = 300 | (2 << 24);  // right stop too close for the text after it
  Story s(u"Wide\tWords\tx", Font(u"Liberation Sans", 240), pp);
  StoryLayout l;
  l.Layout(s.story, kNoWrap);
  double afterWide = f.Width(u"Wide", 240);
  ASSERT_GT(afterWide, 300);  // the stop lies before the pen: the next default stop after it
  EXPECT_NEAR(l.XOfPosition(5), 720, kTol);
  double afterWords = 720 + f.Width(u"Words", 240);
  EXPECT_NEAR(l.XOfPosition(11), std::ceil(afterWords / 720) * 720, kTol);

  // Stops count from the layout's left edge, also on a first line indented unlike the others.
  ParaProps hanging;
  hanging.startIndent = 360;
  hanging.offset = -360;
  hanging.tabCount = 1;
  hanging.tabs[0] = 1440;
  Story h(u"a	b and enough words to wrap onto another line", Font(u"Liberation Sans", 240), hanging);
  StoryLayout hl;
  hl.Layout(h.story, 3000);
  ASSERT_GE(hl.Lines().size(), 2u);
  EXPECT_NEAR(hl.XOfPosition(0), 360, kTol);
  EXPECT_NEAR(hl.XOfPosition(2), 1440, kTol);
  EXPECT_NEAR(hl.XOfPosition(hl.Lines()[1].start), 0, kTol);

  // Left and decimal stops hold whatever the text carries, U+FFFF (a noncharacter files may
  // still hold) included, and on every line of a paragraph, not only the first.
  ParaProps two;
  two.tabCount = 2;
  two.tabs[0] = 1440;
  two.tabs[1] = 4320 | (3 << 24);
  for (const std::u16string& text : {std::u16string(u"ab\tcd\t1.5 some words\vx\tq\t22.75"),
                                    std::u16string(u"ab\tc\uFFFFd\t1.5 some words\vx\tq\uFFFF\t22.75")}) {
    SCOPED_TRACE(std::string(text.begin(), text.begin() + 2));
    Story t(text, Font(u"Liberation Sans", 240), two);
    StoryLayout tl;
    tl.Layout(t.story, 9000);
    ASSERT_EQ(tl.Lines().size(), 2u);
    auto at = [&](char16_t c, std::size_t from) { return static_cast<LONG>(text.find(c, from)); };
    EXPECT_NEAR(tl.XOfPosition(at(u'c', 0)), 1440, kTol);
    EXPECT_NEAR(tl.XOfPosition(at(u'.', 0)), 4320, kTol);
    LONG second = tl.Lines()[1].start;
    EXPECT_NEAR(tl.XOfPosition(at(u'q', second)), 1440, kTol);
    EXPECT_NEAR(tl.XOfPosition(at(u'.', second)), 4320, kTol);
  }
}

// In a justified paragraph, text before a right stop ends at the stop on the first line, after a
// line break and after a justified line alike, and stays there once the paragraph is drawn (which
// justifies its other lines).
TEST(StoryLayout, RightStopsHoldInJustifiedParagraphs) {
  RequireFonts();
  ParaProps pp;
  pp.alignment = PFA_JUSTIFY;
  pp.tabCount = 1;
  pp.tabs[0] = 2400 | (2 << 24);
  const std::u16string text = u"a\tEND\vb\tTWO\vfiller filler filler filler filler filler filler filler c\tTRE";
  Story s(text, Font(u"Liberation Sans", 240), pp);
  StoryLayout l;
  l.Layout(s.story, 4000);
  ASSERT_EQ(l.Lines().size(), 4u);
  const LONG ends[] = {5, 11, static_cast<LONG>(text.size())};
  for (LONG e : ends) EXPECT_NEAR(l.XOfPosition(e), 2400, kTol) << e;
  gfx::Bitmap bm(300, 100);
  auto dc = gfx::Dc::ForBitmap(bm);
  dc->FillSolidRect({0, 0, 300, 100}, 0xFFFFFF);
  DrawParams dp;
  dp.scaleX = dp.scaleY = 96.0 / 1440;
  l.Draw(*dc, dp);
  for (LONG e : ends) EXPECT_NEAR(l.XOfPosition(e), 2400, kTol) << e << " after drawing";
  // The ink of each stopped word ends at the stop.
  for (std::size_t i : {0u, 1u, 3u}) {
    const LineInfo& li = l.Lines()[i];
    int right = -1;
    for (int x = 0; x < 300; ++x)
      for (int y = static_cast<int>(li.top * dp.scaleY); y < static_cast<int>((li.top + li.height) * dp.scaleY); ++y)
        if (GetRValue(bm.GetPixel(x, y)) < 128) right = x;
    EXPECT_NEAR(right, 2400 * dp.scaleX, 2) << "line " << i;
  }
}

TEST(StoryLayout, AlignmentAndJustification) {
  RequireFonts();
  const auto& f = LiberationSerif();
  const std::u16string text = u"Rivers run down to the sea and the sea is never full of them at all";
  struct Case {
    WORD alignment;
  } cases[] = {{PFA_LEFT}, {PFA_CENTER}, {PFA_RIGHT}, {PFA_JUSTIFY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    ParaProps pp;
    pp.alignment = c.alignment;
    pp.startIndent = 300;
    pp.rightIndent = 600;
    Story s(text, Font(u"Liberation Serif", 240), pp);
    StoryLayout l;
    l.Layout(s.story, 3500);
    ASSERT_GE(l.Lines().size(), 3u);
    const double left = 300, right = 3500 - 600;
    for (std::size_t i = 0; i < l.Lines().size(); ++i) {
      const LineInfo& li = l.Lines()[i];
      LONG visibleEnd = std::min<LONG>(li.end, static_cast<LONG>(text.size()));
      while (visibleEnd > li.start && text[visibleEnd - 1] == u' ') --visibleEnd;
      double natural = f.Width(std::u16string_view(text).substr(li.start, visibleEnd - li.start), 240);
      double x0 = l.XOfPosition(li.start), x1 = l.XOfPosition(visibleEnd);
      bool last = i + 1 == l.Lines().size();
      switch (c.alignment) {
        case PFA_LEFT: EXPECT_NEAR(x0, left, kTol); break;
        case PFA_CENTER: EXPECT_NEAR(x0, left + (right - left - natural) / 2, kTol); break;
        case PFA_RIGHT: EXPECT_NEAR(x1, right, kTol); break;
        case PFA_JUSTIFY:
          EXPECT_NEAR(x0, left, kTol);
          if (last) {
            EXPECT_NEAR(x1 - x0, natural, kTol);  // the last line keeps its natural width
          } else {
            EXPECT_NEAR(x1, right, kTol);  // the others fill the line
          }
          break;
      }
      if (c.alignment != PFA_JUSTIFY || last) {
        EXPECT_NEAR(x1 - x0, natural, kTol);
      }
    }
  }
}

// Small and large sizes, sizes that share no power of two, and a paragraph that mixes them: every
// caret position follows the font's own advances, and the line's height its own metrics.
TEST(StoryLayout, PositionsFollowTheFontAtEverySize) {
  RequireFonts();
  const auto& f = LiberationSans();
  const std::u16string text = u"Sphinx of black quartz, judge my vow!";
  for (LONG size : {150, 201, 240, 480, 880, 1920, 4000}) {
    SCOPED_TRACE(size);
    Story s(text, Font(u"Liberation Sans", size), ParaProps{});
    StoryLayout l;
    l.Layout(s.story, kNoWrap);
    ASSERT_EQ(l.Lines().size(), 1u);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      double expected = f.Width(std::u16string_view(text).substr(0, i), size);
      EXPECT_NEAR(l.XOfPosition(static_cast<LONG>(i)), expected, kTol + expected * 2e-4) << i;
    }
    EXPECT_NEAR(l.Lines()[0].baseline, f.Ascent(size), kTol + size / 100.0);  // no gap above
    l.SetLineHeight(LineHeight::kWithLineGap);
    l.Layout(s.story, kNoWrap);
    EXPECT_NEAR(l.Lines()[0].baseline, f.LineGap(size) + f.Ascent(size), kTol + size / 100.0);  // the gap above
  }
  Story mixed(text, Font(u"Liberation Sans", 880), ParaProps{});
  mixed.Chars(7, 12, [](CharProps& p) { p.height = 201; });  // "black"
  StoryLayout l;
  l.Layout(mixed.story, kNoWrap);
  const std::u16string_view t(text);
  double atQuartz = f.Width(t.substr(0, 7), 880) + f.Width(t.substr(7, 5), 201);
  EXPECT_NEAR(l.XOfPosition(12), atQuartz, kTol);
  EXPECT_NEAR(l.XOfPosition(static_cast<LONG>(text.size())), atQuartz + f.Width(t.substr(12), 880), 2 * kTol);
}

// Text after a centre, right or decimal stop near the right edge stays on its line where it fits
// as the stop places it; it wraps only where it does not.
TEST(StoryLayout, TextAfterCentreRightAndDecimalStopsWrapsOnlyWhereItDoesNotFit) {
  RequireFonts();
  const auto& f = LiberationSans();
  struct Case {
    int type;
    LONG at;
    const char16_t* after;
  } cases[] = {{1, 5000, u"centred words"},
               {2, 5500, u"words up to the right stop"},
               {3, 5500, u"1234.5"},
               {3, 5500, u"no full stop"}};  // ends at the stop
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ParaProps pp;
    pp.tabCount = 1;
    pp.tabs[0] = (c.type << 24) | c.at;
    const std::u16string fits = std::u16string(u"Label\t") + c.after;
    Story s(fits, Font(u"Liberation Sans", 240), pp);
    StoryLayout l;
    l.Layout(s.story, 6000);
    EXPECT_EQ(l.Lines().size(), 1u);
    const double w = f.Width(c.after, 240);
    const std::u16string_view a(c.after);
    const std::size_t dot = a.find(u'.');
    const double start = c.type == 1 ? c.at - w / 2
                         : c.type == 3 && dot != a.npos ? c.at - f.Width(a.substr(0, dot), 240)
                                                        : c.at - w;
    EXPECT_NEAR(l.XOfPosition(6), start, kTol);
    // Far more than fits before the stop still wraps.
    const std::u16string wide = std::u16string(u"Label\t") + u"a great many words that cannot fit before the stop at all";
    Story t(wide, Font(u"Liberation Sans", 240), pp);
    l.Layout(t.story, 6000);
    EXPECT_GE(l.Lines().size(), 2u);
  }
}

// Justification leaves lines with tabs at their natural width, whatever stops their tabs meet,
// and what is drawn and hit agrees with the line's figures.
TEST(StoryLayout, JustifiedLinesWithTabsKeepTheirNaturalWidth) {
  RequireFonts();
  const auto& f = LiberationSans();
  const std::u16string text =
      u"alpha\tbeta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma";
  for (int second : {0, 1}) {  // the tab on the first line, or on one after a justified line
    SCOPED_TRACE(second);
    std::u16string t = second ? u"words that fill a justified line before the tab comes, " + text : text;
    ParaProps pp;
    pp.alignment = PFA_JUSTIFY;
    pp.tabCount = 1;
    pp.tabs[0] = 1440;
    Story s(t, Font(u"Liberation Sans", 240), pp);
    StoryLayout l;
    l.Layout(s.story, 4000);
    ASSERT_GE(l.Lines().size(), 3u);
    LONG tab = static_cast<LONG>(t.find(u'\t'));
    std::size_t k = l.LineOf(tab);
    ASSERT_LT(k + 1, l.Lines().size());  // not the last line
    const LineInfo& li = l.Lines()[k];
    LONG visibleEnd = li.end;
    while (visibleEnd > li.start && t[visibleEnd - 1] == u' ') --visibleEnd;
    const std::u16string_view tv(t);
    double pen = li.left + f.Width(tv.substr(li.start, tab - li.start), 240);
    double stop = pen < 1440 ? 1440 : (std::floor(pen / 720) + 1) * 720;
    double after = f.Width(tv.substr(tab + 1, visibleEnd - tab - 1), 240);
    EXPECT_NEAR(l.XOfPosition(tab), pen, kTol);
    EXPECT_NEAR(l.XOfPosition(tab + 1), stop, kTol);
    EXPECT_NEAR(l.XOfPosition(visibleEnd), stop + after, kTol);
    EXPECT_NEAR(li.left + li.width, stop + after, kTol);
    if (k > 0) {  // the line before is justified
      const LineInfo& before = l.Lines()[k - 1];
      LONG end = before.end;
      while (end > before.start && t[end - 1] == u' ') --end;
      EXPECT_NEAR(l.XOfPosition(end), 4000, kTol);
    }
  }
}

TEST(StoryLayout, ExactSpacingPutsBaselinesTwentyPointsApartWhateverTheSize) {
  RequireFonts();
  ParaProps pp;
  pp.lineSpacingRule = 4;
  pp.lineSpacing = 400;
  Story s(u"small\rBIG words that wrap onto more lines\rmiddle", Font(u"Liberation Sans", 160), pp);
  s.Chars(6, 41, [](CharProps& p) { p.height = 720; });
  s.Chars(42, 48, [](CharProps& p) { p.height = 320; });
  StoryLayout l;
  l.Layout(s.story, 4000);
  ASSERT_GE(l.Lines().size(), 4u);
  for (std::size_t i = 1; i < l.Lines().size(); ++i) EXPECT_NEAR(l.Lines()[i].baseline - l.Lines()[i - 1].baseline, 400, 1e-6);
  EXPECT_NEAR(l.Height(), 400.0 * l.Lines().size(), 1e-6);
  EXPECT_NEAR(l.Lines()[0].baseline, 320, 1e-6);  // four fifths of the line above the baseline
}

TEST(StoryLayout, LineSpacingRulesAndParagraphSpace) {
  RequireFonts();
  const auto& f = LiberationSerif();
  const double single = f.Ascent(240) + f.Descent(240);  // ascent and descent, no line gap
  struct Case {
    BYTE rule;
    LONG value;
    double height;
  } cases[] = {
      {0, 0, single},          {1, 0, 1.5 * single}, {2, 0, 2 * single}, {3, 600, 600},  {3, 100, single},
      {4, 300, 300},           {5, 30, 1.5 * single}, {5, 0, single},     {4, -20, single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << int(c.rule) << " value " << c.value);
    ParaProps pp;
    pp.lineSpacingRule = c.rule;
    pp.lineSpacing = c.value;
    pp.spaceBefore = 120;
    pp.spaceAfter = 240;
    Story s(u"one\vtwo\rthree", Font(u"Liberation Serif", 240), pp);
    StoryLayout l;
    l.Layout(s.story, 20000);
    ASSERT_EQ(l.Lines().size(), 3u);  // the line break ends a line, the paragraph mark another
    EXPECT_NEAR(l.Lines()[0].top, 120, kTol);
    EXPECT_NEAR(l.Lines()[1].top - l.Lines()[0].top, c.height, kTol);
    EXPECT_NEAR(l.Lines()[2].top - l.Lines()[1].top, c.height + 240 + 120, kTol);
    double above = c.rule == 4 && c.value > 0 ? 0.8 * c.height : c.height - f.Descent(240);
    EXPECT_NEAR(l.Lines()[0].baseline, 120 + above, kTol);
    EXPECT_NEAR(l.Height(), 2 * (120 + 240) + 3 * c.height, kTol);
  }
}

// Space given in lines (negative: hundredths of a line) is a share of the paragraph's largest font
// size, whatever its line spacing: 50 % before a paragraph of 12 points is 6 points (120 twips), and
// a 36-point run makes it 18.
TEST(StoryLayout, ParagraphSpaceInLines) {
  RequireFonts();
  const auto& f = LiberationSerif();
  const double single = f.Ascent(240) + f.Descent(240);
  for (BYTE rule : {BYTE{0}, BYTE{1}}) {
    SCOPED_TRACE(testing::Message() << "rule " << int(rule));
    const double h = rule == 1 ? 1.5 * single : single;
    ParaProps pp;
    pp.lineSpacingRule = rule;
    pp.spaceBefore = -50;
    pp.spaceAfter = -120;
    Story s(u"one\vtwo\rthree", Font(u"Liberation Serif", 240), pp);
    StoryLayout l;
    l.Layout(s.story, 20000);
    ASSERT_EQ(l.Lines().size(), 3u);
    EXPECT_NEAR(l.Lines()[0].top, 120, kTol);
    EXPECT_NEAR(l.Lines()[1].top - l.Lines()[0].top, h, kTol);
    EXPECT_NEAR(l.Lines()[2].top - l.Lines()[1].top, h + 288 + 120, kTol);
    EXPECT_NEAR(l.Height(), 2 * (120 + 288) + 3 * h, kTol);
  }
  ParaProps pp;
  pp.spaceBefore = -50;
  Story s(u"one\rtwo big", Font(u"Liberation Serif", 240), pp);
  s.Chars(8, 11, [](CharProps& c) { c.height = 720; });
  StoryLayout l;
  l.Layout(s.story, 20000);
  ASSERT_EQ(l.Lines().size(), 2u);
  EXPECT_NEAR(l.Lines()[1].top - (l.Lines()[0].top + l.Lines()[0].height), 360, kTol);
}

// Slide text lays out no space before its first paragraph and none after its last, in points or in
// lines; the paragraphs between keep theirs.
TEST(StoryLayout, SlideTextTakesNoSpaceAroundTheBody) {
  RequireFonts();
  for (LONG before : {LONG{120}, LONG{-100}}) {
    SCOPED_TRACE(before);
    ParaProps pp;
    pp.spaceBefore = before;
    pp.spaceAfter = before;
    Story s(u"one\rtwo", Font(u"Liberation Serif", 240), pp);
    StoryLayout l;
    l.SetLineHeight(LineHeight::kFontSize);
    l.Layout(s.story, 20000);
    ASSERT_EQ(l.Lines().size(), 2u);
    const double space = before > 0 ? 120 : 240;
    EXPECT_NEAR(l.Lines()[0].top, 0, kTol);
    EXPECT_NEAR(l.Lines()[1].top - l.Lines()[0].height, 2 * space, kTol);
    EXPECT_NEAR(l.Height(), l.Lines()[1].top + l.Lines()[1].height, kTol);
  }
}

// The rules of single spacing: ascent and descent (the default), the line gap above them, and 1.2
// times the size whatever the font (a raised run still adds what it reaches above the line).
TEST(StoryLayout, SingleSpacingByEachRule) {
  RequireFonts();
  for (const auto* face : {u"Liberation Serif", u"Liberation Mono"}) {
    const auto& f = std::u16string_view(face) == u"Liberation Serif" ? LiberationSerif() : test::LiberationMono();
    SCOPED_TRACE(std::u16string_view(face) == u"Liberation Serif" ? "serif" : "mono");
    const struct {
      LineHeight rule;
      double height;
    } rules[] = {{LineHeight::kFontExtent, f.Ascent(240) + f.Descent(240)},
                 {LineHeight::kWithLineGap, f.LineSpacing(240)},
                 {LineHeight::kFontSize, 288}};
    for (const auto& r : rules) {
      Story s(u"one\rtwo", Font(face, 240), ParaProps{});
      StoryLayout l;
      l.SetLineHeight(r.rule);
      l.Layout(s.story, kNoWrap);
      ASSERT_EQ(l.Lines().size(), 2u);
      EXPECT_NEAR(l.Lines()[1].top - l.Lines()[0].top, r.height, kTol);
      EXPECT_NEAR(l.Lines()[0].baseline, r.height - f.Descent(240), kTol);
    }
  }
  Story raised(u"one two", Font(u"Liberation Serif", 240), ParaProps{});
  raised.Chars(4, 7, [](CharProps& p) { p.offset = 120; });
  StoryLayout l;
  l.SetLineHeight(LineHeight::kFontSize);
  l.Layout(raised.story, kNoWrap);
  EXPECT_GT(l.Lines()[0].height, 288 + 60);
}

TEST(StoryLayout, RaisedAndLoweredRunsMoveTheirBaselineAndGrowTheLine) {
  RequireFonts();
  const auto& f = LiberationSans();
  struct Case {
    DWORD effect;
    LONG offset;
  } cases[] = {{CFE_SUPERSCRIPT, 120}, {CFE_SUBSCRIPT, -120}, {0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Story s(u"x2", Font(u"Liberation Sans", 240), ParaProps{});
    s.Chars(1, 2, [&](CharProps& p) {
      p.effects |= c.effect;
      p.offset = c.offset;
    });
    StoryLayout l;
    l.Layout(s.story, 20000);
    double size = c.effect ? 160 : 240;  // sub- and superscript draw at two thirds
    const LineInfo& li = l.Lines().at(0);
    EXPECT_NEAR(li.ascent, std::max(f.Ascent(240), f.Ascent(size) + c.offset), kTol);
    EXPECT_NEAR(li.descent, std::max(f.Descent(240), f.Descent(size) - c.offset), kTol);
    EXPECT_NEAR(l.XOfPosition(2) - l.XOfPosition(1), f.Advance(u'2', size), kTol);
  }
}

TEST(StoryLayout, HitTestingTakesHalvesOfCharactersAcrossTabsAndRightToLeftRuns) {
  RequireFonts();
  const auto& f = LiberationSans();
  // Logical order a b TAB c d SP alef bet gimel SP e f; the Hebrew run shows reversed.
  const std::u16string text = u"ab\tcd \u05D0\u05D1\u05D2 ef";
  Story s(text, Font(u"Liberation Sans", 240), ParaProps{});
  StoryLayout l;
  l.Layout(s.story, kNoWrap);
  struct Span {
    LONG cp;
    double left, right;
    bool rtl;
  };
  std::vector<Span> spans;
  double x = 0;
  auto ltr = [&](LONG cp, double w) {
    spans.push_back({cp, x, x + w, false});
    x += w;
  };
  ltr(0, f.Advance(u'a', 240));
  ltr(1, f.Advance(u'b', 240));
  ltr(2, 720 - x);  // the tab reaches the first default stop
  ltr(3, f.Advance(u'c', 240));
  ltr(4, f.Advance(u'd', 240));
  ltr(5, f.Advance(u' ', 240));
  for (LONG cp : {8, 7, 6}) {  // gimel, bet, alef from left to right
    double w = f.Advance(text[cp], 240);
    spans.push_back({cp, x, x + w, true});
    x += w;
  }
  ltr(9, f.Advance(u' ', 240));
  ltr(10, f.Advance(u'e', 240));
  ltr(11, f.Advance(u'f', 240));
  const double y = l.Lines()[0].top + l.Lines()[0].height / 2;
  for (const Span& sp : spans) {
    SCOPED_TRACE(sp.cp);
    double quarter = (sp.right - sp.left) / 4;
    LONG before = sp.cp, after = sp.cp + 1;
    EXPECT_EQ(l.HitTest(sp.left + quarter, y), sp.rtl ? after : before);
    EXPECT_EQ(l.HitTest(sp.right - quarter, y), sp.rtl ? before : after);
  }
  EXPECT_EQ(l.HitTest(-500, y), 0);
  EXPECT_EQ(l.HitTest(x + 500, y), static_cast<LONG>(text.size()));
  EXPECT_EQ(l.HitTest(100, 1e6), l.HitTest(100, y));  // below the text: the last line
  // One highlight piece per visual run of the range that crosses into the Hebrew.
  auto rects = l.SelectionRects(5, 7);  // space and alef
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].left, spans[5].left, kTol);
  EXPECT_NEAR(rects[1].right, spans[8].right, kTol);
}

TEST(StoryLayout, RelayoutShapesOnlyChangedParagraphs) {
  RequireFonts();
  Story s(u"one\rtwo\rthree\rfour\rfive", Font(u"Liberation Sans", 240), ParaProps{});
  StoryLayout l;
  l.Layout(s.story, 5000);
  EXPECT_EQ(l.ParagraphsShapedLastTime(), 5u);
  double lastTop = l.Lines().back().top;
  s.story.Replace(9, 9, u"x", s.story.CharFormatAt(9));  // inside "three"
  l.Layout(s.story, 5000);
  EXPECT_EQ(l.ParagraphsShapedLastTime(), 1u);
  EXPECT_NEAR(l.Lines().back().top, lastTop, 1e-9);
  EXPECT_EQ(l.Lines().back().start, 20);
  s.story.Replace(9, 9, u"\r", s.story.CharFormatAt(9));  // a new paragraph: two shaped, one gone
  l.Layout(s.story, 5000);
  EXPECT_EQ(l.ParagraphsShapedLastTime(), 2u);
  EXPECT_EQ(l.Lines().size(), 6u);
  l.Layout(s.story, 4000);
  EXPECT_EQ(l.ParagraphsShapedLastTime(), 6u);
}

// Paragraphs in one font and in several are laid out by different means; characters that a
// rich-text document would take as paragraph or frame breaks, or as an embedded object, give both
// the same lines and positions, and draw.
TEST(StoryLayout, SpecialCharactersLayOutAlikeInOneFontAndInSeveral) {
  RequireFonts();
  const std::u16string text = u"one\u2029two\uFDD0three\uFDD1four\uFFFCfive\u0001six";
  Story one(text, Font(u"Liberation Sans", 240), ParaProps{});
  Story several(text, Font(u"Liberation Sans", 240), ParaProps{});
  several.Chars(0, 3, [](CharProps& p) { p.color = RGB(200, 0, 0); });  // a run in the same font
  several.Chars(8, 13, [](CharProps& p) { p.effects |= CFE_BOLD; });   // "three", in another
  StoryLayout a, b;
  a.Layout(one.story, 3000);
  b.Layout(several.story, 3000);
  ASSERT_EQ(a.Lines().size(), b.Lines().size());
  for (std::size_t i = 0; i < a.Lines().size(); ++i) EXPECT_EQ(a.Lines()[i].start, b.Lines()[i].start);
  // Up to the bold run both lay out the same font.
  for (LONG cp = 0; cp <= 8; ++cp) EXPECT_NEAR(a.XOfPosition(cp), b.XOfPosition(cp), 1e-6) << cp;
  for (const StoryLayout* l : {&a, &b}) {
    gfx::Bitmap bitmap(300, 200);
    auto dc = gfx::Dc::ForBitmap(bitmap);
    DrawParams p;
    p.scaleX = p.scaleY = 96.0 / 1440;
    p.selStart = 2;
    p.selEnd = 20;
    l->Draw(*dc, p);
    EXPECT_EQ(l->HitTest(0, 0), 0);
  }
}

TEST(StoryLayout, OutOfRangeFormatsLayOutSanely) {
  RequireFonts();
  struct Case {
    const char* what;
    std::function<void(ParaProps&, CharProps&)> set;
  } cases[] = {
      {"negative indents", [](ParaProps& p, CharProps&) { p.startIndent = -5000; p.offset = -99999; }},
      {"indent past the width", [](ParaProps& p, CharProps&) { p.startIndent = 0x7FFFFFFF; p.rightIndent = 0x7FFFFFFF; }},
      {"garbage stops", [](ParaProps& p, CharProps&) {
         p.tabCount = 32;
         for (auto& t : p.tabs) t = static_cast<LONG>(0xFFFFFFFFu);
       }},
      {"negative tab count", [](ParaProps& p, CharProps&) { p.tabCount = -3; }},
      {"huge spacing", [](ParaProps& p, CharProps&) {
         p.lineSpacingRule = 5;
         p.lineSpacing = 0x7FFFFFFF;
         p.spaceBefore = -7;
         p.spaceAfter = -0x7FFFFFFF;
       }},
      {"unknown rule and alignment", [](ParaProps& p, CharProps&) { p.lineSpacingRule = 200; p.alignment = 77; }},
      {"zero height", [](ParaProps&, CharProps& c) { c.height = 0; }},
      {"huge height and offset", [](ParaProps&, CharProps& c) { c.height = 0x7FFFFFFF; c.offset = -0x7FFFFFFF; }},
      {"unknown face", [](ParaProps& p, CharProps& c) { c.face = u"No Such Face At All"; p.numbering = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParaProps pp;
    CharProps cp = Font(u"Liberation Sans", 240);
    c.set(pp, cp);
    Story s(u"Some\twords\vand\tmore words\r", cp, pp);
    StoryLayout l;
    l.Layout(s.story, 3000);
    ASSERT_FALSE(l.Lines().empty());
    EXPECT_TRUE(std::isfinite(l.Height()));
    EXPECT_GE(l.Height(), 0);
    LONG hit = l.HitTest(1000, 100);
    EXPECT_GE(hit, 0);
    EXPECT_LT(hit, s.story.Length());
  }
}

// Words longer than a line break by characters, as many as fit on each line; text after such a
// word goes on by words. Long words are broken without measuring them to their end at every line,
// also where the rest of one fits on a line.
TEST(StoryLayout, LongWordsBreakByCharactersAndTheRestByWords) {
  RequireFonts();
  const auto& f = LiberationSans();
  const double x = f.Advance(u'x', 240);
  struct Case {
    int perLine;  // x's that fit on a line
    int word;     // x's in the word
  } cases[] = {{40, 3010}, {300, 590}, {20, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.word << " x's, " << c.perLine << " a line");
    std::u16string text = u"aaa bbb " + std::u16string(static_cast<std::size_t>(c.word), u'x') + u" ccc ddd";
    Story s(text, Font(u"Liberation Sans", 240), ParaProps{});
    StoryLayout l;
    l.Layout(s.story, (c.perLine + 0.5) * x);
    const auto& lines = l.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[0].end, 8);  // the word does not fit after "aaa bbb ": it starts a line
    LONG pos = 8;
    int left = c.word;
    std::size_t k = 1;
    for (; left > c.perLine; ++k, left -= c.perLine, pos += c.perLine) {
      ASSERT_LT(k, lines.size());
      EXPECT_EQ(lines[k].start, pos) << "line " << k;
      EXPECT_EQ(lines[k].end, pos + c.perLine) << "line " << k;
    }
    // The rest of the word, then the words after it as far as they fit.
    ASSERT_LT(k, lines.size());
    EXPECT_EQ(lines[k].start, pos);
    bool restFits = left * x + f.Width(u" ccc ddd", 240) < c.perLine * x;
    if (restFits) {
      EXPECT_EQ(lines[k].end, static_cast<LONG>(text.size()) + 1) << "the rest fits on the line";
      EXPECT_EQ(k + 1, lines.size());
    } else {
      EXPECT_TRUE(lines[k].end == pos + left + 1 || lines[k].end == pos + left + 5) << lines[k].end;
    }
  }
}

// Numbered paragraphs show their labels, counted along the list; a bullet list shows bullets.
TEST(StoryLayout, NumberedParagraphsShowTheirLabels) {
  RequireFonts();
  const auto& f = LiberationSans();
  ParaProps pp;
  pp.numbering = PFN_UCROMAN;
  pp.numberingStart = 2;
  pp.numberingStyle = PFNS_PARENS;
  Story s(u"one\rtwo\rthree\rdot", Font(u"Liberation Sans", 240), pp);
  s.story.ApplyParaFormat(14, 17, [](const ParaProps& p) {
    ParaProps q = p;
    q.numbering = PFN_BULLET;
    return q;
  });
  StoryLayout l;
  l.Layout(s.story, kNoWrap);
  ASSERT_EQ(l.Bullets().size(), 4u);
  const char16_t* labels[] = {u"(II)", u"(III)", u"(IV)", u"\u2022"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(l.Bullets()[i].width, f.Width(labels[i], 240), kTol) << i;
    EXPECT_NEAR(l.XOfPosition(s.story.ParaStart(i)), f.Width(labels[i], 240), kTol) << i;
  }
}

// Hidden text is kept in the story but takes no room and draws nothing.
TEST(StoryLayout, HiddenTextTakesNoRoomAndDrawsNothing) {
  RequireFonts();
  const auto& f = LiberationSans();
  Story s(u"ab WWWW	W cd", Font(u"Liberation Sans", 480), ParaProps{});
  s.Chars(2, 10, [](CharProps& p) { p.effects |= CFE_HIDDEN; });
  s.Chars(0, 12, [](CharProps& p) { p.color = RGB(0, 0, 0); });
  StoryLayout l;
  l.Layout(s.story, kNoWrap);
  ASSERT_EQ(l.Lines().size(), 1u);
  EXPECT_NEAR(l.XOfPosition(10), f.Width(u"ab", 480), kTol);
  EXPECT_NEAR(l.Lines()[0].width, f.Width(u"abcd", 480), kTol);
  gfx::Bitmap bm(400, 60);
  auto dc = gfx::Dc::ForBitmap(bm);
  dc->FillSolidRect({0, 0, 400, 60}, 0xFFFFFF);
  DrawParams dp;
  dp.scaleX = dp.scaleY = 96.0 / 1440;
  l.Draw(*dc, dp);
  int inkRight = 0;
  for (int xp = 0; xp < 400; ++xp)
    for (int y = 0; y < 60; ++y)
      if (bm.GetPixel(xp, y) != 0xFFFFFF) inkRight = std::max(inkRight, xp);
  EXPECT_LE(inkRight, static_cast<int>(std::ceil(f.Width(u"abcd", 480) * dp.scaleX)) + 1);
  EXPECT_GT(inkRight, static_cast<int>(f.Width(u"abc", 480) * dp.scaleX));  // "cd" is drawn
}

// Runs in capitals take the room of their capitals; the text stays as typed.
TEST(StoryLayout, CapitalRunsTakeTheRoomOfTheirCapitals) {
  RequireFonts();
  const auto& f = LiberationSans();
  Story s(u"ab shown tall cd", Font(u"Liberation Sans", 480), ParaProps{});
  s.Chars(3, 13, [](CharProps& p) { p.effects |= CFE_ALLCAPS; });
  StoryLayout l;
  l.Layout(s.story, kNoWrap);
  ASSERT_EQ(l.Lines().size(), 1u);
  EXPECT_NEAR(l.XOfPosition(13) - l.XOfPosition(3), f.Width(u"SHOWN TALL", 480), kTol);
  EXPECT_NEAR(l.Lines()[0].width, f.Width(u"ab SHOWN TALL cd", 480), kTol);
  EXPECT_EQ(s.story.Text().substr(3, 10), u"shown tall");
}

// Each run's glyphs take its own colour, however the line's runs are gathered for drawing: runs
// in different faces, a tab-only run between two runs in one face, and a selection inside the line.
TEST(StoryLayout, EveryRunDrawsInItsOwnColour) {
  RequireFonts();
  enum Hue { kNone, kRed, kGreen, kBlue, kYellow };
  auto hue = [](COLORREF c) {
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r > g + 60 && r > b + 60) return kRed;
    if (g > r + 60 && g > b + 60) return kGreen;
    if (b > r + 60 && b > g + 60) return kBlue;
    if (r > b + 60 && g > b + 60) return kYellow;
    return kNone;
  };
  struct Run {
    LONG a, b;
    const char16_t* face;
    COLORREF color;
  };
  struct Case {
    const char* what;
    const char16_t* text;
    std::vector<Run> runs;
    LONG selA = 0, selB = 0;
  };
  const Case cases[] = {
      {"faces apart", u"mmmm\tnnnn oooo",
       {{0, 5, u"Liberation Sans", RGB(230, 0, 0)}, {5, 10, u"Liberation Serif", RGB(0, 0, 230)},
        {10, 14, u"Liberation Sans", RGB(0, 170, 0)}}},
      {"one face around a tab", u"mmmm\tnnnn",
       {{0, 4, u"Liberation Sans", RGB(230, 0, 0)}, {4, 5, u"Liberation Serif", RGB(0, 170, 0)},
        {5, 9, u"Liberation Sans", RGB(0, 0, 230)}}},
      {"selected inside", u"mmmm nnnn oooo",
       {{0, 5, u"Liberation Sans", RGB(230, 0, 0)}, {5, 14, u"Liberation Serif", RGB(0, 0, 230)}}, 10, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story s(c.text, Font(u"Liberation Sans", 480), ParaProps{});
    for (const Run& r : c.runs)
      s.Chars(r.a, r.b, [&](CharProps& p) {
        p.face = r.face;
        p.color = r.color;
      });
    StoryLayout l;
    l.Layout(s.story, kNoWrap);
    gfx::Bitmap bm(600, 60);
    auto dc = gfx::Dc::ForBitmap(bm);
    dc->FillSolidRect({0, 0, 600, 60}, 0xFFFFFF);
    DrawParams dp;
    dp.scaleX = dp.scaleY = 96.0 / 1440;
    dp.selStart = c.selA;
    dp.selEnd = c.selB;
    dp.highlight = RGB(0, 0, 0);
    dp.highlightText = RGB(255, 255, 0);
    l.Draw(*dc, dp);
    std::vector<std::pair<LONG, LONG>> spans;  // characters and the hue they must show
    for (const Run& r : c.runs) {
      for (LONG i = r.a; i < r.b; ++i) {
        if (c.text[i] == u'\t' || c.text[i] == u' ') continue;
        bool sel = i >= c.selA && i < c.selB;
        int want = sel ? kYellow : hue(r.color);
        int x0 = static_cast<int>(std::ceil(l.XOfPosition(i) * dp.scaleX)) + 1;
        int x1 = static_cast<int>(std::floor(l.XOfPosition(i + 1) * dp.scaleX)) - 1;
        int seen[5] = {};
        for (int x = x0; x < x1; ++x)
          for (int y = 0; y < 60; ++y) ++seen[hue(bm.GetPixel(x, y))];
        EXPECT_GT(seen[want], 0) << "character " << i;
        for (int h = kRed; h <= kYellow; ++h)
          if (h != want) {
            EXPECT_EQ(seen[h], 0) << "character " << i << " hue " << h;
          }
      }
    }
  }
}

// Underline and strike-out lie on their own run, wherever it starts on the line: no ink outside
// the run's box, and the underline below the baseline.
TEST(StoryLayout, DecorationsLieOnTheirOwnRun) {
  RequireFonts();
  for (DWORD effect : {CFE_UNDERLINE, CFE_STRIKEOUT}) {
    SCOPED_TRACE(effect);
    ParaProps pp;
    pp.spaceBefore = 600;
    Story s(u"        bbbb", Font(u"Liberation Sans", 480), pp);
    s.Chars(8, 12, [&](CharProps& p) { p.effects |= effect; });
    StoryLayout l;
    l.Layout(s.story, kNoWrap);
    gfx::Bitmap bm(300, 100);
    auto dc = gfx::Dc::ForBitmap(bm);
    dc->FillSolidRect({0, 0, 300, 100}, 0xFFFFFF);
    DrawParams dp;
    dp.scaleX = dp.scaleY = 96.0 / 1440;
    l.Draw(*dc, dp);
    const LineInfo& li = l.Lines().at(0);
    int left = static_cast<int>(l.XOfPosition(8) * dp.scaleX) - 1;
    int right = static_cast<int>(l.XOfPosition(12) * dp.scaleX) + 2;
    int top = static_cast<int>(li.top * dp.scaleY) - 1;
    int bottom = static_cast<int>((li.top + li.height) * dp.scaleY) + 2;
    int base = static_cast<int>(li.baseline * dp.scaleY);
    auto ink = [&](int x, int y) { return GetRValue(bm.GetPixel(x, y)) < 128; };
    int outside = 0;
    for (int x = 0; x < 300; ++x)
      for (int y = 0; y < 100; ++y) outside += ink(x, y) && !(x >= left && x < right && y >= top && y < bottom);
    EXPECT_EQ(outside, 0);
    // The line crosses every column of the run: below the baseline, or a third of the ascent up.
    int y0 = base + 1, y1 = bottom;
    if (effect == CFE_STRIKEOUT) {
      y0 = static_cast<int>((li.baseline - LiberationSans().Ascent(480) / 3) * dp.scaleY) - 1;
      y1 = y0 + 3;
    }
    int gaps = 0;
    for (int x = left + 3; x < right - 3; ++x) {
      bool any = false;
      for (int y = y0; y < y1; ++y) any = any || ink(x, y);
      gaps += !any;
    }
    EXPECT_EQ(gaps, 0);
  }
}

}  // namespace
}  // namespace textsvc::layout
