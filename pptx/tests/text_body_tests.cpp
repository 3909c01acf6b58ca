// Text bodies: p:txBody flattened into the editor's text with its runs, and the editor's text cut
// into paragraphs, runs and line breaks again.
#include "pptx/tests/TextFixture.h"
#include "pptx/text/TextBody.h"
#include "pptx/text/TextCharProperties.h"
#include "pptx/text/TextParaProperties.h"
#include "pptx/text/TextStyles.h"

using namespace texttest;
using namespace textattr;

namespace {

// Checks the trip between paragraph markup and CPText in both directions. On the way in, Load
// parses markup into a TextBody whose runs and paragraphs can be inspected, and ApplyTo then lays
// them over an inherited style and puts them on a text. On the way out, Save runs ExtractFrom on a
// text and hands back the schema object, which the round-trip tests load into a second TextBody to
// compare both texts position by position. Ranges are half-open, and the position equal to the
// text's length stands for the last paragraph's mark, so n characters have n + 1 positions to
// format. Each test builds its own BodyRun, so no state passes between them.
struct BodyRun : TextRun {
  // bodyPr is placed before the paragraphs, so a caller can also use it to slip in an a:lstStyle,
  // or pass an empty string to get a body with no a:bodyPr at all. The body is created on root and
  // returned as a raw pointer that no test deletes.
  msoxie::TextBody* Load(const std::string& inner, const std::string& bodyPr = "<a:bodyPr/>") {
    auto* body = new msoxie::TextBody(root);
    body->Load(Parse<mdml::C_CT_TextBody>("<p:txBody>" + bodyPr + inner + "</p:txBody>"));
    return body;
  }
  // A fresh body is made for each call, so one text can be saved repeatedly. Both pointers may be
  // null: without a set no anchoring is written, and without a text the default empty paragraph
  // comes out.
  std::unique_ptr<mdml::C_CT_TextBody> Save(CPText* text, dgxio::AttrSet* set = nullptr) {
    auto* body = new msoxie::TextBody(root);
    body->ExtractFrom(&context, text, set);
    return body->Save();
  }
  dgxio::AttrSet NewSet() {
    dgxio::AttrSet s;
    s.CreateInstance();
    return s;
  }
};

using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
Ranges RunRanges(const msoxie::TextBody& b) {
  Ranges out;
  for (const auto& r : b.runs) out.emplace_back(r.start, r.end);
  return out;
}
// The last paragraph ends one past the text's length because it counts its own mark, which has no
// character in the text: "7" has length 1 and the paragraph range {0, 2}.
Ranges ParaRanges(const msoxie::TextBody& b) {
  Ranges out;
  for (const auto& p : b.paragraphs) out.emplace_back(p.start, p.end);
  return out;
}

/// The children of a written paragraph: "r:text", "br", "end".
std::vector<std::string> Children(const mdml::C_CT_TextParagraph& p) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p.node_count(); ++i) {
    const sbind::Element* c = p.node(i);
    if (const auto* r = sbind::cast<mdml::C_CT_RegularTextRun>(c)) {
      std::string t;
      // A vertical tab left inside a run would show up as '|', so an expected "r:one", "br",
      // "r:two" also proves that the break was cut out of the text. A run without an a:t reads as
      // "r:". The cast to char suits only ASCII test text.
      for (char16_t ch : r->get_t() ? r->get_t()->text() : std::u16string()) t += ch == u'\v' ? '|' : static_cast<char>(ch);
      out.push_back("r:" + t);
    } else if (sbind::cast<mdml::C_CT_TextLineBreak>(c)) {
      out.push_back("br");
    } else if (sbind::cast<mdml::C_CT_TextCharacterProperties>(c)) {
      // Character properties that are a direct child of the paragraph are its a:endParaRPr; those
      // of a run or a break sit one level deeper. Other children, such as a:pPr, are left out of
      // the list.
      out.push_back("end");
    }
  }
  return out;
}

TEST(TextBodyImport, ParagraphsFlattenIntoOneText) {
  BodyRun run;
  struct Case {
    const char* name;
    std::string inner;
    std::u16string text;
    Ranges runs, paragraphs;
  };
  // In "ef\rg" the separator is position 2 and the last mark position 4. Without a:endParaRPr the
  // first run stretches over its separator, {0, 3}, while the last run stops at the text's end,
  // {3, 4}. With end marks each mark is a run of its own, {2, 3} and {4, 5}. An empty paragraph
  // without an end mark has no run to stretch, so position 0 stays uncovered and the runs start at
  // 1.
  const Case cases[] = {
      {"separators take the run before them", "<a:p><a:r><a:t>ef</a:t></a:r></a:p><a:p><a:r><a:t>g</a:t></a:r></a:p>",
       u"ef\rg", {{0, 3}, {3, 4}}, {{0, 3}, {3, 5}}},
      {"end marks", "<a:p><a:r><a:t>ef</a:t></a:r><a:endParaRPr/></a:p><a:p><a:r><a:t>g</a:t></a:r><a:endParaRPr/></a:p>",
       u"ef\rg", {{0, 2}, {2, 3}, {3, 4}, {4, 5}}, {{0, 3}, {3, 5}}},
      {"an empty paragraph with an end mark", "<a:p><a:endParaRPr/></a:p><a:p><a:r><a:t>xy</a:t></a:r></a:p>",
       u"\rxy", {{0, 1}, {1, 3}}, {{0, 1}, {1, 4}}},
      {"an empty paragraph without one", "<a:p/><a:p><a:r><a:t>xy</a:t></a:r></a:p>", u"\rxy", {{1, 3}}, {{0, 1}, {1, 4}}},
      {"a line break", "<a:p><a:r><a:t>one</a:t></a:r><a:br/><a:r><a:t>two</a:t></a:r></a:p>", u"one\vtwo",
       {{0, 3}, {3, 4}, {4, 7}}, {{0, 8}}},
      {"a field", "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:rPr sz=\"900\"/><a:t>7</a:t></a:fld></a:p>", u"7", {{0, 1}}, {{0, 2}}},
      {"no paragraphs", "", u"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msoxie::TextBody* body = run.Load(c.inner);
    EXPECT_EQ(body->GetText(), c.text);
    EXPECT_EQ(RunRanges(*body), c.runs);
    EXPECT_EQ(ParaRanges(*body), c.paragraphs);
  }
  // Index 5 is the field case, so a case inserted before it must move this index too. The size 900
  // is in hundredths of a point and arrives as 9.
  msoxie::TextBody* field = run.Load(cases[5].inner);
  ASSERT_EQ(field->runs.size(), 1u);
  EXPECT_EQ(field->runs[0].properties->Attributes().chars.size, 9);
}

TEST(TextBodyImport, AutofitAndAnchoring) {
  BodyRun run;
  auto text = run.NewText();
  // Each call applies a new body to the same text and the same set, so the checks below depend on
  // their order: what one call leaves behind is what the next one finds.
  auto apply = [&](const std::string& bodyPr, dgxio::AttrSet* set) {
    run.Load("<a:p><a:r><a:t>x</a:t></a:r></a:p>", bodyPr)->ApplyTo(text.get(), &run.context, nullptr, set, nullptr);
  };
  dgxio::AttrSet set = run.NewSet();
  apply("<a:bodyPr><a:normAutofit/></a:bodyPr>", &set);
  EXPECT_TRUE(text->HasAutoFitScale());
  // A normAutofit without fontScale counts as full size, 1.0, and still marks the text as scaled.
  EXPECT_FLOAT_EQ(text->GetAutoFitScale(), 1.0f);
  apply("<a:bodyPr><a:normAutofit fontScale=\"62500\"/></a:bodyPr>", &set);
  EXPECT_FLOAT_EQ(text->GetAutoFitScale(), 0.625f);
  apply("<a:bodyPr><a:spAutoFit/></a:bodyPr>", &set);  // leaves the text's state
  EXPECT_TRUE(text->HasAutoFitScale());
  apply("<a:bodyPr><a:noAutofit/></a:bodyPr>", &set);
  EXPECT_FALSE(text->HasAutoFitScale());
  // None of the bodies so far had an anchor attribute, so the property must be absent rather than
  // set to a default.
  EXPECT_FALSE(set.Has(msoxie::Anchor::kPropertyAnchorText, false));

  // anchorCtr alone records nothing; it only modifies an anchor that is present, as in the "b"
  // case below.
  apply("<a:bodyPr anchorCtr=\"1\"/>", &set);
  EXPECT_FALSE(set.Has(msoxie::Anchor::kPropertyAnchorText, false));
  apply("", &set);
  EXPECT_FALSE(set.Has(msoxie::Anchor::kPropertyAnchorText, false));
  apply("<a:bodyPr anchor=\"b\" anchorCtr=\"1\"/>", &set);
  EXPECT_EQ(set.Find(msoxie::Anchor::kPropertyAnchorText, false), 5);
  // The 5 from the previous call is still in the set, so finding 0 shows that "dist" overwrites
  // the property instead of leaving it alone.
  apply("<a:bodyPr anchor=\"dist\"/>", &set);
  EXPECT_EQ(set.Find(msoxie::Anchor::kPropertyAnchorText, false), 0);
}

TEST(TextBodyImport, RunsLieOverTheInheritedLevel) {
  BodyRun run;
  auto inherited = run.NewStyle(-1);
  ASSERT_TRUE(inherited);
  CPParaAttr level1;
  // Only fields whose bit is in the mask count as set; a value without its bit would not be
  // inherited.
  level1.mask = kParaLeftMargin | kParaAlignment;
  level1.leftMargin = 288;
  level1.alignment = 2;
  // Levels are zero-based here and in a:pPr's lvl, so this is the level that lvl="1" selects.
  // Level 0 stays undefined, which the second paragraph relies on.
  inherited->SetLevelParaAttr(1, level1);
  CPCharAttr chars1;
  chars1.mask = kCharSize | kCharColor;
  chars1.size = 28;
  chars1.color = 0xFE112233;
  inherited->SetLevelCharAttr(1, chars1);

  msoxie::TextBody* body = run.Load(
      "<a:p><a:pPr lvl=\"1\" algn=\"ctr\"/><a:r><a:rPr b=\"1\"/><a:t>ab</a:t></a:r><a:r><a:rPr sz=\"1000\"/><a:t>c</a:t></a:r>"
      "<a:endParaRPr sz=\"4000\"/></a:p><a:p><a:r><a:t>d</a:t></a:r></a:p>");
  auto text = run.NewText();
  body->ApplyTo(text.get(), &run.context, nullptr, nullptr, inherited.get());
  EXPECT_EQ(text->GetText(), u"abc\rd");

  ASSERT_EQ(text->ParaRuns().size(), 2u);
  const CPParaAttr& p = text->ParaRuns()[0].attr;
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.leftMargin, 288);
  EXPECT_EQ(p.alignment, 1);  // its own a:pPr wins
  EXPECT_FALSE(text->ParaRuns()[1].attr.Has(kParaLeftMargin));  // level 0 is not in the style

  CPCharRun at;
  auto attrAt = [&](std::int32_t pos) {
    for (const CPCharRun& r : text->CharRuns())
      if (r.start <= pos && pos < r.end) return r.attr;
    ADD_FAILURE() << "no run at " << pos;
    return CPCharAttr();
  };
  // "abc\rd" has the positions a 0, b 1, c 2, separator 3, d 4 and last mark 5. The first run
  // names no size and gets the level's 28, while the second run's own 1000 gives 10.
  EXPECT_EQ(attrAt(0).size, 28);
  EXPECT_TRUE(attrAt(1).effects & kBold);
  EXPECT_EQ(attrAt(1).color, 0xFE112233u);
  EXPECT_EQ(attrAt(2).size, 10);
  // Bold belongs to the first run only: each run starts again from the inherited level, not from
  // the run before it.
  EXPECT_FALSE(attrAt(2).effects & kBold);
  EXPECT_EQ(attrAt(3).size, 40);  // the end mark
  EXPECT_FALSE(attrAt(4).Has(kCharSize));
  // The runs tile the positions without gaps.
  std::int32_t next = 0;
  for (const CPCharRun& r : text->CharRuns()) {
    EXPECT_EQ(r.start, next);
    next = r.end;
  }
  // Five characters and the last mark make six positions.
  EXPECT_EQ(next, 6);
}

TEST(TextBodyImport, ListStyleGoesIntoTheInheritanceChain) {
  BodyRun run;
  msoxie::TextBody* body = run.Load("<a:p/>", "<a:bodyPr/><a:lstStyle><a:lvl2pPr algn=\"r\"/></a:lstStyle>");
  ASSERT_TRUE(body->listStyle);
  auto style = run.NewStyle(-1);
  // Without a context nothing is applied and the style stays without levels; the same call with a
  // context fills it.
  body->ApplyListStyle(nullptr, style.get());
  EXPECT_EQ(style->LevelCount(), 0);
  body->ApplyListStyle(&run.context, style.get());
  CPParaAttr p;
  // a:lvl2pPr is the second level, index 1.
  ASSERT_TRUE(style->GetLevelParaAttr(1, p));
  EXPECT_EQ(p.alignment, 2);
  CPCharAttr c;
  style->GetLevelCharAttr(1, c);
  EXPECT_FALSE(c.Has(kCharSize));  // no default size here
}

TEST(TextBodyExport, ParagraphsRunsAndBreaks) {
  BodyRun run;
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::vector<std::string>> paragraphs;
  };
  // An empty run is written where a paragraph of a non-empty text, or the part before its first
  // break, has no characters, hence "r:" for "\vx" and "\rxy". Nothing follows a trailing break
  // except the end mark, and the empty text gets no run at all.
  const Case cases[] = {
      {"two paragraphs", u"ef\rg", {{"r:ef", "end"}, {"r:g", "end"}}},
      {"a break inside a run", u"one\vtwo", {{"r:one", "br", "r:two", "end"}}},
      {"a leading break", u"\vx", {{"r:", "br", "r:x", "end"}}},
      {"a trailing break", u"x\v", {{"r:x", "br", "end"}}},
      {"an empty first paragraph", u"\rxy", {{"r:", "end"}, {"r:xy", "end"}}},
      {"the empty text", u"", {{"end"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = run.NewText();
    text->SetText(c.text);
    CPCharAttr bold;
    bold.mask = kCharColor;
    // Effects have a mask of their own: effectMask says which ones are specified, effects which of
    // those are on.
    bold.effectMask = kBold;
    bold.effects = kBold;
    bold.color = 0xFE0000FF;
    // The extra position covers the last paragraph's mark, so its a:endParaRPr is bold too. The
    // empty text keeps its default runs, which is why its mark carries just the language checked
    // below.
    if (!c.text.empty()) text->SetCharRuns({{0, static_cast<std::int32_t>(c.text.size()) + 1, bold}});
    auto saved = run.Save(text.get());
    ASSERT_EQ(saved->count_p(), c.paragraphs.size());
    for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
      const mdml::C_CT_TextParagraph& p = *saved->item_p(i);
      EXPECT_EQ(Children(p), c.paragraphs[i]) << i;
      ASSERT_TRUE(p.get_endParaRPr());
      if (c.text.empty()) {
        EXPECT_EQ(p.get_endParaRPr()->get_lang(), u"en-US");
        EXPECT_FALSE(p.get_pPr());
      } else {
        // Every paragraph ends with the last run's properties, colour included.
        EXPECT_EQ(p.get_endParaRPr()->get_b(), 1);
        EXPECT_TRUE(p.get_endParaRPr()->get_solidFill());
        EXPECT_TRUE(p.get_pPr());
        for (std::size_t k = 0; k < p.count_r(); ++k) EXPECT_EQ(p.item_r(k)->get_rPr()->get_b(), 1);
      }
    }
    EXPECT_TRUE(saved->get_bodyPr()->get_noAutofit());
    EXPECT_FALSE(saved->get_lstStyle());
    // SlideXml takes the body over, so every check on saved has to come before this.
    const std::string xml = run.SlideXml(std::move(saved));
    ExpectValidSlide(xml, "body.xml");
  }
}

TEST(TextBodyExport, BreaksAndMarksKeepTheirRunsProperties) {
  BodyRun run;
  // "one" U+000B "two" | an empty paragraph whose mark is 40 points | "x": a break carries the
  // properties of the run it breaks, each a:endParaRPr those of its own paragraph's mark.
  auto text = run.NewText();
  text->SetText(u"one\vtwo\r\rx");
  CPCharAttr bold, big, plain;
  bold.mask = kCharColor | kCharSize;
  bold.effectMask = kBold;
  bold.effects = kBold;
  bold.color = 0xFE0000FF;
  bold.size = 20;
  big.mask = kCharSize;
  big.size = 40;
  plain.mask = kCharSize;
  plain.size = 12;
  // The positions are "one" 0-2, break 3, "two" 4-6, separators 7 and 8, x 9 and last mark 10. The
  // bold run therefore includes the first separator, big is exactly the empty paragraph's mark,
  // and plain covers x with the last mark.
  text->SetCharRuns({{0, 8, bold}, {8, 9, big}, {9, 11, plain}});
  auto saved = run.Save(text.get());
  ASSERT_EQ(saved->count_p(), 3u);
  const mdml::C_CT_TextParagraph& first = *saved->item_p(0);
  EXPECT_EQ(Children(first), (std::vector<std::string>{"r:one", "br", "r:two", "end"}));
  ASSERT_EQ(first.count_br(), 1u);
  ASSERT_TRUE(first.item_br(0)->get_rPr());
  EXPECT_EQ(first.item_br(0)->get_rPr()->get_b(), 1);
  EXPECT_EQ(first.item_br(0)->get_rPr()->get_sz(), 2000);
  EXPECT_EQ(first.get_endParaRPr()->get_sz(), 2000);
  EXPECT_EQ(saved->item_p(1)->get_endParaRPr()->get_sz(), 4000);
  EXPECT_EQ(saved->item_p(2)->get_endParaRPr()->get_sz(), 1200);
  // The text is saved a second time because SlideXml consumes its body, while saved is still
  // needed for reading back.
  ExpectValidSlide(run.SlideXml(run.Save(text.get())), "marks.xml");

  // Read again, the runs are those of the text, the break and the marks included.
  auto* again = new msoxie::TextBody(run.root);
  again->Load(saved.get());
  auto back = run.NewText();
  again->ApplyTo(back.get(), &run.context, nullptr, nullptr, nullptr);
  ASSERT_EQ(back->GetText(), text->GetText());
  // The two negative results keep apart a run that names no size, -1, and a position that no run
  // covers, -2, so a lost run cannot pass for an unset size.
  auto sizeAt = [](const CPText& t, std::int32_t pos) {
    for (const CPCharRun& r : t.CharRuns())
      if (r.start <= pos && pos < r.end) return r.attr.Has(kCharSize) ? static_cast<int>(r.attr.size) : -1;
    return -2;
  };
  for (std::int32_t pos = 0; pos <= text->GetLength(); ++pos) EXPECT_EQ(sizeAt(*back, pos), sizeAt(*text, pos)) << pos;

  // An empty text read from a file (a placeholder's empty paragraph) keeps its paragraph's
  // properties and its mark; it writes no run.
  auto* empty = run.Load("<a:p><a:pPr algn=\"ctr\"/><a:endParaRPr sz=\"4000\"><a:solidFill><a:srgbClr val=\"404040\"/>"
                         "</a:solidFill></a:endParaRPr></a:p>");
  auto blank = run.NewText();
  empty->ApplyTo(blank.get(), &run.context, nullptr, nullptr, nullptr);
  ASSERT_EQ(blank->GetLength(), 0);
  auto written = run.Save(blank.get());
  ASSERT_EQ(written->count_p(), 1u);
  // An empty paragraph in a non-empty text is written with an empty run; here the whole text is
  // empty, so the end mark stands alone.
  EXPECT_EQ(Children(*written->item_p(0)), std::vector<std::string>{"end"});
  ASSERT_TRUE(written->item_p(0)->get_pPr());
  // The schema object numbers ctr as 2, while CPParaAttr holds the same alignment as 1.
  EXPECT_EQ(written->item_p(0)->get_pPr()->get_algn(), 2);
  EXPECT_EQ(written->item_p(0)->get_endParaRPr()->get_sz(), 4000);
  EXPECT_TRUE(written->item_p(0)->get_endParaRPr()->get_solidFill());
  auto* read = new msoxie::TextBody(run.root);
  read->Load(written.get());
  auto blankAgain = run.NewText();
  read->ApplyTo(blankAgain.get(), &run.context, nullptr, nullptr, nullptr);
  // With no characters, the formatting lives only in the paragraph run and the mark's run, so the
  // two lists are compared whole.
  EXPECT_EQ(blankAgain->ParaRuns(), blank->ParaRuns());
  EXPECT_EQ(blankAgain->CharRuns(), blank->CharRuns());
}

TEST(TextBodyExport, BodyPropertiesAndListStyle) {
  BodyRun run;
  auto text = run.NewText();
  text->SetText(u"x");
  text->SetAutoFitScale(0.8f);
  dgxio::AttrSet set = run.NewSet();
  set.Set(msoxie::Anchor::kPropertyAnchorText, 7);
  auto saved = run.Save(text.get(), &set);
  const mdml::C_CT_TextBodyProperties* bodyPr = saved->get_bodyPr();
  ASSERT_TRUE(bodyPr->get_normAutofit());
  EXPECT_DOUBLE_EQ(*bodyPr->get_normAutofit()->get_fontScale(), 0.8);
  EXPECT_EQ(bodyPr->get_anchor(), 3);  // "b"
  EXPECT_EQ(bodyPr->get_anchorCtr(), 0);

  // 4 is written as the schema value 2 and 9 as 3, both with anchorCtr on. The import reads the
  // pair "b" and anchorCtr as 5, so 9 would not come back as the same number.
  for (std::int32_t anchoring : {4, 9}) {
    set.Set(msoxie::Anchor::kPropertyAnchorText, anchoring);
    saved = run.Save(text.get(), &set);
    EXPECT_EQ(saved->get_bodyPr()->get_anchor(), anchoring == 4 ? 2 : 3);
    EXPECT_EQ(saved->get_bodyPr()->get_anchorCtr(), 1);
  }
  saved = run.Save(text.get());
  EXPECT_FALSE(saved->get_bodyPr()->get_anchor());
  EXPECT_FALSE(saved->get_bodyPr()->get_anchorCtr());

  // A null text: the empty paragraph and the default body properties.
  saved = run.Save(nullptr);
  ASSERT_EQ(saved->count_p(), 1u);
  EXPECT_EQ(saved->item_p(0)->get_endParaRPr()->get_lang(), u"en-US");
  EXPECT_TRUE(saved->get_bodyPr()->get_noAutofit());

  // A layout placeholder's body carries the master's style as its a:lstStyle.
  auto style = run.NewStyle(-1);
  CPParaAttr p;
  p.mask = kParaAlignment;
  p.alignment = 1;
  // Level 0 of the style becomes a:lvl1pPr, and the record's alignment 1 becomes the schema value
  // 2.
  style->SetLevelParaAttr(0, p);
  auto* body = new msoxie::TextBody(run.root);
  body->ExtractFrom(&run.context, text.get(), nullptr);
  body->SetListStyleFrom(style.get(), &run.context);
  saved = body->Save();
  ASSERT_TRUE(saved->get_lstStyle() && saved->get_lstStyle()->get_lvl1pPr());
  EXPECT_EQ(saved->get_lstStyle()->get_lvl1pPr()->get_algn(), 2);
  const std::string xml = run.SlideXml(std::move(saved));
  ExpectValidSlide(xml, "liststyle.xml");
}

TEST(TextBodyRoundTrip, ImportedTextIsWrittenBackAndReadAgain) {
  BodyRun run;
  const std::string inner =
      "<a:p><a:pPr marL=\"342900\" indent=\"-342900\" algn=\"just\"><a:spcBef><a:spcPts val=\"600\"/></a:spcBef>"
      "<a:buSzPct val=\"75000\"/><a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/></a:pPr>"
      "<a:r><a:rPr lang=\"en-US\" sz=\"1850\" b=\"0\" i=\"1\"><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>one</a:t></a:r>"
      "<a:br><a:rPr sz=\"1850\" b=\"0\" i=\"1\"/></a:br>"
      "<a:r><a:rPr sz=\"1200\" u=\"sng\"/><a:t>two</a:t></a:r></a:p>"
      "<a:p><a:pPr lvl=\"1\"><a:buNone/></a:pPr><a:r><a:rPr strike=\"sngStrike\" baseline=\"30000\"/><a:t>three</a:t></a:r>"
      "<a:endParaRPr sz=\"1200\"/></a:p>";
  auto first = run.NewText();
  // No attribute set is passed, so the anchor is not carried along; the comparison covers the
  // text, its runs and its font scale.
  run.Load(inner, "<a:bodyPr anchor=\"ctr\"><a:normAutofit fontScale=\"92500\"/></a:bodyPr>")
      ->ApplyTo(first.get(), &run.context, nullptr, nullptr, nullptr);

  auto saved = run.Save(first.get());
  const std::string xml = run.SlideXml(run.Save(first.get()));
  ExpectValidSlide(xml, "roundtrip.xml");

  // The bullet size read from the file is written again.
  ASSERT_TRUE(saved->item_p(0)->get_pPr()->get_buSzPct());
  EXPECT_DOUBLE_EQ(*saved->item_p(0)->get_pPr()->get_buSzPct()->get_val(), 0.75);
  auto* again = new msoxie::TextBody(run.root);
  again->Load(saved.get());
  auto second = run.NewText();
  again->ApplyTo(second.get(), &run.context, nullptr, nullptr, nullptr);
  EXPECT_EQ(second->GetText(), first->GetText());
  EXPECT_EQ(second->GetText(), u"one\vtwo\rthree");
  EXPECT_FLOAT_EQ(second->GetAutoFitScale(), 0.925f);
  ASSERT_EQ(second->ParaRuns().size(), first->ParaRuns().size());
  for (std::size_t i = 0; i < first->ParaRuns().size(); ++i)
    EXPECT_EQ(second->ParaRuns()[i].attr, first->ParaRuns()[i].attr) << i;
  // Each character keeps its attributes (the runs may be cut differently), the line break, each
  // paragraph's mark and the mark at the end of the text included.
  auto attrAt = [](const CPText& t, std::int32_t pos) {
    for (const CPCharRun& r : t.CharRuns())
      if (r.start <= pos && pos < r.end) return r.attr;
    return CPCharAttr();
  };
  // The positions run up to and including 13, the length of "one\vtwo\rthree", where the last mark
  // sits.
  for (std::int32_t pos = 0; pos <= first->GetLength(); ++pos) EXPECT_EQ(attrAt(*second, pos), attrAt(*first, pos)) << pos;
  EXPECT_EQ(attrAt(*first, 3).size, 18);   // the break
  EXPECT_EQ(attrAt(*first, 7).size, 12);   // the first paragraph's mark, from the run before it
  EXPECT_EQ(attrAt(*first, 13).size, 12);  // the end mark
  const CPCharAttr one = attrAt(*first, 0);
  EXPECT_EQ(one.size, 18);
  // b="0" is an explicit "not bold": the mask bit is set and the effect bit clear, which differs
  // from a run that says nothing and would inherit bold.
  EXPECT_TRUE(one.effectMask & kBold);
  EXPECT_FALSE(one.effects & kBold);
  // The theme reference +mn-lt is resolved to the theme's font on import, so the run holds a real
  // font index.
  EXPECT_EQ(one.font, run.FontIndex(u"Calibri"));
  const CPParaAttr& p0 = first->ParaRuns()[0].attr;
  // Distances are in eighths of a point: 342900 EMU / 12700 = 27 points, times 8 = 216. The indent
  // is kept as the first line's position, not as an offset from the margin: 216 - 216 = 0. The 6
  // points of space before give 48, stored negative.
  EXPECT_EQ(p0.leftMargin, 216);
  EXPECT_EQ(p0.indent, 0);
  EXPECT_EQ(p0.spaceBefore, -48);
  EXPECT_EQ(p0.bulletChar, 0x2022);
  EXPECT_EQ(p0.bulletSize, 75);
  EXPECT_EQ(p0.bulletFont, run.FontIndex(u"Arial"));
}

}  // namespace

namespace {

TEST(TextBodyHostile, LongAndOddBodiesOpenAndSaveValid) {
  BodyRun run;
  // 200 000 runs in one paragraph, 1000 tab stops, bullet characters empty and outside the 16-bit
  // plane, a huge indent and size.
  std::string inner = "<a:p><a:pPr marL=\"2147483647\" indent=\"-2147483648\"><a:buChar char=\"\"/><a:tabLst>";
  for (int i = 0; i < 1000; ++i) inner += "<a:tab pos=\"" + std::to_string(i * 12700) + "\"/>";
  inner += "</a:tabLst></a:pPr>";
  // Neighbouring runs differ in size, so no two of them are alike and each must survive as a run
  // of its own.
  for (int i = 0; i < 200000; ++i) inner += i % 2 ? "<a:r><a:rPr sz=\"2400\"/><a:t>x</a:t></a:r>" : "<a:r><a:t>y</a:t></a:r>";
  inner += "</a:p><a:p><a:pPr><a:buChar char=\"\xF0\x9F\x98\x80\"/></a:pPr><a:r><a:rPr sz=\"2147483647\" baseline=\"1e300\"/>"
           "<a:t>z</a:t></a:r></a:p>";
  msoxie::TextBody* body = run.Load(inner);
  auto text = run.NewText();
  body->ApplyTo(text.get(), &run.context, nullptr, nullptr, nullptr);
  // 200 000 characters, the separator and "z". The separator has no end mark and joins the run
  // before it, so it adds no run to the count below.
  EXPECT_EQ(text->GetLength(), 200002);
  EXPECT_EQ(text->CharRuns().size(), 200002u);  // the runs, "z" and the last paragraph's mark
  ASSERT_EQ(text->ParaRuns().size(), 2u);
  // Of the 1000 tab stops, 32 are kept.
  EXPECT_EQ(text->ParaRuns()[0].attr.tabCount, 32);
  EXPECT_EQ(text->ParaRuns()[0].attr.leftMargin, 32767);
  // The margin is limited to 32767 before the indent, about -1 352 746 units, is added, so the sum
  // falls below the 16-bit range and stops at its lower end. Adding the unlimited values would
  // have given about 0.
  EXPECT_EQ(text->ParaRuns()[0].attr.indent, -32768);
  // The bullet lies outside the 16-bit plane and would need two UTF-16 units, while bulletChar
  // holds one, so the replacement character takes its place.
  EXPECT_EQ(text->ParaRuns()[1].attr.bulletChar, 0xFFFD);
  // The last run is the final mark, so "z" is the one before it.
  const CPCharAttr z = text->CharRuns()[text->CharRuns().size() - 2].attr;
  EXPECT_EQ(z.size, 65535);
  EXPECT_EQ(z.position, 32767);

  // A short text with the same paragraphs is written as valid XML: what the records hold beyond
  // the schema's ranges is written at the range's end.
  text->ReplaceRange(1, 199999, u"");
  const std::string xml = run.SlideXml(run.Save(text.get()));
  ExpectValidSlide(xml, "hostile.xml");
}

}  // namespace

namespace {

/// The character attributes at a position of a text.
CPCharAttr CharsAt(const CPText& text, std::int32_t pos) {
  for (const CPCharRun& r : text.CharRuns())
    if (r.start <= pos && pos < r.end) return r.attr;
  // A gap in the runs is reported as a failure here instead of passing silently as default
  // attributes.
  ADD_FAILURE() << "no run at " << pos;
  return CPCharAttr();
}

}  // namespace

// A paragraph without a:pPr is a level-0 paragraph: the inherited level's attributes and the font
// reference's colour reach its runs, whether or not they have an a:rPr, and its mark.
TEST(TextBodyImport, ParagraphsWithoutPropertiesTakeLevelZero) {
  BodyRun run;
  auto inherited = run.NewStyle(-1);
  ASSERT_TRUE(inherited);
  CPCharAttr chars0;
  chars0.mask = kCharSize;
  chars0.size = 31;
  // The level specifies italic as off, not merely absent, so the run with i="1" has to override an
  // inherited value.
  chars0.effectMask = kBold | kItalic;
  chars0.effects = kBold;
  inherited->SetLevelCharAttr(0, chars0);

  dgxio::color::RGBA rgba{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1};
  vlo::smart_pointer<dgxio::color::Manager> m;
  run.root->GetColorManager(m);
  dgxio::color::Value colour;
  m->NewRGB(colour, &rgba);
  const dgxio::StyleRef fontRef = dgxio::StyleRef::StyleRefWithColor(colour);

  msoxie::TextBody* body = run.Load(
      "<a:p><a:r><a:t>ab</a:t></a:r><a:r><a:rPr i=\"1\"/><a:t>c</a:t></a:r></a:p>"
      "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>d</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p><a:p/>");
  auto text = run.NewText();
  body->ApplyTo(text.get(), &run.context, &fontRef, nullptr, inherited.get());
  ASSERT_EQ(text->GetText(), u"abc\rd\r");
  // "abc\rd\r" has length 6, and position 6 is the mark of the last a:p, which has neither a run
  // nor an a:endParaRPr and must still get the level's attributes.
  for (std::int32_t pos = 0; pos < 7; ++pos) {
    SCOPED_TRACE(pos);
    const CPCharAttr a = CharsAt(*text, pos);
    EXPECT_EQ(a.size, 31);
    EXPECT_TRUE(a.effects & kBold);
    EXPECT_TRUE(a.Has(kCharColor));
    // Red is the lowest byte of the stored colour, so 10, 20, 30 reads back as 0x302010; the mask
    // drops the top byte, which is not part of the RGB value.
    EXPECT_EQ(a.color & 0xFFFFFF, 0x302010u);
    // The separator of the first paragraph takes its last run's attributes.
    EXPECT_EQ((a.effects & kItalic) != 0, pos == 2 || pos == 3);
  }
}
