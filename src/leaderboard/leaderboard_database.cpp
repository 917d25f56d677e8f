/*
 * Connects to the cloud database, keeps the latest top scores in memory and writes players'
 * entries. The start asks for a dependency check, whose good answer fills db and triggers the
 * first read. Reads and writes test db first, so nothing reaches the database before that. A
 * read's answer arrives through a callback, replaces leaderboardEntries and is handed to the
 * leaderboard screen. The seeding command goes through the same write path as a real player's
 * score.
 */
#include "leaderboard/leaderboard_database.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "leaderboard/leaderboard_canvas.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "profile/custom_encryption.h"
#include "profile/game_settings.h"

namespace {

// A child's value as a 32-bit integer: a JSON integer, or a text holding only a decimal one.
std::optional<int32_t> AsInt32(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto n = value.get<uint64_t>();
      // Compared as unsigned before narrowing, because a cast first could turn a huge value into a
      // plausible score: 4294967297 would become 1.
      if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
      return static_cast<int32_t>(n);
    }
    const auto n = value.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
      return std::nullopt;
    return static_cast<int32_t>(n);
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    int32_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Parsing must end exactly at the end of the text, so "120" gives 120 while "120x" and "12.5"
    // are refused. A number too large for 32 bits sets error, and a leading space or plus sign
    // also fails.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
  }
  return std::nullopt;
}

}  // namespace

const engine::MethodTable* LeaderboardDatabase::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<LeaderboardDatabase>(
      {{"WriteRandomData", &LeaderboardDatabase::WriteRandomData}});
  return &table;
}

void LeaderboardDatabase::on_start() {
  engine::Ref<LeaderboardDatabase> self = this;
  // The answer may arrive after this component has gone, so the callback holds a Ref and tests it
  // rather than capturing this.
  world().cloud().check_dependencies([self](engine::DependencyStatus status) {
    if (self) self->Connected(status);
  });
}

void LeaderboardDatabase::Connected(engine::DependencyStatus status) {
  engine::Log::info("Leaderboard: dependency status " + std::string(engine::to_string(status)));
  if (status != engine::DependencyStatus::Available) {
    engine::Log::error("Leaderboard: could not resolve all database dependencies: " +
                       std::string(engine::to_string(status)));
    return;
  }
  // The only place that fills db; it must come before ReadData, which gives up without it.
  db.emplace(world().cloud());
  ReadData();
}

void LeaderboardDatabase::ReadData() {
  if (!db) {
    engine::Log::error("NO DB");
    return;
  }
  engine::Ref<LeaderboardDatabase> self = this;
  // The query sorts by score ascending, so the highest are at the end: with scores 5, 9, 7 and a
  // limit of 2 it yields 7, 9.
  db->Child(std::string(LeaderboardEntryName))
      .OrderByChild(std::string(LeaderboardScoreName))
      .LimitToLast(resultCount)
      .GetValueAsync([self](bool succeeded, const engine::DataSnapshot& snapshot) {
        if (self) self->ReadArrived(succeeded, snapshot);
      });
}

void LeaderboardDatabase::ReadArrived(bool succeeded, const engine::DataSnapshot& snapshot) {
  // A failed read leaves the previous list in place, so the screen can still open with the older
  // scores.
  if (!succeeded) return;
  engine::Log::info(std::to_string(snapshot.ChildrenCount()) + " results found.");
  leaderboardEntries.clear();
  for (const engine::DataSnapshot& child : snapshot.Children()) {
    const auto score = AsInt32(child.Child(std::string(LeaderboardScoreName)).Value());
    const auto country = AsInt32(child.Child(std::string(LeaderboardCountryName)).Value());
    if (!score || !country) {
      // Such as an entry read between a player's two writes: shown at the next read.
      engine::Log::error("Leaderboard: skipped the entry \"" + child.Key() + "\": its " +
                         (score ? "country" : "score") + " is missing or not a 32-bit integer");
      continue;
    }
    leaderboardEntries.emplace_back(child.Key(), *score, *country);
  }
  // Turns the ascending answer into highest first, which is the order Populate assigns to the rows
  // from the top. Skipped entries are not replaced, so fewer than resultCount may remain.
  std::reverse(leaderboardEntries.begin(), leaderboardEntries.end());
  if (GameSettings::gameSettings && GameSettings::gameSettings->leaderboard())
    GameSettings::gameSettings->leaderboard()->Populate(leaderboardEntries);
}

void LeaderboardDatabase::WriteData(std::string_view username, int32_t score, int32_t country) {
  if (!db) {
    engine::Log::error("NO DB");
    return;
  }
  if (username.empty()) {
    // An empty key would name the table itself.
    engine::Log::error("Leaderboard: no username stored yet; the score is not written");
    return;
  }
  const engine::DatabaseReference entry =
      db->Child(std::string(LeaderboardEntryName)).Child(std::string(username));
  entry.Child(std::string(LeaderboardScoreName)).SetValueAsync(score);
  entry.Child(std::string(LeaderboardCountryName)).SetValueAsync(country);
}

void LeaderboardDatabase::WriteRandomData() {
  if (!db) {
    engine::Log::error("NO DB");
    return;
  }
  const int flags =
      GameSettings::gameSettings ? static_cast<int>(GameSettings::gameSettings->Flags().size()) : 0;
  const engine::DateTime now = world().clock().now();
  std::string_view names = usernames;
  // Each pass cuts one name off the front. The last name has no comma, so substr takes all that is
  // left and names becomes empty, which ends the loop.
  for (int i = 0; !names.empty(); ++i) {
    const size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    // Keys have the form name, comma, encrypted time. The time steps back one second per name, so
    // the first gets now and the third gets now minus two seconds.
    const std::string key =
        std::string(name) + "," + CustomEncryption::EncryptDateTime(now.add_seconds(-i));
    const int score = world().random().range(100, 1000);
    const int country = world().random().range(0, flags);
    WriteData(key, score, country);
  }
}
