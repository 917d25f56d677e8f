#include "app/desktop/game_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/game_options.h"
#include "app/level/game_identity.h"
#include "flow/main_menu.h"
#include "game/ball_movement.h"
#include "platform/core/game_object.h"
#include "platform/scene/world.h"
#include "platform/sdl/desktop_device.h"
#include "platform/storage/settings_store.h"
#include "shop/ball_shop.h"
#include "support/temp_dir.h"

namespace {

// The session builds its world on a second thread while it makes the renderer. Once made, the
// start asked for stands in a world that is this thread's own (what the build did through the
// game's class-level accessors reached it too), and its first frame is drawn.
TEST(GameSessionTest, TheWorldBuiltBesideTheRendererIsThisThreadsAndIsDrawn) {
  const struct {
    const char* what;
    std::function<void(app::GameOptions&)> ask;
    std::function<bool()> built;
  } cases[] = {
      {"--level 26", [](app::GameOptions& o) { o.level = 26; },
       [] { return BallMovement::instance.get() != nullptr; }},
      {"--screen shop", [](app::GameOptions& o) { o.screen = "shop"; },
       [] {
         const BallShop* shop = BallShop::ballShop();
         return shop && shop->background && shop->background->active_self();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::TempDir data("rp-session");
    app::GameOptions options;
    options.data_dir = data.path().string();
    c.ask(options);
    app::GameSession session(options,
                             std::make_unique<engine::sdl::DesktopDevice>(app::game_identity()),
                             {.hidden = true, .sound = false});
    ASSERT_TRUE(session.ok()) << session.error();
    engine::World& world = session.world();
    EXPECT_EQ(engine::World::current(), &world);
    EXPECT_TRUE(c.built());
    if (options.level) {
      EXPECT_EQ(world.settings().get_int(MainMenu::LevelNumberPrefString), *options.level - 1);
    }
    ASSERT_TRUE(session.frame(1 / 60.0f));
    EXPECT_GT(session.renderer().last_frame().draw_calls, 5);
    EXPECT_TRUE(c.built());
  }
}

}  // namespace
