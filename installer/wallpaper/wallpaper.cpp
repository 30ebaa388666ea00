/*
 * Supplies the fixed parts of the sky picture: the sign, the engine options for a clock time, the
 * dot pitch, and the names and size texts of the picture files. The size text links the steps,
 * since `pixels` writes it, `parseSize` reads it back and `fileFor` puts it into the file name.
 * Parsing is strict and answers bad input with nothing instead of a guess.
 */
#include "installer/wallpaper/wallpaper.h"

#include <charconv>
#include <cmath>

#include "engine/content/sign_content.h"
#include "installer/install/install.h"
#include "platform/cal/calendar.h"
#include "platform/json/json.h"

namespace marquo::installer::Wallpaper {
namespace {

// The sign: no text, no clock, only the sky.
constexpr std::string_view BLOCK_TEXT =
    R"({"id":"wp-sky","segments":[{"on":false,"text":"","color":"#FFFFFF"}],"font":"outfit","size":0.5,)"
    R"("twinkle":"off","motion":"none","effect":"sky","clock":{"on":false,"color":"#FFFFFF"}})";

constexpr int LARGEST_SIDE = 16384;

// A decimal number of exactly `digits` digits, or of any length when `digits` is 0.
std::optional<int> decimal(std::string_view text, std::size_t digits = 0) {
  // Refusing empty text here also keeps `text.front()` below valid.
  if (text.empty() || (digits != 0 && text.size() != digits)) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `from_chars` accepts a leading minus, so signs are refused separately. Comparing `end` rejects
  // trailing characters, as in "12a", and `error` catches values too large for an int.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '+' || text.front() == '-')
    return std::nullopt;
  return value;
}

// Milliseconds since 1970 of `DAY` at "HH:MM" in `ZONE`.
std::optional<double> momentOfDay(std::string_view moment) {
  if (moment.size() != 5 || moment[2] != ':') return std::nullopt;
  const auto hour = decimal(moment.substr(0, 2), 2);
  const auto minute = decimal(moment.substr(3, 2), 2);
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  // `DAY` has the form YYYY-MM-DD, so its parts start at 0, 5 and 8. They are used unchecked
  // below, so a new value must keep that form.
  const auto year = decimal(DAY.substr(0, 4), 4);
  const auto month = decimal(DAY.substr(5, 2), 2);
  const auto day = decimal(DAY.substr(8, 2), 2);
  const cal::Calendar calendar(ZONE);
  const auto midnight = calendar.date(*year, *month, *day);
  if (!midnight) return std::nullopt;
  // "18:45" becomes 18 * 60 + 45 = 1125 minutes after midnight in `ZONE`.
  return calendar.addMinutes(*midnight, *hour * 60 + *minute);
}

}  // namespace

std::filesystem::path folder() {
  const std::filesystem::path home = Install::home();
  if (home.empty()) return {};
  return home / "Library/Application Support/Marquo";
}

const Block& block() {
  static const Block sign = [] {
    std::string failure;
    auto decoded = json::parse<Block>(std::string(BLOCK_TEXT), &failure);
    // The text is part of the program; it always decodes.
    return decoded.value_or(Block{});
  }();
  return sign;
}

std::filesystem::path fileFor(std::string_view size) {
  return folder() / ("Marquo-Sky-" + std::string(size) + ".heic");
}

std::string pixels(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string pixels(const Screen& screen) {
  return pixels(screen.width, screen.height);
}

std::optional<Size> parseSize(std::string_view size) {
  const auto x = size.find('x');
  // The text splits at the first "x"; in "1x2x3" the rest, "2x3", then fails as a number.
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = decimal(size.substr(0, x));
  const auto height = decimal(size.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > LARGEST_SIDE || *height > LARGEST_SIDE)
    return std::nullopt;
  return Size{*width, *height};
}

SignOptions sceneOptions(std::string_view moment) {
  SignOptions options;
  options.lang = "en";
  options.timeZone = std::string(ZONE);
  options.h24 = false;
  options.battery = false;
  options.textDrift = false;
  options.fixedNow = momentOfDay(moment);
  options.desk();
  WeatherPlan clear(WeatherKind::clear, WeatherKind::clear, -1000000);
  clear.bolt = true;
  clear.cap = false;
  options.weather = clear;
  return options;
}

int pitch(int height) {
  // Rounding half the pitch and doubling it keeps the result even. Height 2160 gives round(5.14) =
  // 5, so 10; 1080 gives 3, so 6, which is raised to 8. Heights below 1890 all end at 8.
  const int even = 2 * static_cast<int>(std::round(height / 210.0 * 0.5));
  return even < 8 ? 8 : even;
}

}  // namespace marquo::installer::Wallpaper
