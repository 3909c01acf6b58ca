#pragma once
// A text body owned by a slide object stand-in that answers one document, so that the body's edits
// reach that document's undo history.
#include <gtest/gtest.h>

#include "document/CPDoc.h"
#include "text/CPText.h"

struct DocOwner : IPTextOwner {
  CPDoc* doc = nullptr;
  CPDoc* GetDocument() override { return doc; }
};

struct OwnedBodyTest : ::testing::Test {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocOwner owner;
  CPRef<CPText> body = CPRef<CPText>::Adopt(CPText::CreateObject());

  OwnedBodyTest() {
    owner.doc = doc.get();
    body->SetOwner(&owner);
  }
  std::size_t UndoDepth() { return doc->UndoHistory().UndoStack().size(); }
};
