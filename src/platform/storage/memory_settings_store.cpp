/*
 * Holds settings in one ordered map from key to either an integer or a string, so a key has one
 * value of one type at a time and a new set replaces it, even with the other type.
 */
#include "platform/storage/memory_settings_store.h"

namespace engine {

int32_t MemorySettingsStore::get_int(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key that holds a string reads as the fallback here although has_key reports it; get_string
  // treats an integer likewise.
  const int32_t* value = std::get_if<int32_t>(&it->second);
  return value ? *value : fallback;
}

std::string MemorySettingsStore::get_string(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

void MemorySettingsStore::set_int(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), value);
}

void MemorySettingsStore::set_string(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemorySettingsStore::has_key(std::string_view key) const {
  return values_.contains(key);
}

void MemorySettingsStore::delete_key(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace engine
