#include "platform/gl/font_atlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine::gl {
namespace {

constexpr int kPadding = 2;

const char* const kTitleFiles[] = {"Comfortaa-Bold.ttf", "Comfortaa-Regular.ttf"};
const char* const kBodyFiles[] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/comfortaa",
                                    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts"};

}  // namespace

Face face_named(const std::string& font) {
  return font == "title" ? Face::Title : Face::Body;
}

std::string find_font_file(Face face) {
  const auto& names = face == Face::Title ? kTitleFiles : kBodyFiles;
  std::vector<std::filesystem::path> folders{Resources().path("fonts")};
  for (const char* folder : kFontFolders) folders.emplace_back(folder);
  for (const char* name : names)
    for (const auto& folder : folders) {
      std::error_code error;
      if (std::filesystem::exists(folder / name, error)) return (folder / name).string();
    }
  // Anywhere under the system fonts (another distribution's layout).
  std::error_code error;
  for (const char* name : names)
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      if (it->path().filename() == name) return it->path().string();
  return "";
}

FontAtlas::FontAtlas() {
  if (TTF_Init() != 0) {
    Log::error(std::string("text cannot be drawn: ") + TTF_GetError());
    return;
  }
  ttf_ = true;
  for (Face face : {Face::Body, Face::Title}) {
    const int i = static_cast<int>(face);
    files_[i] = find_font_file(face);
    if (files_[i].empty()) continue;
    fonts_[i] = TTF_OpenFont(files_[i].c_str(), 32);
    current_size_[i] = 32;
    if (!fonts_[i]) Log::error("cannot open font " + files_[i] + ": " + TTF_GetError());
  }
  if (!fonts_[0] && fonts_[1]) std::swap(fonts_[0], fonts_[1]);  // any face beats none
  if (!fonts_[0]) {
    Log::error("no font found (install fonts-dejavu-core and fonts-comfortaa): text is not drawn");
    return;
  }
  if (!fonts_[1]) Log::error("no title font (install fonts-comfortaa): titles use the body face");
  std::vector<uint8_t> clear(static_cast<size_t>(kSize) * kSize * 4, 0);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               clear.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  reset();
}

FontAtlas::~FontAtlas() {
  for (TTF_Font* f : fonts_)
    if (f) TTF_CloseFont(f);
  if (texture_) glDeleteTextures(1, &texture_);
  if (ttf_) TTF_Quit();
}

void FontAtlas::reset() {
  glyphs_.clear();
  // A white block in the corner for plain rectangles.
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  pen_x_ = 4 + kPadding;
  pen_y_ = 0;
  shelf_height_ = 4;
  full_ = false;
}

void FontAtlas::begin_frame() {
  if (!full_) return;
  Log::info("glyph atlas filled up; starting it afresh");
  reset();
}

TTF_Font* FontAtlas::sized(Face face, int pixels) {
  int i = static_cast<int>(face);
  if (!fonts_[i]) i = 0;
  if (current_size_[i] != pixels) {
    TTF_SetFontSize(fonts_[i], pixels);
    current_size_[i] = pixels;
  }
  return fonts_[i];
}

Face FontAtlas::face_for(Face face, char32_t code) {
  if (face == Face::Title && fonts_[1] && !TTF_GlyphIsProvided32(fonts_[1], code))
    return Face::Body;
  return face;
}

FontAtlas::Metrics FontAtlas::metrics(Face face, int pixels) {
  if (!ok()) return {};
  TTF_Font* font = sized(face, pixels);
  return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font)),
          static_cast<float>(TTF_FontLineSkip(font))};
}

float FontAtlas::kerning(Face face, int pixels, char32_t left, char32_t right) {
  if (!ok() || face_for(face, left) != face_for(face, right)) return 0;
  return static_cast<float>(
      TTF_GetFontKerningSizeGlyphs32(sized(face_for(face, left), pixels), left, right));
}

const FontAtlas::Glyph& FontAtlas::glyph(Face face, int pixels, char32_t code) {
  static const Glyph kNone{};
  if (!ok()) return kNone;
  face = face_for(face, code);
  auto key = std::make_tuple(static_cast<int>(face), pixels, code);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  Glyph g;
  TTF_Font* font = sized(face, pixels);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance) != 0)
    return glyphs_[key] = g;
  g.advance = static_cast<float>(advance);
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, code, SDL_Color{255, 255, 255, 255});
  SDL_Surface* surface =
      rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (rendered) SDL_FreeSurface(rendered);
  if (!surface) return glyphs_[key] = g;

  // Trim the empty border, so the atlas holds only inked pixels.
  SDL_LockSurface(surface);
  auto alpha = [&](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
  };
  int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (alpha(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 >= x0) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (pen_x_ + w + kPadding > kSize) {
      pen_x_ = kPadding;
      pen_y_ += shelf_height_ + kPadding;
      shelf_height_ = 0;
    }
    if (pen_y_ + h + kPadding > kSize || w + 2 * kPadding > kSize) {
      full_ = true;  // drawn without this glyph; the atlas starts afresh next frame
      SDL_UnlockSurface(surface);
      SDL_FreeSurface(surface);
      return kNone;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = alpha(x0 + x, y0 + y);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, pen_x_, pen_y_, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.data());
    g.drawn = true;
    g.uv0 = Vec2(pen_x_, pen_y_) / static_cast<float>(kSize);
    g.uv1 = Vec2(pen_x_ + w, pen_y_ + h) / static_cast<float>(kSize);
    // A glyph reaching left of its pen is drawn shifted right by that much.
    g.left = static_cast<float>(x0 + std::min(0, minx));
    g.top = static_cast<float>(TTF_FontAscent(font) - y0);
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    pen_x_ += w + kPadding;
    shelf_height_ = std::max(shelf_height_, h);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return glyphs_[key] = g;
}

}  // namespace engine::gl
