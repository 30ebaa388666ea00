#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;

TEST(ConfettiEffect, PiecesScaleWithTheAreaAndAreDrawnInFront) {
  EXPECT_TRUE(Effects::front().contains("confetti"));
  EXPECT_EQ(build(Effects::confetti(), canvas(400, 300)).inst.n, 78);    // ar 0.6
  EXPECT_EQ(build(Effects::confetti(), canvas(1280, 720)).inst.n, 390);  // ar 3
  const auto kinds = Effects::confetti().kinds(canvas(400, 300), std::nullopt);
  ASSERT_EQ(kinds.size(), 16u);
  EXPECT_NEAR(kinds[0].r - kinds[0].l, 20 * 0.6 / 7.6, 1e-9);
  EXPECT_NEAR(kinds[7].r - kinds[7].l, 20, 1e-9);
  EXPECT_NEAR(kinds[7].b - kinds[7].t, 10, 1e-9);
  EXPECT_NEAR(kinds[15].r - kinds[15].l, 14, 1e-9);
  EXPECT_NEAR(kinds[15].b - kinds[15].t, 14, 1e-9);
}

constexpr std::array<double, 3> SCALES{0.6, 0.9, 1.2};

// Where piece i's anchor lands at t, read back through the kind it shows then, and its scale.
std::array<double, 3> where(const testing::Built& built, int i, double t) {
  const auto k = static_cast<std::size_t>(built.inst.kind(i, t, nullptr));
  const Float4 xf = built.inst.xf(i, t, nullptr);
  const double c = static_cast<double>(xf[0]), s = static_cast<double>(xf[1]);
  return {c * built.baked.ax[k] - s * built.baked.ay[k] + static_cast<double>(xf[2]),
          s * built.baked.ax[k] + c * built.baked.ay[k] + static_cast<double>(xf[3]), std::hypot(c, s)};
}
constexpr std::array<double, 3> ALPHAS{0.76, 0.865, 0.97};

TEST(ConfettiEffect, PiecesStartAllOverTheBoardInThreeDepths) {
  const double w = 800, h = 500;
  const auto built = build(Effects::confetti(), canvas(w, h));
  ASSERT_EQ(built.inst.n, 171);  // round(130 × 800 × 500 / 304500)
  std::array<int, 4> quarters{}, bands{};
  int discs = 0;
  for (int i = 0; i < built.inst.n; ++i) {
    SCOPED_TRACE(i);
    // At t = 0 neither sway nor fall has moved a piece from where it was put on the board.
    const auto [x, y, scale] = where(built, i, 0);
    ASSERT_GE(x, -1e-3);
    ASSERT_LT(x, w);
    ASSERT_GE(y, -1e-3);
    ASSERT_LT(y, h);
    ++quarters[static_cast<std::size_t>(std::max(0.0, 4 * x / w))];
    ++bands[static_cast<std::size_t>(std::max(0.0, 4 * y / h))];
    // Three depths in turn: smaller and fainter behind, larger and nearly opaque in front.
    const auto depth = static_cast<std::size_t>(i % 3);
    EXPECT_NEAR(scale, SCALES[depth], 1e-6);
    EXPECT_NEAR(built.inst.col(i, 0, nullptr)[3], ALPHAS[depth], 1e-6);
    discs += built.inst.kind(i, 0, nullptr) >= 8 ? 1 : 0;
  }
  for (std::size_t q = 0; q < 4; ++q) {
    EXPECT_GT(quarters[q], 171 / 8) << "quarter " << q;
    EXPECT_GT(bands[q], 171 / 8) << "band " << q;
  }
  // About one piece in five is a disc.
  EXPECT_GT(discs, 171 / 10);
  EXPECT_LT(discs, 171 * 3 / 10);
}

TEST(ConfettiEffect, PiecesStayInsideTheirWrapAndKindRanges) {
  const Geo geo = canvas(640, 360);
  const auto built = build(Effects::confetti(), geo);
  for (double t = 0; t < 300; t += 3.7) {
    for (int i = 0; i < built.inst.n; ++i) {
      const int k = built.inst.kind(i, t, nullptr);
      const int k0 = built.inst.kind(i, 0, nullptr);
      ASSERT_TRUE(k0 < 8 ? (k >= 0 && k < 8) : (k >= 8 && k < 16)) << i << " at " << t;
      const Float4 xf = built.inst.xf(i, t, nullptr);
      const auto kk = static_cast<std::size_t>(k);
      const double c = static_cast<double>(xf[0]), s = static_cast<double>(xf[1]);
      const double x = c * built.baked.ax[kk] - s * built.baked.ay[kk] + static_cast<double>(xf[2]);
      const double y = s * built.baked.ax[kk] + c * built.baked.ay[kk] + static_cast<double>(xf[3]);
      ASSERT_GE(x, -1e-3);
      ASSERT_LT(x, 640 + 1e-3);
      ASSERT_GE(y, -20 - 1e-3);
      ASSERT_LT(y, 380 + 1e-3);
    }
  }
}

TEST(ConfettiEffect, NearerPiecesFallFaster) {
  // A piece falls at 45 to 85 px/s times its depth's scale: 27 to 51 behind, 40.5 to 76.5 in
  // the middle, 54 to 102 in front. Measured over half a second on a board too tall to wrap.
  const auto built = build(Effects::confetti(), canvas(800, 4000));
  const double ranges[3][2] = {{27, 51}, {40.5, 76.5}, {54, 102}};
  std::array<double, 3> sum{};
  std::array<int, 3> count{};
  const auto y = [&](int i, double at) { return where(built, i, at)[1]; };
  for (int i = 0; i < built.inst.n; ++i) {
    if (y(i, 0) > 3900) continue;  // would wrap within the half second
    const double fall = (y(i, 0.5) - y(i, 0)) / 0.5;
    const auto depth = static_cast<std::size_t>(i % 3);
    EXPECT_GE(fall, ranges[depth][0] - 1e-6) << i;
    EXPECT_LE(fall, ranges[depth][1] + 1e-6) << i;
    sum[depth] += fall;
    ++count[depth];
  }
  EXPECT_LT(sum[0] / count[0], sum[1] / count[1]);
  EXPECT_LT(sum[1] / count[1], sum[2] / count[2]);
}

}  // namespace
}  // namespace marquo
