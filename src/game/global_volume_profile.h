#pragma once

#include <string_view>

#include "platform/render/volume.h"

namespace engine {
class Resources;
}

// Reads the screen-wide post-processing profile resource "Global Volume Profile".
class GlobalVolumeProfile {
 public:
  static constexpr std::string_view ResourceName = "Global Volume Profile";

  // Fields missing or ill-typed keep their neutral value, with an error line naming `source`
  // and the field.
  static engine::PostProcessProfile Parse(std::string_view text, std::string_view source);
  // nullptr (with an error line) when the resource cannot be read.
  static engine::PostProcessProfilePtr Load(const engine::Resources& resources);
};
