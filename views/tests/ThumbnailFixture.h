#pragma once
// A presentation built in the model for the thumbnail list's tests: six (or more) normal slides of
// 720 x 540 points, each with its own solid background, and a red rectangle on the first; the list in
// a plain host window at a fixed size, created and initialised as the sorter view does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/gfx/Color.h"
#include "views/CPListCtrl.h"

namespace thumbnail_test {

struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterUiResources();
  }
};

inline IAttributeSet* Solid(gfx::COLORREF c) {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

/// The slides' background colours, one per slide, repeating.
inline gfx::COLORREF Background(int i) {
  static const gfx::COLORREF colours[] = {gfx::RGB(0, 0, 255),   gfx::RGB(0, 160, 0),   gfx::RGB(255, 255, 0),
                                          gfx::RGB(0, 200, 200), gfx::RGB(200, 0, 200), gfx::RGB(90, 90, 90)};
  return colours[i % 6];
}

/// A presentation of `count` slides.
struct Deck {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection* selection = nullptr;
  std::vector<CPSlide*> slides;

  explicit Deck(int count = 6) {
    selection = doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    auto* master = doc->CreateDefaultMaster();
    {
      auto change = doc->ChangeScope();
      master->SetBackground(Solid(gfx::RGB(255, 255, 255)));
    }
    for (int i = 0; i < count; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(1000);  // a number without a layout of its own: the blank layout
      slides.push_back(s.get());
      doc->InsertSlide(std::move(s), -1);
      auto change = doc->ChangeScope();
      slides.back()->SetBackground(Solid(Background(i)));
    }
    doc->SuspendUndo();
    doc->ResumeUndo();
  }

  /// A filled rectangle without a line.
  CPSlideObject* AddRect(CPSlide* slide, const CPRectF& r, gfx::COLORREF fill) {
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
    CPSlideObject* raw = o.get();
    slide->AppendObject(std::move(o));
    return raw;
  }

  /// The slides' numbers (1.. as first made) in document order.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (std::int32_t i = 0; i < doc->Slides().GetCount(); ++i) {
      CPSlide* s = doc->Slides().GetAt(i).get();
      order.push_back(static_cast<int>(std::find(slides.begin(), slides.end(), s) - slides.begin()) + 1);
    }
    return order;
  }
};

/// The list over a deck in a host window.
struct ListOnDeck {
  QWidget host;
  CPListCtrl* list = new CPListCtrl;

  explicit ListOnDeck(CPDoc* doc, QSize size = {640, 480}, bool fit = false) {
    host.resize(size);
    framework::ui::CCreateContext context;
    context.document = doc;
    EXPECT_TRUE(list->Create(0x50000000, QRect(QPoint(0, 0), size), &host, thumbnail_ids::kList, context));
    if (fit) list->SetFitToWidth();
    list->Initialize();
    host.show();
    QApplication::processEvents();
  }
  ~ListOnDeck() { delete list; }
};

inline QColor Colour(gfx::COLORREF c) {
  return QColor(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c));
}

inline bool Near(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace thumbnail_test
