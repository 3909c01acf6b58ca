/*
 * Writes small decks to a temporary directory, loads them through the package reader, shows them
 * in a slide view, and reads PDFs back through the command-line tools pdfinfo and pdftotext. Open
 * builds a package and passes it to OpenFile, which replaces the view, document and site; tests
 * then work on those members and on the scripted message boxes that the constructor installs. The
 * PDF helpers discard the tools' error output, so a file that cannot be read shows as -1, a zero
 * size or empty text.
 */
#pragma once
// Decks for the printing and PDF export checks: presentation packages written as XML text (one text
// box a slide, its words known), opened into a document shown in a slide view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "objects/CPSelection.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/Frames.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"
#include "views/CPSlideView.h"

namespace printtest {

namespace fs = std::filesystem;

/// The words of slide n (1-based).
inline std::string Words(int n) { return "Slide" + std::to_string(n) + " alpha" + std::to_string(n) + " omega"; }

// The text goes into the XML unescaped, so it must hold no & or <. Offsets and sizes are in EMU,
// 914400 to the inch: the box starts 1 in from the left and top and measures 7 x 1 in. The font
// size is in hundredths of a point, so 2800 is 28 pt.
inline std::string TextBox(const std::string& text, int id = 2) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"914400\" "
         "y=\"914400\"/><a:ext cx=\"6400800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
         "</a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" "
         "sz=\"2800\"><a:latin typeface=\"Liberation Sans\"/></a:rPr><a:t>" +
         text + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

/// The quoted form of a path for a shell command.
inline std::string Q(const fs::path& p) {
  std::string out = "'";
  // Inside single quotes the shell reads everything literally except the quote itself, so each one
  // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Answers -1 when pdfinfo prints no page count, for example because the file needs a password that
// `extra` does not give. `extra` reaches the shell unquoted, so it can carry several options, and
// its words must already be quoted where they need it.
inline int PdfPages(const fs::path& pdf, const std::string& extra = {}) {
  const std::string info = vltest::RunCommand("pdfinfo " + extra + " " + Q(pdf) + " 2>/dev/null");
  const auto at = info.find("Pages:");
  // 6 is the length of the label; stoi skips the blanks after it and stops at the line's end.
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

/// The page size in points from pdfinfo.
inline std::pair<double, double> PdfPageSize(const fs::path& pdf) {
  const std::string info = vltest::RunCommand("pdfinfo " + Q(pdf) + " 2>/dev/null");
  const auto at = info.find("Page size:");
  if (at == std::string::npos) return {0, 0};
  double w = 0, h = 0;
  // The label is 10 characters long. A line "Page size:  720 x 540 pts" gives {720, 540}; the unit
  // is not read.
  std::sscanf(info.c_str() + at + 10, " %lf x %lf", &w, &h);
  return {w, h};
}

// Giving the same number as first and last page limits the output to that page, counted from 1;
// the lone dash sends the text to standard output instead of a file.
inline std::string PageText(const fs::path& pdf, int page, const std::string& extra = {}) {
  return vltest::RunCommand("pdftotext " + extra + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
                            " " + Q(pdf) + " - 2>/dev/null");
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PrintFixture : ::testing::Test {
  // googletest calls this before it constructs the suite's first fixture, so the registrations are
  // in place when a document is made.
  static void SetUpTestSuite() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
  fs::path dir = vltest::TempDir("print");
  CPRef<CPDoc> doc;
  std::unique_ptr<DocIOSite> site;
  std::unique_ptr<CPSlideView> view;
  // Borrowed: the message box service owns the host, and the pointer ends when the destructor
  // installs another one.
  base::ScriptedMessageBoxHost* boxes = nullptr;

  PrintFixture() {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // Taken before the move, which leaves `host` null.
    boxes = host.get();
    base::SetMessageBoxHost(std::move(host));
  }
  ~PrintFixture() override {
    // The view goes before the document it shows, and the site before the document it was made
    // for. The headless host then replaces the scripted one, so no script carries over into the
    // next test.
    view.reset();
    site.reset();
    doc = {};
    base::SetMessageBoxHost(base::MakeHeadlessMessageBoxHost());
  }

  /// A deck of n slides (10 x 7.5 in, or 7.5 x 10 in portrait), each with its words, opened and shown.
  template <typename View = CPSlideView>
  View* Open(int n, bool portrait = false, const std::string& background = {}) {
    oracles::DeckSpec spec;
    if (portrait) std::swap(spec.cx, spec.cy);
    spec.background = background;
    for (int i = 1; i <= n; ++i) spec.slides.push_back(TextBox(Words(i)));
    // The name carries the slide count and orientation, so Open(3, true) writes deck3p.pptx. The
    // background is not in it: two decks that differ only there share a path.
    const fs::path file = dir / ("deck" + std::to_string(n) + (portrait ? "p" : "") + ".pptx");
    std::string error;
    EXPECT_TRUE(oracles::WritePresentation(file, spec, &error)) << error;
    return OpenFile<View>(file);
  }
  /// A presentation package opened and shown.
  template <typename View = CPSlideView>
  View* OpenFile(const fs::path& file) {
    // The earlier view must be gone before its document is replaced. Results here are checked with
    // EXPECT because ASSERT needs a function returning void; a failed load is reported and the
    // rest still runs.
    view.reset();
    doc = CPRef<CPDoc>::Adopt(new CPDoc);
    // Set before loading, since the slides are made through these factories.
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    site = std::make_unique<DocIOSite>(doc.get());
    msoxie::RunReport report;
    EXPECT_TRUE(msoxie::LoadPresentation(site.get(), file, &report));
    doc->EnsureSelection();
    // The title is the same whatever the file is called, so a name proposed from it is
    // predictable: deck_pptx by the rule of ProposedName.
    doc->SetTitle(u"deck.pptx");
    auto made = std::make_unique<View>();
    View* raw = made.get();
    framework::ui::CCreateContext context;
    context.document = doc.get();
    EXPECT_TRUE(made->Create(context, nullptr));
    made->resize(800, 600);
    made->show();
    // Lets the show and resize events arrive before the view's initial update.
    QApplication::processEvents();
    made->OnInitialUpdate();
    view = std::move(made);
    // Borrowed from `view`; the next Open or OpenFile destroys it.
    return raw;
  }
  // The iterator is released by hand once the list is filled. The pointers stay the document's.
  std::vector<CPSlide*> Slides() {
    std::vector<CPSlide*> out;
    CPSlideIterator* it = doc->GetSlideIterator();
    for (; !it->IsDone(); it->Next()) out.push_back(it->Current().get());
    it->Release();
    return out;
  }
  /// Selects the slides of the 1-based numbers, in that order.
  void Select(std::initializer_list<int> numbers) {
    const auto slides = Slides();
    bool first = true;
    for (int n : numbers) {
      // The first number replaces the selection and the others add to it: Select({3, 1}) replaces
      // with slides[2], then adds slides[0]. Numbers outside 1 to the slide count are not checked,
      // and an empty list leaves the selection as it was.
      doc->GetSelection()->SelectSlide(slides[static_cast<std::size_t>(n - 1)],
                                       first ? select_flags::kReplace : select_flags::kAdd);
      first = false;
    }
  }
};

}  // namespace printtest
