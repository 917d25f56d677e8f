#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/assets.h"
#include "platform/tween/animation_curve.h"

namespace engine {
class Resources;
}

// The game-wide tuning values the designer authors once: how fast the aim line's texture
// scrolls, how fast the ball's skin rolls in flight, the ease of the interface animations and
// the floor materials of the levels. Read-only, shipped as the resource "Corvaro Settings".
class CorvaroSettings {
 public:
  static constexpr std::string_view ResourceName = "Corvaro Settings";

  // The loaded asset, or nullptr while the resource cannot be read (retried on every access).
  // Owned by the class; callers look it up each time and never keep it.
  static const CorvaroSettings* corvaroSettings();
  // Drops the cached asset so the next access reads the resource again.
  static void Unload();

  // Reads an asset from its text. A missing or ill-typed field is reported with an error line
  // naming `source` and the field, and keeps the value of a new asset.
  static CorvaroSettings Parse(std::string_view text, std::string_view source);
  // Reads the named resource; nullptr (with an error line) when it is missing.
  static std::unique_ptr<CorvaroSettings> Load(const engine::Resources& resources);

  // Texture offset units per second of the path line.
  float LineOffsetSpeed() const { return lineOffsetSpeed; }
  // Degrees the ball's skin turns about its x axis on every frame of a flight.
  float BallRotationSpeed() const { return ballRotationSpeed; }
  // Normalised time to normalised progress of the interface tweens.
  const engine::AnimationCurve& EaseCurve() const { return easeCurve; }
  const std::vector<engine::MaterialPtr>& GroundMaterials() const { return groundMaterials; }

 private:
  float lineOffsetSpeed = 5;
  float ballRotationSpeed = 10;
  engine::AnimationCurve easeCurve = engine::AnimationCurve::ease_in_out();
  std::vector<engine::MaterialPtr> groundMaterials;
};
