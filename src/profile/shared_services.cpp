/*
 * Looks up ball textures and flag glyphs, tests what lies under the pointer and opens the
 * leaderboard screen. The lookups check their index first, so a stored index that fits no list
 * entry gets a defined answer. The pointer test casts into the current world's interface and
 * compares the layer of each hit.
 */
#include "profile/shared_services.h"

#include <string>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"

engine::TexturePtr SharedServices::BallTextureAt(int index) const {
  if (index < 0 || index >= static_cast<int>(ballTextures.size())) {
    engine::Log::error("GameSettings: no ball texture for the ball in use (" +
                       std::to_string(index) + ")");
    return nullptr;
  }
  return ballTextures[index];
}

int SharedServices::GetIndex(int countryIndex) const {
  if (!flagsSpriteAsset) return 0;
  const auto& glyphs = flagsSpriteAsset->glyphs;
  if (countryIndex < 0 || countryIndex >= static_cast<int>(flags.size()) || !flags[countryIndex])
    return static_cast<int>(glyphs.size());
  const std::string& name = flags[countryIndex]->name;
  int index = 0;
  for (const engine::SpriteGlyph& glyph : glyphs) {
    // A glyph with a sprite is matched by the sprite's name, otherwise by its own. The first match
    // wins; with 3 glyphs and no match the loop ends at index 3, the same answer as for a bad
    // country index.
    if ((glyph.sprite ? glyph.sprite->name : glyph.name) == name) break;
    ++index;
  }
  return index;
}

bool SharedServices::PointerOverUI() {
  return PointerOverLayer(engine::Layers::index_of("UI"));
}

bool SharedServices::PointerOverLayer(int layer) {
  engine::World* world = engine::World::current();
  if (!world) return false;
  // Asked every frame by the ball: keep the hit list between calls.
  static std::vector<engine::InterfaceHit> hits;
  engine::EventSystem::raycast(*world, world->input().pointer_position(), hits);
  for (const engine::InterfaceHit& hit : hits)
    if (hit.layer == layer) return true;
  return false;
}

void SharedServices::OpenLeaderboard() {
  if (!leaderboardCanvas) {
    engine::Log::error("GameSettings: no leaderboard screen to open");
    return;
  }
  leaderboardCanvas->Open();
}
