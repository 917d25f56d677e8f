#include "service_options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace scores {
namespace {

template <class T>
bool parse_number(std::string_view text, T& out, T low, T high) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  out = value;
  return true;
}

}  // namespace

Checked<ServiceOptions> ServiceOptions::parse(int argc, const char* const* argv) {
  ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (name == "--help" || name == "-h") return Checked<ServiceOptions>::refused(kUsage);
    if (i + 1 >= argc)
      return Checked<ServiceOptions>::refused(std::string(name) + " needs a value");
    std::string_view value = argv[++i];
    bool ok = true;
    if (name == "--host") {
      options.host = value;
    } else if (name == "--port") {
      ok = parse_number(value, options.port, 0, 65535);
    } else if (name == "--redis-host") {
      options.redis.host = value;
    } else if (name == "--redis-port") {
      ok = parse_number(value, options.redis.port, 1, 65535);
    } else if (name == "--redis-socket") {
      options.redis.socket = value;
      ok = !value.empty();
    } else if (name == "--sentinel") {
      // HOST:PORT, repeatable; the last colon splits, so a bare IPv6 address works too.
      size_t colon = value.rfind(':');
      RedisStore::Address sentinel;
      ok = colon != std::string_view::npos && colon > 0 &&
           parse_number(value.substr(colon + 1), sentinel.port, 1, 65535);
      if (ok) {
        sentinel.host = value.substr(0, colon);
        if (sentinel.host.size() > 2 && sentinel.host.front() == '[' && sentinel.host.back() == ']')
          sentinel.host = sentinel.host.substr(1, sentinel.host.size() - 2);
        options.redis.sentinels.push_back(std::move(sentinel));
      }
    } else if (name == "--sentinel-master") {
      ok = !value.empty() && value.size() <= 128;
      options.redis.master_name = value;
    } else if (name == "--wait-replicas") {
      ok = parse_number(value, options.redis.wait_replicas, 0, 16);
    } else if (name == "--wait-timeout-ms") {
      int ms = 0;
      ok = parse_number(value, ms, 1, 60000);
      options.redis.wait_timeout = std::chrono::milliseconds(ms);
    } else if (name == "--countries") {
      ok = parse_number(value, options.service.countries, 1, 100000);
    } else if (name == "--write-burst") {
      ok = parse_number(value, options.service.write_burst, 1.0, 1e9);
    } else if (name == "--write-rate") {
      ok = parse_number(value, options.service.writes_per_second, 0.0, 1e9);
    } else if (name == "--top-cache-ms") {
      int ms = 0;
      ok = parse_number(value, ms, 0, 60000);
      options.service.top_cache = std::chrono::milliseconds(ms);
    } else if (name == "--claims-per-hour") {
      ok = parse_number(value, options.service.claims_per_hour, 0, 1'000'000);
    } else if (name == "--level-coins") {
      ok = parse_number(value, options.service.level_coins, int64_t{0}, int64_t{2147483647});
    } else if (name == "--shortest-level-ms") {
      int ms = 0;
      ok = parse_number(value, ms, 1, 3'600'000);
      options.service.shortest_level = std::chrono::milliseconds(ms);
    } else if (name == "--first-score") {
      ok = parse_number(value, options.service.first_score, int64_t{0}, int64_t{2147483647});
    } else if (name == "--threads") {
      ok = parse_number(value, options.http.threads, 1, 1024);
    } else if (name == "--io-threads") {
      ok = parse_number(value, options.http.io_threads, 1, 64);
    } else if (name == "--request-timeout-ms") {
      int ms = 0;
      ok = parse_number(value, ms, 100, 600000);
      options.http.request_deadline = std::chrono::milliseconds(ms);
    } else if (name == "--max-connections") {
      ok = parse_number(value, options.http.max_connections, size_t{1}, size_t{1'000'000});
    } else if (name == "--max-connections-per-address") {
      ok = parse_number(value, options.http.max_connections_per_address, size_t{1},
                        size_t{1'000'000});
    } else if (name == "--trusted-proxy") {
      options.http.uncapped_addresses.emplace_back(value);
      options.service.trusted_proxies.emplace_back(value);
    } else if (name == "--allow-origin") {
      const auto origin = CorsPolicy::normalise_origin(value);
      ok = origin.has_value();
      if (ok) options.cors.allow(*origin);
    } else {
      return Checked<ServiceOptions>::refused("unknown option " + std::string(name) + "\n" +
                                              kUsage);
    }
    if (!ok)
      return Checked<ServiceOptions>::refused("bad value '" + std::string(value) + "' for " +
                                              std::string(name));
  }
  return Checked<ServiceOptions>::ok(std::move(options));
}

}  // namespace scores
