/*
 * Computes waits whose step doubles up to a limit, half of it fixed and half random. `next` works
 * from the attempt count and raises it; `reset` clears it.
 */
#include "saver/link/back_off.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace marquo {
namespace {

BackOff::Random systemRandom() {
  // Shared, so copies of the returned function continue one sequence instead of repeating it.
  auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [generator] { return std::uniform_real_distribution<double>(0, 1)(*generator); };
}

}  // namespace

BackOff::BackOff(Policy policy, Random random)
    : mPolicy(policy), mRandom(random ? std::move(random) : systemRandom()) {}

double BackOff::next() {
  // Doubling stops at the longest step, so many attempts never overflow.
  double step = mPolicy.firstSeconds;
  for (std::int64_t n = 0; n < mTries && step < mPolicy.longestSeconds; ++n) step *= 2;
  step = std::min(step, mPolicy.longestSeconds);
  ++mTries;
  const double share = std::clamp(mRandom(), 0.0, 1.0);
  const double half = step * 0.5;
  // With the policy 30 and 60, the second attempt has the step 60; a share of 0.5 waits 45
  // seconds.
  return half + share * half;
}

}  // namespace marquo
