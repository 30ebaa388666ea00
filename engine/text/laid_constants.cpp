/*
 * Searches the small table row by row for the setting, and keeps the computed mean in a
 * function-local static, which C++ initialises once even under concurrent calls.
 */
#include "engine/text/laid_constants.h"

#include <cmath>
#include <numbers>

namespace marquo::K {

int dotRows(std::int64_t dots) {
  for (const auto& [setting, rows] : DOT_ROWS) {
    if (setting == dots) return rows;
  }
  return 91;
}

double sparkleMean() {
  static const double mean =
      1.0 - std::exp(std::lgamma(8.5) - std::lgamma(9.0)) / std::sqrt(std::numbers::pi);
  return mean;
}

}  // namespace marquo::K
