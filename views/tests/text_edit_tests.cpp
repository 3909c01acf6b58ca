// The in-place text editor in a slide view shown offscreen: opening over the text box, loading and
// committing the body, keys, input methods, Escape, resizing, colours, its undo and its commands.
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/CPUndo.h"
#include "document/DocIOSite.h"
#include "document/DrawingUtils.h"
#include "objects/ComRef.h"
#include "platform/framework/CmdTarget.h"
#include "platform/textsvc/Clipboard.h"
#include "pptx/PackageIO.h"
#include "text/CPText.h"
#include "views/CPCreateStates.h"
#include "views/CPTextEditWnd.h"
#include "views/tests/ToolFixture.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

using namespace tool_test;
namespace fs = std::filesystem;

namespace {

// Copies the body's stored RTF bytes into a string, so that a state taken before an edit can be
// compared with the one after it.
std::string Bytes(const CPText& t) {
  auto b = t.Bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Drives the editor as a user would. A test sets the slide, calls Open, adds a box and calls
// Begin; from then on Key, Type, Preedit and Commit send their events to the editor's own window,
// so they need that window to exist. Editing ends with Deactivate on the object or with Escape.
struct EditTest : ToolTest {
  CPTextEditWnd* ed() { return view->OwnTextEditor(); }
  QWidget* win() { return ed()->Window(); }
  // Creates the object, appends it and fills it within one change scope. The raw pointer is taken
  // before the reference is handed to the slide, and null comes back when no object was created.
  // With empty text the body exists but nothing is assigned to it.
  CPSlideObject* AddTextBox(const CPRectF& r, std::u16string_view text = u"") {
    auto change = doc->ChangeScope();
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 202, &r, 0);
    if (!o) return nullptr;
    CPSlideObject* raw = o.get();
    slide->AppendObject(std::move(o));
    raw->EnsureText();
    if (!text.empty()) Body(raw)->AssignText(text);
    return raw;
  }
  // Gives null when the object has no body yet, as a plain shape may before its first letter.
  static CPText* Body(CPSlideObject* o) { return dynamic_cast<CPText*>(o->GetText()); }
  // The fatal assertion leaves this helper but not the calling test, which goes on after a failed
  // opening. The events are processed so that pending layout and painting are done before the test
  // looks at the window.
  void Begin(CPSlideObject* o) {
    o->SetTextEditor(view.get(), 0, 4);
    ASSERT_TRUE(ed()->HasWindow());
    QApplication::processEvents();
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(win(), k, m); }
  void Type(const char* s) { QTest::keyClicks(win(), s); }
  std::u16string EditorText() { return ed()->GetText(); }
  // Sends a composition with its cursor behind the last character. A later call replaces the
  // earlier composition: "n" and then "ni" leaves "ni", not "nni".
  void Preedit(const QString& s) {
    QInputMethodEvent e(s, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(s.size()), 1)});
    QApplication::sendEvent(win(), &e);
  }
  // The event has an empty pre-edit beside the commit string, so it ends the composition and puts
  // the final text in its place.
  void Commit(const QString& s) {
    QInputMethodEvent e;
    e.setCommitString(s);
    QApplication::sendEvent(win(), &e);
  }
  // The request goes to the view, not straight to the editor, so the routing is tested as well.
  // The body is passed by reference because the handler also writes its answers there.
  std::int32_t Request(std::uint32_t code, auto& body) {
    return framework::SendRequest(*view, request_ids::kFormat, code, body);
  }
};

}  // namespace

TEST_F(EditTest, TheWindowLiesOverTheTextBoxAtEveryZoomAndIsNumbered) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"Hello");
  ASSERT_NE(ed(), nullptr);
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    view->SetZoom(zoom, false);
    // The counter is stepped before it is used, so a start at 0 gives id 3001 on both rounds of
    // the loop.
    CPTextEditWnd::ResetControlCounter(0);
    Begin(box);
    EXPECT_EQ(win()->windowTitle(), QStringLiteral("Text edit"));
    EXPECT_EQ(ed()->ControlId(), 3001u);
    EXPECT_EQ(win()->parentWidget(), view.get());
    // By hand: the bounds less the default insets (7.2 left and right, 3.6 top and bottom), mapped and
    // truncated; a body never measured takes the inner box's height.
    CPPointF a, b;
    view->SlideToDevice(CPPointF{107.2f, 103.6f}, a);
    view->SlideToDevice(CPPointF{392.8f, 196.4f}, b);
    // The height: the body's measured one once the slide has been drawn, else the inner box's.
    const float scale = view->GetScale();
    const CPText* body = Body(box);
    // Both measures at -1 mark a body that has not been measured. The inner height is then 200 -
    // 100 - 2 * 3.6 = 92.8.
    float h = body->m_measuredHeight == -1.0f && body->m_measuredWidth == -1.0f ? 92.8f : body->m_measuredHeight;
    // The width is just a placeholder, since SizeToDevice converts a pair and the height is the
    // part used.
    float w = 0;
    view->SizeToDevice(w, h);
    // The width is the difference of the truncated edges, not the truncated difference. Edges at
    // 10.6 and 20.4 give 20 - 10 = 10, where truncating 9.8 would give 9.
    const QRect want(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x) - static_cast<int>(a.x),
                     static_cast<int>(h));
    EXPECT_EQ(win()->geometry(), want);
    // The extent is in hundredths of a millimetre: pixels divided by the scale are points, and 72
    // points, one inch, make 2540.
    EXPECT_EQ(ed()->Extent().cx,
              static_cast<LONG>(static_cast<float>(want.width()) * (2.54f * (1.0f / 72.0f) * 1000.0f / scale)));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ed()->HasWindow());
  }
  // Ids go round after 100 windows.
  CPTextEditWnd::ResetControlCounter(99);
  // From 99 the counter wraps to 0, so this window is 3000 and not 3100, and the next one is 3001
  // again.
  Begin(box);
  EXPECT_EQ(ed()->ControlId(), 3000u);
  box->Deactivate();
  Begin(box);
  EXPECT_EQ(ed()->ControlId(), 3001u);
  box->Deactivate();
}

TEST_F(EditTest, LoadsFromTheRtfImageAndCommitsOnlyAfterAChange) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200});
  CPText* body = Body(box);
  body->SetRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 From {\\b rtf}}");
  ASSERT_TRUE(body->GetFlags() & CPText::kRtfValid);
  Begin(box);
  EXPECT_EQ(EditorText(), u"From rtf");  // loaded from the image alone
  box->Deactivate();  // the slide's painting then derives text and runs from the image
  // Taken after the first close, when text and runs have been derived from the image. Taken
  // earlier, they would differ from the later state even without an edit.
  const std::u16string text = body->GetText();
  const std::string rtf = Bytes(*body);
  const CPCharRunList runs = body->CharRuns();
  // Building the box and setting its RTF may have marked the document, so the flag is cleared to
  // see what opening and closing do by themselves.
  doc->SetModifiedFlag(false);
  Begin(box);
  EXPECT_FALSE(doc->IsModified());  // loading marks nothing
  box->Deactivate();
  EXPECT_FALSE(doc->IsModified());  // nor does closing without a change
  EXPECT_EQ(body->GetText(), text);  // unchanged: nothing rewritten
  EXPECT_EQ(Bytes(*body), rtf);
  EXPECT_EQ(body->CharRuns(), runs);

  Begin(box);
  Key(Qt::Key_End, Qt::ControlModifier);
  Type("!");
  // The document counts as modified from the first typed character, before the text is committed
  // to the body.
  EXPECT_TRUE(doc->IsModified());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(ed()->HasWindow());
  EXPECT_EQ(body->GetText(), u"From rtf!");
  EXPECT_NE(Bytes(*body), rtf);
  // The commit writes a new image and leaves it valid, so the next opening can load from it again.
  EXPECT_TRUE(body->GetFlags() & CPText::kRtfValid);
  bool bold = false;
  // In "From rtf!" the bold word covers 5 to 8. The run may be longer, since the typed "!" can
  // take on the format of the text before it and stretch the run to 9.
  for (const CPCharRun& r : body->CharRuns())
    if (r.start <= 5 && r.end >= 8 && (r.attr.effects & textattr::kBold)) bold = true;
  EXPECT_TRUE(bold);
}

// Space before and after in percent of a line survives editing: the runs read back from the editor
// keep the percentages, and the saved paragraph states them as a:spcPct, not as points.
TEST_F(EditTest, ParagraphSpaceInPercentSurvivesEditingAndSaving) {
  if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip missing";
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 300}, u"one\rtwo");
  CPText* body = Body(box);
  CPParaRun first, second;
  // Paragraph runs include the paragraph mark: "one" and its mark are 0 to 4, "two" and the
  // closing mark are 4 to 8.
  first.start = 0, first.end = 4, second.start = 4, second.end = 8;
  for (CPParaRun* r : {&first, &second}) r->attr.mask = textattr::kParaLevel;
  second.attr.mask |= textattr::kParaSpaceBefore | textattr::kParaSpaceAfter;
  // A positive value is a percentage of a line, a negative one a fixed distance in eighths of a
  // point, so -48 is 6 points.
  second.attr.spaceBefore = 50;   // half a line
  second.attr.spaceAfter = -48;   // six points
  first.attr.mask |= textattr::kParaSpaceAfter;
  first.attr.spaceAfter = 120;
  body->SetParaRuns({first, second});
  Begin(box);
  Key(Qt::Key_End, Qt::ControlModifier);
  // An unchanged text is not written back, so without this character the runs would not pass
  // through the editor at all.
  Type("!");
  box->Deactivate();
  ASSERT_EQ(body->GetText(), u"one\rtwo!");
  const CPParaRunList& runs = body->ParaRuns();
  // The two paragraphs differ in spacing, so they must come back as two runs and not be merged.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].attr.Has(textattr::kParaSpaceAfter));
  EXPECT_EQ(runs[0].attr.spaceAfter, 120);
  EXPECT_TRUE(runs[1].attr.Has(textattr::kParaSpaceBefore));
  EXPECT_EQ(runs[1].attr.spaceBefore, 50);
  EXPECT_EQ(runs[1].attr.spaceAfter, -48);

  const fs::path out = vltest::TempDir("edit_spacing") / "spacing.pptx";
  DocIOSite site{doc.get()};
  com::IoStatus status;
  msoxie::RunReport report;
  ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  const std::string xml = vltest::RunCommand("unzip -p '" + out.string() + "' ppt/slides/slide1.xml");
  // The file states percentages in thousandths, so 120 becomes 120000 and 50 becomes 50000. Points
  // are in hundredths, so the 6 points become 600.
  EXPECT_NE(xml.find("<a:spcAft><a:spcPct val=\"120000\"/></a:spcAft>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<a:spcBef><a:spcPct val=\"50000\"/></a:spcBef>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<a:spcAft><a:spcPts val=\"600\"/></a:spcAft>"), std::string::npos) << xml;
}

// A body that does not wrap keeps a long line whole while it is edited: the window grows to the line
// (to the right when left-aligned, on both sides when centred), and typing lengthens the one line.
// A wrapping body of the same text breaks it.
TEST_F(EditTest, BodiesThatDoNotWrapKeepTheirLinesWholeWhileEdited) {
  slide = AddSlide();
  Open();
  // Compares the top of the caret before the first character with its top after the last one.
  // Equal tops mean one line; 2 stands for two lines or more.
  auto lines = [&] {
    base::Rect first{}, last{};
    ed()->Services()->TxGetCaretRect(0, &first);
    ed()->Services()->TxGetCaretRect(static_cast<LONG>(EditorText().size()), &last);
    return first.top == last.top ? 1 : 2;
  };
  const std::u16string text = u"HHHHH HHHHH HHHHH HHHHH";
  // The box is 80 points wide, which leaves 65.6 between the insets, too little for the 23
  // characters on one line.
  CPSlideObject* wrapping = AddTextBox({100, 100, 180, 200}, text);
  Begin(wrapping);
  EXPECT_EQ(lines(), 2);
  wrapping->Deactivate();

  for (std::uint16_t align : {std::uint16_t{0}, std::uint16_t{1}}) {
    SCOPED_TRACE(align == 1 ? "centred" : "left");
    CPSlideObject* box = AddTextBox({100, 300, 180, 400}, text);
    ComRef<IAttributeSet> set(box->GetProperties());
    ASSERT_TRUE(set);
    set->SetValue(133, 2);
    CPParaRun run;
    // One past the 23 characters, so that the run takes in the closing paragraph mark.
    run.start = 0, run.end = static_cast<std::int32_t>(text.size()) + 1;
    run.attr.mask = textattr::kParaLevel | textattr::kParaAlignment;
    run.attr.alignment = align;
    Body(box)->SetParaRuns({run});
    CPPointF a, b;
    // The left and right edges that the window would have without growing, from the box less its
    // 7.2 point insets.
    view->SlideToDevice(CPPointF{107.2f, 303.6f}, a);
    view->SlideToDevice(CPPointF{172.8f, 396.4f}, b);
    Begin(box);
    EXPECT_EQ(lines(), 1);
    const int wide = win()->width();
    // The margin of 10 pixels makes sure that the window really grew and did not just round
    // differently.
    EXPECT_GT(wide, static_cast<int>(b.x - a.x) + 10);
    const double middle = (a.x + b.x) / 2;
    // A centred line grows evenly to both sides, so the middle stays within rounding. A
    // left-aligned one keeps its left edge and grows to the right.
    if (align == 1) EXPECT_NEAR(win()->geometry().center().x(), middle, 2.0);
    else EXPECT_EQ(win()->x(), static_cast<int>(a.x));
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" HHHHH");
    EXPECT_EQ(lines(), 1);
    // The window follows the line while typing, not just at the opening.
    EXPECT_GT(win()->width(), wide);
    box->Deactivate();
    EXPECT_EQ(Body(box)->GetText(), text + u" HHHHH");
  }
}

TEST_F(EditTest, TypingUndoRedoAndTheMaximumLength) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"ab");
  Begin(box);
  Key(Qt::Key_End);
  Type("abc");
  EXPECT_EQ(EditorText(), u"ababc");
  Key(Qt::Key_Z, Qt::ControlModifier);  // one step for the typing
  EXPECT_EQ(EditorText(), u"ab");
  // Undo puts the caret back where typing began, and redo puts it behind the restored text.
  EXPECT_EQ(ed()->Services()->ExGetSel(), (CHARRANGE{2, 2}));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(EditorText(), u"ababc");
  EXPECT_EQ(ed()->Services()->ExGetSel(), (CHARRANGE{5, 5}));
  // Past the host's maximum, typing is cut there.
  ed()->SetText(std::u16string(text_edit_ids::kMaxLength - 1, u'x'));
  Key(Qt::Key_End, Qt::ControlModifier);
  // The text is one short of the maximum, so "y" fits and "z" is dropped.
  Type("yz");
  EXPECT_EQ(EditorText().size(), text_edit_ids::kMaxLength);
  EXPECT_EQ(EditorText().back(), u'y');
  box->Deactivate();
}

TEST_F(EditTest, InputMethodCompositionAndEscape) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"ab");
  Begin(box);
  Key(Qt::Key_End);
  Preedit("n");
  Preedit("ni");
  EXPECT_TRUE(ed()->IsComposing());
  EXPECT_EQ(EditorText(), u"abni");  // the pre-edit shows in place
  {
    // Underlined: a solid dark row runs under the pre-edit, none under the text before it.
    const QImage img = win()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts the pixel rows that are dark across the whole width of a range's rectangles, leaving
    // out the first and last column. Letters have gaps between their strokes, so a row through
    // them breaks off at a light pixel, while an underline runs through. Rectangles up to two
    // pixels wide, or reaching past the image, count as not solid.
    auto solidRows = [&](CHARRANGE range) {
      std::vector<base::Rect> rects;
      EXPECT_EQ(ed()->Services()->TxGetSelectionRects(range, &rects), S_OK);
      int rows = 0;
      for (const base::Rect& r : rects)
        for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y) {
          bool solid = r.right - r.left > 2 && r.right <= img.width();
          for (int x = r.left + 1; x < r.right - 1 && solid; ++x) solid = qGray(img.pixel(x, y)) < 128;
          rows += solid;
        }
      return rows;
    };
    // Characters 2 to 4 are the composed "ni", and 0 to 2 are the "ab" that was there before.
    EXPECT_GE(solidRows({2, 4}), 1);
    EXPECT_EQ(solidRows({0, 2}), 0);
  }
  Key(Qt::Key_Escape);               // belongs to the input method: editing goes on
  EXPECT_TRUE(ed()->HasWindow());
  Commit(QString::fromUtf16(u"\u4F60"));
  EXPECT_FALSE(ed()->IsComposing());
  EXPECT_EQ(EditorText(), u"ab\u4F60");
  // Both pre-edit states and the commit together make one undo step, so a single undo takes the
  // composed character away.
  EXPECT_EQ(ed()->UndoManager()->UndoCount(), 1u);
  Key(Qt::Key_Escape);  // outside a composition: editing ends with the text in the body
  EXPECT_FALSE(ed()->HasWindow());
  EXPECT_EQ(Body(box)->GetText(), u"ab\u4F60");
}

TEST_F(EditTest, ResizeRequestsByTextKindAndAnchor) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 140}, u"one");
  Begin(box);
  const int h0 = win()->height();
  Key(Qt::Key_End);
  // Four more lines in a box 40 points high, so the text runs past its bottom.
  for (int i = 0; i < 4; ++i) {
    Key(Qt::Key_Return);
    Type("more");
  }
  const int grown = win()->height();
  EXPECT_GT(grown, h0);  // a text box grows while typing past its bottom
  // Each round above added a line break and four letters, so 4 * 5 = 20 backspaces lead back to
  // "one".
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Backspace);
  EXPECT_EQ(win()->height(), grown);  // and keeps its height when lines go
  box->Deactivate();

  // Anchor 2 keeps the bottom on the box's bottom; a title follows every request; notes never resize.
  box->SetTextAnchor(2);
  Begin(box);
  const int bottom = ed()->Box().bottom;
  // The request is 30 pixels taller than the window. With the bottom held fixed, the extra height
  // has to go upwards.
  ed()->ResizeToRequest({0, 0, 10, win()->height() + 30});
  // QRect::bottom() is the last row inside the rectangle, hence the 1 added to compare it with the
  // box's edge.
  EXPECT_EQ(win()->geometry().bottom() + 1, bottom);
  box->Deactivate();
  box->SetTextAnchor(0);

  struct Row {
    std::int32_t kind;
    bool follows;
  };
  // Each row opens a fresh box of one kind and asks for 10 pixels less. Kinds that follow shrink
  // by that amount, the others keep their height.
  for (Row row : {Row{0, true}, Row{1, true}, Row{2, false}, Row{3, false}, Row{6, true}, Row{8, false}}) {
    SCOPED_TRACE(row.kind);
    CPSlideObject* o = AddTextBox({100, 300, 400, 400}, u"x");
    // The kind is written straight into the text, so the same sort of box can serve for each row
    // without building placeholders.
    Body(o)->m_xText.SetTextKind(row.kind);
    ASSERT_EQ(Body(o)->GetTextKind(), row.kind);
    Begin(o);
    const int h = win()->height();
    ed()->ResizeToRequest({0, 0, 10, h - 10});
    EXPECT_EQ(win()->height(), row.follows ? h - 10 : h);
    o->Deactivate();
  }
}

TEST_F(EditTest, TextNearTheFillShowsOnTheInvertedFill) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"WWWWWWWW");
  ComRef<IAttributeSet> a;
  box->ClientDrawing()->GetAttributes(a.Receive());
  a->SetValue(443, 1);
  a->SetValue(385, static_cast<std::int32_t>(gfx::RGB(250, 250, 250)));
  CPCharAttr white;
  white.mask = 0x80000000u | 0x40000000u;
  CPCharRun run;
  run.start = 0;
  run.end = 9;
  Begin(box);
  CHARFORMAT2W cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = gfx::RGB(255, 255, 255);
  // From 0 to -1 selects the whole text, so the colour reaches all eight letters.
  ed()->Services()->ExSetSel({0, -1});
  ed()->Services()->SetCharFormat(SCF_SELECTION, cf);
  // The selection is collapsed again so that no highlight colours the picture taken below.
  ed()->Services()->ExSetSel({0, 0});
  std::uint32_t want = gfx::RGB(250, 250, 250);
  drawing_utils::InvertColor(want);
  EXPECT_EQ(ed()->WindowColor(), want);
  QImage img = win()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Two pixels in from the far corner lies on the bare fill, away from the letters. Inverting 250
  // gives 255 - 250 = 5.
  const QRgb corner = img.pixel(img.width() - 2, img.height() - 2);
  EXPECT_EQ(qRed(corner), 5);
  EXPECT_EQ(qGreen(corner), 5);
  // The white text shows on it: some pixels are light.
  int light = 0;
  // The background is at 5, so red values above 200 can come only from the letters. The low limit
  // of 20 leaves room for smoothed edges.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) light += qRed(img.pixel(x, y)) > 200;
  EXPECT_GT(light, 20);
  // Text of another colour leaves the fill as it is.
  cf.crTextColor = gfx::RGB(0, 0, 0);
  // The selection was collapsed for the picture, so the text has to be selected again before the
  // new colour is set.
  ed()->Services()->ExSetSel({0, -1});
  ed()->Services()->SetCharFormat(SCF_SELECTION, cf);
  EXPECT_EQ(ed()->WindowColor(), gfx::RGB(250, 250, 250));
  box->Deactivate();
}

TEST_F(EditTest, TheToolsPathsOpenTheEditor) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"Hello world");
  // A click on a text box opens it; a double click in it then selects a word.
  QApplication::processEvents();
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 150));
  ASSERT_TRUE(ed()->HasWindow());
  EXPECT_EQ(ed()->Object(), box);
  // The editor's window is a child of the view, so a point in the view must be turned into the
  // window's own coordinates before it is clicked.
  const QPoint inside = win()->mapFrom(view.get(), Dev(150, 150));
  QTest::mouseDClick(win(), Qt::LeftButton, Qt::NoModifier, inside);
  // The two clicks hit no exact letter, so the test asks for a selection that is not empty rather
  // than for a certain word.
  EXPECT_LT(ed()->Services()->ExGetSel().cpMin, ed()->Services()->ExGetSel().cpMax);
  box->Deactivate();
  // A letter typed on a plain shape goes into its new body.
  CPSlideObject* shape = AddBox({100, 300, 300, 400});
  selection->ClearObjectSelection(0);
  selection->SelectObject(shape, select_flags::kReplace);
  // The key goes to the view, since no editor window is open yet. The letter that opens the editor
  // must not be lost.
  QTest::keyClick(view.get(), Qt::Key_Q);
  ASSERT_TRUE(ed()->HasWindow());
  EXPECT_EQ(EditorText(), u"q");
  Key(Qt::Key_Escape);
  ASSERT_NE(Body(shape), nullptr);
  EXPECT_EQ(Body(shape)->GetText(), u"q");
  // A click with the text-box tool.
  tool->StartCreate(202, CPNormalShape1::GetInstance(), 0);
  // This point lies to the right of both objects, so the click creates a new text box instead of
  // opening an existing one.
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(500, 100));
  EXPECT_TRUE(ed()->HasWindow());
  if (ed()->Object()) ed()->Object()->Deactivate();
}

// ---- commands and format requests ---------------------------------------------------------------

TEST_F(EditTest, BoldWithAnEmptySelectionAndTheResetRequest) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"first\rsecond");
  Begin(box);
  // Position 8 lies inside "second", which covers 6 to 12. With nothing selected, the format goes
  // to that whole paragraph.
  ed()->Services()->ExSetSel({8, 8});
  CPCharFormatRequest r;
  r.format.dwMask = CFM_BOLD;
  r.format.dwEffects = CFE_BOLD;
  EXPECT_EQ(Request(request_ids::kSetCharFormat, r), 1);
  EXPECT_EQ(ed()->Services()->ExGetSel(), (CHARRANGE{8, 8}));  // the caret stays
  CHARFORMAT2W cf;
  cf.dwMask = CFM_BOLD;
  ed()->Services()->ExSetSel({6, 13});  // the paragraph with its mark
  ed()->Services()->GetCharFormat(SCF_SELECTION, cf);
  // The mask keeps the bold bit only if the whole selection agrees on it, so both the mask and the
  // effect are checked.
  EXPECT_TRUE((cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD));
  ed()->Services()->ExSetSel({0, 5});
  // The earlier read may have changed the mask, so it is set again before the next question.
  cf.dwMask = CFM_BOLD;
  ed()->Services()->GetCharFormat(SCF_SELECTION, cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  // An empty mask with no selection removes every character run.
  ed()->Services()->ExSetSel({3, 3});
  CPCharFormatRequest reset;
  reset.format.dwMask = 0;
  EXPECT_EQ(Request(request_ids::kSetCharFormat, reset), 1);
  // The body's own runs are empty while the editor is still open, so the reset does not wait for
  // the commit.
  EXPECT_TRUE(Body(box)->CharRuns().empty());
  ed()->Services()->ExSetSel({6, 12});
  cf.dwMask = CFM_BOLD;
  ed()->Services()->GetCharFormat(SCF_SELECTION, cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  box->Deactivate();
}

TEST_F(EditTest, SchemeColourFlagAndChangeCase) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"Hello World");
  Begin(box);
  std::uint32_t entry1 = 0;
  ASSERT_TRUE(slide->GetSchemeColor(1, entry1));
  ed()->Services()->ExSetSel({0, 5});
  CPCharFormatRequest set;
  set.format.dwMask = CFM_COLOR;
  // A colour that the handler has to overwrite: with a scheme entry given, the entry decides, and
  // the colour used comes back in the request.
  set.format.crTextColor = 0x123456;
  set.schemeColor = 1;
  EXPECT_EQ(Request(request_ids::kSetCharFormat, set), 1);
  EXPECT_EQ(set.format.crTextColor, entry1);  // entry 1 for text that is not a title
  CPCharFormatRequest get;
  EXPECT_EQ(Request(request_ids::kGetCharFormat, get), 1);
  // The text still knows its scheme entry, not just the colour that the entry had when it was set.
  EXPECT_EQ(get.schemeColor, 1);

  ed()->Services()->ExSetSel({3, 3});
  std::int32_t upper = static_cast<std::int32_t>(text_edit_ids::kUpperCase);
  EXPECT_EQ(Request(request_ids::kChangeCase, upper), 1);
  EXPECT_EQ(EditorText(), u"HELLO WORLD");  // no selection: the whole text
  EXPECT_EQ(ed()->Services()->ExGetSel(), (CHARRANGE{3, 3}));
  // A case change is a direct change of the body: its undo asks the document too.
  ed()->OnUndo();
  // Undo has to restore the editor and the body alike; if one kept the capitals, the two would
  // disagree at the next commit.
  EXPECT_EQ(EditorText(), u"Hello World");
  EXPECT_EQ(Body(box)->GetText(), u"Hello World");
  box->Deactivate();
}

TEST_F(EditTest, IndentLimitsAndTitles) {
  CPSlideObject* title = nullptr;
  CPSlideObject* bodyObject = nullptr;
  // Tries the layouts one after another until one slide has both placeholders. The slides tried on
  // the way stay in the document, and slide is left at the last one.
  for (std::int32_t layout = 0; layout < 12 && !(title && bodyObject); ++layout) {
    slide = AddSlide(layout);  // a layout with title and body placeholders
    // Cleared for each layout, so that a title from one slide is not paired with a body from
    // another.
    title = bodyObject = nullptr;
    for (CPSlideObject* o : Objects()) {
      if (o->GetPlaceholderType() == 13 || o->GetPlaceholderType() == 15) title = o;
      if (o->GetPlaceholderType() == 14) bodyObject = o;
    }
  }
  Open();
  if (!title || !bodyObject) GTEST_SKIP() << "no title and body placeholders on this layout";
  title->EnsureText();
  Body(title)->AssignText(u"Title");
  Begin(title);
  framework::CCmdUI ui(text_edit_ids::kIncreaseIndent);
  framework::CmdMsg m = framework::CmdMsg::Update(ui);
  // The view handles the update even though the command ends up disabled, since a title has no
  // indent levels to offer.
  EXPECT_TRUE(view->OnCmdMsg(m));
  EXPECT_FALSE(ui.Enabled());
  title->Deactivate();

  bodyObject->EnsureText();
  Body(bodyObject)->AssignText(u"one");
  Begin(bodyObject);
  const std::u16string before = EditorText();
  ed()->Services()->ExSetSel({0, 0});
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kDecreaseIndent));  // outdent at level 0: nothing
  PARAFORMAT2 pf;
  pf.dwMask = PFM_STARTINDENT;
  ed()->GetParaFormat(&pf);
  const LONG indent0 = pf.dxStartIndent;
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kIncreaseIndent));
  ed()->GetParaFormat(&pf);
  EXPECT_GT(pf.dxStartIndent, indent0);
  // Ten steps are more than the levels there are, so the paragraph is at its last level whatever
  // their exact number.
  for (int i = 0; i < 10; ++i) view->OnCommand(text_edit_ids::kIncreaseIndent);  // stops at the last level
  ed()->GetParaFormat(&pf);
  const LONG last = pf.dxStartIndent;
  view->OnCommand(text_edit_ids::kIncreaseIndent);
  ed()->GetParaFormat(&pf);
  EXPECT_EQ(pf.dxStartIndent, last);
  // Indenting changes the paragraph's format and leaves its characters alone, so no tabs or spaces
  // may appear.
  EXPECT_EQ(EditorText(), before);
  bodyObject->Deactivate();
}

TEST_F(EditTest, PasteOrderSymbolsAndThesaurus) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200}, u"ab");
  Begin(box);
  auto bytes = [](std::string_view s) {
    return std::vector<std::byte>(reinterpret_cast<const std::byte*>(s.data()),
                                  reinterpret_cast<const std::byte*>(s.data()) + s.size());
  };
  // Writes each UTF-16 unit low byte first, as the Unicode clipboard format holds it: "p" becomes
  // 70 00.
  auto unicode = [](std::u16string_view s) {
    std::vector<std::byte> out;
    for (char16_t c : s) out.push_back(static_cast<std::byte>(c & 0xFF)), out.push_back(static_cast<std::byte>(c >> 8));
    return out;
  };
  const UINT html = RegisterClipboardFormat(u"HTML Format"), rtf = RegisterClipboardFormat(u"Rich Text Format");
  const UINT rtf8 = RegisterClipboardFormat(u"RTF in UTF8");
  // RTF is put first on purpose: HTML must win by the editor's own order, not by its place on the
  // clipboard.
  ASSERT_TRUE(textsvc::PutOnSystemClipboard({{rtf, bytes("{\\rtf1 from rtf}")}, {html, bytes("<b>from html</b>")}}));
  ed()->Services()->ExSetSel({0, -1});
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kPaste));
  EXPECT_EQ(EditorText(), u"from html");
  ASSERT_TRUE(textsvc::PutOnSystemClipboard({{rtf8, bytes("{\\rtf1 from utf8}")}, {CF_UNICODETEXT, unicode(u"plain")}}));
  // The whole text is selected before each paste, so the result holds nothing of the paste before
  // it.
  ed()->Services()->ExSetSel({0, -1});
  view->OnCommand(text_edit_ids::kPaste);
  EXPECT_EQ(EditorText(), u"plain");
  // A hostile RTF is read as far as it is sane.
  std::string hostile = "{\\rtf1 ok";
  // Five thousand groups are opened and none is closed, so the reader must cope with deep nesting
  // and a sudden end. The text before them has to survive.
  for (int i = 0; i < 5000; ++i) hostile += "{\\b";
  ASSERT_TRUE(textsvc::PutOnSystemClipboard({{rtf, bytes(hostile)}}));
  ed()->Services()->ExSetSel({0, -1});
  view->OnCommand(text_edit_ids::kPaste);
  EXPECT_EQ(EditorText().substr(0, 2), u"ok");

  // A symbol between "a" and "b" makes three characters.
  ed()->SetText(u"ab");
  ed()->Services()->ExSetSel({1, 1});
  // The function stands in for the dialog, so the command runs without waiting for a user. It is
  // static and would outlast this test, which is why it is cleared afterwards.
  CPTextEditWnd::SetSymbolPicker([](const std::u16string&, CPSymbolChoice& out) {
    out = {u"\u03A9", u"Symbol", 2};
    return true;
  });
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kInsertSymbol));
  EXPECT_EQ(EditorText(), u"a\u03A9b");
  CPTextEditWnd::SetSymbolPicker(nullptr);

  // The thesaurus keeps a trailing space of the selected word.
  ed()->SetText(u"big dog");
  // Selects "big " with its space. The lookup is asked for "big" alone, and the space is put back
  // behind the answer, which gives "large dog".
  ed()->Services()->ExSetSel({0, 4});
  std::u16string asked;
  CPTextEditWnd::SetThesaurusLookup([&](const std::u16string& word, std::u16string& out) {
    asked = word;
    out = u"large";
    return true;
  });
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kThesaurus));
  EXPECT_EQ(asked, u"big");
  EXPECT_EQ(EditorText(), u"large dog");
  // The lookup holds a reference to a local string, so it must be gone before this test ends.
  CPTextEditWnd::SetThesaurusLookup(nullptr);
  box->Deactivate();
}

TEST_F(EditTest, EndToEndBoldThroughTheRouteAndOneDocumentUndo) {
  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 400, 200});
  Begin(box);
  Type("Hello");
  // Selects "ell", characters 1 to 4 of "Hello", which must come back from the commit as a run
  // with exactly these bounds.
  ed()->Services()->ExSetSel({1, 4});
  CPCharFormatRequest r;
  r.format.dwMask = CFM_BOLD;
  r.format.dwEffects = CFE_BOLD;
  EXPECT_EQ(Request(request_ids::kSetCharFormat, r), 1);
  Key(Qt::Key_Escape);
  ASSERT_FALSE(ed()->HasWindow());
  CPText* body = Body(box);
  EXPECT_EQ(body->GetText(), u"Hello");
  bool bold = false;
  for (const CPCharRun& run : body->CharRuns())
    bold = bold || (run.start == 1 && run.end == 4 && (run.attr.effects & textattr::kBold));
  EXPECT_TRUE(bold);
  // Typing and bold were committed in one editing session, so a single undo of the document takes
  // both away and leaves the box empty.
  doc->Undo();
  EXPECT_EQ(Body(box)->GetText(), u"");
}

TEST_F(EditTest, LibreOfficeRtfPastesWithItsFormats) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("editor_paste");
  const fs::path src = oracles::WriteFixture(dir, "rich.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#ff0000"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties fo:font-size="30pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="T1">Bold</text:span> <text:span text:style-name="T2">red</text:span> <text:span text:style-name="T3">big</text:span></text:p>
 </office:text></office:body></office:document>
)");
  const oracles::Conversion c = oracles::Convert({src}, "rtf");
  // A conversion that was left out skips the test, while one that ran and failed is an error.
  if (c[0].status == oracles::Converted::Status::kLeftOut) GTEST_SKIP() << c.note;
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  std::ifstream in(c[0].output, std::ios::binary);
  std::stringstream rtf;
  rtf << in.rdbuf();
  auto* mime = new QMimeData;
  mime->setData("text/rtf", QByteArray::fromStdString(rtf.str()));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);

  slide = AddSlide();
  Open();
  CPSlideObject* box = AddTextBox({100, 100, 600, 300}, u"x");
  Begin(box);
  ed()->Services()->ExSetSel({0, -1});
  EXPECT_TRUE(view->OnCommand(text_edit_ids::kPaste));
  // Compares the first twelve characters, since the converted file may end with a paragraph mark
  // of its own.
  EXPECT_EQ(EditorText().substr(0, 12), u"Bold red big");
  // Selects a range and reads its format: "Bold" is 0 to 4, "red" 5 to 8 and "big" 9 to 12.
  auto at = [&](LONG a, LONG b) {
    CHARFORMAT2W cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_COLOR | CFM_SIZE;
    ed()->Services()->ExSetSel({a, b});
    ed()->Services()->GetCharFormat(SCF_SELECTION, cf);
    return cf;
  };
  EXPECT_TRUE(at(0, 4).dwEffects & CFE_BOLD);
  const CHARFORMAT2W red = at(5, 8);
  EXPECT_TRUE(red.dwEffects & CFE_ITALIC);
  // Shows that bold ended with its own word and did not run on into the next one.
  EXPECT_FALSE(red.dwEffects & CFE_BOLD);
  EXPECT_EQ(red.crTextColor, gfx::RGB(255, 0, 0));
  EXPECT_EQ(at(9, 12).yHeight, 600);  // 30 points in twips
  // The clipboard is shared by the whole process, so the data is taken off it for the tests that
  // follow.
  QGuiApplication::clipboard()->clear();
  box->Deactivate();
}

TEST_F(EditTest, TheSymbolPickerShowsTheFontsCharacters) {
  CXCharMapDialog dialog;
  dialog.m_strFont = u"Liberation Sans";
  // Called directly, so the cells are filled without showing the dialog.
  dialog.OnInitDialog();
  // The printable ASCII characters from the space to the tilde are 95, so a larger count shows
  // that the font's further characters are listed too.
  ASSERT_GT(dialog.CellCount(), 95);
  // "A" is 0x41, so its cell is 0x41 - 0x20 = 33.
  dialog.Choose('A' - 0x20);  // the cells start at the space
  dialog.OnOK();
  EXPECT_EQ(dialog.m_strText, u"A");
  EXPECT_EQ(dialog.m_strFont, u"Liberation Sans");
  EXPECT_EQ(dialog.m_charset, 1);
}
