#include "installer/wallpaper/solar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace marquo::installer::Solar {
namespace {

constexpr double RADIANS = std::numbers::pi / 180;
constexpr double POLAR = 66;

double sine(double degrees) {
  return std::sin(degrees * RADIANS);
}
double cosine(double degrees) {
  return std::cos(degrees * RADIANS);
}

// To 0.01, half away from zero.
double hundredths(double value) {
  return std::round(value * 100) / 100;
}

// The rows of one side of one day: each change gets a position just before and one just after,
// δ = min(0.45 · the smaller of the spans to its neighbours, 3), so that the rows of two changes
// never cross. The span before the first change reaches across noon to the same angle on the
// other side, the span after the last one across midnight.
void addRows(std::vector<Entry>& rows, double lat, double dec, Side side) {
  const std::vector<Change> list = changes(lat, dec, side);
  const double sign = side == Side::Morning ? -1 : 1;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const double h = list[k].h;
    const double before = k == 0 ? 2 * h : h - list[k - 1].h;
    const double after = k + 1 == list.size() ? 2 * (180 - h) : list[k + 1].h - h;
    const double delta = std::min(0.45 * std::min(before, after), 3.0);
    const Position near = position(lat, dec, sign * (h - delta));
    const Position far = position(lat, dec, sign * (h + delta));
    rows.push_back({list[k].near, hundredths(near.alt), hundredths(near.az)});
    rows.push_back({list[k].far, hundredths(far.alt), hundredths(far.az)});
  }
}

}  // namespace

const std::array<double, 25>& declinations() {
  static const std::array<double, 25> values = [] {
    std::array<double, 25> made{};
    for (std::size_t j = 0; j < made.size(); ++j)
      made[j] = -23.44 * std::cos(static_cast<double>(j) * std::numbers::pi / 24);
    return made;
  }();
  return values;
}

std::optional<double> hourAngle(double lat, double dec, double alt) {
  const double x = (sine(alt) - sine(lat) * sine(dec)) / (cosine(lat) * cosine(dec));
  if (!(std::abs(x) <= 1)) return std::nullopt;
  return std::acos(x) / RADIANS;
}

Position position(double lat, double dec, double hour) {
  const double alt = std::asin(sine(lat) * sine(dec) + cosine(lat) * cosine(dec) * cosine(hour)) / RADIANS;
  const double y = -sine(hour) * cosine(dec);
  const double x = cosine(lat) * sine(dec) - cosine(dec) * cosine(hour) * sine(lat);
  const double az = std::fmod(std::atan2(y, x) / RADIANS + 360, 360);
  return {alt, az};
}

std::vector<Change> changes(double lat, double dec, Side side) {
  const std::optional<double> sunset = hourAngle(lat, dec, horizon);
  std::optional<double> goldenStart, noonEnd;
  if (sunset) {
    goldenStart = std::max(*sunset - half, *sunset / 2);
    noonEnd = *goldenStart / 2;
  }
  const std::optional<double> blueStart = hourAngle(lat, dec, blueAt);
  const std::optional<double> nightStart = hourAngle(lat, dec, nightAt);

  struct Candidate {
    std::optional<double> h;
    int near;
    int far;
  };
  std::vector<Candidate> candidates;
  if (side == Side::Evening) {
    candidates = {{noonEnd, noon, afternoon},
                  {goldenStart, afternoon, golden},
                  {sunset, golden, dusk},
                  {blueStart, dusk, blue},
                  {nightStart, blue, night}};
  } else {
    candidates = {{noonEnd, noon, morning}, {goldenStart, morning, dawn}, {nightStart, dawn, night}};
  }
  // On a day whose sun never sets none of them exists, and the list is empty.
  std::vector<Change> list;
  for (const Candidate& candidate : candidates)
    if (candidate.h) list.push_back({*candidate.h, candidate.near, candidate.far});
  return list;
}

std::vector<Entry> table(std::optional<double> latitude) {
  std::vector<Entry> rows = {{night, -90, 0}};
  std::vector<double> latitudes;
  // A latitude that is no number is as good as none.
  if (latitude && std::isfinite(*latitude)) {
    latitudes.push_back(std::clamp(*latitude, -POLAR, POLAR));
  } else {
    latitudes.assign(assumed.begin(), assumed.end());
  }
  for (const double lat : latitudes) {
    for (const double dec : declinations()) {
      addRows(rows, lat, dec, Side::Evening);
      addRows(rows, lat, dec, Side::Morning);
    }
  }
  return rows;
}

}  // namespace marquo::installer::Solar
