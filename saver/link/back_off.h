#pragma once
// How long to wait before trying again to reach something that was lost, growing with every
// attempt since the last success and randomised so that many devices do not return at once.
//
// Attempt n (counting from 0) waits half of its step, min(first · 2^n, longest) seconds, plus
// a random share of the other half: with the step s, between s/2 and s inclusive. The random
// source is injected and yields values in 0...1; nothing here reads a clock or the network:
// the caller schedules the wait on its loop's timers.
#include <cstdint>
#include <functional>

namespace marquo {

class BackOff {
 public:
  struct Policy {
    double firstSeconds = 30;    // the step of the first attempt
    double longestSeconds = 60;  // no step is longer
  };
  // Uniform values in 0...1.
  using Random = std::function<double()>;

  // Without `random`, a uniform generator seeded from the system's entropy.
  explicit BackOff(Policy policy, Random random = {});

  // The wait before the next attempt, in seconds; counts the attempt.
  double next();
  // A success: the next attempt is the first again.
  void reset() { mTries = 0; }
  // Attempts since the last success.
  std::int64_t tries() const { return mTries; }

 private:
  Policy mPolicy;
  Random mRandom;
  std::int64_t mTries = 0;
};

}  // namespace marquo
