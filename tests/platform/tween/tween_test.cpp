/*
 * Runs tweens inside a world that is stepped by hand and compares the values they report with
 * sequences worked out beforehand. The fixture supplies the world, an owner object and two
 * callbacks: one appends reported values to a list, the other counts completions. Time moves only
 * when a world is stepped, so a tween's age is the number of frames times the frame length. The
 * cases cover timing, loops, easing, callback order, removed owners, cancelling and bad settings.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_runner.h"

namespace {

using engine::Ease;
using engine::kForever;
using engine::LoopMode;

// Sequences of reported values; ends that must be exact are checked with EXPECT_EQ apart.
void expect_values(const std::vector<float>& actual, const std::vector<float>& expected) {
  // A wrong count leaves this helper before the loop can index past the shorter list; the calling
  // test still goes on.
  ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
}

// Runs a callback from its frame step, so tweens can be started in the middle of a frame.
class FrameHook : public engine::Component {
 public:
  std::function<void()> on_frame;
  void on_update() override {
    // The callback is taken out before it runs, so it runs once and may itself set another for a
    // later frame.
    if (on_frame) std::exchange(on_frame, nullptr)();
  }
};

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { engine::Log::capture(); }
  ~TweenTest() override { engine::Log::stop_capture(); }

  // Frame times exact in binary (and below the 1/3 s cap), so cycle ends fall where expected.
  void step(int frames = 1, float dt = 0.25f) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  std::function<void(float)> record() {
    return [this](float v) { values.push_back(v); };
  }
  std::function<void()> count_completion() {
    return [this] { ++completions; };
  }
  static int errors(std::string_view text) {
    return engine::Log::count(engine::Log::Level::Error, text);
  }

  engine::World world;
  // Must stay below world: members are initialised in order of declaration, and this object is
  // created in that world.
  engine::GameObject& object = world.create_object("tweened");
  std::vector<float> values;
  int completions = 0;
};

TEST_F(TweenTest, LinearValueRunsFromStartToExactlyTheEndThenCompletesOnce) {
  engine::tween_value(object, 2, 6, 1).on_update(record()).on_complete(count_completion());
  step(3);
  expect_values(values, {3, 4, 5});
  EXPECT_EQ(completions, 0);
  // Only the first of these frames reaches the end at 1 s; the other two would show a value or
  // completion reported too often.
  step(3);
  expect_values(values, {3, 4, 5, 6});
  EXPECT_EQ(values.back(), 6.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(world.tweens().size(), 0u);
}

// A tween started from a component's frame step reports its start value in that same frame: 10 at
// 0.25 s, 15 at 0.5 s and 20 at 0.75 s. The fourth frame must add nothing.
TEST_F(TweenTest, StartedDuringAFrameItBeginsAtFromAndEndsOnTheWorldClock) {
  auto& hook = object.add_component<FrameHook>();
  float completed_at = -1;
  hook.on_frame = [&] {
    engine::tween_value(hook, 10, 20, 0.5f).on_update(record()).on_complete([&] {
      completed_at = world.time().time();
    });
  };
  step(4);  // started in the frame at 0.25 s
  expect_values(values, {10, 15, 20});
  EXPECT_FLOAT_EQ(completed_at, 0.75f);
}

// The delay runs out exactly in the second frame, which reports the start value 0; the frames at
// 0.75 s and 1 s then give 0.25 and 0.5.
TEST_F(TweenTest, DelayHoldsBackTheFirstUpdate) {
  engine::tween_value(object, 0, 1, 1).delay(0.5f).on_update(record());
  step(1);
  EXPECT_TRUE(values.empty());
  step(3);
  expect_values(values, {0, 0.25f, 0.5f});
}

TEST_F(TweenTest, RestartLoopsCarryTheFrameRemainderAndReportEachCycleEnd) {
  engine::tween_value(object, 0, 1, 1).loops(3).on_update(record()).on_complete([&] {
    values.push_back(-1);  // marks the completion's place in the sequence
  });
  // The fourth frame stands at 1.25 s, so it reports the end of the first cycle, 1, and then 0.25
  // of the second. The tenth, at 3.125 s, passes the last end: its remainder is dropped and the
  // completion follows.
  step(10, 0.3125f);
  expect_values(values, {0.3125f, 0.625f, 0.9375f, 1, 0.25f, 0.5625f, 0.875f, 1, 0.1875f, 0.5f,
                         0.8125f, 1, -1});
  for (size_t end : {3, 7, 11}) EXPECT_EQ(values[end], 1.0f) << end;
}

// One ping-pong loop is the way out and back, 2 s here. The easing is applied to the mirrored
// time: at 1.25 s the tween is 0.75 along, and 0.75 squared gives 0.5625.
TEST_F(TweenTest, PingPongComesBackAsTheMirrorImageOfTheWayOut) {
  engine::tween_value(object, 0, 1, 1)
      .ease(Ease::QuadIn)
      .loops(1, LoopMode::PingPong)
      .on_update(record())
      .on_complete(count_completion());
  step(7, 0.3125f);
  expect_values(values,
                {0.09765625f, 0.390625f, 0.87890625f, 1, 0.5625f, 0.19140625f, 0.015625f, 0});
  EXPECT_EQ(completions, 1);
}

// A frame is 0.25 s of 2 s, so the curve is read at steps of 0.125. The first value is 3 * 0.125^2
// - 2 * 0.125^3 = 0.04296875, times 100.
TEST_F(TweenTest, CurveEaseIsEvaluatedOnNormalisedTime) {
  engine::tween_value(object, 0, 100, 2)
      .ease(engine::AnimationCurve::ease_in_out())
      .on_update(record());
  step(8);
  expect_values(values, {4.296875f, 15.625f, 31.640625f, 50, 68.359375f, 84.375f, 95.703125f, 100});
}

TEST_F(TweenTest, LoopCountsEndAfterThatManyRepetitionsAndForeverNeverEnds) {
  const struct {
    int loops;
    LoopMode mode;
    float ends_at;  // < 0: never
  } cases[] = {
      {1, LoopMode::Restart, 1},          {3, LoopMode::Restart, 3},
      {2, LoopMode::PingPong, 4},         {kForever, LoopMode::Restart, -1},
      {kForever, LoopMode::PingPong, -1},
  };
  // Each case has its own world, so its clock starts at zero and the end time can be compared
  // directly. 400 frames are 100 s, far past the longest finite case; an endless tween leaves
  // ended at -1, which is also its expected value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loops);
    engine::World w;
    float ended = -1;
    auto tween = engine::tween_value(w.create_object("o"), 0, 1, 1).loops(c.loops, c.mode);
    tween.on_complete([&] { ended = w.time().time(); });
    for (int i = 0; i < 400; ++i) w.step(0.25f);
    EXPECT_FLOAT_EQ(ended, c.ends_at);
    EXPECT_EQ(tween.running(), c.ends_at < 0);
  }
}

// The first frame passes two cycle ends but reports a single 1, then the half cycle left over. The
// second stops exactly on the fifth end and reports 1, then 0 for the cycle that starts there.
TEST_F(TweenTest, FrameSpanningManyCyclesReportsOneEndAndKeepsTheRemainder) {
  engine::tween_value(object, 0, 1, 0.125f).loops(kForever).on_update(record());
  step(2, 0.3125f);  // 2.5 cycles a frame
  expect_values(values, {1, 0.5f, 1, 0});
}

// Tweens run in the order they were started, and each completion comes before the next tween's
// update. The tween started inside a completion skips the current pass, then counts the whole next
// frame: 10 + 10 * 0.25 = 12.5, with no report of 10.
TEST_F(TweenTest, CompletionFollowsTheLastUpdateAndItsNewTweensBeginNextFrame) {
  std::vector<std::string> events;
  auto log = [&](std::string name) {
    // The name is captured by value because the parameter is gone once log returns.
    return [&events, name](float v) { events.push_back(name + " " + std::to_string(v)); };
  };
  engine::tween_value(object, 0, 1, 0.5f).on_update(log("a")).on_complete([&] {
    events.push_back("a done");
    engine::tween_value(object, 10, 20, 1).on_update(log("c"));
  });
  engine::tween_value(object, 0, 2, 0.5f).on_update(log("b")).on_complete([&] {
    events.push_back("b done");
  });
  step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"a 0.500000", "b 1.000000", "a 1.000000", "a done",
                                              "b 2.000000", "b done", "c 12.500000"}));
}

TEST_F(TweenTest, TweenOfARemovedOwnerStopsSilently) {
  auto& hook = object.add_component<FrameHook>();
  engine::GameObject& other = world.create_object("other");
  engine::tween_value(hook, 0, 1, 1).on_update(record()).on_complete(count_completion());
  engine::tween_value(object, 0, 1, 1).on_update(record()).on_complete(count_completion());
  int others = 0;
  engine::tween_value(other, 0, 1, 1).on_update([&](float) { ++others; });
  object.set_active(false);  // inactive owners keep their tweens
  step();
  EXPECT_EQ(values.size(), 2u);

  // Removing a component ends its own tween but not the one owned by its object, so the next frame
  // adds one value instead of two.
  world.remove(hook);
  step();
  EXPECT_EQ(values.size(), 3u);
  world.remove(object);
  step(8);
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(others, 4);  // the other object's tween runs to its end
  EXPECT_EQ(world.tweens().size(), 0u);
}

TEST_F(TweenTest, OwnerRemovedDuringAFrameIsCalledNoMoreAfterThatFrame) {
  auto& hook = object.add_component<FrameHook>();
  engine::tween_value(hook, 0, 1, 1).on_update(record()).on_complete(count_completion());
  step();
  hook.on_frame = [&] { world.remove(object); };
  step();  // the object still exists in this frame's tween pass
  // Runs well past the tween's 1 s, so a late update or completion would show.
  step(6);
  expect_values(values, {0.25f, 0.5f});
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CancelStopsWithoutCompletion) {
  auto& hook = object.add_component<FrameHook>();
  engine::GameObject& other = world.create_object("other");
  auto by_handle = engine::tween_value(object, 0, 1, 1).on_complete(count_completion());
  engine::tween_value(object, 0, 1, 1).on_complete(count_completion());
  engine::tween_value(hook, 0, 1, 1).on_complete(count_completion());
  engine::tween_value(other, 0, 1, 1).on_complete(count_completion());
  // Declared before its callbacks are set, because the update callback captures this handle by
  // reference in order to cancel it.
  engine::Tween self_cancelling = engine::tween_value(other, 0, 1, 1);
  self_cancelling.on_update([&](float v) {
    if (v == 1) self_cancelling.cancel();  // at its last update: no completion follows
  });
  self_cancelling.on_complete(count_completion());

  by_handle.cancel();
  EXPECT_FALSE(by_handle.running());
  // Cancelling by component leaves the object's own tween alone, so that one is still there for
  // the next call to count.
  EXPECT_EQ(engine::cancel_tweens(hook), 1);
  EXPECT_EQ(engine::cancel_tweens(object), 1);  // the handle-cancelled one is not counted again
  step(8);
  EXPECT_EQ(completions, 1);                        // only the other object's plain tween
  by_handle.delay(1).on_update(record()).cancel();  // an ended tween's handle does nothing
  EXPECT_TRUE(values.empty());
}

// The tweens leave the world's list at once, without a step in between.
TEST_F(TweenTest, CancellingAnObjectIncludesItsComponentsTweens) {
  auto& hook = object.add_component<FrameHook>();
  engine::tween_value(hook, 0, 1, 1);
  engine::tween_value(object, 0, 1, 1);
  EXPECT_EQ(engine::cancel_tweens(object), 2);
  EXPECT_EQ(world.tweens().size(), 0u);
}

// The start scale is read when the delay ends, not when the tween is created. Halfway from (0, 0,
// 0) to (4, 0, 2) is (2, 0, 1); starting from the earlier (2, 2, 2) would give (3, 1, 2). The
// update callback receives the progress from 0 to 1, not a scale.
TEST_F(TweenTest, ScaleTweenStartsFromTheScaleWhenItBegins) {
  object.transform().set_local_scale({2, 2, 2});
  engine::tween_scale(object, {4, 0, 2}, 1).delay(0.5f).on_update(record());
  step();
  object.transform().set_local_scale({0, 0, 0});
  step(3);
  EXPECT_EQ(object.transform().local_scale(), engine::Vec3(2, 0, 1));
  step(2);
  EXPECT_EQ(object.transform().local_scale(), engine::Vec3(4, 0, 2));
  expect_values(values, {0, 0.25f, 0.5f, 0.75f, 1});
}

TEST_F(TweenTest, BadSettingsAreReportedAndSoftened) {
  // A tween that cannot start still returns a handle, so chained settings do no harm and running()
  // is false.
  EXPECT_FALSE(engine::tween_value(object, std::nanf(""), 1, 1).on_update(record()).running());
  EXPECT_EQ(errors("non-finite start or end value"), 1);

  engine::tween_value(object, 0, 1, -2).on_update(record());  // ends at once
  // Still plays once without a delay, and so completes within the four frames below.
  engine::tween_value(object, 0, 1, 1).loops(0).delay(-1).on_complete(count_completion());
  engine::tween_value(object, 0, 1, 0.5f).ease(engine::AnimationCurve()).on_update(record());
  // Completes instead of looping for ever within one frame; with the tween above it makes the two
  // completions.
  engine::tween_value(object, 5, 6, 0).loops(kForever).on_complete(count_completion());
  step(4);
  EXPECT_EQ(errors("duration -2"), 1);
  EXPECT_EQ(errors("loop count 0"), 1);
  EXPECT_EQ(errors("delay -1"), 1);
  EXPECT_EQ(errors("no keys; easing linearly"), 1);
  EXPECT_EQ(errors("endless tween of zero duration"), 1);
  // The first frame gives 1 from the negative duration and 0.5 from the curve without keys; the
  // second gives that tween's end.
  expect_values(values, {1, 0.5f, 1});
  EXPECT_EQ(completions, 2);
}

}  // namespace
