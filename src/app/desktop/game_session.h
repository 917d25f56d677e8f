#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/desktop/demo_pilot.h"
#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "platform/gl/renderer.h"
#include "platform/scene/world.h"
#include "platform/sdl/audio_mixer.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"

namespace engine {
class Device;
class TestAdNetwork;
}  // namespace engine

namespace app {

// The game in a window: the world with its scenes, the renderer, sound and input, stepped one
// frame at a time by whoever owns the loop (the desktop's own loop, or a browser's).
class GameSession {
 public:
  struct Settings {
    bool hidden = false;  // no visible window and no sound device (screenshots)
    bool sound = true;
    bool demo_pilot = false;  // the bot plays
    // The sound device is opened once the first frame is drawn, not before it (a browser may
    // take a while to make its sound context, and plays nothing before a touch anyway).
    bool sound_after_first_frame = false;
  };

  GameSession(const GameOptions& options, std::unique_ptr<engine::Device> device,
              Settings settings);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // False when the window could not be opened; error() says why.
  bool ok() const { return window_.ok(); }
  const std::string& error() const { return window_.error(); }

  // One frame of `dt` seconds: input, the game's step, sound, drawing (not yet shown).
  // False once the player closed the window (nothing is stepped then).
  bool frame(float dt);
  void show() { window_.swap(); }

  engine::World& world() { return world_; }
  engine::sdl::Window& window() { return window_; }
  engine::gl::Renderer& renderer() { return *renderer_; }
  engine::sdl::TtfGlyphSource& glyphs() { return glyphs_; }
  engine::sdl::AudioMixer* audio() { return audio_ ? &*audio_ : nullptr; }
  DemoPilot* pilot() { return pilot_ ? &*pilot_ : nullptr; }
  int drawable_width() const { return window_.drawable_width(); }
  int drawable_height() const { return window_.drawable_height(); }
  // Starts showing an ad once its placement has loaded (--show-ad).
  void show_ad_when_loaded(std::string placement) { ad_to_show_ = std::move(placement); }

 private:
  // prepare_game_world and the renderer's construction, side by side where threads exist.
  void build_world_beside_renderer(const GameOptions& options);

  // Made before the window, so it is the last thing to go.
  std::optional<engine::sdl::AudioMixer> audio_;
  engine::sdl::Window window_;
  engine::World world_;
  const engine::TestAdNetwork* ads_ = nullptr;
  engine::sdl::SdlImageSource images_;
  engine::sdl::TtfGlyphSource glyphs_{game_identity().title_font};
  std::optional<engine::gl::Renderer> renderer_;
  std::optional<engine::sdl::EventPump> events_;
  std::optional<DemoPilot> pilot_;
  std::optional<std::string> ad_to_show_;
  bool sound_pending_ = false;  // opened at the start of the next frame
};

}  // namespace app
