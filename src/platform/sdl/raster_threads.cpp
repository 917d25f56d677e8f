#include "platform/sdl/raster_threads.h"

#include <sched.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace engine::sdl {

std::optional<std::string> raster_threads_for(const char* user_value, int usable_cpus) {
  if (user_value && *user_value) return std::nullopt;
  if (usable_cpus <= 0) return std::nullopt;
  return std::to_string(usable_cpus);
}

int usable_cpu_count() {
#if defined(__linux__)
  // Machines with more CPUs than a cpu_set_t holds need a larger mask: grow it until the
  // kernel's fits.
  for (int cpus = CPU_SETSIZE; cpus <= 64 * CPU_SETSIZE; cpus *= 2) {
    cpu_set_t* mask = CPU_ALLOC(cpus);
    if (!mask) return 0;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, mask);
    const bool read = sched_getaffinity(0, size, mask) == 0;
    const int count = read ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (read) return count;
  }
#endif
  // Unknown (a browser has no affinity mask): the driver keeps its own count.
  return 0;
}

void choose_raster_threads() {
  const auto value = raster_threads_for(std::getenv("LP_NUM_THREADS"), usable_cpu_count());
  if (!value) return;
  if (setenv("LP_NUM_THREADS", value->c_str(), 0) != 0) {
    Log::error("could not set LP_NUM_THREADS; software GL keeps one thread per CPU");
  }
}

}  // namespace engine::sdl
