#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Files the game ships in assets/, found by name. The folder is $RP_ASSETS_DIR when set, else
// the installed game's share/ folder beside the executable's bin/, else an assets/ folder in
// one of the executable's parent folders (a build tree), else the source tree's assets/.
class Resources {
 public:
  Resources();
  explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  void set_root(std::filesystem::path root) { root_ = std::move(root); }

  // The path of a shipped file, relative to the assets folder.
  std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
  bool exists(std::string_view relative) const;
  // A shipped file's text, or nothing (with an error line) when it cannot be read.
  std::optional<std::string> read_text(std::string_view relative) const;
  // A resource loaded by name ("Corvaro Settings") is the file resources/<name>.json.
  std::filesystem::path named(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

}  // namespace engine
