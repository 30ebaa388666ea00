// The "matrix" effect: columns of falling glyph blocks, each column with a bright head and a
// fading green trail; every cell's glyph changes once every 5 s at a moment of its own, and
// about one cell in five stays dark.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr std::size_t KIND_COUNT = 3;
constexpr double CELL = 13;    // px
constexpr int SLOTS = 22;      // instance slots per column; slot 0 is the head
constexpr double ABOVE = 45;   // px a fall starts above the canvas
constexpr double DARK = 0.18;  // glyph values below this leave the cell dark

struct Column {
  double speed;  // cells per second
  int trail;     // cells in the trail, 8...21
  double phase;  // where in its fall the column is at t = 0, as a fraction
};

struct Layout {
  double h = 0;
  std::vector<Column> columns;
  std::array<double, KIND_COUNT> ax{}, ay{};
  Double3 head{}, trail{};
};

std::vector<Kind> matrixKinds(const Geo&, const std::optional<SkyDay>&) {
  return {box(8, 10), box(5, 10), box(5, 6)};  // a wide, a narrow and a short glyph
}

// The head's row of column c at time t; negative while the head is above the canvas.
double headRow(const Layout& layout, const Column& column, double t) {
  const double fall = layout.h + CELL * column.trail + ABOVE;
  double y = CELL * column.speed * t + column.phase * fall;
  y = y - std::floor(y / fall) * fall - ABOVE;
  return std::floor(y / CELL);
}

// Per frame, for every instance slot: the cell's row and glyph value, or a value of -1 for a
// slot that shows nothing this frame.
Pre cells(const Layout& layout, double t) {
  const std::size_t n = layout.columns.size() * SLOTS;
  Pre out{std::vector<double>(n, 0), std::vector<double>(n, -1)};
  for (std::size_t c = 0; c < layout.columns.size(); ++c) {
    const Column& column = layout.columns[c];
    const double head = headRow(layout, column, t);
    for (int g = 0; g < column.trail; ++g) {
      const double row = head - g;
      if (row < 0 || CELL * row > layout.h) continue;
      const double a = row - std::floor(row / 40) * 40;
      const double cd = static_cast<double>(c);
      const double e = std::floor(hash3(cd, a, 50) + 0.2 * t);
      const double v = hash3(40 * cd + a, e, 51);
      if (v < DARK) continue;
      const std::size_t i = c * SLOTS + static_cast<std::size_t>(g);
      out[0][i] = row;
      out[1][i] = v;
    }
  }
  return out;
}

int kindOfValue(double v) {
  return v > 0.6 ? 0 : v > 0.4 ? 1 : 2;
}

Inst matrixBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&,
                 const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->h = geo.h;
  const auto columns = static_cast<std::size_t>(std::max(0.0, std::ceil(geo.w / CELL)));
  SeededRandom random = SeededRandom::init(18);
  layout->columns.reserve(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    Column column{};
    column.speed = 5 + 8 * random.next();
    column.trail = static_cast<int>(8 + 14 * random.next());
    column.phase = random.next();
    layout->columns.push_back(column);
  }
  for (std::size_t k = 0; k < KIND_COUNT; ++k) {
    layout->ax[k] = baked.ax[k];
    layout->ay[k] = baked.ay[k];
  }
  layout->head = rgb("#E8FFE8");
  layout->trail = rgb("#4DFF7A");

  Inst inst;
  inst.n = static_cast<int>(columns) * SLOTS;
  inst.pre = [layout](double t) { return cells(*layout, t); };
  inst.kind = [](int i, double, const Pre* p) { return kindOfValue((*p)[1][static_cast<std::size_t>(i)]); };
  inst.xf = [layout](int i, double, const Pre* p) -> Float4 {
    const auto slot = static_cast<std::size_t>(i);
    const double v = (*p)[1][slot];
    if (v < 0) return HIDE;
    const auto k = static_cast<std::size_t>(kindOfValue(v));
    const double c = static_cast<double>(i / SLOTS);
    return place(CELL * c + 6.5, CELL * (*p)[0][slot] + 6.5, layout->ax[k], layout->ay[k]);
  };
  inst.col = [layout](int i, double, const Pre* p) {
    const auto slot = static_cast<std::size_t>(i);
    const int g = i % SLOTS;
    if ((*p)[1][slot] < 0) return rgba(layout->trail, 0);
    if (g == 0) return rgba(layout->head, 1);
    const double trail = layout->columns[slot / SLOTS].trail;
    return rgba(layout->trail, 0.8 * std::pow(1 - g / trail, 1.3));
  };
  return inst;
}

const Registration entry{"matrix", &matrix};

}  // namespace

const Def& matrix() {
  static const Def def{.kinds = matrixKinds, .build = matrixBuild, .field = {}, .role = {}};
  return def;
}

}  // namespace marquo::Effects
