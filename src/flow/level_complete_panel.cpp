/*
 * Ends a won level in two timed stages. Open stores the score and the shots left, activates the
 * object and starts the fade; the end of the fade calls StartCoinsAnimation, which credits the
 * coins at once while a second tween counts them up on the label and then shows the next button.
 * Until the fade completes, nothing has been credited.
 */
#include "flow/level_complete_panel.h"

#include <algorithm>
#include <cmath>

#include "flow/text_format.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kCountDelay = 0.25f, kCountSeconds = 1.0f;

// Null when the settings object, its leaderboard screen or that screen's database is missing, so
// the result must be checked.
LeaderboardDatabase* Leaderboard() {
  GameSettings* settings = GameSettings::gameSettings.get();
  LeaderboardCanvas* screen = settings ? settings->leaderboard() : nullptr;
  return screen ? screen->database() : nullptr;
}

}  // namespace

void LevelCompletePanel::Open(int score, int shotsLeft) {
  levelScore = score;
  moves = shotsLeft;
  game_object().set_active(true);
  if (scoreLabel)
    scoreLabel->text = FormatText("Level Score: {0}", levelScore) + "\n" +
                       FormatText("Moves Bonus: {0} x 100", moves);
  engine::tween_value(*this, 0.0f, 1.0f, kFadeSeconds)
      .on_update([group = canvasGroup](float alpha) {
        if (group) group->alpha = alpha;
      })
      .on_complete([this] {
        // A score of 500 with 3 shots left pays 500 + 3 x 100 = 800. Both steps saturate, since a
        // sum wrapped to a negative number would be taken below as a request for a random amount.
        StartCoinsAnimation(
            engine::saturating_add(levelScore, engine::saturating_mul(moves, MoveBonus)));
      });
}

void LevelCompletePanel::StartCoinsAnimation(int coins) {
  if (!coinsLabel) return;
  if (engine::Transform* display = coinsLabel->transform().parent())
    display->game_object().set_active(true);
  // A negative amount asks for a random one. It is settled before the lambdas copy coins and
  // before the credit, so the label and the purse agree.
  if (coins < 0) coins = world().random().range(100, 200);

  // The tween runs in float, which cannot hold every int above 2^24: 16777219 becomes 16777220,
  // and the min below brings it back to coins.
  engine::tween_value(*this, 0.0f, static_cast<float>(coins), kCountSeconds)
      .delay(kCountDelay)
      .on_update([label = coinsLabel, coins](float value) {
        // Whole coins only, rounded up, and never past the amount credited.
        const int shown = static_cast<int>(std::min<double>(std::ceil(value), coins));
        if (label) label->text = FormatText("x {0}", shown);
      })
      .on_complete([button = nextButton] {
        if (button) button->set_active(true);
      });

  // Credited now, not when the count-up ends: leaving the level early loses nothing. The
  // earnings and the purse go to the file together, in one transaction.
  {
    engine::SettingsGroup pay(world().settings());
    GameSettings::TotalEarnings(engine::saturating_add(GameSettings::TotalEarnings(), coins));
    if (LeaderboardDatabase* database = Leaderboard()) {
      // TotalEarnings already includes this level here, so the figure posted is the new lifetime
      // sum.
      database->WriteData(GameSettings::Username(), GameSettings::TotalEarnings(),
                          GameSettings::CountryIndex());
      database->ReadData();
    } else {
      engine::Log::error("LevelCompletePanel: no leaderboard client; the score was not posted");
    }
    GameSettings::CoinsAmount(engine::saturating_add(GameSettings::CoinsAmount(), coins));
  }
  world().settings().flush();  // the level's pay is in the file before it is shown
}
