#include "top_cache.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

using std::chrono::milliseconds;

// Players p0..p{n-1} with scores 100, 200, ... in ascending order.
TopCache::Entries table_of(int n) {
  TopCache::Entries entries;
  for (int i = 0; i < n; ++i) entries.push_back({"p" + std::to_string(i), (i + 1) * 100, i % 5});
  return entries;
}

std::vector<std::string> keys(const std::optional<TopCache::Entries>& entries) {
  std::vector<std::string> out;
  if (entries)
    for (const auto& e : *entries) out.push_back(e.key);
  return out;
}

class TopCacheTest : public ::testing::Test {
 protected:
  TopCache cache_{milliseconds(1000), 5};
  TopCache::Clock::time_point t_ = TopCache::Clock::time_point{} + std::chrono::hours(1);

  void fill(int n) { cache_.put(table_of(n), cache_.generation(), t_); }
};

TEST_F(TopCacheTest, ServesShorterReadsFromTheDeepestOne) {
  EXPECT_FALSE(cache_.get(3, t_));
  fill(5);
  EXPECT_EQ(keys(cache_.get(2, t_)), (std::vector<std::string>{"p3", "p4"}));
  EXPECT_EQ(keys(cache_.get(5, t_)).size(), 5u);
  EXPECT_FALSE(cache_.get(6, t_));  // deeper than what it holds
  EXPECT_FALSE(cache_.get(2, t_ + milliseconds(1001)));
}

TEST_F(TopCacheTest, ATableShorterThanTheDepthAnswersAnyCount) {
  fill(3);
  EXPECT_EQ(keys(cache_.get(5, t_)).size(), 3u);
}

TEST_F(TopCacheTest, DropsItselfOnlyForWritesThatCanChangeIt) {
  struct Case {
    std::string name;
    std::string key;
    std::optional<int64_t> score;
    bool dropped;
  };
  const Case cases[] = {
      {"score below the cached range", "other", 99, false},
      {"score reaching the lowest listed", "other", 100, true},
      {"score above the top", "other", 10'000, true},
      {"country of an unlisted player", "other", std::nullopt, false},
      {"country of a listed player", "p2", std::nullopt, true},
  };
  for (const auto& c : cases) {
    fill(5);
    cache_.written(c.key, c.score);
    EXPECT_EQ(!cache_.get(5, t_), c.dropped) << c.name;
  }
  // With fewer players than the depth any new score may enter.
  fill(3);
  cache_.written("other", 1);
  EXPECT_FALSE(cache_.get(3, t_));
}

TEST_F(TopCacheTest, AReadThatRacedAWriteIsNotKept) {
  uint64_t started = cache_.generation();
  cache_.written("other", 1);  // lands while that read is under way
  cache_.put(table_of(5), started, t_);
  EXPECT_FALSE(cache_.get(5, t_));
  fill(5);
  EXPECT_TRUE(cache_.get(5, t_));
}

TEST_F(TopCacheTest, WritesBelowTheLastTopLetAReadUnderWayBeKept) {
  fill(5);
  auto later = t_ + std::chrono::seconds(5);  // expired: the next read is under way
  uint64_t started = cache_.generation();
  cache_.written("other", 99);
  cache_.written("other", std::nullopt);
  cache_.put(table_of(5), started, later);
  EXPECT_TRUE(cache_.get(5, later));
  // A score reaching the old range still stops it.
  started = cache_.generation();
  cache_.written("other", 150);
  cache_.put(table_of(5), started, later);
  EXPECT_FALSE(cache_.get(5, later));
}

TEST(TopCacheOffTest, ATtlOfZeroKeepsNothing) {
  TopCache cache(milliseconds(0), 5);
  cache.put(table_of(5), cache.generation());
  EXPECT_FALSE(cache.get(1));
}

}  // namespace
}  // namespace scores
