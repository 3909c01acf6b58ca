// The notes control: its plain text in and out (paragraphs, line breaks, any length), the default
// character format, the notifications, and the paste through its text services (plain text of rich
// data, one undo step) and through the window; the desktop clipboard as a data object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QMimeData>
#include <QTest>

#include <map>
#include <string>

#include "platform/com/Unknown.h"
#include "platform/textsvc/Clipboard.h"
#include "platform/textsvc/notes/NotesCtrl.h"

namespace {

// The QApplication of the widget tests.
struct App : ::testing::Environment {
  // Widgets need a QApplication before the first fixture is built. The arguments are static
  // because Qt keeps references to them for the life of the application. If an instance already
  // exists, `app` stays null and TearDown has nothing to destroy.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "notes_ctrl_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }
  std::unique_ptr<QApplication> app;
};
::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(new App);

using textsvc::CNotesCtrl;

/// Clipboard data of the formats given (one reference per call of the source).
struct Data final : com::Object<IDataObject> {
  std::map<UINT, std::string> offered;
  HRESULT QueryGetData(UINT f) override { return offered.count(f) ? S_OK : S_FALSE; }
  // The bytes go out exactly as stored, with no terminator added, so the control has to stop at
  // the end of the data.
  HRESULT GetData(UINT f, std::vector<std::byte>& d) override {
    auto it = offered.find(f);
    if (it == offered.end()) return E_FAIL;
    const auto* p = reinterpret_cast<const std::byte*>(it->second.data());
    d.assign(p, p + it->second.size());
    return S_OK;
  }
};

// Low byte first, as the control's paste reads it: U+03A9 becomes A9 03.
std::string Utf16Le(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The order of the members matters: `edit` becomes a child of `host` but is not on the heap, so it
// must be destroyed first and leave the parent's list, or the parent would delete it. `other` is
// on the heap and belongs to `host`.
struct NotesCtrlTest : ::testing::Test {
  QWidget host;
  CNotesCtrl edit;
  QLineEdit* other = nullptr;
  Data* data = com::MakeObject<Data>();
  int changes = 0, focusIn = 0, focusOut = 0;
  NotesCtrlTest() {
    host.resize(300, 200);
    // The style includes the visible bit, 0x10000000, so Create also shows the control.
    EXPECT_TRUE(edit.Create(0x50000000 | CNotesCtrl::kVScroll | CNotesCtrl::kMultiline, QRect(0, 0, 300, 150), &host,
                            18061));
    other = new QLineEdit(&host);
    other->setGeometry(0, 160, 300, 30);
    // The mask has the ENM_CHANGE bit, without which `changes` would stay at 0.
    edit.SetEventMask(0x449);
    edit.onChange = [this] { ++changes; };
    edit.onSetFocus = [this] { ++focusIn; };
    edit.onKillFocus = [this] { ++focusOut; };
    edit.SetClipboardSource([this] {
      // The control releases the object after each use, so every call hands out a reference of its
      // own and the fixture keeps the first.
      data->AddRef();
      return static_cast<IDataObject*>(data);
    });
    host.show();
    // Focus events reach a widget only in the active window; the focus counts depend on this.
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
  }
  ~NotesCtrlTest() override {
    // The source captures the fixture and its data, so it is removed before the data's last
    // reference goes.
    edit.SetClipboardSource(nullptr);
    data->Release();
  }
};

TEST_F(NotesCtrlTest, PlainTextOfAnyLengthGoesInAndComesBackAsItWas) {
  // The samples cover an empty paragraph in the middle, a line break within a paragraph, a CR at
  // the very end and characters beyond ASCII.
  for (const std::u16string& text : {std::u16string(u"one"), std::u16string(u"first\rsecond\vline\r\rlast"),
                                     std::u16string(u"Grüße\t日本語\r")}) {
    edit.SetWindowText(text);
    EXPECT_EQ(edit.GetWindowText(), text);
  }
  edit.SetWindowText(u"a\r\nb\nc");
  EXPECT_EQ(edit.GetWindowText(), u"a\rb\rc") << "CR LF and LF end paragraphs as CR does";

  std::u16string longText;
  // Each round adds 12 units, so the loop stops after 16667 paragraphs with 200004 units.
  for (int i = 0; longText.size() < 200000; ++i) longText += u"Paragraph " + std::u16string(1, u'a' + i % 26) + u"\r";
  edit.SetWindowText(longText);
  EXPECT_EQ(edit.GetWindowText(), longText) << "no length limit";
  // The change bit is set here, so the zero comes from settingText_ and not from the mask.
  EXPECT_EQ(changes, 0) << "setting the text is no change of the user's";
  EXPECT_FALSE(edit.CanUndo());
}

TEST_F(NotesCtrlTest, TheDefaultFormatGivesFaceSizeAndWeight) {
  CHARFORMATW cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
  cf.yHeight = 200;
  cf.dwEffects = CFE_BOLD;
  std::u16string_view face = u"Courier New";
  std::copy(face.begin(), face.end(), cf.szFaceName);
  ASSERT_TRUE(edit.SetDefaultCharFormat(cf));
  // The structure still carries the face and the height, but with only the bold bit in the mask
  // they must be ignored.
  cf.dwMask = CFM_BOLD;
  cf.dwEffects = 0;
  ASSERT_TRUE(edit.SetDefaultCharFormat(cf)) << "only the bold bit changes";

  CHARFORMATW out;
  edit.GetDefaultCharFormat(out);
  // 200 twips went in as 10 points and come back as 10 * 20, with no loss in the rounding.
  EXPECT_EQ(out.yHeight, 200);
  EXPECT_EQ(out.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(std::u16string(out.szFaceName), u"Courier New");
  // Where Courier New is not installed, the metric-compatible Liberation Mono is what shows.
  const QString shown = QFontInfo(edit.font()).family();
  EXPECT_TRUE(shown == "Courier New" || shown == "Liberation Mono") << shown.toStdString();
  EXPECT_TRUE(QFontInfo(edit.font()).fixedPitch());

  CHARFORMATW bad;
  // A size of 3 matches neither accepted structure, so the call is refused before the mask is
  // looked at.
  bad.cbSize = 3;
  EXPECT_FALSE(edit.SetDefaultCharFormat(bad));
}

TEST_F(NotesCtrlTest, TypingNotifiesChangesAndFocusIsReported) {
  edit.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(focusIn, 1);
  QTest::keyClicks(&edit, "abc");
  EXPECT_EQ(edit.GetWindowText(), u"abc");
  // One notification for each of the three keys.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(edit.CanUndo());
  edit.Undo();
  EXPECT_TRUE(edit.CanRedo());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(focusOut, 1);

  edit.SetEventMask(0);
  // The key events go straight to the control, so typing works although the focus has moved to the
  // other widget.
  QTest::keyClicks(&edit, "d");
  const int before = changes;
  QTest::keyClicks(&edit, "e");
  EXPECT_EQ(changes, before) << "without the change bit no notification";
}

TEST_F(NotesCtrlTest, APasteThroughTheTextServicesLandsAsPlainTextInOneUndoStep) {
  // Only RTF is on offer, so the plain words that arrive must have been read out of it by the
  // engine.
  data->offered[RegisterClipboardFormat(u"Rich Text Format")] =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 {\b Bold} plain\par second})";
  edit.SetWindowText(u"before  after");
  QTextCursor c = edit.textCursor();
  // Position 7 lies between the two spaces, so the pasted text gets one on either side.
  c.setPosition(7);
  edit.setTextCursor(c);
  const int before = changes;
  {
    // The text reaches the control when this scope closes, so the results are checked after the
    // brace and not inside it.
    CNotesCtrl::PasteServices services(edit);
    ASSERT_TRUE(services);
    ITextDocument* doc = nullptr;
    ASSERT_EQ(services.get()->QueryInterface(com::IidOf<ITextDocument>(), reinterpret_cast<void**>(&doc)), S_OK);
    ITextSelection* selection = nullptr;
    ASSERT_EQ(doc->GetSelection(&selection), S_OK);
    // The format is named explicitly; the engine gets it from the clipboard object that the scope
    // took from the control.
    EXPECT_EQ(selection->Paste(nullptr, static_cast<LONG>(RegisterClipboardFormat(u"Rich Text Format"))), S_OK);
    selection->Release();
    doc->Release();
  }
  EXPECT_EQ(edit.GetWindowText(), u"before Bold plain\rsecond after");
  EXPECT_GT(changes, before);
  // The first piece of text in the first paragraph; bold carried over from the RTF would show up
  // here or split the line.
  const QTextCharFormat f = edit.document()->begin().begin().fragment().charFormat();
  EXPECT_FALSE(f.font().bold()) << "nothing of the formatting comes along";
  edit.Undo();
  EXPECT_EQ(edit.GetWindowText(), u"before  after") << "one step";

  // A paste scope in which nothing was pasted changes nothing.
  { CNotesCtrl::PasteServices idle(edit); }
  EXPECT_EQ(edit.GetWindowText(), u"before  after");
}

TEST_F(NotesCtrlTest, TheWindowPasteTakesTextAndCanPasteLooksForAnyTextFormat) {
  // The source does return an object here, but one that offers no format at all.
  EXPECT_FALSE(edit.CanPaste());
  edit.Paste();
  EXPECT_EQ(edit.GetWindowText(), u"");
  data->offered[RegisterClipboardFormat(u"HTML Format")] = "<b>x</b>";
  // CanPaste looks at all text formats while Paste reads only the two plain ones, so with HTML
  // alone it is true and yet nothing is inserted.
  EXPECT_TRUE(edit.CanPaste());
  edit.Paste();
  EXPECT_EQ(edit.GetWindowText(), u"") << "the window paste reads text only";
  data->offered[CF_UNICODETEXT] = Utf16Le(u"Ωmega\rtwo");
  // HTML is still on offer beside the Unicode text; the paste takes the latter.
  edit.Paste();
  EXPECT_EQ(edit.GetWindowText(), u"Ωmega\rtwo");
  // The Unicode entry has to go, since it is tried first and would hide the eight-bit branch.
  data->offered.clear();
  data->offered[CF_TEXT] = "eight-bit";
  edit.SetWindowText(u"");
  edit.Paste();
  EXPECT_EQ(edit.GetWindowText(), u"eight-bit");
}

TEST(Clipboard, FormatsMapToMimeTypesAndTheDesktopClipboardIsRead) {
  EXPECT_EQ(textsvc::MimeTypesOfFormat(RegisterClipboardFormat(u"Rich Text Format"))[0], "text/rtf");
  EXPECT_EQ(textsvc::MimeTypesOfFormat(RegisterClipboardFormat(u"HTML Format"))[0], "text/html");
  EXPECT_EQ(textsvc::MimeTypesOfFormat(RegisterClipboardFormat(u"RTF in UTF8"))[0],
            "application/x-qt-windows-mime;value=\"RTF in UTF8\"");
  // Registered formats have numbers from 0xC000 up, so this one stands for no registered name and
  // maps to nothing.
  EXPECT_TRUE(textsvc::MimeTypesOfFormat(0xBFFF).empty());
  EXPECT_EQ(textsvc::TextPasteFormats().size(), 7u);

  auto* mime = new QMimeData;
  mime->setData("text/rtf", "{\\rtf1 {\\b x}}");
  // The clipboard takes ownership of the mime data, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(mime);
  IDataObject* data = textsvc::SystemClipboard();
  ASSERT_NE(data, nullptr);
  const UINT rtf = RegisterClipboardFormat(u"Rich Text Format");
  EXPECT_EQ(data->QueryGetData(rtf), S_OK);
  EXPECT_NE(data->QueryGetData(CF_UNICODETEXT), S_OK);
  std::vector<std::byte> bytes;
  ASSERT_EQ(data->GetData(rtf, bytes), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "{\\rtf1 {\\b x}}");
  EXPECT_TRUE(textsvc::OffersTextFormat(data));

  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"Grüße"));
  ASSERT_EQ(data->GetData(CF_UNICODETEXT, bytes), S_OK) << "the data object reads the clipboard as it is now";
  // Five UTF-16 units of two bytes each, which also shows that no terminator is appended.
  EXPECT_EQ(bytes.size(), 10u);
  ASSERT_EQ(data->GetData(CF_TEXT, bytes), S_OK);
  // As CF_TEXT the same word is UTF-8, seven bytes, since ü and ß take two each; the control's
  // paste decodes it the same way.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "Grüße");
  data->Release();
}

}  // namespace
