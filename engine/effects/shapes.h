#pragma once
// The unit paths of the effects' sprite shapes, in a unit box around the origin, y downwards.
// Each is built once on first use (safely from any thread, since sprites may be drawn on a
// renderer's bake queue) and never changes.
#include <array>

#include "platform/draw/path.h"

namespace marquo::Shapes {

// The sine of 45 degrees.
inline constexpr double S45 = 0.7071067811865476;

// A closed five-pointed star: ten points, outer radius 0.5, inner 0.21, from the top point
// (0, -0.5) clockwise in steps of 36 degrees.
const draw::Path& star();

// A closed heart with its tip at (0, 0.42) and its lobes reaching y = -0.42.
const draw::Path& heart();

// Four snowflakes of open line segments, each with six arms at k * 60 degrees.
const std::array<draw::Path, 4>& flakes();

}  // namespace marquo::Shapes
