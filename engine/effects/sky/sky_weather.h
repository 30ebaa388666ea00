#pragma once
// What the sky scene asks of the weather layer it draws over itself when the sign has a
// weather plan: five more sprite kinds, a block of instances built once per atlas with the
// sky's light, body and sun-position functions, the nearest point of the LED lattice for the
// stars, and the gradient colours for the weather.
//
// The catalogue's sky draws the weather layer (`layer`); a sky made without one draws its plain
// scene and plain gradient even when a plan is given (the plan then changes neither its kinds
// nor its instances).
#include <functional>
#include <optional>
#include <vector>

#include "engine/effects/effects.h"

namespace marquo::Weather {

// The sky light at a moment: the first three day-phase weights.
struct Light {
  double day = 0, dusk = 0, night = 0;
};

// What the sky hands the layer when it builds it; all functions take engine seconds.
struct SkyInputs {
  std::function<Light(double)> light;
  // The sun or moon above the horizon: (x, y, 1 for the sun or 0 for the moon); none when
  // neither is up.
  std::function<std::optional<Double3>(double)> body;
  std::function<double(double)> sunX;  // the sun's share of the day across the canvas, px
  double moon = 0.3;                   // the moon's lit fraction
};

// The layer's instances for one atlas. Indices are relative to the layer's first instance.
struct Built {
  std::vector<int> kindOf;                              // kind of every instance; also the count
  std::function<Float4(int, double)> xf;                // transform of instance i at t; HIDE hides
  std::function<Float4(int, double)> col;               // colour of instance i at t
  std::function<double(double, double, double)> shade;  // cloud cover 0...1 at (x, y) and t
};

// The sky gradient's top and horizon colours for the weather.
struct Ground {
  Double3 top{0, 0, 0};
  Double3 hor{0, 0, 0};
};

// The number of kinds the layer adds after the sky's own; its LED dot (radius 16 px) is the
// last of them, which the sky's stars use under a weather plan.
inline constexpr int LAYER_KINDS = 5;

struct Layer {
  std::function<std::vector<Kind>()> kinds;  // LAYER_KINDS kinds, in kind order
  // Built once per atlas; `base` is the kind index of the layer's first kind.
  std::function<Built(const Geo&, const Baked&, int base, const WeatherPlan&, const SkyInputs&)> build;
  // The LED lattice point nearest to (x, y).
  std::function<Double2(const Geo&, double x, double y)> snap;
  // For the weights of WeatherPlan::weights, the day weight and the moonlight.
  std::function<Ground(const std::array<double, 8>&, double day, double moon)> ground;
};

// The weather layer, defined beside its program; made on first use and never changed.
const Layer& layer();

}  // namespace marquo::Weather

namespace marquo::Effects {

// The sky effect drawing `weather` under a weather plan (none: the plain scene and gradient
// whatever the plan). The catalogue's sky is the one drawing Weather::layer().
Def skyWith(const Weather::Layer* weather);

}  // namespace marquo::Effects
