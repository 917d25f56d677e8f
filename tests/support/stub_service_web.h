#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The web build's tests run under node, where the program has no sockets: the tests that talk
// to the stand-in service are left out there (tests/CMakeLists.txt). This keeps their files
// building; it listens nowhere.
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

  std::string url() const { return "http://127.0.0.1:9"; }
  void answer(std::function<Answer(const Request&)> answer) { answer_ = std::move(answer); }
  std::vector<Request> requests() { return {}; }

 private:
  std::function<Answer(const Request&)> answer_;
};

}  // namespace testing_support
