#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

// A routine that waits and continues, written as a C++20 coroutine:
//
//   engine::Routine GameSettings::StartUp() {
//     co_await engine::wait_seconds(1);
//     ...
//   }
//   start_routine(StartUp());
//
// The frame loop resumes it; it stops for good when its component's object is deactivated or
// removed. A routine runs up to its first wait inside start_routine.
class Routine {
 public:
  struct promise_type {
    // What the routine is waiting for when suspended.
    float wait_seconds = 0;
    bool wait_frame = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the runner.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// co_await wait_seconds(s): continue in the first frame at least s seconds of game time later.
struct wait_seconds {
  explicit wait_seconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait_seconds = seconds;
    h.promise().wait_frame = false;
  }
  void await_resume() const noexcept {}
};

// co_await wait_frame(): continue in the next frame.
struct wait_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait_seconds = 0;
    h.promise().wait_frame = true;
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
