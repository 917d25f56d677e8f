/*
 * Counts requests, refusals and cache results, and renders them as one text. The request and
 * refusal maps are guarded by mutex_, while the latency histograms and cache counters are relaxed
 * atomics updated without it. A render during traffic is therefore not one consistent snapshot: a
 * request may already show in its histogram but not yet in the request counter.
 */
#include "metrics.h"

#include <algorithm>
#include <cstdio>

namespace scores {
namespace {

// Indexed by Route, so the order must match the enum.
constexpr const char* kRouteNames[] = {"health", "top", "write", "metrics", "other"};

void line(std::string& out, const char* format, auto... values) {
  char buffer[256];
  int n = std::snprintf(buffer, sizeof buffer, format, values...);
  // snprintf returns the length it wanted, not what it wrote, so the count is capped at the 255
  // characters the buffer can hold.
  if (n > 0) out.append(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

}  // namespace

// Only the path decides; the method is not looked at. "/scores" alone is a top read, and anything
// after "/scores/" counts as a write.
Metrics::Route Metrics::route_of(std::string_view path) {
  if (path == "/health") return kHealth;
  if (path == "/scores") return kTop;
  if (path.starts_with("/scores/")) return kWrite;
  if (path == "/metrics") return kMetrics;
  return kOther;
}

std::string_view Metrics::reason_of(int status) {
  switch (status) {
    case 400:
      return "bad_request";
    case 401:
      return "unauthorized";
    case 403:
      return "not_owner";
    case 404:
      return "not_found";
    case 409:
      return "score_lower";
    case 413:
      return "body_too_large";
    case 414:
      return "target_too_long";
    case 422:
      return "implausible";
    case 429:
      return "rate_limited";
    case 503:
      return "unavailable";
    default:
      return "other";
  }
}

void Metrics::request(Route route, int status, double seconds) {
  Histogram& histogram = latency_[route];
  // Finds the first bound not below the time: 0.003 s passes 0.0005, 0.001 and 0.0025 and lands at
  // index 3 (0.005). Above 2.5 s the index is 12, the extra last slot.
  size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  histogram.counts[bucket].fetch_add(1, kRelaxed);
  // Kept as whole microseconds so the sum is an integer atomic; the fraction is dropped.
  histogram.micros.fetch_add(static_cast<uint64_t>(seconds * 1e6), kRelaxed);
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
}

void Metrics::refusal(std::string_view reason) {
  std::lock_guard lock(mutex_);
  // The map's transparent comparison looks up the view directly; a string is built only for a
  // reason's first refusal.
  auto it = refusals_.find(reason);
  if (it == refusals_.end()) it = refusals_.emplace(std::string(reason), 0).first;
  ++it->second;
}

std::string Metrics::render(std::string_view redis) const {
  std::string out;
  out += "# HELP rp_scores_requests_total HTTP requests answered, by route and status.\n";
  out += "# TYPE rp_scores_requests_total counter\n";
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, count] : requests_)
      line(out, "rp_scores_requests_total{route=\"%s\",status=\"%d\"} %llu\n",
           kRouteNames[key.first], key.second, static_cast<unsigned long long>(count));
    out += "# HELP rp_scores_refusals_total Requests refused, by reason.\n";
    out += "# TYPE rp_scores_refusals_total counter\n";
    for (const auto& [reason, count] : refusals_)
      line(out, "rp_scores_refusals_total{reason=\"%s\"} %llu\n", reason.c_str(),
           static_cast<unsigned long long>(count));
  }
  out += "# HELP rp_scores_request_seconds Time from a request's routing to its answer.\n";
  out += "# TYPE rp_scores_request_seconds histogram\n";
  for (int route = 0; route < kRouteCount; ++route) {
    const Histogram& histogram = latency_[static_cast<size_t>(route)];
    uint64_t cumulative = 0;
    for (size_t b = 0; b <= kBuckets.size(); ++b) {
      // Slots are stored separately but the format wants running totals: counts 2, 1, 0 print as
      // 2, 3, 3.
      cumulative += histogram.counts[b].load(kRelaxed);
      if (b < kBuckets.size())
        line(out, "rp_scores_request_seconds_bucket{route=\"%s\",le=\"%g\"} %llu\n",
             kRouteNames[route], kBuckets[b], static_cast<unsigned long long>(cumulative));
      else
        line(out, "rp_scores_request_seconds_bucket{route=\"%s\",le=\"+Inf\"} %llu\n",
             kRouteNames[route], static_cast<unsigned long long>(cumulative));
    }
    line(out, "rp_scores_request_seconds_sum{route=\"%s\"} %.6f\n", kRouteNames[route],
         static_cast<double>(histogram.micros.load(kRelaxed)) / 1e6);
    // Reuses the total summed above instead of loading again, so it equals the +Inf bucket even
    // while requests are being recorded.
    line(out, "rp_scores_request_seconds_count{route=\"%s\"} %llu\n", kRouteNames[route],
         static_cast<unsigned long long>(cumulative));
  }
  out += "# HELP rp_scores_top_cache_total Top reads answered from the cache (hit) or Redis.\n";
  out += "# TYPE rp_scores_top_cache_total counter\n";
  line(out, "rp_scores_top_cache_total{result=\"hit\"} %llu\n",
       static_cast<unsigned long long>(cache_hits_.load(kRelaxed)));
  line(out, "rp_scores_top_cache_total{result=\"miss\"} %llu\n",
       static_cast<unsigned long long>(cache_misses_.load(kRelaxed)));
  out += redis;
  return out;
}

}  // namespace scores
