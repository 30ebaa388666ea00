/*
 * Compares the generator with a second implementation of its recipe and with fixed outputs,
 * checking values and state together. The state is one 32-bit number that each draw advances, so
 * equal states mean equal sequences from there on.
 */
#include "engine/content/seeded_random.h"

#include <gtest/gtest.h>

namespace marquo {
namespace {

// Reference values computed by hand from the wrapping recipe (32-bit unsigned arithmetic).
std::uint32_t referenceStep(std::uint32_t& a) {
  // The sum is made in 64 bits and cut back to 32, which gives the wrap-around.
  a = static_cast<std::uint32_t>(a + 0x6D2B79F5ull);
  // The product of two 32-bit values fits in 64 bits, and the mask keeps its low half.
  std::uint64_t t = static_cast<std::uint64_t>(a ^ (a >> 15)) * (a | 1u) & 0xFFFFFFFFull;
  const std::uint64_t mixed = (static_cast<std::uint64_t>(t ^ (t >> 7)) * (t | 61u)) & 0xFFFFFFFFull;
  t = t ^ ((t + mixed) & 0xFFFFFFFFull);
  return static_cast<std::uint32_t>(t ^ (t >> 14));
}

TEST(SeededRandom, MatchesTheRecipeBitForBitWithWrapAround) {
  // The largest seed wraps on its very first step, to 0x6D2B79F4.
  for (const std::uint32_t seed : {0u, 1u, 42u, 0x9E3779B9u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    SeededRandom random = SeededRandom::init(seed);
    EXPECT_EQ(random.a, seed);
    std::uint32_t a = seed;
    for (int i = 0; i < 1000; ++i) {
      const double value = random.next();
      // Exact equality is fair here, since dividing a 32-bit integer by 2^32 loses nothing in a
      // double.
      ASSERT_EQ(value, referenceStep(a) / 4294967296.0);
      ASSERT_GE(value, 0.0);
      ASSERT_LT(value, 1.0);
    }
    EXPECT_EQ(random.a, a);
  }
}

TEST(SeededRandom, KnownFirstValues) {
  // Fixed outputs for seed 1, so that a change of the recipe cannot pass unnoticed.
  SeededRandom random = SeededRandom::init(1);
  EXPECT_DOUBLE_EQ(random.next(), 0.6270739405881613);
  EXPECT_DOUBLE_EQ(random.next(), 0.002735721180215478);
  EXPECT_DOUBLE_EQ(random.next(), 0.5274470399599522);
}

TEST(SeededRandom, CopiesContinueIndependently) {
  SeededRandom first = SeededRandom::init(7);
  first.next();
  // Copied after one draw, so the copy must carry the advanced state. With shared state the two
  // calls below would be successive draws.
  SeededRandom copy = first;
  EXPECT_EQ(first.next(), copy.next());
}

}  // namespace
}  // namespace marquo
