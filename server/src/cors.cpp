#include "cors.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace scores {
namespace {

constexpr size_t kLongestOrigin = 256;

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
  return normal && std::find(allowed_.begin(), allowed_.end(), *normal) != allowed_.end();
}

void CorsPolicy::attach(httplib::Server& server) const {
  if (allowed_.empty()) return;
  // The preflight a browser sends before a PUT with the bearer token, or a GET with Accept.
  server.Options(R"(/[\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    const std::string method = req.get_header_value("Access-Control-Request-Method");
    if (!allows(origin) || (method != "GET" && method != "PUT")) {
      res.status = 403;
      res.set_content(R"({"error":"this origin may not use the service"})", "application/json");
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, PUT");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
    res.set_header("Access-Control-Max-Age", std::to_string(kPreflightMaxAgeSeconds));
  });
  server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    res.set_header("Vary", "Origin");
    if (allows(origin)) res.set_header("Access-Control-Allow-Origin", *normalise_origin(origin));
  });
}

}  // namespace scores
