#pragma once
// Small fixed vectors shared by the effects and the renderer. Float4 is laid out as the GPU
// reads a vec4 (four packed 32-bit floats), so instance records can be copied as they stand.
#include <array>

namespace marquo {

using Float4 = std::array<float, 4>;
using Double2 = std::array<double, 2>;
using Double3 = std::array<double, 3>;
using Double4 = std::array<double, 4>;

}  // namespace marquo
