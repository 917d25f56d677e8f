#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace scores::support {

// A Redis primary with replicas and three Sentinels watching them, all on free loopback
// ports, their data and configuration in a fresh temp folder: the replicated set-up the
// service runs on beyond one machine, small enough for a test. Every node keeps the
// append-only file, fsynced on every write.
class ReplicatedRedis {
 public:
  struct Options {
    int replicas = 2;
    int sentinels = 3;
    // An isolated primary stops taking writes when fewer replicas than this have acknowledged
    // the stream within `min_replicas_max_lag` seconds (0 = never stops).
    int min_replicas_to_write = 1;
    int min_replicas_max_lag = 2;
    std::chrono::milliseconds down_after{500};
    std::chrono::milliseconds failover_timeout{2000};
  };
  static constexpr const char* kMasterName = "rp-scores";

  explicit ReplicatedRedis(Options options);
  ReplicatedRedis() : ReplicatedRedis(Options{}) {}
  ~ReplicatedRedis();
  ReplicatedRedis(const ReplicatedRedis&) = delete;
  ReplicatedRedis& operator=(const ReplicatedRedis&) = delete;

  const Options& options() const { return options_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::vector<int> sentinel_ports() const;
  size_t nodes() const { return nodes_.size(); }
  int node_port(size_t node) const { return nodes_[node].port; }

  // The node the Sentinels name as primary, if it answers ROLE as a master; nullopt otherwise.
  std::optional<size_t> primary() const;
  // Waits until the Sentinels name a primary that answers as one and has `replicas` replicas
  // online; false after `limit`.
  bool wait_healthy(std::chrono::milliseconds limit, int replicas = -1) const;

  // kill -9 (or another signal) of one node; `restart` starts it again as a replica of the
  // current primary (its data kept), as an operator's supervisor would.
  void kill(size_t node, int signal = 9);
  void restart(size_t node);
  // Starts a killed node again as a replica of the node at `primary_port`, even a dead one.
  void restart_following(size_t node, int primary_port);
  // SIGSTOP / SIGCONT of a node, which keeps its sockets open but answers nothing; freeze
  // returns once every thread of it has stopped.
  void freeze(size_t node);
  void thaw(size_t node);

  // One command on a node, its reply flattened to text (arrays joined by newlines); empty on
  // failure.
  std::string query(int port, const std::vector<std::string>& args) const;

 private:
  struct Node {
    int port = 0;
    std::filesystem::path dir;
    std::unique_ptr<ChildProcess> process;
  };
  void start_node(size_t index, std::optional<int> replica_of);
  void start_sentinel(size_t index, int primary_port);

  Options options_;
  std::filesystem::path folder_;
  std::vector<Node> nodes_;
  std::vector<Node> sentinels_;
};

}  // namespace scores::support
