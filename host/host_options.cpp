/*
 * Reads the command line from left to right into one set of options and stops at the first error.
 * A second mode is refused even if it repeats the first, while a repeated --bundle or --seconds
 * replaces the earlier value. Help returns at once, over any mode already given, and leaves the
 * rest unread.
 */
#include "host/host_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace marquo::host {

const char* const kUsage =
    "usage: marquo-host [--bundle PATH] [--seconds N] [--engine | --preview | --settings PANE |\n"
    "                   --window | -window-id ID | -root | --script FILE | --reload]\n";

std::optional<unsigned long> parseWindowId(const std::string& text) {
  // Twenty characters are enough for the largest 64-bit number in decimal.
  if (text.empty() || text.size() > 20) return std::nullopt;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // strtoul alone would also take leading spaces, a sign or a second "0x"; "-1" would wrap round
  // to a huge number.
  for (const char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
  // X resource ids use at most 29 bits, hence the limit, and 0 means no window. "0x1a" gives 26,
  // "0x20000000" is refused, and "010" is decimal 10 because the base is given.
  if (errno != 0 || *end != '\0' || value == 0 || value > 0x1fffffffUL) return std::nullopt;
  return value;
}

std::optional<HostOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  HostOptions options;
  bool modeGiven = false;
  auto setMode = [&](Mode mode, const std::string& argument) {
    if (modeGiven) {
      error = "more than one mode: " + argument;
      return false;
    }
    options.mode = mode;
    modeGiven = true;
    return true;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--help" || argument == "-h") {
      options.mode = Mode::Help;
      return options;
    } else if (argument == "--engine") {
      if (!setMode(Mode::Engine, argument)) return std::nullopt;
    } else if (argument == "--preview") {
      if (!setMode(Mode::Preview, argument)) return std::nullopt;
    } else if (argument == "--settings") {
      // Every pane the installer names is shown in the one settings window.
      if (!hasValue) return error = "--settings needs a pane", std::nullopt;
      // The pane's name is stepped over unread, whatever it is, even if it looks like another
      // option.
      ++i;
      if (!setMode(Mode::Preview, argument)) return std::nullopt;
    } else if (argument == "--reload") {
      if (!setMode(Mode::Reload, argument)) return std::nullopt;
    } else if (argument == "--window") {
      if (!setMode(Mode::Window, argument)) return std::nullopt;
    } else if (argument == "-window-id" || argument == "--window-id") {
      // The comma operator sets the message first and then yields the empty result.
      if (!hasValue) return error = argument + " needs a window id", std::nullopt;
      options.window = parseWindowId(arguments[++i]);
      if (!options.window) return error = "not a window id: " + arguments[i], std::nullopt;
      if (!setMode(Mode::Hack, argument)) return std::nullopt;
    } else if (argument == "-root" || argument == "--root") {
      if (!setMode(Mode::Hack, argument)) return std::nullopt;
      // An unset or empty variable leaves the window empty, which stands for the root. A value
      // that is not a window id is an error, so a mistyped one never ends up drawing on the root.
      if (const char* given = std::getenv("XSCREENSAVER_WINDOW"); given && *given) {
        options.window = parseWindowId(given);
        if (!options.window)
          return error = std::string("XSCREENSAVER_WINDOW is not a window id: ") + given, std::nullopt;
      }
    } else if (argument == "--script") {
      if (!hasValue) return error = "--script needs a file", std::nullopt;
      options.script = arguments[++i];
      if (!setMode(Mode::Script, argument)) return std::nullopt;
    } else if (argument == "--bundle") {
      if (!hasValue) return error = "--bundle needs a path", std::nullopt;
      options.bundle = arguments[++i];
    } else if (argument == "--seconds") {
      if (!hasValue) return error = "--seconds needs a number", std::nullopt;
      char* end = nullptr;
      const double seconds = std::strtod(arguments[++i].c_str(), &end);
      // strtod also reads "inf" and "nan", hence the finite test, and "1.5s" is refused because
      // the end stops at the "s". The ceiling of 1e6 seconds keeps the event loop's conversion to
      // milliseconds, at most 1e9, within an int.
      if (arguments[i].empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e6)
        return error = "not a number of seconds: " + arguments[i], std::nullopt;
      options.seconds = seconds;
    } else {
      error = "unknown argument: " + argument;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace marquo::host
