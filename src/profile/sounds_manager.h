#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"

// Music and sound effects through two sources, and the burst vibration. It reads the three
// stored switches itself, so the settings panel only has to change the stored values.
class SoundsManager : public engine::Component {
 public:
  static constexpr float MusicVolume = 0.5f;
  static constexpr float ApplyInterval = 0.25f;  // how soon a switch change is heard
  static constexpr float BlastLockSeconds = 1;

  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> sfxSource;
  engine::AudioClipPtr ObstacleHitSound;
  engine::AudioClipPtr BlastSound;
  engine::AudioClipPtr clickSound;
  engine::AudioClipPtr winSound;
  engine::AudioClipPtr failSound;
  engine::AudioClipPtr menuMusicSound;
  engine::AudioClipPtr gameMusicSound;

  // A burst sound played less than a second ago, by any manager in any scene of the world.
  static engine::WorldLocal<bool> blasted;

  void PlayClickSound();
  void PlayObstacleSound();
  // At most one burst sound and one vibration a second, however many targets burst.
  void ObstacleBlastSound();
  // The result sounds silence the music until a track is asked for again.
  void PlayWinSound();
  void PlayFailSound();
  void PlayGameMusic();
  void PlayMenuMusic();
  // Switches the music to clip (none: silence). The track already playing is not restarted.
  void ChangeMusic(const engine::AudioClipPtr& clip);

  const engine::MethodTable* schedulable_methods() const override;
  void on_start() override;
  void on_disable() override;

 private:
  void ApplyChanges();
  void DisableBlast();
  void PlayOnce(const engine::AudioClipPtr& clip);

  bool holdsBlastLock_ = false;
};
