/*
 * Colour texts pass through rgb one at a time, for single colours, lists and the shared palette
 * alike, while count scales instance numbers with ar.
 */
#include "engine/effects/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/content/colors.h"

namespace marquo::Effects {

Double3 rgb(std::string_view text) {
  const auto c = Colors::rgb(text);
  return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}

std::vector<Double3> rgbList(std::initializer_list<std::string_view> texts) {
  std::vector<Double3> colors;
  colors.reserve(texts.size());
  for (const std::string_view text : texts) colors.push_back(rgb(text));
  return colors;
}

const std::vector<Double3>& PALETTE() {
  // Fireworks index this list with floor(9 * hash), 0 to 8, so dropping an entry would read past
  // the end and reordering recolours the shells.
  static const std::vector<Double3> colors = rgbList(
      {"#FF4438", "#FFD60A", "#3DFFD0", "#2AA8FF", "#FF4FE0", "#C4FF4D", "#FFFFFF", "#FF9234", "#B08CFF"});
  return colors;
}

int count(double k, double ar) {
  // With k = 30, ar = 0.6 gives 18; a product below 0.5 rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::round(k * ar)));
}

}  // namespace marquo::Effects
