#pragma once
// The shuffled order of one playlist lap.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/seeded_random.h"

namespace marquo::Shuffle {

// How many shuffles a lap may take before its order is used as it stands.
inline constexpr int MAX_SHUFFLES = 24;

// A permutation of the positions of `ids` that, where it can, does not begin with `prev` and
// never shows the same id twice in a row. Each try shuffles the identity order from the back
// (Fisher-Yates, drawing from `rand`); at most MAX_SHUFFLES tries, the last used untested.
// Then, if the order still begins with `prev`, the first position holding another id is
// swapped to the front. Fewer than two ids draw no number.
std::vector<std::size_t> lap(const std::vector<std::string>& ids, const std::optional<std::string>& prev,
                             SeededRandom& rand);

}  // namespace marquo::Shuffle
