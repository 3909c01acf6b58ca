#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/CPRequests.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "platform/framework/RuntimeClass.h"

namespace {

constexpr std::uint32_t kNobody = 9000;  // a command no target lists
constexpr std::uint32_t kShared = 9001;  // listed by a slide-view handler and a document handler

// Uses the dynamic type, so a pointer to a base still gives the concrete class. The text after the
// last "::" is kept, which turns "(anonymous namespace)::ToolRec" into "ToolRec". If demangling
// fails the raw name is used and free receives null, which is harmless.
std::string ClassName(const framework::CCmdTarget* t) {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(*t).name(), nullptr, nullptr, &status);
  std::string name = status == 0 ? d : typeid(*t).name();
  std::free(d);
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The trace holds plain pointers that are dereferenced here, so it must be read while the recorded
// targets are still alive.
std::vector<std::string> Names(const framework::RouteRecorder& trace) {
  std::vector<std::string> out;
  for (const framework::CCmdTarget* t : trace.targets) out.push_back(ClassName(t));
  return out;
}

// Shared by the recorders' handlers and emptied by the fixture's constructor, so entries never
// leak from one test into the next.
std::vector<std::string> gLog;

// The slide view's handlers, tool and editor of a test view.
class SlideViewDrawingRec : public IMP_commands_base {};
class SlideViewRec : public IMP_commands_base {
public:
  void OnShared() { gLog.push_back("slide view"); }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(),
                                           {framework::Command<&SlideViewRec::OnShared>(kShared)});
    return &map;
  }
};
class ToolRec : public IMP_commands_base {};
class EditorRec : public IMP_commands_base {
public:
  bool open = false;
  UINT charSize = 0, paraSize = 0;
  int answered = 0;
  void OnCharFormat(CPCharFormatRequest* r, std::int32_t* result) {
    charSize = r->format.cbSize;
    *result = 1;
  }
  void OnParaFormat(CPParaFormatRequest* r, std::int32_t* result) {
    paraSize = r->format.cbSize;
    *result = 1;
  }
  void OnTextProperty(CPTextPropertyRequest*, std::int32_t* result) {
    ++answered;
    *result = 1;
  }
  // While closed, the editor refuses before the base class sees the message, so it neither answers
  // nor shows up in a route trace.
  bool OnCmdMsg(framework::CmdMsg& msg) override { return open && IMP_commands_base::OnCmdMsg(msg); }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    using namespace request_ids;
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Notify<&EditorRec::OnCharFormat>(kFormat, kSetCharFormat),
        framework::Notify<&EditorRec::OnParaFormat>(kFormat, kSetParaFormat),
        framework::Notify<&EditorRec::OnTextProperty>(kFormat, kSetTextProperty),
    });
    return &map;
  }
};

class TestSlideView : public framework::ui::CVLView {
public:
  // The shell creates the view itself, so this is how the fixture gets hold of it. The destructor
  // clears it only when it still names the dying view, so a newer view is not forgotten.
  static TestSlideView* last;
  TestSlideView() { last = this; }
  ~TestSlideView() override {
    if (last == this) last = nullptr;
  }
  // The order of this list is the order the tests expect: the first target to return true ends the
  // walk, and the view's own map comes last. The casts give the braced list a single element type.
  bool OnCmdMsg(framework::CmdMsg& msg) override {
    for (framework::CCmdTarget* t : {static_cast<framework::CCmdTarget*>(&drawing), static_cast<framework::CCmdTarget*>(&view),
                                     static_cast<framework::CCmdTarget*>(&tool), static_cast<framework::CCmdTarget*>(&editor)})
      if (t->OnCmdMsg(msg)) return true;
    return CVLView::OnCmdMsg(msg);
  }
  SlideViewDrawingRec drawing;
  SlideViewRec view;
  ToolRec tool;
  EditorRec editor;
};
TestSlideView* TestSlideView::last = nullptr;

class TestChildFrame : public framework::ui::CVLChildFrame {};

class TestDoc : public CPDoc {
public:
  // Done in the constructor because the shell, not the test, creates the document and soon
  // afterwards needs a slide in it.
  TestDoc() { SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make); }
};

class DocumentRec : public IMP_commands_base {
public:
  DocumentRec() = default;
  explicit DocumentRec(CPDoc*) {}
  void OnShared() { gLog.push_back("document"); }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(),
                                           {framework::Command<&DocumentRec::OnShared>(kShared)});
    return &map;
  }
};

struct Routing : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  CPDoc* doc = nullptr;
  TestSlideView* view = nullptr;

  // The registrations come before InitInstance, since that call already creates the first document
  // with its frame and view. Failures are reported with EXPECT because a constructor cannot use
  // ASSERT; doc or view then stays null, and the tests that use them check first.
  Routing() {
    gLog.clear();
    framework::RegisterClassOf<TestDoc>("CPDoc");
    framework::RegisterClassOf<TestChildFrame>("CChildFrame");
    framework::RegisterClassOf<TestSlideView>("CPTabbedView");
    framework::RegisterHandlerClass<DocumentRec, CPDoc>("IMP_commands_document");
    app = std::make_unique<CPApp>();
    app->SetArguments({});
    EXPECT_TRUE(app->InitInstance());
    EXPECT_EQ(app->Documents().size(), 1u) << "a new document at the start, now that windows exist";
    if (!app->Documents().empty()) doc = dynamic_cast<CPDoc*>(app->Documents().front());
    view = TestSlideView::last;
  }
  // The application goes first, while the classes it was built from are still registered. The
  // registry outlives the fixture, so the three names are removed and the document handler is set
  // back to the regular class.
  ~Routing() override {
    app.reset();
    framework::UnregisterRuntimeClass("CPDoc");
    framework::UnregisterRuntimeClass("CChildFrame");
    framework::UnregisterRuntimeClass("CPTabbedView");
    framework::RegisterHandlerClass<IMP_commands_document, CPDoc>("IMP_commands_document");
  }
  framework::CCmdTarget& Frame() { return *app->MainFrame(); }
};

TEST_F(Routing, ACommandNobodyHandlesMeetsEveryTargetInTheFixedOrder) {
  ASSERT_TRUE(doc && view);
  ASSERT_NE(doc->GetSelection(), nullptr);
  CPSlide* current = doc->GetSelection()->GetCurrentSlide();
  ASSERT_NE(current, nullptr) << "the new presentation's slide is current";
  // Must exist before the command is sent in order to collect the targets that command meets.
  framework::RouteRecorder trace;
  EXPECT_FALSE(Frame().OnCommand(kNobody));
  const std::vector<std::string> expected = {
      // the active view: the slide view's two handlers, tool (the editor is closed: it takes
      // nothing), then the view's own map
      "SlideViewDrawingRec", "SlideViewRec", "ToolRec", "TestSlideView",
      // the document: the selection (objects, current slide, its four handlers, its map)
      ClassName(current), "IMP_commands_selection", "IMP_commands_selection_objects_arrange",
      "IMP_commands_selection_slide", "IMP_commands_selection_transition", ClassName(doc->GetSelection()),
      // the document's two handlers and its map
      "DocumentRec", "IMP_commands_document_slides", "TestDoc",
      // the child frame, the application, the main frame's map, then its handlers (the ribbon style by default)
      "TestChildFrame", "IMP_commands_app", "CPApp", "CMainFrame", "IMP_commands_mainframe_ribbon",
      "IMP_commands_text", "IMP_commands_drawing_format", "IMP_commands_mainframe"};
  EXPECT_EQ(Names(trace), expected);
}

TEST_F(Routing, ACommandOfASlideViewHandlerAndADocumentHandlerGoesToTheSlideView) {
  ASSERT_TRUE(view);
  EXPECT_TRUE(Frame().OnCommand(kShared));
  // Exactly one entry also shows that the document's handler did not run after the slide view's.
  EXPECT_EQ(gLog, (std::vector<std::string>{"slide view"}));
}

TEST_F(Routing, ARequestNobodyListsAnswersZeroAndLeavesTheCallersRecords) {
  CHARFORMAT2W cf;
  // Fills the whole record with a pattern, so the memcmp below notices a change to any byte. Even
  // a size written into the caller's cbSize would fail it.
  std::memset(static_cast<void*>(&cf), 0x5A, sizeof cf);
  CHARFORMAT2W before = cf;
  EXPECT_EQ(SendGetCharFormatRequest(Frame(), cf), 0);
  EXPECT_EQ(std::memcmp(&cf, &before, sizeof cf), 0);
  PARAFORMAT2 pf;
  std::memset(static_cast<void*>(&pf), 0xA5, sizeof pf);
  PARAFORMAT2 pbefore = pf;
  EXPECT_EQ(SendGetParaFormatRequest(Frame(), pf), 0);
  EXPECT_EQ(std::memcmp(&pf, &pbefore, sizeof pf), 0);

  float zoom = -1.0f;
  bool fit = false;
  std::u16string list = u"kept?";
  EXPECT_EQ(SendGetZoomRequest(Frame(), zoom, fit, list), 0);
  EXPECT_EQ(zoom, -1.0f);
  // The selection answers the has-selection request, also with nothing selected.
  bool has = true;
  EXPECT_EQ(SendHasSelectionRequest(Frame(), has), 1);
  EXPECT_FALSE(has);
  EXPECT_EQ(SendNewSlideRequest(Frame(), 3), 0);
}

TEST_F(Routing, FormatRecordsArriveSizedAndReachTheEditorFirstElseEverySelectedObject) {
  ASSERT_TRUE(doc && view);
  CPSelection* sel = doc->GetSelection();
  CPSlide* slide = sel->GetCurrentSlide();
  ASSERT_NE(slide, nullptr);
  std::vector<CPSlideObject*> objects;
  for (int i = 0; i < 2; ++i) {
    CPRef<CPSlideObject> o;
    const CPRectF bounds(10.f + 100 * i, 10, 90.f + 100 * i, 60);
    slide->CreateObjectWithBounds(o, 1, &bounds, 0);
    ASSERT_TRUE(o);
    // The raw pointer is taken before the reference is moved into the slide, which keeps the
    // object alive from then on. The two boxes span 10 to 90 and 110 to 190, so they do not
    // overlap.
    objects.push_back(o.get());
    ASSERT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    sel->SelectObject(objects.back(), select_flags::kAdd);
  }
  ASSERT_EQ(sel->GetObjectCount(), 2);

  // With the editor open it answers, whatever the caller put in the size fields.
  view->editor.open = true;
  CHARFORMAT2W cf;
  // A wrong size on purpose, as is the 0 below. The editor still receives 116 and 188, so the
  // sending helpers set the size and do not trust the caller's.
  cf.cbSize = 3;
  EXPECT_EQ(SendSetCharFormatRequest(Frame(), cf), 1);
  EXPECT_EQ(view->editor.charSize, 116u);
  PARAFORMAT2 pf;
  pf.cbSize = 0;
  EXPECT_EQ(SendSetParaFormatRequest(Frame(), pf), 1);
  EXPECT_EQ(view->editor.paraSize, 188u);
  EXPECT_EQ(SendSetTextPropertyRequest(Frame(), 2), 1);
  EXPECT_EQ(view->editor.answered, 1);
  // An anchor of 2 here would mean that the request went on to the selection after the editor had
  // answered.
  for (CPSlideObject* o : objects) EXPECT_NE(o->GetTextAnchor(), 2) << "the editor took it";

  // Closed: every selected object answers.
  view->editor.open = false;
  EXPECT_EQ(SendSetTextPropertyRequest(Frame(), 2), 1);
  // Still 1 from the first request, so the closed editor was passed over and the objects answered
  // instead.
  EXPECT_EQ(view->editor.answered, 1);
  for (CPSlideObject* o : objects) EXPECT_EQ(o->GetTextAnchor(), 2);
  sel->ClearObjectSelection(0);
}

}  // namespace
