/*
 * Builds a small document in which tests can select objects, send commands and count undo steps.
 * The constructor registers the program's parts, fixes the machine's measurements, makes a master
 * with a white background and one slide, selects the slide and clears the undo history. Tests then
 * add boxes with AddBox, and those that look at pixels call OpenView before ShownAt. Since setting
 * up leaves the history empty, Steps counts what the test itself did.
 */
#pragma once
// A document with a master, one slide and boxes on it, the selection's real command handlers, and an
// optional slide view in an offscreen window whose composed picture the tests read.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "app/CommandHandlers.h"
#include "app/PropertyPages.h"
#include "app/SelectionHandlers.h"
#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Machine.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/gfx/Color.h"
#include "views/CPSlideView.h"

namespace sel_test {

// Colours keep red in the low byte and blue in the third.
constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00C800, kWhite = 0xFFFFFF;

inline IAttributeSet* NewSet() {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  return set;
}

// A null set gives the fallback, so a test cannot tell it from a property that really holds that
// value.
inline std::int32_t Word(IAttributeSet* set, std::int32_t id, std::int32_t fallback = -1) {
  std::int32_t v = fallback;
  if (set) set->Lookup(id, 1, &v);
  return v;
}

// Gives fixed screen facts, so that results do not depend on the machine running the tests.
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

struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterCommandHandlers();
    vl::RegisterUiResources();
    vl::InstallPropertySheets();
  }
};

// Members are built in this order: the registrations must come before the document, and the view,
// declared last, holds no window until OpenView.
struct SelectionTest : ::testing::Test {
  Registrations registrations;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  CPSlide* slide = nullptr;
  std::unique_ptr<CPSlideView> view;

  SelectionTest() {
    base::SetMachine(std::make_unique<FixedMachine>(base::MeasurementSystem::Imperial));
    GlobalSettings().SetDisplayGrid(false);
    GlobalSettings().SetDisplayGuides(false);
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    CPSlide* master = doc->CreateDefaultMaster();
    IAttributeSet* white = NewSet();
    white->SetValue(443, 1);
    white->SetValue(384, 0);
    white->SetValue(385, static_cast<std::int32_t>(kWhite));
    master->SetBackground(white);
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    // The plain pointer is taken before the reference is moved into the document.
    slide = s.get();
    doc->InsertSlide(std::move(s), -1);
    selection->SelectSlide(slide, select_flags::kReplace);
    doc->UndoHistory().Clear();
  }
  ~SelectionTest() override {
    // The view is destroyed while the document and the fixed machine are still in place.
    view.reset();
    base::SetMachine(nullptr);
  }

  CPSlideObject* AddBox(const CPRectF& r, std::uint32_t fill, bool select = true) {
    CPSlideObject* raw = nullptr;
    {
      // The change scope ends with this block, before the history is cleared below, so adding a
      // box does not count in Steps.
      auto change = doc->ChangeScope();
      CPRef<CPSlideObject> o;
      slide->CreateObjectWithBounds(o, 1, &r, 0);
      if (!o) return nullptr;
      ComRef<IAttributeSet> a;
      o->ClientDrawing()->GetAttributes(a.Receive());
      a->SetValue(443, 1);
      a->SetValue(384, 0);
      a->SetValue(385, static_cast<std::int32_t>(fill));
      a->SetValue(508, 0);
      raw = o.get();
      slide->AppendObject(std::move(o));
    }
    if (select) selection->SelectObject(raw, select_flags::kAdd);
    doc->UndoHistory().Clear();
    return raw;
  }
  static std::uint32_t Fill(CPSlideObject* o) {
    ComRef<IAttributeSet> a(o->GetProperties());
    return static_cast<std::uint32_t>(Word(a.get(), 385));
  }
  std::int32_t Steps() { return doc->UndoHistory().UndoCount(); }

  void OpenView() {
    view = std::make_unique<CPSlideView>();
    framework::ui::CCreateContext context;
    context.document = doc.get();
    // A failed assertion leaves just this function; the calling test carries on.
    ASSERT_TRUE(view->Create(context, nullptr));
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    view->repaint();
  }
  /// The view's composed picture at the centre of an object.
  std::uint32_t ShownAt(CPSlideObject* o) {
    const CPRectF b = o->GetBounds();
    const base::Rect r = view->DeviceSlideRect();
    // Pixels per slide unit. If a slide 720 wide is shown 960 pixels wide, the scale is 4/3, and a
    // box from 100 to 200 has its centre 200 pixels from the slide's left edge.
    const float scale = static_cast<float>(r.Width()) / SlideWidth();
    const int x = r.left + static_cast<int>((b.left + b.right) / 2 * scale);
    const int y = r.top + static_cast<int>((b.top + b.bottom) / 2 * scale);
    // The mask drops the top byte, so the result compares directly with kRed and the other
    // colours.
    return view->CompositionImage().GetPixel(x, y) & 0xFFFFFF;
  }
  float SlideWidth() {
    float w = 0, h = 0;
    slide->GetSlideSize(w, h);
    return w;
  }
};

}  // namespace sel_test
