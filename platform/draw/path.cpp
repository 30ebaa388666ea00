/*
 * Builds the element list of a path and measures it. Shapes are broken down into moves, lines and
 * cubics, so nothing else about them is kept. Where the next element starts is worked out from the
 * last one, with the remembered start of the figure standing in after a close. Two boxes can be
 * taken: a cheap one over the stored points and a tight one that solves each curve for its turning
 * points.
 */
#include "platform/draw/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace marquo::draw {

namespace {

// Control distance of a cubic that approximates a quarter circle of radius 1.
constexpr double KAPPA = 0.5522847498307936;

// How many leading slots of an element's points are in use; the last of them is the end point, at
// index count - 1.
int pointCount(Path::Verb verb) {
  switch (verb) {
    case Path::Verb::Move:
    case Path::Verb::Line:
      return 1;
    case Path::Verb::Quad:
      return 2;
    case Path::Verb::Cubic:
      return 3;
    case Path::Verb::Close:
      return 0;
  }
  return 0;
}

}  // namespace

void Path::moveTo(Point p) {
  mElements.push_back({Verb::Move, {p}});
  mFigureStart = p;
}

// On an empty path this only sets the start. After a close no new Move is added, since the current
// point is then the figure's start.
void Path::lineTo(Point p) {
  if (!currentPoint()) {
    moveTo(p);
    return;
  }
  mElements.push_back({Verb::Line, {p}});
}

void Path::quadTo(Point control, Point end) {
  if (!currentPoint()) moveTo(control);
  mElements.push_back({Verb::Quad, {control, end}});
}

void Path::curveTo(Point control1, Point control2, Point end) {
  if (!currentPoint()) moveTo(control1);
  mElements.push_back({Verb::Cubic, {control1, control2, end}});
}

void Path::close() {
  if (mElements.empty() || mElements.back().verb == Verb::Close) return;
  mElements.push_back({Verb::Close, {}});
}

void Path::addRect(const Rect& r) {
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void Path::addRoundedRect(const Rect& r, double rx, double ry) {
  // fabs keeps the upper limit from falling below 0, which std::clamp requires. A 100 by 20
  // rectangle with radii of 15 gets rx = 15 and ry = 10, and its vertical sides become lines of no
  // length that are still added.
  rx = std::clamp(rx, 0.0, std::fabs(r.width) / 2);
  ry = std::clamp(ry, 0.0, std::fabs(r.height) / 2);
  if (rx == 0 || ry == 0) {
    addRect(r);
    return;
  }
  double kx = rx * KAPPA, ky = ry * KAPPA;
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  moveTo({x0 + rx, y0});
  lineTo({x1 - rx, y0});
  curveTo({x1 - rx + kx, y0}, {x1, y0 + ry - ky}, {x1, y0 + ry});
  lineTo({x1, y1 - ry});
  curveTo({x1, y1 - ry + ky}, {x1 - rx + kx, y1}, {x1 - rx, y1});
  lineTo({x0 + rx, y1});
  curveTo({x0 + rx - kx, y1}, {x0, y1 - ry + ky}, {x0, y1 - ry});
  lineTo({x0, y0 + ry});
  curveTo({x0, y0 + ry - ky}, {x0 + rx - kx, y0}, {x0 + rx, y0});
  close();
}

void Path::addEllipse(const Rect& r) {
  double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
  double kx = rx * KAPPA, ky = ry * KAPPA;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  close();
}

void Path::addArc(Point center, double radius, double start, double end) {
  auto at = [&](double angle) {
    return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
  };
  // currentPoint() still has a value after a close, so the verb is checked too: an arc after a
  // close starts a figure of its own.
  if (currentPoint() && !mElements.empty() && mElements.back().verb != Verb::Close) {
    lineTo(at(start));
  } else {
    moveTo(at(start));
  }
  double sweep = end - start;
  // One cubic for each quarter turn or part of one: a sweep of 3π/4 gives 2 pieces. The 1e-9 stops
  // rounding from splitting a quarter turn in two, and the max gives a sweep of 0 one piece.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  double step = sweep / pieces;
  // Control length for a circular arc of `step` radians.
  double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
  // For a quarter turn k is KAPPA times the radius. A negative sweep makes step and k negative,
  // which puts the controls on the proper side without a separate case.
  for (int i = 0; i < pieces; ++i) {
    double a0 = start + step * i, a1 = a0 + step;
    Point p0 = at(a0), p1 = at(a1);
    mElements.push_back({Verb::Cubic,
                         {{p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)},
                          {p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)},
                          p1}});
  }
}

void Path::addPath(const Path& other, const Affine& transform) {
  for (const Element& e : other.mElements) {
    // Only the slots in use are transformed, so a translated Close still equals one made by
    // close().
    Element moved = e;
    for (int i = 0; i < pointCount(e.verb); ++i) moved.points[i] = transform.apply(e.points[i]);
    // Without this, a later close() would send the current point back to the start of an older
    // figure.
    if (moved.verb == Verb::Move) mFigureStart = moved.points[0];
    mElements.push_back(moved);
  }
}

std::optional<Point> Path::currentPoint() const {
  if (mElements.empty()) return std::nullopt;
  const Element& last = mElements.back();
  if (last.verb == Verb::Close) return mFigureStart;
  return last.points[pointCount(last.verb) - 1];
}

std::optional<Rect> Path::controlBounds() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Element& e : mElements) {
    for (int i = 0; i < pointCount(e.verb); ++i) {
      Point p = e.points[i];
      // The first point seeds the box; otherwise (0, 0) would count as part of it.
      if (!any) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        any = true;
      }
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  if (!any) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

struct Box {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
};

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
int cubicExtremes(double p0, double p1, double p2, double p3, double out[2]) {
  // A third of the derivative is a·t² + b·t + c. Values 0, 1, 1, 0 give a = 0, b = -2, c = 1, so
  // the extreme is at t = 0.5, where the curve reaches 0.75.
  double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  int n = 0;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) out[n++] = t;
  };
  // The derivative is close to linear, and dividing by 2a would blow up. Quadratics raised to
  // cubics land here, as their a is 0 but for rounding.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) keep(-c / b);
    return n;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  double root = std::sqrt(disc);
  keep((-b + root) / (2 * a));
  keep((-b - root) / (2 * a));
  return n;
}

}  // namespace

std::optional<Rect> Path::bounds() const {
  Box box;
  Point current = mFigureStart;
  Point figure = mFigureStart;
  for (const Element& e : mElements) {
    switch (e.verb) {
      case Verb::Move:
        figure = current = e.points[0];
        box.add(current);
        break;
      case Verb::Line:
        current = e.points[0];
        box.add(current);
        break;
      case Verb::Quad:
      case Verb::Cubic: {
        Point p0 = current, p1, p2, p3;
        if (e.verb == Verb::Quad) {
          p3 = e.points[1];
          // Raises the quadratic to a cubic with the same outline: each control lies two thirds of
          // the way from an end to the quadratic's control.
          p1 = {p0.x + 2.0 / 3 * (e.points[0].x - p0.x), p0.y + 2.0 / 3 * (e.points[0].y - p0.y)};
          p2 = {p3.x + 2.0 / 3 * (e.points[0].x - p3.x), p3.y + 2.0 / 3 * (e.points[0].y - p3.y)};
        } else {
          p1 = e.points[0];
          p2 = e.points[1];
          p3 = e.points[2];
        }
        // p0 is in the box already, from an earlier element.
        box.add(p3);
        double ts[2];
        int n = cubicExtremes(p0.x, p1.x, p2.x, p3.x, ts);
        for (int i = 0; i < n; ++i) box.add(cubicAt(p0, p1, p2, p3, ts[i]));
        n = cubicExtremes(p0.y, p1.y, p2.y, p3.y, ts);
        for (int i = 0; i < n; ++i) box.add(cubicAt(p0, p1, p2, p3, ts[i]));
        current = p3;
        break;
      }
      case Verb::Close:
        current = figure;
        break;
    }
  }
  if (!box.any) return std::nullopt;
  return Rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
}

Path Path::transformed(const Affine& transform) const {
  Path out;
  out.addPath(*this, transform);
  return out;
}

}  // namespace marquo::draw
