/*
 * Checks the numbered level files from 1 up to the catalog's count and prints a table row for
 * each, with its faults below. check_levels loads a file and compares its title and layout with
 * those before it. check_one then starts the level in a fresh world, solves it, holds the solution
 * against what the file records and has run_demo play the plan in that same world. Faults gather
 * as text in the entry. solve_levels walks the same files but only solves them, writing one JSON
 * object per solved level.
 */
#include "app/bot/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>

#include "app/bot/color_difference.h"
#include "app/bot/demo_run.h"
#include "app/bot/level_solver.h"
#include "app/level/ball_skins.h"
#include "app/level/game_scenes.h"
#include "app/level/level_catalog.h"
#include "app/level/level_data.h"
#include "app/level/level_loader.h"
#include "flow/main_menu.h"
#include "game/corvaro_settings.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace app {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Paint against an unpainted target or the floor, and a path line against the floor.
constexpr float kMinPaintDifference = 40;
constexpr float kMinPathDifference = 25;

// Colours that round to the same bytes give the same text, which color_faults uses to recognise a
// repeated target colour.
std::string hex(const engine::Color& c) {
  engine::Color32 b = engine::to_color32(c);
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", b.r, b.g, b.b);
  return text;
}

// An empty result means the two colours are far enough apart, a difference of exactly `minimum`
// included. The callers drop empty texts, so they can pass the result straight on.
std::string difference_fault(const char* what, const engine::Color& a, const engine::Color& b,
                             float minimum) {
  float d = color_difference(a, b);
  if (d >= minimum) return {};
  char text[160];
  std::snprintf(text, sizeof text, "%s %s and %s differ by %.0f (at least %.0f wanted)", what,
                hex(a).c_str(), hex(b).c_str(), d, minimum);
  return text;
}

// Expects file, shots_granted and recorded_par to be filled in already. Adds the solver's figures
// and, when the level can be cleared with the shots granted, how the plan fared in play.
void check_one(int n, const LevelData& level, LevelCheckEntry& entry) {
  auto fault = [&](std::string text) {
    if (!text.empty()) entry.faults.push_back(std::move(text));
  };
  if (level.title.empty()) fault("no title");

  // Level scene n plays file n; the stored level number picks the scene.
  engine::World world;
  // The stored number counts from 0, so file 1 needs 0 here. It must be set before start_game,
  // which builds the scene it picks.
  MainMenu::LevelNumber(n - 1);
  start_game(world);
  // With no tuning the list stays empty, and only the level's own floor colour is compared.
  std::vector<engine::Color> floors;
  if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings())
    for (const engine::MaterialPtr& ground : tuning->GroundMaterials())
      if (ground) floors.push_back(ground->color);
  for (std::string& f : color_faults(level, floors)) fault(std::move(f));
  world.step(kFrameTime);  // the level's pieces take their places in the collision world
  LevelSolver::Solution solution = LevelSolver().solve(world, entry.shots_granted);
  entry.winning_first_headings = solution.winning_first_headings;
  entry.forgiving_first_headings = solution.forgiving_first_headings;
  entry.headings_tried = solution.headings_tried;
  // Unreached targets already explain a missing solution, so the general fault is given only when
  // there are none.
  if (!solution.unreachable.empty()) {
    std::string text = "no shot reaches targets";
    for (int t : solution.unreachable) text += " [" + std::to_string(t) + "]";
    fault(text);
  } else if (!solution.solved) {
    fault("the solver finds no way to clear it");
  }
  entry.par = solution.par;
  // Stricter than the solver's own flag: a plan of 4 shots where 3 are granted leaves this false,
  // and the level is not played.
  entry.solved = solution.solved && solution.par <= entry.shots_granted;
  if (solution.solved) {
    if (solution.par > entry.shots_granted)
      fault("needs " + std::to_string(solution.par) + " shots but grants " +
            std::to_string(entry.shots_granted));
    if (entry.recorded_par != solution.par)
      fault("par is " + std::to_string(solution.par) + " but the file says " +
            (entry.recorded_par ? std::to_string(entry.recorded_par) : "nothing"));
    // The headings are compared as exact floats, so the file must hold enough digits to read back
    // the same values; solve_levels prints nine for that reason.
    if (level.plan != solution.headings)
      fault(std::string(level.plan.empty() ? "keeps no plan that fits it"
                                           : "the plan it keeps is not the solver's") +
            "; write it with tools/levelgen/levelgen.py --game build/src/ricochet-paint");
    // Negative when the plan needs more shots than are granted, so this fault and the one for too
    // few shots cannot appear together.
    int spare = entry.shots_granted - solution.par;
    if (spare > allowed_spare_shots(n))
      fault("grants " + std::to_string(spare) + " shots beyond par; level " + std::to_string(n) +
            " may grant " + std::to_string(allowed_spare_shots(n)));
  }
  if (!entry.solved) return;

  // Passing the plan makes run_demo skip its own solving and settling step, which this world has
  // already had. The 0 picks its default frame cap.
  DemoResult result = run_demo(world, nullptr, 0, kFrameTime, &solution.headings);
  // The file name is compared too, so that clearing a scene built from some other file does not
  // count.
  entry.cleared = result.outcome == BotPlayer::Outcome::Complete && result.file == entry.file;
  entry.shots_used = static_cast<int>(result.shots.size());
  if (!entry.cleared)
    fault("the solver's plan did not clear it in play");
  else if (entry.shots_used > solution.par)
    fault("the solver's plan took " + std::to_string(entry.shots_used) + " shots in play; par is " +
          std::to_string(solution.par));
}

// The targets' places relative to their middle, rounded to a hundredth and in order, turned so
// that a level and its mirror image give the same: equal for two levels that are one layout
// shifted or mirrored.
std::vector<std::pair<int, int>> layout_signature(const LevelData& level) {
  engine::Vec2 middle{0, 0};
  for (const TargetDesc& t : level.targets) middle += engine::Vec2{t.position.x, t.position.z};
  // The floor of 1 avoids dividing by zero for a level without targets, whose signature is then
  // empty.
  middle /= static_cast<float>(std::max<size_t>(level.targets.size(), 1));
  std::vector<std::pair<int, int>> best;
  // Both orientations are built and the smaller one kept. Targets in a row at x = 0, 1, 3 have
  // their middle at 1.33 and give -133, -33, 167, or mirrored -167, 33, 133. The second is
  // smaller, and a row at 0, 2, 3 ends up with it as well.
  for (int mirror : {1, -1}) {
    std::vector<std::pair<int, int>> points;
    for (const TargetDesc& t : level.targets)
      points.emplace_back(static_cast<int>(std::lround(mirror * (t.position.x - middle.x) * 100)),
                          static_cast<int>(std::lround((t.position.z - middle.y) * 100)));
    // Sorting makes the signature independent of the order in which the file lists its targets.
    std::sort(points.begin(), points.end());
    if (best.empty() || points < best) best = points;
  }
  return best;
}

}  // namespace

// The first step whose last level is not below the number decides: level 10 may spare 3 shots,
// level 11 only 2, level 26 only 1. Numbers past the table get 1 too.
int allowed_spare_shots(int level_number) {
  static constexpr struct {
    int last_level;
    int spare;
  } kRamp[] = {{10, 3}, {25, 2}, {51, 1}};
  for (const auto& step : kRamp)
    if (level_number <= step.last_level) return step.spare;
  return 1;
}

std::vector<std::string> color_faults(const LevelData& level,
                                      const std::vector<engine::Color>& floors) {
  std::vector<std::string> faults;
  auto add = [&](std::string text) {
    if (!text.empty()) faults.push_back(std::move(text));
  };
  // The level's own floor colour is tested along with those passed in, so paint and paths must
  // stand out on each of them.
  std::vector<engine::Color> all_floors{level.floor_color};
  all_floors.insert(all_floors.end(), floors.begin(), floors.end());
  for (const engine::Color& floor : all_floors) {
    add(difference_fault("paint and floor", level.paint, floor, kMinPaintDifference));
    for (const BallSkin& skin : ball_skins())
      add(difference_fault(("path of " + std::string(skin.name) + " and floor").c_str(), skin.path,
                           floor, kMinPathDifference));
  }
  // Keyed by the rounded hex text, so ten targets of one colour give at most one paint fault and
  // are crossed once.
  std::set<std::string> seen;
  std::vector<engine::Color> crossed{level.paint};  // a hit target takes the paint
  for (const TargetDesc& t : level.targets)
    if (seen.insert(hex(t.color)).second) {
      add(difference_fault("paint and target", level.paint, t.color, kMinPaintDifference));
      crossed.push_back(t.color);
    }
  // Over a target the path reads by its colour or by its dark rim, whichever stands out more.
  for (const engine::Color& surface : crossed)
    for (const BallSkin& skin : ball_skins()) {
      // If the path differs from the surface by 12 and its rim by 30, the rim is measured and
      // passes the minimum of 25. A fault therefore means that both fall short. On a tie the path
      // colour is used.
      const engine::Color rim = path_outline(skin);
      const bool by_rim = color_difference(rim, surface) > color_difference(skin.path, surface);
      add(difference_fault(
          ("path of " + std::string(skin.name) + (by_rim ? " (rim)" : "") + " over target").c_str(),
          by_rim ? rim : skin.path, surface, kMinPathDifference));
    }
  return faults;
}

bool solve_levels(std::ostream& out) {
  engine::Resources resources;
  LevelCatalog catalog(resources);
  // A catalog without files returns false, as the loop would never get to clear the flag.
  bool all_solved = catalog.file_count() > 0;
  engine::Log::capture();
  for (int n = 1; n <= catalog.file_count(); ++n) {
    const std::string file = LevelCatalog::file_name(n);
    auto level = load_level(resources, file);
    // A level that does not load or is not solved writes no line; only the return value tells of
    // it.
    if (!level) {
      all_solved = false;
      continue;
    }
    engine::World world;
    MainMenu::LevelNumber(n - 1);
    start_game(world);
    world.step(kFrameTime);  // as the level check solves it
    const LevelSolver::Solution solution = LevelSolver().solve(world, level->shots);
    if (!solution.solved) {
      all_solved = false;
      continue;
    }
    out << "{\"file\": \"" << file << "\", \"layout\": \"" << layout_fingerprint(*level)
        << "\", \"headings\": [";
    for (size_t i = 0; i < solution.headings.size(); ++i) {
      char number[32];
      // Nine digits read back as the very same float.
      std::snprintf(number, sizeof number, "%.9g", static_cast<double>(solution.headings[i]));
      out << (i ? ", " : "") << number;
    }
    out << "]}\n";
  }
  engine::Log::stop_capture();
  return all_solved;
}

bool check_levels(std::ostream& out, std::vector<LevelCheckEntry>* entries) {
  engine::Resources resources;
  LevelCatalog catalog(resources);
  if (catalog.file_count() == 0) {
    out << "no level files in " << (resources.root() / "levels").string() << "\n";
    return false;
  }
  bool all_good = true;
  int failures = 0;
  std::set<std::string> titles;
  // Maps each signature to the first file that had it, so that a later copy can name that file.
  std::map<std::vector<std::pair<int, int>>, std::string> layouts;
  char line[256];
  // Openings: first headings (of every tenth of a degree) that begin a plan of par shots, and
  // that still leave the level clearable with the shots granted.
  std::snprintf(line, sizeof line, "%-15s %-24s %7s %5s %3s %9s %9s  %s\n", "file", "name",
                "targets", "shots", "par", "open@par", "open@shots", "result");
  out << line;
  // The game's own log lines (music, the leaderboard's absence, ...) would break up the table:
  // they are kept, and those about a level's file show under its line.
  engine::Log::capture();
  for (int n = 1; n <= catalog.file_count(); ++n) {
    LevelCheckEntry entry;
    entry.file = LevelCatalog::file_name(n);
    // Each level starts with an empty capture, so the search below sees only what loading this
    // file logged.
    engine::Log::clear_captured();
    auto level = load_level(resources, entry.file);
    for (const engine::Log::Line& logged : engine::Log::captured())
      if (logged.level == engine::Log::Level::Error &&
          logged.text.find(entry.file) != std::string::npos)
        entry.faults.push_back(logged.text);
    if (level) {
      entry.valid = true;
      entry.title = level->title;
      entry.shots_granted = level->shots;
      entry.recorded_par = level->par;
      entry.targets = static_cast<int>(level->targets.size());
      // Empty titles are not entered, since check_one reports them as missing and they would
      // otherwise count as duplicates of each other.
      if (!level->title.empty() && !titles.insert(level->title).second)
        entry.faults.push_back("another level has the name \"" + level->title + "\"");
      // When the signature is already known, emplace changes nothing and `same` points at the
      // earlier file's entry.
      auto [same, fresh] = layouts.emplace(layout_signature(*level), entry.file);
      if (!fresh)
        entry.faults.push_back("the targets of " + same->second + ", shifted or mirrored");
      check_one(n, *level, entry);
    } else {
      entry.faults.push_back("does not load");
    }
    std::snprintf(line, sizeof line, "%-15s %-24s %7d %5d %3d %9d %9d  %s\n", entry.file.c_str(),
                  ("\"" + entry.title + "\"").c_str(), entry.targets, entry.shots_granted,
                  entry.par, entry.winning_first_headings, entry.forgiving_first_headings,
                  entry.ok() ? "ok" : "FAILED");
    out << line;
    for (const std::string& f : entry.faults) out << "    " << f << "\n";
    all_good = all_good && entry.ok();
    failures += entry.ok() ? 0 : 1;
    // Failed levels are handed over as well, appended after whatever the caller's vector already
    // holds.
    if (entries) entries->push_back(entry);
  }
  engine::Log::stop_capture();
  if (failures == 0)
    out << catalog.file_count() << " levels, all ok\n";
  else
    out << failures << " of " << catalog.file_count() << " levels FAILED\n";
  return all_good;
}

}  // namespace app
