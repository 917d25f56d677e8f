#pragma once

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/cloud/tree_database.h"

namespace engine {

// A tree database in memory whose answers a test chooses: the dependency check's status, how
// many frames each answer takes, reads that fail, and raw answers (malformed ones too). Writes
// take effect when their answer would arrive, so a read overtaken by a write sees it only if
// the write lands first.
class ScriptedTreeDatabase final : public TreeDatabase {
 public:
  struct Write {
    TreePath path;
    int64_t value;
  };

  explicit ScriptedTreeDatabase(DependencyStatus status = DependencyStatus::Available)
      : status(status) {}

  DependencyStatus status;
  // Frames (calls of deliver) until an answer to a call made now arrives; at least 1.
  int delay_frames = 1;

  // The next `count` reads fail.
  void fail_next_reads(int count) { failing_reads_ += count; }
  // The next read succeeds with this node instead of what the tree holds.
  void answer_next_read_with(nlohmann::ordered_json node) {
    raw_answers_.push_back(std::move(node));
  }

  // What the tree holds (object members in key order) and what reached it.
  const nlohmann::json& tree() const { return tree_; }
  const std::vector<Write>& writes() const { return writes_; }
  const std::vector<TreeQuery>& reads() const { return reads_; }
  // Answers not yet delivered.
  size_t pending() const { return pending_.size(); }

  void check_dependencies(StatusCallback done) override;
  void set_value(const TreePath& path, int64_t value) override;
  void get_value(const TreeQuery& query, ReadCallback done) override;
  void deliver() override;
  bool busy() const override { return !pending_.empty(); }

 private:
  struct Pending {
    long due;
    std::function<void()> run;
  };
  void later(std::function<void()> run);

  nlohmann::json tree_ = nlohmann::json::object();
  std::vector<Write> writes_;
  std::vector<TreeQuery> reads_;
  std::deque<Pending> pending_;
  std::deque<nlohmann::ordered_json> raw_answers_;
  int failing_reads_ = 0;
  long frame_ = 0;
};

}  // namespace engine
