#pragma once
// Hands a generated sound to FFmpeg, which encodes it to AAC in an .m4a file. FFmpeg is run
// with an argument list (no shell) and reads the raw samples from a pipe; the file is written
// beside its final name and renamed into place only when FFmpeg succeeded.
#include <filesystem>
#include <string>

#include "tools/sounds/dsp.h"

namespace marquo::sounds {

struct EncodeResult {
  bool ok = false;
  std::string error;  // what failed, when not ok
};

EncodeResult encodeM4a(const Sound& sound, int kilobitsPerSecond, const std::filesystem::path& ffmpeg,
                       const std::filesystem::path& out);

}  // namespace marquo::sounds
