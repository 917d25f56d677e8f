#include "platform/physics/world_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Direction components below this count as parallel to a face or an axis.
constexpr double kParallel = 1e-12;

// Where a ray's line is inside a shape, in the shape's local frame: from `in` to `out`, entering
// through the faces listed (the one that defines `in` first).
struct Interval {
  double in = -kInfinity;
  double out = kInfinity;
  std::array<Vec3d, 3> faces{};
  int face_count = 0;

  void add_face(const Vec3d& normal) {
    if (face_count < 3) faces[face_count++] = normal;
  }
};

Vec3d unit_or(const Vec3d& v, const Vec3d& fallback) {
  const double length = glm::length(v);
  return length > 0 ? v / length : fallback;
}

// Slab of one axis: |p| <= half. False when the line runs outside it.
bool slab(double o, double d, double half, double& near, double& far) {
  if (std::abs(d) < kParallel) {
    near = -kInfinity;
    far = kInfinity;
    return std::abs(o) <= half;
  }
  const double t1 = (-half - o) / d;
  const double t2 = (half - o) / d;
  near = std::min(t1, t2);
  far = std::max(t1, t2);
  return true;
}

std::optional<Interval> box_interval(const Vec3d& o, const Vec3d& d, const Vec3d& half) {
  Interval iv;
  double near[3];
  for (int i = 0; i < 3; ++i) {
    double far = 0;
    if (!slab(o[i], d[i], half[i], near[i], far)) return std::nullopt;
    iv.in = std::max(iv.in, near[i]);
    iv.out = std::min(iv.out, far);
  }
  // The defining face first, then any other face met at the same point (an edge or a corner).
  int first = 0;
  for (int i = 1; i < 3; ++i)
    if (near[i] > near[first]) first = i;
  for (int k = 0; k < 3; ++k) {
    const int i = (first + k) % 3;
    if (std::isfinite(near[i]) && near[i] >= iv.in - kTieTolerance) {
      Vec3d normal(0);
      normal[i] = d[i] > 0 ? -1 : 1;
      iv.add_face(normal);
    }
  }
  return iv;
}

std::optional<Interval> sphere_interval(const Vec3d& o, const Vec3d& d, double radius) {
  const double b = glm::dot(o, d);
  const double c = glm::dot(o, o) - radius * radius;
  const double disc = b * b - c;
  if (disc < 0) return std::nullopt;
  const double s = std::sqrt(disc);
  Interval iv;
  iv.in = -b - s;
  iv.out = -b + s;
  iv.add_face(unit_or(o + d * iv.in, -d));
  return iv;
}

// The infinite cylinder about the y axis.
bool side_interval(const Vec3d& o, const Vec3d& d, double radius, double& in, double& out,
                   Vec3d& normal) {
  const double a = d.x * d.x + d.z * d.z;
  const double c = o.x * o.x + o.z * o.z - radius * radius;
  if (a < kParallel) {
    in = -kInfinity;
    out = kInfinity;
    return c <= 0;
  }
  const double b = o.x * d.x + o.z * d.z;
  const double disc = b * b - a * c;
  if (disc < 0) return false;
  const double s = std::sqrt(disc);
  in = (-b - s) / a;
  out = (-b + s) / a;
  const Vec3d p = o + d * in;
  normal = unit_or(Vec3d(p.x, 0, p.z), -d);
  return true;
}

std::optional<Interval> cylinder_interval(const Vec3d& o, const Vec3d& d, double radius,
                                          double half_height) {
  double side_in = 0, side_out = 0, cap_in = 0, cap_out = 0;
  Vec3d side_normal(0);
  if (!side_interval(o, d, radius, side_in, side_out, side_normal)) return std::nullopt;
  if (!slab(o.y, d.y, half_height, cap_in, cap_out)) return std::nullopt;
  Interval iv;
  iv.in = std::max(side_in, cap_in);
  iv.out = std::min(side_out, cap_out);
  const Vec3d cap_normal(0, d.y > 0 ? -1 : 1, 0);
  const bool side = std::isfinite(side_in) && side_in >= iv.in - kTieTolerance;
  const bool cap = std::isfinite(cap_in) && cap_in >= iv.in - kTieTolerance;
  if (side_in >= cap_in) {
    if (side) iv.add_face(side_normal);
    if (cap) iv.add_face(cap_normal);
  } else {
    if (cap) iv.add_face(cap_normal);
    if (side) iv.add_face(side_normal);
  }
  return iv;
}

// A capsule is the union of its two end spheres and the cylinder between them; the line meets
// the union in one interval.
std::optional<Interval> capsule_interval(const Vec3d& o, const Vec3d& d, double radius,
                                         double half_segment) {
  std::optional<Interval> result;
  auto merge = [&](Interval part) {
    if (result) {
      part.out = std::max(part.out, result->out);
      if (part.in >= result->in) {
        result->out = part.out;
        return;
      }
    }
    result = part;
  };
  for (double end : {half_segment, -half_segment})
    if (auto cap = sphere_interval(o - Vec3d(0, end, 0), d, radius)) merge(*cap);
  double side_in = 0, side_out = 0, slab_in = 0, slab_out = 0;
  Vec3d side_normal(0);
  if (side_interval(o, d, radius, side_in, side_out, side_normal) &&
      slab(o.y, d.y, half_segment, slab_in, slab_out)) {
    Interval core;
    core.in = std::max(side_in, slab_in);
    core.out = std::min(side_out, slab_out);
    if (core.in <= core.out) {
      if (std::isfinite(side_in) && side_in >= slab_in) {
        core.add_face(side_normal);
        merge(core);
      } else if (result) {
        // In through the cylinder's flat end, which lies inside an end sphere: that sphere
        // already gave the entry.
        result->out = std::max(result->out, core.out);
      }
    }
  }
  return result;
}

}  // namespace

Vec3d RayEntry::normal() const {
  if (face_count == 1) return faces[0];
  Vec3d sum(0);
  for (int i = 0; i < face_count; ++i) sum += faces[i];
  return unit_or(sum, faces[0]);
}

WorldShape WorldShape::box(const Vec3d& center, const Mat3d& rotation, const Vec3d& half_extents) {
  WorldShape s;
  s.kind_ = Kind::Box;
  s.center_ = center;
  s.rotation_ = rotation;
  s.half_extents_ = half_extents;
  return s;
}

WorldShape WorldShape::sphere(const Vec3d& center, double radius) {
  WorldShape s;
  s.kind_ = Kind::Sphere;
  s.center_ = center;
  s.radius_ = radius;
  return s;
}

WorldShape WorldShape::capsule(const Vec3d& center, const Mat3d& rotation, double radius,
                               double half_segment) {
  WorldShape s;
  s.kind_ = Kind::Capsule;
  s.center_ = center;
  s.rotation_ = rotation;
  s.radius_ = radius;
  s.half_length_ = half_segment;
  return s;
}

WorldShape WorldShape::cylinder(const Vec3d& center, const Mat3d& rotation, double radius,
                                double half_height) {
  WorldShape s;
  s.kind_ = Kind::Cylinder;
  s.center_ = center;
  s.rotation_ = rotation;
  s.radius_ = radius;
  s.half_length_ = half_height;
  return s;
}

bool WorldShape::same_dimensions(const WorldShape& other) const {
  return kind_ == other.kind_ && half_extents_ == other.half_extents_ && radius_ == other.radius_ &&
         half_length_ == other.half_length_;
}

double WorldShape::bounding_radius() const {
  switch (kind_) {
    case Kind::Box:
      return glm::length(half_extents_);
    case Kind::Sphere:
      return radius_;
    case Kind::Capsule:
      return radius_ + half_length_;
    case Kind::Cylinder:
      return std::hypot(radius_, half_length_);
  }
  return 0;
}

double WorldShape::signed_distance(const Vec3d& point) const {
  const Vec3d p = to_local(point);
  // Outside part plus (negative) inside part, for a box in 3 and a cylinder in 2 dimensions.
  auto rounded = [](auto q) {
    double largest = q[0];
    for (int i = 1; i < q.length(); ++i) largest = std::max(largest, q[i]);
    return glm::length(glm::max(q, decltype(q)(0))) + std::min(largest, 0.0);
  };
  switch (kind_) {
    case Kind::Box:
      return rounded(glm::abs(p) - half_extents_);
    case Kind::Sphere:
      return glm::length(p) - radius_;
    case Kind::Capsule:
      return glm::length(Vec3d(p.x, p.y - std::clamp(p.y, -half_length_, half_length_), p.z)) -
             radius_;
    case Kind::Cylinder:
      return rounded(glm::dvec2(std::hypot(p.x, p.z) - radius_, std::abs(p.y) - half_length_));
  }
  return 0;
}

std::optional<RayEntry> WorldShape::ray_entry(const Vec3d& origin, const Vec3d& direction,
                                              double max_distance) const {
  const Vec3d o = to_local(origin);
  const Vec3d d = glm::transpose(rotation_) * direction;
  std::optional<Interval> found;
  switch (kind_) {
    case Kind::Box:
      found = box_interval(o, d, half_extents_);
      break;
    case Kind::Sphere:
      found = sphere_interval(o, d, radius_);
      break;
    case Kind::Capsule:
      found = capsule_interval(o, d, radius_, half_length_);
      break;
    case Kind::Cylinder:
      found = cylinder_interval(o, d, radius_, half_length_);
      break;
  }
  if (!found || found->face_count == 0) return std::nullopt;
  const Interval& iv = *found;
  if (!(iv.in <= iv.out + kGrazeTolerance) || !std::isfinite(iv.in)) return std::nullopt;
  // How far behind its entry surface the origin lies: beyond the tolerance the ray starts inside
  // (the shape contains the origin, or the ray is on its way out).
  const double depth = iv.in < 0 ? iv.in * glm::dot(d, iv.faces[0]) : 0;
  if (depth > kSurfaceTolerance) return std::nullopt;
  const double t = std::max(iv.in, 0.0);
  if (t <= kTieTolerance && iv.out - t <= kGrazeTolerance) return std::nullopt;  // only touches
  if (t > max_distance) return std::nullopt;

  RayEntry entry;
  entry.distance = t;
  for (int i = 0; i < iv.face_count; ++i) entry.faces[i] = rotation_ * iv.faces[i];
  entry.face_count = iv.face_count;
  // At most three faces: a stable insertion sort, which (unlike std::stable_sort) needs no
  // scratch buffer from the heap.
  auto more_head_on = [&](const Vec3d& a, const Vec3d& b) {
    return glm::dot(direction, a) < glm::dot(direction, b) - 1e-12;
  };
  for (int i = 1; i < entry.face_count; ++i)
    for (int j = i; j > 0 && more_head_on(entry.faces[j], entry.faces[j - 1]); --j)
      std::swap(entry.faces[j], entry.faces[j - 1]);
  return entry;
}

}  // namespace engine
