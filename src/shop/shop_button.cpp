/*
 * Refreshes the picture by polling: from its start, a repeating call copies the current ball's
 * texture to the widget, skipping the turn while either the widget or the settings object is
 * absent.
 */
#include "shop/shop_button.h"

#include "profile/game_settings.h"

void ShopButton::on_start() {
  invoke_repeating("UpdateImage", 0.25f, 0.25f);
}

const engine::MethodTable* ShopButton::schedulable_methods() const {
  static const auto table =
      engine::MethodTable::of<ShopButton>({{"UpdateImage", &ShopButton::UpdateImage}});
  return &table;
}

void ShopButton::UpdateImage() {
  if (currentBallImage && GameSettings::gameSettings)
    currentBallImage->texture = GameSettings::gameSettings->CurrentBallTexture();
}
