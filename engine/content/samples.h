#pragma once
// The built-in content: the sample library the engine starts on, in five languages, and the
// one sign the screen saver makes from its own look. Built-in ids are
// "c1ea0000-5eed-4000-8000-" and a number in twelve lowercase hexadecimal digits.
#include <array>
#include <map>
#include <string>

#include "engine/content/document.h"
#include "engine/content/saver_look.h"

namespace marquo::Samples {

// One language's sample words.
struct W {
  std::string open, closed, welcome, away;
  std::array<std::string, 2> coffee, menu, sale;
  std::string quiet;
  std::array<std::string, 2> happy, cheers;
  std::string newYear, countdown, shop, party, rest;

  bool operator==(const W&) const = default;
};

// The words by two-letter language: "ko", "en", "ja", "de" and "es". Built once; any thread.
const std::map<std::string, W>& words();

// The built-in id with number n.
std::string builtInId(unsigned n);

// Twelve sample blocks and three programs, no schedule, in the words of the language whose
// code the first two characters of `lang` are (case-sensitive; English otherwise). The
// countdown sign counts to 1 January after the Gregorian year of `today` (ms since 1970) in
// the user's current time zone.
Library library(const std::string& lang, double today);

// The block that shows the saver's own look; its id is saverId().
Block saver(const SaverLook& look);

// The id of the saver's own block, the same as the eleventh sample block's.
const std::string& saverId();

}  // namespace marquo::Samples
