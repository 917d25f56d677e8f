// The GL texture cache: pictures named by file are read when first drawn and kept in the GL.

#include "platform/gl/texture_cache.h"

#include <gtest/gtest.h>

#include "platform/sdl/sdl_image_source.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

// The render fixture only lends its GL context.
using TextureCacheTest = RenderTest;

TEST_F(TextureCacheTest, AFilePictureLivesInTheGlAloneAndAnotherCacheReadsItAgain) {
  const engine::sdl::SdlImageSource images;
  auto texture = std::make_shared<engine::Texture>();
  texture->name = "textures/splat_3.png";
  {
    engine::gl::TextureCache first(RP_ASSETS_DIR, images);
    EXPECT_NE(first.get(texture), first.white());
  }
  EXPECT_GT(texture->width, 0);
  EXPECT_GT(texture->height, 0);
  EXPECT_TRUE(texture->rgba.empty()) << "the decoded pixels are not kept on the CPU";

  // A second renderer's cache (a new window) still finds the picture: from its file.
  engine::gl::TextureCache second(RP_ASSETS_DIR, images);
  EXPECT_NE(second.get(texture), second.white());

  // Pixels made in code are the picture itself: they stay.
  auto made = std::make_shared<engine::Texture>();
  made->name = "made";
  made->width = made->height = 1;
  made->rgba = {1, 2, 3, 255};
  EXPECT_NE(second.get(made), second.white());
  EXPECT_EQ(made->rgba.size(), 4u);
}

}  // namespace
}  // namespace testing_support
