#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What names the game to the platform: everything the backends show, store or send on its
// behalf. The engine names no game of its own; the game makes one of these and hands it to
// the backends that need it (the settings' folder, the score table, the window, the device,
// the house ads).
struct GameIdentity {
  // The one table the online score service keeps, as the game's tree names it: children of
  // `name`, each with the integer children `fields`, read as the top N by the first field.
  struct ScoreTable {
    std::string name;
    std::vector<std::string> fields;

    const std::string& order_by() const;
    bool has_field(std::string_view field) const;
  };

  std::string title;           // the window's title and the house ads' name
  std::string tagline;         // the house banner's line under the title
  std::string application_id;  // the store's identifier of the game
  // The data folder's name in the user's data directory; also the user agent of requests and
  // the prefix of the browser's storage keys.
  std::string folder;
  // Of the environment variables that set a run up: variable("DATA_DIR") and so on.
  std::string environment_prefix;
  std::string title_font;  // the shipped font file of titles, looked for first
  ScoreTable score_table;

  std::string variable(std::string_view name) const;
  // The title in capitals (ASCII letters; others as they are), for a headline.
  std::string headline() const;
};

}  // namespace engine
