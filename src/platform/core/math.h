#pragma once

// Vector and rotation types of the engine. Coordinates are left-handed with +Y up: an object's
// forward is its local +Z and its right is local +X; a positive turn about up turns forward
// towards the right. On components this is ordinary rotation algebra, so glm serves as it is;
// only the renderer has to mirror z for OpenGL.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha as floats 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// 8 bits a channel: each channel clamped to 0..1, times 255, rounded half to even.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color32&) const = default;
};
Color32 to_color32(const Color& color);

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quat quat_from_euler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each in 0..360 (the inverse of quat_from_euler).
Vec3 euler_from_quat(const Quat& rotation);
// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step);
float repeat_degrees(float degrees);  // into 0..360

}  // namespace engine
