#pragma once
// The weather layer the sky effect draws over itself when the sign has a weather plan: banks
// of cloud puffs that drift across the board and take their colours from the weather, the time
// of day, the sun, the moon and lightning, and on the staggered LED lattice rain with splashes,
// lightning bolts, falling snow crystals and twinkling stars.
//
// Instance order of a build: four parts of every cloud puff, two dots per rain streak segment,
// the splash droplets, 18 bolt dots, the snow shares, the star dots. Everything is a pure
// function of the inputs and engine time; a build keeps two single-entry caches (the frame of
// the last time asked for and the bolt of the last flash) that only avoid recomputation, so
// each build belongs to one renderer and is used from the thread that encodes its frames.
#include <array>
#include <vector>

#include "engine/effects/effects.h"
#include "engine/effects/sky/sky_weather.h"

namespace marquo::Weather {

// The five kinds the layer adds after the sky's own, in kind order: the rim parts of the big
// and small puff, their band parts, and the LED dot of radius 16.
std::vector<Kind> kinds();

// The layer for a canvas and the sky's atlas (`base` = the kind index of kinds()[0]), drawing
// `plan` with the sky's light, body and sun-position functions. Called once per atlas bake.
// The geometry's lattice spacing (`grid`) must be positive.
Built build(const Geo& geo, const Baked& baked, int base, const WeatherPlan& plan, const SkyInputs& sky);

// The LED lattice point nearest to (x, y).
Double2 snap(const Geo& geo, double x, double y);

// The sky gradient's top and horizon colours for weights wt, the day weight and the moonlight.
Ground ground(const std::array<double, 8>& wt, double day, double moon);

}  // namespace marquo::Weather
