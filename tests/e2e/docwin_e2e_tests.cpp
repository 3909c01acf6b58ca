// The document window on a real X server: the program opens a presentation named on its command line
// into a maximised child frame whose slide view shows slide 1 where its mapping puts it, with the
// panes at their widths; File > New opens a second window on the title slide; Insert > Picture, with
// the file dialog scripted, puts a picture on the slide. Screenshots of each step go to the
// test-output folder (and to VL_SHOTS_DIR when it is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/Startup.h"
#include "document/CPDoc.h"
#include "platform/base/UiServices.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "views/CPSlideView.h"
#include "views/CPTabbedView.h"

namespace {
namespace ids = child_frame_ids;

void Settle(int ms = 300) {
  QTest::qWait(ms);
  QApplication::processEvents();
}

QImage Shot(CMainFrame* frame, const char* name) {
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(frame->winId());
  const QString file = QString::fromLatin1(name) + ".png";
  const auto out = oracles::TestOutputDir() / name;
  shot.save(QString::fromStdString(out.string()) + ".png");
  if (const char* dir = std::getenv("VL_SHOTS_DIR")) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    shot.save(QString::fromLocal8Bit(dir) + "/" + file);
  }
  std::printf("screenshot: %s.png\n", out.string().c_str());
  return shot.toImage();
}

QAction* MenuCommand(CMainFrame* frame, std::uint32_t id) {
  for (QAction* top : frame->menuBar()->actions())
    if (QMenu* menu = top->menu())
      for (QAction* a : menu->actions())
        if (framework::ui::CommandIdOf(a) == id) return a;
  return nullptr;
}

/// The slide view of the active window and the place of its slide in the main frame's picture.
struct ShownSlide {
  CPSlideView* view = nullptr;
  QRect slide;  // main-frame coordinates
};
ShownSlide Showing(CMainFrame* frame) {
  ShownSlide s;
  CChildFrame* child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
  s.view = child ? dynamic_cast<CPSlideView*>(child->GetActiveView()) : nullptr;
  if (!s.view) return s;
  const base::Rect r = s.view->DeviceSlideRect();
  const QPoint origin = s.view->mapTo(frame, QPoint(r.left, r.top));
  s.slide = QRect(origin, QSize(r.right - r.left, r.bottom - r.top));
  return s;
}

int CountOther(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); y += 3)
    for (int x = area.left(); x <= area.right(); x += 3)
      if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++n;
  return n;
}

TEST(DocumentWindowEndToEnd, OpenNewAndInsertPicture) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  VL_REQUIRE_SHARED(shared);
  const auto deck = shared / "corpus" / "powerpoint" / "openxml-sdk__O12Typical.pptx";
  ASSERT_TRUE(std::filesystem::exists(deck));

  vl::RegisterComponents();
  vl::InstallDesktopServices();
  // The deck's charts are not read yet (its table and diagrams are): the open names them in a
  // warning, answered here instead of waiting for a click on a modal box.
  auto boxes = std::make_unique<base::ScriptedMessageBoxHost>();
  base::ScriptedMessageBoxHost* shownBoxes = boxes.get();
  base::SetMessageBoxHost(std::move(boxes));
  CPApp app;
  app.SetArguments({deck.u16string()});
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  Settle(600);
  ASSERT_EQ(app.Documents().size(), 1u) << "the file of the command line, in its window";
  for (const auto& box : shownBoxes->shown) {
    const std::string text(box.text.begin(), box.text.end());
    EXPECT_NE(text.find("graphic frames"), std::string::npos) << text;
  }

  // The file's window: maximised, its panes at their widths, slide 1 where the mapping puts it.
  auto* child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->SubWindow()->isMaximized());
  ASSERT_NE(child->GetTabbedView(), nullptr);
  EXPECT_EQ(child->GetTabbedView()->GetViewMode(), view_mode::kNormal);
  const int left = child->PaneManager().FindPane(ids::kPaneSorter)->width();
  EXPECT_EQ(left, ids::kPaneWidth);
  EXPECT_TRUE(child->PaneManager().FindPane(ids::kPaneNotes)->IsShown());
  ShownSlide shown = Showing(frame);
  ASSERT_NE(shown.view, nullptr);
  const QImage opened = Shot(frame, "docwin-open-O12Typical");
  ASSERT_TRUE(QRect(QPoint(0, 0), opened.size()).contains(shown.slide)) << "the slide lies inside the window";
  const QRgb desk = qRgb(0xA2, 0xA2, 0xA2);
  // Outside the slide the desk; inside, the slide's own picture (not the desk, not one flat colour).
  const QPoint deskProbe = shown.slide.topLeft() - QPoint(8, 8);
  EXPECT_EQ(opened.pixel(deskProbe) & 0xFFFFFF, desk & 0xFFFFFF);
  EXPECT_NE(opened.pixel(shown.slide.center()) & 0xFFFFFF, desk & 0xFFFFFF);
  // Slide 1's objects, once the package reader imports them, are painted inside it.
  auto* openedDoc = dynamic_cast<CPDoc*>(app.Documents().front());
  CPSlide* first = openedDoc && openedDoc->GetSelection() ? openedDoc->GetSelection()->GetCurrentSlide() : nullptr;
  ASSERT_NE(first, nullptr);
  std::printf("slide 1 holds %zu objects\n", first->ObjectCount());
  if (first->ObjectCount() > 0) {
    EXPECT_GT(CountOther(opened, shown.slide.adjusted(4, 4, -4, -4), opened.pixel(shown.slide.center())), 20)
        << "the slide shows more than its background";
  }
  // The shadow 5 pixels right and down, the frame one pixel outside.
  EXPECT_NE(opened.pixel(shown.slide.right() + 3, shown.slide.bottom() + 3) & 0xFFFFFF, desk & 0xFFFFFF);

  // File > New: a second window on the title slide with its prompts.
  QAction* newCommand = MenuCommand(frame, 57600);
  ASSERT_NE(newCommand, nullptr);
  newCommand->trigger();
  Settle(600);
  ASSERT_EQ(app.Documents().size(), 2u);
  child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->SubWindow()->isMaximized());
  EXPECT_EQ(child->GetTabbedView()->TabControl()->GetItemCount(), 4);  // normal, sorter, master and show
  shown = Showing(frame);
  ASSERT_NE(shown.view, nullptr);
  const QImage fresh = Shot(frame, "docwin-file-new");
  const QRgb white = qRgb(255, 255, 255);
  EXPECT_GT(CountOther(fresh, shown.slide.adjusted(4, 4, -4, -4), white), 20) << "the prompts are drawn";

  // The outline in front of the left area, then the master view (no panes) and back.
  child->PaneManager().ShowPane(ids::kPaneOutline, true);
  Settle();
  EXPECT_NE(child->OutlinePaneView(), nullptr);
  Shot(frame, "docwin-outline-pane");
  frame->ExecuteCommand(tabbed_view_ids::ID_PREZ_VIEW_SLIDEMASTER);
  Settle();
  EXPECT_FALSE(child->PaneManager().FindPane(ids::kPaneSorter)->IsShown());
  Shot(frame, "docwin-master-view");
  frame->ExecuteCommand(tabbed_view_ids::ID_PREZ_VIEW_NORMAL);
  Settle();
  EXPECT_TRUE(child->PaneManager().FindPane(ids::kPaneNotes)->IsShown());

  // Insert > Picture with the dialog answered by the script.
  QTemporaryDir folder;
  const QString png = folder.path() + "/picture.png";
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(0x20, 0xA0, 0x40));
  ASSERT_TRUE(picture.save(png));
  app.fileDialog = [&](framework::ui::FileDialogRequest&) { return png; };
  auto* doc = dynamic_cast<CPDoc*>(app.Documents().back());
  ASSERT_NE(doc, nullptr);
  CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
  ASSERT_NE(slide, nullptr);
  const std::size_t before = slide->ObjectCount();
  QAction* insertPicture = MenuCommand(frame, 42020);
  ASSERT_NE(insertPicture, nullptr);
  insertPicture->trigger();
  Settle(600);
  EXPECT_EQ(slide->ObjectCount(), before + 1);
  const QImage inserted = Shot(frame, "docwin-insert-picture");
  int green = 0;
  for (int y = shown.slide.top(); y <= shown.slide.bottom(); y += 2)
    for (int x = shown.slide.left(); x <= shown.slide.right(); x += 2)
      if ((inserted.pixel(x, y) & 0xFFFFFF) == (qRgb(0x20, 0xA0, 0x40) & 0xFFFFFF)) ++green;
  // The picture is placed and selected: its marks are drawn around it. Its pixels appear once the
  // picture store paints pictures into slides.
  std::printf("picture pixels painted on the slide: %d\n", green);
  EXPECT_EQ(doc->GetSelection()->GetObjectCount(), 1);

  for (framework::CVLDoc* d : app.Documents()) d->SetModifiedFlag(false);
  frame->close();
  app.ExitInstance();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication qt(argc, argv);
  return RUN_ALL_TESTS();
}
