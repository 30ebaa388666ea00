#include <array>
#include <cmath>
#include <cstdint>
#include <new>

#include "installer/wallpaper/filters.h"
#include "installer/wallpaper/wallpaper.h"

namespace marquo::installer::Wallpaper {
namespace {

using Sum = std::array<float, 4>;  // red, green, blue and the number of pixels

// The dots of the lattice round the picture's centre: row r at cy + r·u, shifted right by half a
// pitch when |r| is odd; dot c of a row at cx + c·t + the shift. Two spare rows and columns on
// every side keep every cell that a pixel or its four neighbours name inside the grid.
struct Lattice {
  double t = 0;  // pitch
  double u = 0;  // row spacing
  double cx = 0;
  double cy = 0;
  long rowsOut = 0;  // R: rows on each side of the centre row
  long colsOut = 0;  // C: dots on each side of the centre dot
  long columns = 0;  // 2C + 5

  Lattice(int width, int height, int pitch)
      : t(pitch),
        u(std::round(0.866 * pitch)),
        cx(width / 2.0),
        cy(height / 2.0),
        rowsOut(static_cast<long>(cy / u)),
        colsOut(static_cast<long>(cx / t)),
        columns(2 * colsOut + 5) {}

  std::size_t cells() const { return static_cast<std::size_t>((2 * rowsOut + 5) * columns); }
  double shift(long r) const { return (r % 2 != 0) ? t / 2 : 0; }
  std::int32_t index(long r, long c) const {
    return static_cast<std::int32_t>((r + rowsOut + 2) * columns + (c + colsOut + 2));
  }
};

struct Cell {
  Sum all{};
  Sum core{};
  Sum outer{};
};

Sum mean(const Sum& sum, const Sum& fallback) {
  if (sum[3] <= 0) return fallback;
  return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1};
}

Sum toward(const Sum& from, const Sum& to, float share) {
  return {from[0] + (to[0] - from[0]) * share, from[1] + (to[1] - from[1]) * share,
          from[2] + (to[2] - from[2]) * share, 1};
}

std::uint8_t byte(float value) {
  const float rounded = std::round(value);
  return static_cast<std::uint8_t>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

// Pass 1: every pixel's cell and mask, and the cell sums of all its pixels, of its core (mask at
// least 0.5) and of its rim.
void collect(const draw::Bitmap& image, const Lattice& lattice, std::vector<std::int32_t>& cellOf,
             std::vector<float>& maskOf, std::vector<Cell>& cells) {
  const double dotRadius = radius * lattice.t;
  const int width = image.width();
  for (int i = 0; i < image.height(); ++i) {
    const double dy = i + 0.5 - lattice.cy;
    const long r = static_cast<long>(std::floor(dy / lattice.u + 0.5));
    const double s = lattice.shift(r);
    const double ey = dy - static_cast<double>(r) * lattice.u;
    const std::uint8_t* row = image.data() + static_cast<std::size_t>(i) * image.stride();
    for (int j = 0; j < width; ++j) {
      const double x = j + 0.5;
      const long c = static_cast<long>(std::floor((x - lattice.cx - s) / lattice.t + 0.5));
      const double dx = x - lattice.cx - static_cast<double>(c) * lattice.t - s;
      double q = (std::sqrt(dx * dx + ey * ey) / dotRadius - rim.from) / (rim.to - rim.from);
      q = q < 0 ? 0 : (q > 1 ? 1 : q);
      const float mask = static_cast<float>(1 - (3 - 2 * q) * q * q);
      const std::int32_t cell = lattice.index(r, c);
      const std::size_t pixel =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j);
      cellOf[pixel] = cell;
      maskOf[pixel] = mask;
      const Sum colour = {static_cast<float>(row[4 * j]), static_cast<float>(row[4 * j + 1]),
                          static_cast<float>(row[4 * j + 2]), 1};
      Cell& sums = cells[static_cast<std::size_t>(cell)];
      Sum& part = mask >= 0.5f ? sums.core : sums.outer;
      for (std::size_t k = 0; k < 4; ++k) {
        sums.all[k] += colour[k];
        part[k] += colour[k];
      }
    }
  }
}

// Each cell's core and rim colours, calmed towards its average; a cell no pixel fell into keeps
// a count of 0 in `all`, so that it never lends its colour.
void settle(std::vector<Cell>& cells) {
  const auto share = static_cast<float>(calm);
  for (Cell& cell : cells) {
    if (cell.all[3] <= 0) continue;
    const Sum average = mean(cell.all, {});
    cell.core = toward(mean(cell.core, average), average, share);
    cell.outer = toward(mean(cell.outer, average), average, share);
  }
}

// Pass 2: a dot's middle takes its core colour; elsewhere the gap colour, blended from the rims
// of the four cells round the pixel, fades into the core by the mask.
void paint(draw::Bitmap& image, const Lattice& lattice, const std::vector<std::int32_t>& cellOf,
           const std::vector<float>& maskOf, const std::vector<Cell>& cells) {
  const int width = image.width();
  for (int i = 0; i < image.height(); ++i) {
    const double dy = i + 0.5 - lattice.cy;
    const double a = dy / lattice.u;
    const long m = static_cast<long>(std::floor(a));
    const auto fy = static_cast<float>(a - static_cast<double>(m));
    const double sm = lattice.shift(m);
    const double sn = lattice.shift(m + 1);
    std::uint8_t* row = image.data() + static_cast<std::size_t>(i) * image.stride();
    for (int j = 0; j < width; ++j) {
      const std::size_t pixel =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j);
      const Cell& own = cells[static_cast<std::size_t>(cellOf[pixel])];
      const float mask = maskOf[pixel];
      Sum colour = own.core;
      if (mask < 1) {
        const double x = j + 0.5;
        const auto rimOf = [&](long r, long c) -> const Sum& {
          const Cell& cell = cells[static_cast<std::size_t>(lattice.index(r, c))];
          return cell.all[3] > 0 ? cell.outer : own.outer;
        };
        const double am = (x - lattice.cx - sm) / lattice.t;
        const long k = static_cast<long>(std::floor(am));
        const auto fx = static_cast<float>(am - static_cast<double>(k));
        const double an = (x - lattice.cx - sn) / lattice.t;
        const long kn = static_cast<long>(std::floor(an));
        const auto fxn = static_cast<float>(an - static_cast<double>(kn));
        const Sum upper = toward(rimOf(m, k), rimOf(m, k + 1), fx);
        const Sum lower = toward(rimOf(m + 1, kn), rimOf(m + 1, kn + 1), fxn);
        const Sum gap = toward(upper, lower, fy);
        colour = toward(gap, own.core, mask);
      }
      row[4 * j] = byte(colour[0]);
      row[4 * j + 1] = byte(colour[1]);
      row[4 * j + 2] = byte(colour[2]);
    }
  }
}

}  // namespace

std::optional<draw::Bitmap> dots(draw::Bitmap image, int pitch) {
  if (image.empty() || pitch < 1) return std::nullopt;
  const Lattice lattice(image.width(), image.height(), pitch);
  if (lattice.u < 1) return std::nullopt;
  const std::size_t count =
      static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
  std::vector<std::int32_t> cellOf;
  std::vector<float> maskOf;
  std::vector<Cell> cells;
  try {
    cellOf.resize(count);
    maskOf.resize(count);
    cells.resize(lattice.cells());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // Opaque from here on: what showed through is now drawn over black, as premultiplied colour
  // already is.
  for (std::size_t pixel = 0; pixel < count; ++pixel) image.data()[4 * pixel + 3] = 255;
  collect(image, lattice, cellOf, maskOf, cells);
  settle(cells);
  paint(image, lattice, cellOf, maskOf, cells);
  return image;
}

}  // namespace marquo::installer::Wallpaper
