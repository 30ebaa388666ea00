/*
 * Gives the document's records their JSON form, new signs their ids and playback its lookups and
 * text runs. Each record has one `fields` template that lists its keys; `fromJson` and `toJson`
 * both pass through it, so reading and writing share the same names and order. Nested records are
 * reached through the fields that hold them, from `Library` down to `Segment`. A `Block` draws its
 * random id when it is constructed, before any JSON is read into it.
 */
#include "engine/content/document.h"

#include <array>
#include <concepts>
#include <cstdio>
#include <random>
#include <type_traits>

namespace marquo {

std::string randomUuid() {
  // A version 4, variant 1 UUID from the system's random source.
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seeds{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seeds);
  }()};
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t word = engine();
    // Each 64-bit word fills eight bytes, lowest first, so two draws make the sixteen.
    for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  // The top four bits become 4, so 0xAB turns into 0x4B and the third group starts with "4".
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0Fu) | 0x40u);
  // The top two bits become 10, so 0xFF turns into 0xBF and the fourth group starts with 8, 9, a
  // or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3Fu) | 0x80u);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Two digits per byte, so dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12
    // digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 0x0Fu];
  }
  return text;
}

Block::Block() : id(randomUuid()) {}

std::vector<Run> Block::runs() const {
  std::string separator;
  // `gap` has no effect while `spacing` is off; when it is on, an absent gap gives two spaces.
  if (spacing) separator = (gap && *gap == 1) ? " " : "  ";
  std::vector<Run> shown;
  for (const Segment& segment : segments) {
    if (!segment.on || segment.text.empty()) continue;
    // Testing `shown` rather than the segment's index keeps a hidden first segment from leaving a
    // leading separator. The separator belongs to the run it precedes and takes that run's colour:
    // "Hello" and "!" with spacing and no gap become "Hello" and "  !".
    shown.push_back(Run{shown.empty() ? segment.text : separator + segment.text, segment.color});
  }
  return shown;
}

// The pointer refers into `blocks`, so it holds only until that vector changes or the library goes
// away. With duplicate ids the later ones are never found.
const Block* Library::block(const std::string& id) const {
  for (const Block& candidate : blocks) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

// The result points into `programs` and has the same limited lifetime as a block found above.
const Program* Library::program(const std::string& id) const {
  for (const Program& candidate : programs) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

template <class Io, json::RecordOf<Segment> R>
Io& fields(Io& io, R& record) {
  // The order of these calls is the order of the keys. A field added to the struct but not listed
  // here would take part in comparison yet be lost in JSON.
  return io.required("on", record.on).required("text", record.text).required("color", record.color);
}

bool fromJson(const json::Value& value, Segment& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<ClockSpec> R>
Io& fields(Io& io, R& record) {
  return io.required("on", record.on)
      .required("color", record.color)
      .optional("show", record.show)
      .optional("weekday", record.weekday)
      .optional("battery", record.battery)
      .optional("dday", record.dday);
}

bool fromJson(const json::Value& value, ClockSpec& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Arrive> R>
Io& fields(Io& io, R& record) {
  return io.required("on", record.on)
      .required("text", record.text)
      .required("color", record.color)
      .required("effect", record.effect);
}

bool fromJson(const json::Value& value, Arrive& out) {
  return json::readFields(value, out);
}

// Even a countdown that shows nothing special on its day must carry "arrive", with all four of its
// keys.
template <class Io, json::RecordOf<Dday> R>
Io& fields(Io& io, R& record) {
  return io.required("on", record.on)
      .required("date", record.date)
      .required("time", record.time)
      .required("form", record.form)
      .required("first", record.first)
      .required("color", record.color)
      .required("arrive", record.arrive);
}

bool fromJson(const json::Value& value, Dday& out) {
  return json::readFields(value, out);
}

// An empty object reads as a default sign. Without an "id" key, reading the same text twice gives
// two unequal blocks, since each keeps its own drawn id.
template <class Io, json::RecordOf<Block> R>
Io& fields(Io& io, R& record) {
  // `out` starts as `Block()`, with a freshly drawn id, so missing keys keep its defaults.
  return io.lenient("id", record.id)
      .lenient("segments", record.segments)
      .lenient("spacing", record.spacing)
      .lenient("gap", record.gap)
      .lenient("font", record.font)
      .lenient("size", record.size)
      .lenient("twinkle", record.twinkle)
      .lenient("motion", record.motion)
      .lenient("effect", record.effect)
      .lenient("clock", record.clock)
      .lenient("dday", record.dday)
      .lenient("digit", record.digit);
}

bool fromJson(const json::Value& value, Block& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Slot> R>
Io& fields(Io& io, R& record) {
  // Both lengths must be present, though a slot is timed by one of them.
  return io.required("block", record.block).required("sec", record.sec).required("passes", record.passes);
}

bool fromJson(const json::Value& value, Slot& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Program> R>
Io& fields(Io& io, R& record) {
  // An absent "shuffle" and a false one mean the same but are not equal: the first is left out
  // when written, the second is kept.
  return io.required("id", record.id)
      .required("name", record.name)
      .required("items", record.items)
      .optional("shuffle", record.shuffle);
}

bool fromJson(const json::Value& value, Program& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Play> R>
Io& fields(Io& io, R& record) {
  // "id" is optional because "off" carries none. A "block" or "program" without one still reads
  // successfully, so code that plays it must check the id before using it.
  return io.required("kind", record.kind).optional("id", record.id);
}

bool fromJson(const json::Value& value, Play& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Entry> R>
Io& fields(Io& io, R& record) {
  // Days and minutes are taken as they stand; no range is checked at this point.
  return io.required("id", record.id)
      .required("days", record.days)
      .required("start", record.start)
      .required("end", record.end)
      .required("play", record.play);
}

bool fromJson(const json::Value& value, Entry& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Schedule> R>
Io& fields(Io& io, R& record) {
  // The base is required even when entries cover the whole week, as it is what plays when none
  // holds.
  return io.required("base", record.base).required("entries", record.entries);
}

bool fromJson(const json::Value& value, Schedule& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Night> R>
Io& fields(Io& io, R& record) {
  return io.required("on", record.on)
      .required("start", record.start)
      .required("end", record.end)
      .required("level", record.level);
}

bool fromJson(const json::Value& value, Night& out) {
  return json::readFields(value, out);
}

template <class Io, json::RecordOf<Library> R>
Io& fields(Io& io, R& record) {
  return io.required("blocks", record.blocks)
      .required("programs", record.programs)
      .optional("schedule", record.schedule);
}

bool fromJson(const json::Value& value, Library& out) {
  return json::readFields(value, out);
}

// This writer and those below name no keys themselves; a change to a field list above changes both
// directions at once.
json::Value toJson(const Segment& record) {
  return json::writeFields(record);
}

json::Value toJson(const ClockSpec& record) {
  return json::writeFields(record);
}

json::Value toJson(const Arrive& record) {
  return json::writeFields(record);
}

json::Value toJson(const Dday& record) {
  return json::writeFields(record);
}

// A new block is written without "gap", "dday" and "digit", which start absent.
json::Value toJson(const Block& record) {
  return json::writeFields(record);
}

json::Value toJson(const Slot& record) {
  return json::writeFields(record);
}

json::Value toJson(const Program& record) {
  return json::writeFields(record);
}

// `Play::off()` becomes an object with "kind" alone.
json::Value toJson(const Play& record) {
  return json::writeFields(record);
}

json::Value toJson(const Entry& record) {
  return json::writeFields(record);
}

json::Value toJson(const Schedule& record) {
  return json::writeFields(record);
}

json::Value toJson(const Night& record) {
  return json::writeFields(record);
}

// Without a schedule the text holds just "blocks" and "programs", which is also the least that can
// be read back.
json::Value toJson(const Library& record) {
  return json::writeFields(record);
}

}  // namespace marquo
