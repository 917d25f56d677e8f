#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "platform/cloud/tree_database.h"

namespace engine {

class SqliteTreeStore;

// The tree database kept in a SQLite file on this device (the score table of a player who is
// offline). A worker thread does the file work in the order asked, so a frame never waits
// on the disk; writes that queue up together share one durable commit. Answers are handed to
// the frame loop through deliver(), never in the frame they were asked in unless waited for:
// how many frames a chain of requests takes does not hang on how fast the disk is.
class EmbeddedTreeDatabase final : public TreeDatabase {
 public:
  explicit EmbeddedTreeDatabase(std::filesystem::path file);
  // Finishes the writes already asked for before it returns.
  ~EmbeddedTreeDatabase() override;

  void check_dependencies(StatusCallback done) override;
  void set_value(const TreePath& path, int64_t value) override;
  void get_value(const TreeQuery& query, ReadCallback done) override;
  void deliver() override;
  bool busy() const override;
  bool wait_for_answers(std::chrono::milliseconds most) override;
  void flush() override { wait_until_idle(); }

  // Blocks until everything asked so far has been done and its answer is ready to deliver.
  void wait_until_idle();

 private:
  struct Check {
    StatusCallback done;
  };
  struct Set {
    TreePath path;
    int64_t value;
  };
  struct Get {
    TreeQuery query;
    ReadCallback done;
  };
  using Job = std::variant<Check, Set, Get>;
  // A job and the deliveries made before it was asked.
  struct Queued {
    uint64_t asked_at;
    Job job;
  };
  struct Answer {
    uint64_t asked_at;
    std::function<void()> run;
  };

  void run();
  void ask(Job job);
  void work(std::deque<Queued>& jobs);
  // Without a worker thread: the jobs asked so far, done on the calling thread.
  void work_here();
  void open_store();
  bool writable_again();
  bool replace_damaged(const std::string& error);
  void post(std::function<void()> answer);
  void release_answers();

  const std::filesystem::path file_;
  std::unique_ptr<SqliteTreeStore> store_;  // worker thread only
  bool unwritable_ = false;                 // worker thread only: store_ reads only, if set
  DependencyStatus status_ = DependencyStatus::Available;

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Queued> jobs_;
  std::vector<Answer> answers_;
  // Main thread only: deliveries so far; answers to jobs asked before `released_` may go out
  // at once.
  uint64_t deliveries_ = 0;
  uint64_t released_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;  // not joinable where threads cannot be started
};

}  // namespace engine
