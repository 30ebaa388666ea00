// The stage beams and the aurora, drawn by their field pictures on the real GPU layer from the
// uniforms their effects fill.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/effects.h"
#include "tests/engine/effects/field_gpu.h"

namespace marquo {
namespace {

constexpr int W = 240, H = 160;

struct Picture {
  std::vector<float> pixels;
  // Premultiplied RGBA of the pixel holding (x, y).
  std::array<float, 4> at(double x, double y) const {
    const int px = std::clamp(static_cast<int>(x), 0, W - 1);
    const int py = std::clamp(static_cast<int>(y), 0, H - 1);
    const auto i = static_cast<std::size_t>((py * W + px) * 4);
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

Geo board() {
  Geo geo;
  geo.w = W;
  geo.h = H;
  geo.ar = 0.6;
  return geo;
}

Picture stageAt(double t) {
  const FieldUniforms u = Effects::stage().field(board(), t, std::nullopt, std::nullopt);
  return {testing::drawField("effects_fields.glsl",
                             "fieldStage(p, field.size, field.v0, field.v1, field.c0.rgb, "
                             "field.c1.rgb, field.c2.rgb, field.c3.rgb)",
                             u, W, H)};
}

Picture auroraAt(double t) {
  const FieldUniforms u = Effects::aurora().field(board(), t, std::nullopt, std::nullopt);
  return {testing::drawField("effects_fields.glsl", "fieldAurora(p, field.size, field.v0.x)", u, W, H)};
}

TEST(GpuStageBeams, BeamsLightAlongTheirAngles) {
  // At t = 0 the beams sway apart; at t = 2.25 they all point at the middle.
  for (const double t : {0.0, 2.25}) {
    SCOPED_TRACE(t);
    const FieldUniforms u = Effects::stage().field(board(), t, std::nullopt, std::nullopt);
    const Picture picture = stageAt(t);
    ASSERT_FALSE(picture.pixels.empty());
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const double x = static_cast<double>(u.v0[i]), angle = static_cast<double>(u.v1[i]);
      const double along = 70;
      const auto on = picture.at(x + along * std::cos(angle), -6 + along * std::sin(angle));
      const auto off = picture.at(x + along * std::cos(angle + 0.45), -6 + along * std::sin(angle + 0.45));
      const auto offOther =
          picture.at(x + along * std::cos(angle - 0.45), -6 + along * std::sin(angle - 0.45));
      EXPECT_GT(on[3], 0.15f);
      // Beams of the neighbours may cross the off-axis points, so compare with the darker one.
      EXPECT_GT(on[3], 2 * std::min(off[3], offOther[3]));
    }
  }
}

TEST(GpuStageBeams, LampsTakeTheColoursOfTheirPalette) {
  const Picture first = stageAt(0);   // beam 1 "#3DFFD0"
  const Picture second = stageAt(8);  // beam 1 "#FF4438"
  const FieldUniforms u = Effects::stage().field(board(), 0, std::nullopt, std::nullopt);
  const double x = static_cast<double>(u.v0[1]);
  const auto teal = first.at(x, 1), red = second.at(x, 1);
  EXPECT_GT(teal[1], 1.5f * teal[0]);
  EXPECT_GT(red[0], 1.5f * red[1]);
  // Premultiplied: no channel above the coverage.
  for (const auto& c : {teal, red}) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(c[k], c[3] + 1e-6f);
  }
}

TEST(GpuAurora, CurtainsHangInTheUpperBoardAndMoveWithTime) {
  const Picture early = auroraAt(0), later = auroraAt(6);
  ASSERT_FALSE(early.pixels.empty());
  double upper = 0, lower = 0, moved = 0, brightest = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const auto a = early.at(x, y), b = later.at(x, y);
      (y < H / 2 ? upper : lower) += static_cast<double>(a[3]);
      moved += std::abs(static_cast<double>(a[3] - b[3]));
      brightest = std::max(brightest, static_cast<double>(a[3]));
      for (std::size_t k = 0; k < 3; ++k) ASSERT_LE(a[k], a[3] + 1e-6f);
    }
  }
  EXPECT_GT(brightest, 0.3);
  EXPECT_GT(upper, 2 * lower);
  EXPECT_GT(moved / (W * H), 0.01);
  // Green leads at the curtains' lower edges.
  double green = 0, red = 0;
  for (std::size_t i = 0; i < early.pixels.size(); i += 4) {
    red += static_cast<double>(early.pixels[i]);
    green += static_cast<double>(early.pixels[i + 1]);
  }
  EXPECT_GT(green, red);
}

}  // namespace
}  // namespace marquo
