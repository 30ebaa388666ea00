#pragma once
// The sign document: a library of signs (`Block`), playlists (`Program`) and an optional
// weekly `Schedule`, with the small records they are made of.
//
// Every record is a plain value compared field by field. Each has a JSON form whose keys are
// the field names; unknown keys are ignored, a value of the wrong JSON type fails the whole
// document, and absent optional fields are left out when encoding (null is never written).
// Equal records encode to the same text, which the engine uses inside cache keys.
// Fields are declared in their JSON order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/block_choices.h"
#include "platform/json/json.h"

namespace marquo {

// One coloured run of a sign's text. Every key is required.
struct Segment {
  bool on = true;
  std::string text;
  std::string color;

  Segment() = default;
  Segment(std::string shownText, std::string shownColor, bool shown = true)
      : on(shown), text(std::move(shownText)), color(std::move(shownColor)) {}

  bool operator==(const Segment&) const = default;
};

// A sign's clock overlay. "on" and "color" are required, the rest optional.
struct ClockSpec {
  bool on = false;
  std::string color = "#F1F4C6";
  std::optional<std::string> show;  // "time", "date", anything else: time with a date line
  std::optional<bool> weekday;      // absent counts as true
  std::optional<bool> battery;      // absent counts as false
  std::optional<std::string> dday;  // date whose day count replaces the date

  bool operator==(const ClockSpec&) const = default;
};

// What a countdown sign shows on its day. Every key is required.
struct Arrive {
  bool on = false;
  std::string text;
  std::string color;
  WireEnum<EffectKey> effect = EffectKey::Other;  // the empty text until one is read

  bool operator==(const Arrive&) const = default;
};

// A sign's countdown to a date (and, for the forms "dhms" and "hms", a minute of that day).
// Every key is required.
struct Dday {
  bool on = false;
  std::string date;
  std::int64_t time = 0;
  std::string form;
  bool first = false;
  std::string color;
  Arrive arrive;

  bool operator==(const Dday&) const = default;
};

// One shown run of a block: its text (with any separator in front) and colour.
struct Run {
  std::string text;
  std::string color;

  bool operator==(const Run&) const = default;
};

// One sign. Every key is lenient: a missing or null key keeps the default of `Block()`.
struct Block {
  std::string id;  // a fresh lowercase random UUID in a new block
  std::vector<Segment> segments{Segment("Hello", "#FFD60A"), Segment("!", "#2AA8FF")};
  bool spacing = false;
  std::optional<std::int64_t> gap;
  std::string font = "jost";
  double size = 0.6;
  WireEnum<Twinkle> twinkle = Twinkle::Off;
  WireEnum<TextMotion> motion = TextMotion::Swing;
  WireEnum<EffectKey> effect = EffectKey::Rain;
  ClockSpec clock;
  std::optional<Dday> dday;
  std::optional<std::string> digit;

  // Draws a new random id on every call, so two new blocks are never equal.
  Block();

  // The shown runs: segments that are on and not empty, every one after the first led by
  // the separator (none without spacing; one space when gap is exactly 1, else two).
  std::vector<Run> runs() const;

  bool operator==(const Block&) const = default;
};

// A new random UUID in lowercase, 8-4-4-4-12 hexadecimal digits.
std::string randomUuid();

// One playlist entry: the block to show, for `sec` seconds, or for `passes` scroll passes of
// a sliding text block. Every key is required.
struct Slot {
  std::string block;
  double sec = 0;
  std::int64_t passes = 0;

  bool operator==(const Slot&) const = default;
};

// A named playlist.
struct Program {
  std::string id;
  std::string name;
  std::vector<Slot> items;
  std::optional<bool> shuffle;  // absent counts as false

  bool operator==(const Program&) const = default;
};

// What to play: "block", "program" or "off" (the device's play selection may also say
// "random").
struct Play {
  std::string kind;
  std::optional<std::string> id;

  static Play off() { return Play{"off", std::nullopt}; }
  static Play block(std::string id) { return Play{"block", std::move(id)}; }
  static Play program(std::string id) { return Play{"program", std::move(id)}; }

  bool operator==(const Play&) const = default;
};

// One schedule entry: on each of `days` (0 Sunday to 6 Saturday) from minute `start` to
// minute `end` of the day (an end not after the start runs past midnight).
struct Entry {
  std::string id;
  std::vector<std::int64_t> days;
  std::int64_t start = 0;
  std::int64_t end = 0;
  Play play;

  bool operator==(const Entry&) const = default;
};

// The weekly schedule: the first entry that holds wins, else `base`.
struct Schedule {
  Play base;
  std::vector<Entry> entries;

  bool operator==(const Schedule&) const = default;
};

// The night dimming window: minutes of the day, wrapping past midnight when end is before
// start, all day when they are equal; `level` is the brightness inside it.
struct Night {
  bool on = false;
  std::int64_t start = 0;
  std::int64_t end = 0;
  double level = 1;

  bool operator==(const Night&) const = default;
};

// The root of a sign document. "blocks" and "programs" are required, "schedule" optional.
struct Library {
  std::vector<Block> blocks;
  std::vector<Program> programs;
  std::optional<Schedule> schedule;

  // The first block with this id, if any.
  const Block* block(const std::string& id) const;
  // The first program with this id, if any.
  const Program* program(const std::string& id) const;

  bool operator==(const Library&) const = default;
};

bool fromJson(const json::Value& value, Segment& out);
bool fromJson(const json::Value& value, ClockSpec& out);
bool fromJson(const json::Value& value, Arrive& out);
bool fromJson(const json::Value& value, Dday& out);
bool fromJson(const json::Value& value, Block& out);
bool fromJson(const json::Value& value, Slot& out);
bool fromJson(const json::Value& value, Program& out);
bool fromJson(const json::Value& value, Play& out);
bool fromJson(const json::Value& value, Entry& out);
bool fromJson(const json::Value& value, Schedule& out);
bool fromJson(const json::Value& value, Night& out);
bool fromJson(const json::Value& value, Library& out);

json::Value toJson(const Segment& record);
json::Value toJson(const ClockSpec& record);
json::Value toJson(const Arrive& record);
json::Value toJson(const Dday& record);
json::Value toJson(const Block& record);
json::Value toJson(const Slot& record);
json::Value toJson(const Program& record);
json::Value toJson(const Play& record);
json::Value toJson(const Entry& record);
json::Value toJson(const Schedule& record);
json::Value toJson(const Night& record);
json::Value toJson(const Library& record);

}  // namespace marquo
