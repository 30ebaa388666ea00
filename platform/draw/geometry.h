#pragma once
// Plain geometry of the drawing layer: points, sizes, rectangles and affine transforms, in
// user-space units (points or pixels, whichever the canvas is set up for), y growing downward.
#include <cmath>

namespace marquo::draw {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  bool empty() const { return !(width > 0) || !(height > 0); }
  // The smallest rectangle holding both.
  Rect united(const Rect& other) const;
  // The part of this rectangle inside `other`; empty (no width or height) when they do not meet.
  Rect intersected(const Rect& other) const;
  Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
  bool operator==(const Rect&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotation(double radians) {
    return {std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // `inner` applied first, then this: the transform a canvas has after concatenating `inner`.
  Affine then(const Affine& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  bool operator==(const Affine&) const = default;
};

inline Rect Rect::united(const Rect& other) const {
  double x0 = std::fmin(x, other.x), y0 = std::fmin(y, other.y);
  double x1 = std::fmax(maxX(), other.maxX()), y1 = std::fmax(maxY(), other.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

inline Rect Rect::intersected(const Rect& other) const {
  double x0 = std::fmax(x, other.x), y0 = std::fmax(y, other.y);
  double x1 = std::fmin(maxX(), other.maxX()), y1 = std::fmin(maxY(), other.maxY());
  return {x0, y0, std::fmax(0.0, x1 - x0), std::fmax(0.0, y1 - y0)};
}

}  // namespace marquo::draw
