/*
 * Checks how key presses, bar buttons, popup choices and file filters become command ids or Qt's
 * own forms. Key builds the events for the accelerator tests. Sink hands out a Route whose message
 * map handles command 4 and updates 5; the bar and popup tests send through it and read `ran` to
 * see whether the command arrived. Popups are answered by a timer, because TrackPopupMenu holds
 * the caller until the menu closes.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/framework/ui/Bars.h"
#include "platform/framework/ui/CommandUi.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace {

using framework::ui::AcceleratorTable;

QKeyEvent Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  return QKeyEvent(QEvent::KeyPress, key, mods, text);
}

TEST(Accelerators, VirtualKeysMatchTheirQtKeysAndModifiers) {
  // Each entry is a virtual key, its modifier flags and a command id; 0x74 is F5 and 0x41 is A.
  // Translate answers 0 when no entry fits, so 0 cannot serve as a command id.
  AcceleratorTable table({{0x74, base::kAccelShift, 40345}, {0x41, base::kAccelControl, 57642}, {0x61, 0, 7}});
  EXPECT_EQ(table.Translate(Key(Qt::Key_F5, Qt::ShiftModifier)), 40345u);
  EXPECT_EQ(table.Translate(Key(Qt::Key_F5)), 0u) << "modifiers must agree";
  EXPECT_EQ(table.Translate(Key(Qt::Key_A, Qt::ControlModifier)), 57642u);
  EXPECT_EQ(table.Translate(Key(Qt::Key_1, Qt::KeypadModifier)), 7u) << "0x61 is keypad 1";
  EXPECT_EQ(table.Translate(Key(Qt::Key_1)), 0u) << "the main-row 1 is another key";
  EXPECT_FALSE(table.ShortcutText(40345).isEmpty());
}

TEST(Accelerators, TheFramesNeverTranslateDeleteAKeypadOneOrTheirCharacters) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    bool untranslated;
  };
  // Neither the key nor the modifier decides alone: Ctrl+A is held back while Ctrl+B goes through,
  // and 1 is held back from the keypad but not from the main row.
  const Case cases[] = {
      {Qt::Key_Delete, Qt::NoModifier, {}, true},
      {Qt::Key_A, Qt::ControlModifier, {}, true},
      {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true},
      {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), true},
      {Qt::Key_1, Qt::KeypadModifier, QStringLiteral("1"), true},
      {Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), true},
      {Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false},
      {Qt::Key_F5, Qt::ShiftModifier, {}, false},
      {Qt::Key_B, Qt::ControlModifier, {}, false},
  };
  for (const Case& c : cases) {
    QKeyEvent e = Key(c.key, c.mods, c.text);
    EXPECT_EQ(framework::ui::IsUntranslatedKey(e), c.untranslated) << c.key << " " << c.text.toStdString();
  }
}

// A route with one command handler and one update handler.
class Route : public IMP_commands_base {
public:
  int ran = 0;
  bool enableFive = false;
  void OnFour() { ++ran; }
  void OnUpdateFive(framework::CCmdUI* ui) {
    if (enableFive) ui->Enable(true);
  }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    // The map is static because the caller gets a pointer to it; it is built on the first call and
    // shared by later ones.
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Command<&Route::OnFour>(4),
        framework::Update<&Route::OnUpdateFive>(5),
    });
    return &map;
  }
};

struct Sink final : framework::ui::ICommandSink {
  Route route;
  // The reference points into the sink, so the sink has to outlive the bar or menu that uses it.
  framework::CCmdTarget& CommandRoute() override { return route; }
};

TEST(UpdatePass, ControlsWithoutAHandlerAreDisabledUntilAnUpdateHandlerEnablesThem) {
  Sink sink;
  framework::ui::CVLToolBar bar(1, QStringLiteral("Bar"), &sink, nullptr);
  // Id 4 has a command handler but no update handler, and id 5 the reverse. The command handler is
  // enough to enable 4, while 5 waits until OnUpdateFive calls Enable.
  QToolButton* handled = bar.AddButton(4, QStringLiteral("four"));
  QToolButton* nobody = bar.AddButton(5, QStringLiteral("five"));
  framework::ui::UpdateBar(&bar, sink.route);
  EXPECT_TRUE(handled->isEnabled());
  EXPECT_FALSE(nobody->isEnabled());
  sink.route.enableFive = true;
  framework::ui::UpdateBar(&bar, sink.route);
  EXPECT_TRUE(nobody->isEnabled());
  handled->click();
  EXPECT_EQ(sink.route.ran, 1) << "a control carries its id to the route";
}

TEST(PopupTracking, AChoiceIsReturnedOrRoutedAndADismissalAnswersZero) {
  Sink sink;
  base::MenuItem popup;
  popup.items.push_back({4, u"Four", {}, false});
  popup.items.push_back({5, u"Five", {}, false});
  // Must be called before the menu opens. After 50 ms it presses Down `downs` times and then
  // Return, so 1 picks the first item, id 4; with 0 it presses Escape instead.
  auto pick = [](int downs) {
    QTimer::singleShot(50, [downs] {
      QWidget* menu = QApplication::activePopupWidget();
      if (!menu) return;
      for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, downs ? Qt::Key_Return : Qt::Key_Escape);
    });
  };
  pick(1);
  EXPECT_EQ(framework::ui::TrackPopupMenu(popup, QPoint(10, 10), sink, true), 4u);
  EXPECT_EQ(sink.route.ran, 0) << "returned, not sent";
  pick(1);
  EXPECT_EQ(framework::ui::TrackPopupMenu(popup, QPoint(10, 10), sink, false), 4u);
  EXPECT_EQ(sink.route.ran, 1) << "routed as if from a menu";
  // A dismissal gives 0, so an item with id 0 could not be told from it.
  pick(0);
  EXPECT_EQ(framework::ui::TrackPopupMenu(popup, QPoint(10, 10), sink, true), 0u);
}

TEST(FileDialogs, FiltersBecomeQtNameFilters) {
  // Fields between the bars pair up as label and patterns, semicolons become spaces, and the empty
  // fields at the end add no filter.
  EXPECT_EQ(framework::ui::ParseFilter(QStringLiteral("Presentations|*.pptx;*.pptm|All Files|*.*|||")),
            (QStringList{QStringLiteral("Presentations (*.pptx *.pptm)"), QStringLiteral("All Files (*.*)")}));
}

}  // namespace
