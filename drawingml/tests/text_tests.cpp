// Text body items and their property sets: the sink calls a body makes, level 1 of the list style,
// sizes, the theme face of a font reference, the text colour worked out once per set, merges, the
// sets built from the editor's records, and bodies built through the builder face.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/tests/Support.h"
#include "drawingml/text/Font.h"
#include "drawingml/text/TextBody.h"
#include "drawingml/text/TextProperties.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// The two Latin typefaces differ so that a test can tell which theme font was chosen, and the
// colour scheme defines just dk1 and accent2. There are no style lists, as the text tests look up
// none.
constexpr const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2></a:clrScheme>"
    "<a:fontScheme name=\"f\">"
    "<a:majorFont><a:latin typeface=\"Major Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Minor Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
    "</a:fontScheme></a:themeElements></a:theme>";

/// One recorded sink call.
struct Call {
  char kind;  // 'B' begin, 'T' text, 'E' end
  std::u16string text;
  // Filled for 'B' and 'E' only; a 'T' call fills text and cf instead. The unused record stays
  // default-constructed.
  PARAFORMAT2 pf;
  CHARFORMAT2W cf;
};

// Stores copies of the records behind the pointers it is given, so a test can inspect them after
// the import has finished. The record pointers are dereferenced without a check and therefore must
// not be null.
class Recorder : public tx::ATextSink {
public:
  void BeginParagraph(const PARAFORMAT2* pf) override { calls.push_back({'B', {}, *pf, {}}); }
  void EndParagraph(const PARAFORMAT2* pf) override { calls.push_back({'E', {}, *pf, {}}); }
  void InsertText(const CHARFORMAT2W* cf, const char16_t* text) override {
    calls.push_back({'T', text, {}, *cf});
  }
  // Reduces the calls to one letter each, so the whole order can be compared at once: an empty
  // paragraph reads as BTE.
  std::string Shape() const {
    std::string s;
    for (const Call& c : calls) s.push_back(c.kind);
    return s;
  }
  // Picks the text calls in order, so index 0 is the first inserted text and not the first call.
  // The result is a copy.
  std::vector<Call> Texts() const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == 'T') out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
};

// Builds the string up to the first zero character, so an untouched, zeroed face array compares
// equal to an empty string.
std::u16string Face(const CHARFORMAT2W& cf) { return cf.szFaceName; }

// Loads the theme once per test and offers helpers that lead from markup to text bodies, character
// sets and font references, all made in the scope of the same run.
class TextTest : public ::testing::Test {
protected:
  dmltest::Run run;
  fs::path dir = vltest::TempDir("dml-text");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "t.pptx", opc::OpenMode::create);
  Theme* theme = nullptr;
  // Keeps the parsed elements alive through the test body, since the objects loaded from them are
  // used after the helpers return.
  std::vector<std::unique_ptr<sbind::Element>> keep;

  void SetUp() override {
    opc::Part* part = pkg->create_part(u"/ppt/theme/theme1.xml", u"application/xml");
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::string(kTheme), "theme.xml"));
    opc::ReplaceContent(part, *s);
    theme = run.scope->GetFactory()->CreateThemePart(run.scope.get(), part)->GetTheme();
    theme->Load();
  }
  AScope* Scope() { return run.scope.get(); }
  // Puts the inner markup after an empty a:bodyPr in an a:txBody. Callers therefore pass the list
  // style, if there is one, followed by the paragraphs.
  tx::Body* Body(const std::string& inner) {
    auto e = dmltest::Parse<a::C_CT_TextBody>(run.io, "<a:txBody><a:bodyPr/>" + inner + "</a:txBody>");
    tx::Body* body = run.scope->GetFactory()->CreateTextBody(Scope());
    body->LoadXml(e.get());
    keep.push_back(std::move(e));
    return body;
  }
  /// The calls of a body over the theme, with an optional font reference.
  Recorder Import(const std::string& inner, const StyleRef* fontRef = nullptr, ThemeProvider* parent = nullptr) {
    Recorder r;
    // The fixture theme is the default parent; a caller that wants to see a body without a theme
    // passes its own provider.
    Body(inner)->ImportText(parent ? parent : theme, fontRef, &r);
    return r;
  }
  // Reads the reference by way of a ShapeStyle, the same path a shape takes. With an empty string
  // the style has no a:fontRef and the returned reference is not set.
  StyleRef FontRef(const std::string& xml) {
    auto e = dmltest::Parse<a::C_CT_ShapeStyle>(run.io, "<a:style>" + xml + "</a:style>");
    ShapeStyle* style = run.scope->GetFactory()->CreateShapeStyle(Scope());
    style->Load(e.get());
    keep.push_back(std::move(e));
    StyleRef ref;
    style->GetFontRef(ref);
    return ref;
  }
  // Builds one character set straight from an a:rPr, without a body around it, so that
  // ToCharFormat and Clone can be tested alone.
  tx::CharPr* Chars(const std::string& rPr) {
    auto e = dmltest::Parse<a::C_CT_TextCharacterProperties>(run.io, rPr);
    auto* set = new tx::CharPr(Scope());
    set->LoadXml(e.get());
    keep.push_back(std::move(e));
    return set;
  }
  // Each call makes a new context. A set converted with two of them meets two different font
  // references, which the colour test relies on.
  tx::Context* NewContext(const StyleRef* ref, ThemeProvider* parent = nullptr) {
    return new tx::Context(Scope(), parent ? parent : theme, ref, nullptr);
  }
};

TEST_F(TextTest, SinkCallsForParagraphsRunsBreaksAndFields) {
  Recorder r = Import(
      "<a:p/>"
      "<a:p><a:r><a:t>A</a:t></a:r><a:br/><a:r><a:t>B</a:t></a:r><a:endParaRPr sz=\"4000\"/></a:p>"
      "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>3</a:t></a:fld><a:fld id=\"{2}\"/><a:r/></a:p>");
  // Read by paragraph this is BTE, BTTTE, BTTTE. A paragraph without runs still inserts one text,
  // a break counts as a text, and so does a field or run without a:t.
  EXPECT_EQ(r.Shape(), "BTEBTTTEBTTTE");
  std::vector<std::u16string> texts;
  for (const Call& c : r.Texts()) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"", u"A", u"\n", u"B", u"3", u"", u""}));
  // The empty paragraph's one text carries the paragraph's format: here nothing but the size field.
  EXPECT_EQ(r.Texts()[0].cf.cbSize, 116u);
  EXPECT_EQ(r.Texts()[0].cf.dwMask, 0u);
  EXPECT_EQ(r.calls[0].pf.cbSize, 188u);
  // a:endParaRPr is not read.
  EXPECT_EQ(r.Texts()[3].cf.dwMask & CFM_SIZE, 0u);

  // No element, and a body read from nothing, give no calls and no failure.
  tx::Body* empty = run.scope->GetFactory()->CreateTextBody(Scope());
  // Loading from null and importing with a null parent and a null reference must both be accepted.
  // The import still creates the body's context, although it makes no sink call.
  empty->LoadXml(nullptr);
  Recorder none;
  empty->ImportText(nullptr, nullptr, &none);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_NE(empty->context, nullptr);
}

// The expected numbers are rich edit alignments: 1 left, 2 right, 3 centred. The values just and
// dist both come out as 1. A paragraph's own alignment beats lvl1pPr, which in turn beats defPPr.
TEST_F(TextTest, ParagraphsTakeLevelOneOfTheListStyle) {
  const std::string lst =
      "<a:lstStyle><a:lvl1pPr algn=\"ctr\"/><a:lvl2pPr algn=\"r\"/></a:lstStyle>";
  struct Case {
    std::string body;
    std::optional<WORD> alignment;
  } cases[] = {
      {lst + "<a:p><a:pPr lvl=\"1\"/></a:p>", 3},                // level 2 still takes level 1
      {lst + "<a:p><a:pPr lvl=\"1\" algn=\"just\"/></a:p>", 1},  // its own alignment wins
      {lst + "<a:p><a:pPr algn=\"r\"/></a:p>", 2},
      {lst + "<a:p/>", 3},
      {"<a:lstStyle><a:defPPr algn=\"r\"/></a:lstStyle><a:p/>", 2},
      {"<a:lstStyle><a:defPPr algn=\"r\"/><a:lvl1pPr algn=\"dist\"/></a:lstStyle><a:p/>", 1},
      {"<a:p><a:pPr algn=\"ctr\"/></a:p>", 3},  // no list style: only the paragraph's own
      {"<a:p/>", std::nullopt},
      {"<a:lstStyle/><a:p><a:pPr lvl=\"1\"/></a:p>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Recorder r = Import(c.body);
    ASSERT_EQ(r.Shape(), "BTE");
    const PARAFORMAT2& pf = r.calls[0].pf;
    if (c.alignment) {
      // The mask must equal the alignment bit exactly, so any other paragraph property marked as
      // set would fail the case.
      EXPECT_EQ(pf.dwMask, PFM_ALIGNMENT);
      EXPECT_EQ(pf.wAlignment, *c.alignment);
    } else {
      EXPECT_EQ(pf.dwMask, 0u);
    }
    // The closing call has to report the same alignment as the opening one.
    EXPECT_EQ(r.calls.back().pf.wAlignment, pf.wAlignment);
  }
}

// Sizes go from hundredths of a point to twips, that is, divided by 5 with the fraction dropped:
// 1800 gives 360, 1234 gives 246 and 4 gives 0. The last still counts as a size, so its mask bit
// is expected. The typeface +mj-lt is replaced by the theme's major Latin face.
TEST_F(TextTest, SizesAndFaces) {
  struct Case {
    std::string rPr;
    std::optional<LONG> height;
    std::u16string face;
  } cases[] = {
      {"<a:rPr sz=\"1800\"/>", 360, u""},
      {"<a:rPr sz=\"1234\"/>", 246, u""},
      {"<a:rPr sz=\"4\"/>", 0, u""},
      {"<a:rPr/>", std::nullopt, u""},
      {"<a:rPr><a:latin typeface=\"Arial\"/></a:rPr>", std::nullopt, u"Arial"},
      {"<a:rPr><a:latin typeface=\"+mj-lt\"/></a:rPr>", std::nullopt, u"Major Face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rPr);
    Recorder r = Import("<a:p><a:r>" + c.rPr + "<a:t>x</a:t></a:r></a:p>");
    std::vector<Call> texts = r.Texts();
    ASSERT_EQ(texts.size(), 1u);
    const CHARFORMAT2W& cf = texts[0].cf;
    // Checked in both directions, so a size of 0 and an unset size stay distinguishable.
    EXPECT_EQ((cf.dwMask & CFM_SIZE) != 0, c.height.has_value());
    if (c.height) {
      EXPECT_EQ(cf.yHeight, *c.height);
    }
    EXPECT_EQ(Face(cf), c.face);
  }
  // A typeface of 10 000 characters is cut to what the record holds.
  std::string longFace(10000, 'F');
  Recorder r = Import("<a:p><a:r><a:rPr><a:latin typeface=\"" + longFace + "\"/></a:rPr><a:t>x</a:t></a:r></a:p>");
  // Face stops at the first zero character, so equality also requires the terminator to follow
  // directly after kMaxFaceChars characters.
  EXPECT_EQ(Face(r.Texts()[0].cf), std::u16string(kMaxFaceChars, u'F'));
}

TEST_F(TextTest, AFontReferenceFillsTheFaceOfRunsWithoutTheirOwn) {
  // The first run has no face and shows what the reference supplies; the second names Arial and
  // has to keep it in each case.
  const std::string p =
      "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr><a:latin typeface=\"Arial\"/></a:rPr><a:t>b</a:t></a:r></a:p>";
  struct Case {
    std::string ref;
    std::u16string first;
  } cases[] = {
      {"<a:fontRef idx=\"minor\"/>", u"Minor Face"},
      {"<a:fontRef idx=\"major\"/>", u"Major Face"},
      {"<a:fontRef idx=\"none\"/>", u""},
      {"", u""},  // an empty a:style: no reference set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    StyleRef ref = FontRef(c.ref);
    Recorder r = Import(p, &ref);
    ASSERT_EQ(r.Texts().size(), 2u);
    EXPECT_EQ(Face(r.Texts()[0].cf), c.first);
    EXPECT_EQ(Face(r.Texts()[1].cf), u"Arial");
    // None of these references has a colour child, so no text colour may be set along with the
    // face.
    EXPECT_EQ(r.Texts()[0].cf.dwMask & CFM_COLOR, 0u);
  }
  // Without a theme the reference names no fonts.
  dmltest::Context bare;
  StyleRef ref = FontRef("<a:fontRef idx=\"minor\"/>");
  // The same minor reference gave Minor Face above; with a bare context as parent the face stays
  // empty.
  Recorder r = Import(p, &ref, &bare);
  EXPECT_EQ(Face(r.Texts()[0].cf), u"");
}

TEST_F(TextTest, TheColourComesFromTheFontReferenceAndIsKeptOnceWorkedOut) {
  // The reference's colour, resolved through the container's scheme, reaches every run.
  StyleRef accent = FontRef("<a:fontRef idx=\"minor\"><a:schemeClr val=\"accent2\"/></a:fontRef>");
  // The first paragraph has no runs, so this also checks the text that stands in for an empty one.
  // C0504D becomes 0x004D50C0 because a COLORREF has blue above green above red.
  Recorder r = Import("<a:p/><a:p><a:r><a:t>x</a:t></a:r></a:p>", &accent);
  for (const Call& c : r.Texts()) {
    EXPECT_TRUE(c.cf.dwMask & CFM_COLOR);
    EXPECT_EQ(c.cf.crTextColor, 0x004D50C0u);
  }

  StyleRef red = FontRef("<a:fontRef idx=\"minor\"><a:srgbClr val=\"FF0000\"/></a:fontRef>");
  StyleRef blue = FontRef("<a:fontRef idx=\"minor\"><a:srgbClr val=\"0000FF\"/></a:fontRef>");
  tx::CharPr* set = Chars("<a:rPr sz=\"1000\"/>");
  // Has to be cloned before the first ToCharFormat below; afterwards the set already carries its
  // colour and the clone would take it along.
  tx::CharPr* early = set->Clone();
  CHARFORMAT2W cf;
  set->ToCharFormat(NewContext(&red), &cf);
  // The exact mask also shows that this direct conversion does not flag a face, although the
  // reference is to the minor font.
  EXPECT_EQ(cf.dwMask, CFM_COLOR | CFM_SIZE);
  EXPECT_EQ(cf.crTextColor, 0x000000FFu);
  // A clone made after the first conversion keeps the colour, whatever the later reference.
  tx::CharPr* late = set->Clone();
  CHARFORMAT2W again;
  // The blue reference would give 0x00FF0000. Red, 0x000000FF, shows that the kept colour came
  // over with the clone.
  late->ToCharFormat(NewContext(&blue), &again);
  EXPECT_EQ(again.crTextColor, 0x000000FFu);
  CHARFORMAT2W same;
  // The original set is converted a second time with another context and must likewise stay red.
  set->ToCharFormat(NewContext(&blue), &same);
  EXPECT_EQ(same.crTextColor, 0x000000FFu);
  // One made before it works its colour out on its own.
  CHARFORMAT2W own;
  early->ToCharFormat(NewContext(&blue), &own);
  EXPECT_EQ(own.crTextColor, 0x00FF0000u);

  // A set's own fill gives the colour after the reference's.
  tx::CharPr* filled = Chars("<a:rPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:rPr>");
  CHARFORMAT2W green;
  filled->ToCharFormat(NewContext(&red), &green);
  EXPECT_EQ(green.crTextColor, 0x0000FF00u);
  // Without a reference or a fill there is no colour.
  CHARFORMAT2W plain;
  Chars("<a:rPr/>")->ToCharFormat(NewContext(nullptr), &plain);
  EXPECT_EQ(plain.dwMask, 0u);
}

TEST_F(TextTest, MergesLayTheOtherSetOver) {
  Font* font = run.scope->GetFactory()->CreateFont(Scope());
  // Makes a set with just the properties a case needs; a property left out is absent rather than
  // zero, which decides what a merge overwrites.
  auto make = [&](std::optional<std::int32_t> size, bool withFont) {
    auto* s = new tx::CharPr(Scope());
    if (size) s->SetSize(*size);
    if (withFont) s->SetLatinFont(font);
    return s;
  };
  tx::CharPr* x = make(240, false);
  // The argument wins: 240 becomes 360, and the font that x lacked is added.
  x->Merge(make(360, true));
  EXPECT_EQ(x->GetSize(), 360);
  EXPECT_EQ(x->GetLatinFont(), font);
  tx::CharPr* y = make(240, true);
  // The other direction: here the receiver is laid over its argument. The receiver has no font, so
  // the one y already holds must survive.
  make(360, false)->MergeInto(y);
  EXPECT_EQ(y->GetSize(), 360);
  EXPECT_EQ(y->GetLatinFont(), font);
  y->Merge(nullptr);
  y->MergeInto(nullptr);
  // Merging with null in either direction changes nothing: the size and the Latin font are still
  // the two properties held.
  EXPECT_EQ(y->Impl()->Count(), 2u);
  // Reading a size that was never set throws instead of returning a default, so callers have to
  // know that it is present.
  EXPECT_THROW(make(std::nullopt, false)->GetSize(), std::out_of_range);

  // List styles: a level the target lacks takes a clone; default run properties merge.
  auto e = dmltest::Parse<a::C_CT_TextListStyle>(
      run.io, "<a:lstStyle><a:defPPr algn=\"r\"/><a:lvl3pPr algn=\"ctr\"/></a:lstStyle>");
  auto* other = new tx::Style(Scope());
  other->LoadXml(e.get());
  auto* target = new tx::Style(Scope());
  target->Merge(other);
  ASSERT_NE(target->defPPr, nullptr);
  // The pointers must differ: the target gets a clone of its own, so later changes to one style do
  // not reach the other.
  EXPECT_NE(target->defPPr, other->defPPr);
  EXPECT_EQ(target->defPPr->GetAlignment(), 2);
  // The level array counts from 0, so lvl3pPr is found at index 2. Level 1 was not in the markup
  // and has no alignment.
  EXPECT_EQ(target->levels[2]->GetAlignment(), 3);
  EXPECT_FALSE(target->levels[0]->Has(tx::kPropAlignment));

  PARAFORMAT2 pf;
  CHARFORMAT2W big;
  big.dwMask = CFM_SIZE;
  big.yHeight = 480;
  auto* withRuns = new tx::ParaPr(Scope());
  // A character record passed next to the paragraph record becomes the default run properties of
  // the set.
  withRuns->FromParaFormat(nullptr, &pf, &big);
  auto* shared = withRuns->Clone();
  // Cloning a paragraph set shares the pointer to its default run properties instead of copying
  // them. The merge below therefore must give the clone its own copy before it changes the size.
  EXPECT_EQ(shared->DefaultRunProperties(), withRuns->DefaultRunProperties());
  CHARFORMAT2W small;
  small.dwMask = CFM_SIZE;
  small.yHeight = 200;
  auto* over = new tx::ParaPr(Scope());
  over->FromParaFormat(nullptr, &pf, &small);
  // Lays a size of 200 over the shared 480. Only the clone may show 200 afterwards.
  shared->Merge(over);
  EXPECT_EQ(shared->DefaultRunProperties()->GetSize(), 200);
  // The set the clone came from is not changed by the clone's merge.
  EXPECT_EQ(withRuns->DefaultRunProperties()->GetSize(), 480);
}

TEST_F(TextTest, SetsBuiltFromTheEditorsRecords) {
  tx::Context* ctx = new tx::Context(Scope(), &run.context, nullptr, nullptr);
  auto* untouched = new tx::CharPr(Scope());
  // Remembered so that the check below can show the fill object was not even replaced by a record
  // whose mask is empty.
  ShapeFill* before = untouched->Impl()->fill;
  CHARFORMAT2W none;
  untouched->SetFill(ctx, &none);
  EXPECT_EQ(untouched->Impl()->Count(), 0u);
  EXPECT_EQ(untouched->Impl()->fill, before);

  CHARFORMAT2W cf;
  cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE;
  cf.crTextColor = 0x00123456;
  cf.yHeight = 440;
  std::u16string face = u"Verdana";
  // This copies no terminator, so the rest of the array has to be zero from the construction of
  // the record.
  std::copy(face.begin(), face.end(), cf.szFaceName);
  auto* set = new tx::CharPr(Scope());
  set->SetFill(ctx, &cf);
  EXPECT_EQ(set->GetSize(), 440);
  EXPECT_EQ(set->GetLatinFont()->typeface, u"Verdana");
  AttrSet attrs = run.NewSet();
  // Applying the fill to a property set shows the stored colour directly. It must come back as
  // 0x00123456, the same byte order as the record's crTextColor, without red and blue swapped.
  set->Impl()->fill->ApplyTo(&run.context, attrs, {});
  EXPECT_EQ(attrs.Find(pid::kFillColor, false), 0x00123456);
  CHARFORMAT2W out;
  // Converts the set back to a record, so colour, size and face are checked over the full round
  // trip.
  set->ToCharFormat(ctx, &out);
  EXPECT_EQ(out.crTextColor, 0x00123456u);
  EXPECT_EQ(out.yHeight, 440);
  EXPECT_EQ(Face(out), u"Verdana");

  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = 0xFFFF;  // zero-extended, not sign-extended
  auto* para = new tx::ParaPr(Scope());
  para->FromParaFormat(ctx, &pf, &tx::kEmptyCharFormat);
  // Sign extension would turn the 16-bit 0xFFFF into -1 instead of 65535.
  EXPECT_EQ(para->GetAlignment(), 0xFFFF);
  ASSERT_NE(para->DefaultRunProperties(), nullptr);
  // An empty character record still creates the default run properties, but they hold nothing.
  EXPECT_EQ(para->DefaultRunProperties()->Impl()->Count(), 0u);
}

// Plays the editor's side: it calls the builder in an order that covers a run before the first
// paragraph, a run with empty text and a final paragraph without runs.
class Source : public tx::ATextSource {
public:
  void Build(tx::ABrutalBuilder* b) override {
    CHARFORMAT2W cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = 480;
    b->AppendRun(&cf, u"orphan");  // before any paragraph
    PARAFORMAT2 pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = 3;
    b->AppendParagraph(&pf);
    b->AppendRun(&cf, u"one");
    b->AppendRun(&cf, u"");
    b->AppendParagraph(&pf);
  }
};

TEST_F(TextTest, BodiesBuiltThroughTheBuilderFace) {
  tx::Body* body = run.scope->GetFactory()->CreateTextBody(Scope());
  Source source;
  StyleRef ref = FontRef("<a:fontRef idx=\"minor\"/>");
  body->BuildFromEditor(theme, &ref, &source);
  ASSERT_NE(body->context, nullptr);
  // Two paragraphs were appended, and the orphan run opened one of its own in front of them, which
  // makes three.
  ASSERT_EQ(body->paragraphs.size(), 3u);
  EXPECT_EQ(body->paragraphs[0]->runs.size(), 1u);
  // The run with empty text is kept and counts as a run.
  EXPECT_EQ(body->paragraphs[1]->runs.size(), 2u);
  EXPECT_TRUE(body->paragraphs[2]->runs.empty());
  EXPECT_EQ(body->paragraphs[1]->runs[0]->text, u"one");

  tx::Context* first = body->context;
  Recorder r;
  body->ImportText(theme, &ref, &r);
  // Importing replaces the context that BuildFromEditor left behind, so a pointer to it taken
  // earlier no longer names the body's current one.
  EXPECT_NE(body->context, first);
  // The last paragraph has no runs and still inserts one text, just like an empty paragraph read
  // from markup.
  EXPECT_EQ(r.Shape(), "BTEBTTEBTE");
  // The paragraph opened for the orphan run has no format of its own. Call 3 is the start of the
  // second paragraph, the first one with an alignment.
  EXPECT_EQ(r.calls[0].pf.dwMask, 0u);
  EXPECT_EQ(r.calls[3].pf.wAlignment, 3);
  std::vector<Call> texts = r.Texts();
  EXPECT_EQ(texts[1].text, u"one");
  EXPECT_EQ(texts[1].cf.yHeight, 480);
  // The source set only a size, so the face is supplied by the minor font reference at import.
  EXPECT_EQ(Face(texts[1].cf), u"Minor Face");
}

TEST_F(TextTest, HugeRunCountsAndOddMarkup) {
  // 100 000 runs in one paragraph and 20 000 paragraphs read and convert in one pass each.
  std::string runs;
  // Each run takes 23 characters, so 24 per run lets the string grow without reallocating.
  runs.reserve(100000 * 24);
  for (int i = 0; i < 100000; ++i) runs += "<a:r><a:t>x</a:t></a:r>";
  tx::Body* body = Body("<a:p>" + runs + "</a:p>");
  ASSERT_EQ(body->paragraphs.size(), 1u);
  EXPECT_EQ(body->paragraphs[0]->runs.size(), 100000u);
  Recorder r;
  body->ImportText(theme, nullptr, &r);
  // One call per run plus the begin and the end of the single paragraph: 100000 + 2.
  EXPECT_EQ(r.calls.size(), 100002u);

  std::string paras;
  for (int i = 0; i < 20000; ++i) paras += "<a:p><a:r><a:t>y</a:t></a:r></a:p>";
  EXPECT_EQ(Body(paras)->paragraphs.size(), 20000u);

  // Unknown children among the runs are passed over; a run without a:t has empty text.
  Recorder odd = Import("<a:p><a:pPr/><a:r><a:rPr/></a:r><a:extLst/><a:br><a:rPr sz=\"100000\"/></a:br></a:p>");
  EXPECT_EQ(odd.Shape(), "BTTE");
  // The break takes its size from its own a:rPr: 100000 / 5 = 20000 twips.
  EXPECT_EQ(odd.Texts()[1].cf.yHeight, 20000);
}

}  // namespace
