#pragma once
// The key of everything the layout of a frame depends on: the renderer lays a frame out again
// only when it changes. The minutes and seconds of a clock are not part of it (the laid
// sprites draw them); the hour, the day and a countdown's live fields are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/frame_records.h"

namespace marquo {

struct GeometryKey {
  // What a countdown shows of its rule now.
  struct Countdown {
    std::string phase;      // "before", "day" or "after"
    std::int64_t days = 0;  // the count shown
    std::string digits;     // the sorted widths of its live fields, as a list text: ["d1", "h2", ...]

    bool operator==(const Countdown&) const = default;
  };
  // What a clock shows that its layout depends on.
  struct ClockFace {
    int hour = 0;  // on the look's 12- or 24-hour clock
    int day = 1;
    std::optional<std::int64_t> batteryPercent;  // with a battery reading
    bool charging = false;

    bool operator==(const ClockFace&) const = default;
  };

  double W = 0;  // the view, points
  double H = 0;
  std::int64_t dots = 3;
  double pitch = 0;  // 0 when the layout derives it
  double clockScale = 1;
  double fxScale = 1;
  std::string_view lang;
  bool h24 = false;
  int place = 0;  // the place's alignment: 1 bottom right, -1 top left, 0 centre
  double motionSpeed = 1;
  const Block* block = nullptr;
  std::optional<Countdown> countdown;
  std::optional<ClockFace> clock;
  std::int64_t zoneSeconds = 0;  // the zone's offset from UTC

  // The key of a frame for a W × H view; none without a look. Refers to the frame's look,
  // which must outlive it.
  static std::optional<GeometryKey> of(const FrameState& st, double W, double H);

  // Whether every field but the block is equal: with equal blocks the two keys' texts are then
  // equal too, and need not be written to be compared.
  bool sameBesidesBlock(const GeometryKey& other) const;

  // The key's text written into `out` in place: "WxH|dots|pitch|clockScale|fxScale|lang|h24|
  // place|motionSpeed|" and the block's JSON (`blockText` when given, else encoded here), then
  // "|phase|days|digits" for a countdown or "|hour|day" for a clock with "|percent|charging"
  // after it with a battery reading, and last "|zoneSeconds".
  void writeInto(std::string& out, const std::string* blockText) const;
  // The text of a frame's key; "" without a look.
  static std::string text(const FrameState& st, double W, double H);
};

}  // namespace marquo
