#pragma once

#include <string>

#include "platform/scene/play_area.h"

struct SDL_Window;

namespace engine::sdl {

struct WindowOptions {
  std::string title;  // the game's
  int width = 540;    // in screen coordinates; the drawable may be larger on high-DPI screens
  int height = 960;
  bool hidden = false;  // no visible window (screenshots, tests)
};

// The game's window with its OpenGL context: GL ES 3.0 where the driver offers it, else a
// desktop 3.3 core context (the shaders are written for both). Owns SDL's video subsystem.
class Window {
 public:
  // Opens the window; on failure ok() is false and error() says why (no exception).
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return context_ != nullptr; }
  const std::string& error() const { return error_; }
  // True for a GL ES context; shaders get "#version 300 es" then, "#version 330 core" else.
  bool gles() const { return gles_; }
  // The drawable's size in pixels (what glViewport wants).
  int drawable_width() const;
  int drawable_height() const;
  // Where in the drawable the game shows (the world's screen is its size).
  PlayArea play_area() const { return PlayArea::fit(drawable_width(), drawable_height()); }
  void swap();
  SDL_Window* handle() const { return window_; }

 private:
  bool create_context(bool gles);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  std::string error_;
};

}  // namespace engine::sdl
