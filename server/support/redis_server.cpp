/*
 * Runs a private redis-server child whose data, log and Unix socket are in one temp folder. The
 * constructor fixes the folder and the socket path, so start() can follow stop() and load the same
 * append-only file. start() returns once a PING is answered and throws when the child exits or the
 * wait runs out.
 */
#include "redis_server.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace scores::support {

redisReply* command_argv(redisContext* context, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& arg : args) {
    // Passing lengths beside the pointers lets an argument hold spaces or zero bytes.
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  return static_cast<redisReply*>(
      redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
}

RedisServer::RedisServer(std::string fsync) : fsync_(std::move(fsync)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "rp-scores-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
  folder_ = pattern;
  // A Unix socket in our own folder: no other program can take it between runs, as a probed
  // TCP port could be taken.
  socket_ = (folder_ / "redis.sock").string();
  start();
}

RedisServer::~RedisServer() {
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void RedisServer::start() {
  // A server still running is killed first, since two of them would share one socket path and one
  // append-only file.
  process_.reset();
  // Port 0 turns TCP off, and the empty save rule turns snapshots off, which leaves the
  // append-only file as the persistence.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"redis-server", "--port", "0", "--unixsocket", socket_,
                               "--unixsocketperm", "700", "--dir", folder_.string(), "--appendonly",
                               "yes", "--appendfsync", fsync_, "--save", "", "--protected-mode",
                               "yes"},
      (folder_ / "redis.log").string());
  for (int i = 0; i < 500; ++i) {  // at most ~5 s
    if (answers_ping()) return;
    if (!process_->alive()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("redis-server does not answer");
}

void RedisServer::stop(int signal) {
  if (process_) process_->stop(signal);
  process_.reset();
}

bool RedisServer::answers_ping() const {
  timeval timeout{0, 200'000};
  redisContext* context = redisConnectUnixWithTimeout(socket_.c_str(), timeout);
  bool ok = false;
  if (context && !context->err) {
    redisSetTimeout(context, timeout);
    auto* reply = static_cast<redisReply*>(redisCommand(context, "PING"));
    // PONG arrives as a status reply. While Redis is still loading its data it answers with an
    // error instead, which does not count as ready.
    ok = reply && reply->type == REDIS_REPLY_STATUS;
    if (reply) freeReplyObject(reply);
  }
  if (context) redisFree(context);
  return ok;
}

}  // namespace scores::support
