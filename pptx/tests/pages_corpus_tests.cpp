// The corpus through the real page items: what each package opens as (slides, hidden slides, layout
// kinds, transitions), and what a save writes (the same model when opened again, the same page
// attributes as the original parts, valid parts, unique ids, the used layouts only) against what
// xmllint reads from the packages' own parts.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/com/HResult.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/PageFacts.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"
#include "tests/vldump/Dump.h"

namespace fs = std::filesystem;
using namespace pagefacts;

namespace {

/// A document opened from a package through the registered (real) pages.
struct Opened {
  pptxtest::DocFixture fx;
  msoxie::RunReport report;
  bool ok = false;
  explicit Opened(const fs::path& file) { ok = msoxie::LoadPresentation(&fx.site, file, &report); }
  std::string Dump() { return vldump::Dump(*fx.doc); }
};

Settings Expected(const SlideFacts& s) {
  Settings e;
  Apply(s.layout.transition, e);
  Apply(s.slide.transition, e);
  return e;
}

Settings Actual(CPSlide* slide) {
  CPAnimationSettings& a = slide->GetAnimationSettings();
  Settings s;
  s.effect = a.effect;
  s.speed = a.speed;
  s.click = a.IsAdvanceOnClick() != 0;
  s.timed = a.IsAdvanceOnTime() != 0;
  s.seconds = a.GetAdvanceTime();
  return s;
}

/// The corpus is checked in shards (every kShards-th package from the shard's number), each a test
/// of its own, so that ctest runs them side by side and each stays well inside the test timeout.
constexpr int kShards = 4;
std::vector<fs::path> Packages(const fs::path& shared, int shard) {
  std::vector<fs::path> out;
  const auto files = vltest::CorpusPackages(shared);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (int(i % kShards) == shard) out.push_back(files[i]);
  return out;
}

class PagesCorpus : public ::testing::TestWithParam<int> {};

bool HaveTools() { return vltest::HaveProgram("xmllint") && vltest::HaveProgram("unzip"); }

/// The layout kind a new imported slide keeps when its layout's type is absent or unknown.
constexpr int kImportedSlideLayout = 6;

TEST_P(PagesCorpus, EachSlideOpensAsItsPartsSay) {
  VL_REQUIRE_SHARED(shared);
  if (!HaveTools()) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("pages-corpus-open");

  for (const auto& file : Packages(shared, GetParam())) {
    SCOPED_TRACE(file.filename().string());
    const Package pkg(file, dir / "pkg");
    const auto facts = ReadSlides(pkg);
    Opened doc(file);
    ASSERT_TRUE(doc.ok) << doc.report.error;
    const auto slides = doc.fx.Slides();
    ASSERT_EQ(slides.size(), facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
      SCOPED_TRACE("slide " + std::to_string(i + 1) + " " + facts[i].slide.part);
      const SlideFacts& f = facts[i];
      EXPECT_EQ(slides[i]->GetAnimationSettings().IsHidden() != 0, f.slide.hidden()) << "show=" << f.slide.show;
      const auto kind = EditorLayoutOf(f.layout.type);
      EXPECT_EQ(slides[i]->GetLayoutKind(), kind ? *kind : kImportedSlideLayout) << "layout type " << f.layout.type;
      const Settings e = Expected(f);
      EXPECT_EQ(Text(Actual(slides[i])), Text(e));

    }
  }
}

}  // namespace

namespace {

/// The first line where two dumps differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const auto la = SplitLines(a), lb = SplitLines(b);
  for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "(end)", y = i < lb.size() ? lb[i] : "(end)";
    if (x != y) return "line " + std::to_string(i + 1) + ": " + x + " | " + y;
  }
  return "";
}

/// The name a package is saved under: its own extension, a macro-enabled one as its plain form.
std::string SavedName(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext.size() == 5 && ext.back() == 'm') ext.back() = 'x';
  return "saved" + ext;
}

/// A dump in a form that two equal models give alike, and (with `saved`) as the saved file gives it
/// back. Both forms: a background's solid fill type (384=0) and full opacity (386=10000) are the
/// defaults and dropped; a scheme colour in 385 is resolved against the page's scheme. After a save:
///  - scheme entry 3 (title text) is read from tx2, which the colour map leads to dk2; the theme is
///    written from the eight editor colours with entry 1 in both dk1 and dk2, so it comes back as
///    entry 1;
///  - a layout or slide with a colour-map override is written with a:masterClrMapping (the override
///    is not written), so it comes back following its master's scheme, and so do the slides that
///    followed an overriding layout;
///  - the notes master is written from the project's template, so only the presence of the notes
///    master and of each notes page is compared;
///  - a master's own transition is read but not written (the slides carry theirs), so it is left
///    out of both forms;
///  - the fill-to rectangle of a gradient (397 to 400, 16.16 fractions) moves by a few 1/65536 on
///    the way through a percentage: its values are left out.
std::string Canonical(const std::string& dump, bool saved) {
  std::vector<std::string> lines = SplitLines(dump);
  std::map<std::string, std::vector<std::string>> masterColours;  // "N" → eight colours
  std::string kind, master;  // the page the lines are of, and its master's number
  std::vector<std::string> colours;
  std::size_t followLine = 0;
  auto words = [](const std::string& l) {
    std::istringstream in(l);
    return std::vector<std::string>{std::istream_iterator<std::string>(in), {}};
  };
  std::vector<bool> drop(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& l = lines[i];
    const std::size_t indent = l.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    if ((kind == "notes" || kind == "notes-master") && l.find(' ', indent) != std::string::npos &&
        l.compare(indent, 6, "slide ") != 0 && l.compare(indent, 6, "master") != 0) {
      drop[i] = true;  // a property line of the notes master or a notes page
      continue;
    }
    const std::string pad = l.substr(0, indent);
    auto w = words(l);
    if (w.empty()) continue;
    const bool numbered = w.size() > 1 && (std::isdigit(static_cast<unsigned char>(w[1][0])) || w[1][0] == '-');
    if (((w[0] == "master" || w[0] == "layout" || w[0] == "slide") && numbered) || w[0] == "notes-master" ||
        w[0] == "notes") {  // a page's header, not its "layout kind=" line
      kind = w[0];
      if (w[0] == "master") master = w[1];
      if (w[0] == "layout") master = w[1].substr(0, w[1].find('.'));
      if (w[0] == "slide" && w.size() > 4) {  // "slide 1 hidden=0 on=layout 1.2"
        master = w[4].substr(0, w[4].find('.'));
      }
      continue;
    }
    if (w[0] == "follow") followLine = i;
    if (kind == "master" && w[0] == "transition") {
      drop[i] = true;  // a master's own transition is read but not written
      continue;
    }
    if (w[0] == "scheme" && w.size() == 10) {
      std::vector<std::string> c(w.begin() + 2, w.end());
      if (saved) c[3] = c[1];
      if (saved && (kind == "layout" || kind == "slide") && masterColours.count(master)) {
        w[1] = "follows";
        c = masterColours[master];
        std::set<std::string> f;
        for (const auto& x : words(lines[followLine].substr(lines[followLine].find("follow") + 6)))
          if (x != "none") {
            std::istringstream parts(x);
            for (std::string one; std::getline(parts, one, ',');) f.insert(one);
          }
        f.insert("scheme");
        std::string text;
        for (const char* name : {"objects", "scheme", "background"})
          if (f.count(name)) text += (text.empty() ? "" : ",") + std::string(name);
        lines[followLine] = lines[followLine].substr(0, lines[followLine].find("follow")) + "follow " + text;
      }
      if (kind == "master") masterColours[master] = c;
      colours = c;
      l = pad + "scheme " + w[1];
      for (const auto& x : c) l += " " + x;
    }
    if (w[0] == "background" && w.size() > 1 && w[1] != "follows") {
      std::string text = pad + "background";
      for (std::size_t k = 1; k < w.size(); ++k) {
        if (w[k] == "384=0" || w[k] == "386=10000") continue;
        std::string x = w[k];
        if (const int id = std::atoi(x.c_str()); id >= 397 && id <= 400) x = std::to_string(id) + "=~";
        if (x.rfind("385=80000", 0) == 0 && colours.size() == 8) {
          const int entry = std::stoi(x.substr(9), nullptr, 16);
          if (entry >= 0 && entry < 8) {
            const unsigned rgb = unsigned(std::stoul(colours[std::size_t(entry)], nullptr, 16));
            char t[16];
            std::snprintf(t, sizeof t, "%X", ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
            x = std::string("385=") + t;
          }
        }
        text += " " + x;
      }
      l = text;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) out += lines[i] + "\n";
  return out;
}

/// Whether a slide of the dump is on each of its masters (directly or through a layout).
bool EveryMasterUsed(const std::string& dump) {
  std::set<std::string> masters, used;
  for (const auto& l : SplitLines(dump)) {
    if (l.rfind("master ", 0) == 0) masters.insert(l.substr(7));
    if (l.rfind("slide ", 0) == 0) {
      const auto at = l.find(" on=");
      if (at == std::string::npos) continue;
      std::string on = l.substr(l.find(' ', at + 4) + 1);
      used.insert(on.substr(0, on.find('.')));
    }
  }
  return masters == used;
}

/// A background as the saved file writes it, for the original's: our writer writes fills, never a
/// theme reference, and every colour as a:scrgbClr; a master without p:bg gets the empty one. Only
/// the presence and the fill kind are compared here (the colours through LibreOffice's renderings).
std::string BackgroundKind(const std::string& read) {
  if (read.empty()) return "";
  const std::string kind = read.substr(0, read.find(':', 6));
  return kind.rfind("bgRef", 0) == 0 ? "bgRef" : kind;
}

/// The p:transition written for a slide's settings, as "child dir=.. orient=.. spd=.. advClick=..
/// advTm=..", the schema defaults left out.
std::string WrittenTransition(const Settings& s) {
  std::string out = WrittenChildOf(s.effect);
  if (s.speed == 0) out += " spd=slow";
  if (s.speed == 1) out += " spd=med";
  if (!s.click) out += " advClick=0";
  if (s.timed) out += " advTm=" + std::to_string(s.seconds * 1000);
  return out;
}
std::string ReadTransitionText(const TransitionFacts& t) {
  std::string out = t.child;
  if (!t.dir.empty()) out += " dir=" + t.dir;
  if (!t.orient.empty()) out += " orient=" + t.orient;
  if (!t.spd.empty() && t.spd != "fast") out += " spd=" + t.spd;
  if (t.advClick == "0" || t.advClick == "false") out += " advClick=0";
  if (!t.advTm.empty()) out += " advTm=" + t.advTm;
  return out;
}

TEST_P(PagesCorpus, SavingKeepsTheModelAndThePageAttributes) {
  VL_REQUIRE_SHARED(shared);
  if (!HaveTools()) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("pages-corpus-save");
  const fs::path pml = shared / "schemas" / "ecma376-transitional" / "pml.xsd";
  const fs::path dml = shared / "schemas" / "ecma376-transitional" / "dml-main.xsd";
  const fs::path opc = shared / "schemas" / "opc";
  int compared = 0, mapped = 0;
  Strings unusedMasters;
  std::map<fs::path, std::vector<fs::path>> bySchema;
  std::size_t number = 0;
  for (const auto& file : Packages(shared, GetParam())) {
    ++number;
    SCOPED_TRACE(file.filename().string());
    Opened doc(file);
    ASSERT_TRUE(doc.ok) << doc.report.error;
    const std::string before = doc.Dump();
    const fs::path saved = dir / SavedName(file);
    com::IoStatus status;
    msoxie::RunReport report;
    ASSERT_TRUE(msoxie::SavePresentation(&doc.fx.site, saved, &status, &report)) << report.error;

    // The same model when opened again, masters that no slide uses included (each is written with
    // one layout, so that the next open keeps it).
    Opened again(saved);
    ASSERT_TRUE(again.ok) << again.report.error;
    EXPECT_EQ(FirstDifference(Canonical(before, true), Canonical(again.Dump(), false)), "");
    ++compared;
    if (!EveryMasterUsed(before)) unusedMasters.push_back(file.filename().string());

    // The page attributes of the saved parts against the original's.
    const Package a(file, dir / "a"), b(saved, dir / ("b" + std::to_string(number)));
    const auto fa = ReadSlides(a), fb = ReadSlides(b);
    ASSERT_EQ(fa.size(), fb.size());
    const auto slides = doc.fx.Slides();
    ASSERT_EQ(slides.size(), fa.size());
    for (std::size_t i = 0; i < fa.size(); ++i) {
      SCOPED_TRACE("slide " + std::to_string(i + 1) + " " + fa[i].slide.part);
      EXPECT_EQ(fb[i].slide.hidden(), fa[i].slide.hidden());
      // The layout type: the editor layout of the original's type, written back by the editor's
      // table ("vertTx" as "tx", "secHead" as "title", "tbl" as "obj" ...).
      std::string type;
      if (auto kind = EditorLayoutOf(fa[i].layout.type))
        if (auto t = TypeOfEditorLayout(*kind)) type = *t;
      if (!fa[i].layout.part.empty()) {
        EXPECT_EQ(fb[i].layout.type, type) << "original type " << fa[i].layout.type;
      }
      // The override is not written: every slide carries a:masterClrMapping.
      EXPECT_EQ(fb[i].slide.clrMapping, "master");
      EXPECT_EQ(BackgroundKind(fb[i].slide.background), BackgroundKind(fa[i].slide.background));
      if (fa[i].layout.part == "" || fa[i].layout.background.empty())
        EXPECT_EQ(fb[i].layout.background, "");
      else
        EXPECT_FALSE(fb[i].layout.background.empty()) << fa[i].layout.background;
      EXPECT_FALSE(fb[i].master.background.empty()) << "a master's background is always written";

      // The transition: every saved slide has one, written from the settings the slide opened
      // with; where the original's own child is mapped, it is the original's (p:checker as
      // p:blinds, schema defaults left out, advTm in whole seconds).
      ASSERT_TRUE(fb[i].slide.transition.present);
      EXPECT_FALSE(fb[i].slide.transition.inFallback);
      const Settings s = Actual(slides[i]);
      EXPECT_EQ(ReadTransitionText(fb[i].slide.transition), WrittenTransition(s));
      const TransitionFacts& own = fa[i].slide.transition;
      if (own.present && EffectOf(own.child, own.dir, own.orient)) {
        ++mapped;
        Settings e;
        Apply(own, e);
        EXPECT_EQ(ReadTransitionText(fb[i].slide.transition), WrittenTransition(e))
            << "original " << ReadTransitionText(own);
      }
    }

    // Every written part validates (checked for all packages at the end, one xmllint run per
    // schema); master and layout ids are unique; the layouts written are those the slides use and
    // at most one more per master (a master no slide uses keeps one), numbered once across the
    // package.
    Strings layoutParts;
    for (const auto& part : b.entries) {
      const fs::path f = b.File(part);
      if (part.size() > 5 && part.substr(part.size() - 5) == ".rels") bySchema[opc / "opc-relationships.xsd"].push_back(f);
      else if (part == "/[Content_Types].xml") bySchema[opc / "opc-contentTypes.xsd"].push_back(f);
      else if (part.rfind("/ppt/theme/", 0) == 0 || part == "/ppt/tableStyles.xml") bySchema[dml].push_back(f);
      else if (part.rfind("/ppt/", 0) == 0 && part.substr(part.size() - 4) == ".xml") bySchema[pml].push_back(f);
      if (part.rfind("/ppt/slideLayouts/slideLayout", 0) == 0 && part.find("/_rels/") == std::string::npos) layoutParts.push_back(part);
    }
    std::set<std::string> usedLayouts;
    for (const auto& s : fb) usedLayouts.insert(s.layout.part);
    const std::set<std::string> writtenLayouts(layoutParts.begin(), layoutParts.end());
    for (const auto& used : usedLayouts) EXPECT_EQ(writtenLayouts.count(used), 1u) << used;
    const std::size_t masterCount = Elements(b.File(b.MainPart()), "//" + L("sldMasterId") + "/@id").size();
    EXPECT_LE(writtenLayouts.size(), usedLayouts.size() + masterCount);
    EXPECT_GE(writtenLayouts.size(), std::max<std::size_t>(usedLayouts.size(), masterCount > 0 ? 1 : 0));
    Strings numbered;
    for (std::size_t n = 1; n <= layoutParts.size(); ++n) numbered.push_back("/ppt/slideLayouts/slideLayout" + std::to_string(n) + ".xml");
    std::sort(layoutParts.begin(), layoutParts.end());
    std::sort(numbered.begin(), numbered.end());
    EXPECT_EQ(layoutParts, numbered);
    Strings ids;
    for (auto& e : Elements(b.File(b.MainPart()), "//" + L("sldMasterId") + "/@id")) ids.push_back(e["id"]);
    for (const auto& [source, rels] : b.rels)
      if (source.rfind("/ppt/slideMasters/", 0) == 0)
        for (auto& e : Elements(b.File(source), "//" + L("sldLayoutId") + "/@id")) ids.push_back(e["id"]);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "master and layout ids collide";
  }
  for (const auto& [xsd, files] : bySchema) EXPECT_EQ(pptxtest::ValidateAll(xsd, files), "") << xsd.filename();
  EXPECT_GT(compared, 20);
  std::cout << "[pages] slides with a mapped transition of their own: " << mapped << "\n";
  std::cout << "[pages] packages with a master no slide uses:";
  for (const auto& n : unusedMasters) std::cout << " " << n;
  std::cout << "\n";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Shards, PagesCorpus, ::testing::Range(0, kShards));
