// The online score table's requests and the reading of their answers; the transport that
// carries them is the platform's (curl_transport.cpp, or fetch in a browser).

#include "platform/curl/http_tree_database.h"

#include "platform/cloud/key_escape.h"
#include "platform/cloud/query_order.h"
#include "platform/core/log.h"

namespace engine {
namespace {

constexpr const char* kTable = "Leaderboard Scores";

bool is_score_field(const std::string& key) {
  return key == "S" || key == "C";
}

// A key as one path segment. Dots are unreserved, so "." and ".." would stay dot segments
// that name another path; their dots are escaped too.
std::string path_segment(const std::string& key) {
  std::string segment = escape_key(key);
  if (segment == "." || segment == "..") {
    std::string dots;
    for (size_t i = 0; i < segment.size(); ++i) dots += "%2E";
    return dots;
  }
  return segment;
}

}  // namespace

void HttpTreeDatabase::check_dependencies(StatusCallback done) {
  start("GET", "/health", {}, [done = std::move(done)](const Reply& reply) {
    if (!reply.completed) {
      Log::error("Leaderboard service: health check failed: " + reply.error);
      return done(DependencyStatus::Unreachable);
    }
    if (reply.status == 503) return done(DependencyStatus::ServiceDown);
    const auto body = nlohmann::json::parse(reply.body, nullptr, false);
    const bool ok = reply.status == 200 && body.is_object() && body.value("ok", false) == true;
    if (!ok)
      Log::error("Leaderboard service: unexpected health answer (HTTP " +
                 std::to_string(reply.status) + ")");
    done(ok ? DependencyStatus::Available : DependencyStatus::Refused);
  });
}

void HttpTreeDatabase::set_value(const TreePath& path, int64_t value) {
  if (path.size() != 3 || path[0] != kTable || !is_score_field(path[2])) {
    Log::error(
        "Leaderboard service: keeps only scores and countries; a write elsewhere is dropped");
    return;
  }
  const std::string field = path[2];
  start("PUT", "/scores/" + path_segment(path[1]) + "/" + field, std::to_string(value),
        [field](const Reply& reply) {
          if (!reply.completed)
            Log::error("Leaderboard service: a " + field + " write was lost: " + reply.error);
          else if (reply.status != 200)
            Log::error("Leaderboard service: a " + field + " write was refused (HTTP " +
                       std::to_string(reply.status) + ")");
        });
}

void HttpTreeDatabase::get_value(const TreeQuery& query, ReadCallback done) {
  const bool supported = query.path.size() == 1 && query.path[0] == kTable &&
                         query.order_by_child == "S" && query.limit_to_last &&
                         *query.limit_to_last > 0;
  if (!supported) {
    Log::error("Leaderboard service: answers only the top scores by S; the read fails");
    refused_.push_back([done = std::move(done)] { done(false, DataSnapshot(kTable, nullptr)); });
    return;
  }
  start("GET", "/scores?orderBy=S&limitToLast=" + std::to_string(*query.limit_to_last), {},
        [query, done = std::move(done)](const Reply& reply) {
          auto failed = [&](const std::string& why) {
            Log::error("Leaderboard service: the read failed: " + why);
            done(false, DataSnapshot(kTable, nullptr));
          };
          if (!reply.completed) return failed(reply.error);
          if (reply.status != 200) return failed("HTTP " + std::to_string(reply.status));
          auto body = nlohmann::ordered_json::parse(reply.body, nullptr, false);
          if (body.is_null()) return done(true, DataSnapshot(kTable, nullptr));  // no table yet
          if (!body.is_object()) return failed("the answer is not a JSON object");
          // The service's order is not trusted: ordered again here, its ties kept.
          auto children = order_children(body, query);
          done(true, DataSnapshot(kTable, children.empty() ? nlohmann::ordered_json()
                                                           : std::move(children)));
        });
}

}  // namespace engine
