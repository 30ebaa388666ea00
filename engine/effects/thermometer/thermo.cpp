/*
 * Turns a reading's eased level into the thermometer's sprite. The level is pinned and rounded to
 * quarter degrees once, and the key, the digits and the drawing callback all take that one value,
 * so they agree. The callback holds copies instead of the reading, so it does not depend on the
 * reading's lifetime.
 */
#include "engine/effects/thermometer/thermo.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/thermometer/thermo_tables.h"
#include "platform/json/number_text.h"

namespace marquo::Thermo {

double pinned(double c) {
  // This test comes first because clamp's comparisons are false for not-a-number and would hand it
  // back unchanged.
  if (std::isnan(c)) return 0;
  return std::clamp(c, -LIMIT, LIMIT);
}

double level(const TempReading& r, double t) {
  return r.level(t);
}

std::string number(const TempReading& r, double c) {
  const double celsius = pinned(c);
  const double v = r.fahrenheit ? celsius * 9 / 5 + 32 : celsius;
  const long long n = std::llround(v);  // halves away from zero; |v| is small enough here
  // The sign is taken from the rounded value, so -0.25 C reads 0° without a minus.
  std::string text = n < 0 ? "\u2212" : "";
  text += std::to_string(n < 0 ? -n : n);
  text += "\u00B0";
  return text;
}

std::array<double, 3> toneAt(double c) {
  const double x = (pinned(c) + 20) / 5;
  const double i = std::floor(x);
  const auto stop = [](double index) {
    return TONES[static_cast<std::size_t>(std::clamp(index, 0.0, 12.0))];
  };
  const std::array<double, 3>& lower = stop(i);
  const std::array<double, 3>& upper = stop(i + 1);
  // The blend is confined to the middle 24% between two stops: 22.5 C gives x = 8.5 and s = 0.5,
  // an even mix of the 20 and 25 stops, while 21 C still has the plain 20 colour.
  double s = std::clamp((x - i - 0.38) / 0.24, 0.0, 1.0);
  s = s * s * (3 - 2 * s);
  return {lower[0] + (upper[0] - lower[0]) * s, lower[1] + (upper[1] - lower[1]) * s,
          lower[2] + (upper[2] - lower[2]) * s};
}

TextSprite sprite(const TempReading& r, double t, int place, double W, double H, double d, double sigma,
                  double px) {
  const double u = d;
  const double m = 0.07 * H;
  const double span = 0.276 * H;
  const double q = std::round(4 * pinned(level(r, t))) / 4;

  Box box;
  switch (place) {
    case 1:  // top of the right edge, digits to the left of the tube
      box = {W - m - 3.6 * u, m, m + span, -1};
      break;
    case 2:  // bottom of the left edge
      box = {m + 3.6 * u, H - m - span, H - m, +1};
      break;
    default:  // left edge, vertically centred
      box = {m + 3.6 * u, (H - span) / 2, (H + span) / 2, +1};
      break;
  }
  // The box reaches 7u behind the axis and 42.2u on the digits' side; a minus, three digits and
  // the degree sign end 41.18u from the axis.
  const double left = box.side > 0 ? box.cx - 7 * u : box.cx - 42.2 * u;

  TextSprite result;
  result.box = draw::Rect{left, box.top - 7 * u, 49.2 * u, (box.bottom - box.top) + 11 * u};
  result.sigma = 0.85 * std::min(0.025 * 10 * u / 0.7, sigma);
  result.opacity = [](double) { return 1.0; };
  result.key = "thermo|" + std::to_string(place) + "|";
  appendNumber(result.key, q);
  result.key += r.fahrenheit ? "|true|" : "|false|";
  appendNumber(result.key, W);
  result.key += "x";
  appendNumber(result.key, H);
  const std::string text = number(r, q);
  result.draw = [q, text, box, u, px](draw::Canvas& ctx) { draw(ctx, q, text, box, u, px); };
  return result;
}

}  // namespace marquo::Thermo
