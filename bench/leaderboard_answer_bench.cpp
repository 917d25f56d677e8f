// What the online leaderboard's top-scores read costs the frame thread when the service (or
// anyone on the path to it) answers with 1 MiB: about 32,000 entries where ten were asked for.
// The frame thread only receives the bytes and runs the answer; reading them happens on the
// database's reader thread. For comparison: reading the same answer whole into an ordered JSON
// tree and ordering it, as one thread would do in place.
// The service is a stub on a free loopback port of this process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/level/game_identity.h"
#include "platform/cloud/answer_json.h"
#include "platform/cloud/database_reference.h"
#include "platform/cloud/query_order.h"
#include "platform/curl/http_tree_database.h"
#include "support/stub_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An answer of entries "player-NNNNN":{"S":N,"C":1} filling up to 1 MiB, in a shuffled order.
const std::string& large_answer() {
  static const std::string body = [] {
    constexpr size_t kMost = 1 << 20;
    std::string text = "{";
    for (int i = 0;; ++i) {
      const int n = (i * 7919) % 100000;
      std::string entry =
          "\"player-" + std::to_string(100000 + n) + "\":{\"S\":" + std::to_string(n) + ",\"C\":1}";
      if (text.size() + entry.size() + 2 > kMost) break;
      if (i) text += ',';
      text += entry;
    }
    return text + "}";
  }();
  return body;
}

engine::TreeQuery top_ten() {
  return {{"Leaderboard Scores"}, std::string("S"), 10};
}

void BM_FrameThreadTimeForA1MiBAnswer(benchmark::State& state) {
  testing_support::StubService service;
  service.answer([](const testing_support::StubService::Request&) {
    return testing_support::StubService::Answer{200, large_answer()};
  });
  engine::HttpTreeDatabase::Options options{service.url(), "bench-secret", 1000ms, 8000ms};
  options.table = app::game_identity().score_table;
  engine::HttpTreeDatabase database(options);
  double longest = 0;
  for (auto _ : state) {
    bool arrived = false;
    int children = 0;
    engine::DatabaseReference(database)
        .Child("Leaderboard Scores")
        .OrderByChild("S")
        .LimitToLast(10)
        .GetValueAsync([&](bool ok, const engine::DataSnapshot& snapshot) {
          arrived = true;
          children = ok ? snapshot.ChildrenCount() : -1;
        });
    std::chrono::duration<double> on_frame_thread{0};
    for (int frame = 0; frame < 20000 && !arrived; ++frame) {
      const auto start = Clock::now();
      database.deliver();
      const std::chrono::duration<double> frame_time = Clock::now() - start;
      on_frame_thread += frame_time;
      longest = std::max(longest, frame_time.count());
      if (!arrived) std::this_thread::sleep_for(1ms);
    }
    if (children != 10) state.SkipWithError("the answer did not arrive with ten entries");
    state.SetIterationTime(on_frame_thread.count());
  }
  state.counters["longest_frame_ms"] = longest * 1000;
  state.counters["answer_bytes"] = static_cast<double>(large_answer().size());
}
BENCHMARK(BM_FrameThreadTimeForA1MiBAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reader thread's part: streaming the answer, keeping the ten highest.
void BM_ReadingA1MiBAnswer(benchmark::State& state) {
  static const std::vector<std::string> kFields = {"S", "C"};
  for (auto _ : state) {
    std::string error;
    auto children = engine::read_ordered_children(large_answer(), top_ten(), kFields, error);
    benchmark::DoNotOptimize(children);
  }
}
BENCHMARK(BM_ReadingA1MiBAnswer)->Unit(benchmark::kMillisecond);

// The same answer read whole into an ordered tree (one search per member inserted) and then
// ordered: quadratic in the entries.
void BM_WholeTreeReadOfA1MiBAnswer(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = nlohmann::ordered_json::parse(large_answer(), nullptr, false);
    auto children = engine::order_children(std::move(tree), top_ten());
    benchmark::DoNotOptimize(children);
  }
}
BENCHMARK(BM_WholeTreeReadOfA1MiBAnswer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
