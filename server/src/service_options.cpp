#include "service_options.h"

#include <charconv>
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
    } else if (name == "--threads") {
      ok = parse_number(value, options.threads, 1, 4096);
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
