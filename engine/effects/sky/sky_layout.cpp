/*
 * Fills the layout from one seeded stream, all stars before all clouds, so adding, dropping or
 * reordering a draw shifts every later value for the same canvas.
 */
#include "engine/effects/sky/sky_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/content/seeded_random.h"
#include "engine/effects/particles.h"

namespace marquo::Effects {

SkyLayout SkyLayout::make(const Geo& geo) {
  constexpr std::array<double, 4> ROWS{0.1, 0.83, 0.2, 0.9};
  SkyLayout layout;
  const int stars = count(70, geo.ar);
  // Wide canvases stop gaining clouds: ar 1 gives 3, and 1.5 or more gives round(4.5) = 5.
  const int clouds = std::max(2, static_cast<int>(std::round(3 * std::min(geo.ar, 1.5))));
  SeededRandom r = SeededRandom::init(13);
  layout.stars.reserve(static_cast<std::size_t>(stars));
  for (int i = 0; i < stars; ++i) {
    SkyStar star;
    star.x = r.next() * geo.w;
    star.y = r.next() * geo.h * 0.92;
    star.size = r.next() * 0.3 + 0.15;
    star.phase = r.next() * 2 * std::numbers::pi;
    star.tint = static_cast<int>(r.next() * 3);
    const double b = r.next();
    star.bright = 0.45 + 0.55 * b;
    // With b = 0 the star waits for a weight of 0.67 to 0.94; as b nears 1 this falls to 0.04.
    star.late = (0.7 + 0.3 * r.next()) * 0.9 * (1 - b) + 0.04;
    layout.stars.push_back(star);
  }
  layout.clouds.reserve(static_cast<std::size_t>(clouds));
  for (int i = 0; i < clouds; ++i) {
    SkyCloud cloud;
    cloud.x0 = r.next() * (geo.w + 200);
    cloud.speed = 4 + 4 * r.next();
    cloud.y = ROWS[static_cast<std::size_t>(i % 4)] * geo.h;
    cloud.kind = CLOUD_BIG + i % 2;
    layout.clouds.push_back(cloud);
  }
  return layout;
}

}  // namespace marquo::Effects
