#include "support/desktop/render_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sdl/image_file.h"

namespace testing_support {

Frame::Pixel Frame::at(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

int Frame::distance(Pixel a, Pixel b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int Frame::changed_in(const Frame& other, engine::Rect rect, int threshold) const {
  int count = 0;
  const int x0 = std::max(0, static_cast<int>(rect.min.x)),
            x1 = std::min(width, static_cast<int>(rect.max.x));
  const int y0 = std::max(0, static_cast<int>(rect.min.y)),
            y1 = std::min(height, static_cast<int>(rect.max.y));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (distance(at(x, y), other.at(x, y)) > threshold) ++count;
  return count;
}

bool Frame::save(const std::string& file) const {
  return engine::sdl::save_png(file, width, height, rgba);
}

void RenderTest::SetUpTestSuite() {
  if (window_) return;
  window_ =
      std::make_unique<engine::sdl::Window>(engine::sdl::WindowOptions{"tests", 540, 960, true});
  if (!window_->ok()) return;
  glyphs_ = std::make_unique<engine::sdl::TtfGlyphSource>();
  renderer_ =
      std::make_unique<engine::gl::Renderer>(window_->gles(), RP_ASSETS_DIR, images_, *glyphs_);
}

void RenderTest::TearDownTestSuite() {}

void RenderTest::SetUp() {
  ASSERT_TRUE(window_ && window_->ok())
      << "no offscreen GL window: " << (window_ ? window_->error() : "none");
  world.screen() = {window_->drawable_width(), window_->drawable_height()};
}

Frame RenderTest::render(int frames) {
  for (int i = 1; i < frames; ++i) {
    world.step(1.0f / 60.0f);
    renderer_->render(world, world.screen().width, world.screen().height);
  }
  world.step(1.0f / 60.0f);
  return draw();
}

Frame RenderTest::draw() {
  Frame frame;
  frame.width = world.screen().width;
  frame.height = world.screen().height;
  renderer_->render(world, frame.width, frame.height);
  frame.rgba = renderer_->read_pixels(frame.width, frame.height);
  if (const char* folder = std::getenv("RP_TEST_FRAMES")) {
    // Saved for a look by eye: RP_TEST_FRAMES=/tmp ctest ...
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    frame.save(std::string(folder) + "/" + info->test_suite_name() + "." + info->name() + ".png");
  }
  return frame;
}

}  // namespace testing_support
