// Settings every desktop test runs with, whoever starts the binary.
#include <cstdlib>

namespace {

// Draw offscreen and play to no device unless told otherwise: the tests need no X server
// and no sound card. Set before any test starts SDL. The software rasteriser draws on the
// test's own thread: its worker threads, still winding down at exit, could crash the leak
// checker's stop-the-world scan of the threads.
const bool kHeadlessDrivers = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  return true;
}();

}  // namespace

// SDL loads the graphics drivers (Mesa's EGL and DRI libraries) with each window and unloads
// them when it closes. A block such a driver keeps for the life of the process then has no module
// left to be named by, and the leak checker can neither place it nor let it pass. In this binary
// no library is unloaded, so the drivers' blocks stay reachable and every leak stays checked.
extern "C" int dlclose(void*) {
  return 0;
}
