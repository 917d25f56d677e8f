/*
 * Relates screen pixels to canvas units, keeps one list of enabled canvases for all worlds, and
 * combines CanvasGroup settings by walking from an object up through its parents.
 */
#include "platform/ui/canvas.h"

#include <cmath>
#include <vector>

#include "platform/scene/world.h"

namespace engine {

// Blends in log space, so opposite ratios cancel out: at an even match, twice the reference width
// and half its height give 1.
float Canvas::scale_factor() const {
  const Screen& screen = world().screen();
  float log_w = std::log2(screen.width / reference_resolution.x);
  float log_h = std::log2(screen.height / reference_resolution.y);
  return std::exp2(log_w + (log_h - log_w) * match_width_or_height);
}

Vec2 Canvas::size() const {
  const Screen& screen = world().screen();
  return Vec2(screen.width, screen.height) / scale_factor();
}

namespace {
std::vector<Canvas*> g_live_canvases;
}

const std::vector<Canvas*>& Canvas::live() {
  return g_live_canvases;
}

void Canvas::on_enable() {
  g_live_canvases.push_back(this);
}

void Canvas::on_disable() {
  std::erase(g_live_canvases, this);
}

// Disabled groups are skipped; two enabled ones at 0.5 give 0.25.
float CanvasGroup::effective_alpha(const GameObject& object) {
  float alpha = 1;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->game_object().get_components<CanvasGroup>())
      if (g->enabled()) alpha *= g->alpha;
  return alpha;
}

bool CanvasGroup::raycasts_blocked(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->game_object().get_components<CanvasGroup>())
      if (g->enabled() && !g->blocks_raycasts) return true;
  return false;
}

}  // namespace engine
