/*
 * Sets up a world on a fake clock, headless device and in-memory store, then steps it by fixed
 * frames, feeding it scripted or direct input.
 */
#include "support/world_fixture.h"

#include <cmath>

#include "app/level/game_identity.h"

namespace testing_support {

// Each lambda takes its reference before moving the pointer into world, since the unique_ptr is
// empty afterwards. It uses world, so world must stay declared ahead of these members.
HeadlessWorld::HeadlessWorld()
    : clock([this]() -> engine::FakeClock& {
        auto c = std::make_unique<engine::FakeClock>();
        auto& ref = *c;
        world.set_clock(std::move(c));
        return ref;
      }()),
      device([this]() -> engine::HeadlessDevice& {
        auto d = std::make_unique<engine::HeadlessDevice>(app::game_identity().application_id);
        auto& ref = *d;
        world.set_device(std::move(d));
        return ref;
      }()),
      store([this]() -> engine::SettingsStore& {
        auto s = std::make_unique<engine::MemorySettingsStore>();
        auto& ref = *s;
        world.set_settings(std::move(s));
        return ref;
      }()) {}

void HeadlessWorld::step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    // Applied before world.step, so actions scripted for the coming frame are in the input when it
    // runs.
    script.apply(next_frame(), world.input());
    world.step(dt);
  }
}

void HeadlessWorld::step_seconds(float seconds, float dt) {
  // Rounding gives 0.5 s at 1/60 its 30 frames even if the division lands just below 30.
  step(static_cast<int>(std::lround(seconds / dt)), dt);
}

void HeadlessWorld::press(engine::Vec2 screen) {
  world.input().press(screen);
}
void HeadlessWorld::move(engine::Vec2 screen) {
  world.input().move(screen);
}
void HeadlessWorld::release() {
  world.input().release();
}
void HeadlessWorld::key(engine::Key k) {
  world.input().press_key(k);
}

engine::Vec2 HeadlessWorld::viewport_point(float x, float y) const {
  const auto& screen = const_cast<engine::World&>(world).screen();
  return {x * static_cast<float>(screen.width), y * static_cast<float>(screen.height)};
}

engine::GameObject& HeadlessWorld::object(const std::string& name, engine::Transform* parent) {
  return world.create_object(name, parent);
}

}  // namespace testing_support
