// marquo-render: draws every block of a sign document, or of the built-in sample library,
// through the engine's offscreen snapshot, one PNG file per block.
//
//   marquo-render [--doc FILE.json] [--size 1280x720] [--scale 1] [--lang en] [--zone UTC]
//                 [--at 2026-12-24T18:30 | --at MILLISECONDS] [--t 30] [--temp CELSIUS] [--out DIR]
//
// Without --doc the sample library in the chosen language is drawn. --at is the wall time the
// sign shows at engine time --t (in the zone), the current time when absent; every sign starts
// at engine time 0, so --t is how long it has been showing. --temp is the outside temperature
// the options carry, which a sky sign shows on its thermometer. Files are named
// "<index>-<block id>.png" in the output folder ("renders" unless given; a "/" in an id is
// written "_", and an id too long for a file name is shortened and ends in a hash of it).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"
#include "platform/cal/calendar.h"
#include "platform/image/png.h"
#include "platform/json/json.h"

namespace {

using namespace marquo;

struct Args {
  std::optional<std::filesystem::path> doc;
  double W = 1280, H = 720, scale = 1, t = 30;
  std::string lang = "en", zone = "UTC";
  std::optional<std::string> at;
  std::optional<double> temp;
  std::filesystem::path out = "renders";
};

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "marquo-render: " << why << "\n"
            << "usage: marquo-render [--doc FILE.json] [--size WxH] [--scale S] [--lang xx] [--zone ZONE]\n"
            << "                     [--at YYYY-MM-DDTHH:MM[:SS] | --at MS] [--t SECONDS] [--temp CELSIUS]\n"
            << "                     [--out DIR]\n";
  std::exit(2);
}

double number(const std::string& text, const char* what) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == text.size() && std::isfinite(value)) return value;
  } catch (const std::exception&) {
  }
  usage(std::string("bad ") + what + " \"" + text + "\"");
}

Args parse(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") usage("draws sign documents to PNG files");
    if (i + 1 >= argc) usage("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--doc") {
      args.doc = value;
    } else if (flag == "--size") {
      const auto x = value.find('x');
      if (x == std::string::npos) usage("size is WIDTHxHEIGHT in points");
      args.W = number(value.substr(0, x), "width");
      args.H = number(value.substr(x + 1), "height");
    } else if (flag == "--scale") {
      args.scale = number(value, "scale");
    } else if (flag == "--lang") {
      args.lang = value;
    } else if (flag == "--zone") {
      args.zone = value;
    } else if (flag == "--at") {
      args.at = value;
    } else if (flag == "--t") {
      args.t = number(value, "engine time");
    } else if (flag == "--temp") {
      args.temp = number(value, "temperature");
    } else if (flag == "--out") {
      args.out = value;
    } else {
      usage("unknown option " + flag);
    }
  }
  if (!(args.W >= 1 && args.H >= 1 && args.W <= 8192 && args.H <= 8192))
    usage("size must be 1 to 8192 points a side");
  if (!(args.scale > 0 && args.scale <= 4)) usage("scale must be above 0 and at most 4");
  if (args.W * args.scale > 16384 || args.H * args.scale > 16384) usage("at most 16384 pixels a side");
  // The engine draws round(points × scale) pixels a side; a picture without a pixel is a bad flag,
  // not a block that could not be drawn.
  if (std::round(args.W * args.scale) < 1 || std::round(args.H * args.scale) < 1)
    usage("scale too small: no pixel at that size");
  return args;
}

// Milliseconds since 1970 of a number or a local date and time in the zone.
double moment(const std::string& text, const cal::Calendar& calendar) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  const int got =
      std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &tail);
  if (got == 5 || got == 6) {
    // Fields out of their ranges are refused before they are combined into minutes.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
      usage("no such time \"" + text + "\"");
    const auto midnight = calendar.date(year, month, day);
    if (!midnight) usage("no such date \"" + text + "\"");
    const auto at = calendar.addMinutes(*midnight, hour * 60 + minute);
    if (!at) usage("no such time \"" + text + "\"");
    return *at + second * 1000.0;
  }
  return number(text, "moment");
}

std::optional<Library> readDocument(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "marquo-render: cannot read " << file << "\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string failure;
  auto library = json::parse<Library>(text.str(), &failure);
  if (!library) std::cerr << "marquo-render: " << file << " is no sign document: " << failure << "\n";
  return library;
}

// The longest block id written whole into a file name, in bytes; file names hold at most 255.
constexpr std::size_t ID_NAME_MAX = 200;

// A block id as part of a file name: the document is outside input, so a path separator (or a
// NUL) in an id becomes "_" and the file stays in the output folder. An id too long for a file
// name keeps its first bytes (whole UTF-8 characters) followed by "~" and the hexadecimal FNV-1a
// hash of the whole id, so that different long ids still get different names.
std::string fileSafe(std::string id) {
  for (char& c : id)
    if (c == '/' || c == '\0') c = '_';
  if (id.size() <= ID_NAME_MAX) return id;
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  std::size_t keep = ID_NAME_MAX - 17;
  while (keep > 0 && (static_cast<unsigned char>(id[keep]) & 0xC0) == 0x80)
    --keep;  // no cut inside a character
  char tail[18];
  std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
  return id.substr(0, keep) + tail;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = parse(argc, argv);
  const cal::Calendar calendar(args.zone);
  const double wallNow =
      args.at ? moment(*args.at, calendar)
              : std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
                    .count();

  std::optional<Library> library;
  if (args.doc) {
    library = readDocument(*args.doc);
    if (!library) return 1;
  } else {
    library = Samples::library(args.lang, wallNow);
  }

  SignEngine& engine = SignEngine::shared();
  if (!engine.gpu()) {
    std::cerr << "marquo-render: no usable GPU (EGL with OpenGL 4.5) or no shader source in "
              << engine.resources()->bundle().root() << "\n";
    return 1;
  }
  SignOptions options = engine.options();
  options.lang = args.lang;
  options.timeZone = args.zone;
  options.fixedNow = wallNow - args.t * 1000;  // the wall clock reads --at at engine time --t
  options.battery = false;
  options.textDrift = false;
  if (args.temp) options.temp = TempReading(*args.temp);
  engine.setOptions(options);

  std::error_code error;
  std::filesystem::create_directories(args.out, error);
  int index = 0, failed = 0;
  for (const Block& block : library->blocks) {
    ++index;
    engine.setContent(SignContent{*library, Source::block(block.id), std::nullopt});
    engine.restart();
    engine.state(0, args.W, args.H, args.scale);  // the sign starts at engine time 0
    const auto shot = engine.snapshot(args.W, args.H, args.scale, args.t, SignEngine::Readback::Image);
    std::ostringstream name;
    name << std::setw(2) << std::setfill('0') << index << '-' << fileSafe(block.id) << ".png";
    const auto file = args.out / name.str();
    if (!shot.image || !image::writePng(*shot.image, file)) {
      std::cerr << "marquo-render: could not draw " << block.id << "\n";
      ++failed;
      continue;
    }
    std::printf("%s  (%.1f ms CPU, %.1f ms GPU)\n", file.c_str(), shot.cpuMs, shot.gpuMs);
  }
  engine.dropOffscreen();
  return failed == 0 ? 0 : 1;
}
