// Fuzzes the decoders of the engine's resource files: every input is read as the text of the
// zones table, of the Hangul coverage table and of the countdown's day-count templates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/strings.h"
#include "engine/effects/sky/solar.h"
#include "engine/text/hangul_drawn.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marquo;
  // The decoders log every refusal; the lines are caught and dropped, input by input.
  static log::Capture logged;
  logged.clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Sky::ZoneTable zones = Sky::parseZones(text);
  const HangulDrawn::Sets sets = HangulDrawn::parse(text);
  for (const auto& [font, set] : sets)
    static_cast<void>(HangulDrawn::draws(set, 0xAC00 + static_cast<char32_t>(size)));
  const std::optional<Strings::Table> table = Strings::parse(text);
  static_cast<void>(zones.size() + (table ? table->size() : 0));
  return 0;
}
