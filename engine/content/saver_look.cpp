#include "engine/content/saver_look.h"

#include <vector>

#include "platform/unicode/text.h"

namespace marquo {

std::string SaverLook::clip(std::string_view text) {
  std::size_t scalars = unicode::scalarCount(text);
  if (scalars <= TEXT_MAX) return std::string(text);
  const std::vector<std::size_t> ends = unicode::graphemeEnds(text);
  std::size_t kept = ends.size();
  std::size_t end = text.size();
  while (scalars > TEXT_MAX && kept > 0) {
    --kept;
    const std::size_t start = kept == 0 ? 0 : ends[kept - 1];
    scalars -= unicode::scalarCount(text.substr(start, end - start));
    end = start;
  }
  return std::string(text.substr(0, end));
}

std::optional<std::string> SaverLook::words() const {
  const std::string_view trimmed = unicode::trim(text, unicode::Trim::WhitespaceAndNewlines);
  if (show != "text" || trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool fromJson(const json::Value& value, SaverLook& out) {
  return json::Fields(value)
      .lenient("line", out.line)
      .lenient("dday", out.dday)
      .lenient("effect", out.effect)
      .lenient("color", out.color)
      .lenient("music", out.music)
      .lenient("weatherSound", out.weatherSound)
      .lenient("volume", out.volume)
      .lenient("realWeather", out.realWeather)
      .lenient("motion", out.motion)
      .lenient("show", out.show)
      .lenient("text", out.text)
      .ok();
}

json::Value toJson(const SaverLook& look) {
  return json::Object()
      .field("line", look.line)
      .field("dday", look.dday)
      .field("effect", look.effect)
      .field("color", look.color)
      .field("music", look.music)
      .field("weatherSound", look.weatherSound)
      .field("volume", look.volume)
      .field("realWeather", look.realWeather)
      .field("motion", look.motion)
      .field("show", look.show)
      .field("text", look.text)
      .done();
}

}  // namespace marquo
