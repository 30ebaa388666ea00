/*
 * Estimates the clock offset by taking the service's time as read halfway through the round trip.
 */
#include "saver/link/clock_skew.h"

namespace marquo::ClockSkew {

std::optional<double> next(std::optional<double> known, double serviceNow, double sentMs, double receivedMs) {
  if (known && receivedMs - sentMs >= SLOW_ROUND_TRIP_MS) return known;
  // Sent at 1000, received at 1200, "now" 5100: the offset is 4000.
  return serviceNow - (sentMs + receivedMs) / 2;
}

}  // namespace marquo::ClockSkew
