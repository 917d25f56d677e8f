#pragma once

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

class PanelUsername;

namespace app {

// The two panels of the first run, built hidden under the menu canvas.
// The consent question (PanelGDPR): what the ads may use, yes, no, and the privacy policy.
engine::GameObject& build_consent_panel(engine::World& world, engine::Transform& menu);
// The username and country entry (PanelUsername): the name field, the chosen country, the
// scrolling list of every country's flag and name, and the button that confirms.
PanelUsername& build_username_panel(engine::World& world, engine::Transform& menu);

}  // namespace app
