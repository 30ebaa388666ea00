/*
 * Turns a mood and a track name into a finished stereo piece. The mood selects a set of ranges and
 * choices; a generator named after the track draws the scale, chord progression, key and tempo
 * from them. The composer then walks through the piece chord by chord, mixing pad, bass, arpeggio,
 * lead and drums into one sound, and finally trims, filters, levels and fades it. The parts share
 * that one generator, so adding, removing or reordering a draw changes the rest of the piece.
 */
#include "tools/sounds/music.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/sounds/instruments.h"

namespace marquo::sounds {
namespace {

// Also selects the bass figure, and Disco turns a Keys arpeggio into off-beat chords.
enum class Drums { None, Brush, Disco, Bossa };

// The settings of one mood. styleOf() fills them by position, so a field added or moved here must
// be added or moved in each of its lists too. The Low and High pairs are ranges from which one
// value is drawn per piece.
struct Style {
  std::vector<std::vector<int>> scales;        // semitone steps above the key note
  std::vector<std::vector<int>> progressions;  // chords as scale degrees, 0 = the key's own chord
  double keyLow, keyHigh;                      // MIDI range of the key note
  double bpmLow, bpmHigh;
  int beatsPerChord;
  bool sevenths;
  double padLevel, padTone;
  Voice lead;
  double leadLevel, leadDensity, leadCentre;  // centre pitch above the key note
  std::optional<Voice> arpeggio;
  double arpLevel;
  double bassLevel;  // 0: no bass
  Drums drums;
  double roomSize, roomWet;
};

// Scales need seven notes: the lead converts semitones to degrees and finds chord tones by
// counting in sevens.
const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> LYDIAN = {0, 2, 4, 6, 7, 9, 11};
const std::vector<int> MIXOLYDIAN = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};

// Read in C major, {0, 4, 5, 3} is C, G, A minor, F. The scale decides whether a chord is major or
// minor, so the same row changes colour with it.
const std::vector<std::vector<int>> BRIGHT = {
    {0, 4, 5, 3}, {0, 3, 5, 4}, {5, 3, 0, 4}, {0, 2, 3, 3}, {3, 0, 4, 5}};
const std::vector<std::vector<int>> DARK = {{0, 5, 2, 6}, {0, 3, 0, 5}, {0, 6, 5, 6}, {0, 3, 6, 2}};

// The match is exact. An unknown mood gives nothing, which composeMusic() passes on and main()
// reports as an unknown recipe.
std::optional<Style> styleOf(std::string_view mood) {
  if (mood == "day")
    return Style{{MAJOR, LYDIAN, MIXOLYDIAN},
                 BRIGHT,
                 60,
                 66,
                 84,
                 96,
                 8,
                 false,
                 0.45,
                 0.55,
                 Voice::Marimba,
                 0.5,
                 0.3,
                 14,
                 Voice::Pluck,
                 0.45,
                 0.35,
                 Drums::Brush,
                 0.6,
                 0.22};
  if (mood == "night")
    return Style{{MINOR, DORIAN}, DARK, 50,   56, 60,           68, 8,   true,        0.7,  0.2,
                 Voice::Bell,     0.35, 0.14, 19, std::nullopt, 0,  0.3, Drums::None, 0.92, 0.45};
  if (mood == "rain")
    return Style{{MINOR, DORIAN}, DARK, 53,   58, 64,          72,   8,   true,        0.45, 0.3,
                 Voice::Keys,     0.55, 0.24, 12, Voice::Keys, 0.25, 0.3, Drums::None, 0.8,  0.35};
  if (mood == "snow")
    return Style{{LYDIAN, MAJOR}, BRIGHT, 57,   62, 58,           66, 8,   true,        0.5,  0.15,
                 Voice::Celesta,  0.45,   0.32, 24, std::nullopt, 0,  0.0, Drums::None, 0.96, 0.5};
  if (mood == "dusk")
    return Style{{MAJOR, MIXOLYDIAN}, BRIGHT, 55,   60, 72,           78,  8,    true,         0.55, 0.4,
                 Voice::Keys,         0.5,    0.26, 12, Voice::Pluck, 0.3, 0.35, Drums::Brush, 0.75, 0.32};
  if (mood == "morning")
    return Style{{MAJOR, LYDIAN}, BRIGHT, 60,   65, 86,           92,  8,    false,       0.35, 0.5,
                 Voice::Marimba,  0.35,   0.16, 19, Voice::Pluck, 0.6, 0.25, Drums::None, 0.65, 0.25};
  if (mood == "party-disco")
    return Style{{DORIAN, MIXOLYDIAN}, BRIGHT, 57,  62, 114,         120, 4,   true,         0.3, 0.6,
                 Voice::Bell,          0.3,    0.3, 19, Voice::Keys, 0.4, 0.6, Drums::Disco, 0.5, 0.18};
  if (mood == "party-patio")
    return Style{{MAJOR, MIXOLYDIAN}, BRIGHT, 57,  62, 104,          112,  8,   true,         0.3,  0.45,
                 Voice::Marimba,      0.4,    0.3, 14, Voice::Pluck, 0.55, 0.5, Drums::Bossa, 0.55, 0.2};
  if (mood == "calm")
    return Style{{MAJOR, LYDIAN}, BRIGHT, 55,   60, 58,           64, 8,    true,        0.75, 0.3,
                 Voice::Keys,     0.45,   0.17, 14, std::nullopt, 0,  0.25, Drums::None, 0.86, 0.45};
  return std::nullopt;
}

// The pitch of a scale degree (any whole number; degrees past 6 climb octaves).
double pitchOf(const std::vector<int>& scale, double key, int degree) {
  int size = static_cast<int>(scale.size());
  // Rounds down for negative degrees too, which plain integer division would not. In C major on
  // key 60, degree -1 gives octave -1 and step 6, so pitch 59, the B just below; without this the
  // index would be negative.
  int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
  int step = degree - octave * size;
  return key + 12 * octave + scale[static_cast<std::size_t>(step)];
}

// Moves a pitch by octaves into [low, low + 12).
double into(double pitch, double low) {
  while (pitch < low) pitch += 12;
  while (pitch >= low + 12) pitch -= 12;
  return pitch;
}

// Composes a single piece. compose() moves the sound out, so it is meant to be called once per
// object.
class Composer {
 public:
  Composer(std::string_view name, const Style& style, double seconds)
      : mStyle(style), mRandom(Random::named(name)), mSound(2, samples(seconds + 4)), mSeconds(seconds) {
    // The order of these draws is part of the result: swapping two of them gives the same name
    // different music.
    mScale = style.scales[static_cast<std::size_t>(mRandom.below(static_cast<int>(style.scales.size())))];
    mProgression = style.progressions[static_cast<std::size_t>(
        mRandom.below(static_cast<int>(style.progressions.size())))];
    mKey = std::round(mRandom.range(style.keyLow, style.keyHigh));
    // Seconds per beat. At 60 beats a minute a beat lasts 1 s and an eight-beat chord 8 s, so a
    // 120 s piece has 15 chords.
    mBeat = 60 / mRandom.range(style.bpmLow, style.bpmHigh);
    mChord = mBeat * style.beatsPerChord;
  }

  Sound compose() {
    int chords = static_cast<int>(std::ceil(mSeconds / mChord));
    // Converts semitones to scale degrees, seven to the octave: a centre of 14 semitones becomes
    // degree 8. leadLine() uses the same formula for its limits.
    int leadDegree = static_cast<int>(mStyle.leadCentre / 12 * 7);
    for (int c = 0; c < chords; ++c) {
      double at = c * mChord;
      int degree = mProgression[static_cast<std::size_t>(c) % mProgression.size()];
      std::vector<double> tones = chordTones(degree);
      padChord(at, tones);
      if (mStyle.bassLevel > 0) bassLine(at, degree);
      if (mStyle.arpeggio) arpeggio(at, tones, c);
      // The melody's last degree is carried into the next chord, so the line goes on from where it
      // was instead of jumping back to the centre.
      leadDegree = leadLine(at, degree, leadDegree, c, chords);
      drums(at);
    }
    // Rendering may run past the requested length. The excess goes before levelling and fading, so
    // that it does not count towards the level and the closing fade lands on the real end.
    mSound.channels[0].resize(samples(mSeconds));
    mSound.channels[1].resize(samples(mSeconds));
    addRoom(mSound, mStyle.roomSize, 0.4, mStyle.roomWet * 3, false);
    for (auto& channel : mSound.channels) {
      // A new filter for each channel, so that the state left by one side does not leak into the
      // other.
      Biquad rumble = Biquad::highpass(35);
      for (double& x : channel) x = rumble(x);
    }
    master(mSound, -19, PEAK_DB);
    fadeEnds(mSound, 1.0, 3.0);
    // The move is needed because a member, unlike a local variable, would be copied on return.
    return std::move(mSound);
  }

 private:
  // Stacks every second scale degree. In C major on key 60, degree 4 gives degrees 4, 6 and 8,
  // pitches 67, 71 and 74: a G chord.
  std::vector<double> chordTones(int degree) const {
    std::vector<double> tones;
    int count = mStyle.sevenths ? 4 : 3;
    for (int i = 0; i < count; ++i) tones.push_back(pitchOf(mScale, mKey, degree + 2 * i));
    return tones;
  }

  // Plucks, hats, claps and shakers draw their noise from the same generator, so adding one such
  // note also shifts the musical choices made after it.
  void add(Note note) { play(mSound, note, mRandom); }

  void padChord(double at, const std::vector<double>& tones) {
    for (std::size_t i = 0; i < tones.size(); ++i) {
      // Folding the tones into a narrow range keeps successive chords close together. On key 60
      // the root goes into 55...66 and the others into 58...69, so a G chord of 67, 71, 74 becomes
      // 55, 59, 62.
      double pitch = into(tones[i], mKey - 5 + (i == 0 ? 0 : 3));
      // Held for the whole chord; its release then overlaps the slow attack of the next one, which
      // blends the two.
      add(Note{Voice::Pad, at, mChord, pitch, mStyle.padLevel * 0.45, 0, mStyle.padTone});
    }
  }

  void bassLine(double at, int degree) {
    // Keeps the root between 26 and 15 semitones below the key note: on key 60, a G at 67 becomes
    // 43.
    double root = into(pitchOf(mScale, mKey, degree), mKey - 26);
    double level = mStyle.bassLevel;
    int beats = mStyle.beatsPerChord;
    if (mStyle.drums == Drums::Disco) {
      // Octave-jumping eighths, the dance floor's pulse.
      for (int e = 0; e < beats * 2; ++e)
        add(Note{Voice::Bass, at + e * mBeat / 2, mBeat * 0.4, root + (e % 2 ? 12 : 0), level, 0, 0});
    } else if (mStyle.drums == Drums::Bossa) {
      double fifth = root + 7;
      // Works in bars of four beats, so an eight-beat chord gets the figure twice, with notes on
      // beats 0, 1.5, 2 and 3.5 of each bar.
      for (int bar = 0; bar < beats / 4; ++bar) {
        double b = at + bar * 4 * mBeat;
        add(Note{Voice::Bass, b, mBeat * 1.4, root, level, 0, 0});
        add(Note{Voice::Bass, b + 1.5 * mBeat, mBeat * 0.45, fifth, level * 0.8, 0, 0});
        add(Note{Voice::Bass, b + 2 * mBeat, mBeat * 1.4, fifth, level * 0.9, 0, 0});
        add(Note{Voice::Bass, b + 3.5 * mBeat, mBeat * 0.45, root, level * 0.8, 0, 0});
      }
    } else {
      // Long, soft notes under the harmony.
      add(Note{Voice::Bass, at, mChord * 0.95, root, level, 0, 0});
    }
  }

  void arpeggio(double at, const std::vector<double>& tones, int chordIndex) {
    Voice voice = *mStyle.arpeggio;
    // Steps are eighth notes, two to a beat.
    int steps = mStyle.beatsPerChord * 2;
    bool stabs = voice == Voice::Keys && mStyle.drums == Drums::Disco;
    for (int e = 0; e < steps; ++e) {
      double when = at + e * mBeat / 2;
      if (when < 2 * mBeat && chordIndex == 0) continue;  // the pad opens alone
      if (stabs) {
        if (e % 2 == 0) continue;  // chords on the off-beats
        for (double tone : tones)
          add(Note{voice, when, mBeat * 0.3, into(tone, mKey + 2), mStyle.arpLevel * 0.4, 0, 0.4});
        continue;
      }
      if (voice == Voice::Keys && e % 4 != 0) continue;  // slow broken chords
      if (mRandom.next() < 0.12) continue;
      // The index runs up the chord and back without repeating the ends: three tones give 0, 1, 2,
      // 1 and four give 0, 1, 2, 3, 2, 1. Every second cycle is played an octave higher.
      int cycle = static_cast<int>(tones.size()) * 2 - 2;
      int index = e % std::max(cycle, 1);
      if (index >= static_cast<int>(tones.size())) index = cycle - index;
      double pitch = into(tones[static_cast<std::size_t>(index)], mKey + 0) + (e / cycle % 2 ? 12 : 0);
      double pan = std::sin(e * 0.7) * 0.5;
      add(Note{voice, when, mBeat * 0.9, pitch, mStyle.arpLevel * mRandom.range(0.7, 1.0), pan, 0.45});
    }
  }

  // A random walk over scale degrees. It returns the degree it ends on, unchanged if nothing was
  // played.
  int leadLine(double at, int chordDegree, int degree, int chordIndex, int chords) {
    // The melody enters after the opening chord and thins towards the end.
    if (chordIndex == 0) return degree;
    double density = mStyle.leadDensity * (chordIndex == chords - 1 ? 0.4 : 1.0);
    if (chordIndex % 4 == 3) density *= 0.5;  // a breath every fourth chord
    int steps = mStyle.beatsPerChord * 2;
    int centre = static_cast<int>(mStyle.leadCentre / 12 * 7);
    for (int e = 0; e < steps; ++e) {
      // Notes on the beat are likelier than those between: a density of 0.3 gives 0.42 and 0.18.
      double chance = density * (e % 2 == 0 ? 1.4 : 0.6);
      if (mRandom.next() >= chance) continue;
      int move = mRandom.below(5) - 2;
      // Moves at most two degrees either way and stays near the centre: around degree 8 the range
      // is 4...14.
      degree = std::clamp(degree + move, centre - 4, centre + 6);
      if (e == 0) {
        // On the chord change, land on a tone of the chord.
        int offset = ((degree - chordDegree) % 7 + 7) % 7;
        // Offsets 1, 3 and 5 lie between chord tones and drop to the root, third or fifth; 6, the
        // seventh, stays. Degree 8 over chord 5 has offset 3 and becomes 7. As this follows the
        // clamp, it can land one below the lower limit.
        if (offset % 2 == 1) degree -= 1;
      }
      double length = mBeat * 0.5 * (1 + mRandom.below(3));
      double pitch = pitchOf(mScale, mKey, degree);
      // Values in braces are evaluated left to right, so the level is drawn before the pan with
      // any compiler. Function-call arguments would not promise that order.
      add(Note{mStyle.lead, at + e * mBeat / 2, length, pitch, mStyle.leadLevel * mRandom.range(0.6, 1.0),
               mRandom.range(-0.4, 0.4), 0.5});
    }
    return degree;
  }

  void drums(double at) {
    int beats = mStyle.beatsPerChord;
    // Length, pitch and tone are fillers here, since the drum voices do not read them.
    auto hit = [&](Voice voice, double when, double level, double pan) {
      add(Note{voice, when, 0.1, 60, level, pan, 0});
    };
    for (int b = 0; b < beats; ++b) {
      double beat = at + b * mBeat;
      switch (mStyle.drums) {
        case Drums::None:
          break;
        case Drums::Brush:
          hit(Voice::Shaker, beat + mBeat / 2, 0.12, 0.3);
          if (b % 2 == 1) hit(Voice::Shaker, beat, 0.08, -0.3);
          break;
        case Drums::Disco:
          hit(Voice::Kick, beat, 0.55, 0);
          hit(Voice::Hat, beat + mBeat / 2, 0.3, 0.25);
          if (b % 2 == 1) hit(Voice::Clap, beat, 0.25, -0.1);
          break;
        case Drums::Bossa: {
          static constexpr double RIM[] = {0, 1.5, 3, 4.5, 6.5};  // over two bars, in beats
          if (b % 2 == 0) hit(Voice::Kick, beat, 0.35, 0);
          for (int s = 0; s < 4; ++s) hit(Voice::Shaker, beat + s * mBeat / 4, s == 0 ? 0.16 : 0.09, 0.35);
          // The rim pattern spans eight beats, so it starts once per eight and its last stroke, at
          // 6.5, stays within them.
          if (b % 8 == 0)
            for (double r : RIM) hit(Voice::Rim, beat + r * mBeat, 0.22, -0.3);
          break;
        }
      }
    }
  }

  // A copy, so the composer does not depend on the caller's style staying alive.
  Style mStyle;
  Random mRandom;
  Sound mSound;
  double mSeconds;
  std::vector<int> mScale, mProgression;
  // The key note's MIDI pitch, then seconds per beat and per chord; the constructor replaces these
  // defaults.
  double mKey = 60, mBeat = 0.5, mChord = 4;
};

}  // namespace

// Each call has its own composer and generator, so pieces made at the same time by main()'s
// threads do not disturb one another's draws.
std::optional<Sound> composeMusic(std::string_view name, std::string_view mood, double seconds) {
  std::optional<Style> style = styleOf(mood);
  if (!style) return std::nullopt;
  return Composer(name, *style, seconds).compose();
}

}  // namespace marquo::sounds
