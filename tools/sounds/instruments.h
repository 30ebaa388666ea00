#pragma once
// The instruments of the generated music: each renders one note, added into a sound at a
// start time, panned between the two channels.
#include "tools/sounds/dsp.h"

namespace marquo::sounds {

enum class Voice {
  Pad,      // two detuned soft saws through a low-pass, slow swell and release
  Keys,     // an electric piano: a frequency-modulated tone with a soft bell attack
  Bell,     // a glassy, inharmonic bell with a long ring
  Celesta,  // a small bright bell, shorter
  Pluck,    // a plucked string
  Marimba,  // a struck wooden bar
  Bass,     // a round sine bass
  Kick,     // drum kit pieces
  Hat,
  Clap,
  Shaker,
  Rim,
};

struct Note {
  Voice voice = Voice::Pad;
  double start = 0;     // seconds into the sound
  double length = 1;    // seconds held
  double pitch = 60;    // MIDI note number
  double velocity = 1;  // 0...1
  double pan = 0;       // -1 left ... +1 right
  double tone = 0.5;    // brightness 0...1 where the voice has one
};

void play(Sound& out, const Note& note, Random& random);

}  // namespace marquo::sounds
