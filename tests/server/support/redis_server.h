#pragma once

#include <filesystem>
#include <memory>

#include "support/child_process.h"

namespace scores::testing {

// A redis-server of our own on a free loopback port, its data in a fresh temp folder, with
// the persistence the service is run with (every write fsynced to the append-only file).
class RedisServer {
 public:
  RedisServer();
  ~RedisServer();

  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Starts it (again, on the same port and data) and waits until it answers PING.
  void start();
  // kill -9 by default: nothing is flushed that was not already.
  void stop(int signal = 9);

 private:
  bool answers_ping() const;

  std::filesystem::path folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace scores::testing
