#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/tree_query.h"

namespace engine {

// Keys travel escaped, so a key is always one path segment: every byte outside the unreserved
// characters A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex). Reversible, and "/" never
// appears in an escaped key.
std::string escape_key(std::string_view key);
// The key an escaped text stands for; none when the text is not a valid escaped key.
std::optional<std::string> unescape_key(std::string_view escaped);
// The escaped keys of the path joined by "/"; the root is the empty text.
std::string escape_path(const TreePath& path);

}  // namespace engine
