// What a hostile client sends the service over plain sockets: slow senders, floods of header
// lines, ambiguous lengths. Loopback only, every probe bounded in count and time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "raw_http.h"
#include "redis_server.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kSecret = "limits-secret-0123456789abcdef";

// Starts out as the result for no answer at all: the status stays -1 and closed stays false when
// exchange cannot connect, so a test expecting a real status fails instead of hanging.
struct Answer {
  int status = -1;
  bool closed = false;  // the service closed the connection after it
  std::string text;
};

// Sends `request` on a fresh connection and reads what comes back for up to 3 s.
Answer exchange(int port, const std::string& request) {
  Answer answer;
  int fd = support::connect_loopback(port);
  if (fd < 0) return answer;
  support::send_all(fd, request);
  // Reading ends when the service closes or after 3 s, so a connection left open costs the full
  // wait and leaves closed false.
  answer.text = support::read_until_closed(fd, 3s, &answer.closed);
  answer.status = support::status_of(answer.text);
  close(fd);
  return answer;
}

// Adds no length of its own, so each case controls how the body is framed. Every line in headers
// must end in CRLF, because only the blank line that ends the head is added here.
std::string put(const std::string& headers, const std::string& body) {
  return "PUT /scores/ann/S HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kSecret +
         "\r\n" + headers + "\r\n" + body;
}

class HttpLimitsTest : public ::testing::Test {
 protected:
  // Derived fixtures pass their own limits through this parameter; the write rate is set to 0 so
  // that repeated writes are not throttled and a refusal comes from the limits under test.
  explicit HttpLimitsTest(HttpServer::Limits limits = testing::ServiceUnderTest::test_limits())
      : service_(redis_.socket(), {.writes_per_second = 0}, limits) {}

  // Must be declared before service_: members are built in this order and service_ needs the
  // socket. Destruction runs in reverse, so the service goes before its Redis.
  support::RedisServer redis_;
  testing::ServiceUnderTest service_;
};

TEST_F(HttpLimitsTest, AmbiguousLengthsAreRefusedAndTheConnectionClosed) {
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  // The control sends the same kind of PUT with one valid length and gets 200, which shows that
  // the others fail for their framing alone. It asks for the close itself, because the loop
  // expects every connection to end closed.
  const Case cases[] = {
      {"one plain length (control)", put("Content-Length: 3\r\nConnection: close\r\n", "120"), 200},
      {"exponent", put("Content-Length: 1e3\r\n", "120"), 400},
      {"list", put("Content-Length: 1, 1\r\n", "1"), 400},
      {"two different lengths", put("Content-Length: 3\r\nContent-Length: 2\r\n", "120"), 400},
      {"the same length twice", put("Content-Length: 3\r\nContent-Length: 3\r\n", "120"), 400},
      {"length beside chunked",
       put("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", "3\r\n120\r\n0\r\n\r\n"), 400},
      {"chunked beside length",
       put("Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", "3\r\n120\r\n0\r\n\r\n"), 400},
      {"sign", put("Content-Length: +3\r\n", "120"), 400},
      {"negative", put("Content-Length: -3\r\n", "120"), 400},
      {"hexadecimal", put("Content-Length: 0x3\r\n", "120"), 400},
      {"past any integer", put("Content-Length: 99999999999999999999999\r\n", "120"), 400},
      {"unknown transfer coding", put("Transfer-Encoding: gzip\r\n", "120"), 400},
  };
  for (const auto& c : cases) {
    Answer answer = exchange(service_.port(), c.request);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.text;
    EXPECT_TRUE(answer.closed) << c.name;
    // A refusal must also announce the close in its headers and carry a JSON error body; the
    // control has neither an error nor this check.
    if (c.status != 200) {
      EXPECT_NE(answer.text.find("Connection: close"), std::string::npos) << c.name;
      EXPECT_NE(answer.text.find("{\"error\":"), std::string::npos) << c.name;
    }
  }
}

TEST_F(HttpLimitsTest, HeadsOverTheirCapsAreRefusedBeforeTheyAreReadWhole) {
  struct Case {
    const char* name;
    std::string line;  // repeated after the request line
    int repeat;
    int status;
  };
  // The Host and Connection lines count too, so the control sends 22 header lines and the second
  // case 67. The single long header is 9009 bytes with its CRLF. The control gets 404 because its
  // head is accepted and only the path is unknown.
  const Case cases[] = {
      {"within the caps (control)", "X-Pad: a\r\n", 20, 404},
      {"more header lines than allowed", "X-Pad: a\r\n", 65, 431},
      {"one header past the byte cap", "X-Pad: " + std::string(9000, 'a') + "\r\n", 1, 431},
      {"a target past its cap", "", 0, 414},
  };
  for (const auto& c : cases) {
    // A repeat of 0 marks the target case: it adds no header lines and asks for a path of 3001
    // characters instead.
    std::string target = c.repeat == 0 ? "/" + std::string(3000, 't') : "/nothing";
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < c.repeat; ++i) request += c.line;
    request += "Connection: close\r\n\r\n";
    Answer answer = exchange(service_.port(), request);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.text.substr(0, 200);
    EXPECT_TRUE(answer.closed) << c.name;
  }
}

TEST_F(HttpLimitsTest, AFloodOfHeaderLinesIsCutOffEarly) {
  // Four connections each offer a million header lines; the service must refuse each after
  // its cap, long before the end.
  constexpr int kOffered = 1'000'000;
  for (int connection = 0; connection < 4; ++connection) {
    int fd = support::connect_loopback(service_.port());
    ASSERT_GE(fd, 0);
    // The blank line that would end the head is never sent, so a service that waited for a
    // complete head would have nothing to answer.
    ASSERT_TRUE(support::send_all(fd, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    int sent = 0;
    const std::string batch = [] {
      std::string lines;
      for (int i = 0; i < 100; ++i) lines += "X-Flood: " + std::to_string(i) + "\r\n";
      return lines;
    }();
    // The loop stops at the first batch that cannot be sent, which is how a closed connection
    // shows. The deadline bounds a service that keeps reading, and sent counts only whole batches
    // of 100 lines.
    auto deadline = Clock::now() + 10s;
    while (sent < kOffered && Clock::now() < deadline && support::send_all(fd, batch)) sent += 100;
    Answer answer;
    answer.text = support::read_until_closed(fd, 3s, &answer.closed);
    close(fd);
    EXPECT_EQ(support::status_of(answer.text), 431) << answer.text.substr(0, 200);
    EXPECT_LT(sent, kOffered) << "the service read every line";
  }
  EXPECT_EQ(service_.client()->Get("/health")->status, 200);
}

// The service's own defaults, with a short request deadline so that the test sees slow
// connections cut off.
HttpServer::Limits slow_limits() {
  HttpServer::Limits limits = testing::ServiceUnderTest::test_limits();
  limits.request_deadline = 1s;
  limits.max_connections_per_address = 32;
  return limits;
}

class SlowSendersTest : public HttpLimitsTest {
 protected:
  SlowSendersTest() : HttpLimitsTest(slow_limits()) {}
};

// With 300 senders against a cap of 32 for their address, most attempts find it full, while the 1
// s deadline passes within the 3 s run for those that got in. The player's address has its own
// count.
TEST_F(SlowSendersTest, HealthAndWritesAreServedWhileSlowConnectionsPile) {
  // 300 connections from 127.0.0.2, one byte each 500 ms, for 3 s; players on 127.0.0.1.
  support::SlowSenders slow(service_.port(), "127.0.0.2", 300, 500ms);
  std::this_thread::sleep_for(300ms);  // let them connect
  double worst_ms = 0;
  int answered = 0, score = 0;
  auto end = Clock::now() + 3s;
  while (Clock::now() < end) {
    auto client = service_.client();  // a fresh connection for every request
    auto t0 = Clock::now();
    auto health = client->Get("/health");
    ASSERT_TRUE(health) << "health check unanswered after " << answered;
    EXPECT_EQ(health->status, 200);
    auto write = testing::put_value(*client, "steady,1", "S", std::to_string(++score), kSecret);
    ASSERT_TRUE(write) << "write unanswered after " << answered;
    EXPECT_EQ(write->status, 200);
    // t0 covers the health check and the write together, so the time is halved: a pair taking 10
    // ms counts as 5 ms.
    worst_ms = std::max(worst_ms,
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 2);
    ++answered;
    std::this_thread::sleep_for(50ms);
  }
  slow.stop();
  std::cout << answered << " health checks and writes answered, slowest " << worst_ms
            << " ms; slow connections: " << slow.opened() << " opened, " << slow.refused()
            << " refused at once, " << slow.cut_off() << " cut off at the deadline\n";
  EXPECT_GT(slow.refused(), 0) << "connections over the address's cap must be answered";
  EXPECT_GT(slow.cut_off(), 0) << "held connections must be cut off at their deadline";
  EXPECT_EQ(service_.client()->Get("/health")->status, 200);
}

class ConnectionCapTest : public HttpLimitsTest {
 protected:
  // Static, because the constructor calls it to build the base class argument, before any part of
  // this object exists.
  static HttpServer::Limits limits() {
    HttpServer::Limits limits = testing::ServiceUnderTest::test_limits();
    limits.max_connections = 6;
    limits.max_connections_per_address = 4;
    return limits;
  }
  ConnectionCapTest() : HttpLimitsTest(limits()) {}
};

TEST_F(ConnectionCapTest, ConnectionsOverACapAreAnsweredAtOnce) {
  std::vector<int> held;
  // Keeps every descriptor open until the end, since closing one would give its place back and
  // change the later answers. EXPECT is used because a gtest ASSERT cannot return from a lambda
  // that yields a value.
  auto hold = [&](const char* source) {
    int fd = support::connect_loopback(service_.port(), source);
    EXPECT_GE(fd, 0);
    held.push_back(fd);
    return fd;
  };
  for (int i = 0; i < 4; ++i) hold("127.0.0.2");
  std::this_thread::sleep_for(100ms);  // accepted and counted
  struct Case {
    const char* source;
    // 0 means the connection is admitted: no request is sent on it, so it must stay silent and
    // open, and status_of gives -1 for the empty text.
    int status;
  };
  // Four from .2 fill its share: the fifth gets 429. Two from .3 fill the total: then 503.
  const Case cases[] = {{"127.0.0.2", 429},
                        {"127.0.0.3", 0},
                        {"127.0.0.3", 0},
                        {"127.0.0.3", 503},
                        {"127.0.0.4", 503}};
  // The third connection from .3 is below its own cap of 4, but 4 + 2 already fill the total of 6,
  // hence 503. The one from .4 meets the same total with none of its own.
  for (const auto& c : cases) {
    int fd = hold(c.source);
    bool closed = false;
    std::string text = support::read_until_closed(fd, c.status ? 3s : 200ms, &closed);
    EXPECT_EQ(support::status_of(text), c.status ? c.status : -1) << c.source << text;
    EXPECT_EQ(closed, c.status != 0) << c.source;
    if (c.status == 0) std::this_thread::sleep_for(50ms);
  }
  for (int fd : held) close(fd);
  std::this_thread::sleep_for(200ms);  // the places are given back
  // This needs a free place: if the six admitted connections were still counted, the total cap
  // would refuse it.
  EXPECT_EQ(service_.client()->Get("/health")->status, 200);
}

}  // namespace
}  // namespace scores
