// The "fireworks" effect: eight launch slots staggered over a five-second cycle. Each cycle a
// slot fires a rocket with a fading trail that bursts into a sphere, a ring or a gold willow;
// the sparks fly out, slow down under drag, fall under gravity, fade and flicker out.
// Everything about a shell comes from hash3 of its slot, its show number and its spark index,
// so the show needs no state and repeats every 30 seconds.
#include "engine/effects/fireworks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr std::size_t KIND_COUNT = 3;
constexpr int SLOTS = 8;
constexpr double CYCLE = 5;        // s between two launches of one slot
constexpr double STAGGER = 0.625;  // s between the launches of neighbouring slots
constexpr int SHOWS = 6;           // a slot's shell repeats every SHOWS cycles
constexpr int SLOT_SPARKS = 160;   // spark instances (80 pairs) per slot
constexpr int TRAIL = 10;          // trail instances per slot; the last is the head
constexpr int SPARKS = SLOTS * SLOT_SPARKS;
constexpr int COUNT = SPARKS + SLOTS * TRAIL;
constexpr double CLIMB = 60;                     // the rocket's fall-back term: y grows by 60*tau^2
constexpr std::array<int, 4> TYPES{0, 0, 1, 2};  // spheres twice as often as rings or willows

// Where each number sits in a slot's per-frame array.
enum Slot : std::size_t { LAUNCH_X, VY0, RISE, BURST_X, BURST_Y, TYPE, C1, C2, UNUSED, CYCLE_NO };

struct Layout {
  double w = 0, h = 0;
  std::array<double, KIND_COUNT> ax{}, ay{};
  std::vector<Double3> palette;
  Double3 trail{}, willow{};
};

std::vector<Kind> fireworksKinds(const Geo&, const std::optional<SkyDay>&) {
  std::vector<Kind> kinds{dot(3.5), streak(3.4, 22), dot(2.2)};
  for (Kind& kind : kinds) kind.sharp = 0.5;  // sparks keep half the sign's blur
  return kinds;
}

// The show number of cycle k, as a whole number 0...SHOWS-1.
double showOf(double k) {
  return k - std::floor(k / SHOWS) * SHOWS;
}

std::vector<double> slotShell(int i, double t, double w, double h) {
  const double k = std::floor((t - STAGGER * i) / CYCLE);
  const double show = showOf(k);
  const auto hz = [&](double z) { return hash3(i, show, z); };
  const double bx = (0.1 + 0.8 * hz(1)) * w;
  const double by = (0.1 + 0.28 * hz(3)) * h;
  const double rise = 1.1 + 0.7 * hz(2);
  // Launched from (bx, h + 10) with y = h + 10 + vy0*tau + 60*tau^2, the rocket reaches by at
  // tau = rise.
  const double vy0 = (by - (h + 10) - CLIMB * rise * rise) / rise;
  const int type = TYPES[static_cast<std::size_t>(4 * hz(4))];
  const double c1 = std::floor(9 * hz(5));
  const double c2 = hz(6) < 0.4 ? std::floor(9 * hz(7)) : c1;
  return {bx, vy0, rise, bx, by, static_cast<double>(type), c1, c2, 0, k};
}

const std::vector<double>& slotOf(const Pre* p, int i) {
  return (*p)[static_cast<std::size_t>(i)];
}

// Time since slot i's burst in the frame's cycle.
double sinceBurst(const std::vector<double>& s, int i, double t) {
  return t - STAGGER * i - CYCLE * s[CYCLE_NO] - s[RISE];
}

// Where a spark stands in its life; `alive` false when it is hidden.
struct Life {
  bool alive = false;
  double tau = 0;    // s since the burst
  double alpha = 0;  // fade and flicker
};

// Spark instance a: its slot i, its pair l within the slot, the slot's numbers of this frame,
// its shell, the show number and the spark's own hash index j.
struct Spark {
  int i, l;
  const std::vector<double>& s;
  const Burst& burst;
  double show, j;
};

Spark sparkOf(int a, const Pre* p) {
  const int i = a / SLOT_SPARKS;
  const int l = (a % SLOT_SPARKS) / 2;
  const std::vector<double>& s = slotOf(p, i);
  return {i, l, s, FWK[static_cast<std::size_t>(s[TYPE])], showOf(s[CYCLE_NO]), l + 131.0 * i};
}

Life sparkLife(int a, double t, const Pre* p) {
  Life out;
  const auto [i, l, s, burst, show, j] = sparkOf(a, p);
  const double tau = sinceBurst(s, i, t);
  const double life = burst.lifeMin + (burst.lifeMax - burst.lifeMin) * hash3(j, show, 8);
  if (tau < 0 || l >= burst.count || tau > life) return out;
  double fade = std::pow(1 - tau / life, 0.55);
  const bool flickers = s[TYPE] == 2 || hash3(j, show, 12) < 0.2;
  if (flickers && tau > 0.7 * life) {
    // A new coin 30 times a second.
    const double coin = hash3(j, std::floor(std::fmod(t, 30) * 30), 13);
    fade *= coin < 0.5 ? 1 : 0.1;
  }
  return {true, tau, fade};
}

// A live spark's place and velocity `tau` seconds after its burst.
struct Flight {
  double x = 0, y = 0, vx = 0, vy = 0;
};

Flight sparkFlight(int a, double tau, const Pre* p) {
  const auto [i, l, s, burst, show, j] = sparkOf(a, p);
  const double f = s[TYPE] == 1 ? static_cast<double>(l) / burst.count : hash3(j, show, 9);
  const double angle = 2 * std::numbers::pi * f;
  double v = burst.vmin + (burst.vmax - burst.vmin) * hash3(j, show, 10);
  if (s[TYPE] == 0) v *= std::sqrt(0.4 + 0.6 * hash3(j, show, 11));  // packed to the outside
  // The velocity decays by `drag` every 1/60 s while gravity pulls downwards.
  const double kappa = 60 * std::log(burst.drag);
  const double e = std::exp(kappa * tau);
  const double g = burst.g;
  Flight out;
  out.x = s[BURST_X] + std::cos(angle) * v * (e - 1) / kappa;
  out.y = s[BURST_Y] + (e - 1) * (std::sin(angle) * v + g / kappa) / kappa - tau * g / kappa;
  out.vx = std::cos(angle) * v * e;
  out.vy = (std::sin(angle) * v + g / kappa) * e - g / kappa;
  return out;
}

Float4 sparkXf(const Layout& layout, int a, double t, const Pre* p) {
  const Life life = sparkLife(a, t, p);
  if (!life.alive) return HIDE;
  const Flight s = sparkFlight(a, life.tau, p);
  if (a % 2 == 0) return place(s.x, s.y, layout.ax[0], layout.ay[0]);
  // The streak lies behind its anchor, so turned along the velocity it trails the head, and it
  // stretches with speed.
  const double scale = std::clamp(std::hypot(s.vx, s.vy) * 0.09 / 22, 0.15, 1.4);
  return place(s.x, s.y, std::atan2(s.vy, s.vx), scale, layout.ax[1], layout.ay[1]);
}

Float4 sparkCol(const Layout& layout, int a, double t, const Pre* p) {
  const int i = a / SLOT_SPARKS;
  const int l = (a % SLOT_SPARKS) / 2;
  const std::vector<double>& slot = slotOf(p, i);
  const Double3& color = slot[TYPE] == 2 ? layout.willow
                         : l % 2 == 1    ? layout.palette[static_cast<std::size_t>(slot[C1])]
                                         : layout.palette[static_cast<std::size_t>(slot[C2])];
  const Life life = sparkLife(a, t, p);
  if (!life.alive) return rgba(color, 0);
  return rgba(color, a % 2 == 0 ? life.alpha : 0.9 * life.alpha);
}

// The delayed time of trail dot f of slot i: each dot lags the head by (9 - f)/60 s.
double trailTime(const std::vector<double>& s, int i, int f, double t) {
  return t - STAGGER * i - CYCLE * s[CYCLE_NO] - (TRAIL - 1 - f) / 60.0;
}

Float4 trailXf(const Layout& layout, int a, double t, const Pre* p) {
  const int i = (a - SPARKS) / TRAIL;
  const int f = (a - SPARKS) % TRAIL;
  const std::vector<double>& s = slotOf(p, i);
  const double b = trailTime(s, i, f, t);
  if (b < 0 || b > s[RISE]) return HIDE;
  const double y = layout.h + 10 + s[VY0] * b + CLIMB * b * b;
  return place(s[LAUNCH_X], y, layout.ax[2], layout.ay[2]);
}

Float4 trailCol(const Layout& layout, int a, double t, const Pre* p) {
  const int i = (a - SPARKS) / TRAIL;
  const int f = (a - SPARKS) % TRAIL;
  const std::vector<double>& s = slotOf(p, i);
  const double b = trailTime(s, i, f, t);
  if (b < 0 || b > s[RISE]) return rgba(layout.trail, 0);
  return rgba(layout.trail, 0.8 * (f + 1) / TRAIL);
}

Inst fireworksBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&,
                    const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->w = geo.w;
  layout->h = geo.h;
  for (std::size_t k = 0; k < KIND_COUNT; ++k) {
    layout->ax[k] = baked.ax[k];
    layout->ay[k] = baked.ay[k];
  }
  layout->palette = PALETTE();
  layout->trail = rgb("#FFE7A3");
  layout->willow = rgb("#FFC24D");

  std::vector<int> kinds(COUNT);
  for (int a = 0; a < COUNT; ++a) kinds[static_cast<std::size_t>(a)] = a < SPARKS ? a % 2 : 2;

  Inst inst;
  inst.n = COUNT;
  inst.kindOf = std::move(kinds);
  inst.pre = [w = geo.w, h = geo.h](double t) {
    Pre slots;
    slots.reserve(SLOTS);
    for (int i = 0; i < SLOTS; ++i) slots.push_back(slotShell(i, t, w, h));
    return slots;
  };
  inst.xf = [layout](int a, double t, const Pre* p) {
    return a < SPARKS ? sparkXf(*layout, a, t, p) : trailXf(*layout, a, t, p);
  };
  inst.col = [layout](int a, double t, const Pre* p) {
    return a < SPARKS ? sparkCol(*layout, a, t, p) : trailCol(*layout, a, t, p);
  };
  return inst;
}

const Registration entry{"fireworks", &fireworks};

}  // namespace

const Def& fireworks() {
  static const Def def{
      .kinds = fireworksKinds, .build = fireworksBuild, .field = {}, .role = Role::lightingTheBoard()};
  return def;
}

}  // namespace marquo::Effects
