#pragma once
// The staggered LED lattice the weather layer draws its rain, bolts, snow and stars on: rows
// dy apart from the centre of the board, dots p apart along a row, odd rows shifted by half a
// pitch. A row is odd by its low bit, so row -1 and row -3 are odd too.
#include <cmath>

#include "engine/effects/vectors.h"

namespace marquo::Weather {

struct Mesh {
  double cx = 0, cy = 0;  // the board's centre: the dot of row 0, column 0
  double sx = 0, sy = 0;  // the pitch along a row and the row step, px

  static bool odd(long row) { return (row & 1) != 0; }
  static double off(long row) { return odd(row) ? 0.5 : 0; }

  // The column nearest to x on a row (half away from zero).
  long col(double x, long row) const { return std::lround((x - cx) / sx - off(row)); }
  // The row nearest to y.
  long rowOf(double y) const { return std::lround((y - cy) / sy); }
  // The dot of a row and column.
  Double2 at(long row, long column) const {
    return {cx + (static_cast<double>(column) + off(row)) * sx, cy + static_cast<double>(row) * sy};
  }
  // The lattice dot nearest to (x, y).
  Double2 snap(double x, double y) const {
    const long row = rowOf(y);
    return at(row, col(x, row));
  }

  // One of the four lattice dots around a free point, with its share of the point: corners 0
  // and 1 on the row above, 2 and 3 on the row below, the odd corners to the right. The four
  // shares sum to 1.
  struct Share {
    double x = 0, y = 0, weight = 0;
  };
  Share splat(int corner, double x, double y) const {
    const double rf = (y - cy) / sy;
    const double rowFloor = std::floor(rf);
    const long row = static_cast<long>(rowFloor) + (corner >= 2 ? 1 : 0);
    const double cf = (x - cx) / sx - off(row);
    const double colFloor = std::floor(cf);
    const long column = static_cast<long>(colFloor) + ((corner & 1) != 0 ? 1 : 0);
    const double wx = (corner & 1) != 0 ? cf - colFloor : 1 - (cf - colFloor);
    const double wy = corner >= 2 ? rf - rowFloor : 1 - (rf - rowFloor);
    const Double2 dot = at(row, column);
    return {dot[0], dot[1], wx * wy};
  }
};

}  // namespace marquo::Weather
