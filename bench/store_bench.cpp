// Saved-progress store: reads come from the in-memory mirror, writes wait
// for the disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir()
      : path_(fs::temp_directory_path() / ("broadside-store-bench-" + std::to_string(getpid()) +
                                           "-" + std::to_string(++counter_))) {
    fs::create_directories(path_);
  }
  ~BenchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path file() const { return path_ / "progress.sqlite"; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// A store shaped like real progress: a dozen keys and a ship list.
std::unique_ptr<engine::SqliteStore> progressStore(const BenchDir& dir) {
  auto store = engine::SqliteStore::open(dir.file());
  for (const char* key :
       {"CurrentLevel", "UnlockLevel", "TotalCash", "SelectedPlayer", "UnlockedElements",
        "isLevelSelection", "IsMusicAuio", "IsSoundAuio", "TermsShown", "userConsent"})
    store->setInt(key, 1);
  for (int i = 0; i < 20; ++i) store->setInt("PlayerLock" + std::to_string(i), i == 0);
  store->setString("LastDateTime", "12/22/2024 7:25:03 PM");
  return store;
}

void BM_StoreIntRead(benchmark::State& state) {
  BenchDir dir;
  auto owned = progressStore(dir);
  const engine::KeyValueStore& store = *owned;  // through the interface, as the game reads
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("IsSoundAuio"));
}
BENCHMARK(BM_StoreIntRead);

// Per-write times go into counters, so the median is of single writes rather
// than of batch averages.
void BM_StoreDurableWrite(benchmark::State& state) {
  BenchDir dir;
  auto store = progressStore(dir);
  std::vector<double> millis;
  int32_t cash = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store->setInt("TotalCash", ++cash);  // a new value each time, so every write commits
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(millis.begin(), millis.end());
  if (!millis.empty()) {
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    state.counters["max_ms"] = millis.back();
  }
}
BENCHMARK(BM_StoreDurableWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A purchase: cash, the ship's ownership and the ship count in one durable
// commit, as the store writes it.
void BM_StoreDurableTransaction(benchmark::State& state) {
  BenchDir dir;
  auto store = progressStore(dir);
  std::vector<double> millis;
  int32_t n = 0;
  for (auto _ : state) {
    ++n;
    const auto start = std::chrono::steady_clock::now();
    {
      engine::StoreTransaction purchase(*store);
      store->setInt("TotalCash", n);
      store->setInt("PlayerLock" + std::to_string(n % 20), n);
      store->setInt("UnlockedElements", n);
    }
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(millis.begin(), millis.end());
  if (!millis.empty()) {
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    state.counters["max_ms"] = millis.back();
  }
}
BENCHMARK(BM_StoreDurableTransaction)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
