/*
 * Covers making handlers by class name, recording the command route, and the document's closing
 * and view updates. Small stand-alone owners, handlers and views count their calls, and the tests
 * read those counts. Registered names live in a process-wide table, so the test that adds a class
 * also removes it.
 */
#include <gtest/gtest.h>

#include "platform/framework/RuntimeClass.h"
#include "platform/framework/VLDoc.h"

namespace {

struct OwnerA {
  int calls = 0;
};
struct OwnerB {};

// Handlers alive now: both constructors raise it and the destructor lowers it, so 0 proves that
// nothing was left behind.
int gLive = 0;

class HandlerA : public IMP_commands_base {
public:
  HandlerA() : owner_(nullptr) { ++gLive; }
  explicit HandlerA(OwnerA* owner) : owner_(owner) { ++gLive; }
  ~HandlerA() override { --gLive; }
  OwnerA* Owner() const { return owner_; }
  // Needs an owner, so command 42 may be sent only to a handler that was made for one.
  void OnCommand42() { ++owner_->calls; }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(),
                                           {framework::Command<&HandlerA::OnCommand42>(42)});
    return &map;
  }

private:
  OwnerA* owner_;
};

TEST(RuntimeClass, HandlersAreMadeForTheirOwnerAndByClassAlone) {
  framework::RegisterHandlerClass<HandlerA, OwnerA>("HandlerA_test");
  OwnerA owner;
  {
    auto h = framework::CreateHandler("HandlerA_test", &owner);
    ASSERT_NE(dynamic_cast<HandlerA*>(h.get()), nullptr);
    EXPECT_EQ(static_cast<HandlerA*>(h.get())->Owner(), &owner);
    EXPECT_TRUE(h->OnCommand(42));
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(gLive, 1);
  }
  EXPECT_EQ(gLive, 0) << "the handler goes with its owner's pointer";

  const framework::RuntimeClass* cls = framework::FindRuntimeClass("HandlerA_test");
  ASSERT_NE(cls, nullptr);
  // The caller owns this object and must delete it. It was made without an owner, so it gets no
  // command here.
  framework::CCmdTarget* plain = cls->CreateObject();
  ASSERT_NE(dynamic_cast<HandlerA*>(plain), nullptr);
  EXPECT_EQ(static_cast<HandlerA*>(plain)->Owner(), nullptr);
  delete plain;

  // Another owner type or an unknown class gives an empty handler that answers nothing.
  OwnerB other;
  // The class is registered, but for OwnerA; the type keys differ, so its constructor is never run
  // on an OwnerB pointer.
  auto wrong = framework::CreateHandler("HandlerA_test", &other);
  EXPECT_EQ(dynamic_cast<HandlerA*>(wrong.get()), nullptr);
  EXPECT_FALSE(wrong->OnCommand(42));
  auto none = framework::CreateHandler("NoSuchHandler", &owner);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->OnCommand(42));

  EXPECT_TRUE(framework::UnregisterRuntimeClass("HandlerA_test"));
  EXPECT_EQ(framework::FindRuntimeClass("HandlerA_test"), nullptr);
  // The first call blanked the record, so the second finds nothing to remove.
  EXPECT_FALSE(framework::UnregisterRuntimeClass("HandlerA_test"));
}

TEST(RouteTrace, RecordsEveryTargetWhoseMapsAreSearched) {
  IMP_commands_base a, b;
  // Records from here until it goes out of scope, when the previous trace is put back.
  framework::RouteRecorder trace;
  a.OnCommand(7);
  b.OnCommand(7);
  a.HasCommandHandler(7);  // probes are not offers
  EXPECT_EQ(trace.targets, (std::vector<const framework::CCmdTarget*>{&a, &b}));
}

struct View final : framework::IVLDocView {
  std::vector<std::uintptr_t> hints;
  int closing = 0;
  void OnDocUpdate(IVLDocView*, std::uintptr_t hint) override { hints.push_back(hint); }
  void ActivateViewFrame() override {}
  void OnDocumentClosing() override { ++closing; }
};

class AskingDoc : public framework::CVLDoc {
public:
  // Counts the questions, so a test can tell "not asked" from "asked and agreed"; both let the
  // document close.
  int asked = 0;
  bool answer = false;

protected:
  bool AskSaveModified() override {
    ++asked;
    return answer;
  }
};

struct Owner final : framework::IVLDocOwner {
  std::vector<framework::CVLDoc*> closed;
  void OnDocumentClosed(framework::CVLDoc* d) override { closed.push_back(d); }
};

TEST(VLDoc, SaveModifiedAsksOnlyWhenModifiedAndClosingTellsViewsThenOwner) {
  AskingDoc doc;
  EXPECT_TRUE(doc.SaveModified());
  EXPECT_EQ(doc.asked, 0);
  doc.SetModifiedFlag();
  // The document is now modified and the preset answer is false, so closing is refused after one
  // question.
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_EQ(doc.asked, 1);

  View v1, v2;
  doc.AddView(&v1);
  doc.AddView(&v2);
  // Adding the same view again changes nothing: the list stays at two, and v1 stays first.
  doc.AddView(&v1);
  EXPECT_EQ(doc.Views().size(), 2u);
  EXPECT_EQ(doc.GetFirstView(), &v1);
  doc.UpdateAllViews(&v1, 5);
  EXPECT_TRUE(v1.hints.empty()) << "the sender is not told of its own change";
  EXPECT_EQ(v2.hints, (std::vector<std::uintptr_t>{5}));

  Owner owner;
  // This owner only notes the call and does not delete the document, which lives on the stack and
  // is still read below.
  doc.SetOwner(&owner);
  doc.OnCloseDocument();
  EXPECT_EQ(v1.closing, 1);
  EXPECT_EQ(v2.closing, 1);
  EXPECT_TRUE(doc.Views().empty());
  EXPECT_EQ(owner.closed, (std::vector<framework::CVLDoc*>{&doc}));
}

}  // namespace
