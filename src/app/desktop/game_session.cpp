#include "app/desktop/game_session.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

#include "ads/banner_ad.h"
#include "ads/interstitial_ad.h"
#include "ads/reward_video_ad.h"
#include "app/level/ads_objects.h"
#include "app/level/game_identity.h"
#include "app/level/game_scenes.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/log.h"

namespace app {
namespace {

// The game's sound while a full-screen ad plays.
constexpr float kDuckedGain = 0.2f;

// The test-ad network, serving the game's three placements. RICOCHET_PAINT_ADS_FAIL=init,
// load or show makes it turn those requests down, to try the failure paths by hand.
std::unique_ptr<engine::TestAdNetwork> make_ad_network() {
  engine::TestAdNetworkOptions options;
  options.game = game_identity();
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

GameSession::GameSession(const GameOptions& options, std::unique_ptr<engine::Device> device,
                         Settings settings)
    : window_({game_identity().title, options.width, options.height, settings.hidden}) {
  if (!window_.ok()) return;
  world_.set_device(std::move(device));
  set_screen(world_, window_);
  auto network = make_ad_network();
  ads_ = network.get();
  world_.set_ads(std::move(network));
  build_world_beside_renderer(options);
  if (settings.sound && settings.sound_after_first_frame)
    sound_pending_ = true;
  else if (settings.sound)
    audio_.emplace(world_.resources().root());
  events_.emplace(window_);
  if (settings.demo_pilot) pilot_.emplace(world_);
  if (options.show_ad) ad_to_show_ = *options.show_ad;
}

void GameSession::build_world_beside_renderer(const GameOptions& options) {
  const std::filesystem::path assets = world_.resources().root();
#if defined(__EMSCRIPTEN__)
  // A page has no second thread to build on.
  prepare_game_world(world_, options);
  renderer_.emplace(window_.gles(), assets, images_, glyphs_);
#else
  // The world (its stores, scenes and objects) is built on a second thread while this one, which
  // holds the GL context, makes the renderer: compiling its shaders takes longer than the whole
  // world. Neither touches what the other makes until the join.
  std::exception_ptr failure;
  std::thread builder([this, &options, &failure] {
    try {
      const engine::World::ThreadUse use(world_);
      prepare_game_world(world_, options);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    renderer_.emplace(window_.gles(), assets, images_, glyphs_);
  } catch (...) {
    builder.join();
    throw;
  }
  builder.join();
  if (failure) std::rethrow_exception(failure);
#endif
}

GameSession::~GameSession() {
  // The process ends soon after this: the sound stops now and its device is left for the end
  // of the process to release (closing it waits on its thread).
  if (audio_) audio_->leave_open_for_process_exit();
}

bool GameSession::frame(float dt) {
  if (sound_pending_) {
    sound_pending_ = false;
    audio_.emplace(world_.resources().root());
  }
  if (!events_->pump(world_)) return false;
  if (world_.input().key_down(engine::Key::DebugView))
    world_.debug_lines().shown = !world_.debug_lines().shown;
  set_screen(world_, window_);
  if (pilot_)
    pilot_->step(world_, dt);
  else
    world_.step(dt);
  if (ad_to_show_ && show_ad_once_loaded(*ad_to_show_)) ad_to_show_.reset();
  // A full-screen ad has the pointer to itself (the network holds it back from the game)
  // and the game's sound steps back while it plays.
  if (audio_) {
    audio_->set_gain(ads_->covers_screen() ? kDuckedGain : 1.0f);
    audio_->update(world_);
  }
  world_.debug_gui();
  renderer_->render(world_, window_.drawable_width(), window_.drawable_height());
  return true;
}

}  // namespace app
