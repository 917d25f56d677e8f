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

  // Changes made while a group is open (groups nest) go to disk together, as one transaction,
  // when the outermost group closes: one sync for a moment that changes several values. A flush
  // inside a group still writes everything so far and waits for it.
  virtual void begin_group() {}
  virtual void end_group() {}
};

// A group of changes for the length of a scope (see SettingsStore::begin_group).
class SettingsGroup {
 public:
  explicit SettingsGroup(SettingsStore& store) : store_(store) { store_.begin_group(); }
  ~SettingsGroup() { store_.end_group(); }
  SettingsGroup(const SettingsGroup&) = delete;
  SettingsGroup& operator=(const SettingsGroup&) = delete;

 private:
  SettingsStore& store_;
};

}  // namespace engine
