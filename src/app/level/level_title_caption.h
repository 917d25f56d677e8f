#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

namespace app {

// The level's name from its file, under "LEVEL n" as the level starts: it shows for the first
// two seconds, its last part fading out, then goes.
class LevelTitleCaption : public engine::Component {
 public:
  static constexpr float ShownSeconds = 2.0f;
  static constexpr float FadeSeconds = 0.8f;

  engine::Ref<engine::Text> label;

  void on_start() override;
};

}  // namespace app
