#pragma once

#include <string>
#include <string_view>

namespace scores {

// Owners are recorded by the SHA-256 of their secret, so the table never holds a secret that
// could be replayed. Secrets are long random tokens, so an unsalted hash is enough.
class SecretHash {
 public:
  // The 32-byte digest, raw.
  static std::string of(std::string_view secret);
};

}  // namespace scores
