#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
using testing::placed;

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

TEST(ConfettiEffect, SeededPiecesStartWhereTheirDrawsPutThem) {
  const auto built = build(Effects::confetti(), canvas(800, 500));
  SeededRandom random = SeededRandom::init(16);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    double r[10];
    for (double& v : r) v = random.next();
    // At t = 0 the sway has not moved the piece: it sits at (x0, y0), turned by its phase.
    const auto k = built.inst.kind(i, 0, nullptr);
    const int base = r[9] < 0.2 ? 8 : 0;
    const int width = static_cast<int>(std::round(7 * std::abs(std::cos(r[6] * 2 * M_PI))));
    EXPECT_EQ(k, base + std::min(7, width));
    const Float4 xf = built.inst.xf(i, 0, nullptr);
    const auto kk = static_cast<std::size_t>(k);
    const double c = static_cast<double>(xf[0]), s = static_cast<double>(xf[1]);
    EXPECT_NEAR(c * built.baked.ax[kk] - s * built.baked.ay[kk] + static_cast<double>(xf[2]), r[0] * 800,
                1e-3);
    EXPECT_NEAR(s * built.baked.ax[kk] + c * built.baked.ay[kk] + static_cast<double>(xf[3]), r[1] * 500,
                1e-3);
    EXPECT_NEAR(std::hypot(c, s), 0.6 + 0.3 * (i % 3), 1e-6);
    EXPECT_NEAR(std::remainder(std::atan2(s, c) - 2 * M_PI * r[5], 2 * M_PI), 0, 1e-5);
    const double alphas[] = {0.76, 0.865, 0.97};
    EXPECT_NEAR(built.inst.col(i, 0, nullptr)[3], alphas[i % 3], 1e-6);
  }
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
  const auto built = build(Effects::confetti(), canvas(800, 2000));
  SeededRandom random = SeededRandom::init(16);
  for (int i = 0; i < 3; ++i) {
    double r[10];
    for (double& v : r) v = random.next();
    const double fall = (45 + 40 * r[2]) * (0.6 + 0.3 * i);
    // Over a short time (no wrap on this tall board) y grows by fall * t.
    const double t = 0.5;
    const double y0 = r[1] * 2000;
    if (y0 + fall * t > 2020) continue;
    const auto y = [&](double at) {
      const auto k = static_cast<std::size_t>(built.inst.kind(i, at, nullptr));
      const Float4 xf = built.inst.xf(i, at, nullptr);
      return static_cast<double>(xf[1]) * built.baked.ax[k] + static_cast<double>(xf[0]) * built.baked.ay[k] +
             static_cast<double>(xf[3]);
    };
    EXPECT_NEAR(y(t) - y(0), fall * t, 1e-2) << i;
  }
}

}  // namespace
}  // namespace marquo
