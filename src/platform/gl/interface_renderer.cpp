/*
 * Walks the object tree below each root canvas and turns graphics into textured quads, gathered in
 * one vertex list and sent to GL in batches. draw() sets the GL state and recurses through
 * draw_object(); the draw_* helpers shape quads and add() queues them. Order is what layers the
 * picture, since depth testing is off: whatever is queued later covers what came before. The list
 * belongs to one texture and one clip rectangle at a time, so flush() must run before either
 * changes.
 */
#include "platform/gl/interface_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/shaders.h"
#include "platform/gl/text_layout.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask.h"

namespace engine::gl {
namespace {

constexpr float kCornerRadius = 44;    // canvas units, at most half the shorter side
constexpr float kShadowDrop = 10;      // canvas units below a raised panel or button
constexpr float kShadowSoftness = 22;  // canvas units

// Turns the x axis by the object's rotation and reads its direction on screen: a quarter turn
// counter-clockwise gives (0, 1), hence pi/2.
float element_angle(const GameObject& object) {
  const Vec3 right = object.transform().rotation() * Vec3(1, 0, 0);
  return std::atan2(right.y, right.x);
}

// A canvas with another canvas among its ancestors is left out, because draw_object() reaches it
// while walking the outer one; listing it too would draw it twice.
std::vector<Canvas*> root_canvases(World& world) {
  std::vector<Canvas*> roots;
  for (Canvas* c : world.find_components<Canvas>()) {
    if (!c->enabled()) continue;
    bool nested = false;
    for (Transform* t = c->transform().parent(); t && !nested; t = t->parent())
      nested = t->game_object().get_component<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  // Stable, so canvases with equal sort_order keep the order in which the world lists them instead
  // of swapping places.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return roots;
}

// The picture of a sprite-glyph table's entry, or nullptr.
const Sprite* sprite_glyph(const SpriteAsset* sprites, int index) {
  // An entry whose sprite or texture is absent counts as not found, so callers may use the
  // result's texture unchecked.
  if (!sprites) return nullptr;
  for (const SpriteGlyph& g : sprites->glyphs)
    if (g.index == index && g.sprite && g.sprite->texture) return g.sprite.get();
  return nullptr;
}

}  // namespace

// The vertex array records the layout of Vertex together with the buffer bound at that moment, so
// vbo_ must be bound before the attributes are set. The indices 0 to 4 have to agree with the
// vertex shader's inputs, and draw() later needs to bind only vao_.
InterfaceRenderer::InterfaceRenderer(bool gles, TextureCache& textures, FontAtlas& fonts)
    : textures_(textures),
      fonts_(fonts),
      program_("interface", shaders::kInterfaceVertex, shaders::kInterfaceFragment, gles) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto attribute = [](GLuint index, GLint size, GLenum type, bool normalise, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalise ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offset));
  };
  attribute(0, 2, GL_FLOAT, false, offsetof(Vertex, position));
  attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, uv));
  // Normalised: the shader receives the bytes 0 to 255 as 0.0 to 1.0.
  attribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
  attribute(3, 4, GL_FLOAT, false, offsetof(Vertex, shape));
  attribute(4, 2, GL_FLOAT, false, offsetof(Vertex, round));
  glBindVertexArray(0);
  program_.use();
  program_.set("u_texture", 0);
}

InterfaceRenderer::~InterfaceRenderer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

// The closing flush() sends the last batch while the vertex array and blending are still on and
// stats_ is still set; moved further down, it would lose all three.
void InterfaceRenderer::draw(World& world, Vec2 screen, DrawStats& stats) {
  stats_ = &stats;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so the target's opacity stays right: alpha 0.5 over an opaque 1
  // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  program_.set("u_screen", screen);
  glBindVertexArray(vao_);
  for (Canvas* canvas : root_canvases(world))
    draw_object(canvas->game_object(), canvas->scale_factor());
  flush();
  clips_.clear();
  apply_clip();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  stats_ = nullptr;
}

// Makes no GL calls and appends to `out` without clearing it. A texture shown by two raw images is
// listed twice.
void InterfaceRenderer::shown_camera_textures(World& world, Vec2 screen,
                                              std::vector<const Texture*>& out) const {
  for (Canvas* canvas : root_canvases(world)) find_shown(canvas->game_object(), screen, out);
}

void InterfaceRenderer::find_shown(const GameObject& object, Vec2 screen,
                                   std::vector<const Texture*>& out) const {
  // An inactive object hides its whole subtree, as in draw_object().
  if (!object.active_self()) return;
  for (RawImage* raw : object.get_components<RawImage>()) {
    if (!raw->enabled() || !raw->texture || !raw->texture->render_target) continue;
    const auto* layout = object.get_component<RectTransform>();
    if (!layout || raw->color.a * CanvasGroup::effective_alpha(object) <= 0.002f) continue;
    // A rectangle that merely touches the screen's edge still counts as shown; one without area
    // does not.
    const Rect r = layout->screen_rect();
    if (r.size().x <= 0 || r.size().y <= 0 || r.max.x < 0 || r.max.y < 0 || r.min.x > screen.x ||
        r.min.y > screen.y)
      continue;
    out.push_back(raw->texture.get());
  }
  for (Transform* child : object.transform().children())
    find_shown(child->game_object(), screen, out);
}

// Parents are drawn before their children, so children lie on top. The object's own graphics go
// out before its mask is pushed: a mask clips the children, while the object itself is clipped by
// outer masks alone.
void InterfaceRenderer::draw_object(GameObject& object, float canvas_scale) {
  if (!object.active_self()) return;
  for (Graphic* g : object.get_components<Graphic>())
    if (g->enabled() && !clipped_away(*g)) draw_graphic(*g, canvas_scale);
  const bool masks = push_mask(object);
  for (Transform* child : object.transform().children())
    draw_object(child->game_object(), canvas_scale);
  if (masks) pop_mask();
}

// Skips just this graphic; draw_object() still visits the children, whose rectangles may reach
// into the clip.
bool InterfaceRenderer::clipped_away(const Graphic& graphic) const {
  if (clips_.empty()) return false;
  const auto* layout = graphic.game_object().get_component<RectTransform>();
  if (!layout) return false;
  const Rect r = layout->screen_rect(), &clip = clips_.back();
  return r.max.x < clip.min.x || r.min.x > clip.max.x || r.max.y < clip.min.y ||
         r.min.y > clip.max.y;
}

// Returns true when a clip was pushed, and the caller must then call pop_mask() after the
// children, or the clip would stay on for later siblings.
bool InterfaceRenderer::push_mask(const GameObject& object) {
  const auto* mask = object.get_component<RectMask>();
  const auto* layout = object.get_component<RectTransform>();
  if (!mask || !mask->enabled() || !layout) return false;
  Rect clip = layout->screen_rect();
  if (!clips_.empty()) {
    clip.min = glm::max(clip.min, clips_.back().min);
    // The outer max keeps disjoint masks from giving a negative size, which glScissor rejects: x
    // 150..200 inside 0..100 becomes 150..150, an empty clip.
    clip.max = glm::max(clip.min, glm::min(clip.max, clips_.back().max));
  }
  // Quads already queued belong to the previous clip and must be drawn under it.
  flush();
  clips_.push_back(clip);
  apply_clip();
  return true;
}

void InterfaceRenderer::pop_mask() {
  flush();
  clips_.pop_back();
  apply_clip();
}

void InterfaceRenderer::apply_clip() {
  if (clips_.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  const Rect& c = clips_.back();
  glEnable(GL_SCISSOR_TEST);
  // Rounds outwards so pixels partly covered at the edge are kept: x from 10.4 to 20.2 becomes
  // start 10 and width 21 - 10 = 11.
  const GLint x = static_cast<GLint>(std::floor(c.min.x)),
              y = static_cast<GLint>(std::floor(c.min.y));
  glScissor(x, y, static_cast<GLsizei>(std::ceil(c.max.x) - x),
            static_cast<GLsizei>(std::ceil(c.max.y) - y));
}

// Fills in what all kinds of graphic share, then hands the quad on by type. The group's fade is
// folded into quad.color.a here, so the helpers must not apply it again.
void InterfaceRenderer::draw_graphic(Graphic& graphic, float scale) {
  const auto* layout = graphic.game_object().get_component<RectTransform>();
  if (!layout) return;
  const float alpha = graphic.color.a * CanvasGroup::effective_alpha(graphic.game_object());
  if (alpha <= 0.002f) return;
  Quad quad;
  quad.rect = layout->screen_rect();
  quad.color = graphic.color;
  quad.color.a = alpha;
  quad.angle = element_angle(graphic.game_object());
  // The layout's pivot is a fraction of the rectangle: 0.5 on both axes turns the element about
  // its centre.
  quad.pivot = quad.rect.min + layout->pivot * quad.rect.size();
  // Also keeps the division by size.y in draw_image() from meeting a zero.
  if (quad.rect.size().x <= 0 || quad.rect.size().y <= 0) return;

  // Text first: a rich label is a label too.
  if (auto* text = dynamic_cast<Text*>(&graphic))
    draw_text(*text, quad, scale, scale * layout->transform().lossy_scale().x);
  else if (auto* raw = dynamic_cast<RawImage*>(&graphic))
    draw_raw_image(*raw, quad);
  else if (auto* image = dynamic_cast<Image*>(&graphic))
    draw_image(*image, quad, scale);
}

// Plain and rich labels take the same path: a plain one becomes a single run. Layout yields placed
// glyphs, each then queued as its own quad from the font atlas or from a sprite's texture.
void InterfaceRenderer::draw_text(const Text& text, const Quad& quad, float scale,
                                  float pixels_per_unit) {
  const auto* rich = dynamic_cast<const RichText*>(&text);
  TextStyle style;
  style.face = font_face_named(text.font);
  style.pixels_per_unit = pixels_per_unit;
  style.alignment = text.alignment;
  style.single_line = text.single_line;
  std::vector<RichText::Run> runs;
  if (rich) {
    style.letter_spacing = rich->character_spacing;
    style.line_spacing = rich->line_spacing;
    runs = rich->runs();
  } else {
    runs.push_back({text.text, text.font_size, -1});
  }
  const SpriteAsset* sprites = rich && rich->sprite_asset ? rich->sprite_asset.get() : nullptr;
  // The layout asks for a sprite's width-to-height ratio. An unknown index answers 1, so a square
  // place is reserved for it.
  const TextLayout laid = layout_text(fonts_, runs, quad.rect, style, [sprites](int index) {
    const Sprite* s = sprite_glyph(sprites, index);
    return s ? s->aspect() : 1.0f;
  });

  // Light text gets a soft drop shadow, so it reads over the bright floor as well as on the
  // dark backdrop.
  const float luma = 0.3f * text.color.r + 0.59f * text.color.g + 0.11f * text.color.b;
  // The green weight alone passes the limit (0.59), pure red (0.3) does not. All shadows are
  // queued before any letter, so no shadow falls on a neighbouring letter.
  if (luma > 0.55f) draw_text_shadow(laid, quad, std::max(1.0f, 3 * scale));
  for (const PlacedGlyph& g : laid.glyphs) {
    // The copy keeps the label's angle and pivot, so the glyphs of a turned label turn together as
    // one block instead of each about itself.
    Quad piece = quad;
    piece.rect = {g.min, g.max};
    if (g.sprite >= 0) {
      const Sprite* s = sprite_glyph(sprites, g.sprite);
      if (!s) continue;  // an unknown glyph index leaves its place empty
      // White, so the picture keeps its own colours; of the label's colour only the opacity
      // applies.
      piece.color = {1, 1, 1, quad.color.a};
      piece.uv0 = s->uv0;
      piece.uv1 = s->uv1;
      add(piece, textures_.get(s->texture));
    } else {
      piece.uv0 = g.uv0;
      piece.uv1 = g.uv1;
      add(piece, fonts_.texture());
    }
  }
  if (caret_wanted(text)) draw_caret(quad, laid, text.font_size * pixels_per_unit, text.alignment);
}

void InterfaceRenderer::draw_text_shadow(const TextLayout& laid, const Quad& quad, float drop) {
  for (const PlacedGlyph& g : laid.glyphs) {
    // A sprite's picture lies in another texture, so its place in the font atlas would mean
    // nothing.
    if (g.sprite >= 0) continue;
    Quad shadow = quad;
    // The offset is applied before add() rotates the quad, so on a turned label the shadow's
    // direction turns too.
    shadow.rect = {g.min + Vec2(0, -drop), g.max + Vec2(0, -drop)};
    shadow.uv0 = g.uv0;
    shadow.uv1 = g.uv1;
    shadow.color = {0.05f, 0.05f, 0.1f, 0.45f * quad.color.a};
    add(shadow, fonts_.texture());
  }
}

void InterfaceRenderer::draw_raw_image(const RawImage& raw, Quad quad) {
  // What a camera drew has its first row at the bottom.
  if (raw.texture && raw.texture->render_target) quad.uv0 = {0, 1}, quad.uv1 = {1, 0};
  add(quad, textures_.get(raw.texture));
}

// The steps build on each other: fitting the aspect comes first, the fill then cuts the fitted
// rectangle, and the corner radius is taken from what is left.
void InterfaceRenderer::draw_image(const Image& image, Quad quad, float scale) {
  const Vec2 size = quad.rect.size();
  const TexturePtr texture = image.sprite ? image.sprite->texture : nullptr;
  if (texture) quad.uv0 = image.sprite->uv0, quad.uv1 = image.sprite->uv1;
  // An atlas cell knows its size before its texture is read.
  const bool size_known = image.sprite && (image.sprite->pixel_size.x > 0 ||
                                           (texture && texture->width > 0 && texture->height > 0));
  if (texture && image.preserve_aspect && size_known) {
    // In a 200 x 100 rectangle, a ratio of 1 is limited by height and gives 100 x 100; a ratio of
    // 4 is limited by width and gives 200 x 50.
    const float aspect = image.sprite->aspect();
    Vec2 fit =
        size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    const Vec2 c = quad.rect.center();
    quad.rect = {c - fit * 0.5f, c + fit * 0.5f};
  }
  // Rectangle and texture range are cut by the same share, so the picture is uncovered from the
  // left, not squeezed: a fill of 0.25 on 200 pixels shows the first 50 with the first quarter of
  // the picture.
  if (image.type == Image::Type::Filled) {
    const float f = std::clamp(image.fill_amount, 0.0f, 1.0f);
    if (f <= 0) return;
    quad.rect.max.x = quad.rect.min.x + quad.rect.size().x * f;
    quad.uv1.x = quad.uv0.x + (quad.uv1.x - quad.uv0.x) * f;
  }
  // Capping at half the shorter side keeps the corners from overlapping: 200 x 60 at scale 1 gets
  // a radius of 30, not 44. Whether a shadow is cast depends on `size`, the layout size before
  // fitting and filling.
  if (image.rounded) {
    quad.radius =
        std::min(0.5f * std::min(quad.rect.size().x, quad.rect.size().y), kCornerRadius * scale);
    // Raised cards and buttons cast a soft shadow; small or faint ones do not.
    if (quad.color.a > 0.5f && std::min(size.x, size.y) > 40 * scale) draw_card_shadow(quad, scale);
  }
  if (!texture) {
    // All corners read the same white texel, leaving the plain colour. Without a font the atlas
    // has no texture, hence the cache's white one.
    quad.uv0 = quad.uv1 = fonts_.white_uv();
    add(quad, fonts_.ok() ? fonts_.texture() : textures_.white());
  } else {
    add(quad, textures_.get(texture));
  }
}

// Must be queued before the card, which then covers its middle. Radius, angle and pivot are the
// card's own; y grows upwards, so the drop is subtracted.
void InterfaceRenderer::draw_card_shadow(const Quad& card, float scale) {
  Quad shadow = card;
  shadow.rect.min.y -= kShadowDrop * scale;
  shadow.rect.max.y -= kShadowDrop * scale;
  shadow.color = {0, 0, 0, 0.3f * card.color.a};
  shadow.softness = kShadowSoftness * scale;
  shadow.uv0 = shadow.uv1 = fonts_.white_uv();
  add(shadow, fonts_.texture());
}

// Climbs from the label to the root. A field that points to another label is passed over, and the
// first one that points to this label decides.
bool InterfaceRenderer::caret_wanted(const Text& label) const {
  // The label of a focused field, on the field itself or on one of its children.
  for (const Transform* t = &label.transform(); t; t = t->parent())
    for (InputField* field : t->game_object().get_components<InputField>())
      if (field->text_label == &label) return field->caret_visible();
  return false;
}

void InterfaceRenderer::draw_caret(const Quad& text_quad, const TextLayout& laid, float height,
                                   TextAlignment alignment) {
  Quad caret = text_quad;
  const Rect& r = text_quad.rect;
  // A height of 50 gives a width of 4; small text still gets 2 pixels.
  const float width = std::max(2.0f, height * 0.08f);
  // After the last letter; in an empty field where the first letter will go.
  float x = alignment == TextAlignment::Left    ? r.min.x
            : alignment == TextAlignment::Right ? r.max.x - width
                                                : r.center().x - width / 2;
  // One caret width is left free between the last glyph and the caret.
  if (!laid.glyphs.empty()) x = laid.glyphs.back().max.x + width;
  const float cy = r.center().y;
  caret.rect = {{x, cy - height * 0.45f}, {x + width, cy + height * 0.45f}};
  caret.uv0 = caret.uv1 = fonts_.white_uv();
  caret.radius = 0;
  add(caret, fonts_.texture());
}

// Queues two triangles. The texture check comes first because flush() draws with batch_texture_:
// setting the new texture earlier would draw the waiting quads with the wrong picture.
void InterfaceRenderer::add(const Quad& quad, GLuint texture) {
  if (texture != batch_texture_) flush();
  batch_texture_ = texture;
  // The quad grows by the shadow's softness so its fade has room.
  const Vec2 grow(quad.softness);
  const Vec2 min = quad.rect.min - grow, max = quad.rect.max + grow;
  // Centre and half size come from the rectangle before it grows, so the shader can tell the shape
  // from its fade: 100 x 60 with softness 22 covers 144 x 104, while half stays (50, 30).
  const Vec2 center = quad.rect.center(), half = quad.rect.size() * 0.5f;
  const Color32 c = to_color32(quad.color);
  const float cs = std::cos(quad.angle), sn = std::sin(quad.angle);
  auto corner = [&](float x, float y, float u, float v) {
    Vec2 p{x, y};
    if (quad.angle != 0) {
      Vec2 d = p - quad.pivot;
      p = quad.pivot + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    }
    // The shape offset is taken from the unrotated x and y, so rounding is worked out in the
    // quad's own frame whatever its angle.
    return Vertex{p,
                  {u, v},
                  {c.r, c.g, c.b, c.a},
                  Vec4(Vec2(x, y) - center, half),
                  {quad.radius, quad.softness}};
  };
  // uv0 is the picture's top-left; screen y grows upwards.
  const Vertex bl = corner(min.x, min.y, quad.uv0.x, quad.uv1.y);
  const Vertex br = corner(max.x, min.y, quad.uv1.x, quad.uv1.y);
  const Vertex tr = corner(max.x, max.y, quad.uv1.x, quad.uv0.y);
  const Vertex tl = corner(min.x, max.y, quad.uv0.x, quad.uv0.y);
  vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
  if (stats_) ++stats_->ui_quads;
}

// An empty list returns without a draw call or a count, so callers may flush at every possible
// change. It relies on draw() having bound the program and vertex array.
void InterfaceRenderer::flush() {
  if (vertices_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, batch_texture_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  if (stats_) ++stats_->draw_calls, ++stats_->ui_draw_calls;
  // clear() keeps the vector's memory for the next batch.
  vertices_.clear();
}

}  // namespace engine::gl
