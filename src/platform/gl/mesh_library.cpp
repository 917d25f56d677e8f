#include "platform/gl/mesh_library.h"

#include <cmath>
#include <vector>

#include "platform/core/math.h"

namespace engine::gl {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct Geometry {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    indices.insert(indices.end(), {a, b, c, a, c, d});
  }
};

// Faces are wound clockwise seen from outside. The engine is left-handed and so is GL's
// normalised device space, so the projection keeps that and the renderer culls with GL_CW.
void add_face(Geometry& g, Vec3 normal, Vec3 u, Vec3 v) {
  auto base = static_cast<uint32_t>(g.vertices.size());
  Vec3 c = normal * 0.5f;
  g.vertices.push_back({c - u * 0.5f - v * 0.5f, normal, {0, 1}});
  g.vertices.push_back({c - u * 0.5f + v * 0.5f, normal, {0, 0}});
  g.vertices.push_back({c + u * 0.5f + v * 0.5f, normal, {1, 0}});
  g.vertices.push_back({c + u * 0.5f - v * 0.5f, normal, {1, 1}});
  g.quad(base, base + 1, base + 2, base + 3);
}

Geometry box() {
  Geometry g;
  add_face(g, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
  add_face(g, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
  add_face(g, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  add_face(g, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  add_face(g, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  add_face(g, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
  return g;
}

// A grid through the given u and v lines (each rising from 0 to 1); `point(u, v)` gives
// position and normal there.
template <class PointFn>
Geometry grid(const std::vector<float>& us, const std::vector<float>& vs, PointFn point) {
  Geometry g;
  for (float v : vs)
    for (float u : us) {
      auto [p, n] = point(u, v);
      g.vertices.push_back({p, n, {u, v}});
    }
  const auto columns = static_cast<uint32_t>(us.size() - 1);
  for (uint32_t r = 0; r + 1 < vs.size(); ++r)
    for (uint32_t c = 0; c < columns; ++c) {
      uint32_t a = r * (columns + 1) + c, b = a + columns + 1;
      g.quad(a, b, b + 1, a + 1);
    }
  return g;
}

// Evenly spaced lines: 0, 1/cells, ..., 1.
std::vector<float> steps(int cells) {
  std::vector<float> lines;
  for (int i = 0; i <= cells; ++i) lines.push_back(static_cast<float>(i) / cells);
  return lines;
}

// A latitude-longitude grid; `point(u, v)` gives position and normal for u, v in 0..1.
template <class PointFn>
Geometry grid(int columns, int rows, PointFn point) {
  return grid(steps(columns), steps(rows), point);
}

Geometry sphere() {
  return grid(32, 18, [](float u, float v) {
    float theta = u * 2 * kPi, phi = v * kPi;
    Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
    return std::pair{n * 0.5f, n};
  });
}

// A rounded box: each face of the unit cube as a grid, every point pulled in to a core box and
// pushed out again by the corner radius along its own normal, so edges and corners are round.
Geometry rounded_box() {
  constexpr float kRadius = 0.14f;
  constexpr int kCells = 14;
  const Vec3 core(0.5f - kRadius);
  Geometry g;
  const Vec3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  // Only the rounded rim of a face bends: a single cell spans its flat middle, from the first
  // line past the rim to the last one before it, which keeps the shape and leaves an eighth
  // of the (on screen, tiny) triangles.
  const float rim = kRadius + 1.0f / kCells;
  std::vector<float> lines;
  for (float line : steps(kCells))
    if (line < rim || line > 1 - rim) lines.push_back(line);
  for (const auto& [n, u, v] : faces) {
    Geometry face = grid(lines, lines, [&, n = n, u = u, v = v](float s, float t) {
      Vec3 p = n * 0.5f + u * (s - 0.5f) + v * (t - 0.5f);
      Vec3 inner = glm::clamp(p, -core, core);
      Vec3 normal = glm::normalize(p - inner);
      return std::pair{inner + normal * kRadius, normal};
    });
    auto base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), face.vertices.begin(), face.vertices.end());
    for (uint32_t i : face.indices) g.indices.push_back(base + i);
  }
  return g;
}

void add_disc(Geometry& g, float y, float normal_y, int segments) {
  auto centre = static_cast<uint32_t>(g.vertices.size());
  g.vertices.push_back({{0, y, 0}, {0, normal_y, 0}, {0.5f, 0.5f}});
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    Vec3 p{std::sin(a) * 0.5f, y, std::cos(a) * 0.5f};
    g.vertices.push_back({p, {0, normal_y, 0}, {p.x + 0.5f, p.z + 0.5f}});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = centre + 1 + i, b = a + 1;
    if (normal_y > 0)
      g.indices.insert(g.indices.end(), {centre, a, b});
    else
      g.indices.insert(g.indices.end(), {centre, b, a});
  }
}

Geometry cylinder() {
  constexpr int kSegments = 32;
  Geometry g = grid(kSegments, 1, [](float u, float v) {
    float a = u * 2 * kPi;
    Vec3 n{std::sin(a), 0, std::cos(a)};
    return std::pair{Vec3(n.x * 0.5f, 0.5f - v, n.z * 0.5f), n};
  });
  add_disc(g, 0.5f, 1, kSegments);
  add_disc(g, -0.5f, -1, kSegments);
  return g;
}

Geometry capsule() {
  return grid(32, 24, [](float u, float v) {
    float theta = u * 2 * kPi, phi = v * kPi;
    Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
    Vec3 p = n * 0.5f;
    p.y += n.y >= 0 ? 0.5f : -0.5f;
    return std::pair{p, n};
  });
}

Geometry plane() {
  Geometry g;
  add_face(g, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  for (auto& v : g.vertices) v.position.y = 0;
  return g;
}

Geometry quad() {
  Geometry g;
  add_face(g, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
  for (auto& v : g.vertices) v.position.z = 0;
  return g;
}

MeshLibrary::Mesh upload(const Geometry& g) {
  MeshLibrary::Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex)),
               g.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * 4),
               g.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
  m.index_count = static_cast<GLsizei>(g.indices.size());
  return m;
}

}  // namespace

MeshLibrary::MeshLibrary() {
  meshes_[static_cast<int>(MeshShape::Box)] = upload(box());
  meshes_[static_cast<int>(MeshShape::Sphere)] = upload(sphere());
  meshes_[static_cast<int>(MeshShape::Cylinder)] = upload(cylinder());
  meshes_[static_cast<int>(MeshShape::Capsule)] = upload(capsule());
  meshes_[static_cast<int>(MeshShape::Plane)] = upload(plane());
  meshes_[static_cast<int>(MeshShape::Quad)] = upload(quad());
  meshes_[static_cast<int>(MeshShape::RoundedBox)] = upload(rounded_box());
}

MeshLibrary::~MeshLibrary() {
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
}

Vec3 MeshLibrary::half_extents(MeshShape shape) {
  switch (shape) {
    case MeshShape::Capsule:
      return {0.5f, 1, 0.5f};
    case MeshShape::Plane:
      return {0.5f, 0, 0.5f};
    case MeshShape::Quad:
      return {0.5f, 0.5f, 0};
    default:
      return Vec3(0.5f);
  }
}

}  // namespace engine::gl
