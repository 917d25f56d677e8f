/*
 * Checks how the tuning asset and the volume profile are read from JSON, and how the tuning asset
 * is cached. Parsing does not fail as a whole: a field that is missing or wrong takes its default
 * or neutral value and is named in an error, while the other fields still load. Most tests parse
 * text directly; the caching test goes through files in a folder of its own, and the last but one
 * reads the shipped assets.
 */
#include "game/corvaro_settings.h"

#include "game/global_volume_profile.h"
#include "game_arena.h"
#include "platform/core/resources.h"

namespace game_test {
namespace {

class TuningTest : public ArenaTest {};

TEST_F(TuningTest, ANewAssetHasTheDefaultsAndEveryMissingFieldIsNamed) {
  const CorvaroSettings settings = CorvaroSettings::Parse("{}", "new.json");
  EXPECT_EQ(settings.LineOffsetSpeed(), 5);
  EXPECT_EQ(settings.BallRotationSpeed(), 10);
  EXPECT_FLOAT_EQ(settings.EaseCurve().evaluate(0.5f), 0.5f);
  // The default curve eases in and out as 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(settings.EaseCurve().evaluate(0.25f), 0.15625f);
  // Past its last key the curve holds the final value.
  EXPECT_FLOAT_EQ(settings.EaseCurve().evaluate(2), 1);
  EXPECT_TRUE(settings.GroundMaterials().empty());
  for (const char* field : {"lineOffsetSpeed", "ballRotationSpeed", "easeCurve", "groundMaterials"})
    EXPECT_EQ(errors_containing(std::string("new.json: field \"") + field + "\""), 1) << field;
}

TEST_F(TuningTest, AnIllTypedFieldKeepsItsDefaultAndTheOthersLoad) {
  const CorvaroSettings settings = CorvaroSettings::Parse(R"({
      "lineOffsetSpeed": "fast",
      "ballRotationSpeed": 7,
      "easeCurve": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                    {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}],
      "groundMaterials": [{"name": "Sand", "color": [1, 0.9, 0.8]}, {"name": "Bad", "color": [2, 0, 0]}]
    })",
                                                          "bad.json");
  EXPECT_EQ(settings.LineOffsetSpeed(), 5);
  EXPECT_EQ(settings.BallRotationSpeed(), 7);
  // The default curve would give 0.15625 here, so 0.25 proves that the keys from the text are in
  // use.
  EXPECT_FLOAT_EQ(settings.EaseCurve().evaluate(0.25f), 0.25f);  // linear keys
  // One bad entry rejects the whole list: the color value 2 is out of range, and the valid "Sand"
  // goes with it.
  EXPECT_TRUE(settings.GroundMaterials().empty());
  EXPECT_EQ(errors_containing("bad.json: field \"lineOffsetSpeed\""), 1);
  EXPECT_EQ(errors_containing("bad.json: field \"groundMaterials\""), 1);
  EXPECT_EQ(errors_containing("ballRotationSpeed"), 0);
  EXPECT_EQ(errors_containing("easeCurve"), 0);
}

TEST_F(TuningTest, TextThatIsNotAnObjectGivesTheDefaults) {
  // Empty text, an array where an object is needed, and an object cut off in the middle.
  for (const char* text : {"", "[1, 2]", "{\"lineOffsetSpeed\": "}) {
    const CorvaroSettings settings = CorvaroSettings::Parse(text, "broken.json");
    EXPECT_EQ(settings.LineOffsetSpeed(), 5) << text;
  }
  // The log gathers over the loop, so three in all means one error for each text.
  EXPECT_EQ(errors_containing("broken.json"), 3);
}

TEST_F(TuningTest, LoadsOnceAndRetriesWhileMissing) {
  // Called for its private folder; the file it writes is removed at once, which leaves the asset
  // missing without touching the shipped one.
  UseTuning("{}");
  std::filesystem::remove(world.resources().path("resources/Corvaro Settings.json"));
  EXPECT_EQ(CorvaroSettings::corvaroSettings(), nullptr);
  // A failed load is not remembered. The second call finds nothing either, but once the file
  // exists the next call loads it.
  EXPECT_EQ(CorvaroSettings::corvaroSettings(), nullptr);

  std::ofstream(world.resources().path("resources/Corvaro Settings.json"))
      << R"({"lineOffsetSpeed": 3, "ballRotationSpeed": 10,
            "easeCurve": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}],
            "groundMaterials": []})";
  const CorvaroSettings* first = CorvaroSettings::corvaroSettings();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->LineOffsetSpeed(), 3);
  // Not read again: a changed file makes no difference while the asset is loaded.
  std::ofstream(world.resources().path("resources/Corvaro Settings.json")) << "{}";
  // The same pointer as before, so references handed out earlier stay good while the asset is
  // loaded.
  EXPECT_EQ(CorvaroSettings::corvaroSettings(), first);
  EXPECT_EQ(CorvaroSettings::corvaroSettings()->LineOffsetSpeed(), 3);
}

TEST_F(TuningTest, TheShippedAssetsLoadCleanly) {
  // Default resources point at the shipped files, and Load reads them directly without going
  // through the cached asset.
  const engine::Resources shipped;
  const auto settings = CorvaroSettings::Load(shipped);
  ASSERT_TRUE(settings);
  EXPECT_GE(settings->GroundMaterials().size(), 3u);
  EXPECT_FLOAT_EQ(settings->EaseCurve().evaluate(0), 0);
  EXPECT_FLOAT_EQ(settings->EaseCurve().evaluate(1), 1);
  EXPECT_TRUE(GlobalVolumeProfile::Load(shipped));
  // The whole captured log is empty, so a message about either asset, not just a missing one,
  // fails the test.
  EXPECT_TRUE(engine::Log::captured().empty());
}

TEST_F(TuningTest, AVolumeProfileFieldOutOfRangeIsNamedAndNeutral) {
  const auto profile =
      GlobalVolumeProfile::Parse(R"({"contrast": 4, "saturation": 0.2})", "p.json");
  // An out of range value is replaced by 0 and not cut to the nearest limit; saturation, which is
  // in range, is kept.
  EXPECT_EQ(profile.contrast, 0);
  EXPECT_FLOAT_EQ(profile.saturation, 0.2f);
  EXPECT_EQ(errors_containing("p.json: field \"contrast\""), 1);
}

}  // namespace
}  // namespace game_test
