/*
 * Checks the page lists that drawings report, the failure answers of the page-list copy, and the
 * unit values derived from the machine's measurement system. The first test goes through the
 * COM-style interface and compares the result with the page-set table, then checks that table
 * against the fixed page indexes. The unit test swaps in a fake machine, which is process-wide
 * state, so it has to be removed again before the test ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Machine.h"
#include "platform/drawing/PropertyPages.h"
#include "platform/drawing/tests/Support.h"

namespace {

using namespace drawtest;
namespace pg = drawing::pages;

// Fetches the page list as a property frame would. A failed query is recorded as a test failure
// and gives an empty list, so the caller's comparison fails too instead of dereferencing null.
std::vector<GUID> PagesOf(IUnknown* object) {
  Ref<ISpecifyPropertyPages> spec;
  EXPECT_EQ(object->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(spec.out())), S_OK);
  if (!spec.p) return {};
  CAUUID list;
  EXPECT_EQ(spec->GetPages(&list), S_OK);
  // The ids are copied out before the array is freed, because GetPages hands ownership of pElems
  // to the caller.
  std::vector<GUID> out(list.pElems, list.pElems + list.cElems);
  drawing::TaskMemFree(list.pElems);
  return out;
}

TEST(PropertyPages, EveryDrawingKindNamesItsPageSetWithEachPageAtItsFixedIndex) {
  Ref<IDrawing> group = Make(drawing::CLSID_GroupDrawing);
  Ref<IDrawing> member = Make(drawing::CLSID_GroupDrawing);
  // Nesting is what separates the last two cases: both drawings are the same class, but the
  // inserted one must answer with the Group set and the outer one with Background.
  group.As<IDrawingGroup>()->Insert(member.p, -1);
  struct Case {
    const char* kind;
    Ref<IDrawing> drawing;
    drawing::PageSetKind set;
  };
  Case cases[] = {
      {"shape", Make(drawing::CLSID_ShapeDrawing, 1), drawing::PageSetKind::Shape},
      {"line", Make(drawing::CLSID_ShapeDrawing, 20), drawing::PageSetKind::Line},
      {"connector", Make(drawing::CLSID_ConnectorDrawing), drawing::PageSetKind::Connector},
      {"text box", Make(drawing::CLSID_ShapeDrawing, 202), drawing::PageSetKind::TextBox},
      {"picture", Make(drawing::CLSID_ShapeDrawing, 75), drawing::PageSetKind::Picture},
      {"free form", Make(drawing::CLSID_LineDrawing), drawing::PageSetKind::FreeForm},
      {"group of objects", std::move(member), drawing::PageSetKind::Group},
      {"slide's own group", std::move(group), drawing::PageSetKind::Background},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto expected = drawing::PageSetOf(c.set);
    const std::vector<GUID> got = PagesOf(c.drawing.p);
    EXPECT_EQ(got, std::vector<GUID>(expected.begin(), expected.end()));
  }

  // The pages the commands open are where their purpose says, in every object set.
  for (auto set : {drawing::PageSetKind::Shape, drawing::PageSetKind::Picture, drawing::PageSetKind::Group,
                   drawing::PageSetKind::FreeForm}) {
    const auto s = drawing::PageSetOf(set);
    // Fatal on purpose, since the indexing below would run past a shorter set.
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[pg::kFillIndex], pg::kFill);
    EXPECT_EQ(s[pg::kFillEffectsIndex], pg::kFillEffects);
    EXPECT_EQ(s[pg::kLineIndex], pg::kLine);
    EXPECT_EQ(s[pg::kSizeIndex], pg::kSize);
    EXPECT_EQ(s[pg::kShadowIndex], pg::kShadow);
  }
  const auto line = drawing::PageSetOf(drawing::PageSetKind::Line);
  EXPECT_EQ(line[pg::kFillIndex], pg::kNoFill) << "a line has no area to fill";
  EXPECT_EQ(line[pg::kArrowsIndex], pg::kArrows);
  EXPECT_EQ(line[pg::kLineIndex], pg::kLine);
}

TEST(PropertyPages, AnEmptyPageListAnswersFail) {
  // Starts with a junk count and pointer, so the checks below prove that the failing call
  // overwrites both.
  CAUUID list{7, reinterpret_cast<GUID*>(1)};
  EXPECT_EQ(drawing::CopyPages({}, &list), E_FAIL);
  EXPECT_EQ(list.cElems, 0u);
  EXPECT_EQ(list.pElems, nullptr);
  EXPECT_EQ(drawing::CopyPages({}, nullptr), E_INVALIDARG);
}

class FixedMachine final : public base::IMachineFacts {
public:
  explicit FixedMachine(base::MeasurementSystem m) : m_(m) {}
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  base::Size ScreenSize() override { return {1920, 1080}; }
  base::MeasurementSystem Measurement() override { return m_; }

private:
  base::MeasurementSystem m_;
};

TEST(PropertyPages, TheDisplayUnitFollowsTheMachinesMeasurementSystem) {
  struct Case {
    base::MeasurementSystem system;
    // Display units per point, with 72 points to the inch: 2.54 / 72 = 0.0352778 for centimetres
    // and 1 / 72 = 0.0138889 for inches.
    double factor;
    std::u16string name;
  };
  for (const Case& c : {Case{base::MeasurementSystem::Metric, 0.0352778, u"cm"},
                        Case{base::MeasurementSystem::Imperial, 0.0138889, u"in"}}) {
    // The fake is installed before the values are initialised, since the expected unit depends on
    // it.
    base::SetMachine(std::make_unique<FixedMachine>(c.system));
    drawing::AttrSupportValues values;
    values.Init();
    EXPECT_EQ(values.Has(u"UnitName"), S_OK);
    EXPECT_EQ(values.IsBoolean(u"UnitName"), E_INVALIDARG) << "a string, not a boolean";
    VARIANT name, factor;
    EXPECT_EQ(values.Get(u"UnitName", &name), S_OK);
    EXPECT_EQ(name.vt(), VT_BSTR);
    EXPECT_EQ(name.bstr(), c.name);
    EXPECT_EQ(values.Get(u"Pt2Unit", &factor), S_OK);
    ASSERT_EQ(factor.vt(), VT_R8);
    EXPECT_NEAR(factor.r8(), c.factor, 1e-6);

    // Keys are exact; missing ones leave the out value alone.
    VARIANT untouched = VARIANT::I4(7);
    EXPECT_EQ(values.Has(u"unitname"), S_FALSE);
    EXPECT_EQ(values.Get(u"Missing", &untouched), E_INVALIDARG);
    EXPECT_EQ(untouched, VARIANT::I4(7));
    values.Set(u"Flag", u"Flag", VARIANT::Bool(true));
    EXPECT_EQ(values.IsBoolean(u"Flag"), S_OK);
    values.Set(u"Nameless", u"", VARIANT::I4(1));
    EXPECT_EQ(values.Has(u"Nameless"), S_FALSE) << "a record without a name counts as absent";
  }
  // Otherwise the last fake would stay installed for tests that run later in the same process.
  base::SetMachine(nullptr);
}

}  // namespace
