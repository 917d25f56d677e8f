/*
 * Expands quads into corner vertices on the CPU, uploads them afresh for each draw and issues one
 * indexed call. The constructor records the attribute layout and the index buffer in the vertex
 * array, so drawing only has to bind that array and refill the buffers. A current GL context is
 * needed from construction through destruction.
 */
#include "platform/gl/quad_batch.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::gl {
namespace {

// MeshLibrary's quad: corners in its order, two triangles (0 1 2) and (0 2 3), so each quad's
// pixels and the order they are blended in are those of the instanced draw.
constexpr std::array<Vec2, 4> kCorners{
    {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}};
constexpr std::array<uint32_t, 6> kQuadIndices{0, 1, 2, 0, 2, 3};

}  // namespace

QuadBatch::QuadBatch() {
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  corners_ = buffers[0];
  indices_ = buffers[1];
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, corners_);
  glEnableVertexAttribArray(0);
  // Captures the buffer bound to GL_ARRAY_BUFFER at this moment, so corners_ must be bound first;
  // later uploads into the same buffer need no new pointers.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, corner)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, first)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, second)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
  GLuint buffers[2] = {corners_, indices_};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao_);
}

void QuadBatch::ensure_indices(size_t quads) {
  if (quads <= index_quads_) return;
  // Doubling keeps rebuilds rare as counts creep up: from empty, 600 quads give 1024, or 6144
  // indices.
  size_t grown = index_quads_ ? index_quads_ : 256;
  while (grown < quads) grown *= 2;
  std::vector<uint32_t> indices;
  indices.reserve(grown * kQuadIndices.size());
  // Each quad's indices start four vertices further on: quad 2 gets 8 9 10 and 8 10 11.
  for (size_t quad = 0; quad < grown; ++quad)
    for (uint32_t i : kQuadIndices) indices.push_back(static_cast<uint32_t>(quad * 4 + i));
  // The element buffer is the vertex array's: bound with it.
  glBindVertexArray(vao_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  index_quads_ = grown;
}

void QuadBatch::draw(const std::vector<Quad>& quads) {
  if (quads.empty()) return;
  scratch_.clear();
  scratch_.reserve(quads.size() * kCorners.size());
  for (const Quad& quad : quads)
    for (Vec2 corner : kCorners) scratch_.push_back({corner, quad.first, quad.second});
  ensure_indices(quads.size());
  glBindVertexArray(vao_);
  // Unlike the element buffer, this binding is not part of the vertex array, so the upload must
  // bind it itself.
  glBindBuffer(GL_ARRAY_BUFFER, corners_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(Corner)),
               scratch_.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() * kQuadIndices.size()),
                 GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

}  // namespace engine::gl
