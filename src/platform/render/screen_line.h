#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

// A textured polyline drawn in screen space over the world: its width is in pixels whatever
// the distance. It draws the very point list it was made over (kept by reference), so whoever
// owns the list changes the line by changing the list.
class ScreenLine : public Component {
 public:
  enum class Type { Continuous, Discrete };
  using Points = std::vector<Vec3>;

  ScreenLine(std::shared_ptr<const Points> points, TexturePtr texture, float width_pixels,
             Type type = Type::Continuous)
      : points_(std::move(points)),
        texture_(std::move(texture)),
        width_(width_pixels),
        type_(type) {}

  const Points& points() const { return *points_; }
  const TexturePtr& texture() const { return texture_; }
  float width() const { return width_; }
  Type type() const { return type_; }

  Color32 color() const { return color_; }
  void set_color(Color32 color) { color_ = color; }
  float texture_scale() const { return texture_scale_; }
  void set_texture_scale(float scale) { texture_scale_ = scale; }
  float texture_offset() const { return texture_offset_; }
  void set_texture_offset(float offset) { texture_offset_ = offset; }
  bool active() const { return active_; }
  void set_active(bool active) { active_ = active; }
  // Asks for the line to be drawn with the list as it is now.
  void draw() { ++draw_requests_; }
  long draw_requests() const { return draw_requests_; }

 private:
  std::shared_ptr<const Points> points_;
  TexturePtr texture_;
  float width_;
  Type type_;
  Color32 color_;
  float texture_scale_ = 1;
  float texture_offset_ = 0;
  bool active_ = true;
  long draw_requests_ = 0;
};

}  // namespace engine
