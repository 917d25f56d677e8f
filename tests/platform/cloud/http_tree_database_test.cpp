/*
 * Runs the curl-backed tree database against servers on this machine and checks both directions:
 * the requests that go out (method, target, body, bearer token) and what becomes of the answers.
 * Tests ask through references, let settle() call deliver() until nothing is outstanding, then
 * look at the callbacks' results, the requests the stub recorded and the captured log. The log
 * counts as a result here: capture starts in the fixture's constructor, and the destructor
 * searches what was captured for the secret. Where a row counts log lines, the log is cleared
 * first so that earlier rows do not add to it.
 */
#include "platform/curl/http_tree_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/level/game_identity.h"
#include "platform/cloud/database_reference.h"
#include "platform/core/log.h"
#include "support/stub_service.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

using testing_support::StubService;

using namespace std::chrono_literals;

constexpr const char* kSecret = "5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2";

class HttpTreeDatabaseTest : public ::testing::Test {
 protected:
  HttpTreeDatabaseTest() { Log::capture(); }
  // Runs after the test body on whatever the capture still holds: in tests whose rows call
  // Log::clear_captured(), that is what was logged since the last clearing.
  ~HttpTreeDatabaseTest() override {
    // The secret goes out only as the bearer token: never into the log.
    for (const Log::Line& line : Log::captured())
      EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
    Log::stop_capture();
  }

  // The game's table at `url`.
  static HttpTreeDatabase::Options options(const std::string& url,
                                           std::chrono::milliseconds connect = 1000ms,
                                           std::chrono::milliseconds timeout = 3000ms) {
    HttpTreeDatabase::Options options{url, kSecret, connect, timeout};
    options.table = app::game_identity().score_table;
    return options;
  }
  // Returned as a prvalue, so the object is built directly in the caller's variable and needs no
  // copy or move.
  HttpTreeDatabase make(std::chrono::milliseconds timeout = 3000ms) {
    return HttpTreeDatabase(options(service.url(), 1000ms, timeout));
  }
  // Frames until every request is answered; bounded, so a lost answer fails instead of hangs.
  static void settle(HttpTreeDatabase& database) {
    // 2500 frames of at least 2 ms make five seconds or more, which outlasts the default request
    // limit of 3000 ms: a request that runs into its limit still settles.
    for (int frame = 0; frame < 2500 && database.busy(); ++frame) {
      database.deliver();
      std::this_thread::sleep_for(2ms);
    }
    // A failed ASSERT leaves settle() alone; the calling test goes on with its own checks.
    ASSERT_FALSE(database.busy());
  }
  // Tests ask for this name while the targets they expect start with /scores: the name used in the
  // tree does not show in the request.
  static DatabaseReference table(HttpTreeDatabase& database) {
    return DatabaseReference(database).Child("Leaderboard Scores");
  }

  // One stub lives as long as one test, so its recorded requests pile up over the rows; a row
  // finds its own with requests().back().
  StubService service;
};

TEST_F(HttpTreeDatabaseTest, WritesEscapeTheKeyAsOneSegmentAndCarryTheSecret) {
  // Unescaped, "../../health" would walk out of the table to another path. Its dots may stay
  // because the escaped slashes leave one segment, but a key that is just "." or ".." is a path
  // step by itself, so there the dots are escaped too. The key "%2F" becomes "%252F", which keeps
  // it apart from the key "/", whose escaped form is "%2F".
  const struct {
    std::string key, target;
  } cases[] = {
      {"Bob,AMAAmVwK3Ag=", "/scores/Bob%2CAMAAmVwK3Ag%3D/S"},
      {"../../health", "/scores/..%2F..%2Fhealth/S"},
      {"..", "/scores/%2E%2E/S"},
      {".", "/scores/%2E/S"},
      {"a+b/c?d#e", "/scores/a%2Bb%2Fc%3Fd%23e/S"},
      {"$[x] \"q\"", "/scores/%24%5Bx%5D%20%22q%22/S"},
      {"Zoë", "/scores/Zo%C3%AB/S"},
      {"%2F", "/scores/%252F/S"},
  };
  HttpTreeDatabase database = make();
  // The writes are asked without a deliver() in between, so several can be under way at once.
  for (const auto& c : cases) table(database).Child(c.key).Child("S").SetValueAsync(1234);
  table(database).Child("Ann,x").Child("C").SetValueAsync(-1);
  settle(database);
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].key);
    // Requests may overtake each other on their way: find each by its target.
    auto found = std::find_if(requests.begin(), requests.end(),
                              [&](const auto& r) { return r.target == cases[i].target; });
    // Has to be an ASSERT: the checks below dereference the iterator.
    ASSERT_NE(found, requests.end());
    EXPECT_EQ(found->method, "PUT");
    EXPECT_EQ(found->authorization, std::string("Bearer ") + kSecret);
    EXPECT_EQ(found->content_type, "application/json");
    EXPECT_EQ(found->body, "1234");
  }
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.target == "/scores/Ann%2Cx/C" && r.body == "-1";
  }));
}

// The write is given no callback, so the log line is the one place where this test can see the
// refusal.
TEST_F(HttpTreeDatabaseTest, RefusedWritesAreLoggedWithTheirStatus) {
  service.answer([](const StubService::Request&) { return StubService::Answer{409, "{}"}; });
  HttpTreeDatabase database = make();
  table(database).Child("Bob,x").Child("S").SetValueAsync(5);
  settle(database);
  EXPECT_EQ(Log::count(Log::Level::Error, "refused (HTTP 409)"), 1);
}

// Arrays nested `depth` deep, as a hostile answer holds them.
std::string nested(size_t depth) {
  // nested(2) is "[[]]": well-formed JSON, so a row that fails with it fails for its depth and not
  // for its syntax.
  return std::string(depth, '[') + std::string(depth, ']');
}

// An answer of `count` entries whose scores are their numbers, in a shuffled order.
std::string many_entries(int count) {
  std::string body = "{";
  for (int i = 0; i < count; ++i) {
    // With count 4 the numbers come as 0, 3, 2, 1. A count that is a multiple of 7919 would repeat
    // numbers, and one above about 271,000 would overflow the int product; 32,000 reaches
    // 253,400,081.
    const int n = (i * 7919) % count;  // 7919 is prime: every number once
    body +=
        (i ? ",\"p" : "\"p") + std::to_string(n) + R"(":{"S":)" + std::to_string(n) + R"(,"C":1})";
  }
  return body + "}";
}

// Ascending, as the query returns them: top_keys(32000, 10) is p31990 to p31999. kept must not
// exceed count, or the names start at negative numbers.
std::vector<std::string> top_keys(int count, int kept) {
  std::vector<std::string> keys;
  for (int n = count - kept; n < count; ++n) keys.push_back("p" + std::to_string(n));
  return keys;
}

TEST_F(HttpTreeDatabaseTest, TopScoresAreOrderedHereAndMalformedAnswersFail) {
  // In the first row the scores 30, 10, 20 arrive as b, a, c and must come out as a, c, b. An
  // entry without S goes before those that have one, hence w first. Equal scores stay in the order
  // of the answer, y before x, where the local backends are tested to order ties by key. In the
  // row with a key given twice, a counts as 1 and precedes b with 5; had its first value 9
  // counted, the order would be b, a.
  const struct {
    const char* name;
    int status;
    // Two rows bracket the size limit: about 842,000 bytes for 32,000 entries must be read, while
    // a string of 2,097,152 characters must fail. Depth is bracketed as well: 30 arrays inside two
    // objects, 32 levels in all, are accepted, and 60,000 are not, wherever in the answer they
    // sit.
    std::string body;
    bool ok;
    std::vector<std::string> keys;
  } cases[] = {
      {"out of order",
       200,
       R"({"b":{"S":30,"C":1},"a":{"S":10,"C":2},"c":{"S":20}})",
       true,
       {"a", "c", "b"}},
      {"ties keep the answer's order",
       200,
       R"({"y":{"S":5},"x":{"S":5},"w":{"C":1}})",
       true,
       {"w", "y", "x"}},
      {"raw keys", 200, R"({"a/b,+=":{"S":1,"C":0}})", true, {"a/b,+="}},
      {"no table yet", 200, "null", true, {}},
      {"empty", 200, "{}", true, {}},
      {"truncated", 200, R"({"a":{"S":1)", false, {}},
      {"an array", 200, "[1,2]", false, {}},
      {"not JSON", 200, "<html>busy</html>", false, {}},
      {"store down", 503, "{}", false, {}},
      {"server error", 500, "{}", false, {}},
      {"too large", 200, "{\"a\":\"" + std::string(2 << 20, 'x') + "\"}", false, {}},
      {"nested 60,000 deep in an entry",
       200,
       R"({"a":{"S":1,"C":)" + nested(60000) + "}}",
       false,
       {}},
      {"nested 60,000 deep beside the scores",
       200,
       R"({"a":{"S":1,"C":1,"X":)" + nested(60000) + "}}",
       false,
       {}},
      {"nested 60,000 deep as an entry", 200, R"({"a":)" + nested(60000) + "}", false, {}},
      {"nested 60,000 deep at the top", 200, nested(60000), false, {}},
      {"nested as deep as allowed",
       200,
       R"({"b":{"S":2},"a":{"S":1,"X":)" + nested(30) + "}}",
       true,
       {"a", "b"}},
      {"a key given twice keeps its first place and last value",
       200,
       R"({"a":{"S":9},"b":{"S":5},"a":{"S":1}})",
       true,
       {"a", "b"}},
      {"32,000 entries: the ten highest", 200, many_entries(32000), true, top_keys(32000, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::clear_captured();
    // Replaces the previous row's answer. The handler holds c by reference, so the request has to
    // be answered within this iteration.
    service.answer([&](const StubService::Request&) {
      return StubService::Answer{c.status, c.body};
    });
    HttpTreeDatabase database = make();
    bool arrived = false, ok = false;
    std::vector<std::string> keys;
    table(database).OrderByChild("S").LimitToLast(10).GetValueAsync(
        [&](bool succeeded, const DataSnapshot& snapshot) {
          arrived = true;
          ok = succeeded;
          for (const DataSnapshot& child : snapshot.Children()) keys.push_back(child.Key());
        });
    EXPECT_FALSE(arrived);  // never inside the call
    settle(database);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(Log::count(Log::Level::Error, ""), c.ok ? 0 : 1);  // one clear line
    // The order and limit are sent along, but the stub ignores them and returns its body as it is,
    // so the sorting and cutting seen above happen on this side.
    EXPECT_EQ(service.requests().back().target, "/scores?orderBy=S&limitToLast=10");
  }
}

// Available takes both a 200 and an "ok" that is the JSON value true; the string "yes" or an array
// holding true does not count. A 503 is told apart from the other refusals although its body is
// valid JSON.
TEST_F(HttpTreeDatabaseTest, TheHealthCheckTellsWhyTheServiceCannotBeUsed) {
  const struct {
    int status;
    const char* body;
    DependencyStatus expected;
  } cases[] = {
      {200, R"({"ok":true})", DependencyStatus::Available},
      {200, R"({"ok":false})", DependencyStatus::Refused},
      {200, "garbage", DependencyStatus::Refused},
      {200, R"({"ok":"yes"})", DependencyStatus::Refused},
      {200, R"({"ok":[true]})", DependencyStatus::Refused},
      {404, "{}", DependencyStatus::Refused},
      {503, R"({"ok":false})", DependencyStatus::ServiceDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    service.answer([&](const StubService::Request&) {
      return StubService::Answer{c.status, c.body};
    });
    HttpTreeDatabase database = make();
    // No row expects NotConfigured, so a callback that never runs fails the row.
    DependencyStatus status = DependencyStatus::NotConfigured;
    database.check_dependencies([&](DependencyStatus s) { status = s; });
    settle(database);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(service.requests().back().target, "/health");
  }
}

TEST_F(HttpTreeDatabaseTest, AServiceThatIsAbsentOrTooSlowIsUnreachableAndReadsFail) {
  service.answer([](const StubService::Request&) {
    return StubService::Answer{200, R"({"ok":true})", 800ms};
  });
  // The request limit of 150 ms ends long before the stub's 800 ms delay, although the answer
  // itself would be a good one.
  HttpTreeDatabase slow = make(150ms);
  DependencyStatus status = DependencyStatus::Available;
  slow.check_dependencies([&](DependencyStatus s) { status = s; });
  bool ok = true;
  table(slow).OrderByChild("S").LimitToLast(10).GetValueAsync(
      [&](bool succeeded, const DataSnapshot&) { ok = succeeded; });
  settle(slow);
  EXPECT_EQ(status, DependencyStatus::Unreachable);
  EXPECT_FALSE(ok);

  // Nothing listens on a port that was just given up.
  int port = 0;
  {
    httplib::Server probe;
    port = probe.bind_to_any_port("127.0.0.1");
  }
  HttpTreeDatabase absent(options("http://127.0.0.1:" + std::to_string(port), 500ms, 500ms));
  // Set back, or the Unreachable left by the slow service would pass for this result.
  status = DependencyStatus::Available;
  absent.check_dependencies([&](DependencyStatus s) { status = s; });
  settle(absent);
  EXPECT_EQ(status, DependencyStatus::Unreachable);
}

// Over https the certificate is verified: accepted when it chains to the CA file named, and
// refused (the service is unreachable) with the system's store or another CA.
TEST_F(HttpTreeDatabaseTest, HttpsVerifiesTheServiceCertificateAgainstTheNamedCa) {
  // The second authority is as well-formed as the first but did not sign the server's certificate,
  // so the row using it fails on trust and not on an unreadable file.
  testing_support::TempDir ours("rp-tls"), other("rp-tls-other");
  for (const auto* dir : {&ours, &other})
    ASSERT_EQ(std::system(("bash " RP_HA_DIR "/make_test_ca " + dir->path().string()).c_str()), 0);
  const std::string pem = (ours.path() / "server.pem").string();
  // The same file is given as certificate and as private key, so server.pem has to contain both.
  httplib::SSLServer server(pem.c_str(), pem.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // From here to join() the test body must not return early: destroying a std::thread that is
  // still joinable ends the program. Hence the loop's own checks are EXPECTs.
  std::thread thread([&] { server.listen_after_bind(); });
  // Two rows reach the same server by name and by address, so its certificate has to cover both.
  const struct {
    std::string host, ca_file;
    DependencyStatus expected;
  } cases[] = {
      {"localhost", (ours.path() / "ca.pem").string(), DependencyStatus::Available},
      {"127.0.0.1", (ours.path() / "ca.pem").string(), DependencyStatus::Available},
      {"localhost", "", DependencyStatus::Unreachable},
      {"localhost", (other.path() / "ca.pem").string(), DependencyStatus::Unreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " " + c.ca_file);
    HttpTreeDatabase::Options https = options("https://" + c.host + ":" + std::to_string(port));
    https.ca_file = c.ca_file;
    HttpTreeDatabase database(https);
    DependencyStatus status = DependencyStatus::NotConfigured;
    database.check_dependencies([&](DependencyStatus s) { status = s; });
    settle(database);
    EXPECT_EQ(status, c.expected);
  }
  // Makes listen_after_bind() return; without it join() would wait for ever.
  server.stop();
  thread.join();
}

// A request that libcurl will not set up or will not start fails as any other: its answer, a
// failure, comes from deliver(), its one line says why, nothing is sent, and nothing is left
// waiting (before, a transfer that never started kept the table busy for ever).
TEST_F(HttpTreeDatabaseTest, ARequestThatCannotBeSetUpFailsAndLeavesNothingWaiting) {
  const struct {
    const char* what;
    std::string library, key;
    // The long key is part of the write's address alone, so there the health check and the read
    // still succeed and the count is 1. With the failing library all three requests fail.
    int failures;  // of the health check, the read and the write
  } cases[] = {
      // libcurl takes no address longer than 8,000,000 characters.
      {"an address too long", "libcurl.so.4", std::string(8'100'000, 'a'), 1},
      {"a transfer that does not start", RP_FAILING_CURL, "Ann,x", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HttpTreeDatabase::Options set_up = options(service.url());
    set_up.library = c.library;
    HttpTreeDatabase database(set_up);
    Log::clear_captured();
    DependencyStatus status = DependencyStatus::NotConfigured;
    database.check_dependencies([&](DependencyStatus s) { status = s; });
    bool read = false;
    table(database).OrderByChild("S").LimitToLast(10).GetValueAsync(
        [&](bool succeeded, const DataSnapshot&) { read = succeeded; });
    table(database).Child(c.key).Child("S").SetValueAsync(5);
    // Still busy right after asking: a request that failed during set-up also waits for deliver().
    EXPECT_TRUE(database.busy());
    settle(database);
    EXPECT_EQ(Log::count(Log::Level::Error, "could not be set up"), c.failures);
    EXPECT_EQ(Log::count(Log::Level::Error, "a S write was lost: the request could not be set up"),
              1);
    // The failure count tells the rows apart: 3 means that the health check and the read failed
    // too, 1 that just the write did.
    EXPECT_EQ(status == DependencyStatus::Unreachable, c.failures == 3);
    EXPECT_EQ(read, c.failures == 1);
    for (const auto& request : service.requests()) EXPECT_NE(request.method, "PUT");
  }
}

// The installation's secret never travels unencrypted to another machine: plain http is used only
// to reach this one, and otherwise the online table acts as unreachable. The library named is
// missing, so nothing is sent whatever the verdict; what was refused says so.
TEST_F(HttpTreeDatabaseTest, PlainHttpIsUsedOnlyToReachThisMachine) {
  // The decision rests on the parsed host, not on how the text begins: what stands before an "@"
  // is no host, and a loopback address followed by more labels is another machine's name.
  // Spellings that are merely unusual are refused as well, such as hexadecimal or missing parts, a
  // user name, or a port that is not a number. The whole 127 block counts as this machine, case
  // does not matter, and https passes for other hosts.
  const struct {
    const char* url;
    bool refused;
  } cases[] = {
      {"http://127.0.0.1:8080", false},
      {"http://127.3.4.5", false},
      {"http://localhost:9/scores", false},
      {"HTTP://LocalHost:9", false},
      {"http://[::1]:9", false},
      {"https://scores.example.org", false},
      {"http://scores.example.org", true},
      {"http://10.0.0.7:8080", true},
      {"http://127.0.0.1.example.org", true},
      {"http://localhost.example.org:9", true},
      {"http://127.0.0.1@example.org", true},
      {"http://user@127.0.0.1", true},
      {"http://[::2]:9", true},
      {"http://0x7f.0.0.1", true},
      {"http://127.1", true},
      {"http://127.0.0.256", true},
      {"http://127.0.0.1:80x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpTreeDatabase::Options plain = options(c.url);
    plain.library = "libcurl-that-is-not-installed.so.4";
    Log::clear_captured();
    HttpTreeDatabase database(plain);
    // Every row ends as Unreachable, so the status cannot show the verdict; the two log counts
    // below do, each row matching exactly one of them.
    DependencyStatus status = DependencyStatus::Available;
    database.check_dependencies([&](DependencyStatus s) { status = s; });
    table(database).Child("Ann,x").Child("S").SetValueAsync(5);
    settle(database);
    EXPECT_EQ(status, DependencyStatus::Unreachable);
    // One line even though two requests were asked.
    EXPECT_EQ(Log::count(Log::Level::Error, "the online leaderboard is off"), c.refused ? 1 : 0);
    EXPECT_EQ(Log::count(Log::Level::Error, "libcurl is not available") > 0, !c.refused);
  }
}

// Three requests are made, a health check, a read and a write; with the line from construction
// they account for the four lines counted at the end.
TEST_F(HttpTreeDatabaseTest, WithoutLibcurlEveryRequestFailsAndSaysWhy) {
  HttpTreeDatabase::Options without = options(service.url());
  without.library = "libcurl-that-is-not-installed.so.4";
  HttpTreeDatabase database(without);
  DependencyStatus status = DependencyStatus::Available;
  database.check_dependencies([&](DependencyStatus s) { status = s; });
  bool ok = true;
  table(database).OrderByChild("S").LimitToLast(10).GetValueAsync(
      [&](bool succeeded, const DataSnapshot&) { ok = succeeded; });
  table(database).Child("Ann,x").Child("S").SetValueAsync(5);
  EXPECT_EQ(status, DependencyStatus::Available) << "answers come from deliver(), not the call";
  settle(database);
  EXPECT_EQ(status, DependencyStatus::Unreachable);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(service.requests().empty());
  const auto& lines = Log::captured();
  const auto names_it = [](const Log::Line& line) {
    return line.text.find("libcurl is not available (libcurl-that-is-not-installed.so.4") !=
           std::string::npos;
  };
  // Once when the database is made, then in each failed request's own line.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), names_it), 4);
}

}  // namespace
}  // namespace engine
