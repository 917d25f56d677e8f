#include <gtest/gtest.h>

#include "app/bot/bot_player.h"
#include "app/bot/path_prediction.h"
#include "app/level/ball_skins.h"
#include "app/level/level_geometry.h"
#include "app/level/level_info.h"
#include "app/level_fixture.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "game/path_ray_casting.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_line.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "profile/game_settings.h"

namespace {

using testing_support::LevelTest;

TEST_F(LevelTest, TheSceneAgreesWithTheGamesFixedPoints) {
  start_level(1);
  EXPECT_EQ(world.active_scene_index(), 1);
  ASSERT_TRUE(GameSettings::gameSettings);  // made first, by the menu scene, and kept

  BallMovement* ball = BallMovement::instance.get();
  ASSERT_TRUE(ball);
  const engine::GameObject& object = ball->game_object();
  EXPECT_EQ(object.tag(), "Ball");
  EXPECT_EQ(engine::Layers::name_of(object.layer()), "Ball");
  const engine::Vec3 home = object.transform().position();
  EXPECT_NEAR(glm::distance(home, app::geometry::kBallHome), 0, 1e-6);
  EXPECT_NEAR(glm::distance(home, ColorObjectParent::BallHome), 0, 1e-6);
  EXPECT_NEAR(glm::distance(object.transform().child(0).position(), home), 0, 1e-6);
  auto* sphere = object.get_component<engine::SphereCollider>();
  ASSERT_TRUE(sphere);
  EXPECT_NEAR(sphere->radius() * object.transform().lossy_scale().x, app::geometry::kBallRadius,
              1e-6);
  EXPECT_EQ(ball->BallInAlevel, 3);

  // The container sits at the origin unturned and unscaled, so splashes show at the targets.
  auto* container = world.find_component<ColorObjectParent>();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->transform().position(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(container->transform().rotation(), engine::Quat(1, 0, 0, 0));
  EXPECT_EQ(container->transform().lossy_scale(), engine::Vec3(1, 1, 1));
  EXPECT_EQ(container->ChildCount(), world.find_component<app::LevelInfo>()->targets);

  // Straight ahead is +Z, into the wall named "Top", which sends the path back to the start
  // zone: [ray origin, the Top point, the start zone's edge].
  engine::GameObject* top = world.find("Top");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->tag(), "Blocks");
  std::vector<engine::Vec3> path;
  PathRayCasting* casting = ball->pathScript.get();
  app::predict_path(world.physics(),
                    {home, engine::Vec3(0, 0, 1), casting->layerMask, casting->maxPoints}, path);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_NEAR(path[1].x, 0, 1e-5);
  EXPECT_GT(path[1].z, home.z);
  EXPECT_NEAR(path[1].z, top->transform().position().z - top->transform().lossy_scale().z / 2,
              1e-4);
  EXPECT_LT(path[2].z, 0);
}

TEST_F(LevelTest, TheBotsPredictionIsThePathTheGameDraws) {
  start_level(3);  // inner walls: bounces off more than the sides
  BallMovement* ball = BallMovement::instance.get();
  PathRayCasting* casting = ball->pathScript.get();
  press(viewport_point(0.5f, 0.5f));
  step();
  std::vector<engine::Vec3> predicted;
  for (float heading : {-70.0f, -33.5f, -8.0f, 0.0f, 12.25f, 47.0f, 74.0f}) {
    SCOPED_TRACE(heading);
    ball->transform().set_euler_angles({0, heading, 0});
    step();  // held still: no turn, the path is rebuilt at this heading
    app::predict_path(world.physics(),
                      {ball->transform().child(0).position(), ball->transform().forward(),
                       casting->layerMask, casting->maxPoints},
                      predicted);
    const auto& drawn = *casting->linePositions;
    ASSERT_EQ(drawn.size(), predicted.size());
    ASSERT_GE(drawn.size(), 2u);
    for (size_t i = 0; i < drawn.size(); ++i)
      EXPECT_NEAR(glm::distance(drawn[i], predicted[i]), 0, 1e-5);
  }
}

TEST_F(LevelTest, EveryShopSkinIsATexturedBallWithItsOwnPathColour) {
  const auto skins = app::ball_skins();
  const int last = static_cast<int>(skins.size()) - 1;
  GameSettings::CurrentBallIndex(last);  // the last skin must be shown and coloured too
  start_level(1);
  BallMovement* ball = BallMovement::instance.get();
  ASSERT_TRUE(ball && ball->ballsContainer);
  engine::Transform& container = ball->ballsContainer->transform();
  ASSERT_EQ(container.child_count(), static_cast<int>(skins.size()));
  for (int k = 0; k <= last; ++k) {
    const engine::GameObject& skin = container.child(k).game_object();
    SCOPED_TRACE(skin.name());
    EXPECT_EQ(skin.name(), skins[k].name);
    EXPECT_EQ(skin.active_self(), k == last);
    auto* mesh = skin.get_component<engine::MeshRenderer>();
    ASSERT_TRUE(mesh && mesh->material() && mesh->material()->texture);
    // Named by its file for the renderer to read; a headless run decodes nothing.
    EXPECT_EQ(mesh->material()->texture->name, app::ball_skin_file(skins[k]));
    EXPECT_TRUE(mesh->material()->texture->rgba.empty());
  }
  PathRayCasting* path = ball->pathScript.get();
  ASSERT_EQ(path->lineColors.size(), skins.size());
  ASSERT_TRUE(path->pathLine);
  EXPECT_EQ(path->pathLine->color(), engine::to_color32(path->lineColors[last]));
  EXPECT_EQ(errors_containing("no ball skin"), 0);
  EXPECT_EQ(errors_containing("no path colour"), 0);
}

TEST_F(LevelTest, TheSettingsFoldOutOpensOnReadableSwitches) {
  start_level(1);
  GameSettings* settings = GameSettings::gameSettings.get();
  ASSERT_TRUE(settings && settings->foldOut().settingsParentRect);
  engine::GameObject& fold = settings->foldOut().settingsParentRect->game_object();
  // Closed from the start: only the turning button shows before and after the set-up second.
  for (float seconds : {0.0f, 1.2f}) {
    step_seconds(seconds);
    for (int i = 1; i < fold.transform().child_count(); ++i)
      EXPECT_FALSE(fold.transform().child(i).game_object().active_self()) << seconds << " s";
  }
  settings->ShowHideSettings();
  step_seconds(0.5f);
  // The settings object colours the icons white (faint when off): their captions are dark.
  settings->Sounds();
  for (engine::Image* icon :
       {settings->foldOut().soundButton.get(), settings->foldOut().musicButton.get(),
        settings->foldOut().vibrateButton.get()}) {
    ASSERT_TRUE(icon);
    SCOPED_TRACE(icon->game_object().name());
    EXPECT_TRUE(icon->game_object().active_in_hierarchy());
    auto* caption = icon->game_object().get_component_in_children<engine::Text>(true);
    ASSERT_TRUE(caption);
    auto luma = [](engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(luma(icon->color) - luma(caption->color), 0.6f);
  }
  EXPECT_EQ(settings->foldOut().soundButton->color, GameSettings::ColorOff);
}

TEST_F(LevelTest, ATapOnTheSettingsGearNeitherAimsNorTurnsTheBall) {
  start_level(1);
  step_seconds(1.2f);  // the settings object has set its fold-out up
  GameSettings* settings = GameSettings::gameSettings.get();
  ASSERT_TRUE(settings && settings->foldOut().settingsParentRect);
  engine::Transform& fold = settings->foldOut().settingsParentRect->transform();
  auto* gear = fold.child(0).game_object().get_component<engine::RectTransform>();
  ASSERT_TRUE(gear);
  BallMovement& ball = *BallMovement::instance;
  const engine::Vec3 heading = ball.transform().euler_angles();
  // A plain tap opens the fold-out; a tap that slides a little on the gear closes it again.
  for (float slide : {0.0f, 25.0f}) {
    SCOPED_TRACE(slide);
    const bool was_open = fold.child(1).game_object().active_self();
    const engine::Vec2 at = gear->screen_rect().center();
    press(at);
    for (int frame = 0; frame < 6; ++frame) {
      step();
      EXPECT_FALSE(ball.ShowPath()) << "frame " << frame;
      move(at + engine::Vec2{slide * static_cast<float>(frame) / 5, 0});
    }
    release();
    step();
    step_seconds(0.6f);
    EXPECT_FALSE(ball.ShowPath());
    EXPECT_EQ(ball.numberofBalls, 0);
    EXPECT_EQ(ball.transform().euler_angles(), heading);
    EXPECT_NE(fold.child(1).game_object().active_self(), was_open);
  }
  // The next press away from the interface aims as always.
  press(viewport_point(0.5f));
  step();
  EXPECT_TRUE(ball.ShowPath());
}

}  // namespace
