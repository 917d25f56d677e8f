#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

struct redisContext;
struct redisReply;

namespace scores::support {

// One command with binary-safe arguments; the caller frees the reply (null when the
// connection failed).
redisReply* command_argv(redisContext* context, const std::vector<std::string>& args);

// A redis-server of our own on a Unix socket in a fresh temp folder, its data there too, with
// the persistence the service is run with: the append-only file, fsynced on every write
// unless `fsync` names another appendfsync policy.
class RedisServer {
 public:
  explicit RedisServer(std::string fsync = "always");
  ~RedisServer();

  const std::string& socket() const { return socket_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Starts it (again, on the same socket and data) and waits until it answers PING.
  void start();
  // kill -9 by default: nothing is flushed that was not already.
  void stop(int signal = 9);

 private:
  bool answers_ping() const;

  std::string fsync_;
  std::filesystem::path folder_;
  std::string socket_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace scores::support
