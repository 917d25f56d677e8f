// How many rasteriser threads the software GL driver is asked for.

#include "platform/sdl/raster_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {
namespace {

using engine::sdl::raster_threads_for;

TEST(RasterThreadsTest, OneThreadPerUsableCpuUnlessTheUserChose) {
  const struct {
    const char* user_value;
    int usable_cpus;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, 2, "2"},            // pinned to two of many CPUs
      {nullptr, 1, "1"},            // one CPU
      {nullptr, 15, "15"},          // the whole machine
      {nullptr, 2048, "2048"},      // a mask larger than one cpu_set_t
      {"", 4, "4"},                 // set but empty: not a choice
      {"8", 2, std::nullopt},       // the user's own value is kept
      {"0", 2, std::nullopt},       // even "draw in the calling thread"
      {nullptr, 0, std::nullopt},   // the mask could not be read: the driver's default
      {nullptr, -1, std::nullopt},  // nor a nonsense count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user_value ? c.user_value : "(unset)") + " / " +
                 std::to_string(c.usable_cpus));
    EXPECT_EQ(raster_threads_for(c.user_value, c.usable_cpus), c.expected);
  }
}

TEST(RasterThreadsTest, SetsTheAffinityMasksCountAndKeepsAUsersValue) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;

  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  const int in_mask = CPU_COUNT(&mask);
  EXPECT_EQ(engine::sdl::usable_cpu_count(), in_mask);
  int first = 0;
  while (!CPU_ISSET(first, &mask)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = engine::sdl::usable_cpu_count();
  ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
  EXPECT_EQ(pinned, 1);

  unsetenv("LP_NUM_THREADS");
  engine::sdl::choose_raster_threads();
  ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
  EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::to_string(in_mask));

  setenv("LP_NUM_THREADS", "7", 1);
  engine::sdl::choose_raster_threads();
  EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), "7");

  if (saved)
    setenv("LP_NUM_THREADS", saved->c_str(), 1);
  else
    unsetenv("LP_NUM_THREADS");
}

}  // namespace
}  // namespace testing_support
