/*
 * Renders an HAProxy configuration template for a list of service ports, runs haproxy on it and
 * reads server states back from its stats socket. The constructor makes the temp folder, then the
 * certificates, then the configuration, since each step uses the one before. A second class runs
 * one service program on a port of its own. Both probe for a port, start the child and poll it
 * with accepts_connections(), and make up to five attempts before they throw.
 */
#include "load_balancer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace scores::support {
namespace {

using namespace std::chrono_literals;

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains `from` is
  // not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

bool accepts_connections(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

LoadBalancer::LoadBalancer(const std::vector<int>& instance_ports)
    : instance_ports_(instance_ports) {
  std::string pattern = (std::filesystem::temp_directory_path() / "rp-scores-lb-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so `pattern` holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
  folder_ = pattern;
  std::string make_ca = std::string("bash ") + RP_HA_DIR + "/make_test_ca " + folder_.string();
  if (std::system(make_ca.c_str()) != 0) throw std::runtime_error("cannot make a test CA");

  std::ifstream in(std::string(RP_HA_DIR) + "/haproxy.cfg");
  std::stringstream text;
  text << in.rdbuf();
  std::string servers;
  for (size_t i = 0; i < instance_ports_.size(); ++i)
    servers += "    server i" + std::to_string(instance_ports_[i]) +
               " 127.0.0.1:" + std::to_string(instance_ports_[i]) + "\n";
  for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
    port_ = free_loopback_port();
    // Each attempt starts from the unrendered template, because the port differs and the markers
    // are gone once replaced.
    std::string config = text.str();
    replace_all(config, "@BIND@", "127.0.0.1:" + std::to_string(port_));
    replace_all(config, "@CERT@", (folder_ / "server.pem").string());
    replace_all(config, "@STATS_SOCKET@", (folder_ / "stats.sock").string());
    replace_all(config, "@SERVERS@", servers);
    std::ofstream(folder_ / "haproxy.cfg") << config;
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"haproxy", "-db", "-f", (folder_ / "haproxy.cfg").string()},
        (folder_ / "haproxy.log").string());
    bool up = false;
    // alive() ends the wait early when haproxy exits, for instance because the port was taken
    // since the probe.
    for (int i = 0; i < 250 && !up && process_->alive(); ++i) {  // at most ~5 s
      up = accepts_connections(port_);
      if (!up) std::this_thread::sleep_for(20ms);
    }
    if (!up) process_.reset();
  }
  if (!process_) throw std::runtime_error("haproxy did not start; see " + folder_.string());
}

LoadBalancer::~LoadBalancer() {
  // HAProxy must be gone before the folder is removed, as its log and stats socket are in there.
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::map<int, std::string> LoadBalancer::instance_states() const {
  std::map<int, std::string> states;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (folder_ / "stats.sock").string();
  if (path.size() >= sizeof address.sun_path) return states;
  // The address was zeroed and the path is shorter than sun_path, so the copied name ends in a
  // zero byte.
  path.copy(address.sun_path, path.size());
  timeval timeout{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return states;
  }
  const char request[] = "show stat\n";
  // sizeof counts the closing zero byte of the literal, which is not part of the command.
  if (write(fd, request, sizeof request - 1) < 0) {
    close(fd);
    return states;
  }
  std::string csv;
  char buffer[4096];
  // Ends when HAProxy closes after its one answer, when a read waits longer than the 1 s timeout,
  // or once 1 MiB has been gathered.
  for (ssize_t n; csv.size() < (1 << 20) && (n = read(fd, buffer, sizeof buffer)) > 0;)
    csv.append(buffer, static_cast<size_t>(n));
  close(fd);
  // "# pxname,svname,...,status(18th)...": one line per server; ours are named i<port>.
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // The summary rows (FRONTEND, BACKEND) do not start with a small i, so they are left out. A
    // server named "i8081" is stored under the key 8081.
    if (fields.size() > 17 && fields[0] == "instances" && fields[1].starts_with("i"))
      states[std::atoi(fields[1].c_str() + 1)] = fields[17];
  }
  return states;
}

ServiceInstance::ServiceInstance(std::string binary, std::vector<std::string> options,
                                 std::string log_path)
    : binary_(std::move(binary)), options_(std::move(options)), log_path_(std::move(log_path)) {}

void ServiceInstance::start() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A restart keeps the earlier port, so a balancer configured with it finds the instance again.
    // A new port is probed on the first start and after a failed attempt.
    if (port_ == 0 || attempt > 0) port_ = free_loopback_port();
    std::vector<std::string> argv{binary_, "--port", std::to_string(port_)};
    argv.insert(argv.end(), options_.begin(), options_.end());
    process_ = std::make_unique<ChildProcess>(argv, log_path_);
    for (int i = 0; i < 250 && process_->alive(); ++i) {  // at most ~5 s
      if (accepts_connections(port_)) return;
      std::this_thread::sleep_for(20ms);
    }
    process_.reset();  // the port was taken meanwhile, or it failed: try another
  }
  throw std::runtime_error("the service does not start; see " + log_path_);
}

}  // namespace scores::support
