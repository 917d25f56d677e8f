#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace scores {

// Cross-origin access for the game's web page served from another origin: only the origins the
// operator lists get the CORS answers (a preflight for PUT with the bearer token, and the
// Access-Control-Allow-Origin header on every answer); any other origin's browser keeps the
// answers from its page. Clients outside a browser send no Origin and are not affected.
class CorsPolicy {
 public:
  static constexpr int kPreflightMaxAgeSeconds = 600;

  // An origin as a browser sends it, "http://host" or "https://host[:port]" (no path, no
  // trailing slash, no credentials); the normalised text, or none when it is not one.
  static std::optional<std::string> normalise_origin(std::string_view origin);

  void allow(std::string origin) { allowed_.push_back(std::move(origin)); }
  bool allows(std::string_view origin) const;
  const std::vector<std::string>& allowed() const { return allowed_; }

  // Registers the preflight route and the header on the answers of `server`.
  void attach(httplib::Server& server) const;

 private:
  std::vector<std::string> allowed_;
};

}  // namespace scores
