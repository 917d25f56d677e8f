/*
 * Checks how the sounds manager drives two audio sources, one for looping music and one for
 * effects. The manager reads the stored switches at short intervals and turns them into volumes,
 * so the tests change the store and then let time pass. Effects are counted in the source's play
 * history and vibrations on the test device. Blasts share a class-level lock that lets one through
 * per second.
 */
#include "profile/sounds_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/world_fixture.h"

namespace {

// The tests tell clips apart by name alone.
engine::AudioClipPtr Clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, "", 0});
}

class SoundsManagerTest : public testing_support::WorldTest {
 protected:
  // The sources sit below the manager's object, so switching that object off or removing it takes
  // them along. The step comes last, so the manager's first frame finds sources and clips in
  // place.
  SoundsManagerTest() {
    auto& holder = object("Sounds");
    music = &object("Music", &holder.transform()).add_component<engine::AudioSource>();
    music->loop = true;
    sfx = &object("Effects", &holder.transform()).add_component<engine::AudioSource>();
    sounds = &holder.add_component<SoundsManager>();
    sounds->musicSource = music;
    sounds->sfxSource = sfx;
    sounds->BlastSound = Clip("blast");
    sounds->clickSound = Clip("click");
    sounds->winSound = Clip("win");
    sounds->gameMusicSound = Clip("game music");
    sounds->menuMusicSound = Clip("menu music");
    step();
  }

  // Counts plays that were muted as well, since a play at volume 0 still enters the history.
  int Played(const std::string& clip) const {
    const auto& history = sfx->history();
    return static_cast<int>(std::count_if(history.begin(), history.end(),
                                          [&](const auto& p) { return p.clip == clip; }));
  }

  engine::AudioSource* music;
  engine::AudioSource* sfx;
  SoundsManager* sounds;
};

TEST_F(SoundsManagerTest, FollowsTheStoredSwitchesWithinAQuarterSecond) {
  sounds->PlayGameMusic();
  EXPECT_EQ(music->volume, 0.5f);
  EXPECT_EQ(sfx->volume, 1.0f);
  // The number rises when a track is started, so an equal value later proves that the music was
  // not restarted.
  const long generation = music->play_generation();

  store.set_int("MusicPrefString", 0);
  store.set_int("SoundsPrefString", 0);
  step_seconds(0.25f);
  EXPECT_EQ(music->volume, 0.0f);
  EXPECT_EQ(sfx->volume, 0.0f);

  store.set_int("MusicPrefString", 1);
  step_seconds(0.25f);
  EXPECT_EQ(music->volume, 0.5f);
  // Silenced, not stopped: the track goes on where it is.
  EXPECT_TRUE(music->is_playing());
  EXPECT_EQ(music->play_generation(), generation);
}

TEST_F(SoundsManagerTest, KeepsFollowingTheSwitchesAfterAnInactiveSpell) {
  sounds->game_object().set_active(false);
  step_seconds(0.5f);
  sounds->game_object().set_active(true);

  store.set_int("MusicPrefString", 0);
  // Switching off and on again after the pause shows that the regular reading goes on, not just
  // that the store was read once on waking.
  step_seconds(0.25f);
  EXPECT_EQ(music->volume, 0.0f);
  store.set_int("MusicPrefString", 1);
  step_seconds(0.25f);
  EXPECT_EQ(music->volume, 0.5f);
}

TEST_F(SoundsManagerTest, TheTrackThatPlaysIsNotRestarted) {
  sounds->PlayGameMusic();
  const long generation = music->play_generation();
  sounds->PlayGameMusic();
  EXPECT_EQ(music->play_generation(), generation);
  EXPECT_TRUE(music->is_playing());

  sounds->PlayMenuMusic();
  EXPECT_EQ(music->clip->name, "menu music");
  EXPECT_GT(music->play_generation(), generation);
}

TEST_F(SoundsManagerTest, AResultSilencesTheMusicUntilItIsAskedForAgain) {
  sounds->PlayGameMusic();
  sounds->PlayWinSound();
  EXPECT_EQ(Played("win"), 1);
  EXPECT_FALSE(music->is_playing());
  // The no-restart rule must not get in the way here: the same track is asked for again, but it
  // has been stopped.
  sounds->PlayGameMusic();
  EXPECT_TRUE(music->is_playing());
  EXPECT_EQ(music->clip->name, "game music");
}

TEST_F(SoundsManagerTest, BurstsWithinOneSecondSoundAndVibrateOnce) {
  // The calls fall at 0 to 0.45 s, and the loop ends at 0.5 s.
  for (int i = 0; i < 10; ++i) {
    sounds->ObstacleBlastSound();
    step_seconds(0.05f);
  }
  EXPECT_EQ(Played("blast"), 1);
  EXPECT_EQ(device.vibrations, 1);

  // Now 1.1 s after the first blast but only 0.65 s after the last call, so the lock counts from
  // the blast that sounded and ignored calls do not extend it.
  step_seconds(0.6f);  // more than a second after the first
  sounds->ObstacleBlastSound();
  EXPECT_EQ(Played("blast"), 2);
  EXPECT_EQ(device.vibrations, 2);
}

TEST_F(SoundsManagerTest, VibrationFollowsItsOwnSwitchOnly) {
  store.set_int("VibratePrefString", 0);
  sounds->ObstacleBlastSound();
  EXPECT_EQ(Played("blast"), 1);
  EXPECT_EQ(device.vibrations, 0);

  // Lets the lock from the first blast run out, or the next blast would be ignored whatever the
  // switches say.
  step_seconds(1.1f);
  store.set_int("VibratePrefString", 1);
  store.set_int("SoundsPrefString", 0);
  step_seconds(0.25f);
  sounds->ObstacleBlastSound();
  sounds->PlayClickSound();
  EXPECT_EQ(device.vibrations, 1);
  EXPECT_EQ(sfx->history().back().volume, 0.0f);  // played, unheard
}

TEST_F(SoundsManagerTest, ALockHeldByAManagerThatGoesAwayIsReleased) {
  sounds->ObstacleBlastSound();
  world.remove(sounds->game_object());
  // The lock is shared by all managers, so one left behind would silence the blasts of the next
  // manager. The static is read because the sounds pointer is no longer usable.
  EXPECT_FALSE(SoundsManager::blasted);
}

}  // namespace
