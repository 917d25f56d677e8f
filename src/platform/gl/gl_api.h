#pragma once

// The GL entry points: epoxy's loader on the desktop; in a browser, WebGL 2 through the
// GLES 3 headers (its functions are linked in, nothing is loaded).
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
