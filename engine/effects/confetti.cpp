// The "confetti" effect, drawn in front of the text: paper cards and discs that fall, sway,
// spin and flip. A flip is shown by choosing, each frame, which of eight ever narrower
// versions of the piece to draw.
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
constexpr int STEPS = 8;               // widths of one piece, from edge-on to face-on
constexpr int KIND_COUNT = 2 * STEPS;  // cards 0...7, discs 8...15
constexpr int DISC = STEPS;            // first disc kind

struct Piece {
  double x0, y0;  // place at t = 0
  double fall;    // px/s before the depth scale
  double sway;    // sway phase
  double nu;      // sway frequency, Hz
  double turn;    // turn phase
  double flip;    // flip phase
  double omega;   // flip rate, rad/s
  int color;      // index into the palette
  int base;       // 0 for a card, DISC for a disc
};

struct Layout {
  double w = 0, h = 0;
  std::vector<Piece> pieces;
  std::vector<Double3> palette;
  std::array<double, KIND_COUNT> ax{}, ay{};
};

std::vector<Kind> confettiKinds(const Geo&, const std::optional<SkyDay>&) {
  std::vector<Kind> kinds;
  kinds.reserve(KIND_COUNT);
  for (int k = 0; k < STEPS; ++k) kinds.push_back(box(20 * (k + 0.6) / 7.6, 10));
  for (int k = 0; k < STEPS; ++k) kinds.push_back(ellipse(14 * (k + 0.6) / 7.6, 14));
  return kinds;
}

// Depth scale of piece i: 0.6, 0.9 or 1.2; nearer pieces are larger and fall faster.
double scaleOf(int i) {
  return 0.6 + 0.3 * (i % 3);
}

int kindAt(const Layout& layout, int i, double t) {
  const Piece& piece = layout.pieces[static_cast<std::size_t>(i)];
  const double width = std::round(7 * std::abs(std::cos(piece.omega * t + piece.flip)));
  return piece.base + std::min(STEPS - 1, static_cast<int>(width));
}

Inst confettiBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&,
                   const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->w = geo.w;
  layout->h = geo.h;
  layout->palette = PALETTE();
  for (std::size_t k = 0; k < KIND_COUNT; ++k) {
    layout->ax[k] = baked.ax[k];
    layout->ay[k] = baked.ay[k];
  }
  const int pieces = count(130, geo.ar);
  SeededRandom random = SeededRandom::init(16);
  layout->pieces.reserve(static_cast<std::size_t>(pieces));
  for (int i = 0; i < pieces; ++i) {
    Piece piece{};
    piece.x0 = random.next() * geo.w;
    piece.y0 = random.next() * geo.h;
    piece.fall = 45 + 40 * random.next();
    piece.sway = 2 * PI * random.next();
    piece.nu = 0.3 + 0.4 * random.next();
    piece.turn = 2 * PI * random.next();
    piece.flip = 2 * PI * random.next();
    piece.omega = 3 + 4 * random.next();
    piece.color = static_cast<int>(9 * random.next());
    piece.base = random.next() < 0.2 ? DISC : 0;
    layout->pieces.push_back(piece);
  }

  Inst inst;
  inst.n = pieces;
  inst.kind = [layout](int i, double t, const Pre*) { return kindAt(*layout, i, t); };
  inst.xf = [layout](int i, double t, const Pre*) -> Float4 {
    const Piece& piece = layout->pieces[static_cast<std::size_t>(i)];
    const double s = scaleOf(i);
    // Swaying with speed 26*sin(2*pi*nu*t + sway) px/s, integrated from t = 0.
    const double rate = 2 * PI * piece.nu;
    const double x =
        wrap(piece.x0 + 26 * (std::cos(piece.sway) - std::cos(rate * t + piece.sway)) / rate, 0, layout->w);
    const double y = wrap(piece.y0 + piece.fall * s * t, 20, layout->h + 40);
    // Each piece turns steadily at up to 3 rad/s either way.
    const double angle = (2 * hash3(i, 0, 40) - 1) * 3 * t + piece.turn;
    const auto k = static_cast<std::size_t>(kindAt(*layout, i, t));
    return place(x, y, angle, s, layout->ax[k], layout->ay[k]);
  };
  inst.col = [layout](int i, double, const Pre*) {
    const Piece& piece = layout->pieces[static_cast<std::size_t>(i)];
    return rgba(layout->palette[static_cast<std::size_t>(piece.color)],
                std::clamp(0.55 + 0.35 * scaleOf(i), 0.0, 1.0));
  };
  return inst;
}

const Registration entry{"confetti", &confetti};

}  // namespace

const Def& confetti() {
  static const Def def{.kinds = confettiKinds, .build = confettiBuild, .field = {}, .role = Role::inFront()};
  return def;
}

}  // namespace marquo::Effects
