#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine::web {

// The game's data folder kept in the browser's IndexedDB. The folder is an in-memory file
// system while the page runs: mount() fills it from IndexedDB before the game reads anything,
// and every change the game makes is written back right after the frame that made it (and when
// the page is hidden or closed), so a write the game counted as done outlives the tab.
class BrowserStorage {
 public:
  // Mounts `folder` on IndexedDB and calls `ready` once its stored files are in place (also when
  // IndexedDB cannot be used: the game then runs on the in-memory folder, with a log line).
  // `name` (the game's folder name) begins the keys of the write-backs journalled in
  // localStorage.
  static void mount(const std::filesystem::path& folder, const std::string& name,
                    std::function<void()> ready);

  // Once a frame: writes the folder back when a file in it was written, truncated, renamed or
  // removed since the last write-back.
  static void after_frame();
  // Writes the folder back now (the page is being hidden or closed).
  static void flush();

  // Completed write-backs so far (for tests and the page's status).
  static int saved_count();
};

}  // namespace engine::web
