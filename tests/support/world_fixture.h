#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/world.h"
#include "platform/storage/memory_settings_store.h"

namespace testing_support {

// A headless world for tests: fixed frame times, a settable clock, an in-memory store, a
// recording device, captured log lines and a scripted pointer.
class HeadlessWorld {
 public:
  HeadlessWorld();

  engine::World world;
  engine::FakeClock& clock;
  engine::HeadlessDevice& device;
  engine::SettingsStore& store;

  // Frames of a fixed length (60 per second unless told otherwise).
  void step(int frames = 1, float dt = 1.0f / 60.0f);
  // As many frames of dt as make up the seconds (rounded to the nearest frame).
  void step_seconds(float seconds, float dt = 1.0f / 60.0f);

  // Pointer and key actions; `script` may also be given actions for later frames directly.
  engine::ScriptedInput script;
  long next_frame() const { return world.time().frame_count() + 1; }

  // The pointer in screen pixels (origin bottom-left); each takes effect in the next frame.
  void press(engine::Vec2 screen);
  void move(engine::Vec2 screen);
  void release();
  void key(engine::Key key);
  // The pointer at a viewport point (0..1 across the screen).
  engine::Vec2 viewport_point(float x, float y = 0.3f) const;

  engine::GameObject& object(const std::string& name, engine::Transform* parent = nullptr);

 private:
  engine::Vec2 pointer_{0, 0};  // where the scripted pointer last was
};

// GoogleTest fixture around a HeadlessWorld; log lines are captured (and not printed).
class WorldTest : public ::testing::Test, public HeadlessWorld {
 protected:
  WorldTest() { engine::Log::capture(); }
  ~WorldTest() override { engine::Log::stop_capture(); }

  static int errors_containing(std::string_view text) {
    return engine::Log::count(engine::Log::Level::Error, text);
  }
  static int infos_containing(std::string_view text) {
    return engine::Log::count(engine::Log::Level::Info, text);
  }
};

}  // namespace testing_support
