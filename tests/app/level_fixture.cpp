/*
 * Counts burst effects and burst sounds by looking them up in the live game objects, and gives 0
 * while those objects are missing.
 */
#include "app/level_fixture.h"

#include "game/color_object.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

namespace testing_support {

int LevelTest::effects_named(const std::string& name) const {
  engine::GameObject* fx = ColorObject::fxParent.get();
  if (!fx) return 0;
  int count = 0;
  // Only direct children are compared, by exact name, so an object nested inside an effect adds
  // nothing.
  for (engine::Transform* child : fx->transform().children())
    if (child->game_object().name() == name) ++count;
  return count;
}

int LevelTest::blast_sounds() const {
  GameSettings* settings = GameSettings::gameSettings.get();
  if (!settings || !settings->soundsManager || !settings->soundsManager->sfxSource) return 0;
  int count = 0;
  for (const auto& played : settings->soundsManager->sfxSource->history())
    if (played.clip == settings->soundsManager->BlastSound->name) ++count;
  return count;
}

}  // namespace testing_support
