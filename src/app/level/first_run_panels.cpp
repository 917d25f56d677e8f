/*
 * Builds the panels that ask for ad consent and for the player's name and country. Each is a tree
 * of interface elements with a component at its top; buttons call that component through guarded
 * actions, and the builders hand it the child objects it has to fill, show or hide. Both panels
 * are returned inactive, so a caller has to activate one to show it. The country list is hidden
 * separately inside the username panel, which therefore opens with the list closed.
 */
#include "app/level/first_run_panels.h"

#include <string>

#include "ads/panel_gdpr.h"
#include "app/level/country_flags.h"
#include "app/level/ui_builder.h"
#include "flow/click_animation.h"
#include "flow/corvaro_button.h"
#include "leaderboard/panel_username.h"
#include "platform/scene/world.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"

namespace app {
namespace {

using ui::Layout;
namespace colors = ui::colors;

constexpr engine::Color kMuted{0.85f, 0.87f, 0.95f, 1};
constexpr engine::Color kField{0.07f, 0.08f, 0.12f, 1};
// The step from one country row to the next; row positions and the height of the scrolled content
// both derive from it.
constexpr float kEntryHeight = 110;

// Whatever `Component` is on the panel, reached from a button's action while it exists.
template <class Component, class Call>
std::function<void()> on(Component& component, Call call) {
  // The action keeps a Ref and tests it at each press. A plain captured reference would dangle
  // once the panel is destroyed; this way a late press does nothing.
  engine::Ref<Component> target = component;
  return [target, call] {
    if (target) call(*target);
  };
}

// Layouts here give the anchor within the parent, the offset from it and the size, then a pivot
// where one is needed. An anchor height of 1 with a negative offset hangs an element from the
// parent's top.
engine::GameObject& text_block(engine::World& world, const char* name, engine::Transform& parent,
                               const Layout& layout, const std::string& text, float size,
                               engine::Color color = kMuted) {
  auto& object = ui::element(world, name, parent, layout);
  ui::label(object, text, size, color);
  return object;
}

}  // namespace

engine::GameObject& build_consent_panel(engine::World& world, engine::Transform& menu) {
  auto& panel = ui::card(world, "Consent Panel", menu, {{0.5f, 0.5f}, {0, 40}, {940, 1240}});
  auto& gdpr = panel.add_component<PanelGDPR>();
  auto& root = panel.transform();
  auto& heading = ui::element(world, "Title", root, {{0.5f, 1}, {0, -130}, {820, 130}});
  ui::breathing_title(heading, "YOUR PRIVACY", 72);
  text_block(world, "Question", root, {{0.5f, 1}, {0, -450}, {800, 420}},
             "Ricochet Paint is free because it shows ads. May our ad partner use data from "
             "this device to pick ads that suit you?\n\nIf you say no, you still see ads, "
             "only less personal ones. The game plays the same either way.",
             42);
  // Both answers go through SetValue and differ only in the flag. The buttons are 360 wide and
  // centred 200 to either side, which leaves a gap of 40 between them.
  ui::button(world, "Yes Button", root, {{0.5f, 0}, {-200, 330}, {360, 150}}, "YES", colors::kGreen,
             on(gdpr, [](PanelGDPR& p) { p.SetValue(true); }));
  ui::button(world, "No Button", root, {{0.5f, 0}, {200, 330}, {360, 150}}, "NO", colors::kCoral,
             on(gdpr, [](PanelGDPR& p) { p.SetValue(false); }));
  // A link, not a button: plain underlined-looking text that still takes the press. Its press
  // has no ClickAnimation of its own: OpenPolicy plays the one click sound.
  auto& link = ui::element(world, "Privacy Policy", root, {{0.5f, 0}, {0, 150}, {560, 100}});
  // Zero alpha, so that only the label is seen.
  ui::image(link, {0, 0, 0, 0});
  ui::label(link, "Read the privacy policy", 40, colors::kSky);
  link.add_component<engine::Button>().on_click.add(on(gdpr, [](PanelGDPR& p) { p.OpenPolicy(); }));
  panel.set_active(false);
  return panel;
}

namespace {

// The name field: a dark box, the typed text from its left edge, a hint while it is empty.
engine::InputField& name_field(engine::World& world, engine::Transform& parent) {
  auto& box = ui::element(world, "Name Field", parent, {{0.5f, 1}, {0, -330}, {800, 130}});
  ui::image(box, kField, nullptr, true);
  auto& field = box.add_component<engine::InputField>();
  auto& typed = ui::element(world, "Text", box.transform(), {{0.5f, 0.5f}, {0, 0}, {740, 110}});
  // The field keeps plain pointers to its two labels. They sit on children of the same box, so
  // neither child may be destroyed while the field is in use.
  field.text_label = &ui::label(typed, "", 56, colors::kWhite, "body", engine::TextAlignment::Left);
  auto& hint =
      ui::element(world, "Placeholder", box.transform(), {{0.5f, 0.5f}, {0, 0}, {740, 110}});
  field.placeholder =
      &ui::label(hint, "Your name", 56, {1, 1, 1, 0.35f}, "body", engine::TextAlignment::Left);
  return field;
}

// The control that opens the list: "Choose your country" until one is chosen, then the flag and
// the name with a hint that it can be changed.
void country_selector(engine::World& world, engine::Transform& parent, PanelUsername& panel) {
  // The prompt and the chosen country share this one box. At first only the prompt is active; the
  // panel receives all three parts so that it can switch them when a country is picked.
  auto& selector = ui::element(world, "Country Button", parent, {{0.5f, 1}, {0, -500}, {800, 130}});
  ui::image(selector, kField, nullptr, true);
  selector.add_component<ClickAnimation>().event.add(
      on(panel, [](PanelUsername& p) { p.OpenCloseList(); }));
  auto& root = selector.transform();

  auto& prompt = text_block(world, "Choose Country", root, {{0.5f, 0.5f}, {0, 0}, {740, 110}},
                            "Choose your country  \u25BE", 48);
  panel.countryButtonText = prompt;

  auto& chosen = ui::element(world, "Country", root, {{0.5f, 0.5f}, {0, 0}, {800, 130}});
  // Centred at 90 and 96 wide, the flag ends at 138. The name is placed by its left edge at 170,
  // so names of different lengths start at the same spot.
  auto& flag = ui::element(world, "Flag", chosen.transform(), {{0, 0.5f}, {90, 0}, {96, 72}});
  ui::image(flag, colors::kWhite, nullptr, false, false).preserve_aspect = true;
  auto& name =
      ui::element(world, "Name", chosen.transform(), {{0, 0.5f}, {170, 0}, {460, 110}, {0, 0.5f}});
  ui::label(name, "", 44, colors::kWhite, "body", engine::TextAlignment::Left);
  // Inactive until there is a country: its flag has no picture yet and its name is empty.
  chosen.set_active(false);
  panel.countryUI = chosen;

  auto& change = ui::element(world, "Change", root, {{1, 0.5f}, {-100, 0}, {150, 110}});
  ui::label(change, "CHANGE", 30, colors::kSky);
  change.set_active(false);
  panel.buttonObject = change;
}

// One entry of the list: a country button (its place in the list is its country index).
void country_entry(engine::World& world, engine::Transform& content, int index,
                   const engine::SpritePtr& flag) {
  // Adding half a row gives the centre: row 0 lies at -55 and row 1 at -165. Rows are 100 high in
  // steps of 110, leaving a gap of 10.
  auto& entry =
      ui::element(world, flag->name, content,
                  {{0.5f, 1}, {0, -kEntryHeight * (index + 0.5f)}, {840, kEntryHeight - 10}});
  // Even rows are slightly brighter than odd ones, which helps the eye follow a line.
  ui::image(entry, {1, 1, 1, index % 2 ? 0.06f : 0.1f}, nullptr, true);
  auto& click = entry.add_component<ClickAnimation>();
  // No action is attached to the click here, unlike the other buttons: the CorvaroButton gets the
  // Country type and the click animation to work with.
  auto& button = entry.add_component<CorvaroButton>();
  button.type = CorvaroButton::ButtonType::Country;
  button.clickAnimation = click;
  auto& picture = ui::element(world, "Flag", entry.transform(), {{0, 0.5f}, {70, 0}, {80, 60}});
  ui::image(picture, colors::kWhite, flag, false, false).preserve_aspect = true;
  auto& name = ui::element(world, "Name", entry.transform(),
                           {{0, 0.5f}, {135, 0}, {680, kEntryHeight - 10}, {0, 0.5f}});
  ui::label(name, flag->name, 40, colors::kWhite, "body", engine::TextAlignment::Left);
}

// The list over the whole screen: a dim backdrop that closes it when pressed, and a tall card
// whose entries scroll under a mask.
void country_list(engine::World& world, engine::Transform& menu, PanelUsername& panel) {
  // The backdrop and the selector both call OpenCloseList, so the same call opens the list and
  // closes it.
  auto& list = ui::stretched(world, "Country List", menu);
  ui::image(list, colors::kDim);
  list.add_component<ClickAnimation>().event.add(
      on(panel, [](PanelUsername& p) { p.OpenCloseList(); }));
  // Clear of the bottom strip that the banner and the development ad buttons take.
  auto& frame =
      ui::card(world, "List Card", list.transform(), {{0.5f, 0.5f}, {0, 110}, {920, 1340}});
  auto& viewport =
      ui::element(world, "Viewport", frame.transform(), {{0.5f, 0.5f}, {0, 0}, {880, 1280}});
  // Cuts off the rows that lie outside the viewport, since the content is usually far taller than
  // its 1280.
  viewport.add_component<engine::RectMask>();
  auto& scroll = viewport.add_component<engine::ScrollRect>();

  const auto& flags = country_flags(world.resources()).sprites;
  // Hung from the top edge with its pivot there, so the content grows downwards: 200 flags would
  // make it 22000 high. Without flags its height is 0 and the list opens empty.
  auto& content = ui::element(world, "Content", viewport.transform(),
                              {{0.5f, 1}, {0, 0}, {880, kEntryHeight * flags.size()}, {0.5f, 1}});
  scroll.content = *content.get_component<engine::RectTransform>();
  // Rows must be created in flag order with nothing else put among them, because a row's place
  // among its siblings is read as the country index.
  for (size_t i = 0; i < flags.size(); ++i)
    country_entry(world, content.transform(), static_cast<int>(i), flags[i]);
  list.set_active(false);
  panel.list = list;
}

}  // namespace

PanelUsername& build_username_panel(engine::World& world, engine::Transform& menu) {
  auto& holder = ui::stretched(world, "Username Panel", menu);
  // The component sits on the full-screen holder and not on the card, so the form and the list are
  // both below it.
  auto& panel = holder.add_component<PanelUsername>();
  auto& form = ui::card(world, "Card", holder.transform(), {{0.5f, 0.5f}, {0, 40}, {940, 880}});
  auto& root = form.transform();
  auto& heading = ui::element(world, "Title", root, {{0.5f, 1}, {0, -120}, {820, 120}});
  ui::breathing_title(heading, "WHO'S PLAYING?", 68);
  text_block(world, "Note", root, {{0.5f, 1}, {0, -215}, {800, 70}},
             "Your name and flag go on the leaderboard.", 34);
  // The panel keeps the input field itself, from which the typed name can be read when OK calls
  // SetName.
  panel.nameText = name_field(world, root);
  country_selector(world, root, panel);
  ui::button(world, "OK Button", root, {{0.5f, 0}, {0, 150}, {440, 150}}, "OK", colors::kGreen,
             on(panel, [](PanelUsername& p) { p.SetName(); }));
  // A child of the holder, as inside the card it would stretch over only 940 by 880 and not the
  // whole screen.
  country_list(world, holder.transform(), panel);
  // Hides the form and the list together; the list's own inactive state stays as it was set.
  holder.set_active(false);
  return panel;
}

}  // namespace app
