#pragma once
// The one seeded generator of playback and effects: a 32-bit state advanced by a fixed
// wrapping recipe, so that the same seed gives the same numbers on every machine. Copied by
// value; a caller that wants the sequence to continue keeps one instance and passes it on by
// reference.
#include <cstdint>

namespace marquo {

struct SeededRandom {
  std::uint32_t a = 0;  // the whole state

  static SeededRandom init(std::uint32_t seed) { return SeededRandom{seed}; }

  // The next number, at least 0 and below 1.
  double next() {
    a += 0x6D2B79F5u;
    std::uint32_t t = (a ^ (a >> 15)) * (a | 1u);
    t ^= t + ((t ^ (t >> 7)) * (t | 61u));
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
  }

  bool operator==(const SeededRandom&) const = default;
};

}  // namespace marquo
