/*
 * Keeps one program-wide table of layer names and turns names into indices and bit masks.
 */
#include "platform/core/layers.h"

namespace engine {
namespace {

std::array<std::string, kLayerCount>& names() {
  // Built on the first call, so code running during static initialisation can use it too.
  static std::array<std::string, kLayerCount> table = [] {
    std::array<std::string, kLayerCount> t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    t[8] = "Ball";
    t[9] = "Walls";
    t[10] = "Targets";
    t[11] = "Ground";
    t[12] = "Effects";
    t[13] = "Ball Preview";
    return t;
  }();
  return table;
}

}  // namespace

int Layers::index_of(std::string_view name) {
  // Unnamed layers are empty strings, so without the empty test a blank name would match layer 3.
  for (int i = 0; i < kLayerCount; ++i)
    if (!name.empty() && names()[i] == name) return i;
  return -1;
}

const std::string& Layers::name_of(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? names()[layer] : none;
}

void Layers::set_name(int layer, std::string name) {
  if (layer >= 0 && layer < kLayerCount) names()[layer] = std::move(name);
}

LayerMask Layers::mask(std::initializer_list<std::string_view> layer_names) {
  LayerMask m = 0;
  // An unknown name gives -1, for which bit returns 0, so it adds nothing; "UI" and "Ball" give 32
  // + 256 = 288.
  for (std::string_view n : layer_names) m |= bit(index_of(n));
  return m;
}

}  // namespace engine
