/*
 * Gives typed reads and writes over the settings store of the running world. Current hands out a
 * small object that holds just a pointer to the store, so separate copies see the same values.
 * With no world the pointer is null: reads answer with a default, and writes and Save do nothing.
 */
#include "profile/player_profile.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "profile/custom_encryption.h"
#include "profile/stored_count.h"

PlayerProfile PlayerProfile::Current() {
  if (engine::World* world = engine::World::current()) return PlayerProfile(&world->settings());
  engine::Log::error("no running game: the stored settings cannot be reached");
  return PlayerProfile(nullptr);
}

int PlayerProfile::Count(std::string_view key) const {
  return store_ ? ReadStoredCount(*store_, key) : 0;
}

int PlayerProfile::Number(std::string_view key, int fallback) const {
  return store_ ? store_->get_int(key, fallback) : fallback;
}

void PlayerProfile::SetNumber(std::string_view key, int value) {
  if (store_) store_->set_int(key, value);
}

bool PlayerProfile::Flag(std::string_view key) const {
  // The fallback 1 makes an absent switch read as on; a stored 0, 2 or -1 reads as off.
  return Number(key, 1) == 1;
}

void PlayerProfile::SetFlag(std::string_view key, bool on) {
  SetNumber(key, on ? 1 : 0);
}

bool PlayerProfile::Has(std::string_view key) const {
  return store_ && store_->has_key(key);
}

std::string PlayerProfile::Text(std::string_view key) const {
  return store_ ? store_->get_string(key) : std::string();
}

void PlayerProfile::SetText(std::string_view key, std::string_view value) {
  if (store_) store_->set_string(key, value);
}

void PlayerProfile::Delete(std::string_view key) {
  if (store_) store_->delete_key(key);
}

void PlayerProfile::SetUsername(std::string_view name, engine::DateTime at) {
  // The comma ends the part that screens show, so the encoded time must come after it.
  SetText(UsernameKey, std::string(name) + "," + CustomEncryption::EncryptDateTime(at));
}

void PlayerProfile::Save() {
  if (store_) store_->flush();
}
