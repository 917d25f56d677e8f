#include "platform/sdl/image_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace engine::sdl {

TexturePtr load_texture(const std::filesystem::path& file, std::string name) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    Log::error("cannot read picture " + file.string() + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::error("cannot convert picture " + file.string() + ": " + SDL_GetError());
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = name.empty() ? file.stem().string() : std::move(name);
  texture->width = rgba->w;
  texture->height = rgba->h;
  texture->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&texture->rgba[static_cast<size_t>(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return texture;
}

namespace {

// libpng reports a failure by a long jump back to here. The function holds nothing a C++
// exception would have to clean up (a web build's exceptions and long jumps may not meet in
// one function), so it stays apart from the caller's strings.
[[gnu::noinline]] bool write_png(png_structp png, png_infop info, FILE* out, int width, int height,
                                 const uint8_t* rgba) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, out);
  // Screenshots are written once and looked at: fast compression over the smallest file.
  // Unfiltered rows: the game's flat colours and gradients repeat byte for byte along a row,
  // which the fastest level finds as well as in the differences the SUB filter made, so the
  // picture comes out both sooner (no filter pass) and smaller (220 against 254 KB for a
  // level at 540x960).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool save_png(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    Log::error("not writing " + file.string() + ": no picture to write");
    return false;
  }
  FILE* out = std::fopen(file.string().c_str(), "wb");
  if (!out) {
    Log::error("cannot write " + file.string() + ": " + std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && write_png(png, info, out, width, height, rgba.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) Log::error("cannot write " + file.string());
  return ok;
}

}  // namespace engine::sdl
