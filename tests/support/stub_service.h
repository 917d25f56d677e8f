/*
 * Runs a small HTTP server on its own thread, so client code under test makes real requests. The
 * test thread sets the answer and reads the recorded requests while handlers run, and one mutex
 * guards both.
 */
#pragma once

#if defined(__EMSCRIPTEN__)
#include "support/stub_service_web.h"
#else

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A stand-in for the leaderboard service on a free loopback port: records every request and
// answers with whatever the test chooses.
class StubService {
 public:
  struct Request {
    std::string method, target, authorization, content_type, body;
  };
  struct Answer {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
  };

  StubService() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      {
        // The answer function runs under this lock, so it must not call answer() or requests(),
        // which would wait for the same mutex.
        std::lock_guard lock(mutex_);
        requests_.push_back({request.method, request.target,
                             request.get_header_value("Authorization"),
                             request.get_header_value("Content-Type"), request.body});
        answer = answer_(requests_.back());
      }
      // Sleeps after the lock is released, so a test can already see the request while its answer
      // is delayed.
      std::this_thread::sleep_for(answer.delay);
      response.status = answer.status;
      response.set_content(answer.body, "application/json");
    };
    server_.Get(".*", handle);
    server_.Put(".*", handle);
    // Bound before the thread starts, so url() has its port.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits at most about a second (500 times 2 ms).
    for (int i = 0; i < 500 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~StubService() {
    // Stopping first makes the listening call return; join would otherwise wait forever.
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(std::function<Answer(const Request&)> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::function<Answer(const Request&)> answer_ = [](const Request&) { return Answer{200, "{}"}; };
};

}  // namespace testing_support

#endif
