/*
 * Builds a mono thunder clap from filtered noise. A generator named after the clap first shapes
 * the loudness curve in rolls(), then feeds the boom that follows this curve; a near clap gets a
 * crack and a thump on top. Room, level and fades are applied last, to the finished mix.
 */
#include "tools/sounds/thunder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marquo::sounds {
namespace {

// The rolling of the rumble: a few swells at random moments, each weaker than the one before.
std::vector<double> rolls(std::size_t n, double seconds, bool near, Random& random) {
  std::vector<double> envelope(n, 0.0);
  // Four to seven swells, fewer if the next would start beyond 70 % of the length.
  int count = 4 + random.below(4);
  double when = near ? 0.05 : 0.3;
  double strength = 1.0;
  for (int r = 0; r < count && when < seconds * 0.7; ++r) {
    // A near clap's first swell rises in 20 ms, so it strikes at once.
    double rise = near && r == 0 ? 0.02 : random.range(0.15, 0.5);
    double fall = random.range(0.5, 1.4) * (near ? 1.0 : 1.5);
    for (std::size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / RATE - when;
      if (t < -rise) continue;
      // Both halves equal 1 at t = 0, so rise and fall meet without a step. Swells add up where
      // they overlap.
      double shape = t < 0 ? 0.5 + 0.5 * std::cos(PI * t / rise) : std::exp(-t / fall);
      envelope[i] += strength * shape;
    }
    when += random.range(0.35, 1.2);
    strength *= random.range(0.5, 0.85);
  }
  return envelope;
}

}  // namespace

Sound makeThunder(std::string_view name, Distance distance, double seconds) {
  bool near = distance == Distance::Near;
  Random random = Random::named(name);
  std::size_t n = samples(seconds);
  Sound sound(1, n);
  std::vector<double>& out = sound.channels[0];
  std::vector<double> envelope = rolls(n, seconds, near, random);

  // The boom: brown-ish noise whose low-pass closes as the sound travels and fades.
  Biquad boom = Biquad::lowpass(near ? 900 : 320, 0.6);
  double brown = 0;
  double tail = near ? seconds * 0.36 : seconds * 0.45;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / RATE;
    brown = 0.985 * brown + 0.15 * random.noise();
    // The cutoff moves slowly, so new coefficients every 64 samples are enough. A near clap's
    // falls from 1040 Hz towards 140 Hz.
    if (i % 64 == 0) {
      double cutoff = (near ? 900 : 320) * std::exp(-t / (near ? 2.0 : 3.0)) + (near ? 140 : 90);
      boom.retune(Biquad::lowpass(cutoff, 0.6));
    }
    out[i] = boom(brown) * envelope[i] * std::exp(-t / tail);
  }

  if (near) {
    // The crack: a bright, crackling burst at the very start, and a deep thump under it.
    Biquad bright = Biquad::highpass(900);
    for (std::size_t i = 0; i < samples(0.6); ++i) {
      double t = static_cast<double>(i) / RATE;
      // About 8 % of the samples are five times stronger than the rest, which makes the crackle.
      double crackle = random.next() < 0.08 ? random.noise() * 3 : random.noise() * 0.6;
      out[i] += 0.5 * bright(crackle) * std::exp(-t / 0.09) * std::min(1.0, t / 0.003);
    }
    for (std::size_t i = 0; i < samples(2.0); ++i) {
      double t = static_cast<double>(i) / RATE;
      // The phase is written out so that the pitch glides: its slope starts at 38 + 4 / 0.2 = 58
      // Hz and settles at 38 Hz.
      out[i] += 0.5 * std::sin(2 * PI * (38 * t + 4 * (1 - std::exp(-t / 0.2)))) * std::exp(-t / 0.45) *
                std::min(1.0, t / 0.01);
    }
  }
  addRoom(sound, near ? 0.7 : 0.9, 0.6, near ? 0.5 : 0.8, false);
  master(sound, near ? -17 : -22, PEAK_DB);
  // The 2 ms fade-in is short enough to keep the crack sharp.
  fadeEnds(sound, 0.002, 1.0);
  return sound;
}

}  // namespace marquo::sounds
