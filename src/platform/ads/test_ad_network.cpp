/*
 * Simulates an ad network on the game's clock. Requests are checked and then answered through a
 * queue of timed calls, so a listener hears back from update() and not from inside its own
 * request. The answer to initialize() has to succeed before any placement can be found, and a
 * full-screen placement or banner has to finish loading before it can be shown. showing_ and
 * banner_ hold what is on screen; each update() reads input against them, works out a TestAdScreen
 * and hands it to the overlay, which does the drawing and the hit tests.
 */
#include "platform/ads/test_ad_network.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace engine {

// An unknown name gives nullopt and not None, so a caller can tell a mistyped setting from no
// failure at all.
std::optional<TestAdFailure> test_ad_failure_named(std::string_view name) {
  if (name.empty() || name == "none") return TestAdFailure::None;
  if (name == "init") return TestAdFailure::Initialize;
  if (name == "load") return TestAdFailure::Load;
  if (name == "show") return TestAdFailure::Show;
  return std::nullopt;
}

// The overlay reads options_.game and not the parameter, which has been moved from by then. This
// relies on options_ being declared before overlay_ in the class, since members are initialised in
// that order.
TestAdNetwork::TestAdNetwork(TestAdNetworkOptions options)
    : options_(std::move(options)), overlay_(options_.game) {
  for (const auto& [id, kind] : options_.placements) placements_.emplace(id, Placement{kind});
}

void TestAdNetwork::later(double seconds, std::function<void()> answer) {
  // Counts from the clock of the latest update(), not from the moment of the call: with now_ at 10
  // and a delay of 0.05 the answer is due at 10.05.
  answers_.push(now_ + seconds, std::move(answer));
}

// error and message are written only when the result is null. The pointer refers into placements_,
// which is filled in the constructor and gains or loses no entries afterwards.
TestAdNetwork::Placement* TestAdNetwork::find(std::string_view placement_id, bool banner,
                                              AdError& error, std::string& message) {
  if (!initialized_) {
    error = AdError::NotInitialized;
    message = "the ad service is not initialised";
    return nullptr;
  }
  auto it = placements_.find(placement_id);
  if (it == placements_.end()) {
    error = AdError::InvalidArgument;
    message = "no placement \"" + std::string(placement_id) + "\"";
    return nullptr;
  }
  // Interstitial and rewarded placements both count as "not a banner", so one flag is enough to
  // tell the two request families apart.
  if ((it->second.kind == TestAdKind::Banner) != banner) {
    error = AdError::InvalidArgument;
    message = "placement \"" + std::string(placement_id) + "\" is " +
              (banner ? "not a banner" : "a banner");
    return nullptr;
  }
  return &it->second;
}

void TestAdNetwork::set_metadata(std::string_view category, std::string_view key,
                                 std::string_view value) {
  metadata_[std::string(category) + "." + std::string(key)] = std::string(value);
}

void TestAdNetwork::initialize(std::string_view game_id, bool test_mode,
                               AdInitializationListener& listener) {
  // Consent as it stands now is what this initialisation serves by.
  auto consent = metadata_.find("gdpr.consent");
  const bool personalised = consent != metadata_.end() && consent->second == "true";
  later(options_.load_seconds, listener.while_alive([this, &listener, id = std::string(game_id),
                                                     test_mode, personalised] {
    // The checks run when the answer is due, and the three flags change only on success, just
    // before the listener is told. It can therefore load from within its completion call. A failed
    // attempt leaves an earlier successful initialisation in force.
    if (options_.failure == TestAdFailure::Initialize)
      return listener.OnInitializationFailed(AdError::Internal, "initialisation is set to fail");
    if (id.empty())
      return listener.OnInitializationFailed(AdError::InvalidArgument, "no game identifier");
    initialized_ = true;
    test_mode_ = test_mode;
    personalised_ = personalised;
    listener.OnInitializationComplete();
  }));
}

void TestAdNetwork::load(std::string_view placement_id, AdLoadListener& listener) {
  const std::string id(placement_id);
  AdError error = AdError::Unknown;
  std::string message;
  // error and message are captured by reference here, so the lambda sees what is assigned to them
  // further down. The queued call copies them, because it runs after this method has returned.
  auto fail = [&](double after) {
    later(after, listener.while_alive([&listener, id, error, message] {
      listener.OnPlacementFailedToLoad(id, error, message);
    }));
  };
  // A request that makes no sense is refused after the short delay; a load that finds no ad takes
  // as long as a successful one.
  if (!find(id, false, error, message)) return fail(options_.answer_seconds);
  if (options_.failure == TestAdFailure::Load) {
    error = AdError::NoFill;
    message = "no test ad to serve: loads are set to fail";
    return fail(options_.load_seconds);
  }
  later(options_.load_seconds, listener.while_alive([this, &listener, id] {
    // Marked when the answer arrives, so a show() made while the load is still pending is turned
    // down as NotReady. at() finds the entry because find() has already confirmed the id.
    placements_.at(id).loaded = true;
    listener.OnPlacementLoaded(id);
  }));
}

void TestAdNetwork::show(std::string_view placement_id, AdShowListener& listener) {
  const std::string id(placement_id);
  AdError error = AdError::Unknown;
  std::string message;
  const Placement* placement = find(id, false, error, message);
  // The order decides which reason is reported when several apply: an ad already on screen comes
  // before the simulated player error, and that before a placement that has not loaded.
  if (placement && showing_) {
    placement = nullptr;
    error = AdError::AlreadyShowing;
    message = "another ad is on screen";
  } else if (placement && options_.failure == TestAdFailure::Show) {
    placement = nullptr;
    error = AdError::PlayerError;
    message = "the test video cannot play: shows are set to fail";
  } else if (placement && !placement->loaded) {
    placement = nullptr;
    error = AdError::NotReady;
    message = "placement \"" + id + "\" has not loaded";
  }
  if (!placement) {
    later(options_.answer_seconds, listener.while_alive([&listener, id, error, message] {
      listener.OnPlacementShowFailure(id, error, message);
    }));
    return;
  }
  // Set at once and not with the start callback, so covers_screen() is true and a second show() is
  // refused from this call on. The ad's elapsed time also runs from here.
  showing_ = Showing{id, placement->kind, now_,
                     listener.while_alive([&listener, id] { listener.OnPlacementShowClick(id); }),
                     listener.while_alive([&listener, id](AdShowCompletion completion) {
                       listener.OnPlacementShowComplete(id, completion);
                     })};
  // Forgets a press begun before the ad came up, so that its release cannot count as a press on
  // the ad.
  pressed_ = TestAdArea::None;
  later(options_.answer_seconds,
        listener.while_alive([&listener, id] { listener.OnPlacementShowStart(id); }));
}

void TestAdNetwork::set_banner_position(BannerPosition position) {
  next_banner_position_ = position;
}

void TestAdNetwork::load_banner(std::string_view placement_id, BannerLoadCallbacks callbacks) {
  const std::string id(placement_id);
  AdError error = AdError::Unknown;
  std::string message;
  auto fail = [&](double after) {
    if (callbacks.error)
      later(after, [error_callback = callbacks.error, message] { error_callback(message); });
  };
  if (!find(id, true, error, message)) return fail(options_.answer_seconds);
  if (options_.failure == TestAdFailure::Load) {
    message = "no test banner to serve: loads are set to fail";
    return fail(options_.load_seconds);
  }
  // The position is copied at the time of the request; a later set_banner_position() applies to
  // the next load. There is a single banner slot, so a newly loaded banner replaces the previous
  // id and position.
  later(options_.load_seconds,
        [this, id, position = next_banner_position_, loaded = callbacks.loaded] {
          banner_.id = id;
          banner_.position = position;
          banner_.loaded = true;
          if (loaded) loaded();
        });
}

void TestAdNetwork::show_banner(std::string_view placement_id, BannerShowCallbacks callbacks) {
  // A refusal goes to the log only; none of the callbacks is called.
  if (!banner_.loaded || banner_.id != placement_id) {
    Log::error("test-ad network: banner \"" + std::string(placement_id) +
               "\" has not loaded; nothing to show");
    return;
  }
  banner_.on_screen = true;
  banner_.callbacks = std::move(callbacks);
  if (banner_.callbacks.shown) later(options_.answer_seconds, banner_.callbacks.shown);
}

void TestAdNetwork::click_through(World& world) {
  const std::string address = options_.click_address.empty()
                                  ? "market://details?id=" + world.device().application_identifier()
                                  : options_.click_address;
  world.device().open_url(address);
}

void TestAdNetwork::finish(AdShowCompletion completion) {
  // Taken out before the reset, which destroys the Showing that holds it. Callers must make sure
  // that showing_ is set. As the slot is free before the listener hears of the end, it can show
  // the next ad from its callback.
  auto complete = std::move(showing_->complete);
  showing_.reset();
  pressed_ = TestAdArea::None;
  later(options_.answer_seconds, [complete, completion] { complete(completion); });
}

void TestAdNetwork::press(World& world, TestAdArea area) {
  switch (area) {
    case TestAdArea::Close:
      // screen_ still holds what the previous update() drew, so a press is judged by the controls
      // the player was looking at.
      if (showing_ && screen_.can_close) finish(AdShowCompletion::Completed);
      break;
    case TestAdArea::Skip:
      if (showing_ && screen_.can_skip) finish(AdShowCompletion::Skipped);
      break;
    case TestAdArea::Ad:
      click_through(world);
      if (showing_ && showing_->click) later(options_.answer_seconds, showing_->click);
      break;
    case TestAdArea::Banner:
      click_through(world);
      if (banner_.callbacks.clicked) later(options_.answer_seconds, banner_.callbacks.clicked);
      break;
    case TestAdArea::None:
    case TestAdArea::Countdown:
      break;
  }
}

void TestAdNetwork::take_input(World& world) {
  Input& input = world.input();
  // Read before the press is handled. A press that closes the ad clears showing_, yet the input of
  // that frame must still be cancelled, or the game would receive the same release.
  const bool full_screen = showing_.has_value();
  if (full_screen || banner_.on_screen) {
    // A press counts where it both starts and ends, as a button's does.
    if (input.pointer_down()) pressed_ = overlay_.hit(input.pointer_position());
    if (input.pointer_up()) {
      const TestAdArea area = overlay_.hit(input.pointer_position());
      const TestAdArea pressed = pressed_;
      pressed_ = TestAdArea::None;
      if (area == pressed) press(world, area);
    }
  }
  // The banner sits on the interface layer, so the game already leaves presses on it alone;
  // a full-screen ad takes everything.
  if (full_screen) input.cancel();
}

TestAdScreen TestAdNetwork::work_out_screen() const {
  TestAdScreen s;
  s.banner = banner_.on_screen;
  s.banner_position = banner_.position;
  s.tag = test_mode_ ? "Test ad" : "Ad";
  if (!personalised_) s.tag += " \u00b7 Non-personalised";
  if (!showing_) return s;
  // Subtracted as doubles and narrowed afterwards, so a large clock value does not cost the small
  // difference its precision.
  const float elapsed = static_cast<float>(now_ - showing_->started);
  s.elapsed = elapsed;
  auto seconds_left = [elapsed](float until) {
    // Rounded up, so the countdown reaches 0 only when the wait is over: with 15 seconds to run
    // and 4.2 elapsed, 10.8 are left and 11 is shown.
    return static_cast<int>(std::ceil(std::max(0.0f, until - elapsed)));
  };
  if (showing_->kind == TestAdKind::Rewarded) {
    // The lower bound keeps the division for progress valid when video_seconds is 0. With a length
    // of 15 and skipping after 5, a video at 6 seconds has progress 0.4, can be skipped and shows
    // 9.
    const float length = std::max(0.001f, options_.video_seconds);
    s.full_screen = TestAdScreen::FullScreen::Video;
    s.progress = std::min(1.0f, elapsed / length);
    s.can_close = elapsed >= length;
    s.can_skip = elapsed >= options_.video_skip_after;
    s.countdown = seconds_left(length);
  } else {
    s.full_screen = TestAdScreen::FullScreen::Interstitial;
    s.can_close = elapsed >= options_.interstitial_close_after;
    s.countdown = seconds_left(options_.interstitial_close_after);
  }
  return s;
}

void TestAdNetwork::update(World& world) {
  // The clock comes first, since answers and new requests are timed by it. Input is then tested
  // against the overlay as last drawn, and the screen is worked out after it, so an ad closed in
  // this frame also disappears in this frame.
  now_ = world.time().precise_time();
  answers_.deliver_due(now_);
  take_input(world);
  screen_ = work_out_screen();
  overlay_.sync(world, screen_);
}

}  // namespace engine
