#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "cors.h"
#include "http_server.h"
#include "redis_store.h"
#include "score_service.h"

namespace scores::testing {

// The service, in this process, on a free loopback port, talking to the Redis at the Unix
// socket `redis_socket`. Stopped when the object goes.
class ServiceUnderTest {
 public:
  explicit ServiceUnderTest(const std::string& redis_socket, ScoreService::Settings settings = {},
                            HttpServer::Limits limits = test_limits(), CorsPolicy cors = {});
  // The service's own limits, with a few threads as the tests need no more.
  static HttpServer::Limits test_limits();
  // The same with every Redis option given (Sentinels, WAIT).
  ServiceUnderTest(const RedisStore::Options& redis, ScoreService::Settings settings,
                   HttpServer::Limits limits = test_limits(), CorsPolicy cors = {});
  ~ServiceUnderTest();

  int port() const { return port_; }
  ScoreService& service() { return service_; }
  // A client with short time-outs, so a hanging service fails the test instead of stalling it.
  std::unique_ptr<httplib::Client> client() const;

 private:
  RedisStore store_;
  ScoreService service_;
  CorsPolicy cors_;
  HttpServer server_;
  int port_ = 0;
  std::thread thread_;
};

// One write of the protocol: PUT /scores/{encoded key}/{field} with `body`, and the bearer
// secret unless it is empty.
httplib::Result put_value(httplib::Client& client, const std::string& key, const std::string& field,
                          const std::string& body, const std::string& secret);
// GET /scores?orderBy=S&limitToLast=N.
httplib::Result get_top(httplib::Client& client, int count);

}  // namespace scores::testing
