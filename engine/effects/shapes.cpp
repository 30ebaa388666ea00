#include "engine/effects/shapes.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace marquo::Shapes {
namespace {

using draw::Path;
using draw::Point;

// One arm of a flake in its own frame: x along the arm, y across it.
struct Segment {
  Point from, to;
};

// A pair at d of length L: two segments from (d, 0) leaning out at 45 degrees to either side.
void pair(std::vector<Segment>& arm, double d, double length) {
  arm.push_back({{d, 0}, {d + length * S45, length * S45}});
  arm.push_back({{d, 0}, {d + length * S45, -length * S45}});
}

// A V from d to (x, y): two segments from (d, 0) to (x, y) and (x, -y).
void vee(std::vector<Segment>& arm, double d, double x, double y) {
  arm.push_back({{d, 0}, {x, y}});
  arm.push_back({{d, 0}, {x, -y}});
}

// Six copies of an arm, turned by k * 60 degrees; `closed` figures are added once per arm too.
Path sixArms(const std::vector<Segment>& arm, const std::vector<std::vector<Point>>& closed = {}) {
  Path path;
  for (int k = 0; k < 6; ++k) {
    const double angle = k * std::numbers::pi / 3;
    const double c = std::cos(angle), s = std::sin(angle);
    const auto turn = [c, s](Point p) { return Point{p.x * c - p.y * s, p.x * s + p.y * c}; };
    for (const Segment& segment : arm) {
      path.moveTo(turn(segment.from));
      path.lineTo(turn(segment.to));
    }
    for (const auto& figure : closed) {
      path.moveTo(turn(figure.front()));
      for (std::size_t i = 1; i < figure.size(); ++i) path.lineTo(turn(figure[i]));
      path.close();
    }
  }
  return path;
}

}  // namespace

const Path& star() {
  static const Path path = [] {
    Path p;
    for (int i = 0; i < 10; ++i) {
      const double radius = i % 2 == 0 ? 0.5 : 0.21;
      const double angle = i * std::numbers::pi / 5;  // clockwise on screen from the top
      const Point point{radius * std::sin(angle), -radius * std::cos(angle)};
      if (i == 0) {
        p.moveTo(point);
      } else {
        p.lineTo(point);
      }
    }
    p.close();
    return p;
  }();
  return path;
}

const Path& heart() {
  static const Path path = [] {
    Path p;
    p.moveTo({0, 0.42});
    p.curveTo({-0.55, 0.05}, {-0.48, -0.42}, {-0.2, -0.42});
    p.curveTo({-0.08, -0.42}, {0, -0.33}, {0, -0.24});
    p.curveTo({0, -0.33}, {0.08, -0.42}, {0.2, -0.42});
    p.curveTo({0.48, -0.42}, {0.55, 0.05}, {0, 0.42});
    p.close();
    return p;
  }();
  return path;
}

const std::array<Path, 4>& flakes() {
  static const std::array<Path, 4> paths = [] {
    std::vector<Segment> zero{{{0, 0}, {0.48, 0}}};
    pair(zero, 0.13, 0.11);
    pair(zero, 0.23, 0.16);
    pair(zero, 0.34, 0.11);

    // A short spoke, a side of the inner hexagon to the next arm's point at radius 0.18,
    // then the arm itself ending in a V.
    std::vector<Segment> one{
        {{0, 0}, {0.1, 0}}, {{0.18, 0}, {0.09, 0.15588457268119893}}, {{0.18, 0}, {0.46, 0}}};
    vee(one, 0.38, 0.45, 0.06);

    std::vector<Segment> two{{{0, 0}, {0.47, 0}}};
    vee(two, 0.33, 0.44, 0.1);

    std::vector<Segment> three{{{0, 0}, {0.36, 0}}};
    vee(three, 0.17, 0.25, 0.08);
    const std::vector<std::vector<Point>> diamond{{{0.36, 0}, {0.42, 0.05}, {0.48, 0}, {0.42, -0.05}}};

    return std::array<Path, 4>{sixArms(zero), sixArms(one), sixArms(two), sixArms(three, diamond)};
  }();
  return paths;
}

}  // namespace marquo::Shapes
