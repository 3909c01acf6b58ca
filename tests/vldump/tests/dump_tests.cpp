// The model dump on documents built in code: what each line says, that pages are named by place, and
// that each property of a page shows in its own line.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/ComRef.h"
#include "platform/drawing/Drawing.h"
#include <iterator>
#include "tests/vldump/Dump.h"
#include "text/CPText.h"

namespace {

constexpr std::uint32_t kAll = CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// The lines of `b` that differ from those of `a` at the same place (both of one length).
std::vector<std::string> Changed(const std::string& a, const std::string& b) {
  auto la = Lines(a), lb = Lines(b);
  std::vector<std::string> out;
  if (la.size() != lb.size()) return {"lengths differ"};
  for (std::size_t i = 0; i < la.size(); ++i)
    if (la[i] != lb[i]) out.push_back(lb[i]);
  return out;
}

/// A document imported through the site: one master with two layouts, the second one used by two
/// slides, the first by none; a notes master; `change` runs on the pages before the import ends.
struct Built {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  CPSlide *master = nullptr, *layoutA = nullptr, *layoutB = nullptr, *slide1 = nullptr, *slide2 = nullptr;
  explicit Built(const std::function<void(Built&)>& change = {}) {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    doc->SuspendUndo();
    doc->InitNewPresentation();
    site.BeginImport();
    master = site.CreateMaster(nullptr, kAll);
    layoutA = site.CreateMaster(master, kAll);
    layoutB = site.CreateMaster(master, kAll);
    slide1 = site.CreateSlide(layoutB, kAll);
    slide2 = site.CreateSlide(layoutB, kAll);
    site.GetNotesMaster(kAll);
    site.GetNotesPage(slide2, kAll);
    if (change) change(*this);
    site.EndImport();
    doc->ResumeUndo();
  }
  std::string Text() { return vldump::Dump(*doc); }
};

ComRef<IAttributeSet> Fill(std::uint32_t type, std::uint32_t colour) {
  ComRef<IAttributeSet> set;
  set.CreateInstance(drawing::CLSID_AttributeSet);
  set->SetValue(384, static_cast<std::int32_t>(type));
  set->SetValue(385, static_cast<std::int32_t>(colour));
  set->SetValue(443, 1);
  return set;
}

TEST(VlDump, NamesPagesByPlaceAndListsEachPage) {
  Built b;
  const std::string text = b.Text();
  const auto lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("slide-size width=", 0), 0u) << text;
  EXPECT_EQ(lines[1].rfind("show flags=", 0), 0u) << text;
  std::vector<std::string> headers;
  for (const auto& l : lines)
    if (l.find("master") != std::string::npos || l.find("layout ") != std::string::npos ||
        l.rfind("slide ", 0) == 0 || l.find("notes") != std::string::npos)
      if (l.find(" kind=") == std::string::npos) headers.push_back(l);
  // The unused layout is gone with the import's end; the default master too.
  EXPECT_EQ(headers, (std::vector<std::string>{"master 1", "  layout 1.1", "notes-master", "slide 1 hidden=0 on=layout 1.1",
                                               "  notes none", "slide 2 hidden=0 on=layout 1.1", "  notes"}))
      << text;
  EXPECT_NE(text.find("  follow objects,scheme,background\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  layout kind=6 record="), std::string::npos) << text;  // an imported slide's default
  EXPECT_NE(text.find("  background follows\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" time=-\n"), std::string::npos) << text;
  // No editor id anywhere: a second document built alike gives the same text.
  Built again;
  EXPECT_EQ(again.Text(), text);
}

TEST(VlDump, EachPropertyChangesItsOwnLine) {
  const std::string base = Built().Text();
  struct Case {
    const char* name;
    std::function<void(Built&)> change;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"hidden slide", [](Built& b) { b.slide2->GetAnimationSettings().SetHidden(1); },
       {"slide 2 hidden=1 on=layout 1.1"}},
      {"transition", [](Built& b) { b.slide1->GetAnimationSettings().Set(0, 20, 5, 0); },
       {"  transition effect=20 speed=0 click=0 time=5"}},
      {"layout kind", [](Built& b) { b.slide1->SetLayoutKind(11); }, {"  layout kind=11 record=11:"}},
      {"follow flags", [](Built& b) { b.slide2->SetFlags(CPSlide::kFollowScheme | CPSlide::kFollowBackground); },
       {"  follow scheme,background"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Built(c.change).Text();
    auto changed = Changed(base, text);
    ASSERT_EQ(changed.size(), c.lines.size()) << text;
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(changed[i].substr(0, c.lines[i].size()), c.lines[i]);
  }
}

TEST(VlDump, OwnSchemeAndBackgroundShowTheirValues) {
  const std::string text = Built([](Built& b) {
                             CPColorScheme s = b.slide1->GetEffectiveColorScheme();
                             s.SetColor(4, 0x0000FF);  // COLORREF: red
                             b.slide1->SetFlags(CPSlide::kFollowObjects | CPSlide::kFollowBackground);
                             b.slide1->SetColorScheme(s, false);
                             b.layoutB->SetFlags(CPSlide::kFollowObjects | CPSlide::kFollowScheme);
                             b.layoutB->SetBackground(Fill(0, 0xFF0000).Detach());  // blue
                           }).Text();
  const auto lines = Lines(text);
  auto after = [&](const std::string& header, const std::string& prefix) -> std::string {
    bool in = false;
    for (const auto& l : lines) {
      if (l == header || l.rfind(header + " ", 0) == 0) in = true;
      else if (in && l.find(prefix) != std::string::npos) return l;
    }
    return "";
  };
  const std::string scheme = after("slide 1", "scheme ");
  EXPECT_EQ(scheme.rfind("  scheme own ", 0), 0u) << text;
  ASSERT_GT(scheme.size(), 13u);
  std::istringstream colours(scheme.substr(13));
  std::vector<std::string> entries{std::istream_iterator<std::string>(colours), {}};
  ASSERT_EQ(entries.size(), 8u) << scheme;
  EXPECT_EQ(entries[4], "FF0000");
  EXPECT_NE(after("  layout 1.1", "background ").find("385=FF0000"), std::string::npos) << text;  // stored COLORREF
  EXPECT_NE(after("  layout 1.1", "background ").find("384=0 "), std::string::npos) << text;
  EXPECT_EQ(after("slide 1", "background "), "  background follows") << text;
}

}  // namespace
