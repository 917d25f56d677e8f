// Quads drawn as one list of corners: every quad whole, in its place and colour, whatever the
// count, as the index list grows and is used again for fewer.

#include "platform/gl/quad_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/shader_program.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Vec4;
using engine::gl::QuadBatch;
using engine::gl::ShaderProgram;

// Each quad: its centre and half size in clip space, and its colour.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_place;
layout(location = 4) in vec4 i_color;
flat out vec4 v_color;
void main() {
  v_color = i_color;
  gl_Position = vec4(i_place.xy + a_position.xy * 2.0 * i_place.zw, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
flat in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// A grid of cells over the window, a quad of half the cell's size in the middle of each.
constexpr int kColumns = 30, kRows = 40;    // cells of 18 x 24 pixels at 540 x 960
constexpr int kCellWidth = 540 / kColumns;  // the test window's size
constexpr int kCellHeight = 960 / kRows;

Frame::Pixel colour_of(int index) {
  return {index % 256, index / 256, 255, 255};
}

class QuadBatchTest : public RenderTest {
 protected:
  Frame draw_cells(QuadBatch& batch, ShaderProgram& program, int count) {
    std::vector<QuadBatch::Quad> quads;
    for (int i = 0; i < count; ++i) {
      const float x = -1 + (2.0f / kColumns) * (i % kColumns + 0.5f);
      const float y = -1 + (2.0f / kRows) * (i / kColumns + 0.5f);
      const Frame::Pixel c = colour_of(i);
      quads.push_back({{x, y, 0.5f / kColumns, 0.5f / kRows},
                       Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1)});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.use();
    batch.draw(quads);
    Frame frame;
    frame.width = frame.window_width = kWindowWidth;
    frame.height = frame.window_height = kWindowHeight;
    frame.area = {0, 0, kWindowWidth, kWindowHeight};
    frame.rgba = renderer().read_pixels(kWindowWidth, kWindowHeight);
    return frame;
  }
};

TEST_F(QuadBatchTest, EveryQuadIsDrawnWholeInItsPlaceAsTheListGrowsAndShrinks) {
  ShaderProgram program("cells", kVertex, kFragment, window_->gles());
  ASSERT_TRUE(program.ok());
  QuadBatch batch;
  // Fewer than the first index list holds, many more (it grows), then a few (it is reused).
  for (int count : {100, kColumns * kRows, 7}) {
    const Frame frame = draw_cells(batch, program, count);
    for (int i = 0; i < kColumns * kRows; ++i) {
      const int left = (i % kColumns) * kCellWidth, bottom = (i / kColumns) * kCellHeight;
      const Frame::Pixel wanted = i < count ? colour_of(i) : Frame::Pixel{0, 0, 0, 255};
      // The four quarters the quad's diagonals cut it into (two corners paired wrongly leave
      // one of them out), and the cell's corner, outside every quad.
      for (auto [u, v] : {std::pair{0.5f, 0.32f}, {0.5f, 0.68f}, {0.32f, 0.5f}, {0.68f, 0.5f}}) {
        const Frame::Pixel got = frame.at(left + static_cast<int>(u * kCellWidth),
                                          bottom + static_cast<int>(v * kCellHeight));
        ASSERT_EQ(Frame::distance(got, wanted), 0)
            << count << " quads: cell " << i << " at (" << u << ", " << v << ") is " << got.r << ","
            << got.g << "," << got.b;
      }
      EXPECT_EQ(Frame::distance(frame.at(left + 1, bottom + 1), {0, 0, 0, 255}), 0)
          << count << " quads: cell " << i << " painted outside its quad";
    }
  }
}

}  // namespace
}  // namespace testing_support
