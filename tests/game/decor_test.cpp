/*
 * Checks paint decals, a spinner and the small helpers for ranges and child search. A decal takes
 * its color from the object tagged "Ball", so the fixture makes a painted ball first and hands the
 * pictures over before the first step, when the decal picks one and starts to fade. Frame times
 * are passed in where a rate is measured, so the expected values can be worked out by hand.
 */
#include "game/auto_rotate.h"
#include "game/extensions.h"
#include "game/spill_effect.h"
#include "game_arena.h"

namespace game_test {
namespace {

class DecorTest : public ArenaTest {
 protected:
  // The ball's paint with this alpha, and a decal made as a burst makes it.
  SpillEffect& Decal(float paintAlpha, std::vector<engine::SpritePtr> sprites) {
    GameObject& ball = object("Ball");
    ball.set_tag("Ball");
    ball.add_component<engine::MeshRenderer>(
        engine::MeshShape::Sphere, engine::make_material("Paint", {0.2f, 0.6f, 0.3f, paintAlpha}));
    GameObject& decal = object("Spill");
    // Added before the SpillEffect, which shows its picture and color through this renderer.
    decal.add_component<engine::SpriteRenderer>();
    auto& spill = decal.add_component<SpillEffect>();
    spill.SpliteSprites = std::move(sprites);
    return spill;
  }
  static engine::SpritePtr Picture(const std::string& name) {
    return std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr});
  }
};

TEST_F(DecorTest, SpillTakesThePaintLiesFlatAndFadesToAFloor) {
  SpillEffect& spill = Decal(0.351f, {Picture("A")});
  step(1, 0.1f);  // start, then one fade of 0.006
  // 0.351 - 0.006 = 0.345. One more fade would give 0.339, which is under the floor, so the next
  // step stops at FloorAlpha exactly.
  EXPECT_NEAR(spill.sprRen->color.a, 0.345f, 1e-6f);
  EXPECT_EQ(spill.sprRen->color.g, 0.6f);
  EXPECT_EQ(spill.sprRen->sprite->name, "A");
  // A pitch of 90 degrees lays the upright picture flat on the ground.
  ExpectNear(spill.transform().euler_angles(), {90, 0, 0}, 1e-3f);
  ExpectNear(spill.transform().local_scale(), {0.15f, 0.15f, 0.15f});
  step(1, 0.1f);
  EXPECT_EQ(spill.sprRen->color.a, SpillEffect::FloorAlpha);
  EXPECT_EQ(spill.tempAlpha, SpillEffect::FloorAlpha);
  step(100, 0.1f);
  EXPECT_EQ(spill.sprRen->color.a, SpillEffect::FloorAlpha);
}

TEST_F(DecorTest, AFaintPaintShowsAtTheFloorFromTheFirstStep) {
  // 0.2 is already below the floor, so the alpha is raised to it; the floor is a least value and
  // not just the place where fading stops.
  SpillEffect& spill = Decal(0.2f, {Picture("A")});
  step();
  EXPECT_EQ(spill.sprRen->color.a, SpillEffect::FloorAlpha);
}

TEST_F(DecorTest, DecalsPickAmongTheirPicturesAndPassOverEmptySlots) {
  std::set<std::string> seen;
  // Many decals, since one alone shows a single pick. The empty slot lies between the pictures,
  // where a pick by plain index would meet it.
  for (int i = 0; i < 40; ++i) {
    SpillEffect& spill = Decal(1, {Picture("A"), nullptr, Picture("B")});
    step();
    ASSERT_TRUE(spill.sprRen->sprite);
    seen.insert(spill.sprRen->sprite->name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B"}));
}

TEST_F(DecorTest, SpinnerTurnsAboutItsOwnAxesPerSecond) {
  GameObject& spinner = object("Spinner");
  spinner.add_component<AutoRotate>().rotationSpeed = {0, 90, 0};
  // Ten steps of 0.1 second at 90 degrees a second make a quarter turn about y, which takes
  // forward from +z to +x.
  step(10, 0.1f);
  ExpectNear(spinner.transform().forward(), {1, 0, 0}, 1e-4f);
}

struct RemapCase {
  float value, from1, to1, from2, to2;
  // When set, the result is held between from2 and to2: 15 out of 0..10 gives 100 and not 150.
  bool clamped;
  float expected;
};

// The value's share of the first range is carried over to the second: 2 in 0..4 is one half, and
// half way from 10 to 20 is 15.
TEST(ExtensionsTest, Remap) {
  for (const RemapCase& c :
       {RemapCase{5, 0, 10, 0, 100, false, 50}, RemapCase{15, 0, 10, 0, 100, true, 100},
        RemapCase{15, 0, 10, 0, 100, false, 150}, RemapCase{-5, 0, 10, 0, 100, true, 0},
        RemapCase{2, 0, 4, 10, 20, false, 15}})
    EXPECT_FLOAT_EQ(Extensions::Remap(c.value, c.from1, c.to1, c.from2, c.to2, c.clamped),
                    c.expected)
        << c.value << " from " << c.from1 << ".." << c.to1;
}

TEST(ExtensionsTest, IsInRangeIncludesBothEnds) {
  EXPECT_TRUE(Extensions::isInRange(1, 1, 2));
  EXPECT_TRUE(Extensions::isInRange(2, 1, 2));
  EXPECT_FALSE(Extensions::isInRange(2.01f, 1, 2));
  EXPECT_FALSE(Extensions::isInRange(0.99f, 1, 2));
}

TEST_F(DecorTest, ChildOfNameSearchesDepthFirstInChildOrder) {
  GameObject& root = object("Root");
  GameObject& a = object("A", &root.transform());
  // Three levels down but under the first child. A search level by level would return the shallow
  // one made next.
  GameObject& deep = object("Wanted", &object("A1", &a.transform()).transform());
  object("Wanted", &root.transform());  // a later sibling of A: found second
  EXPECT_EQ(Extensions::getChildObjectOfname(root.transform(), "Wanted"), &deep.transform());
  // The search begins with the given transform itself, not with its children.
  EXPECT_EQ(Extensions::getChildObjectOfname(root.transform(), "Root"), &root.transform());
  // Names are matched with case, and no match gives null.
  EXPECT_EQ(Extensions::getChildObjectOfname(root.transform(), "wanted"), nullptr);
}

}  // namespace
}  // namespace game_test
