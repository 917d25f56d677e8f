#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_answer_queue.h"
#include "platform/ads/ad_service.h"
#include "platform/ads/test_ad_overlay.h"

namespace engine {

// The kinds of placement the network serves.
enum class TestAdKind { Banner, Interstitial, Rewarded };

// Which requests the network turns down, to try the failure paths by hand.
enum class TestAdFailure { None, Initialize, Load, Show };
// "init", "load" or "show"; "" is none. Anything else is nothing.
std::optional<TestAdFailure> test_ad_failure_named(std::string_view name);

struct TestAdNetworkOptions {
  // The placements the network knows, by identifier (what a network's dashboard would hold).
  std::map<std::string, TestAdKind, std::less<>> placements;
  double load_seconds = 1.2;     // initialisation and every load
  double answer_seconds = 0.05;  // show start, banner shown, completions
  float interstitial_close_after = 5;
  float video_seconds = 15;
  float video_skip_after = 5;
  TestAdFailure failure = TestAdFailure::None;
  // Opened by a click on an ad; empty: the game's own store page.
  std::string click_address;
  // The game the house ads show.
  GameIdentity game{};
};

// An ad network of our own for the desktop game, standing in for a commercial network in test
// mode. It serves house ads for the game itself and draws them over the game through the
// interface (TestAdOverlay): a banner at its position; an interstitial whose close control
// comes up after a few seconds; a rewarded video with a countdown, a progress bar and a skip
// control (skipped → Skipped; played to its end and closed → Completed). A click on an ad
// opens the click address. With consent metadata other than "true" the ads are
// non-personalised and say so; the test flag marks them "Test ad". While a full-screen ad is
// up it takes the pointer and the keys for itself: the game sees none of them.
//
// A placement stays loaded after it has been shown: house ads are not used up.
class TestAdNetwork : public AdService {
 public:
  explicit TestAdNetwork(TestAdNetworkOptions options);

  void set_metadata(std::string_view category, std::string_view key,
                    std::string_view value) override;
  void initialize(std::string_view game_id, bool test_mode,
                  AdInitializationListener& listener) override;
  void load(std::string_view placement_id, AdLoadListener& listener) override;
  void show(std::string_view placement_id, AdShowListener& listener) override;
  void set_banner_position(BannerPosition position) override;
  void load_banner(std::string_view placement_id, BannerLoadCallbacks callbacks) override;
  void show_banner(std::string_view placement_id, BannerShowCallbacks callbacks) override;
  void update(World& world) override;
  bool covers_screen() const override { return showing_.has_value(); }

  bool initialized() const { return initialized_; }
  bool personalised() const { return personalised_; }
  const TestAdScreen& screen() const { return screen_; }
  const TestAdOverlay& overlay() const { return overlay_; }

 private:
  struct Placement {
    TestAdKind kind;
    bool loaded = false;
  };
  struct Banner {
    std::string id;
    BannerPosition position = BannerPosition::BottomCenter;
    bool loaded = false;
    bool on_screen = false;
    BannerShowCallbacks callbacks;
  };
  struct Showing {
    std::string id;
    TestAdKind kind;
    double started;
    std::function<void()> click;
    std::function<void(AdShowCompletion)> complete;
  };

  // The placement if it is known and of a full-screen kind (banner == false) or a banner.
  // Otherwise the reason it cannot be used.
  Placement* find(std::string_view placement_id, bool banner, AdError& error, std::string& message);
  void later(double seconds, std::function<void()> answer);
  void take_input(World& world);
  void press(World& world, TestAdArea area);
  void finish(AdShowCompletion completion);
  void click_through(World& world);
  TestAdScreen work_out_screen() const;

  TestAdNetworkOptions options_;
  std::map<std::string, std::string, std::less<>> metadata_;  // "category.key" → value
  bool initialized_ = false;
  bool test_mode_ = true;
  bool personalised_ = false;
  std::map<std::string, Placement, std::less<>> placements_;
  BannerPosition next_banner_position_ = BannerPosition::BottomCenter;
  Banner banner_;
  std::optional<Showing> showing_;
  TestAdArea pressed_ = TestAdArea::None;
  double now_ = 0;
  AdAnswerQueue answers_;
  TestAdScreen screen_;
  TestAdOverlay overlay_;
};

}  // namespace engine
