#include "support/service_under_test.h"

#include <stdexcept>

#include "key_codec.h"

namespace scores::testing {
namespace {

RedisStore::Options redis_at(int port) {
  RedisStore::Options options;
  options.port = port;
  return options;
}

}  // namespace

ServiceUnderTest::ServiceUnderTest(int redis_port, ScoreService::Settings settings, CorsPolicy cors)
    : store_(redis_at(redis_port)), service_(store_, settings), cors_(std::move(cors)) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
  service_.attach(server_);
  cors_.attach(server_);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0 || !server_.widen_backlog()) throw std::runtime_error("cannot bind the service");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

ServiceUnderTest::~ServiceUnderTest() {
  server_.stop();
  thread_.join();
}

std::unique_ptr<httplib::Client> ServiceUnderTest::client() const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client->set_url_encode(false);  // paths are already percent-encoded
  client->set_connection_timeout(2, 0);
  client->set_read_timeout(5, 0);
  client->set_write_timeout(5, 0);
  return client;
}

httplib::Result put_value(httplib::Client& client, const std::string& key, const std::string& field,
                          const std::string& body, const std::string& secret) {
  httplib::Headers headers;
  if (!secret.empty()) headers.emplace("Authorization", "Bearer " + secret);
  return client.Put(("/scores/" + KeyCodec::encode(key) + "/" + field).c_str(), headers, body,
                    "application/json");
}

httplib::Result get_top(httplib::Client& client, int count) {
  return client.Get(("/scores?orderBy=S&limitToLast=" + std::to_string(count)).c_str());
}

}  // namespace scores::testing
