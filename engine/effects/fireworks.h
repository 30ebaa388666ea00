#pragma once
// The fireworks effect's burst types, shared by its program and its tests.
#include <array>

namespace marquo::Effects {

// One kind of shell: how many spark pairs it throws, how fast, how they fall and how long
// they live.
struct Burst {
  int count;       // spark pairs
  double vmin;     // slowest launch speed, px/s
  double vmax;     // fastest launch speed, px/s
  double g;        // gravity, px/s^2
  double drag;     // velocity kept every 1/60 s
  double lifeMin;  // shortest life, s
  double lifeMax;  // longest life, s
};

// The three shells: a sphere, a ring and a drooping gold willow.
inline constexpr std::array<Burst, 3> FWK{{
    {76, 90, 250, 80, 0.985, 1.4, 2.0},
    {54, 210, 210, 80, 0.985, 1.4, 2.0},
    {80, 70, 170, 55, 0.975, 2.4, 3.2},
}};

}  // namespace marquo::Effects
