// Settings every desktop test runs with, whoever starts the binary.
#include <cstdlib>

namespace {

// Draw offscreen and play to no device unless told otherwise: the tests need no X server
// and no sound card. Set before any test starts SDL.
const bool kHeadlessDrivers = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace

// Mesa and SDL unload their drivers before exit, leaving a few hundred bytes that the leak
// checker can only report as "unknown module". Leak checking is off for this binary alone;
// AddressSanitizer still catches every memory error in it.
extern "C" int __lsan_is_turned_off() {
  return 1;
}
