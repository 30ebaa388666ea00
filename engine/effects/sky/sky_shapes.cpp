/*
 * Builds sprite kinds whose drawing is deferred: each factory copies its sizes into a closure,
 * which later draws on the canvas it is handed. Both cloud parts go through cloudFill with the
 * same size, so the belly's outline lies exactly on the body's. The clips are bracketed by save
 * and restore, so none leaks into later drawing.
 */
#include "engine/effects/sky/sky_shapes.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/draw/canvas.h"

namespace marquo::Effects {
namespace {

using draw::Canvas;
using draw::Color;
using draw::Path;
using draw::Point;

constexpr Color WHITE{1, 1, 1, 1};

Path circle(double cx, double cy, double r) {
  Path path;
  path.addEllipse({cx - r, cy - r, 2 * r, 2 * r});
  return path;
}

Path polygon(std::initializer_list<Point> points) {
  Path path;
  bool first = true;
  for (const Point& p : points) {
    if (first) {
      path.moveTo(p);
      first = false;
    } else {
      path.lineTo(p);
    }
  }
  path.close();
  return path;
}

Kind sharpKind(double l, double t, double r, double b, std::function<void(Canvas&)> draw) {
  return Kind{.l = l, .t = t, .r = r, .b = b, .soft = false, .sharp = 1, .draw = std::move(draw)};
}

}  // namespace

void cloudFill(Canvas& canvas, double w, double h, double shade) {
  Path bar;
  // The bar ends at 0.5h and the middle puff peaks at -0.08h - 0.42h = -0.5h, so the shape fills
  // the box's height exactly. The right puff stays inside the width only while w is at least about
  // 1.13h.
  bar.addRoundedRect({-0.5 * w, 0.05 * h, w, 0.45 * h}, 0.22 * h, 0.22 * h);
  const std::array<Path, 4> parts{bar, circle(-0.2 * w, 0.08 * h, 0.3 * h),
                                  circle(0.05 * w, -0.08 * h, 0.42 * h),
                                  circle(0.27 * w, 0.12 * h, 0.26 * h)};
  const double grey = 1 - shade;
  const draw::Gradient gradient{.stops = {{0, WHITE}, {1, Color{grey, grey, grey, 1}}},
                                .extend = draw::Extend::None};
  for (const Path& part : parts) {
    if (shade <= 0) {
      canvas.fill(part, WHITE);
      continue;
    }
    const auto box = part.bounds();
    if (!box) continue;
    canvas.save();
    canvas.clip(part);
    canvas.drawLinearGradient(gradient, {0, box->minY()}, {0, box->maxY()});
    canvas.restore();
  }
}

Kind cloud(double w, double h, CloudPart part) {
  return sharpKind(-w / 2, -h / 2, w / 2, h / 2, [w, h, part](Canvas& canvas) {
    if (part == CloudPart::body) {
      cloudFill(canvas, w, h, 0.2);
      return;
    }
    canvas.save();
    // Starts just above the bar's top at 0.05h, so the whole bar and the lower slices of the puffs
    // remain.
    canvas.clipRect({-w / 2, 0.02 * h, w, 0.5 * h});
    cloudFill(canvas, w, h, 0);
    canvas.restore();
  });
}

Kind moonKind(double phase, bool right, double r) {
  return sharpKind(-r, -r, r, r, [phase, right, r](Canvas& canvas) {
    // At phase 0 the terminator would retrace the limb and enclose no area.
    if (phase <= 0) return;
    const double side = right ? 1 : -1;
    constexpr int STEPS = 48;
    const auto angle = [](int i) { return (static_cast<double>(i) / STEPS - 0.5) * std::numbers::pi; };
    Path path;
    path.moveTo({0, -r});
    // The lit limb: a half circle from the top to the bottom on the lit side.
    for (int i = 1; i <= STEPS; ++i) path.lineTo({side * r * std::cos(angle(i)), r * std::sin(angle(i))});
    // The terminator: a half ellipse back to the top, bulging toward the dark side when more
    // than half is lit.
    const double bulge = side * (1 - 2 * phase) * r;
    // Runs from the bottom, where the limb ended. Lit on the right, phase 0.25 gives a bulge of
    // 0.5r and leaves a crescent; 0.5 gives a straight edge; 1 gives -r, the full disc.
    for (int m = STEPS; m >= 0; --m) path.lineTo({bulge * std::cos(angle(m)), r * std::sin(angle(m))});
    path.close();
    canvas.fill(path, WHITE);
  });
}

Kind plane(double s) {
  return sharpKind(-0.5 * s, -0.32 * s, 0.5 * s, 0.32 * s, [s](Canvas& canvas) {
    Path body;
    body.addRoundedRect({-0.5 * s, -0.06 * s, s, 0.12 * s}, 0.06 * s, 0.06 * s);
    canvas.fill(body, WHITE);
    // Both wings are one outline mirrored about y = 0, swept back from the root at 0.08s. The tips
    // at 0.3s stay within the box's 0.32s.
    canvas.fill(polygon({{0.08 * s, 0},
                         {-0.12 * s, -0.3 * s},
                         {-0.2 * s, -0.3 * s},
                         {-0.08 * s, 0},
                         {-0.2 * s, 0.3 * s},
                         {-0.12 * s, 0.3 * s}}),
                WHITE);
    // The fin rises on the upper side only, since y points down.
    canvas.fill(polygon({{-0.38 * s, 0}, {-0.5 * s, -0.18 * s}, {-0.44 * s, 0}}), WHITE);
  });
}

}  // namespace marquo::Effects
