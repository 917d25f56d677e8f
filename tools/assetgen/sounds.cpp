#include "sounds.h"

#include <cmath>
#include <random>
#include <vector>

#include "sound.h"

namespace assetgen {
namespace {

constexpr float kTau = 6.2831853f;

float note(int semitones_from_a4) {
  return 440.0f * std::pow(2.0f, semitones_from_a4 / 12.0f);
}
// MIDI-style: C4 = 60.
float midi(int n) {
  return note(n - 69);
}

float decay(float t, float tau) {
  return std::exp(-t / tau);
}
float attack(float t, float time) {
  return time > 0 ? std::min(1.0f, t / time) : 1.0f;
}

struct Noise {
  std::minstd_rand rng{7};
  std::uniform_real_distribution<float> d{-1, 1};
  float operator()() { return d(rng); }
};

// A sine whose pitch glides from f0 to f1 exponentially over `glide` seconds.
struct Glide {
  float f0, f1, glide, phase = 0;
  float operator()(float t) {
    float k = std::min(1.0f, t / glide);
    float f = f0 * std::pow(f1 / f0, k);
    phase += kTau * f / kSampleRate;
    return std::sin(phase);
  }
};

// One-pole low-pass, cutoff in Hz.
struct LowPass {
  float a, y = 0;
  explicit LowPass(float cutoff) : a(1 - std::exp(-kTau * cutoff / kSampleRate)) {}
  float operator()(float x) { return y += a * (x - y); }
};

Sound hit() {
  // A rubbery "boop": a falling sine with a tap of noise at the start.
  Sound s(0.22f);
  Glide tone{920, 420, 0.1f};
  s.add(0, 0.22f, [&](float t) { return tone(t) * decay(t, 0.05f) * attack(t, 0.002f); });
  Noise n;
  LowPass lp(3000);
  s.add(0, 0.01f, [&](float t) { return lp(n()) * 0.6f * decay(t, 0.003f); });
  s.finish(0.8f, false);
  return s;
}

Sound blast() {
  // A wet splat: a low thump, a burst of dark noise and a bright splash on top.
  Sound s(0.6f);
  Glide thump{170, 55, 0.18f};
  s.add(0, 0.4f, [&](float t) { return thump(t) * decay(t, 0.09f) * attack(t, 0.003f); });
  Noise n1, n2;
  LowPass dark(900), bright_lo(5200), bright_hi(1800);
  s.add(0, 0.6f, [&](float t) { return dark(n1()) * 1.6f * decay(t, 0.12f) * attack(t, 0.004f); });
  s.add(0.015f, 0.3f, [&](float t) {
    float x = n2();
    float band = bright_lo(x) - bright_hi(x);  // a rough band-pass
    return band * 1.2f * decay(t, 0.05f);
  });
  s.finish(0.85f, false);
  return s;
}

Sound click() {
  Sound s(0.07f);
  s.add(0, 0.07f, [](float t) {
    return (std::sin(kTau * 1500 * t) + 0.4f * std::sin(kTau * 3000 * t)) * decay(t, 0.012f) *
           attack(t, 0.001f);
  });
  s.finish(0.6f, false);
  return s;
}

// A bell-like tone: a sine with an inharmonic partial and a fast shimmer.
float bell(float t, float f) {
  return std::sin(kTau * f * t) + 0.35f * std::sin(kTau * f * 2.76f * t) * decay(t, 0.12f) +
         0.15f * std::sin(kTau * f * 5.4f * t) * decay(t, 0.05f);
}

Sound win() {
  Sound s(1.6f);
  const int arpeggio[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    float f = midi(arpeggio[i]);
    s.add(i * 0.1f, 0.8f, [f](float t) { return bell(t, f) * 0.5f * decay(t, 0.22f); });
  }
  // The closing chord rings out.
  for (int n : {72, 76, 79, 84}) {
    float f = midi(n);
    s.add(0.42f, 1.18f,
          [f](float t) { return bell(t, f) * 0.3f * decay(t, 0.45f) * attack(t, 0.01f); });
  }
  s.finish(0.85f, false);
  return s;
}

Sound fail() {
  // A sad trombone-ish fall: four notes down, the last one wobbling away.
  Sound s(1.5f);
  const int notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    float f = midi(notes[i] - 12);
    float length = i == 3 ? 0.8f : 0.26f;
    float phase = 0;
    LowPass lp(1400);
    s.add(i * 0.24f, length, [=](float t) mutable {
      float vibrato = i == 3 ? 1 + 0.025f * std::sin(kTau * 5.5f * t) * std::min(1.0f, t * 3) : 1;
      phase += kTau * f * vibrato / kSampleRate;
      // A few odd harmonics make it brassy; the filter keeps it soft.
      float x = std::sin(phase) + 0.5f * std::sin(3 * phase) + 0.25f * std::sin(5 * phase);
      float env = attack(t, 0.03f) * (i == 3 ? decay(t, 0.35f) : decay(t, 0.4f));
      return lp(x) * env;
    });
  }
  s.finish(0.75f, false);
  return s;
}

// Music helpers: everything wraps round the end of the loop so it repeats without a seam.
void pad(Sound& s, float start, float length, const std::vector<int>& chord, float gain) {
  for (int n : chord)
    for (float detune : {-0.004f, 0.004f}) {
      float f = midi(n) * (1 + detune);
      s.add(
          start, length + 0.6f,
          [=](float t) {
            float tri = 2 / 3.14159f * std::asin(std::sin(kTau * f * t));
            float env = attack(t, 0.35f) * (t > length ? decay(t - length, 0.25f) : 1.0f);
            return tri * env * gain;
          },
          true);
    }
}

void pluck(Sound& s, float start, int n, float gain, float tau = 0.18f) {
  float f = midi(n);
  s.add(
      start, tau * 6,
      [=](float t) {
        float x = std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t) * decay(t, tau * 0.4f);
        return x * decay(t, tau) * attack(t, 0.003f) * gain;
      },
      true);
}

void kick(Sound& s, float start, float gain) {
  Glide g{130, 45, 0.09f};
  s.add(
      start, 0.3f, [=](float t) mutable { return g(t) * decay(t, 0.08f) * gain; }, true);
}

void snare(Sound& s, float start, float gain, Noise& n) {
  LowPass lp(4500);
  s.add(
      start, 0.2f,
      [&, gain, lp](float t) mutable {
        return (lp(n()) * decay(t, 0.05f) + 0.3f * std::sin(kTau * 190 * t) * decay(t, 0.03f)) *
               gain;
      },
      true);
}

void hat(Sound& s, float start, float gain, Noise& n) {
  LowPass lp(7000);
  s.add(
      start, 0.06f,
      [&, gain, lp](float t) mutable {
        float x = n();
        return (x - lp(x)) * decay(t, 0.012f) * gain;
      },
      true);
}

Sound menu_music() {
  // 84 bpm, eight bars: a calm loop of warm chords and a slow pentatonic tune.
  const float beat = 60.0f / 84, bar = beat * 4;
  Sound s(bar * 8);
  const std::vector<std::vector<int>> chords = {
      {60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 67}};
  for (int b = 0; b < 8; ++b) pad(s, b * bar, bar, chords[b % 4], 0.06f);
  for (int b = 0; b < 8; ++b) pluck(s, b * bar, chords[b % 4][0] - 12, 0.35f, 0.5f);
  const int tune[] = {76, 79, 81, 79, 76, 74, 72, 74, 76, 72, 69, 72, 74, 76, 74, 72,
                      76, 79, 81, 84, 81, 79, 76, 79, 81, 79, 76, 74, 72, 74, 72, 67};
  for (int i = 0; i < 32; ++i) pluck(s, i * beat, tune[i], 0.16f, 0.3f);
  s.finish(0.7f, true);
  return s;
}

Sound game_music() {
  // 118 bpm, eight bars of C, G, A minor, F: a bouncy bass, sparkling arpeggios, light drums.
  const float beat = 60.0f / 118, bar = beat * 4;
  Sound s(bar * 8);
  Noise noise;
  const std::vector<std::vector<int>> chords = {
      {60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
  for (int b = 0; b < 8; ++b) {
    const auto& chord = chords[b % 4];
    pad(s, b * bar, bar, {chord[0], chord[1], chord[2]}, 0.025f);
    for (int e = 0; e < 8; ++e) {
      int root = chord[0] - 24 + (e % 4 == 3 ? 7 : 0);
      pluck(s, b * bar + e * beat / 2, root, 0.32f, 0.12f);
    }
    for (int x = 0; x < 16; ++x) {
      int n = chord[x % 3] + 12 + (x % 6 == 5 ? 12 : 0);
      pluck(s, b * bar + x * beat / 4, n, 0.07f, 0.07f);
    }
    for (int k = 0; k < 4; ++k) {
      if (k % 2 == 0)
        kick(s, b * bar + k * beat, 0.5f);
      else
        snare(s, b * bar + k * beat, 0.22f, noise);
    }
    for (int h = 0; h < 8; ++h) hat(s, b * bar + h * beat / 2, h % 2 ? 0.1f : 0.16f, noise);
  }
  s.finish(0.7f, true);
  return s;
}

}  // namespace

// The short effects stay plain WAV; the long win and fail jingles are Ogg Vorbis, a tenth of
// the size, which a web page downloads before its first frame.
bool write_sounds(const std::string& folder) {
  return write_wav(folder + "/obstacle_hit.wav", hit()) &&
         write_wav(folder + "/blast.wav", blast()) && write_wav(folder + "/click.wav", click()) &&
         write_ogg(folder + "/win.ogg", win(), 0.4f) &&
         write_ogg(folder + "/fail.ogg", fail(), 0.4f) &&
         write_ogg(folder + "/menu_music.ogg", menu_music(), 0.1f) &&
         write_ogg(folder + "/game_music.ogg", game_music(), 0.1f);
}

}  // namespace assetgen
