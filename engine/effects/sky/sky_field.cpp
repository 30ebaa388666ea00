/*
 * Computes the uniforms of the sky background for one moment. A clock made for each call supplies
 * the light weights and the body's place. Without a weather plan or layer the gradient comes from
 * the fixed colours alone; otherwise the layer's ground colours are warmed by dusk, greyed by bad
 * weather and joined by cloud tint, snow line and veil.
 */
#include "engine/effects/sky/sky_field.h"

#include <cassert>

#include "engine/effects/particles.h"
#include "engine/effects/sky/sky_clock.h"
#include "engine/effects/sky/sky_colors.h"
#include "engine/effects/sky/sky_weather.h"

namespace marquo {

// Sums the rows channel by channel, scaled by the first five of the eight weights; the other three
// are ignored. Half clear and half cloudy averages rows 0 and 2.
Double3 pick3(const std::array<double, 8>& w, std::span<const Double3> rows) {
  assert(rows.size() >= 5);
  Double3 sum{0, 0, 0};
  for (std::size_t k = 0; k < 5; ++k) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += w[k] * rows[k][c];
  }
  return sum;
}

namespace Effects {
namespace {

double lum(const Double3& c) {
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// Bad weather greys the sky toward a cold grey of the same brightness.
Double3 greyed(const Double3& c, double g) {
  const double l = lum(c);
  return mix3(c, {l * 0.86, l * 0.95, l * 1.12}, g);
}

Float4 vec(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

}  // namespace

FieldUniforms skyField(const Geo& geo, double t, const std::optional<Wall>& wall,
                       const std::optional<SkyDay>& day, const Weather::Layer* weather) {
  const SkyClock clock(geo, wall, day);
  const auto [dayWeight, dusk, night, dark] = clock.light(clock.tod(t));
  (void)night;
  const double w = geo.w, h = geo.h;

  FieldUniforms u;
  u.kind = SKY_FIELD;
  u.size = {static_cast<float>(w), static_cast<float>(h)};
  const std::optional<Effects::Band> band = geo.room ? geo.room->band : std::nullopt;
  u.v0 = vec(dusk, dark, clock.sunX(t), 0.22 * h * (band ? band->size : 1));
  // The band's height and its on flag travel in the fourth components of c0 and c1, so both the
  // plain and the weather branch must pack them.
  const double bandY = band ? h * band->y : 0;
  const double bandOn = band ? 1 : 0;
  u.c4 = band ? vec(w * band->x, w * band->half, 0, 0) : Float4{};

  const Weather::Layer* layer = weather;
  if (!geo.wx || !layer) {
    const SkyGradient& g = G();
    const Double3 top = mix3(mix3(g.nightTop, g.dayTop, dayWeight), g.duskTop, 0.8 * dusk);
    // The horizon blends toward the finished top, so top has to be computed first; at full dusk it
    // is 60% top colour.
    const Double3 hor = mix3(mix3(g.nightHor, g.dayHor, dayWeight), top, 0.6 * dusk);
    u.c0 = rgba(top, bandY);
    u.c1 = rgba(hor, bandOn);
    return u;
  }

  const std::array<double, 8> wt = geo.wx->weights(t);
  const auto body = clock.body(t);
  const double moonlight = clock.moonlight(t) * (1 - dayWeight);
  const Weather::Ground ground = layer->ground(wt, dayWeight, moonlight);
  // Rain and snow are left out, so they get no dusk colour, and a fully cloudy sky keeps only 0.15
  // of it.
  const double duskHere = dusk * (0.8 * wt[0] + 0.9 * wt[1] + 0.15 * wt[2]);
  const double grey = dusk * (0.3 * wt[2] + 0.6 * wt[3] + 0.75 * wt[4]);
  const Double3 top = greyed(mix3(ground.top, G().duskTop, duskHere), grey);
  const Double3 hor = greyed(ground.hor, grey);
  u.c0 = rgba(top, bandY);
  u.c1 = rgba(mix3(hor, top, 0.6 * dusk), bandOn);

  static constexpr std::array<Double3, 5> TINTS{{
      {1.0, 0, 1.0},      // clear
      {1.2, 0, 1.1},      // partly
      {0.95, 1.0, 0.45},  // cloudy
      {0.14, 0.6, 0.28},  // rain
      {0.16, 0.6, 0.28},  // snow
  }};
  u.c2 = rgba(pick3(wt, TINTS), 1);

  const double settled = std::clamp(geo.wx->settled(t) / 900, 0.0, 1.0);
  // The line deepens as settled goes from 0 to 900: in full snow with h = 100 it grows from 3.3 to
  // 6 px.
  const double snowLine = 0.06 * h * wt[4] * (0.55 + 0.45 * smoothstep01(settled));
  u.v1 = vec(1 - wt[0] - wt[1], (wt[0] + wt[1]) * dayWeight, snowLine, 1 - dayWeight);

  // With neither sun nor moon up, c3 keeps its initial value.
  if (body) {
    const bool sun = (*body)[2] != 0;
    const double veil = sun ? dayWeight * (0.025 * wt[2] + 0.012 * wt[3] + 0.03 * wt[4])
                            : moonlight * (0.18 * wt[2] + 0.18 * wt[4]);
    u.c3 = vec((*body)[0], (*body)[1], veil, sun ? 1 : 0);
  }
  return u;
}

}  // namespace Effects

}  // namespace marquo
