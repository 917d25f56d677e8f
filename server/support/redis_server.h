#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"

namespace scores::support {

// A redis-server of our own on a free loopback port, its data in a fresh temp folder, with
// the persistence the service is run with: the append-only file, fsynced on every write
// unless `fsync` names another appendfsync policy.
class RedisServer {
 public:
  explicit RedisServer(std::string fsync = "always");
  ~RedisServer();

  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Starts it (again, on the same port and data) and waits until it answers PING.
  void start();
  // kill -9 by default: nothing is flushed that was not already.
  void stop(int signal = 9);

 private:
  bool answers_ping() const;

  std::string fsync_;
  std::filesystem::path folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace scores::support
