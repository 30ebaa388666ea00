/*
 * Turns the frame time, the laid text and the view size into the lattice's extent and the text's
 * origin. Margin, motion and drift are settled first, because the origin is summed from them.
 * Orbit and drift are rounded in pixels and only then divided by the scale, so they move by whole
 * pixels though kept in points.
 */
#include "engine/core/placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace marquo {

std::int64_t Placement::orbitSteps(double pitch, double scale) {
  // The orbit's circle is about pi × pitch pixels round, so 10 pixels give 31 steps; the floor
  // keeps the modulus above zero.
  return std::max<std::int64_t>(12, std::llround(std::numbers::pi * pitch * scale));
}

std::int64_t Placement::orbitStep(const FrameState& st, double pitch, double scale) {
  const double x = st.t - st.since - 300;
  if (x < 0) return -1;
  const auto n = orbitSteps(pitch, scale);
  const double minutes = std::floor(x / 60);
  return static_cast<std::int64_t>(std::fmod(minutes, static_cast<double>(n)));
}

std::array<float, 2> Placement::spacing(float dx) {
  float dy = 0.866f * dx;
  // A whole dx of 10 gives 8.66, rounded to 9; at 10.5 the rows stay about 9.09 apart.
  if (std::fabs(dx - std::round(dx)) <= 0.01f) dy = std::round(dy);
  return {dx, dy};
}

namespace {

// The text's motion offset (points) and start-up fade at the frame's time.
void moveAndFade(Placement& at, const FrameState& st, const Geometry& g) {
  const Block& block = *st.block;
  const double amp = g.motion.amp, dur = g.motion.dur;
  const double el = st.t - st.cue;
  const double fadeIn = std::min(1.0, st.t / 1.2);
  if (amp == 0) {
    at.motion = 0;
    at.fade = block.twinkle == Twinkle::Off && block.effect == EffectKey::None ? 1 : fadeIn;
  } else if (g.motion.swing) {
    at.motion = amp * std::cos(std::numbers::pi * el / dur);
    at.fade = fadeIn;
  } else {
    const double q = el / dur;
    // Slides from +amp to −amp, then jumps back: with amp 30 and q 1.25 the offset is 15.
    at.motion = amp - 2 * amp * (q - std::trunc(q));
    at.fade = fadeIn;
  }
}

// Where the laid text's origin lies at the sign's place, drift and motion included.
void placeText(Placement& at, const FrameState& st, const Geometry& g, double W, double H) {
  const Laid& L = g.laid;
  const double amp = g.motion.amp, m = at.margin;
  const double cx = L.centreX();
  double x = 0, y = 0;
  switch (st.place.now) {
    case 1:
      // Taking amp off here lets the swing's furthest right reach the margin without crossing it.
      x = W - m - L.w + at.driftX - amp;
      y = H - m - (L.h + L.top);
      break;
    case 2:
      x = m + at.driftX + amp;
      y = m - L.top;
      break;
    default:
      x = at.driftX + W / 2 - cx;
      y = H / 2 - L.cy;
      break;
  }
  // A slide overrides the place's x and runs about the centre; the place still sets y.
  if (amp > 0 && !g.motion.swing) x = W / 2 - cx;
  at.restX = x;
  at.X = x + at.motion;
  at.Y = y + at.driftY;
}

}  // namespace

std::array<double, 2> Placement::driftPixels(const FrameState& st, double H, double scale) {
  if (!st.textDrift) return {0, 0};
  return {std::round(H * 0.014 * std::sin(2 * std::numbers::pi * st.t / 613) * scale),
          std::round(H * 0.014 * std::sin(2 * std::numbers::pi * st.t / 431) * scale)};
}

Placement Placement::of(const FrameState& st, const Geometry& g, double W, double H, double scale,
                        std::pair<int, int> full) {
  Placement at;
  at.margin = 0.07 * H;

  // The lattice, in 32-bit floats as the shaders see it, centred on the view with two dots of
  // overhang on every side.
  at.dx = static_cast<float>(scale * g.pitch * 1.075);
  at.dy = spacing(at.dx)[1];
  // Halving before the ceiling keeps the count even and the lattice symmetric: 1925 pixels at dx
  // 10 give 2 × 97 + 4 = 198.
  at.columns = 2 * std::ceil((static_cast<float>(full.first) / 2) / at.dx) + 4;
  at.rows = 2 * std::ceil((static_cast<float>(full.second) / 2) / at.dy) + 4;

  // A circle of half a dot pitch, one whole-pixel step a minute.
  const auto step = orbitStep(st, g.pitch, scale);
  // Before the orbit starts the angle is 0, as at step 0, so the offset begins without a jump.
  const double angle = step < 0 ? 0
                                : 2 * std::numbers::pi * static_cast<double>(step) /
                                      static_cast<double>(orbitSteps(g.pitch, scale));
  const double r = 0.5 * g.pitch * scale;
  at.orbitX = std::round(r * (1 - std::cos(angle))) / scale;
  at.orbitY = -std::round(r * std::sin(angle)) / scale;

  moveAndFade(at, st, g);
  if (g.motion.amp == 0) {
    const auto drift = driftPixels(st, H, scale);
    at.driftX = drift[0] / scale;
    at.driftY = drift[1] / scale;
  }
  placeText(at, st, g, W, H);
  return at;
}

}  // namespace marquo
