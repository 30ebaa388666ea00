#include "engine/text/hangul_drawn.h"

#include <fstream>
#include <sstream>

#include "engine/text/font_files.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace marquo::HangulDrawn {

namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Sets load() {
  auto path = FontFiles::bundle().find("hangulDrawn", "json");
  if (!path) {
    log::systemLog("[MarquoEngine] hangulDrawn.json is missing: every syllable counts as drawn",
                   log::Level::Error);
    return {};
  }
  std::ifstream file(*path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    log::systemLog("[MarquoEngine] hangulDrawn.json could not be read", log::Level::Error);
    return {};
  }
  return parse(text.str());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    bool last = at + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text[at + static_cast<std::size_t>(i)];
      if (c == '=' && last && i >= 2) {
        v[i] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after padding
      v[i] = sextet(c);
      if (v[i] < 0) return std::nullopt;
    }
    std::uint32_t group = static_cast<std::uint32_t>((v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3]);
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

Sets parse(std::string_view text) {
  const std::optional<json::Value> value = json::parseValue(text);
  if (!value || !value->is_object()) return {};
  Sets sets;
  for (const auto& [key, entry] : value->items()) {
    if (!entry.is_string()) return {};
    if (auto bytes = decodeBase64(entry.get<std::string>())) sets.emplace(key, std::move(*bytes));
  }
  return sets;
}

const Sets& sets() {
  static const Sets loaded = load();
  return loaded;
}

bool draws(const std::vector<std::uint8_t>& set, char32_t syllable) {
  if (syllable < 0xAC00 || syllable > 0xD7A3) return true;
  std::size_t k = syllable - 0xAC00;
  if (k / 8 >= set.size()) return true;
  return (set[k / 8] >> (k % 8)) & 1;
}

}  // namespace marquo::HangulDrawn
