#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

// The panel that ends a completed level: fades in, shows how the coins are made up (the score
// plus 100 per shot not fired), credits them, posts the new lifetime earnings to the
// leaderboard, counts the coins up and then offers the next level. Starts hidden, with the coin
// display (the parent of coinsLabel) and the next button hidden.
class LevelCompletePanel : public engine::Component {
 public:
  static constexpr int MoveBonus = 100;

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::RichText> coinsLabel;
  engine::Ref<engine::RichText> scoreLabel;
  engine::Ref<engine::GameObject> nextButton;

  // Held for the fade's completion.
  int levelScore = 0;
  int moves = 0;

  // Shows the panel for a level cleared with this score and these shots left.
  void Open(int levelScore, int moves);
  // Run when the fade-in ends: credits the coins at once and counts them up on the label.
  void StartCoinsAnimation(int coins);
};
