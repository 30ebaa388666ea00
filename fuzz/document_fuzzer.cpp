// Fuzzes the sign document decoder and the layout of what it decodes: every input is read as a
// document's JSON text; a document that decodes has each of its first blocks laid out and its
// sprites drawn on a recording canvas, on a board (moment, size, language, clock settings,
// battery) picked by a hash of the input.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The board a document is laid out on, picked by a hash of the input so that the same document
// meets many moments, sizes, languages and settings without the JSON text being mutated for them.
struct Board {
  double now = CHRISTMAS_EVE;
  double W = 320;
  double H = 180;
  std::string lang = "en";
  bool h24 = false;
  std::int64_t place = 0;
  std::optional<BatteryReading> battery;
};

Board boardFor(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  const auto pick = [&hash](std::uint64_t count) {
    const std::uint64_t value = hash % count;
    hash = hash / count + (hash << 7);
    return static_cast<std::size_t>(value);
  };
  static const double moments[] = {CHRISTMAS_EVE,
                                   0,
                                   -1,
                                   -8.64e15,
                                   8.64e15,
                                   1e300,
                                   -1e300,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()};
  static const std::pair<double, double> sizes[] = {{320, 180}, {1, 1},     {0, 0},
                                                    {4000, 20}, {20, 4000}, {1920, 1080}};
  static const char* const languages[] = {"en", "ko",           "ja",         "de", "es",
                                          "",   "aaaaaaaaaaaa", "zh-Hant-TW", "x"};
  Board board;
  const std::size_t moment = pick(std::size(moments) + 1);
  board.now = moment < std::size(moments)
                  ? moments[moment]
                  : CHRISTMAS_EVE + static_cast<double>(pick(1u << 30)) * 6.0e4 - 3.2e13;
  const auto [W, H] = sizes[pick(std::size(sizes))];
  board.W = W;
  board.H = H;
  board.lang = languages[pick(std::size(languages))];
  board.h24 = pick(2) == 1;
  board.place = static_cast<std::int64_t>(pick(3));
  if (pick(2) == 1) board.battery = BatteryReading{static_cast<double>(pick(130)) / 100 - 0.1, pick(2) == 1};
  return board;
}

// The resources of the process's default bundle, read once, as an engine made here would.
const Resources& resources() {
  static const std::shared_ptr<const Resources> held = Resources::of(Resources::defaultBundle());
  return *held;
}

void layOut(const Block& block, const Board& board, const cal::Calendar& calendar) {
  Look look;
  look.block = block;
  look.W = board.W;
  look.H = board.H;
  look.lang = board.lang;
  look.h24 = board.h24;
  look.place = board.place;
  look.battery = board.battery;
  const Geometry geometry = Layout::geometry(resources(), look, board.now, calendar);
  for (const TextSprite& sprite : geometry.laid.spritesAt(board.now)) {
    draw::RecordingCanvas canvas(320, 180);
    sprite.draw(canvas);
    static_cast<void>(sprite.opacityAt(board.now));
  }
  static_cast<void>(geometry.laid.keyAt(board.now));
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
  const Board board = boardFor(text);
  std::size_t laid = 0;
  for (const Block& block : library->blocks) {
    if (laid++ == BLOCKS_LAID) break;
    layOut(block, board, calendar);
  }
  return 0;
}
