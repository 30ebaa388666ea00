#pragma once
// Reads a whole sound file (any container and codec FFmpeg knows, the bundle's "m4a" files
// among them) into interleaved 32-bit float samples at the file's own rate and channel count.
// The encoder's priming and padding are trimmed as the file's edit list says, so the number
// of frames is the sound's true length. Any thread; no shared state.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace marquo::audio {

struct Pcm {
  int rate = 0;  // frames per second
  int channels = 0;
  std::vector<float> samples;  // interleaved, full scale at +-1

  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

// The decoded file; nothing (with a log line naming the failed call) when the file cannot be
// opened, holds no audio stream, or fails to decode.
std::optional<Pcm> decodeFile(const std::filesystem::path& file);

}  // namespace marquo::audio
