#include <algorithm>
#include <cmath>
#include <cstdint>

#include "installer/wallpaper/filters.h"
#include "installer/wallpaper/wallpaper.h"

namespace marquo::installer::Wallpaper {
namespace {

// The integer part (towards zero) of a bound, taken within [−1, limit] first, so that a body far
// outside the picture converts no out-of-range number.
int bound(double value, int limit) {
  return static_cast<int>(std::clamp(value, -1.0, static_cast<double>(limit)));
}

void addHalo(draw::Bitmap& image, const SkyBody& body) {
  const double reach = halo.reach * body.r;
  const double strength = (body.sun ? halo.sun : halo.moon) * static_cast<double>(body.color[3]);
  // A body of no size has no reach, and one of no strength adds nothing: without this the
  // Gaussian's centre would be 0/0.
  if (!(reach > 0) || !std::isfinite(reach) || !(strength > 0) || !std::isfinite(body.x) ||
      !std::isfinite(body.y))
    return;
  const int top = std::max(0, bound(body.y - 3 * reach, image.height()));
  const int bottom = std::min(image.height(), bound(body.y + 3 * reach, image.height()) + 1);
  const int left = std::max(0, bound(body.x - 3 * reach, image.width()));
  const int right = std::min(image.width(), bound(body.x + 3 * reach, image.width()) + 1);
  const double spread = reach * reach;
  const std::array<double, 3> tint = {body.color[0], body.color[1], body.color[2]};
  for (int i = top; i < bottom; ++i) {
    std::uint8_t* row = image.data() + static_cast<std::size_t>(i) * image.stride();
    const double ey = i + 0.5 - body.y;
    for (int j = left; j < right; ++j) {
      const double ex = j + 0.5 - body.x;
      const double a = std::exp(-(ex * ex + ey * ey) / spread) * strength;
      for (std::size_t k = 0; k < 3; ++k) {
        const double v = row[4 * j + static_cast<int>(k)];
        const double lifted = std::round(v + (255 - v) * tint[k] * a);
        row[4 * j + static_cast<int>(k)] = static_cast<std::uint8_t>(std::clamp(lifted, 0.0, 255.0));
      }
    }
  }
}

}  // namespace

std::optional<draw::Bitmap> glow(draw::Bitmap image, const std::vector<SkyBody>& bodies) {
  if (image.empty()) return std::nullopt;
  if (bodies.empty()) return image;
  const std::size_t count =
      static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
  for (std::size_t pixel = 0; pixel < count; ++pixel) image.data()[4 * pixel + 3] = 255;
  for (const SkyBody& body : bodies) addHalo(image, body);
  return image;
}

}  // namespace marquo::installer::Wallpaper
