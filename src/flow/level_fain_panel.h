#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/canvas.h"

// The panel of a failed level. The HUD activates its object; on its first showing it fades in
// and reveals the watch-video button, then the retry button. Any later showing (a failure after
// an extra life) is at once fully opaque with both buttons up. Starts hidden, buttons hidden.
class LevelFainPanel : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::GameObject> adsButton;
  engine::Ref<engine::GameObject> retryButton;

  void on_start() override;
  void on_enable() override;

 private:
  engine::Routine Reveal();
  void ShowRevealed();

  bool revealed_ = false;  // the first showing has begun
};
