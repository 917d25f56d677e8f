#include "platform/sdl/image_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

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

bool save_png(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    Log::error("not writing " + file.string() + ": no picture to write");
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) {
    Log::error("cannot write " + file.string() + ": " + SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok) Log::error("cannot write " + file.string() + ": " + IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine::sdl
