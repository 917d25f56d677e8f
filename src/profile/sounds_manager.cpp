/*
 * Plays effects through one source and music through another, with volumes that follow the stored
 * switches. ApplyChanges runs at the start and then repeatedly, so a changed switch needs no call
 * to this class. Burst sounds share one lock across the world: the manager that takes it schedules
 * its release and clears it early if disabled.
 */
#include "profile/sounds_manager.h"

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

engine::WorldLocal<bool> SoundsManager::blasted;

const engine::MethodTable* SoundsManager::schedulable_methods() const {
  static const auto table =
      engine::MethodTable::of<SoundsManager>({{"ApplyChanges", &SoundsManager::ApplyChanges},
                                              {"DisableBlast", &SoundsManager::DisableBlast}});
  return &table;
}

void SoundsManager::on_start() {
  ApplyChanges();
  // Repeating, not re-armed from each call: the scheduler drops a one-shot call while the manager
  // is inactive, and the switches would never be applied again.
  invoke_repeating("ApplyChanges", ApplyInterval, ApplyInterval);
}

void SoundsManager::on_disable() {
  // A scheduled call does not reach an inactive manager: a lock it holds would never clear.
  if (!holdsBlastLock_) return;
  // The pending call is cancelled first, or it could later clear a lock taken by another burst.
  cancel_invoke("DisableBlast");
  DisableBlast();
}

void SoundsManager::ApplyChanges() {
  // Music that is switched off is muted, not stopped, so its track stays in place and is heard
  // again once the volume returns.
  if (musicSource) musicSource->volume = GameSettings::MusicStatus() ? MusicVolume : 0.0f;
  if (sfxSource) sfxSource->volume = GameSettings::SoundsStatus() ? 1.0f : 0.0f;
}

void SoundsManager::PlayOnce(const engine::AudioClipPtr& clip) {
  if (sfxSource) sfxSource->play_one_shot(clip);
}

void SoundsManager::PlayClickSound() {
  PlayOnce(clickSound);
}

void SoundsManager::PlayObstacleSound() {
  PlayOnce(ObstacleHitSound);
}

void SoundsManager::ObstacleBlastSound() {
  bool& locked = blasted;
  if (locked) return;
  locked = true;
  // Marks this manager as the one to release the shared lock, so disabling another manager leaves
  // it alone.
  holdsBlastLock_ = true;
  PlayOnce(BlastSound);
  invoke("DisableBlast", BlastLockSeconds);
  if (GameSettings::VibrateStatus()) world().device().vibrate();
}

void SoundsManager::DisableBlast() {
  blasted = false;
  holdsBlastLock_ = false;
}

void SoundsManager::PlayWinSound() {
  PlayOnce(winSound);
  ChangeMusic(nullptr);
}

void SoundsManager::PlayFailSound() {
  PlayOnce(failSound);
  ChangeMusic(nullptr);
}

void SoundsManager::PlayGameMusic() {
  ChangeMusic(gameMusicSound);
}

void SoundsManager::PlayMenuMusic() {
  ChangeMusic(menuMusicSound);
}

void SoundsManager::ChangeMusic(const engine::AudioClipPtr& clip) {
  // Scenes may ask for the same track again without a break in it. After a result sound the clip
  // is null, so the next request differs and starts playing.
  if (!musicSource || musicSource->clip == clip) return;
  musicSource->stop();
  musicSource->clip = clip;
  if (!clip) return;
  engine::Log::info("music: " + clip->name);
  musicSource->play();
}
