#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/storage/settings_store.h"

namespace engine {

// A settings store that lives only as long as the object: for tests, and for runs where no
// settings file can be used.
class MemorySettingsStore final : public SettingsStore {
 public:
  int32_t get_int(std::string_view key, int32_t fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_key(std::string_view key) override;
  void flush() override {}

 private:
  std::map<std::string, std::variant<int32_t, std::string>, std::less<>> values_;
};

}  // namespace engine
