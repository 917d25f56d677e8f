/*
 * Draws the test ads as interface objects and tells which part of them lies under a point. sync()
 * builds one object tree the first time there is something to show, then copies each TestAdScreen
 * into it by switching objects on or off and setting texts, colours and positions. The same
 * full-screen objects serve interstitials and videos, so each kind has to set whatever the other
 * may have changed. hit() and the other queries read the state that the last sync() left behind.
 */
#include "platform/ads/test_ad_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/layers.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_elements.h"

namespace engine {
namespace {

constexpr Color kBannerCard{0.97f, 0.97f, 1, 1};
constexpr Color kInk{0.1f, 0.11f, 0.16f, 1};
constexpr Color kMuted{0.42f, 0.45f, 0.53f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBackdrop{0.05f, 0.06f, 0.1f, 1};
constexpr Color kStage{0.13f, 0.15f, 0.22f, 1};
constexpr Color kControl{0, 0, 0, 0.6f};
constexpr Color kGreen{0.24f, 0.83f, 0.55f, 1};
constexpr Color kGold{1, 0.78f, 0.2f, 1};
constexpr Color kUnpainted{0.5f, 0.53f, 0.62f, 1};
// Used in turn, by loop for the ball and by index for the blocks of an interstitial; the code
// takes the index modulo the size, so colours can be added or removed.
constexpr std::array<Color, 4> kPaints{
    {{1, 0.38f, 0.4f, 1}, {0.35f, 0.62f, 1, 1}, {0.24f, 0.83f, 0.55f, 1}, {1, 0.78f, 0.2f, 1}}};

// The video's little level: the ball leaves home, bounces off each block in turn (painting
// it) and comes home, once every kLoopSeconds.
constexpr std::array<Vec2, 7> kRoute{
    {{0, -330}, {-300, -60}, {90, 310}, {320, 60}, {-80, 140}, {230, -230}, {0, -330}}};
// Shared equally by the six legs, about 0.53 seconds each, so the ball moves faster on the longer
// ones.
constexpr float kLoopSeconds = 3.2f;
constexpr float kBlockSize = 130;
constexpr float kBallSize = 72;

using ui::label;
using ui::stretched;

// A rounded control with a caption filling it.
GameObject& control(World& world, const char* name, Transform& parent, Vec2 anchor, Vec2 position,
                    Vec2 size, Color face, const std::string& caption, float caption_size,
                    Text** caption_out = nullptr) {
  GameObject& object = ui::element(world, name, parent, {anchor, position, size});
  ui::image(object, face, nullptr, true);
  GameObject& text = stretched(world, "Caption", object.transform());
  Text& t = label(text, caption, caption_size, kWhite, "title");
  if (caption_out) *caption_out = &t;
  return object;
}

void set_shown(const Ref<GameObject>& object, bool shown) {
  // Compares the object's own flag, not its visibility, so a control inside a hidden parent is
  // still set correctly. set_active() is called only on a change, although sync() runs every
  // frame.
  if (object && object->active_self() != shown) object->set_active(shown);
}

}  // namespace

bool TestAdOverlay::shown(const Ref<GameObject>& object) {
  // Takes the parents into account. When a full-screen ad ends, sync() hides its root and leaves
  // the controls' own flags alone, so the close control may still be active in itself while not
  // being shown.
  return object && object->active_in_hierarchy();
}

void TestAdOverlay::build(World& world) {
  GameObject& root = world.create_object("Test Ad Overlay");
  root.set_layer(Layers::kUI);
  // The service outlives a scene, so its overlay must survive scene loads too.
  world.keep_across_loads(root);
  root.add_component<Canvas>().sort_order = kSortOrder;
  root.add_component<RectTransform>().stretch();
  root_ = root;
  Transform& top = root.transform();

  // The banner: an app card for the game itself.
  GameObject& banner = ui::element(world, "Test Banner", top, {{0.5f, 0}, {0, 0}, {1000, 150}});
  ui::image(banner, kBannerCard, nullptr, true);
  banner_ = banner;
  banner_rect_ = banner.get_component<RectTransform>();
  GameObject& icon =
      ui::element(world, "Icon", banner.transform(), {{0, 0.5f}, {85, 0}, {110, 110}});
  ui::image(icon, kPaints[0], nullptr, true, false);
  label(
      ui::element(world, "Title", banner.transform(), {{0, 0.5f}, {165, 20}, {560, 60}, {0, 0.5f}}),
      title_, 46, kInk, "title", TextAlignment::Left);
  label(
      ui::element(world, "Line", banner.transform(), {{0, 0.5f}, {165, -32}, {560, 44}, {0, 0.5f}}),
      tagline_, 30, kMuted, "body", TextAlignment::Left);
  control(world, "Install", banner.transform(), {1, 0.5f}, {-115, 0}, {180, 90}, kGreen, "PLAY",
          40);
  banner_tag_ =
      &label(ui::element(world, "Tag", banner.transform(), {{1, 1}, {-16, -8}, {420, 30}, {1, 1}}),
             "", 22, kMuted, "body", TextAlignment::Right);

  // The full-screen ad.
  GameObject& full = stretched(world, "Test Full Screen Ad", top);
  full_ = full;
  ui::image(full, kBackdrop, nullptr, false);
  headline_ =
      &label(ui::element(world, "Headline", full.transform(), {{0.5f, 1}, {0, -310}, {1000, 150}}),
             headline_text_, 104, kGold, "title");
  GameObject& stage =
      ui::element(world, "Stage", full.transform(), {{0.5f, 0.5f}, {0, 60}, {900, 900}});
  ui::image(stage, kStage, nullptr, true);
  stage_ = stage;
  // Skips the two home points. The blocks are stored in route order, block 0 at kRoute[1] and so
  // on, which animate_video() relies on when it compares a block's index with the current leg.
  for (size_t i = 1; i + 1 < kRoute.size(); ++i) {
    GameObject& block = ui::element(world, "Block", stage.transform(),
                                    {{0.5f, 0.5f}, kRoute[i], {kBlockSize, kBlockSize}});
    blocks_.push_back(&ui::image(block, kUnpainted, nullptr, true, false));
  }
  GameObject& ball = ui::element(world, "Ball", stage.transform(),
                                 {{0.5f, 0.5f}, kRoute[0], {kBallSize, kBallSize}});
  ball_image_ = &ui::image(ball, kPaints[0], nullptr, true, false);
  ball_ = ball.get_component<RectTransform>();
  status_ =
      &label(ui::element(world, "Status", full.transform(), {{0.5f, 0}, {0, 490}, {1000, 70}}), "",
             46, kWhite);
  call_to_action_ = control(world, "Play Free", full.transform(), {0.5f, 0}, {0, 340}, {560, 140},
                            kGreen, "PLAY FREE", 60);
  GameObject& progress =
      ui::element(world, "Progress", full.transform(), {{0.5f, 0}, {0, 200}, {900, 18}});
  ui::image(progress, {1, 1, 1, 0.18f}, nullptr, false, false);
  progress_ = progress;
  GameObject& fill = stretched(world, "Fill", progress.transform());
  progress_fill_ = &ui::image(fill, kPaints[1], nullptr, false, false);
  // Lets sync() show progress by setting fill_amount from 0 to 1, with no resizing of the bar.
  progress_fill_->type = Image::Type::Filled;
  full_tag_ =
      &label(ui::element(world, "Tag", full.transform(), {{0, 0}, {40, 50}, {800, 40}, {0, 0}}), "",
             28, kMuted, "body", TextAlignment::Left);
  Text* timer_text = nullptr;
  timer_ = control(world, "Countdown", full.transform(), {0, 1}, {110, -110}, {120, 120}, kControl,
                   "", 54, &timer_text);
  timer_text_ = timer_text;
  // Skip and close share the top right corner. sync() never shows both at once, so neither can
  // cover the other.
  skip_ = control(world, "Skip", full.transform(), {1, 1}, {-160, -110}, {250, 100}, kControl,
                  "SKIP \u203a", 44);
  close_ = control(world, "Close", full.transform(), {1, 1}, {-110, -110}, {110, 110}, kControl,
                   "\u00d7", 80);
}

void TestAdOverlay::place_banner(BannerPosition position) {
  // Also the result for a value outside the enumerators.
  Vec2 anchor{0.5f, 0};
  switch (position) {
    case BannerPosition::TopLeft:
      anchor = {0, 1};
      break;
    case BannerPosition::TopCenter:
      anchor = {0.5f, 1};
      break;
    case BannerPosition::TopRight:
      anchor = {1, 1};
      break;
    case BannerPosition::Center:
      anchor = {0.5f, 0.5f};
      break;
    case BannerPosition::BottomLeft:
      anchor = {0, 0};
      break;
    case BannerPosition::BottomCenter:
      anchor = {0.5f, 0};
      break;
    case BannerPosition::BottomRight:
      anchor = {1, 0};
      break;
  }
  // Flush with the edges it is placed against.
  banner_rect_->set_anchors(anchor, anchor);
  banner_rect_->pivot = anchor;
  banner_rect_->anchored_position = {0, 0};
}

// At 4.0 seconds, 4.0 / 3.2 gives loop 1 and t is about 0.25. Over six legs that is 1.5: leg 1,
// halfway along. The ball is then midway between {-300, -60} and {90, 310}, at about {-105, 125},
// in the second paint, and only block 0 is painted.
void TestAdOverlay::animate_video(float elapsed) {
  const int loop = static_cast<int>(elapsed / kLoopSeconds);
  const float t = std::fmod(elapsed, kLoopSeconds) / kLoopSeconds;
  const float legs = static_cast<float>(kRoute.size() - 1);
  const float along = t * legs;
  // Keeps leg + 1 inside kRoute, should rounding bring t up to 1.
  const size_t leg = std::min(static_cast<size_t>(along), kRoute.size() - 2);
  const float f = along - static_cast<float>(leg);
  ball_->anchored_position = kRoute[leg] + (kRoute[leg + 1] - kRoute[leg]) * f;
  const Color paint = kPaints[static_cast<size_t>(loop) % kPaints.size()];
  ball_image_->color = paint;
  // Block i stands at the end of leg i: it takes the paint once the ball has been there.
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i]) blocks_[i]->color = leg > i ? paint : kUnpainted;
}

void TestAdOverlay::sync(World& world, const TestAdScreen& screen) {
  if (!root_) {
    // Nothing is created until an ad is due, so a game that shows none carries no overlay objects.
    if (!screen.banner && screen.full_screen == TestAdScreen::FullScreen::None) return;
    // build() only appends blocks, so entries from an earlier tree must go first, or indices would
    // no longer match the route.
    blocks_.clear();
    build(world);
  }
  set_shown(banner_, screen.banner);
  if (screen.banner) {
    place_banner(screen.banner_position);
    banner_tag_->text = screen.tag;
  }

  using FullScreen = TestAdScreen::FullScreen;
  set_shown(full_, screen.full_screen != FullScreen::None);
  // The objects inside the hidden ad keep their last state; the next full-screen ad sets them
  // again before it is seen.
  if (screen.full_screen == FullScreen::None) return;
  const bool video = screen.full_screen == FullScreen::Video;
  full_tag_->text = screen.tag;
  set_shown(progress_, video);
  // Skipping ends as soon as closing is possible, so a video watched to its end can only be
  // closed, which counts as completed.
  set_shown(skip_, video && screen.can_skip && !screen.can_close);
  set_shown(close_, screen.can_close);
  set_shown(timer_, !screen.can_close);
  timer_text_->text = std::to_string(screen.countdown);
  progress_fill_->fill_amount = screen.progress;
  if (video) {
    status_->text = screen.can_close ? "Reward earned! Close the ad to collect it."
                                     : "Reward in " + std::to_string(screen.countdown) + " s";
    animate_video(screen.elapsed);
  } else {
    status_->text = "51 levels. One finger. Every colour.";
    // The still picture of an interstitial: the ball at home, the first point of kRoute, and every
    // block painted. Both are set here because a video may have left them in mid-route.
    ball_->anchored_position = {0, -330};
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i]) blocks_[i]->color = kPaints[i % kPaints.size()];
  }
}

TestAdArea TestAdOverlay::hit(Vec2 point) const {
  auto over = [&](const Ref<GameObject>& object) {
    if (!shown(object)) return false;
    const auto* rect = object->get_component<RectTransform>();
    return rect && rect->screen_rect().contains(point);
  };
  // A full-screen ad hides the banner from presses, even where the two overlap. The controls are
  // tested before the ad itself, so they win wherever they lie over it. A press on the countdown
  // gives None.
  if (shown(full_)) {
    if (over(close_)) return TestAdArea::Close;
    if (over(skip_)) return TestAdArea::Skip;
    if (over(call_to_action_) || over(stage_)) return TestAdArea::Ad;
    return TestAdArea::None;  // the backdrop: covered, but nothing to press
  }
  return over(banner_) ? TestAdArea::Banner : TestAdArea::None;
}

// Gives the area's place on screen, or an empty rectangle while it is hidden or not yet built. For
// Ad this is the call to action alone, although hit() accepts the stage as well.
Rect TestAdOverlay::rect_of(TestAdArea area) const {
  const Ref<GameObject>* object = nullptr;
  switch (area) {
    case TestAdArea::Banner:
      object = &banner_;
      break;
    case TestAdArea::Ad:
      object = &call_to_action_;
      break;
    case TestAdArea::Close:
      object = &close_;
      break;
    case TestAdArea::Skip:
      object = &skip_;
      break;
    case TestAdArea::Countdown:
      object = &timer_;
      break;
    case TestAdArea::None:
      return {};
  }
  if (!object || !shown(*object)) return {};
  const auto* rect = (*object)->get_component<RectTransform>();
  return rect ? rect->screen_rect() : Rect{};
}

std::string TestAdOverlay::countdown_text() const {
  // The pointer is tested first because it is unset until the overlay has been built.
  return timer_text_ && shown(timer_) ? timer_text_->text : std::string();
}

std::string TestAdOverlay::tag_text() const {
  // The full-screen tag comes first, in the same order as hit(), since a banner can be active
  // underneath.
  if (shown(full_) && full_tag_) return full_tag_->text;
  if (shown(banner_) && banner_tag_) return banner_tag_->text;
  return {};
}

}  // namespace engine
