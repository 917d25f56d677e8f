#pragma once

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane, Quad, RoundedBox };

// Draws one of the built-in meshes with a material. Disabled means hidden.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshShape shape, MaterialPtr material)
      : shape(shape), material_(std::move(material)) {}

  const MaterialPtr& material() const { return material_; }
  void set_material(MaterialPtr material) { material_ = std::move(material); }

  MeshShape shape = MeshShape::Box;
  bool casts_shadow = true;

 private:
  MaterialPtr material_;
};

}  // namespace engine
