/*
 * Turns the argument list into a ServiceOptions value or a refusal text. The loop takes one option
 * name at a time, fetches its value and writes it into the part of the options it belongs to.
 * Branches report a bad value through one flag, tested at the foot of the loop, so the first bad
 * value ends parsing and the partly filled options are discarded. Options not given keep their
 * defaults.
 */
#include "service_options.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/command_line.h"

namespace scores {
Checked<ServiceOptions> ServiceOptions::parse(int argc, const char* const* argv) {
  ServiceOptions options;
  engine::CommandLine args(argc, argv);
  while (args.next()) {
    const std::string_view name = args.current();
    // Help travels as a refusal whose text is the usage. It is tested before the value is fetched
    // because it takes none.
    if (name == "--help" || name == "-h") return Checked<ServiceOptions>::refused(kUsage);
    const std::optional<std::string_view> given = args.value();
    // The value is demanded before the name is looked up, so an unknown option without one is
    // reported as needing a value, not as unknown.
    if (!given) return Checked<ServiceOptions>::refused(std::string(name) + " needs a value");
    const std::string_view value = *given;
    // Stays true for options that take their text as it comes, such as --host.
    bool ok = true;
    if (name == "--host") {
      options.host = value;
    } else if (name == "--port") {
      ok = engine::parse_number(value, 0, 65535, options.port);
    } else if (name == "--redis-host") {
      options.redis.host = value;
    } else if (name == "--redis-port") {
      ok = engine::parse_number(value, 1, 65535, options.redis.port);
    } else if (name == "--redis-socket") {
      options.redis.socket = value;
      ok = !value.empty();
    } else if (name == "--sentinel") {
      // HOST:PORT, repeatable; the last colon splits, so a bare IPv6 address works too.
      size_t colon = value.rfind(':');
      RedisStore::Address sentinel;
      // The npos test must come first: npos + 1 wraps to 0, and the whole text would then be read
      // as a port. A colon at position 0 is refused because it leaves no host.
      ok = colon != std::string_view::npos && colon > 0 &&
           engine::parse_number(value.substr(colon + 1), 1, 65535, sentinel.port);
      if (ok) {
        sentinel.host = value.substr(0, colon);
        // [::1]:26379 splits at the colon at 5, leaving [::1], which is stored as ::1. The size
        // test keeps a bare [] from becoming an empty host.
        if (sentinel.host.size() > 2 && sentinel.host.front() == '[' && sentinel.host.back() == ']')
          sentinel.host = sentinel.host.substr(1, sentinel.host.size() - 2);
        options.redis.sentinels.push_back(std::move(sentinel));
      }
    } else if (name == "--sentinel-master") {
      ok = !value.empty() && value.size() <= 128;
      options.redis.master_name = value;
    } else if (name == "--wait-replicas") {
      ok = engine::parse_number(value, 0, 16, options.redis.wait_replicas);
    } else if (name == "--wait-timeout-ms") {
      // Parsed into a plain int first, since the field is set from a chrono duration.
      int ms = 0;
      ok = engine::parse_number(value, 1, 60000, ms);
      options.redis.wait_timeout = std::chrono::milliseconds(ms);
    } else if (name == "--countries") {
      ok = engine::parse_number(value, 1, 100000, options.service.countries);
    } else if (name == "--write-burst") {
      ok = engine::parse_number(value, 1.0, 1e9, options.service.write_burst);
    } else if (name == "--write-rate") {
      ok = engine::parse_number(value, 0.0, 1e9, options.service.writes_per_second);
    } else if (name == "--top-cache-ms") {
      int ms = 0;
      ok = engine::parse_number(value, 0, 60000, ms);
      options.service.top_cache = std::chrono::milliseconds(ms);
    } else if (name == "--claims-per-hour") {
      ok = engine::parse_number(value, 0, 1'000'000, options.service.claims_per_hour);
    } else if (name == "--level-coins") {
      ok =
          engine::parse_number(value, int64_t{0}, int64_t{2147483647}, options.service.level_coins);
    } else if (name == "--shortest-level-ms") {
      int ms = 0;
      ok = engine::parse_number(value, 1, 3'600'000, ms);
      options.service.shortest_level = std::chrono::milliseconds(ms);
    } else if (name == "--first-score") {
      ok =
          engine::parse_number(value, int64_t{0}, int64_t{2147483647}, options.service.first_score);
    } else if (name == "--threads") {
      ok = engine::parse_number(value, 1, 1024, options.http.threads);
    } else if (name == "--io-threads") {
      ok = engine::parse_number(value, 1, 64, options.http.io_threads);
    } else if (name == "--request-timeout-ms") {
      int ms = 0;
      ok = engine::parse_number(value, 100, 600000, ms);
      options.http.request_deadline = std::chrono::milliseconds(ms);
    } else if (name == "--max-connections") {
      ok = engine::parse_number(value, size_t{1}, size_t{1'000'000}, options.http.max_connections);
    } else if (name == "--max-connections-per-address") {
      ok = engine::parse_number(value, size_t{1}, size_t{1'000'000},
                                options.http.max_connections_per_address);
    } else if (name == "--trusted-proxy") {
      // The same address goes into two lists, one for the HTTP server's limits and one for the
      // service.
      options.http.uncapped_addresses.emplace_back(value);
      options.service.trusted_proxies.emplace_back(value);
    } else if (name == "--allow-origin") {
      const auto origin = CorsPolicy::normalise_origin(value);
      // The normalised origin is stored, not the text as typed.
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
