#pragma once
// The four day-phase weights of a moment, shared by the sky scene and the weather layer.
#include <array>
#include <span>

namespace marquo::Effects {

// Weights 0...1 in the order day, dusk, night, dark, for `t` seconds after local midnight and
// `day` = [rise, set, noon, polar] of a SkyDay (polar as a number). `day` holds at least four
// numbers (a caller error otherwise). A polar day gives [1, 0, 0, 0], a polar night
// [0, 0, 1, 1]; otherwise the weights follow the minutes from the nearer horizon, mirrored
// around sunrise and sunset.
std::array<double, 4> skyAt(std::span<const double> day, double t);

}  // namespace marquo::Effects
