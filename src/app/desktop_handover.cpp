#include "app/desktop_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/log.h"

namespace app {

void hand_over_to_desktop(const char* program, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    engine::Log::error("cannot find the desktop program: " + error.message());
    return;
  }
  const std::string desktop = (self.parent_path() / program).string();
  // The arguments go through as they are, to the program beside this one: no shell, no search.
  char* const original = argv[0];
  argv[0] = const_cast<char*>(desktop.c_str());
  execv(desktop.c_str(), argv);
  argv[0] = original;
  engine::Log::error("cannot start " + desktop + ": " + std::strerror(errno));
}

}  // namespace app
