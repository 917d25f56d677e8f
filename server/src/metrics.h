#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace scores {

// The service's counters, written out in the Prometheus text format by GET /metrics:
// requests by route and status, a latency histogram per route, refusals by reason and the
// top cache's hits and misses. Routes and reasons are a fixed small set, so the output stays
// small whatever the requests were.
class Metrics {
 public:
  enum Route { kHealth, kTop, kWrite, kMetrics, kOther, kRouteCount };
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};

  static Route route_of(std::string_view path);
  static std::string_view reason_of(int status);

  void request(Route route, int status, double seconds);
  void refusal(std::string_view reason);
  void cache(bool hit) { (hit ? cache_hits_ : cache_misses_).fetch_add(1, kRelaxed); }

  // The text of every metric; `redis` is appended as it is (the store's own lines).
  std::string render(std::string_view redis) const;

 private:
  static constexpr auto kRelaxed = std::memory_order_relaxed;
  struct Histogram {
    std::array<std::atomic<uint64_t>, kBuckets.size() + 1> counts{};  // the last is +Inf
    std::atomic<uint64_t> micros{0};
  };

  mutable std::mutex mutex_;
  std::map<std::pair<Route, int>, uint64_t> requests_;
  std::map<std::string, uint64_t, std::less<>> refusals_;
  std::array<Histogram, kRouteCount> latency_;
  std::atomic<uint64_t> cache_hits_{0};
  std::atomic<uint64_t> cache_misses_{0};
};

}  // namespace scores
