#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"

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

  // Answers a browser's preflight (OPTIONS) when origins are listed: true if it did.
  bool answer_preflight(const HttpRequest& req, HttpResponse& res) const;
  // Adds the origin headers to an answer to `req`.
  void decorate(const HttpRequest& req, HttpResponse& res) const;
  // The same for a request whose Origin header was `origin`.
  void decorate(std::optional<std::string_view> origin, HttpResponse& res) const;

  // The server's handlers with the preflight answered first and the origin headers added to
  // every answer; `inner` itself when no origin is listed. The policy must outlive them.
  HttpServer::Handler wrap(HttpServer::Handler inner) const;
  HttpServer::QuickHandler wrap_quick(HttpServer::QuickHandler inner) const;

 private:
  std::vector<std::string> allowed_;
};

}  // namespace scores
