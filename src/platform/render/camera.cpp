/*
 * Turns world points into pixels for a perspective camera: target_size picks the texture or the
 * screen, view_matrix undoes the object's pose, projection_matrix adds the lens, and
 * world_to_screen chains them.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/world.h"

namespace engine {

Camera* Camera::main(World& world) {
  GameObject* object = world.find_with_tag("MainCamera");
  return object ? object->get_component<Camera>() : nullptr;
}

Vec2 Camera::target_size() const {
  if (target_texture) return {target_texture->width, target_texture->height};
  const Screen& s = const_cast<Camera*>(this)->world().screen();
  return {s.width, s.height};
}

Vec2 Camera::screen_to_viewport(Vec2 screen) const {
  Vec2 size = target_size();
  return {size.x > 0 ? screen.x / size.x : 0, size.y > 0 ? screen.y / size.y : 0};
}

Mat4 Camera::view_matrix() const {
  // Left-handed look-at: the camera's forward maps to +Z in view space.
  const Transform& t = transform();
  // The object's scale is left out, so scaling it does not distort the view.
  Mat4 world_from_camera = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world_from_camera);
}

Mat4 Camera::projection_matrix(float aspect) const {
  const Mat4 lens = glm::perspectiveLH_NO(glm::radians(field_of_view), aspect, near_clip, far_clip);
  if (lens_shift == Vec2(0, 0)) return lens;
  // NDC spans 2 across the picture, so a shift of 0.1 becomes 0.2; applied after the lens, it is
  // the same whatever the depth.
  return glm::translate(Mat4(1), Vec3(lens_shift * 2.0f, 0)) * lens;
}

Vec3 Camera::world_to_screen(const Vec3& world_point) const {
  Vec2 size = target_size();
  Vec4 view = view_matrix() * Vec4(world_point, 1);
  Vec4 clip = projection_matrix(size.x / size.y) * view;
  // Here w is zero in the camera's own plane, where the divide has no result.
  if (clip.w == 0) return {0, 0, view.z};
  Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, view.z};
}

}  // namespace engine
