// The shipped pictures: every one loads, the ball skins wrap a sphere, and the level draws the
// pictures it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "app/level/ball_skins.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/path_ray_casting.h"
#include "game/spill_effect.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_line.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/image_file.h"
#include "platform/ui/graphic.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;
using engine::Vec2;

std::vector<fs::path> ball_skins() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(RP_ASSETS_DIR) / "textures/balls"))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ShippedPicturesTest, EveryPictureLoadsAndTheBallSkinsAreNumberedInShopOrder) {
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(RP_ASSETS_DIR) / "textures"))
    if (entry.path().extension() == ".png") {
      engine::TexturePtr t = engine::sdl::load_texture(entry.path());
      ASSERT_TRUE(t) << entry.path();
      EXPECT_GT(t->width, 0);
    }
  const auto skins = ball_skins();
  ASSERT_GE(skins.size(), 8u);
  std::set<std::string> prefixes;
  for (const auto& file : skins) {
    const std::string name = file.stem().string();
    // "01Classic": a two-digit shop position, then the name the shop shows.
    ASSERT_GE(name.size(), 3u) << name;
    EXPECT_TRUE(std::isdigit(name[0]) && std::isdigit(name[1])) << name;
    EXPECT_TRUE(std::isupper(name[2])) << name;
    prefixes.insert(name.substr(0, 2));
  }
  EXPECT_EQ(prefixes.size(), skins.size()) << "two skins share a shop position";
}

TEST(ShippedPicturesTest, TheShopsSkinsAreTheShippedBallPicturesInOrder) {
  const auto files = ball_skins();
  const auto skins = app::ball_skins();
  ASSERT_EQ(files.size(), skins.size()) << "a skin picture without a skin, or the other way";
  for (size_t k = 0; k < skins.size(); ++k) {
    SCOPED_TRACE(skins[k].name);
    EXPECT_EQ(fs::path(RP_ASSETS_DIR) / app::ball_skin_file(skins[k]), files[k]);
    // Longitude across, latitude down: twice as wide as high.
    engine::TexturePtr t = engine::sdl::load_texture(files[k]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 2 * t->height);
  }
}

class BallSkinRenderTest : public RenderTest {};

TEST_F(BallSkinRenderTest, EachSkinIsDrawnOnASphereByItsFileName) {
  auto& eye = object("Camera");
  eye.set_tag("MainCamera");
  eye.transform().set_position({0, 0, -6});
  eye.transform().look_at({0, 0, 0});
  eye.add_component<engine::Camera>().background = {0.1f, 0.1f, 0.12f, 1};
  const auto skins = ball_skins();
  std::vector<engine::GameObject*> balls;
  for (size_t i = 0; i < skins.size(); ++i) {
    auto& ball = object(skins[i].stem().string());
    ball.transform().set_position({-1.2f + 1.2f * (i % 3), 2.4f - 1.2f * (i / 3), 0});
    ball.transform().set_local_euler_angles({0, 180, 0});
    auto picture = std::make_shared<engine::Texture>();
    picture->name = "textures/balls/" + skins[i].filename().string();  // read by the renderer
    ball.add_component<engine::MeshRenderer>(engine::MeshShape::Sphere,
                                             engine::make_material("Skin", {1, 1, 1, 1}, picture));
    balls.push_back(&ball);
  }
  Frame f = render();
  EXPECT_EQ(errors_containing("no pixels"), 0);
  auto* camera = engine::Camera::main(world);
  for (engine::GameObject* ball : balls) {
    SCOPED_TRACE(ball->name());
    const engine::Vec2 c = engine::Vec2(camera->world_to_screen(ball->transform().position()));
    // The picture is there: the ball is not one flat colour.
    int lo = 255 * 3, hi = 0;
    for (int dy = -20; dy <= 20; dy += 4)
      for (int dx = -20; dx <= 20; dx += 4) {
        auto p = f.at(c + engine::Vec2(dx, dy));
        lo = std::min(lo, p.r + p.g + p.b);
        hi = std::max(hi, p.r + p.g + p.b);
      }
    EXPECT_GT(hi - lo, 60);
  }
}

class LevelPicturesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MainMenu::LevelNumber(0);  // the first level: the swipe hint shows
    app::start_game(world);
    step(2);
  }
  Vec2 on_screen(const engine::Vec3& p) {
    return Vec2(engine::Camera::main(world)->world_to_screen(p));
  }
  // Read from its file by the renderer: its size is known (its pixels went to the GL alone).
  static bool decoded(const engine::TexturePtr& t) { return t && t->width > 0 && t->height > 0; }
  static std::string name_of(const engine::TexturePtr& t) { return t ? t->name : "no texture"; }
};

TEST_F(LevelPicturesTest, TheLevelDrawsEachPictureItNamesFromItsFile) {
  UIPanels* hud = UIPanels::instance.get();
  BallMovement* ball = BallMovement::instance.get();
  ASSERT_TRUE(hud && ball);
  render(1);
  auto* hand = hud->hand->game_object().get_component<engine::Image>();
  ASSERT_TRUE(hand && hand->sprite);
  EXPECT_TRUE(decoded(hand->sprite->texture)) << name_of(hand->sprite->texture);
  engine::MeshRenderer* skin = nullptr;
  for (engine::Transform* child : ball->ballsContainer->transform().children())
    if (child->game_object().active_self())
      skin = child->game_object().get_component<engine::MeshRenderer>();
  ASSERT_TRUE(skin);
  EXPECT_TRUE(decoded(skin->material()->texture)) << name_of(skin->material()->texture);

  // Aiming straight ahead: the path runs up the arena to "Top" and back.
  press(viewport_point(0.5f, 0.45f));
  step(2);
  Frame aiming = render(2);
  PathRayCasting* path = ball->pathScript.get();
  const auto& route = *path->linePositions;
  ASSERT_GE(route.size(), 2u);
  // Textured, not a solid ribbon: along its first stretch the line's middle shows the path
  // colour in places and the floor in others.
  const engine::Color32 colour = path->pathLine->color();
  const Frame::Pixel ink{colour.r, colour.g, colour.b, 255};
  const Vec2 a = on_screen(route[0]), b = on_screen(route[1]);
  int inked = 0, bare = 0;
  for (float t = 0.15f; t <= 0.85f; t += 0.005f) {
    const Frame::Pixel p = aiming.at(glm::mix(a, b, t));
    (Frame::distance(p, ink) < 60 ? inked : bare) += 1;
  }
  EXPECT_GT(inked, 20) << "the path line is not drawn in its colour";
  EXPECT_GT(bare, 20) << "the path line is drawn solid: its picture is missing";
  EXPECT_TRUE(decoded(path->lineTex)) << name_of(path->lineTex);
  release();

  // The burst: spills pick from the shipped splats.
  int frames = 0;
  while (world.find_components<SpillEffect>().empty() && frames++ < 60 * 8) step(1);
  ASSERT_FALSE(world.find_components<SpillEffect>().empty());
  render(2);
  for (SpillEffect* spill : world.find_components<SpillEffect>()) {
    ASSERT_EQ(spill->SpliteSprites.size(), 4u);
    for (const engine::SpritePtr& splat : spill->SpliteSprites)
      EXPECT_TRUE(engine::sdl::load_texture(fs::path(RP_ASSETS_DIR) / splat->texture->name));
    EXPECT_TRUE(decoded(spill->sprRen->sprite->texture));
  }

  // The complete panel: its card, coin and button pictures.
  hud->LevelComplete();
  render(150);
  int pictures = 0;
  for (engine::Image* image : world.find_components<engine::Image>()) {
    if (!image->sprite || !image->game_object().active_in_hierarchy()) continue;
    EXPECT_TRUE(decoded(image->sprite->texture)) << image->game_object().name();
    ++pictures;
  }
  EXPECT_GE(pictures, 3);  // card, coin, next button
  EXPECT_EQ(errors_containing("no pixels"), 0);
  EXPECT_EQ(errors_containing("cannot read picture"), 0);
}

}  // namespace
}  // namespace testing_support
