/*
 * Assembles composite controls from the basic element, image and label helpers. button() is the
 * base: a press reaches its ClickAnimation, whose event runs the on_click list of the Button
 * beside it. round_button() and shortcut_button() call it first and then alter or extend the
 * result, so they rely on the components and the caption child it creates.
 */
#include "app/level/ui_builder.h"

#include "app/level/shipped_pictures.h"
#include "flow/click_animation.h"
#include "flow/panel_ui.h"
#include "flow/text_animation.h"
#include "platform/core/layers.h"
#include "platform/scene/world.h"

namespace app::ui {

engine::Button& button(engine::World& world, const std::string& name, engine::Transform& parent,
                       const Layout& layout, const std::string& caption, engine::Color color,
                       std::function<void()> on_click) {
  auto& object = element(world, name, parent, layout);
  image(object, color, picture_sprite(pictures::kButton));
  // The ClickAnimation takes the pointer (press feedback, click sound) and runs the button's
  // actions; the Button, switched off, is only the list of those actions.
  auto& click = object.add_component<ClickAnimation>();
  auto& b = object.add_component<engine::Button>();
  b.set_enabled(false);
  // An empty function is left out of the list; shortcut_button() passes nullptr and so starts with
  // no actions.
  if (on_click) b.on_click.add(std::move(on_click));
  engine::Ref<engine::Button> actions = b;
  // The list is read at the press, so actions added to the returned Button later run too. The
  // Button is switched off, so its interactable flag has to be tested here to hold the actions
  // back.
  click.event.add([actions] {
    if (actions && actions->interactable) actions->on_click.invoke();
  });
  // Must stay the first child: round_button() finds the caption as child 0.
  auto& text = stretched(world, "Caption", object.transform());
  // The picture's face sits above its lip: the caption centres on the face.
  text.get_component<engine::RectTransform>()->anchored_position = {0, layout.size.y * 0.05f};
  // The type scales with the button: a height of 150 gives a font size of 63 and, above, a lift of
  // 7.5.
  label(text, caption, layout.size.y * 0.42f, colors::kWhite, "title");
  return b;
}

// A round button: a disc (rounded to a circle) with a caption of `caption_size`.
engine::Button& round_button(engine::World& world, const std::string& name,
                             engine::Transform& parent, const Layout& layout,
                             const std::string& caption, float caption_size, engine::Color disc,
                             engine::Color ink, std::function<void()> on_click) {
  engine::Button& b = button(world, name, parent, layout, caption, disc, std::move(on_click));
  auto* image = b.game_object().get_component<engine::Image>();
  // Without the button picture the image is a plain shape in the disc colour, which rounding turns
  // into the disc.
  image->sprite = nullptr;
  image->rounded = true;
  auto& text = b.game_object().transform().child(0);
  // The disc has no lip, so the lift that button() gave the caption is taken back.
  text.game_object().get_component<engine::RectTransform>()->anchored_position = {0, 0};
  auto* label = text.game_object().get_component<engine::Text>();
  label->color = ink;
  label->font_size = caption_size;
  return b;
}

engine::GameObject& card(engine::World& world, const std::string& name, engine::Transform& parent,
                         const Layout& layout) {
  auto& object = element(world, name, parent, layout);
  image(object, colors::kCard, picture_sprite(pictures::kPanel));
  object.add_component<PanelUI>();
  return object;
}

engine::RichText& breathing_title(engine::GameObject& object, const std::string& text,
                                  float font_size, engine::Color color) {
  auto& label = ui::label<engine::RichText>(object, text, font_size, color, "title");
  auto& breath = object.add_component<TextAnimation>();
  breath.textMesh = label;
  breath.lineAnimDuration = 0;  // one line: only the letters breathe
  breath.characterAnimDuration = 1.2f;
  // The movement follows the type size: a title of size 100 gets a value of 6.
  breath.characterAnimValue = font_size * 0.06f;
  return label;
}

CorvaroButton& shortcut_button(engine::World& world, const std::string& name,
                               engine::Transform& parent, const Layout& layout,
                               const std::string& caption, engine::Color color,
                               CorvaroButton::ButtonType type) {
  engine::Button& b = button(world, name, parent, layout, caption, color, nullptr);
  auto& shortcut = b.game_object().add_component<CorvaroButton>();
  shortcut.type = type;
  // button() has already added this component, so the shortcut shares the one that takes the
  // presses.
  shortcut.clickAnimation = b.game_object().get_component<ClickAnimation>();
  return shortcut;
}

}  // namespace app::ui
