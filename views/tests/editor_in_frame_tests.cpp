// The in-place editor in the real application's document window: a text box opened by the pointer,
// typed into, formatted by a request sent through the main frame, closed with Escape, and the whole
// edit undone by one step of the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/tests/AppFixture.h"
#include "app/tests/TextBoxFixture.h"
#include "document/CPDoc.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Machine.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"
#include "views/CPSlideView.h"
#include "views/CPTextEditWnd.h"

namespace {

class Screen final : public base::IMachineFacts {
public:
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {1280, 1024}; }
  base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }
};

struct EditorInFrame : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  EditorInFrame() {
    vl::RegisterDocumentWindows();
    base::SetMachine(std::make_unique<Screen>());
    app = std::make_unique<CPApp>();
    app->SetArguments({});
    EXPECT_TRUE(app->InitInstance());
    QApplication::processEvents();
  }
  ~EditorInFrame() override {
    app.reset();
    base::SetMachine(nullptr);
  }
  CPDoc* Doc() const { return dynamic_cast<CPDoc*>(app->Documents().front()); }
};

TEST_F(EditorInFrame, TypeSelectBoldThroughTheFrameEscapeAndOneUndo) {
  CPDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
  ASSERT_NE(slide, nullptr);
  CPSlideObject* box = app_test::AddTextBox(doc, slide, CPRectF(40, 450, 400, 520), u"x");  // a click on text opens the box
  ASSERT_NE(box, nullptr);
  CPSlideView* view = nullptr;  // the view classes carry no meta-objects of their own
  for (QWidget* w : app->MainFrame()->findChildren<QWidget*>())
    if (!view && w->isVisible()) view = dynamic_cast<CPSlideView*>(w);
  ASSERT_NE(view, nullptr);
  view->InvalidateSlide(true, 1);
  QApplication::processEvents();
  CPPointF at;
  view->SlideToDevice(CPPointF{50, 470}, at);
  const QPoint p(static_cast<int>(at.x), static_cast<int>(at.y));
  // The first click opens the box; the second click of the double click lands in the editor.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
  CPTextEditWnd* ed = view->OwnTextEditor();
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->HasWindow());
  QTest::mouseDClick(ed->Window(), Qt::LeftButton, Qt::NoModifier, ed->Window()->mapFrom(view, p));
  ASSERT_TRUE(ed->HasWindow());
  QTest::keyClick(ed->Window(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(ed->Window(), "Hello");
  ed->SetSel(1, 3);  // "ell"
  CPCharFormatRequest bold;
  bold.format.dwMask = CFM_BOLD;
  bold.format.dwEffects = CFE_BOLD;
  EXPECT_EQ(framework::SendRequest(*app->MainFrame(), request_ids::kFormat, request_ids::kSetCharFormat, bold), 1);
  QTest::keyClick(ed->Window(), Qt::Key_Escape);
  ASSERT_FALSE(ed->HasWindow());
  auto* body = dynamic_cast<CPText*>(box->GetText());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetText(), u"Hello");
  bool bold14 = false;
  for (const CPCharRun& run : body->CharRuns())
    bold14 = bold14 || (run.start == 1 && run.end == 4 && (run.attr.effects & textattr::kBold));
  EXPECT_TRUE(bold14);
  QApplication::processEvents();
  EXPECT_TRUE(view->grab().save(QString::fromStdString((vltest::TempDir("editor_in_frame") / "bold.png").string())));
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"x");
}

}  // namespace
