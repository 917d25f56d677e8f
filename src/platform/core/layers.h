#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr int kLayerCount = 32;

// The 32 named layers of scene objects. Names are project-wide; unnamed layers are "".
class Layers {
 public:
  // The layer's index, or -1 for an unknown name.
  static int index_of(std::string_view name);
  static const std::string& name_of(int layer);
  static void set_name(int layer, std::string name);
  static LayerMask mask(std::initializer_list<std::string_view> names);
  static LayerMask bit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0; }

  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kUI = 5;
};

}  // namespace engine
