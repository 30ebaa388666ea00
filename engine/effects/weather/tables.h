#pragma once
// The weather layer's fixed tables: puff sizes, drift speeds, the ten cloud banks and the box
// around each, the 31 clouds of the board, the per-weather colour rows of the clouds and the
// ground, the rain layers, the snow crystals and the star tints. Built once per process on first
// use (thread-safe) and never changed.
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/effects/vectors.h"

namespace marquo::Weather {

// One puff of a cloud bank: its anchor's offset from the bank's origin and its size class.
struct Member {
  double dx = 0, dy = 0;
  int s = 0;  // 0 or 1, an index into SIZE
};

// One cloud of the board: depth layer (0 far, 1 middle, 2 near), start position as fractions
// of the board, and the bank it shows.
struct Place {
  int L = 0;
  double x = 0, y = 0;
  int bank = 0;
};

// A rain layer, back to front: streak length in dots, speed in rows a second, opacity.
struct Drop {
  int segs = 0;
  double speed = 0;
  double alpha = 0;
};

// A snowflake size class: fall speed px/s, sway amplitude px, opacity.
struct FlakeClass {
  double fall = 0, sway = 0, alpha = 0;
};

// A dot of a crystal or star pattern: rows down, half-columns across (p/2 each), weight.
struct CrystalDot {
  int row = 0;
  int half = 0;
  double weight = 1;
};

// A per-weather colour table: one row per kind in raw-value order (clear, partly, cloudy,
// rain, snow), read through pick3 so that cross-fades blend the rows.
using Rows = std::array<Double3, 5>;

// The four parts a puff is drawn in, each one instance: body, belly, base band and rim.
inline constexpr int PUFF_LAYERS = 4;
inline constexpr int PLACE_COUNT = 31;

struct Tables {
  std::array<Double2, 2> SIZE;  // puff width, height by size class
  std::array<double, 3> CV;     // drift px/s by depth layer
  // The banks, each sorted by dy ascending (stable), and the box (minX, minY, maxX, maxY)
  // around each bank's puffs.
  std::array<std::vector<Member>, 10> BANKS;
  std::array<Double4, 10> BOX;
  std::array<Place, PLACE_COUNT> PLACES;

  Rows TOP_DAY, HOR_DAY, TOP_NIGHT, HOR_NIGHT, TOP_MOON, HOR_MOON;
  Rows BODY_DAY, BELLY_DAY, BASE_DAY, RIM_DAY;
  Rows BODY_NIGHT, BELLY_NIGHT, BASE_NIGHT, RIM_NIGHT;

  Double3 DUSK_RED, DUSK_UNDER, DUSK_RIM, DUSK_BELLY, MOON_RIM, MOON_BODY, BANK_LIT, BOLT, BOLT_TIP;
  Double3 SUN_RIM;  // the sun's glow on cloud rims

  // Per puff layer k (0 body, 1 belly, 2 base, 3 rim) or depth layer L.
  std::array<double, 4> darkening;
  std::array<std::array<double, 4>, 3> haze;  // [L][k], toward the horizon colour
  std::array<double, 3> underglow;            // dusk underglow, k 0...2
  std::array<double, 3> moonglow;             // moon body glow, k 0...2
  std::array<double, 4> lift;                 // lightning lift by k

  std::array<Drop, 3> DROP;
  Double3 tailNight, tailDay, headNight, headDay;  // rain streaks
  Double3 splashNight, splashDay;
  std::array<double, 3> splashAlpha;  // by splash phase

  std::array<std::array<int, 2>, 6> HEX;  // lattice directions (rows, half-columns)
  std::array<std::vector<CrystalDot>, 3> CRYSTAL;
  std::array<FlakeClass, 3> FLAKE;
  std::array<Double3, 3> starTints;
};

const Tables& tables();

// The bank a place shows, in its sorted order.
inline const std::vector<Member>& bankOf(const Place& place) {
  return tables().BANKS[static_cast<std::size_t>(place.bank)];
}

// Whether a dot of the big crystal turns with its flake: every dot of its two outer rings.
inline bool turns(const CrystalDot& dot) {
  return std::abs(dot.row) > 1 || std::abs(dot.half) > 3;
}

}  // namespace marquo::Weather
