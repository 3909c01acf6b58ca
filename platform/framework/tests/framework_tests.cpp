/*
 * Exercises command targets in three parts: routing commands and update passes through a chain of
 * handlers, sending typed requests through a frame to its view, and counting references on an
 * object with nested interface faces. The routing tests share a log into which each handler writes
 * its name, so the log shows both who ran and in what order. The other tests read counters that
 * the targets raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"

namespace {

using framework::CCmdTarget;
using framework::CCmdUI;
using framework::CmdMsg;

// A handler object that records which of its handlers ran.
class Recorder : public IMP_commands_base {
public:
  // The log belongs to the caller and must outlive the recorder; several recorders write to the
  // same one.
  explicit Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  void OnShared() { log_->push_back(name_ + ":shared"); }
  void OnOwn() { log_->push_back(name_ + ":own"); }
  void OnRange(std::uint32_t id) { log_->push_back(name_ + ":range " + std::to_string(id)); }
  // The bool result tells the route whether the command was taken: even ids are, odd ids are
  // declined. The call is logged before the decision, so a declined offer also leaves a trace.
  bool OnMaybe(std::uint32_t id) {
    log_->push_back(name_ + ":maybe " + std::to_string(id));
    return id % 2 == 0;
  }
  void OnUpdateShared(CCmdUI* ui) {
    ui->Enable(false);
    ui->SetCheck(1);
    ui->SetText(u"From " + std::u16string(name_.begin(), name_.end()));
  }
  // Leaves the enabled state untouched, so the update pass has to work it out from whether a
  // command handler exists.
  void OnUpdateCheckOnly(CCmdUI* ui) { ui->SetCheck(2); }
  void OnUpdateRange(CCmdUI* ui) { ui->SetText(u"range"); }

protected:
  // The map is static and shared by all instances; it names the base map as its parent, so a
  // search that fails here goes on there.
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Command<&Recorder::OnShared>(1),
        framework::Update<&Recorder::OnUpdateShared>(1),
        framework::Update<&Recorder::OnUpdateCheckOnly>(7),
        framework::CommandRange<&Recorder::OnRange>(100, 105),
        framework::UpdateRange<&Recorder::OnUpdateRange>(100, 105),
        framework::CommandRange<&Recorder::OnMaybe>(200, 203),
        framework::CommandRange<&Recorder::OnShared>(300, 299),  // reversed: matches nothing
    });
    return &map;
  }

  std::string name_;
  std::vector<std::string>* log_;
};

// Adds ids 2 and 7 on top of the inherited entries. Id 7 thus has an update handler in both
// recorders but a command handler only in this class.
class OnlyThird : public Recorder {
public:
  using Recorder::Recorder;

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(Recorder::GetMessageMap(), {
        framework::Command<&OnlyThird::OnOwn>(2),
        framework::Command<&OnlyThird::OnOwn>(7),
    });
    return &map;
  }
};

// An owner that offers every message to its handlers in a fixed order before its own map.
class Owner : public CCmdTarget {
public:
  explicit Owner(std::vector<std::string>* log) : second_("second", log), third_("third", log), log_(log) {}

  // Stops at the first target that takes the message; the owner's own map is searched only after
  // all three have passed.
  bool OnCmdMsg(CmdMsg& msg) override {
    for (CCmdTarget* t : {static_cast<CCmdTarget*>(&first_), static_cast<CCmdTarget*>(&second_),
                          static_cast<CCmdTarget*>(&third_)})
      if (t->OnCmdMsg(msg)) return true;
    return CCmdTarget::OnCmdMsg(msg);
  }
  void OnOwnerOnly() { log_->push_back("owner"); }

protected:
  // Id 1 is also handled by the recorders, so this entry must stay shadowed, while id 3 is found
  // nowhere else on the route.
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(CCmdTarget::GetMessageMap(), {
        framework::Command<&Owner::OnOwnerOnly>(1),
        framework::Command<&Owner::OnOwnerOnly>(3),
    });
    return &map;
  }

private:
  // The first handler answers nothing: an empty map of its own.
  IMP_commands_base first_;
  Recorder second_;
  OnlyThird third_;
  std::vector<std::string>* log_;
};

class CommandChain : public ::testing::Test {
protected:
  std::vector<std::string> log;
  Owner owner{&log};
};

// Ids 1 to 4 cover the cases in turn: taken by the second handler, by the third, by the owner's
// own map, and by nobody.
TEST_F(CommandChain, FirstTargetThatHandlesTakesTheCommandAndNoLaterOne) {
  EXPECT_TRUE(owner.OnCommand(1));
  EXPECT_EQ(log, (std::vector<std::string>{"second:shared"})) << "third and the owner's own map never see it";

  log.clear();
  EXPECT_TRUE(owner.OnCommand(2));
  EXPECT_EQ(log, (std::vector<std::string>{"third:own"}));

  log.clear();
  EXPECT_TRUE(owner.OnCommand(3));
  EXPECT_EQ(log, (std::vector<std::string>{"owner"})) << "the owner's map comes after its handlers";

  log.clear();
  EXPECT_FALSE(owner.OnCommand(4));
  EXPECT_TRUE(log.empty());
}

TEST_F(CommandChain, RangesMatchTheirEndsAndNothingOutside) {
  // 99 and 106 lie just outside the range 100 to 105; 299 and 300 are the ends of the reversed
  // range, which must match neither.
  for (std::uint32_t id : {99u, 106u, 299u, 300u}) EXPECT_FALSE(owner.OnCommand(id)) << id;
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(owner.OnCommand(100));
  EXPECT_TRUE(owner.OnCommand(105));
  EXPECT_EQ(log, (std::vector<std::string>{"second:range 100", "second:range 105"}));

  CCmdUI inside(103), outside(106);
  // With true as the second argument, an item for which no command handler is found becomes
  // disabled.
  inside.DoUpdate(owner, true);
  outside.DoUpdate(owner, true);
  EXPECT_EQ(inside.Text(), u"range");
  EXPECT_TRUE(inside.Enabled()) << "a command handler exists for 103";
  EXPECT_FALSE(outside.Text().has_value());
  EXPECT_FALSE(outside.Enabled()) << "no handler anywhere for 106";
}

TEST_F(CommandChain, RangeHandlerThatDeclinesLetsTheRouteGoOn) {
  // second declines odd ids; third has the same entries and is asked next.
  EXPECT_TRUE(owner.OnCommand(202));
  EXPECT_EQ(log, (std::vector<std::string>{"second:maybe 202"}));
  log.clear();
  // 201 is odd, so both recorders log it and decline; the owner's map has no entry for it either,
  // and the command ends unhandled.
  EXPECT_FALSE(owner.OnCommand(201));
  EXPECT_EQ(log, (std::vector<std::string>{"second:maybe 201", "third:maybe 201"}));
}

TEST_F(CommandChain, UpdatePassFillsEnabledCheckedAndText) {
  CCmdUI ui(1);
  // Id 1 has a command handler, yet the item ends disabled: the state set by an update handler is
  // not overridden by that handler's existence.
  EXPECT_TRUE(ui.DoUpdate(owner, true));
  EXPECT_FALSE(ui.Enabled());
  EXPECT_EQ(ui.Checked(), 1);
  EXPECT_EQ(ui.Text(), u"From second") << "the first update handler on the route answers";

  // An update handler that leaves the enabled state alone: it follows the command handler's existence.
  CCmdUI checkOnly(7);
  // The check mark comes from the second recorder, whose inherited entry for 7 is reached first;
  // the command probe has to go on to the third.
  checkOnly.DoUpdate(owner, true);
  EXPECT_EQ(checkOnly.Checked(), 2);
  EXPECT_TRUE(checkOnly.Enabled()) << "third has a command handler for 7";

  CCmdUI noUpdateHandler(3);
  // The result tells only whether an update handler answered. The item is still enabled, because
  // the owner has a command handler for 3.
  EXPECT_FALSE(noUpdateHandler.DoUpdate(owner, true));
  EXPECT_TRUE(noUpdateHandler.Enabled());
  CCmdUI nothing(4);
  nothing.DoUpdate(owner, true);
  EXPECT_FALSE(nothing.Enabled());
  CCmdUI nothingKeepEnabled(4);
  // With false, a missing command handler does not disable the item.
  nothingKeepEnabled.DoUpdate(owner, false);
  EXPECT_TRUE(nothingKeepEnabled.Enabled());

  EXPECT_TRUE(log.empty()) << "probing for a command handler never runs it";
}

// Typed requests.
struct ZoomRequest {
  float zoom = 0;
  bool fit = false;
  std::u16string list;
};

// Answers two requests, matched by control id and code, and counts each one so that a test can
// tell an unanswered request from an answered one.
class View : public CCmdTarget {
public:
  float zoom = 0.5f;
  int answered = 0;
  // The body is filled in place and belongs to the sender; the result word travels separately.
  void OnGetZoom(ZoomRequest* r, std::int32_t* result) {
    ++answered;
    r->zoom = zoom;
    r->list = u"50%\n100%";
    *result = 1;
  }
  void OnHasSelection(bool* has, std::int32_t* result) {
    ++answered;
    *has = true;
    *result = 7;
  }

protected:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(CCmdTarget::GetMessageMap(), {
        framework::Notify<&View::OnGetZoom>(1001, 202),
        framework::Notify<&View::OnHasSelection>(1002, 309),
    });
    return &map;
  }
};

class Frame : public CCmdTarget {
public:
  // Not owned; null means that no view is active and requests reach only the frame's own map.
  View* active = nullptr;
  bool OnCmdMsg(CmdMsg& msg) override {
    if (active && active->OnCmdMsg(msg)) return true;
    return CCmdTarget::OnCmdMsg(msg);
  }
};

TEST(Requests, ResultWordAndBodyReachTheSender) {
  View view;
  Frame frame;
  frame.active = &view;

  // The preset -1 can be told from the view's 0.5, so the check below proves that the handler
  // wrote into this very body.
  ZoomRequest get{-1.0f};
  EXPECT_EQ(framework::SendRequest(frame, 1001, 202, get), 1);
  EXPECT_FLOAT_EQ(get.zoom, 0.5f);
  EXPECT_EQ(get.list, u"50%\n100%");

  bool has = false;
  EXPECT_EQ(framework::SendRequest(frame, 1002, 309, has), 7) << "the handler's own result word, not a bool";
  EXPECT_TRUE(has);

  // Wrong code, wrong id, wrong body type: nobody answers, the result stays 0 and the body as preset.
  ZoomRequest untouched{-1.0f};
  EXPECT_EQ(framework::SendRequest(frame, 1001, 201, untouched), 0);
  EXPECT_EQ(framework::SendRequest(frame, 1000, 202, untouched), 0);
  // Id and code match the zoom handler here, but the body is an integer, and the type alone must
  // keep the handler from running.
  std::int32_t bare = 3;
  EXPECT_EQ(framework::SendRequest(frame, 1001, 202, bare), 0);
  EXPECT_FLOAT_EQ(untouched.zoom, -1.0f);
  EXPECT_EQ(bare, 3);
  // Only the two matching requests were counted; the three mismatched ones never reached a
  // handler.
  EXPECT_EQ(view.answered, 2);

  frame.active = nullptr;
  ZoomRequest noView{-1.0f};
  EXPECT_EQ(framework::SendRequest(frame, 1001, 202, noView), 0);
  EXPECT_FLOAT_EQ(noView.zoom, -1.0f);
}

// Reference counts and nested faces.
struct IPFoo : IUnknown {
  VL_INTERFACE("{6D1C8A20-0C3B-4B7A-9E57-1F2A3B4C5D60}")
  virtual int Foo() = 0;
};
struct IPBar : IUnknown {
  VL_INTERFACE("{6D1C8A21-0C3B-4B7A-9E57-1F2A3B4C5D60}")
  virtual int Bar() = 0;
};
struct IPBaz : IUnknown {
  // No model here has a face for this interface, so asking for it must be refused.
  VL_INTERFACE("{6D1C8A22-0C3B-4B7A-9E57-1F2A3B4C5D60}")
};

// Kept outside the model so that the counts can still be read after the model has deleted itself.
struct Counters {
  int finalReleases = 0;
  int destroyed = 0;
};

class Model : public CCmdTarget {
public:
  explicit Model(Counters* c) : counters_(c) {}
  ~Model() override { ++counters_->destroyed; }

  // The face is a member built with a pointer to its model. It shares the model's reference count,
  // so a reference to the face keeps the whole model alive.
  class XFoo : public com::NestedFace<Model, IPFoo> {
  public:
    using NestedFace::NestedFace;
    int Foo() override { return 1; }
  } m_xFoo{this};

protected:
  void OnFinalRelease() override {
    ++counters_->finalReleases;
    // A hook that takes and drops a reference must not release the object again.
    ExternalAddRef();
    ExternalRelease();
  }
  const framework::InterfaceMap* GetInterfaceMap() const override {
    static const framework::InterfaceMap map(CCmdTarget::GetInterfaceMap(), {
        framework::Face<IPFoo, &Model::m_xFoo>(),
    });
    return &map;
  }

  Counters* counters_;
};

class DerivedModel : public Model {
public:
  using Model::Model;
  class XBar : public com::NestedFace<DerivedModel, IPBar> {
  public:
    using NestedFace::NestedFace;
    int Bar() override { return 2; }
  } m_xBar{this};

protected:
  // Lists only the new face and chains to the base's map, which makes the face inherited from
  // Model reachable too. The derived map is searched first.
  const framework::InterfaceMap* GetInterfaceMap() const override {
    static const framework::InterfaceMap map(Model::GetInterfaceMap(), {
        framework::Face<IPBar, &DerivedModel::m_xBar>(),
    });
    return &map;
  }
};

TEST(ExternalCount, LastReleaseRunsTheFinalReleaseHookOnceThenDeletes) {
  Counters counters;
  // Made with new because the last release deletes it; the test must not delete it or touch it
  // afterwards. The count runs 1, 2, 1, 0.
  auto* model = new Model(&counters);
  EXPECT_EQ(model->ExternalRefCount(), 1u) << "the creator holds the first reference";
  EXPECT_EQ(model->ExternalAddRef(), 2u);
  EXPECT_EQ(model->ExternalRelease(), 1u);
  EXPECT_EQ(counters.finalReleases, 0);
  EXPECT_EQ(model->ExternalRelease(), 0u);
  EXPECT_EQ(counters.finalReleases, 1);
  EXPECT_EQ(counters.destroyed, 1);
}

TEST(ExternalCount, NestedFacesAnswerThroughTheInterfaceMaps) {
  Counters counters;
  auto* model = new DerivedModel(&counters);

  IPFoo* foo = nullptr;
  // The query starts at the derived class's face and finds one declared in the base, so it must
  // pass through the model's maps. Success adds a reference, taking the count from 1 to 2.
  ASSERT_EQ(com::QueryInterface(&model->m_xBar, &foo), S_OK) << "a face reaches its siblings, also the base's";
  EXPECT_EQ(foo, &model->m_xFoo);
  EXPECT_EQ(foo->Foo(), 1);
  EXPECT_EQ(model->ExternalRefCount(), 2u);

  IPBar* bar = nullptr;
  ASSERT_EQ(com::QueryInterface(foo, &bar), S_OK);
  EXPECT_EQ(bar->Bar(), 2);
  EXPECT_EQ(model->ExternalRefCount(), 3u);

  void* unknown = nullptr;
  EXPECT_EQ(model->ExternalQueryInterface(IID_IUnknown, &unknown), S_OK);
  // Cast to the interface first, so that the address compared is that of the face's interface part
  // and not that of the enclosing object.
  EXPECT_EQ(unknown, static_cast<void*>(static_cast<IPBar*>(&model->m_xBar))) << "IUnknown is the first face found";
  void* again = nullptr;
  EXPECT_EQ(foo->QueryInterface(IID_IUnknown, &again), S_OK);
  EXPECT_EQ(again, unknown) << "one identity whichever face is asked";

  // Starts as a non-null dummy, never dereferenced, to show that a refused query writes null to
  // the result.
  IPBaz* baz = reinterpret_cast<IPBaz*>(0x1);
  EXPECT_EQ(com::QueryInterface(foo, &baz), E_NOINTERFACE);
  EXPECT_EQ(baz, nullptr);
  EXPECT_EQ(model->ExternalQueryInterface(IPFoo::kIID, nullptr), E_POINTER);
  // Five are held: the creator's, foo, bar, unknown and again.
  EXPECT_EQ(model->ExternalRefCount(), 5u) << "refusals take no reference";

  // Every reference goes through the faces; the creator's goes last.
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IUnknown*>(again)->Release();
  bar->Release();
  foo->Release();
  // Four of the five references are gone, and the creator's alone keeps the model alive.
  EXPECT_EQ(counters.destroyed, 0);
  model->ExternalRelease();
  EXPECT_EQ(counters.finalReleases, 1);
  EXPECT_EQ(counters.destroyed, 1);
}

}  // namespace
