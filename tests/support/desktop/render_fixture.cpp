/*
 * Draws a test's world into an offscreen window and reads the pixels back for comparison. The
 * window, renderer and glyph source are static and outlive single tests; use_window replaces the
 * first two only when the size differs or opening failed. Stepping and drawing are separate, so a
 * test can draw the same moment twice.
 */
#include "support/desktop/render_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "app/level/game_identity.h"
#include "platform/sdl/image_file.h"

namespace testing_support {

// Clamps to the play area first and then shifts by its offset, so a position outside it reads the
// nearest edge pixel, not what lies around the area.
Frame::Pixel Frame::at(int x, int y) const {
  return window_at(std::clamp(x, 0, width - 1) + area.x, std::clamp(y, 0, height - 1) + area.y);
}

// Rows are stored from the top while y counts from the bottom: in a window 960 high, y = 0 is row
// 959.
Frame::Pixel Frame::window_at(int x, int y) const {
  x = std::clamp(x, 0, window_width - 1);
  y = std::clamp(y, 0, window_height - 1);
  const size_t i = (static_cast<size_t>(window_height - 1 - y) * window_width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Alpha is left out: (10, 20, 30) and (15, 10, 30) are 10 apart whatever their alpha.
int Frame::distance(Pixel a, Pixel b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The rectangle is cut to this frame and its far edges are excluded: x from 10 to 12 covers
// columns 10 and 11.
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
  return engine::sdl::save_png(file, window_width, window_height, rgba);
}

namespace {

void open_window(int width, int height, std::unique_ptr<engine::sdl::Window>& window,
                 std::unique_ptr<engine::gl::Renderer>& renderer,
                 const engine::sdl::SdlImageSource& images,
                 std::unique_ptr<engine::sdl::TtfGlyphSource>& glyphs) {
  renderer.reset();  // while its own context is current
  window.reset();
  window = std::make_unique<engine::sdl::Window>(
      engine::sdl::WindowOptions{"tests", width, height, true});
  // Leaves the renderer empty on failure, which the assertion in use_window then reports.
  if (!window->ok()) return;
  if (!glyphs)
    glyphs = std::make_unique<engine::sdl::TtfGlyphSource>(app::game_identity().title_font);
  renderer = std::make_unique<engine::gl::Renderer>(window->gles(), RP_ASSETS_DIR, images, *glyphs);
}

}  // namespace

void RenderTest::SetUpTestSuite() {
  if (!window_) open_window(kWindowWidth, kWindowHeight, window_, renderer_, images_, glyphs_);
}

// Left empty so that the next suite finds the window still open.
void RenderTest::TearDownTestSuite() {}

void RenderTest::SetUp() {
  use_window(kWindowWidth, kWindowHeight);
}

void RenderTest::use_window(int width, int height) {
  if (!window_ || !window_->ok() || window_->drawable_width() != width ||
      window_->drawable_height() != height)
    open_window(width, height, window_, renderer_, images_, glyphs_);
  // A fatal failure during SetUp makes GoogleTest skip the test body, so render and draw are not
  // reached without a renderer.
  ASSERT_TRUE(window_ && window_->ok() && renderer_)
      << "no offscreen GL window: " << (window_ ? window_->error() : "none");
  // The world's screen is the play area, not the whole window, which makes its positions match
  // Frame::at.
  const engine::PlayArea area = window_->play_area();
  world.screen() = {area.width, area.height};
}

Frame RenderTest::render(int frames) {
  // Draws all but the last frame without reading pixels back; with frames = 1 the loop is skipped.
  for (int i = 1; i < frames; ++i) {
    world.step(1.0f / 60.0f);
    renderer_->render(world, window_->drawable_width(), window_->drawable_height());
  }
  world.step(1.0f / 60.0f);
  return draw();
}

Frame RenderTest::draw() {
  Frame frame;
  frame.window_width = window_->drawable_width();
  frame.window_height = window_->drawable_height();
  frame.area = window_->play_area();
  frame.width = frame.area.width;
  frame.height = frame.area.height;
  renderer_->render(world, frame.window_width, frame.window_height);
  frame.rgba = renderer_->read_pixels(frame.window_width, frame.window_height);
  if (const char* folder = std::getenv("RP_TEST_FRAMES")) {
    // Saved for a look by eye: RP_TEST_FRAMES=/tmp ctest ...
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the test, so a later draw in the same test overwrites the earlier picture.
    frame.save(std::string(folder) + "/" + info->test_suite_name() + "." + info->name() + ".png");
  }
  return frame;
}

}  // namespace testing_support
