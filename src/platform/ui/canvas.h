#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class World;

// The root of a screen-space interface. Its elements are laid out in canvas units on a
// reference resolution and scaled to the screen, matching width and height half-and-half.
class Canvas : public Component {
 public:
  Vec2 reference_resolution{1080, 1920};
  float match_width_or_height = 0.5f;
  int sort_order = 0;  // higher draws on top

  // Screen pixels per canvas unit for the world's current screen.
  float scale_factor() const;
  // The canvas size in canvas units.
  Vec2 size() const;

  // The active and enabled canvases of every world, in no particular order: what the interface
  // ray cast walks, instead of every object of the scene.
  static const std::vector<Canvas*>& live();

  void on_enable() override;
  void on_disable() override;
};

// Multiplies the alpha of everything under it; may stop the interface ray cast.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;

  // The product of the alphas of this object's groups and its ancestors'.
  static float effective_alpha(const GameObject& object);
  static bool raycasts_blocked(const GameObject& object);  // false when a group turns them off
};

}  // namespace engine
