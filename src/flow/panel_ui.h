#pragma once

#include "platform/core/component.h"

// A panel that pops in (scale 0 to 1) whenever its object is enabled, and pops out and hides
// on Close, both over AnimDuration with the tuning asset's ease curve. A new opening or closing
// does not stop one that is running.
class PanelUI : public engine::Component {
 public:
  static constexpr float AnimDuration = 0.25f;

  void Close();

  void on_enable() override;
};
