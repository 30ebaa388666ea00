/*
 * Holds the saver look's text rules and its JSON form. clip limits a text's length, words decides
 * whether text is shown at all, and fields is the single list that both fromJson and toJson go
 * through.
 */
#include "engine/content/saver_look.h"

#include <vector>

#include "platform/unicode/text.h"

namespace marquo {

// The limit counts scalars but whole graphemes are removed, so a character is never split. If the
// last one is two scalars and the text is one over, both go and the result is one under the limit.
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

// Blank text counts as no words, even when show is "text".
std::optional<std::string> SaverLook::words() const {
  const std::string_view trimmed = unicode::trim(text, unicode::Trim::WhitespaceAndNewlines);
  if (show != "text" || trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

template <class Io, json::RecordOf<SaverLook> R>
Io& fields(Io& io, R& record) {
  return io.lenient("line", record.line)
      .lenient("dday", record.dday)
      .lenient("effect", record.effect)
      .lenient("color", record.color)
      .lenient("music", record.music)
      .lenient("weatherSound", record.weatherSound)
      .lenient("volume", record.volume)
      .lenient("realWeather", record.realWeather)
      .lenient("motion", record.motion)
      .lenient("show", record.show)
      .lenient("text", record.text);
}

bool fromJson(const json::Value& value, SaverLook& out) {
  return json::readFields(value, out);
}

json::Value toJson(const SaverLook& record) {
  return json::writeFields(record);
}

}  // namespace marquo
