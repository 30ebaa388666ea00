// The "stage" effect: four coloured beams rising from the top edge that sway on their own and
// now and then swing together onto the middle of the board, with a new palette every 8 s.
// It is drawn entirely by the field shader (field kind 1); this side only says where the beams
// stand, where they point and which colours they have.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/effects/effects.h"
#include "engine/effects/field_only.h"
#include "engine/effects/particles.h"

namespace marquo::Effects {
namespace {

constexpr double PI = std::numbers::pi;
constexpr std::array<double, 4> BASES{0.14, 0.38, 0.62, 0.86};  // fractions of the width
constexpr std::array<double, 4> RATES{0.35, 0.42, 0.49, 0.56};  // sway rates

const std::array<std::vector<Double3>, 3>& palettes() {
  static const std::array<std::vector<Double3>, 3> all{
      rgbList({"#FF4FE0", "#3DFFD0", "#FFD60A", "#6F8CFF"}),
      rgbList({"#2AA8FF", "#FF4438", "#2AA8FF", "#FF4438"}),
      rgbList({"#FFFFFF", "#FF9234", "#FF9234", "#FFFFFF"}),
  };
  return all;
}

FieldUniforms stageField(const Geo& geo, double t, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  const double block = std::floor(t / 8);
  const auto palette = static_cast<std::size_t>(block - std::floor(block / 3) * 3);
  // Zero for half of every 9 s, a short pulse up to 1 in the other half.
  const double converge = std::pow(std::max(0.0, std::sin(2 * PI * t / 9)), 6);
  FieldUniforms u;
  u.kind = 1;
  u.size = {static_cast<float>(geo.w), static_cast<float>(geo.h)};
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = BASES[i] * geo.w;
    const double sway = PI / 2 + 0.55 * std::sin(1.7 * static_cast<double>(i) + PI * RATES[i] * t);
    // Toward a point at half the width, 0.55*h below the base.
    const double target = std::atan2(0.55 * geo.h, 0.5 * geo.w - x);
    u.v0[i] = static_cast<float>(x);
    u.v1[i] = static_cast<float>(sway + (target - sway) * converge);
  }
  const std::vector<Double3>& colors = palettes()[palette];
  u.c0 = rgba(colors[0], 0);
  u.c1 = rgba(colors[1], 0);
  u.c2 = rgba(colors[2], 0);
  u.c3 = rgba(colors[3], 0);
  return u;
}

const Registration entry{"stage", &stage};

}  // namespace

const Def& stage() {
  static const Def def{.kinds = noKinds, .build = noInstances, .field = stageField, .role = {}};
  return def;
}

}  // namespace marquo::Effects
