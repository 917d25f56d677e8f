#pragma once

#include <functional>
#include <string>

#include "flow/corvaro_button.h"
#include "platform/core/game_object.h"
#include "platform/render/assets.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"

namespace app::ui {

// The engine's building blocks (layer "UI", so GameSettings.PointerOverUI sees them; canvas
// units on the 1080 x 1920 reference screen), and the game's own widgets built from them.
using engine::ui::canvas;
using engine::ui::element;
using engine::ui::image;
using engine::ui::label;
using engine::ui::Layout;
using engine::ui::stretched;

namespace colors {
inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kInk{0.1f, 0.11f, 0.16f, 1};
inline constexpr engine::Color kCard{0.14f, 0.15f, 0.22f, 0.96f};
inline constexpr engine::Color kDim{0.03f, 0.035f, 0.06f, 0.72f};
inline constexpr engine::Color kGold{1, 0.78f, 0.2f, 1};
inline constexpr engine::Color kGreen{0.24f, 0.83f, 0.55f, 1};
inline constexpr engine::Color kCoral{1, 0.38f, 0.4f, 1};
inline constexpr engine::Color kSky{0.35f, 0.62f, 1, 1};
}  // namespace colors

// A button (the shipped button picture in `color`) with a caption. Its ClickAnimation shrinks
// it while pressed and, on the click, runs its Button's on_click (here `on_click`, if given)
// and plays the click sound.
engine::Button& button(engine::World& world, const std::string& name, engine::Transform& parent,
                       const Layout& layout, const std::string& caption, engine::Color color,
                       std::function<void()> on_click);

// A round button: a disc (rounded to a circle) in `disc` with a caption of `caption_size` in
// `ink`.
engine::Button& round_button(engine::World& world, const std::string& name,
                             engine::Transform& parent, const Layout& layout,
                             const std::string& caption, float caption_size, engine::Color disc,
                             engine::Color ink, std::function<void()> on_click);
// A panel card (the shipped panel picture) that pops in whenever it is shown (PanelUI).
engine::GameObject& card(engine::World& world, const std::string& name, engine::Transform& parent,
                         const Layout& layout);
// A one-line title whose letter spacing breathes (TextAnimation).
engine::RichText& breathing_title(engine::GameObject& object, const std::string& text,
                                  float font_size, engine::Color color = colors::kGold);

// A button whose action is a CorvaroButton type (leaderboard, shop, rate, main menu).
CorvaroButton& shortcut_button(engine::World& world, const std::string& name,
                               engine::Transform& parent, const Layout& layout,
                               const std::string& caption, engine::Color color,
                               CorvaroButton::ButtonType type);

}  // namespace app::ui
