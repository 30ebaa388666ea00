// The "eq" effect: a 28-band spectrum display along the bottom of the board. Each band bounces
// to two slow oscillations of its own plus a common kick every half second, rises at once and
// falls back quickly; a white cap above each band is pushed up by the level and then falls at a
// constant speed. No sound is analysed: the levels are functions of time alone, so a frame
// needs no memory of the frames before it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr double PI = std::numbers::pi;
constexpr int BANDS = 28;
constexpr double MARGIN = 34;     // px kept free at each side
constexpr double ROW = 14;        // segment pitch, px
constexpr int BAR_SAMPLES = 7;    // 50 ms apart
constexpr int PEAK_SAMPLES = 24;  // 100 ms apart

// The band pitch; never below 0, so that a board narrower than its margins still makes
// sprites with a proper box.
double pitch(double w) {
  return std::max(0.0, (w - 2 * MARGIN) / BANDS);
}

struct Band {
  double f0, f1;  // oscillation frequencies, Hz
  double p0, p1;  // their phases
};

struct Layout {
  double w = 0, h = 0;
  double pitch = 0;
  int d = 0;  // segment rows above row 0
  int e = 0;  // instances per band: d + 1 segments and a cap
  std::array<Band, BANDS> bands{};
  std::array<double, 2> ax{}, ay{};
  Double3 green{}, yellow{}, red{};
};

std::vector<Kind> eqKinds(const Geo& geo, const std::optional<SkyDay>&) {
  const double width = 0.72 * pitch(geo.w);
  return {box(width, 10), box(width, 4)};
}

// The synthetic level of band b at time u, px: never above 0.66*h.
double level(const Layout& layout, int b, double u) {
  const Band& band = layout.bands[static_cast<std::size_t>(b)];
  const double low = static_cast<double>(b) / BANDS;
  const double kick = 2 * u - std::floor(2 * u);
  const double beat = (1 - 0.6 * low) * 0.35 * std::exp(-5 * kick);
  const double v = ((0.5 + 0.5 * std::sin(2 * PI * band.f0 * u + band.p0)) * 0.32 + 0.28 +
                    (0.5 + 0.5 * std::sin(2 * PI * band.f1 * u + band.p1)) * 0.22 + beat) *
                   (1 - 0.42 * low);
  return 0.66 * layout.h * std::min(1.0, v);
}

// The bar rises at once and falls back like exp(-6 * age): the largest of seven samples 50 ms
// apart, each older one weighted down.
double bar(const Layout& layout, int b, double t) {
  double top = 0;
  for (int k = 0; k < BAR_SAMPLES; ++k) {
    top = std::max(top, level(layout, b, t - 0.05 * k) * std::exp(-0.3 * k));
  }
  return top;
}

// The cap holds the highest level of the last 2.3 s, less 0.32*h px for every second since.
double peak(const Layout& layout, int b, double t) {
  double top = 0;
  for (int k = 0; k < PEAK_SAMPLES; ++k) {
    top = std::max(top, level(layout, b, t - 0.1 * k) - 0.1 * k * 0.32 * layout.h);
  }
  return top;
}

double centre(const Layout& layout, int b) {
  return MARGIN + layout.pitch * (b + 0.5);
}

Float4 eqXf(const Layout& layout, int i, const Pre* p) {
  const int b = i / layout.e;
  const int row = i % layout.e;
  const auto band = static_cast<std::size_t>(b);
  const double x = centre(layout, b);
  if (row == layout.d + 1) {
    return place(x, layout.h - 10 - (*p)[1][band], layout.ax[1], layout.ay[1]);
  }
  if ((*p)[0][band] <= ROW * row) return HIDE;
  return place(x, layout.h - 11 - ROW * row, layout.ax[0], layout.ay[0]);
}

Float4 eqCol(const Layout& layout, int i, const Pre* p) {
  const int row = i % layout.e;
  if (row == layout.d + 1) return {1.f, 1.f, 1.f, 0.9f};
  // Green at the bottom through yellow to red at the top.
  const double q = std::clamp((11 + ROW * row) / (0.88 * layout.h), 0.0, 1.0);
  const Double3 color = q < 0.55 ? mix3(layout.green, layout.yellow, q / 0.55)
                                 : mix3(layout.yellow, layout.red, (q - 0.55) / 0.45);
  const bool lit = ROW * row < (*p)[0][static_cast<std::size_t>(i / layout.e)];
  return rgba(color, lit ? 0.62 : 0);
}

Inst eqBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  if (!covers(baked, 2)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->w = geo.w;
  layout->h = geo.h;
  layout->pitch = pitch(geo.w);
  layout->d = static_cast<int>(std::ceil(0.66 * geo.h / ROW));
  layout->e = layout->d + 2;
  for (std::size_t k = 0; k < 2; ++k) {
    layout->ax[k] = baked.ax[k];
    layout->ay[k] = baked.ay[k];
  }
  layout->green = rgb("#4DFF7A");
  layout->yellow = rgb("#FFD60A");
  layout->red = rgb("#FF4438");
  SeededRandom random = SeededRandom::init(17);
  for (Band& band : layout->bands) {
    band.f0 = 0.6 + random.next();
    band.f1 = 1.7 + 1.6 * random.next();
    band.p0 = 2 * PI * random.next();
    band.p1 = 2 * PI * random.next();
  }

  const int n = BANDS * layout->e;
  std::vector<int> kinds(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    kinds[static_cast<std::size_t>(i)] = i % layout->e == layout->d + 1 ? 1 : 0;
  }
  Inst inst;
  inst.n = n;
  inst.kindOf = std::move(kinds);
  inst.pre = [layout](double t) {
    Pre heights(2, std::vector<double>(BANDS));
    for (int b = 0; b < BANDS; ++b) {
      heights[0][static_cast<std::size_t>(b)] = bar(*layout, b, t);
      heights[1][static_cast<std::size_t>(b)] = peak(*layout, b, t);
    }
    return heights;
  };
  inst.xf = [layout](int i, double, const Pre* p) { return eqXf(*layout, i, p); };
  inst.col = [layout](int i, double, const Pre* p) { return eqCol(*layout, i, p); };
  return inst;
}

const Registration entry{"eq", &eq};

}  // namespace

const Def& eq() {
  static const Def def{.kinds = eqKinds, .build = eqBuild, .field = {}, .role = {}};
  return def;
}

}  // namespace marquo::Effects
