#include "support/service_under_test.h"

#include <csignal>
#include <stdexcept>

#include "key_codec.h"

namespace scores::testing {
namespace {

RedisStore::Options redis_at(const std::string& socket) {
  RedisStore::Options options;
  options.socket = socket;
  return options;
}

}  // namespace

HttpServer::Limits ServiceUnderTest::test_limits() {
  HttpServer::Limits limits;
  limits.threads = 4;
  return limits;
}

ServiceUnderTest::ServiceUnderTest(const std::string& redis_socket, ScoreService::Settings settings,
                                   HttpServer::Limits limits, CorsPolicy cors)
    : ServiceUnderTest(redis_at(redis_socket), settings, std::move(limits), std::move(cors)) {}

ServiceUnderTest::ServiceUnderTest(const RedisStore::Options& redis,
                                   ScoreService::Settings settings, HttpServer::Limits limits,
                                   CorsPolicy cors)
    : store_(redis),
      service_(store_, settings),
      cors_(std::move(cors)),
      server_(std::move(limits), cors_.wrap([this](const HttpRequest& req, HttpResponse& res) {
        service_.handle(req, res);
      }),
              &ScoreService::error_body,
              cors_.wrap_quick([this](const HttpRequest& req, const HttpServer::Responder& reply) {
                return service_.handle_quick(req, reply);
              })) {
  // As in the service's main: a write to a Redis that went away must fail, not kill us.
  std::signal(SIGPIPE, SIG_IGN);
  port_ = server_.bind("127.0.0.1", 0);
  if (port_ <= 0) throw std::runtime_error("cannot bind the service");
  thread_ = std::thread([this] { server_.run(); });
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
