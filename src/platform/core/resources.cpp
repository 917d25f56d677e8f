#include "platform/core/resources.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace engine {
namespace {

std::filesystem::path default_root() {
  if (const char* env = std::getenv("RP_ASSETS_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
#ifdef RP_INSTALLED_ASSETS
    // An installed game: bin/GAME finds share/GAME/ (RP_INSTALLED_ASSETS) beside bin/, wherever
    // the tree was put or moved to.
    const auto installed = (exe.parent_path() / RP_INSTALLED_ASSETS).lexically_normal();
    if (std::filesystem::is_directory(installed / "resources", ec)) return installed;
#endif
    // A build tree: the assets/ folder of the checkout the executable was built in.
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path()) {
      if (std::filesystem::is_directory(dir / "assets" / "resources", ec)) return dir / "assets";
    }
  }
#ifdef RP_ASSETS_DIR
  return RP_ASSETS_DIR;
#else
  return "assets";
#endif
}

}  // namespace

Resources::Resources() : root_(default_root()) {}

bool Resources::exists(std::string_view relative) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path(relative), ec);
}

std::optional<std::string> Resources::read_text(std::string_view relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  if (!in) {
    Log::error("cannot read asset " + path(relative).string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path Resources::named(std::string_view name) const {
  return std::filesystem::path("resources") / (std::string(name) + ".json");
}

}  // namespace engine
