/*
 * Renders one note as a signal computed sample by sample and mixes it into an existing sound.
 * play() picks the instrument by voice; the instrument turns pitch and tone into oscillators,
 * filters and an envelope, and hands render() a function of the time since the note began.
 * render() scales that signal by velocity, pans it and adds it. Several of these functions carry
 * state from call to call (a filter, a phase, a delay line), so they rely on being called once per
 * sample in rising order.
 */
#include "tools/sounds/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace marquo::sounds {
namespace {

constexpr std::size_t TABLE = 4096;

// One cycle of a soft sawtooth, band-limited so that pad notes up to about 900 Hz stay clean.
const std::array<double, TABLE>& sawTable() {
  // Built on first use and then shared. C++ guarantees that a local static is initialised once
  // even when several threads arrive together, which matters because main() makes sounds in
  // parallel.
  static const std::array<double, TABLE> table = [] {
    std::array<double, TABLE> t{};
    for (std::size_t i = 0; i < TABLE; ++i) {
      double phase = 2 * PI * static_cast<double>(i) / TABLE;
      double sum = 0;
      // The 22nd harmonic of a 900 Hz note lies at 19,800 Hz, about the limit of hearing.
      for (int h = 1; h <= 22; ++h) sum += std::sin(h * phase) / std::pow(h, 1.25);
      t[i] = 0.6 * sum;
    }
    return t;
  }();
  return table;
}

// Takes a position in cycles, not radians, and keeps its fraction: 1.25 cycles reads entry 1024 of
// 4096. Blending with the next entry avoids steps, and the modulo joins the last entry to the
// first.
double lookup(const std::array<double, TABLE>& table, double cycles) {
  double position = (cycles - std::floor(cycles)) * TABLE;
  auto i = static_cast<std::size_t>(position);
  double frac = position - static_cast<double>(i);
  return table[i % TABLE] * (1 - frac) + table[(i + 1) % TABLE] * frac;
}

// Adds a mono note signal to both channels with an equal-power pan.
template <typename Signal>
void render(Sound& out, const Note& note, double seconds, Signal&& signal) {
  std::size_t begin = samples(note.start);
  std::size_t count = samples(seconds);
  // Maps pan -1...1 to an angle of 0...90 degrees. The centre gives both sides 0.7071, the same
  // gain the mono branch uses, where pan has no effect.
  double angle = (std::clamp(note.pan, -1.0, 1.0) + 1) * PI / 4;
  double gains[2] = {std::cos(angle), std::sin(angle)};
  bool stereo = out.channels.size() > 1;
  // A note running past the end of the sound is cut there; one starting after the end adds
  // nothing.
  for (std::size_t i = 0; i < count && begin + i < out.length(); ++i) {
    double x = signal(static_cast<double>(i) / RATE) * note.velocity;
    if (stereo) {
      out.channels[0][begin + i] += x * gains[0];
      out.channels[1][begin + i] += x * gains[1];
    } else {
      out.channels[0][begin + i] += x * 0.7071;
    }
  }
}

// Attack, then held, then a release after the note's length; 0 at both ends.
double swell(double t, double attack, double length, double release) {
  // Attack and release are multiplied, so a note shorter than its attack starts to fade from the
  // level it has reached, without a jump. Squaring the release makes it drop quickly at first:
  // halfway through, the gain is 0.25.
  double a = t < attack ? 0.5 - 0.5 * std::cos(PI * t / attack) : 1.0;
  double r = t <= length ? 1.0 : std::max(0.0, 1 - (t - length) / release);
  return a * r * r;
}

void pad(Sound& out, const Note& note) {
  const auto& table = sawTable();
  double hz = midiHz(note.pitch);
  double attack = 1.6, release = 2.6;
  // Each side of the stereo pad is its own slightly detuned voice through its own filter.
  for (int side = 0; side < 2; ++side) {
    // The copy's pan replaces the note's own, so a pad keeps its width whatever pan it is given.
    Note sided = note;
    sided.pan = side == 0 ? -0.6 : 0.6;
    // Seven cents down on one side and up on the other, 14 apart.
    double detune = std::pow(2.0, (side == 0 ? -7.0 : 7.0) / 1200);
    // The cutoff follows the pitch so that low and high notes sound equally bright: at tone 0.5 a
    // 440 Hz note gets 4.5 times its frequency, 1980 Hz.
    double cutoff = std::min(hz * (1.5 + 6 * note.tone), 6000.0);
    Biquad low = Biquad::lowpass(cutoff, 0.6);
    double drift = side == 0 ? 0.21 : 0.17;
    render(out, sided, note.length + release, [&](double t) {
      double vibrato = 1 + 0.0015 * std::sin(2 * PI * drift * t);
      double x = lookup(table, hz * detune * vibrato * t);
      return 0.5 * low(x) * swell(t, attack, note.length, release);
    });
  }
}

// The modulation index falls as the note rings, so the sound starts bright and mellows: at tone
// 0.5 it goes from 1.55 towards 0.15.
void keys(Sound& out, const Note& note) {
  double hz = midiHz(note.pitch);
  double release = 0.35;
  // The hold is capped at 3.5 s here and in the envelope below. The two must agree, so that the
  // release reaches zero just as rendering stops: a 5 s note lasts 3.85 s.
  double seconds = std::min(note.length, 3.5) + release;
  render(out, note, seconds, [&](double t) {
    double index = (0.6 + 1.6 * note.tone) * std::exp(-t / 0.45) + 0.15;
    double phase = 2 * PI * hz * t;
    double body = std::sin(phase + index * std::sin(phase));
    double tine = 0.12 * std::sin(7 * phase) * std::exp(-t / 0.06);
    double env =
        std::exp(-t / 1.7) * std::min(1.0, t / 0.003) * swell(t, 0.001, std::min(note.length, 3.5), release);
    return 0.55 * (body + tine) * env;
  });
}

// The note's length is ignored: ring sets the decay and seconds the cut-off. With ring 2.0 about 8
// % of the level is left after 5 s, hence the 50 ms fade at the end.
void bell(Sound& out, const Note& note, double ratio, double ring, double seconds) {
  double hz = midiHz(note.pitch);
  render(out, note, seconds, [&](double t) {
    double index = 2.2 * std::exp(-t / (0.35 * ring));
    double phase = 2 * PI * hz * t;
    double tone = std::sin(phase + index * std::sin(ratio * phase));
    double partial = 0.18 * std::sin(2.76 * phase) * std::exp(-t / (0.4 * ring));
    double env = std::exp(-t / ring) * std::min(1.0, t / 0.002) * std::min(1.0, (seconds - t) / 0.05);
    return 0.4 * (tone + partial) * env;
  });
}

void pluck(Sound& out, const Note& note, Random& random) {
  double hz = midiHz(note.pitch);
  // The delay line holds one period of the string. Averaging neighbours in the loop adds half a
  // sample of delay, which is subtracted here to keep the pitch true.
  auto period = static_cast<std::size_t>(std::max(2.0, std::round(RATE / hz - 0.5)));
  std::vector<double> line(period);
  // A softened noise burst: brighter plucks keep more of it.
  double previous = 0;
  for (double& x : line) {
    double n = random.noise();
    previous = previous + (0.25 + 0.6 * note.tone) * (n - previous);
    x = previous;
  }
  std::size_t at = 0;
  double decay = 0.996;
  double seconds = std::min(note.length + 1.5, 3.0);
  render(out, note, seconds, [&](double t) {
    std::size_t next = (at + 1) % period;
    double y = line[at];
    // Each pass averages two neighbouring samples and loses a little level, so high harmonics die
    // first and high notes, which go round more often, fade sooner.
    line[at] = decay * 0.5 * (line[at] + line[next]);
    at = next;
    return 0.7 * y * std::min(1.0, (seconds - t) / 0.2);
  });
}

void marimba(Sound& out, const Note& note) {
  double hz = midiHz(note.pitch);
  render(out, note, 1.6, [&](double t) {
    double phase = 2 * PI * hz * t;
    double x = std::sin(phase) * std::exp(-t / 0.45) + 0.25 * std::sin(4 * phase) * std::exp(-t / 0.09) +
               0.06 * std::sin(9.9 * phase) * std::exp(-t / 0.025);
    return 0.55 * x * std::min(1.0, t / 0.002) * std::min(1.0, (1.6 - t) / 0.1);
  });
}

void bass(Sound& out, const Note& note) {
  double hz = midiHz(note.pitch);
  render(out, note, note.length + 0.15, [&](double t) {
    double phase = 2 * PI * hz * t;
    double x = std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
    double body = 0.7 + 0.3 * std::exp(-t / 0.3);
    return 0.5 * x * body * swell(t, 0.008, note.length, 0.15);
  });
}

// The frequency drops from 141 Hz towards 46 Hz, so the phase is summed step by step; multiplying
// the current frequency by t would give the wrong pitch.
void kick(Sound& out, const Note& note) {
  double phase = 0;
  render(out, note, 0.45, [&](double t) {
    double hz = 46 + 95 * std::exp(-t / 0.035);
    phase += 2 * PI * hz / RATE;
    return 0.9 * std::sin(phase) * std::exp(-t / 0.16) * std::min(1.0, (0.45 - t) / 0.05);
  });
}

// The filter is taken by value, so each hit works on its own copy. The envelope is a plain
// function pointer, which accepts only lambdas that capture nothing.
void noiseHit(Sound& out, const Note& note, Random& random, Biquad filter, double seconds,
              double (*envelope)(double)) {
  render(out, note, seconds, [&](double t) { return filter(random.noise()) * envelope(t); });
}

}  // namespace

void play(Sound& out, const Note& note, Random& random) {
  switch (note.voice) {
    case Voice::Pad:
      return pad(out, note);
    case Voice::Keys:
      return keys(out, note);
    case Voice::Bell:
      return bell(out, note, 3.5, 2.0, 5.0);
    case Voice::Celesta:
      return bell(out, note, 4.0, 1.0, 2.6);
    case Voice::Pluck:
      return pluck(out, note, random);
    case Voice::Marimba:
      return marimba(out, note);
    case Voice::Bass:
      return bass(out, note);
    case Voice::Kick:
      return kick(out, note);
    case Voice::Hat:
      return noiseHit(out, note, random, Biquad::highpass(7500), 0.12,
                      [](double t) { return 0.5 * std::exp(-t / 0.03); });
    case Voice::Clap:
      return noiseHit(out, note, random, Biquad::bandpass(1300, 0.9), 0.35, [](double t) {
        // The remainder restarts at 10 and 20 ms, giving three quick bursts before the longer tail
        // takes over.
        double bursts = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.004) : 0.0;
        return 1.6 * (0.6 * bursts + std::exp(-t / 0.09)) * std::min(1.0, t / 0.001);
      });
    case Voice::Shaker:
      return noiseHit(out, note, random, Biquad::bandpass(6500, 1.4), 0.12,
                      [](double t) { return 0.9 * std::min(1.0, t / 0.012) * std::exp(-t / 0.035); });
    case Voice::Rim:
      return render(out, note, 0.08,
                    [](double t) { return 0.5 * std::sin(2 * PI * 1750 * t) * std::exp(-t / 0.012); });
  }
}

}  // namespace marquo::sounds
