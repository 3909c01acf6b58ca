// Loading text bodies into the text services through the format bridge: the styles each text kind
// inherits, the ruler, the autofit scale, tab stops, colours and faces, RTF, undo and paste.
#include <map>
#include <vector>

#include "text/CPFontTable.h"
#include "text/tests/BridgeFixture.h"

using namespace textattr;

namespace {

using Bridge = BridgeFixture;

// The kind passed in decides, not the kind 1 of the attached body. Kinds 5 to 8 have a style of
// their own, backed by the title or body style for what it leaves out. Kinds without styles, and
// the unknown 42, still succeed and leave both sources null.
TEST_F(Bridge, StyleSourcesFollowTheTextKind) {
  CPSlideObject* box = AddBox(1);
  bridge.Attach(box);
  struct Case {
    std::int32_t kind;
    CPTextStyle* primary;
    CPTextStyle* secondary;
  };
  const Case cases[] = {
      {0, master->GetTextStyle(0), nullptr},
      {1, master->GetTextStyle(1), nullptr},
      {2, nullptr, nullptr},
      {3, nullptr, nullptr},
      {4, doc->GetDefaultTextStyle(), nullptr},
      {5, master->GetTextStyle(5), master->GetTextStyle(1)},
      {6, master->GetTextStyle(6), master->GetTextStyle(0)},
      {7, master->GetTextStyle(7), master->GetTextStyle(1)},
      {8, master->GetTextStyle(8), master->GetTextStyle(1)},
      {42, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(bridge.SelectStyleSources(c.kind));
    EXPECT_EQ(bridge.PrimaryStyle(), c.primary);
    EXPECT_EQ(bridge.SecondaryStyle(), c.secondary);
  }
  // Without this, two null pointers would satisfy the comparison for kind 7.
  EXPECT_NE(master->GetTextStyle(7), nullptr);

  // Attaching selects by the body's own kind; no object means no styles.
  BodyOf(box)->m_xText.SetTextKind(7);
  bridge.Attach(box);
  EXPECT_EQ(bridge.PrimaryStyle(), master->GetTextStyle(7));
  EXPECT_EQ(bridge.GetStyleLevelCount(), master->GetTextStyle(7)->LevelCount());
  bridge.Attach(nullptr);
  // Detaching leaves no slide to take styles from, so the call fails and the earlier sources must
  // not linger.
  EXPECT_FALSE(bridge.SelectStyleSources(1));
  EXPECT_EQ(bridge.PrimaryStyle(), nullptr);
  EXPECT_EQ(bridge.GetStyleLevelCount(), 0);
}

// Loads the same text twice, as notes and as body text, to show that the style chain depends on
// the kind alone.
TEST_F(Bridge, NotesGetOnlyTheirOwnRuns) {
  CPText* body = Attached(CPText::kKindNotes, u"Note");
  // Runs end at 5 for four characters because they cover the closing paragraph mark too.
  body->SetParaRuns({{0, 5, LevelAttr(0)}});
  body->SetCharRuns({{0, 5, SizeAttr(18)}});
  CPCharAttr inherited;
  // With no style source there is nothing to inherit, and the output has to come back with an
  // empty mask.
  EXPECT_FALSE(bridge.GetInheritedCharAttr(0, inherited));
  EXPECT_EQ(inherited.mask, 0u);
  Load();

  const CHARFORMAT2W cf = CharAt(0, 4);
  // The run's own 18 points, in twips.
  EXPECT_EQ(cf.yHeight, 360);
  EXPECT_EQ(cf.crTextColor, 0u) << "the engine's default colour, not the style's";
  EXPECT_EQ(ParaAt(0, 4).wNumbering, 0) << "the body style's bullets do not reach notes";

  // The same body as a body placeholder's text gets the master's size and bullets.
  CPText* other = Attached(CPText::kKindBody, u"Note");
  other->SetParaRuns({{0, 5, LevelAttr(0)}});
  // An empty run says nothing, so whatever the control shows below has come from the styles.
  other->SetCharRuns({{0, 5, CPCharAttr()}});
  Load();
  EXPECT_EQ(CharAt(0, 4).yHeight, 32 * 20);
  EXPECT_EQ(CharAt(0, 4).crTextColor, Scheme(1));
  EXPECT_EQ(ParaAt(0, 4).wNumbering, PFN_BULLET);
}

// Three layers meet here: the run says only its level, the half-body style supplies the size, and
// the body style fills in the face and the bullet geometry.
TEST_F(Bridge, HalfBodyStyleWinsOverTheBodyStyle) {
  CPText* body = Attached(CPText::kKindHalfBody, u"Point");
  body->SetParaRuns({{0, 6, LevelAttr(1)}});
  body->SetCharRuns({{0, 6, CPCharAttr()}});
  Load();
  const CHARFORMAT2W cf = CharAt(0, 5);
  EXPECT_EQ(cf.yHeight, 24 * 20) << "level 1 of the half-body style, not the body style's 28";
  EXPECT_EQ(FaceOf(cf), u"Arial") << "the half-body style names no face: the body style's";
  EXPECT_EQ(cf.crTextColor, Scheme(1));
  const PARAFORMAT2 pf = ParaAt(0, 5);
  EXPECT_EQ(pf.wNumbering, PFN_BULLET);
  EXPECT_EQ(pf.dxStartIndent, 720) << "the body style's level-1 bullet indent of 288";
  // The offset is margin minus indent, so 450 twips put the level's margin 180 units right of its
  // indent of 288.
  EXPECT_EQ(pf.dxOffset, 450);
}

// The ruler belongs to the body and lies over the styles, but only for the fields its mask names;
// other levels keep the style's values.
TEST_F(Bridge, RulerIndentOverridesTheStyle) {
  CPText* body = Attached(CPText::kKindBody, u"Deep");
  CPTextRuler& ruler = body->GetRuler();
  ruler.mask = 0x20 | 0x400;  // margin and indent of level 2
  ruler.leftMargin[2] = 400;
  ruler.indent[2] = 100;
  body->SetParaRuns({{0, 5, LevelAttr(2)}});
  body->SetCharRuns({{0, 5, CPCharAttr()}});

  CPParaAttr inherited;
  EXPECT_TRUE(bridge.GetInheritedParaAttr(2, inherited));
  EXPECT_EQ(inherited.leftMargin, 400);
  EXPECT_EQ(inherited.indent, 100);
  Load();
  // The indent of 100 gives 100 * 2.5 = 250, and the offset is (400 - 100) * 2.5 = 750.
  EXPECT_EQ(ParaAt(0, 4).dxStartIndent, 250) << "the style's level 2 would start at 1440";
  EXPECT_EQ(ParaAt(0, 4).dxOffset, 750);
  // The level comes back from that indent through the ruler.
  EXPECT_EQ(bridge.FindLevelForIndent(250), 2);
  // The ruler says nothing of level 1, so the style's indent of 288 is compared, 288 * 2.5 = 720.
  // An indent that no level has gives -1.
  EXPECT_EQ(bridge.FindLevelForIndent(720), 1);
  EXPECT_EQ(bridge.FindLevelForIndent(5000), -1);
}

// The scale applies to the size that results after inheritance: the run's own 20 points become 10,
// and the inherited 32 become 16.
TEST_F(Bridge, AutofitScalesLevelledRuns) {
  CPText* body = Attached(CPText::kKindBody, u"abcdef");
  body->SetParaRuns({{0, 7, LevelAttr(0)}});
  body->SetCharRuns({{0, 3, SizeAttr(20)}, {3, 7, CPCharAttr()}});
  body->SetAutoFitScale(0.5f);
  Load();
  EXPECT_EQ(CharAt(0, 3).yHeight, 10 * 20);
  EXPECT_EQ(CharAt(3, 6).yHeight, 16 * 20) << "the inherited 32 points are scaled as well";
}

// The level bit is what links a paragraph to the styles. This record has an alignment but no
// level, so its runs keep their 20 points unscaled and the engine's colour, while the alignment is
// still applied.
TEST_F(Bridge, RunsWithoutALevelGetNeitherStylesNorAutofit) {
  CPText* body = Attached(CPText::kKindBody, u"abcdef");
  CPParaAttr centred;
  centred.mask = kParaAlignment;
  centred.alignment = 1;
  body->SetParaRuns({{0, 7, centred}});
  body->SetCharRuns({{0, 7, SizeAttr(20)}});
  body->SetAutoFitScale(0.5f);
  Load();
  const CHARFORMAT2W cf = CharAt(0, 6);
  EXPECT_EQ(cf.yHeight, 20 * 20);
  EXPECT_EQ(cf.crTextColor, 0u);
  const PARAFORMAT2 pf = ParaAt(0, 6);
  EXPECT_EQ(pf.wAlignment, PFA_CENTER);
  EXPECT_EQ(pf.wNumbering, 0);
}

TEST_F(Bridge, TabStopsAreFilledToThirtyTwoFromTheDefaultDistance) {
  // Builds the expected list: explicit stops with their code in the top byte and twips below, then
  // further stops one `step` apart up to 32.
  auto stops = [](std::initializer_list<std::pair<LONG, LONG>> explicitStops, LONG step) {
    std::vector<LONG> out;
    for (auto [twips, code] : explicitStops) out.push_back((code << 24) | twips);
    // `last` keeps the code byte, so the filled stops carry the code of the last explicit one:
    // after (1 << 24) | 1440 comes (1 << 24) | 2880.
    LONG last = out.empty() ? 0 : out.back();
    while (out.size() < 32) out.push_back(last += step);
    return out;
  };
  struct Case {
    const char* name;
    std::int32_t kind;
    CPTextRuler ruler;
    CPParaAttr para;
    bool runs;  // false: the body's runs are not valid, the whole text gets the stops
    std::vector<LONG> expected;
  };
  CPTextRuler defaultOnly;
  defaultOnly.mask = 0x1;
  // 576 units are one inch, 1440 twips.
  defaultOnly.defaultTab = 576;
  CPTextRuler twoStops = defaultOnly;
  twoStops.mask |= 0x4;
  twoStops.tabCount = 2;
  // The ruler keeps the code in the upper 16 bits and the position in the lower, so the code has
  // to move to the top byte while 288 becomes 720.
  twoStops.tabs[0] = (1u << 16) | 288;
  twoStops.tabs[1] = (1u << 16) | 576;
  CPParaAttr own = LevelAttr(0);
  // The paragraph has both stops and a default distance, and together they replace the ruler's:
  // the list starts at 2880 and goes on by 720, without the ruler's two stops.
  own.mask |= kParaTabs | kParaDefaultTab;
  own.tabCount = 1;
  own.tabs[0] = 1152;
  own.defaultTab = 288;
  CPTextRuler halfInch;
  halfInch.mask = 0x1;
  halfInch.defaultTab = 288;

  const Case cases[] = {
      {"ruler default only", CPText::kKindBody, defaultOnly, LevelAttr(0), true, stops({}, 1440)},
      {"ruler stops keep their code", CPText::kKindBody, twoStops, LevelAttr(0), true,
       stops({{720, 1}, {1440, 1}}, 1440)},
      {"paragraph stops win", CPText::kKindBody, twoStops, own, true, stops({{2880, 0}}, 720)},
      {"style default", CPText::kKindBody, CPTextRuler(), LevelAttr(0), true, stops({}, 1440)},
      {"nothing says a distance", CPText::kKindNotes, CPTextRuler(), LevelAttr(0), true, {}},
      {"whole text from the ruler", CPText::kKindBody, halfInch, LevelAttr(0), false, stops({}, 720)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh box, so no ruler or runs carry over from the one before.
    CPText* body = Attached(c.kind, u"a\tb");
    body->GetRuler() = c.ruler;
    if (c.runs) {
      body->SetParaRuns({{0, 4, c.para}});
      body->SetCharRuns({{0, 4, CPCharAttr()}});
    }
    Load();
    const PARAFORMAT2 pf = ParaAt(0, 3);
    // The count is checked first, since the comparison below reads that many entries of the array.
    ASSERT_EQ(pf.cTabCount, static_cast<SHORT>(c.expected.size()));
    EXPECT_EQ(std::vector<LONG>(pf.rgxTabs, pf.rgxTabs + pf.cTabCount), c.expected);
  }
  EXPECT_EQ(CPRich_Ctrl_Helper::TabStopValue(288, 3), (3 << 24) | 720);
}

TEST_F(Bridge, ColoursAreSchemeReferencesOrExplicit) {
  // The scheme reference and the explicit colour could not be told apart below if these two
  // entries were equal.
  ASSERT_NE(Scheme(1), Scheme(3));
  CPText* body = Attached(CPText::kKindBody, u"x");
  (void)body;
  CHARFORMAT2W cf;
  cf.dwMask = CFM_COLOR;
  CPCharAttr a;

  cf.crTextColor = Scheme(1);
  // Reading compares the colour with the text colour of the body's kind, entry 1 here. A match is
  // stored as a reference to the entry, so it follows a change of scheme; anything else is stored
  // with the 0xFE flag byte.
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_TRUE(a.Has(kCharColor));
  EXPECT_EQ(a.color, 0x08000001u);
  cf.crTextColor = Scheme(3);
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_EQ(a.color, 0xFE000000u | Scheme(3)) << "title text colour on a body is explicit";
  cf.crTextColor = RGB(1, 2, 3);
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_EQ(a.color, 0xFE000000u | RGB(1, 2, 3));

  // A title compares with the title-text colour.
  Attached(CPText::kKindTitle, u"T");
  cf.crTextColor = Scheme(3);
  bridge.CharFormatToCharAttr(cf, a);
  // The colour that was explicit on the body is a reference on a title, and entry 1 becomes
  // explicit in turn.
  EXPECT_EQ(a.color, 0x08000003u);
  cf.crTextColor = Scheme(1);
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_EQ(a.color, 0xFE000000u | Scheme(1));

  // Into the rich edit: references resolve on the slide, explicit colours lose their flag byte, and
  // a raw 0 takes scheme entry 0.
  struct Out {
    std::uint32_t value;
    COLORREF shown;
  };
  // The value 0x01000000 also shows entry 1, although its low byte is 0.
  for (const Out& o : {Out{0x08000001u, Scheme(1)}, Out{0x08000003u, Scheme(3)}, Out{0xFE0000FFu, 0x0000FFu},
                       Out{0x01000000u, Scheme(1)}, Out{0u, Scheme(0)}}) {
    CPCharAttr c;
    c.mask = kCharColor;
    c.color = o.value;
    CHARFORMAT2W out;
    bridge.CharAttrToCharFormat(c, out);
    EXPECT_TRUE(out.dwMask & CFM_COLOR);
    EXPECT_EQ(out.crTextColor, o.shown) << std::hex << o.value;
  }

  // A run read back drops the body's own text colour and keeps any other as explicit.
  CPCharRun run;
  cf.crTextColor = Scheme(3);
  // Unlike CharFormatToCharAttr, which stores a reference, this omits the matching colour so that
  // the run goes on inheriting it. The title is still the attached body, so entry 3 is its own
  // colour.
  bridge.CharFormatToRunAttr(cf, 0, 1, run);
  EXPECT_FALSE(run.attr.Has(kCharColor));
  cf.crTextColor = RGB(9, 9, 9);
  bridge.CharFormatToRunAttr(cf, 0, 1, run);
  EXPECT_EQ(run.attr.color, 0xFE000000u | RGB(9, 9, 9));

  // Without a slide there is no colour at all.
  CPRich_Ctrl_Helper loose(engine.ts);
  CPCharAttr c;
  c.mask = kCharColor;
  c.color = 0x08000001u;
  CHARFORMAT2W out;
  loose.CharAttrToCharFormat(c, out);
  EXPECT_FALSE(out.dwMask & CFM_COLOR);
  loose.CharFormatToCharAttr(cf, a);
  EXPECT_FALSE(a.Has(kCharColor));
}

TEST_F(Bridge, FacesGoThroughTheDocumentFontTable) {
  Attached(CPText::kKindBody, u"x");
  CPFontTable* fonts = doc->FontTable();
  auto indexOf = [&](std::u16string_view face) {
    CHARFORMAT2W cf;
    std::copy(face.begin(), face.end(), cf.szFaceName);
    // Returns the face's index in the document's table and adds the face if it is new; attribute
    // records store such indexes, not names.
    return fonts->FindOrAddFont(cf);
  };
  const int serif = indexOf(u"Liberation Serif");
  const int mono = indexOf(u"Liberation Mono");

  struct Case {
    std::uint32_t bits;
    std::uint16_t font, eastAsian, symbol;
    std::u16string face;
  };
  const auto s = static_cast<std::uint16_t>(serif), m = static_cast<std::uint16_t>(mono);
  // The plain font wins over the East Asian one, which supplies the face only when it stands
  // alone. In the last case the East Asian index 0xFFFF names no font, and the symbol font is
  // used.
  for (const Case& c : {Case{kCharFont, s, 0, 0, u"Liberation Serif"},
                        Case{kCharFont | kCharEastAsianFont, s, m, 0, u"Liberation Serif"},
                        Case{kCharEastAsianFont, 0, m, 0, u"Liberation Mono"},
                        Case{kCharEastAsianFont | kCharSymbolFont, 0, 0xFFFF, s, u"Liberation Serif"}}) {
    CPCharAttr a;
    a.mask = c.bits;
    a.font = c.font, a.eastAsianFont = c.eastAsian, a.symbolFont = c.symbol;
    CHARFORMAT2W cf;
    bridge.CharAttrToCharFormat(a, cf);
    EXPECT_TRUE(cf.dwMask & CFM_FACE);
    EXPECT_EQ(FaceOf(cf), c.face);
  }

  // Back: a face becomes its index; a new face is added; Japanese text names its East Asian font.
  CHARFORMAT2W cf;
  cf.dwMask = CFM_FACE;
  std::copy_n(u"Liberation Mono", 15, cf.szFaceName);
  CPCharAttr a;
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_TRUE(a.Has(kCharFont));
  EXPECT_EQ(a.font, static_cast<std::uint16_t>(mono));
  // The four nulls overwrite the rest of the longer name left in the buffer; without them the face
  // would read "DejaVu SansMono".
  std::copy_n(u"DejaVu Sans\0\0\0\0", 15, cf.szFaceName);
  const std::size_t slots = fonts->SlotCount();
  bridge.CharFormatToCharAttr(cf, a);
  EXPECT_EQ(fonts->SlotCount(), slots + 1);
  // A new face goes into a new slot at the end, so its index is the slot count from before the
  // call.
  EXPECT_EQ(a.font, static_cast<std::uint16_t>(slots));

  CPCharRun run;
  cf.dwMask = CFM_FACE | CFM_LCID;
  // 0x0411 is Japanese and 0x0409 US English. The language picks the field that receives the
  // index; the face is already in the table, so both give the same slot.
  cf.lcid = 0x0411;
  bridge.CharFormatToRunAttr(cf, 0, 1, run);
  EXPECT_TRUE(run.attr.Has(kCharEastAsianFont));
  EXPECT_FALSE(run.attr.Has(kCharFont));
  EXPECT_EQ(run.attr.eastAsianFont, static_cast<std::uint16_t>(slots));
  cf.lcid = 0x0409;
  bridge.CharFormatToRunAttr(cf, 0, 1, run);
  EXPECT_TRUE(run.attr.Has(kCharFont));
  EXPECT_EQ(run.attr.font, static_cast<std::uint16_t>(slots));

  // Without a document there is no face to name.
  CPRich_Ctrl_Helper loose(engine.ts);
  a.mask = kCharFont;
  a.font = static_cast<std::uint16_t>(serif);
  CHARFORMAT2W none;
  loose.CharAttrToCharFormat(a, none);
  EXPECT_FALSE(none.dwMask & CFM_FACE);
  cf.dwMask = CFM_FACE;
  loose.CharFormatToRunAttr(cf, 0, 1, run);
  // The two readers differ when no font table is available: the run gets the index 0xFFFF, while
  // the record leaves the font bit out.
  EXPECT_EQ(run.attr.font, 0xFFFF);
  loose.CharFormatToCharAttr(cf, a);
  EXPECT_FALSE(a.Has(kCharFont));
}

TEST_F(Bridge, RtfStreamsThroughTheBodyBuffer) {
  CPText* body = Attached(CPText::kKindBody, u"Hi there");
  body->SetParaRuns({{0, 9, LevelAttr(0)}});
  body->SetCharRuns({{0, 2, SizeAttr(40)}, {2, 9, CPCharAttr()}});
  EXPECT_FALSE(bridge.StreamInFromText()) << "no image yet";
  // The body has to be in the control first, because streaming out writes what the control holds
  // into the body's buffer.
  Load();
  ASSERT_TRUE(bridge.StreamOutToText());
  EXPECT_TRUE(body->GetFlags() & CPText::kRtfValid);
  EXPECT_GT(body->Size(), 0u);

  // A second, empty engine makes sure that the text and sizes read below can only have come from
  // the RTF image.
  textsvc::test::Engine second;
  CPRich_Ctrl_Helper reader(second.ts);
  reader.Attach(bridge.AttachedObject());
  ASSERT_TRUE(reader.StreamInFromText());
  EXPECT_EQ(second.Text(), u"Hi there\r");
  second.Select(0, 2);
  CHARFORMAT2W cf;
  cf.dwMask = CFM_SIZE;
  second.ts->GetCharFormat(SCF_SELECTION, cf);
  EXPECT_EQ(cf.yHeight, 800);

  // A busy buffer refuses: the image no longer counts.
  ASSERT_EQ(body->Begin(CPTextBufferImpl::kReading), CPTextBufferImpl::kReading);
  EXPECT_FALSE(bridge.StreamOutToText());
  EXPECT_FALSE(body->GetFlags() & CPText::kRtfValid);
  body->End(CPTextBufferImpl::kReading);
  EXPECT_FALSE(bridge.StreamIn(nullptr));
  EXPECT_FALSE(bridge.StreamOut(nullptr));

  // A body holding only RTF has no plain text to give.
  body->SetRTF("{\\rtf1 x}");
  EXPECT_FALSE(bridge.SetPlainTextFromModel());
  // The control still held "Hi there", so the single "x" shows that the image replaces the text.
  EXPECT_TRUE(bridge.StreamInFromText());
  EXPECT_EQ(engine.Text(), u"x\r");
}

// Nothing is attached here: undo and plain text need only the text services, whereas the calls
// that read a body fail without an object.
TEST_F(Bridge, UndoLimitAndPlainText) {
  EXPECT_TRUE(bridge.DisableUndo());
  EXPECT_TRUE(bridge.EnableUndo());
  // The count limits the text, so only three of the six characters arrive. The control adds its
  // closing paragraph mark.
  EXPECT_TRUE(bridge.SetPlainText(u"abcdef", 3));
  EXPECT_EQ(engine.Text(), u"abc\r");
  EXPECT_TRUE(bridge.SetPlainTextString(nullptr));
  EXPECT_EQ(engine.Text(), u"\r");
  EXPECT_FALSE(bridge.ApplyTextFormats()) << "no object";
  EXPECT_FALSE(bridge.SetPlainTextFromModel());

  // Without text services each call reports failure and does not touch the null pointer.
  CPRich_Ctrl_Helper none(nullptr);
  EXPECT_FALSE(none.DisableUndo());
  EXPECT_FALSE(none.EnableUndo());
  EXPECT_FALSE(none.SetPlainText(u"a", 1));
  EXPECT_FALSE(none.CanPaste());
  EXPECT_FALSE(none.PasteFromClipboard(nullptr, 0));
}

TEST_F(Bridge, StyleDefaultsOnAPlainString) {
  Attached(CPText::kKindNotes, u"unused");
  ASSERT_TRUE(bridge.SetPlainTextString(u"Plain string"));
  // The kind passed here overrides the body's own, which is notes and would give no styles at all.
  // The body's text is not loaded; the string in the control is what gets formatted.
  EXPECT_TRUE(bridge.ApplyStyleDefaults(CPText::kKindBody));
  EXPECT_EQ(bridge.PrimaryStyle(), master->GetTextStyle(CPText::kKindBody));
  EXPECT_EQ(CharAt(0, 12).yHeight, 32 * 20);
  EXPECT_EQ(CharAt(0, 12).crTextColor, Scheme(1));
  EXPECT_EQ(ParaAt(0, 12).wNumbering, PFN_BULLET);
  // The rich edit's own default format is left alone.
  CHARFORMAT2W cf;
  bridge.GetCharFormatAt(-1, 0, cf);
  // 880 twips are 44 points, not the style's 32, so the style went to the text and not to the
  // default.
  EXPECT_EQ(cf.yHeight, 880);
}

// A clipboard object that lives on the test's stack. Its reference counts are constant because
// nothing may delete it.
struct ClipData : IDataObject {
  std::map<UINT, std::vector<std::byte>> offered;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IDataObject::kIID) {
      *out = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // S_FALSE is a success code, so a caller has to compare with S_OK to learn whether a format is
  // offered.
  HRESULT QueryGetData(UINT f) override { return offered.count(f) ? S_OK : S_FALSE; }
  HRESULT GetData(UINT f, std::vector<std::byte>& d) override {
    auto it = offered.find(f);
    if (it == offered.end()) return E_FAIL;
    d = it->second;
    return S_OK;
  }
  void Offer(UINT f, std::string_view bytes) {
    auto* p = reinterpret_cast<const std::byte*>(bytes.data());
    offered[f].assign(p, p + bytes.size());
  }
};

TEST_F(Bridge, PasteTakesTheFirstOfferedFormatOrTheEnginesChoice) {
  EXPECT_FALSE(bridge.CanPaste());
  EXPECT_FALSE(bridge.PasteFromClipboard(nullptr, 0)) << "no clipboard";

  ClipData data;
  const UINT rtf = RegisterClipboardFormat(u"Rich Text Format");
  data.Offer(rtf, "{\\rtf1 rich}");
  // The length is given because the UTF-16 bytes contain nulls; without it the view would end
  // after the first letter.
  data.Offer(CF_UNICODETEXT, std::string_view("p\0l\0a\0i\0n\0", 10));
  // The callback refers to the local `data`, so it is usable only while this test body runs.
  engine.ts->SetClipboard([&] { return static_cast<IDataObject*>(&data); });
  EXPECT_TRUE(bridge.CanPaste());

  struct Case {
    std::vector<UINT> formats;
    std::u16string text;
  };
  // The order of the caller's list decides, not the order of offering: plain text wins when it is
  // listed before RTF, and CF_TEXT is passed over because it is not on offer. An empty list, or
  // one without a match, leaves the choice to the engine, which takes the RTF.
  for (const Case& c : {Case{{CF_TEXT, CF_UNICODETEXT, rtf}, u"plain\r"}, Case{{CF_TEXT, rtf}, u"rich\r"},
                        Case{{}, u"rich\r"}, Case{{CF_TEXT}, u"rich\r"}}) {
    // Emptying the control first keeps one case's paste out of the next one's text.
    ASSERT_TRUE(bridge.SetPlainText(u"", 0));
    EXPECT_TRUE(bridge.PasteFromClipboard(c.formats.data(), static_cast<std::int32_t>(c.formats.size())));
    EXPECT_EQ(engine.Text(), c.text);
  }
  // The clipboard object is still there but offers nothing, unlike the first check, where there
  // was no object at all.
  data.offered.clear();
  EXPECT_FALSE(bridge.PasteFromClipboard(nullptr, 0)) << "nothing the engine can take";
}

}  // namespace
