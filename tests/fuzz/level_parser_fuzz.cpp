// libFuzzer harness over the level parser: whatever the bytes, it returns a level or one error
// line naming the file, and never crashes, leaks or trips the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/level/level_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const app::LevelParseResult result = app::parse_level(text, "levels/fuzz.json");
  if (result.level) {
    if (!result.error.empty() || result.level->targets.empty() || !result.level->top_wall())
      std::abort();
  } else {
    if (result.error.rfind("levels/fuzz.json: ", 0) != 0) std::abort();
    if (result.error.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
