// The object property sheet over the selection: the hook's faces, Apply, OK and Cancel as one undo
// step, geometry entries that reach only what the sheet changed, and the real sheet driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/CPShowPropsHook.h"
#include "app/tests/SelectionFixture.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/framework/ui/OlePropSheet.h"

namespace {

using namespace sel_test;
namespace pg = drawing::pages;

/// What a scripted sheet sees: the source and the catcher; answers the sheet's result.
using Play = std::function<int(IVLAttrSupport2* source, IVLAttrSupport2* catcher)>;

struct Bridge : SelectionTest {
  CPShowPropsHook::SheetRunner previous;
  // Stays -1 until the runner is called, which tells "not called" from page 0.
  std::int32_t pageAsked = -1;
  std::u16string captionSeen;

  ~Bridge() override { CPShowPropsHook::SetSheetRunner(std::move(previous)); }

  // Replaces the sheet with a function, so the hook's handling of Apply, OK and Cancel can be
  // tested without a window. The hook must pass exactly two objects, the source first and the
  // catcher second. What the script returns counts as the sheet's result: 1 for OK, 2 for Cancel.
  void Script(Play play) {
    previous = CPShowPropsHook::SetSheetRunner(
        [this, play](const std::u16string& caption, void*, std::int32_t page, IUnknown* const* objects, std::int32_t n) {
          captionSeen = caption;
          pageAsked = page;
          EXPECT_EQ(n, 2);
          IVLAttrSupport2* source = nullptr;
          IVLAttrSupport2* catcher = nullptr;
          objects[0]->QueryInterface(IVLAttrSupport2::kIID, reinterpret_cast<void**>(&source));
          objects[1]->QueryInterface(IVLAttrSupport2::kIID, reinterpret_cast<void**>(&catcher));
          return play(source, catcher);
        });
  }
  /// The sheet writes these values (and nothing else) for the next Apply or OK.
  static void Write(IVLAttrSupport2* catcher, std::initializer_list<std::pair<std::int32_t, std::int32_t>> values) {
    ComRef<IAttributeSet> set;
    // The set handed out is the catcher's own, not a copy: what is written into it here is what
    // the next ApplyAttributes or OK takes.
    ASSERT_EQ(catcher->GetAttributeSet(set.Receive()), S_OK);
    // Without this, entries from an earlier write would be applied again. An empty list therefore
    // plays a sheet that changed nothing.
    set->Clear();
    for (auto [id, v] : values) set->SetValue(id, v);
  }
};

TEST_F(Bridge, TheHooksFacesAnswerAsTheSheetExpects) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  {
    ComRef<IAttributeSet> a(box->GetProperties());
    // 385 is the fill colour. A scheme colour has to be resolved against the slide, which a plain
    // RGB value would not put to the test.
    a->SetValue(385, 0x08000004);  // a scheme colour
  }
  // The hook has two faces: Source answers what the sheet asks about the selection, Catcher
  // receives what the sheet changed. It has to be given back through Destroy, which also accepts
  // null.
  CPShowObjectPropsHook* hook = CPShowObjectPropsHook::Create(selection);
  ASSERT_NE(hook, nullptr);
  IVLAttrSupport2* source = hook->Source();
  EXPECT_EQ(source->HasAttribute(u"UnitName"), S_OK);
  // The attribute exists but is not a boolean, and the answer for that is an invalid argument
  // rather than a plain no.
  EXPECT_EQ(source->IsBooleanAttribute(u"UnitName"), E_INVALIDARG);
  VARIANT v;
  EXPECT_EQ(source->GetAttribute(u"Pt2Unit", &v), S_OK);
  // Points are converted to inches here: 1 / 72 = 0.0138889.
  EXPECT_NEAR(v.r8(), 0.0138889, 1e-6) << "imperial";
  EXPECT_EQ(hook->Catcher()->HasAttribute(u"UnitName"), S_OK);

  // The two start values differ, so the equality below cannot hold merely because neither call
  // wrote its result.
  std::uint32_t asFill = 1, byZero = 2;
  EXPECT_EQ(source->ResolveColor(0, 385, 0x08000004, &asFill), S_OK);
  EXPECT_EQ(source->ResolveColor(0, 0, 0x08000004, &byZero), S_OK);
  EXPECT_EQ(byZero, asFill) << "property 0 stands for the fill colour";
  ComRef<IAttributeSet> own(box->GetProperties());
  // The face must give the same colour as the slide does for this object's own attributes.
  EXPECT_EQ(asFill, slide->ResolveColor(0x08000004, 385, own.get()));
  EXPECT_EQ(source->ResolveColor(0, 0, 0, nullptr), E_INVALIDARG);
  // The roles do not overlap: the catcher resolves no colours, and the source applies nothing.
  EXPECT_EQ(hook->Catcher()->ResolveColor(0, 385, 0, &asFill), E_NOTIMPL);
  EXPECT_EQ(source->ApplyAttributes(), E_NOTIMPL);

  // The page list is the drawing's; the sheet set holds the first object's geometry.
  ISpecifyPropertyPages* spec = nullptr;
  ASSERT_EQ(source->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(&spec)), S_OK);
  CAUUID pages;
  ASSERT_EQ(spec->GetPages(&pages), S_OK);
  EXPECT_EQ(pages.cElems, 9u);
  EXPECT_EQ(pages.pElems[pg::kSizeIndex], pg::kSize);
  // GetPages allocates the array and the caller owns it, so it has to be freed with the matching
  // function.
  drawing::TaskMemFree(pages.pElems);
  IUnknown* unknown = nullptr;
  // Only the source lists pages; the catcher must refuse the interface although it is passed to
  // the sheet as well.
  EXPECT_EQ(hook->Catcher()->QueryInterface(ISpecifyPropertyPages::kIID, reinterpret_cast<void**>(&unknown)),
            E_NOINTERFACE);
  ComRef<IAttributeSet> shown;
  ASSERT_EQ(source->GetAttributeSet(shown.Receive()), S_OK);
  // Geometry travels in integer entries that hold the bits of a float, so it has to be read back
  // with BitsFloat. The box spans 20 to 70 vertically, hence the height of 50.
  EXPECT_FLOAT_EQ(sheet_geometry::BitsFloat(Word(shown.get(), sheet_geometry::kLeft)), 10);
  EXPECT_FLOAT_EQ(sheet_geometry::BitsFloat(Word(shown.get(), sheet_geometry::kHeight)), 50);
  EXPECT_FLOAT_EQ(sheet_geometry::BitsFloat(Word(shown.get(), sheet_geometry::kSlideWidth)), SlideWidth());
  EXPECT_EQ(source->GetAttributeSet(nullptr), E_INVALIDARG);
  CPShowPropsHook::Destroy(hook);
  CPShowPropsHook::Destroy(nullptr);

  selection->ClearObjectSelection(0);
  EXPECT_EQ(CPShowObjectPropsHook::Create(selection), nullptr) << "nothing to show";
}

TEST_F(Bridge, CancelWithoutApplyChangesAndRecordsNothing) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  Script([](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    Write(catcher, {{385, static_cast<std::int32_t>(kBlue)}});
    // The catcher holds a changed fill at this point, but Cancel must drop it because no Apply was
    // made.
    return 2;
  });
  selection->ShowProperties(5, nullptr);
  EXPECT_EQ(pageAsked, 5);
  EXPECT_EQ(captionSeen, u"Format Object");
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(Bridge, ApplyApplyCancelLeavesTheDocumentAsBefore) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  Script([&](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    Write(catcher, {{385, static_cast<std::int32_t>(kBlue)}});
    EXPECT_EQ(catcher->ApplyAttributes(), S_OK);
    EXPECT_EQ(Fill(box), kBlue);
    EXPECT_EQ(Steps(), 1);
    Write(catcher, {{385, static_cast<std::int32_t>(kGreen)}});
    // Counting steps shows how Apply repeats: the first turns red to blue with one step, the
    // second takes that step back and records green in its place. Cancel then has a single step to
    // undo, which leads back to red and zero steps.
    catcher->ApplyAttributes();
    EXPECT_EQ(Fill(box), kGreen);
    EXPECT_EQ(Steps(), 1) << "the second Apply replaced the first";
    return 2;
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(Bridge, ApplyThenOkLeavesOneStepThatOneUndoReverts) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  Script([&](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    Write(catcher, {{385, static_cast<std::int32_t>(kBlue)}});
    catcher->ApplyAttributes();
    // Written after the Apply and never applied by the script, so it is the OK that must bring in
    // the green and the width of 40, replacing the blue step.
    Write(catcher, {{385, static_cast<std::int32_t>(kGreen)}, {sheet_geometry::kWidth, sheet_geometry::FloatBits(40)}});
    return 1;
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_EQ(Fill(box), kGreen);
  EXPECT_FLOAT_EQ(box->GetBounds().Width(), 40);
  EXPECT_EQ(Steps(), 1);
  // One undo has to go back past both the Apply and the OK, to the red box of width 100.
  doc->Undo();
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_FLOAT_EQ(box->GetBounds().Width(), 100);
  ComRef<IAttributeSet> own(box->GetProperties());
  // The third argument is returned when the entry is absent, so -7 means that the width was used
  // to resize the box but was not stored among its attributes.
  EXPECT_EQ(Word(own.get(), sheet_geometry::kWidth, -7), -7) << "geometry entries never reach the object";
}

TEST_F(Bridge, OkWithoutApplyLeavesOneStep) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  Script([](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    Write(catcher, {{385, static_cast<std::int32_t>(kBlue)}, {sheet_geometry::kRotation, sheet_geometry::FloatBits(45)}});
    return 1;
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_EQ(Fill(box), kBlue);
  EXPECT_FLOAT_EQ(box->GetRotation(), 45);
  EXPECT_EQ(Steps(), 1);
}

TEST_F(Bridge, TwoObjectsWithOnlyTheFillChangedKeepTheirOwnPlacesAndSizes) {
  CPSlideObject* a = AddBox(CPRectF(10, 20, 110, 70), kRed);
  CPSlideObject* b = AddBox(CPRectF(200, 150, 260, 300), kGreen);
  Script([](IVLAttrSupport2* source, IVLAttrSupport2* catcher) {
    // A sheet that hands back everything it showed, with one colour changed.
    ComRef<IAttributeSet> shown, out;
    source->GetAttributeSet(shown.Receive());
    catcher->GetAttributeSet(out.Receive());
    // The copy carries the first object's left, top, width and height. If these were applied as
    // they stand, the second box would jump from 200, 150 to 10, 20. Only entries that differ from
    // what the source showed may reach the objects.
    out->CopyFrom(shown.get(), 0);
    out->SetValue(385, static_cast<std::int32_t>(kBlue));
    return 1;
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_EQ(Fill(a), kBlue);
  EXPECT_EQ(Fill(b), kBlue);
  EXPECT_EQ(a->GetBounds(), CPRectF(10, 20, 110, 70));
  EXPECT_EQ(b->GetBounds(), CPRectF(200, 150, 260, 300));

  // A changed width reaches both; the places stay.
  Script([](IVLAttrSupport2* source, IVLAttrSupport2* catcher) {
    ComRef<IAttributeSet> shown, out;
    source->GetAttributeSet(shown.Receive());
    catcher->GetAttributeSet(out.Receive());
    out->CopyFrom(shown.get(), 0);
    out->SetValue(sheet_geometry::kWidth, sheet_geometry::FloatBits(30));
    return 1;
  });
  selection->ShowProperties(6, nullptr);
  // Each box keeps its left edge and takes the width of 30: 10 + 30 = 40 for the first and 200 +
  // 30 = 230 for the second. The heights of 50 and 150 stay different.
  EXPECT_EQ(a->GetBounds(), CPRectF(10, 20, 40, 70));
  EXPECT_EQ(b->GetBounds(), CPRectF(200, 150, 230, 300));
}

TEST_F(Bridge, AnApplyThatChangedNothingThenCancelKeepsTheUsersEarlierEdit) {
  CPSlideObject* box = AddBox(CPRectF(10, 20, 110, 70), kRed);
  selection->NudgeObjects(5, true, true);  // the user's own edit
  ASSERT_EQ(Steps(), 1);
  Script([](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    // With nothing changed, Apply records no step. Cancel must notice this, since undoing blindly
    // would take back the nudge, which is then the latest step.
    Write(catcher, {});
    catcher->ApplyAttributes();
    return 2;
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_FLOAT_EQ(box->GetBounds().left, 15) << "the nudge stays";
  EXPECT_EQ(Steps(), 1);
}

TEST_F(Bridge, TheBackgroundSheetEditsTheSelectedSlides) {
  Script([](IVLAttrSupport2*, IVLAttrSupport2* catcher) {
    Write(catcher, {{443, 1}, {384, 0}, {385, static_cast<std::int32_t>(kBlue)}});
    return 1;
  });
  // The background has its own opener, yet it goes through the same runner and the same two faces
  // as the object sheet.
  vl::CPPropertySheets sheets;
  EXPECT_TRUE(sheets.ShowSlideProperties(*selection, 0, nullptr));
  EXPECT_EQ(static_cast<std::uint32_t>(Word(slide->GetBackgroundAttributes(), 385)), kBlue);
  EXPECT_EQ(Steps(), 1);
  doc->Undo();
  // The test never sets the original background, so after the undo it can only check that the blue
  // is gone.
  EXPECT_NE(static_cast<std::uint32_t>(Word(slide->GetBackgroundAttributes(), 385)), kBlue);
}

// ---- the real sheet, offscreen ------------------------------------------------------------------

struct Sheet : SelectionTest {
  /// Runs `act` on the sheet once it is open (and the event loop runs it).
  void WhenOpen(std::function<void(framework::ui::COlePropSheet&)> act) {
    // ShowProperties blocks while the sheet is open, so the action is queued beforehand and runs
    // in the sheet's own event loop. It is captured by value because WhenOpen has returned by
    // then.
    QTimer::singleShot(0, [act] {
      auto* sheet = dynamic_cast<framework::ui::COlePropSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      act(*sheet);
      // An action that pressed neither OK nor Cancel, or stopped at a failed assertion, would
      // leave the modal loop running. Closing the sheet here lets ShowProperties return.
      if (sheet->isVisible()) sheet->EndDialog(framework::ui::IDCANCEL);
    });
  }
};

TEST_F(Sheet, ChoosingBlueOnTheFillPageOfARedShapeShowsBlue) {
  CPSlideObject* box = AddBox(CPRectF(100, 100, 300, 250), kRed);
  OpenView();
  ASSERT_EQ(ShownAt(box), kRed);
  WhenOpen([](framework::ui::COlePropSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Format Object"));
    EXPECT_EQ(sheet.GetActiveIndex(), pg::kFillIndex);
    EXPECT_EQ(sheet.GetPageCount(), 9);
    auto* colour = sheet.findChild<QPushButton*>(QString::fromLatin1(vl::page_controls::kFillColor));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->text(), QStringLiteral("#FF0000")) << "red on the fill page";
    // The button keeps its colour in this property, so setting it stands for choosing a colour
    // without opening a picker.
    colour->setProperty("vlRgb", QVariant::fromValue<quint32>(kBlue));
    sheet.Button(framework::ui::IDOK)->click();
  });
  selection->ShowProperties(0, nullptr);
  EXPECT_EQ(Fill(box), kBlue);
  EXPECT_EQ(ShownAt(box), kBlue);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(box->GetBounds(), CPRectF(100, 100, 300, 250)) << "nothing else changed";
}

TEST_F(Sheet, InAMetricLocaleTheSizePageShowsCentimetres) {
  // Set before the sheet opens, so that the size page builds its texts with metric units.
  base::SetMachine(std::make_unique<FixedMachine>(base::MeasurementSystem::Metric));
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150), kRed);
  WhenOpen([](framework::ui::COlePropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), pg::kSizeIndex) << "the page the command asked for";
    auto* width = sheet.findChild<QLineEdit*>(QString::fromLatin1(vl::page_controls::kWidth));
    ASSERT_NE(width, nullptr);
    // 100 points are 100 / 72 * 2.54 = 3.528 cm, shown with two decimals.
    EXPECT_EQ(width->text(), QStringLiteral("3.53 cm"));
    width->setText(QStringLiteral("5 cm"));
    sheet.Button(framework::ui::IDOK)->click();
  });
  EXPECT_TRUE(selection->OnCommand(selection_ids::kSizeProperties));
  // 5 cm are 5 / 2.54 * 72 = 141.73 points.
  EXPECT_NEAR(box->GetBounds().Width(), 141.73, 0.01);
  // Shown with two decimals, 50 points read 1.76 cm, which would come back as 49.89. An exact 50
  // proves that the untouched field was not written back.
  EXPECT_FLOAT_EQ(box->GetBounds().Height(), 50) << "the height was only shown";
  EXPECT_FLOAT_EQ(box->GetBounds().left, 100);
}

TEST_F(Sheet, ApplyOnTheRealSheetThenCancelTakesTheChangeBack) {
  CPSlideObject* box = AddBox(CPRectF(100, 100, 300, 250), kRed);
  WhenOpen([&](framework::ui::COlePropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), pg::kShadowIndex);
    // The shadow command opens the sheet on the shadow page, so the fill page is activated before
    // its colour button is used.
    ASSERT_TRUE(sheet.SetActivePage(pg::kFillIndex));
    auto* colour = sheet.findChild<QPushButton*>(QString::fromLatin1(vl::page_controls::kFillColor));
    colour->setProperty("vlRgb", QVariant::fromValue<quint32>(kGreen));
    sheet.Button(framework::ui::ID_APPLY_NOW)->click();
    EXPECT_EQ(Fill(box), kGreen);
    // Cancel has to undo what the Apply button already did to the document, including its undo
    // step.
    sheet.Button(framework::ui::IDCANCEL)->click();
  });
  EXPECT_TRUE(selection->OnCommand(selection_ids::kShadowProperties));
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_EQ(Steps(), 0);
}

// Every page of the shape sheet at its default size, written as pictures when VL_SHEET_SHOTS names
// a folder (for looking at them; nothing is compared).
TEST_F(Sheet, EveryPageOfTheShapeSheetCanBeShown) {
  AddBox(CPRectF(100, 100, 300, 250), kRed);
  const QString folder = qEnvironmentVariable("VL_SHEET_SHOTS");
  if (!folder.isEmpty()) QDir().mkpath(folder);
  // The action presses no button, so WhenOpen closes the sheet with Cancel once the pages have
  // been walked through.
  WhenOpen([&](framework::ui::COlePropSheet& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      ASSERT_TRUE(sheet.SetActivePage(i));
      // The page switch is carried out by events, which must run before the page is checked and
      // its picture taken.
      QApplication::processEvents();
      EXPECT_TRUE(sheet.GetActivePage()->isVisible()) << i;
      if (!folder.isEmpty())
        sheet.grab().save(QStringLiteral("%1/shape-page-%2.png").arg(folder).arg(i));
    }
  });
  selection->ShowProperties(0, nullptr);
}

}  // namespace
