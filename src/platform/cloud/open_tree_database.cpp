/*
 * Chooses where this run's scores live. An address from the options wins over one from the
 * environment, and a web address leads to the online service. Without an address, or with one of
 * another kind, the table goes into a file beside the settings. When there is no folder for that
 * either, a database in memory takes its place, so the caller gets a database on every path.
 */
#include "platform/cloud/open_tree_database.h"

#include <cstdlib>

#include "platform/cloud/installation_secret.h"
#include "platform/cloud/scripted_tree_database.h"
#include "platform/core/log.h"
#include "platform/curl/http_tree_database.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "platform/storage/open_settings_store.h"

namespace engine {
namespace {

constexpr const char* kFileName = "scores.db";

bool is_web_address(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// The game's variable `name`; none when the game names no variables or it is unset.
const char* variable(const GameIdentity& game, const char* name) {
  if (game.environment_prefix.empty()) return nullptr;
  return std::getenv(game.variable(name).c_str());
}

}  // namespace

std::unique_ptr<TreeDatabase> open_tree_database(const TreeDatabaseOptions& options,
                                                 SettingsStore& settings) {
  std::string url = options.service_url;
  // A variable that is set but empty leaves the address empty, which leads to the local table.
  if (url.empty())
    if (const char* from_environment = variable(options.game, "LEADERBOARD"))
      url = from_environment;
  if (!url.empty()) {
    if (is_web_address(url)) {
      Log::info("Leaderboard: using the online service at " + url);
      // The secret is asked for only on this path, so a run with a local table neither creates nor
      // stores one.
      HttpTreeDatabase::Options http{url, installation_secret(settings)};
      http.table = options.game.score_table;
      http.user_agent = options.game.folder;
      http.ca_file = options.service_ca_file;
      if (http.ca_file.empty())
        if (const char* from_environment = variable(options.game, "LEADERBOARD_CA"))
          http.ca_file = from_environment;
      return std::make_unique<HttpTreeDatabase>(std::move(http));
    }
    Log::error(
        "Leaderboard: the service address must start with http:// or https://; using "
        "the score table on this device");
  }
  // A refused address also arrives here, after its error line.
  const std::filesystem::path settings_file = settings_file_path({options.data_dir, options.game});
  if (settings_file.empty()) {
    Log::error("Leaderboard: no folder to keep the score table in; scores are kept in memory");
    // Nothing is written to disk here, so these scores end with the run.
    return std::make_unique<ScriptedTreeDatabase>(DependencyStatus::Available);
  }
  return std::make_unique<EmbeddedTreeDatabase>(settings_file.parent_path() / kFileName);
}

}  // namespace engine
