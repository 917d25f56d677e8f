#include "flow/toast.h"

#include "flow_world.h"

namespace {

class ToastTest : public flow_testing::FlowWorldTest {
 protected:
  ToastTest() { step_seconds(1.1f); }  // the settings object's start-up
  bool Shown() const { return toastText->transform().parent()->game_object().active_self(); }
  float Alpha() const { return toastGroup->alpha; }
};

TEST_F(ToastTest, IsTheSettingsObjectsToastAndStartsHidden) {
  EXPECT_EQ(Toast::toast(), toast);
  EXPECT_FALSE(Shown());
}

class ToastMessageTest : public ToastTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ToastMessageTest, FadesInStaysAndFadesOutOverFourSeconds) {
  Toast::toast()->Show(GetParam());
  EXPECT_EQ(toastText->text, GetParam());
  EXPECT_TRUE(Shown());
  step_seconds(0.5f);
  EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
  step_seconds(0.6f);
  EXPECT_EQ(Alpha(), 1.0f);
  step_seconds(1.8f);  // 2.9 s
  EXPECT_EQ(Alpha(), 1.0f);
  step_seconds(0.6f);  // 3.5 s
  EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
  EXPECT_TRUE(Shown());
  step_seconds(0.45f);
  EXPECT_TRUE(Shown());
  step_seconds(0.1f);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Alpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Toast, ToastMessageTest, ::testing::Values("Username is too short.", ""));

TEST_F(ToastTest, TheFirstMessagesHideTakesTheSecondWithIt) {
  toast->Show("Please enter username.");
  step_seconds(0.5f);
  toast->Show("Username is too short.");
  EXPECT_EQ(toastText->text, "Username is too short.");

  // The first hide begins at 3 s and ends at 4 s, taking the second message along.
  step_seconds(3.45f);
  EXPECT_TRUE(Shown());
  step_seconds(0.1f);
  EXPECT_FALSE(Shown());
  // The second hide, from 3.5 s to 4.5 s, fades the hidden box once more.
  step_seconds(0.6f);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(toastText->text, "Username is too short.");
}

}  // namespace
