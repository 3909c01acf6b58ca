// The objects' clipboard on a private X display: what our copy offers other programs (read back with
// xclip), text and pictures that another program (xclip) put there, pasted onto a slide, objects
// pasted by a second process of this program, and RTF and HTML written by LibreOffice.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QMimeData>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/ClipboardServices.h"
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPClipboardIO.h"
#include "objects/CPDrawingExchange.h"
#include "objects/CPDrawingsClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/tests/SlideFixture.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/PrivateDisplay.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"
#include "text/CPTextRenderer.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Picture.h"

namespace {

QProcess* gXvfb = nullptr;
// Set by main once the private display answers; while it is false, the XClipboard tests are
// skipped.
bool gHaveDisplay = false;

// A document with one 720 x 540 slide and a real selection.
struct Deck {
  // This comes first among the members because the classes must be registered before the document
  // and its slide are made.
  struct Classes {
    Classes() {
      drawing::RegisterClasses();
      drawing::presets::RegisterPresetGeometry();
      RegisterTextBodyClass();
    }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // Holds a plain pointer to the document. Being declared after it, the selection is destroyed
  // first, so the pointer does not dangle.
  CPSelection selection{doc.get()};
  CPSlide* slide = nullptr;
  Deck() {
    doc->SetSlideClasses(&EditSlide::Make, &EditSlide::Make);
    doc->SetSelection(&selection);
    auto s = doc->CreateSlide();
    slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    selection.SelectSlide(slide, 0x4);
    doc->UndoHistory().Clear();
  }
  ~Deck() {
    // The history is emptied while slide and selection still exist, and the document then lets go
    // of the selection, which is destroyed before it.
    doc->UndoHistory().Clear();
    doc->SetSelection(nullptr);
  }
  // Makes a new clipboard object for the deck's slide on each call, so nothing is carried from a
  // copy to a later paste except through the clipboard.
  std::unique_ptr<CPClipboardIO> Io() {
    std::unique_ptr<CPClipboardIO> io;
    CPClipboardIO::Create(doc.get(), slide, io);
    return io;
  }
};

// Runs a program while this process keeps answering the display's clipboard requests.
QByteArray RunTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(program, args);
  // A program that did not start gives the same empty result as one that printed nothing.
  if (!p.waitForStarted(5000)) return {};
  if (!input.isEmpty()) p.write(input);
  // Ends the program's input; a tool that reads until the end would otherwise keep waiting.
  p.closeWriteChannel();
  QElapsedTimer t;
  t.start();
  // When this process owns the clipboard, the tool's request is answered by this event loop. A
  // plain blocking wait would leave both sides waiting for each other until the time limit of ten
  // seconds.
  while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished(1000);
  return p.readAllStandardOutput();
}

// xclip owning the clipboard with `data` under `type` until stopped.
struct Offer {
  QProcess p;
  Offer(const QString& type, const QByteArray& data) {
    // With -quiet xclip stays in the foreground, so this QProcess is the one that owns the
    // clipboard and killing it ends the offer.
    p.start("xclip", {"-quiet", "-selection", "clipboard", "-t", type, "-i"});
    p.waitForStarted(5000);
    p.write(data);
    p.closeWriteChannel();
    // Until the clipboard holds it.
    QElapsedTimer t;
    t.start();
    // Reads the data back with a second xclip, since starting the first one does not mean that it
    // already owns the clipboard. After five seconds the test goes on regardless, and its own
    // checks then fail.
    while (t.elapsed() < 5000 && RunTool("xclip", {"-selection", "clipboard", "-t", type, "-o"}) != data)
      QThread::msleep(50);
    // This process learns of the new owner through the display's events.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ~Offer() {
    p.kill();
    p.waitForFinished(2000);
  }
};

// Null for a null object, for an object without text and for text of another class.
CPText* Body(CPSlideObject* o) { return o ? dynamic_cast<CPText*>(o->GetText()) : nullptr; }

// Font indexes belong to one document's table, so texts are compared by face name. A question mark
// stands for a missing table or an index it cannot resolve.
std::string FaceName(CPDoc& doc, int index) {
  CHARFORMAT2W cf;
  if (!doc.FontTable() || !doc.FontTable()->FillCharFormatFace(index, cf)) return "?";
  return QString::fromUtf16(cf.szFaceName).toStdString();
}

// What a paste must carry over, written so that two documents compare as text: shape types,
// bounds, rotations, fill properties, pictures by their bytes, texts with their runs (faces by
// name), group members and the connectors' glue (ends named by their object's place in the list).
std::string Describe(CPDoc& doc, CPSlide& slide, const std::vector<CPSlideObject*>& objects) {
  std::ostringstream out;
  // Client ids may differ between documents, so a glued end is written as the object's position in
  // the list, or -1 if it is not listed.
  auto index = [&](std::int32_t id) {
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->GetClientId() == id) return static_cast<int>(i);
    return -1;
  };
  // A std::function, because the lambda calls itself for the members of a group.
  std::function<void(IDrawing*, int)> drawing = [&](IDrawing* d, int depth) {
    std::int32_t type = 0;
    float l = 0, t = 0, r = 0, b = 0, rotation = 0;
    d->GetShapeType(&type);
    d->GetBounds(&l, &t, &r, &b);
    d->GetRotation(&rotation);
    out << std::string(2 * depth, ' ') << "type " << type << " bounds " << l << ' ' << t << ' ' << r << ' ' << b
        << " rotation " << rotation;
    ComRef<IAttributeSet> set;
    d->GetAttributes(set.Receive());
    // The values in effect: a copy carries inherited colours as its own.
    for (std::int32_t id : {384, 385, 387, 448}) {
      std::int32_t v = 0;
      // A property that is not found is left out of the text, so having none differs from having
      // the value 0.
      if (set && set->Lookup(id, 1, &v) == S_OK) out << " p" << id << '=' << v;
    }
    std::int32_t picture = 0;
    if (set && set->Lookup(260, 0, &picture) == S_OK && picture > 0) {
      // The picture's id means something just within its own document's store; hashing the bytes
      // makes two documents comparable.
      ComRef<IImageSource> store(doc.GetImageSource());
      std::int32_t format = 0, count = 0;
      std::vector<std::byte> bytes;
      if (store && store->GetPictureData(picture, 1, &format, &count, &bytes) == S_OK)
        out << " picture " << QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<qsizetype>(bytes.size())),
                                                       QCryptographicHash::Sha1)
                                  .toHex()
                                  .toStdString();
    }
    out << '\n';
    CPRef<CPSlideObject> o;
    slide.FindObjectByDrawing(o, d);
    if (CPText* text = Body(o.get())) {
      out << "  text \"" << QString::fromStdU16String(text->GetText()).toStdString() << "\"\n";
      // The kCharEffectsPresent bit is masked out, so runs that differ in that bit alone count as
      // equal.
      for (const CPCharRun& run : text->CharRuns())
        out << "  chars " << run.start << '-' << run.end << " mask " << (run.attr.mask & ~textattr::kCharEffectsPresent) << " effects "
            << run.attr.effects << '/' << run.attr.effectMask << " size " << run.attr.size << " colour "
            << run.attr.color << " face " << (run.attr.Has(textattr::kCharFont) ? FaceName(doc, run.attr.font) : "-")
            << '\n';
      for (const CPParaRun& run : text->ParaRuns())
        out << "  para " << run.start << '-' << run.end << " mask " << run.attr.mask << " bullet "
            << run.attr.bulletFlags << ' ' << run.attr.bulletChar << ' '
            << (run.attr.Has(textattr::kParaBulletFont) ? FaceName(doc, run.attr.bulletFont) : "-") << '\n';
    }
    ComRef<IDrawingGroup> group;
    std::int32_t members = 0;
    // Type 203 is a group. Its members are described one level deeper, in the group's order, so a
    // changed order also shows up as a difference.
    if (type == 203 && group.QueryFrom(d) == S_OK && group && group->GetCount(&members) == S_OK)
      for (std::int32_t i = 0; i < members; ++i) {
        ComRef<IDrawing> m;
        if (group->GetItem(i, m.Receive()) == S_OK && m) drawing(m.get(), depth + 1);
      }
  };
  CPDrawingsClipboardIO rules(&doc, &slide);
  for (CPSlideObject* o : objects) {
    drawing(o->ClientDrawing(), 0);
    std::int32_t kind = 0;
    std::vector<std::byte> data;
    // The rule must be of kind 1 and hold at least six 32-bit numbers, 24 bytes, before it is
    // copied out below.
    if (rules.GetRule(o->GetClientId(), &kind, &data) == S_OK && kind == 1 && data.size() >= 24) {
      std::int32_t f[6];
      std::memcpy(f, data.data(), 24);
      // Fields 1 and 2 are the ids of the two glued shapes and fields 4 and 5 the connection point
      // on each. Shapes at places 4 and 5, joined at points 1 and 3, give "glued 4:1 5:3".
      out << "  glued " << index(f[1]) << ':' << f[4] << ' ' << index(f[2]) << ':' << f[5] << '\n';
    }
  }
  return out.str();
}

// Draws the object's text once, as a view does.
void DrawText(CPSlideObject* o) {
  // The bitmap's contents are not looked at; the drawing is done for its effect on the text
  // object.
  gfx::Bitmap bitmap(200, 200);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  ComRef<IDrawingsDrawContext> context(drawing::paint::CreateDrawContext());
  if (!dc || !context || context->SetDC(dc.get()) != S_OK) return;
  const CPRectF b = o->GetBounds();
  // Maps the object's bounds onto the whole bitmap, wherever the object lies on the slide.
  context->SetViewport(base::Rect{0, 0, 200, 200}, drawing::paint::SlideRect{b.left, b.top, b.right, b.bottom});
  context->UpdateTransform();
  CPTextRenderer().DrawObjectText(o, b, context.get());
  context->SetDC(nullptr);
}

// Objects drawn on the slide (a deleted group keeps its members for undo, undrawn).
std::size_t TopLevelCount(CPSlide& slide) {
  std::size_t n = 0;
  CPDrawingGroupIterator it;
  slide.GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    CPRef<CPSlideObject> o;
    ComRef<IDrawing> d(it.GetCurrentDrawing());
    slide.FindObjectByDrawing(o, d.get());
    // The condition adds 1 or 0. Being found is not enough: the slide must also hold the object at
    // its top level.
    n += o && slide.HoldsTopLevel(o.get());
  }
  return n;
}

// Keeps the selection's order, which decides the positions that Describe writes for glued ends.
std::vector<CPSlideObject*> SelectedObjects(CPSelection& selection) {
  std::vector<CPSlideObject*> out;
  for (std::int32_t i = 0; i < selection.GetObjectCount(); ++i)
    out.push_back(selection.GetSelectedObjects()->GetAt(i).get());
  return out;
}

// Pastes what the clipboard holds onto a slide of a new document whose font table differs and
// describes what was pasted and whether one undo removed it all.
std::string PasteAndDescribe() {
  Deck target;
  // This extra font takes a place in the target's table before the paste. Pasted runs that kept
  // the source's indexes would then name the wrong faces, and the description would show it.
  PPTFontEntry charlie;
  // Seven letters and the terminator, two bytes each, make 16.
  std::memcpy(charlie.face, u"Charlie", 16);
  target.doc->FontTable()->InsertFont(charlie);
  // The bracket gathers what the paste records into one undo step. It is committed even if the
  // paste fails, so the record is not left open.
  CPUndoCommandData* bracket = target.slide->OpenEditRecord(target.slide, slide_undo::kPasteBracket);
  const HRESULT hr = target.Io()->Paste();
  if (bracket) bracket->Commit();
  std::string text = Describe(*target.doc, *target.slide, SelectedObjects(target.selection));
  // Counted before the undo below. The last line of the text then tells how many objects came,
  // whether the paste succeeded and how many were left after one undo.
  const std::size_t pasted = TopLevelCount(*target.slide);
  target.doc->Undo();
  return text + "pasted " + std::to_string(pasted) + (hr == S_OK ? " ok" : " failed") + ", after undo " +
         std::to_string(TopLevelCount(*target.slide)) + "\n";
}

// The second process of the round trip: writes PasteAndDescribe to the file.
int PasteInto(const char* path) {
  vl::InstallClipboardServices();
  // The paste has to happen between installing and uninstalling the clipboard services. The caller
  // must already have made the application object.
  const std::string text = PasteAndDescribe();
  vl::UninstallClipboardServices();
  QFile f(QString::fromLocal8Bit(path));
  return f.open(QIODevice::WriteOnly) && f.write(text.data(), static_cast<qint64>(text.size())) >= 0 ? 0 : 1;
}

// Another program offering HTML together with its plain text, as browsers and word processors do.
int OfferHtml(const char* htmlPath, const char* plain) {
  QFile f(QString::fromLocal8Bit(htmlPath));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  // Not deleted here, because the clipboard takes ownership of the data in setMimeData.
  auto* data = new QMimeData;
  data->setHtml(QString::fromUtf8(f.readAll()));
  data->setText(QString::fromUtf8(plain));
  QGuiApplication::clipboard()->setMimeData(data);
  // Under X the owner hands out the data on request, so the process has to stay in its event loop
  // for the offer to last.
  return QGuiApplication::exec();  // until killed
}

struct XClipboard : ::testing::Test {
  void SetUp() override {
    // A skip here leaves out the test body, but TearDown still runs, so UninstallClipboardServices
    // must accept being called with nothing installed.
    if (!gHaveDisplay) GTEST_SKIP() << "Xvfb or xclip is not installed";
    vl::InstallClipboardServices();
  }
  void TearDown() override { vl::UninstallClipboardServices(); }
};

}  // namespace

TEST_F(XClipboard, OurCopyOffersDrawingTextAndPicture) {
  Deck deck;
  CPRef<CPSlideObject> box;
  const CPRectF bounds(100, 100, 200, 150);
  deck.slide->CreateShape(box, 1, &bounds);
  ASSERT_TRUE(box);
  // Gives the new shape a text object first; GetText is dereferenced on the next line without a
  // check.
  box->EnsureText();
  dynamic_cast<CPText*>(box->GetText())->SetTextFromString(u"Gr\u00fc\u00dfe \u20ac");
  deck.selection.SelectObject(box.get(), 0x4);
  ASSERT_EQ(deck.Io()->Copy(), S_OK);
  // TARGETS is the X clipboard's own list of the formats on offer.
  const QByteArray targets = RunTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
  EXPECT_TRUE(targets.contains("application/x-vlpresent-drawing")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("text/plain;charset=utf-8")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
  EXPECT_EQ(QString::fromUtf8(RunTool("xclip", {"-selection", "clipboard", "-t", "text/plain;charset=utf-8", "-o"})),
            QString::fromUtf8("Gr\u00fc\u00dfe \u20ac"));
  const QImage png = QImage::fromData(RunTool("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
  ASSERT_FALSE(png.isNull());
  // The box is 100 x 50 points, so at two pixels per point the picture should be about 200 x 100.
  // The tolerance of 4 leaves room for the outline.
  EXPECT_NEAR(png.width(), 200, 4);  // two pixels per point, the outline included
  EXPECT_NEAR(png.height(), 100, 4);
  bool drawn = false;
  // Looks at every second pixel in both directions for one that is not white, so a blank picture
  // of the right size fails.
  for (int y = 0; y < png.height() && !drawn; y += 2)
    for (int x = 0; x < png.width() && !drawn; x += 2) drawn = png.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(drawn);
  // Pasted back from the system clipboard into another document: the drawing data wins.
  Deck target;
  ASSERT_EQ(target.Io()->Paste(), S_OK);
  ASSERT_EQ(target.selection.GetObjectCount(), 1);
  CPSlideObject* pasted = target.selection.GetSelectedObjects()->GetAt(0).get();
  EXPECT_EQ(dynamic_cast<CPText*>(pasted->GetText())->GetText(), u"Gr\u00fc\u00dfe \u20ac");
  // The position shows that the drawing data was used: neither the plain text nor the picture on
  // offer says where the box was.
  EXPECT_FLOAT_EQ(pasted->GetBounds().left, 100);
}

TEST_F(XClipboard, TextAndPicturesFromAnotherProgram) {
  {
    // Holds both kinds of line end: \r\n has to become a single \r, and the lone \r has to stay as
    // it is.
    Offer offer("text/plain;charset=utf-8", "a\r\nb\rc");
    Deck deck;
    ASSERT_EQ(deck.Io()->Paste(), S_OK);
    ASSERT_EQ(deck.selection.GetObjectCount(), 1);
    EXPECT_EQ(dynamic_cast<CPText*>(deck.selection.GetSelectedObjects()->GetAt(0)->GetText())->GetText(), u"a\rb\rc");
  }
  {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Offer offer("image/png", png);
    Deck deck;
    ASSERT_EQ(deck.Io()->Paste(), S_OK);
    ASSERT_EQ(deck.selection.GetObjectCount(), 1);
    const CPRectF b = deck.selection.GetSelectedObjects()->GetAt(0)->GetBounds();
    float w = 0, h = 0;
    ComRef<IAttributeSet> set(deck.selection.GetSelectedObjects()->GetAt(0)->GetProperties());
    std::int32_t id = 0;
    ASSERT_EQ(set->Lookup(260, 0, &id), S_OK);
    deck.doc->GetPictureSize(id, w, h);
    // The pasted object must have exactly the size that the document reports for the stored
    // picture, so it is not stretched.
    EXPECT_FLOAT_EQ(b.right - b.left, w);
    EXPECT_FLOAT_EQ(b.bottom - b.top, h);
  }
  {
    Offer offer("image/png", "no picture at all");
    Deck deck;
    // The result is not checked, since what matters is that bytes that are no PNG leave neither a
    // selected object nor an object on the slide.
    deck.Io()->Paste();
    EXPECT_EQ(deck.selection.GetObjectCount(), 0);
    EXPECT_EQ(deck.slide->ObjectCount(), 0u);
  }
}

TEST_F(XClipboard, ObjectsPastedByAnotherProcessAndAnotherDocumentKeepEverything) {
  // Builds one slide with a group, a flipped shape, formatted text, a picture and a glued
  // connector, and describes it as text. After the copy, a paste in a second process and one in
  // this process must both give that same text.
  Deck source;
  int face[3];
  const char16_t* names[] = {u"Alpha", u"Bravo", u"Symbol"};
  for (int i = 0; i < 3; ++i) {
    PPTFontEntry e;
    // Copies the terminator as well: "Alpha" has five letters, so 2 * (5 + 1) = 12 bytes.
    std::memcpy(e.face, names[i], 2 * (std::char_traits<char16_t>::length(names[i]) + 1));
    face[i] = source.doc->FontTable()->InsertFont(e);
  }
  auto add = [&](std::int32_t type, CPRectF bounds) {
    CPRef<CPSlideObject> o;
    source.slide->CreateObjectWithBounds(o, type, &bounds, 0);
    // The plain pointer is taken before the reference is moved into the slide, and it is what the
    // test keeps using.
    CPSlideObject* raw = o.get();
    source.slide->UpdateObjectMap(std::move(o), -1);
    return raw;
  };
  CPSelection& sel = source.selection;
  // A group of two shapes.
  CPSlideObject* g1 = add(1, {20, 400, 60, 440});
  CPSlideObject* g2 = add(3, {80, 400, 120, 440});
  sel.SelectObject(g1, 0x1);
  sel.SelectObject(g2, 0x1);
  sel.Group();
  // Grouping replaces the two selected shapes with one selected group, which the next line relies
  // on.
  ASSERT_EQ(sel.GetObjectCount(), 1);
  CPSlideObject* group = sel.GetSelectedObjects()->GetAt(0).get();
  // A gradient-filled, rotated, flipped shape.
  CPSlideObject* shape = add(1, {300, 200, 100, 260});
  // The bounds above run from left 300 to right 100; this reversed order is the flip, and Describe
  // prints the edges as they are.
  shape->ClientDrawing()->SetRotation(30);
  ComRef<IAttributeSet> attrs;
  shape->ClientDrawing()->GetAttributes(attrs.Receive());
  attrs->SetValue(384, 7), attrs->SetValue(385, 0xFF), attrs->SetValue(387, 0xFF00);
  // A text box: a bold red 28 pt run, then a paragraph with a symbol-font bullet.
  CPSlideObject* box = add(202, {50, 300, 350, 380});
  box->EnsureText();
  CPText* text = Body(box);
  ASSERT_NE(text, nullptr);
  text->SetTextFromString(u"Bold red big\rSecond");
  // The first paragraph's text takes places 0 to 11, the paragraph mark is at 12 and "Second"
  // fills 13 to 18. Ends are exclusive, so the character runs are 0-12 and 12-19, with the mark in
  // the second one.
  CPCharRun bold;
  bold.start = 0, bold.end = 12;
  bold.attr.mask = 0x1 | textattr::kCharFont | textattr::kCharSize | textattr::kCharColor;
  bold.attr.effects = textattr::kBold, bold.attr.effectMask = textattr::kBold;
  bold.attr.font = static_cast<std::uint16_t>(face[1]), bold.attr.size = 28, bold.attr.color = 0xFE0000FF;
  CPCharRun rest;
  rest.start = 12, rest.end = 19;
  rest.attr.mask = textattr::kCharFont, rest.attr.font = static_cast<std::uint16_t>(face[0]);
  text->SetCharRuns({bold, rest});
  CPParaRun first, bulleted;
  // The first paragraph includes its mark and so ends at 13, where the bulleted one starts.
  first.start = 0, first.end = 13;
  bulleted.start = 13, bulleted.end = 19;
  bulleted.attr.mask = textattr::kParaBulletFlags | textattr::kParaBulletChar | textattr::kParaBulletFont;
  bulleted.attr.bulletFlags = textattr::kBulletShown, bulleted.attr.bulletChar = 0xB7;
  bulleted.attr.bulletFont = static_cast<std::uint16_t>(face[2]);
  text->SetParaRuns({first, bulleted});
  // A picture.
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  ComRef<IImageSource> store(source.doc->GetImageSource());
  std::int32_t pictureId = -1;
  ASSERT_EQ(store->AddPictureData({reinterpret_cast<const std::byte*>(png.data()), static_cast<std::size_t>(png.size())},
                                  0, &pictureId),
            S_OK);
  CPRef<CPSlideObject> picture;
  source.slide->InsertPictureById(picture, pictureId, false);
  ASSERT_TRUE(picture);
  // A connector glued at both ends.
  CPSlideObject* a = add(1, {400, 50, 450, 100});
  CPSlideObject* b = add(1, {600, 50, 650, 100});
  CPSlideObject* connector = add(32, {450, 75, 600, 75});
  std::vector<std::byte> rule(24, std::byte{0});
  // The rule's layout as Describe reads it: the two shapes, the connector itself, and then point 1
  // on the first shape and point 3 on the second.
  const std::int32_t fields[6] = {0, a->GetClientId(), b->GetClientId(), connector->GetClientId(), 1, 3};
  std::memcpy(rule.data(), fields, 24);
  ASSERT_EQ(CPDrawingsClipboardIO(source.doc.get(), source.slide).SetRule(1, rule), S_OK);

  // Grouping has left objects selected, so the selection is emptied and filled again in a known
  // order. In that order a and b get the places 4 and 5.
  sel.ClearObjectSelection(0);
  for (CPSlideObject* o : {group, shape, box, picture.get(), a, b, connector}) sel.SelectObject(o, 0x1);
  // Ends with the line that PasteAndDescribe writes for a successful paste that a single undo
  // removes completely.
  const std::string expected = Describe(*source.doc, *source.slide, SelectedObjects(sel)) + "pasted " +
                               std::to_string(TopLevelCount(*source.slide)) + " ok, after undo 0\n";
  // Makes sure that the description really contains the glue and the font. If both sides lacked
  // them, the comparison below would pass without testing them.
  ASSERT_NE(expected.find("glued 4:1 5:3"), std::string::npos) << expected;
  ASSERT_NE(expected.find("face Bravo"), std::string::npos) << expected;
  ASSERT_EQ(source.Io()->Copy(), S_OK);

  // A fresh process of this program pastes from the display's clipboard.
  QTemporaryDir dir;
  const QString out = dir.filePath("pasted.txt");
  // The child asks this process for the data, and RunTool keeps answering while it waits. The
  // child finds the private display through the environment it inherits.
  RunTool(QCoreApplication::applicationFilePath(), {"--paste-into", out});
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the pasting process wrote nothing";
  EXPECT_EQ(f.readAll().toStdString(), expected);
  // The same within this process, onto a slide of another document.
  EXPECT_EQ(PasteAndDescribe(), expected);
}

// Text written by LibreOffice Writer: bold, italic, red, 24 pt, a bulleted list and non-ASCII text.
TEST_F(XClipboard, RtfAndHtmlWrittenByLibreOffice) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  QTemporaryDir dir;
  const auto fodt = oracles::WriteFixture(dir.path().toStdString(), "clip.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="R" style:family="text"><style:text-properties fo:color="#ff0000" fo:font-size="24pt"/></style:style>
  <text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="B">Bold</text:span> <text:span text:style-name="I">italic</text:span> <text:span text:style-name="R">Grüße €</text:span></text:p>
  <text:list text:style-name="L1"><text:list-item><text:p>first item</text:p></text:list-item><text:list-item><text:p>second item</text:p></text:list-item></text:list>
 </office:text></office:body>
</office:document>
)");
  const oracles::Conversion rtf = oracles::Convert({fodt}, "rtf");
  ASSERT_TRUE(rtf[0].ok()) << rtf[0].message;
  QFile rtfFile(QString::fromStdString(rtf[0].output.string()));
  ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
  {
    Offer offer("text/rtf", rtfFile.readAll());
    Deck deck;
    ASSERT_EQ(deck.Io()->Paste(), S_OK);
    ASSERT_EQ(deck.selection.GetObjectCount(), 1);
    CPSlideObject* box = deck.selection.GetSelectedObjects()->GetAt(0).get();
    CPText* text = Body(box);
    ASSERT_NE(text, nullptr);
    DrawText(box);  // drawing derives the runs from the RTF
    const std::u16string t = text->GetText();
    EXPECT_NE(t.find(u"Gr\u00fc\u00dfe \u20ac"), std::u16string::npos);
    EXPECT_NE(t.find(u"second item"), std::u16string::npos);
    // The properties of each word's run.
    auto runAt = [&](std::u16string_view word) {
      // A word that is not in the text gives -1, which lies in no run, so the default attributes
      // come back and the checks on them fail.
      const auto at = static_cast<std::int32_t>(t.find(word));
      for (const CPCharRun& r : text->CharRuns())
        if (r.start <= at && at < r.end) return r.attr;
      return CPCharAttr();
    };
    EXPECT_TRUE(runAt(u"Bold").effects & textattr::kBold);
    // The word after the bold one must not be bold, which shows that the runs end where they
    // should.
    EXPECT_FALSE(runAt(u"italic").effects & textattr::kBold);
    EXPECT_TRUE(runAt(u"italic").effects & textattr::kItalic);
    const CPCharAttr red = runAt(u"Gr\u00fc");
    EXPECT_EQ(red.size, 24);
    // The top byte is masked off. Red is the low byte, so the document's #ff0000 reads as
    // 0x0000FF.
    EXPECT_EQ(red.color & 0xFFFFFF, 0x0000FFu);
    bool bullet = false;
    // One bulleted paragraph is enough; which one it is does not matter here.
    for (const CPParaRun& r : text->ParaRuns()) bullet |= (r.attr.bulletFlags & textattr::kBulletShown) != 0;
    EXPECT_TRUE(bullet);
  }
  // HTML beside its plain text: the plain text is pasted (HTML itself is not read).
  const oracles::Conversion html = oracles::Convert({fodt}, "html");
  ASSERT_TRUE(html[0].ok()) << html[0].message;
  // A process of its own is used because Offer puts a single format on the clipboard, while this
  // case needs HTML and plain text together.
  QProcess offer;
  offer.start(QCoreApplication::applicationFilePath(),
              {"--offer-html", QString::fromStdString(html[0].output.string()), QString::fromUtf8("Gr\u00fc\u00dfe \u20ac as text")});
  ASSERT_TRUE(offer.waitForStarted(5000));
  QElapsedTimer t;
  t.start();
  // Waits up to five seconds for the HTML format to appear in the list, since a started process
  // may not own the clipboard yet.
  while (t.elapsed() < 5000 && !RunTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}).contains("text/html"))
    QThread::msleep(50);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  {
    Deck deck;
    ASSERT_EQ(deck.Io()->Paste(), S_OK);
    ASSERT_EQ(deck.selection.GetObjectCount(), 1);
    // The plain text ends in "as text", words that the HTML does not contain, so the result shows
    // which of the two formats was read.
    EXPECT_EQ(Body(deck.selection.GetSelectedObjects()->GetAt(0).get())->GetText(), u"Gr\u00fc\u00dfe \u20ac as text");
  }
  // The offering process stays in its event loop and does not end by itself.
  offer.kill();
  offer.waitForFinished(2000);
}

int main(int argc, char** argv) {
  // The other processes of the checks above, on the display the first one started.
  if (argc == 3 && std::strcmp(argv[1], "--paste-into") == 0) {
    QGuiApplication app(argc, argv);
    return PasteInto(argv[2]);
  }
  if (argc == 4 && std::strcmp(argv[1], "--offer-html") == 0) {
    QGuiApplication app(argc, argv);
    return OfferHtml(argv[2], argv[3]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  const bool tools = !QStandardPaths::findExecutable("Xvfb").isEmpty() && !QStandardPaths::findExecutable("xclip").isEmpty();
  std::unique_ptr<QProcess> xvfb;
  if (tools) {
    xvfb = std::make_unique<QProcess>();
    if (const QString display = vltest::StartPrivateDisplay(*xvfb); !display.isEmpty()) {
      // Both variables must be set before an application object is made, because Qt reads them at
      // that moment; child processes inherit them as well.
      qputenv("DISPLAY", display.toUtf8());
      qputenv("QT_QPA_PLATFORM", "xcb");
      for (int i = 0; i < 40 && !gHaveDisplay; ++i) {  // until the display takes connections
        QProcess probe;
        probe.start("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
        probe.waitForFinished(2000);
        // On an empty clipboard xclip also reports an error, so its exit code says nothing about
        // the display. The message that it cannot open the display is what counts as not ready.
        gHaveDisplay = probe.exitStatus() == QProcess::NormalExit && !probe.readAllStandardError().contains("Can't open");
        if (!gHaveDisplay) QThread::msleep(100);
      }
    }
  }
  // Without a display the offscreen platform still lets the application start, so the clipboard
  // tests can report that they were skipped.
  if (!gHaveDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result;
  {
    // The application lives in this block so that it has closed its connection before the display
    // server is stopped below.
    QGuiApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (xvfb) {
    xvfb->terminate();
    xvfb->waitForFinished(5000);
  }
  return result;
}
