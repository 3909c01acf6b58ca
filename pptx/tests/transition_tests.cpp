// Slide transitions: p:transition into an editor page's transition settings, and back.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "document/CPAnimationSettings.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/Stream.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Task.h"
#include "pptx/Transition.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
namespace pml = msox::ooxml::pml::_2006::main;
using namespace pptxtest;

namespace {

// Opens a p:sld and closes its common data, but leaves the slide element itself open. Read()
// appends the transition text, which may be empty, and then the closing tag. The namespace
// declarations here are what let the short p: snippets of the tests parse.
const std::string kSldOpen = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                             "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                             "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>";

/// One run with a page root, an editor slide, and slide elements read from text or written out.
struct TransitionRun : DocFixture {
  vlo::FINAL_ref_count<msoxie::Task>* task = nullptr;
  msoxie::PartRoot* root = nullptr;
  CPSlide* page = nullptr;

  // The order matters: the task needs the package, the part root needs the task, and the page can
  // be fetched only once NewSlide has made it.
  TransitionRun() {
    auto pkg = opc::zip_package(vltest::TempDir("transition") / "t.pptx", opc::OpenMode::create);
    task = new vlo::FINAL_ref_count<msoxie::Task>(&site, pkg);
    task->AddRef();
    root = new msoxie::PartRoot(task->GetRootItem(), task, nullptr);
    doc->NewSlide(2, true, false);
    page = Slides().at(0);
  }
  // Gives back the reference taken by AddRef in the constructor. Items built on `root` must not be
  // used after this.
  ~TransitionRun() { task->Release(); }

  CPAnimationSettings& Settings() { return page->GetAnimationSettings(); }

  /// A p:sld holding `transition` after its common data, as read by the binding.
  std::unique_ptr<pml::C_CT_Slide> Read(const std::string& transition) {
    auto sld = root->GetIoScope()->Create<pml::C_CT_Slide>();
    const std::string text = kSldOpen + transition + "</p:sld>";
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(text, "slide.xml"));
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be used
    // in a function that returns one. After a failed parse the slide still goes back to the
    // caller, with the offending text in the message.
    EXPECT_TRUE(sbind::sax::load_element_here(root->GetIoScope(), nullptr, stream.get(), sld.get())) << text;
    return sld;
  }
  /// Applies the transition of `transition` (text of a p:transition, or "" for none).
  msoxie::Transition* Apply(const std::string& transition, bool shown = true) {
    // The item is handed a pointer into this slide, so the slide has to outlive the call. A second
    // Apply replaces it, and the element given to the earlier item goes with it.
    kept = Read(transition);
    auto* item = new msoxie::Transition(root);
    item->SetElement(kept->get_transition());
    item->ApplyTo(page, shown);
    return item;
  }
  /// The page's settings written as a slide part: the whole p:sld text.
  std::string Write(msoxie::Transition** out = nullptr) {
    auto* item = new msoxie::Transition(root);
    // Extraction has to come before Save(), which returns null on an item that has taken nothing
    // from a page.
    item->ExtractFrom(page);
    if (out) *out = item;
    // An empty slide serves as the carrier, so the written text is a whole p:sld that can also be
    // checked against the schema.
    auto sld = Read("");
    sld->set_transition(item->Save());
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
    sbind::sax::save_element(root->GetIoScope(), nullptr, nullptr, sld.get(), stream.get());
    return std::string(vlo::MemoryBytes(stream.get()));
  }
  /// The p:transition element of a written slide part.
  static std::string TransitionText(const std::string& sld) {
    const auto from = sld.find("<p:transition");
    if (from == std::string::npos) return "";
    auto to = sld.find("</p:transition>", from);
    // The closing tag is looked for first because a child such as <p:cut/> has its own "/>", which
    // would cut the text short. Only a transition without a closing tag ends at "/>". The 15 is
    // the length of "</p:transition>" and the 2 that of "/>".
    to = to == std::string::npos ? sld.find("/>", from) + 2 : to + 15;
    return sld.substr(from, to - from);
  }

  std::unique_ptr<pml::C_CT_Slide> kept;
};

// Lies outside the effects 0 to 30, so an effect left alone can be told from a cut, which is 0.
constexpr std::int32_t kUnset = 77;  // an effect number no file gives

}  // namespace

// Several spellings share a number: a missing direction counts as the default one, so <p:cover/>
// and dir="l" both give 6. Checker shares 1 and 2 with blinds, so it cannot be told from blinds
// once read. Split counts up from 18, adding 1 for out and 2 for vert: vert with out gives 21.
TEST(Transition, ReadTable) {
  struct Case {
    const char* child;
    std::int32_t effect;  // kUnset: the effect is left as it was
  } cases[] = {
      {"<p:cut/>", 0},
      {"<p:cut thruBlk=\"1\"/>", 0},
      {"<p:blinds/>", 1},
      {"<p:blinds dir=\"horz\"/>", 1},
      {"<p:blinds dir=\"vert\"/>", 2},
      {"<p:checker/>", 1},
      {"<p:checker dir=\"vert\"/>", 2},
      {"<p:zoom/>", 4},
      {"<p:zoom dir=\"in\"/>", 3},
      {"<p:zoom dir=\"out\"/>", 4},
      {"<p:cover dir=\"u\"/>", 5},
      {"<p:cover/>", 6},
      {"<p:cover dir=\"l\"/>", 6},
      {"<p:cover dir=\"r\"/>", 7},
      {"<p:cover dir=\"d\"/>", 8},
      {"<p:cover dir=\"lu\"/>", 9},
      {"<p:cover dir=\"ru\"/>", 10},
      {"<p:cover dir=\"rd\"/>", 11},
      {"<p:cover dir=\"ld\"/>", 12},
      {"<p:cover dir=\"U\"/>", kUnset},  // compared exactly
      {"<p:cover dir=\" u\"/>", kUnset},
      {"<p:cover dir=\"\"/>", kUnset},
      {"<p:dissolve/>", 13},
      {"<p:newsflash/>", 14},
      {"<p:circle/>", 15},
      {"<p:diamond/>", 16},
      {"<p:plus/>", 17},
      {"<p:split dir=\"in\"/>", 18},
      {"<p:split orient=\"horz\" dir=\"in\"/>", 18},
      {"<p:split/>", 19},
      {"<p:split orient=\"horz\" dir=\"out\"/>", 19},
      {"<p:split orient=\"vert\" dir=\"in\"/>", 20},
      {"<p:split orient=\"vert\"/>", 21},
      {"<p:split orient=\"vert\" dir=\"out\"/>", 21},
      {"<p:strips dir=\"ld\"/>", 22},
      {"<p:strips/>", 23},
      {"<p:strips dir=\"lu\"/>", 23},
      {"<p:strips dir=\"rd\"/>", 24},
      {"<p:strips dir=\"ru\"/>", 25},
      {"<p:wipe dir=\"d\"/>", 26},
      {"<p:wipe/>", 27},
      {"<p:wipe dir=\"l\"/>", 27},
      {"<p:wipe dir=\"r\"/>", 28},
      {"<p:wipe dir=\"u\"/>", 29},
      {"<p:random/>", 30},
      {"<p:comb/>", kUnset},
      {"<p:fade/>", kUnset},
      {"<p:fade thruBlk=\"1\"/>", kUnset},
      {"<p:pull dir=\"r\"/>", kUnset},
      {"<p:push dir=\"u\"/>", kUnset},
      {"<p:randomBar/>", kUnset},
      {"<p:wedge/>", kUnset},
      {"<p:wheel spokes=\"3\"/>", kUnset},
      {"", kUnset},
      {"<p:sndAc><p:endSnd/></p:sndAc>", kUnset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    TransitionRun run;
    // Set before applying, so that the cases expecting kUnset prove the effect was not written at
    // all, rather than reset to 0.
    run.Settings().effect = kUnset;
    run.Apply(std::string("<p:transition>") + c.child + "</p:transition>");
    EXPECT_EQ(run.Settings().effect, c.effect);
  }
}

// Absent attributes do not all act alike: a missing advClick sets 1 and a missing or unknown spd
// sets 2, while a missing or unreadable advTm keeps the page's time. Milliseconds become whole
// seconds by dropping the rest, so 2500 gives 2 and 999 gives 0.
TEST(Transition, ReadAttributes) {
  struct Case {
    const char* transition;
    std::int32_t click, onTime, time, speed;
  } cases[] = {
      // The page starts slow, not on click, after 7 seconds.
      {"<p:transition/>", 1, 1, 7, 2},
      {"<p:transition advTm=\"2500\"/>", 1, 1, 2, 2},
      {"<p:transition advTm=\"999\"/>", 1, 1, 0, 2},
      {"<p:transition advTm=\"0\"/>", 1, 1, 0, 2},
      {"<p:transition advTm=\"4294967295\"/>", 1, 1, 4294967, 2},
      {"<p:transition advTm=\"-5\"/>", 1, 1, 7, 2},  // no unsigned number: as if absent
      {"<p:transition advTm=\"99999999999\"/>", 1, 1, 7, 2},
      {"<p:transition advTm=\"soon\"/>", 1, 1, 7, 2},
      {"<p:transition advClick=\"0\"/>", 0, 1, 7, 2},
      {"<p:transition advClick=\"false\"/>", 0, 1, 7, 2},
      {"<p:transition advClick=\"true\"/>", 1, 1, 7, 2},
      {"<p:transition spd=\"slow\"/>", 1, 1, 7, 0},
      {"<p:transition spd=\"med\"/>", 1, 1, 7, 1},
      {"<p:transition spd=\"fast\"/>", 1, 1, 7, 2},
      {"<p:transition spd=\"warp\"/>", 1, 1, 7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transition);
    TransitionRun run;
    // Speed 0 and click 0 differ from the defaults 2 and 1, so a default that was not applied
    // would show up. The 7 matches none of the converted times.
    run.Settings().SetSpeed(0);
    run.Settings().SetAdvanceOnClick(0);
    run.Settings().SetAdvanceTime(7);
    run.Settings().effect = kUnset;
    run.Apply(c.transition);
    EXPECT_EQ(run.Settings().IsAdvanceOnClick(), c.click);
    EXPECT_EQ(run.Settings().IsAdvanceOnTime(), c.onTime);
    EXPECT_EQ(run.Settings().GetAdvanceTime(), c.time);
    EXPECT_EQ(run.Settings().speed, c.speed);
    // A transition without an effect child must leave the effect alone, even though its attributes
    // are applied.
    EXPECT_EQ(run.Settings().effect, kUnset);
    EXPECT_FALSE(run.Settings().IsHidden());
  }
}

TEST(Transition, HiddenComesFromShow) {
  // A hidden slide without a transition keeps what its layout gave it.
  TransitionRun run;
  // Stands in for the layout's transition: wipe up is effect 29, slow is speed 0 and 3000 ms are 3
  // seconds. The second Apply has no p:transition and must change only the hidden flag.
  run.Apply("<p:transition spd=\"slow\" advTm=\"3000\"><p:wipe dir=\"u\"/></p:transition>");
  msoxie::Transition* own = run.Apply("", false);
  EXPECT_FALSE(own->IsShown());
  EXPECT_TRUE(run.Settings().IsHidden());
  EXPECT_EQ(run.Settings().effect, 29);
  EXPECT_EQ(run.Settings().speed, 0);
  EXPECT_EQ(run.Settings().GetAdvanceTime(), 3);
  // Shown again clears the flag.
  EXPECT_TRUE(run.Apply("<p:transition/>", true)->IsShown());
  EXPECT_FALSE(run.Settings().IsHidden());
  // No page: nothing happens.
  auto* item = new msoxie::Transition(run.root);
  // With a null page the `shown` argument is not even recorded: false is passed, yet the item
  // still reports shown.
  item->ApplyTo(nullptr, false);
  EXPECT_TRUE(item->IsShown());
}

TEST(Transition, NothingToWriteBeforeExtract) {
  TransitionRun run;
  auto* item = new msoxie::Transition(run.root);
  EXPECT_EQ(item->Save(), nullptr);
}

TEST(Transition, WriteTableReadsBack) {
  // The index is the effect number, so the order must not change: children[5] is cover with
  // dir="u". Default directions are left out on writing, which is why effect 6 is a bare
  // <p:cover/>.
  const char* const children[] = {
      "<p:cut/>",
      "<p:blinds/>",
      "<p:blinds dir=\"vert\"/>",
      "<p:zoom dir=\"in\"/>",
      "<p:zoom/>",
      "<p:cover dir=\"u\"/>",
      "<p:cover/>",
      "<p:cover dir=\"r\"/>",
      "<p:cover dir=\"d\"/>",
      "<p:cover dir=\"lu\"/>",
      "<p:cover dir=\"ru\"/>",
      "<p:cover dir=\"rd\"/>",
      "<p:cover dir=\"ld\"/>",
      "<p:dissolve/>",
      "<p:newsflash/>",
      "<p:circle/>",
      "<p:diamond/>",
      "<p:plus/>",
      "<p:split dir=\"in\"/>",
      "<p:split/>",
      "<p:split orient=\"vert\" dir=\"in\"/>",
      "<p:split orient=\"vert\"/>",
      "<p:strips dir=\"ld\"/>",
      "<p:strips/>",
      "<p:strips dir=\"rd\"/>",
      "<p:strips dir=\"ru\"/>",
      "<p:wipe dir=\"d\"/>",
      "<p:wipe/>",
      "<p:wipe dir=\"r\"/>",
      "<p:wipe dir=\"u\"/>",
      "<p:random/>",
  };
  for (std::int32_t effect = 0; effect <= 30; ++effect) {
    SCOPED_TRACE(effect);
    TransitionRun run;
    run.Settings().Set(2, effect, -1, 1);  // fast, on click only: no attributes
    const std::string sld = run.Write();
    EXPECT_EQ(TransitionRun::TransitionText(sld), std::string("<p:transition>") + children[effect] + "</p:transition>");
    // What was written reads back to the same effect.
    TransitionRun back;
    back.Settings().effect = kUnset;
    auto read = back.Read(TransitionRun::TransitionText(sld));
    // Stops the test here if no transition was read, since the next check dereferences it.
    ASSERT_NE(read->get_transition(), nullptr);
    // ReadEffect works on the element alone, without a page or an Apply.
    EXPECT_EQ(msoxie::Transition::ReadEffect(*read->get_transition()), effect);
  }
  // The neighbours of the range 0 to 30 and one far value: the element is still written, but
  // without an effect child.
  for (std::int32_t effect : {-1, 31, 1000}) {
    TransitionRun run;
    run.Settings().Set(2, effect, -1, 1);
    EXPECT_EQ(TransitionRun::TransitionText(run.Write()), "<p:transition/>") << effect;
  }
}

// Seconds are written as milliseconds, so 5 gives 5000, and the largest time is capped at
// 4294967295, the top of an unsigned 32-bit number. A time of -1 writes no advTm while 0 writes
// "0". Speed 2 and the unknown speed 7 both write no spd.
TEST(Transition, WriteAttributes) {
  struct Case {
    const char* what;
    std::int32_t speed, effect, time, click;
    bool hidden;
    const char* expect;
  } cases[] = {
      {"hidden, timed, medium split", 1, 20, 5, 0, true,
       "<p:transition spd=\"med\" advClick=\"0\" advTm=\"5000\"><p:split orient=\"vert\" dir=\"in\"/></p:transition>"},
      {"fast cover on click", 2, 6, -1, 1, false, "<p:transition><p:cover/></p:transition>"},
      {"slow cut, click and time 0", 0, 0, 0, 1, false, "<p:transition spd=\"slow\" advTm=\"0\"><p:cut/></p:transition>"},
      {"an odd speed", 7, 0, -1, 1, false, "<p:transition><p:cut/></p:transition>"},
      {"the longest time", 2, 13, 0x7FFFFFFF, 1, false,
       "<p:transition advTm=\"4294967295\"><p:dissolve/></p:transition>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransitionRun run;
    run.Settings().Set(c.speed, c.effect, c.time, c.click);
    run.Settings().SetHidden(c.hidden);
    msoxie::Transition* item = nullptr;
    EXPECT_EQ(TransitionRun::TransitionText(run.Write(&item)), c.expect);
    // The hidden flag is not part of the p:transition text, so it is checked on the item that
    // Write() hands back.
    EXPECT_EQ(item->IsShown(), !c.hidden);
  }
}

TEST(Transition, WrittenSlidesValidate) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path dir = vltest::TempDir("transition-xsd");
  std::vector<fs::path> files;
  // Runs one step past each end of the effect range, so transitions without a child are validated
  // too.
  for (std::int32_t effect = -1; effect <= 31; ++effect) {
    TransitionRun run;
    // Mixes the attributes by remainder: effect 7 gets speed 1, 12 seconds and click on, while
    // effect 20 gets speed 2, no time and click off. For effect -1 the remainders are negative,
    // which gives speed -1 with a time and click on.
    run.Settings().Set(effect % 3, effect, effect % 2 ? 12 : -1, effect % 4 != 0);
    // Adding 1 makes the names run from slide0.xml to slide32.xml, without a minus sign for effect
    // -1.
    files.push_back(WriteFile(dir / ("slide" + std::to_string(effect + 1) + ".xml"), run.Write()));
  }
  EXPECT_EQ(ValidateAll(shared / "schemas" / "ecma376-transitional" / "pml.xsd", files), "");
}
