#include "app/bot/level_check.h"

#include <ostream>

#include "app/bot/demo_run.h"
#include "app/level/game_scenes.h"
#include "app/level/level_catalog.h"
#include "app/level/level_loader.h"
#include "flow/main_menu.h"
#include "platform/scene/world.h"

namespace app {

bool check_levels(std::ostream& out, std::vector<LevelCheckEntry>* entries) {
  engine::Resources resources;
  LevelCatalog catalog(resources);
  if (catalog.file_count() == 0) {
    out << "no level files in " << (resources.root() / "levels").string() << "\n";
    return false;
  }
  bool all_good = true;
  for (int n = 1; n <= catalog.file_count(); ++n) {
    LevelCheckEntry entry;
    entry.file = LevelCatalog::file_name(n);
    if (auto level = load_level(resources, entry.file)) {
      entry.valid = true;
      entry.shots_granted = level->shots;
      entry.targets = static_cast<int>(level->targets.size());
      // Level scene n plays file n for the first files; the stored level number picks it.
      engine::World world;
      MainMenu::LevelNumber(n - 1);
      start_game(world);
      DemoResult result = run_demo(world, nullptr);
      entry.cleared = result.outcome == BotPlayer::Outcome::Complete && result.file == entry.file;
      entry.shots_used = static_cast<int>(result.shots.size());
    }
    out << entry.file << ": ";
    if (!entry.valid)
      out << "INVALID (see the error above)\n";
    else if (entry.cleared)
      out << "ok, " << entry.targets << " targets cleared with " << entry.shots_used << " of "
          << entry.shots_granted << " shots\n";
    else
      out << "NOT CLEARED by the bot with " << entry.shots_granted << " shots\n";
    all_good = all_good && entry.valid && entry.cleared;
    if (entries) entries->push_back(entry);
  }
  return all_good;
}

}  // namespace app
