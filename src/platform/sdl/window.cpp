#include "platform/sdl/window.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/core/log.h"
#include "platform/sdl/raster_threads.h"

namespace engine::sdl {

Window::Window(const WindowOptions& options) {
  // Before SDL loads the GL driver, which reads it once.
  choose_raster_threads();
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touch screens drive the one pointer through finger events; no synthetic mouse copies.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no video: ") + SDL_GetError();
    return;
  }
  // With no display SDL falls back to drawing offscreen: a window meant to be seen would then
  // run invisibly for ever. Only a caller who asked for that driver gets it.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const bool invisible = driver == "offscreen" || driver == "dummy";
  if (invisible && !options.hidden && !SDL_getenv("SDL_VIDEODRIVER")) {
    error_ = "no display to show the window on (SDL chose the \"" + driver +
             "\" video driver); --screenshot FILE.png or --demo run without one";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  for (bool gles : {true, false}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (window_ && create_context(gles)) break;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    error_ = std::string("no OpenGL context: ") + SDL_GetError();
    return;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  // Vsync where there is a display; the frame loop caps the rate itself either way.
  SDL_GL_SetSwapInterval(1);
}

bool Window::create_context(bool gles) {
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return false;
  gles_ = gles;
  return true;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::drawable_width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawable_height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace engine::sdl
