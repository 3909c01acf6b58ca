// Cut, copy and paste: the paste order and the text and picture readers, the drawing-format round
// trip between two documents, and hostile drawing streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPClipboardIO.h"
#include "objects/CPDrawingExchange.h"
#include "objects/CPDrawingsClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "objects/tests/SlideFixture.h"
#include "platform/framework/CmdTarget.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "platform/textsvc/Clipboard.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

namespace {

using clipboard::Format;

// Built once on first use and shared by reference, so a test that needs a damaged picture must
// work on its own copy.
const std::vector<std::byte>& Png() {
  static const std::vector<std::byte> png = [] {
    const unsigned char b[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00,
        0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33,
        0xa0, 0x0b, 0x00, 0x00, 0x0f, 0x21, 0x0f, 0xf1, 0x04, 0x37, 0xc6, 0x9f, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const auto* p = reinterpret_cast<const std::byte*>(b);
    return std::vector<std::byte>(p, p + sizeof b);
  }();
  return png;
}

// No terminating zero is added, so a text reader given this block has to stop at the size of the
// block.
std::vector<std::byte> Bytes(std::string_view s) {
  const auto* p = reinterpret_cast<const std::byte*>(s.data());
  return {p, p + s.size()};
}

// Each unit goes out low byte first, whatever the byte order of the host: U+00FC becomes FC 00.
// Zero units inside the view are kept.
std::vector<std::byte> Utf16(std::u16string_view s) {
  std::vector<std::byte> out;
  for (char16_t c : s) {
    out.push_back(std::byte{static_cast<std::uint8_t>(c & 0xFF)});
    out.push_back(std::byte{static_cast<std::uint8_t>(c >> 8)});
  }
  return out;
}

// A document with one 720 x 540 slide and a real selection.
struct Deck {
  // As the first member this is constructed before the document, so the drawing, preset and text
  // body classes are registered by the time a document or slide is created.
  struct Classes {
    Classes() {
      drawing::RegisterClasses();
      drawing::presets::RegisterPresetGeometry();
      RegisterTextBodyClass();
    }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // Declared after doc and therefore destroyed before it. The document keeps only a raw pointer to
  // it, which is why the destructor detaches it while both are still alive.
  CPSelection selection{doc.get()};
  CPSlide* slide = nullptr;
  Deck() {
    doc->SetSlideClasses(&EditSlide::Make, &EditSlide::Make);
    doc->SetSelection(&selection);
    auto s = doc->CreateSlide();
    // The raw pointer is taken before the reference moves into the document, which holds the slide
    // from then on.
    slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    selection.SelectSlide(slide, 0x4);
    // Setup may leave records behind. With an empty history, Undos() counts only what the test
    // itself does.
    doc->UndoHistory().Clear();
  }
  ~Deck() {
    doc->UndoHistory().Clear();  // records of the selection go before it
    doc->SetSelection(nullptr);
  }
  // Returns a borrowed pointer, since the reference moves into the slide's object map. A right
  // edge smaller than the left one is passed on as it is, which gives a flipped shape. The check
  // is an EXPECT because ASSERT cannot be used in a function that returns a value.
  CPSlideObject* Add(std::int32_t type, CPRectF bounds) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, type, &bounds, 0);
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    return raw;
  }
  std::int32_t Objects() const { return static_cast<std::int32_t>(slide->ObjectCount()); }
  std::int32_t Undos() { return doc->UndoHistory().UndoCount(); }
  std::unique_ptr<CPClipboardIO> Io() {
    std::unique_ptr<CPClipboardIO> io;
    EXPECT_EQ(CPClipboardIO::Create(doc.get(), slide, io), S_OK);
    return io;
  }
  // A paste inside the slide's paste record, as the slide's command brackets it.
  HRESULT Paste() {
    // The record is opened before the clipboard reader is created and committed after the paste
    // whatever the result, so a failed paste does not leave it open. OpenEditRecord may give null,
    // and then the paste runs without a bracket.
    CPUndoCommandData* bracket = slide->OpenEditRecord(slide, slide_undo::kPasteBracket);
    const HRESULT hr = Io()->Paste();
    if (bracket) bracket->Commit();
    return hr;
  }
  // Borrowed pointers in the order of the selection list. Tests index into the result, so that
  // order matters.
  std::vector<CPSlideObject*> Selected() {
    std::vector<CPSlideObject*> out;
    for (std::int32_t i = 0; i < selection.GetSelectedObjects()->GetCount(); ++i)
      out.push_back(selection.GetSelectedObjects()->GetAt(i).get());
    return out;
  }
};

// Puts a private in-memory clipboard in place for each test, so neither the system clipboard nor
// another test can change the outcome. clip has to stay declared before previous, whose
// initializer installs its address. The destructor body puts the old clipboard back while clip
// still exists.
struct Clipboard : ::testing::Test {
  clipboard::MemoryClipboard clip;
  clipboard::IPClipboard* previous = clipboard::Install(&clip);
  ~Clipboard() override { clipboard::Install(previous); }
};

// Null both for a null object and for one whose text is not a CPText, so callers check the result
// before using it.
CPText* Body(CPSlideObject* o) { return o ? dynamic_cast<CPText*>(o->GetText()) : nullptr; }

}  // namespace

// Each row runs against a fresh document and puts its own items on the clipboard, so no row
// depends on the one before. What is checked is the object count, the selection, the text, the
// position and the number of undo steps.
TEST_F(Clipboard, PasteOrderReadersAndTextBox) {
  const Format rtf = clipboard::RtfFormat();
  // 1 << 20 is 1,048,576 characters with no zero at the end. A reader with a fixed buffer, or one
  // that searches for a zero, would fail on it.
  const std::string big(1 << 20, 'x');
  struct Case {
    const char* name;
    clipboard::Items items;
    Format special;        // 0: plain paste
    std::int32_t objects;  // objects on the slide afterwards
    std::u16string text;   // the new box's text, when one is expected
  };
  // The order in which items are offered does not decide the winner: in "RTF first" the plain text
  // is listed first and the RTF is still taken. For the line ends, "a\r\nb\rc" must arrive as
  // "a\rb\rc", so the pair counts as one break. The Unicode row passes its length of 10 explicitly
  // (5 letters, the zero, 4 letters of tail), because construction from a pointer alone would
  // already stop at the zero and the reader would have nothing to cut.
  std::vector<Case> cases = {
      {"text beats a picture", {{CF_TEXT, Bytes("words")}, {clipboard::PngFormat(), Png()}}, 0, 1, u"words"},
      {"a picture alone", {{clipboard::PngFormat(), Png()}}, 0, 1, u""},
      {"special CF_TEXT over RTF", {{rtf, Bytes("{\\rtf1 rich}")}, {CF_TEXT, Bytes("plain")}},
       CF_TEXT, 1, u"plain"},
      {"RTF first", {{CF_TEXT, Bytes("plain")}, {rtf, Bytes("{\\rtf1 rich}")}}, 0, 1, u"rich"},
      {"CR LF folded, lone CR kept", {{CF_TEXT, Bytes("a\r\nb\rc")}}, 0, 1, u"a\rb\rc"},
      {"Unicode text stops at its zero", {{CF_UNICODETEXT, Utf16(std::u16string(u"Gr\u00fc\u00dfe\0tail", 10))}},
       0, 1, u"Gr\u00fc\u00dfe"},
      {"a long text without a zero", {{CF_TEXT, Bytes(big)}}, 0, 1, std::u16string(big.begin(), big.end())},
      {"picture bytes that are no picture", {{clipboard::PngFormat(), Bytes("not a picture")}}, 0, 0, u""},
      {"nothing offered", {}, 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    clip.SetData(c.items);
    auto io = deck.Io();
    CPUndoCommandData* bracket = deck.slide->OpenEditRecord(deck.slide, slide_undo::kPasteBracket);
    // Only the special paste has its result checked here. The plain rows include ones with nothing
    // usable to paste, and those are judged by the object count below.
    if (c.special)
      EXPECT_EQ(io->PasteSpecial(c.special), S_OK);
    else
      io->Paste();
    if (bracket) bracket->Commit();
    ASSERT_EQ(deck.Objects(), c.objects);
    // Rows that paste nothing end here, so the undo count at the bottom is checked only where an
    // object was made.
    if (!c.objects) continue;
    std::vector<CPSlideObject*> selected = deck.Selected();
    // The new object replaces the earlier selection, for a picture as well as for a text box.
    ASSERT_EQ(selected.size(), 1u);
    if (!c.text.empty()) {
      ASSERT_NE(Body(selected[0]), nullptr);
      EXPECT_EQ(Body(selected[0])->GetText(), c.text);
      // Centred on the content bounds of the empty 720 x 540 slide.
      const CPRectF b = selected[0]->GetBounds();
      // The slide's centre is (360, 270) and the box is 300 wide and 300 high: 360 - 150 = 210 and
      // 270 - 150 = 120, with the far edges at 510 and 420.
      EXPECT_FLOAT_EQ(b.left, 210);
      EXPECT_FLOAT_EQ(b.top, 120);
      EXPECT_FLOAT_EQ(b.right, 510);
      EXPECT_FLOAT_EQ(b.bottom, 420);
    }
    // Creating the box, filling it and selecting it all fall inside the one bracket and must count
    // as one step.
    EXPECT_EQ(deck.Undos(), 1);
  }
}

// The shape reaches 200 left of the slide, so the content runs from -200 to 720 and its centre is
// x = 260 instead of 360. The box keeps its width of 300 and lies at about 110 to 410.
TEST_F(Clipboard, TextBoxIsCentredOnContentBoundsWithAnObjectLeftOfTheSlide) {
  Deck deck;
  deck.Add(1, {-200, 100, -100, 200});
  clip.SetData({{CF_TEXT, Bytes("x")}});
  ASSERT_EQ(deck.Paste(), S_OK);
  const CPRectF b = deck.Selected().at(0)->GetBounds();
  EXPECT_NEAR((b.left + b.right) / 2, (-200.0f + 720.0f) / 2, 1);
  EXPECT_FLOAT_EQ(b.right - b.left, 300);
}

// The slide is selected but the shape on it is not. The set count of 1 comes from the test's own
// SetData, so it shows that neither Copy nor Cut wrote to the clipboard.
TEST_F(Clipboard, CopyAndCutWithNothingSelectedChangeNothing) {
  Deck deck;
  deck.Add(1, {10, 10, 60, 60});
  clip.SetData({{CF_TEXT, Bytes("kept")}});
  auto io = deck.Io();
  EXPECT_FALSE(io->CanCopy());
  EXPECT_EQ(io->Copy(), E_FAIL);
  io->Cut();
  EXPECT_EQ(clip.SetCount(), 1);
  EXPECT_EQ(deck.Objects(), 1);
  std::unique_ptr<CPClipboardIO> none;
  EXPECT_EQ(CPClipboardIO::Create(nullptr, deck.slide, none), E_INVALIDARG);
  EXPECT_EQ(CPClipboardIO::Create(deck.doc.get(), nullptr, none), E_INVALIDARG);
}

// Copies six objects from one document into another and compares them one by one: geometry, fill,
// text run, picture bytes and connector glue. The two documents give out font indices, picture ids
// and object ids separately, so those have to be translated during the paste and are compared by
// what they refer to.
TEST_F(Clipboard, DrawingDataBeatsTextAndRoundTripsBetweenDocuments) {
  Deck source;
  // Fonts differ: the run's face has another index in the target.
  PPTFontEntry alpha, bravo;
  // Twelve bytes are the five UTF-16 letters plus the terminating zero. A longer name needs a
  // larger count, as with the 16 bytes for "Charlie" below.
  std::memcpy(alpha.face, u"Alpha", 12);
  std::memcpy(bravo.face, u"Bravo", 12);
  source.doc->FontTable()->InsertFont(alpha);
  const int bravoSource = source.doc->FontTable()->InsertFont(bravo);

  CPSlideObject* shape = source.Add(1, {300, 200, 100, 260});  // flipped horizontally
  shape->ClientDrawing()->SetRotation(30);
  ComRef<IAttributeSet> attrs;
  shape->ClientDrawing()->GetAttributes(attrs.Receive());
  attrs->SetValue(384, 7);      // fill type
  attrs->SetValue(385, 0xFF);   // fill colour
  attrs->SetValue(387, 0xFF00); // second colour
  CPSlideObject* box = source.Add(202, {50, 300, 350, 400});
  IVLPPTText& text = Body(box)->m_xText;
  ASSERT_EQ(text.SetText(0, BSTR(u"Bold red big")), S_OK);
  std::vector<std::byte> run(32, std::byte{0});
  auto put32 = [](std::vector<std::byte>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto put16 = [](std::vector<std::byte>& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  // Offset 4 holds 12, the number of characters in "Bold red big", so the run covers the whole
  // text. Offset 14 holds Bravo's index in the source's font table, the one field that has to
  // change on the way to the target.
  put32(run, 0, 0), put32(run, 4, 12), put32(run, 8, 0x1 | 0x100 | 0x800 | 0x2000);
  put16(run, 12, 1), put16(run, 14, static_cast<std::uint16_t>(bravoSource)), put16(run, 22, 28);
  put32(run, 24, 0x0000FF);
  ASSERT_EQ(text.SetCharRuns(1, run), S_OK);
  std::int32_t sourceRuns = 0;
  std::vector<std::byte> sourceBlock;
  // The block is read back and kept as the reference, so the later comparison is between what two
  // documents report and not against the bytes put in here.
  ASSERT_EQ(text.GetCharRuns(&sourceRuns, &sourceBlock), S_OK);

  ComRef<IImageSource> store(source.doc->GetImageSource());
  std::int32_t pictureId = -1;
  ASSERT_EQ(store->AddPictureData(Png(), 0, &pictureId), S_OK);
  CPRef<CPSlideObject> picture;
  source.slide->InsertPictureById(picture, pictureId, false);
  ASSERT_TRUE(picture);
  CPSlideObject* a = source.Add(1, {400, 50, 450, 100});
  CPSlideObject* b = source.Add(1, {600, 50, 650, 100});
  CPSlideObject* connector = source.Add(32, {450, 75, 600, 75});
  CPDrawingsClipboardIO glue(source.doc.get(), source.slide);
  std::vector<std::byte> rule(24, std::byte{0});
  // The rule is six 32-bit fields. Fields 1 and 2 are the ids of the shapes at the two ends, field
  // 3 is the connector and fields 4 and 5 are the connection sites. The ids exist only once the
  // objects have been added, so the rule has to be built after them.
  put32(rule, 4, a->GetClientId()), put32(rule, 8, b->GetClientId()), put32(rule, 12, connector->GetClientId());
  put32(rule, 16, 1), put32(rule, 20, 0);
  ASSERT_EQ(glue.SetRule(1, rule), S_OK);

  // The flag 0x1 adds to the selection. The order of this list is the order expected in the
  // target, and the same list is repeated in the comparison loop, so the two must be changed
  // together.
  for (CPSlideObject* o : {shape, box, picture.get(), a, b, connector}) source.selection.SelectObject(o, 0x1);
  auto io = source.Io();
  ASSERT_EQ(io->Copy(), S_OK);
  ASSERT_TRUE(clip.Offers(clipboard::DrawingFormat()));
  std::vector<std::byte> plain;
  ASSERT_TRUE(clip.GetData(CF_TEXT, plain));
  // The comparison covers the whole block, so the plain text written beside the drawing data must
  // not carry a trailing zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), plain.size()), "Bold red big");

  Deck target;
  PPTFontEntry charlie;
  std::memcpy(charlie.face, u"Charlie", 16);
  // Charlie takes a place in the target's table first, so an index copied over unchanged would not
  // lead to Bravo.
  target.doc->FontTable()->InsertFont(charlie);
  target.Add(1, {0, 0, 10, 10});
  const std::int32_t before = target.Objects();
  ASSERT_EQ(target.Paste(), S_OK);  // drawing data beats the text also on the clipboard
  // The target held one shape, so seven objects are expected now.
  ASSERT_EQ(target.Objects(), before + 6);
  const std::vector<CPSlideObject*> pasted = target.Selected();
  ASSERT_EQ(pasted.size(), 6u);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    CPSlideObject* from = std::vector<CPSlideObject*>{shape, box, picture.get(), a, b, connector}[i];
    std::int32_t t1 = 0, t2 = 0;
    from->ClientDrawing()->GetShapeType(&t1);
    pasted[i]->ClientDrawing()->GetShapeType(&t2);
    EXPECT_EQ(t1, t2) << i;
    float l1, tp1, r1, b1, l2, tp2, r2, b2;
    from->ClientDrawing()->GetBounds(&l1, &tp1, &r1, &b1);
    pasted[i]->ClientDrawing()->GetBounds(&l2, &tp2, &r2, &b2);
    // The edges must match exactly: a paste into another document does not shift the objects.
    EXPECT_EQ(std::vector<float>({l1, tp1, r1, b1}), std::vector<float>({l2, tp2, r2, b2})) << i;
    EXPECT_GT(pasted[i]->GetClientId(), 0);
  }
  float angle = 0;
  pasted[0]->ClientDrawing()->GetRotation(&angle);
  EXPECT_FLOAT_EQ(angle, 30);
  ComRef<IAttributeSet> pastedAttrs;
  pasted[0]->ClientDrawing()->GetAttributes(pastedAttrs.Receive());
  for (auto [id, value] : {std::pair{384, 7}, {385, 0xFF}, {387, 0xFF00}}) {
    std::int32_t v = 0;
    EXPECT_EQ(pastedAttrs->Lookup(id, 0, &v), S_OK);
    EXPECT_EQ(v, value) << id;
  }
  // The text with its run, the face found by name in the target's table.
  ASSERT_NE(Body(pasted[1]), nullptr);
  EXPECT_EQ(Body(pasted[1])->GetText(), u"Bold red big");
  std::int32_t runs = 0;
  std::vector<std::byte> block;
  ASSERT_EQ(Body(pasted[1])->m_xText.GetCharRuns(&runs, &block), S_OK);
  ASSERT_EQ(runs, sourceRuns);
  ASSERT_EQ(block.size(), sourceBlock.size());
  std::uint16_t face = 0;
  // The index is resolved through the target's own table, because only the name it leads to can be
  // compared between the documents.
  std::memcpy(&face, block.data() + 14, 2);
  CHARFORMAT2W cf;
  ASSERT_TRUE(target.doc->FontTable()->FillCharFormatFace(face, cf));
  EXPECT_EQ(std::u16string(cf.szFaceName), u"Bravo");
  // With the font index set back to the source's value, everything else in the block must agree
  // byte for byte.
  std::memcpy(block.data() + 14, sourceBlock.data() + 14, 2);
  EXPECT_EQ(block, sourceBlock);
  // The picture's bytes are identical.
  ComRef<IAttributeSet> pictureAttrs(pasted[2]->GetProperties());
  std::int32_t newPicture = 0;
  // Property 260 holds the picture's id in the target's own store. It is looked up there, since
  // the source's id means nothing in this document.
  ASSERT_EQ(pictureAttrs->Lookup(260, 0, &newPicture), S_OK);
  ComRef<IImageSource> targetStore(target.doc->GetImageSource());
  std::int32_t format = 0, count = 0;
  std::vector<std::byte> bytes;
  ASSERT_EQ(targetStore->GetPictureData(newPicture, 1, &format, &count, &bytes), S_OK);
  EXPECT_EQ(bytes, Png());
  // The connector is glued to the pasted shapes at the same sites.
  CPDrawingsClipboardIO rules(target.doc.get(), target.slide);
  std::int32_t kind = 0;
  std::vector<std::byte> data;
  ASSERT_EQ(rules.GetRule(pasted[5]->GetClientId(), &kind, &data), S_OK);
  ASSERT_EQ(kind, 1);
  std::int32_t f[6];
  std::memcpy(f, data.data(), 24);
  // The ends must name the pasted copies at positions 3 and 4 of the selection, not the ids they
  // had in the source, while the sites 1 and 0 carry over unchanged.
  EXPECT_EQ(f[1], pasted[3]->GetClientId());
  EXPECT_EQ(f[2], pasted[4]->GetClientId());
  EXPECT_EQ(f[4], 1);
  EXPECT_EQ(f[5], 0);
  // One undo removes the whole paste.
  target.doc->Undo();
  EXPECT_EQ(target.Objects(), before);
}

// Covers what a pasted group does to the selection and to the id counter. The members come along
// as objects of the slide, but only the group itself ends up selected.
TEST_F(Clipboard, GroupsAreSelectedWithoutMembersAndIdsContinueAboveThePasted) {
  Deck source;
  source.Add(1, {10, 10, 50, 50});
  source.Add(3, {60, 10, 100, 50});
  // Group the two through the selection.
  CPSelection& sel = source.selection;
  sel.ClearObjectSelection(0);
  std::vector<CPSlideObject*> all;
  CPDrawingGroupIterator it;
  source.slide->GetDrawingIterator(it);
  // Walks the slide's drawings and selects the object that belongs to each. A drawing without a
  // slide object is skipped.
  for (; !it.IsDone(); it.Next()) {
    CPRef<CPSlideObject> o;
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    source.slide->FindObjectByDrawing(o, d.get());
    if (o) sel.SelectObject(o.get(), 0x1);
  }
  sel.Group();
  ASSERT_EQ(sel.GetObjectCount(), 1);
  ASSERT_EQ(source.Io()->Copy(), S_OK);

  Deck target;
  target.Add(1, {0, 0, 5, 5});
  const std::int32_t counter = target.slide->Factory()->GetIdCounter();
  ASSERT_EQ(target.Paste(), S_OK);
  const auto selected = target.Selected();
  ASSERT_EQ(selected.size(), 1u);
  std::int32_t type = 0;
  selected[0]->ClientDrawing()->GetShapeType(&type);
  EXPECT_EQ(type, 203);
  ComRef<IDrawingGroup> g;
  ASSERT_EQ(g.QueryFrom(selected[0]->ClientDrawing()), S_OK);
  std::int32_t members = 0;
  g->GetCount(&members);
  EXPECT_EQ(members, 2);
  // One shape that was there before, the group and its two members make four.
  EXPECT_EQ(target.Objects(), 4);
  // The group and its members need three ids, so the counter has to rise by at least three.
  EXPECT_GT(target.slide->Factory()->GetIdCounter(), counter + 2);
  CPRef<CPSlideObject> next;
  target.slide->CreateObject(next, 1, 0);
  ASSERT_TRUE(next);
  // Compares the low 16 bits of the ids. An object created after the paste must be numbered above
  // the pasted group, or it could take an id already in use.
  EXPECT_GT(next->GetClientId() & 0xFFFF, selected[0]->GetClientId() & 0xFFFF);
}

// Reads and writes rules directly, without a clipboard. The kind decides the size of the data: 8
// bytes for kind 3 on an arc and 24 bytes for kind 1 on a connector. An ordinary shape has no rule
// and gives E_INVALIDARG.
TEST_F(Clipboard, RulesOfArcsConnectorsAndMissingObjects) {
  Deck deck;
  CPSlideObject* arc = deck.Add(19, {0, 0, 50, 50});
  CPSlideObject* connector = deck.Add(32, {0, 100, 100, 100});
  CPSlideObject* shape = deck.Add(1, {0, 0, 10, 10});
  CPDrawingsClipboardIO io(deck.doc.get(), deck.slide);
  std::int32_t kind = 0;
  std::vector<std::byte> data;
  ASSERT_EQ(io.GetRule(arc->GetClientId(), &kind, &data), S_OK);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(data.size(), 8u);
  ASSERT_EQ(io.GetRule(connector->GetClientId(), &kind, &data), S_OK);
  EXPECT_EQ(kind, 1);
  ASSERT_EQ(data.size(), 24u);
  std::int32_t f[6];
  std::memcpy(f, data.data(), 24);
  EXPECT_EQ(f[1], 0);  // unglued ends
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(io.GetRule(shape->GetClientId(), &kind, &data), E_INVALIDARG);
  // A rule whose connector is missing is refused; an end whose shape is missing stays unglued.
  std::vector<std::byte> rule(24, std::byte{0});
  const std::int32_t missing = 0x7FFF0000;
  // Field i starts at byte 4 * i.
  auto put = [&](std::size_t i, std::int32_t v) { std::memcpy(rule.data() + 4 * i, &v, 4); };
  put(1, shape->GetClientId()), put(2, missing), put(3, missing);
  EXPECT_EQ(io.SetRule(1, rule), E_INVALIDARG);
  // Only the connector's id is corrected. Field 2 still names a missing shape, so the call
  // succeeds with the start glued and the end left free.
  put(3, connector->GetClientId());
  EXPECT_EQ(io.SetRule(1, rule), S_OK);
  ComRef<IConnector> c;
  ASSERT_EQ(c.QueryFrom(connector->ClientDrawing()), S_OK);
  std::int32_t start = 0, end = 0;
  c->IsConnected(0, &start);
  c->IsConnected(1, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 0);
  // Kind 3 is answered with S_FALSE, which still passes a SUCCEEDED test. Callers that need to
  // know whether a rule was applied have to compare with S_OK.
  EXPECT_EQ(io.SetRule(3, rule), S_FALSE);
}

// Builds one valid stream, derives damaged ones from it, adds two written by hand, and expects
// each to fail without leaving an object or an undo step in the target.
TEST_F(Clipboard, HostileDrawingStreamsPasteNothing) {
  Deck source;
  CPSlideObject* box = source.Add(202, {10, 10, 200, 60});
  Body(box)->m_xText.SetText(0, BSTR(u"text"));
  source.Add(1, {300, 10, 400, 60});
  CPDrawingGroupIterator it;
  source.slide->GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    CPRef<CPSlideObject> o;
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    source.slide->FindObjectByDrawing(o, d.get());
    if (o) source.selection.SelectObject(o.get(), 0x1);
  }
  std::vector<std::byte> good;
  ASSERT_EQ(CPDrawingsClipboardIO(source.doc.get(), source.slide).WriteSelection(good), S_OK);

  // Overwrites four bytes in a copy, so good stays intact for the other cases and for the final
  // check.
  auto with = [&](std::size_t at, std::uint32_t v) {
    std::vector<std::byte> s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  std::vector<std::pair<std::string, std::vector<std::byte>>> streams;
  // Cuts at each multiple of 16 below the full size, beginning with an empty stream. The complete
  // stream is not among them.
  for (std::size_t cut = 0; cut < good.size(); cut += 16)
    streams.emplace_back("cut at " + std::to_string(cut), std::vector<std::byte>(good.begin(), good.begin() + cut));
  streams.emplace_back("version 99", with(4, 99));
  streams.emplace_back("2^31 drawings", with(8, 0x80000000u));
  // The header takes 12 bytes: magic, version and drawing count. The first drawing then has three
  // fields and five more, 8 * 4 = 32 bytes, ahead of its property count, which therefore sits at
  // offset 44.
  streams.emplace_back("2^31 properties", with(12 + 32, 0x80000000u));
  // Nesting 100 000 deep: groups whose only member is a group.
  {
    std::vector<std::byte> s;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) s.push_back(std::byte{static_cast<std::uint8_t>(v >> (8 * i))});
    };
    u32(exchange::kMagic), u32(exchange::kVersion), u32(1);
    // Each level adds 41 bytes and claims one member, the last one too, so the stream ends where
    // that member should start. A reader that calls itself for each level without a limit would
    // run out of stack long before it got there.
    for (int i = 0; i < 100000; ++i) {
      u32(203), u32(0), u32(i);
      for (int k = 0; k < 5; ++k) u32(0);
      u32(0), s.push_back(std::byte{0}), u32(1);
    }
    streams.emplace_back("nesting 100000", s);
  }
  // A picture property whose bytes are no picture.
  {
    std::vector<std::byte> s;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) s.push_back(std::byte{static_cast<std::uint8_t>(v >> (8 * i))});
    };
    u32(exchange::kMagic), u32(exchange::kVersion), u32(1);
    u32(75), u32(0), u32(5);
    for (int k = 0; k < 5; ++k) u32(0);
    // One property, 260, with four bytes of data that no picture format starts with. The rest of
    // the record is well formed, so the refusal has to come from the picture itself.
    u32(1), u32(260), s.push_back(std::byte{2}), u32(4), u32(0x12345678);
    s.push_back(std::byte{0}), u32(0), s.push_back(std::byte{0});
    u32(0);
    streams.emplace_back("picture bytes that are no picture", s);
  }
  // Text blocks that claim more runs than they hold.
  for (std::size_t at = 0; at + 4 <= good.size(); ++at) {
    std::uint32_t v;
    std::memcpy(&v, good.data() + at, 4);
    if (v == 4 && at + 12 <= good.size()) {  // the plain text's length ("text")
      streams.emplace_back("text length lies", with(at, 40000));
      break;
    }
  }

  for (const auto& [name, stream] : streams) {
    SCOPED_TRACE(name);
    // A new target for each stream, so zero objects and zero undo steps show that this stream was
    // undone completely.
    Deck target;
    CPDrawingsClipboardIO io(target.doc.get(), target.slide);
    EXPECT_TRUE(FAILED(io.PasteStream(stream)));
    EXPECT_EQ(target.Objects(), 0);
    EXPECT_EQ(target.Undos(), 0);
  }
  // A rule naming missing ids pastes the objects without it.
  Deck target;
  // The undamaged stream pastes both shapes, which shows that the failures above come from the
  // damage.
  EXPECT_EQ(CPDrawingsClipboardIO(target.doc.get(), target.slide).PasteStream(good), S_OK);
  EXPECT_EQ(target.Objects(), 2);
}

TEST(ClipboardFormats, DrawingAndPictureTypesAreInTheOneTable) {
  EXPECT_EQ(textsvc::MimeTypesOfFormat(clipboard::DrawingFormat()).front(), "application/x-vlpresent-drawing");
  const auto bitmap = textsvc::MimeTypesOfFormat(textsvc::CF_DIB);
  EXPECT_NE(std::find(bitmap.begin(), bitmap.end(), "application/x-qt-image"), bitmap.end());
  // Here the pair becomes a line feed, while pasted text ends up with a carriage return in the
  // same place, so folding is not the last step of a paste. A lone CR passes through unchanged.
  EXPECT_EQ(FoldCrLf(u"a\r\nb\rc"), u"a\nb\rc");
  EXPECT_EQ(FoldCrLf(u"\r"), u"\r");
}

// Goes through the slide's command handler instead of the clipboard classes, so the slide has to
// open and commit the undo record itself.
TEST_F(Clipboard, SlideCommandsCopyAndPasteInOneUndoStep) {
  Deck source;
  CPSlideObject* shape = source.Add(1, {10, 10, 60, 60});
  auto send = [](CPSlide* slide, std::uint32_t id) {
    framework::CmdMsg msg;
    msg.id = id;
    return slide->OnCmdMsg(msg);
  };
  source.selection.SelectObject(shape, 0x4);
  ASSERT_TRUE(send(source.slide, edit_commands::kCopy));
  ASSERT_TRUE(clip.Offers(clipboard::DrawingFormat()));
  Deck target;
  ASSERT_TRUE(send(target.slide, edit_commands::kPaste));
  ASSERT_TRUE(send(target.slide, edit_commands::kPaste));
  EXPECT_EQ(target.Objects(), 2);
  // Each paste is a step of its own: two pastes give two steps, and one undo takes away only the
  // second object.
  EXPECT_EQ(target.Undos(), 2);
  target.doc->Undo();
  EXPECT_EQ(target.Objects(), 1);
  // Paste special with the chooser taking the plain text.
  clip.SetData({{CF_TEXT, Bytes("chosen")}, {clipboard::RtfFormat(), Bytes("{\\rtf1 no}")}});
  // Static, so that the chooser can fill it without capturing anything.
  static std::vector<PasteSpecialEntry> offered;
  auto previous = clipboard::InstallPasteSpecialChooser([](const std::vector<PasteSpecialEntry>& e) {
    offered = e;
    return Format{CF_TEXT};
  });
  ASSERT_TRUE(send(target.slide, edit_commands::kPasteSpecial));
  // The earlier chooser goes back before the recorded entries are examined, so a failed check
  // below does not leave this one installed.
  clipboard::InstallPasteSpecialChooser(previous);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].nameString, 14966u);  // RTF before plain text, in the dialog's order
  EXPECT_EQ(offered[1].nameString, 14970u);
  ASSERT_EQ(target.Selected().size(), 1u);
  EXPECT_EQ(Body(target.Selected()[0])->GetText(), u"chosen");
  // Cut takes the object off the source slide.
  source.selection.SelectObject(shape, 0x4);
  ASSERT_TRUE(send(source.slide, edit_commands::kCut));
  EXPECT_EQ(source.Objects(), 0);
}
