#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "game/out_points.h"
#include "game/path_trace.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/assets.h"
#include "platform/render/line_renderer.h"
#include "platform/render/screen_line.h"

class BallMovement;

// Predicts the ball's route while the player aims: ray casts from the ball that mirror off the
// walls until the path comes back to the start zone, kept as one point list that the "Path"
// line draws and that the ball then flies along. Sits on the ball beside BallMovement.
class PathRayCasting : public engine::Component {
 public:
  using Points = std::vector<engine::Vec3>;

  // An authored guide line, switched on whenever the path shows.
  engine::Ref<engine::LineRenderer> line;
  engine::Ref<BallMovement> ballMov;
  // The latest cast's result. An optional rather than a fresh record per cast: aiming rebuilds
  // the path every frame, and this keeps that rebuild free of heap allocations.
  std::optional<outPoints> lastData;
  engine::LayerMask layerMask = engine::kAllLayers;
  // The path. One list, shared and never copied: the line draws it, the ball flies along it
  // and the target container empties it when the next aim begins.
  std::shared_ptr<Points> linePositions = std::make_shared<Points>();
  engine::TexturePtr lineTex;
  int maxPoints = 20;
  engine::Ref<engine::ScreenLine> pathLine;
  // The path colour of each ball skin, by ball index.
  std::vector<engine::Color> lineColors;

  // A development ray of the latest path casts (shown in the development views by
  // PathDebugRays).
  struct DebugRay {
    engine::Vec3 origin;
    engine::Vec3 direction;  // scaled to the hit distance
    engine::Color color;
  };
  const std::vector<DebugRay>& DebugRays() const { return debugRays_; }

  // The path colour of the chosen ball; white (with an error line) when it has none.
  engine::Color lineColor() const;
  // One cast from `first` along `End`; may append `first` to the path.
  std::optional<outPoints> DrawPath(const engine::Vec3& first, const engine::Vec3& End);

  void on_start() override;
  void on_update() override;

 private:
  PathRules Rules() const { return {layerMask, maxPoints}; }
  void KeepDebugRays();

  std::vector<PathCast> casts_;
  std::vector<DebugRay> debugRays_;
};
