/*
 * Builds the small level that the game tests share and gives them short calls for pressing,
 * shooting and waiting out a flight. Builder methods add objects to the fixture's world and return
 * the main component, so a test can still change fields before its first step. Some state links
 * the helpers: Ball() keeps the paint that targets are compared with, Settings() keeps the audio
 * source that Played() reads, and Target() fills the one container. The flight helpers find the
 * ball through BallMovement::instance, so a ball has to exist before they are called.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/color_object_parent.h"
#include "game/corvaro_settings.h"
#include "game/path_ray_casting.h"
#include "game/spill_effect.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "support/world_fixture.h"

namespace game_test {

using engine::GameObject;
using engine::Vec3;

// A layer of their own lets the aiming ray pass through targets, so they do not bend the path.
inline constexpr int kTargetLayer = 8;
// The path sees everything but the ball and the targets.
inline const engine::LayerMask kPathMask =
    ~(engine::Layers::bit(engine::Layers::kIgnoreRaycast) | engine::Layers::bit(kTargetLayer));

// The straight arena: the ball rests in the start zone facing the wall named "Top", which
// throws the ray straight back into the start zone.
inline constexpr Vec3 kHome = ColorObjectParent::BallHome;
// The near face of the wall: its center is at z = 2.05 and it is 0.1 thick, so 2.05 - 0.05 = 2.0.
// Changing the wall means changing this point as well.
inline constexpr Vec3 kTopWallPoint{0, 0.05f, 2.0f};
// The front face of the zone: center -0.6 plus half of its 0.2 depth.
inline constexpr Vec3 kStartZonePoint{0, 0.05f, -0.5f};

// A tiny level built in code: ball, walls, start zone, targets, HUD, settings object.
class ArenaTest : public testing_support::WorldTest {
 protected:
  ~ArenaTest() override {
    // Only a test that called UseTuning has a folder to remove; with an empty path there is
    // nothing to do.
    if (!assets_.empty()) std::filesystem::remove_all(assets_);
  }

  // Tuning values of this test instead of the shipped ones.
  void UseTuning(const std::string& json) {
    // The first call makes the folder and points the resources at it; later calls in the same test
    // only rewrite the file. From then on the shipped assets are out of reach, as this folder
    // holds nothing but the tuning values.
    if (assets_.empty()) {
      // The process id alone is not unique where every process has the same one (wasm under
      // node, whose tests run side by side): a random part keeps two runs apart.
      static int serial = 0;
      static const unsigned run = std::random_device{}();
      assets_ = std::filesystem::temp_directory_path() /
                ("rp_game_test_" + std::to_string(getpid()) + "_" + std::to_string(run) + "_" +
                 std::to_string(++serial));
      std::filesystem::create_directories(assets_ / "resources");
      world.resources().set_root(assets_);
    }
    std::ofstream(assets_ / "resources" / "Corvaro Settings.json") << json;
    // Drops the asset that may already be loaded, because otherwise the new text would not be
    // read.
    CorvaroSettings::Unload();
  }

  GameObject& Wall(const std::string& name, const std::string& tag, Vec3 center, Vec3 size,
                   float yaw = 0) {
    GameObject& wall = object(name);
    wall.set_tag(tag);
    wall.transform().set_position(center);
    wall.transform().set_euler_angles({0, yaw, 0});
    wall.add_component<engine::BoxCollider>().set_size(size);
    return wall;
  }

  GameObject& StartZone(Vec3 center = {0, 0.05f, -0.6f}, Vec3 size = {0.6f, 0.1f, 0.2f}) {
    return Wall("Start Zone", "Start", center, size);
  }

  BallMovement& Ball(Vec3 position = kHome, int maxPoints = 20) {
    GameObject& ball = object("Ball");
    ball.set_tag("Ball");
    // Keeps the ball out of the path's mask, so a ray that starts at the ball does not hit it.
    ball.set_layer(engine::Layers::kIgnoreRaycast);
    ball.transform().set_position(position);
    // The children are made before the components, so they are in place when those start.
    object("Ray Origin", &ball.transform());
    GameObject& skins = object("Skins", &ball.transform());
    // Both skins start switched off, which leaves it to the ball's setup to show the chosen one.
    for (int i = 0; i < 2; ++i)
      object("Skin " + std::to_string(i), &skins.transform()).set_active(false);
    ball.add_component<engine::SphereCollider>().set_radius(0.05f);
    ball.add_component<engine::RigidBody>();
    // Kept in the fixture so that tests can compare materials by identity. A second ball replaces
    // it.
    paint = engine::make_material("Ball Paint", {0.1f, 0.4f, 0.9f, 1});
    auto& mesh = ball.add_component<engine::MeshRenderer>(engine::MeshShape::Sphere, paint);
    auto& movement = ball.add_component<BallMovement>();
    movement.thisMeshRenderer = mesh;
    movement.ballsContainer = skins;
    auto& path = ball.add_component<PathRayCasting>();
    path.layerMask = kPathMask;
    // The upper limit on path points; a test that needs a shorter or longer path passes its own.
    path.maxPoints = maxPoints;
    path.lineColors = {{1, 0, 0, 1}, {0, 0.5f, 1, 1}};
    return movement;
  }

  // The straight arena with the ball at home.
  BallMovement& StraightArena(int maxPoints = 20) {
    StartZone();
    Wall("Top", "Blocks", {0, 0.05f, 2.05f}, {3, 0.3f, 0.1f});
    return Ball(kHome, maxPoints);
  }

  ColorObjectParent& Container() {
    // Made on first use and then shared, so all targets of a test count towards the same level.
    // The plain pointer stays valid only while nobody removes the container.
    if (!container_) container_ = &object("Targets").add_component<ColorObjectParent>();
    return *container_;
  }

  ColorObject& Target(Vec3 position) {
    GameObject& target =
        object("Target " + std::to_string(Container().ChildCount()), &Container().transform());
    target.set_layer(kTargetLayer);
    target.transform().set_position(position);
    target.add_component<engine::SphereCollider>().set_radius(0.1f);
    target.add_component<engine::RigidBody>();
    target.add_component<engine::MeshRenderer>(engine::MeshShape::Sphere,
                                               engine::make_material("Target White", {}));
    auto& color = target.add_component<ColorObject>();
    // The templates are functions and not ready objects: each call creates a fresh object in the
    // given world and hands it back to be placed.
    color.splashEffectTemplate = [](engine::World& w) -> GameObject& {
      GameObject& splash = w.create_object("Splash");
      splash.add_component<engine::ParticleSystem>();
      return splash;
    };
    color.spillEffectTemplate = [](engine::World& w) -> GameObject& {
      GameObject& spill = w.create_object("Spill");
      spill.add_component<engine::SpriteRenderer>();
      // A single picture, so which one a spill shows does not depend on the pick.
      spill.add_component<SpillEffect>().SpliteSprites = {
          std::make_shared<engine::Sprite>(engine::Sprite{"Spill A", nullptr})};
      return spill;
    };
    return color;
  }

  UIPanels& Hud() {
    GameObject& hud = object("HUD");
    auto label = [&](const std::string& name) {
      return engine::Ref<engine::Text>(
          &object(name, &hud.transform()).add_component<engine::Text>());
    };
    auto& panels = hud.add_component<UIPanels>();
    panels.Addedscore = label("Added Score");
    panels.scoreText = label("Score");
    panels.BallsCountInPlaceBall = label("Balls Count");
    return panels;
  }

  // The persistent settings object with a sound manager whose effects are recorded.
  SoundsManager& Settings() {
    GameObject& root = object("Game Settings");
    auto& sounds = object("Sounds", &root.transform()).add_component<SoundsManager>();
    // Played() reads the history of this source, so Settings() has to run before it; until then
    // the pointer is null.
    sfx = &object("Effects", &sounds.transform()).add_component<engine::AudioSource>();
    sounds.sfxSource = sfx;
    sounds.musicSource = object("Music", &sounds.transform()).add_component<engine::AudioSource>();
    // Only the names matter to the tests, which count plays by them; the clips carry no file.
    sounds.BlastSound = std::make_shared<engine::AudioClip>(engine::AudioClip{"blast", "", 0});
    sounds.ObstacleHitSound = std::make_shared<engine::AudioClip>(engine::AudioClip{"hit", "", 0});
    root.add_component<GameSettings>().soundsManager = sounds;
    return sounds;
  }

  int Played(const std::string& clip) const {
    int count = 0;
    // Compares by clip name over the whole history, so plays from earlier in the test count as
    // well.
    for (const auto& play : sfx->history()) count += play.clip == clip ? 1 : 0;
    return count;
  }

  engine::Camera& MainCamera() {
    GameObject& camera = object("Main Camera");
    camera.set_tag("MainCamera");
    return camera.add_component<engine::Camera>();
  }

  // Reads through the live ball, whose pathScript is set during its setup, so call it after the
  // first step.
  PathRayCasting& Path() { return *BallMovement::instance->pathScript; }
  // Returns a copy, which later frames cannot change, unlike the shared list itself.
  std::vector<Vec3> Points() const {
    return *world.find_component<PathRayCasting>()->linePositions;
  }

  // Press at a viewport x, one frame; release, one frame.
  void Press(float x = 0.5f) {
    press(viewport_point(x));
    step();
  }
  void Release() {
    release();
    step();
  }
  // Two frames in all: aiming happens in the first, and the release in the second counts the shot
  // and starts the flight.
  void Shoot() {
    Press();
    Release();
  }
  // Frames until the ball has flown its whole route (at most `seconds`).
  void FlyToTheEnd(float seconds = 5) {
    BallMovement& ball = *BallMovement::instance;
    // The limit keeps a ball that never arrives from hanging the test: 5 seconds are 300 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      // The index reaches the size of the list once the last point is used up. An empty route
      // therefore returns at once, without a step.
      if (ball.currentPos >= static_cast<int>(ball.destinationPoints->size())) return;
      step();
    }
    // Ends this helper only; the calling test records the failure and carries on.
    FAIL() << "the flight did not end";
  }

  engine::MaterialPtr paint;
  engine::AudioSource* sfx = nullptr;

 private:
  ColorObjectParent* container_ = nullptr;
  std::filesystem::path assets_;
};

// Compares axis by axis, so each may be off by the tolerance and a failure shows which one was.
inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectPath(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
  // Sizes come first and stop the helper on a mismatch, because the loop indexes both lists by the
  // length of one.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    ExpectNear(actual[i], expected[i]);
  }
}

}  // namespace game_test
