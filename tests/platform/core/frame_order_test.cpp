/*
 * These tests fix the order in which a world calls component hooks, and when removals and scene
 * loads take effect. Recorder components append to one journal, each test drives the world with
 * step(), and the journal is compared as a whole, so an extra, missing or swapped call fails.
 * Clearing the journal between phases limits a comparison to what happened since.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

using engine::GameObject;
using testing_support::WorldTest;

// Writes every hook it receives into a shared journal.
class Recorder : public engine::Component {
 public:
  // The journal is held by reference, so it has to live longer than the component. The name tells
  // recorders apart: "a" and the create hook give "a:create".
  Recorder(std::vector<std::string>& journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void on_paused_update() override { note("paused"); }

 private:
  void note(const char* hook) { journal_.push_back(name_ + ":" + hook); }
  std::vector<std::string>& journal_;
  std::string name_;
};

using Journal = std::vector<std::string>;

// The journal outlives the world: removing objects at teardown still writes to it.
struct JournalHolder {
  Journal journal;
};
// Bases are destroyed in reverse order of listing, so JournalHolder has to come first. A journal
// declared as a member of this class would be gone before WorldTest is torn down.
class FrameOrderTest : public JournalHolder, public WorldTest {};

TEST_F(FrameOrderTest, LifecycleRunsInTheDocumentedOrder) {
  GameObject& a = object("a");
  a.add_component<Recorder>(journal, "a");
  // Creation and enabling happen inside add_component, before any frame. Start waits for the first
  // step and comes ahead of that frame's update.
  EXPECT_EQ(journal, (Journal{"a:create", "a:enable"}));
  step(2);
  EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:start", "a:update", "a:update"}));

  journal.clear();
  world.remove(a);  // outside a frame: at once
  EXPECT_EQ(journal, (Journal{"a:disable", "a:destroy"}));
}

TEST_F(FrameOrderTest, APausedWorldRunsOnlyThePausedHookUntilResumed) {
  object("a").add_component<Recorder>(journal, "a");
  step();
  world.pause();
  journal.clear();
  const float time = world.time().time();
  step(2);
  EXPECT_EQ(journal, (Journal{"a:paused", "a:paused"}));
  // Exact equality is right here, because paused frames must not advance the clock at all.
  EXPECT_EQ(world.time().time(), time);

  world.resume();
  journal.clear();
  step();
  EXPECT_EQ(journal, (Journal{"a:update"}));
  EXPECT_GT(world.time().time(), time);
}

TEST_F(FrameOrderTest, InactiveObjectDefersCreationUntilActivated) {
  GameObject& a = object("a");
  // The object is switched off before it gets the component, so even the create hook is held back.
  // In the next test the component is added first, and create and enable run at once.
  a.set_active(false);
  a.add_component<Recorder>(journal, "a");
  step();
  EXPECT_TRUE(journal.empty());
  a.set_active(true);
  step();
  EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:start", "a:update"}));
  journal.clear();
  a.set_active(false);
  a.set_active(true);
  EXPECT_EQ(journal, (Journal{"a:disable", "a:enable"}));  // start runs once only
}

TEST_F(FrameOrderTest, AnObjectHiddenBeforeItsFirstFrameStartsWhenShownAgain) {
  GameObject& a = object("a");
  a.add_component<Recorder>(journal, "a");
  a.set_active(false);  // as a panel built hidden
  step(3);
  EXPECT_EQ(journal, (Journal{"a:create", "a:enable", "a:disable"}));
  journal.clear();
  // Start is still owed, since no frame has run while the object was active. Toggling before the
  // frame repeats enable and disable but does not use up or double the start.
  a.set_active(true);
  a.set_active(false);
  a.set_active(true);
  step(2);
  EXPECT_EQ(journal,
            (Journal{"a:enable", "a:disable", "a:enable", "a:start", "a:update", "a:update"}));
}

// Removes its object during its own frame step.
class SelfRemover : public engine::Component {
 public:
  void on_update() override { world().remove(game_object()); }
};

TEST_F(FrameOrderTest, RemovalTakesEffectAtTheEndOfTheFrame) {
  GameObject& doomed = object("doomed");
  GameObject& child = object("child", &doomed.transform());
  child.add_component<Recorder>(journal, "child");
  doomed.add_component<SelfRemover>();
  // The objects are gone after the step, so the raw references must not be used then. A Ref can
  // still be tested and turns false.
  engine::Ref<GameObject> doomed_ref(doomed), child_ref(child);
  step();
  // The child still ran its frame step in the frame its parent asked for removal.
  EXPECT_EQ(journal, (Journal{"child:create", "child:enable", "child:start", "child:update",
                              "child:disable", "child:destroy"}));
  EXPECT_FALSE(doomed_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_EQ(world.find("child"), nullptr);
}

TEST_F(FrameOrderTest, SceneLoadsAtFrameEndAndKeepsSurvivors) {
  // The builders run later, when their scene is loaded, so what they capture by reference must
  // still exist then.
  world.register_scene(0, "menu", [&](engine::World& w) {
    w.create_object("menu thing").add_component<Recorder>(journal, "menu");
  });
  world.register_scene(1, "level", [&](engine::World& w) {
    w.create_object("level thing").add_component<Recorder>(journal, "level");
  });
  // Outside a frame the load happens at once, so "menu thing" exists before "keeper" and updates
  // ahead of it.
  world.load_scene(0);
  GameObject& keeper = object("keeper");
  keeper.add_component<Recorder>(journal, "keeper");
  world.keep_across_loads(keeper);
  step();
  journal.clear();

  struct Loader : engine::Component {
    void on_update() override {
      // The flag limits the request to one, however many frames this component sees.
      if (!asked) world().load_scene(1);
      asked = true;
    }
    bool asked = false;
  };
  world.find("menu thing")->add_component<Loader>();
  step();
  EXPECT_EQ(world.active_scene_index(), 1);
  // The load asked for during menu's update waits until keeper has updated too. Then the old scene
  // is torn down before the new one is built, and level gets no start or update in this frame.
  EXPECT_EQ(journal, (Journal{"menu:update", "keeper:update", "menu:disable", "menu:destroy",
                              "level:create", "level:enable"}));
  EXPECT_NE(world.find("keeper"), nullptr);
  EXPECT_EQ(world.find("menu thing"), nullptr);
  // The kept object is still found by name but is not among the root objects, which leaves the one
  // from the new scene.
  ASSERT_EQ(world.root_objects().size(), 1u);
  EXPECT_EQ(world.root_objects()[0]->name(), "level thing");

  journal.clear();
  step();
  // The pending start runs before any update of the frame, even that of the older keeper.
  EXPECT_EQ(journal, (Journal{"level:start", "keeper:update", "level:update"}));
}

TEST_F(FrameOrderTest, SearchesFindOnlyActiveObjects) {
  GameObject& parent = object("parent");
  GameObject& child = object("child", &parent.transform());
  child.set_tag("Start");
  child.add_component<Recorder>(journal, "child");
  EXPECT_EQ(world.find_with_tag("Start"), &child);
  EXPECT_NE(world.find_component<Recorder>(), nullptr);
  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  // The child's own active flag was never touched; the inactive parent alone hides it from both
  // searches.
  EXPECT_EQ(world.find_with_tag("Start"), nullptr);
  EXPECT_EQ(world.find_component<Recorder>(), nullptr);
  // Passing true makes the search take in inactive objects as well.
  EXPECT_EQ(parent.get_component_in_children<Recorder>(true), child.get_component<Recorder>());
}

}  // namespace

namespace {

// Removes its own object as soon as it is made, as a duplicate singleton does.
class RemovesItselfAtCreation : public engine::Component {
 public:
  void on_create() override { world().remove(game_object()); }
};

TEST_F(FrameOrderTest, RemovalAskedDuringCreationWaitsUntilTheCallerIsDone) {
  world.register_scene(3, "dup", [&](engine::World& w) {
    GameObject& o = w.create_object("dup");
    o.add_component<RemovesItselfAtCreation>();
    o.add_component<Recorder>(journal, "after");  // the builder still fills it in
  });
  // The object asks for its removal while the builder still holds a reference to it. Removing it
  // right there would leave the second add_component working on a dead object, so the removal
  // waits for the builder to return.
  world.load_scene(3);
  EXPECT_EQ(world.find("dup"), nullptr);
  EXPECT_EQ(journal, (Journal{"after:create", "after:enable", "after:disable", "after:destroy"}));

  journal.clear();
  GameObject& loose = object("loose");
  // With no builder running, the removal is done by the time add_component returns, so the
  // reference must not be used afterwards.
  loose.add_component<RemovesItselfAtCreation>();
  EXPECT_EQ(world.find("loose"), nullptr);
}

}  // namespace
