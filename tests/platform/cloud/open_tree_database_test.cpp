/*
 * Checks which backend open_tree_database() returns for a given option and environment variable,
 * and how the installation's secret is made and kept. The two meet in the settings store: choosing
 * the online table leaves a secret there, choosing the local one does not.
 */
#include "platform/cloud/open_tree_database.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/level/game_identity.h"
#include "platform/cloud/installation_secret.h"
#include "platform/core/log.h"
#include "platform/curl/http_tree_database.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "platform/storage/memory_settings_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(OpenTreeDatabaseTest, TheServiceAddressPicksTheOnlineTableElseTheOneOnThisDevice) {
  // mkdtemp() writes the final name into this buffer, so it has to be a mutable string.
  std::string pattern = (fs::temp_directory_path() / "rp-open-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  // An option that is set wins outright: in the fourth row the unusable environment value is not
  // even reported. An address of another scheme falls back to the local table with one error line.
  const struct {
    const char* option;
    const char* environment;  // nullptr: unset
    bool online;
    int errors;
  } cases[] = {
      {"", nullptr, false, 0},
      {"http://127.0.0.1:9", nullptr, true, 0},
      {"", "https://127.0.0.1:9", true, 0},
      {"http://127.0.0.1:9", "ftp://elsewhere", true, 0},
      {"ftp://127.0.0.1/scores", nullptr, false, 1},
      {"", "file:///etc/passwd", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " / " + (c.environment ? c.environment : "unset"));
    if (c.environment)
      setenv("RICOCHET_PAINT_LEADERBOARD", c.environment, 1);
    else
      unsetenv("RICOCHET_PAINT_LEADERBOARD");
    Log::capture();
    MemorySettingsStore settings;
    auto database = open_tree_database({dir, c.option, "", app::game_identity()}, settings);
    EXPECT_EQ(dynamic_cast<HttpTreeDatabase*>(database.get()) != nullptr, c.online);
    EXPECT_EQ(dynamic_cast<EmbeddedTreeDatabase*>(database.get()) != nullptr, !c.online);
    // Only the online table needs this installation's secret.
    EXPECT_EQ(settings.has_key(kLeaderboardSecretKey), c.online);
    database.reset();
    EXPECT_EQ(Log::count(Log::Level::Error, "must start with http"), c.errors);
    Log::stop_capture();
  }
  unsetenv("RICOCHET_PAINT_LEADERBOARD");
  // Left by the rows that opened the local table; all rows share one folder.
  EXPECT_TRUE(fs::exists(dir / "scores.db"));
  fs::remove_all(dir);
}

TEST(InstallationSecretTest, MadeOnceAsRandomHexAndKept) {
  MemorySettingsStore first, second;
  const std::string secret = installation_secret(first);
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(first.get_string(kLeaderboardSecretKey), secret);
  EXPECT_EQ(installation_secret(first), secret);
  // Separate stores stand for separate installations, which must not share a secret.
  EXPECT_NE(installation_secret(second), secret);
  // A stored value that is not a secret of ours is replaced.
  first.set_string(kLeaderboardSecretKey, "short");
  // "short" has 5 characters where a secret has 64, so it is not handed back.
  EXPECT_EQ(installation_secret(first).size(), 64u);
}

}  // namespace
}  // namespace engine
