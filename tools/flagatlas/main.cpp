// Makes assets/flags/: one atlas picture of every country's flag and its glyph table (each
// glyph's name, code and cell), ordered by country name.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "atlas.h"

namespace {

namespace fs = std::filesystem;
using flagatlas::Country;
using flagatlas::Pixels;

// Returns false with `out` untouched if decoding or conversion fails; both surfaces are freed on
// the paths where they exist.
bool load_png(const fs::path& file, Pixels& out) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return false;
  // Whatever the PNG's own format, this gives 32-bit pixels, which lie in memory as R, G, B, A on
  // a little-endian machine, the order Pixels uses.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  // Copied row by row because a surface's pitch may be larger than width * 4, while Pixels has no
  // gaps between rows.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(out.width) * 4);
  SDL_FreeSurface(rgba);
  return true;
}

bool save_png(const Pixels& picture, const fs::path& file) {
  // SDL wants a writable pointer and the surface borrows this buffer instead of copying it, so
  // `bytes` has to outlive `s`.
  std::vector<uint8_t> bytes = picture.rgba;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      bytes.data(), picture.width, picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_ABGR8888);
  const bool ok = s && IMG_SavePNG(s, file.c_str()) == 0;
  if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace

// Reads the country table, loads and shrinks each flag, sorts the list, then writes the atlas and
// the glyph table from that same order. Exits with 2 for wrong usage and 1 for a failure it
// reports; a country without a flag is just left out.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: flagatlas FLAGS_DIR ISO_3166-1.json OUT_DIR\n");
    return 2;
  }
  const fs::path flags_dir = argv[1], codes_file = argv[2], out_dir = argv[3];
  std::ifstream codes_in(codes_file);
  // With exceptions turned off, bad JSON or a file that can't be opened gives a discarded value,
  // which the next test catches.
  const nlohmann::json codes = nlohmann::json::parse(codes_in, nullptr, false);
  if (codes.is_discarded() || !codes.contains("3166-1")) {
    std::fprintf(stderr, "flagatlas: %s is not the ISO 3166-1 table\n", codes_file.c_str());
    return 1;
  }
  if (IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "flagatlas: no PNG support: %s\n", IMG_GetError());
    return 1;
  }

  // The same layout sizes the flags, packs them and computes the glyph positions, so the three
  // agree.
  const flagatlas::Layout layout;
  std::vector<Country> countries;
  for (const auto& entry : codes["3166-1"]) {
    Country country;
    country.code = entry.value("alpha_2", "");
    // The everyday name where the table has one ("Bolivia", not "Bolivia, Plurinational State of").
    country.name = entry.value("common_name", entry.value("name", ""));
    // Flag files are looked up by lower-case code: "SE" loads se.png.
    std::string file = country.code;
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    Pixels source;
    if (country.code.empty() || !load_png(flags_dir / (file + ".png"), source)) {
      std::fprintf(stderr, "flagatlas: no flag for %s (%s); left out\n", country.name.c_str(),
                   country.code.c_str());
      continue;
    }
    // Every flag is stretched to the same 48 x 36 whatever its proportions, which lets pack copy
    // pixels one to one.
    country.flag = flagatlas::shrink(source, layout.flag_w, layout.flag_h);
    countries.push_back(std::move(country));
  }
  std::sort(countries.begin(), countries.end(), [](const Country& a, const Country& b) {
    const std::string ka = flagatlas::sort_key(a.name), kb = flagatlas::sort_key(b.name);
    // Names with equal keys, such as two that differ only in accents or case, fall back to their
    // raw bytes, so their order doesn't depend on the input.
    return ka != kb ? ka < kb : a.name < b.name;
  });

  fs::create_directories(out_dir);
  // The list must not change order from here on, since the glyph loop below works out cells from
  // the same indices.
  const Pixels atlas = flagatlas::pack(countries, layout);
  if (!save_png(atlas, out_dir / "flags.png")) {
    std::fprintf(stderr, "flagatlas: cannot write the atlas: %s\n", SDL_GetError());
    return 1;
  }
  nlohmann::json table;
  table["texture"] = "flags/flags.png";
  nlohmann::json glyphs = nlohmann::json::array();
  for (size_t i = 0; i < countries.size(); ++i) {
    // The same cell arithmetic as pack, moved in by the pad so the glyph covers the flag without
    // its repeated edge. Index 17 is column 1, row 1: x = 52 + 2 = 54 and y = 40 + 2 = 42.
    const int x = static_cast<int>(i) % layout.columns * layout.cell_w() + layout.pad;
    const int y = static_cast<int>(i) / layout.columns * layout.cell_h() + layout.pad;
    glyphs.push_back({{"name", countries[i].name},
                      {"code", countries[i].code},
                      {"x", x},
                      {"y", y},
                      {"w", layout.flag_w},
                      {"h", layout.flag_h}});
  }
  // One glyph a line, so a change to the list reads as a short diff.
  std::ofstream out(out_dir / "flags.json");
  // The outer object is written by hand to control the line breaks, while dump() quotes and
  // escapes the values; the last glyph gets no comma, as JSON requires.
  out << "{\"texture\": " << table["texture"].dump() << ", \"width\": " << atlas.width
      << ", \"height\": " << atlas.height << ",\n \"glyphs\": [\n";
  for (size_t i = 0; i < glyphs.size(); ++i)
    out << "  " << glyphs[i].dump() << (i + 1 < glyphs.size() ? ",\n" : "\n");
  out << " ]}\n";
  std::printf("flagatlas: %zu flags, atlas %d x %d\n", countries.size(), atlas.width, atlas.height);
  IMG_Quit();
  return 0;
}
