#pragma once
// A new document (one master with its text styles, one title slide) and the real text services on a
// test host, with a bridge over them. Text boxes added to the slide carry bodies of a chosen kind.
#include <gtest/gtest.h>

#include <string>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSlideObject.h"
#include "objects/CPTextStyle.h"
#include "platform/textsvc/tests/TestHost.h"
#include "text/CPRich_Ctrl_Helper.h"
#include "text/CPText.h"

struct BridgeFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  CPSlide* master = nullptr;
  textsvc::test::Engine engine;
  CPRich_Ctrl_Helper bridge{engine.ts};

  BridgeFixture() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
    slide = doc->Slides().GetAt(0).get();
    master = slide->GetMaster();
    // Eight different scheme colours, so that text and title colours can be told apart.
    const COLORREF colors[8] = {RGB(255, 255, 255), RGB(10, 20, 30), RGB(128, 128, 128), RGB(0, 0, 160),
                                RGB(0, 160, 0),     RGB(160, 0, 0),  RGB(0, 160, 160),   RGB(160, 160, 0)};
    master->SetColors(colors);
    doc->UndoHistory().Clear();
  }

  /// A text box on the slide whose body has `kind`.
  CPSlideObject* AddBox(std::int32_t kind) {
    CPRef<CPSlideObject> o;
    const CPRectF bounds{50, 50, 400, 200};
    slide->CreateObjectWithBounds(o, 202, &bounds, 0);
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    EXPECT_TRUE(raw->EnsureText());
    BodyOf(raw)->m_xText.SetTextKind(kind);
    return raw;
  }
  static CPText* BodyOf(CPSlideObject* o) { return dynamic_cast<CPText*>(o->GetText()); }

  /// A box of `kind` with the text, attached to the bridge; no runs yet.
  CPText* Attached(std::int32_t kind, std::u16string_view text) {
    CPSlideObject* box = AddBox(kind);
    CPText* body = BodyOf(box);
    body->AssignText(text);
    bridge.Attach(box);
    return body;
  }

  /// Plain text and runs into the rich edit, as the renderer loads a body.
  void Load() {
    ASSERT_TRUE(bridge.SetPlainTextFromModel());
    ASSERT_TRUE(bridge.ApplyTextFormats());
  }

  COLORREF Scheme(std::int32_t i) {
    std::uint32_t c = 0;
    EXPECT_TRUE(slide->GetSchemeColor(i, c));
    return c;
  }
  std::int32_t UndoCount() { return doc->UndoHistory().UndoCount(); }

  // What the rich edit holds at a range.
  CHARFORMAT2W CharAt(LONG start, LONG end) {
    CHARFORMAT2W cf;
    cf.dwMask = CFM_ALL2;
    engine.ts->ExSetSel({start, end});
    engine.ts->GetCharFormat(SCF_SELECTION, cf);
    return cf;
  }
  PARAFORMAT2 ParaAt(LONG start, LONG end) {
    PARAFORMAT2 pf;
    pf.dwMask = PFM_ALL2;
    engine.ts->ExSetSel({start, end});
    engine.ts->GetParaFormat(pf);
    return pf;
  }
};

inline CPCharAttr SizeAttr(std::uint16_t size) {
  CPCharAttr a;
  a.mask = textattr::kCharSize;
  a.size = size;
  return a;
}

inline CPParaAttr LevelAttr(std::uint16_t level) {
  CPParaAttr a;
  a.mask = textattr::kParaLevel;
  a.level = level;
  return a;
}

/// The record with the fields its masks leave out cleared, for comparing what records say.
inline CPCharAttr Said(CPCharAttr a) {
  using namespace textattr;
  if (!a.Has(kCharFont)) a.font = 0;
  if (!a.Has(kCharEastAsianFont)) a.eastAsianFont = 0;
  if (!a.Has(kCharAnsiFont)) a.ansiFont = 0;
  if (!a.Has(kCharSymbolFont)) a.symbolFont = 0;
  if (!a.Has(kCharSize)) a.size = 0;
  if (!a.Has(kCharColor)) a.color = 0;
  if (!a.Has(kCharPosition)) a.position = 0;
  a.effects &= a.effectMask;
  return a;
}

inline std::u16string FaceOf(const CHARFORMATW& cf) { return std::u16string(cf.szFaceName); }
