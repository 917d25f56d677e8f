#include "game/corvaro_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/scene/world.h"

namespace {

using nlohmann::json;

std::unique_ptr<CorvaroSettings>& Cache() {
  static std::unique_ptr<CorvaroSettings> cached;
  return cached;
}

// Reports a field that cannot be used; the caller keeps the new-asset value.
void FieldError(std::string_view source, std::string_view field, std::string_view problem) {
  engine::Log::error(std::string(source) + ": field \"" + std::string(field) + "\" " +
                     std::string(problem) + "; using the default");
}

std::optional<float> FiniteNumber(const json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(static_cast<float>(number))) return std::nullopt;
  return static_cast<float>(number);
}

std::optional<float> ReadSpeed(const json& root, std::string_view field, std::string_view source) {
  const auto it = root.find(field);
  if (it == root.end()) {
    FieldError(source, field, "is missing");
    return std::nullopt;
  }
  auto number = FiniteNumber(*it);
  if (!number) FieldError(source, field, "must be a finite number");
  return number;
}

std::optional<engine::AnimationCurve> ReadCurve(const json& root, std::string_view source) {
  constexpr std::string_view field = "easeCurve";
  const auto it = root.find(field);
  if (it == root.end()) {
    FieldError(source, field, "is missing");
    return std::nullopt;
  }
  if (!it->is_array() || it->empty()) {
    FieldError(source, field, "must be a list of one or more keys");
    return std::nullopt;
  }
  engine::AnimationCurve curve;
  for (const json& key : *it) {
    std::optional<float> parts[4];
    if (key.is_object()) {
      const char* names[4] = {"time", "value", "inTangent", "outTangent"};
      for (int i = 0; i < 4; ++i)
        if (key.contains(names[i])) parts[i] = FiniteNumber(key[names[i]]);
    }
    if (!parts[0] || !parts[1] || !parts[2] || !parts[3]) {
      FieldError(source, field,
                 "has a key that is not {time, value, inTangent, outTangent} of finite numbers");
      return std::nullopt;
    }
    curve.add_key({*parts[0], *parts[1], *parts[2], *parts[3]});
  }
  return curve;
}

std::optional<engine::Color> ReadColor(const json& value) {
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < value.size(); ++i) {
    auto number = FiniteNumber(value[i]);
    if (!number || *number < 0 || *number > 1) return std::nullopt;
    channels[i] = *number;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<std::vector<engine::MaterialPtr>> ReadMaterials(const json& root,
                                                              std::string_view source) {
  constexpr std::string_view field = "groundMaterials";
  const auto it = root.find(field);
  if (it == root.end()) {
    FieldError(source, field, "is missing");
    return std::nullopt;
  }
  if (!it->is_array()) {
    FieldError(source, field, "must be a list of materials");
    return std::nullopt;
  }
  std::vector<engine::MaterialPtr> materials;
  for (const json& entry : *it) {
    const bool named = entry.is_object() && entry.contains("name") && entry["name"].is_string();
    const auto color = entry.is_object() && entry.contains("color")
                           ? ReadColor(entry["color"])
                           : std::optional<engine::Color>();
    if (!named || !color) {
      FieldError(source, field, "has an entry that is not {name, color: [r, g, b(, a)] in 0..1}");
      return std::nullopt;
    }
    materials.push_back(engine::make_material(entry["name"].get<std::string>(), *color));
  }
  return materials;
}

}  // namespace

const CorvaroSettings* CorvaroSettings::corvaroSettings() {
  auto& cached = Cache();
  if (cached) return cached.get();
  if (engine::World* world = engine::World::current()) {
    cached = Load(world->resources());
  } else {
    static const engine::Resources shipped;
    cached = Load(shipped);
  }
  return cached.get();
}

void CorvaroSettings::Unload() {
  Cache().reset();
}

std::unique_ptr<CorvaroSettings> CorvaroSettings::Load(const engine::Resources& resources) {
  const std::string relative = resources.named(ResourceName).string();
  const auto text = resources.read_text(relative);
  if (!text) return nullptr;
  return std::make_unique<CorvaroSettings>(Parse(*text, relative));
}

CorvaroSettings CorvaroSettings::Parse(std::string_view text, std::string_view source) {
  CorvaroSettings settings;
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object()) {
    engine::Log::error(std::string(source) +
                       ": not a JSON object of tuning values; every field uses its default");
    return settings;
  }
  if (auto speed = ReadSpeed(root, "lineOffsetSpeed", source)) settings.lineOffsetSpeed = *speed;
  if (auto speed = ReadSpeed(root, "ballRotationSpeed", source))
    settings.ballRotationSpeed = *speed;
  if (auto curve = ReadCurve(root, source)) settings.easeCurve = std::move(*curve);
  if (auto materials = ReadMaterials(root, source))
    settings.groundMaterials = std::move(*materials);
  return settings;
}
