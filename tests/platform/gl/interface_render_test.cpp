// Interface drawing: labels, rich text, images, groups and draw order, on real pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/layers.h"
#include "platform/render/assets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// A plain dark screen with one canvas at the reference resolution (1080 x 1920 scaled to
// 540 x 960: half a pixel per canvas unit).
class InterfaceRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    canvas_ = &element("Canvas", nullptr);
    canvas_->add_component<engine::Canvas>();
    canvas_->get_component<engine::RectTransform>()->stretch();
  }

  engine::GameObject& element(const std::string& name, engine::GameObject* parent,
                              Vec2 position = {0, 0}, Vec2 size = {400, 200}) {
    auto& o = object(name, parent ? &parent->transform() : nullptr);
    o.set_layer(engine::Layers::kUI);
    auto& rect = o.add_component<engine::RectTransform>();
    rect.anchored_position = position;
    rect.size_delta = size;
    return o;
  }
  engine::Text& label(const std::string& text, Vec2 position = {0, 0}, Vec2 size = {800, 200}) {
    auto& t = element("Label", canvas_, position, size).add_component<engine::Text>();
    t.text = text;
    t.font_size = 80;
    return t;
  }
  // The bounding box of pixels brighter than the background.
  static Rect ink(const Frame& f, int threshold = 100) {
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        auto p = f.at(x, y);
        if (p.r + p.g + p.b > threshold * 3) {
          r.min = glm::min(r.min, Vec2(x, y));
          r.max = glm::max(r.max, Vec2(x + 1, y + 1));
        }
      }
    return r;
  }
  static engine::TexturePtr solid(engine::Color32 c, int w = 8, int h = 8) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "solid";
    t->width = w;
    t->height = h;
    for (int i = 0; i < w * h; ++i) t->rgba.insert(t->rgba.end(), {c.r, c.g, c.b, c.a});
    return t;
  }

  engine::GameObject* canvas_ = nullptr;
};

TEST_F(InterfaceRenderTest, LabelInkStaysInsideItsRectangleAndFollowsTheAlignment) {
  struct Case {
    engine::TextAlignment alignment;
    float expected_x;  // where the ink's left edge, centre or right edge falls, screen pixels
  };
  // The label's rectangle is 800 x 200 canvas units at the centre: x 70..470 on screen.
  const Case cases[] = {{engine::TextAlignment::Left, 70},
                        {engine::TextAlignment::Center, 270},
                        {engine::TextAlignment::Right, 470}};
  engine::Text& text = label("SCORE");
  const Rect rect = text.game_object().get_component<engine::RectTransform>()->screen_rect();
  for (const Case& c : cases) {
    text.alignment = c.alignment;
    const Rect box = ink(render());
    SCOPED_TRACE(static_cast<int>(c.alignment));
    EXPECT_GE(box.min.x, rect.min.x - 1);
    EXPECT_LE(box.max.x, rect.max.x + 1);
    EXPECT_GE(box.min.y, rect.min.y);
    EXPECT_LE(box.max.y, rect.max.y);
    EXPECT_GT(box.size().x, 80);  // five capitals at 40 pixels
    const float x = c.alignment == engine::TextAlignment::Left    ? box.min.x
                    : c.alignment == engine::TextAlignment::Right ? box.max.x
                                                                  : box.center().x;
    EXPECT_NEAR(x, c.expected_x, 6);
  }
}

TEST_F(InterfaceRenderTest, LongTextWrapsInsideItsWidth) {
  engine::Text& text = label("paint every target", {0, 0}, {400, 600});
  const Rect rect = text.game_object().get_component<engine::RectTransform>()->screen_rect();
  const Rect one_line = ink(render());
  EXPECT_LE(one_line.max.x, rect.max.x + 1);
  EXPECT_GE(one_line.min.x, rect.min.x - 1);
  // Three words that do not fit in 200 pixels take more than one line.
  EXPECT_GT(one_line.size().y, 70);
}

// A paragraph's last line never holds one word alone: the word before it comes down too.
TEST_F(InterfaceRenderTest, WrappedTextLeavesNoWordAloneOnItsLastLine) {
  // The bottom line's ink, by the rows that hold ink.
  const auto last_line = [](const Frame& f) {
    std::vector<bool> row(static_cast<size_t>(f.height), false);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width && !row[static_cast<size_t>(y)]; ++x) {
        auto p = f.at(x, y);
        row[static_cast<size_t>(y)] = p.r + p.g + p.b > 300;
      }
    int bottom = 0;
    while (bottom < f.height && !row[static_cast<size_t>(bottom)]) ++bottom;
    int top = bottom;
    while (top < f.height && row[static_cast<size_t>(top)]) ++top;
    Rect r{{1e9f, static_cast<float>(bottom)}, {-1e9f, static_cast<float>(top)}};
    for (int y = bottom; y < top; ++y)
      for (int x = 0; x < f.width; ++x) {
        auto p = f.at(x, y);
        if (p.r + p.g + p.b > 300)
          r.min.x = std::min(r.min.x, float(x)), r.max.x = std::max(r.max.x, float(x + 1));
      }
    return r;
  };
  engine::Text& text = label("", {0, 0}, {760, 600});
  // Sizes and widths at which wrapping word by word would leave "it." alone on the last line
  // (the first is the rewarded video's own line).
  const struct { float size, width; } cases[] = {{46, 1000}, {46, 1040}};
  for (const auto& c : cases) {
    text.font_size = c.size;
    text.text = "it.";
    const float word = ink(render()).size().x;
    text.text = "Reward earned! Close the ad to collect it.";
    text.game_object().get_component<engine::RectTransform>()->size_delta = {c.width, 600};
    const Frame f = render();
    const Rect whole = ink(f);
    const Rect bottom = last_line(f);
    SCOPED_TRACE(c.width);
    EXPECT_GT(whole.size().y, bottom.size().y * 1.8f) << "more than one line";
    EXPECT_GT(bottom.size().x, word * 2.5f) << "the last line holds more than \"it.\"";
  }
}

// A single-line label ends in an ellipsis where its text is too wide, and keeps the pictures
// that close it: a leaderboard row's long name still shows its flag, on one line.
TEST_F(InterfaceRenderTest, ASingleLineLabelShortensItsTextAndKeepsItsFlag) {
  auto asset = std::make_shared<engine::SpriteAsset>();
  asset->glyphs.push_back(
      {0, "flag",
       std::make_shared<engine::Sprite>(engine::Sprite{"flag", solid({0, 255, 0, 255})})});
  auto& rich = element("Row", canvas_, {0, 0}, {600, 200}).add_component<engine::RichText>();
  rich.font_size = 60;
  rich.single_line = true;
  rich.sprite_asset = asset;
  const Rect rect = rich.game_object().get_component<engine::RectTransform>()->screen_rect();
  const auto green = [](const Frame& f) {
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        auto p = f.at(x, y);
        if (p.g > 200 && p.r < 60 && p.b < 60)
          r.min = glm::min(r.min, Vec2(x, y)), r.max = glm::max(r.max, Vec2(x + 1, y + 1));
      }
    return r;
  };
  rich.text = "1. Ann <sprite=0>";
  const Frame short_name = render();
  const float line_height = ink(short_name).size().y;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"long", "1. " + std::string(250, 'W') + " <sprite=0>"},
      {"many words", "1. The name of a player that goes on and on and on <sprite=0>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rich.text = c.text;
    const Frame f = render();
    const Rect box = ink(f, 60);
    const Rect flag = green(f);
    EXPECT_GE(box.min.x, rect.min.x - 1);
    EXPECT_LE(box.max.x, rect.max.x + 1);
    EXPECT_LT(box.size().y, line_height * 1.5f) << "one line";
    ASSERT_GT(flag.size().x, 10) << "the flag is drawn";
    EXPECT_LE(flag.max.x, rect.max.x + 1);
    EXPECT_NEAR(flag.max.x, box.max.x, 3) << "the flag closes the line";
  }
}

TEST_F(InterfaceRenderTest, RichTextSizeTagsAndSpritesAreDrawnInline) {
  auto& rich = element("Rich", canvas_, {0, 0}, {900, 400}).add_component<engine::RichText>();
  rich.font_size = 40;
  rich.text = "x";
  const float small = ink(render()).size().y;
  rich.text = "<size=120>x</size>";
  const float big = ink(render()).size().y;
  EXPECT_GT(big, small * 2.2f);

  // A sprite glyph shows its picture (pure green here) in the line.
  auto asset = std::make_shared<engine::SpriteAsset>();
  asset->glyphs.push_back(
      {0, "flag",
       std::make_shared<engine::Sprite>(engine::Sprite{"flag", solid({0, 255, 0, 255})})});
  rich.sprite_asset = asset;
  rich.text = "A <sprite=0> B";
  Frame f = render();
  int green = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      auto p = f.at(x, y);
      green += p.g > 200 && p.r < 60 && p.b < 60;
    }
  EXPECT_GT(green, 200);
}

TEST_F(InterfaceRenderTest, CanvasGroupAlphaFadesEverythingUnderIt) {
  auto& panel = element("Panel", canvas_, {0, 0}, {600, 600});
  panel.add_component<engine::Image>().color = {1, 1, 1, 1};
  auto& group = panel.add_component<engine::CanvasGroup>();
  const Vec2 centre{270, 480};
  const struct {
    float alpha;
    int low, high;
  } cases[] = {{1, 250, 255}, {0.5f, 120, 150}, {0, 0, 40}};
  for (const auto& c : cases) {
    group.alpha = c.alpha;
    auto p = render().at(centre);
    EXPECT_GE(p.r, c.low) << "alpha " << c.alpha;
    EXPECT_LE(p.r, c.high) << "alpha " << c.alpha;
  }
}

TEST_F(InterfaceRenderTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
  auto& first = element("Red", canvas_, {0, 0}, {400, 400});
  first.add_component<engine::Image>().color = {1, 0, 0, 1};
  auto& second = element("Blue", canvas_, {100, 0}, {400, 400});
  second.add_component<engine::Image>().color = {0, 0, 1, 1};
  Frame f = render();
  EXPECT_GT(f.at(Vec2(290, 480)).b, 200);  // the overlap shows the later sibling
  EXPECT_GT(f.at(Vec2(200, 480)).r, 200);  // the part only the first covers

  // A canvas with a higher sort order covers this one, whatever the creation order.
  auto& top = element("Top Canvas", nullptr);
  top.add_component<engine::Canvas>().sort_order = 5;
  top.get_component<engine::RectTransform>()->stretch();
  canvas_->get_component<engine::Canvas>()->sort_order = 1;
  element("Green", &top, {0, 0}, {200, 200}).add_component<engine::Image>().color = {0, 1, 0, 1};
  EXPECT_GT(render().at(Vec2(270, 480)).g, 200);
  top.get_component<engine::Canvas>()->sort_order = 0;
  EXPECT_LT(render().at(Vec2(270, 480)).g, 60);
}

TEST_F(InterfaceRenderTest, RoundedImagesHaveTransparentCornersAndFilledImagesShowTheirShare) {
  auto& card = element("Card", canvas_, {0, 0}, {600, 600});
  auto& image = card.add_component<engine::Image>();
  image.rounded = true;
  Frame f = render();
  const Rect r = card.get_component<engine::RectTransform>()->screen_rect();
  EXPECT_GT(f.at(r.center()).r, 240);
  EXPECT_LT(f.at(r.min + Vec2(2, 2)).r, 120);               // the corner is cut away
  EXPECT_GT(f.at(Vec2(r.center().x, r.min.y + 2)).r, 200);  // the edge midpoint is not

  image.rounded = false;
  image.type = engine::Image::Type::Filled;
  image.fill_amount = 0.25f;
  f = render();
  EXPECT_GT(f.at(Vec2(r.min.x + r.size().x * 0.2f, r.center().y)).r, 240);
  EXPECT_LT(f.at(Vec2(r.min.x + r.size().x * 0.4f, r.center().y)).r, 60);
}

TEST_F(InterfaceRenderTest, InactiveElementsAndDisabledGraphicsAreNotDrawn) {
  auto& box = element("Box", canvas_, {0, 0}, {400, 400});
  auto& img = box.add_component<engine::Image>();
  EXPECT_GT(render().at(Vec2(270, 480)).r, 240);
  img.set_enabled(false);
  EXPECT_LT(render().at(Vec2(270, 480)).r, 60);
  img.set_enabled(true);
  box.set_active(false);
  EXPECT_LT(render().at(Vec2(270, 480)).r, 60);
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

TEST_F(InterfaceRenderTest, AFocusedFieldShowsABlinkingCaretAfterItsText) {
  engine::Text& text = label("Bob");
  text.alignment = engine::TextAlignment::Left;
  auto& field = text.game_object().add_component<engine::InputField>();
  field.text_label = &text;
  field.text = "Bob";
  const Rect letters = ink(draw());

  field.focus();
  const Rect with_caret = ink(draw());
  EXPECT_GT(with_caret.max.x, letters.max.x + 1);  // a bar just right of the last letter
  EXPECT_LT(with_caret.max.x, letters.max.x + 20);

  render(36);  // 0.6 s later the caret is in its off phase
  EXPECT_LE(ink(draw()).max.x, letters.max.x + 1);
}

// Two cells side by side, red on the left and blue on the right; a sprite of the right cell.
engine::SpritePtr blue_cell_of_atlas() {
  auto atlas = std::make_shared<engine::Texture>();
  atlas->name = "atlas";
  atlas->width = 16;
  atlas->height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      atlas->rgba.insert(atlas->rgba.end(), {static_cast<uint8_t>(x < 8 ? 255 : 0), 0,
                                             static_cast<uint8_t>(x < 8 ? 0 : 255), 255});
  auto cell = std::make_shared<engine::Sprite>();
  cell->name = "Blue";
  cell->texture = atlas;
  cell->uv0 = {0.5f, 0};
  cell->uv1 = {1, 1};
  cell->pixel_size = {8, 8};
  return cell;
}

int count_pixels(const Frame& f, bool (*match)(Frame::Pixel)) {
  int n = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) n += match(f.at(x, y));
  return n;
}
bool is_red(Frame::Pixel p) {
  return p.r > 200 && p.b < 60;
}
bool is_blue(Frame::Pixel p) {
  return p.b > 200 && p.r < 60;
}

TEST_F(InterfaceRenderTest, AnAtlasSpriteDrawsOnlyItsOwnCell) {
  const engine::SpritePtr blue = blue_cell_of_atlas();
  auto& image = element("Flag", canvas_, {-200, 300}, {200, 200}).add_component<engine::Image>();
  image.sprite = blue;
  auto& rich = element("Rich", canvas_, {0, -300}, {900, 300}).add_component<engine::RichText>();
  rich.font_size = 120;
  auto asset = std::make_shared<engine::SpriteAsset>();
  asset->glyphs.push_back({0, blue->name, blue});
  rich.sprite_asset = asset;
  rich.text = "<sprite=0> <sprite=7>";  // glyph 7 does not exist: its place stays empty
  const Frame f = render();
  EXPECT_GT(count_pixels(f, is_blue), 100 * 100 / 2);
  EXPECT_EQ(count_pixels(f, is_red), 0);
}

TEST_F(InterfaceRenderTest, AMaskClipsWhatItsChildrenDraw) {
  auto& window = element("Window", canvas_, {0, 0}, {400, 400});
  window.add_component<engine::RectMask>();
  auto& inner = element("Tall", &window, {0, 0}, {800, 1200}).add_component<engine::Image>();
  inner.color = {0, 0, 1, 1};
  auto& outside = element("Outside", &window, {0, 700}, {200, 200}).add_component<engine::Image>();
  outside.color = {1, 0, 0, 1};
  const Frame f = render();
  // 400 canvas units are 200 pixels: the blue fills exactly the window, the red is cut away.
  EXPECT_NEAR(count_pixels(f, is_blue), 200 * 200, 2 * 200);
  EXPECT_EQ(count_pixels(f, is_red), 0);
  window.get_component<engine::RectMask>()->set_enabled(false);
  EXPECT_GT(count_pixels(draw(), is_red), 90 * 90);
}

}  // namespace
}  // namespace testing_support
