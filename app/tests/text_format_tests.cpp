// The text formatting commands: what reaches the route as format requests, the caches, the toggles,
// the combos and the font dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/TextFormatCommands.h"
#include "app/tests/AppFixture.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/ui/CommandUi.h"

namespace {

// Stands for whoever answers the format requests (the editor or the selected objects).
class Answerer : public IMP_commands_base {
public:
  // The app builds the handler itself through the registered class, so a test has no other handle
  // on the instance; the constructor that takes the frame leaves it here.
  static Answerer* last;
  Answerer() = default;
  explicit Answerer(CMainFrame*) { last = this; }
  ~Answerer() override {
    // Clears the pointer only when it still names this object, so a newer instance that has taken
    // its place stays reachable.
    if (last == this) last = nullptr;
  }
  bool answer = false;
  CHARFORMAT2W shown;  // what a get answers
  PARAFORMAT2 para;
  std::vector<CHARFORMAT2W> sets;
  std::vector<PARAFORMAT2> paraSets;
  std::vector<std::int32_t> grows, cases, anchors;
  // The request is recorded even when `answer` is false, so a test can tell a command that sent
  // nothing from one that was sent and turned down.
  void OnSetChar(CPCharFormatRequest* r, std::int32_t* result) {
    sets.push_back(r->format);
    *result = answer ? 1 : 0;
  }
  // With `answer` false neither the format nor the result is touched, which the sender sees as
  // nobody answering. Otherwise the whole structure is overwritten by `shown`, so the sender's own
  // cbSize is saved first and put back after the copy.
  void OnGetChar(CPCharFormatRequest* r, std::int32_t* result) {
    if (!answer) return;
    const UINT size = r->format.cbSize;
    r->format = shown;
    r->format.cbSize = size;
    *result = 1;
  }
  void OnSetPara(CPParaFormatRequest* r, std::int32_t* result) {
    paraSets.push_back(r->format);
    *result = answer ? 1 : 0;
  }
  void OnGetPara(CPParaFormatRequest* r, std::int32_t* result) {
    if (!answer) return;
    r->format = para;
    *result = 1;
  }
  // Case and grow requests are taken whatever `answer` says; they record the value behind the
  // pointer at the time of the call, not the pointer.
  void OnCase(std::int32_t* id, std::int32_t* result) {
    cases.push_back(*id);
    *result = 1;
  }
  void OnGrow(std::int32_t* grow, std::int32_t* result) {
    grows.push_back(*grow);
    *result = 1;
  }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    // A function static, built on the first call, so the pointer returned stays valid for later
    // messages. The base class's map is passed in as the parent of this one.
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Notify<&Answerer::OnSetChar>(1000, 1325),
        framework::Notify<&Answerer::OnGetChar>(1000, 1326),
        framework::Notify<&Answerer::OnSetPara>(1000, 1327),
        framework::Notify<&Answerer::OnGetPara>(1000, 1328),
        framework::Notify<&Answerer::OnCase>(1000, 1331),
        framework::Notify<&Answerer::OnGrow>(1000, 1332),
    });
    return &map;
  }
};
Answerer* Answerer::last = nullptr;

// Replaces one handler class on the frame's route before the app is built, because InitInstance is
// what leads to the Answerer being created. Tests then drive commands through the frame and read
// what arrived in A().
struct TextFormat : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  CMainFrame* frame = nullptr;
  TextFormat() {
    // The drawing-format slot stands behind the text handler on the frame's route.
    framework::RegisterHandlerClass<Answerer, CMainFrame>("IMP_commands_drawing_format");
    app = std::make_unique<CPApp>();
    EXPECT_TRUE(app->InitInstance());
    frame = app->MainFrame();
  }
  // The app goes first, and the Answerer with it, before the real class is registered again.
  // Registration and dialog driver are both set through free functions and outlive the fixture, so
  // leaving either in place would carry over into the next test.
  ~TextFormat() override {
    app.reset();
    framework::RegisterHandlerClass<IMP_commands_drawing_format, CMainFrame>("IMP_commands_drawing_format");
    text_format::SetFontDialogDriver(nullptr);
  }
  Answerer& A() { return *Answerer::last; }
  // Runs one update pass for the id and hands back the object, so a test can read Enabled() and
  // Checked(). The pass also makes the text handler ask the route for the current format, which is
  // why tests call it for its effect alone.
  framework::CCmdUI Update(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*frame, true);
    return ui;
  }
};

TEST_F(TextFormat, WithNothingToAnswerEveryFormattingCommandIsDisabled) {
  ASSERT_NE(Answerer::last, nullptr);
  // `answer` is still false here, so the gets go unanswered and the whole list of ids has to come
  // out disabled.
  for (std::uint32_t id : {42007u, 42008u, 42009u, 42011u, 42014u, 42015u, 42013u, 42012u, 40265u, 40266u, 40267u,
                           42039u, 42040u, 42100u, 42101u, 42105u, 42041u, 40208u, 42307u, 42308u}) {
    // The group's query first, as the bars' order has it.
    Update(42007), Update(42014), Update(40265);
    EXPECT_FALSE(Update(id).Enabled()) << id;
  }
}

TEST_F(TextFormat, BoldTwiceWithoutAnUpdateSendsBoldOnThenOff) {
  A().answer = true;
  Update(42007);
  // Routed without the update pass that follows a command from the bars.
  frame->OnCommand(42007);
  // A().shown was never made bold, so the second send can only turn bold off if the first command
  // changed the handler's cached state itself.
  frame->OnCommand(42007);
  ASSERT_EQ(A().sets.size(), 2u);
  EXPECT_EQ(A().sets[0].dwMask, 0x1u);
  EXPECT_EQ(A().sets[0].dwEffects & 0x1, 0x1u);
  EXPECT_EQ(A().sets[1].dwEffects & 0x1, 0u);
  // Shown bold: the check follows the answer.
  A().shown.dwMask = 0x1;
  // The mask says which attributes are uniform and the effects say their value. Only bit 0x1 is
  // set in both, so 42007 is checked while 42008, whose bit is missing, is not.
  A().shown.dwEffects = 0x1;
  EXPECT_EQ(Update(42007).Checked(), 1);
  EXPECT_EQ(Update(42008).Checked(), 0);
}

TEST_F(TextFormat, TheAlignmentAlreadyShownSendsNothingAndBulletsToggle) {
  A().answer = true;
  A().para.wAlignment = 3;
  EXPECT_EQ(Update(42014).Checked(), 1);
  EXPECT_EQ(Update(42015).Checked(), 0);
  frame->ExecuteCommand(42014);
  EXPECT_TRUE(A().paraSets.empty()) << "centre is shown already";
  // Alignment differs from the 3 shown, so this one is sent, and with a mask of PFM_ALIGNMENT
  // alone so that other paragraph settings are left as they are.
  frame->ExecuteCommand(42013);
  ASSERT_EQ(A().paraSets.size(), 1u);
  EXPECT_EQ(A().paraSets[0].dwMask, PFM_ALIGNMENT);
  EXPECT_EQ(A().paraSets[0].wAlignment, 2);
  frame->ExecuteCommand(42012);
  ASSERT_EQ(A().paraSets.size(), 2u);
  EXPECT_EQ(A().paraSets[1].dwMask, PFM_NUMBERING);
  EXPECT_EQ(A().paraSets[1].wNumbering, 1);
  frame->ExecuteCommand(42103);
  frame->ExecuteCommand(42039);
  frame->ExecuteCommand(42040);
  EXPECT_EQ(A().cases, (std::vector<std::int32_t>{42103}));
  // The two commands share one request and differ only in its value: 42039 sends 1 and 42040 sends
  // 0.
  EXPECT_EQ(A().grows, (std::vector<std::int32_t>{1, 0}));
  frame->ExecuteCommand(42041);
  // This is the first character request of the test; the alignment, numbering, case and grow
  // commands before it went out as other requests.
  ASSERT_EQ(A().sets.size(), 1u);
  EXPECT_EQ(A().sets[0].dwMask, 0u) << "clear formatting sends an empty mask";
}

TEST_F(TextFormat, TheCombosShowTheAnswerAndSendSizesInTwips) {
  A().answer = true;
  QComboBox name, size;
  name.setEditable(true);
  size.setEditable(true);
  framework::ui::SetCommandId(&name, 42307);
  framework::ui::SetCommandId(&size, 42308);
  const std::u16string face = u"Liberation Sans";
  std::copy(face.begin(), face.end(), A().shown.szFaceName);
  A().shown.dwMask = CFM_FACE | CFM_SIZE;
  // A twip is a twentieth of a point, so 210 / 20 gives the 10.5 expected in the size combo.
  A().shown.yHeight = 210;
  framework::ui::WidgetCmdUI(&name).DoUpdate(*frame, true);
  framework::ui::WidgetCmdUI(&size).DoUpdate(*frame, true);
  EXPECT_EQ(name.currentText(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(size.currentText(), QStringLiteral("10.5"));
  // szFaceName still holds the old name, but without CFM_FACE in the mask it must not be shown, so
  // the combo goes empty.
  A().shown.dwMask = CFM_SIZE;  // mixed faces
  framework::ui::WidgetCmdUI(&name).DoUpdate(*frame, true);
  EXPECT_EQ(name.currentText(), QString());
  // A size text of 0 twips or less sends nothing; 12 points are 240 twips.
  struct Case {
    const char* text;
    std::size_t sends;
  };
  // The recorded sends are cleared on each round, so after the loop only those of the last case
  // remain. "12" has to stay last for the checks below: 12 * 20 = 240.
  for (const Case& c : {Case{"0", 0}, Case{"-3", 0}, Case{"abc", 0}, Case{"12", 1}}) {
    A().sets.clear();
    size.setEditText(QString::fromLatin1(c.text));
    framework::ui::ControlNotifyRecord r;
    r.control = &size;
    framework::SendRequest(*frame, 42308, framework::ui::kControlExecute, r);
    EXPECT_EQ(A().sets.size(), c.sends) << c.text;
  }
  ASSERT_EQ(A().sets.size(), 1u);
  EXPECT_EQ(A().sets[0].yHeight, 240);
  EXPECT_EQ(A().sets[0].dwMask, CFM_SIZE);
  EXPECT_EQ(text_format::GetTwipSize(QStringLiteral("10.5")), 210);
  EXPECT_EQ(text_format::TwipsToPointString(240), QStringLiteral("12"));
}

TEST_F(TextFormat, TheFontComboIsNotRefreshedWhileItHasTheFocus) {
  A().answer = true;
  A().shown.dwMask = CFM_FACE;
  const std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), A().shown.szFaceName);
  QComboBox name;
  name.setEditable(true);
  framework::ui::SetCommandId(&name, 42307);
  name.show();
  name.activateWindow();
  name.setFocus();
  QApplication::processEvents();
  // In an editable combo either the box or its line edit may report the focus. Some platforms give
  // a test window no focus at all, and then the rule can't be tried.
  if (!name.hasFocus() && !name.lineEdit()->hasFocus()) GTEST_SKIP() << "no focus on this platform";
  // Stands for a name half typed by the user; a refresh now would replace it with "DejaVu Sans".
  name.setEditText(QStringLiteral("Typ"));
  framework::ui::WidgetCmdUI(&name).DoUpdate(*frame, true);
  EXPECT_EQ(name.currentText(), QStringLiteral("Typ"));
}

TEST_F(TextFormat, TheFontDialogKeepsBoldTextBoldAndHeavyWeightsCountAsBold) {
  A().answer = true;
  // The high bit is CFM_SIZE and the low three are bold, italic and underline. With only 0x1 in
  // the effects, the text is uniformly bold and neither italic nor underlined.
  A().shown.dwMask = 0x80000007;
  A().shown.dwEffects = 0x1;
  A().shown.yHeight = 360;
  Update(42007);
  int seenWeight = 0;
  text_format::SetFontDialogDriver([&](const QFont& initial, const QColor& c) {
    seenWeight = initial.weight();
    // Gives back the font and colour it was handed, as if OK were pressed without a change.
    return std::optional<text_format::FontChoice>({initial, c});
  });
  frame->ExecuteCommand(40208);
  EXPECT_EQ(seenWeight, QFont::Bold);
  ASSERT_EQ(A().sets.size(), 1u);
  // The dialog settles every attribute it offers, so the mask sent is wider than the one shown:
  // size, colour, face and character set in the high bits, and the four low effect bits.
  EXPECT_EQ(A().sets[0].dwMask, 0xE800000Fu);
  EXPECT_EQ(A().sets[0].dwEffects & 0x1, 0x1u) << "OK without a change keeps it bold";
  // 360 twips are 18 points; the size has to survive the way into the QFont and back.
  EXPECT_EQ(A().sets[0].yHeight, 360);
  // These weights place the limit for bold above 500 and at 600 or below.
  for (auto [weight, bold] : {std::pair{900, true}, std::pair{600, true}, std::pair{500, false}}) {
    // The init-capture copies the weight into the driver, since a structured binding can't be
    // captured by name before C++20.
    text_format::SetFontDialogDriver([weight = weight](const QFont& initial, const QColor& c) {
      QFont f = initial;
      f.setWeight(static_cast<QFont::Weight>(weight));
      return std::optional<text_format::FontChoice>({f, c});
    });
    A().sets.clear();
    frame->ExecuteCommand(40208);
    ASSERT_EQ(A().sets.size(), 1u);
    EXPECT_EQ((A().sets[0].dwEffects & 0x1) != 0, bold) << weight;
  }
  // Cancel sends nothing.
  text_format::SetFontDialogDriver([](const QFont&, const QColor&) { return std::optional<text_format::FontChoice>(); });
  A().sets.clear();
  frame->ExecuteCommand(40208);
  EXPECT_TRUE(A().sets.empty());
}

}  // namespace
