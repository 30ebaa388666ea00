#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/core/board_fixture.h"

namespace marquo::testing {
namespace {

// The dot lattice of a frame as the board shader lays it: dot (i, j) of the centred lattice.
struct Lattice {
  double cx, cy, dx, dy;
  double x(double i, double j) const { return cx + (i + 0.5 * (std::fmod(std::fabs(j), 2.0))) * dx; }
  double y(double j) const { return cy + j * dy; }
};

Lattice latticeOf(const Renderer& renderer, double pitch) {
  const double dx = static_cast<float>(renderer.scale * pitch * 1.075);
  double dy = 0.866f * static_cast<float>(dx);
  if (std::fabs(dx - std::round(dx)) <= 0.01) dy = std::round(dy);
  return {renderer.full.first / 2.0, renderer.full.second / 2.0, dx, dy};
}

TEST_F(GpuBoard, LitDotsSitOnTheHexLatticeWhereTheTextIsAndNowhereElse) {
  Renderer renderer(sShared, 480, 270, 2);
  FrameState st = frameOf(stillBlock("HI"), renderer);
  st.look->dots = 5;
  const Picture picture = draw(renderer, st);
  picture.keep("still_text");
  const Geometry& g = *renderer.geom;
  const Lattice lattice = latticeOf(renderer, g.pitch);

  // The text's box on the board, grown by its glow.
  const double x0 = 2 * (240 - g.laid.centreX()), y0 = 2 * (135 - g.laid.cy);
  const double grow = 2 * (3 * g.pitch + 3 * g.blur);
  const int bx0 = static_cast<int>(x0 - grow), bx1 = static_cast<int>(x0 + 2 * g.laid.w + grow);
  const int by0 = static_cast<int>(y0 + 2 * g.laid.top - grow), by1 = static_cast<int>(y0 + 2 * (g.laid.top + g.laid.h) + grow);
  int brightest = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool inside = x >= bx0 && x < bx1 && y >= by0 && y < by1;
      if (inside) brightest = std::max(brightest, picture.at(x, y));
      else ASSERT_LE(picture.at(x, y), 24) << x << "," << y;  // unlit dots and gaps only
    }
  EXPECT_GE(brightest, 200);

  // Inside the text, even and odd rows alike, the dots' centres are bright and the gaps
  // between neighbouring dots dark.
  for (int parity = 0; parity < 2; ++parity) {
    SCOPED_TRACE(parity ? "odd rows" : "even rows");
    double centres = 0, gaps = 0;
    for (int j = -40; j <= 40; ++j) {
      if (std::abs(j % 2) != parity) continue;
      const double y = lattice.y(j);
      if (y < by0 || y >= by1) continue;
      for (int i = -60; i <= 60; ++i) {
        const double x = lattice.x(i, j);
        if (x < bx0 || x + lattice.dx >= bx1) continue;
        centres += picture.at(static_cast<int>(x), static_cast<int>(y));
        gaps += picture.at(static_cast<int>(x + lattice.dx / 2), static_cast<int>(y));
      }
    }
    EXPECT_GT(centres, 2 * gaps);
  }
}

}  // namespace
}  // namespace marquo::testing
