/*
 * Turns SDL's queued events into the world's input at each call of pump(). Mouse and finger share
 * one pointer: mouse_down_ and finger_ record which of them holds it, and a press from the other
 * is ignored until it lifts. Positions pass through to_pointer() or finger_to_pointer(), which
 * flip SDL's downward y and map into the play area. Once the queue is drained, text input is
 * switched to match what the world's input asks for. A quit event makes pump() return false.
 */
#include "platform/sdl/event_pump.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

#include "platform/scene/world.h"
#include "platform/sdl/window.h"

namespace engine::sdl {
namespace {

std::optional<Key> key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_p:
      return Key::P;
    case SDLK_KP_PLUS:
      return Key::KeypadPlus;
    case SDLK_KP_MINUS:
      return Key::KeypadMinus;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Escape;  // a phone's back button
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_F3:
      return Key::DebugView;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool EventPump::pump(World& world) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(world, event);
  // Runs even when no event came, since a field may have started or stopped asking since the last
  // call.
  follow_text_input(world.input());
  return !quit_;
}

void EventPump::follow_text_input(const Input& input) {
  // Typed text flows only while a field asks for it: on a phone this brings up the on-screen
  // keyboard, which SDL places clear of the field's rectangle.
  const bool wanted = input.text_input_wanted();
  // While text_input_on_ is empty SDL has not been told either way, so the call goes through;
  // after that only a change does.
  if (text_input_on_ && wanted == *text_input_on_) return;
  if (wanted) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.handle(), &ww, &wh);
    // These factors turn drawable pixels into SDL's window units: 800 units over 1600 pixels give
    // 0.5. The floor of 1 prevents division by zero.
    const float sx = ww / std::max(1.0f, static_cast<float>(window_.drawable_width()));
    const float sy = wh / std::max(1.0f, static_cast<float>(window_.drawable_height()));
    const float dh = static_cast<float>(window_.drawable_height());
    const PlayArea play = window_.play_area();
    const Vec2 lo = play.to_window(input.text_area_min());
    const Vec2 hi = play.to_window(input.text_area_max());
    // SDL measures y down from the top, so the rectangle starts at its upper edge: with dh 1200,
    // hi.y 1000 and sy 0.5, the top is 100.
    SDL_Rect area{static_cast<int>(lo.x * sx), static_cast<int>((dh - hi.y) * sy),
                  static_cast<int>((hi.x - lo.x) * sx), static_cast<int>((hi.y - lo.y) * sy)};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  text_input_on_ = wanted;
}

Vec2 EventPump::to_pointer(float window_x, float window_y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.handle(), &ww, &wh);
  const float dw = static_cast<float>(window_.drawable_width());
  const float dh = static_cast<float>(window_.drawable_height());
  const float sx = ww > 0 ? dw / ww : 1, sy = wh > 0 ? dh / wh : 1;
  // In an 800x600 window with 1600x1200 drawable pixels, a click at (100, 50) becomes (200, 1100)
  // before the play area maps it.
  return window_.play_area().from_window({window_x * sx, dh - window_y * sy});
}

Vec2 EventPump::finger_to_pointer(float x, float y) const {
  const float dw = static_cast<float>(window_.drawable_width());
  const float dh = static_cast<float>(window_.drawable_height());
  // SDL gives finger positions as fractions of the window, so its size in units is not needed:
  // (0.5, 0.25) on 1600x1200 gives (800, 900).
  return window_.play_area().from_window({x * dw, (1 - y) * dh});
}

void EventPump::handle(World& world, const SDL_Event& event) {
  Input& input = world.input();
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        const PlayArea area = window_.play_area();
        world.screen() = {area.width, area.height};
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT || finger_ >= 0) break;
      mouse_down_ = true;
      input.press(
          to_pointer(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (finger_ >= 0) break;
      input.move(
          to_pointer(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts only when its press was taken, so a click ignored during a touch does not
      // end that touch.
      if (event.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
      mouse_down_ = false;
      input.release(
          to_pointer(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_FINGERDOWN:
      if (finger_ >= 0 || mouse_down_) break;  // later fingers are ignored
      finger_ = event.tfinger.fingerId;
      input.press(finger_to_pointer(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (event.tfinger.fingerId != finger_) break;
      input.move(finger_to_pointer(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (event.tfinger.fingerId != finger_) break;
      finger_ = -1;
      input.release(finger_to_pointer(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat) {
        // Held Backspace repeats, as text fields do everywhere.
        if (event.key.keysym.sym == SDLK_BACKSPACE) input.press_key(Key::Backspace);
        break;
      }
      if (auto key = key_of(event.key.keysym.sym)) input.press_key(*key);
      break;
    case SDL_TEXTINPUT:
      input.type_text(event.text.text);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports its sign reversed; negating it gives one meaning for both
      // settings.
      input.scroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                       ? -static_cast<float>(event.wheel.y)
                       : static_cast<float>(event.wheel.y));
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
