#pragma once

#include <string>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/core/game_identity.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class Canvas;
class GameObject;
class Image;
class Text;
class World;

// What the test-ad network has on screen this frame; worked out by the network, drawn by
// TestAdOverlay.
struct TestAdScreen {
  enum class FullScreen { None, Interstitial, Video };

  bool banner = false;
  BannerPosition banner_position = BannerPosition::BottomCenter;
  FullScreen full_screen = FullScreen::None;
  float elapsed = 0;       // seconds the full-screen ad has been up
  int countdown = 0;       // whole seconds left: of the video, or until the close control
  float progress = 0;      // the video's share played, 0..1
  bool can_skip = false;   // the video's skip control is up
  bool can_close = false;  // the close control is up (interstitial, or video at its end)
  std::string tag;         // "Test ad", with "Non-personalised" when there is no consent
};

// The parts of the overlay: those a pointer can press, and the countdown.
enum class TestAdArea { None, Banner, Ad, Close, Skip, Countdown };

// The test-ad network's pictures as ordinary interface objects on a canvas above everything
// (kept across scene loads), so the interface renderer draws them: a banner strip, and a
// full-screen house ad for the game itself (its title and tagline, as the game names them), as an
// interstitial card or as a short "video" of a ball painting blocks, with its countdown, progress
// bar and skip control. Hit areas are the laid-out rectangles of those objects.
class TestAdOverlay {
 public:
  static constexpr int kSortOrder = 1000;

  explicit TestAdOverlay(const GameIdentity& game = {})
      : title_(game.title), tagline_(game.tagline), headline_text_(game.headline()) {}
  TestAdOverlay(const TestAdOverlay&) = delete;
  TestAdOverlay& operator=(const TestAdOverlay&) = delete;

  // Brings the objects in line with the screen (building them the first time).
  void sync(World& world, const TestAdScreen& screen);
  // The topmost part of what is shown under a screen point.
  TestAdArea hit(Vec2 screen_point) const;
  // The screen rectangle of a part that is shown; an empty one otherwise.
  Rect rect_of(TestAdArea area) const;

  // What the labels say, for tests.
  std::string countdown_text() const;
  std::string tag_text() const;
  bool built() const { return static_cast<bool>(root_); }

 private:
  void build(World& world);
  void place_banner(BannerPosition position);
  void animate_video(float elapsed);
  static bool shown(const Ref<GameObject>& object);

  std::string title_, tagline_, headline_text_;
  Ref<GameObject> root_;
  // Banner
  Ref<GameObject> banner_;
  Ref<RectTransform> banner_rect_;
  Ref<Text> banner_tag_;
  // Full screen
  Ref<GameObject> full_;
  Ref<GameObject> stage_;
  Ref<GameObject> call_to_action_;
  Ref<Text> headline_;
  Ref<Text> status_;
  Ref<Text> full_tag_;
  Ref<GameObject> timer_;  // the countdown disc
  Ref<Text> timer_text_;
  Ref<GameObject> close_;
  Ref<GameObject> skip_;
  Ref<GameObject> progress_;
  Ref<Image> progress_fill_;
  Ref<RectTransform> ball_;
  Ref<Image> ball_image_;
  std::vector<Ref<Image>> blocks_;
};

}  // namespace engine
