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
      // A listed player's write is written into the copy instead.
      {"country of a listed player", "p2", std::nullopt, false},
      {"score of a listed player", "p2", 700, false},
  };
  for (const auto& c : cases) {
    fill(5);
    cache_.written(c.key, c.score, c.score ? std::nullopt : std::optional<int64_t>(9));
    EXPECT_EQ(!cache_.get(5, t_), c.dropped) << c.name;
  }
  // A write no replica confirmed may yet be lost: it is not shown, the copy goes.
  fill(5);
  cache_.written("p2", 700, std::nullopt, false);
  EXPECT_FALSE(cache_.get(5, t_));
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

// "key:score:country" of each entry, ascending.
std::vector<std::string> rows(const std::optional<TopCache::Entries>& entries) {
  std::vector<std::string> out;
  if (entries)
    for (const auto& e : *entries)
      out.push_back(e.key + ":" + std::to_string(e.score) + ":" +
                    (e.country ? std::to_string(*e.country) : "-"));
  return out;
}

TEST_F(TopCacheTest, AListedPlayersWriteIsWrittenIntoTheCopy) {
  // p0..p4 hold 100..500 and countries 0..4.
  struct Case {
    std::string name;
    std::string key;
    std::optional<int64_t> score, country;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a score past others",
       "p1",
       450,
       {},
       {"p0:100:0", "p2:300:2", "p3:400:3", "p1:450:1", "p4:500:4"}},
      // The later arrival at a score ranks below those already there.
      {"a score equal to another's",
       "p1",
       400,
       {},
       {"p0:100:0", "p2:300:2", "p1:400:1", "p3:400:3", "p4:500:4"}},
      {"a score past the top",
       "p0",
       900,
       {},
       {"p1:200:1", "p2:300:2", "p3:400:3", "p4:500:4", "p0:900:0"}},
      {"the same score again",
       "p3",
       400,
       {},
       {"p0:100:0", "p1:200:1", "p2:300:2", "p3:400:3", "p4:500:4"}},
      {"a country", "p2", {}, 7, {"p0:100:0", "p1:200:1", "p2:300:7", "p3:400:3", "p4:500:4"}},
      {"no country", "p2", {}, {}, {"p0:100:0", "p1:200:1", "p2:300:-", "p3:400:3", "p4:500:4"}},
  };
  for (const auto& c : cases) {
    fill(5);
    uint64_t before = cache_.generation();
    cache_.written(c.key, c.score, c.country);
    EXPECT_EQ(rows(cache_.get(5, t_)), c.rows) << c.name;
    // A read under way began before the write, so it is not the copy's equal.
    EXPECT_GT(cache_.generation(), before) << c.name;
  }
}

TEST_F(TopCacheTest, AReadThatRacedListedWritesIsKeptWithThemWrittenIn) {
  fill(5);
  uint64_t started = cache_.generation();
  cache_.written("p1", 450, std::nullopt);
  cache_.written("p2", std::nullopt, 8);
  // The read began before both writes: it still holds the old values, and a newcomer that
  // another instance wrote.
  TopCache::Entries read = table_of(5);
  read.erase(read.begin());
  read.push_back({"new", 600, 1});
  EXPECT_TRUE(cache_.put(read, started, t_));
  EXPECT_EQ(rows(cache_.get(5, t_)), (std::vector<std::string>{"p2:300:8", "p3:400:3", "p1:450:1",
                                                               "p4:500:4", "new:600:1"}));
  // A read that began after them already holds them; writing them in again changes nothing.
  started = cache_.generation();
  EXPECT_TRUE(cache_.put(*cache_.get(5, t_), started, t_));
  EXPECT_EQ(rows(cache_.get(5, t_)).size(), 5u);

  // A raced write of a player the read does not list, whose score reaches it: not kept.
  fill(5);
  started = cache_.generation();
  cache_.written("p0", 350, std::nullopt);
  read = table_of(5);
  read.erase(read.begin());
  read.push_back({"new", 600, 1});
  EXPECT_FALSE(cache_.put(read, started, t_));
  EXPECT_EQ(rows(cache_.get(5, t_))[0], "p1:200:1") << "the patched copy stays";
}

TEST_F(TopCacheTest, AsksForOneRefreshOncePastHalfItsLife) {
  EXPECT_FALSE(cache_.claim_refresh(t_)) << "nothing kept yet";
  fill(5);
  EXPECT_FALSE(cache_.claim_refresh(t_ + milliseconds(499)));
  EXPECT_TRUE(cache_.claim_refresh(t_ + milliseconds(500)));
  EXPECT_FALSE(cache_.claim_refresh(t_ + milliseconds(600))) << "one under way already";
  EXPECT_TRUE(cache_.get(5, t_ + milliseconds(600))) << "still served meanwhile";
  cache_.refresh_failed();
  EXPECT_TRUE(cache_.claim_refresh(t_ + milliseconds(700)));
  cache_.put(table_of(5), cache_.generation(), t_ + milliseconds(800));
  EXPECT_FALSE(cache_.claim_refresh(t_ + milliseconds(1000)));
  EXPECT_TRUE(cache_.claim_refresh(t_ + milliseconds(1300)));
  // An expired copy is not refreshed ahead: its next reader reads it.
  cache_.refresh_failed();
  EXPECT_FALSE(cache_.claim_refresh(t_ + milliseconds(1801)));
}

TEST_F(TopCacheTest, AnAnswerIsMadeOncePerCountUntilTheCopyChanges) {
  int made = 0;
  auto render = [&](const TopCache::Entries& entries) {
    ++made;
    std::string out;
    for (const auto& row : rows(entries)) out += row + " ";
    return out;
  };
  EXPECT_FALSE(cache_.rendered(2, render, t_));
  fill(5);
  EXPECT_EQ(cache_.rendered(2, render, t_), "p3:400:3 p4:500:4 ");
  EXPECT_EQ(cache_.rendered(2, render, t_), "p3:400:3 p4:500:4 ");
  EXPECT_EQ(cache_.rendered(1, render, t_), "p4:500:4 ");
  EXPECT_EQ(made, 2);
  cache_.written("p4", std::nullopt, 8);  // written into the copy
  EXPECT_EQ(cache_.rendered(2, render, t_), "p3:400:3 p4:500:8 ");
  fill(5);  // a new read
  EXPECT_EQ(cache_.rendered(2, render, t_), "p3:400:3 p4:500:4 ");
  EXPECT_EQ(made, 4);
  cache_.written("other", 10'000);  // dropped
  EXPECT_FALSE(cache_.rendered(2, render, t_));
  fill(5);
  EXPECT_FALSE(cache_.rendered(2, render, t_ + milliseconds(1001))) << "expired";
}

TEST(TopCacheOffTest, ATtlOfZeroKeepsNothing) {
  TopCache cache(milliseconds(0), 5);
  cache.put(table_of(5), cache.generation());
  EXPECT_FALSE(cache.get(1));
}

}  // namespace
}  // namespace scores
