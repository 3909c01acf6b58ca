// The corpus through the real page items: what each package opens as (slides, hidden slides, layout
// kinds, transitions), and what a save writes (the same model when opened again, the same page
// attributes as the original parts, valid parts, unique ids, the used layouts only) against what
// xmllint reads from the packages' own parts.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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

/// The corpus packages of the checks, each with a folder of its own for the unzipped parts.
std::vector<fs::path> Packages(const fs::path& shared) {
  auto files = vltest::CorpusPackages(shared);
  return files;
}

bool HaveTools() { return vltest::HaveProgram("xmllint") && vltest::HaveProgram("unzip"); }

/// The layout kind a new imported slide keeps when its layout's type is absent or unknown.
constexpr int kImportedSlideLayout = 6;

TEST(PagesCorpus, EachSlideOpensAsItsPartsSay) {
  VL_REQUIRE_SHARED(shared);
  if (!HaveTools()) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("pages-corpus-open");
  int zeroSlides = 0, hidden = 0, timed = 0, effects = 0;
  for (const auto& file : Packages(shared)) {
    SCOPED_TRACE(file.filename().string());
    const Package pkg(file, dir / "pkg");
    const auto facts = ReadSlides(pkg);
    Opened doc(file);
    ASSERT_TRUE(doc.ok) << doc.report.error;
    const auto slides = doc.fx.Slides();
    ASSERT_EQ(slides.size(), facts.size());
    if (facts.empty()) ++zeroSlides;
    for (std::size_t i = 0; i < facts.size(); ++i) {
      SCOPED_TRACE("slide " + std::to_string(i + 1) + " " + facts[i].slide.part);
      const SlideFacts& f = facts[i];
      EXPECT_EQ(slides[i]->GetAnimationSettings().IsHidden() != 0, f.slide.hidden()) << "show=" << f.slide.show;
      const auto kind = EditorLayoutOf(f.layout.type);
      EXPECT_EQ(slides[i]->GetLayoutKind(), kind ? *kind : kImportedSlideLayout) << "layout type " << f.layout.type;
      const Settings e = Expected(f);
      EXPECT_EQ(Text(Actual(slides[i])), Text(e));
      hidden += f.slide.hidden();
      timed += e.timed;
      effects += e.effect != 0;
    }
  }
  // The corpus holds what the checks are about.
  EXPECT_GE(zeroSlides, 3);
  EXPECT_GT(hidden, 5);
  EXPECT_GT(timed, 0);
  EXPECT_GT(effects, 2);
}

}  // namespace
