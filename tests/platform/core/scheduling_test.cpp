/*
 * Drives a world frame by frame to check work that waits on its clock: calls looked up by method
 * name, and coroutines that pause between frames. Ticker and Waiter record what ran in plain
 * fields, which the tests read after stepping time. A routine runs its first stretch inside
 * start_routine, before any step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/routine_runner.h"
#include "platform/core/scheduler.h"
#include "support/world_fixture.h"

namespace {

using testing_support::WorldTest;

class Ticker : public engine::Component {
 public:
  void Tick() { ticks.push_back(world().time().time()); }
  void Other() { ++others; }
  // Maps the strings passed to invoke to member functions; a name left out here cannot be
  // scheduled. The table is static, so the returned pointer stays valid and all Tickers share it.
  const engine::MethodTable* schedulable_methods() const override {
    static const auto table =
        engine::MethodTable::of<Ticker>({{"Tick", &Ticker::Tick}, {"Other", &Ticker::Other}});
    return &table;
  }
  std::vector<float> ticks;
  int others = 0;
};

class SchedulingTest : public WorldTest {
 protected:
  Ticker& ticker = object("ticker").add_component<Ticker>();
};

TEST_F(SchedulingTest, DelayedCallRunsOnceWhenDue) {
  // Moves the clock off zero first, so the due time is 1/60 + 2 and a delay counted from zero
  // would fail the time check below.
  step();  // t = 1/60
  ticker.invoke("Tick", 2.0f);
  step_seconds(1.99f);
  EXPECT_TRUE(ticker.ticks.empty());
  EXPECT_TRUE(ticker.is_invoking("Tick"));
  step(2);
  ASSERT_EQ(ticker.ticks.size(), 1u);
  EXPECT_NEAR(ticker.ticks[0], 2.0f + 1.0f / 60, 1e-4);
  step_seconds(3);
  EXPECT_EQ(ticker.ticks.size(), 1u);
  EXPECT_FALSE(ticker.is_invoking("Tick"));
}

TEST_F(SchedulingTest, RepeatingCallsAndCancelByName) {
  ticker.invoke_repeating("Tick", 0.5f, 0.25f);
  ticker.invoke("Other", 1.0f);
  // The extra 0.01 s gets past the third tick at 1.0 despite rounding in the summed steps; the
  // fourth is due at 1.25.
  step_seconds(1.01f, 0.01f);
  EXPECT_EQ(ticker.ticks.size(), 3u);  // 0.5, 0.75, 1.0
  EXPECT_EQ(ticker.others, 1);
  ticker.invoke("Other", 1.0f);
  ticker.cancel_invoke("Tick");
  step_seconds(2, 0.01f);
  EXPECT_EQ(ticker.ticks.size(), 3u);
  EXPECT_EQ(ticker.others, 2);  // cancelling one name leaves the others
}

TEST_F(SchedulingTest, UnknownNameLogsAnError) {
  ticker.invoke("Nope", 0.1f);
  EXPECT_EQ(errors_containing("Ticker: no method named \"Nope\""), 1);
  EXPECT_FALSE(ticker.is_invoking("Nope"));
}

TEST_F(SchedulingTest, RemovedOrInactiveOwnersDoNotRun) {
  ticker.invoke_repeating("Tick", 0.1f, 0.1f);
  ticker.game_object().set_active(false);
  step_seconds(0.5f);
  EXPECT_TRUE(ticker.ticks.empty());
  ticker.game_object().set_active(true);
  step_seconds(0.15f);
  EXPECT_FALSE(ticker.ticks.empty());  // a repeating call carries on once active again

  Ticker& other = object("other").add_component<Ticker>();
  other.invoke("Tick", 0.1f);
  world.remove(other.game_object());
  step_seconds(0.5f);
  EXPECT_EQ(world.scheduler().pending(ticker, "Tick"), true);
}

class Waiter : public engine::Component {
 public:
  engine::Routine Run() {
    log.push_back("begin");
    co_await engine::wait_seconds(1);
    log.push_back("after 1s at " + std::to_string(world().time().frame_count()));
    co_await engine::wait_frame();
    log.push_back("next frame at " + std::to_string(world().time().frame_count()));
  }
  std::vector<std::string> log;
};

TEST_F(SchedulingTest, RoutinesWaitSecondsAndFrames) {
  Waiter& waiter = object("waiter").add_component<Waiter>();
  waiter.start_routine(waiter.Run());
  EXPECT_EQ(waiter.log, (std::vector<std::string>{"begin"}));  // runs up to its first wait
  // Sixty steps of 1/60 s make up the one-second wait, so it ends at frame 60; the single step
  // after it ends wait_frame at 61.
  step(60, 1.0f / 60);
  step();
  EXPECT_EQ(waiter.log, (std::vector<std::string>{"begin", "after 1s at 60", "next frame at 61"}));
  EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(SchedulingTest, RoutinesStopWhenTheirObjectIsDeactivatedOrRemoved) {
  Waiter& a = object("a").add_component<Waiter>();
  Waiter& b = object("b").add_component<Waiter>();
  a.start_routine(a.Run());
  b.start_routine(b.Run());
  a.game_object().set_active(false);
  world.remove(b.game_object());
  // Checked before any step: deactivating or removing the owner drops its routine at once, and
  // activating the object again does not bring it back.
  EXPECT_EQ(world.routines().size(), 0u);
  a.game_object().set_active(true);
  step_seconds(2);
  EXPECT_EQ(a.log.size(), 1u);  // never resumed
}

}  // namespace
