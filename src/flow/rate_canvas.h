#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"

// The rate prompt. It counts level outcomes (UIPanels::RateCounter) while it is enabled and
// opens its panel on every fifth. The count is shared by every instance in the world and lasts
// as long as it; it is not stored.
class RateCanvas : public engine::Component {
 public:
  // A subscriber of UIPanels::RateCounter; amount is the number of outcomes announced (always 1).
  using RateCounterEvent = std::function<void(int amount)>;

  // Outcomes before the prompt opens: it opens when the count passes this.
  static constexpr int OutcomesBeforePrompt = 4;

  engine::Ref<engine::GameObject> panel;
  // Outcomes counted since the prompt last opened.
  static engine::WorldLocal<int> value;

  // The store page, then Close.
  void Rate();
  // Hides the prompt; counting goes on.
  void Cancel();
  // Deactivates the rate component's own object: no counting until it is enabled again.
  void Close();

  void on_enable() override;
  void on_disable() override;

 private:
  void CountRateValue(int amount);
  void Open();

  engine::MulticastEvent<int>::Token token_ = 0;
};
