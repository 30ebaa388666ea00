// marquo-sounds: makes every sound file of the plug-in bundle.
//
//   marquo-sounds --manifest sounds.tsv --ffmpeg /usr/bin/ffmpeg --out <Resources> [name ...]
//
// Each line of the manifest names a sound, its recipe, its length and its bit rate. The sound
// is synthesised here and encoded by FFmpeg into "<name>.m4a" in the output folder. With
// names given, only those are made. Sounds are made in parallel; the exit status is 1 when
// any of them failed.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sounds/beds.h"
#include "tools/sounds/encode.h"
#include "tools/sounds/music.h"
#include "tools/sounds/thunder.h"

namespace {

using namespace marquo::sounds;

struct Entry {
  std::string name, recipe;
  double seconds = 0;
  int kbps = 48;
};

std::optional<std::vector<Entry>> readManifest(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry e;
    if (!(fields >> e.name >> e.recipe >> e.seconds >> e.kbps) || e.seconds <= 0 || e.kbps <= 0) {
      std::cerr << "marquo-sounds: bad manifest line: " << line << "\n";
      return std::nullopt;
    }
    entries.push_back(e);
  }
  return entries;
}

std::optional<Sound> make(const Entry& e) {
  if (e.recipe == "bed") return makeBed(e.name, e.seconds);
  if (e.recipe == "thunder-near") return makeThunder(e.name, Distance::Near, e.seconds);
  if (e.recipe == "thunder-far") return makeThunder(e.name, Distance::Far, e.seconds);
  return composeMusic(e.name, e.recipe, e.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path manifest, ffmpeg = "ffmpeg", out;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--manifest" || arg == "--ffmpeg" || arg == "--out") && i + 1 < argc) {
      std::filesystem::path value = argv[++i];
      (arg == "--manifest" ? manifest : arg == "--ffmpeg" ? ffmpeg : out) = value;
    } else {
      only.push_back(arg);
    }
  }
  if (manifest.empty() || out.empty()) {
    std::cerr << "usage: marquo-sounds --manifest <tsv> --ffmpeg <path> --out <folder> [name ...]\n";
    return 2;
  }
  std::optional<std::vector<Entry>> entries = readManifest(manifest);
  if (!entries) {
    std::cerr << "marquo-sounds: cannot read " << manifest << "\n";
    return 1;
  }
  std::vector<Entry> work;
  for (const Entry& e : *entries)
    if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end()) work.push_back(e);

  std::signal(SIGPIPE, SIG_IGN);  // a failing FFmpeg shows as a write error, not as our death
  std::error_code error;
  std::filesystem::create_directories(out, error);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex report;
  auto worker = [&] {
    for (std::size_t i = next++; i < work.size(); i = next++) {
      const Entry& e = work[i];
      std::optional<Sound> sound = make(e);
      EncodeResult result = sound ? encodeM4a(*sound, e.kbps, ffmpeg, out / (e.name + ".m4a"))
                                  : EncodeResult{false, "unknown recipe " + e.recipe};
      if (!result.ok) {
        std::lock_guard lock(report);
        std::cerr << "marquo-sounds: " << e.name << ": " << result.error << "\n";
        failed = true;
      }
    }
  };
  unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  return failed ? 1 : 0;
}
