// The desktop game: a window, the frame loop, and the screenshot mode for machines with no
// screen (with --demo the bot plays while the screenshot waits for its frame).

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/desktop/frame_pacer.h"
#include "app/desktop/game_session.h"
#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "app/level/game_scenes.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/sdl/desktop_device.h"
#include "platform/sdl/image_file.h"
#include "platform/sdl/raster_threads.h"

namespace app {
namespace {

constexpr float kScreenshotFrameTime = 1.0f / 60.0f;

// Set while the program's statics are made, a moment after the process starts: the
// screenshot line reports how long the first frame took from there.
const std::chrono::steady_clock::time_point kStarted = std::chrono::steady_clock::now();

long milliseconds_since_start() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - kStarted)
                               .count());
}

}  // namespace

int run_desktop_game(const GameOptions& options) {
  // Before any thread starts: it may set the environment, which no other thread may read then.
  engine::sdl::choose_raster_threads();
  const bool screenshot = options.screenshot.has_value();
  if (screenshot) {
    // A screenshot needs no screen, unless the caller chose a video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen");
  }
  auto device = std::make_unique<engine::sdl::DesktopDevice>(game_identity());
  device->set_document_folder(engine::Resources().root());
  // A screenshot makes no sound: no audio device is opened (closing one waits on its thread).
  // The bot plays only for a screenshot: plain --demo runs headless, without this window.
  GameSession session(
      options, std::move(device),
      {.hidden = screenshot, .sound = !screenshot, .demo_pilot = options.demo && screenshot});
  if (!session.ok()) {
    engine::Log::error("cannot open the game window: " + session.error());
    return 1;
  }
  FramePacer pacer;
  const DemoPilot* pilot = session.pilot();

  // A demo screenshot with no frame count is taken once the level is decided and its panel
  // is up; any other screenshot after the frames asked for (at least one).
  const int frames =
      screenshot && !(pilot && options.frames == 0) ? std::max(options.frames, 1) : options.frames;
  float dt = kScreenshotFrameTime;
  long first_frame_ms = 0;
  int played = 0;
  for (int frame = 1;; ++frame) {
    if (!session.frame(dt)) break;
    const int width = session.drawable_width(), height = session.drawable_height();
    if (frame == 1) {
      session.renderer().finish();
      first_frame_ms = milliseconds_since_start();
    }
    const bool due = frames > 0 ? frame >= frames : pilot && pilot->finished();
    if (screenshot && due) {
      if (!engine::sdl::save_png(*options.screenshot, width, height,
                                 session.renderer().read_pixels(width, height)))
        return end_game_process(session.world(), 1);
      const engine::gl::DrawStats& stats = session.renderer().last_frame();
      engine::Log::info("wrote " + *options.screenshot + " after " + std::to_string(frame) +
                        " frames (" + std::to_string(stats.draw_calls) + " draw calls, " +
                        std::to_string(stats.ui_draw_calls) +
                        " of them the interface; first frame drawn " +
                        std::to_string(first_frame_ms) + " ms after start, picture written " +
                        std::to_string(milliseconds_since_start()) + " ms after start)");
      return end_game_process(session.world(), 0);
    }
    session.show();
    played = frame;
    if (frames > 0 && frame >= frames) break;
    // Screenshots advance game time by fixed frames, as fast as the machine draws them.
    const float real = screenshot ? kScreenshotFrameTime
                                  : pacer.end_frame(session.world().time().target_frame_rate());
    dt = real;
  }
  engine::Log::info("quitting after " + std::to_string(played) + " frames");
  return end_game_process(session.world(), 0);
}

}  // namespace app
