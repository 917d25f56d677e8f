#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/cloud/tree_database.h"
#include "platform/core/game_identity.h"

namespace engine {

class SettingsStore;

struct TreeDatabaseOptions {
  // The folder of the settings (the game's --data-dir); empty for the usual one.
  std::filesystem::path data_dir;
  // The online leaderboard service (the game's --leaderboard). When empty: the address in
  // the game's variable LEADERBOARD; when that is unset too, the embedded table.
  std::string service_url;
  // A CA certificate file that the service's https certificate is verified against (the
  // game's --leaderboard-ca, for a test CA). When empty: the game's variable LEADERBOARD_CA,
  // else the system's certificate store.
  std::string service_ca_file{};
  // The game's folder and variables (for the settings file's folder too), its score table and
  // the user agent of its requests.
  GameIdentity game{};
};

// The score table for this run: the online service when an address is given (http or https),
// otherwise the table kept on this device in scores.db beside the settings file. An address
// that is not http(s) is refused with an error line and the embedded table is used. (Plain
// http to another machine than this one is refused by the service's client: see
// HttpTreeDatabase.)
std::unique_ptr<TreeDatabase> open_tree_database(const TreeDatabaseOptions& options,
                                                 SettingsStore& settings);

}  // namespace engine
