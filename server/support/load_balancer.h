#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace scores::support {

// The score service's own HAProxy configuration (server/ha/haproxy.cfg) rendered for the given
// instances and run on a free loopback port with TLS: a test CA and certificate are made in a
// fresh temp folder. Stopped when the object goes.
class LoadBalancer {
 public:
  explicit LoadBalancer(const std::vector<int>& instance_ports);
  ~LoadBalancer();
  LoadBalancer(const LoadBalancer&) = delete;
  LoadBalancer& operator=(const LoadBalancer&) = delete;

  int port() const { return port_; }
  // The CA that signed HAProxy's certificate, for clients that verify it.
  std::string ca_file() const { return (folder_ / "ca.pem").string(); }
  const std::filesystem::path& folder() const { return folder_; }
  // Each instance's state as HAProxy's health checks see it ("UP", "DOWN", ...), by the
  // instance's port; empty when the stats socket does not answer.
  std::map<int, std::string> instance_states() const;

 private:
  std::filesystem::path folder_;
  std::vector<int> instance_ports_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

// An instance of the score service (the real program) on a free loopback port, started with
// `options` after the port; restartable on the same port.
class ServiceInstance {
 public:
  ServiceInstance(std::string binary, std::vector<std::string> options, std::string log_path);

  int port() const { return port_; }
  // Starts it and waits until it listens (not until /health says 200: Redis may be down).
  void start();
  void kill() { process_.reset(); }

 private:
  std::string binary_;
  std::vector<std::string> options_;
  std::string log_path_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

// A TCP connection to 127.0.0.1:port can be made.
bool accepts_connections(int port);

}  // namespace scores::support
