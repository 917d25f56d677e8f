/*
 * Drives the test ad network through a headless world, with simulated time and a scripted pointer,
 * and checks what its listeners hear and what its overlay shows. A test installs a network,
 * initializes it, loads a placement and then shows it, and that order matters because a request
 * made too early is refused. Answers arrive during later frames, so the tests step time forward
 * before they look at the recorder. Elapsed time also decides which controls a full-screen ad
 * offers and when the pointer goes back to the game.
 */
#include "platform/ads/test_ad_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "support/world_fixture.h"

namespace {

using engine::AdError;
using engine::TestAdArea;

// Everything the network tells its listeners, one line each.
struct Recorder : engine::AdInitializationListener, engine::AdLoadListener, engine::AdShowListener {
  // Kept in order of arrival, so one comparison covers both which calls came and their sequence.
  std::vector<std::string> heard;
  // Gives an empty text when nothing was heard, so a missing answer fails the comparison instead
  // of reading past an empty list.
  std::string last() const { return heard.empty() ? "" : heard.back(); }

  void OnInitializationComplete() override { heard.push_back("initialized"); }
  // The message is left out here and in the other failure calls; the tests compare the error's
  // name and do not depend on the wording.
  void OnInitializationFailed(AdError error, std::string_view) override {
    heard.push_back("initialization failed " + std::string(engine::ad_error_name(error)));
  }
  void OnPlacementLoaded(std::string_view id) override {
    heard.push_back("loaded " + std::string(id));
  }
  void OnPlacementFailedToLoad(std::string_view id, AdError error, std::string_view) override {
    heard.push_back("load failed " + std::string(id) + " " +
                    std::string(engine::ad_error_name(error)));
  }
  void OnPlacementShowFailure(std::string_view id, AdError error, std::string_view) override {
    heard.push_back("show failed " + std::string(id) + " " +
                    std::string(engine::ad_error_name(error)));
  }
  void OnPlacementShowStart(std::string_view id) override {
    heard.push_back("start " + std::string(id));
  }
  void OnPlacementShowClick(std::string_view id) override {
    heard.push_back("click " + std::string(id));
  }
  void OnPlacementShowComplete(std::string_view id, engine::AdShowCompletion c) override {
    heard.push_back("complete " + std::string(id) + " " +
                    (c == engine::AdShowCompletion::Completed ? "Completed"
                     : c == engine::AdShowCompletion::Skipped ? "Skipped"
                                                              : "Unknown"));
  }
};

// Writes down the frames in which the game saw the pointer go down.
class PressProbe : public engine::Component {
 public:
  int presses = 0;
  // Counts frames in which the press began; holding the pointer adds nothing more.
  void on_update() override { presses += world().input().pointer_down() ? 1 : 0; }
};

class TestAdNetworkTest : public testing_support::WorldTest {
 protected:
  // Hands a new network to the world, which owns it from then on. The returned reference is meant
  // for use until the next Install, which the table-driven tests call once per case.
  engine::TestAdNetwork& Install(engine::TestAdFailure failure = engine::TestAdFailure::None,
                                 engine::GameIdentity game = {}) {
    engine::TestAdNetworkOptions options;
    options.game = std::move(game);
    options.placements = {{"Banner", engine::TestAdKind::Banner},
                          {"Interstitial", engine::TestAdKind::Interstitial},
                          {"Video", engine::TestAdKind::Rewarded}};
    options.failure = failure;
    auto network = std::make_unique<engine::TestAdNetwork>(options);
    auto& ref = *network;
    world.set_ads(std::move(network));
    return ref;
  }
  void Initialize(engine::TestAdNetwork& network, std::optional<std::string> consent = "true",
                  bool test_mode = true) {
    // Consent goes in before initialize. An empty optional leaves the metadata unset, which is a
    // different case from an explicit "false".
    if (consent) network.set_metadata("gdpr", "consent", *consent);
    network.initialize("game-7", test_mode, recorder);
    // Long enough for the answer: the delay test below finds silence at 1.0 s and an answer by 1.5
    // s.
    step_seconds(1.5f);
  }
  void Load(engine::TestAdNetwork& network, const char* id) {
    network.load(id, recorder);
    step_seconds(1.5f);
  }
  // Press and release each get a frame of their own, so the frame loop sees both changes. A tap
  // therefore also moves time on by two frames.
  void Tap(engine::Vec2 at) {
    press(at);
    step();
    release();
    step();
  }

  Recorder recorder;
};

// Brackets the delay from both sides: nothing inside the call or after 1.0 s, and the answer by
// 1.5 s. Initialization and loading are held to the same bounds.
TEST_F(TestAdNetworkTest, AnswersComeAfterARealisticDelayNeverInsideTheCall) {
  auto& network = Install();
  network.initialize("game-7", true, recorder);
  EXPECT_TRUE(recorder.heard.empty());
  step_seconds(1.0f);
  EXPECT_TRUE(recorder.heard.empty());
  step_seconds(0.5f);
  EXPECT_EQ(recorder.last(), "initialized");
  network.load("Video", recorder);
  step_seconds(1.0f);
  EXPECT_EQ(recorder.last(), "initialized");
  step_seconds(0.5f);
  EXPECT_EQ(recorder.last(), "loaded Video");
}

TEST_F(TestAdNetworkTest, RequestsItCannotServeAreTurnedDownWithTheReason) {
  auto& network = Install();
  std::string banner_error;
  network.load("Video", recorder);
  // A refusal comes much sooner than a successful load, so 0.2 s is enough here and in the cases
  // below.
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "load failed Video NotInitialized");

  Initialize(network);
  struct Case {
    std::function<void()> ask;
    const char* answer;
  };
  // The first two fail on the id: one is unknown, the other is a banner, which has its own load
  // call. "Video" is a valid id for show but has not been loaded, hence NotReady and not
  // InvalidArgument.
  const Case cases[] = {
      {[&] { network.load("Trailer", recorder); }, "load failed Trailer InvalidArgument"},
      {[&] { network.load("Banner", recorder); }, "load failed Banner InvalidArgument"},
      {[&] { network.show("Video", recorder); }, "show failed Video NotReady"},
      {[&] { network.show("Banner", recorder); }, "show failed Banner InvalidArgument"},
  };
  for (const Case& c : cases) {
    c.ask();
    step_seconds(0.2f);
    EXPECT_EQ(recorder.last(), c.answer);
  }
  // Banners report through callbacks and not through the recorder, so the message is caught in a
  // local variable.
  network.load_banner("Video", {[] {}, [&](std::string_view m) { banner_error = m; }});
  step_seconds(0.2f);
  EXPECT_EQ(banner_error, "placement \"Video\" is not a banner");
  // None of the refused requests may leave an ad over the game.
  EXPECT_FALSE(network.covers_screen());
}

TEST_F(TestAdNetworkTest, EachFailureSettingTurnsDownItsKindOfRequest) {
  struct Case {
    engine::TestAdFailure failure;
    std::vector<std::string> heard;
    bool banner_loads;
  };
  const Case cases[] = {
      {engine::TestAdFailure::Initialize, {"initialization failed Internal"}, false},
      {engine::TestAdFailure::Load, {"initialized", "load failed Video NoFill"}, false},
      {engine::TestAdFailure::Show,
       {"initialized", "loaded Video", "show failed Video PlayerError"},
       true},
  };
  for (const Case& c : cases) {
    recorder.heard.clear();
    auto& network = Install(c.failure);
    Initialize(network);
    bool banner_loaded = false, banner_failed = false;
    // When initialization fails nothing more is asked, so both banner flags stay false and the
    // recorder keeps its single line.
    if (network.initialized()) {
      Load(network, "Video");
      network.load_banner("Banner", {[&] { banner_loaded = true; },
                                     [&](std::string_view) { banner_failed = true; }});
      step_seconds(1.5f);
    }
    // Only the Show case gets this far: its load succeeds and the failure comes when the ad is
    // shown.
    if (recorder.last() == "loaded Video") {
      network.show("Video", recorder);
      step_seconds(0.2f);
    }
    EXPECT_EQ(recorder.heard, c.heard);
    EXPECT_EQ(banner_loaded, c.banner_loads);
    // Initialize expects false because no banner was requested, Load expects true, and Show
    // expects false because its banner loads.
    EXPECT_EQ(banner_failed, network.initialized() && !c.banner_loads);
    EXPECT_FALSE(network.covers_screen());
  }
}

// The house ads show the game that the network is given, never one of the engine's own.
TEST_F(TestAdNetworkTest, TheHouseAdsShowTheGameTheyAreGiven) {
  engine::GameIdentity game;
  game.title = "Zo\u00eb's Golf";
  game.tagline = "Nine holes, one club.";
  auto& network = Install(engine::TestAdFailure::None, game);
  Initialize(network);
  // No wait of its own: the 1.5 s inside the following Load covers the banner's delay as well.
  network.load_banner("Banner", {[] {}, [](std::string_view) {}});
  Load(network, "Interstitial");
  network.show_banner("Banner", {});
  network.show("Interstitial", recorder);
  step();
  // A missing object or text component yields "(none)", so the check fails with a readable value
  // instead of following a null pointer.
  const auto text_of = [&](const char* name) {
    engine::GameObject* object = world.find(name);
    engine::Text* text = object ? object->get_component<engine::Text>() : nullptr;
    return text ? text->text : std::string("(none)");
  };
  EXPECT_EQ(text_of("Title"), "Zo\u00eb's Golf");
  EXPECT_EQ(text_of("Line"), "Nine holes, one club.");
  EXPECT_EQ(text_of("Headline"), "ZO\u00eb'S GOLF");  // capitals of the ASCII letters only
}

TEST_F(TestAdNetworkTest, TheAdSaysWhetherItIsATestAdAndWhetherItIsPersonalised) {
  struct Case {
    std::optional<std::string> consent;
    bool test_mode;
    const char* tag;
  };
  // Only the exact text "true" counts as consent here; "false", "yes" and no value at all give a
  // non-personalised ad. The test mode changes just the first word of the tag, independently of
  // consent.
  const Case cases[] = {{"true", true, "Test ad"},
                        {"false", true, "Test ad \u00b7 Non-personalised"},
                        {std::nullopt, true, "Test ad \u00b7 Non-personalised"},
                        {"yes", true, "Test ad \u00b7 Non-personalised"},
                        {"true", false, "Ad"},
                        {"false", false, "Ad \u00b7 Non-personalised"}};
  for (const Case& c : cases) {
    auto& network = Install();
    Initialize(network, c.consent, c.test_mode);
    network.load_banner("Banner", {[] {}, [](std::string_view) {}});
    step_seconds(1.5f);
    network.show_banner("Banner", {});
    step();
    EXPECT_EQ(network.overlay().tag_text(), c.tag) << c.consent.value_or("(none)");
  }
}

TEST_F(TestAdNetworkTest, TheBannerSitsAtItsPositionAndAClickOpensOurAddress) {
  auto& network = Install();
  Initialize(network);
  const float w = static_cast<float>(world.screen().width);
  const float h = static_cast<float>(world.screen().height);
  struct Case {
    engine::BannerPosition position;
    // Screen points have their origin at the bottom left with y pointing up, so {0, h} is the top
    // left corner.
    engine::Vec2 edge;  // the point of the screen the banner touches: a corner or mid-edge
  };
  const Case cases[] = {{engine::BannerPosition::BottomCenter, {w / 2, 0}},
                        {engine::BannerPosition::TopLeft, {0, h}},
                        {engine::BannerPosition::BottomRight, {w, 0}}};
  for (const Case& c : cases) {
    // The position is set before the banner is loaded and shown, and each round loads it again.
    network.set_banner_position(c.position);
    network.load_banner("Banner", {[] {}, [](std::string_view) {}});
    step_seconds(1.5f);
    int shown = 0, clicked = 0;
    // The first callback counts clicks and the second counts shows.
    network.show_banner("Banner", {[&] { ++clicked; }, [&] { ++shown; }, [] {}});
    step_seconds(0.2f);
    EXPECT_EQ(shown, 1);
    const engine::Rect r = network.overlay().rect_of(TestAdArea::Banner);
    ASSERT_GT(r.size().x, 0);
    // Flush with the edge, centred on it for a centre position.
    const engine::Vec2 near{std::clamp(c.edge.x, r.min.x, r.max.x),
                            std::clamp(c.edge.y, r.min.y, r.max.y)};
    // near is the point of the banner closest to the expected edge point, so the two agree only
    // when the banner touches it. A TopLeft banner 10 pixels too low would give near.y = h - 10
    // and fail.
    EXPECT_NEAR(near.x, c.edge.x, 0.5f);
    EXPECT_NEAR(near.y, c.edge.y, 0.5f);
    // The clamp alone would accept a bottom banner that merely spans the middle, so the centre
    // position has its centre checked too.
    if (c.edge.x == w / 2) {
      EXPECT_NEAR(r.center().x, w / 2, 0.5f);
    }
    EXPECT_LT(r.size().y, h / 8);

    Tap(r.center());
    step_seconds(0.2f);
    EXPECT_EQ(clicked, 1);
  }
  // One tap in each of the three rounds opens one address.
  EXPECT_EQ(device.opened_urls.size(), 3u);
  EXPECT_EQ(device.opened_urls.back(), "market://details?id=com.ricochetpaint.game");
  EXPECT_FALSE(network.covers_screen());
}

TEST_F(TestAdNetworkTest, ARewardedVideoCountsDownAndEndsSkippedOrCompleted) {
  auto& network = Install();
  Initialize(network);
  Load(network, "Video");
  network.show("Video", recorder);
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "start Video");
  EXPECT_TRUE(network.covers_screen());
  // The countdown rounds up: 0.2 s into a 15 s video leaves 14.8, shown as 15. Three seconds later
  // 11.8 are left, shown as 12.
  EXPECT_EQ(network.overlay().countdown_text(), "15");
  step_seconds(3);
  EXPECT_EQ(network.overlay().countdown_text(), "12");
  EXPECT_NEAR(network.screen().progress, 3.2f / 15, 0.02f);
  // No skipping for the first seconds.
  EXPECT_EQ(network.overlay().rect_of(TestAdArea::Skip).size().x, 0);
  step_seconds(2);
  // About 5.2 s have run by now, and the skip control has appeared since the check at 3.2 s.
  const engine::Rect skip = network.overlay().rect_of(TestAdArea::Skip);
  ASSERT_GT(skip.size().x, 0);
  Tap(skip.center());
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "complete Video Skipped");
  EXPECT_FALSE(network.covers_screen());

  // Still loaded: it shows again, and this time plays to its end.
  network.show("Video", recorder);
  step_seconds(14);
  // At 14 s the video is still running. The next 1.1 s carry it past its 15 s, which brings up the
  // close control.
  EXPECT_EQ(network.overlay().rect_of(TestAdArea::Close).size().x, 0);
  step_seconds(1.1f);
  // The ad has run for 15.1 s, so an exact 1 also shows that progress stops at its end value.
  EXPECT_EQ(network.screen().progress, 1.0f);
  const engine::Rect close = network.overlay().rect_of(TestAdArea::Close);
  ASSERT_GT(close.size().x, 0);
  // Close takes the place of skip, so a video played to its end cannot be reported as skipped.
  EXPECT_EQ(network.overlay().rect_of(TestAdArea::Skip).size().x, 0);
  Tap(close.center());
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "complete Video Completed");
  EXPECT_FALSE(network.covers_screen());
}

TEST_F(TestAdNetworkTest, AnInterstitialClosesOnlyOnceItsCloseControlIsUp) {
  auto& network = Install();
  Initialize(network);
  Load(network, "Interstitial");
  network.show("Interstitial", recorder);
  step_seconds(0.5f);
  network.show("Video", recorder);  // one full-screen ad at a time
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "show failed Video AlreadyShowing");

  // Lies 60 pixels in from the top right, where the countdown stands first and the close control
  // later.
  const engine::Vec2 corner{world.screen().width - 60.0f, world.screen().height - 60.0f};
  EXPECT_EQ(network.overlay().hit(corner), TestAdArea::None);  // the countdown, not a control
  Tap(corner);
  const engine::Rect ad = network.overlay().rect_of(TestAdArea::Ad);
  Tap(ad.center());
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "click Interstitial");
  // One address after two taps: the tap on the countdown opened nothing, and the one on the ad
  // did.
  EXPECT_EQ(device.opened_urls.size(), 1u);
  // A click leaves the ad up; closing it is a separate step.
  EXPECT_TRUE(network.covers_screen());

  step_seconds(5);
  EXPECT_EQ(network.overlay().hit(corner), TestAdArea::Close);
  Tap(corner);
  step_seconds(0.2f);
  EXPECT_EQ(recorder.last(), "complete Interstitial Completed");
  EXPECT_FALSE(network.covers_screen());
}

TEST_F(TestAdNetworkTest, AFullScreenAdKeepsThePointerFromTheGame) {
  auto& probe = object("Probe").add_component<PressProbe>();
  auto& network = Install();
  Initialize(network);
  Load(network, "Interstitial");
  const engine::Vec2 middle{world.screen().width / 2.0f, world.screen().height / 2.0f};
  // Shows first that the probe does count a press while no ad is up.
  Tap(middle);
  EXPECT_EQ(probe.presses, 1);

  network.show("Interstitial", recorder);
  step();
  Tap(middle);
  press(middle);  // held through the ad and let go under it
  // Outlasts the wait before the interstitial's close control comes up, with the pointer still
  // down.
  step_seconds(6);
  const engine::Rect close = network.overlay().rect_of(TestAdArea::Close);
  release();
  step();
  // The earlier press has to end first, since closing takes a new press on the control.
  Tap(close.center());
  step_seconds(0.2f);
  ASSERT_FALSE(network.covers_screen());
  // Neither the tap on the ad, nor the long press, nor the tap that closed the ad reached the
  // game.
  EXPECT_EQ(probe.presses, 1);
  Tap(middle);
  // The pointer works for the game again once the ad has closed.
  EXPECT_EQ(probe.presses, 2);
}

TEST_F(TestAdNetworkTest, AnAnswerForAListenerThatHasGoneIsDropped) {
  auto& network = Install();
  auto gone = std::make_unique<Recorder>();
  network.initialize("game-7", true, *gone);
  // The listener is destroyed while its answer is still pending.
  gone.reset();
  step_seconds(1.5f);  // nothing to call, nothing to crash
  // The dropped answer does not switch the network to initialized either, and the second request
  // below goes through as a first one would.
  EXPECT_FALSE(network.initialized());
  network.initialize("game-7", true, recorder);
  step_seconds(1.5f);
  EXPECT_EQ(recorder.heard, std::vector<std::string>{"initialized"});
}

}  // namespace
