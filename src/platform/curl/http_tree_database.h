#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/tree_database.h"
#include "platform/core/game_identity.h"

namespace engine {

struct CurlLibrary;

// The score table of the online leaderboard service, over HTTP. Requests run on libcurl's
// multi interface, advanced by deliver() once a frame without ever blocking it; each has a
// time-out and an answer is at most 1 MiB. Answers are read (parsed, checked and ordered) on
// a worker thread of their own (by the next deliver() where threads are absent), and handed back to
// the frame loop by a later deliver(), so a large or hostile answer never holds a frame. The
// service keeps one table (Options::table): its children, each with the table's integer fields,
// read as the top N by the first field. A request that cannot be set up fails as any other,
// from a later deliver().
//
//   GET {base}/health                                   the dependency check
//   PUT {base}/scores/{key}/{field}                     one field of one entry, with the secret
//   GET {base}/scores?orderBy={first field}&limitToLast=N   the top N
//
// The secret travels only over https, or over plain http to this machine (localhost,
// 127.0.0.0/8, [::1]): with plain http to anywhere else every request fails, as if the service
// could not be reached, and one error line says why.
class HttpTreeDatabase final : public TreeDatabase {
 public:
  struct Options {
    std::string base_url;  // such as http://127.0.0.1:8080, without a trailing "/"
    std::string secret;    // this installation's secret, sent only as the bearer token
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds timeout{8000};
    // libcurl, loaded when the first database is made (the name of its ABI since 7.16).
    std::string library = "libcurl.so.4";
    // https: the service's certificate is always verified (peer and host name), against this
    // CA file when one is named (a test CA), else against the system's store.
    std::string ca_file{};
    GameIdentity::ScoreTable table{};  // the game's name of the table and its fields
    std::string user_agent{};          // none when empty (a browser sets its own)
  };

  explicit HttpTreeDatabase(Options options);
  ~HttpTreeDatabase() override;

  void check_dependencies(StatusCallback done) override;
  void set_value(const TreePath& path, int64_t value) override;
  void get_value(const TreeQuery& query, ReadCallback done) override;
  void deliver() override;
  bool busy() const override;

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
  using Finish = std::function<void(Reply&)>;

  void start(const std::string& method, const std::string& target, std::string body, Finish finish);
  // A request that was not sent: `finish` sees `why` from the next deliver().
  void refuse(std::string why, Finish finish);
  // Sets unavailable_ when the secret would go over plain http to another machine.
  void refuse_plain_http_elsewhere();
  // Runs `work` on the reader thread, then `then` on the main thread from a later deliver().
  // Only `then` may hold what belongs to the main thread.
  void read_later(std::function<void()> work, std::function<void()> then);
  void read_answers();
  // Where no thread can be started: reads what waits for the reader, on this thread.
  void read_here();
  // Hands the answers read so far to their continuations; each transport's deliver() first.
  void deliver_read();
  // Ends the reader thread; each transport's destructor first.
  void stop_reader();

  Options options_;
  const CurlLibrary* curl_ = nullptr;  // null when libcurl could not be loaded
  std::string unavailable_;            // why requests cannot be sent: every one fails with it
  void* multi_ = nullptr;              // CURLM
  std::vector<std::unique_ptr<Transfer>> transfers_;
  // Answers to requests refused before they were sent; they too arrive from deliver().
  std::vector<std::function<void()>> refused_;

  // The reader thread, started with the first answer to read. It reads in the order asked.
  std::deque<std::function<void()>> continuations_;  // main thread only, in the order asked
  mutable std::mutex reader_mutex_;
  std::condition_variable reader_wake_;
  std::deque<std::function<void()>> readings_;  // waiting for the reader
  size_t read_ = 0;                             // read and not yet delivered
  bool stopping_ = false;
  bool without_reader_ = false;  // no thread could be started: deliver() reads (main thread)
  std::thread reader_;
};

}  // namespace engine
