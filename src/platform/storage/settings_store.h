#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The game's persistent key-value store of integers and strings. A set is read back at once;
// a store may write it to disk behind the caller (BackgroundSettingsStore), and flush returns
// once every change made before it is durable.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual int32_t get_int(std::string_view key, int32_t fallback = 0) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void set_int(std::string_view key, int32_t value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  virtual void delete_key(std::string_view key) = 0;
  virtual void flush() = 0;
};

}  // namespace engine
