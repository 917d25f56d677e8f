/*
 * Turns the JSON text of a resource into a post-processing profile, starting from a neutral one
 * and overwriting just the fields that are present and readable. Load fetches the text and shares
 * the result of Parse through a pointer.
 */
#include "game/global_volume_profile.h"

#include <string>

#include "platform/core/json_field.h"
#include "platform/core/lenient_json_reader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

engine::PostProcessProfile GlobalVolumeProfile::Parse(std::string_view text,
                                                      std::string_view source) {
  engine::PostProcessProfile profile;
  const engine::LenientJsonReader reader(text, std::string(source), "using the neutral value");
  if (!reader.is_object()) {
    engine::Log::error(std::string(source) +
                       ": not a JSON object of post-processing values; the profile is neutral");
    return profile;
  }
  // Every field may be left out: an absent one is simply neutral.
  const auto number = [&](std::string_view key, float low, float high, float& out) {
    // The output is assigned inside the callback, so a key that is absent leaves the profile's
    // neutral value untouched.
    reader.optional(key, [&](const engine::JsonField& f) { out = f.number_in(low, high); });
  };
  number("exposure", -10, 10, profile.exposure);
  number("contrast", -1, 1, profile.contrast);
  number("saturation", -1, 1, profile.saturation);
  number("vignetteIntensity", 0, 1, profile.vignette_intensity);
  reader.optional("tint", [&](const engine::JsonField& f) { profile.tint = f.color(); });
  return profile;
}

engine::PostProcessProfilePtr GlobalVolumeProfile::Load(const engine::Resources& resources) {
  const std::string relative = resources.named(ResourceName).string();
  const auto text = resources.read_text(relative);
  // Null means unreadable text only; malformed text still gives a profile, with neutral values.
  if (!text) return nullptr;
  return std::make_shared<engine::PostProcessProfile>(Parse(*text, relative));
}
