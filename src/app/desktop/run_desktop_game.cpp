// The desktop game: a window, the frame loop, and the screenshot mode for machines with no
// screen (with --demo the bot plays while the screenshot waits for its frame).

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/desktop/demo_pilot.h"
#include "app/desktop/frame_pacer.h"
#include "app/game_options.h"
#include "app/level/game_scenes.h"
#include "platform/core/log.h"
#include "platform/gl/renderer.h"
#include "platform/scene/world.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/desktop_device.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/image_file.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"

namespace app {
namespace {

constexpr float kScreenshotFrameTime = 1.0f / 60.0f;

}  // namespace

int run_desktop_game(const GameOptions& options) {
  const bool screenshot = options.screenshot.has_value();
  if (screenshot) {
    // A screenshot needs no screen and makes no sound, unless the caller chose drivers.
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen");
    if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  }
  engine::sdl::Window window({"Ricochet Paint", options.width, options.height, screenshot});
  if (!window.ok()) {
    engine::Log::error("cannot open the game window: " + window.error());
    return 1;
  }

  engine::World world;
  auto device = std::make_unique<engine::sdl::DesktopDevice>();
  device->set_document_folder(world.resources().root());
  world.set_device(std::move(device));
  world.screen() = {window.drawable_width(), window.drawable_height()};
  prepare_game_world(world, options);

  const engine::sdl::SdlImageSource images;
  engine::sdl::TtfGlyphSource glyphs;
  engine::gl::Renderer renderer(window.gles(), world.resources().root(), images, glyphs);
  engine::sdl::AudioMixer audio(world.resources().root());
  engine::sdl::EventPump events(window);
  FramePacer pacer;

  // The bot plays only for a screenshot: plain --demo runs headless, without this window.
  std::optional<DemoPilot> pilot;
  if (options.demo && screenshot) pilot.emplace(world);
  // A demo screenshot with no frame count is taken once the level is decided and its panel
  // is up; any other screenshot after the frames asked for (at least one).
  const int frames =
      screenshot && !(pilot && options.frames == 0) ? std::max(options.frames, 1) : options.frames;
  float dt = kScreenshotFrameTime;
  for (int frame = 1;; ++frame) {
    if (!events.pump(world)) break;
    if (world.input().key_down(engine::Key::DebugView))
      world.debug_lines().shown = !world.debug_lines().shown;
    world.screen() = {window.drawable_width(), window.drawable_height()};
    if (pilot)
      pilot->step(world, dt);
    else
      world.step(dt);
    audio.update(world);
    world.debug_gui();
    renderer.render(world, world.screen().width, world.screen().height);
    const bool due = frames > 0 ? frame >= frames : pilot && pilot->finished();
    if (screenshot && due) {
      const auto pixels = renderer.read_pixels(world.screen().width, world.screen().height);
      if (!engine::sdl::save_png(*options.screenshot, world.screen().width, world.screen().height,
                                 pixels))
        return 1;
      const engine::gl::DrawStats& stats = renderer.last_frame();
      engine::Log::info("wrote " + *options.screenshot + " after " + std::to_string(frame) +
                        " frames (" + std::to_string(stats.draw_calls) + " draw calls, " +
                        std::to_string(stats.ui_draw_calls) + " of them the interface)");
      return 0;
    }
    window.swap();
    if (frames > 0 && frame >= frames) break;
    // Screenshots advance game time by fixed frames, as fast as the machine draws them.
    const float real =
        screenshot ? kScreenshotFrameTime : pacer.end_frame(world.time().target_frame_rate());
    dt = real;
  }
  return 0;
}

}  // namespace app
