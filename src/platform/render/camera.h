#pragma once

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/render/assets.h"

namespace engine {

class World;

enum class AntiAliasing { None, FastApproximate };

// A perspective camera looking along its object's forward. With a target texture it renders
// into that texture instead of the screen (the live ball-skin pictures), and only in frames
// where something on screen shows that texture. It draws the objects on the layers of its
// culling mask.
class Camera : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.05f;
  float far_clip = 100.0f;
  Color background{0.12f, 0.13f, 0.18f, 1};
  TexturePtr target_texture;
  LayerMask culling_mask = kAllLayers;
  bool post_processing = false;
  AntiAliasing anti_aliasing = AntiAliasing::None;
  // Cameras draw in ascending depth order; the main camera is the one tagged "MainCamera".
  float depth = 0;
  // Moves the picture across the screen without turning the camera, in shares of the screen
  // (0.1 up: what was drawn at the bottom edge now sits a tenth of the height above it).
  Vec2 lens_shift{0, 0};

  // The camera of the object tagged "MainCamera", or nullptr.
  static Camera* main(World& world);

  // Screen pixels (origin bottom-left) to viewport coordinates (0..1 across the screen).
  Vec2 screen_to_viewport(Vec2 screen) const;
  // A world point to screen pixels (origin bottom-left), with z the distance along forward.
  Vec3 world_to_screen(const Vec3& world_point) const;
  // View and projection matrices in the engine's left-handed frame (forward +Z).
  Mat4 view_matrix() const;
  Mat4 projection_matrix(float aspect) const;

 private:
  Vec2 target_size() const;
};

}  // namespace engine
