#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/renderer.h"
#include "platform/scene/play_area.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"
#include "support/world_fixture.h"

namespace testing_support {

// A drawn frame: RGBA pixels addressed in screen pixels with the origin bottom-left, as the
// engine's screen positions are. The screen is the window's play area; window_at reaches the
// whole window, bars included.
struct Frame {
  int width = 0, height = 0;  // the screen
  engine::PlayArea area;      // where the screen lies in the window
  int window_width = 0, window_height = 0;
  std::vector<uint8_t> rgba;  // the window's rows from the top

  struct Pixel {
    int r, g, b, a;
  };
  Pixel at(int x, int y) const;
  Pixel window_at(int x, int y) const;
  Pixel at(engine::Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
  bool contains(engine::Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
  }
  // How far two pixels are apart (largest channel difference).
  static int distance(Pixel a, Pixel b);
  // Pixels inside a screen rectangle that differ from `other` by more than `threshold`.
  int changed_in(const Frame& other, engine::Rect rect, int threshold = 40) const;
  bool save(const std::string& file) const;
};

// One hidden window and renderer for the whole test binary (making a GL context is slow);
// each test gets a fresh headless world drawn at the window's size (540 x 960 unless the test
// asks for another with use_window).
class RenderTest : public WorldTest {
 protected:
  static constexpr int kWindowWidth = 540, kWindowHeight = 960;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  // Draws into a window of this size from now on (a new window and renderer when it differs);
  // the world's screen becomes its play area.
  void use_window(int width, int height);

  // Steps `frames` frames of 1/60 s, drawing each, and returns the last one.
  Frame render(int frames = 1);
  // Draws the world as it is, without stepping it (so nothing moves between two draws).
  Frame draw();
  static engine::gl::Renderer& renderer() { return *renderer_; }

  static inline std::unique_ptr<engine::sdl::Window> window_;
  static inline engine::sdl::SdlImageSource images_;
  static inline std::unique_ptr<engine::sdl::TtfGlyphSource> glyphs_;
  static inline std::unique_ptr<engine::gl::Renderer> renderer_;
};

}  // namespace testing_support
