#pragma once

#include <type_traits>

#include "ads/ad_reward_type.h"
#include "flow/level_complete_panel.h"
#include "flow/level_fain_panel.h"
#include "flow/rate_canvas.h"
#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

// The level's heads-up display and referee: score, title, shots left, the swipe hint of the
// first level, the choice between level complete and level failed, the extra shot a rewarded
// video buys, and the buttons of the two result panels. One per level scene.
class UIPanels : public engine::Component {
 public:
  // The HUD of the loaded level; set when the component is created.
  static engine::WorldInstance<UIPanels> instance;

  engine::Ref<::LevelCompletePanel> levelCompletePanel;
  engine::Ref<LevelFainPanel> levelFailPanel;
  engine::Ref<engine::Text> BallsCountInPlaceBall;
  // The points note of the last burst; the paint targets write and clear it.
  engine::Ref<engine::Text> Addedscore;
  engine::Ref<engine::RectTransform> hand;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> levelNumberText;

  // The level's score; the paint targets add to it and then call Addscore.
  int score = 0;

  // Every level outcome (complete or failed) is raised here with amount 1; the subscribers are
  // RateCanvas::RateCounterEvent callbacks.
  static engine::WorldEvent<int> RateCounter;
  static_assert(
      std::is_same_v<engine::MulticastEvent<int>::Callback, RateCanvas::RateCounterEvent>);

  ::LevelCompletePanel* LevelCompletePanel() const { return levelCompletePanel.get(); }
  LevelFainPanel* LevelFailPanel() const { return levelFailPanel.get(); }
  // Whether a panel is showing (its object is active).
  bool LevelCompleteShowing() const;
  bool LevelFailShowing() const;

  void Addscore();
  void ShowBallPositionBallCount();
  void DisableShowBallPositionBallCount();
  // Completes the level once, however often it is called.
  void LevelComplete();
  // Schedules "ShowFail" after 3 s; its guards make repeated calls harmless.
  void LevelFailed();

  // Buttons of the result panels.
  void OnNextButtonpress();
  void OnRetryButtonPress();
  void OnWatchVideoBUttonPress();

  void on_create() override;
  void on_enable() override;
  void on_start() override;
  void on_update() override;
  void on_disable() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  void ShowFail();
  void ValidateInput();
  void RewardGiven(AdRewardType rewardType);
  void TakeInput();
  // BallInAlevel - numberofBalls of the level's ball controller; 0 without one.
  int ShotsLeft() const;

  engine::MulticastEvent<AdRewardType>::Token rewardToken_ = 0;
  int shownShotsLeft = -1;  // the count the shots label shows
};
