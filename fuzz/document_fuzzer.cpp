// Fuzzes the sign document decoder and the layout of what it decodes: every input is read as a
// document's JSON text; a document that decodes has each of its first blocks laid out on a small
// board and its sprites drawn on a recording canvas, at a moment taken from the input's length
// so that clocks and countdowns see many days.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/document.h"
#include "engine/text/layout_geometry.h"
#include "platform/cal/calendar.h"
#include "platform/draw/recording_canvas.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace {

using namespace marquo;

// Enough blocks to reach clocks, countdowns and texts in one input, few enough to stay quick.
constexpr std::size_t BLOCKS_LAID = 4;
// Wednesday 24 December 2026, 18:30 UTC.
constexpr double CHRISTMAS_EVE = 1798137000000.0;

void layOut(const Block& block, double now, const cal::Calendar& calendar) {
  Look look;
  look.block = block;
  look.W = 320;
  look.H = 180;
  const Geometry geometry = Layout::geometry(look, now, calendar);
  for (const TextSprite& sprite : geometry.laid.spritesAt(now)) {
    draw::RecordingCanvas canvas(320, 180);
    sprite.draw(canvas);
    static_cast<void>(sprite.opacityAt(now));
  }
  static_cast<void>(geometry.laid.keyAt(now));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine logs every refusal; the lines are caught and dropped, input by input.
  static log::Capture logged;
  logged.clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Library> library = json::parse<Library>(text);
  if (!library) return 0;
  static_cast<void>(json::encode(*library));
  static const cal::Calendar calendar("Europe/Berlin");
  const double now = CHRISTMAS_EVE + static_cast<double>(size) * 3.7e6;
  std::size_t laid = 0;
  for (const Block& block : library->blocks) {
    if (laid++ == BLOCKS_LAID) break;
    layOut(block, now, calendar);
  }
  return 0;
}
