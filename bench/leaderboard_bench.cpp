// The score table kept on this device with 100,000 players: the top-ten read and one player's
// write (score and country, one durable commit), as the worker thread does them, and what a
// completed level costs the frame thread (asking only; the work runs off it).
// The file lives under $TMPDIR (default /tmp); point TMPDIR elsewhere to measure another disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/database_reference.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "platform/sqlite/sqlite_tree_store.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteTreeStore;

constexpr int kPlayers = 100'000;
constexpr const char* kTable = "Leaderboard Scores";

std::string player_key(int i) {
  return "Player" + std::to_string(i) + ",AMAAmVwK3Ag=";
}

// One file of 100,000 players with scores spread over 0..999,999, made once for the program
// and removed at its end.
struct BenchTable {
  BenchTable() {
    std::string pattern = (fs::temp_directory_path() / "rp-scores-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    std::string error;
    auto store = SqliteTreeStore::open(dir / "scores.db", error);
    std::vector<SqliteTreeStore::Write> writes;
    for (int i = 0; i < kPlayers; ++i) {
      writes.push_back({{kTable, player_key(i), "S"}, (i * 7919LL) % 1'000'000});
      writes.push_back({{kTable, player_key(i), "C"}, i % 250});
    }
    store->set_values(writes, error);
  }
  ~BenchTable() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

fs::path table_file() {
  static const BenchTable table;
  return table.dir / "scores.db";
}

void BM_TopTenRead(benchmark::State& state) {
  std::string error;
  auto store = SqliteTreeStore::open(table_file(), error);
  const engine::TreeQuery query{{kTable}, "S", 10};
  for (auto _ : state) {
    auto top = store->get(query, error);
    if (!top || top->size() != 10) state.SkipWithError("the read failed");
    benchmark::DoNotOptimize(top);
  }
}
BENCHMARK(BM_TopTenRead)->Unit(benchmark::kMicrosecond);

void BM_PlayerWrite(benchmark::State& state) {
  std::string error;
  auto store = SqliteTreeStore::open(table_file(), error);
  int i = 0;
  for (auto _ : state) {
    const std::string key = player_key(i++ % kPlayers);
    if (!store->set_values({{{kTable, key, "S"}, 1'000'000 + i}, {{kTable, key, "C"}, 7}}, error))
      state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_PlayerWrite)->Unit(benchmark::kMicrosecond);

// What the frame that completes a level spends on the table: two writes and a read asked of
// the worker. The worker's own time is not counted (the timer pauses while it finishes).
void BM_FrameCostOfACompletedLevel(benchmark::State& state) {
  engine::EmbeddedTreeDatabase database(table_file());
  const auto table = engine::DatabaseReference(database).Child(kTable);
  int i = 0;
  for (auto _ : state) {
    const auto entry = table.Child(player_key(i++ % kPlayers));
    entry.Child("S").SetValueAsync(2'000'000 + i);
    entry.Child("C").SetValueAsync(3);
    table.OrderByChild("S").LimitToLast(10).GetValueAsync([](bool, const engine::DataSnapshot&) {});
    state.PauseTiming();
    database.wait_until_idle();
    state.ResumeTiming();
    database.deliver();  // the answer, delivered in a later frame
  }
}
BENCHMARK(BM_FrameCostOfACompletedLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
