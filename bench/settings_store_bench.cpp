// Latency of the settings file: durable sets (one synced commit each) and reads, and what the
// frame thread pays per set when the file is written behind it (BackgroundSettingsStore).
// The file lives under $TMPDIR (default /tmp); point TMPDIR elsewhere to measure another disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sqlite/background_settings_store.h"
#include "platform/sqlite/sqlite_settings_store.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteSettingsStore;

class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "rp-settings-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    store_ = SqliteSettingsStore::open(dir_ / "settings.db").store;
    // About what a player's file holds: the profile keys and a few bought balls.
    for (const char* key :
         {"CoinsPrefString", "TotalEarnings", "CurrentBall", "LevelNumber", "CountryPrefString",
          "SoundsPrefString", "MusicPrefString", "VibratePrefString", "GDPR"})
      store_->set_int(key, 1);
    for (int i = 0; i < 12; ++i) store_->set_int("Status-ball" + std::to_string(i), 1);
    store_->set_string("Username", "Player,AMAAmVwK3Ag=");
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  SqliteSettingsStore* operator->() { return store_.get(); }
  std::unique_ptr<SqliteSettingsStore> take() { return std::move(store_); }
  explicit operator bool() const { return store_ != nullptr; }

 private:
  fs::path dir_;
  std::unique_ptr<SqliteSettingsStore> store_;
};

void BM_SetInt(benchmark::State& state) {
  BenchStore store;
  if (!store) return state.SkipWithError("cannot open the settings file");
  int32_t coins = 0;
  for (auto _ : state) store->set_int("CoinsPrefString", ++coins);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The value the file holds already: read and left, no commit.
void BM_SetIntUnchanged(benchmark::State& state) {
  BenchStore store;
  if (!store) return state.SkipWithError("cannot open the settings file");
  store->set_int("LevelNumber", 25);
  for (auto _ : state) store->set_int("LevelNumber", 25);
}
BENCHMARK(BM_SetIntUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  BenchStore store;
  if (!store) return state.SkipWithError("cannot open the settings file");
  const std::string times[] = {"12/23/2026 10:15:00 AM", "12/23/2026 10:15:01 AM"};
  size_t i = 0;
  for (auto _ : state) store->set_string("LastRewardTime", times[++i % 2]);
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame thread's time per set with the file written behind it: the commit happens on the
// writer thread, shared by every set made while the one before was being written.
void BM_BackgroundSetInt(benchmark::State& state) {
  BenchStore file;
  if (!file) return state.SkipWithError("cannot open the settings file");
  engine::BackgroundSettingsStore store(file.take());
  int32_t coins = 0;
  for (auto _ : state) store.set_int("CoinsPrefString", ++coins);
  store.flush();  // after the timed loop: the writes land before the file goes
}
BENCHMARK(BM_BackgroundSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A set followed by the flush that waits for it to be in the file (the durable moments).
void BM_BackgroundSetIntAndFlush(benchmark::State& state) {
  BenchStore file;
  if (!file) return state.SkipWithError("cannot open the settings file");
  engine::BackgroundSettingsStore store(file.take());
  int32_t coins = 0;
  for (auto _ : state) {
    store.set_int("CoinsPrefString", ++coins);
    store.flush();
  }
}
BENCHMARK(BM_BackgroundSetIntAndFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A read with the file written behind: from memory.
void BM_BackgroundGetInt(benchmark::State& state) {
  BenchStore file;
  if (!file) return state.SkipWithError("cannot open the settings file");
  engine::BackgroundSettingsStore store(file.take());
  for (auto _ : state) benchmark::DoNotOptimize(store.get_int("CoinsPrefString"));
}
BENCHMARK(BM_BackgroundGetInt)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  BenchStore store;
  if (!store) return state.SkipWithError("cannot open the settings file");
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("CoinsPrefString"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state) {
  BenchStore store;
  if (!store) return state.SkipWithError("cannot open the settings file");
  for (auto _ : state) benchmark::DoNotOptimize(store->get_string("Username"));
}
BENCHMARK(BM_GetString)->Unit(benchmark::kMicrosecond);

}  // namespace
