/*
 * Returns the stored secret, or makes and stores a new one when the settings hold none in the
 * right form.
 */
#include "platform/cloud/installation_secret.h"

#include <array>
#include <random>

#include "platform/storage/settings_store.h"

namespace engine {
namespace {

bool is_secret(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string installation_secret(SettingsStore& settings) {
  std::string secret = settings.get_string(kLeaderboardSecretKey);
  // Anything but 64 lower-case hex digits, an empty text included, is replaced below.
  if (is_secret(secret)) return secret;
  // std::random_device reads the system's random source (/dev/urandom on Linux).
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  secret.clear();
  // Eight words of 32 bits give eight digits each, 64 in all; the lowest four bits come first, so
  // 0x1234abcd adds "dcba4321".
  for (int i = 0; i < 8; ++i) {
    const uint32_t word = source();
    for (int shift = 0; shift < 32; shift += 4) secret += kHex[(word >> shift) & 15];
  }
  settings.set_string(kLeaderboardSecretKey, secret);
  settings.flush();
  return secret;
}

}  // namespace engine
