// Pictures of every shipped level from above, with its name and par: one PNG per level and a
// contact sheet of them all, rendered offscreen by the desktop renderer.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "app/level/game_scenes.h"
#include "app/level/level_catalog.h"
#include "app/level/level_loader.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/gl/renderer.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/sdl/desktop_device.h"
#include "platform/sdl/image_file.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"
#include "platform/ui/graphic.h"

namespace app {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Frames before the picture: the scene settles and the HUD fades in.
constexpr int kSettleFrames = 30;
// Straight above the arena's middle, high enough for all of it to show.
// (A little beyond the middle, so that the name above stays clear of the far wall.)
constexpr engine::Vec3 kAbove{0, 2.8f, 0.34f};
constexpr engine::Vec3 kArenaMiddle{0, 0, 0.34f};
constexpr int kSheetColumns = 9;
constexpr int kSheetShrink = 3;  // each level takes a third of its picture's size on the sheet

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Box-filtered down by `factor`, into the sheet at (x, y).
void paste_shrunk(const Picture& from, int factor, Picture& sheet, int x, int y) {
  const int w = from.width / factor, h = from.height / factor;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += from.rgba[((row * factor + dy) * from.width + col * factor + dx) * 4 + c];
        sheet.rgba[((y + row) * sheet.width + x + col) * 4 + c] =
            static_cast<uint8_t>(sum / (factor * factor));
      }
}

// "12  Lantern", and below it "PAR 2  (3 SHOTS)".
std::string label(int n, const LevelData& level) {
  char text[192];
  std::snprintf(text, sizeof text, "%d  %s\nPAR %d  (%d %s)", n, level.title.c_str(), level.par,
                level.shots, level.shots == 1 ? "SHOT" : "SHOTS");
  return text;
}

// The level scene of level n seen from above, its HUD showing the name and par.
bool render_one(engine::gl::Renderer& renderer, int n, const LevelData& level, int width,
                int height, Picture& picture) {
  engine::World world;
  world.set_device(std::make_unique<engine::sdl::DesktopDevice>(game_identity()));
  world.screen() = {width, height};
  MainMenu::LevelNumber(n - 1);
  start_game(world);
  for (int i = 0; i < kSettleFrames; ++i) world.step(kFrameTime);

  engine::GameObject* camera = world.find_with_tag("MainCamera");
  if (!camera) {
    engine::Log::error("level " + std::to_string(n) + ": no main camera to take the picture");
    return false;
  }
  camera->transform().set_position(kAbove);
  camera->transform().look_at(kArenaMiddle, {0, 0, 1});
  if (UIPanels* hud = UIPanels::instance.get()) {
    if (hud->levelNumberText) {
      hud->levelNumberText->text = label(n, level);
      hud->levelNumberText->font_size *= 0.8f;
    }
    if (hud->scoreText) hud->scoreText->text = "";
    if (hud->BallsCountInPlaceBall) hud->BallsCountInPlaceBall->text = "";
  }
  world.step(kFrameTime);
  renderer.render(world, width, height);
  picture.width = width;
  picture.height = height;
  picture.rgba = renderer.read_pixels(width, height);
  return true;
}

}  // namespace

int render_level_previews(const GameOptions& options) {
  const std::filesystem::path dir = *options.preview_dir;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    engine::Log::error("cannot make the folder " + dir.string() + ": " + error.message());
    return 1;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER,
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen");
  if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  engine::sdl::Window window({game_identity().title, options.width, options.height, true});
  if (!window.ok()) {
    engine::Log::error("cannot open an offscreen window for the previews: " + window.error());
    return 1;
  }
  const int width = window.drawable_width(), height = window.drawable_height();

  engine::Resources resources;
  LevelCatalog catalog(resources);
  const engine::sdl::SdlImageSource images;
  engine::sdl::TtfGlyphSource glyphs(game_identity().title_font);
  engine::gl::Renderer renderer(window.gles(), resources.root(), images, glyphs);
  const int count = catalog.file_count();
  if (count == 0) {
    engine::Log::error("no level files in " + (resources.root() / "levels").string());
    return 1;
  }

  // Every level, or with --level N that one alone.
  const int first = options.level ? std::clamp(*options.level, 1, count) : 1;
  const int last = options.level ? first : count;
  const int pictures = last - first + 1;

  Picture sheet;
  const int cell_w = width / kSheetShrink, cell_h = height / kSheetShrink;
  const int columns = std::min(pictures, kSheetColumns);
  sheet.width = columns * cell_w;
  sheet.height = ((pictures + columns - 1) / columns) * cell_h;
  // The backdrop's colour, for the cells past the last level.
  const uint8_t backdrop[4] = {26, 28, 40, 255};
  sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
  for (size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = backdrop[i % 4];

  int failures = 0;
  for (int n = first; n <= last; ++n) {
    auto level = load_level(resources, LevelCatalog::file_name(n));
    Picture picture;
    if (!level || !render_one(renderer, n, *level, width, height, picture)) {
      ++failures;
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%02d.png", n);
    if (!engine::sdl::save_png(dir / name, width, height, picture.rgba)) ++failures;
    const int cell = n - first;
    paste_shrunk(picture, kSheetShrink, sheet, (cell % columns) * cell_w,
                 (cell / columns) * cell_h);
    window.swap();
  }
  if (!engine::sdl::save_png(dir / "levels.png", sheet.width, sheet.height, sheet.rgba)) ++failures;
  engine::Log::info("wrote " + std::to_string(pictures - failures) +
                    " level pictures and the sheet " + (dir / "levels.png").string());
  return failures == 0 ? 0 : 1;
}

}  // namespace app
