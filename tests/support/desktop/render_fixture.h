#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/renderer.h"
#include "platform/sdl/sdl_image_source.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/sdl/window.h"
#include "support/world_fixture.h"

namespace testing_support {

// A drawn frame: RGBA pixels addressed in screen pixels with the origin bottom-left, as the
// engine's screen positions are.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top

  struct Pixel {
    int r, g, b, a;
  };
  Pixel at(int x, int y) const;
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
// each test gets a fresh headless world drawn at the window's size (540 x 960).
class RenderTest : public WorldTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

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
