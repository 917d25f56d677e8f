#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

// The software GL driver (llvmpipe) starts one rasteriser thread for every CPU of the machine,
// not for every CPU the process may run on: pinned to 2 of 15 CPUs it starts 15 threads that
// fight over the 2. The value its LP_NUM_THREADS should take: the CPUs the process may use,
// or nothing when the user set it themselves (their value wins) or the CPUs are unknown.
std::optional<std::string> raster_threads_for(const char* user_value, int usable_cpus);

// The number of CPUs in this process's affinity mask; 0 when it cannot be read.
int usable_cpu_count();

// Sets LP_NUM_THREADS from the above when the user has not. Call before the GL driver loads
// (before the first window) and before any other thread reads the environment. Hardware
// drivers ignore the variable.
void choose_raster_threads();

}  // namespace engine::sdl
