#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

// A title that breathes: from its first frame its line spacing and its letter spacing swing
// out to the far values and back without end, each leg one duration, with the tuning asset's
// ease curve. A duration of 0 or less leaves that spacing still.
class TextAnimation : public engine::Component {
 public:
  engine::Ref<engine::RichText> textMesh;
  float lineAnimDuration = 1;
  float lineAnimValue = 0;
  float characterAnimDuration = 1;
  float characterAnimValue = 0;

  void on_start() override;
};
