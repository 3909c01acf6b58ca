// The in-place editor's undo against a fake editor whose content is a string.
#include <gtest/gtest.h>

#include <vector>

#include "document/CPUndo.h"
#include "text/CPTextEditUndo.h"

namespace {

struct Provider final : IPUndoCommandProvider {
  void AddRef() override {}
  void Release() override {}
  bool Undo(CPUndoRedoContext&, CPUndoCommandData&) override { return true; }
  bool Redo(CPUndoRedoContext&, CPUndoCommandData&) override { return true; }
  bool FreeData(CPUndoCommandData&) override { return true; }
};

struct Record final : CPUndoCommandData {
  Record(IPUndoCommandProvider* p, std::vector<std::string>& log) : CPUndoCommandData(nullptr, p, 769), log_(log) {}
  void Abort() override { log_.push_back("abort"); }
  void Commit() override { log_.push_back("commit"); }
  std::vector<std::string>& log_;
};

struct FakeEditor final : IPTextEditUndoHost {
  void SaveState(CPTextEditUndoState& s) override {
    s.rtf = text;
    s.selStart = sel.first;
    s.selEnd = sel.second;
  }
  void RestoreState(const CPTextEditUndoState& s) override {
    text = s.rtf;
    sel = {s.selStart, s.selEnd};
  }
  CPUndoCommandData* AddDocumentUndoRecord() override {
    if (!withDocument) return nullptr;
    records.push_back(CPRefPtr<CPUndoCommandData>(new Record(&provider, log)));
    return records.back().get();
  }
  void ReplayDocumentStep(bool redo) override { log.push_back(redo ? "doc redo" : "doc undo"); }
  void Type(CPTextEditUndo& u, char c) {
    u.Typing();
    text.insert(text.begin() + sel.first, c);
    sel = {sel.first + 1, sel.first + 1};
  }
  std::string text;
  std::pair<int, int> sel{0, 0};
  bool withDocument = true;
  Provider provider;
  std::vector<std::string> log;
  std::vector<CPRefPtr<CPUndoCommandData>> records;
};

}  // namespace

TEST(TextEditUndo, TypingIsOneStepAndRedoBringsItBack) {
  FakeEditor ed;
  CPTextEditUndo u(ed);
  for (char c : std::string("abc")) ed.Type(u, c);
  EXPECT_TRUE(u.IsTypingOpen());
  EXPECT_EQ(u.UndoCount(), 1u);
  u.Undo();
  EXPECT_EQ(ed.text, "");
  EXPECT_EQ(ed.sel, (std::pair<int, int>{0, 0}));
  EXPECT_FALSE(u.CanUndo());
  u.Redo();
  EXPECT_EQ(ed.text, "abc");
  EXPECT_EQ(ed.sel, (std::pair<int, int>{3, 3}));
  // Typing's record is given up when the entry closes: the document gets no step of it.
  EXPECT_EQ(ed.log, (std::vector<std::string>{"abort"}));
}

TEST(TextEditUndo, TypingAfterUndoKeepsRedoUntilTheTypingCloses) {
  FakeEditor ed;
  CPTextEditUndo u(ed);
  {
    CPTextEditUndo::Group g(&u, CPTextEditUndo::kKindEdit);
    ed.text = "one";
    ed.sel = {3, 3};
  }
  u.Undo();
  EXPECT_TRUE(u.CanRedo());
  ed.Type(u, 'x');
  EXPECT_TRUE(u.CanRedo());  // still there while the typing entry is open
  u.Redo();                  // restores the redone state, the typing entry stays open below it
  EXPECT_EQ(ed.text, "one");
  EXPECT_TRUE(u.IsTypingOpen());
  EXPECT_EQ(u.UndoCount(), 2u);
  u.CloseTyping();
  EXPECT_FALSE(u.CanRedo());
  EXPECT_FALSE(u.IsTypingOpen());
  u.Undo();  // the redone action, then the typing
  u.Undo();
  EXPECT_EQ(ed.text, "");
  EXPECT_FALSE(u.CanUndo());
  EXPECT_EQ(u.RedoCount(), 2u);
}

TEST(TextEditUndo, NestedGroupsAddNothingAndKindsTreatTheDocumentRecord) {
  FakeEditor ed;
  CPTextEditUndo u(ed);
  ed.text = "abc";
  ed.sel = {0, 3};
  {
    CPTextEditUndo::Group outer(&u, CPTextEditUndo::kKindDirect);  // a case change
    EXPECT_FALSE(u.BeginGroup(CPTextEditUndo::kKindEdit));         // a format request inside it
    ed.text = "ABC";
    u.EndGroup();
    EXPECT_EQ(u.UndoCount(), 1u);
    ed.sel = {1, 2};
  }
  EXPECT_EQ(u.UndoCount(), 1u);
  EXPECT_EQ(ed.log, (std::vector<std::string>{"commit"}));
  u.Undo();  // kind 0: the document undoes its step too
  EXPECT_EQ(ed.text, "abc");
  EXPECT_EQ(ed.sel, (std::pair<int, int>{0, 3}));  // the selection from before the action
  EXPECT_EQ(ed.log.back(), "doc undo");
  u.Redo();
  EXPECT_EQ(ed.text, "ABC");
  EXPECT_EQ(ed.sel, (std::pair<int, int>{1, 2}));  // and the one after it
  EXPECT_EQ(ed.log.back(), "doc redo");

  ed.log.clear();
  {
    CPTextEditUndo::Group g(&u, CPTextEditUndo::kKindEdit);  // bold
    ed.text = "AbC";
  }
  u.Undo();  // kind 1: the document is not asked
  EXPECT_EQ(ed.log, (std::vector<std::string>{"abort"}));
  EXPECT_EQ(ed.text, "ABC");

  // An exception inside a group still closes it.
  try {
    CPTextEditUndo::Group g(&u, CPTextEditUndo::kKindEdit);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(u.Nesting(), 0);
}

TEST(TextEditUndo, ResetAndClearEmptyTheStacks) {
  FakeEditor ed;
  ed.withDocument = false;
  CPTextEditUndo u(ed);
  ed.Type(u, 'a');
  u.BeginGroup(CPTextEditUndo::kKindEdit);
  u.Reset();
  EXPECT_EQ(u.Nesting(), 0);
  EXPECT_FALSE(u.CanUndo());
  EXPECT_FALSE(u.CanRedo());
  ed.Type(u, 'b');
  u.Clear();
  EXPECT_FALSE(u.IsTypingOpen());
  EXPECT_FALSE(u.CanUndo());
  u.Undo();  // nothing to undo: nothing happens
  EXPECT_EQ(ed.text, "ab");
}
