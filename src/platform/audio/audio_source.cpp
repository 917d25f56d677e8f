/*
 * Keeps playback as plain state for a backend to poll: play and stop raise a generation number,
 * while one-shots wait in a queue until taken.
 */
#include "platform/audio/audio_source.h"

#include "platform/scene/world.h"

namespace engine {

void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  started_at_ = world().time().precise_time();
  ++generation_;
  history_.push_back({clip->name, volume, false, clip});
}

void AudioSource::stop() {
  // Stopping a source that already ended leaves the generation unchanged.
  if (!playing_) return;
  playing_ = false;
  ++generation_;
}

void AudioSource::play_one_shot(const AudioClipPtr& effect, float volume_scale) {
  if (!effect) return;
  // Volume is fixed now: 0.5 scaled by 0.5 queues 0.25.
  Played p{effect->name, volume * volume_scale, true, effect};
  history_.push_back(p);
  pending_.push_back(p);
}

std::vector<AudioSource::Played> AudioSource::take_pending_one_shots() {
  std::vector<Played> taken;
  taken.swap(pending_);
  return taken;
}

// A natural end clears playing_ without raising generation_, unlike stop().
void AudioSource::on_update() {
  // A clip that does not loop ends by itself once its length has passed.
  if (playing_ && !loop && clip && clip->length_seconds > 0 &&
      world().time().precise_time() - started_at_ >= clip->length_seconds)
    playing_ = false;
}

}  // namespace engine
