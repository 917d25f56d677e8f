#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>

namespace engine {

using Vec3d = glm::dvec3;
using Mat3d = glm::dmat3;

// Distances below which two geometric events count as one (world units).
inline constexpr double kSurfaceTolerance = 1e-4;  // an origin this close behind a surface is on it
inline constexpr double kTieTolerance = 1e-5;      // entries this close together meet at one point
inline constexpr double kGrazeTolerance = 1e-6;  // a ray this short inside a shape only touches it

// Where a ray enters a shape.
struct RayEntry {
  double distance = 0;  // from the origin, >= 0
  // The surfaces met at the entry point (world normals, most head-on first): one on a face,
  // two on an edge or a rim, three on a box corner.
  std::array<Vec3d, 3> faces{};
  int face_count = 0;
  // The face's normal; at an edge the normalised sum of the faces met.
  Vec3d normal() const;
};

// A collider's shape placed in the world, in double precision: the exact geometry behind ray
// casts and the contact tests of spheres. Capsules and cylinders lie along their local y axis.
class WorldShape {
 public:
  enum class Kind { Box, Sphere, Capsule, Cylinder };

  static WorldShape box(const Vec3d& center, const Mat3d& rotation, const Vec3d& half_extents);
  static WorldShape sphere(const Vec3d& center, double radius);
  // half_segment: half the length of the core segment between the two cap centres.
  static WorldShape capsule(const Vec3d& center, const Mat3d& rotation, double radius,
                            double half_segment);
  static WorldShape cylinder(const Vec3d& center, const Mat3d& rotation, double radius,
                             double half_height);

  Kind kind() const { return kind_; }
  const Vec3d& center() const { return center_; }
  // Columns are the shape's local axes in the world.
  const Mat3d& rotation() const { return rotation_; }
  const Vec3d& half_extents() const { return half_extents_; }  // box
  double radius() const { return radius_; }                    // sphere, capsule, cylinder
  double half_length() const { return half_length_; }          // capsule segment, cylinder height
  bool same_dimensions(const WorldShape& other) const;
  // Of the smallest sphere about the centre that holds the shape.
  double bounding_radius() const;

  // Distance from the surface; negative inside.
  double signed_distance(const Vec3d& point) const;

  // The first point where a ray along a unit direction enters the shape, within max_distance.
  // Never reported: a shape that contains the origin, or whose surface the ray is leaving. A ray
  // starting on the surface (up to kSurfaceTolerance inside) that goes in is reported at 0.
  std::optional<RayEntry> ray_entry(const Vec3d& origin, const Vec3d& direction,
                                    double max_distance) const;

 private:
  Vec3d to_local(const Vec3d& point) const { return glm::transpose(rotation_) * (point - center_); }

  Kind kind_ = Kind::Sphere;
  Vec3d center_{0};
  Mat3d rotation_{1};
  Vec3d half_extents_{0};
  double radius_ = 0;
  double half_length_ = 0;
};

}  // namespace engine
