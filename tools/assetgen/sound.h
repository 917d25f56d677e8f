#pragma once

#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

// A mono sound being made, samples -1..1. Notes may wrap past the end (for seamless loops).
struct Sound {
  std::vector<float> samples;
  explicit Sound(float seconds) : samples(static_cast<size_t>(seconds * kSampleRate)) {}
  float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
  // Adds f(t) for t in 0..length from `start` seconds on; wraps round the end when asked.
  template <class F>
  void add(float start, float length, F f, bool wrap = false) {
    const long n = static_cast<long>(samples.size());
    const long first = static_cast<long>(start * kSampleRate);
    const long count = static_cast<long>(length * kSampleRate);
    for (long i = 0; i < count; ++i) {
      long at = first + i;
      if (wrap)
        at = ((at % n) + n) % n;
      else if (at < 0 || at >= n)
        continue;
      samples[static_cast<size_t>(at)] += f(static_cast<float>(i) / kSampleRate);
    }
  }
  // Scales to a peak of `peak`, fades the first and last few milliseconds unless it loops.
  void finish(float peak, bool loops);
};

// 16-bit PCM mono WAV.
bool write_wav(const std::string& file, const Sound& sound);
// Ogg Vorbis, mono, at a quality from -0.1 to 1.
bool write_ogg(const std::string& file, const Sound& sound, float quality);

}  // namespace assetgen
