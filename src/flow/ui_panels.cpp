/*
 * Runs a level's display and decides its outcome. The ball controller reports spent shots through
 * LevelFailed, which waits before ShowFail checks the state again; LevelComplete acts at once.
 * Both outcomes raise RateCounter, which feeds the rate prompt. A rewarded video takes the way
 * back from failure: the button marks the ball as watching, RewardGiven revives it, and
 * ValidateInput closes the fail panel and gives control back.
 */
#include "flow/ui_panels.h"

#include "ads/ads_manager.h"
#include "flow/main_menu.h"
#include "flow/text_format.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

engine::WorldInstance<UIPanels> UIPanels::instance;
engine::WorldEvent<int> UIPanels::RateCounter;

namespace {

constexpr float kFailDelay = 3.0f;
constexpr float kValidateDelay = 0.25f;
constexpr float kHandFrom = -300, kHandTo = 300, kHandSweepSeconds = 2, kHandY = -400;
constexpr int kHandSweeps = 100;

SoundsManager* Sounds() {
  GameSettings* settings = GameSettings::gameSettings.get();
  return settings ? settings->soundsManager.get() : nullptr;
}

void PlayGameMusic() {
  if (SoundsManager* sounds = Sounds()) sounds->PlayGameMusic();
}

// A null panel counts as not showing. Only the object's own active flag is read, not its parents'.
bool Showing(const engine::Component* panel) {
  return panel && panel->game_object().active_self();
}

}  // namespace

const engine::MethodTable* UIPanels::schedulable_methods() const {
  // Invoke finds these methods by name, so the keys must match the strings used in LevelFailed and
  // RewardGiven.
  static const auto table = engine::MethodTable::of<UIPanels>(
      {{"ShowFail", &UIPanels::ShowFail}, {"ValidateInput", &UIPanels::ValidateInput}});
  return &table;
}

bool UIPanels::LevelCompleteShowing() const {
  return Showing(levelCompletePanel.get());
}
bool UIPanels::LevelFailShowing() const {
  return Showing(levelFailPanel.get());
}

int UIPanels::ShotsLeft() const {
  BallMovement* ball = BallMovement::instance.get();
  // With 3 shots granted and 1 fired this gives 2.
  return ball ? ball->BallInAlevel - ball->numberofBalls : 0;
}

void UIPanels::on_create() {
  instance = this;
}

void UIPanels::on_enable() {
  rewardToken_ = AdsManager::RewardGiven.subscribe(
      [this](AdRewardType rewardType) { RewardGiven(rewardType); });
}

void UIPanels::on_disable() {
  AdsManager::RewardGiven.unsubscribe(rewardToken_);
  rewardToken_ = 0;
}

void UIPanels::on_start() {
  ShowBallPositionBallCount();
  PlayGameMusic();
  const int levelNumber = MainMenu::LevelNumber();
  // Stored level numbers start at 0 and the title at 1, so level 0 reads LEVEL 1; saturation keeps
  // the largest int from overflowing.
  if (levelNumberText)
    levelNumberText->text = FormatText("LEVEL {0}", engine::saturating_add(levelNumber, 1));
  if (!hand) return;
  if (levelNumber != 0) {
    hand->game_object().set_active(false);
    return;
  }
  // The swipe hint of the very first level: a left-to-right sweep, restarted each time.
  hand->game_object().set_active(true);
  // 100 sweeps of 2 s each, so the hint moves for 200 s at most.
  engine::tween_value(*this, kHandFrom, kHandTo, kHandSweepSeconds)
      .loops(kHandSweeps)
      .on_update([hand = hand](float x) {
        if (hand) hand->anchored_position = {x, kHandY};
      });
}

void UIPanels::on_update() {
  TakeInput();
}

void UIPanels::TakeInput() {
  // The sweep keeps running; only the picture goes.
  if (hand && hand->game_object().active_self() && world().input().pointer_down())
    hand->game_object().set_active(false);
}

void UIPanels::Addscore() {
  if (scoreText) scoreText->text = std::to_string(score);
}

void UIPanels::ShowBallPositionBallCount() {
  if (!BallsCountInPlaceBall) return;
  BallsCountInPlaceBall->game_object().set_active(true);
  // Called on every physics step while the ball rests: format only when the count changes.
  const int shotsLeft = ShotsLeft();
  // The empty-text test forces a first write even if the count happens to equal the remembered
  // one.
  if (shotsLeft == shownShotsLeft && !BallsCountInPlaceBall->text.empty()) return;
  shownShotsLeft = shotsLeft;
  BallsCountInPlaceBall->text = FormatText("X<size=80>{0}</size>", shotsLeft);
}

void UIPanels::DisableShowBallPositionBallCount() {
  if (BallsCountInPlaceBall) BallsCountInPlaceBall->game_object().set_active(false);
}

void UIPanels::LevelComplete() {
  // The check comes before the level number changes, so a repeated call cannot skip a level. It
  // relies on Open leaving the panel's object active. Without a panel nothing is recorded either.
  if (!levelCompletePanel || LevelCompleteShowing()) return;
  MainMenu::LevelNumber(engine::saturating_add(MainMenu::LevelNumber(), 1));
  if (SoundsManager* sounds = Sounds()) sounds->PlayWinSound();
  DisableShowBallPositionBallCount();
  levelCompletePanel->Open(score, ShotsLeft());
  if (RateCounter.has_subscribers()) RateCounter.raise(1);
}

void UIPanels::LevelFailed() {
  // The ball controller calls this on every frame that the failing state lasts, so many ShowFail
  // calls can be pending at once.
  invoke("ShowFail", kFailDelay);
}

void UIPanels::ShowFail() {
  // The last target may have gone, or a shot been given back, during the wait.
  const ColorObjectParent* targets = world().find_component<ColorObjectParent>();
  // No target container, or an empty one, means there is nothing left to fail at.
  if (!targets || targets->transform().child_count() == 0) return;
  const BallMovement* ball = BallMovement::instance.get();
  // With 3 of 3 shots used the failure stands; after Revive the count is 2, so calls still pending
  // end here.
  if (!ball || ball->BallInAlevel != ball->numberofBalls) return;
  // The first pending call to get this far shows the panel; the later ones stop here, so the sound
  // and the outcome are not repeated.
  if (!levelFailPanel || LevelFailShowing()) return;
  if (SoundsManager* sounds = Sounds()) sounds->PlayFailSound();
  DisableShowBallPositionBallCount();
  levelFailPanel->game_object().set_active(true);
  if (RateCounter.has_subscribers()) RateCounter.raise(1);
}

void UIPanels::OnNextButtonpress() {
  // LevelComplete has already advanced the number, so this loads the following level.
  world().load_scene(MainMenu::LevelSceneIndex(MainMenu::LevelNumber()));
}

void UIPanels::OnRetryButtonPress() {
  // Reloads the same scene; the level number is left as it is.
  world().load_scene(world().active_scene_index());
  PlayGameMusic();
}

void UIPanels::OnWatchVideoBUttonPress() {
  // While this is set the ball neither turns nor flies, and a release does not use up a shot.
  if (BallMovement* ball = BallMovement::instance.get()) ball->watchingAds = true;
  if (AdsManager* ads = AdsManager::adsManager.get())
    ads->currentRewardType = AdRewardType::ExtraLife;
  else
    engine::Log::error("UIPanels: no ads manager; the extra life cannot be offered");
}

void UIPanels::RewardGiven(AdRewardType rewardType) {
  // Other reward types are announced through the same event and are not this component's concern.
  if (rewardType != AdRewardType::ExtraLife) return;
  if (BallMovement* ball = BallMovement::instance.get()) ball->Revive();
  PlayGameMusic();
  // The ball is revived at once, but watchingAds stays set for another 0.25 s, which keeps input
  // from turning the ball while the fail panel is still up.
  invoke("ValidateInput", kValidateDelay);
}

void UIPanels::ValidateInput() {
  if (levelFailPanel) levelFailPanel->game_object().set_active(false);
  if (BallMovement* ball = BallMovement::instance.get()) ball->watchingAds = false;
}
