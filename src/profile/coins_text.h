#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

// Keeps a coin label showing the balance, grouped the way the player's locale writes numbers;
// it follows a change made anywhere within half a second.
class CoinsText : public engine::Component {
 public:
  engine::Ref<engine::RichText> text;

  void SetText();

  void on_enable() override;
  void on_start() override;
  const engine::MethodTable* schedulable_methods() const override;
};
