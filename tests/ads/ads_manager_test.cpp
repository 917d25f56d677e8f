/*
 * Runs an AdsManager against a scripted ad service in a world stepped by hand, and checks the
 * requests it makes, the lines it logs and the rewards it raises. The fixture installs the service
 * before it adds the manager, so the start-up requests are recorded too. Tests of failing
 * initialisation or loading script the failure before the first step; others start up first or
 * call the manager's notifications directly. Rewards arrive through a static event, so the fixture
 * takes its subscriptions back at the end.
 */
#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/scripted_ad_service.h"
#include "platform/ui/debug_gui.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_settings.h"
#include "support/world_fixture.h"

namespace {

using engine::AdError;

// The scripted service, also noting the game time of each initialisation and load asked for.
class TimedAdService : public engine::ScriptedAdService {
 public:
  std::vector<double> initialize_times;
  std::map<std::string, std::vector<double>, std::less<>> load_times;

  void initialize(std::string_view game_id, bool test_mode,
                  engine::AdInitializationListener& listener) override {
    // Noted before the call is passed on, so an attempt that is scripted to fail is counted like
    // any other.
    initialize_times.push_back(now_);
    ScriptedAdService::initialize(game_id, test_mode, listener);
  }
  void load(std::string_view placement_id, engine::AdLoadListener& listener) override {
    load_times[std::string(placement_id)].push_back(now_);
    ScriptedAdService::load(placement_id, listener);
  }
  void update(engine::World& world) override {
    // The clock is read before the base class runs, so requests that its update sets off carry the
    // time of this frame and not of the one before.
    now_ = world.time().precise_time();
    ScriptedAdService::update(world);
  }

 private:
  // Game time in seconds at the last update; a request made between two updates is noted with this
  // value.
  double now_ = 0;
};

class AdsManagerTest : public testing_support::WorldTest {
 protected:
  // The order of the members matters here: service is declared before ads, so install() has put
  // the service into the world before the manager is added.
  AdsManagerTest() : service(install()), ads(object("Ads").add_component<AdsManager>()) {
    ads.gameId = "game-7";
  }
  // The event is static and outlives the test, while its lambdas write into the logs in received.
  // This body runs before the members are destroyed, so no subscription is left pointing at a dead
  // log.
  ~AdsManagerTest() override {
    for (auto token : tokens) AdsManager::RewardGiven.unsubscribe(token);
  }

  TimedAdService& install() {
    auto s = std::make_unique<TimedAdService>();
    // The reference is taken before the pointer moves into the world. Moving a unique_ptr leaves
    // the object where it is, so the reference stays good for as long as the world keeps the
    // service.
    auto& ref = *s;
    world.set_ads(std::move(s));
    return ref;
  }
  // Start-up, initialisation, the three loads and the banner showing itself.
  void StartUp() { step(4); }

  std::vector<AdRewardType>& Subscribe() {
    // Each subscriber gets a log of its own. A deque keeps references to its elements valid when
    // it grows at the end, which both the lambda and the caller rely on when Subscribe is called
    // twice.
    auto& log = received.emplace_back();
    tokens.push_back(
        AdsManager::RewardGiven.subscribe([&log](AdRewardType t) { log.push_back(t); }));
    return log;
  }
  // Tells the manager directly that the video ended, past the service, so a test needs no
  // start-up, load or step before it.
  void CompleteVideo(ShowCompletionState state = ShowCompletionState::Completed) {
    ads.OnPlacementShowComplete(AdsManager::RewardedVideoId, state);
  }
  // The log lines written while `action` ran.
  static std::vector<std::string> LinesOf(const std::function<void()>& action) {
    // Lines captured earlier are thrown away, so they cannot be counted after this call.
    engine::Log::clear_captured();
    action();
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::captured()) lines.push_back(line.text);
    return lines;
  }

  TimedAdService& service;
  AdsManager& ads;
  std::deque<std::vector<AdRewardType>> received;
  std::vector<engine::MulticastEvent<AdRewardType>::Token> tokens;
};

TEST_F(AdsManagerTest, IsTheSingleInstance) {
  EXPECT_EQ(AdsManager::adsManager.get(), &ads);
}

TEST_F(AdsManagerTest, StartsUpWithConsentThenLoadsTheThreePlacementsAndShowsTheBanner) {
  StartUp();
  const std::vector<std::string> expected{
      "metadata gdpr.consent=true", "initialize game-7 test",    "banner position BottomCenter",
      "load banner Banner_Android", "load Interstitial_Android", "load Rewarded_Android",
      "show banner Banner_Android"};
  // The whole list is compared, which fixes the order (consent before initialisation, loads after
  // it, the banner shown after its load) and also fails on an extra or repeated request.
  EXPECT_EQ(service.requests, expected);
  EXPECT_TRUE(ads.banner.loaded);
  EXPECT_TRUE(ads.banner.shown);
  EXPECT_TRUE(ads.interstitial.loaded);
  EXPECT_TRUE(ads.video.loaded);
  EXPECT_EQ(infos_containing("Ad service initialisation complete."), 1);
  for (const char* line : {"BannerAd loaded.", "InterstitialAd loaded.", "RewardVideoAd loaded."})
    EXPECT_EQ(infos_containing(line), 1) << line;
}

TEST_F(AdsManagerTest, ConsentIsTheStoredAnswerInLowerCaseAsTheManagerStarts) {
  struct Case {
    std::optional<bool> stored;  // nothing: never answered
    const char* sent;
  };
  const Case cases[] = {{std::nullopt, "true"}, {true, "true"}, {false, "false"}};
  // The fixture's own manager gets its start-up requests out of the way first, so that after each
  // clear the front request is the later manager's.
  StartUp();
  for (const Case& c : cases) {
    // Without this the answer stored by one case would still be there for the next.
    store.delete_key(GameSettings::PrefStringGDPR);
    if (c.stored) GameSettings::GDPRON(*c.stored);
    service.requests.clear();
    auto& manager = object("Later Ads").add_component<AdsManager>();
    step();
    ASSERT_FALSE(service.requests.empty());
    EXPECT_EQ(service.requests.front(), std::string("metadata gdpr.consent=") + c.sent);
    world.remove(manager.game_object());  // its answers, still to come, are dropped
    step();
  }
}

TEST_F(AdsManagerTest, AnAnswerGivenWhileRunningWaitsForTheNextStart) {
  StartUp();
  GameSettings::GDPRON(false);
  step_seconds(5);
  // The one request made at start-up said true, the value sent when nothing is stored; the later
  // false is never passed on.
  EXPECT_EQ(service.requests_starting("metadata"), 1);
  EXPECT_EQ(service.requests.front(), "metadata gdpr.consent=true");
}

// Each notification goes to the first placement whose identifier is exactly the one reported.
TEST_F(AdsManagerTest, NotificationsReachThePlacementTheyName) {
  // Start-up is over before the cases run, and no frame is stepped between them, so neither its
  // lines nor a scheduled retry can mix with the lines compared.
  StartUp();
  struct Case {
    const char* what;
    std::function<void(AdsManager&)> notify;
    std::vector<std::string> lines;
  };
  auto loaded = [](const char* id) { return [id](AdsManager& m) { m.OnPlacementLoaded(id); }; };
  auto load_failed = [](const char* id) {
    return [id](AdsManager& m) { m.OnPlacementFailedToLoad(id, AdError::NoFill, "empty"); };
  };
  auto show_failed = [](const char* id) {
    return [id](AdsManager& m) { m.OnPlacementShowFailure(id, AdError::NotReady, "later"); };
  };
  const Case cases[] = {
      {"loaded interstitial", loaded("Interstitial_Android"), {"InterstitialAd loaded."}},
      {"loaded video", loaded("Rewarded_Android"), {"RewardVideoAd loaded."}},
      {"loaded banner (its own callbacks)", loaded("Banner_Android"), {}},
      {"loaded, other case", loaded("rewarded_android"), {}},
      {"loaded, unknown", loaded("Rewarded_iOS"), {}},
      {"load failed interstitial",
       load_failed("Interstitial_Android"),
       {"InterstitialAd failed to load. NoFill - empty"}},
      {"load failed video",
       load_failed("Rewarded_Android"),
       {"RewardVideoAd failed to load. NoFill - empty"}},
      {"load failed banner", load_failed("Banner_Android"), {}},
      {"show failed banner",
       show_failed("Banner_Android"),
       {"BannerAd failed to show. NotReady - later"}},
      {"show failed interstitial",
       show_failed("Interstitial_Android"),
       {"InterstitialAd failed to show. NotReady - later"}},
      {"show failed video",
       show_failed("Rewarded_Android"),
       {"RewardVideoAd failed to show. NotReady - later"}},
      {"show failed, unknown", show_failed(""), {}},
  };
  // An empty list demands that nothing at all was logged, so a notification for an unknown name
  // must pass in silence.
  for (const Case& c : cases) EXPECT_EQ(LinesOf([&] { c.notify(ads); }), c.lines) << c.what;
}

TEST_F(AdsManagerTest, ACompletedVideoRewardsEverySubscriberWithTheRecordedType) {
  auto& shop = Subscribe();
  auto& hud = Subscribe();
  CompleteVideo();  // nothing recorded yet: free coins
  // Records ExtraLife at the call. No frame is stepped here, so only the completions made by hand
  // add to the logs.
  ads.ShowRewardVideo(AdRewardType::ExtraLife);
  CompleteVideo();
  CompleteVideo();  // the type is kept for the next video
  const std::vector<AdRewardType> expected{AdRewardType::FreeCoins, AdRewardType::ExtraLife,
                                           AdRewardType::ExtraLife};
  EXPECT_EQ(shop, expected);
  EXPECT_EQ(hud, expected);
}

TEST_F(AdsManagerTest, AnUnsubscribedListenerHearsNothing) {
  auto& stays = Subscribe();
  auto& leaves = Subscribe();
  // The last token belongs to the log called leaves, because Subscribe adds tokens in the order of
  // its calls.
  AdsManager::RewardGiven.unsubscribe(tokens.back());
  CompleteVideo();
  EXPECT_EQ(stays.size(), 1u);
  EXPECT_TRUE(leaves.empty());
}

// Each call misses a grant by one thing: the first two by the way the video ended, the third by
// the placement, the fourth by the case of its letters.
TEST_F(AdsManagerTest, OnlyACompletedRewardedVideoGrants) {
  auto& heard = Subscribe();
  CompleteVideo(ShowCompletionState::Skipped);
  CompleteVideo(ShowCompletionState::Unknown);
  ads.OnPlacementShowComplete("Interstitial_Android", ShowCompletionState::Completed);
  ads.OnPlacementShowComplete("rewarded_android", ShowCompletionState::Completed);
  EXPECT_TRUE(heard.empty());
}

// The whole way round: the video shown through the service and ended as the service says.
TEST_F(AdsManagerTest, AVideoShownThroughTheServiceRewardsOnlyWhenWatchedToItsEnd) {
  StartUp();
  auto& heard = Subscribe();
  struct Case {
    ShowCompletionState ending;
    bool rewarded;
  };
  for (const Case& c :
       {Case{ShowCompletionState::Skipped, false}, Case{ShowCompletionState::Unknown, false},
        Case{ShowCompletionState::Completed, true}, Case{ShowCompletionState::Completed, true}}) {
    const size_t before = heard.size();
    // Must be set before the step in which the service reports the ending. The second Completed
    // case shows that a repeated show is rewarded again.
    service.completion = c.ending;
    ads.video.Show();
    EXPECT_EQ(heard.size(), before);  // the answer comes later, never inside the call
    step(2);
    EXPECT_EQ(heard.size(), before + (c.rewarded ? 1 : 0));
  }
  // Nobody listening: the reward is lost, not kept for a later subscriber.
  AdsManager::RewardGiven.unsubscribe(tokens.back());
  ads.video.Show();
  step(2);
  auto& late = Subscribe();
  // Frames pass after the late subscription, so a reward held back would have time to arrive.
  step(2);
  EXPECT_TRUE(late.empty());
  EXPECT_EQ(service.requests_starting("load Rewarded_Android"), 1);  // shown, never reloaded
}

TEST_F(AdsManagerTest, FailedInitialisationsRetryAfterGrowingDelaysWithOneErrorLineEach) {
  service.fail_initialization(AdError::Internal, "service down", 8);
  step_seconds(200);
  // The delay doubles from 1 second and stays at 64, which the second 64 proves. The eight add up
  // to 191 seconds, so the ninth request, the one that succeeds, falls within the 200 stepped.
  const std::vector<float> delays{1, 2, 4, 8, 16, 32, 64, 64};
  ASSERT_EQ(service.initialize_times.size(), delays.size() + 1);
  for (size_t i = 0; i < delays.size(); ++i) {
    const double gap = service.initialize_times[i + 1] - service.initialize_times[i];
    // The answer comes one frame after the request; the retry waits from the answer.
    EXPECT_NEAR(gap, delays[i] + 1.0 / 60, 1.5 / 60) << "attempt " << i + 2;
  }
  EXPECT_EQ(errors_containing("Ad service initialisation failed"), 8);
  EXPECT_EQ(service.requests_starting("metadata"), 1);  // handed over once
  EXPECT_EQ(infos_containing("Ad service initialisation complete."), 1);
  EXPECT_TRUE(ads.video.loaded);
}

TEST_F(AdsManagerTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessStartsTheCountAgain) {
  service.fail_load("Interstitial_Android", AdError::NoFill, "nothing to show", 3);
  StartUp();
  // Three retries wait 1 + 2 + 4 = 7 seconds, so the fourth load, which succeeds, fits into 10.
  step_seconds(10);
  // A reference into the map, so the loads asked for further down appear in it as well.
  const auto& times = service.load_times["Interstitial_Android"];
  ASSERT_EQ(times.size(), 4u);
  const float delays[] = {1, 2, 4};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(times[i + 1] - times[i], delays[i] + 1.0 / 60, 1.5 / 60) << "retry " << i + 1;
  EXPECT_EQ(errors_containing("InterstitialAd failed to load. NoFill - nothing to show"), 3);
  EXPECT_TRUE(ads.interstitial.loaded);
  EXPECT_EQ(service.load_times["Rewarded_Android"].size(), 1u);  // the video is not retried

  service.fail_load("Interstitial_Android", AdError::Timeout, "slow", 1);
  ads.LoadInterstitial();
  step_seconds(3);
  ASSERT_EQ(times.size(), 6u);
  // Entry 4 is the load asked for by hand and entry 5 its retry. The wait is 1 second again; had
  // the count gone on after the three failures it would be 8.
  EXPECT_NEAR(times[5] - times[4], 1 + 1.0 / 60, 1.5 / 60);
}

TEST_F(AdsManagerTest, AFailedBannerLoadIsLoggedOnceAndNotRetried) {
  service.fail_load("Banner_Android", AdError::NoFill, "no banner today", 1);
  StartUp();
  // Far longer than the 1 second after which a first retry would come.
  step_seconds(100);
  // The banner's line carries the message alone, without the error's name that the other
  // placements put before it.
  EXPECT_EQ(errors_containing("BannerAd failed to load. no banner today"), 1);
  EXPECT_EQ(service.requests_starting("load banner"), 1);
  EXPECT_EQ(service.requests_starting("show banner"), 0);
  EXPECT_FALSE(ads.banner.loaded);
}

TEST_F(AdsManagerTest, AShowOfAnUnloadedPlacementGoesToTheServiceAndItsFailureIsOnlyLogged) {
  // Many more failures than this test can use up, so the video stays unloaded throughout.
  service.fail_load("Rewarded_Android", AdError::NoConnection, "offline", 100);
  StartUp();
  ASSERT_FALSE(ads.video.loaded);
  service.fail_show("Rewarded_Android", AdError::NotReady, "not loaded");
  // Counted before the show, so the check below sees only a load that the failed show would cause.
  const size_t loads = service.load_times["Rewarded_Android"].size();
  ads.video.Show();
  step(2);
  EXPECT_EQ(service.requests_starting("show Rewarded_Android"), 1);
  EXPECT_EQ(errors_containing("RewardVideoAd failed to show. NotReady - not loaded"), 1);
  EXPECT_EQ(service.load_times["Rewarded_Android"].size(), loads);
}

TEST_F(AdsManagerTest, TheBannerFollowsTheServiceOnAndOffTheScreen) {
  StartUp();
  ASSERT_TRUE(ads.banner.shown);
  // Hidden through the service and not the manager: the flag must follow the service's report,
  // which has come by the next frame.
  service.hide_banner();
  step();
  EXPECT_FALSE(ads.banner.shown);
}

TEST_F(AdsManagerTest, TheDebugButtonsShowTheInterstitialAndTheVideo) {
  object("EventSystem").add_component<engine::EventSystem>();
  StartUp();
  // The overlay's buttons can be looked up only after a pass of the debug drawing has made them.
  world.debug_gui();
  engine::GameObject* interstitial = world.debug_overlay().find("Interstitial");
  engine::GameObject* video = world.debug_overlay().find("Video");
  ASSERT_TRUE(interstitial && video);
  const engine::Rect top = interstitial->get_component<engine::RectTransform>()->screen_rect();
  const engine::Rect below = video->get_component<engine::RectTransform>()->screen_rect();
  const engine::Vec2 size(world.screen().width / 5.0f, world.screen().height / 20.0f);
  EXPECT_NEAR(top.size().x, size.x, 0.5f);
  EXPECT_NEAR(top.size().y, size.y, 0.5f);
  EXPECT_NEAR(below.size().x, size.x, 0.5f);
  // Screen y grows upward, so the lower button's top edge meets the upper one's bottom edge.
  EXPECT_NEAR(below.max.y, top.min.y, 0.5f);  // one below the other
  EXPECT_NEAR(below.min.x, top.min.x, 0.5f);

  // The press and the release fall in separate frames, and the debug pass at the end is where the
  // manager gets to act on the click.
  auto click = [&](const engine::Rect& r) {
    press(r.center());
    step();
    release();
    step();
    world.debug_gui();
  };
  click(below);
  EXPECT_EQ(service.requests_starting("show Rewarded_Android"), 1);
  world.debug_gui();  // one click, one show
  EXPECT_EQ(service.requests_starting("show Rewarded_Android"), 1);
  click(top);
  EXPECT_EQ(service.requests_starting("show Interstitial_Android"), 1);
}
}  // namespace
