/*
 * Reads a JSON document field by field, turning a bad field into one logged line and a false
 * result instead of an exception. Text that does not parse leaves a null root, for which is_object
 * is false. required and optional both go through read_field, which hands the field to the
 * caller's function.
 */
#include "platform/core/lenient_json_reader.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace engine {

LenientJsonReader::LenientJsonReader(std::string_view text, std::string source,
                                     std::string fallback)
    : root_(std::make_unique<nlohmann::json>()),
      source_(std::move(source)),
      fallback_(std::move(fallback)) {
  try {
    *root_ = parse_json(text);
  } catch (const JsonFieldError&) {
    // Left null: is_object() says so and the caller reports the whole file once.
  }
}

LenientJsonReader::~LenientJsonReader() = default;

bool LenientJsonReader::is_object() const {
  return root_->is_object();
}

bool LenientJsonReader::required(std::string_view key, const Read& read) const {
  return read_field(key, read);
}

// An absent field gives false without a log line; one that is present but does not fit is logged.
bool LenientJsonReader::optional(std::string_view key, const Read& read) const {
  return is_object() && root_->contains(key) && read_field(key, read);
}

bool LenientJsonReader::read_field(std::string_view key, const Read& read) const {
  try {
    read(JsonField(*root_)[key]);
    return true;
  } catch (const JsonFieldError& e) {
    // The path is added when it differs from the key, as for a fault at "targets[4].size" while
    // reading "targets". Other exception types thrown by read pass through to the caller.
    const std::string where = e.path() == key ? std::string() : e.path() + ": ";
    Log::error(source_ + ": field \"" + std::string(key) + "\": " + where + e.problem() + "; " +
               fallback_);
    return false;
  }
}

}  // namespace engine
