#pragma once
// The thermometer's colour stops and seven-segment digit table.
#include <array>
#include <string_view>

namespace marquo::Thermo {

// One colour stop a 5 degrees Celsius from -20 to 40, RGB 0...1.
inline constexpr std::array<std::array<double, 3>, 13> TONES{{
    {0.22, 0.33, 1.0},  // -20
    {0.24, 0.5, 1.0},   // -15
    {0.3, 0.68, 1.0},   // -10
    {0.45, 0.82, 1.0},  // -5
    {0.55, 0.9, 0.98},  // 0
    {0.8, 0.93, 1.0},   // 5
    {0.88, 1.0, 0.84},  // 10
    {1.0, 0.95, 0.7},   // 15
    {1.0, 0.87, 0.47},  // 20
    {1.0, 0.74, 0.29},  // 25
    {1.0, 0.58, 0.24},  // 30
    {1.0, 0.4, 0.25},   // 35
    {1.0, 0.24, 0.32},  // 40
}};

// The segments each digit lights: a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle. Indexed by the digit's value.
inline constexpr std::array<std::string_view, 10> SEGS{
    "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg",
};

}  // namespace marquo::Thermo
