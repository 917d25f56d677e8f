/*
 * Loads the tuning values from a JSON resource on first use and hands out one cached copy per
 * world. An access goes through Cache, and on a miss through Load, which reads the text, and
 * Parse, which fills a settings object field by field over its defaults. ReadCurve and
 * ReadMaterials build the two list-valued fields.
 */
#include "game/corvaro_settings.h"

#include <string>

#include "platform/core/json_field.h"
#include "platform/core/lenient_json_reader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/scene/world.h"
#include "platform/scene/world_local.h"

namespace {

// Loaded once per world, from that world's resources.
std::unique_ptr<CorvaroSettings>& Cache() {
  static const engine::WorldLocal<std::unique_ptr<CorvaroSettings>> cached;
  return cached.value();
}

// Each key of the ease curve: {time, value, inTangent, outTangent}.
engine::AnimationCurve ReadCurve(const engine::JsonField& field) {
  // Built in a local and returned only when complete, so the caller's assignment does not happen
  // if a key fails to read and the default curve stays.
  engine::AnimationCurve curve;
  const size_t count = field.array(1);
  for (size_t i = 0; i < count; ++i) {
    const engine::JsonField key = field.at(i);
    curve.add_key({key["time"].number(), key["value"].number(), key["inTangent"].number(),
                   key["outTangent"].number()});
  }
  return curve;
}

// Each material: {name, color}.
std::vector<engine::MaterialPtr> ReadMaterials(const engine::JsonField& field) {
  std::vector<engine::MaterialPtr> materials;
  const size_t count = field.array(0);
  for (size_t i = 0; i < count; ++i) {
    const engine::JsonField entry = field.at(i);
    materials.push_back(engine::make_material(entry["name"].string(), entry["color"].color()));
  }
  return materials;
}

}  // namespace

const CorvaroSettings* CorvaroSettings::corvaroSettings() {
  auto& cached = Cache();
  // Only a failed Load leaves this null and is tried again. Text that is readable but malformed
  // still yields an object of defaults, which is cached and stays until Unload.
  if (cached) return cached.get();
  if (engine::World* world = engine::World::current()) {
    cached = Load(world->resources());
  } else {
    // Serves callers that run while no world is current, and so have no world resources to read
    // from.
    static const engine::Resources shipped;
    cached = Load(shipped);
  }
  return cached.get();
}

void CorvaroSettings::Unload() {
  // Destroys the object, so pointers and references obtained from corvaroSettings() before this
  // call dangle.
  Cache().reset();
}

std::unique_ptr<CorvaroSettings> CorvaroSettings::Load(const engine::Resources& resources) {
  // The resolved path doubles as the source name in the error lines of Parse.
  const std::string relative = resources.named(ResourceName).string();
  const auto text = resources.read_text(relative);
  if (!text) return nullptr;
  return std::make_unique<CorvaroSettings>(Parse(*text, relative));
}

CorvaroSettings CorvaroSettings::Parse(std::string_view text, std::string_view source) {
  CorvaroSettings settings;
  const engine::LenientJsonReader reader(text, std::string(source), "using the default");
  if (!reader.is_object()) {
    engine::Log::error(std::string(source) +
                       ": not a JSON object of tuning values; every field uses its default");
    return settings;
  }
  // Each field is read whole or not at all: a half-read list keeps the default.
  reader.required("lineOffsetSpeed",
                  [&](const engine::JsonField& f) { settings.lineOffsetSpeed = f.number(); });
  reader.required("ballRotationSpeed",
                  [&](const engine::JsonField& f) { settings.ballRotationSpeed = f.number(); });
  reader.required("easeCurve",
                  [&](const engine::JsonField& f) { settings.easeCurve = ReadCurve(f); });
  // The default is an empty list, so users of the floor materials must cope with having none.
  reader.required("groundMaterials",
                  [&](const engine::JsonField& f) { settings.groundMaterials = ReadMaterials(f); });
  return settings;
}
