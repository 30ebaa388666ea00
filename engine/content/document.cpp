#include "engine/content/document.h"

#include <array>
#include <cstdio>
#include <random>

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
    for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0Fu) | 0x40u);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3Fu) | 0x80u);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 0x0Fu];
  }
  return text;
}

Block::Block() : id(randomUuid()) {}

std::vector<Run> Block::runs() const {
  std::string separator;
  if (spacing) separator = (gap && *gap == 1) ? " " : "  ";
  std::vector<Run> shown;
  for (const Segment& segment : segments) {
    if (!segment.on || segment.text.empty()) continue;
    shown.push_back(Run{shown.empty() ? segment.text : separator + segment.text, segment.color});
  }
  return shown;
}

const Block* Library::block(const std::string& id) const {
  for (const Block& candidate : blocks) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

const Program* Library::program(const std::string& id) const {
  for (const Program& candidate : programs) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

bool fromJson(const json::Value& value, Segment& out) {
  return json::Fields(value)
      .required("on", out.on)
      .required("text", out.text)
      .required("color", out.color)
      .ok();
}

bool fromJson(const json::Value& value, ClockSpec& out) {
  return json::Fields(value)
      .required("on", out.on)
      .required("color", out.color)
      .optional("show", out.show)
      .optional("weekday", out.weekday)
      .optional("battery", out.battery)
      .optional("dday", out.dday)
      .ok();
}

bool fromJson(const json::Value& value, Arrive& out) {
  return json::Fields(value)
      .required("on", out.on)
      .required("text", out.text)
      .required("color", out.color)
      .required("effect", out.effect)
      .ok();
}

bool fromJson(const json::Value& value, Dday& out) {
  return json::Fields(value)
      .required("on", out.on)
      .required("date", out.date)
      .required("time", out.time)
      .required("form", out.form)
      .required("first", out.first)
      .required("color", out.color)
      .required("arrive", out.arrive)
      .ok();
}

bool fromJson(const json::Value& value, Block& out) {
  // `out` starts as `Block()`, with a freshly drawn id, so missing keys keep its defaults.
  return json::Fields(value)
      .lenient("id", out.id)
      .lenient("segments", out.segments)
      .lenient("spacing", out.spacing)
      .lenient("gap", out.gap)
      .lenient("font", out.font)
      .lenient("size", out.size)
      .lenient("twinkle", out.twinkle)
      .lenient("motion", out.motion)
      .lenient("effect", out.effect)
      .lenient("clock", out.clock)
      .lenient("dday", out.dday)
      .lenient("digit", out.digit)
      .ok();
}

bool fromJson(const json::Value& value, Slot& out) {
  return json::Fields(value)
      .required("block", out.block)
      .required("sec", out.sec)
      .required("passes", out.passes)
      .ok();
}

bool fromJson(const json::Value& value, Program& out) {
  return json::Fields(value)
      .required("id", out.id)
      .required("name", out.name)
      .required("items", out.items)
      .optional("shuffle", out.shuffle)
      .ok();
}

bool fromJson(const json::Value& value, Play& out) {
  return json::Fields(value).required("kind", out.kind).optional("id", out.id).ok();
}

bool fromJson(const json::Value& value, Entry& out) {
  return json::Fields(value)
      .required("id", out.id)
      .required("days", out.days)
      .required("start", out.start)
      .required("end", out.end)
      .required("play", out.play)
      .ok();
}

bool fromJson(const json::Value& value, Schedule& out) {
  return json::Fields(value).required("base", out.base).required("entries", out.entries).ok();
}

bool fromJson(const json::Value& value, Night& out) {
  return json::Fields(value)
      .required("on", out.on)
      .required("start", out.start)
      .required("end", out.end)
      .required("level", out.level)
      .ok();
}

bool fromJson(const json::Value& value, Library& out) {
  return json::Fields(value)
      .required("blocks", out.blocks)
      .required("programs", out.programs)
      .optional("schedule", out.schedule)
      .ok();
}

json::Value toJson(const Segment& record) {
  return json::Object().field("on", record.on).field("text", record.text).field("color", record.color).done();
}

json::Value toJson(const ClockSpec& record) {
  return json::Object()
      .field("on", record.on)
      .field("color", record.color)
      .field("show", record.show)
      .field("weekday", record.weekday)
      .field("battery", record.battery)
      .field("dday", record.dday)
      .done();
}

json::Value toJson(const Arrive& record) {
  return json::Object()
      .field("on", record.on)
      .field("text", record.text)
      .field("color", record.color)
      .field("effect", record.effect)
      .done();
}

json::Value toJson(const Dday& record) {
  return json::Object()
      .field("on", record.on)
      .field("date", record.date)
      .field("time", record.time)
      .field("form", record.form)
      .field("first", record.first)
      .field("color", record.color)
      .field("arrive", record.arrive)
      .done();
}

json::Value toJson(const Block& record) {
  return json::Object()
      .field("id", record.id)
      .field("segments", record.segments)
      .field("spacing", record.spacing)
      .field("gap", record.gap)
      .field("font", record.font)
      .field("size", record.size)
      .field("twinkle", record.twinkle)
      .field("motion", record.motion)
      .field("effect", record.effect)
      .field("clock", record.clock)
      .field("dday", record.dday)
      .field("digit", record.digit)
      .done();
}

json::Value toJson(const Slot& record) {
  return json::Object()
      .field("block", record.block)
      .field("sec", record.sec)
      .field("passes", record.passes)
      .done();
}

json::Value toJson(const Program& record) {
  return json::Object()
      .field("id", record.id)
      .field("name", record.name)
      .field("items", record.items)
      .field("shuffle", record.shuffle)
      .done();
}

json::Value toJson(const Play& record) {
  return json::Object().field("kind", record.kind).field("id", record.id).done();
}

json::Value toJson(const Entry& record) {
  return json::Object()
      .field("id", record.id)
      .field("days", record.days)
      .field("start", record.start)
      .field("end", record.end)
      .field("play", record.play)
      .done();
}

json::Value toJson(const Schedule& record) {
  return json::Object().field("base", record.base).field("entries", record.entries).done();
}

json::Value toJson(const Night& record) {
  return json::Object()
      .field("on", record.on)
      .field("start", record.start)
      .field("end", record.end)
      .field("level", record.level)
      .done();
}

json::Value toJson(const Library& record) {
  return json::Object()
      .field("blocks", record.blocks)
      .field("programs", record.programs)
      .field("schedule", record.schedule)
      .done();
}

}  // namespace marquo
