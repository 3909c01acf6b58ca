/*
 * Drives a real slide view with synthetic Qt mouse events and lets tests look at the tool's state,
 * the document's hints and the objects that result. The constructor prepares the document and its
 * master; a test then stores AddSlide's result in `slide`, adds boxes if it needs them, and calls
 * Open. Everything in device pixels needs Open first, because the conversions go through the view.
 * `selection`, `slide` and `tool` are borrowed pointers into the document and view.
 */
#pragma once
// The fixture of the tool tests: a document with a white master, a slide view shown offscreen at its
// size with its own tool, a log of the hints, and helpers for device points, drags and grabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/IPObjectActivationHost.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/gfx/Color.h"
#include "views/CPSelectionStates.h"
#include "views/CPSlideView.h"
#include "views/CPTool.h"

namespace tool_test {

// The fill of AddBox's shapes, distinct from the white master and from the pure blue that the
// connector test looks for at the sites.
constexpr gfx::COLORREF kGreen = gfx::RGB(0, 200, 0);

// Works only once the components are registered. The pointer comes back raw, without a smart
// pointer to release it.
inline IAttributeSet* NewSet() {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  return set;
}

// Keeps the hint codes in order of arrival and drops the other arguments. Tests clear `hints` just
// before the action they examine, so that Saw speaks of that action alone.
struct HintLog final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  std::int32_t id = -1;
  IPSObserver* site = nullptr;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver* s) override { site = s; }
  std::int32_t* GetIdSlot() override { return &id; }
  bool Saw(std::uint32_t h) const { return std::find(hints.begin(), hints.end(), h) != hints.end(); }
};

struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
};

struct ToolTest : ::testing::Test {
  // Members are initialised in the order of declaration, so the registration is done before the
  // document below is made and before the constructor calls NewSet.
  Registrations registrations;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  // Null until the test assigns it; AddBox and Objects use it without a check.
  CPSlide* slide = nullptr;
  std::unique_ptr<CPSlideView> view;
  CPTool* tool = nullptr;  // the view's own
  HintLog log;

  ToolTest() {
    // These settings are shared by the whole process, so each test sets them anew. With grid and
    // guides off, neither shows in the grabbed images.
    GlobalSettings().SetDisplayGrid(false);
    GlobalSettings().SetDisplayGuides(false);
    GlobalSettings().SetNewSlideDlg(false);
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    CPSlide* master = doc->CreateDefaultMaster();
    IAttributeSet* white = NewSet();
    white->SetValue(443, 1);
    white->SetValue(384, 0);
    white->SetValue(385, static_cast<std::int32_t>(gfx::RGB(255, 255, 255)));
    master->SetBackground(white);
  }
  ~ToolTest() override {
    // The log is attached in Open, so there is nothing to detach without a view. It has to leave
    // the document before it is destroyed as a member of this fixture.
    if (view) doc->RemoveObserver(&log);
    view.reset();
  }
  // Returns the slide but does not set the member `slide`; the caller does. Tests rely on the
  // default layout bringing no objects of its own: after one creation they expect exactly one.
  CPSlide* AddSlide(std::int32_t layout = 6) {
    CPRef<CPSlide> s = doc->CreateNormalSlide(layout);
    CPSlide* raw = s.get();
    doc->InsertSlide(std::move(s), -1);
    selection->SelectSlide(raw, select_flags::kReplace);
    raw->Synchronize();  // its placeholders
    return raw;
  }
  // Takes slide units, not pixels. The change scope is opened before the object is made and lasts
  // until the return, so it covers the attributes and the insertion too.
  CPSlideObject* AddBox(const CPRectF& r) {
    auto change = doc->ChangeScope();
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 1, &r, 0);
    // Null when the slide's factory makes nothing.
    if (!o) return nullptr;
    ComRef<IAttributeSet> a;
    o->ClientDrawing()->GetAttributes(a.Receive());
    a->SetValue(443, 1);
    a->SetValue(384, 0);
    a->SetValue(385, static_cast<std::int32_t>(kGreen));
    a->SetValue(508, 0);
    CPSlideObject* raw = o.get();
    slide->AppendObject(std::move(o));
    return raw;
  }
  // Returns void because ASSERT needs it, so a failure here does not end the calling test by
  // itself.
  void Open(int w = 1000, int h = 800) {
    view = std::make_unique<CPSlideView>();
    framework::ui::CCreateContext context;
    context.document = doc.get();
    ASSERT_TRUE(view->Create(context, nullptr));
    view->resize(w, h);
    view->show();
    QApplication::processEvents();
    view->OnInitialUpdate();
    tool = &view->Tool();
    ASSERT_EQ(view->GetTool(), static_cast<IPViewTool*>(tool));  // attached when the window was made
    ASSERT_EQ(tool->GetView(), view.get());
    // Attached last, so the hints of opening the view are not in the log.
    doc->AddObserver(&log);
  }
  /// The device pixel of a slide point.
  QPoint Dev(float x, float y) {
    CPPointF d;
    view->SlideToDevice(CPPointF{x, y}, d);
    // The cast drops the fraction, so a point at 200.7 lands on pixel 200. Converting back does
    // not give the original point exactly, which is why tests compare with SlidePoint(Dev(...))
    // and not with the numbers they started from.
    return {static_cast<int>(d.x), static_cast<int>(d.y)};
  }
  CPPointF SnappedOffset(QPoint from, QPoint to) {
    CPPointF a, b;
    view->DeviceToSlide(CPPointF{static_cast<float>(from.x()), static_cast<float>(from.y())}, a);
    view->DeviceToSlide(CPPointF{static_cast<float>(to.x()), static_cast<float>(to.y())}, b);
    // Each end is snapped before the subtraction. On a 10-point grid that rounds to the nearest
    // line, 13 to 28 becomes 10 to 30, an offset of 20 rather than 15.
    a = doc->SnapPoint(a);
    b = doc->SnapPoint(b);
    return {b.x - a.x, b.y - a.y};
  }
  /// The slide point of a device pixel, as the view hands it to the tool.
  CPPointF SlidePoint(QPoint device) {
    CPPointF s;
    view->DeviceToSlide(CPPointF{static_cast<float>(device.x()), static_cast<float>(device.y())}, s);
    return s;
  }
  /// A pointer move with the buttons and modifiers given (none: hovering).
  void MoveTo(QPoint to, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A move has no button of its own, hence NoButton; the held ones go in `buttons`. sendEvent
    // delivers at once, so the tool has reacted when this returns.
    QMouseEvent e(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(view.get(), &e);
  }
  /// A double click as the window system delivers it: press, release, press, double click, release.
  void DoubleClick(QPoint at) {
    // The first press and release act as a complete click at the point, so a tool that adds a
    // point per click has already added this one when the double click ends the drawing.
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &e);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at);
  }
  /// The slide's objects in drawing order.
  std::vector<CPSlideObject*> Objects() {
    std::vector<CPSlideObject*> out;
    if (CPSlideObjectCollection* all = slide->GetObjectsInDrawingOrder()) {
      for (std::int32_t i = 0; i < all->GetCount(); ++i) out.push_back(all->GetAt(i).get());
      // The collection was handed out counted and is given back here; the objects stay the
      // slide's. A null collection yields an empty list.
      all->ReleaseCount();
    }
    return out;
  }
  // In this format pixels read back opaque, so they can be compared directly with qRgb values.
  QImage Grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  bool Selected(CPSlideObject* o) { return selection->IsSelectedById(o->GetClientId()); }
  /// A left drag in device pixels, moving in steps.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier, bool release = true) {
    QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
    // The last step lands on `to`: a drag from 100 to 180 visits 120, 140, 160 and 180. mouseMove
    // takes no modifiers, so tests that need Shift or Ctrl during the moves use MoveTo. Without
    // `release` the button stays down and the tool can be examined in the middle of the drag.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(view.get(), from + (to - from) * i / 4);
    if (release) QTest::mouseRelease(view.get(), Qt::LeftButton, mods, to);
  }
};

/// The in-place editor of the view, recording how editing was opened.
struct RecordingEditor final : CPTextEdit {
  bool BeginEdit(CPSlideObject* o) override {
    owner = o;
    ++begins;
    // An assignment: it marks the editor open and reports success in one step, so HasWindow
    // answers true until EndEdit.
    return window = true;
  }
  void EndEdit() override { window = false; }
  bool HasWindow() const override { return window; }
  void CommitText() override {}
  void SetText(std::u16string_view) override {}
  std::u16string GetText() const override { return {}; }
  // Keeps the message code alone; the second argument is dropped.
  void SendMouseMessage(std::uint32_t m, std::uint32_t) override { mouse.push_back(m); }
  void SendCharMessage(std::uint32_t c, std::uint32_t lParam) override { chars.push_back({c, lParam}); }
  void SetFocus() override {}
  void SelectRange(std::int32_t, std::int32_t) override {}
  // Still set after EndEdit, so a test can ask later which object was edited.
  CPSlideObject* owner = nullptr;
  int begins = 0;
  bool window = false;
  std::vector<std::uint32_t> mouse;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> chars;
};

}  // namespace tool_test
