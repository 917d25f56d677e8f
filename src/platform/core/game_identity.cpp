/*
 * Derives names from the game's identity: the score table's ordering field, environment variable
 * names and a capitalised title.
 */
#include "platform/core/game_identity.h"

#include <algorithm>

namespace engine {

const std::string& GameIdentity::ScoreTable::order_by() const {
  // Outlives the call, since order_by returns a reference even when there are no fields.
  static const std::string none;
  return fields.empty() ? none : fields.front();
}

bool GameIdentity::ScoreTable::has_field(std::string_view field) const {
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

std::string GameIdentity::variable(std::string_view name) const {
  return environment_prefix + std::string(name);
}

std::string GameIdentity::headline() const {
  std::string text = title;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace engine
