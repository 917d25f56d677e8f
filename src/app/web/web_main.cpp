// The game as a web page: the browser drives the frame loop (one call a display frame), the
// data folder lives on IndexedDB, the online leaderboard goes through fetch.

#include <SDL2/SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/desktop/game_session.h"
#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "app/web/page_status.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/gl/draw_stats.h"
#include "platform/web/browser_storage.h"
#include "platform/web/page_files.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"
#include "platform/web/web_text_input.h"

namespace {

// The page's data folder (the XDG data home of the in-page file system).
constexpr const char* kDataHome = "/data";
// A frame's time is capped: a tab brought back after a while must not jump the game ahead.
constexpr double kLongestFrameSeconds = 0.1;
// The symbols face is left out of the page's download: it comes, beside the page, once a name
// needs one of its characters (the service worker keeps it for offline play from then on).
constexpr size_t kLargestFontBytes = 8u << 20;

std::unique_ptr<app::GameSession> g_session;
app::GameOptions g_options;
double g_last_ms = 0;
int g_frames = 0;
engine::web::WebTextInput g_typing;  // a phone's keyboard, through the page's hidden input
bool g_fixed_step = false;           // every frame steps 1/60 s, as the native screenshots do
int g_stop_after = 0;                // frames after which the game stands still (0: never)

void frame() {
  const double now = emscripten_get_now();
  const double dt = g_last_ms > 0
                        ? std::clamp((now - g_last_ms) / 1000.0, 0.0, kLongestFrameSeconds)
                        : 1.0 / 60.0;
  g_last_ms = now;
  g_typing.feed(g_session->world().input());
  if (!g_session->frame(static_cast<float>(dt))) return;
  const engine::sdl::Window& window = g_session->window();
  const engine::PlayArea play = window.play_area();
  g_typing.follow(g_session->world().input(), engine::Vec2(play.x, play.y), window.drawable_width(),
                  window.drawable_height());
  g_session->show();
  engine::web::BrowserStorage::after_frame();
  ++g_frames;
  const engine::gl::DrawStats& stats = g_session->renderer().last_frame();
  // What the page's tests and its status line read.
  rp_web_report_game(app::page_status(g_session->world()).c_str());
  rp_web_report_frame(g_frames, static_cast<int>(stats.draw_calls),
                      static_cast<int>(stats.ui_draw_calls),
                      engine::web::BrowserStorage::saved_count());
}

// The page's own settings (config.js): the online leaderboard's address, when there is one.
std::optional<std::string> page_setting(const char* name) {
  char* value = rp_web_page_setting(name);
  if (!value) return std::nullopt;
  std::string text(value);
  std::free(value);
  return text;
}

// A whole number of the page's settings within [low, high]; a bad one is logged and ignored.
std::optional<int> page_number(const char* name, int low, int high) {
  const auto text = page_setting(name);
  if (!text) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0' || value < low || value > high) {
    engine::Log::error(std::string("page setting ") + name + " must be a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                       text->substr(0, 40) + "\"; ignored");
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// The page's own settings (config.js): the online leaderboard's address, and for watching or
// comparing runs the level to start in, the bot playing, fixed frame steps, a frame to stop on
// and the test ads' failure (as RICOCHET_PAINT_ADS_FAIL does on a desktop: "load" keeps the
// banner, which arrives after a time of the clock, out of a compared frame).
void read_page_settings() {
  if (auto leaderboard = page_setting("leaderboard"))
    setenv(app::game_identity().variable("LEADERBOARD").c_str(), leaderboard->c_str(), 1);
  if (auto ads_fail = page_setting("adsFail"))
    setenv("RICOCHET_PAINT_ADS_FAIL", ads_fail->c_str(), 1);
  g_options.level = page_number("level", 1, 999);
  g_options.demo = page_setting("demo") == "true";
  g_fixed_step = page_setting("fixedStep") == "true";
  if (auto stop = page_number("stopAfterFrames", 1, 1000000)) g_stop_after = *stop;
}

void start_game() {
  // Touches move the game's pointer themselves; SDL's made-up mouse events would double them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  g_session = std::make_unique<app::GameSession>(
      g_options,
      std::make_unique<engine::web::WebDevice>(app::game_identity().application_id,
                                               engine::Resources().root()),
      app::GameSession::Settings{.demo_pilot = g_options.demo, .sound_after_first_frame = true});
  if (!g_session->ok()) {
    engine::Log::error("cannot start the game: " + g_session->error());
    rp_web_report_state("failed");
    return;
  }
  g_session->glyphs().fetch_symbols_when_needed(
      [](const std::filesystem::path& path, std::function<void(bool)> done) {
        engine::web::fetch_page_file(path.filename().string(), path, kLargestFontBytes,
                                     std::move(done));
      });
  rp_web_report_state("started");
  emscripten_set_main_loop(frame, 0, 0);
}

}  // namespace

int main() {
  setenv("XDG_DATA_HOME", kDataHome, 1);
  read_page_settings();
  engine::web::BrowserStorage::mount(kDataHome, app::game_identity().folder, start_game);
  // The game starts once the stored files are read; the page stays alive for it.
  emscripten_exit_with_live_runtime();
  return 0;
}
