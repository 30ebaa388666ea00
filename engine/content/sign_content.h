#pragma once
// What the engine shows: a library, which part of it plays, and the night dimming window.
// A plain value that its owner builds whole and hands to the engine; the engine compares it
// with the one it holds and restarts playback only on a change.
#include <string>
#include <variant>
#include <vector>

#include "engine/content/document.h"

namespace marquo {

// Which part of the library plays; equal when the alternative and its payload are.
struct Source {
  struct BlockId {  // one block, for as long as the source stands
    std::string id;
    bool operator==(const BlockId&) const = default;
  };
  struct ProgramId {  // a program's slots in turn
    std::string id;
    bool operator==(const ProgramId&) const = default;
  };
  struct Scheduled {  // the library's weekly schedule; `own` when the library has none
    Play own;
    bool operator==(const Scheduled&) const = default;
  };
  struct Random {  // the listed blocks shuffled, `seconds` each (sliding text: one pass)
    std::vector<std::string> ids;
    double seconds = 10;
    bool operator==(const Random&) const = default;
  };
  struct Sample {  // every block shuffled, 10 seconds each; `lang` the samples were made for
    std::string lang;
    bool operator==(const Sample&) const = default;
  };

  std::variant<BlockId, ProgramId, Scheduled, Random, Sample> value;

  static Source block(std::string id) { return Source{BlockId{std::move(id)}}; }
  static Source program(std::string id) { return Source{ProgramId{std::move(id)}}; }
  static Source schedule(Play own) { return Source{Scheduled{std::move(own)}}; }
  static Source random(std::vector<std::string> ids, double seconds) {
    return Source{Random{std::move(ids), seconds}};
  }
  static Source sample(std::string lang) { return Source{Sample{std::move(lang)}}; }

  bool operator==(const Source&) const = default;
};

struct SignContent {
  Library library;
  Source source = Source::block({});
  std::optional<Night> night;  // absent: no dimming

  // Shows only this block: a library of that block alone, no programs, no schedule, no night.
  static SignContent block(const Block& block);
  // The built-in samples for a language and a day (a moment in milliseconds since 1970).
  static SignContent sample(const std::string& lang, double today);

  bool operator==(const SignContent&) const = default;
};

}  // namespace marquo
