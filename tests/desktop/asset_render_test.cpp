// The shipped pictures: every one loads, and the ball skins wrap a sphere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sdl/image_file.h"
#include "render_fixture.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// A directory is iterated in no specified order, so the paths are sorted; with two-digit prefixes
// that puts them in shop order. The extension test is case-sensitive, so a file ending in ".PNG"
// is passed over.
std::vector<fs::path> ball_skins() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(RP_ASSETS_DIR) / "textures/balls"))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ShippedPicturesTest, EveryPictureLoadsAndTheBallSkinsAreNumberedInShopOrder) {
  // The walk is recursive, so the ball skins are loaded here as well.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(RP_ASSETS_DIR) / "textures"))
    if (entry.path().extension() == ".png") {
      engine::TexturePtr t = engine::sdl::load_texture(entry.path());
      ASSERT_TRUE(t) << entry.path();
      EXPECT_GT(t->width, 0);
    }
  const auto skins = ball_skins();
  ASSERT_GE(skins.size(), 8u);
  // A set keeps one copy of each prefix. Two files starting with "01" would add a single entry,
  // leaving the set smaller than the file list and failing the last check.
  std::set<std::string> prefixes;
  for (const auto& file : skins) {
    const std::string name = file.stem().string();
    // "01Classic": a two-digit shop position, then the name the shop shows.
    ASSERT_GE(name.size(), 3u) << name;
    // The three characters read here exist because the length was asserted just above.
    EXPECT_TRUE(std::isdigit(name[0]) && std::isdigit(name[1])) << name;
    EXPECT_TRUE(std::isupper(name[2])) << name;
    prefixes.insert(name.substr(0, 2));
  }
  EXPECT_EQ(prefixes.size(), skins.size()) << "two skins share a shop position";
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
    // Lays the balls out three to a row, left to right and top to bottom. Index 4 gives column 1
    // and row 1, so x is 0 and y is 1.2.
    ball.transform().set_position({-1.2f + 1.2f * (i % 3), 2.4f - 1.2f * (i / 3), 0});
    ball.transform().set_local_euler_angles({0, 180, 0});
    auto picture = std::make_shared<engine::Texture>();
    // Only the name is filled in, with no pixel data, so the draw depends on the renderer finding
    // the file by this path.
    picture->name = "textures/balls/" + skins[i].filename().string();  // read by the renderer
    ball.add_component<engine::MeshRenderer>(engine::MeshShape::Sphere,
                                             engine::make_material("Skin", {1, 1, 1, 1}, picture));
    balls.push_back(&ball);
  }
  Frame f = render();
  // A picture the renderer could not find would be reported as an error, so this is checked before
  // the pixels are.
  EXPECT_EQ(errors_containing("no pixels"), 0);
  auto* camera = engine::Camera::main(world);
  for (engine::GameObject* ball : balls) {
    SCOPED_TRACE(ball->name());
    const engine::Vec2 c = engine::Vec2(camera->world_to_screen(ball->transform().position()));
    // The picture is there: the ball is not one flat colour.
    int lo = 255 * 3, hi = 0;
    // Takes 11 by 11 samples from a 40-pixel square around the ball's centre. The low mark starts
    // at 765, the largest sum three channels can give, and the high mark at 0, so the first sample
    // replaces both.
    for (int dy = -20; dy <= 20; dy += 4)
      for (int dx = -20; dx <= 20; dx += 4) {
        auto p = f.at(c + engine::Vec2(dx, dy));
        lo = std::min(lo, p.r + p.g + p.b);
        hi = std::max(hi, p.r + p.g + p.b);
      }
    // The spread is in summed channels, out of 765, and must exceed 60 for the skin to count as
    // visible.
    EXPECT_GT(hi - lo, 60);
  }
}

}  // namespace
}  // namespace testing_support
