// --preview: a level's picture from above, and the contact sheet of the pictures.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_options.h"
#include "platform/core/log.h"
#include "platform/sdl/image_file.h"

namespace {

TEST(LevelPreviews, DrawsTheLevelFromAboveAndTheSheetOfItsPicture) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "rp_level_previews_test";
  std::filesystem::remove_all(dir);
  app::GameOptions options;
  options.preview_dir = dir.string();
  options.level = 3;
  options.width = 216;
  options.height = 384;
  engine::Log::capture();
  EXPECT_EQ(app::render_level_previews(options), 0);
  engine::Log::stop_capture();

  auto picture = engine::sdl::load_texture(dir / "03.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 216);
  EXPECT_EQ(picture->height, 384);
  EXPECT_FALSE(std::filesystem::exists(dir / "01.png"));
  // Seen from above the floor fills the middle: lighter than the backdrop in the corner.
  auto brightness = [&](int x, int y) {
    const uint8_t* p = &picture->rgba[(y * picture->width + x) * 4];
    return p[0] + p[1] + p[2];
  };
  EXPECT_GT(brightness(108, 250), brightness(2, 382) + 150);

  auto sheet = engine::sdl::load_texture(dir / "levels.png");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->width, 216 / 3);
  EXPECT_EQ(sheet->height, 384 / 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
