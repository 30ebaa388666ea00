/*
 * Builds sound buffers from seeded random draws, recursive filters, a reverb and a final levelling
 * step. Filters and room keep their history between calls, so one object serves one signal and
 * must be fed its samples in time order. Loops wrap because lengths are whole frames, curves hold
 * whole cycles and the room can run one turn before its output is kept. Random draws come in
 * sequence, so adding or reordering one shifts the values later code gets.
 */
#include "tools/sounds/dsp.h"

#include <algorithm>
#include <cmath>

namespace marquo::sounds {

std::size_t samples(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * RATE));
}

// Rounds down to whole frames, but never below one: 1 second is 48000 samples or 46.875 frames, so
// the loop gets 46 frames, 47104 samples.
std::size_t loopLength(double seconds) {
  std::size_t frames = std::max<std::size_t>(1, samples(seconds) / FRAME);
  return frames * FRAME;
}

Random Random::named(std::string_view name, std::uint32_t salt) {
  // FNV-1a of the name, so every sound gets its own but a fixed sequence.
  std::uint32_t h = 2166136261u ^ salt;
  for (char c : name) {
    // The cast stops bytes above 127 from being sign-extended where char is signed, which would
    // change the seed.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return Random(h);
}

int Random::below(int count) {
  int value = static_cast<int>(next() * count);
  // Holds the result at count - 1 should the product round up to count. The count must be at least
  // 1, as 0 would give -1.
  return std::min(value, count - 1);
}

double Random::gauss() {
  // Box-Muller turns two uniform draws into one normal value. The floor keeps the logarithm finite
  // for a draw of 0 and limits the result to about 7.4 either way.
  double u = std::max(next(), 1e-12);
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * PI * next());
}

double midiHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}
double decibels(double db) {
  return std::pow(10.0, db / 20);
}

namespace {
struct Cookbook {
  double w, cosw, alpha;
  Cookbook(double hz, double q) {
    // The clamp, 10 to 21600 Hz, stays short of half the rate, where sin(w) and so alpha would
    // fall to zero.
    w = 2 * PI * std::clamp(hz, 10.0, RATE * 0.45) / RATE;
    cosw = std::cos(w);
    alpha = std::sin(w) / (2 * q);
  }
};
}  // namespace

// Low-pass (side +1) and high-pass (side -1) share one form.
Biquad Biquad::pass(double hz, double q, double side) {
  Cookbook c(hz, q);
  Biquad f;
  // Dividing each coefficient by a0 here lets operator() run without a division.
  double a0 = 1 + c.alpha;
  f.mB0 = (1 - side * c.cosw) / 2 / a0;
  f.mB1 = side * (1 - side * c.cosw) / a0;
  f.mB2 = f.mB0;
  f.mA1 = -2 * c.cosw / a0;
  f.mA2 = (1 - c.alpha) / a0;
  return f;
}

Biquad Biquad::lowpass(double hz, double q) {
  return pass(hz, q, 1);
}
Biquad Biquad::highpass(double hz, double q) {
  return pass(hz, q, -1);
}

Biquad Biquad::bandpass(double hz, double q) {
  Cookbook c(hz, q);
  Biquad f;
  double a0 = 1 + c.alpha;
  f.mB0 = c.alpha / a0;
  f.mB1 = 0;
  f.mB2 = -c.alpha / a0;
  f.mA1 = -2 * c.cosw / a0;
  f.mA2 = (1 - c.alpha) / a0;
  return f;
}

void Biquad::retune(const Biquad& shape) {
  mB0 = shape.mB0;
  mB1 = shape.mB1;
  mB2 = shape.mB2;
  mA1 = shape.mA1;
  mA2 = shape.mA2;
}

double Biquad::operator()(double x) {
  double y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
  // The older value moves first; the other way round, both history slots would hold the newest
  // sample.
  mX2 = mX1;
  mX1 = x;
  mY2 = mY1;
  mY1 = y;
  return y;
}

double Sweep::band(double x, double hz, double q) {
  // Chamberlin form, stable while the centre stays well below a sixth of the rate.
  double f = 2 * std::sin(PI * std::clamp(hz, 20.0, RATE / 7) / RATE);
  double high = x - mLow - mBand / q;
  // The band uses the low value of the previous sample, while the low then uses the band just
  // updated; this order is part of the filter's stability.
  mBand += f * high;
  mLow += f * mBand;
  return mBand;
}

// Size 0 to 1 maps to a comb feedback of 0.7 to 0.98, always below one so that the tail dies away.
// The delays are lengths at 44100 Hz, rescaled: 1116 becomes 1214 samples on the left, and 1139
// becomes 1239 on the right.
Room::Room(double size, double damping)
    : mFeedback(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), mDamping(damping) {
  static constexpr int COMBS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int PASSES[] = {556, 441, 341, 225};
  double scale = RATE / 44100;
  for (int side = 0; side < 2; ++side) {
    int spread = side * 23;
    for (int n : COMBS)
      mCombs[side].push_back(Comb{std::vector<double>(static_cast<std::size_t>((n + spread) * scale), 0.0)});
    for (int n : PASSES)
      mAllpasses[side].push_back(
          Allpass{std::vector<double>(static_cast<std::size_t>((n + spread) * scale), 0.0)});
  }
}

double Room::comb(Comb& c, double in) {
  double out = c.line[c.at];
  // A one-pole low-pass inside the feedback path, so high frequencies fade sooner than low ones;
  // more damping makes the tail duller.
  c.store = out * (1 - mDamping) + c.store * mDamping;
  c.line[c.at] = in + c.store * mFeedback;
  c.at = (c.at + 1) % c.line.size();
  return out;
}

double Room::allpass(Allpass& a, double in) {
  double delayed = a.line[a.at];
  double out = delayed - in;
  a.line[a.at] = in + delayed * 0.5;
  a.at = (a.at + 1) % a.line.size();
  return out;
}

void Room::process(double in, double& left, double& right) {
  double* outs[2] = {&left, &right};
  for (int side = 0; side < 2; ++side) {
    double sum = 0;
    // The eight combs add up, so the input is scaled down first.
    for (Comb& c : mCombs[side]) sum += comb(c, in * 0.015);
    for (Allpass& a : mAllpasses[side]) sum = allpass(a, sum);
    *outs[side] = sum;
  }
}

void addRoom(Sound& sound, double size, double damping, double wet, bool wrap) {
  Room room(size, damping);
  std::size_t n = sound.length();
  bool stereo = sound.channels.size() > 1;
  auto input = [&](std::size_t i) {
    double x = 0;
    for (const auto& channel : sound.channels) x += channel[i];
    return x / static_cast<double>(sound.channels.size());
  };
  std::vector<double> left(n), right(n);
  double l = 0, r = 0;
  if (wrap) {
    // Settle the room on one turn of the loop so its tail is already there at the start.
    for (std::size_t i = 0; i < n; ++i) room.process(input(i), l, r);
  }
  // The buffer does not grow, so without wrap a tail that outlasts the sound is cut at its end.
  for (std::size_t i = 0; i < n; ++i) {
    room.process(input(i), l, r);
    left[i] = l;
    right[i] = r;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (stereo) {
      sound.channels[0][i] += wet * left[i];
      sound.channels[1][i] += wet * right[i];
    } else {
      sound.channels[0][i] += wet * 0.5 * (left[i] + right[i]);
    }
  }
}

std::vector<double> periodicCurve(std::size_t length, int terms, int lowestCycles, Random& random) {
  std::vector<double> curve(length, 0.0);
  for (int j = 0; j < terms; ++j) {
    // Whole cycles make the curve meet itself at the ends. Neighbouring terms can draw the same
    // count, and later terms are weaker, so slow movement dominates.
    double cycles = lowestCycles + j + random.below(2);
    double amplitude = random.range(0.5, 1.0) / (1 + j);
    double phase = random.range(0, 2 * PI);
    for (std::size_t i = 0; i < length; ++i)
      curve[i] += amplitude *
                  std::sin(2 * PI * cycles * static_cast<double>(i) / static_cast<double>(length) + phase);
  }
  auto [low, high] = std::minmax_element(curve.begin(), curve.end());
  // The floor avoids dividing by zero on a flat curve, such as one of length 1. The length must
  // not be 0, as the extremes are dereferenced.
  double lo = *low, span = std::max(*high - *low, 1e-9);
  for (double& x : curve) x = (x - lo) / span;
  return curve;
}

void master(Sound& sound, double rmsDb, double peakDb) {
  double sum = 0;
  std::size_t count = 0;
  for (const auto& channel : sound.channels)
    for (double x : channel) {
      sum += x * x;
      ++count;
    }
  if (count == 0 || sum <= 0) return;
  // One gain for all channels keeps their balance; silence has returned already, as it has no
  // level to scale from.
  double gain = decibels(rmsDb) / std::sqrt(sum / static_cast<double>(count));
  double peak = decibels(peakDb);
  double knee = 0.6 * peak;
  for (auto& channel : sound.channels)
    for (double& x : channel) {
      double y = x * gain;
      double a = std::fabs(y);
      // Above the knee, tanh bends samples towards the peak with no jump in slope. For a peak of
      // -3 dB (0.708) the knee is 0.425, and a sample of 1.0 comes out near 0.698. The bending
      // follows the gain, so loud material ends slightly under rmsDb.
      if (a > knee) y = std::copysign(knee + (peak - knee) * std::tanh((a - knee) / (peak - knee)), y);
      x = y;
    }
}

void fadeEnds(Sound& sound, double inSeconds, double outSeconds) {
  std::size_t n = sound.length();
  // Capped at the sound's length; if the two fades overlap, their factors multiply.
  std::size_t in = std::min(n, samples(inSeconds));
  std::size_t out = std::min(n, samples(outSeconds));
  for (auto& channel : sound.channels) {
    for (std::size_t i = 0; i < in; ++i)
      channel[i] *= 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t i = 0; i < out; ++i)
      channel[n - 1 - i] *= 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(out));
  }
}

}  // namespace marquo::sounds
