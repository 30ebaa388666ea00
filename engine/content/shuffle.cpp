/*
 * Finds one lap's order by trial: lap shuffles, asks passes about the result, and shuffles again
 * until it passes or the tries run out. A last swap then deals with a start equal to prev. Each
 * draw advances the caller's generator, so retries also change what later laps draw.
 */
#include "engine/content/shuffle.h"

#include <numeric>
#include <utility>

namespace marquo::Shuffle {
namespace {

std::vector<std::size_t> shuffled(std::size_t n, SeededRandom& rand) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t c = n; c >= 2; --c) {
    // next() stays below 1, so j lies in 0 to c - 1; with c = 4 a draw of 0.6 gives 2.4, position
    // 2.
    const auto j = static_cast<std::size_t>(static_cast<double>(c) * rand.next());
    if (j != c - 1) std::swap(order[c - 1], order[j]);
  }
  return order;
}

bool passes(const std::vector<std::size_t>& order, const std::vector<std::string>& ids,
            const std::optional<std::string>& prev) {
  if (order.empty()) return true;
  if (prev && ids[order.front()] == *prev) return false;
  for (std::size_t i = 1; i < order.size(); ++i) {
    // Ids are compared, not positions, because one id may be listed twice.
    if (ids[order[i]] == ids[order[i - 1]]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> lap(const std::vector<std::string>& ids, const std::optional<std::string>& prev,
                             SeededRandom& rand) {
  std::vector<std::size_t> order = shuffled(ids.size(), rand);
  for (int tries = 1; tries < MAX_SHUFFLES && !passes(order, ids, prev); ++tries) {
    order = shuffled(ids.size(), rand);  // again from the identity order, not the failed one
  }
  // When every id equals prev the loop finds nothing to swap and the order stands.
  if (prev && !order.empty() && ids[order.front()] == *prev) {
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (ids[order[i]] != *prev) {
        std::swap(order[0], order[i]);
        break;
      }
    }
  }
  return order;
}

}  // namespace marquo::Shuffle
