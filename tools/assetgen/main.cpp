// Makes the game's pictures and sounds: `assetgen <assets folder>` writes textures/ and
// sounds/ there. The output is committed; run it again after changing a recipe.

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "sounds.h"
#include "textures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen <assets folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  std::filesystem::create_directories(root + "/textures");
  std::filesystem::create_directories(root + "/sounds");
  bool ok =
      assetgen::write_textures(root + "/textures") && assetgen::write_sounds(root + "/sounds");
  std::printf(ok ? "assetgen: wrote %s/textures and %s/sounds\n" : "assetgen: failed\n",
              root.c_str(), root.c_str());
  return ok ? 0 : 1;
}
