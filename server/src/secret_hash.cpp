/*
 * Hashes a secret in one SHA256 call; the explicit length keeps zero bytes in the returned digest.
 */
#include "secret_hash.h"

#include <openssl/sha.h>

namespace scores {

std::string SecretHash::of(std::string_view secret) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace scores
