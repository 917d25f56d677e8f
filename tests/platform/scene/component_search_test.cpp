/*
 * Compares what a world's type searches return with the components that should still be there, by
 * name and in the order they were added. A search for a type takes in the types derived from it,
 * so one for Named answers with Red and Blue alike. The tests search, change the world and search
 * again, because a list already built is the one that can go stale. Components and objects are
 * added, removed, switched off, swapped by scene loads and added during destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

using engine::GameObject;

struct Named : engine::Component {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};
struct Red : Named {
  using Named::Named;
};
struct Blue : Named {
  using Named::Named;
};

// Adds a Red to its parent, which has said its goodbyes already, while both go.
struct AddsToItsParentOnTheWayOut : engine::Component {
  void on_destroy() override { transform().parent()->game_object().add_component<Red>("late"); }
};

class ComponentSearchTest : public testing_support::WorldTest {
 protected:
  template <class T>
  std::vector<std::string> found() {
    std::vector<std::string> names;
    // T needs a name member, which limits this helper to Named and the types derived from it.
    for (T* c : world.find_components<T>()) names.push_back(c->name);
    return names;
  }
  using Names = std::vector<std::string>;
};

// The searches keep a list per type once asked: every change after that must reach it.
TEST_F(ComponentSearchTest, SearchesFollowEveryChangeInTheOrderComponentsWereAdded) {
  GameObject& a = object("a");
  Red& r1 = a.add_component<Red>("r1");
  EXPECT_EQ(found<Red>(), (Names{"r1"}));
  EXPECT_EQ(found<Named>(), (Names{"r1"}));

  GameObject& b = object("b");
  b.add_component<Blue>("b1");
  GameObject& c = object("c", &a.transform());
  c.add_component<Red>("r2");
  a.add_component<Blue>("b2");
  EXPECT_EQ(found<Named>(), (Names{"r1", "b1", "r2", "b2"}));
  EXPECT_EQ(found<Red>(), (Names{"r1", "r2"}));
  EXPECT_EQ(found<Blue>(), (Names{"b1", "b2"}));  // a first search after the changes
  EXPECT_EQ(world.find_component<Named>(), &r1);

  world.remove(r1);
  EXPECT_EQ(found<Named>(), (Names{"b1", "r2", "b2"}));
  EXPECT_EQ(found<Red>(), (Names{"r2"}));

  b.set_active(false);
  EXPECT_EQ(found<Blue>(), (Names{"b2"}));
  b.set_active(true);
  // b1 returns to its old place before b2, not to the end of the list.
  EXPECT_EQ(found<Blue>(), (Names{"b1", "b2"}));

  world.remove(a);  // with its child
  // c is a child of a, so r2 goes along with b2 and just b's component is left.
  EXPECT_EQ(found<Named>(), (Names{"b1"}));
  EXPECT_EQ(world.find_component<Red>(), nullptr);
}

TEST_F(ComponentSearchTest, ASceneLoadLeavesTheKeptObjectsAndTheNewScene) {
  world.register_scene(0, "first", [](engine::World& w) {
    for (const char* name : {"x1", "x2", "x3"}) {
      GameObject& o = w.create_object(name);
      o.add_component<Red>(name);
      w.create_object("under", &o.transform()).add_component<Blue>(std::string(name) + "'");
    }
  });
  world.register_scene(1, "second",
                       [](engine::World& w) { w.create_object("y").add_component<Red>("y"); });
  GameObject& kept = object("kept");
  kept.add_component<Blue>("kept");
  world.keep_across_loads(kept);
  world.load_scene(0);
  // Each x object gets its Red before its child gets the Blue, so the two colours alternate here.
  EXPECT_EQ(found<Named>(), (Names{"kept", "x1", "x1'", "x2", "x2'", "x3", "x3'"}));

  world.load_scene(1);
  EXPECT_EQ(found<Named>(), (Names{"kept", "y"}));
  EXPECT_EQ(found<Blue>(), (Names{"kept"}));
  // The roots are kept and y; the objects named under were children and went with their parents.
  EXPECT_EQ(world.all_root_objects().size(), 2u);
  EXPECT_EQ(world.find("under"), nullptr);
}

TEST_F(ComponentSearchTest, AComponentAddedToAnObjectOnItsWayOutGoesWithIt) {
  EXPECT_TRUE(found<Red>().empty());  // the list is kept from here on
  GameObject& doomed = object("doomed");
  // The child's on_destroy runs inside the removal below, so the Red named late joins an object
  // that is already going.
  object("child", &doomed.transform()).add_component<AddsToItsParentOnTheWayOut>();
  world.remove(doomed);
  EXPECT_TRUE(found<Red>().empty());
  EXPECT_EQ(world.find_component<Red>(), nullptr);
}

}  // namespace
