#include "tools/sounds/beds.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace marquo::sounds {
namespace {

using Samples = std::vector<double>;

Samples whiteNoise(std::size_t n, Random& random) {
  Samples x(n);
  for (double& v : x) v = random.noise();
  return x;
}

// Adds a short event at `at` samples, folding what runs past the end back onto the start.
void addWrapped(Samples& out, std::size_t at, std::size_t length,
                const std::function<double(double)>& signal) {
  for (std::size_t i = 0; i < length; ++i)
    out[(at + i) % out.size()] += signal(static_cast<double>(i) / RATE);
}

std::size_t randomAt(std::size_t n, Random& random) {
  return std::min(n - 1, static_cast<std::size_t>(random.next() * static_cast<double>(n)));
}

// Drops hitting leaves, glass and ground: tiny ringing plinks of random pitch and strength.
void addDrops(Samples& out, double perSecond, double lowHz, double highHz, double level, Random& random) {
  auto count = static_cast<std::size_t>(perSecond * static_cast<double>(out.size()) / RATE);
  for (std::size_t d = 0; d < count; ++d) {
    double hz = std::exp(random.range(std::log(lowHz), std::log(highHz)));
    double decay = random.range(0.004, 0.014);
    double amplitude = level * std::pow(random.next(), 2.2);
    double rise = random.range(0.0, 0.25);  // a drop on water bends up a little
    addWrapped(out, randomAt(out.size(), random), samples(decay * 6), [=](double t) {
      double phase = 2 * PI * hz * (t + rise * t * t / (2 * decay * 6));
      return amplitude * std::sin(phase) * std::exp(-t / decay);
    });
  }
}

Samples rain(std::size_t n, Random& random, bool steady) {
  // The hiss of many far drops, shaped and slowly breathing.
  Samples hiss = whiteNoise(n, random);
  Biquad high = Biquad::highpass(steady ? 300 : 700);
  Biquad low = Biquad::lowpass(steady ? 7000 : 9000);
  circular(hiss, [&](double x) { return low(high(x)); });
  Samples body = whiteNoise(n, random);
  if (steady) {
    // A steady downpour also has a low, full roar.
    Biquad roar = Biquad::lowpass(500, 0.6);
    circular(body, [&](double x) { return roar(x); });
  } else {
    std::fill(body.begin(), body.end(), 0.0);
  }
  Samples swell = periodicCurve(n, 4, 2, random);
  Samples out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = hiss[i] * (steady ? 0.35 : 0.16) * (0.8 + 0.2 * swell[i]) + body[i] * 0.9;
  addDrops(out, steady ? 260 : 45, 1800, 7000, steady ? 0.25 : 0.35, random);
  addDrops(out, steady ? 40 : 10, 700, 1800, steady ? 0.3 : 0.4, random);  // heavier drips
  return out;
}

Samples wind(std::size_t n, Random& random) {
  // Pink-ish noise through band-passes whose centres and levels follow slow gusts.
  Samples noise = whiteNoise(n, random);
  Biquad soft = Biquad::lowpass(2500);
  circular(noise, [&](double x) { return soft(x); });
  Samples gust = periodicCurve(n, 5, 1, random);
  Samples sway = periodicCurve(n, 4, 2, random);
  Samples out(n);
  Sweep broad, whistle;
  std::size_t i = 0;
  auto shape = [&](double x) {
    double g = gust[i], s = sway[i];
    i = (i + 1) % n;
    double air = broad.band(x, 250 + 650 * g + 150 * s, 0.8);
    double tone = whistle.band(x, 500 + 500 * g * g + 200 * s, 9.0);
    return (0.25 + 0.75 * g * g) * (air + 0.22 * tone) + 0.15 * broad.low();
  };
  circular(noise, shape);
  return noise;
}

// One bird's song: a few notes of a pattern, each a sweeping, slightly warbling whistle.
void addSong(Samples& out, std::size_t at, Random& random) {
  int pattern = random.below(4);
  double base = random.range(2600, 4600);
  double level = random.range(0.2, 0.6);
  int notes = 2 + random.below(5);
  double when = 0;
  for (int k = 0; k < notes; ++k) {
    double length, from, to, warble;
    switch (pattern) {
      case 0:
        length = 0.07;
        from = base * 1.35;
        to = base * 0.8;
        warble = 0;
        break;  // tweets
      case 1:
        length = 0.28;
        from = base;
        to = base;
        warble = 0.08;
        break;  // trill
      case 2:
        length = 0.22;
        from = k % 2 ? base * 0.82 : base;
        to = from * 1.02;
        warble = 0.01;
        break;  // two-note call
      default:
        length = 0.12;
        from = base * 0.9;
        to = base * 1.3;
        warble = 0.03;
        break;  // rising chirps
    }
    double gap = pattern == 0 ? 0.06 : pattern == 1 ? 0.05 : 0.12;
    double phase = 0;
    addWrapped(out, at + samples(when), samples(length), [=](double t) mutable {
      double u = t / length;
      double hz = from + (to - from) * u;
      hz *= 1 + warble * std::sin(2 * PI * 28 * t);
      phase += 2 * PI * hz / RATE;
      double env = std::sin(PI * u);
      return level * env * env * std::sin(phase);
    });
    when += length + gap;
  }
}

Samples birds(std::size_t n, Random& random) {
  Samples air = whiteNoise(n, random);
  Biquad soft = Biquad::lowpass(900), deep = Biquad::highpass(120);
  circular(air, [&](double x) { return 0.06 * soft(deep(x)); });
  auto songs = static_cast<std::size_t>(1.1 * static_cast<double>(n) / RATE);
  for (std::size_t s = 0; s < songs; ++s) addSong(air, randomAt(n, random), random);
  return air;
}

Samples crickets(std::size_t n, Random& random) {
  Samples out = whiteNoise(n, random);
  Biquad soft = Biquad::lowpass(600), deep = Biquad::highpass(80);
  circular(out, [&](double x) { return 0.035 * soft(deep(x)); });
  double seconds = static_cast<double>(n) / RATE;
  // Field crickets: chirps of three or four pulses, each cricket at its own pitch and pace,
  // paced so that a whole number of chirps fills the loop.
  for (int c = 0; c < 4; ++c) {
    double hz = random.range(4000, 4900);
    double chirps = std::round(seconds / random.range(0.55, 0.95));
    double period = seconds / chirps;
    double level = random.range(0.12, 0.3);
    int pulses = 3 + random.below(2);
    double start = random.range(0, period);
    for (int k = 0; k < static_cast<int>(chirps); ++k) {
      for (int p = 0; p < pulses; ++p) {
        double at = start + k * period + p * 0.032;
        double jitter = random.range(0.85, 1.0);
        addWrapped(out, samples(at) % n, samples(0.02), [=](double t) {
          double env = std::sin(PI * t / 0.02);
          return level * jitter * env * (std::sin(2 * PI * hz * t) + 0.15 * std::sin(4 * PI * hz * t));
        });
      }
    }
  }
  // A far tree cricket: a soft steady trill; its pulse and its pitch both make whole cycles
  // in the loop.
  double trill = std::round(seconds * 45) / seconds;
  double pitch = std::round(seconds * 2900) / seconds;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / RATE;
    double pulse = 0.5 + 0.5 * std::sin(2 * PI * trill * t);
    out[i] += 0.05 * pulse * pulse * std::sin(2 * PI * pitch * t);
  }
  return out;
}

}  // namespace

std::optional<Sound> makeBed(std::string_view name, double seconds) {
  std::size_t n = loopLength(seconds);
  Random random = Random::named(name);
  Samples signal;
  double rms = -21;
  if (name == "rain-light") {
    signal = rain(n, random, false);
  } else if (name == "rain-steady") {
    signal = rain(n, random, true);
    rms = -18;
  } else if (name == "wind") {
    signal = wind(n, random);
  } else if (name == "birds") {
    signal = birds(n, random);
    rms = -23;
  } else if (name == "crickets") {
    signal = crickets(n, random);
    rms = -23;
  } else {
    return std::nullopt;
  }
  Sound sound(1, n);
  sound.channels[0] = std::move(signal);
  addRoom(sound, 0.5, 0.5, 0.6, true);
  master(sound, rms, PEAK_DB);
  return sound;
}

}  // namespace marquo::sounds
