// The objects' clipboard on a private X display: what our copy offers other programs (read back with
// xclip), and text and pictures that another program (xclip) put there, pasted onto a slide.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "app/ClipboardServices.h"
#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/tests/SlideFixture.h"
#include "text/CPText.h"

namespace {

QProcess* gXvfb = nullptr;
bool gHaveDisplay = false;

// A document with one 720 x 540 slide and a real selection.
struct Deck {
  struct Classes {
    Classes() {
      drawing::RegisterClasses();
      drawing::presets::RegisterPresetGeometry();
      RegisterTextBodyClass();
    }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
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
    doc->UndoHistory().Clear();
    doc->SetSelection(nullptr);
  }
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
  if (!p.waitForStarted(5000)) return {};
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  QElapsedTimer t;
  t.start();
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
    p.start("xclip", {"-quiet", "-selection", "clipboard", "-t", type, "-i"});
    p.waitForStarted(5000);
    p.write(data);
    p.closeWriteChannel();
    // Until the clipboard holds it.
    QElapsedTimer t;
    t.start();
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

struct XClipboard : ::testing::Test {
  void SetUp() override {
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
  box->EnsureText();
  dynamic_cast<CPText*>(box->GetText())->SetTextFromString(u"Gr\u00fc\u00dfe \u20ac");
  deck.selection.SelectObject(box.get(), 0x4);
  ASSERT_EQ(deck.Io()->Copy(), S_OK);
  const QByteArray targets = RunTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
  EXPECT_TRUE(targets.contains("application/x-vlpresent-drawing")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("text/plain;charset=utf-8")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
  EXPECT_EQ(QString::fromUtf8(RunTool("xclip", {"-selection", "clipboard", "-t", "text/plain;charset=utf-8", "-o"})),
            QString::fromUtf8("Gr\u00fc\u00dfe \u20ac"));
  const QImage png = QImage::fromData(RunTool("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_NEAR(png.width(), 200, 4);  // two pixels per point, the outline included
  EXPECT_NEAR(png.height(), 100, 4);
  bool drawn = false;
  for (int y = 0; y < png.height() && !drawn; y += 2)
    for (int x = 0; x < png.width() && !drawn; x += 2) drawn = png.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(drawn);
  // Pasted back from the system clipboard into another document: the drawing data wins.
  Deck target;
  ASSERT_EQ(target.Io()->Paste(), S_OK);
  ASSERT_EQ(target.selection.GetObjectCount(), 1);
  CPSlideObject* pasted = target.selection.GetSelectedObjects()->GetAt(0).get();
  EXPECT_EQ(dynamic_cast<CPText*>(pasted->GetText())->GetText(), u"Gr\u00fc\u00dfe \u20ac");
  EXPECT_FLOAT_EQ(pasted->GetBounds().left, 100);
}

TEST_F(XClipboard, TextAndPicturesFromAnotherProgram) {
  {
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
    EXPECT_FLOAT_EQ(b.right - b.left, w);
    EXPECT_FLOAT_EQ(b.bottom - b.top, h);
  }
  {
    Offer offer("image/png", "no picture at all");
    Deck deck;
    deck.Io()->Paste();
    EXPECT_EQ(deck.selection.GetObjectCount(), 0);
    EXPECT_EQ(deck.slide->ObjectCount(), 0u);
  }
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool tools = !QStandardPaths::findExecutable("Xvfb").isEmpty() && !QStandardPaths::findExecutable("xclip").isEmpty();
  std::unique_ptr<QProcess> xvfb;
  if (tools) {
    const QString display = QStringLiteral(":%1").arg(560 + (QCoreApplication::applicationPid() % 300));
    xvfb = std::make_unique<QProcess>();
    xvfb->start("Xvfb", {display, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    if (xvfb->waitForStarted(5000)) {
      qputenv("DISPLAY", display.toUtf8());
      qputenv("QT_QPA_PLATFORM", "xcb");
      for (int i = 0; i < 40 && !gHaveDisplay; ++i) {  // until the display takes connections
        QProcess probe;
        probe.start("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
        probe.waitForFinished(2000);
        gHaveDisplay = probe.exitStatus() == QProcess::NormalExit && !probe.readAllStandardError().contains("Can't open");
        if (!gHaveDisplay) QThread::msleep(100);
      }
    }
  }
  if (!gHaveDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result;
  {
    QGuiApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (xvfb) {
    xvfb->terminate();
    xvfb->waitForFinished(5000);
  }
  return result;
}
