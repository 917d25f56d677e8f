#pragma once

#include <array>

#include "platform/gl/gl_api.h"
#include "platform/render/mesh_renderer.h"

namespace engine::gl {

// The built-in meshes on the GPU, each in its own vertex array with position (location 0),
// normal (1) and texture coordinate (2). Sizes: box, rounded box, sphere and cylinder fill the
// unit cube about the origin (the cylinder stands along y); the capsule is 1 wide and 2 tall;
// the plane is 1 x 1 in x-z facing +y; the quad is 1 x 1 in x-y facing -z.
// Attributes 3..8 are left for per-instance data that the caller binds to the same array.
class MeshLibrary {
 public:
  MeshLibrary();
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
  };
  const Mesh& mesh(MeshShape shape) const { return meshes_[static_cast<int>(shape)]; }
  // Half extents of a shape's unit mesh, for footprints and bounds.
  static Vec3 half_extents(MeshShape shape);

 private:
  std::array<Mesh, 7> meshes_{};
};

}  // namespace engine::gl
