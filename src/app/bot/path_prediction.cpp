#include "app/bot/path_prediction.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace app {
namespace {

struct Bounce {
  engine::Vec3 point;
  engine::Vec3 direction;
};

}  // namespace

engine::Vec3 heading_forward(float heading_degrees) {
  float a = glm::radians(heading_degrees);
  return {std::sin(a), 0, std::cos(a)};
}

void predict_path(engine::Physics& physics, const PathQuery& query,
                  std::vector<engine::Vec3>& points) {
  points.clear();
  auto append = [&](const engine::Vec3& p) {
    if (static_cast<int>(points.size()) < query.max_points) points.push_back(p);
  };
  auto cast = [&](const engine::Vec3& first,
                  const engine::Vec3& direction) -> std::optional<Bounce> {
    auto hit =
        physics.raycast(first, direction, std::numeric_limits<float>::infinity(), query.mask);
    if (!hit) return std::nullopt;
    const std::string& tag = hit->object().tag();
    size_t before = points.size();
    if ((before == 1 || before == 2) && tag.find("Start") != std::string::npos) append(first);
    if (tag.find("Blocks") != std::string::npos) append(first);
    return Bounce{hit->point, direction - 2 * glm::dot(direction, hit->normal) * hit->normal};
  };

  std::optional<Bounce> last = cast(query.origin, query.forward);
  for (size_t i = 0; i < points.size(); ++i)
    if (last) last = cast(last->point, last->direction);
}

}  // namespace app
