#include "game/global_volume_profile.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace {

using nlohmann::json;

void FieldError(std::string_view source, std::string_view field, std::string_view problem) {
  engine::Log::error(std::string(source) + ": field \"" + std::string(field) + "\" " +
                     std::string(problem) + "; using the neutral value");
}

// An optional number field within lo..hi; absent fields are simply neutral.
void ReadNumber(const json& root, std::string_view field, float lo, float hi, float& out,
                std::string_view source) {
  const auto it = root.find(field);
  if (it == root.end()) return;
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
      it->get<double>() > hi) {
    FieldError(source, field,
               "must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return;
  }
  out = static_cast<float>(it->get<double>());
}

void ReadTint(const json& root, engine::Color& out, std::string_view source) {
  const auto it = root.find("tint");
  if (it == root.end()) return;
  float channels[4] = {1, 1, 1, 1};
  bool usable = it->is_array() && (it->size() == 3 || it->size() == 4);
  for (size_t i = 0; usable && i < it->size(); ++i) {
    const json& c = (*it)[i];
    usable = c.is_number() && c.get<double>() >= 0 && c.get<double>() <= 1;
    if (usable) channels[i] = static_cast<float>(c.get<double>());
  }
  if (!usable) {
    FieldError(source, "tint", "must be [r, g, b(, a)] in 0..1");
    return;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

engine::PostProcessProfile GlobalVolumeProfile::Parse(std::string_view text,
                                                      std::string_view source) {
  engine::PostProcessProfile profile;
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object()) {
    engine::Log::error(std::string(source) +
                       ": not a JSON object of post-processing values; the profile is neutral");
    return profile;
  }
  ReadNumber(root, "exposure", -10, 10, profile.exposure, source);
  ReadNumber(root, "contrast", -1, 1, profile.contrast, source);
  ReadNumber(root, "saturation", -1, 1, profile.saturation, source);
  ReadNumber(root, "vignetteIntensity", 0, 1, profile.vignette_intensity, source);
  ReadTint(root, profile.tint, source);
  return profile;
}

engine::PostProcessProfilePtr GlobalVolumeProfile::Load(const engine::Resources& resources) {
  const std::string relative = resources.named(ResourceName).string();
  const auto text = resources.read_text(relative);
  if (!text) return nullptr;
  return std::make_shared<engine::PostProcessProfile>(Parse(*text, relative));
}
