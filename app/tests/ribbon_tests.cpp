// The ribbon and the classic bars of the main frame: the documents, the tabs, groups and controls they
// give, the galleries, the contextual tab, the zoom box and the bar style.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <sstream>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/CPOptionsSheet.h"
#include "app/CPRequests.h"
#include "app/MainFrameHandlers.h"
#include "app/RibbonIcons.h"
#include "app/RibbonShapes.h"
#include "app/SelectionHandlers.h"
#include "app/tests/AppFixture.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/ui/SmallControls.h"

using framework::ui::CVLGallery;
using framework::ui::CVLRibbonBar;
using framework::ui::CVLRibbonGroup;
using framework::ui::CVLRibbonTab;

namespace {

// Binary mode keeps the byte order mark and the zero bytes of UTF-16 text as they stand on disk. A
// file that cannot be opened gives an empty vector, not an error, so a wrong path shows up in the
// caller's size check or as a refused document.
std::vector<std::byte> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator make this a variable; without them the line
  // would declare a function.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  // The data pointer of an empty vector may be null, which memcpy must not be given even for zero
  // bytes.
  if (!chars.empty()) std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}
std::string ResourcePath(const std::string& name) { return std::string(VL_SOURCE_RESOURCES) + "/ribbon/" + name; }

// What the frame's own handler and the route below it see: commands, requests, selection answers.
class Recorder : public IMP_commands_mainframe {
public:
  // The frame makes its handler itself, from the registered class, so this pointer is the tests'
  // way to reach it. Only the constructor that takes an owner sets it.
  static Recorder* last;
  Recorder() = default;
  explicit Recorder(CMainFrame* owner) : IMP_commands_mainframe(owner) { last = this; }
  ~Recorder() override {
    // The comparison matters when two recorders overlap: the older one, destroyed later, must not
    // clear the pointer to the newer one.
    if (last == this) last = nullptr;
  }
  // Ids in the order they were sent, without probes; a test that checks a second command clears
  // the list first.
  std::vector<std::uint32_t> commands;
  // What the requests carried: the gallery item ids for new slides and layouts, whole percents for
  // the zooms.
  std::vector<std::int32_t> newSlides, layouts, zooms;
  // 0 answers that the selection is empty, 1 that there is one. Not answering at all is a third
  // case, the one of a frame without a view.
  int selectionAnswer = -1;  // -1: not answered
  // A factor, not a percent: 0.75 stands for 75%. Zero or less leaves the zoom query unanswered.
  float zoom = 0.0f;
  bool OnCmdMsg(framework::CmdMsg& msg) override {
    // Commands from 40208 to 40460, both included, stop here, so a test sees the id without the
    // real action running. Ids outside, such as 42187 for the options, go on to the real handler.
    if (msg.kind == framework::CmdKind::Command && msg.id >= 40208 && msg.id <= 40460) {
      // A probe is claimed like a command but left out of the list, so the tests compare only what
      // was really sent.
      if (!msg.probe) commands.push_back(msg.id);
      return true;
    }
    return IMP_commands_mainframe::OnCmdMsg(msg);
  }
  // The flag carries the answer and a result of 1 says that there is one. Returning early leaves
  // both as the sender set them.
  void OnHas(std::uint8_t* flag, std::int32_t* result) {
    if (selectionAnswer < 0) return;
    *flag = static_cast<std::uint8_t>(selectionAnswer);
    *result = 1;
  }
  void OnNewSlide(std::int32_t* item, std::int32_t* result) {
    newSlides.push_back(*item);
    *result = 1;
  }
  void OnLayout(std::int32_t* item, std::int32_t* result) {
    layouts.push_back(*item);
    *result = 1;
  }
  // Each pick as kind and extra, in order. The armed pair is the latest pick, and a kind of 0 in
  // it means that no tool is armed.
  std::vector<std::pair<std::int32_t, std::int32_t>> picked;
  std::pair<std::int32_t, std::int32_t> armed{0, 0};
  // Keeps the pick twice: in the list for the test to compare, and as the armed tool that
  // OnToolQuery gives back at the next update of the gallery.
  void OnShapePicked(ribbon_shapes::CPShapeGalleryRequest* r, std::int32_t* result) {
    picked.emplace_back(r->kind, r->extra);
    armed = {r->kind, r->extra};
    *result = 1;
  }
  // Writes the armed tool into the sender's own request. With nothing armed the request stays
  // untouched and unanswered.
  void OnToolQuery(ribbon_shapes::CPShapeGalleryRequest* r, std::int32_t* result) {
    if (armed.first == 0) return;
    r->header.control = 0xFFFFFFFFu;
    r->kind = armed.first;
    r->extra = armed.second;
    *result = 1;
  }
  std::vector<std::int32_t> sliderMoves;
  // The percent that the two update handlers below show, 0 for none. OnSlider sets it, and a test
  // can set it directly to play a zoom that came from elsewhere.
  int paneZoom = 0;
  // Stores the value as well as recording it, so the next update carries the slider's own move
  // back to both panes.
  void OnSlider(std::int32_t* percent, std::int32_t* result) {
    sliderMoves.push_back(*percent);
    paneZoom = *percent;
    *result = 1;
  }
  // The text pane gets the percent sign, 150 giving "150%", while the slider's handler below
  // passes the bare number "150". Without a zoom neither pane is touched.
  void OnUpdateZoomText(framework::CCmdUI* ui) {
    if (paneZoom) ui->SetText(QStringLiteral("%1%").arg(paneZoom).toStdU16String());
  }
  void OnUpdateSlider(framework::CCmdUI* ui) {
    if (paneZoom) ui->SetText(QString::number(paneZoom).toStdU16String());
  }
  void OnGetZoom(CPZoomRequest* r, std::int32_t* result) {
    if (zoom <= 0) return;
    r->zoom = zoom;
    *result = 1;
  }
  // Turns the factor into a whole percent. The added half rounds to the nearest, since the cast
  // cuts off the fraction: 1.5 gives 150.5 and then 150, and a product that lands just under a
  // whole number is not recorded one too low.
  void OnSetZoom(CPZoomRequest* r, std::int32_t* result) {
    zooms.push_back(static_cast<std::int32_t>(r->zoom * 100 + 0.5f));
    *result = 1;
  }

protected:
  // Puts the recorder's entries on top of the map of the real handler, which is given as the base
  // map. A notification is told apart by both numbers: 42142 stands twice, with 1124 for a pick
  // and 1125 for the tool query, and 1001 twice, for getting and setting the zoom.
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_mainframe::GetMessageMap(), {
        framework::Notify<&Recorder::OnHas>(1002, 309),
        framework::Notify<&Recorder::OnNewSlide>(17294, 400),
        framework::Notify<&Recorder::OnLayout>(17308, 400),
        framework::Notify<&Recorder::OnGetZoom>(1001, 202),
        framework::Notify<&Recorder::OnSetZoom>(1001, 201),
        framework::Notify<&Recorder::OnShapePicked>(42142, 1124),
        framework::Notify<&Recorder::OnSlider>(42389, 2258),
        framework::Update<&Recorder::OnUpdateZoomText>(40206),
        framework::Update<&Recorder::OnUpdateSlider>(42389),
        framework::Notify<&Recorder::OnToolQuery>(42142, 1125),
    });
    return &map;
  }
};
Recorder* Recorder::last = nullptr;

// Runs the real application with a Recorder in the place of the main frame's command handler.
// Start is a step of its own, so a test can do without the frame, or start a second time after
// dropping the first application.
struct Ribbon : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  CMainFrame* frame = nullptr;
  // Registered under the name of the real handler, and before Start, because the frame looks the
  // class up while it is being built.
  Ribbon() { framework::RegisterHandlerClass<Recorder, CMainFrame>("IMP_commands_mainframe"); }
  // A failed ASSERT leaves only this function and not the test that called it, so the frame may
  // still be null afterwards.
  void Start() {
    app = std::make_unique<CPApp>();
    ASSERT_TRUE(app->InitInstance());
    frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Recorder::last, nullptr);
  }
  ~Ribbon() override {
    // The application goes first, while its handler class is still the registered one; then the
    // real class is put back for the tests that follow in the same process.
    app.reset();
    framework::RegisterHandlerClass<IMP_commands_mainframe, CMainFrame>("IMP_commands_mainframe");
  }
  // Null in the classic style. The bar is asked for anew at each call, so no pointer outlives a
  // change of style.
  CVLRibbonBar* Bar() { return frame->RibbonBar(); }
  // The command ids in the order in which the controls stand in the group, so that a comparison
  // checks the places as well as the presence.
  std::vector<std::uint32_t> Ids(CVLRibbonGroup* g) {
    std::vector<std::uint32_t> ids;
    for (QWidget* c : g->Controls()) ids.push_back(framework::ui::CommandIdOf(c));
    return ids;
  }
};

TEST(RibbonDocuments, TheResourcesAreUtf16AndGiveTheTabsGroupsAndControlsLeavingOutSuffixedElements) {
  const std::vector<std::byte> home = ReadFile(ResourcePath("ribbon-18090.xml"));
  ASSERT_GT(home.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(home[0]), 0xFF);  // UTF-16 little-endian with its mark
  EXPECT_EQ(static_cast<unsigned char>(home[1]), 0xFE);
  auto tabs = framework::ui::ParseRibbonXml(home);
  ASSERT_TRUE(tabs);
  // An ASSERT, as the next line takes the first element; the same holds for the other size checks
  // before an index.
  ASSERT_EQ(tabs->size(), 1u);
  const auto& tab = (*tabs)[0];
  EXPECT_EQ(tab.caption, u"Home");
  EXPECT_EQ(tab.id, 40268u);
  std::vector<std::uint32_t> groups;
  for (const auto& g : tab.groups) groups.push_back(g.id);
  // The groups keep the order of the document. The indexes used below rest on it: 4 is group 40285
  // and 2 is group 40282.
  EXPECT_EQ(groups, (std::vector<std::uint32_t>{40281, 40286, 40282, 40283, 40285, 40280}));
  // Editing: Find, Replace and the Select pop-up are not implemented; the Select button and Select All stay.
  std::vector<std::uint32_t> editing;
  for (const auto& c : tab.groups[4].controls) editing.push_back(c.id);
  EXPECT_EQ(editing, (std::vector<std::uint32_t>{42019, 57642}));
  const auto& font = tab.groups[2];
  EXPECT_TRUE(font.optionButton);
  EXPECT_EQ(font.optionId, 40323u);
  EXPECT_TRUE(font.groupControls);
  ASSERT_EQ(font.controls.size(), 11u);
  EXPECT_EQ(font.controls[5].caption, u"Bold");
  EXPECT_TRUE(font.controls[5].beginGroup);
  EXPECT_EQ(font.controls[10].type, 4);
  EXPECT_TRUE(font.controls[10].colorPopup);
  EXPECT_EQ(font.controls[10].menu, 42010u);

  auto show = framework::ui::ParseRibbonXml(ReadFile(ResourcePath("ribbon-18093.xml")));
  ASSERT_TRUE(show);
  ASSERT_EQ((*show)[0].groups.size(), 3u) << "the animation group is not used";
  const auto& transition = (*show)[0].groups[2];
  EXPECT_EQ(transition.controls[0].width, 200);
  EXPECT_EQ(transition.controls[0].dropDownWidth, 100);
  EXPECT_EQ(transition.controls[4].type, 6);
  EXPECT_TRUE(transition.controls[4].spin);
  EXPECT_EQ((*show)[0].groups[0].controls.size(), 2u) << "the custom show is not used";

  auto icons = framework::ui::ParseIconXml(ReadFile(ResourcePath("icons-18094.xml")));
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->size(), 86u);
  auto ribbonIcons = framework::ui::ParseIconXml(ReadFile(ResourcePath("icons-18095.xml")));
  ASSERT_TRUE(ribbonIcons);
  ASSERT_EQ(ribbonIcons->size(), 9u);
  EXPECT_EQ((*ribbonIcons)[8].command, 40390u);
  EXPECT_EQ((*ribbonIcons)[8].icon32, 40462u);
}

// Takes no input, elements left open and a well-formed document with another root. A refusal has
// to come with a text in the error argument, not just with an empty result.
TEST(RibbonDocuments, BrokenOrForeignDocumentsAreRefused) {
  const char* cases[] = {"", "<XTPRibbonBar><XTPRibbonTab caption='a'>", "<other/>", "\xff\xfe<\0x\0"};
  for (const char* text : cases) {
    const std::string s(text);
    std::vector<std::byte> bytes(s.size());
    if (!s.empty()) std::memcpy(bytes.data(), s.data(), s.size());
    std::string error;
    EXPECT_FALSE(framework::ui::ParseRibbonXml(bytes, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// Does without Start, since icons are drawn from their ids alone and need no frame. All missing
// ids are gathered first, so one run names every one of them.
TEST_F(Ribbon, EveryIconIdOfTheTablesAndDocumentsIsDrawn) {
  std::vector<std::uint32_t> missing;
  for (const char* name : {"icons-18094.xml", "icons-18095.xml"}) {
    const auto table = framework::ui::ParseIconXml(ReadFile(ResourcePath(name)));
    ASSERT_TRUE(table);
    // An id of 0 means that the entry has no icon of that size, so it is skipped. The tables are
    // tried at 16 pixels and the ribbon documents at 32.
    for (const auto& e : *table)
      for (std::uint32_t id : {e.icon16, e.icon32})
        if (id && ribbon_icons::Draw(id, 16).isNull()) missing.push_back(id);
  }
  for (std::uint32_t r : ribbon_ids::kRibbonResources) {
    const auto tabs = framework::ui::ParseRibbonXml(ReadFile(ResourcePath("ribbon-" + std::to_string(r) + ".xml")));
    ASSERT_TRUE(tabs);
    for (const auto& tab : *tabs)
      for (const auto& g : tab.groups)
        for (const auto& c : g.controls)
          for (std::uint32_t id : {c.icon16, c.icon32})
            if (id && ribbon_icons::Draw(id, 32).isNull()) missing.push_back(id);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  // Every glyph is in the face the icons are drawn with: a fallback face may be missing elsewhere, and
  // a glyph that no face holds is drawn as a box.
  const QRawFont face = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans")));
  // Qt gives a substitute when the font is not installed, so the family name is compared too. On a
  // machine without the font this part is passed over, not failed.
  if (face.isValid() && face.familyName() == QStringLiteral("DejaVu Sans")) {
    std::ifstream table(std::string(VL_SOURCE_RESOURCES) + "/icons/icons.txt");
    std::string line;
    std::vector<std::string> absent;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string ids, shape, colour, glyph;
      // A row has four fields parted by blanks: ids, shape, colour and glyph. Empty lines,
      // comments, short rows and rows with "-" for the glyph have nothing to look up.
      if (line.empty() || line[0] == '#' || !(fields >> ids >> shape >> colour >> glyph) || glyph == "-") continue;
      // A glyph may carry a prefix of one character and a colon, which is not drawn: "x:AB" is
      // checked as "AB". The length test leaves a text of two characters such as "a:" whole.
      QString text = QString::fromStdString(glyph.size() > 2 && glyph[1] == ':' ? glyph.substr(2) : glyph);
      for (qsizetype at; (at = text.indexOf(QStringLiteral("\\u"))) >= 0;)
        text.replace(at, 6, QChar(text.mid(at + 2, 4).toUShort(nullptr, 16)));
      for (QChar c : text)
        if (!face.supportsCharacter(c)) absent.push_back(ids + " " + glyph);
    }
    EXPECT_TRUE(absent.empty()) << ::testing::PrintToString(absent);
  }
  // The count is of ids, not of rows: one in the first row and two in "2,3" give 3. A single bad
  // colour or id makes the whole table fail with -1.
  EXPECT_EQ(ribbon_icons::ParseTable("1 page #123456 A\n2,3 tile #000000 \\u2702\n"), 3);
  EXPECT_EQ(ribbon_icons::ParseTable("1 page nocolour A\n"), -1);
  EXPECT_EQ(ribbon_icons::ParseTable("x page #000000 A\n"), -1);
}

TEST_F(Ribbon, TheTabsReadInOrderAndEveryControlStandsInItsGroup) {
  Start();
  ASSERT_TRUE(frame->IsRibbonStyle());
  ASSERT_NE(Bar(), nullptr);
  // The drawing-format tab exists in the bar but is not among the visible captions, as nothing is
  // selected yet.
  EXPECT_EQ(Bar()->VisibleTabCaptions(),
            (QStringList{QStringLiteral("Home"), QStringLiteral("Insert"), QStringLiteral("Slide Show"),
                         QStringLiteral("Tools"), QStringLiteral("View")}));
  EXPECT_FALSE(frame->menuBar()->isVisible());
  // Every control of every document, in its group, at its place (after the galleries put first).
  for (std::uint32_t r : ribbon_ids::kRibbonResources) {
    // The document is parsed again here, apart from the frame, and serves as the measure for the
    // bar that the frame built.
    const auto specs = framework::ui::ParseRibbonXml(ReadFile(ResourcePath("ribbon-" + std::to_string(r) + ".xml")));
    ASSERT_TRUE(specs);
    for (const auto& spec : *specs) {
      CVLRibbonTab* tab = Bar()->FindTab(spec.id);
      ASSERT_NE(tab, nullptr) << spec.id;
      ASSERT_EQ(tab->Groups().size(), spec.groups.size());
      for (std::size_t gi = 0; gi < spec.groups.size(); ++gi) {
        CVLRibbonGroup* g = tab->Groups()[gi];
        EXPECT_EQ(g->Id(), spec.groups[gi].id);
        std::vector<std::uint32_t> expected;
        // The two galleries are not in the documents; the frame puts each at the head of its
        // group, so the expected list begins with it.
        if (g->Id() == ribbon_ids::kShapesGroup) expected.push_back(ribbon_ids::kShapesGallery);
        if (g->Id() == ribbon_ids::kTransitionGroup) expected.push_back(ribbon_ids::kTransitionGallery);
        for (const auto& c : spec.groups[gi].controls) expected.push_back(c.id);
        EXPECT_EQ(Ids(g), expected) << g->Id();
        for (const auto& c : spec.groups[gi].controls) {
          QWidget* w = g->FindControl(c.id);
          // The frame puts a box of its own class here, so type and caption are not compared with
          // the document; it is checked by itself below.
          if (c.id == ribbon_ids::kZoomBox) continue;
          EXPECT_EQ(framework::ui::RibbonControlTypeOf(w), c.type) << c.id;
          EXPECT_EQ(framework::ui::RibbonCaptionOf(w).toStdU16String(), c.caption) << c.id;
        }
      }
    }
  }
  // The zoom box at the place of the document's combo box, 85 wide.
  CVLRibbonGroup* zoom = Bar()->FindGroup(ribbon_ids::kZoomGroup);
  auto* box = dynamic_cast<framework::ui::CPZoomComboBox*>(zoom->FindControl(ribbon_ids::kZoomBox));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(zoom->IndexOf(box), 1);
  EXPECT_EQ(box->width(), 85);
  // The transitions gallery with its six labelled groups of 32-pixel pictures; the speeds.
  auto* transitions = dynamic_cast<CVLGallery*>(Bar()->FindControl(ribbon_ids::kTransitionGallery));
  ASSERT_NE(transitions, nullptr);
  int labels = 0;
  // The list mixes labels, which need a caption, with pictures, which need an icon. Counting the
  // labels gives the number of groups.
  for (const auto& item : transitions->Items()->Items()) {
    if (item.label) {
      ++labels;
      EXPECT_FALSE(item.caption.isEmpty());
    } else {
      EXPECT_FALSE(item.icon.pixmap(32, 32).isNull()) << item.id;
    }
  }
  EXPECT_EQ(labels, 6);
  EXPECT_EQ(transitions->size(), QSize(350, 60));
  // The control in the group is a widget around the combo box, hence the search among its
  // children.
  auto* speed = Bar()->FindControl(ribbon_ids::kSpeedCombo)->findChild<QComboBox*>();
  ASSERT_NE(speed, nullptr);
  ASSERT_EQ(speed->count(), 3);
  EXPECT_EQ(speed->itemText(0), QStringLiteral("Slow"));
  EXPECT_EQ(speed->itemText(1), QStringLiteral("Medium"));
  EXPECT_EQ(speed->itemText(2), QStringLiteral("Fast"));
  // The drawing-format tab without 42107.
  CVLRibbonTab* format = Bar()->FindTab(ribbon_ids::kDrawingFormatTab);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->FindGroup(ribbon_ids::kDrawingFormatGroup)->FindControl(ribbon_ids::kRemovedControl), nullptr);
  EXPECT_NE(format->FindGroup(ribbon_ids::kDrawingFormatGroup)->FindControl(42096), nullptr);
  // Its tooltips: the documents' names of the commands they hold on other tabs, else our own.
  const std::pair<std::uint32_t, const char*> tips[] = {
      {42096, "Shape Fill"},   {42097, "Shape Line"},     {42213, "Shadow Colour"},
      {42032, "Bring to Front"}, {42116, "Flip Horizontal"}, {selection_ids::kWidthBox, "Width"}};
  for (auto [id, tip] : tips) {
    // Controls carry their command id in the object name, for example "Control42096", which finds
    // them wherever they stand in the tab.
    auto* c = format->findChild<QWidget*>(QStringLiteral("Control%1").arg(id));
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->toolTip(), QString::fromUtf8(tip)) << id;
  }
  for (CVLRibbonGroup* g : format->Groups()) {
    for (QWidget* c : g->Controls()) EXPECT_FALSE(c->toolTip().isEmpty()) << framework::ui::CommandIdOf(c);
    // A group without a dialog has no option button, and the pointer is null.
    if (g->OptionButton()) EXPECT_FALSE(g->OptionButton()->toolTip().isEmpty()) << g->Id();
  }
}

TEST_F(Ribbon, TheContextualTabFollowsTheSelectionAndTheZoomBoxTheView) {
  Start();
  frame->show();
  CVLRibbonTab* format = Bar()->FindTab(ribbon_ids::kDrawingFormatTab);
  auto* box = dynamic_cast<framework::ui::CPZoomComboBox*>(Bar()->FindControl(ribbon_ids::kZoomBox));
  Bar()->SelectTab(Bar()->FindTab(ribbon_ids::kViewTab));
  // Asks for the update directly instead of waiting for the event loop, so each change of the
  // recorder's answers can be checked on the next line.
  frame->UpdateVisibleBars();
  EXPECT_FALSE(Bar()->IsTabVisible(format)) << "no view answers";
  EXPECT_FALSE(box->isEnabled()) << "no document: disabled";
  EXPECT_TRUE(box->currentText().isEmpty());
  // From here the recorder answers both queries: there is a selection, and the factor 0.75 has to
  // appear in the box as "75%".
  Recorder::last->selectionAnswer = 1;
  Recorder::last->zoom = 0.75f;
  frame->UpdateVisibleBars();
  EXPECT_TRUE(Bar()->IsTabVisible(format));
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->currentText(), QStringLiteral("75%"));
  // Now the query is answered, with "empty", unlike at the start, where nobody answered. Both must
  // hide the tab.
  Recorder::last->selectionAnswer = 0;
  frame->UpdateVisibleBars();
  EXPECT_FALSE(Bar()->IsTabVisible(format)) << "the selection became empty";
  // A choice in the box sets the zoom through the route.
  box->setEditText(QStringLiteral("150%"));
  framework::ui::ControlNotifyRecord record;
  record.control = box;
  framework::SendRequest(*frame, ribbon_ids::kZoomBox, framework::ui::kControlExecute, record);
  EXPECT_EQ(Recorder::last->zooms, (std::vector<std::int32_t>{150}));
}

TEST_F(Ribbon, GalleriesSendTheirItemsAndOptionButtonsTheirDialogs) {
  Start();
  auto* transitions = dynamic_cast<CVLGallery*>(Bar()->FindControl(ribbon_ids::kTransitionGallery));
  // ClickItem tells whether the gallery holds the item; an unknown id gives false. 40445 lies in
  // the range that the recorder keeps for itself, so no transition is really set.
  ASSERT_TRUE(transitions->ClickItem(40445));
  EXPECT_EQ(Recorder::last->commands, (std::vector<std::uint32_t>{40445})) << "the item goes as a command";
  EXPECT_FALSE(transitions->ClickItem(12345));
  Recorder::last->commands.clear();
  Bar()->FindTab(ribbon_ids::kSlideShowTab)->FindGroup(ribbon_ids::kTransitionGroup)->OptionButton()->click();
  EXPECT_EQ(Recorder::last->commands, (std::vector<std::uint32_t>{40213}));
  // The new-slide and layout galleries that the documents' menus would hold.
  EXPECT_EQ(ribbon_ids::NewSlideLayoutOf(17284), 7);
  // The new-slide button's gallery sends its item as the new-slide request, the layout button's as the
  // layout request.
  auto galleryOf = [this](std::uint32_t button, std::uint32_t gallery) -> CVLGallery* {
    auto* b = qobject_cast<QToolButton*>(Bar()->FindControl(button));
    return b && b->menu() ? b->menu()->findChild<CVLGallery*>(QStringLiteral("Gallery%1").arg(gallery)) : nullptr;
  };
  CVLGallery* newSlide = galleryOf(17294, ribbon_ids::kNewSlideGallery);
  ASSERT_NE(newSlide, nullptr);
  EXPECT_EQ(newSlide->Items()->Items().size(), 21u) << "one label and twenty layouts";
  ASSERT_TRUE(newSlide->ClickItem(17284));
  EXPECT_EQ(Recorder::last->newSlides, (std::vector<std::int32_t>{17284}));
  CVLGallery* layout = galleryOf(17308, ribbon_ids::kLayoutGallery);
  ASSERT_NE(layout, nullptr);
  ASSERT_TRUE(layout->ClickItem(17270));
  EXPECT_EQ(Recorder::last->layouts, (std::vector<std::int32_t>{17270}));
  // An id that is no layout item gives 0.
  EXPECT_EQ(ribbon_ids::NewSlideLayoutOf(1), 0);
}

TEST_F(Ribbon, TheStatusBarSliderSendsItsZoomAndThePanesShowTheAnswer) {
  Start();
  frame->show();
  auto* slider = qobject_cast<QSlider*>(frame->StatusBar()->Pane(frame_ids::kZoomSlider));
  auto* text = qobject_cast<QLabel*>(frame->StatusBar()->Pane(frame_ids::kZoomText));
  ASSERT_TRUE(slider && text);
  // Setting the value works like a drag: the slider sends 150, the recorder keeps it as its zoom,
  // and the update below brings it to the text pane.
  slider->setValue(150);
  EXPECT_EQ(Recorder::last->sliderMoves, (std::vector<std::int32_t>{150}));
  frame->UpdateVisibleBars();
  EXPECT_EQ(text->text(), QStringLiteral("150%"));
  // A zoom set elsewhere moves the slider without sending it again.
  Recorder::last->paneZoom = 200;
  frame->UpdateVisibleBars();
  EXPECT_EQ(slider->value(), 200);
  // Still one entry, the 150 from above. If the update to 200 were sent as a move, every zoom from
  // the view would come back to it as a request.
  EXPECT_EQ(Recorder::last->sliderMoves.size(), 1u);
}

TEST_F(Ribbon, TheOptionsSheetsViewPageSwitchesTheStyleAndTheOptionsCommandWorksWithoutADocument) {
  Start();
  // The driver plays the user while the command runs: it sees the style box unchecked, as the
  // ribbon is on, checks it and presses OK. Its return value stands for the way the sheet was
  // closed.
  options_sheet::SetDriver([](CPOptionsPropertySheet& sheet) {
    EXPECT_EQ(sheet.m_view.IsDlgButtonChecked(options_ids::kClassicBars), 0);
    sheet.m_view.CheckDlgButton(options_ids::kClassicBars, 1);
    sheet.Button(framework::ui::IDOK)->click();
    return framework::ui::IDOK;
  });
  ASSERT_EQ(frame->GetActiveChild(), nullptr);
  frame->ExecuteCommand(42187);  // Tools > Options with no document open
  // The driver is not tied to this fixture, so it has to be taken out before another test opens
  // the sheet.
  options_sheet::SetDriver(nullptr);
  // Qt objects given to deleteLater live until this event is handled, and no event loop runs here.
  // Without the call, old bars could still be found among the frame's children.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame->IsRibbonStyle());
  EXPECT_EQ(frame->RibbonBar(), nullptr);
  EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(classic_ids::kStandard)), nullptr);
  EXPECT_FALSE(CMainFrame::SavedRibbonStyle());
}

TEST_F(Ribbon, TheShapesGalleryArmsTheToolAndShowsTheArmedItem) {
  Start();
  frame->show();
  auto* shapes = dynamic_cast<CVLGallery*>(Bar()->FindControl(ribbon_shapes::kGallery));
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(Bar()->FindGroup(ribbon_ids::kShapesGroup)->IndexOf(shapes), 0);
  EXPECT_EQ(shapes->size(), QSize(140, 60));
  // Looked up by kind and extra, the same pair that the recorder gets on the click and returns to
  // the query.
  const ribbon_shapes::ShapeItem* curve = ribbon_shapes::FindItem(20, 3);
  ASSERT_NE(curve, nullptr);
  ASSERT_TRUE(shapes->ClickItem(curve->id));
  EXPECT_EQ(Recorder::last->picked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{20, 3}}));
  Bar()->SelectTab(Bar()->FindTab(ribbon_ids::kHomeTab));
  frame->UpdateVisibleBars();
  // The mark comes from the answer to the query during the update: the pick armed 20 and 3, and
  // the gallery turns that pair back into the item's id.
  EXPECT_EQ(shapes->CheckedItem(), curve->id) << "the query answers the armed kind";
  ASSERT_NE(shapes->ItemButton(curve->id), nullptr);
  EXPECT_TRUE(shapes->ItemButton(curve->id)->isChecked());
}

TEST_F(Ribbon, TheClassicStyleHasTheMenuBarAndFourToolbarsAndSurvivesARestart) {
  Start();
  frame->SetRibbonStyle(false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame->IsRibbonStyle());
  EXPECT_EQ(frame->RibbonBar(), nullptr);
  // The same checks run twice, after the switch and after the restart, so a bar that only the
  // switch builds would be noticed. A failed ASSERT in here ends the lambda, not the test.
  auto check = [this] {
    // Asks for isHidden because the frame is never shown in this test: a child of a window that is
    // not shown is never visible, but it is hidden only when told to be.
    EXPECT_FALSE(frame->menuBar()->isHidden());
    EXPECT_EQ(frame->menuBar()->windowTitle(), QStringLiteral("Menu Bar"));
    for (std::uint32_t id : {classic_ids::kStandard, classic_ids::kFormatting, classic_ids::kDrawing, classic_ids::kSlides})
      EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(id)), nullptr) << id;
    auto* standard = frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(classic_ids::kStandard));
    ASSERT_NE(standard, nullptr);
    auto* box = standard->findChild<framework::ui::CPZoomComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width(), 60);
    EXPECT_EQ(frame->toolBarArea(frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(classic_ids::kDrawing))),
              Qt::LeftToolBarArea);
    // Each toolbar has a title of its own.
    QStringList titles;
    for (std::uint32_t id : {classic_ids::kStandard, classic_ids::kFormatting, classic_ids::kDrawing, classic_ids::kSlides})
      if (auto* bar = frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(id))) titles << bar->windowTitle();
    // Four titles remain only if all four toolbars were found and no two share a title.
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), 4) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(titles.contains(QString::fromStdU16String(base::LoadStringOrEmpty(17323))));
    // The new-slide and slide-layout buttons show icon and caption.
    auto* slides = frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(classic_ids::kSlides));
    ASSERT_NE(slides, nullptr);
    for (std::uint32_t id : {17294u, 40475u}) {
      QToolButton* b = nullptr;
      for (auto* c : slides->findChildren<QToolButton*>())
        if (framework::ui::CommandIdOf(c) == id) b = c;
      ASSERT_NE(b, nullptr) << id;
      EXPECT_FALSE(b->text().isEmpty()) << id;
      EXPECT_FALSE(b->icon().isNull()) << id;
      EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << id;
    }
    auto* change = frame->findChild<QToolButton*>(QStringLiteral("Control42100"));
    ASSERT_NE(change, nullptr);
    // With this mode a plain click opens the menu at once, and the button has no action of its
    // own.
    EXPECT_EQ(change->popupMode(), QToolButton::InstantPopup);
  };
  check();
  // Start alone would build the new application before the old one is destroyed. Dropping it first
  // gives a real restart, in which only what was saved carries over.
  app.reset();
  Start();
  EXPECT_FALSE(frame->IsRibbonStyle()) << "the style is kept in the profile";
  check();
  // Going back is checked as well: the ribbon is built anew and the classic toolbars are gone once
  // their deletion has been handled.
  frame->SetRibbonStyle(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(frame->RibbonBar(), nullptr);
  EXPECT_EQ(frame->findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(classic_ids::kStandard)), nullptr);
}

TEST_F(Ribbon, TheShapesGalleryHoldsTheLineToolsConnectorsAndShapesWithDrawnIcons) {
  const auto& items = ribbon_shapes::Items();
  ASSERT_GE(items.size(), 9u);
  // The six items of kind 20 come first, with extra equal to their index, so FindItem for 20 and 3
  // has to give the item at index 3.
  for (int extra = 0; extra < 6; ++extra) {
    EXPECT_EQ(items[extra].kind, 20);
    EXPECT_EQ(items[extra].extra, extra);
  }
  EXPECT_EQ(items[6].kind, 32);
  // The addresses are compared: FindItem points into the list itself and does not return a copy.
  EXPECT_EQ(ribbon_shapes::FindItem(20, 3), &items[3]);
  // Drawn from the geometry: an ellipse and a rectangle differ.
  const QImage ellipse = ribbon_shapes::DrawShapeIcon(3, 0, 32).toImage();
  const QImage rect = ribbon_shapes::DrawShapeIcon(1, 0, 32).toImage();
  EXPECT_NE(ellipse, rect);
  // Alpha tells drawn from empty whatever the colour. The centre has to be filled, while the point
  // 5,5, some 15 pixels from the centre, lies outside the ellipse but inside the rectangle and so
  // tells the two apart.
  EXPECT_NE(ellipse.pixelColor(16, 16).alpha(), 0) << "filled inside";
  EXPECT_EQ(ellipse.pixelColor(5, 5).alpha(), 0) << "nothing at the corner of an ellipse";
  EXPECT_NE(rect.pixelColor(5, 5).alpha(), 0);
}

}  // namespace
