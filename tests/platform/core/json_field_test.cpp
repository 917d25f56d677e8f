/*
 * These tests check the messages given for bad JSON and who receives them. JsonField readers throw
 * a JsonFieldError that names the path and the problem, and fault_of turns it into text to
 * compare. LenientJsonReader runs such readers in a callback, logs a failure as one line and
 * returns false, so the caller carries on with the value it had.
 */
#include "platform/core/json_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/lenient_json_reader.h"
#include "support/world_fixture.h"

namespace {

using engine::JsonField;
using engine::JsonFieldError;

// The message a reader throws, or "" when it reads without complaint.
std::string fault_of(const std::function<void()>& read) {
  try {
    // Only JsonFieldError is caught. An exception of another type, such as one from the JSON
    // library, passes through and fails the test.
    read();
  } catch (const JsonFieldError& e) {
    return e.what();
  }
  return "";
}

TEST(JsonFieldTest, TextThatDoesNotParseIsAFieldErrorNotALibraryException) {
  // The first text is 12 characters long, so the error sits at column 13, just past its end. The
  // second is well formed, but no double can hold 1e999.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"shots\": 3,", "not valid JSON: parse error at line 1, column 13"},
      {"{\"size\": [1e999, 1, 1]}", "not valid JSON: number overflow parsing '1e999'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message free.
    EXPECT_EQ(fault_of([&] { engine::parse_json(c.text); }).rfind(c.message, 0), 0u);
  }
}

TEST(JsonFieldTest, EachReaderNamesThePathAndTheProblem) {
  // The count is the largest unsigned 64-bit value, which no signed type of that size can hold.
  const nlohmann::json doc = engine::parse_json(R"({
      "count": 18446744073709551615, "far": 2e6, "huge": 1e300, "list": [1, 2],
      "color": "#12", "child": {"name": 4}})");
  const JsonField root(doc);
  // The same document is read with a limit of 1e6, so 2e6 is refused here but accepted through
  // root.
  const JsonField limited(doc, "", 1e6f);
  const struct {
    const char* what;
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"unsigned beyond the range", [&] { root["count"].integer_in(1, 99); },
       "count: expected a whole number from 1 to 99"},
      {"beyond the given limit", [&] { limited["far"].number(); }, "far: number out of range"},
      {"no float holds it", [&] { root["huge"].number(); }, "huge: number out of range"},
      {"within the default limit", [&] { root["far"].number(); }, ""},
      {"fixed size", [&] { root["list"].numbers<3>(); }, "list: expected 3 numbers"},
      {"past the end", [&] { root["list"].at(2); }, "list[2]: missing"},
      {"hex colour", [&] { root["color"].color(); }, "color: expected \"#RRGGBB\" or"},
      {"nested type", [&] { root["child"]["name"].string(); }, "child.name: expected a text"},
      {"unknown key", [&] { root["child"].object({"title"}); }, "child.name: unknown field"},
      {"missing key", [&] { root["child"]["title"]; }, "child.title: missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault = fault_of(c.read);
    // An empty prefix matches every text, so a case that expects success needs an exact
    // comparison.
    if (*c.message == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_EQ(fault.rfind(c.message, 0), 0u) << fault;
    }
  }
}

class LenientJsonReaderTest : public testing_support::WorldTest {};

TEST_F(LenientJsonReaderTest, ABadFieldIsOneLineAndKeepsTheCallersValue) {
  const engine::LenientJsonReader reader(R"({"speed": 2, "keys": [{"time": 0}, {"time": "late"}]})",
                                         "t.json", "using the default");
  ASSERT_TRUE(reader.is_object());
  // The starting values differ from anything the callbacks would store, which shows whether each
  // one was written.
  float speed = 0, last_time = -1, missing = 7;
  EXPECT_TRUE(reader.required("speed", [&](const JsonField& f) { speed = f.number(); }));
  EXPECT_FALSE(reader.required("keys", [&](const JsonField& f) {
    // Entry 0 stores 0 in last_time, then entry 1 throws on "late" and ends the loop, so
    // required() returns false after a partial read.
    for (size_t i = 0; i < f.array(0); ++i) last_time = f.at(i)["time"].number();
  }));
  // An absent optional field returns false just as a required one does; the difference is that it
  // logs nothing.
  EXPECT_FALSE(reader.optional("absent", [&](const JsonField& f) { missing = f.number(); }));
  EXPECT_FALSE(reader.required("gone", [&](const JsonField& f) { missing = f.number(); }));

  EXPECT_EQ(speed, 2);
  EXPECT_EQ(missing, 7);
  // The loop read the first key before the second failed: the caller decides what is whole.
  EXPECT_EQ(last_time, 0);
  // The line joins the source name, the field asked for, the full path to the fault and the
  // fallback text given to the constructor.
  EXPECT_EQ(errors_containing(
                "t.json: field \"keys\": keys[1].time: expected a number; using the default"),
            1);
  EXPECT_EQ(errors_containing("t.json: field \"gone\": missing; using the default"), 1);
  EXPECT_EQ(errors_containing("absent"), 0);

  // Valid JSON of another kind and text that fails to parse end the same way: no exception, and
  // is_object() is false.
  EXPECT_FALSE(engine::LenientJsonReader("[1, 2]", "a.json", "").is_object());
  EXPECT_FALSE(engine::LenientJsonReader("{\"a\": 1e999}", "b.json", "").is_object());
}

}  // namespace
