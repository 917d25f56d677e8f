/*
 * Listens for outcomes between on_enable and on_disable, and shows the panel when enough have been
 * counted.
 */
#include "flow/rate_canvas.h"

#include <string>

#include "flow/ui_panels.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

engine::WorldLocal<int> RateCanvas::value;

void RateCanvas::on_enable() {
  token_ = UIPanels::RateCounter.subscribe([this](int amount) { CountRateValue(amount); });
}

void RateCanvas::on_disable() {
  UIPanels::RateCounter.unsubscribe(token_);
  token_ = 0;
}

void RateCanvas::CountRateValue(int amount) {
  int& count = value;
  count += amount;
  engine::Log::info(std::to_string(amount) + ", " + std::to_string(count));
  // Counts 1 to 4 fall through; the fifth outcome makes 5 > 4, restarts at 0 and opens.
  if (count > OutcomesBeforePrompt) {
    count = 0;
    Open();
  }
}

void RateCanvas::Open() {
  if (panel) panel->set_active(true);
}

void RateCanvas::Cancel() {
  if (panel) panel->set_active(false);
}

void RateCanvas::Rate() {
  world().device().open_url("market://details?id=" + world().device().application_identifier());
  Close();
}

void RateCanvas::Close() {
  // Deactivation leads to on_disable, which drops the subscription; Cancel touches only the panel.
  game_object().set_active(false);
}
