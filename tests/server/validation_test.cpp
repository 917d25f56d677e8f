#include "validation.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

TEST(ValidationTest, ScoresAreJsonIntegersWithinRange) {
  struct Case {
    std::string body;
    std::optional<int64_t> value;
  };
  const Case cases[] = {
      {"1234", 1234},
      {" 0\n", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-1", std::nullopt},
      {"12.0", std::nullopt},
      {"1e3", std::nullopt},
      {"\"12\"", std::nullopt},
      {"true", std::nullopt},
      {"[1]", std::nullopt},
      {"12 13", std::nullopt},
      {"", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& c : cases) {
    auto checked = validation::score(c.body);
    EXPECT_EQ(checked.value, c.value) << c.body;
    EXPECT_EQ(checked.error.empty(), c.value.has_value()) << c.body;
  }
}

TEST(ValidationTest, CountriesRunFromNoneToTheLastFlag) {
  EXPECT_EQ(validation::country("-1", 249).value, -1);
  EXPECT_EQ(validation::country("248", 249).value, 248);
  EXPECT_FALSE(validation::country("249", 249));
  EXPECT_FALSE(validation::country("-2", 249));
  EXPECT_EQ(validation::country("9", 10).value, 9);
  EXPECT_FALSE(validation::country("10", 10));
}

TEST(ValidationTest, BearerSecretsHaveOneShape) {
  const std::string secret = "kX3_v-9.Q~a+b/cdEF==";
  struct Case {
    std::string header;
    bool valid;
  };
  const Case cases[] = {
      {"Bearer " + secret, true},
      {"bearer  " + secret, true},
      {"Bearer " + std::string(256, 'a'), true},
      {"Bearer " + std::string(257, 'a'), false},
      {"Bearer short", false},
      {"Basic " + secret, false},
      {"Bearer", false},
      {"Bearer ", false},
      {"Bearer" + secret, false},
      {"Bearer " + secret + " x", false},
      {"Bearer ================", false},
      {"Bearer abcdefgh=ijklmnopq", false},
      {"Bearer abcdefghijklmnop\r\n", false},
  };
  for (const auto& c : cases) {
    auto checked = validation::bearer_secret(c.header);
    EXPECT_EQ(static_cast<bool>(checked), c.valid) << c.header;
  }
  EXPECT_EQ(validation::bearer_secret("Bearer " + secret).value, secret);
}

TEST(ValidationTest, PlayerKeysAreDecodedBoundedUtf8) {
  EXPECT_EQ(validation::player_key("Bob%2CAAE%2B%2F%3D").value, "Bob,AAE+/=");
  EXPECT_EQ(validation::player_key(std::string(256, 'k')).value, std::string(256, 'k'));
  EXPECT_FALSE(validation::player_key(std::string(257, 'k')));
  EXPECT_FALSE(validation::player_key(""));
  EXPECT_FALSE(validation::player_key("%C0%AF"));
  EXPECT_FALSE(validation::player_key("bad%zz"));
}

TEST(ValidationTest, TopCountIsOneToAHundred) {
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"1", 1},
      {"10", 10},
      {"100", 100},
      {"0", std::nullopt},
      {"101", std::nullopt},
      {"-1", std::nullopt},
      {"1e1", std::nullopt},
      {"", std::nullopt},
      {"0010", std::nullopt},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(validation::top_count(text).value, value) << text;
}

}  // namespace
}  // namespace scores
