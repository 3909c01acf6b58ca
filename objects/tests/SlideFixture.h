#pragma once
// A document with one editable 720 x 540 slide and a recording selection, for the slide-object tests.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"

// A slide kind that edits objects the way masters and normal slides do and has a 720 x 540 page.
class EditSlide : public CPSlide {
public:
  static CPSlide* Make() { return new EditSlide; }
  std::int32_t RemoveObject(CPSlideObject* o) override { return DetachObject(o); }
  bool AddObject(CPSlideObject* o, std::int32_t position) override {
    UpdateObjectMap(CPRef<CPSlideObject>(o), position);
    return true;
  }
  void GetSlideSize(float& w, float& h) const override { w = 720, h = 540; }
  bool GetSlideRect(CPRectF& out) const override {
    out = CPRectF(0, 0, 720, 540);
    return true;
  }
};

struct Selection : CPSelection {
  std::vector<std::pair<CPSlideObject*, std::uint32_t>> calls;
  void SelectObject(CPSlideObject* o, std::uint32_t flags) override { calls.emplace_back(o, flags); }
  void ShowProperties(std::int32_t, void*) override {}
};

struct SlideFixture : ::testing::Test {
  struct Classes {
    Classes() {
      drawing::RegisterClasses();
      drawing::presets::RegisterPresetGeometry();
    }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  Selection selection;
  CPSlide* slide = nullptr;

  SlideFixture() {
    doc->SetSlideClasses(&EditSlide::Make, &EditSlide::Make);
    doc->SetSelection(&selection);
    auto s = doc->CreateSlide();
    slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    doc->UndoHistory().Clear();
    // Tracking tests place points exactly; the grid test switches snapping back on.
    doc->Settings().SetSnapToGrid(false);
  }
  ~SlideFixture() override { doc->SetSelection(nullptr); }

  CPSlideObject* Add(std::int32_t type, CPRectF bounds) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, type, &bounds, 0);
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    return raw;
  }
  std::int32_t UndoCount() { return doc->UndoHistory().UndoCount(); }
};
