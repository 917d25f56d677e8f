/*
 * Builds a Redis primary, its replicas and the Sentinels that watch them as child processes on
 * loopback ports, then lets a caller kill, freeze and restart nodes. Order matters: node 0 starts
 * first as the primary, the replicas are given its port, and the Sentinels come last with that
 * port to monitor. The methods learn the state of the set through query(). wait_healthy() and
 * restart() ask primary() who leads now, so they follow a failover instead of assuming node 0.
 */
#include "replicated_redis.h"

#include <hiredis/hiredis.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "redis_server.h"

namespace scores::support {
namespace {

using namespace std::chrono_literals;

// Turns a reply into text that callers can search: array elements, nested ones included, are
// joined by newlines, so a primary's ROLE answer begins with "master\n". A nil reply gives an
// empty string, which is also what query() returns when nothing answered.
std::string flatten(const redisReply* reply) {
  switch (reply->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      return std::string(reply->str, reply->len);
    case REDIS_REPLY_INTEGER:
      return std::to_string(reply->integer);
    case REDIS_REPLY_ARRAY: {
      std::string out;
      for (size_t i = 0; i < reply->elements; ++i) {
        if (i) out += '\n';
        out += flatten(reply->element[i]);
      }
      return out;
    }
    default:
      return {};
  }
}

bool wait_until(std::chrono::milliseconds limit, const auto& done) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last check after the deadline, so `done` is asked at least once even with a limit of zero,
  // and a change during the final sleep still counts.
  return done();
}

// True once every thread of `pid` has stopped on SIGSTOP: until then a thread may still be
// running, taking in what the primary sends.
bool stopped(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return false;
  for (const auto& task : tasks) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the
    // last ')'.
    size_t close = line.rfind(')');
    // In "812 (redis-server) T 1" the state letter is two places after the parenthesis. A thread
    // whose stat cannot be read gives an empty line and counts as not stopped, so the caller asks
    // again.
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T')
      return false;
  }
  return true;
}

}  // namespace

ReplicatedRedis::ReplicatedRedis(Options options) : options_(options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "rp-scores-ha-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
  folder_ = pattern;
  nodes_.resize(static_cast<size_t>(1 + options_.replicas));
  sentinels_.resize(static_cast<size_t>(options_.sentinels));
  for (size_t i = 0; i < nodes_.size(); ++i) {
    nodes_[i].dir = folder_ / ("node" + std::to_string(i));
    std::filesystem::create_directories(nodes_[i].dir);
    // The port is probed, then taken by Redis; another process may win it in between.
    for (int attempt = 0; attempt < 5 && !nodes_[i].process; ++attempt) {
      nodes_[i].port = free_loopback_port();
      try {
        // Node 0 is up on its final port before a replica is given that port to follow.
        start_node(i, i == 0 ? std::nullopt : std::optional<int>(nodes_[0].port));
      } catch (const std::runtime_error&) {
        // start_node() leaves the child in place when it throws. Clearing it ends that child and
        // lets the loop try another port.
        nodes_[i].process.reset();
      }
    }
    if (!nodes_[i].process) throw std::runtime_error("redis-server did not start in " + pattern);
  }
  for (size_t i = 0; i < sentinels_.size(); ++i) {
    sentinels_[i].dir = folder_ / ("sentinel" + std::to_string(i));
    std::filesystem::create_directories(sentinels_[i].dir);
    for (int attempt = 0; attempt < 5 && !sentinels_[i].process; ++attempt) {
      sentinels_[i].port = free_loopback_port();
      try {
        start_sentinel(i, nodes_[0].port);
      } catch (const std::runtime_error&) {
        sentinels_[i].process.reset();
      }
    }
    if (!sentinels_[i].process)
      throw std::runtime_error("redis-sentinel did not start in " + pattern);
  }
  // Ready once every Sentinel sees the primary, its replicas and the other Sentinels.
  bool ready = wait_until(15s, [&] {
    for (const Node& sentinel : sentinels_) {
      std::string master = query(sentinel.port, {"SENTINEL", "MASTER", kMasterName});
      auto field = [&](const std::string& name) {
        // Names and values alternate, each on its own line, and the newlines on both sides keep a
        // name from matching inside a longer one. For "\nnum-slaves\n2\n" the value starts at + 10
        // + 2, and the text up to the next newline is "2".
        size_t at = master.find("\n" + name + "\n");
        if (at == std::string::npos) return std::string();
        size_t start = at + name.size() + 2;
        return master.substr(start, master.find('\n', start) - start);
      };
      // A Sentinel does not count itself among the others: with three Sentinels, each must report
      // 2.
      if (field("num-slaves") != std::to_string(options_.replicas) ||
          field("num-other-sentinels") != std::to_string(options_.sentinels - 1))
        return false;
    }
    return true;
  });
  if (!ready || !wait_healthy(10s))
    throw std::runtime_error("the replicated set did not form in " + pattern);
}

ReplicatedRedis::~ReplicatedRedis() {
  // The Sentinels go first, so that they do not begin a failover while the nodes are being taken
  // down.
  for (Node& sentinel : sentinels_) sentinel.process.reset();
  for (Node& node : nodes_) {
    if (node.process) kill(static_cast<size_t>(&node - nodes_.data()), SIGCONT);
    node.process.reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<int> ReplicatedRedis::sentinel_ports() const {
  std::vector<int> ports;
  for (const Node& sentinel : sentinels_) ports.push_back(sentinel.port);
  return ports;
}

// Starts a node on the port already stored in it, so the port must be set before the call. Its
// folder is kept as well, so a restarted node loads its own append-only file. Without `replica_of`
// it comes up as a primary.
void ReplicatedRedis::start_node(size_t index, std::optional<int> replica_of) {
  Node& node = nodes_[index];
  node.process.reset();
  // With the min-replicas options a primary refuses writes while fewer than that many replicas
  // have reported within the allowed lag in seconds. A sync delay of 0 starts a replica's first
  // copy at once instead of waiting for others to join.
  std::vector<std::string> argv{"redis-server",
                                "--port",
                                std::to_string(node.port),
                                "--bind",
                                "127.0.0.1",
                                "--dir",
                                node.dir.string(),
                                "--appendonly",
                                "yes",
                                "--appendfsync",
                                "always",
                                "--save",
                                "",
                                "--protected-mode",
                                "yes",
                                "--min-replicas-to-write",
                                std::to_string(options_.min_replicas_to_write),
                                "--min-replicas-max-lag",
                                std::to_string(options_.min_replicas_max_lag),
                                "--repl-diskless-sync",
                                "yes",
                                "--repl-diskless-sync-delay",
                                "0",
                                "--repl-ping-replica-period",
                                "1"};
  if (replica_of) {
    argv.insert(argv.end(), {"--replicaof", "127.0.0.1", std::to_string(*replica_of)});
  }
  node.process = std::make_unique<ChildProcess>(argv, (node.dir / "redis.log").string());
  // The wait ends on an answer or on the child's exit, so a taken port does not cost the full 5 s.
  // The second alive() tells the two apart, and also rejects a PONG that came from another server
  // on that port after our child had exited.
  if (!wait_until(5s,
                  [&] { return query(node.port, {"PING"}) == "PONG" || !node.process->alive(); }) ||
      !node.process->alive())
    throw std::runtime_error("redis-server does not answer");
}

void ReplicatedRedis::start_sentinel(size_t index, int primary_port) {
  Node& sentinel = sentinels_[index];
  std::filesystem::path config = sentinel.dir / "sentinel.conf";
  {
    // Sentinel rewrites its configuration file as it learns the set, so each has its own.
    std::ofstream out(config);
    // The 2 that ends the monitor line is the quorum, the number of Sentinels that must agree that
    // the primary is down. The enclosing block closes the file, so its text is on disk before
    // Sentinel is started on it.
    out << "port " << sentinel.port << "\nbind 127.0.0.1\ndir " << sentinel.dir.string()
        << "\nsentinel monitor " << kMasterName << " 127.0.0.1 " << primary_port << " 2\n"
        << "sentinel down-after-milliseconds " << kMasterName << " " << options_.down_after.count()
        << "\nsentinel failover-timeout " << kMasterName << " " << options_.failover_timeout.count()
        << "\nsentinel parallel-syncs " << kMasterName << " 2\n";
  }
  sentinel.process =
      std::make_unique<ChildProcess>(std::vector<std::string>{"redis-sentinel", config.string()},
                                     (sentinel.dir / "sentinel.log").string());
  if (!wait_until(
          5s,
          [&] { return query(sentinel.port, {"PING"}) == "PONG" || !sentinel.process->alive(); }) ||
      !sentinel.process->alive())
    throw std::runtime_error("redis-sentinel does not answer");
}

// Opens a new connection for each call, so none is left over from before a kill or a restart.
// Connecting and waiting for the reply are each limited to 0.3 s, so a frozen node yields an empty
// string instead of blocking. An error reply comes back as its text.
std::string ReplicatedRedis::query(int port, const std::vector<std::string>& args) const {
  timeval timeout{0, 300'000};
  redisContext* context = redisConnectWithTimeout("127.0.0.1", port, timeout);
  std::string out;
  if (context && !context->err) {
    redisSetTimeout(context, timeout);
    redisReply* reply = command_argv(context, args);
    if (reply) {
      out = flatten(reply);
      freeReplyObject(reply);
    }
  }
  if (context) redisFree(context);
  return out;
}

// A node counts as primary when a Sentinel names its port and the node itself answers ROLE as
// master. Needing both leaves out a dead primary that Sentinel still names and a replica that has
// not yet been promoted. A Sentinel that is down or names no such node is passed over for the next
// one.
std::optional<size_t> ReplicatedRedis::primary() const {
  for (const Node& sentinel : sentinels_) {
    std::string address =
        query(sentinel.port, {"SENTINEL", "GET-MASTER-ADDR-BY-NAME", kMasterName});
    size_t newline = address.find('\n');
    if (newline == std::string::npos) continue;
    int port = std::atoi(address.c_str() + newline + 1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].port != port) continue;
      if (query(port, {"ROLE"}).starts_with("master\n")) return i;
    }
  }
  return std::nullopt;
}

bool ReplicatedRedis::wait_healthy(std::chrono::milliseconds limit, int replicas) const {
  // A negative count stands for all configured replicas. A caller that has taken one of two
  // replicas down passes 1, as the full count could not be reached.
  if (replicas < 0) replicas = options_.replicas;
  return wait_until(limit, [&] {
    auto node = primary();
    if (!node) return false;
    std::string info = query(nodes_[*node].port, {"INFO", "replication"});
    int online = 0;
    // INFO has one line for each replica, and one that is still copying the data shows another
    // state, so it is not counted. The primary is looked up again on each round, as it may change
    // during the wait.
    for (size_t at = info.find("state=online"); at != std::string::npos;
         at = info.find("state=online", at + 1))
      ++online;
    return online >= replicas;
  });
}

// SIGKILL reaps the child and drops it, so a second kill of that node does nothing. With other
// signals the child is kept, since after SIGSTOP it must still be there to continue. An index out
// of range throws.
void ReplicatedRedis::kill(size_t node, int signal) {
  Node& n = nodes_.at(node);
  if (!n.process) return;
  if (signal == SIGKILL) {
    n.process->stop(SIGKILL);
    n.process.reset();
  } else {
    n.process->signal(signal);
  }
}

void ReplicatedRedis::restart(size_t node) {
  auto current = primary();
  // After the primary was killed this throws until the Sentinels have promoted another node, so
  // wait for the failover before restarting the old one.
  if (!current || *current == node) throw std::runtime_error("no other primary to follow");
  start_node(node, nodes_[*current].port);
}

void ReplicatedRedis::restart_following(size_t node, int primary_port) {
  // Takes the port from the caller without asking the Sentinels, so it also works while no primary
  // can be found.
  start_node(node, primary_port);
}

void ReplicatedRedis::freeze(size_t node) {
  kill(node, SIGSTOP);
  // Null when the node was killed earlier; there is then nothing to wait for.
  const ChildProcess* process = nodes_.at(node).process.get();
  if (process && !wait_until(5s, [&] { return stopped(process->pid()); }))
    throw std::runtime_error("redis-server did not stop on SIGSTOP");
}

void ReplicatedRedis::thaw(size_t node) {
  kill(node, SIGCONT);
}

}  // namespace scores::support
