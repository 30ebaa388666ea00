#pragma once
// A path: an ordered list of elements (move, line, quadratic and cubic curve, close) in user
// space. Rectangles, rounded rectangles, ellipses and arcs are added as these elements, so two
// paths built the same way compare equal element by element, which is what the recording
// canvas's tests rely on. Ellipses and arcs become cubic curves (quarter circles at most).
#include <optional>
#include <vector>

#include "platform/draw/geometry.h"

namespace marquo::draw {

class Path {
 public:
  enum class Verb { Move, Line, Quad, Cubic, Close };
  struct Element {
    Verb verb = Verb::Move;
    // Move and Line use points[0]; Quad uses points[0] (control) and points[1] (end);
    // Cubic uses points[0], points[1] (controls) and points[2] (end); Close uses none.
    Point points[3] = {};
    bool operator==(const Element&) const = default;
  };

  void moveTo(Point p);
  void lineTo(Point p);
  void quadTo(Point control, Point end);
  void curveTo(Point control1, Point control2, Point end);
  void close();

  // A closed rectangle: move to the top-left corner, then clockwise on screen (y down).
  void addRect(const Rect& rect);
  // A closed rectangle with elliptical corners of radii (rx, ry), each clamped to half the side.
  // Radii of 0 give a plain rectangle.
  void addRoundedRect(const Rect& rect, double rx, double ry);
  // A closed ellipse inscribed in the rectangle, starting at its right-most point.
  void addEllipse(const Rect& rect);
  // A circular arc around `center` from angle `start` to `end` (radians, measured from +x
  // toward +y, so clockwise on screen when `end` > `start`). It continues the current figure
  // with a line to its first point, or starts a figure when there is none.
  void addArc(Point center, double radius, double start, double end);
  // Appends another path's elements, each point moved through `transform`.
  void addPath(const Path& other, const Affine& transform = {});

  const std::vector<Element>& elements() const { return mElements; }
  bool empty() const { return mElements.empty(); }
  // The current point: the end of the last element, or the start of the figure after a close.
  std::optional<Point> currentPoint() const;
  // The box of every point, control points included (a control box); nothing when empty.
  std::optional<Rect> controlBounds() const;
  // The exact box of the path's outline: its end points and the extremes of its curves,
  // not their control points; nothing when empty.
  std::optional<Rect> bounds() const;
  // The path with every point moved through `transform`.
  Path transformed(const Affine& transform) const;

  bool operator==(const Path&) const = default;

 private:
  std::vector<Element> mElements;
  Point mFigureStart;
};

}  // namespace marquo::draw
