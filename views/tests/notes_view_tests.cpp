// The notes view in a plain host window, driven with QTest: the placeholder, storing on focus loss,
// hiding, slide change and closing, the notes page made only for text, the placeholder counted as
// empty, long notes kept, the shown slide deleted with undo suspended, and rich text from LibreOffice
// pasted from the clipboard as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "objects/CPSelection.h"
#include "platform/base/Resources.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"
#include "views/CPNotesView.h"

namespace fs = std::filesystem;

namespace {

// Held as the fixture's first member, so its constructor runs before the document, the host window
// and the view are made.
struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
};

// Each test starts with three slides, the first one current, the focus in the line edit and the
// document unmodified. The tests then act through Enter, Leave and Go, and read the result from
// the control (Shown) or from the slide (NotesOf).
struct NotesTest : ::testing::Test {
  Registrations registrations;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  // Plain pointers beside the document's own references. They keep no slide alive, so after a
  // deletion an entry is good only while something else still holds that slide.
  std::vector<CPSlide*> slides;
  QWidget host;
  QLineEdit* elsewhere = nullptr;
  CPNotesView* view = nullptr;

  NotesTest() {
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    for (int i = 0; i < 3; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(6);
      slides.push_back(s.get());
      doc->InsertSlide(std::move(s), -1);
    }
    selection->SelectSlide(slides[0], select_flags::kReplace);
    host.resize(400, 300);
    // Gives the focus somewhere to go: moving it here is how Leave() takes it out of the notes
    // control.
    elsewhere = new QLineEdit(&host);
    elsewhere->setGeometry(0, 250, 400, 30);
    view = new CPNotesView;
    framework::ui::CCreateContext context;
    context.document = doc.get();
    EXPECT_TRUE(view->Create(context, &host));
    view->setGeometry(0, 0, 400, 200);
    host.show();
    // Qt gives a widget the keyboard focus only in the active window, so without this the focus
    // changes in Enter and Leave would not reach the control.
    QApplication::setActiveWindow(&host);
    elsewhere->setFocus();
    QApplication::processEvents();
    view->OnInitialUpdate();
    doc->NotifyObservers(hint::kDocumentOpened, 0);
    // Cleared as the last step, after slides were inserted and the view set up, so that a later
    // IsModified() speaks only of what the test itself did.
    doc->SetModifiedFlag(false);
  }
  // The body runs before the members are destroyed, so the document and the host window still
  // exist while the view goes.
  ~NotesTest() override { delete view; }

  std::u16string Shown() { return view->Control().GetWindowText(); }
  void Enter() {
    view->Control().setFocus();
    QApplication::processEvents();
  }
  // Losing the focus is what makes the view store its text, so a check of the slide's notes comes
  // after this call.
  void Leave() {
    elsewhere->setFocus();
    QApplication::processEvents();
  }
  // The selection changes first and the hint follows, so an observer that asks the selection while
  // handling the hint finds the new slide.
  void Go(CPSlide* s) {
    selection->SelectSlide(s, select_flags::kReplace);
    doc->NotifyObservers(hint::kCurrentSlide, static_cast<std::uintptr_t>(s->GetId()));
  }
  // Null when the slide has no notes page. GetNotesSlide() only looks, while GetNotesPage(true) in
  // SetNotes makes a missing page.
  static CPNotesSlide* Page(CPSlide* s) { return dynamic_cast<CPNotesSlide*>(s->GetNotesSlide()); }
  static std::u16string NotesOf(CPSlide* s) {
    CPNotesSlide* p = Page(s);
    const std::u16string* t = p ? p->GetNotesText() : nullptr;
    return t ? *t : u"<none>";
  }
  // ASSERT_NE needs a function returning void, and on failure it leaves only this helper; the
  // calling test goes on.
  static void SetNotes(CPSlide* s, const std::u16string& text) {
    auto* page = dynamic_cast<CPNotesSlide*>(s->GetNotesPage(true));
    ASSERT_NE(page, nullptr);
    page->SetNotesText(text);
  }
};

TEST_F(NotesTest, TheControlIsMadeAsTheViewWantsIt) {
  EXPECT_EQ(view->Control().ControlId(), notes_ids::kControl);
  // The mask is compared after the AND, so the four bits of 0x449 must all be set while other bits
  // may be set as well.
  EXPECT_EQ(view->Control().GetEventMask() & 0x449u, 0x449u);
  CHARFORMATW cf;
  view->Control().GetDefaultCharFormat(cf);
  // Character heights are in twips, twenty to a point: 200 is 10 points.
  EXPECT_EQ(cf.yHeight, 200);
  EXPECT_EQ(std::u16string(cf.szFaceName), u"Courier New");
  EXPECT_EQ(cf.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(view->Control().geometry(), QRect(0, 0, 400, 200));
  EXPECT_EQ(view->Placeholder(), base::LoadStringOrEmpty(notes_ids::kPlaceholder));
  EXPECT_FALSE(view->Placeholder().empty());

  framework::CCmdUI zoom(notes_ids::kZoomIn), copy(notes_ids::kCopy), undo(notes_ids::kUndo);
  zoom.DoUpdate(*view, true);
  copy.DoUpdate(*view, true);
  undo.DoUpdate(*view, true);
  EXPECT_FALSE(zoom.Enabled());
  EXPECT_TRUE(copy.Enabled());
  EXPECT_FALSE(undo.Enabled()) << "nothing typed yet";
}

TEST_F(NotesTest, ThePlaceholderShowsUntilTheUserEntersAndLeavingWithoutTypingStoresNothing) {
  EXPECT_EQ(view->ShownSlide(), slides[0]);
  EXPECT_EQ(Shown(), view->Placeholder());
  EXPECT_EQ(view->GetEditText(), u"") << "the placeholder counts as empty";
  Enter();
  EXPECT_EQ(Shown(), u"");
  Leave();
  EXPECT_EQ(slides[0]->GetNotesSlide(), nullptr) << "no notes page for nothing";
  // Changing the slide is a second occasion to store, and it must not make an empty page either.
  Go(slides[1]);
  EXPECT_EQ(slides[0]->GetNotesSlide(), nullptr);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(NotesTest, TypedTextIsStoredBeforeTheNextSlidesNotesAppear) {
  SetNotes(slides[1], u"second\rslide");
  Enter();
  QTest::keyClicks(&view->Control(), "Speaker notes");
  EXPECT_TRUE(view->IsModified());

  // The first slide's notes are there when the second slide's are shown, in the same hint.
  struct Watcher final : IPDocObserver {
    NotesTest* t;
    std::u16string firstAtShow;
    std::int32_t id = -1;
    // Reads the first slide's notes while the hint is still being sent out. Checking after Go()
    // returns could not tell whether they were stored before or after the new slide was shown.
    void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override {
      if (h == hint::kCurrentSlide) firstAtShow = NotesOf(t->slides[0]);
    }
    void SetSite(IPSObserver*) override {}
    std::int32_t* GetIdSlot() override { return &id; }
  } watcher;
  watcher.t = this;
  doc->AddObserver(&watcher);  // after the view
  Go(slides[1]);
  // The watcher lives on the stack, so the document must drop its pointer before the test ends.
  // Removing it here also keeps firstAtShow as the first change of slide left it.
  doc->RemoveObserver(&watcher);
  EXPECT_EQ(watcher.firstAtShow, u"Speaker notes");
  EXPECT_EQ(NotesOf(slides[0]), u"Speaker notes");
  EXPECT_EQ(Shown(), u"second\rslide");
  EXPECT_TRUE(doc->IsModified()) << "stored notes are a change to save";

  // Retyping the stored text sets modified but stores nothing.
  Go(slides[0]);
  // Reset after the slide change, because the notes stored above had set it; from here only the
  // retyping could set it again.
  doc->SetModifiedFlag(false);
  Enter();
  view->Control().selectAll();
  QTest::keyClicks(&view->Control(), "Speaker notes");
  EXPECT_TRUE(view->IsModified());
  Leave();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(view->IsModified()) << "nothing was stored, so the flag stays";
}

TEST_F(NotesTest, TextEqualToThePlaceholderCountsAsEmpty) {
  const std::u16string placeholder = view->Placeholder();
  // On a slide without a notes page nothing is made.
  Enter();
  QTest::keyClicks(&view->Control(), QString::fromStdU16String(placeholder));
  Leave();
  EXPECT_EQ(slides[0]->GetNotesSlide(), nullptr);
  // On a slide with notes they become empty.
  SetNotes(slides[1], u"old notes");
  Go(slides[1]);
  Enter();
  view->Control().selectAll();
  QTest::keyClicks(&view->Control(), QString::fromStdU16String(placeholder));
  Leave();
  EXPECT_EQ(NotesOf(slides[1]), u"");
}

// Leave() is not called here: the hide and then the closing hint have to bring the text to the
// slide.
TEST_F(NotesTest, TheTextIsStoredWhenThePaneHidesAndWhenTheDocumentCloses) {
  Enter();
  QTest::keyClicks(&view->Control(), "hidden");
  view->hide();
  EXPECT_EQ(NotesOf(slides[0]), u"hidden");
  view->show();
  view->Control().setFocus();
  // The new words must follow the old ones; with the caret at the start the result would be " then
  // closedhidden".
  view->Control().moveCursor(QTextCursor::End);
  QTest::keyClicks(&view->Control(), " then closed");
  doc->NotifyObservers(hint::kDocumentClosing, 0);
  EXPECT_EQ(NotesOf(slides[0]), u"hidden then closed");
}

TEST_F(NotesTest, LongNotesFromAFileAreShownWhole) {
  // Each line adds 29 characters, so the loop stops after 2414 lines at 70006, and "end" makes
  // 70009. That is more than a 16-bit length can count (65535).
  std::u16string notes;
  while (notes.size() < 70000) notes += u"A line of notes\vwith a break\r";
  notes += u"end";
  SetNotes(slides[2], notes);
  Go(slides[2]);
  EXPECT_EQ(Shown(), notes);
  // Entering and leaving without typing must neither shorten the text nor change its \v and \r
  // marks, in the control or on the slide.
  Enter();
  EXPECT_EQ(Shown(), notes);
  Leave();
  EXPECT_EQ(NotesOf(slides[2]), notes);
  Enter();
  view->Control().moveCursor(QTextCursor::End);
  QTest::keyClicks(&view->Control(), "!");
  Leave();
  EXPECT_EQ(NotesOf(slides[2]), notes + u"!") << "kept whole when edited";
}

TEST_F(NotesTest, DeletingTheShownSlideWithUndoSuspendedTouchesNoFreedMemory) {
  Enter();
  QTest::keyClicks(&view->Control(), "typed before the deletion");
  // Usable only up to the kViewsRebuild hint below, where the view gives up the last reference.
  CPSlide* shown = slides[0];
  doc->SuspendUndo();
  selection->DeleteSlides(0);  // no hint: the view is the slide's last holder
  doc->ResumeUndo();
  EXPECT_EQ(doc->GetSlideCount(), 2);
  EXPECT_EQ(view->ShownSlide(), shown);
  EXPECT_TRUE(shown->IsRemoved());
  Leave();  // stores into nothing: the slide is no longer the document's
  EXPECT_EQ(NotesOf(shown), u"<none>");
  // Neither the deletion with undo suspended nor the focus loss marks the document as changed.
  EXPECT_FALSE(doc->IsModified());
  doc->NotifyObservers(hint::kViewsRebuild, 0);  // the slide goes with the view's reference
  EXPECT_EQ(view->ShownSlide(), selection->GetCurrentSlide());
  EXPECT_EQ(NotesOf(selection->GetCurrentSlide()), u"<none>") << "nothing went into the slide now shown";
  EXPECT_EQ(Shown(), view->Placeholder());
}

TEST_F(NotesTest, RichTextFromTheClipboardIsStoredAsPlainText) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("notes_paste");
  const fs::path src = oracles::WriteFixture(dir, "bold.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="T1">Bold words</text:span> and plain ones</text:p>
  <text:p>Second paragraph</text:p>
 </office:text></office:body></office:document>
)");
  const oracles::Conversion c = oracles::Convert({src}, "rtf");
  // A conversion that was left out skips the test, while one that ran and failed is caught as an
  // error by the next line.
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  std::ifstream in(c[0].output, std::ios::binary);
  std::stringstream rtf;
  rtf << in.rdbuf();
  ASSERT_NE(rtf.str().find("\\b"), std::string::npos) << "LibreOffice wrote the bold";

  // The clipboard takes ownership of the object, so it is not deleted here. RTF is the only format
  // offered, so the plain text has to be drawn from it.
  auto* mime = new QMimeData;
  mime->setData("text/rtf", QByteArray::fromStdString(rtf.str()));
  QGuiApplication::clipboard()->setMimeData(mime);
  // Entering first removes the placeholder, so the control then holds the pasted text alone.
  Enter();
  framework::CCmdUI paste(notes_ids::kPaste);
  paste.DoUpdate(*view, true);
  EXPECT_TRUE(paste.Enabled());
  EXPECT_TRUE(view->OnCommand(notes_ids::kPaste));
  // LibreOffice ends its last paragraph with a mark too, which comes along as a paragraph end.
  const std::u16string plain = u"Bold words and plain ones\rSecond paragraph\r";
  EXPECT_EQ(Shown(), plain);
  Leave();
  EXPECT_EQ(NotesOf(slides[0]), plain);
  CPText* body = Page(slides[0])->NotesText();
  ASSERT_NE(body, nullptr);
  // A run counts as bold only if the bit is set in both effectMask and effects; a run that states
  // bold as off passes.
  for (const CPCharRun& run : body->CharRuns())
    EXPECT_FALSE((run.attr.effectMask & textattr::kBold) && (run.attr.effects & textattr::kBold)) << "no bold in the stored notes";
  // The clipboard belongs to the whole application and would carry the RTF into later tests.
  QGuiApplication::clipboard()->clear();
}

}  // namespace
