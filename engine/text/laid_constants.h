#pragma once
// Engine constants shared by the layouts, the frame state and the renderer.
#include <array>
#include <cstdint>
#include <utility>

namespace marquo::K {

// LED dot rows per dot-size setting 1 to 5.
inline constexpr std::array<std::pair<std::int64_t, int>, 5> DOT_ROWS{
    {{1, 135}, {2, 111}, {3, 91}, {4, 73}, {5, 59}}};

// The rows of a dot-size setting; a setting outside the table counts as 91 rows.
int dotRows(std::int64_t dots);

// The mean brightness of a sparkling dot: 1 − Γ(8.5) / (Γ(9) × √π), worked out once on first
// use through the log-gamma function (≈ 0.8036193847656246).
double sparkleMean();

// The size steps of the clock and the countdown strip, rising.
inline constexpr std::array<double, 5> CLOCK_STEPS{0.55, 0.7, 0.85, 1.0, 1.25};

}  // namespace marquo::K
