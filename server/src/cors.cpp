/*
 * Checks a request's Origin against a configured list and puts the matching CORS headers on
 * answers. Origins are reduced to one lower-case form before they are compared, and the same form
 * is echoed back. The two wrappers put this around the server's handlers: a preflight is answered
 * before the inner handler sees it, and other answers are decorated once the inner handler has
 * produced them. With an empty list the wrappers return the inner handler unchanged.
 */
#include "cors.h"

#include <algorithm>
#include <cctype>

namespace scores {
namespace {

constexpr size_t kLongestOrigin = 256;

// The cast matters: isalnum is undefined for a negative char. '/', '@' and '?' are not accepted,
// which is what rejects paths, credentials and queries.
bool host_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' ||
         c == ']' || c == ':';
}

}  // namespace

std::optional<std::string> CorsPolicy::normalise_origin(std::string_view origin) {
  if (origin.empty() || origin.size() > kLongestOrigin) return std::nullopt;
  std::string text(origin);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  size_t rest = 0;
  if (text.starts_with("http://"))
    rest = 7;
  else if (text.starts_with("https://"))
    rest = 8;
  else
    return std::nullopt;
  const std::string_view host(text.data() + rest, text.size() - rest);
  if (host.empty() || !std::all_of(host.begin(), host.end(), host_character)) return std::nullopt;
  // A port, when there is one, is digits after the last colon outside an IPv6 literal.
  const size_t bracket = host.rfind(']');
  // For "[::1]" the last colon (2) lies before the bracket (4), so there is no port; for
  // "[::1]:8080" it is at 5 and the port is "8080".
  const size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    if (colon == 0) return std::nullopt;
  }
  return text;
}

bool CorsPolicy::allows(std::string_view origin) const {
  const auto normal = normalise_origin(origin);
  // Entries are compared as stored, so one added in any form but the normalised one never matches.
  return normal && std::find(allowed_.begin(), allowed_.end(), *normal) != allowed_.end();
}

bool CorsPolicy::answer_preflight(const HttpRequest& req, HttpResponse& res) const {
  // Once origins are listed, every OPTIONS request ends here, with 204 or 403.
  if (allowed_.empty() || req.method != "OPTIONS") return false;
  // The preflight a browser sends before a PUT with the bearer token, or a GET with Accept.
  const std::string_view origin = req.header("Origin").value_or("");
  const std::string_view method = req.header("Access-Control-Request-Method").value_or("");
  if (!allows(origin) || (method != "GET" && method != "PUT")) {
    res.status = 403;
    res.body = R"({"error":"this origin may not use the service"})";
  } else {
    res.status = 204;
    res.body.clear();
    res.headers.emplace_back("Access-Control-Allow-Methods", "GET, PUT");
    res.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
    res.headers.emplace_back("Access-Control-Max-Age", std::to_string(kPreflightMaxAgeSeconds));
  }
  decorate(req, res);
  return true;
}

void CorsPolicy::decorate(const HttpRequest& req, HttpResponse& res) const {
  decorate(req.header("Origin"), res);
}

void CorsPolicy::decorate(std::optional<std::string_view> origin, HttpResponse& res) const {
  if (allowed_.empty()) return;
  // Added even when the origin is absent or refused, since a cache must not reuse that answer for
  // another origin.
  res.headers.emplace_back("Vary", "Origin");
  if (origin && allows(*origin))
    res.headers.emplace_back("Access-Control-Allow-Origin", *normalise_origin(*origin));
}

HttpServer::Handler CorsPolicy::wrap(HttpServer::Handler inner) const {
  if (allowed_.empty()) return inner;
  return [this, inner = std::move(inner)](const HttpRequest& req, HttpResponse& res) {
    if (answer_preflight(req, res)) return;
    inner(req, res);
    decorate(req, res);
  };
}

HttpServer::QuickHandler CorsPolicy::wrap_quick(HttpServer::QuickHandler inner) const {
  if (allowed_.empty()) return inner;
  return
      [this, inner = std::move(inner)](const HttpRequest& req, const HttpServer::Responder& reply) {
        HttpResponse preflight;
        if (answer_preflight(req, preflight)) {
          reply(std::move(preflight));
          return true;
        }
        // Without a quick handler, false passes the request on to the ordinary one.
        if (!inner) return false;
        // The answer may come later, from another thread: it keeps the origin, not the request.
        std::optional<std::string> origin;
        if (auto header = req.header("Origin")) origin.emplace(*header);
        return inner(req, [this, origin = std::move(origin), reply](HttpResponse res) {
          decorate(origin, res);
          reply(std::move(res));
        });
      };
}

}  // namespace scores
