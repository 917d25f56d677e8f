// The desktop game: a window, the frame loop, and the screenshot mode for machines with no
// screen (with --demo the bot plays while the screenshot waits for its frame).

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ads/banner_ad.h"
#include "ads/interstitial_ad.h"
#include "ads/reward_video_ad.h"
#include "app/desktop/demo_pilot.h"
#include "app/desktop/frame_pacer.h"
#include "app/game_options.h"
#include "app/level/ads_objects.h"
#include "app/level/game_scenes.h"
#include "platform/ads/test_ad_network.h"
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

// Set while the program's statics are made, a moment after the process starts: the
// screenshot line reports how long the first frame took from there.
const std::chrono::steady_clock::time_point kStarted = std::chrono::steady_clock::now();

long milliseconds_since_start() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - kStarted)
                               .count());
}
// The game's sound while a full-screen ad plays.
constexpr float kDuckedGain = 0.2f;

// The test-ad network, serving the game's three placements. RICOCHET_PAINT_ADS_FAIL=init,
// load or show makes it turn those requests down, to try the failure paths by hand.
std::unique_ptr<engine::TestAdNetwork> make_ad_network() {
  engine::TestAdNetworkOptions options;
  options.placements = {{BannerAd().ID(), engine::TestAdKind::Banner},
                        {InterstitialAd().ID(), engine::TestAdKind::Interstitial},
                        {RewardVideoAd().ID(), engine::TestAdKind::Rewarded}};
  if (const char* fail = std::getenv("RICOCHET_PAINT_ADS_FAIL")) {
    if (auto failure = engine::test_ad_failure_named(fail))
      options.failure = *failure;
    else
      engine::Log::error(std::string("RICOCHET_PAINT_ADS_FAIL must be init, load or show, not \"") +
                         fail + "\"; ads work normally");
  }
  return std::make_unique<engine::TestAdNetwork>(std::move(options));
}

// The game sees only the window's play area: a window of another shape than a phone's shows the
// whole game, centred.
void set_screen(engine::World& world, const engine::sdl::Window& window) {
  const engine::PlayArea area = window.play_area();
  world.screen() = {area.width, area.height};
}

}  // namespace

int run_desktop_game(const GameOptions& options) {
  const bool screenshot = options.screenshot.has_value();
  if (screenshot) {
    // A screenshot needs no screen, unless the caller chose a video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen");
  }
  // Made before the window, so it is the last thing to go.
  std::optional<engine::sdl::AudioMixer> audio;
  engine::sdl::Window window({"Ricochet Paint", options.width, options.height, screenshot});
  if (!window.ok()) {
    engine::Log::error("cannot open the game window: " + window.error());
    return 1;
  }

  engine::World world;
  auto device = std::make_unique<engine::sdl::DesktopDevice>();
  device->set_document_folder(world.resources().root());
  world.set_device(std::move(device));
  set_screen(world, window);
  auto network = make_ad_network();
  const engine::TestAdNetwork& ads = *network;
  world.set_ads(std::move(network));
  prepare_game_world(world, options);

  const engine::sdl::SdlImageSource images;
  engine::sdl::TtfGlyphSource glyphs;
  engine::gl::Renderer renderer(window.gles(), world.resources().root(), images, glyphs);
  // A screenshot makes no sound: no audio device is opened (closing one waits on its thread).
  if (!screenshot) audio.emplace(world.resources().root());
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
  bool ad_to_show = options.show_ad.has_value();
  long first_frame_ms = 0;
  int played = 0;
  for (int frame = 1;; ++frame) {
    if (!events.pump(world)) break;
    if (world.input().key_down(engine::Key::DebugView))
      world.debug_lines().shown = !world.debug_lines().shown;
    set_screen(world, window);
    if (pilot)
      pilot->step(world, dt);
    else
      world.step(dt);
    if (ad_to_show) ad_to_show = !show_ad_once_loaded(*options.show_ad);
    // A full-screen ad has the pointer to itself (the network holds it back from the game)
    // and the game's sound steps back while it plays.
    if (audio) {
      audio->set_gain(ads.covers_screen() ? kDuckedGain : 1.0f);
      audio->update(world);
    }
    world.debug_gui();
    const int width = window.drawable_width(), height = window.drawable_height();
    renderer.render(world, width, height);
    if (frame == 1) {
      renderer.finish();
      first_frame_ms = milliseconds_since_start();
    }
    const bool due = frames > 0 ? frame >= frames : pilot && pilot->finished();
    if (screenshot && due) {
      if (!engine::sdl::save_png(*options.screenshot, width, height,
                                 renderer.read_pixels(width, height)))
        return 1;
      const engine::gl::DrawStats& stats = renderer.last_frame();
      engine::Log::info("wrote " + *options.screenshot + " after " + std::to_string(frame) +
                        " frames (" + std::to_string(stats.draw_calls) + " draw calls, " +
                        std::to_string(stats.ui_draw_calls) +
                        " of them the interface; first frame drawn " +
                        std::to_string(first_frame_ms) + " ms after start, picture written " +
                        std::to_string(milliseconds_since_start()) + " ms after start)");
      return 0;
    }
    window.swap();
    played = frame;
    if (frames > 0 && frame >= frames) break;
    // Screenshots advance game time by fixed frames, as fast as the machine draws them.
    const float real =
        screenshot ? kScreenshotFrameTime : pacer.end_frame(world.time().target_frame_rate());
    dt = real;
  }
  engine::Log::info("quitting after " + std::to_string(played) + " frames");
  // The process ends after this: the sound stops now and its device is left for the end of the
  // process to release.
  if (audio) audio->leave_open_for_process_exit();
  return 0;
}

}  // namespace app
