#pragma once

namespace app {

// The game's headless commands (the demo, the level check) run in a program without the
// desktop libraries, which starts in a fraction of the time; what needs a window is handed
// over to the desktop program built next to it, with the same command line. Returns only when
// the hand-over failed (after logging why).
void hand_over_to_desktop(const char* program, char** argv);

}  // namespace app
