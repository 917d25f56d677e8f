/*
 * Stores the player's consent answer and hands over to the main menu, or opens the privacy policy
 * in the browser.
 */
#include "ads/panel_gdpr.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "flow/main_menu.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

namespace {

// A path as the path part of a file:// address: unreserved bytes as they are, others escaped.
std::string EscapePath(const std::string& path) {
  std::string out;
  // Unsigned, because isalnum is undefined for negative values, which bytes above 127 could
  // otherwise be.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminator: a space becomes %20.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

void PanelGDPR::SetValue(bool value) {
  // Stored before the menu is looked up, so the answer is kept even when there is no menu.
  GameSettings::GDPRON(value);
  if (MainMenu* menu = MainMenu::mainMenu.get())
    menu->CloseGDPR();
  else
    engine::Log::error("PanelGDPR: no main menu to go on to");
}

std::string PanelGDPR::PolicyUrl() const {
  if (privacyPolicyAddress.find("://") != std::string::npos) return privacyPolicyAddress;
  const std::filesystem::path file =
      std::filesystem::absolute(world().resources().path(privacyPolicyAddress));
  return "file://" + EscapePath(file.lexically_normal().string());
}

void PanelGDPR::OpenPolicy() {
  GameSettings* settings = GameSettings::gameSettings.get();
  // Without settings or a sounds manager the click is skipped and the policy still opens.
  if (SoundsManager* sounds = settings ? settings->soundsManager.get() : nullptr)
    sounds->PlayClickSound();
  world().device().open_url(PolicyUrl());
}
