/*
 * Checks how level files are parsed and how the catalog picks one. The table tests take the
 * shipped levels/01.json, edit its JSON tree and parse the result under the same file name, so an
 * error can be traced to that edit. A fault in the level itself must leave no level and return an
 * error, while a fault in its kept plan costs only the plan and is looked for in the captured log.
 * The last tests walk the shipped catalog, then use a temporary directory of broken files to
 * follow the fallback.
 */
#include "app/level/level_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/level/level_catalog.h"
#include "app/level/level_geometry.h"
#include "platform/core/resources.h"
#include "support/world_fixture.h"

namespace {

using nlohmann::json;

// A shipped level's text, changed by `edit`, as the loader sees it.
std::string shipped_with(const std::function<void(json&)>& edit) {
  engine::Resources resources;
  // The file is parsed afresh on each call, so one case's edit cannot carry over into the next.
  json doc = json::parse(*resources.read_text("levels/01.json"));
  edit(doc);
  return doc.dump();
}

struct BadFileCase {
  const char* what;
  std::function<void(json&)> edit;
  // The start of the returned error in the fault table; in the plan table, text to find in the
  // logged errors.
  const char* message;
};

class LevelLoaderTest : public testing_support::WorldTest {};

TEST_F(LevelLoaderTest, NamesTheFileTheObjectAndTheFieldOfEveryFault) {
  // The indices lean on the content of levels/01.json: the edits need at least five targets, and a
  // third wall that is the one named "Top". Reordering that file means revisiting this table.
  const BadFileCase cases[] = {
      {"missing field", [](json& d) { d.erase("shots"); }, "levels/01.json: shots: missing"},
      {"missing nested field", [](json& d) { d["targets"][4].erase("color"); },
       "levels/01.json: targets[4].color: missing"},
      {"wrong type", [](json& d) { d["shots"] = "three"; },
       "levels/01.json: shots: expected a whole number"},
      {"par out of range", [](json& d) { d["par"] = 0; },
       "levels/01.json: par: expected a whole number from 1 to 99"},
      {"wrong type of container", [](json& d) { d["targets"] = json::object(); },
       "levels/01.json: targets: expected an array"},
      {"too few components",
       [](json& d) {
         // A braced list of numbers becomes a JSON array, here with two entries where three are
         // needed; the next case has four, so the count is tested from both sides.
         d["targets"][4]["size"] = {0.1, 0.1};
       },
       "levels/01.json: targets[4].size: expected 3 numbers"},
      {"too many components",
       [](json& d) {
         d["arena"]["walls"][1]["center"] = {0.5, 0.06, 0.15, 1};
       },
       "levels/01.json: arena.walls[1].center: expected 3 numbers"},
      {"unknown shape", [](json& d) { d["targets"][2]["shape"] = "pyramid"; },
       "levels/01.json: targets[2].shape: unknown shape \"pyramid\""},
      {"misspelt field", [](json& d) { d["targets"][0]["colour"] = "#FFFFFF"; },
       "levels/01.json: targets[0].colour: unknown field"},
      {"bad colour", [](json& d) { d["targets"][3]["color"] = "#12345"; },
       "levels/01.json: targets[3].color: expected \"#RRGGBB\""},
      {"no shots", [](json& d) { d["shots"] = 0; },
       "levels/01.json: shots: expected a whole number from 1 to 99"},
      {"no Top wall", [](json& d) { d["arena"]["walls"][2]["name"] = "Far"; },
       "levels/01.json: arena.walls: no wall named \"Top\""},
      {"Top not the far wall", [](json& d) { d["arena"]["walls"][0]["center"][2] = 1.5; },
       "levels/01.json: arena.walls[0].center: lies beyond the wall named \"Top\""},
      {"start away from the ball",
       [](json& d) {
         d["arena"]["start"]["center"] = {0, 0.05, 0};
       },
       "levels/01.json: arena.start: must contain the ball's home"},
      {"floor below the ball's rest", [](json& d) { d["arena"]["floor"]["center"][1] = -0.2; },
       "levels/01.json: arena.floor: its top face must be at y 0"},
      {"target out of reach", [](json& d) { d["targets"][1]["position"][1] = 0.5; },
       "levels/01.json: targets[1].position: the target must reach the ball's height"},
      {"target in a wall", [](json& d) { d["targets"][1]["position"][0] = 0.49; },
       "levels/01.json: targets[1].position: overlaps wall \"Right\""},
      {"targets on each other", [](json& d) { d["targets"][1]["position"][2] = 0.05; },
       "levels/01.json: targets[1].position: overlaps targets[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = app::parse_level(shipped_with(c.edit), "levels/01.json");
    EXPECT_FALSE(result.level);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // file and field must come first, while the wording after the expected text is free.
    EXPECT_EQ(result.error.rfind(c.message, 0), 0u) << result.error;
  }
}

TEST_F(LevelLoaderTest, NotJsonAtAllIsReportedWithItsPosition) {
  auto result = app::parse_level("{\"shots\": 3,", "levels/07.json");
  EXPECT_FALSE(result.level);
  EXPECT_NE(result.error.find("levels/07.json: not valid JSON"), std::string::npos);
  EXPECT_NE(result.error.find("line 1"), std::string::npos) << result.error;
}

TEST_F(LevelLoaderTest, TextTheReaderCannotTakeIsOneErrorLineNotACrash) {
  // The cases fail at different stages. 1e400 is beyond a double and stops the parser, while the
  // 30-digit integer is too big for 64 bits, is read as a floating-point number, and is refused
  // only by the check on the field.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"shots\":1e400}", "levels/07.json: not valid JSON: number overflow"},
      {"{\"shots\":3,\"rotationSpeed\":-1e400}", "levels/07.json: not valid JSON: number"},
      {"{\"shots\":123456789012345678901234567890}", "levels/07.json: shots: expected a whole"},
      {"{\"a\\nb\":1}", "levels/07.json: a?b: unknown field"},
      {"[1,2]", "levels/07.json: expected an object"},
      {"\"\\ud800\"", "levels/07.json: not valid JSON"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto result = app::parse_level(text, "levels/07.json");
    EXPECT_FALSE(result.level);
    EXPECT_EQ(result.error.rfind(message, 0), 0u) << result.error;
    // The key holding an escaped newline puts this at risk: it must be shown as "a?b" for the
    // error to stay on one line.
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  }
}

TEST_F(LevelLoaderTest, ANumberNoTypeCanHoldIsAnErrorNotACrash) {
  auto result = app::parse_level(R"({"shots": 1e999})", "levels/07.json");
  EXPECT_FALSE(result.level);
  // The whole message is compared here, so the number must be quoted just as the file spells it.
  EXPECT_EQ(result.error, "levels/07.json: not valid JSON: number overflow parsing '1e999'");
}

TEST_F(LevelLoaderTest, AKeptPlanThatDoesNotFitIsSetAsideWithOneLineAndTheLevelStillLoads) {
  const BadFileCase cases[] = {
      {"not an object", [](json& d) { d["plan"] = 3; }, "levels/01.json: plan: expected an object"},
      {"misspelt field", [](json& d) { d["plan"]["moves"] = json::array(); },
       "levels/01.json: plan.moves: unknown field"},
      {"no headings", [](json& d) { d["plan"]["headings"] = json::array(); },
       "levels/01.json: plan.headings: expected"},
      {"headings not numbers", [](json& d) { d["plan"]["headings"][0] = "left"; },
       "levels/01.json: plan.headings[0]: expected a number"},
      {"a heading the ball cannot take", [](json& d) { d["plan"]["headings"][0] = 80; },
       "levels/01.json: plan.headings[0]: expected a number from -75 to 75"},
      {"more shots than granted",
       [](json& d) {
         // The inclusive bound makes one heading too many: with 3 shots, i runs from 0 to 3 and
         // adds four. Heading 0 lies within -75 to 75, so the count is the only fault.
         d["plan"]["headings"] = json::array();
         for (int i = 0; i <= d["shots"].get<int>(); ++i) d["plan"]["headings"].push_back(0);
       },
       "levels/01.json: plan.headings: "},
      {"no layout", [](json& d) { d["plan"].erase("layout"); },
       "levels/01.json: plan.layout: missing"},
      {"a target moved since",
       [](json& d) {
         // A shift of 0.001 leaves the level itself valid, yet must be enough for the stored
         // layout to stop matching.
         json& z = d["targets"][0]["position"][2];
         z = z.get<double>() + 0.001;
       },
       "levels/01.json: plan.layout: solved for another layout"},
      {"a shot fewer granted", [](json& d) { d["shots"] = d["shots"].get<int>() - 1; },
       "levels/01.json: plan.layout: solved for another layout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, lines logged by the previous case would be counted again below.
    engine::Log::clear_captured();
    auto result = app::parse_level(shipped_with(c.edit), "levels/01.json");
    ASSERT_TRUE(result.level) << result.error;
    EXPECT_TRUE(result.level->plan.empty());
    // The expected messages begin with the file name, so if just one line names the file, that
    // line must also carry the message.
    ASSERT_EQ(errors_containing("levels/01.json"), 1);
    EXPECT_EQ(errors_containing(c.message), 1);
    EXPECT_EQ(errors_containing("its plan is ignored"), 1);
  }
}

TEST_F(LevelLoaderTest, EveryShippedLevelKeepsAPlanForItsOwnLayout) {
  engine::Resources resources;
  app::LevelCatalog catalog(resources);
  for (int n = 1; n <= catalog.file_count(); ++n) {
    SCOPED_TRACE(app::LevelCatalog::file_name(n));
    auto level = app::load_level(resources, app::LevelCatalog::file_name(n));
    ASSERT_TRUE(level);
    // A plan holds one heading per shot, so its length must equal par, not the number of shots
    // granted.
    EXPECT_EQ(static_cast<int>(level->plan.size()), level->par);
  }
  EXPECT_EQ(errors_containing(""), 0);
}

TEST_F(LevelLoaderTest, EveryShippedLevelLoadsAndAgreesWithTheGamesFixedPoints) {
  engine::Resources resources;
  app::LevelCatalog catalog(resources);
  ASSERT_GE(catalog.file_count(), 3);
  for (int n = 1; n <= catalog.file_count(); ++n) {
    SCOPED_TRACE(app::LevelCatalog::file_name(n));
    auto level = app::load_level(resources, app::LevelCatalog::file_name(n));
    ASSERT_TRUE(level);
    const app::ArenaBox* top = level->top_wall();
    ASSERT_TRUE(top);
    // The loop also visits the top wall itself, so equality has to pass.
    for (const auto& wall : level->walls) EXPECT_LE(wall.center.z, top->center.z);
    EXPECT_GT(top->center.z, app::geometry::kBallHome.z);
  }
  EXPECT_EQ(errors_containing(""), 0);
}

TEST_F(LevelLoaderTest, ScenesShareTheShippedFilesInTurn) {
  engine::Resources resources;
  app::LevelCatalog catalog(resources);
  int count = catalog.file_count();
  EXPECT_EQ(catalog.file_for_scene(1), 1);
  EXPECT_EQ(catalog.file_for_scene(count), count);
  EXPECT_EQ(catalog.file_for_scene(count + 1), 1);
  // With 3 files, for example, scene 51 gives 50 % 3 + 1 = 3.
  EXPECT_EQ(catalog.file_for_scene(51), (51 - 1) % count + 1);
}

TEST_F(LevelLoaderTest, ABrokenFileIsReplacedByTheLevelBeforeIt) {
  auto dir = std::filesystem::temp_directory_path() / "rp_levels_fallback";
  // The directory name is fixed, so leftovers of an interrupted run are cleared before the files
  // are laid out.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "levels");
  engine::Resources shipped;
  std::filesystem::copy_file(shipped.path("levels/01.json"), dir / "levels/01.json");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // catalog reads it. It is valid JSON but has no arena, which is the error expected below.
  std::ofstream(dir / "levels/02.json") << "{\"shots\": 2}";
  engine::Resources resources(dir);
  app::LevelCatalog catalog(resources);

  app::LevelData level = catalog.level_for_scene(2);
  EXPECT_EQ(level.file, "levels/01.json");
  EXPECT_EQ(errors_containing("levels/02.json: arena: missing"), 1);
  EXPECT_EQ(errors_containing("playing levels/01.json in its place"), 1);
  std::ofstream(dir / "levels/03.json") << "{\"shots\": 1e400}";
  // Files 2 and 3 are both broken now, so the fallback has to go back two steps to reach level 1.
  EXPECT_EQ(app::LevelCatalog(resources).level_for_scene(3).file, "levels/01.json");
  EXPECT_EQ(errors_containing("levels/03.json: not valid JSON: number overflow"), 1);

  // With the one good file gone, nothing in the directory can load and the built-in level must
  // step in.
  std::filesystem::remove(dir / "levels/01.json");
  app::LevelData builtin = app::LevelCatalog(engine::Resources(dir)).level_for_scene(1);
  EXPECT_EQ(builtin.file, "built-in level");
  EXPECT_FALSE(builtin.targets.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
