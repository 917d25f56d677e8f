// The test-ad network's ads on real pixels: the banner at the bottom centre, a rewarded video
// over the whole game with its countdown running.

#include <gtest/gtest.h>

#include <memory>

#include "app/level/game_identity.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/layers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

struct Quiet : engine::AdInitializationListener, engine::AdLoadListener, engine::AdShowListener {
  void OnInitializationComplete() override {}
  void OnInitializationFailed(engine::AdError, std::string_view) override {}
  void OnPlacementLoaded(std::string_view) override {}
  void OnPlacementFailedToLoad(std::string_view, engine::AdError, std::string_view) override {}
  void OnPlacementShowFailure(std::string_view, engine::AdError, std::string_view) override {}
  void OnPlacementShowStart(std::string_view) override {}
  void OnPlacementShowClick(std::string_view) override {}
  void OnPlacementShowComplete(std::string_view, engine::AdShowCompletion) override {}
};

// The "game" is one magenta screen, so whatever an ad covers is easy to tell.
class TestAdRenderTest : public RenderTest {
 protected:
  static constexpr Frame::Pixel kGame{255, 0, 255, 255};

  void SetUp() override {
    RenderTest::SetUp();
    auto& game = object("Game");
    game.set_layer(engine::Layers::kUI);
    game.add_component<engine::Canvas>();
    game.add_component<engine::RectTransform>().stretch();
    game.add_component<engine::Image>().color = {1, 0, 1, 1};

    engine::TestAdNetworkOptions options;
    options.placements = {{"Banner", engine::TestAdKind::Banner},
                          {"Video", engine::TestAdKind::Rewarded}};
    options.game = app::game_identity();
    auto network = std::make_unique<engine::TestAdNetwork>(options);
    network_ = network.get();
    world.set_ads(std::move(network));
    network_->set_metadata("gdpr", "consent", "true");
    network_->initialize("game-7", true, quiet_);
    step_seconds(1.5f);
  }

  // Pixels of the frame inside `rect` that show the game.
  static int game_pixels(const Frame& f, engine::Rect rect) {
    int count = 0;
    for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y)
      for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x)
        count += Frame::distance(f.at(x, y), kGame) < 30 ? 1 : 0;
    return count;
  }
  engine::Rect whole() {
    return {{0, 0},
            {static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)}};
  }

  Quiet quiet_;
  engine::TestAdNetwork* network_ = nullptr;
};

TEST_F(TestAdRenderTest, TheBannerIsDrawnAtTheBottomCentre) {
  network_->set_banner_position(engine::BannerPosition::BottomCenter);
  network_->load_banner("Banner", {[] {}, [](std::string_view) {}});
  step_seconds(1.5f);
  network_->show_banner("Banner", {});
  const Frame f = render();

  const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
  const engine::Rect banner = network_->overlay().rect_of(engine::TestAdArea::Banner);
  EXPECT_NEAR(banner.center().x, w / 2, 1);
  EXPECT_NEAR(banner.min.y, 0, 1);
  // The strip is drawn where it is laid out: light card, not game, across its middle row...
  const int row = static_cast<int>(banner.center().y);
  int card = 0;
  for (int x = static_cast<int>(banner.min.x) + 30; x < static_cast<int>(banner.max.x) - 30; ++x)
    card += Frame::distance(f.at(x, row), kGame) > 100 ? 1 : 0;
  EXPECT_GT(card, (banner.size().x - 60) * 0.95f);
  // ... and nowhere else: the game shows above it and beside it.
  EXPECT_EQ(game_pixels(f, {{0, banner.max.y + 2}, {w, h}}),
            static_cast<int>(w) * static_cast<int>(h - banner.max.y - 2));
  EXPECT_EQ(Frame::distance(f.at(2, 2), kGame), 0);
  EXPECT_EQ(Frame::distance(f.at(static_cast<int>(w) - 3, 2), kGame), 0);
}

TEST_F(TestAdRenderTest, ARewardedVideoCoversTheScreenAndItsCountdownRuns) {
  network_->load("Video", quiet_);
  step_seconds(1.5f);
  network_->show("Video", quiet_);
  const Frame first = render(2);
  EXPECT_EQ(game_pixels(first, whole()), 0);

  const engine::Rect countdown = network_->overlay().rect_of(engine::TestAdArea::Countdown);
  ASSERT_GT(countdown.size().x, 0);
  EXPECT_LT(countdown.max.x, first.width / 2.0f);  // top left
  EXPECT_GT(countdown.min.y, first.height * 0.8f);
  // The number is drawn: light pixels on the dark disc.
  int light = 0;
  for (int y = static_cast<int>(countdown.min.y); y < static_cast<int>(countdown.max.y); ++y)
    for (int x = static_cast<int>(countdown.min.x); x < static_cast<int>(countdown.max.x); ++x)
      light += first.at(x, y).r > 180 ? 1 : 0;
  EXPECT_GT(light, 20);

  step_seconds(1);
  const Frame later = draw();
  EXPECT_EQ(game_pixels(later, whole()), 0);
  EXPECT_GT(later.changed_in(first, countdown), 20);  // 15 became 14
  const engine::Rect headline{{0, first.height * 0.78f}, {first.width * 1.0f, first.height * 0.9f}};
  EXPECT_EQ(later.changed_in(first, headline), 0);  // while the title stays
}

}  // namespace
}  // namespace testing_support
