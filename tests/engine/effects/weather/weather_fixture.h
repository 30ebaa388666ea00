#pragma once
// A weather layer built the way the sky builds it, with sky inputs a test sets by hand: a
// fixed light, an optional sun or moon, a fixed sun-glow position and moon strength.
#include <memory>
#include <optional>

#include "engine/effects/sky/sky_layout.h"
#include "engine/effects/weather/layer.h"
#include "engine/effects/weather/program.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo::testing {

struct SkyByHand {
  Weather::Light light{1, 0, 0};  // full day
  std::optional<Double3> body;    // none up
  double sunX = 0;
  double moon = 0.3;
  int lightCalls = 0;
};

// A canvas with the LED lattice of a sign whose dots are 12 px apart.
inline Geo board(double w, double h, std::optional<double> ar = std::nullopt) {
  Geo geo = canvas(w, h);
  if (ar) geo.ar = *ar;
  geo.grid = {12, 10.392304845413264};
  return geo;
}

inline WeatherPlan steady(WeatherKind kind) {
  return WeatherPlan(kind, std::nullopt, -1000000);
}

struct Layer {
  Layer(const Geo& g, const WeatherPlan& plan, const SkyByHand& by = {})
      : geo(g), sky(std::make_unique<SkyByHand>(by)) {
    geo.wx = plan;
    kinds = Effects::sky().kinds(geo, std::nullopt);
    baked = bakedFor(kinds);
    SkyByHand* hand = sky.get();
    Weather::SkyInputs inputs{
        .light =
            [hand](double) {
              ++hand->lightCalls;
              return hand->light;
            },
        .body = [hand](double) { return hand->body; },
        .sunX = [hand](double) { return hand->sunX; },
        .moon = sky->moon,
    };
    program = std::make_unique<Weather::Program>(geo, baked, Effects::SKY_KINDS, plan, inputs);
  }

  const Weather::Program::Ranges& ranges() const { return program->ranges(); }
  double alpha(int i, double t) const { return static_cast<double>(program->col(i, t)[3]); }
  bool shown(int i, double t) const { return program->xf(i, t) != HIDE; }
  // Where instance i's LED dot is centred (the anchor of a dot drawn p/32 large).
  Double2 centre(int i, double t) const {
    const Float4 xf = program->xf(i, t);
    const auto k = static_cast<std::size_t>(program->kindOf()[static_cast<std::size_t>(i)]);
    const double s = static_cast<double>(xf[0]);
    return {static_cast<double>(xf[2]) + s * baked.ax[k], static_cast<double>(xf[3]) + s * baked.ay[k]};
  }

  Geo geo;
  std::unique_ptr<SkyByHand> sky;  // read by the layer's sky inputs; change it, then ask another t
  std::vector<Kind> kinds;
  Baked baked;
  std::unique_ptr<Weather::Program> program;
};

}  // namespace marquo::testing
