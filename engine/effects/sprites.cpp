/*
 * Builds the white shapes that particles are drawn from, each as a box placed relative to the
 * origin plus a function that paints it. The factories share one helper that fills in the box and
 * the defaults; painting happens later, when the stored function is called with a canvas.
 */
#include "engine/effects/sprites.h"

#include <memory>

#include "platform/draw/canvas.h"

namespace marquo::Effects {
namespace {

using draw::Canvas;
using draw::Color;
using draw::Path;
using draw::Point;

constexpr Color WHITE{1, 1, 1, 1};

draw::StrokeStyle roundStroke(double width) {
  return {.width = width, .cap = draw::LineCap::Round, .join = draw::LineJoin::Round, .miterLimit = 10};
}

Path line(Point from, Point to) {
  Path path;
  path.moveTo(from);
  path.lineTo(to);
  return path;
}

// Opaque white fading to transparent white, the two stops at 0 and 1; nothing beyond them.
draw::Gradient fade() {
  return {.stops = {{0, WHITE}, {1, WHITE.withAlpha(0)}}, .extend = draw::Extend::None};
}

Kind sharp(double l, double t, double r, double b, std::function<void(Canvas&)> draw) {
  return Kind{.l = l, .t = t, .r = r, .b = b, .soft = false, .sharp = 1, .draw = std::move(draw)};
}

}  // namespace

Kind dot(double r) {
  return sharp(-r, -r, r, r, [r](Canvas& canvas) {
    Path path;
    path.addEllipse({-r, -r, 2 * r, 2 * r});
    canvas.fill(path, WHITE);
  });
}

Kind box(double w, double h) {
  return sharp(-w / 2, -h / 2, w / 2, h / 2, [w, h](Canvas& canvas) {
    canvas.fillRect({-w / 2, -h / 2, w, h}, WHITE);
  });
}

Kind ellipse(double w, double h) {
  return sharp(-w / 2, -h / 2, w / 2, h / 2, [w, h](Canvas& canvas) {
    Path path;
    path.addEllipse({-w / 2, -h / 2, w, h});
    canvas.fill(path, WHITE);
  });
}

Kind streak(double w, double length) {
  return sharp(-length, -w / 2, 0, w / 2, [w, length](Canvas& canvas) {
    // The round caps add w / 2 at each end: with w = 4 and length = 20 the line runs from -18 to
    // -2 and the ink from -20 to 0.
    canvas.stroke(line({-length + w / 2, 0}, {-w / 2, 0}), WHITE, roundStroke(w));
  });
}

Kind vline(double w, double length) {
  return sharp(-w / 2, -length / 2, w / 2, length / 2, [w, length](Canvas& canvas) {
    const double half = (length - w) / 2;
    canvas.stroke(line({0, -half}, {0, half}), WHITE, roundStroke(w));
  });
}

Kind shape(const Path& unit, double size, double stroke) {
  // Copied because the stored function may run after `unit` is gone.
  auto path = std::make_shared<const Path>(unit);
  // For a path within 0.5 of the origin, size 48 reaches 24 and the box 28.8, leaving 4.8 for the
  // stroke.
  const double e = 0.6 * size;
  return sharp(-e, -e, e, e, [path, size, stroke](Canvas& canvas) {
    canvas.save();
    canvas.scale(size, size);
    if (stroke > 0) {
      // Divided by size because the canvas scale also widens the stroke.
      canvas.stroke(*path, WHITE, roundStroke(stroke / size));
    } else {
      canvas.fill(*path, WHITE);
    }
    canvas.restore();
  });
}

Kind comet(double w, double length) {
  Kind kind = sharp(0, -w / 2, length, w / 2, [w, length](Canvas& canvas) {
    // The round-capped line from the anchor to (L, 0), as an outline to clip by.
    Path capsule;
    // Passes the box by w / 2 at each end, but the gradient paints nothing outside 0 to length.
    capsule.addRoundedRect({-w / 2, -w / 2, length + w, w}, w / 2, w / 2);
    canvas.save();
    canvas.clip(capsule);
    canvas.drawLinearGradient(fade(), {0, 0}, {length, 0});
    canvas.restore();
  });
  kind.soft = true;
  return kind;
}

Kind glow(double r) {
  Kind kind = sharp(-r, -r, r, r, [r](Canvas& canvas) {
    canvas.drawRadialGradient(fade(), {0, 0}, 0, {0, 0}, r);
  });
  kind.soft = true;
  return kind;
}

}  // namespace marquo::Effects
