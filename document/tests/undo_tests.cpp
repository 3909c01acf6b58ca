/*
 * Tests the undo history on its own, with a provider that logs calls instead of changing a
 * document. A test opens records through the fixture, commits or aborts them in nested order, and
 * then replays the history or inspects its stacks. Records opened while another is still open join
 * the same command, which reaches the undo stack when the outermost one commits. The log, the
 * reference count and the count of freed records show what the history did with the provider.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/CPUndo.h"

namespace {

// A provider that logs every replay as "<code>:<run count>" and keeps one integer of state.
struct LogProvider : IPUndoCommandProvider {
  std::vector<std::string>* log;
  // AddRef and Release just count; the provider is a member or local of the test and is not
  // deleted at zero.
  int refs = 0;
  int freed = 0;
  explicit LogProvider(std::vector<std::string>* l) : log(l) {}
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  bool Undo(CPUndoRedoContext&, CPUndoCommandData& r) override {
    log->push_back("u" + std::to_string(r.GetCode()) + ":" + std::to_string(r.GetRunCount()));
    return false;  // the history ignores the answer
  }
  bool Redo(CPUndoRedoContext&, CPUndoCommandData& r) override {
    log->push_back("r" + std::to_string(r.GetCode()) + ":" + std::to_string(r.GetRunCount()));
    return true;
  }
  bool FreeData(CPUndoCommandData&) override {
    ++freed;
    return true;
  }
};

struct UndoFixture : ::testing::Test {
  std::vector<std::string> log;
  LogProvider p{&log};
  // Declared after the provider and the log, so it is destroyed first and its records can still
  // release the provider.
  CPUndoImpl h;
  CPUndoCommandData* Open(std::uint32_t code) { return h.AddData(&p, nullptr, code, 1); }
  // Needs a committed command on the undo stack, as back() on an empty one is undefined.
  std::vector<std::uint32_t> TopCodes() {
    std::vector<std::uint32_t> out;
    for (const auto& r : h.UndoStack().back()->Records()) out.push_back(r->GetCode());
    return out;
  }
};

// Bracket lists as (code, open) steps; each record opens with its code and closes with its code.
struct CompactCase {
  const char* name;
  std::vector<int> steps;  // +code opens, -code commits
  std::vector<std::uint32_t> after;
  std::vector<std::uint32_t> enclosing;
};

// A record's opening and closing entries fold into one when they are neighbours; with something
// between them both stay and the record is enclosing. Steps 1, 2, -2, -1 give 1, 2, 1, with 1
// enclosing.
TEST_F(UndoFixture, CompactionTable) {
  const std::vector<CompactCase> cases = {
      {"A A'", {1, -1}, {1}, {}},
      {"A A' B B' inside C", {3, 1, -1, 2, -2, -3}, {3, 1, 2, 3}, {3}},
      {"A B B' A'", {1, 2, -2, -1}, {1, 2, 1}, {1}},
      {"A B B' C C' A'", {1, 2, -2, 3, -3, -1}, {1, 2, 3, 1}, {1}},
      {"A B C C' B' A'", {1, 2, 3, -3, -2, -1}, {1, 2, 3, 2, 1}, {1, 2}},
  };
  for (const auto& c : cases) {
    std::map<int, CPUndoCommandData*> open;
    for (int s : c.steps) {
      if (s > 0)
        open[s] = Open(static_cast<std::uint32_t>(s));
      else
        open[-s]->Commit();
    }
    ASSERT_EQ(h.UndoStack().size(), 1u) << c.name;
    EXPECT_EQ(TopCodes(), c.after) << c.name;
    // An enclosing record is listed twice in the command, so its code is collected once.
    std::vector<std::uint32_t> enc;
    for (const auto& r : h.UndoStack().back()->Records())
      if (r->IsEnclosing() && std::find(enc.begin(), enc.end(), r->GetCode()) == enc.end()) enc.push_back(r->GetCode());
    EXPECT_EQ(enc, c.enclosing) << c.name;
    // Empties the history, so that the next case again finds exactly one command.
    h.Clear();
  }
  EXPECT_EQ(p.refs, 0);  // every record released its provider
}

TEST_F(UndoFixture, TwoSequentialCommandsStaySeparate) {
  // A A' then B B': two commands, each a single record (the table's "A A' B B' -> A B" as one list).
  auto list = std::vector<CPRefPtr<CPUndoCommandData>>{};
  CPUndoCommand cmd(nullptr, true);
  auto* a = cmd.AddData(&p, nullptr, 1, 1);
  auto* b = cmd.AddData(&p, nullptr, 2, 1);
  // Build the bracket list A A' B B' by hand and compact it.
  list = {CPRefPtr<CPUndoCommandData>(a), CPRefPtr<CPUndoCommandData>(a), CPRefPtr<CPUndoCommandData>(b),
          CPRefPtr<CPUndoCommandData>(b)};
  auto out = CPUndoCommand::Compact(list);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get(), a);
  EXPECT_EQ(out[1].get(), b);
  EXPECT_FALSE(a->IsEnclosing());
}

// A record around another is replayed before and after it, and the run count tells the provider
// which pass it is. Codes 0xA and 0xB appear as 10 and 11 in the log.
TEST_F(UndoFixture, EnclosingRecordRunsTwiceWithRunCounts) {
  auto* a = Open(0xA);
  auto* b = Open(0xB);
  b->Commit();
  a->Commit();
  EXPECT_TRUE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  CPUndoRedoContext ctx;
  h.Undo(ctx);
  EXPECT_EQ(log, (std::vector<std::string>{"u10:1", "u11:1", "u10:2"}));
  log.clear();
  h.Redo(ctx);
  EXPECT_EQ(log, (std::vector<std::string>{"r10:1", "r11:1", "r10:2"}));
}

TEST_F(UndoFixture, UndoRedoUndoMovesTheSameCommand) {
  Open(1)->Commit();
  CPUndoCommand* cmd = h.UndoStack().back().get();
  CPUndoRedoContext ctx;
  h.Undo(ctx);  // the provider answers false: the command still moves
  EXPECT_EQ(h.RedoStack().back().get(), cmd);
  h.Redo(ctx);
  h.Undo(ctx);
  EXPECT_EQ(h.RedoStack().back().get(), cmd);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.Undo(ctx));  // empty: nothing happens
}

TEST_F(UndoFixture, AbortOuterAfterInnerCommitDiscardsEverything) {
  Open(1)->Commit();
  auto* a = Open(2);
  // This commit closes the inner record alone; the command stays open because record 2 is, so the
  // abort discards both.
  Open(3)->Commit();
  a->Abort();
  EXPECT_EQ(h.UndoStack().size(), 1u);
  EXPECT_EQ(h.Recording(), nullptr);
  EXPECT_EQ(p.freed, 2);  // both records of the aborted command were freed
}

TEST_F(UndoFixture, SuspendNestsAndResumeStaysAtZero) {
  h.Suspend();
  h.Suspend();
  EXPECT_EQ(Open(1), nullptr);
  h.Resume();
  EXPECT_EQ(Open(1), nullptr);
  h.Resume();
  // One resume more than there were suspends: the count goes 2, 1, 0 and stays at 0.
  h.Resume();
  EXPECT_EQ(h.SuspendCount(), 0);
  auto* r = Open(1);
  ASSERT_NE(r, nullptr);
  r->Commit();
}

TEST_F(UndoFixture, NewCommandEmptiesRedo) {
  Open(1)->Commit();
  CPUndoRedoContext ctx;
  h.Undo(ctx);
  EXPECT_TRUE(h.CanRedo());
  Open(2)->Commit();
  EXPECT_FALSE(h.CanRedo());
}

TEST_F(UndoFixture, RecordStreamRewindsForEveryReplay) {
  struct Reader : LogProvider {
    using LogProvider::LogProvider;
    std::vector<std::int32_t> got;
    bool Undo(CPUndoRedoContext&, CPUndoCommandData& r) override {
      got.push_back(r.ReadInt32().value_or(-1));
      got.push_back(r.ReadInt32().value_or(-1));
      got.push_back(r.ReadInt32().value_or(-1));  // past the end
      return true;
    }
  } reader(&log);
  auto* r = h.AddData(&reader, nullptr, 7, 1);
  r->WriteInt32(-5);
  r->WriteInt32(0x12345678);
  r->Commit();
  CPUndoRedoContext ctx;
  h.Undo(ctx);
  // The redo goes to the inherited Redo, which logs and reads nothing, so the six values come from
  // the two undos.
  h.Redo(ctx);
  h.Undo(ctx);
  EXPECT_EQ(reader.got, (std::vector<std::int32_t>{-5, 0x12345678, -1, -5, 0x12345678, -1}));
  // The reader is a local and dies before the fixture's history, so the records that refer to it
  // must go now.
  h.Clear();
}

TEST_F(UndoFixture, CommitOfAForeignRecordDoesNothing) {
  auto* a = Open(1);
  CPUndoCommand other(nullptr, true);
  auto* foreign = other.AddData(&p, nullptr, 9, 1);
  // The record belongs to another command, so this one must stay open until its own record
  // commits.
  h.Recording()->CommitRecord(foreign);
  EXPECT_TRUE(h.Recording()->IsOpen());
  a->Commit();
  EXPECT_EQ(TopCodes(), (std::vector<std::uint32_t>{1}));
}

}  // namespace
