/*
 * Writes the balance into the label when the component is enabled and then from a repeating call,
 * which finds SetText by its name in the method table.
 */
#include "profile/coins_text.h"

#include "platform/device/number_format.h"
#include "profile/game_settings.h"

void CoinsText::SetText() {
  if (text) text->text = engine::format_whole_number(GameSettings::CoinsAmount());
}

void CoinsText::on_enable() {
  SetText();  // right as it shows, without waiting for the next poll
}

void CoinsText::on_start() {
  invoke_repeating("SetText", 0.1f, 0.5f);
}

const engine::MethodTable* CoinsText::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<CoinsText>({{"SetText", &CoinsText::SetText}});
  return &table;
}
