#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/tree_database.h"

namespace engine {

struct CurlLibrary;

// The score table of the online leaderboard service, over HTTP. Requests run on libcurl's
// multi interface, advanced by deliver() once a frame without ever blocking it; each has a
// time-out. The service keeps one table: children of "Leaderboard Scores" with the integer
// children "S" and "C", read as the top N by "S".
//
//   GET {base}/health                             the dependency check
//   PUT {base}/scores/{key}/S and .../C           a score or a country, with the secret
//   GET {base}/scores?orderBy=S&limitToLast=N     the top N
class HttpTreeDatabase final : public TreeDatabase {
 public:
  struct Options {
    std::string base_url;  // such as http://127.0.0.1:8080, without a trailing "/"
    std::string secret;    // this installation's secret, sent only as the bearer token
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds timeout{8000};
    // libcurl, loaded when the first database is made (the name of its ABI since 7.16).
    std::string library = "libcurl.so.4";
  };

  explicit HttpTreeDatabase(Options options);
  ~HttpTreeDatabase() override;

  void check_dependencies(StatusCallback done) override;
  void set_value(const TreePath& path, int64_t value) override;
  void get_value(const TreeQuery& query, ReadCallback done) override;
  void deliver() override;
  bool busy() const override { return !transfers_.empty() || !refused_.empty(); }

  // Requests still in flight.
  size_t in_flight() const { return transfers_.size(); }

  // An answer larger than this is not the service's.
  static constexpr size_t kMaxAnswerBytes = 1 << 20;

 private:
  struct Transfer;
  struct Reply {
    bool completed = false;  // an HTTP answer came (whatever its status)
    long status = 0;
    std::string body;
    std::string error;  // why not, otherwise
  };
  using Finish = std::function<void(const Reply&)>;

  void start(const std::string& method, const std::string& target, std::string body, Finish finish);

  Options options_;
  const CurlLibrary* curl_ = nullptr;  // null when libcurl could not be loaded
  std::string unavailable_;            // why not, then: every request fails with it
  void* multi_ = nullptr;              // CURLM
  std::vector<std::unique_ptr<Transfer>> transfers_;
  // Answers to requests refused before they were sent; they too arrive from deliver().
  std::vector<std::function<void()>> refused_;
};

}  // namespace engine
