#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/core/json_field.h"

namespace engine {

// Reads a document field by field where a bad field costs only its own value (tuning values,
// post-processing profiles): each fault is one error line
//   <source>: field "<key>": <problem>; <fallback>
// (with the inner path when the fault lies deeper, "groundMaterials[1].color: ..."), and the
// caller keeps the value it had.
class LenientJsonReader {
 public:
  using Read = std::function<void(const JsonField&)>;

  // `fallback` says what happens to a field that cannot be read ("using the default").
  LenientJsonReader(std::string_view text, std::string source, std::string fallback);
  ~LenientJsonReader();

  // False when the text is not a JSON object; the caller reports that once and reads nothing.
  bool is_object() const;

  // A field that must be there: a missing one is reported too. False when it was not read.
  bool required(std::string_view key, const Read& read) const;
  // A field that may be left out; a present one that cannot be read is reported.
  bool optional(std::string_view key, const Read& read) const;

 private:
  bool read_field(std::string_view key, const Read& read) const;

  std::unique_ptr<nlohmann::json> root_;
  std::string source_;
  std::string fallback_;
};

}  // namespace engine
