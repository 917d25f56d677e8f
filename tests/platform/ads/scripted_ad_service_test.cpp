/*
 * Checks that the scripted ad service answers load requests on the frame a test picks, with the
 * failures a test plans. The world owns the service and drives it through its frames, and the
 * listener writes down what it hears in order of arrival.
 */
#include "platform/ads/scripted_ad_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

struct Loads : engine::AdLoadListener {
  std::vector<std::string> heard;
  void OnPlacementLoaded(std::string_view id) override {
    heard.push_back("loaded " + std::string(id));
  }
  void OnPlacementFailedToLoad(std::string_view id, engine::AdError error,
                               std::string_view message) override {
    heard.push_back("failed " + std::string(id) + " " + std::string(engine::ad_error_name(error)) +
                    " " + std::string(message));
  }
};

class ScriptedAdServiceTest : public testing_support::WorldTest {
 protected:
  ScriptedAdServiceTest() {
    auto s = std::make_unique<engine::ScriptedAdService>();
    service = s.get();
    // The world takes ownership here, so the plain pointer had to be taken before the move.
    world.set_ads(std::move(s));
  }
  engine::ScriptedAdService* service = nullptr;
  Loads loads;
};

TEST_F(ScriptedAdServiceTest, AnswersArriveOnTheChosenLaterFrame) {
  for (int frames : {1, 3}) {
    loads.heard.clear();
    service->answer_frames = frames;
    service->load("Video", loads);
    // With 3 frames, steps 1 and 2 must stay silent and the step after the loop brings the answer;
    // with 1 the loop is skipped.
    for (int frame = 1; frame < frames; ++frame) {
      step();
      EXPECT_TRUE(loads.heard.empty()) << frames << " frames, frame " << frame;
    }
    step();
    EXPECT_EQ(loads.heard, std::vector<std::string>{"loaded Video"}) << frames << " frames";
  }
}

TEST_F(ScriptedAdServiceTest, AScriptedFailureIsUsedUpByItsPlacementsRequests) {
  service->fail_load("Video", engine::AdError::NoFill, "empty", 2);
  // The request for "Other" uses up none of the two failures, so the third "Video" request loads.
  for (const char* id : {"Other", "Video", "Video", "Video"}) service->load(id, loads);
  step();
  const std::vector<std::string> expected{"loaded Other", "failed Video NoFill empty",
                                          "failed Video NoFill empty", "loaded Video"};
  EXPECT_EQ(loads.heard, expected);
}

}  // namespace
