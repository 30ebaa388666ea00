#pragma once
// Signal building blocks of the sound generator: sample buffers, a seeded random source,
// filters, a stereo room and the helpers that make a loop wrap without a seam. Everything is
// computed in doubles at one sample rate; the encoder turns the result into AAC.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/content/seeded_random.h"

namespace marquo::sounds {

inline constexpr double RATE = 48000;
inline constexpr double PI = 3.14159265358979323846;
// AAC codes 1024 samples a frame; loops are a whole number of frames long so the encoder adds
// no padding that a looping player would hear as a gap.
inline constexpr std::size_t FRAME = 1024;

// One or two channels of samples, full scale at +-1.
struct Sound {
  std::vector<std::vector<double>> channels;

  Sound(std::size_t channelCount, std::size_t length)
      : channels(channelCount, std::vector<double>(length, 0.0)) {}
  std::size_t length() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Samples in `seconds`, rounded to whole AAC frames for a loop.
std::size_t loopLength(double seconds);
std::size_t samples(double seconds);

// A seeded source of numbers, different for every sound name.
class Random {
 public:
  explicit Random(std::uint32_t seed) : mRandom(SeededRandom::init(seed)) {}
  static Random named(std::string_view name, std::uint32_t salt = 0);

  double next() { return mRandom.next(); }  // [0, 1)
  double range(double low, double high) { return low + (high - low) * next(); }
  int below(int count);                      // 0 ... count-1
  double noise() { return 2 * next() - 1; }  // white noise in [-1, 1)
  double gauss();

 private:
  SeededRandom mRandom;
};

double midiHz(double note);
double decibels(double db);

// Second-order filter sections (the usual audio cookbook forms).
class Biquad {
 public:
  static Biquad lowpass(double hz, double q = 0.7071);
  static Biquad highpass(double hz, double q = 0.7071);
  static Biquad bandpass(double hz, double q);
  double operator()(double x);
  // Takes another section's shape and keeps this one's state, so a moving filter stays smooth.
  void retune(const Biquad& shape);

 private:
  static Biquad pass(double hz, double q, double side);
  double mB0 = 1, mB1 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
  double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

// A state-variable filter whose centre may move every sample.
class Sweep {
 public:
  // Band-pass output at centre `hz` with resonance `q`.
  double band(double x, double hz, double q);
  double low() const { return mLow; }

 private:
  double mLow = 0, mBand = 0;
};

// A small stereo room: parallel damped combs into series all-passes, the right channel's
// delays a little longer than the left's so the tail is wide.
class Room {
 public:
  Room(double size, double damping);
  // Feeds one mono sample, returns the left and right wet samples.
  void process(double in, double& left, double& right);

 private:
  struct Comb {
    std::vector<double> line;
    std::size_t at = 0;
    double store = 0;
  };
  struct Allpass {
    std::vector<double> line;
    std::size_t at = 0;
  };
  double comb(Comb& c, double in);
  static double allpass(Allpass& a, double in);
  std::vector<Comb> mCombs[2];
  std::vector<Allpass> mAllpasses[2];
  double mFeedback, mDamping;
};

// Runs `filter` (any callable double -> double) over a buffer as if it repeated forever:
// one pass to settle the filter on the buffer's end, then the pass that is kept. The result
// wraps from its last sample to its first without a seam.
template <typename Filter>
void circular(std::vector<double>& samples, Filter&& filter) {
  for (double x : samples) filter(x);
  for (double& x : samples) x = filter(x);
}

// Adds `wet` of a room to a sound (mono in, stereo out when the sound has two channels);
// with `wrap` the room's tail folds back onto the start, for loops.
void addRoom(Sound& sound, double size, double damping, double wet, bool wrap);

// A smooth curve of period `length` samples through random values: a sum of `terms`
// sines with whole numbers of cycles per period, scaled to 0...1.
std::vector<double> periodicCurve(std::size_t length, int terms, int lowestCycles, Random& random);

// The highest sample level of a generated sound: low enough that the AAC encoder's overshoot
// never makes a decoded sample pass full scale.
inline constexpr double PEAK_DB = -3;

// Scales a sound so that its loudness is `rmsDb` dBFS, then lets no sample pass `peakDb`.
void master(Sound& sound, double rmsDb, double peakDb);
// Raised-cosine fades at the start and the end of a sound that plays once.
void fadeEnds(Sound& sound, double inSeconds, double outSeconds);

}  // namespace marquo::sounds
