#include "engine/effects/sky/sky_keep_out.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marquo::Effects {
namespace {

// Within this distance of a box the sun and moon are pushed fully aside; from PUSH_END on not
// at all (0.68 and 0.32 of the reach 34 px).
constexpr double REACH = 34;
constexpr double PUSH_FULL = 23.12;
constexpr double PUSH_SPAN = 10.88;

// A flat box (a text with no height) makes its ramps 0/0; such a ramp reads as 0, so the body
// stays where it is instead of being thrown to the top margin.
double S(double u) {
  if (std::isnan(u)) return 0;
  const double c = std::clamp(u, 0.0, 1.0);
  return c * c * (3 - 2 * c);
}

// The distance of p from the interval [a, b]; 0 inside it.
double gap(double p, double a, double b) {
  return std::max({a - p, p - b, 0.0});
}

bool overlaps(double top, double bottom, const KeepOutBox& entry, double h) {
  return entry.box[1] * h < bottom && top < entry.box[3] * h;
}

double clearRow(const std::vector<KeepOutBox>& boxes, double y, int k, double h, RowExtent ext) {
  double up = std::numeric_limits<double>::infinity();
  double down = -std::numeric_limits<double>::infinity();
  const double spread = (ext.bottom - ext.top) * (k % 3) * 0.6;
  bool any = false;
  for (const KeepOutBox& entry : boxes) {
    if (!overlaps(y + ext.top, y + ext.bottom, entry, h)) continue;
    any = true;
    up = std::min(up, entry.box[1] * h - ext.bottom - spread);
    down = std::max(down, entry.box[3] * h - ext.top + spread);
  }
  if (!any) return y;
  const auto accepted = [&](double c) {
    if (c + ext.top < 0 || c + ext.bottom > h) return false;
    return std::none_of(boxes.begin(), boxes.end(), [&](const KeepOutBox& entry) {
      return overlaps(c + ext.top, c + ext.bottom, entry, h);
    });
  };
  const bool upFirst = y - up < down - y;
  const double preferred = upFirst ? up : down;
  const double fallback = upFirst ? down : up;
  if (accepted(preferred)) return preferred;
  if (accepted(fallback)) return fallback;
  return y;
}

struct Board {
  double w, h, m;
};

// Where the body at (x, y) ends up against one list of boxes: first pushed up or down past
// each box it nears, then sideways away from any box it still comes close to.
Double2 past(const std::vector<KeepOutBox>& boxes, double x, double y, const Board& c) {
  const double xMax = c.w - c.m;
  const double yMax = std::max(c.h - c.m, y);
  const auto escape = [&](const KeepOutBox& e) {
    const double to = (e.box[0] + e.box[2]) / 2 < 0.5 ? e.box[2] * c.w + REACH : e.box[0] * c.w - REACH;
    return std::clamp(to, c.m, xMax);
  };
  double yc = y;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const KeepOutBox& e = boxes[i];
    const double bx0 = e.box[0] * c.w, bx1 = e.box[2] * c.w;
    const double by0 = e.box[1] * c.h, by1 = e.box[3] * c.h;
    const double mid = (by0 + by1) / 2;
    const double gx = gap(x, bx0, bx1);
    const double target = e.side >= 0 ? std::max(yc, by1 + REACH) : std::min(yc, by0 - REACH);
    const double ex = escape(e);
    // Near 1 when another box stands where the body would escape sideways.
    double g = 0;
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      if (j == i) continue;
      const KeepOutBox& o = boxes[j];
      const double sideways = 1 - S((gap(ex, o.box[0] * c.w, o.box[2] * c.w) - PUSH_FULL) / PUSH_SPAN);
      const double level = 1 - S((gap(y, o.box[1] * c.h, o.box[3] * c.h) - PUSH_FULL) / PUSH_SPAN);
      g = std::max(g, sideways * level);
    }
    const double a =
        e.side >= 0 ? g * S((y - (by0 - 2 * REACH)) / REACH) + (1 - g) * S((y - mid) / (by1 - mid))
                    : g * (1 - S((y - (by1 + REACH)) / REACH)) + (1 - g) * (1 - S((y - by0) / (mid - by0)));
    yc = std::min(yMax, std::max(c.m, yc + (target - yc) * a * (1 - S((gx - REACH) / 51))));
  }
  for (const KeepOutBox& e : boxes) {
    const double dist =
        std::hypot(gap(x, e.box[0] * c.w, e.box[2] * c.w), gap(yc, e.box[1] * c.h, e.box[3] * c.h));
    x += (escape(e) - x) * S((REACH - dist) / PUSH_SPAN);
  }
  return {x, yc};
}

}  // namespace

double cloudRow(const std::optional<KeepOut>& keepOut, double y, int k, double h, RowExtent ext) {
  if (!keepOut) return y;
  const double mix = keepOut->mix;
  return (1 - mix) * clearRow(keepOut->was, y, k, h, ext) + mix * clearRow(keepOut->now, y, k, h, ext);
}

Double2 dodge(const std::optional<KeepOut>& keepOut, double x, double y, double w, double h) {
  if (!keepOut) return {x, y};
  const Board c{w, h, 0.07 * h + 23};
  const double xc = std::min(w - c.m, std::max(x, c.m));
  const Double2 a = past(keepOut->was, xc, y, c);
  const Double2 b = past(keepOut->now, xc, y, c);
  const double mix = keepOut->mix;
  const double qx = mix * b[0] + (1 - mix) * a[0];
  const double qy = mix * b[1] + (1 - mix) * a[1];
  return {std::min(w - c.m, std::max(qx, c.m)), std::min(std::max(y, h - c.m), std::max(qy, c.m))};
}

const std::optional<KeepOut>& keepOutOf(const Geo& geo) {
  static const std::optional<KeepOut> none;
  return geo.room ? geo.room->keepOut : none;
}

}  // namespace marquo::Effects
