#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace app {

// The ads manager of the whole run, kept across scene loads: a later menu load finds it
// alive and builds no second one.
void build_ads_manager(engine::World& world);

// Shows the interstitial ("interstitial") or the rewarded video ("video") once it has
// loaded; true once it has been asked for. For pictures of the ads and trying them by hand.
bool show_ad_once_loaded(std::string_view which);

}  // namespace app
