#pragma once
// The device's settings as the web control service sends them. Every key may be absent (or
// null); a present key of the wrong type makes the whole settings unreadable; unknown keys are
// ignored.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/document.h"
#include "platform/json/json.h"

namespace marquo {

struct LinkSettings {
  std::optional<std::int64_t> dots;       // "dots": the dot-row step
  std::optional<bool> mirror;             // "mirror": the sign mirrored
  std::optional<std::string> lang;        // "lang": language of the samples and the date line
  std::optional<Night> night;             // "night": the night dimming window
  std::optional<bool> schedule;           // "schedule": play the weekly schedule
  std::optional<std::string> scheduleId;  // "scheduleId": id of the schedule document

  bool operator==(const LinkSettings&) const = default;
};

bool fromJson(const json::Value& value, LinkSettings& out);

}  // namespace marquo
