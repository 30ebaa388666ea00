/*
 * Scatters snowflakes once, then works out for each frame where each share of a flake's light
 * falls and how strongly. The constructor lays out flakes, dots and shares; after that the object
 * does not change, and all motion is computed afresh from the frame's time. For each frame fill
 * has to run before xf and col, because place reads the corners and ring places that fill stores
 * in the Frame. Index j names the same share in xf, col and the block appended to kindOf.
 */
#include "engine/effects/weather/snow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/effects/particles.h"
#include "engine/effects/weather/tables.h"

namespace marquo::Weather {
namespace {

constexpr double TAU = 2 * std::numbers::pi;

// Wraps a negative v up into the span, where std::fmod would keep its sign: floorMod(-5, 40) is -5
// + 40 = 35.
double floorMod(double v, double span) {
  return v - std::floor(v / span) * span;
}

}  // namespace

// The five draws per flake come from a sequence shared with the caller, so adding, dropping or
// reordering one changes every later flake and whatever is drawn afterwards. hs is hashed from the
// index and takes nothing from that sequence. The board is kept by reference and must outlive this
// object.
Snow::Snow(const Board& board, SeededRandom& random, std::vector<int>& kindOf) : mBoard(board) {
  const Tables& tb = tables();
  const int small = Effects::count(140, board.ar);
  const int middle = Effects::count(70, board.ar);
  // Even the smallest board has eight big crystals.
  const int big = std::max(8, static_cast<int>(std::round(14 * board.ar)));
  const int total = small + middle + big;
  for (int f = 0; f < total; ++f) {
    Flake flake;
    flake.x0 = random.next() * board.w;
    flake.y0 = random.next() * board.h;
    flake.ph1 = random.next() * TAU;
    flake.fr = 0.08 + 0.14 * random.next();
    flake.ph2 = random.next() * TAU;
    flake.hs = hash3(f, 31, 1);
    flake.cls = f < small ? 0 : f < small + middle ? 1 : 2;
    mFlakes.push_back(flake);
    for (const CrystalDot& c : tb.CRYSTAL[static_cast<std::size_t>(flake.cls)]) {
      Dot dot{f, c.row, c.half, c.weight, flake.cls == 2 && turns(c), 0, 0};
      if (dot.turning) {
        // Recover ring and direction from the position. Along row 0 a ring step is two
        // half-columns, so {0, -4} is on ring 2, and dividing by 2 gives {0, -2}, direction 3.
        dot.ring = c.row == 0 ? std::abs(c.half) / 2 : std::abs(c.row);
        for (int j = 0; j < 6; ++j) {
          const auto& hex = tb.HEX[static_cast<std::size_t>(j)];
          if (hex[0] == c.row / dot.ring && hex[1] == c.half / dot.ring) dot.dir = j;
        }
      }
      const int e = static_cast<int>(mDots.size());
      if (dot.turning) {
        dot.turn = static_cast<int>(mTurning.size());
        mTurning.push_back(e);
      }
      // A big crystal has 7 still and 12 turning dots, so 7 * 4 + 12 * 8 = 124 shares; a middle
      // one has 28 and a small one 4.
      for (int q = 0; q < (dot.turning ? 8 : 4); ++q) mShares.push_back({e, q});
      mDots.push_back(dot);
    }
  }
  kindOf.insert(kindOf.end(), mShares.size(), board.led);
}

Double2 Snow::flakeAt(int f, double t) const {
  const Flake& flake = mFlakes[static_cast<std::size_t>(f)];
  const FlakeClass& c = tables().FLAKE[static_cast<std::size_t>(flake.cls)];
  // Drift right in a slowly pulsing wind, sway, fall, and come back at the left and top.
  const double gust = 12 * (1 - std::cos(0.07 * t));
  // The gust changes by at most 0.84 px/s against the steady 5, so the wind slackens but does not
  // turn back.
  const double x = flake.x0 + (0.4 + 0.3 * flake.cls) * (5 * t + gust) +
                   c.sway * std::sin(TAU * flake.fr * t + flake.ph1) + 20;
  const double y = flake.y0 + c.fall * t + 20;
  // With the 20 added above, the wrap runs from -20 to 20 past the far edge, so a flake changes
  // sides while its centre is off the board.
  return {floorMod(x, mBoard.w + 40) - 20, floorMod(y, mBoard.h + 40) - 20};
}

double Snow::spin(int f, double t) const {
  const Flake& flake = mFlakes[static_cast<std::size_t>(f)];
  if (flake.hs < 0.5) return 0.25 * std::sin(TAU * (0.1 + 0.2 * flake.hs) * t + flake.ph1);  // rocking
  // Speed grows with hs while the direction flips at 0.75: hs 0.6 turns at 0.17 rad/s, hs 0.9 at
  // -0.32.
  const double v = (flake.hs - 0.5) * 0.5 + 0.12;
  return flake.ph1 + t * (flake.hs < 0.75 ? v : -v);
}

void Snow::fill(Frame& frame) const {
  const double t = frame.t;
  frame.flakes.resize(mFlakes.size());
  for (std::size_t f = 0; f < mFlakes.size(); ++f) {
    const Flake& flake = mFlakes[f];
    const Double2 at = flakeAt(static_cast<int>(f), t);
    FlakeAt& out = frame.flakes[f];
    out.x = at[0];
    out.y = at[1];
    out.spin = flake.cls == 2 ? spin(static_cast<int>(f), t) : 0;
    out.sparkle = 0;
    if (flake.cls == 1) {
      // The clamp comes before the power because 14 is even: a negative sine would otherwise glint
      // too, twice per period.
      out.sparkle = std::pow(std::max(0.0, std::sin(0.9 * t + flake.ph2)), 14) * (1 - frame.L.day) * 0.5;
    }
    // Dots sit at whole lattice steps from the centre, so one set of corner shares serves the
    // entire crystal.
    for (int corner = 0; corner < 4; ++corner) {
      const Mesh::Share share = mBoard.mesh.splat(corner, at[0], at[1]);
      out.corners[static_cast<std::size_t>(corner)] = {share.x, share.y, share.weight, gamma(share.weight)};
    }
  }
  // Walk each ring as a hexagon of ringLen points; a dot lies between two of them.
  frame.rings.resize(mTurning.size());
  for (std::size_t r = 0; r < mTurning.size(); ++r) {
    const Dot& dot = mDots[static_cast<std::size_t>(mTurning[r])];
    const int ringLen = 6 * dot.ring;
    // On ring 2 there are 12 points; direction 1 starts at point 2, and a spin of TAU / 24 adds
    // half a point, giving e = 2.5, g0 = 2 and u = 0.5. Spin can be negative, hence floorMod.
    const double e = floorMod(
        frame.flakes[static_cast<std::size_t>(dot.f)].spin / TAU * ringLen + dot.dir * dot.ring, ringLen);
    const double g0 = std::floor(e);
    RingAt& out = frame.rings[r];
    // Rounding can make floorMod return ringLen itself for a tiny negative input; the remainder
    // brings that back to point 0.
    out.g0 = static_cast<int>(g0) % ringLen;
    out.u = e - g0;
    out.brightHere = gamma(1 - out.u);
    out.brightNext = gamma(out.u);
  }
}

Snow::Lit Snow::place(const Share& share, const Frame& frame) const {
  const Dot& dot = mDots[static_cast<std::size_t>(share.e)];
  const Corner& corner =
      frame.flakes[static_cast<std::size_t>(dot.f)].corners[static_cast<std::size_t>(share.q % 4)];
  const double p = mBoard.p(), dy = mBoard.dy();
  if (!dot.turning)
    return {corner.x + dot.half * p / 2, corner.y + dot.row * dy, corner.weight, corner.bright};

  const RingAt& at = frame.rings[static_cast<std::size_t>(dot.turn)];
  const int ring = dot.ring;
  const bool here = share.q <= 3;
  const int g = here ? at.g0 : (at.g0 + 1) % (6 * ring);
  const auto side = static_cast<std::size_t>(g / ring);
  const int step = g % ring;
  const auto& hex = tables().HEX;
  const auto& from = hex[side];
  const auto& to = hex[(side + 1) % 6];
  // Go from one hexagon corner towards the next. On ring 2, point 3 is side 1, step 1: row 2 * 1 +
  // 1 * 0 = 2, half 2 * 1 + 1 * -2 = 0.
  const int row = ring * from[0] + step * (to[0] - from[0]);
  const int half = ring * from[1] + step * (to[1] - from[1]);
  return {corner.x + half * p / 2, corner.y + row * dy, corner.weight * (here ? 1 - at.u : at.u),
          corner.bright * (here ? at.brightHere : at.brightNext)};
}

Float4 Snow::xf(int j, const Frame& frame) const {
  if (!(frame.wt[4] > 0.001)) return HIDE;  // as the frame fills it
  const Lit lit = place(mShares[static_cast<std::size_t>(j)], frame);
  if (lit.weight <= 0.002) return HIDE;
  return mBoard.dot(lit.x, lit.y);
}

// The opacity is capped at 1 before the weather weight, edge fade and share brightness are
// applied, so a glint cannot cancel those fades. The edge fade uses the flake's centre, which
// keeps a crystal evenly lit.
Float4 Snow::col(int j, const Frame& frame) const {
  if (!(frame.wt[4] > 0.001)) return HIDE;  // as the frame fills it
  const Share& share = mShares[static_cast<std::size_t>(j)];
  const Dot& dot = mDots[static_cast<std::size_t>(share.e)];
  const Flake& flake = mFlakes[static_cast<std::size_t>(dot.f)];
  const FlakeAt& centre = frame.flakes[static_cast<std::size_t>(dot.f)];
  const double day = frame.L.day;
  const double sparkle = centre.sparkle;
  const double bright = flake.cls == 0 ? 0.25 + 0.75 * day : flake.cls == 1 ? 0.6 + 0.4 * day : 1;
  const Double3 base{(214 + 36 * day) / 255, (222 + 29 * day) / 255, 1};
  const Double3 rgb{base[0] + sparkle * (1 - base[0]), base[1] + sparkle * (1 - base[1]), 1};
  // gamma of a product is the product of the gammas: the corner's and, for a turning dot, its
  // ring share's, each worked out once a frame.
  const double alpha = std::min(1.0, (dot.weight + sparkle) *
                                         tables().FLAKE[static_cast<std::size_t>(flake.cls)].alpha * bright) *
                       frame.wt[4] * mBoard.vfade(centre.y) * place(share, frame).bright;
  return Effects::rgba(rgb, alpha);
}

}  // namespace marquo::Weather
