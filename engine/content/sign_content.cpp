/*
 * Builds contents in which the source fits the library it is paired with, leaving the night window
 * absent in both cases.
 */
#include "engine/content/sign_content.h"

#include "engine/content/samples.h"

namespace marquo {

SignContent SignContent::block(const Block& block) {
  return SignContent{Library{{block}, {}, std::nullopt}, Source::block(block.id), std::nullopt};
}

SignContent SignContent::sample(const std::string& lang, double today) {
  return SignContent{Samples::library(lang, today), Source::sample(lang), std::nullopt};
}

}  // namespace marquo
