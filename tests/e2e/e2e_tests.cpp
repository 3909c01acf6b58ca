// The application on a real X server: the main window maps on the 1920 x 1080 screen, its menus open
// with their commands updated, keys reach the frame's accelerators, and a screenshot of the main
// window is kept in the test-output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <set>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/CommandHandlers.h"
#include "app/Startup.h"
#include "app/UiResources.h"
#include "platform/base/Profile.h"
#include "platform/framework/RuntimeClass.h"
#include "tests/oracles/Oracles.h"

namespace {

class ShowRec : public IMP_commands_base {
public:
  static std::vector<std::uint32_t> seen;
  ShowRec() = default;
  explicit ShowRec(CMainFrame*) {}
  void OnCommand(std::uint32_t id) { seen.push_back(id); }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(),
                                           {framework::Command<&ShowRec::OnCommand>(40345)});
    return &map;
  }
};
std::vector<std::uint32_t> ShowRec::seen;

TEST(EndToEnd, TheMainWindowMapsTakesKeysOpensItsMenusAndIsPhotographed) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->geometry().size(), QSize(1920, 1080));
  EXPECT_EQ(screen->depth(), 24);

  vl::RegisterComponents();
  vl::InstallDesktopServices();
  framework::RegisterHandlerClass<ShowRec, CMainFrame>("IMP_commands_mainframe");
  CPApp app;
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  QTest::qWait(200);  // the window manager-less server maps at once; let the first paints land
  EXPECT_TRUE(frame->isMaximized());

  // Keys go through the frame's accelerators before the focused widget.
  frame->activateWindow();
  QTest::keyClick(frame, Qt::Key_F5, Qt::ShiftModifier);
  // Shift+F5 reaches the document first, whose show covers the screen; Esc ends it.
  QWidget* show = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Slide Show")) show = w;
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(ShowRec::seen.empty());
  QTest::keyClick(show, Qt::Key_Escape);
  EXPECT_FALSE(show->isVisible());
  QTest::qWait(200);

  // The File menu opens with its commands updated: New is the application's, Save has no target yet.
  QMenu* file = frame->menuBar()->actions().front()->menu();
  ASSERT_NE(file, nullptr);
  QTimer::singleShot(300, file, [file] { file->close(); });
  file->popup(frame->menuBar()->mapToGlobal(QPoint(5, frame->menuBar()->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  bool newEnabled = false, saveEnabled = true;
  for (QAction* a : file->actions()) {
    if (framework::ui::CommandIdOf(a) == 57600) newEnabled = a->isEnabled();
    if (framework::ui::CommandIdOf(a) == 57603) saveEnabled = a->isEnabled();
  }
  EXPECT_TRUE(newEnabled);
  EXPECT_FALSE(saveEnabled);
  QTest::qWait(400);

  const QPixmap shot = screen->grabWindow(frame->winId());
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 1000);
  const QImage image = shot.toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << "the window shows its bars, not one flat colour";
  const auto path = oracles::TestOutputDir() / "e2e-main-window.png";
  EXPECT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());

  frame->close();
  app.ExitInstance();
  framework::RegisterHandlerClass<IMP_commands_mainframe, CMainFrame>("IMP_commands_mainframe");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication qt(argc, argv);
  return RUN_ALL_TESTS();
}
