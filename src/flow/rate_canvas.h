#pragma once

#include <functional>

#include "platform/core/component.h"

// The rate prompt. The level HUD announces every outcome to it through UIPanels::RateCounter.
class RateCanvas : public engine::Component {
 public:
  // A subscriber of UIPanels::RateCounter; amount is the number of outcomes announced (always 1).
  using RateCounterEvent = std::function<void(int amount)>;
};
