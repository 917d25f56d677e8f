#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint8_t channel8(float value) {
  float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
  return static_cast<uint8_t>(std::nearbyint(scaled));  // the default mode rounds halves to even
}
}  // namespace

Color32 to_color32(const Color& c) {
  return {channel8(c.r), channel8(c.g), channel8(c.b), channel8(c.a)};
}

Quat quat_from_euler(const Vec3& degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

float repeat_degrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Vec3 euler_from_quat(const Quat& q) {
  // R = Ry * Rx * Rz; read x from the matrix element m[2][1] (row 1, column 2 in row-major terms).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  float sin_x = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sin_x);
  float y, z;
  if (std::abs(sin_x) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold everything into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {repeat_degrees(glm::degrees(x)), repeat_degrees(glm::degrees(y)),
          repeat_degrees(glm::degrees(z))};
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
  float length = glm::length(forward);
  if (length < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = forward / length;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);  // up parallel to forward
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step) {
  Vec3 delta = target - current;
  float distance = glm::length(delta);
  if (distance <= max_step || distance == 0.0f) return target;
  return current + delta / distance * max_step;
}

}  // namespace engine
