#include "engine/core/text_room.h"

#include <vector>

namespace marquo {
namespace {

// 1 at the centre, 0.7 at a corner.
double placeFactor(std::int64_t place) {
  return place == 0 ? 1.0 : 0.7;
}

// The board and the text's reach on it, all in points.
struct Board {
  double W = 0, H = 0;
  double edge = 0;  // the margin at a corner
  double amp = 0;   // the text's motion either side
  double blur = 0;  // the growth of every box
  std::optional<double> thermo;
  bool mirrored = false;
  double fc = 1;  // the place factor of the current place
};

// The thermometer's box at place p, in the sky's coordinates.
void addThermometer(std::vector<Effects::KeepOutBox>& list, std::int64_t p, const Board& b, double u) {
  const double W = b.W, H = b.H;
  const double m = 0.07 * H, v = 0.276 * H;
  double x0 = 0, y0 = 0;
  if (p == 1) {
    x0 = W - m - 3.6 * u - 42.2 * u;
    y0 = m - 7 * u;
  } else if (p == 2) {
    x0 = m + 3.6 * u - 7 * u;
    y0 = H - m - v - 7 * u;
  } else {
    x0 = m + 3.6 * u - 7 * u;
    y0 = (H - v) / 2 - 7 * u;
  }
  const double w = 49.2 * u, h = v + 11 * u;
  // The thermometer is never mirrored, while the sky is: in the sky's coordinates a mirrored
  // board has it on the other side.
  if (b.mirrored) x0 = W - x0 - w;
  const double x1 = x0 + w, y1 = y0 + h;
  list.push_back({{(x0 - b.blur) / W, (y0 - b.blur) / H, (x1 + b.blur) / W, (y1 + b.blur) / H},
                  y0 + h / 2 < H / 3 ? 1.0 : -1.0});
}

// The boxes of the text (and the thermometer) at place p.
std::vector<Effects::KeepOutBox> boxesAt(const Laid& laid, std::int64_t p, const Board& b) {
  const double W = b.W, H = b.H, edge = b.edge, blur = b.blur;
  std::vector<Effects::KeepOutBox> list;
  const double f = placeFactor(p) / b.fc;
  const double sw = f * laid.w, sh = f * laid.h, a = f * b.amp;
  auto add = [&](double x0, double y0, double x1, double y1, double side) {
    list.push_back({{(x0 - blur) / W, (y0 - blur) / H, (x1 + blur) / W, (y1 + blur) / H}, side});
  };
  if (b.thermo) addThermometer(list, p, b, *b.thermo);
  if (p == 2) {
    add(edge, edge, edge + sw + 2 * a, edge + sh, 1);
  } else if (p == 1) {
    add(W - edge - sw - 2 * a, H - edge - sh, W - edge, H - edge, -1);
  } else {
    const double cx = laid.centreX();
    const double X = W / 2 - f * (cx - laid.w / 2);
    const double Y = H / 2 + f * (laid.h / 2 + laid.top - laid.cy);
    add(X - sw / 2 - a, Y - sh / 2, X + sw / 2 + a, Y + sh / 2, -1);
  }
  return list;
}

// The text band at place p, before the cross-fade.
Effects::Band bandAt(const Laid& laid, std::int64_t p, const Board& b) {
  const double W = b.W, H = b.H, m = 0.07 * H;
  const double fp = placeFactor(p);
  const double hp = fp * laid.h / b.fc, wp = fp * (b.amp + laid.w / 2) / b.fc;
  if (p == 1) return {(H - m - hp / 2) / H, fp, (W - m - wp) / W, wp / W};
  if (p == 2) return {(m + hp / 2) / H, fp, (m + wp) / W, wp / W};
  return {(H / 2 + fp * (laid.top + laid.h / 2 - laid.cy) / b.fc) / H, fp, 0.5, 1};
}

}  // namespace

Effects::TextRoom textRoomOf(const Laid& laid, const SignPlace& place, double W, double H, double edge,
                             double amp, double blur, std::optional<double> thermo, Mirror mirror) {
  const Board board{W, H, edge, amp, blur, thermo, mirror == Mirror::mirrored, placeFactor(place.now)};
  Effects::TextRoom room;
  room.keepOut =
      Effects::KeepOut{boxesAt(laid, place.was, board), boxesAt(laid, place.now, board), place.mix};
  if (laid.h <= 0) return room;
  const Effects::Band was = bandAt(laid, place.was, board), now = bandAt(laid, place.now, board);
  auto lerp = [&](double a, double b) { return a + (b - a) * place.mix; };
  room.band = Effects::Band{lerp(was.y, now.y), lerp(was.size, now.size), lerp(was.x, now.x),
                            lerp(was.half, now.half)};
  return room;
}

}  // namespace marquo
