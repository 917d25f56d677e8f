#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl/draw_stats.h"
#include "platform/gl/font_atlas.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/shader_program.h"
#include "platform/gl/text_layout.h"
#include "platform/gl/texture_cache.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {
class GameObject;
class Graphic;
class World;
}  // namespace engine

namespace engine::gl {

// Draws every canvas of the world over the scene: canvases by sort order, then each canvas's
// elements in hierarchy order, images, raw images and labels at their layout rectangles,
// faded by their canvas groups. Quads that share a texture go out in one call; plain
// rectangles and text share the glyph atlas, so most of a screen is one or two calls.
class InterfaceRenderer {
 public:
  InterfaceRenderer(bool gles, TextureCache& textures, FontAtlas& fonts);
  ~InterfaceRenderer();
  InterfaceRenderer(const InterfaceRenderer&) = delete;
  InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

  void draw(World& world, Vec2 screen, DrawStats& stats);
  // The textures drawn by cameras that raw images on the screen show this frame (the ones
  // that draw() would draw).
  void shown_camera_textures(World& world, Vec2 screen, std::vector<const Texture*>& out) const;

 private:
  struct Vertex {
    Vec2 position;
    Vec2 uv;
    uint8_t color[4];
    Vec4 shape;  // position from the rect's centre, half size
    Vec2 round;  // corner radius, softness
  };
  struct Quad {
    Rect rect;
    Vec2 uv0{0, 0}, uv1{1, 1};
    Color color;
    float radius = 0, softness = 0;
    float angle = 0;  // radians, counter-clockwise about `pivot`
    Vec2 pivot{0, 0};
  };

  void draw_object(GameObject& object, float canvas_scale);
  // Masks (RectMask): a scissor rectangle for the masked object's children, nested masks
  // intersecting; graphics wholly outside it are skipped.
  bool clipped_away(const Graphic& graphic) const;
  bool push_mask(const GameObject& object);
  void pop_mask();
  void apply_clip();
  void find_shown(const GameObject& object, Vec2 screen, std::vector<const Texture*>& out) const;
  void draw_graphic(Graphic& graphic, float canvas_scale);
  void draw_text(const Text& text, const Quad& quad, float canvas_scale, float pixels_per_unit);
  void draw_text_shadow(const TextLayout& laid, const Quad& quad, float drop);
  void draw_raw_image(const RawImage& raw, Quad quad);
  void draw_image(const Image& image, Quad quad, float canvas_scale);
  void draw_card_shadow(const Quad& card, float canvas_scale);
  void add(const Quad& quad, GLuint texture);
  bool caret_wanted(const Text& label) const;
  void draw_caret(const Quad& text_quad, const TextLayout& laid, float height,
                  TextAlignment alignment);
  void flush();

  TextureCache& textures_;
  FontAtlas& fonts_;
  ShaderProgram program_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
  GLuint batch_texture_ = 0;
  std::vector<Rect> clips_;  // screen pixels, innermost last
  DrawStats* stats_ = nullptr;
};

}  // namespace engine::gl
