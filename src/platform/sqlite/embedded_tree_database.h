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
// the frame loop through deliver().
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

  void run();
  void work(std::deque<Job>& jobs);
  void open_store();
  void post(std::function<void()> answer);

  const std::filesystem::path file_;
  std::unique_ptr<SqliteTreeStore> store_;  // worker thread only
  DependencyStatus status_ = DependencyStatus::Available;

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<std::function<void()>> answers_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine
